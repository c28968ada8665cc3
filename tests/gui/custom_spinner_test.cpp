// Custom spinners: held arrows clicking in every frame, the button layout of each style and the
// vertical bar's handle.
#include <vector>

#include "gui/custom_spinner.h"
#include "gui/label.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::Control;
using tzgui::CustomSpinner;
using tzgui::OnControlClicked;

using CustomSpinnerTest = StartedGuiTest;

TEST_F(CustomSpinnerTest, HeldArrowClicksOnThePressAndInEveryFrameUntilReleased) {
    // Uses the SideButtons style, whose right button is checked below.
    CustomSpinner* spinner = gui->add(std::make_unique<CustomSpinner>(gui.get(), CustomSpinner::SideButtons, L"CS"));
    spinner->setPosition(10, 10);
    spinner->setSize(100, 30);  // right button 80..110 x 10..40
    std::vector<Control*> senders;
    // Records the sender of each click on the right button; repeat clicks carry a null sender.
    spinner->rightButton->onClicked.addListener(this, [&](const OnControlClicked& e) { senders.push_back(e.sender); });
    // Style 0's up and down buttons cover the whole spinner; hidden, they take no press.
    spinner->upButton->visible = false;
    spinner->downButton->visible = false;
    // Counts null-sender clicks that reach any other button, so a repeat sent to the wrong button
    // is caught.
    int others = 0;
    for (Control* b : {spinner->leftButton, spinner->upButton, spinner->downButton})
        b->onClicked.addListener(this, [&](const OnControlClicked& e) { others += e.sender == nullptr; });

    // (100, 35) lies inside the right button.
    window->mouseDownEvent.trigger({100, 35, 0});
    for (int frame = 0; frame < 30; ++frame) drawFrame();
    // One press and thirty frames give 31 clicks: one per frame, with no start delay.
    ASSERT_EQ(senders.size(), 31u);
    EXPECT_EQ(senders[0], spinner->rightButton);
    for (std::size_t i = 1; i < senders.size(); ++i) EXPECT_EQ(senders[i], nullptr);
    EXPECT_EQ(others, 0);

    window->mouseUpEvent.trigger({100, 35, 0});
    drawFrame();
    // After the release, a frame adds no click.
    EXPECT_EQ(senders.size(), 31u);

    spinner->repeatWhileHeld = false;
    window->mouseDownEvent.trigger({100, 35, 0});
    for (int frame = 0; frame < 5; ++frame) drawFrame();
    // With repeating off, only the press counts, which makes 32.
    EXPECT_EQ(senders.size(), 32u);
}

TEST_F(CustomSpinnerTest, ButtonsAreLaidOutForEachStyle) {
    struct Box {
        float left, top, width, height;
    };
    struct Case {
        int style;
        float w, h;
        Box left, right, up, down;
    };
    // In style 0, the side buttons are squares of the height at each end, the right one at 100 −
    // 30. The up and down boxes are 100 x 100, with down at 30 − 100. In style 2, up and down are
    // squares of the width at the top and bottom, with down at 100 − 20.5 = 79.5.
    for (const Case& k : {Case{0, 100, 30, {0, 0, 30, 30}, {70, 0, 30, 30}, {0, 0, 100, 100}, {0, -70, 100, 100}},
                          Case{2, 20.5f, 100, {0, 0, 100, 100}, {-80, 0, 100, 100}, {0, 0, 20.5f, 20.5f},
                               {0, 79.5f, 20.5f, 20.5f}},
                          Case{1, 100, 50, {0, 0, 28, 50}, {72, 0, 28, 50}, {0, 0, 100, 14}, {0, 36, 100, 14}}}) {
        SCOPED_TRACE(k.style);
        CustomSpinner spinner(gui.get(), k.style, L"CS");
        spinner.setSize(k.w, k.h);
        const Control* buttons[] = {spinner.leftButton, spinner.rightButton, spinner.upButton, spinner.downButton};
        const Box boxes[] = {k.left, k.right, k.up, k.down};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(buttons[i]->name);
            EXPECT_FLOAT_EQ(buttons[i]->rect.left, boxes[i].left);
            EXPECT_FLOAT_EQ(buttons[i]->rect.top, boxes[i].top);
            EXPECT_FLOAT_EQ(buttons[i]->rect.getWidth(), boxes[i].width);
            EXPECT_FLOAT_EQ(buttons[i]->rect.getHeight(), boxes[i].height);
        }
        // In every style the title starts at x 100 with empty text.
        EXPECT_EQ(spinner.title->rect.left, 100);
        EXPECT_EQ(spinner.title->getText(), L"");
    }
}

TEST_F(CustomSpinnerTest, UnknownStyleIsReportedAndLaidOutWithSideButtons) {
    beginCapture();
    CustomSpinner spinner(gui.get(), 7, L"ODD");
    // The style number and the spinner's name appear in the error line.
    EXPECT_NE(endCapture().find("ERROR: CustomSpinner ODD: unknown style 7"), std::string::npos);
    spinner.setSize(100, 30);
    // An unknown style is laid out like SideButtons, with the right button at 100 − 30, and loads
    // no image.
    EXPECT_EQ(spinner.rightButton->rect.left, 70);
    EXPECT_EQ(spinner.image.texture, nullptr);
}

TEST_F(CustomSpinnerTest, BarHandleMovesDownTheBarWithItsPosition) {
    // The bar picture is green and 8 x 4; the round picture is blue.
    writePicture("content/gui/controls/customSpinner/bar.png", {0, 255, 0, 255}, 8, 4);
    writePicture("content/gui/controls/customSpinner/roundCentral.png", {0, 0, 255, 255});
    // Only RoundCentre loads the round image, and SideButtons loads no bar image.
    EXPECT_NE(CustomSpinner(gui.get(), CustomSpinner::RoundCentre, L"ROUND").image.texture, nullptr);
    EXPECT_EQ(CustomSpinner(gui.get(), CustomSpinner::SideButtons, L"SIDE").barImage.texture, nullptr);

    CustomSpinner* spinner = gui->add(std::make_unique<CustomSpinner>(gui.get(), CustomSpinner::VerticalBar, L"CS"));
    spinner->setPosition(40, 10);
    spinner->setSize(20, 100);
    auto green = [](const gpu::test::Pixel& p) { return p.g > 200 && p.r < 50 && p.b < 50; };
    // Top at 10 + 20 + position x (100 - 40 - 4), four rows high.
    for (const auto& [position, top] : {std::pair{0.0f, 30}, std::pair{0.5f, 58}, std::pair{1.0f, 86}}) {
        SCOPED_TRACE(position);
        spinner->barPosition = position;
        drawFrame();
        EXPECT_EQ(count(40, 0, 60, kHeight, green), 20 * 4);
        EXPECT_EQ(count(40, top, 60, top + 4, green), 20 * 4);
    }
}

}  // namespace
}  // namespace guitest
