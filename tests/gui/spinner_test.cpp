// Spinners: setting and clamping the value, the plus and minus buttons and their held repeat
// (frame-driven), slider clicks, the value text, the layout and the fill bar.
#include <climits>
#include <vector>

#include "gui/label.h"
#include "gui/pop_over.h"
#include "gui/spinner.h"
#include "render/font.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::OnSpinnerValueChanged;
using tzgui::Rect;
using tzgui::Spinner;

// Sixteen of these frames make the one second that the repeat table covers.
constexpr float kFrame = 1.0f / 16;  // exact in binary, so timers never sit on a boundary

// Fixture that lays a spinner across the window and records, in order, every value its
// onValueChanged event carries, repeats included.
class SpinnerTest : public StartedGuiTest {
protected:
    // A spinner across the window at y 40..60: minus 0..20, plus 140..160, slider 20..140 x 60..65.
    Spinner* addSpinner() {
        Spinner* s = gui->add(std::make_unique<Spinner>(L"SPIN", gui.get()));
        s->setPosition(0, 40);
        s->setSize(kWidth, 20);
        // The listener is registered with the fixture as owner; each event appends its value, so
        // tests can check both the order of firing and firing without a change.
        s->onValueChanged.addListener(this, [this](const OnSpinnerValueChanged& e) { fired.push_back(e.value); });
        return s;
    }
    // A press followed by a release at the same point, so no button stays held and no repeat
    // carries into later frames.
    void click(int x, int y) {
        window->mouseDownEvent.trigger({x, y, 0});
        window->mouseUpEvent.trigger({x, y, 0});
    }
    std::vector<int> fired;
};

void expectRect(const Rect& r, float left, float top, float width, float height) {
    EXPECT_FLOAT_EQ(r.left, left);
    EXPECT_FLOAT_EQ(r.top, top);
    EXPECT_FLOAT_EQ(r.getWidth(), width);
    EXPECT_FLOAT_EQ(r.getHeight(), height);
}

// The clamps show the default range is 0..10: 15 gives 10, a second 10 fires again although the
// value is unchanged, and -4 gives 0.
TEST_F(SpinnerTest, SetValueClampsAndAlwaysFires) {
    Spinner* s = addSpinner();
    s->setValue(15);
    s->setValue(10);
    s->setValue(-4);
    EXPECT_EQ(fired, (std::vector<int>{10, 10, 0}));
    EXPECT_EQ(s->value, 0);
    // A minimum above the maximum gives the minimum rather than undefined clamping.
    s->minValue = 5;
    s->maxValue = 2;
    s->setValue(3);
    EXPECT_EQ(s->value, 5);
}

// Adding three items sets the range to 0..2, so three plus clicks from 0 give 1, 2, and then 2
// again.
TEST_F(SpinnerTest, ButtonsStepAndStopAtTheEndsOfTheItemRange) {
    Spinner* s = addSpinner();
    for (const wchar_t* item : {L"A", L"B", L"C"}) s->addItem(item);
    EXPECT_EQ(s->minValue, 0);
    EXPECT_EQ(s->maxValue, 2);
    for (int i = 0; i < 3; ++i) click(150, 50);  // plus
    EXPECT_EQ(fired, (std::vector<int>{1, 2, 2}));  // at the end it stays, and still fires
    EXPECT_EQ(s->getSelectedItem(), L"C");
    EXPECT_EQ(s->lastClick.sender, s->plusButton);
    click(10, 50);  // minus
    EXPECT_EQ(s->value, 1);
    EXPECT_EQ(s->lastClick.sender, s->minusButton);
    // A step from the edge of the integer range does not overflow.
    s->maxValue = INT_MAX;
    // INT_MAX - 1 plus a step of INT_MAX would pass the integer limit; the expected result is the
    // clamped INT_MAX.
    s->step = INT_MAX;
    s->setValue(INT_MAX - 1);
    click(150, 50);
    EXPECT_EQ(s->value, INT_MAX);
}

