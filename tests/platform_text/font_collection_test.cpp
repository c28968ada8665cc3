/*
 * Tests txt::FontCollection on a font folder prepared by text_test::FontFolder. The tests check
 * which files the collection loads and in what order, the family, weight, style and width it reads
 * from each face, and how match and find pick a face with fallbacks. They also check how broken,
 * cut short, empty or randomly damaged files are reported on stdout and left out. Each test fills
 * the folder first and only then builds the collection. Text is laid out with the loaded faces to
 * show that good faces still draw and that a missing face draws nothing.
 */
#include "platform/text/font_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/text/glyph_atlas.h"
#include "platform/text/text_layout.h"
#include "tests/platform_text/font_folder.h"

using text_test::FontFolder;
using text_test::fileName;
using text_test::kFontsFolder;

namespace {

// Compares bare file names, so the expected lists do not depend on the folder prefix.
std::vector<std::string> fileNames(const txt::FontCollection& fonts) {
    std::vector<std::string> names;
    for (const txt::FontFaceInfo& info : fonts.infos()) names.push_back(fileName(info.path));
    return names;
}

}  // namespace

// copy gives each file a new name. The sort ignores letter case, so "b-serif.TTF" falls between
// "A-sans.ttf" and "c-mono.ttf". The .otf file is left out, and so is the folder whose name ends
// in .ttf.
TEST(FontCollection, LoadsEveryTtfOfTheFolderSortedIgnoringCase) {
    FontFolder folder;
    folder.copy("DejaVuSerif.ttf", "b-serif.TTF");
    folder.copy("DejaVuSans.ttf", "A-sans.ttf");
    folder.copy("DejaVuSansMono.ttf", "c-mono.ttf");
    folder.copy("DejaVuSans-Bold.ttf", "bold.otf");  // not a .ttf: not part of the collection
    std::filesystem::create_directories("content/fonts/folder.ttf");

    const txt::FontCollection fonts(kFontsFolder);

    EXPECT_EQ(fileNames(fonts), (std::vector<std::string>{"A-sans.ttf", "b-serif.TTF", "c-mono.ttf"}));
    ASSERT_EQ(fonts.count(), 3);
    EXPECT_EQ(fonts.infos()[0].path, L"content/fonts/A-sans.ttf");
    EXPECT_EQ(fonts.infos()[0].family, L"DejaVu Sans");
    EXPECT_EQ(fonts.infos()[1].family, L"DejaVu Serif");
    EXPECT_EQ(fonts.infos()[2].family, L"DejaVu Sans Mono");
    EXPECT_TRUE(fonts.infos()[2].monospace);
    EXPECT_FALSE(fonts.infos()[0].monospace);
    for (int i = 0; i < fonts.count(); ++i) EXPECT_EQ(fonts.face(i)->info().path, fonts.infos()[i].path);
    // Indices outside 0 .. count-1 give nullptr; this checks count itself and -1.
    EXPECT_EQ(fonts.face(3), nullptr);
    EXPECT_EQ(fonts.face(-1), nullptr);
}

TEST(FontCollection, DescribesWeightStyleAndWidth) {
    FontFolder folder;
    folder.copyStandardFaces();
    const txt::FontCollection fonts(kFontsFolder);
    // copyStandardFaces supplies eight faces; the table below checks five of them.
    ASSERT_EQ(fonts.count(), 8);

    struct Expected {
        const char* file;
        int weight;
        bool italic;
        int stretch;
        const wchar_t* style;
    };
    const Expected expected[] = {
        {"DejaVuSans-Bold.ttf", 700, false, 5, L"Bold"},
        {"DejaVuSans-BoldOblique.ttf", 700, true, 5, L"Bold Oblique"},
        {"DejaVuSans-Oblique.ttf", 400, true, 5, L"Oblique"},
        {"DejaVuSans.ttf", 400, false, 5, L"Book"},
        {"DejaVuSansCondensed.ttf", 400, false, 4, L"Condensed"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.file);
        const auto& infos = fonts.infos();
        const auto it = std::find_if(infos.begin(), infos.end(),
                                     [&](const txt::FontFaceInfo& info) { return fileName(info.path) == e.file; });
        ASSERT_NE(it, infos.end());
        EXPECT_EQ(it->family, L"DejaVu Sans");
        // legacyFamily carries the width in the family name: faces of stretch 4 (condensed) get
        // the longer name, and faces of stretch 5 keep the plain family.
        EXPECT_EQ(it->legacyFamily, e.stretch == 5 ? L"DejaVu Sans" : L"DejaVu Sans Condensed");
        EXPECT_EQ(it->weight, e.weight);
        EXPECT_EQ(it->italic, e.italic);
        EXPECT_EQ(it->stretch, e.stretch);
        EXPECT_EQ(it->style, e.style);
    }
}

