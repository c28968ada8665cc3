/*
 * insert reports true only for a name not yet in the set, under a lock so threads can share one.
 */
#include "core/once_per_file.h"

bool OncePerFile::first(const std::wstring& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    return named_.insert(file).second;
}
