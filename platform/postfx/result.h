#pragma once
// What the kit's calls report.
#include <cstdint>

namespace pfx {

enum class Result : int32_t {
    Ok = 0,
    NotInitialized = -1,   // the context has no device resources (initialize failed or never ran)
    InvalidArg = -2,       // a null device, texture or target, or a size out of range
    MissingSource = -3,    // apply without a colour source: the output is cleared to black
    DeviceError = -4,      // the device could not make a program, state or texture
};

inline bool failed(Result r) { return static_cast<int32_t>(r) < 0; }
const char* resultName(Result r);

}  // namespace pfx
