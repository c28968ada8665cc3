/*
 * Creates and frees the device layer's colour, depth, depth-array and cube-map targets, binds them
 * as outputs or shader inputs, clears them and sets the viewport. Each create and its matching
 * Fits check build their texture descriptions through the same helpers, so a Fits answer describes
 * what a later create would ask for. Each create returns a record even with no device or after a
 * failed step; the failed objects stay null and the failure only prints. Binding calls record the
 * current colour and depth views in the device state, and vrxClearColor and vrxClearDepth clear
 * those views. Cube faces drawn through vrxBindCubeFace are marked in a bitmask that
 * vrxGenerateCubeMips reads and clears.
 */
#include "render/device/vrx_render_target.h"

#include <utility>

#include "platform/os/print.h"
#include "render/device/vrx_device.h"

namespace {

// Maps the small type codes to formats. Any other value is taken as a format number as it stands,
// so vrxCreateRenderTarget stores that number unchanged in its record.
gpu::Format targetFormat(int32_t type) {
    switch (type) {
        case 0: return gpu::format::R8G8B8A8_UNORM;
        case 1: return gpu::format::R16G16B16A16_FLOAT;
        case 2: return gpu::format::R32_FLOAT;
        case 3: return gpu::format::R16_FLOAT;
        case 4: return gpu::format::R32_TYPELESS;
        default: return static_cast<gpu::Format>(type);
    }
}

// Both read the shared device state on every call rather than keeping a copy; either may be null.
gpu::Device* device() { return vrxState().device; }
gpu::Context* context() { return vrxState().context; }

// Shared by vrxCreateRenderTarget and vrxRenderTargetFits so that both ask about the same texture.
// It is bound as render target and shader resource so it can be drawn into and sampled afterwards.
gpu::Texture2DDesc colorTargetDesc(int32_t width, int32_t height, int32_t type, int32_t samples, int32_t mips) {
    gpu::Texture2DDesc d;
    d.width = static_cast<uint32_t>(width);
    d.height = static_cast<uint32_t>(height);
    d.mipLevels = static_cast<uint32_t>(mips);
    d.arraySize = 1;
    d.format = targetFormat(type);
    d.sampleDesc = gpu::SampleDesc{static_cast<uint32_t>(samples), 0};
    d.usage = gpu::Usage::Default;
    d.bindFlags = gpu::bind::RenderTarget | gpu::bind::ShaderResource;
    // Any mip count other than 1, including 0, asks for mip generation to be allowed; with 1 the
    // flag is left off.
    d.miscFlags = mips != 1 ? gpu::misc::GenerateMips : 0;
    return d;
}

// The cube's single depth face (its first record) and its six colour faces.
std::pair<gpu::Texture2DDesc, gpu::Texture2DDesc> cubeTargetDescs(int32_t size, int32_t kind, int32_t mips) {
    gpu::Texture2DDesc depth;
    depth.width = depth.height = static_cast<uint32_t>(size);
    depth.mipLevels = static_cast<uint32_t>(mips);
    depth.arraySize = 1;
    // 32-bit float depth: with a near plane of 0.01, 16 bits cannot tell anything past about 240
    // units from the far plane, and walls there would vanish from the reflection.
    depth.format = gpu::format::D32_FLOAT;
    depth.bindFlags = gpu::bind::DepthStencil;
    // The faces start as a copy of the depth record, so they share its size and mip count before
    // their own array size, format, bindings and flags are set.
    gpu::Texture2DDesc faces = depth;
    faces.arraySize = 6;
    faces.format = kind == 1 ? gpu::format::R16G16B16A16_FLOAT : gpu::format::R8G8B8A8_UNORM;
    faces.bindFlags = gpu::bind::RenderTarget | gpu::bind::ShaderResource;
    // TextureCube lets the six slices be viewed as one cube; GenerateMips lets vrxGenerateCubeMips
    // fill the lower levels.
    faces.miscFlags = gpu::misc::GenerateMips | gpu::misc::TextureCube;
    return {depth, faces};
}

}  // namespace

// A missing device or a non-positive size answers false before any description is built, so a 0 x
// 0 request never reaches the device.
bool vrxRenderTargetFits(int32_t width, int32_t height, int32_t type, int32_t samples, int32_t mips) {
    if (!device() || width <= 0 || height <= 0) return false;
    return device()->textureFits(colorTargetDesc(width, height, type, samples, mips));
}

