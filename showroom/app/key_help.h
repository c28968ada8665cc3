#pragma once
// What a key handler tells the help about itself: each entry names keys as the help writes them,
// says what they do and lists the key codes the handler reads for them. Handlers keep their table
// beside the code that reads the keys; a test checks the tables against the codes the viewer
// polls and against the help, both ways.
#include <array>
#include <span>
#include <string_view>

struct KeyHelp {
    std::string_view keys;  // "Q / E"
    std::string_view does;  // "turn the sun"; never empty
    // Virtual-key codes, 0 ending the list. None for the mouse wheel, which is no key.
    std::array<unsigned char, 4> codes{};
};

using KeyHelpTable = std::span<const KeyHelp>;
