/*
 * Issues draw calls and GPU timing queries through the shared immediate context. One disjoint
 * query, made by vrxInitTimestampQueries, brackets each frame through vrxBeginTimestampFrame and
 * vrxEndTimestampFrame, with vrxIssueTimestamp ending timestamp queries in between.
 * vrxReadTimestampFrequency stores the disjoint data, and vrxGetTimestampMs divides each tick
 * count by the stored frequency. Without a context, calls do nothing or return 0 or a failure
 * code.
 */
#include "render/device/vrx_draw.h"

#include "platform/os/print.h"
#include "render/device/vrx_device.h"

void vrxDraw(int32_t vertexCount, int32_t firstVertex) {
    // Non-positive counts and negative offsets are dropped before the unsigned casts, which would
    // otherwise turn them into huge values.
    if (!vrxState().context || vertexCount <= 0 || firstVertex < 0) return;
    vrxState().context->draw(static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(firstVertex));
}

void vrxDrawIndexed(int32_t indexCount, int32_t firstIndex, int32_t baseVertex) {
    if (!vrxState().context || indexCount <= 0 || firstIndex < 0) return;
    vrxState().context->drawIndexed(static_cast<uint32_t>(indexCount), static_cast<uint32_t>(firstIndex), baseVertex);
}

int32_t vrxInitTimestampQueries() {
    vrxDeviceState& s = vrxState();
    // Any earlier disjoint query is released first, so repeated calls replace it. On failure the
    // slot is reset to null, so begin and end then skip.
    gpu::safeRelease(s.timestampDisjoint);
    if (!s.device || gpu::failed(s.device->createQuery(gpu::QueryType::TimestampDisjoint, &s.timestampDisjoint))) {
        os::print("ERROR: CreateQuery qDisjoint failed\n");
        s.timestampDisjoint = nullptr;
        return -1;
    }
    return 1;
}

void vrxBeginTimestampFrame() {
    if (vrxState().context && vrxState().timestampDisjoint) vrxState().context->begin(vrxState().timestampDisjoint);
}

void vrxEndTimestampFrame() {
    if (vrxState().context && vrxState().timestampDisjoint) vrxState().context->end(vrxState().timestampDisjoint);
}

int32_t vrxReadTimestampFrequency() {
    vrxDeviceState& s = vrxState();
    // Returns the Fail code when the disjoint query or the context is missing. The stored data is
    // replaced only on Ok, so a not-ready read keeps the previous frequency.
    if (!s.context || !s.timestampDisjoint) return static_cast<int32_t>(gpu::Result::Fail);
    gpu::QueryDataTimestampDisjoint data;
    gpu::Result r = s.context->getData(s.timestampDisjoint, &data, sizeof(data), 0);
    if (r == gpu::Result::Ok) s.timestampData = data;
    return static_cast<int32_t>(r);
}

gpu::Query* vrxCreateTimestampQuery() {
    gpu::Query* q = nullptr;
    if (vrxState().device) vrxState().device->createQuery(gpu::QueryType::Timestamp, &q);
    return q;
}

void vrxIssueTimestamp(gpu::Query* query) {
    if (query && vrxState().context) vrxState().context->end(query);
}

// A single value is ticks since an unspecified GPU start, so elapsed time is the difference
// between two calls. For example, 1000000 ticks at 100000000 Hz gives 10 ms.
double vrxGetTimestampMs(gpu::Query* query) {
    vrxDeviceState& s = vrxState();
    if (!query || !s.context) return 0;
    uint64_t ticks = 0;
    if (s.context->getData(query, &ticks, sizeof(ticks), 0) != gpu::Result::Ok) return 0;
    // Before any frequency was read there is nothing to divide by.
    if (s.timestampData.frequency == 0) return 0;
    return static_cast<double>(ticks) / static_cast<double>(s.timestampData.frequency) * 1000.0;
}

// Releases one reference; null is ignored.
void vrxReleaseQuery(gpu::Query* query) {
    if (query) query->release();
}