// The first value comes from the press itself. Without fastRepeat, each repeat lands on the first
// frame past its due time: 0.5625 s, then 0.75, then 0.9375. With fastRepeat there is no
// half-second wait, and the value steps every third frame from 0.1875 s.
TEST_F(SpinnerTest, HeldButtonRepeatsAfterHalfASecondThenEveryPointFifteen) {
    struct Case {
        bool fastRepeat;
        int pressed;
        std::vector<int> values;  // after each of 16 frames (one second)
    };
    for (const Case& k : {Case{false, 150, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4}},
                          Case{true, 150, {1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6}},
                          Case{false, 10, {9, 9, 9, 9, 9, 9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6}}}) {
        SCOPED_TRACE(::testing::Message() << k.fastRepeat << " at " << k.pressed);
        // Clearing the controls gives each case a fresh spinner and leaves no button held from the
        // case before.
        gui->controls.clear();
        Spinner* s = addSpinner();
        s->fastRepeat = k.fastRepeat;
        // The minus case starts at 10, so its downward steps stay inside the default 0..10 range.
        s->value = k.pressed == 10 ? 10 : 0;
        window->mouseDownEvent.trigger({k.pressed, 50, 0});
        std::vector<int> values;
        for (int frame = 0; frame < 16; ++frame) {
            drawFrame(kFrame);
            values.push_back(s->value);
        }
        EXPECT_EQ(values, k.values);
        window->mouseUpEvent.trigger({k.pressed, 50, 0});
        const int released = s->value;
        for (int frame = 0; frame < 16; ++frame) drawFrame(kFrame);
        EXPECT_EQ(s->value, released);
    }
}

// Each frame lasts 2 s, yet each adds only one repeat: the press gives 1, and three frames bring
// the value to 4, with no catching up on the repeats that were due.
TEST_F(SpinnerTest, HeldButtonRepeatsAtMostOncePerFrame) {
    Spinner* s = addSpinner();
    window->mouseDownEvent.trigger({150, 50, 0});
    for (int frame = 0; frame < 3; ++frame) drawFrame(2.0f);
    EXPECT_EQ(s->value, 4);
}

TEST_F(SpinnerTest, SliderClickSetsTheValueAtThePointSnappedToTheStep) {
    struct Case {
        int localX;  // on the slider, whose margin is 10 of its 120 pixels
        int step;
        int value;
    };
    // 60 x (x - 10) / 110: 53 gives 23.45, 54 gives 24.0, 55 gives 24.5.
    for (const Case& k : {Case{5, 1, 0}, Case{0, 1, 0}, Case{120, 1, 60}, Case{53, 1, 23}, Case{54, 1, 24},
                          Case{53, 5, 20}, Case{55, 5, 25}, Case{53, 0, 23}}) {
        SCOPED_TRACE(::testing::Message() << k.localX << " step " << k.step);
        gui->controls.clear();
        Spinner* s = addSpinner();
        s->maxValue = 60;
        s->step = k.step;  // 0 snaps nowhere and must not divide
        // The slider starts at window x 20 and spans y 60..65, so y 62 lands on it.
        click(20 + k.localX, 62);
        EXPECT_EQ(s->value, k.value);
        EXPECT_EQ(fired.back(), k.value);
    }
}

// A read-only spinner hides both buttons once a frame is drawn, and presses on plus and on the
// slider fire nothing, but setValue still sets the value.
TEST_F(SpinnerTest, ReadOnlySpinnerHidesItsButtonsAndIgnoresTheSlider) {
    Spinner* s = addSpinner();
    s->readOnly = true;
    drawFrame();
    EXPECT_FALSE(s->plusButton->visible);
    EXPECT_FALSE(s->minusButton->visible);
    click(150, 50);
    click(100, 62);
    EXPECT_TRUE(fired.empty());
    s->setValue(7);
    EXPECT_EQ(s->value, 7);
    s->readOnly = false;
    drawFrame();
    EXPECT_TRUE(s->plusButton->visible);
}

TEST_F(SpinnerTest, SliderNoWiderThanItsMarginPicksNothing) {
    Spinner* s = addSpinner();
    // Each button takes 20 of the 48 pixels, which leaves the slider 8 wide, less than its
    // 10-pixel margin.
    s->setSize(48, 20);  // slider 8 wide, margin 10
    s->value = 3;
    click(25, 62);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(s->value, 3);
}

