#pragma once
// Picks the face for a family name, weight and style. The name is looked up among the typographic
// families first, then among the older per-width family names. A family that is not there falls back to the family of the first proportional face (the first monospace face when a
// monospace font was asked for), and the style is then matched within that family.
#include <span>
#include <string>

#include "platform/text/font_face.h"

namespace txt {

struct FontQuery {
    std::wstring family;
    bool bold = false;
    bool italic = false;
    bool monospace = false;  // which kind of face stands in when the family is missing
};

struct FontMatch {
    int index = -1;            // -1 only when there are no faces at all
    bool familyFound = false;  // the family named in the query exists
    bool exact = false;        // ... and has a face of exactly that weight, style and width
};

FontMatch matchFont(std::span<const FontFaceInfo> faces, const FontQuery& query);

}  // namespace txt