TEST(FontCollection, MatchesFamilyWeightAndStyleWithFallbacks) {
    FontFolder folder;
    folder.copyStandardFaces();
    const txt::FontCollection fonts(kFontsFolder);

    struct Case {
        const wchar_t* family;
        bool bold, italic, monospace;
        const char* chosen;
        bool familyFound, exact;
    };
    // familyFound is true when the family name matches, even with different letter case (second
    // row). exact is true only when the bold and italic requests are also met.
    const Case cases[] = {
        {L"DejaVu Sans", false, false, false, "DejaVuSans.ttf", true, true},  // not the condensed face
        {L"dejavu SANS", true, false, false, "DejaVuSans-Bold.ttf", true, true},
        {L"DejaVu Sans", false, true, false, "DejaVuSans-Oblique.ttf", true, true},
        {L"DejaVu Sans", true, true, false, "DejaVuSans-BoldOblique.ttf", true, true},
        {L"DejaVu Sans Mono", true, false, true, "DejaVuSansMono-Bold.ttf", true, true},
        // The family has no slanted face: the upright one of the right weight.
        {L"DejaVu Sans Mono", false, true, true, "DejaVuSansMono.ttf", true, false},
        {L"DejaVu Serif", true, false, false, "DejaVuSerif.ttf", true, false},
        // The older per-width family name finds the condensed face.
        {L"DejaVu Sans Condensed", false, false, false, "DejaVuSansCondensed.ttf", true, true},
        {L"DejaVu Sans Condensed", true, false, false, "DejaVuSansCondensed.ttf", true, false},
        // Missing families: the first proportional face is the bold DejaVu Sans, yet its family
        // gives the face of the asked weight and style.
        {L"Segoe UI", false, false, false, "DejaVuSans.ttf", false, false},
        {L"Segoe UI", true, true, false, "DejaVuSans-BoldOblique.ttf", false, false},
        {L"Consolas", false, false, true, "DejaVuSansMono.ttf", false, false},
        {L"Consolas", true, false, true, "DejaVuSansMono-Bold.ttf", false, false},
        {L"", false, false, false, "DejaVuSans.ttf", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "family '" << std::filesystem::path(c.family).string() << "' bold "
                                        << c.bold << " italic " << c.italic << " monospace " << c.monospace);
        const txt::FontMatch match = fonts.match({c.family, c.bold, c.italic, c.monospace});
        ASSERT_GE(match.index, 0);
        EXPECT_EQ(fileName(fonts.infos()[static_cast<std::size_t>(match.index)].path), c.chosen);
        EXPECT_EQ(match.familyFound, c.familyFound);
        EXPECT_EQ(match.exact, c.exact);
        // find gives the same face that match selects by index.
        EXPECT_EQ(fonts.find({c.family, c.bold, c.italic, c.monospace}), fonts.face(match.index));
    }
}

