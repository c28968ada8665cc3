/*
 * Creates, checks and frees device colour and depth textures for a numbered target kind. kindOf
 * turns the kind into a colour format code and into whether colour and depth use the anti-aliasing
 * sample count. The constructor and fits share that mapping, so fits asks about the same colour
 * texture the constructor would create.
 */
#include "render/render_target.h"

#include "render/device/vrx_render_target.h"
#include "render/graphics_manager.h"

namespace {

struct TargetKind {
    int32_t colorType;
    bool colorMultisampled;
    bool depthMultisampled;
};

// Types 7 and 8 multisample both textures, type 5 only depth; unlisted types, including 0 and 1,
// fall to format 0 with no multisampling.
TargetKind kindOf(int32_t type) {
    switch (type) {
    case 2: return {1, false, false};
    case 3: return {2, false, false};
    case 4: return {4, false, false};
    case 5: return {0, false, true};
    case 6: return {3, false, false};
    case 7: return {1, true, true};
    case 8: return {0, true, true};
    default: return {0, false, false};
    }
}

}  // namespace

RenderTarget::RenderTarget(GraphicsManager* graphics, int32_t type, int32_t width, int32_t height, bool withColor,
                           bool withDepth, int32_t mipLevels)
    : type(type), width(width), height(height) {
    const TargetKind kind = kindOf(type);
    // With no graphics manager there are no settings, so every kind gets one sample.
    const int32_t aa = graphics ? graphics->settings.aaSamples : 1;
    if (withColor) color = vrxCreateRenderTarget(width, height, kind.colorType, kind.colorMultisampled ? aa : 1, mipLevels);
    if (withDepth) depth = vrxCreateDepthTarget(width, height, kind.depthMultisampled ? aa : 1, mipLevels);
}

bool RenderTarget::fits(GraphicsManager* graphics, int32_t type, int32_t width, int32_t height, bool withColor,
                        bool withDepth, int32_t mipLevels) {
    const TargetKind kind = kindOf(type);
    const int32_t aa = graphics ? graphics->settings.aaSamples : 1;
    return (!withColor || vrxRenderTargetFits(width, height, kind.colorType, kind.colorMultisampled ? aa : 1, mipLevels)) &&
           (!withDepth || vrxDepthTargetSlicesFit(width, height, 1));
}

RenderTarget::RenderTarget(int32_t type, int32_t width, int32_t height, vrxRenderTarget* depth)
    : type(type), width(width), height(height), depth(depth) {}

std::vector<std::unique_ptr<RenderTarget>> RenderTarget::depthSlices(int32_t type, int32_t width, int32_t height,
                                                                     int32_t count) {
    std::vector<std::unique_ptr<RenderTarget>> targets;
    // One target per slice the device returns, each adopting its slice through the private
    // constructor with no colour texture; the destructor then frees each slice on its own.
    for (vrxRenderTarget* slice : vrxCreateDepthTargetSlices(width, height, count))
        targets.push_back(std::unique_ptr<RenderTarget>(new RenderTarget(type, width, height, slice)));
    return targets;
}

RenderTarget::~RenderTarget() {
    if (color) vrxFreeRenderTarget(color);
    if (depth) vrxFreeRenderTarget(depth);
}

void RenderTarget::clear() {
    const float black[4] = {0, 0, 0, 1};
    if (color) vrxClearTarget(color, black, 1.0f);
    // The 1.0f argument is what sets depth to 1.
    if (depth) vrxClearTarget(depth, black, 1.0f);
}
