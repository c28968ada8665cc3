// Labels: the skin's label colours and captions cut to a maximum length.
#include "gui/label.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::Label;

using LabelTest = StartedGuiTest;

// Matches a strongly blue pixel, the colour the label skin gives its text, so the cut test below
// can count text pixels column by column.
bool blue(const gpu::test::Pixel& p) { return p.b > 200 && p.r < 50 && p.g < 50; }

TEST_F(LabelTest, TakesTheLabelColoursAndShowsItsNameLeftAligned) {
    Label label(gui.get(), L"NAME");
    EXPECT_EQ(label.getText(), L"NAME");
    EXPECT_EQ(label.textAlign, tzgui::AlignLeft);
    EXPECT_EQ(label.maxLength, 0);
    EXPECT_FLOAT_EQ(label.foreColor.z, 1.0f);  // [LABEL] FORE is blue, [CONTROL] FORE white
    EXPECT_FLOAT_EQ(label.foreColor.x, 0.0f);
}

// Each case gives the caption, the limit and the text expected on screen: a caption longer than
// the limit keeps its first maxLength characters plus three dots, while a short caption, one
// exactly at the limit, a zero or negative limit, or an empty caption comes back unchanged.
TEST_F(LabelTest, CaptionLongerThanTheLimitIsCutWithThreeDots) {
    struct Case {
        const wchar_t* text;
        int maxLength;
        const wchar_t* drawn;
    };
    for (const Case& k : {Case{L"EXPOSURE", 5, L"EXPOS..."}, Case{L"SUN", 5, L"SUN"}, Case{L"EXPOS", 5, L"EXPOS"},
                          Case{L"EXPOSURE", 0, L"EXPOSURE"}, Case{L"EXPOSURE", -2, L"EXPOSURE"}, Case{L"", 3, L""}}) {
        SCOPED_TRACE(::testing::Message() << k.maxLength);
        EXPECT_EQ(Label::shortened(k.text, k.maxLength), k.drawn);
    }
}

// A label cut to 5 at y 10 must light the same blue pixels in every column as a label already
// holding "EXPOS..." at y 60, while getText still returns the whole caption.
TEST_F(LabelTest, CutCaptionDrawsLikeTheShortTextAndTheTextStaysWhole) {
    auto place = [&](const std::wstring& name, float y) {
        Label* l = gui->add(std::make_unique<Label>(gui.get(), name));
        l->setPosition(0, y);
        l->setSize(kWidth, 30);
        // With no background or border, the only blue pixels in each strip come from the text.
        l->drawBackground = false;
        l->drawBorder = false;
        return l;
    };
    Label* cut = place(L"EXPOSURE", 10);
    cut->maxLength = 5;
    place(L"EXPOS...", 60);
    drawFrame();
    EXPECT_EQ(cut->getText(), L"EXPOSURE");
    int ink = 0;
    for (int x = 0; x < kWidth; ++x) {
        const int top = count(x, 10, x + 1, 40, blue);
        EXPECT_EQ(top, count(x, 60, x + 1, 90, blue)) << "column " << x;
        ink += top;
    }
    // Requires real ink, so two empty strips cannot pass the column-by-column comparison.
    EXPECT_GT(ink, 40);
}

}  // namespace
}  // namespace guitest
