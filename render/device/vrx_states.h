#pragma once
// The fixed blend, depth-stencil and rasterizer state tables, samplers, the pipeline reset and the
// primitive type.
#include <cstdint>

#include "platform/gpu/gpu.h"

// Binds blend state `mode` (0 opaque, 1 alpha blending, 2 alpha to coverage, 3 depth only) with no
// blend factor and sample mask 0xFFFFFFFF.
void vrxSetBlendMode(int32_t mode);
// Binds depth-stencil state `mode` (0 LESS with writes, 1 LESS_EQUAL without, 2 off, 3 LESS_EQUAL
// with writes) with stencil reference 0.
void vrxSetDepthMode(int32_t mode);
// Binds rasterizer state `mode` (0 cull front, 1 cull back, 2 none, 3 none with depth bias,
// 4 wireframe, 5 cull front without multisampling).
void vrxSetRasterizerMode(int32_t mode);
// Triangle list, no shaders, blend 0, rasterizer 2, depth 0; forgets the current input layout.
void vrxResetPipeline();
// 0 triangle list, 1 line list, 2 line strip, 3 triangle strip; other values change nothing.
void vrxSetPrimitiveType(int32_t type);

// Type 0 anisotropic, 1 linear, 2 point, 3 comparison (LESS, linear, point mip), other point.
// Address 1 clamps, anything else wraps. Null on failure.
gpu::SamplerState* vrxCreateSampler(int32_t type, int32_t address, int32_t anisotropy, float lodBias);
void vrxSetSampler(gpu::SamplerState* sampler, int32_t slot);
// The highest anisotropy the device filters at full speed (1 on a software rasterizer); 1 without
// a device.
int32_t vrxAffordableAnisotropy();
void vrxReleaseSampler(gpu::SamplerState* sampler);

// The table entries, created by vrxInit (null when creation fails).
gpu::BlendState* vrxCreateBlendState(int32_t mode);
gpu::DepthStencilState* vrxCreateDepthState(int32_t mode);
// Mode 0 multisamples when the start-up sample count is not 1.
gpu::RasterizerState* vrxCreateRasterizerState(int32_t mode, int32_t samples);
