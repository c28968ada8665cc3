// Text boxes: splitting text into lines, drawing them one under the other, growing to fit.
#include <string>
#include <vector>

#include "gui/text_box.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::TextBox;

using TextBoxTest = StartedGuiTest;

// Each case starts from a box holding one stale line, so an expected empty list also shows that
// setLines replaces the lines rather than appending to them. A 249-character line is accepted. A
// 250-character line stops the split there: the lines before it are kept, nothing after it is, and
// an error naming the box is printed.
TEST_F(TextBoxTest, TextIsSplitAtLineFeedsAndAnOverlongLineEndsTheSplit) {
    const std::wstring longest(249, L'x'), overlong(250, L'y');
    struct Case {
        std::wstring text;
        std::vector<std::wstring> lines;
        bool error;
    };
    const std::vector<Case> cases = {
        {L"a\n\nb", {L"a", L"", L"b"}, false},
        {L"a\nb\n", {L"a", L"b"}, false},
        {L"", {}, false},
        {L"\n", {L""}, false},
        {L"a\r\nb", {L"a\r", L"b"}, false},  // carriage returns stay
        {longest + L"\nb", {longest, L"b"}, false},
        {L"a\n" + overlong + L"\nb", {L"a"}, true},
        {overlong, {}, true},
    };
    TextBox box(gui.get(), false, L"BOX");
    for (const Case& k : cases) {
        // The trace records only the text's length, since some texts are hundreds of characters
        // long or hold line feeds.
        SCOPED_TRACE(k.text.size());
        box.lines = {L"old"};
        beginCapture();
        box.setLines(k.text);
        const std::string out = endCapture();
        EXPECT_EQ(box.lines, k.lines);
        EXPECT_EQ(out.find("ERROR: TextBox BOX: line") != std::string::npos, k.error) << out;
    }
}

// Each line takes 1.25 times the font size of 18, which is 22.5 pixels. Three lines therefore need
// 67.5, so a box set to 20 high must grow to fit them.
TEST_F(TextBoxTest, LinesAreDrawnOneAndAQuarterFontSizesApartAndTheBoxGrowsToFitThem) {
    TextBox* box = gui->add(std::make_unique<TextBox>(gui.get(), false, L"BOX"));
    box->setPosition(10, 10);
    box->setSize(140, 20);
    box->setLines(L"HH\nHH\nHH");
    drawFrame();
    EXPECT_FLOAT_EQ(box->rect.getHeight(), 3 * 1.25f * 18);  // 67.5
    for (int i = 0; i < 3; ++i) {
        // Line i starts 22.5 * i pixels below the box top at 10, truncated to whole rows: rows 10,
        // 32 and 55.
        const int top = 10 + static_cast<int>(i * 22.5f);
        EXPECT_GT(count(10, top, 60, top + 22, white), 20) << "line " << i;
    }
    // Rows from 78 down stay empty, just under the grown box, which reaches 10 + 67.5.
    EXPECT_EQ(count(0, 78, kWidth, kHeight, white), 0);

    box->setLines(L"HH");
    drawFrame();
    EXPECT_FLOAT_EQ(box->rect.getHeight(), 67.5f);  // never shrinks
    // Rows 33 to 78 held the second and third lines. After one line is set they are blank, though
    // the height stays 67.5.
    EXPECT_EQ(count(10, 33, 60, 78, white), 0);
}

TEST_F(TextBoxTest, MouseDownIsHandledEvenWhenHiddenOrMissed) {
    TextBox* box = gui->add(std::make_unique<TextBox>(gui.get(), true, L"BOX"));
    box->setPosition(10, 10);
    box->setSize(40, 40);
    int clicks = 0;
    box->onClicked.addListener(this, [&](const tzgui::OnControlClicked&) { ++clicks; });
    // A press at (100, 100) lies outside the 40 x 40 box at (10, 10), yet it is still reported
    // handled without firing onClicked.
    EXPECT_TRUE(box->onMouseDown({100, 100, 0}));
    box->visible = false;
    // Hidden, the box still reports the press inside it as handled, but onClicked only fires once
    // it is visible again.
    EXPECT_TRUE(box->onMouseDown({20, 20, 0}));
    EXPECT_EQ(clicks, 0);
    box->visible = true;
    EXPECT_TRUE(box->onMouseDown({20, 20, 0}));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace guitest
