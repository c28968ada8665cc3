#include "platform/text/font_matcher.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "platform/os/files.h"

namespace txt {
namespace {

constexpr int kRegularWeight = 400;
constexpr int kBoldWeight = 700;
constexpr int kNormalStretch = 5;

// Nearest weight wins; at equal distance bold prefers the heavier face and regular the lighter.
int weightDistance(int weight, int wanted) {
    const int distance = std::abs(weight - wanted) * 2;
    const bool wrongSide = wanted >= kBoldWeight ? weight < wanted : weight > wanted;
    return distance + (wrongSide ? 1 : 0);
}

int firstFaceOfKind(std::span<const FontFaceInfo> faces, bool monospace) {
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i].monospace == monospace) return static_cast<int>(i);
    return 0;
}

}  // namespace

FontMatch matchFont(std::span<const FontFaceInfo> faces, const FontQuery& query) {
    FontMatch match;
    if (faces.empty()) return match;

    auto named = [&](const std::wstring FontFaceInfo::*name, const std::wstring& wanted) {
        return std::any_of(faces.begin(), faces.end(),
                           [&](const FontFaceInfo& face) { return os::namesEqualIgnoringCase(face.*name, wanted); });
    };
    const std::wstring FontFaceInfo::*name = &FontFaceInfo::family;
    std::wstring family = query.family;
    if (named(&FontFaceInfo::family, family)) {
        match.familyFound = true;
    } else if (named(&FontFaceInfo::legacyFamily, family)) {
        match.familyFound = true;
        name = &FontFaceInfo::legacyFamily;
    } else {
        family = faces[static_cast<std::size_t>(firstFaceOfKind(faces, query.monospace))].family;
    }

    const int wantedWeight = query.bold ? kBoldWeight : kRegularWeight;
    // Width first, then slant, then weight: a regular face of the right width reads better than a
    // condensed one of the right weight.
    auto score = [&](const FontFaceInfo& face) {
        return std::make_tuple(std::abs(face.stretch - kNormalStretch), face.italic != query.italic ? 1 : 0,
                               weightDistance(face.weight, wantedWeight));
    };
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (!os::namesEqualIgnoringCase(faces[i].*name, family)) continue;
        if (match.index < 0 || score(faces[i]) < score(faces[static_cast<std::size_t>(match.index)]))
            match.index = static_cast<int>(i);
    }
    const FontFaceInfo& chosen = faces[static_cast<std::size_t>(match.index)];
    // A per-width family name already says which width it is.
    const bool widthMatches = name == &FontFaceInfo::legacyFamily || chosen.stretch == kNormalStretch;
    match.exact = match.familyFound && chosen.weight == wantedWeight && chosen.italic == query.italic && widthMatches;
    return match;
}

}  // namespace txt