// The text is value times valueScale in the stream's default six significant digits, then a space
// and the unit, so 1234567 gives 1.23457e+06 and an empty unit still leaves the trailing space.
TEST_F(SpinnerTest, ValueTextIsTheScaledNumberAndUnitOrTheItem) {
    struct Case {
        int value;
        float valueScale;
        const wchar_t* unit;
        const wchar_t* text;
    };
    for (const Case& k : {Case{5, 1, L"", L"5 "}, Case{3, 0.1f, L"m", L"0.3 m"}, Case{1, 1 / 3.0f, L"", L"0.333333 "},
                          Case{1234567, 1, L"km", L"1.23457e+06 km"}, Case{-20, 0.5f, L"%", L"-10 %"}}) {
        SCOPED_TRACE(k.text);
        gui->controls.clear();
        Spinner* s = addSpinner();
        s->useImages = false;  // the text stays for the next frame's caption
        s->value = k.value;
        s->valueScale = k.valueScale;
        s->unit = k.unit;
        drawFrame();
        EXPECT_EQ(s->getText(), k.text);
    }
    Spinner* s = gui->add(std::make_unique<Spinner>(L"ITEMS", gui.get()));
    s->useImages = false;
    s->addItem(L"ONE");
    s->addItem(L"TWO");
    s->value = 1;
    drawFrame();
    EXPECT_EQ(s->getText(), L"TWO");
    // A value beyond the last item has no item, so the text is empty.
    s->value = 5;
    drawFrame();
    EXPECT_EQ(s->getText(), L"");
    s->useImages = true;
    drawFrame();
    EXPECT_EQ(s->getText(), L"");  // drawn in the value box instead
}

// An index outside 0..count-1 returns an empty string and prints an error line naming the spinner,
// the index and the item count; a selected value of -1 also gives an empty item.
TEST_F(SpinnerTest, MissingItemIsEmptyWithAnErrorLine) {
    Spinner s(L"S", gui.get());
    s.addItem(L"ONE");
    EXPECT_EQ(s.getItem(0), L"ONE");
    beginCapture();
    EXPECT_EQ(s.getItem(1), L"");
    EXPECT_EQ(s.getItem(-1), L"");
    const std::string out = endCapture();
    EXPECT_NE(out.find("ERROR: Spinner S has no item 1 (it holds 1)"), std::string::npos) << out;
    s.value = -1;
    EXPECT_EQ(s.getSelectedItem(), L"");
}

// At scale 1, square buttons the height of the spinner sit at each end. The name label is 18 high
// above the spinner, inset 1 pixel from each button, which leaves 78 of 80. The slider is 5 high
// below. setScale(2) doubles the spinner and every child, and going back to 1 restores them.
TEST_F(SpinnerTest, ChildrenAreLaidOutAroundTheValueBoxAtEveryScale) {
    Spinner* s = gui->add(std::make_unique<Spinner>(L"S", gui.get()));
    s->setPosition(20, 40);
    s->setSize(120, 20);
    expectRect(s->minusButton->rect, 0, 0, 20, 20);
    expectRect(s->plusButton->rect, 100, 0, 20, 20);
    expectRect(s->nameLabel->rect, 21, -18, 78, 18);
    expectRect(s->slider->rect, 20, 20, 80, 5);
    s->setScale(2);
    expectRect(s->rect, 20, 40, 240, 40);
    expectRect(s->minusButton->rect, 0, 0, 40, 40);
    expectRect(s->plusButton->rect, 200, 0, 40, 40);
    expectRect(s->nameLabel->rect, 42, -36, 156, 36);
    expectRect(s->slider->rect, 40, 40, 160, 10);
    s->setScale(1);
    expectRect(s->nameLabel->rect, 21, -18, 78, 18);
}

