/*
 * Times named points of a frame with GPU timestamp queries, but only in sampled frames. endFrame
 * counts frames; once the counter passes interval, the next beginFrame reads the previous sample,
 * opens a timestamp frame and marks BEGIN_FRAME, and that frame's endFrame marks PRESENT, closes
 * it and resets the counter. With interval 30, 31 frames pass unmeasured before one is measured.
 */
#include "render/gpu_profiler.h"

#include "render/device/vrx_draw.h"

GpuProfiler::GpuProfiler(GraphicsManager* graphics) : graphics(graphics) { vrxInitTimestampQueries(); }

GpuProfiler::~GpuProfiler() {
    for (GpuMarker& m : markers) vrxReleaseQuery(m.query);
}

void GpuProfiler::beginFrame() {
    if (!measuring()) return;
    readResults();
    vrxBeginTimestampFrame();
    mark(L"BEGIN_FRAME");
}

void GpuProfiler::endFrame() {
    if (!enabled) return;
    if (frameCounter > interval) {
        mark(L"PRESENT");
        vrxEndTimestampFrame();
        frameCounter = 0;
    } else {
        ++frameCounter;
    }
}

void GpuProfiler::mark(const std::wstring& name) {
    if (!measuring()) return;
    for (GpuMarker& m : markers)
        if (m.name == name) {
            vrxIssueTimestamp(m.query);
            return;
        }
    GpuMarker marker;
    marker.query = vrxCreateTimestampQuery();
    marker.name = name;
    markers.push_back(marker);
    vrxIssueTimestamp(markers.back().query);
}

bool GpuProfiler::hasMarker(const std::wstring& name) const {
    for (const GpuMarker& m : markers)
        if (m.name == name) return true;
    return false;
}

GpuMarker GpuProfiler::getMarker(const std::wstring& name) const {
    for (const GpuMarker& m : markers)
        if (m.name == name) return m;
    return {};
}

// Never waits: a result that is not ready reads 0.
void GpuProfiler::readResults() {
    vrxReadTimestampFrequency();
    double previous = 0;
    bool first = true;
    // Markers are matched by name and keep creation order, so delta is the gap to the marker
    // created before this one, not the one issued before it.
    for (GpuMarker& m : markers) {
        const double t = vrxGetTimestampMs(m.query);
        m.time = t;
        m.delta = first ? 0 : t - previous;
        previous = t;
        first = false;
    }
}
