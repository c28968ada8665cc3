/*
 * Maps each load outcome to a fixed lower-case string for log lines.
 */
#include "platform/text/result.h"

namespace txt {

const char* describe(Result result) {
    switch (result) {
        case Result::Ok: return "ok";
        case Result::InvalidArgument: return "invalid argument";
        case Result::FileNotFound: return "file not found";
        case Result::FileTooLarge: return "file too large";
        case Result::BadFormat: return "not a usable font";
        case Result::Failed: return "font library failed";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown result";
}

}  // namespace txt
