#include "tools/make-sample/sample/texture_painter.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/image/image_fixtures.h"
#include "tools/make-sample/sample/frame.h"

namespace sample {
namespace {

using Rgba = std::array<float, 4>;

uint8_t toByte(float value) { return uint8_t(std::lround(clamp01(value) * 255.0f)); }

// Paints width x height pixels; u, v are pixel centres in [0, 1].
Png paint(uint32_t width, uint32_t height, const std::function<Rgba(int x, int y, float u, float v)>& pixel) {
    imagetools::Bytes rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const Rgba c = pixel(int(x), int(y), (float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
            uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
            for (int k = 0; k < 4; ++k) out[k] = toByte(c[size_t(k)]);
        }
    }
    return imagetools::pngBytes(width, height, rgba);
}

Rgba grey(float value, float alpha = 1) { return {value, value, value, alpha}; }

// Bilinear value noise at a cell size in pixels, wrapping at period cells.
float smoothNoise(float x, float y, float cell, int period, uint32_t seed) {
    const float fx = x / cell, fy = y / cell;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    auto at = [&](int i, int j) { return hashNoise(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    const float top = mix(at(x0, y0), at(x0 + 1, y0), tx);
    const float bottom = mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return mix(top, bottom, ty);
}

// 1 inside a rounded rectangle of half size (hx, hy) around the centre, falling off softly
// over the given width; coordinates in [-1, 1].
float softRoundedRect(float x, float y, float hx, float hy, float corner, float softness) {
    const float qx = std::max(std::fabs(x) - (hx - corner), 0.0f);
    const float qy = std::max(std::fabs(y) - (hy - corner), 0.0f);
    const float outside = std::sqrt(qx * qx + qy * qy) - corner;
    return 1 - smoothstep(-softness, softness, outside);
}

// Shadow pictures: black everywhere, the shadow in the alpha alone. The viewer alpha-blends them
// onto the floor, so any lighter colour would lift a floor darker than itself, and a colour that
// changed with the alpha would bleed into the soft edge when the picture is filtered.
Rgba shadowPixel(float strength) { return {0, 0, 0, 0.85f * clamp01(strength)}; }

}  // namespace

float hashNoise(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFF) / float(0x1000000);
}

Png paintTexture(const vec3f& colour) {
    return paint(64, 64, [&](int x, int y, float, float) {
        const float flake = (hashNoise(x, y, 11) - 0.5f) * 0.06f;
        const float cloud = (smoothNoise(float(x), float(y), 16, 4, 12) - 0.5f) * 0.04f;
        return Rgba{colour.x + flake + cloud, colour.y + flake + cloud, colour.z + flake + cloud, 1};
    });
}

Png tyreTexture() {
    return paint(128, 64, [](int x, int y, float u, float v) {
        const float grain = (hashNoise(x, y, 21) - 0.5f) * 0.03f;
        // The tread sits in the middle half of the outline's walk; sidewalls around it.
        const bool tread = v > 0.3f && v < 0.7f;
        float value = 0.09f + grain;
        if (tread) {
            const bool groove = std::fabs(v - 0.5f) < 0.015f || std::fabs(v - 0.4f) < 0.012f || std::fabs(v - 0.6f) < 0.012f;
            const bool sipe = std::fmod(u * 64 + (v > 0.5f ? 0.5f : 0.0f), 1.0f) < 0.12f && std::fabs(v - 0.5f) > 0.03f;
            if (groove || sipe) value = 0.03f;
        } else if (std::fabs(v - 0.15f) < 0.01f || std::fabs(v - 0.85f) < 0.01f) {
            value = 0.16f;  // the rim-protector ridge
        }
        return grey(value);
    });
}

Png rimTexture(const vec3f& tint) {
    return paint(64, 64, [&](int x, int y, float, float v) {
        const float brush = (hashNoise(x / 8, y, 31) - 0.5f) * 0.08f;
        const float shade = 0.75f + 0.15f * std::cos(v * 2 * kPi) + brush;
        return Rgba{tint.x * shade, tint.y * shade, tint.z * shade, 1};
    });
}

Png interiorTexture() {
    return paint(64, 64, [](int x, int y, float, float) {
        const float grain = smoothNoise(float(x), float(y), 3, 21, 41) * 0.08f + hashNoise(x, y, 42) * 0.03f;
        const bool stitch = (x % 16 == 0) && (y % 4 < 2);
        if (stitch) return Rgba{0.55f, 0.42f, 0.3f, 1};
        return Rgba{0.12f + grain, 0.11f + grain, 0.1f + grain, 1};
    });
}

Png trimTexture() {
    return paint(32, 32, [](int x, int y, float, float) { return grey(0.05f + hashNoise(x, y, 51) * 0.04f); });
}

Png glassTexture() {
    return paint(16, 16, [](int, int, float, float v) { return Rgba{0.08f, 0.1f, 0.12f, 0.3f + 0.25f * v}; });
}

// Plain white: the lamps glow through their texture, in exactly the colours of the lights file.
Png lampTexture() {
    return paint(4, 4, [](int, int, float, float) { return grey(1); });
}

Png bodyShadowTexture() {
    return paint(128, 256, [](int, int, float u, float v) {
        const float x = u * 2 - 1, y = v * 2 - 1;
        return shadowPixel(0.9f * softRoundedRect(x, y, 0.78f, 0.86f, 0.3f, 0.2f));
    });
}

Png tyreShadowTexture() {
    return paint(64, 64, [](int, int, float u, float v) {
        const float x = u * 2 - 1, y = v * 2 - 1;
        return shadowPixel(0.95f * softRoundedRect(x, y, 0.5f, 0.75f, 0.45f, 0.3f));
    });
}

Png logoTexture() {
    return paint(128, 128, [](int, int, float u, float v) {
        const float x = u * 2 - 1, y = v * 2 - 1;
        const float r = std::sqrt(x * x + y * y);
        const float ring = 1 - smoothstep(0.02f, 0.05f, std::fabs(r - 0.85f));
        const float disc = 1 - smoothstep(0.8f, 0.83f, r);
        // A chevron: two strokes meeting at the bottom.
        const float stroke = std::fabs(std::fabs(x) * 0.9f - (y + 0.5f) * 0.55f);
        const float chevron = (y > -0.45f && y < 0.55f) ? 1 - smoothstep(0.05f, 0.09f, stroke) : 0.0f;
        const float alpha = std::max(disc, ring);
        const vec3f field(0.08f, 0.1f, 0.16f), metal(0.85f, 0.86f, 0.88f);
        const vec3f c = mix(field, metal, std::max(ring, chevron * disc));
        return Rgba{c.x, c.y, c.z, alpha};
    });
}

Png floorTexture() {
    return paint(128, 128, [](int x, int y, float, float) {
        const float cloud = smoothNoise(float(x), float(y), 32, 4, 61) * 0.08f + smoothNoise(float(x), float(y), 8, 16, 62) * 0.04f;
        return grey(0.42f + cloud + hashNoise(x, y, 63) * 0.02f);
    });
}

Png backdropTexture() {
    return paint(16, 64, [](int, int, float, float v) { return grey(0.92f - 0.12f * v); });
}

Png panelTexture() {
    return paint(32, 32, [](int, int, float u, float v) {
        const float edge = std::min({u, v, 1 - u, 1 - v});
        return grey(edge < 0.06f ? 0.6f : 1.0f);
    });
}

}  // namespace sample
