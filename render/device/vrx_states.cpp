/*
 * Builds the state objects for each numbered blend, depth and rasterizer mode and for samplers,
 * and binds them through the device context. The create functions describe one mode each. The set
 * functions index the state tables held in the device state, and they ignore modes outside those
 * tables and calls made without a context. vrxResetPipeline returns the context to a known
 * default: triangle lists, no shaders, blend 0, rasterizer 2 and depth 0.
 */
#include "render/device/vrx_states.h"

#include <cfloat>

#include "render/device/vrx_device.h"

// Mode 0 draws opaque, 1 blends by source alpha, 2 uses alpha to coverage without blending, and 3
// blends but writes no colour channel. When blending is on, alpha combines One and One under Max,
// which keeps the larger of the two alphas.
gpu::BlendState* vrxCreateBlendState(int32_t mode) {
    gpu::BlendDesc d;
    d.alphaToCoverageEnable = mode == 2;
    d.independentBlendEnable = false;
    gpu::RenderTargetBlendDesc& rt = d.renderTarget[0];
    rt.blendEnable = mode == 1 || mode == 3;
    rt.srcBlend = gpu::Blend::SrcAlpha;
    rt.destBlend = gpu::Blend::InvSrcAlpha;
    rt.blendOp = gpu::BlendOp::Add;
    rt.srcBlendAlpha = gpu::Blend::One;
    rt.destBlendAlpha = gpu::Blend::One;
    rt.blendOpAlpha = mode == 0 ? gpu::BlendOp::Add : gpu::BlendOp::Max;
    rt.renderTargetWriteMask = mode == 3 ? 0 : gpu::colorWrite::All;
    gpu::BlendState* state = nullptr;
    vrxState().device->createBlendState(d, &state);
    return state;
}

// Mode 0 tests Less and writes depth, 1 tests LessEqual without writing, 2 turns the test off, and
// any other mode, 3 included, tests LessEqual and writes.
gpu::DepthStencilState* vrxCreateDepthState(int32_t mode) {
    gpu::DepthStencilDesc d;
    d.stencilEnable = false;
    switch (mode) {
        case 0:
            d.depthEnable = true;
            d.depthFunc = gpu::ComparisonFunc::Less;
            d.depthWriteMask = gpu::DepthWriteMask::All;
            break;
        case 1:
            d.depthEnable = true;
            d.depthFunc = gpu::ComparisonFunc::LessEqual;
            d.depthWriteMask = gpu::DepthWriteMask::Zero;
            break;
        case 2:
            d.depthEnable = false;
            d.depthFunc = gpu::ComparisonFunc::Always;
            d.depthWriteMask = gpu::DepthWriteMask::Zero;
            break;
        default:
            d.depthEnable = true;
            d.depthFunc = gpu::ComparisonFunc::LessEqual;
            d.depthWriteMask = gpu::DepthWriteMask::All;
            break;
    }
    gpu::DepthStencilState* state = nullptr;
    vrxState().device->createDepthStencilState(d, &state);
    return state;
}

// Modes 0 and 5 cull front faces, 1 culls back faces, and the rest cull none; mode 4 also draws in
// wireframe. With frontCounterClockwise false, clockwise triangles count as front faces.
gpu::RasterizerState* vrxCreateRasterizerState(int32_t mode, int32_t samples) {
    gpu::RasterizerDesc d;
    d.fillMode = mode == 4 ? gpu::FillMode::Wireframe : gpu::FillMode::Solid;
    switch (mode) {
        case 0:
        case 5: d.cullMode = gpu::CullMode::Front; break;
        case 1: d.cullMode = gpu::CullMode::Back; break;
        default: d.cullMode = gpu::CullMode::None; break;
    }
    d.frontCounterClockwise = false;
    d.depthClipEnable = true;
    d.scissorEnable = false;
    d.antialiasedLineEnable = false;
    // Multisampling is on only for mode 0 with a sample count other than 1.
    d.multisampleEnable = mode == 0 && samples != 1;
    // Mode 3 adds a constant depth bias of -100, clamped at 0.1.
    if (mode == 3) {
        d.depthBias = -100;
        d.depthBiasClamp = 0.1f;
    }
    gpu::RasterizerState* state = nullptr;
    vrxState().device->createRasterizerState(d, &state);
    return state;
}

