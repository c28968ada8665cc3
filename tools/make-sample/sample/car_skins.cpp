/*
 * Lists the skin folders with their colours and paints each folder's textures. The paint texture
 * is always written, and the rim texture only when ownRims is set, which only the third skin does.
 */
#include "tools/make-sample/sample/car_skins.h"

#include "tools/make-sample/sample/car_materials.h"
#include "tools/make-sample/sample/texture_painter.h"

namespace sample::car {

std::vector<Skin> skins() {
    return {{"01_ember_red", factoryPaint(), false, {}},
            {"02_glacier_white", {0.86f, 0.87f, 0.88f}, false, {}},
            {"03_midnight_blue", {0.04f, 0.08f, 0.26f}, true, {0.12f, 0.12f, 0.13f}}};
}

std::vector<PictureFile> skinFiles(const Skin& skin) {
    std::vector<PictureFile> files = {{kPaintTexture, paintTexture(skin.paint)}};
    if (skin.ownRims) files.push_back({kRimTexture, rimTexture(skin.rims)});
    return files;
}

}  // namespace sample::car
