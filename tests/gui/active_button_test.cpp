// Active buttons: finding the icons, the picture and tint for each state, and the caption.
#include <cstring>

#include "gui/active_button.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::ActiveButton;

class ActiveButtonTest : public StartedGuiTest {
protected:
    // The button at 20..60 x 20..60.
    ActiveButton* addButton() {
        // The root takes ownership of the button; the returned pointer stays valid while `gui`
        // lives.
        ActiveButton* b = gui->add(std::make_unique<ActiveButton>(gui.get(), L"BUTTON"));
        b->setPosition(20, 20);
        b->setSize(40, 40);
        return b;
    }
    // The colour drawn at the button's centre.
    gpu::test::Pixel centre() {
        drawFrame();
        // Row 45 lies below the 20..35 band where the caption is drawn, so only the icon or tint
        // is sampled.
        return pixel(40, 45);
    }
    // ON pictures are green and OFF pictures blue, so one sampled pixel shows which icon was
    // drawn.
    void writeIcons(const std::string& prefix, bool on, bool off) {
        if (on) writePicture(prefix + "_ON.png", {0, 255, 0, 255});
        if (off) writePicture(prefix + "_OFF.png", {0, 0, 255, 255});
    }
};

// A tolerance of one allows for rounding when the tint is blended.
void expectColour(const gpu::test::Pixel& p, int r, int g, int b) {
    EXPECT_NEAR(p.r, r, 1);
    EXPECT_NEAR(p.g, g, 1);
    EXPECT_NEAR(p.b, b, 1);
}

TEST_F(ActiveButtonTest, MissingIconsAreNamedOneLineEachAndTheDefaultsTaken) {
    // With no default OFF picture, a missing OFF icon has nothing to fall back on.
    writeIcons("content/gui/icons/default_icon", true, false);  // a default ON only
    writeIcons("content/gui/test/both", true, true);
    writeIcons("content/gui/test/half", true, false);
    struct Case {
        const char* prefix;
        bool found;
        const char* output;
    };
    // With both pictures there is no output; with only ON the missing OFF is named; with neither,
    // both names are printed and ON falls back to the default.
    for (const Case& k : {Case{"content/gui/test/both", true, ""},
                          Case{"content/gui/test/half", false,
                               "ActiveButton :: COULD NOT FIND :: content/gui/test/half_OFF.png\n"},
                          Case{"content/gui/test/none", false,
                               "ActiveButton :: COULD NOT FIND :: content/gui/test/none_ON.png\n"
                               "ActiveButton :: COULD NOT FIND :: content/gui/test/none_OFF.png\n"}}) {
        SCOPED_TRACE(k.prefix);
        ActiveButton b(gui.get(), L"B");
        beginCapture();
        // Widens each byte to a wide character, which works because the prefixes are ASCII.
        b.setIcon(std::wstring(k.prefix, k.prefix + std::strlen(k.prefix)));
        EXPECT_EQ(endCapture(), k.output);
        EXPECT_EQ(b.iconsFound, k.found);
        EXPECT_NE(b.onIcon.texture, nullptr);
        // The missing default OFF icon leaves an empty reference.
        EXPECT_EQ(b.offIcon.texture != nullptr, k.found);
    }
}

TEST_F(ActiveButtonTest, IconFollowsTheSelectedHoverAndEnabledStates) {
    writeIcons("content/gui/test/icon", true, true);
    ActiveButton* b = addButton();
    b->setIcon(L"content/gui/test/icon");
    struct Case {
        bool selected, hovered, enabled;
        int r, g, b;
    };
    // Idle and enabled shows the blue OFF icon, and selected or hovered shows the green ON icon.
    // Disabled shows OFF dimmed to 178 of 255, even when selected and hovered.
    for (const Case& k : {Case{false, false, true, 0, 0, 255}, Case{true, false, true, 0, 255, 0},
                          Case{false, true, true, 0, 255, 0}, Case{true, true, false, 0, 0, 178},
                          Case{false, false, false, 0, 0, 178}}) {
        SCOPED_TRACE(::testing::Message() << k.selected << k.hovered << k.enabled);
        b->selected = k.selected;
        b->enabled = k.enabled;
        // Hover is driven through the window's move event; x 100 lies outside 20..60.
        window->mouseMoveEvent.trigger({k.hovered ? 40 : 100, 45, -1});
        expectColour(centre(), k.r, k.g, k.b);
    }
}