vrxRenderTarget* vrxCreateRenderTarget(int32_t width, int32_t height, int32_t type, int32_t samples, int32_t mips) {
    os::print("Creating render target %d %d\n", width, height);
    // The record is filled before the device check, so callers get its size, format and sample
    // count even without a device. Each later step is tried even if the one before it failed.
    auto* rt = new vrxRenderTarget;
    rt->format = static_cast<int32_t>(targetFormat(type));
    rt->width = width;
    rt->height = height;
    rt->samples = samples;
    if (!device()) return rt;
    if (gpu::failed(device()->createTexture2D(colorTargetDesc(width, height, type, samples, mips), nullptr, &rt->texture)))
        os::print("ERROR: CreateTexture2D rtTexture failed\n");
    if (gpu::failed(device()->createRenderTargetView(rt->texture, nullptr, &rt->colorView)))
        os::print("ERROR: CreateRenderTargetView failed\n");
    if (gpu::failed(device()->createShaderResourceView(rt->texture, nullptr, &rt->shaderView)))
        os::print("CreateShaderResourceView failed\n");
    return rt;
}

vrxRenderTarget* vrxCreateDepthTarget(int32_t width, int32_t height, int32_t samples, int32_t) {
    auto* rt = new vrxRenderTarget;
    // The record holds the typeless storage format, not the D32_FLOAT that its depth view uses.
    rt->format = gpu::format::R32_TYPELESS;
    rt->width = width;
    rt->height = height;
    rt->samples = samples;
    if (!device()) return rt;
    vrxCreateDepthViews(device(), rt, static_cast<uint32_t>(samples),
                        {"ERROR: CreateTexture2D rtTextureDepth failed\n", "ERROR: CreateDepthStencilView failed\n",
                         "CreateShaderResourceView depth failed\n"});
    return rt;
}

void vrxCreateDepthViews(gpu::Device* device, vrxRenderTarget* target, uint32_t samples,
                         const vrxDepthTargetMessages& messages) {
    // Any count other than 1 selects multisampled views: with samples 4 both views use
    // Texture2DMS, with 1 both use Texture2D.
    const bool multisampled = samples != 1;
    gpu::Texture2DDesc d;
    d.width = static_cast<uint32_t>(target->width);
    d.height = static_cast<uint32_t>(target->height);
    d.mipLevels = 1;
    d.arraySize = 1;
    // Typeless storage lets the same memory be viewed as D32_FLOAT for depth writes and as
    // R32_FLOAT for sampling.
    d.format = gpu::format::R32_TYPELESS;
    d.sampleDesc = gpu::SampleDesc{samples, 0};
    d.bindFlags = gpu::bind::DepthStencil | gpu::bind::ShaderResource;
    if (gpu::failed(device->createTexture2D(d, nullptr, &target->texture))) os::print("%s", messages.texture);
    gpu::DepthStencilViewDesc dv;
    dv.format = gpu::format::D32_FLOAT;
    dv.dimension = multisampled ? gpu::ViewDimension::Texture2DMS : gpu::ViewDimension::Texture2D;
    if (gpu::failed(device->createDepthStencilView(target->texture, &dv, &target->depthView)))
        os::print("%s", messages.depthView);
    gpu::ShaderResourceViewDesc sv;
    sv.format = gpu::format::R32_FLOAT;
    sv.dimension = multisampled ? gpu::ViewDimension::Texture2DMS : gpu::ViewDimension::Texture2D;
    sv.mostDetailedMip = 0;
    sv.mipLevels = 1;
    if (gpu::failed(device->createShaderResourceView(target->texture, &sv, &target->shaderView)))
        os::print("%s", messages.shaderView);
}

namespace {

gpu::Texture2DDesc depthArrayDesc(int32_t width, int32_t height, int32_t count) {
    gpu::Texture2DDesc d;
    d.width = static_cast<uint32_t>(width);
    d.height = static_cast<uint32_t>(height);
    d.mipLevels = 1;
    d.arraySize = static_cast<uint32_t>(count);
    d.format = gpu::format::R32_TYPELESS;
    d.bindFlags = gpu::bind::DepthStencil | gpu::bind::ShaderResource;
    return d;
}

}  // namespace