TEST_F(SpinnerTest, FillBarGrowsWithTheValueFromTheSliderMargin) {
    auto red = [](const gpu::test::Pixel& p) { return p.r > 200 && p.g < 50 && p.b < 50; };
    struct Case {
        int minValue, maxValue, value;
        int fillEnd;  // 21 + floor(108 x fraction + 10)
    };
    // With 0..10 at 5 the fraction is 0.5, so 21 + floor(54 + 10) = 85. When min equals max, the
    // fraction is taken as 0, which gives 31 with no division by a zero range.
    for (const Case& k : {Case{0, 10, 5, 85}, Case{0, 10, 0, 31}, Case{0, 10, 10, 139}, Case{3, 3, 3, 31}}) {
        SCOPED_TRACE(::testing::Message() << k.minValue << ".." << k.maxValue << " at " << k.value);
        gui->controls.clear();
        Spinner* s = addSpinner();
        s->minValue = k.minValue;
        s->maxValue = k.maxValue;
        s->value = k.value;
        s->showValueBox = false;
        drawFrame();
        // Row 62 crosses only the bar, so its red count is the bar's length from x 21.
        EXPECT_EQ(count(0, 62, kWidth, 63, red), k.fillEnd - 21);
        EXPECT_TRUE(red(pixel(21, 64)));
        EXPECT_TRUE(red(pixel(k.fillEnd - 1, 62)));
        EXPECT_TRUE(red(pixel(k.fillEnd - 5, 57)));  // the pointer above the end
        EXPECT_FALSE(red(pixel(k.fillEnd - 5, 66)));
    }
}

TEST_F(SpinnerTest, ValueIsWrittenInBlackOnTheValueBoxPicture) {
    // A plain white value-box picture makes the dark number the only non-white ink inside the box.
    writePicture("content/gui/controls/spinner/backContainer.png", {255, 255, 255, 255});
    Spinner* s = addSpinner();
    s->showBar = false;
    s->value = 8;
    drawFrame();
    // The box spans 21..139; the number is centred on 80.
    auto dark = [](const gpu::test::Pixel& p) { return p.r < 100; };
    const int ink = count(21, 40, 139, 60, dark);
    EXPECT_GT(ink, 10);
    // Every dark pixel falls within 60..100, so the number sits around the box centre.
    EXPECT_EQ(count(60, 40, 100, 60, dark), ink);
    EXPECT_GT(count(21, 40, 139, 60, white), 118 * 20 - 4 * ink);  // the box itself
    // Nothing white lies outside 21..139, so the box is drawn only between the two buttons.
    EXPECT_EQ(count(0, 40, 21, 60, white) + count(139, 40, kWidth, 60, white), 0);
    s->showValueBox = false;
    drawFrame();
    EXPECT_EQ(count(21, 40, 139, 60, white), 0);
}

// While popOverEnabled is false, neither hovering nor clicking the caption shows the pop-over.
// Once it is enabled, hovering shows it and leaving hides it, and each click toggles it.
TEST_F(SpinnerTest, EnabledPopOverShowsWhileTheCaptionIsHoveredAndTogglesOnItsClick) {
    Spinner* s = addSpinner();  // caption at 21..139 x 22..40
    window->mouseMoveEvent.trigger({80, 30, -1});
    EXPECT_FALSE(s->popOver->visible);
    click(80, 30);
    EXPECT_FALSE(s->popOver->visible);
    s->popOverEnabled = true;
    window->mouseMoveEvent.trigger({80, 30, -1});
    EXPECT_TRUE(s->popOver->visible);
    window->mouseMoveEvent.trigger({80, 22, -1});  // on the edge: outside
    EXPECT_FALSE(s->popOver->visible);
    click(80, 30);
    EXPECT_TRUE(s->popOver->visible);
    click(80, 30);
    EXPECT_FALSE(s->popOver->visible);
}

// itemFontSize must not stay on the shared default font after the item is drawn, or other controls
// using that font would draw at 30.
TEST_F(SpinnerTest, DrawingAnItemLeavesTheSharedFontItsSize) {
    Spinner* s = addSpinner();
    s->addItem(L"ITEM");
    s->itemFontSize = 30;
    drawFrame();
    EXPECT_EQ(gui->defaultFont->size, 16);
}

}  // namespace
}  // namespace guitest
