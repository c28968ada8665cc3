#pragma once
// A colour and/or depth target of one of a few fixed kinds.
#include <cstdint>
#include <memory>
#include <vector>

class GraphicsManager;
struct vrxRenderTarget;

class RenderTarget {
public:
    // The kinds the passes ask for by name.
    static constexpr int32_t kRgba8 = 1;
    static constexpr int32_t kRgba16F = 2;
    static constexpr int32_t kR32F = 3;
    static constexpr int32_t kR16F = 6;
    static constexpr int32_t kRgba16FMultisampled = 7;

    // type: 0/1/other RGBA8, 2 RGBA16F, 3 R32F, 4 R32 typeless, 5 RGBA8 with a multisampled depth,
    // 6 R16F, 7 RGBA16F multisampled, 8 RGBA8 multisampled.
    RenderTarget(GraphicsManager* graphics, int32_t type, int32_t width, int32_t height, bool withColor,
                 bool withDepth, int32_t mipLevels = 1);
    // Whether the device has room for the target that constructor makes (asked without making it).
    static bool fits(GraphicsManager* graphics, int32_t type, int32_t width, int32_t height, bool withColor,
                     bool withDepth, int32_t mipLevels = 1);
    // `count` depth-only targets of `type` that are the slices of one depth texture: target i
    // renders into slice i, and each hands shaders the whole array (slice i in layer i).
    static std::vector<std::unique_ptr<RenderTarget>> depthSlices(int32_t type, int32_t width, int32_t height,
                                                                  int32_t count);
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Colour to (0, 0, 0, 1), depth to 1.
    void clear();

    int32_t type = 0;
    int32_t width = 0, height = 0;
    int32_t spare = 0;
    vrxRenderTarget* color = nullptr;   // owned; null without a colour texture
    vrxRenderTarget* depth = nullptr;   // owned; null without a depth texture

private:
    // Adopts `depth`.
    RenderTarget(int32_t type, int32_t width, int32_t height, vrxRenderTarget* depth);
};