bool vrxDepthTargetSlicesFit(int32_t width, int32_t height, int32_t count) {
    if (!device() || width <= 0 || height <= 0 || count <= 0) return false;
    return device()->textureFits(depthArrayDesc(width, height, count));
}

std::vector<vrxRenderTarget*> vrxCreateDepthTargetSlices(int32_t width, int32_t height, int32_t count) {
    std::vector<vrxRenderTarget*> slices;
    // A non-positive count yields an empty list, and no texture is asked for.
    if (count <= 0) return slices;
    // These are local references. The loop adds one per record, and the two releases at the end
    // drop the local ones, leaving the records as the only owners. With count 3 the texture
    // reaches four references and then drops to three.
    gpu::Texture2D* texture = nullptr;
    gpu::ShaderResourceView* wholeArray = nullptr;
    if (device()) {
        const gpu::Texture2DDesc d = depthArrayDesc(width, height, count);
        if (gpu::failed(device()->createTexture2D(d, nullptr, &texture)))
            os::print("ERROR: CreateTexture2D depth slices failed\n");
        gpu::ShaderResourceViewDesc sv;
        sv.format = gpu::format::R32_FLOAT;
        sv.dimension = gpu::ViewDimension::Texture2DArray;
        sv.mipLevels = 1;
        sv.firstArraySlice = 0;
        sv.arraySize = d.arraySize;
        // Skipped when the texture failed, which leaves every record's shader view null.
        if (texture && gpu::failed(device()->createShaderResourceView(texture, &sv, &wholeArray)))
            os::print("ERROR: CreateShaderResourceView depth slices failed\n");
    }
    for (int32_t i = 0; i < count; ++i) {
        auto* rt = new vrxRenderTarget;
        rt->format = gpu::format::R32_TYPELESS;
        rt->width = width;
        rt->height = height;
        rt->samples = 1;
        // Without a device, or after a failed texture, the records still come back with size,
        // format and a sample count of 1, but with null objects.
        if (texture) {
            rt->texture = texture;
            texture->addRef();
            gpu::DepthStencilViewDesc dv;
            dv.format = gpu::format::D32_FLOAT;
            dv.dimension = gpu::ViewDimension::Texture2DArray;
            // Slice i gets a depth view over that one array element, so drawing with record 2
            // writes only slice 2 while the shared shader view still sees every slice.
            dv.firstArraySlice = static_cast<uint32_t>(i);
            dv.arraySize = 1;
            if (gpu::failed(device()->createDepthStencilView(texture, &dv, &rt->depthView)))
                os::print("ERROR: CreateDepthStencilView depth slice %d failed\n", i);
        }
        if (wholeArray) {
            rt->shaderView = wholeArray;
            wholeArray->addRef();
        }
        slices.push_back(rt);
    }
    gpu::safeRelease(wholeArray);
    gpu::safeRelease(texture);
    return slices;
}

// Releases whatever the record holds and deletes it; a null target is ignored. For an array slice
// this drops only that record's own reference to the shared texture and view.
void vrxFreeRenderTarget(vrxRenderTarget* target) {
    if (!target) return;
    gpu::safeRelease(target->colorView);
    gpu::safeRelease(target->shaderView);
    gpu::safeRelease(target->texture);
    gpu::safeRelease(target->depthView);
    delete target;
}

vrxRenderTarget* vrxGetBackBuffer() { return vrxState().backBuffer; }
vrxRenderTarget* vrxGetDepthBuffer() { return vrxState().depthBuffer; }

// Keeps whichever depth view is current and records the new colour view as current, so a later
// vrxClearColor clears this target. A null target unbinds colour output.
void vrxSetRenderTarget(vrxRenderTarget* target) {
    if (!context()) return;
    gpu::RenderTargetView* view = target ? target->colorView : nullptr;
    context()->setRenderTargets(1, &view, vrxState().currentDepthView);
    vrxSetCurrentColorView(view);
}

