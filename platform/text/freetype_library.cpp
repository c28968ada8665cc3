/*
 * Starts one FreeType library handle under shared ownership and releases it when the last
 * reference goes.
 */
#include "platform/text/freetype_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace txt {

std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::create() {
    FT_Library library = nullptr;
    // A nonzero FreeType error leaves no handle to wrap.
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    return std::shared_ptr<FreeTypeLibrary>(new FreeTypeLibrary(library));
}

FreeTypeLibrary::~FreeTypeLibrary() { FT_Done_FreeType(library_); }

}  // namespace txt
