// The taskbar: sliding in at the right edge, the desktop buttons, and the form icons (layout,
// pictures, description panel, showing and hiding their forms).
#include <algorithm>
#include <vector>

#include "gui/form.h"
#include "gui/label.h"
#include "gui/task_bar_icon.h"
#include "gui/taskbar.h"
#include "render/font.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::Form;
using tzgui::OnControlClicked;
using tzgui::TaskBarIcon;
using tzgui::Taskbar;

// With the window 160 wide the bar rests at 170 and comes in to 96.
constexpr float kHidden = kWidth + 10, kShown = kWidth - 64;

// Fixture for taskbar tests; callIn's four frames of 0.1 s are more than the three frames the bar
// needs to slide from 170 to 96 at 25 pixels each.
class TaskbarTest : public StartedGuiTest {
protected:
    Taskbar& bar() { return *gui->taskbar; }
    // Adding a form to the root also gives the taskbar an icon for it, as the later tests show.
    Form* addForm(const std::wstring& name) { return gui->add(std::make_unique<Form>(name, gui.get())); }
    // Mouse at the right edge, then frames until the bar is in.
    void callIn() {
        window->mouseMoveEvent.trigger({kWidth - 2, 1, -1});
        for (int frame = 0; frame < 4; ++frame) drawFrame(0.1f);
        ASSERT_TRUE(bar().fullyShown);
    }
};

TEST_F(TaskbarTest, SlidesInWhileTheMouseIsAtTheRightEdgeAndOutOtherwise) {
    EXPECT_EQ(bar().rect.left, kHidden);
    EXPECT_EQ(bar().targetX, kHidden);
    // Any x beyond the shown edge of 96 sets the target to the shown place.
    window->mouseMoveEvent.trigger({static_cast<int>(kShown) + 1, 50, -1});
    EXPECT_EQ(bar().targetX, kShown);
    std::vector<float> lefts;
    for (int frame = 0; frame < 4; ++frame) {
        drawFrame(0.1f);  // 25 pixels a frame
        lefts.push_back(bar().rect.left);
    }
    // 170 goes to 145, then 120, then stops at 96 instead of overshooting to 95.
    EXPECT_EQ(lefts, (std::vector<float>{145, 120, kShown, kShown}));
    EXPECT_TRUE(bar().fullyShown);
    // The bar spans 160 - 96 + 2 = 66 pixels across and reaches one pixel below the window.
    EXPECT_EQ(bar().rect.getWidth(), kWidth - kShown + 2);
    EXPECT_EQ(bar().rect.getHeight(), kHeight + 1);
    drawFrame(0.1f);
    // Its red border, 0.8 opaque, along the pixel boundary: either neighbour may be lit.
    EXPECT_EQ(std::max(pixel(static_cast<int>(kShown) - 1, 60).r, pixel(static_cast<int>(kShown), 60).r), 204);

    window->mouseMoveEvent.trigger({static_cast<int>(kShown), 50, -1});  // not beyond the shown edge
    EXPECT_EQ(bar().targetX, kHidden);
    lefts.clear();
    for (int frame = 0; frame < 4; ++frame) {
        drawFrame(0.1f);
        lefts.push_back(bar().rect.left);
    }
    // Sliding out runs 96 to 121 to 146, then stops at 170.
    EXPECT_EQ(lefts, (std::vector<float>{121, 146, kHidden, kHidden}));
    EXPECT_FALSE(bar().fullyShown);
}

// While invisible, the bar still takes its target from the mouse, but its left edge stays at 170
// and none of its red is drawn.
TEST_F(TaskbarTest, HiddenBarFollowsTheMouseButIsNeverDrawn) {
    bar().visible = false;
    window->mouseMoveEvent.trigger({kWidth - 2, 50, -1});
    EXPECT_EQ(bar().targetX, kShown);
    for (int frame = 0; frame < 4; ++frame) drawFrame(0.1f);
    EXPECT_EQ(bar().rect.left, kHidden);
    EXPECT_EQ(count(static_cast<int>(kShown), 0, kWidth, kHeight, [](const gpu::test::Pixel& p) { return p.r > 0; }), 0);
}

TEST_F(TaskbarTest, WiderScreenSendsAShownBarOutOfSightAndItStaysThere) {
    callIn();
    // The new hidden place is 310. Because the shown place of 236 lies more than 100 pixels from
    // the bar at 96, the bar jumps straight to 310 rather than sliding, and the mouse at 158 no
    // longer counts as the right edge.
    graphics->resize(300, kHeight);  // shown place 236, more than 100 right of the bar
    for (int frame = 0; frame < 3; ++frame) {
        drawFrame(0.1f);
        EXPECT_EQ(bar().rect.left, 310) << "frame " << frame;
    }
    EXPECT_FALSE(bar().fullyShown);
    window->mouseMoveEvent.trigger({299, 50, -1});
    drawFrame(0.1f);
    // At the new right edge, the bar slides normally: 310 - 25 = 285.
    EXPECT_EQ(bar().rect.left, 285);
}