// Unlike vrxSetRenderTarget, this replaces the depth binding too; a null depth record binds no
// depth view.
void vrxSetRenderTargets(vrxRenderTarget* color, vrxRenderTarget* depth) {
    if (!context()) return;
    gpu::RenderTargetView* view = color ? color->colorView : nullptr;
    gpu::DepthStencilView* depthView = depth ? depth->depthView : nullptr;
    context()->setRenderTargets(1, &view, depthView);
    vrxSetCurrentViews(view, depthView);
}

// Clears only the views the record has, so one call serves both colour and depth records. Only
// depth is cleared, not stencil.
void vrxClearTarget(vrxRenderTarget* target, const float color[4], float depth) {
    if (!target || !context()) return;
    if (target->colorView) context()->clearRenderTargetView(target->colorView, color);
    if (target->depthView) context()->clearDepthStencilView(target->depthView, gpu::clearFlag::Depth, depth, 0);
}

// Acts on the views recorded by the last binding call, not on a record; nothing happens when none
// is current.
void vrxClearColor(const float color[4]) {
    if (context() && vrxState().currentColorView) context()->clearRenderTargetView(vrxState().currentColorView, color);
}

void vrxClearDepth(float depth) {
    if (context() && vrxState().currentDepthView)
        context()->clearDepthStencilView(vrxState().currentDepthView, gpu::clearFlag::Depth, depth, 0);
}

void vrxSetViewport(float x, float y, float width, float height) {
    if (!context()) return;
    // The depth range is fixed at 0 to 1.
    gpu::Viewport vp{x, y, width, height, 0.0f, 1.0f};
    context()->setViewports(1, &vp);
}

// True only if the depth texture and the six-face texture each fit; they are checked one by one,
// not as a combined total.
bool vrxCubeTargetFits(int32_t size, int32_t kind, int32_t mips) {
    if (!device() || size <= 0) return false;
    const auto [depth, faces] = cubeTargetDescs(size, kind, mips);
    return device()->textureFits(depth) && device()->textureFits(faces);
}

vrxCubeTarget* vrxCreateCubeTarget(int32_t size, int32_t kind, int32_t mips) {
    // Size and mip count are stored before the device check so that vrxBindCubeFace and
    // vrxGenerateCubeMips can use them. Each failure prints, flushes the output and lets the later
    // steps run.
    auto* cube = new vrxCubeTarget;
    cube->size = size;
    cube->mips = mips;
    if (!device()) return cube;
    auto [depth, d] = cubeTargetDescs(size, kind, mips);
    if (gpu::failed(device()->createTexture2D(depth, nullptr, &cube->depthTexture))) {
        os::print("ERROR: FAILED TO CREATE CUBE DEPTH %d\n", size);
        os::flushAll();
    }
    // One depth texture serves all six faces: it is bound with whichever face is drawn, and only
    // its top level gets a view.
    gpu::DepthStencilViewDesc dv;
    dv.format = gpu::format::D32_FLOAT;
    dv.dimension = gpu::ViewDimension::Texture2D;
    dv.mipSlice = 0;
    if (gpu::failed(device()->createDepthStencilView(cube->depthTexture, &dv, &cube->depthView))) {
        os::print("ERROR: FAILED TO CREATE CUBE DSV SINGLE\n");
        os::flushAll();
    }
    if (gpu::failed(device()->createTexture2D(d, nullptr, &cube->cubeTexture))) {
        os::print("ERROR: FAILED TO CREATE CUBE TEXTURE\n");
        os::flushAll();
    }
    // Each face gets a render-target view of its own array slice at level 0, so drawing into face
    // 3 touches slice 3 only.
    for (uint32_t face = 0; face < 6; ++face) {
        gpu::RenderTargetViewDesc rv;
        rv.format = d.format;
        rv.dimension = gpu::ViewDimension::Texture2DArray;
        rv.mipSlice = 0;
        rv.firstArraySlice = face;
        rv.arraySize = 1;
        if (gpu::failed(device()->createRenderTargetView(cube->cubeTexture, &rv, &cube->faceViews[face]))) {
            os::print("ERROR: FAILED TO CREATE CUBE RTV SINGLE\n");
            os::flushAll();
        }
    }
    // The shader view spans all mips levels of the cube, so sampling sees the levels that
    // vrxGenerateCubeMips makes.
    gpu::ShaderResourceViewDesc sv;
    sv.format = d.format;
    sv.dimension = gpu::ViewDimension::TextureCube;
    sv.mostDetailedMip = 0;
    sv.mipLevels = static_cast<uint32_t>(mips);
    if (gpu::failed(device()->createShaderResourceView(cube->cubeTexture, &sv, &cube->shaderView)))
        os::print("ERROR: FAILED TO CREATE CUBE SRV\n");
    return cube;
}

