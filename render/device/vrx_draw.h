#pragma once
// Draw calls and the GPU timestamp queries.
#include <cstdint>

#include "platform/gpu/gpu.h"

void vrxDraw(int32_t vertexCount, int32_t firstVertex);
void vrxDrawIndexed(int32_t indexCount, int32_t firstIndex, int32_t baseVertex);

// The process-wide timestamp-disjoint query: 1 on success, -1 on failure (with its message).
int32_t vrxInitTimestampQueries();
void vrxBeginTimestampFrame();
void vrxEndTimestampFrame();
// Asks for the tick frequency and disjoint flag without waiting; the call's result code (0 when
// the data was ready and is now the last frequency read).
int32_t vrxReadTimestampFrequency();
gpu::Query* vrxCreateTimestampQuery();
void vrxIssueTimestamp(gpu::Query* query);
// ticks / frequency x 1000 with the last frequency read, when the data is ready; otherwise 0.
double vrxGetTimestampMs(gpu::Query* query);
void vrxReleaseQuery(gpu::Query* query);