TEST_F(TaskbarTest, DesktopButtonFiresItsNumberAndShowsItselfSelected) {
    callIn();
    std::vector<int> chosen;
    bar().onDesktopChanged.addListener(this, [&](const int& d) { chosen.push_back(d); });
    // The third button: x 33 in the bar, 41 above its bottom.
    const float y = bar().rect.getHeight() - 41;
    EXPECT_EQ(bar().desktopButtons[2]->rect.top, y);
    // A press alone selects the desktop; the index fired is 0-based, while the button captions
    // read from 1.
    window->mouseDownEvent.trigger({static_cast<int>(kShown) + 40, static_cast<int>(y) + 7, 0});
    EXPECT_EQ(chosen, std::vector<int>{2});
    EXPECT_EQ(bar().selectedDesktop, 2);
    EXPECT_EQ(gui->desktop, 2);
    for (int i = 0; i < Taskbar::kDesktops; ++i) {
        SCOPED_TRACE(i);
        const vec4f& c = bar().desktopButtons[static_cast<std::size_t>(i)]->foreColor;
        // Only the selected button has a zero green component in its text and border colours;
        // every other button keeps 1.
        EXPECT_EQ(c.y, i == 2 ? 0 : 1);
        EXPECT_EQ(bar().desktopButtons[static_cast<std::size_t>(i)]->borderColor.y, i == 2 ? 0 : 1);
        EXPECT_EQ(bar().desktopButtons[static_cast<std::size_t>(i)]->getText(), std::to_wstring(i + 1));
    }
}

