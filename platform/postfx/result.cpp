/*
 * Maps each Result to its enumerator name, and any value outside the enum to "Unknown".
 */
#include "platform/postfx/result.h"

namespace pfx {

const char* resultName(Result r) {
    switch (r) {
        case Result::Ok: return "Ok";
        case Result::NotInitialized: return "NotInitialized";
        case Result::InvalidArg: return "InvalidArg";
        case Result::MissingSource: return "MissingSource";
        case Result::DeviceError: return "DeviceError";
    }
    return "Unknown";
}

}  // namespace pfx
