#pragma once
// Outcome of loading a font file; the loader objects above the collection turn these into their
// own result codes.

namespace txt {

enum class Result {
    Ok,
    InvalidArgument,  // an empty path
    FileNotFound,     // the file does not open
    FileTooLarge,     // larger than any font we are willing to hold in memory
    BadFormat,        // not a scalable font FreeType can read
    Failed,           // FreeType itself did not start
};

// A short lower-case description for log lines.
const char* describe(Result result);

}  // namespace txt
