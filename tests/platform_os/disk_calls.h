#pragma once
// Records, while a recording lives, the calls of this program that put a file's data on the disk
// (fsync, as "fsync <path of the descriptor>") and give a file its name (rename, as
// "rename <from> <to>"), in the order they were made. The calls themselves go through unchanged.
#include <string>
#include <vector>

namespace disk_calls {

class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<std::string> calls() const;
};

}  // namespace disk_calls
