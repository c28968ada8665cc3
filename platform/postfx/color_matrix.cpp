/*
 * Builds one affine colour transform from a set of adjustments by composing 4x4 matrices in a
 * fixed order, then keeps its top three rows; apply runs a colour through those rows with column 3
 * as the offset.
 */
#include "platform/postfx/color_matrix.h"

#include <algorithm>
#include <cmath>

namespace pfx {
namespace {

constexpr float kNeutralKelvin = 6500;
constexpr float kLumaR = 0.2126f, kLumaG = 0.7152f, kLumaB = 0.0722f;

// Affine 3x4 transforms as 4x4 with the last row (0, 0, 0, 1).
using Affine = std::array<std::array<float, 4>, 4>;

Affine identityAffine() { return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

Affine linear(const float m[3][3]) {
    Affine a = identityAffine();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = m[r][c];
    return a;
}

Affine scale(float r, float g, float b) {
    const float m[3][3] = {{r, 0, 0}, {0, g, 0}, {0, 0, b}};
    return linear(m);
}

// b after a.
Affine then(const Affine& a, const Affine& b) {
    // Returns the product b * a, so a colour goes through a first; fromAdjustments relies on that
    // for its order.
    Affine out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[r][c] += b[r][k] * a[k][c];
    return out;
}

// Zero or negative temperatures mean the neutral 6500 K.
float usableKelvin(float kelvin) { return kelvin > 0 ? kelvin : kNeutralKelvin; }

Affine temperature(float sceneKelvin, float balanceKelvin) {
    const auto neutral = blackBodyColour(kNeutralKelvin);
    const auto scene = blackBodyColour(usableKelvin(sceneKelvin));
    const auto balance = blackBodyColour(usableKelvin(balanceKelvin));
    float gain[3];
    // The neutral factors cancel, leaving scene over balance per channel: equal temperatures give
    // gains of 1, and a balance channel of 0 is held at 1e-3.
    for (int i = 0; i < 3; ++i) gain[i] = scene[i] / neutral[i] * neutral[i] / std::max(balance[i], 1e-3f);
    return scale(gain[0], gain[1], gain[2]);
}

Affine hueRotation(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    // A rotation about the grey axis: at 0 it is the identity, and every row sums to 1, so greys
    // stay grey.
    const float third = (1 - c) / 3, k = s / std::sqrt(3.0f);
    const float m[3][3] = {{c + third, third - k, third + k},
                           {third + k, c + third, third - k},
                           {third - k, third + k, c + third}};
    return linear(m);
}

Affine saturation(float amount) {
    const float w[3] = {kLumaR, kLumaG, kLumaB};
    float m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = (1 - amount) * w[c] + (r == c ? amount : 0);
    return linear(m);
}

Affine contrast(float amount) {
    Affine a = scale(amount, amount, amount);
    // Scales around 0.5, which stays fixed; with 2, 0 becomes -0.5 and 1 becomes 1.5.
    for (int r = 0; r < 3; ++r) a[r][3] = 0.5f * (1 - amount);
    return a;
}

// Blends the identity with the tone matrix by amount, which fromAdjustments clamps to 0..1.
Affine sepia(float amount) {
    const float tone[3][3] = {{0.393f, 0.769f, 0.189f}, {0.349f, 0.686f, 0.168f}, {0.272f, 0.534f, 0.131f}};
    float m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = amount * tone[r][c] + (r == c ? 1 - amount : 0);
    return linear(m);
}

}  // namespace

std::array<float, 3> blackBodyColour(float kelvin) {
    // A fit of the Planckian locus in sRGB, good to a few percent over this range.
    const double t = std::clamp(static_cast<double>(kelvin), 1000.0, 40000.0) / 100.0;
    // kelvin is clamped to 1000..40000, so t runs from 10 to 400; at 6500 K this gives about 1,
    // 0.996 and 0.98.
    double r, g, b;
    if (t <= 66) {
        r = 255;
        g = 99.4708025861 * std::log(t) - 161.1195681661;
    } else {
        r = 329.698727446 * std::pow(t - 60, -0.1332047592);
        g = 288.1221695283 * std::pow(t - 60, -0.0755148492);
    }
    if (t >= 66)
        b = 255;
    else if (t <= 19)
        b = 0;
    else
        b = 138.5177312231 * std::log(t - 10) - 305.0447927307;
    // Each channel is clamped to 0..255 before scaling to 0..1.
    auto unit = [](double v) { return static_cast<float>(std::clamp(v, 0.0, 255.0) / 255.0); };
    return {unit(r), unit(g), unit(b)};
}

ColorMatrix ColorMatrix::fromAdjustments(const ColorAdjustments& a) {
    // Order: white balance, hue, saturation, contrast, brightness, sepia.
    Affine m = temperature(a.colourTemperature, a.whiteBalance);
    m = then(m, hueRotation(a.hue));
    m = then(m, saturation(a.saturation));
    m = then(m, contrast(a.contrast));
    m = then(m, scale(a.brightness, a.brightness, a.brightness));
    m = then(m, sepia(std::clamp(a.sepia, 0.0f, 1.0f)));
    ColorMatrix out;
    for (int r = 0; r < 3; ++r) out.rows[r] = m[r];
    return out;
}

std::array<float, 3> ColorMatrix::apply(const std::array<float, 3>& c) const {
    std::array<float, 3> out{};
    // Results are not clamped to 0..1.
    for (int r = 0; r < 3; ++r) out[r] = rows[r][0] * c[0] + rows[r][1] * c[1] + rows[r][2] * c[2] + rows[r][3];
    return out;
}

}  // namespace pfx