// Also releases the face-run views that faceRunView makes on demand. Its whole-cube case is never
// stored there, so the cube's shader view is released only once.
void vrxFreeCubeTarget(vrxCubeTarget* cube) {
    if (!cube) return;
    gpu::safeRelease(cube->depthTexture);
    gpu::safeRelease(cube->depthView);
    gpu::safeRelease(cube->cubeTexture);
    for (auto*& view : cube->faceViews) gpu::safeRelease(view);
    gpu::safeRelease(cube->shaderView);
    for (auto& views : cube->faceRunViews)
        for (auto*& view : views) gpu::safeRelease(view);
    delete cube;
}

// Faces outside 0..5 are ignored. Setting bit face marks that face for the next mip pass; for
// example, face 2 sets 0b100. The viewport is set to cover the whole face.
void vrxBindCubeFace(vrxCubeTarget* cube, int32_t face) {
    if (!cube || face < 0 || face > 5 || !context()) return;
    context()->setRenderTargets(1, &cube->faceViews[face], cube->depthView);
    cube->staleFaces |= static_cast<uint8_t>(1u << face);
    vrxSetViewport(0, 0, static_cast<float>(cube->size), static_cast<float>(cube->size));
    vrxSetCurrentDepthView(cube->depthView);
}

void vrxSetCubeTexture(vrxCubeTarget* cube, int32_t slot) {
    if (slot < 0 || !context()) return;
    // A null cube binds a null view to the slot, which unbinds it.
    gpu::ShaderResourceView* view = cube ? cube->shaderView : nullptr;
    context()->setPixelShaderResources(static_cast<uint32_t>(slot), 1, &view);
}

namespace {

// The view over faces first .. first + count - 1, made on first use; null if it cannot be made.
gpu::ShaderResourceView* faceRunView(vrxCubeTarget* cube, uint32_t first, uint32_t count) {
    // The cache slot is [first][count - 1], so faces 4 and 5 use [4][1]; first + count must not
    // exceed 6.
    gpu::ShaderResourceView*& view = cube->faceRunViews[first][count - 1];
    if (view || !cube->cubeTexture) return view;
    // For the whole cube the cube's own view is returned, and it is not stored in the cache.
    if (count == 6) return cube->shaderView;
    gpu::ShaderResourceViewDesc sv;
    sv.format = cube->cubeTexture->desc().format;
    sv.dimension = gpu::ViewDimension::Texture2DArray;
    sv.firstArraySlice = first;
    sv.arraySize = count;
    // A failed view is left null, so the next call tries to make it again.
    if (gpu::failed(device()->createShaderResourceView(cube->cubeTexture, &sv, &view))) view = nullptr;
    return view;
}

}  // namespace

void vrxGenerateCubeMips(vrxCubeTarget* cube, int32_t face) {
    // Any face other than -1 returns at once, and the stale bits stay set for a later -1 call. A
    // cube with one level has nothing to generate.
    if (!cube || !context() || cube->mips <= 1 || face != -1) return;
    // A face's levels depend on that face alone: only the faces drawn since the last call need
    // new ones, made run by run of neighbouring faces (the whole cube at once when all changed).
    uint32_t first = 0;
    while (first < 6) {
        if (!(cube->staleFaces & (1u << first))) {
            ++first;
            continue;
        }
        uint32_t end = first + 1;
        while (end < 6 && cube->staleFaces & (1u << end)) ++end;
        gpu::ShaderResourceView* view = faceRunView(cube, first, end - first);
        // If a run's view cannot be made, the whole cube is regenerated once and the remaining
        // runs are skipped, since that pass covers them.
        if (!view) {
            context()->generateMips(cube->shaderView);
            break;
        }
        context()->generateMips(view);
        first = end;
    }
    // Cleared after every pass, so only the faces bound after this call are redone by the next
    // one.
    cube->staleFaces = 0;
}