void vrxSetBlendMode(int32_t mode) {
    if (mode < 0 || mode > 3 || !vrxState().context) return;
    vrxState().context->setBlendState(vrxState().blendStates[mode], nullptr, 0xFFFFFFFFu);
}

void vrxSetDepthMode(int32_t mode) {
    if (mode < 0 || mode > 3 || !vrxState().context) return;
    vrxState().context->setDepthStencilState(vrxState().depthStates[mode], 0);
}

void vrxSetRasterizerMode(int32_t mode) {
    if (mode < 0 || mode > 5 || !vrxState().context) return;
    vrxState().context->setRasterizerState(vrxState().rasterizerStates[mode]);
}

void vrxResetPipeline() {
    vrxDeviceState& s = vrxState();
    if (!s.context) return;
    s.context->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
    // The gpu layer has only the vertex and pixel stages; the others are always empty.
    s.context->setPixelShader(nullptr);
    s.context->setVertexShader(nullptr);
    vrxSetBlendMode(0);
    vrxSetRasterizerMode(2);
    vrxSetDepthMode(0);
    // Forgetting the bound layout makes the next vrxBindShader set its layout again.
    s.currentInputLayout = nullptr;
}

void vrxSetPrimitiveType(int32_t type) {
    // Type codes 0 to 3 map to triangle list, line list, line strip and triangle strip, in that
    // order.
    static const gpu::PrimitiveTopology topologies[] = {
        gpu::PrimitiveTopology::TriangleList, gpu::PrimitiveTopology::LineList, gpu::PrimitiveTopology::LineStrip,
        gpu::PrimitiveTopology::TriangleStrip};
    if (type < 0 || type > 3 || !vrxState().context) return;
    vrxState().context->setPrimitiveTopology(topologies[type]);
}

// Type 0 is anisotropic, with a negative anisotropy raised to 0; 1 is trilinear; 3 is a Less
// comparison filter; 2 or any other value is point sampling. Address 1 clamps and anything else
// wraps. The result is null when there is no device or creation fails.
gpu::SamplerState* vrxCreateSampler(int32_t type, int32_t address, int32_t anisotropy, float lodBias) {
    if (!vrxState().device) return nullptr;
    gpu::SamplerDesc d;
    switch (type) {
        case 0:
            d.filter = gpu::filter::Anisotropic;
            d.maxAnisotropy = static_cast<uint32_t>(anisotropy < 0 ? 0 : anisotropy);
            break;
        case 1: d.filter = gpu::filter::MinMagMipLinear; break;
        case 3:
            d.filter = gpu::filter::ComparisonMinMagLinearMipPoint;
            d.comparisonFunc = gpu::ComparisonFunc::Less;
            break;
        default: d.filter = gpu::filter::MinMagMipPoint; break;
    }
    gpu::AddressMode mode = address == 1 ? gpu::AddressMode::Clamp : gpu::AddressMode::Wrap;
    d.addressU = d.addressV = d.addressW = mode;
    d.mipLodBias = lodBias;
    d.minLod = 0;
    // A maxLod of FLT_MAX leaves every mip level reachable.
    d.maxLod = FLT_MAX;
    for (float& c : d.borderColor) c = 0;
    gpu::SamplerState* sampler = nullptr;
    if (gpu::failed(vrxState().device->createSamplerState(d, &sampler))) return nullptr;
    return sampler;
}

int32_t vrxAffordableAnisotropy() {
    // Returns 1 when there is no device.
    return vrxState().device ? static_cast<int32_t>(vrxState().device->affordableAnisotropy()) : 1;
}

void vrxSetSampler(gpu::SamplerState* sampler, int32_t slot) {
    if (slot < 0 || !vrxState().context) return;
    // Binds the sampler to the pixel stage only.
    vrxState().context->setPixelSamplers(static_cast<uint32_t>(slot), 1, &sampler);
}

void vrxReleaseSampler(gpu::SamplerState* sampler) {
    if (sampler) sampler->release();
}
