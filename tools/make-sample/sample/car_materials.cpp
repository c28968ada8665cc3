/*
 * Registers the car's embedded textures and then its materials on a ModelBuilder. Each
 * MaterialSpec names its texture by the file name added here. The material names are what the
 * other part builders look up with model.material(), and the texture file names are what a skin
 * folder replaces, so both sides of each name must match.
 */
#include "tools/make-sample/sample/car_materials.h"

#include "tools/make-sample/sample/texture_painter.h"

namespace sample::car {

vec3f factoryPaint() { return {0.62f, 0.06f, 0.05f}; }
vec3f factoryRim() { return {0.72f, 0.73f, 0.75f}; }

void addCarMaterials(ModelBuilder& model) {
    // The paint and rim textures are painted from the factory colours. A skin writes files of the
    // same names from its own colours.
    model.addTexture(kPaintTexture, paintTexture(factoryPaint()));
    model.addTexture(kRimTexture, rimTexture(factoryRim()));
    model.addTexture("car_tyre.png", tyreTexture());
    model.addTexture("car_interior.png", interiorTexture());
    model.addTexture("car_trim.png", trimTexture());
    model.addTexture("car_glass.png", glassTexture());
    model.addTexture("car_lights.png", lampTexture());

    // name, shader, texture, diffuse, ambient, specular, specular exponent, emissive, alpha blend
    const MaterialSpec looks[] = {
        {"paint", "tzCarPaint", kPaintTexture, 0.7f, 0.5f, 0.9f, 80, {}, false},
        {"trim_black", "tzPerPixel", "car_trim.png", 0.6f, 0.4f, 0.2f, 12, {}, false},
        {"chrome", "tzChrome", kRimTexture, 0.5f, 0.4f, 1.0f, 120, {}, false},
        {"rim", "tzChrome", kRimTexture, 0.6f, 0.45f, 0.8f, 60, {}, false},
        {"brake_disc", "tzPerPixel", kRimTexture, 0.5f, 0.4f, 0.5f, 30, {}, false},
        {"caliper", "tzPerPixel", kPaintTexture, 0.8f, 0.5f, 0.6f, 40, {}, false},
        {"tyre", "tzTyres", "car_tyre.png", 0.8f, 0.5f, 0.08f, 8, {}, false},
        {"suspension", "tzPerPixel", "car_trim.png", 0.6f, 0.4f, 0.3f, 16, {}, false},
        {"glass", "tzGlass", "car_glass.png", 0.3f, 0.3f, 1.0f, 200, {}, true},
        {"lamp_lens", "tzGlass", "car_glass.png", 0.2f, 0.2f, 1.0f, 200, {}, true},
        // The lamps' texture is white, so that the emissive colour glows unchanged.
        {"lamp_white", "tzPerPixel", "car_lights.png", 0.72f, 0.5f, 0.8f, 60, {0.02f, 0.02f, 0.02f}, false},
        {"lamp_red", "tzPerPixel", "car_lights.png", 0.45f, 0.3f, 0.8f, 60, {0.05f, 0.0f, 0.0f}, false},
        {"lamp_amber", "tzPerPixel", "car_lights.png", 0.54f, 0.4f, 0.8f, 60, {0.04f, 0.02f, 0.0f}, false},
        {"mirror_glass", "tzPerPixel", kRimTexture, 0.2f, 0.2f, 1.0f, 200, {}, false},
        {"interior", "tzPerPixel", "car_interior.png", 0.8f, 0.6f, 0.15f, 10, {}, false},
        {"interior_dark", "tzPerPixel", "car_trim.png", 0.7f, 0.5f, 0.25f, 14, {}, false},
        {"belt", "tzPerPixel", "car_trim.png", 0.7f, 0.5f, 0.1f, 8, {}, false},
    };
    // Specs are added in array order. The caliper uses the paint texture, and chrome, rim, brake
    // disc and mirror glass use the rim texture, so a skin swapping those files recolours them
    // too. Only "glass" and "lamp_lens" set alpha blending.
    for (const MaterialSpec& look : looks) model.addMaterial(look);
}

}  // namespace sample::car
