#pragma once
// One FreeType library instance. Faces hold a shared reference, so the library outlives every
// face made from it whatever order their owners go in.
#include <memory>

struct FT_LibraryRec_;

namespace txt {

class FreeTypeLibrary {
public:
    // Null when FreeType does not start.
    static std::shared_ptr<FreeTypeLibrary> create();
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    FT_LibraryRec_* handle() const { return library_; }

private:
    explicit FreeTypeLibrary(FT_LibraryRec_* library) : library_(library) {}
    FT_LibraryRec_* library_;
};

}  // namespace txt