TEST_F(ActiveButtonTest, HoverNeedsThePointStrictlyInsideAndIsForgottenWhenHidden) {
    ActiveButton* b = addButton();
    struct Case {
        int x, y, state;
    };
    // Points on the edges 20 and 60 give 0, and points strictly inside, such as (21, 59), give 2.
    for (const Case& k : {Case{40, 40, 2}, Case{20, 40, 0}, Case{60, 40, 0}, Case{21, 59, 2}, Case{40, 60, 0}}) {
        SCOPED_TRACE(::testing::Message() << k.x << "," << k.y);
        window->mouseMoveEvent.trigger({k.x, k.y, -1});
        EXPECT_EQ(b->hoverState, k.state);
    }
    // With hover turned off, a point inside still leaves the state at 0.
    b->hoverEnabled = false;
    window->mouseMoveEvent.trigger({40, 40, -1});
    EXPECT_EQ(b->hoverState, 0);
    b->hoverEnabled = true;
    window->mouseMoveEvent.trigger({40, 40, -1});
    // Hiding clears the hover state, and showing the button again does not bring it back until the
    // next move.
    b->setVisible(false);
    b->setVisible(true);
    EXPECT_EQ(b->hoverState, 0);
}

TEST_F(ActiveButtonTest, WithoutIconsTheButtonIsTintedByState) {
    ActiveButton* b = addButton();
    struct Case {
        bool selected, hovered, enabled;
        int r, g, b;
    };
    // The expected values are the tint for each state: grey 153 when idle, white when hovered, red
    // 189 when selected and hovered, and grey 178 when disabled.
    for (const Case& k : {Case{false, false, true, 153, 153, 153}, Case{true, true, true, 189, 0, 0},
                          Case{false, true, true, 255, 255, 255}, Case{true, false, false, 178, 178, 178}}) {
        SCOPED_TRACE(::testing::Message() << k.selected << k.hovered << k.enabled);
        b->selected = k.selected;
        b->enabled = k.enabled;
        window->mouseMoveEvent.trigger({k.hovered ? 40 : 100, 45, -1});
        expectColour(centre(), k.r, k.g, k.b);
    }
}

TEST_F(ActiveButtonTest, CaptionIsItsOwnAndDrawnAtTheTopCentre) {
    ActiveButton* b = addButton();
    // A black normal tint leaves the caption's ink as the only white on the screen.
    b->normalTint = vec4f(0, 0, 0, 1);
    b->setText(L"HH");
    EXPECT_EQ(b->caption, L"HH");
    // The caption is kept apart from the control's own text, which stays empty.
    EXPECT_EQ(b->getText(), L"");
    drawFrame();
    const int ink = count(20, 20, 60, 35, white);
    EXPECT_GT(ink, 4);
    // Every white pixel on the screen lies in the top band, so the caption is drawn once.
    EXPECT_EQ(count(0, 0, kWidth, kHeight, white), ink);
    EXPECT_GT(count(30, 20, 50, 35, white), ink / 2);  // around the centre

    b->captionOffsetX = 50;  // moved right of the button, still at its top
    drawFrame();
    // With the offset, the ink sits at x 60 and beyond, outside the button.
    EXPECT_EQ(count(20, 20, 60, 35, white), 0);
    EXPECT_GT(count(60, 20, 120, 35, white), 4);
}

}  // namespace
}  // namespace guitest
