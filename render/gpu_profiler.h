#pragma once
// GPU time between named points of a frame, measured in one frame out of every interval + 1.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/gpu.h"

class GraphicsManager;

struct GpuMarker {
    gpu::Query* query = nullptr;   // owned
    double delta = 0;              // ms since the previous marker of the measured frame
    double time = 0;               // ms on the GPU clock
    std::wstring name;
};

class GpuProfiler {
public:
    explicit GpuProfiler(GraphicsManager* graphics);
    ~GpuProfiler();
    GpuProfiler(const GpuProfiler&) = delete;
    GpuProfiler& operator=(const GpuProfiler&) = delete;

    void beginFrame();
    void endFrame();
    void mark(const std::wstring& name);
    bool hasMarker(const std::wstring& name) const;
    GpuMarker getMarker(const std::wstring& name) const;

    GraphicsManager* graphics = nullptr;
    std::vector<GpuMarker> markers;
    int32_t frameCounter = 0;
    int32_t interval = 30;
    bool enabled = false;

private:
    void readResults();
    bool measuring() const { return enabled && frameCounter > interval; }
};
