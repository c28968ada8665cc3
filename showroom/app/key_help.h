#pragma once
// What a key handler tells the help about itself: each entry names keys as the help writes them
// and says what they do. Handlers keep their table beside the code that polls the keys, so the
// help can be checked against what the viewer answers.
#include <span>
#include <string_view>

struct KeyHelp {
    std::string_view keys;  // "Q / E"
    std::string_view does;  // "turn the sun"; empty when it depends on the content
};

using KeyHelpTable = std::span<const KeyHelp>;