TEST(FontCollection, SkipsFilesThatAreNoFontWithAnErrorLine) {
    FontFolder folder;
    folder.copy("DejaVuSans.ttf");
    folder.copy("DejaVuSansMono.ttf");
    // A std::string built from a length keeps the embedded null bytes that a plain char*
    // constructor would stop at. The "- 1" drops the terminating null.
    const char junk[] = "\0\1\0\0garbage that is no font table";  // the version tag of a font, then junk
    folder.write("content/fonts/Broken.ttf", std::string(junk, sizeof junk - 1));
    folder.write("content/fonts/Empty.ttf", "");
    // A real font cut short: the tables it names lie past the end of the file.
    std::string truncated;
    {
        std::ifstream in(text_test::kDejaVuFolder / "DejaVuSerif.ttf", std::ios::binary);
        truncated.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The first 2000 bytes keep the file header but lose table data.
    truncated.resize(2000);
    folder.write("content/fonts/Cut.ttf", truncated);

    // The collection prints its error lines to stdout, so stdout is captured to check them.
    testing::internal::CaptureStdout();
    txt::FontCollection fonts;
    // addFolder returns the number of faces it added; the three bad files add none.
    const int added = fonts.addFolder(kFontsFolder);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(added, 2);
    EXPECT_EQ(fileNames(fonts), (std::vector<std::string>{"DejaVuSans.ttf", "DejaVuSansMono.ttf"}));
    for (const char* bad : {"Broken.ttf", "Cut.ttf", "Empty.ttf"})
        EXPECT_NE(output.find(std::string("ERROR: font file content/fonts/") + bad), std::string::npos) << output;

    // The good faces still draw.
    txt::GlyphAtlas atlas;
    // face(0) is the first good face in sorted order.
    EXPECT_FALSE(txt::layoutText(L"Still here", fonts.face(0), 16.0f, {}, txt::kNoWordWrap, atlas).quads.empty());
}

TEST(FontCollection, DamagedFontsLoadOrFailButNeverCrash) {
    FontFolder folder;
    std::string original;
    {
        std::ifstream in(text_test::kDejaVuFolder / "DejaVuSansMono.ttf", std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(original.size(), 4096u);
    constexpr int kVariants = 6;
    // A fixed seed gives the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(2024);
    for (int variant = 0; variant < kVariants; ++variant) {
        std::string damaged = original;
        // The table directory too (offsets and lengths of every table), not only table data.
        std::uniform_int_distribution<std::size_t> where(12, variant < 3 ? 400 : damaged.size() - 1);
        for (int n = 0; n < 64; ++n) damaged[where(random)] = static_cast<char>(random());
        folder.write("content/fonts/damaged" + std::to_string(variant) + ".ttf", damaged);
    }

    testing::internal::CaptureStdout();
    txt::FontCollection fonts(kFontsFolder);
    const std::string output = testing::internal::GetCapturedStdout();
    int errors = 0;
    for (std::size_t at = output.find("ERROR:"); at != std::string::npos; at = output.find("ERROR:", at + 1)) ++errors;
    // Each variant must either load or print exactly one error line.
    EXPECT_EQ(fonts.count() + errors, kVariants) << output;
    // Both ways are taken: broken directories refuse to load, damaged glyph data still loads.
    EXPECT_GT(fonts.count(), 0);
    EXPECT_GT(errors, 0);

    std::wstring everything;
    // The characters from U+0020 to U+024F are laid out at two sizes with each face that loaded.
    // The test passes as long as nothing crashes.
    for (wchar_t c = 0x20; c < 0x250; ++c) everything += c;
    for (int i = 0; i < fonts.count(); ++i) {
        txt::GlyphAtlas atlas;
        for (float size : {9.0f, 31.0f})
            txt::layoutText(everything, fonts.face(i), size, {0, 0, 300, 0}, txt::kAlignCenter, atlas);
    }
}

TEST(FontCollection, AddFileReportsWhyAFileDoesNotLoad) {
    FontFolder folder;
    folder.write("content/fonts/Broken.ttf", "not a font");
    txt::FontCollection fonts;
    testing::internal::CaptureStdout();
    // A missing file, a non-font file, an empty path and a folder each map to a result code; a
    // folder counts as not found.
    EXPECT_EQ(fonts.addFile(L"content/fonts/Missing.ttf"), txt::Result::FileNotFound);
    EXPECT_EQ(fonts.addFile(L"content/fonts/Broken.ttf"), txt::Result::BadFormat);
    EXPECT_EQ(fonts.addFile(L""), txt::Result::InvalidArgument);
    EXPECT_EQ(fonts.addFile(L"content/fonts"), txt::Result::FileNotFound);  // a folder
    // Windows-style separators and letter case resolve at the file edge.
    EXPECT_EQ(fonts.addFile(L"CONTENT\\fonts\\broken.ttf"), txt::Result::BadFormat);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("ERROR: font file content/fonts/Missing.ttf skipped: file not found"), std::string::npos)
        << output;
    EXPECT_EQ(fonts.count(), 0);
}

TEST(FontCollection, EmptyOrMissingFolderGivesAnEmptyCollectionThatDrawsNothing) {
    FontFolder folder;
    // A folder with no fonts and a folder that does not exist both give an empty collection, with
    // the trailing slash accepted.
    for (const wchar_t* path : {L"content/fonts/", L"content/nothing-here/"}) {
        const txt::FontCollection fonts(path);
        EXPECT_EQ(fonts.count(), 0);
        EXPECT_TRUE(txt::FontCollection::listFontFiles(path).empty());
        const txt::FontMatch match = fonts.match({L"Segoe UI", false, false, false});
        EXPECT_EQ(match.index, -1);
        EXPECT_FALSE(match.familyFound);
        EXPECT_EQ(fonts.find({L"Consolas", true, false, true}), nullptr);

        txt::GlyphAtlas atlas;
        const txt::TextLayout layout =
            txt::layoutText(L"Hello", fonts.find({L"Segoe UI"}), 16.0f, {10, 10, 100, 20}, 0x810 | 1, atlas);
        EXPECT_TRUE(layout.quads.empty());
        EXPECT_EQ(layout.lineCount, 0);
        EXPECT_EQ(atlas.pageCount(), 0);
        // measureText given a null face reports a width of 0.
        EXPECT_EQ(txt::measureText(L"Hello", nullptr, 16.0f, atlas).width, 0.0f);
    }
}
