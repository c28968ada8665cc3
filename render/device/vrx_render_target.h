#pragma once
// Render targets, depth targets, cube-map targets, clears and the viewport.
#include <cstdint>
#include <vector>

#include "render/device/vrx_records.h"

// type: 0 R8G8B8A8_UNORM, 1 R16G16B16A16_FLOAT, 2 R32_FLOAT, 3 R16_FLOAT, 4 R32_TYPELESS, any
// other value a DXGI format number. Failed parts are null; the record is returned anyway.
vrxRenderTarget* vrxCreateRenderTarget(int32_t width, int32_t height, int32_t type, int32_t samples, int32_t mips);
// Whether the device has room for such a colour target (asked without making one; prints nothing).
bool vrxRenderTargetFits(int32_t width, int32_t height, int32_t type, int32_t samples, int32_t mips);
// R32_TYPELESS with a D32_FLOAT depth view and an R32_FLOAT shader view; mips is ignored (1 level).
vrxRenderTarget* vrxCreateDepthTarget(int32_t width, int32_t height, int32_t samples, int32_t mips);
// The failure lines of the three objects of one depth target.
struct vrxDepthTargetMessages {
    const char* texture;
    const char* depthView;
    const char* shaderView;
};
// The texture and views of a depth target of target's width and height: R32_TYPELESS with `samples`
// samples bound as depth-stencil and shader resource, a D32_FLOAT depth view and an R32_FLOAT shader
// view with 1 level (both multisampled when samples is not 1). A failure prints its line, leaves
// that object null, and the later ones are still made.
void vrxCreateDepthViews(gpu::Device* device, vrxRenderTarget* target, uint32_t samples,
                         const vrxDepthTargetMessages& messages);
// `count` depth targets that are the slices of one R32_TYPELESS array texture of width x height:
// target i renders into slice i through a D32_FLOAT view of it, and every target's shader view is
// the whole array (R32_FLOAT, Texture2DArray), so a shader reads any slice through one binding.
// Each record holds its own references; a failure prints its line and leaves that object null.
std::vector<vrxRenderTarget*> vrxCreateDepthTargetSlices(int32_t width, int32_t height, int32_t count);
// Whether the device has room for such an array (asked without making one; prints nothing).
bool vrxDepthTargetSlicesFit(int32_t width, int32_t height, int32_t count);
void vrxFreeRenderTarget(vrxRenderTarget* target);
// The current back-buffer and main depth records (replaced by every vrxResizeBuffers).
vrxRenderTarget* vrxGetBackBuffer();
vrxRenderTarget* vrxGetDepthBuffer();
// The target's colour view (none for null) with the current depth view.
void vrxSetRenderTarget(vrxRenderTarget* target);
// One colour slot and the depth target's depth view; both become the current views.
void vrxSetRenderTargets(vrxRenderTarget* color, vrxRenderTarget* depth);
void vrxClearTarget(vrxRenderTarget* target, const float color[4], float depth);
void vrxClearColor(const float color[4]);
void vrxClearDepth(float depth);
void vrxSetViewport(float x, float y, float width, float height);

// kind 1: R16G16B16A16_FLOAT faces, otherwise R8G8B8A8_UNORM; a 32-bit float depth texture beside them.
vrxCubeTarget* vrxCreateCubeTarget(int32_t size, int32_t kind, int32_t mips);
// Whether the device has room for such a cube target, faces and depth (asked without making one).
bool vrxCubeTargetFits(int32_t size, int32_t kind, int32_t mips);
void vrxFreeCubeTarget(vrxCubeTarget* cube);
void vrxBindCubeFace(vrxCubeTarget* cube, int32_t face);
void vrxSetCubeTexture(vrxCubeTarget* cube, int32_t slot);
// Generates the mips only for face -1 (after the last face) and when the cube has more than one.
void vrxGenerateCubeMips(vrxCubeTarget* cube, int32_t face);

// The current views the clears use (held with a reference each).
void vrxSetCurrentViews(gpu::RenderTargetView* color, gpu::DepthStencilView* depth);
void vrxSetCurrentColorView(gpu::RenderTargetView* color);
void vrxSetCurrentDepthView(gpu::DepthStencilView* depth);