TEST_F(TaskbarTest, ScrollingIsClampedSoTheLastIconsStayInView) {
    struct Case {
        int forms, index, scrolled;
    };
    // The scroll index is kept within 0..forms - 3 and never goes below 0: ten forms allow at most
    // 7, while two forms or none allow only 0.
    for (const Case& k : {Case{2, 5, 0}, Case{2, -2, 0}, Case{10, 9, 7}, Case{10, 3, 3}, Case{0, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << k.forms << " forms to " << k.index);
        // A new root for each case starts the taskbar with no icons.
        gui = makeRoot();
        for (int i = 0; i < k.forms; ++i) addForm(L"F" + std::to_wstring(i));
        bar().scrollTo(k.index);
        EXPECT_EQ(bar().scrollIndex, k.scrolled);
    }
}

TEST_F(TaskbarTest, IconsAreStackedAndShownOnlyAboveTheScrollButton) {
    graphics->resize(kWidth, 400);  // scroll-down button at 375, icons end above 358
    for (int i = 0; i < 6; ++i) addForm(L"F" + std::to_wstring(i));
    callIn();
    EXPECT_EQ(bar().scrollDownButton->rect.top, 375);
    struct Case {
        int scroll;
        std::vector<bool> visible;
    };
    // Icons stack 68 apart from 28. At scroll 0, icon 4 starts at 300, too low to end above 358,
    // so it is hidden; at scroll 1, icon 0 would start at -40 and is hidden as well.
    for (const Case& k : {Case{0, {true, true, true, true, false, false}}, Case{1, {false, true, true, true, true, false}}}) {
        SCOPED_TRACE(k.scroll);
        bar().scrollTo(k.scroll);
        std::vector<bool> visible;
        for (std::size_t i = 0; i < bar().icons.size(); ++i) {
            EXPECT_EQ(bar().icons[i]->rect.top, 28 + (static_cast<float>(i) - k.scroll) * 68);
            visible.push_back(bar().icons[i]->visible);
        }
        EXPECT_EQ(visible, k.visible);
    }
    // The scroll buttons move the column too.
    window->mouseDownEvent.trigger({static_cast<int>(kShown) + 30, 10, 0});
    EXPECT_EQ(bar().scrollIndex, 0);
    window->mouseDownEvent.trigger({static_cast<int>(kShown) + 30, 385, 0});
    EXPECT_EQ(bar().scrollIndex, 1);
}

TEST_F(TaskbarTest, IconClickHidesOrShowsItsFormAndThePictureFollows) {
    writePicture("content/gui/icons/F_ON.png", {0, 255, 0, 255});
    writePicture("content/gui/icons/F_OFF.png", {0, 0, 255, 255});
    graphics->resize(kWidth, 400);
    beginCapture();
    Form* form = addForm(L"F");
    // With both pictures present, adding the form prints nothing.
    EXPECT_EQ(endCapture(), "");
    callIn();
    TaskBarIcon* icon = bar().icons.at(0);
    EXPECT_EQ(icon->name, L"F_ICON");
    EXPECT_EQ(icon->linkedControl, form);

    std::vector<std::string> events;
    bar().onFormShown.addListener(this, [&](const OnControlClicked& e) {
        events.push_back(e.sender == icon ? "shown" : "?");
    });
    bar().onFormHidden.addListener(this, [&](const OnControlClicked& e) {
        events.push_back(e.sender == icon ? "hidden" : "?");
        EXPECT_TRUE(form->visible);  // fired before the form goes
    });
    const int x = static_cast<int>(kShown) + 32, y = 60;
    drawFrame();
    EXPECT_EQ(pixel(x, y).g, 255);  // visible form: ON
    // A full click on the icon of a visible form hides the form and fires onFormHidden.
    window->mouseDownEvent.trigger({x, y, 0});
    window->mouseUpEvent.trigger({x, y, 0});
    EXPECT_FALSE(form->visible);
    drawFrame();
    drawFrame();  // the picture follows the form one frame later
    EXPECT_EQ(pixel(x, y).b, 255);
    // A press alone is enough to show the hidden form again.
    window->mouseDownEvent.trigger({x, y, 0});
    EXPECT_TRUE(form->visible);
    EXPECT_EQ(events, (std::vector<std::string>{"hidden", "shown"}));
}

// With only the ON picture for HALF present, one warning is printed, and both pictures fall back
// to the defaults rather than mixing one of each.
TEST_F(TaskbarTest, IconWithoutPicturesWarnsAndTakesTheDefaults) {
    writePicture("content/gui/icons/default_icon_ON.png", {0, 255, 0, 255});
    writePicture("content/gui/icons/default_icon_OFF.png", {0, 0, 255, 255});
    writePicture("content/gui/icons/HALF_ON.png", {255, 0, 0, 255});
    beginCapture();
    addForm(L"HALF");
    EXPECT_EQ(endCapture(), "WARNING: TaskBarIcon :: COULD NOT FIND TEXTURES FOR HALF_ICON\n");
    EXPECT_EQ(bar().icons[0]->onIcon.name, L"content/gui/icons/default_icon_ON.png");
    EXPECT_EQ(bar().icons[0]->offIcon.name, L"content/gui/icons/default_icon_OFF.png");
}

// A form with a title label is described by that title's text, and the panel is as wide as the
// text; form B, with no title, is described by its name and gets a panel 150 wide.
TEST_F(TaskbarTest, HoveredIconSlidesItsDescriptionOutToTheLeft) {
    graphics->resize(kWidth, 400);
    auto titled = std::make_unique<Form>(L"A", gui.get());
    titled->title = titled->add(std::make_unique<tzgui::Label>(gui.get(), L"TITLE"));
    titled->title->setText(std::wstring(20, L'W'));  // 20 x 18 x 0.65 = 234 wide
    gui->add(std::move(titled));
    addForm(L"B");  // no title: described by its name
    callIn();
    TaskBarIcon* icon = bar().icons[0];
    EXPECT_EQ(icon->indicatorLabel->getText(), std::wstring(20, L'W'));
    EXPECT_FLOAT_EQ(icon->descriptionPanel->rect.getWidth(), 234);
    EXPECT_FLOAT_EQ(icon->indicatorLabel->rect.getHeight(), 64 - 15);
    EXPECT_EQ(bar().icons[1]->indicatorLabel->getText(), L"B");
    EXPECT_FLOAT_EQ(bar().icons[1]->descriptionPanel->rect.getWidth(), 150);

    window->mouseMoveEvent.trigger({static_cast<int>(kShown) + 32, 200, -1});  // puts the panel at the icon
    window->mouseMoveEvent.trigger({static_cast<int>(kShown) + 32, 60, -1});
    EXPECT_TRUE(icon->descriptionPanel->visible);
    EXPECT_TRUE(icon->drawBorder);
    // The panel slides toward a target one panel width left of the bar.
    EXPECT_FLOAT_EQ(icon->panelTargetX, kShown - 234);
    EXPECT_FLOAT_EQ(icon->descriptionPanel->rect.left, kShown);  // it starts at the icon
    drawFrame(0.1f);
    // The panel moves 50 pixels per 0.1 s frame: 96 to 46 after the first frame.
    EXPECT_FLOAT_EQ(icon->descriptionPanel->rect.left, kShown - 50);
    EXPECT_FLOAT_EQ(icon->descriptionPanel->rect.top, 28);
    EXPECT_EQ(pixel(static_cast<int>(kShown) - 5, 60).r, 255);  // the red mark left of the icon
    for (int frame = 0; frame < 5; ++frame) drawFrame(0.1f);
    // Five more frames would carry the panel past -138, so it stops at its target.
    EXPECT_FLOAT_EQ(icon->descriptionPanel->rect.left, kShown - 234);

    // Moving off the icon hides the panel, drops the icon's border and puts the panel back at the
    // icon.
    window->mouseMoveEvent.trigger({static_cast<int>(kShown) + 32, 200, -1});
    EXPECT_FALSE(icon->descriptionPanel->visible);
    EXPECT_FALSE(icon->drawBorder);
    EXPECT_FLOAT_EQ(icon->descriptionPanel->rect.left, kShown);
}

}  // namespace
}  // namespace guitest
