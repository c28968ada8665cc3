/*
 * Compiles the kit's pixel programs from pixelSource text on one device. create compiles one
 * general program per pass and stops at the first that fails. get compiles a program with fixed
 * switches on its first request and caches the result by pass and switches, whether it compiled or
 * not.
 */
#include "platform/postfx/program_set.h"

#include "platform/os/print.h"

namespace pfx {
namespace {

// The sampler slot that each compiled program's depth texture is bound to.
constexpr uint32_t kDepthSamplerSlot = 1;

}  // namespace

bool ProgramSet::create(gpu::Device* device) {
    // reset first drops the general and fixed programs of any earlier device before compiling
    // again.
    reset();
    device_ = device;
    for (size_t i = 0; i < general_.size(); ++i) {
        general_[i] = compile(static_cast<Pass>(i), kGeneral);
        if (!general_[i]) return false;
    }
    return true;
}

void ProgramSet::reset() {
    for (auto& program : general_) program = {};
    fixed_.clear();
    device_ = nullptr;
}

gpu::PixelShader* ProgramSet::get(Pass pass, uint32_t switches) {
    gpu::PixelShader* general = general_[static_cast<size_t>(pass)].get();
    // Without a device, after reset or before create, nothing is compiled and the general entry is
    // returned as it stands.
    if (switches == kGeneral || !device_) return general;
    // try_emplace inserts only on the first request for this pair. A later request finds the
    // entry, even a null one from a failed compile, and does not compile again.
    auto [it, made] = fixed_.try_emplace({pass, switches});
    if (made) it->second = compile(pass, switches);
    return it->second ? it->second.get() : general;
}

GpuRef<gpu::PixelShader> ProgramSet::compile(Pass pass, uint32_t switches) {
    const std::string source = pixelSource(pass, switches);
    GpuRef<gpu::PixelShader> program;
    if (gpu::failed(device_->createPixelShader(source.data(), source.size(), program.put()))) {
        os::print("ERROR: post effects: %s program does not compile: %s\n", passName(pass), device_->lastShaderLog().c_str());
        return {};
    }
    program.get()->setSamplerSlot(kDepthTextureName, kDepthSamplerSlot);
    return program;
}

}  // namespace pfx
