/*
 * Checks how matchFont chooses one face from a list of FontFaceInfo for a requested family,
 * boldness, slant and monospace flag. The result gives the chosen index (-1 when the list is
 * empty) and says whether the family was found and whether the match was exact. The local face
 * helper builds each candidate, with upright, proportional, normal-width defaults.
 */
#include "platform/text/font_matcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The stretch default of 5 is the width that ExactNeedsNormalWidth treats as normal; 3 makes a
// face condensed.
txt::FontFaceInfo face(const wchar_t* family, int weight, bool italic, bool monospace = false, int stretch = 5) {
    txt::FontFaceInfo info;
    info.family = family;
    info.weight = weight;
    info.italic = italic;
    info.monospace = monospace;
    info.stretch = stretch;
    return info;
}

}  // namespace

// The queries are brace-built as {family, bold, italic, monospace}; bold asks for weight 700 and
// regular for 400.
TEST(FontMatcher, PicksTheNearestWeightPreferringTheAskedSide) {
    const std::vector<txt::FontFaceInfo> faces = {
        face(L"Ui", 200, false), face(L"Ui", 600, false), face(L"Ui", 900, false), face(L"Ui", 500, true),
    };
    // Regular (400): 200 and 600 are both 200 away; the lighter one wins.
    EXPECT_EQ(txt::matchFont(faces, {L"Ui", false, false}).index, 0);
    // Bold (700): 600 is nearer than 900.
    EXPECT_EQ(txt::matchFont(faces, {L"Ui", true, false}).index, 1);
    // Slant outranks weight.
    EXPECT_EQ(txt::matchFont(faces, {L"Ui", true, true}).index, 3);
    // The italic face at 500 still differs from the asked 700, so the slant matches but the weight
    // does not.
    EXPECT_FALSE(txt::matchFont(faces, {L"Ui", true, true}).exact);
}

// No face has the asked family, so the choice falls back on the other fields.
TEST(FontMatcher, FallbackTakesTheFirstFaceOfTheAskedKindOrAnyFace) {
    const std::vector<txt::FontFaceInfo> proportionalOnly = {face(L"Serif", 400, false), face(L"Sans", 400, false)};
    const txt::FontMatch mono = txt::matchFont(proportionalOnly, {L"Consolas", false, false, true});
    EXPECT_EQ(mono.index, 0);
    EXPECT_FALSE(mono.familyFound);

    const std::vector<txt::FontFaceInfo> monoOnly = {face(L"Mono", 700, false, true), face(L"Mono", 400, false, true)};
    // A proportional request finds only monospace faces, and the 400-weight face at index 1 is
    // chosen over the bold one listed first.
    EXPECT_EQ(txt::matchFont(monoOnly, {L"Segoe UI", false, false, false}).index, 1);

    EXPECT_EQ(txt::matchFont({}, {L"Segoe UI"}).index, -1);
}

// Family, weight and slant all agree, but stretch 3 is not the normal width, so exact stays false.
TEST(FontMatcher, ExactNeedsNormalWidth) {
    const std::vector<txt::FontFaceInfo> condensed = {face(L"Narrow", 400, false, false, 3)};
    const txt::FontMatch match = txt::matchFont(condensed, {L"Narrow"});
    EXPECT_EQ(match.index, 0);
    EXPECT_TRUE(match.familyFound);
    EXPECT_FALSE(match.exact);
}
