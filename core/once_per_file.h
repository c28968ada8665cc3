#pragma once
// Which files a warning has named in this process, so that a file read or written in every frame
// is named once per run. Each kind of warning keeps its own.
#include <mutex>
#include <set>
#include <string>

class OncePerFile {
public:
    // True the first time it is asked about file (the caller then names it), false after.
    bool first(const std::wstring& file);

private:
    std::mutex mutex_;
    std::set<std::wstring> named_;
};
