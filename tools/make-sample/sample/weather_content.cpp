/*
 * Produces the sample weather content: a weather.ini for each entry of the cloud-layer table, four
 * tiling cloud puff textures as DDS files with full mip chains, and a camera set with the two
 * spline files its cameras name. Every output is built in memory and returned as an OutputFile
 * with a path under "content/". The noise is seeded by fixed numbers, so repeated runs give
 * identical files.
 */
#include "tools/make-sample/sample/weather_content.h"

#include <cmath>

#include "tools/image/image_fixtures.h"
#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/ini_text.h"
#include "tools/make-sample/sample/texture_painter.h"

namespace sample::weather {
namespace {

// Each field is written under the CLOUDS section by weatherIni, in the same order as here.
struct CloudLayer {
    std::string name;
    float height, width, radius, number, baseSpeed;
};

const CloudLayer kLayers[] = {
    {kStartWeather, 2.0f, 4.0f, 4.0f, 60.0f, 0.01f},
    {"overcast", 2.5f, 6.0f, 3.5f, 180.0f, 0.005f},
    {"clear", 1.5f, 3.0f, 4.5f, 12.0f, 0.02f},
};

std::string weatherIni(const CloudLayer& layer) {
    IniText ini;
    ini.section("CLOUDS")
        .key("HEIGHT", layer.height)
        .key("WIDTH", layer.width)
        .key("RADIUS", layer.radius)
        .key("NUMBER", layer.number)
        .key("BASE_SPEED_MULT", layer.baseSpeed);
    return ini.text();
}

// Value noise that wraps at period cells, smoothly interpolated.
float wrappedNoise(float x, float y, int period, uint32_t seed) {
    // The double modulo keeps negative cells in range. For example, with period 3, cell -1 maps to
    // ((-1%3)+3)%3 = 2. Smoothstep weights make the blend flat at cell borders, so no creases
    // show.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float tx = smoothstep(0, 1, x - float(x0)), ty = smoothstep(0, 1, y - float(y0));
    auto at = [&](int i, int j) { return hashNoise(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    return mix(mix(at(x0, y0), at(x0 + 1, y0), tx), mix(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx), ty);
}

// A white puff: fractal noise shaped by a soft round falloff, so the quad's edges stay clear.
imagetools::Bytes cloudPixels(uint32_t size, uint32_t seed) {
    imagetools::Bytes rgba(size_t(size) * size * 4);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (float(x) + 0.5f) / float(size) * 2 - 1, v = (float(y) + 0.5f) / float(size) * 2 - 1;
            float fractal = 0, amplitude = 0.5f;
            for (int octave = 0; octave < 4; ++octave) {
                // The octaves use 3, 6, 12 and 24 cells across the picture, each wrapping at its
                // own count, so the left and right edges and the top and bottom edges meet. The
                // amplitudes 0.5, 0.25, 0.125 and 0.0625 keep the fractal below 0.94.
                const int cells = 3 << octave;
                fractal += amplitude * wrappedNoise((u + 1) * 0.5f * float(cells), (v + 1) * 0.5f * float(cells), cells, seed + uint32_t(octave));
                amplitude *= 0.5f;
            }
            // A dome of density, broken up by the noise towards its rim.
            const float r = std::sqrt(u * u + v * v);
            const float dome = 1 - smoothstep(0.0f, 0.9f, r), falloff = 1 - smoothstep(0.8f, 1.0f, r);
            // At the centre, a fractal of 0.5 gives (0.55+0.35-0.45)*3=1.35, which clamps to
            // opaque. From r=1 outward the falloff is zero, so the quad's corners and edges are
            // fully transparent.
            const float density = clamp01((0.55f * dome + 0.7f * fractal - 0.45f) * 3) * falloff;
            // v is negative at the top rows, so the upper part of the puff is brighter.
            const float shade = 0.82f + 0.18f * clamp01(fractal + 0.2f * -v);  // lit from above
            uint8_t* p = &rgba[(size_t(y) * size + x) * 4];
            p[0] = p[1] = p[2] = uint8_t(std::lround(shade * 255));
            p[3] = uint8_t(std::lround(density * 255));
        }
    }
    return rgba;
}

// Each level the 2 x 2 box average of the one above, down to 1 x 1.
std::vector<imagetools::Bytes> mipChain(imagetools::Bytes top, uint32_t size) {
    std::vector<imagetools::Bytes> levels{std::move(top)};
    // This assumes a power-of-two size; 128 yields levels from 128 down to 1, eight in all. The +2
    // makes the average round to nearest instead of down.
    for (; size > 1; size /= 2) {
        const imagetools::Bytes& above = levels.back();
        const uint32_t half = size / 2;
        imagetools::Bytes level(size_t(half) * half * 4);
        for (uint32_t y = 0; y < half; ++y)
            for (uint32_t x = 0; x < half; ++x)
                for (int c = 0; c < 4; ++c) {
                    // The level above is read with its own width as the row stride, which is twice
                    // the width of the level being built.
                    auto at = [&](uint32_t px, uint32_t py) { return unsigned(above[(size_t(py) * size + px) * 4 + size_t(c)]); };
                    level[(size_t(y) * half + x) * 4 + size_t(c)] =
                        uint8_t((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1) + 2) / 4);
                }
        levels.push_back(std::move(level));
    }
    return levels;
}

std::string cloudTexture(uint32_t seed) {
    constexpr uint32_t kSize = 128;
    return asBytes(imagetools::ddsRgba8(kSize, kSize, mipChain(cloudPixels(kSize, seed), kSize), true));
}

// One camera circling the car, one high above the front on a short dolly.
std::string cameraSet() {
    IniText ini;
    // CAMERA_COUNT has to agree with the number of entries in cameras below.
    ini.section("HEADER").key("VERSION", 3).key("CAMERA_COUNT", 2).key("SET_NAME", "Studio");
    struct Camera {
        std::string name;
        vec3f position, forward;
        float minFov, maxFov;
        std::string spline;
        int fixed;
    };
    // The SPLINE names are the CSV files that weatherFiles writes beside cameras.ini.
    const Camera cameras[] = {
        {"Orbit", {0, 1.2f, 8}, {0, -0.1f, -1}, 25, 40, "camera_orbit.csv", 0},
        {"High front", {0, 4, 9}, {0, -0.4f, -0.9f}, 20, 30, "camera_dolly.csv", 1},
    };
    // Sections are numbered CAMERA_0 and CAMERA_1 in array order.
    int i = 0;
    for (const Camera& c : cameras) {
        ini.section("CAMERA_" + std::to_string(i++))
            .key("NAME", c.name)
            .key("POSITION", c.position)
            .key("FORWARD", c.forward)
            .key("UP", vec3f(0, 1, 0))
            .key("MIN_FOV", c.minFov)
            .key("MAX_FOV", c.maxFov)
            .key("IN_POINT", 0.0f)
            .key("OUT_POINT", 1.0f)
            .key("SHADOW_SPLIT0", 5.0f)
            .key("SHADOW_SPLIT1", 15.0f)
            .key("SHADOW_SPLIT2", 50.0f)
            .key("NEAR_PLANE", 0.1f)
            .key("FAR_PLANE", 500.0f)
            .key("MIN_EXPOSURE", 0.0f)
            .key("MAX_EXPOSURE", 10000.0f)
            .key("DOF_FACTOR", 10.0f)
            .key("DOF_FOCUS", 8.0f)
            .key("DOF_RANGE", 10000.0f)
            .key("SPLINE", c.spline)
            .key("SPLINE_ROTATION", 0.0f)
            .key("FOV_GAMMA", 1.0f)
            .key("SPLINE_ANIMATION_LENGTH", 15.0f)
            .key("DOF_MANUAL", 0)
            .key("IS_FIXED", c.fixed);
    }
    return ini.text();
}

std::string pointLine(const vec3f& p) { return formatFloat(p.x) + "," + formatFloat(p.y) + "," + formatFloat(p.z) + "\n"; }

// A closed circle of radius 8 at eye height, "x,y,z" per line.
std::string orbitPath() {
    std::string text;
    constexpr int kPoints = 48;
    // Running to kPoints inclusive, with i % kPoints, repeats the first point as the 49th line and
    // closes the loop. Point 0 is (0, 1.2, 8), which is the Orbit camera's position.
    for (int i = 0; i <= kPoints; ++i) {
        const float a = 2 * kPi * float(i % kPoints) / float(kPoints);
        text += pointLine({8 * std::sin(a), 1.2f, 8 * std::cos(a)});
    }
    return text;
}

// A straight track across the front.
std::string dollyPath() {
    std::string text;
    // The nine points run from x=-4 to 4 at height 4 and z=9; point 4 is the High front camera's
    // position.
    for (int i = 0; i <= 8; ++i) text += pointLine({float(i) - 4, 4, 9});
    return text;
}

}  // namespace

std::vector<OutputFile> weatherFiles() {
    std::vector<OutputFile> out;
    for (const CloudLayer& layer : kLayers) out.push_back({"content/weather/" + layer.name + "/weather.ini", weatherIni(layer)});
    // The texture seeds 100, 110, 120 and 130 are each used with 0 to 3 added, one per octave, so
    // no two textures share noise.
    for (uint32_t i = 0; i < 4; ++i)
        out.push_back({"content/texture/clouds/cloud_" + std::to_string(i) + ".dds", cloudTexture(100 + 10 * i)});
    out.push_back({"content/tracks/data/cameras.ini", cameraSet()});
    out.push_back({"content/tracks/data/camera_orbit.csv", orbitPath()});
    out.push_back({"content/tracks/data/camera_dolly.csv", dollyPath()});
    return out;
}

}  // namespace sample::weather
