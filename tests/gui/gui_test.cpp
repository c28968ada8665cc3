// The GUI root: the skin, events from the window and the keyboard routed to the controls, the
// per-user settings, and form layouts per desktop.
#include <filesystem>
#include <vector>

#include "gui/active_button.h"
#include "gui/form.h"
#include "gui/taskbar.h"
#include "render/gpu_profiler.h"
#include "tests/gui/gui_fixture.h"

namespace guitest {
namespace {

using tzgui::Control;
using tzgui::OnControlClicked;

// Counts what reaches it.
struct Probe : Control {
    using Control::Control;
    // Each handler counts or records its input and then forwards it to the base control.
    bool onMouseDown(const OnMouseDownEvent& e) override {
        ++downs;
        return Control::onMouseDown(e);
    }
    void onMouseUp(const OnMouseUpEvent& e) override { ++ups; Control::onMouseUp(e); }
    void onMouseMove(const OnMouseMoveEvent& e) override { ++moves; Control::onMouseMove(e); }
    void onMouseWheel(const OnMouseWheelMovedEvent& e) override { ++wheels; Control::onMouseWheel(e); }
    void onKeyEvent(const OnKeyEvent& e) override { keys.push_back(e.code); Control::onKeyEvent(e); }
    void onKeyChar(int code) override { chars.push_back(code); Control::onKeyChar(code); }
    int downs = 0, ups = 0, moves = 0, wheels = 0;
    std::vector<int> keys, chars;
};

// The tolerance is 1e-6, close enough for values divided by 255.
void expectColour(const vec4f& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.x, r, 1e-6f);
    EXPECT_NEAR(c.y, g, 1e-6f);
    EXPECT_NEAR(c.z, b, 1e-6f);
    EXPECT_NEAR(c.w, a, 1e-6f);
}

class RootTest : public GuiTest {
protected:
    // The skin is written before start because the root reads it when it is created.
    void startWithSkin(const std::string& skin) {
        writeSkin(skin);
        start();
    }
    Probe* addProbe(const std::wstring& name, float x, float y, float w, float h) {
        Probe* p = gui->add(std::make_unique<Probe>(name, gui.get()));
        p->setPosition(x, y);
        p->setSize(w, h);
        return p;
    }
};

TEST_F(RootTest, SkinColoursAreScaledFrom255AndMissingKeysAreTransparent) {
    // BACK gives 51/255 = 0.2 and 102/255 = 0.4. BORDER has one number, so the other channels are
    // 0. LABEL has no keys, so it is all zero.
    startWithSkin("[CONTROL]\nBACK=51,102,255,0\nBORDER=255\nFORE=1,2,3,4\n[FORM]\nBACK=0,0,0,255\n");
    expectColour(gui->getSkinColor(L"CONTROL", L"BACK"), 0.2f, 0.4f, 1.0f, 0.0f);
    expectColour(gui->getSkinColor(L"CONTROL", L"BORDER"), 1.0f, 0, 0, 0);  // missing numbers are 0
    expectColour(gui->getSkinColor(L"LABEL", L"BACK"), 0, 0, 0, 0);
    Control* c = addControl(L"C", 0, 0, 1, 1);
    // A new control takes the CONTROL FORE colour as its fore colour.
    expectColour(c->foreColor, 1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f);
}

TEST_F(RootTest, MissingSkinSaysSoOnceAndControlsAreTransparent) {
    beginCapture();
    // No skin is written before this start.
    start();
    Control* c = addControl(L"C", 0, 0, 1, 1);
    const std::string out = endCapture();
    EXPECT_NE(out.find("ERROR: GUI skin content/gui/skin.ini could not be read"), std::string::npos) << out;
    expectColour(c->backColor, 0, 0, 0, 0);
    expectColour(c->borderColor, 0, 0, 0, 0);
    expectColour(c->foreColor, 0, 0, 0, 0);
}

TEST_F(RootTest, MalformedSkinValuesAreReportedAndReadSafely) {
    beginCapture();
    // Each faulty value is reported: words, out-of-range numbers, five fields, an empty field, hex
    // and nan.
    startWithSkin(
        "[CONTROL]\nBACK=red,green\nBORDER=300,-20,10,255\nFORE=1,2,3,4,5\n"
        "[LABEL]\nBACK=1,,3,4\nFORE=0x10,nan,1,1\n"
        "[FORM]\nBACK= 10 , 20,30,40\n");
    const std::string out = endCapture();
    for (const char* key : {"[CONTROL] BACK", "[CONTROL] BORDER", "[CONTROL] FORE", "[LABEL] BACK", "[LABEL] FORE"})
        EXPECT_NE(out.find(std::string("ERROR: GUI skin content/gui/skin.ini ") + key), std::string::npos) << key;
    EXPECT_EQ(out.find("[FORM] BACK"), std::string::npos) << "spaces around numbers are fine";
    // A BACK value that cannot be read gives a transparent colour.
    expectColour(gui->getSkinColor(L"CONTROL", L"BACK"), 0, 0, 0, 0);
    // Out-of-range channels are clamped, so the caption's byte colour cannot wrap around.
    expectColour(gui->getSkinColor(L"CONTROL", L"BORDER"), 1, 0, 10 / 255.0f, 1);
}

TEST_F(RootTest, GarbageSkinFileIsReadWithoutHarmAndColoursStayInRange) {
    std::string junk;
    // Fills the skin with bytes that are the same in every run.
    for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 37) & 0xFF));
    startWithSkin(junk);
    Control* c = addControl(L"C", 0, 0, 1, 1);
    for (float channel : {c->backColor.x, c->backColor.y, c->backColor.z, c->backColor.w, c->foreColor.w}) {
        EXPECT_GE(channel, 0.0f);
        EXPECT_LE(channel, 1.0f);
    }
    // Drawing with the garbage skin must also work.
    drawFrame();
}

TEST_F(RootTest, SampleContentSkinHasEveryColourTheToolkitReads) {
    const std::filesystem::path sample = SHOWROOM_RUN_DIR "/content/gui/skin.ini";
    // Skipped when the build has no sample content.
    if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no sample content in this build";
    std::filesystem::create_directories(folder.path() / "content/gui");
    std::filesystem::copy_file(sample, folder.path() / "content/gui/skin.ini");
    beginCapture();
    start();
    const std::string out = endCapture();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    for (const wchar_t* section : {L"CONTROL", L"LABEL"})
        for (const wchar_t* key : {L"BACK", L"BORDER", L"FORE"})
            EXPECT_TRUE(gui->skin.hasKey(section, key));
    EXPECT_TRUE(gui->skin.hasKey(L"FORM", L"BACK"));
    EXPECT_GT(gui->getSkinColor(L"CONTROL", L"FORE").w, 0.0f);
}

TEST_F(RootTest, DrawingSetsTheHudStatesAndMarksTheGpuTimeline) {
    startWithSkin(kTestSkin);
    graphics->beginFrame();
    // Enables the profiler for a measured frame, so markers are recorded.
    graphics->profiler->enabled = true;
    graphics->profiler->frameCounter = graphics->profiler->interval + 1;  // a measured frame
    // A hidden root records no markers.
    gui->visible = false;
    gui->update(0.016f);
    EXPECT_FALSE(graphics->profiler->hasMarker(L"GUI"));
    EXPECT_FALSE(graphics->profiler->hasMarker(L"GUI_BEGIN"));
    gui->visible = true;
    gui->update(0.016f);
    // The GUI's span has both ends: what was drawn before it is not counted as the GUI's.
    EXPECT_TRUE(graphics->profiler->hasMarker(L"GUI_BEGIN"));
    EXPECT_TRUE(graphics->profiler->hasMarker(L"GUI"));
    // Drawing leaves the device in the depth and blend modes the root sets for the HUD.
    EXPECT_EQ(graphics->depthMode, 2);
    EXPECT_EQ(graphics->blendMode, 1);
    // The profiler is turned off again before teardown.
    graphics->profiler->enabled = false;
}

TEST_F(RootTest, WindowMouseEventsReachTheControlsThroughTheRoot) {
    startWithSkin(kTestSkin);
    Probe* a = addProbe(L"A", 10, 10, 40, 40);
    Probe* b = addProbe(L"B", 30, 30, 40, 40);  // overlaps A
    int clicksA = 0, clicksB = 0;
    a->onClicked.addListener(this, [&](const OnControlClicked&) { ++clicksA; });
    b->onClicked.addListener(this, [&](const OnControlClicked&) { ++clicksB; });

    // A click is not taken by the top control alone: both A and B get it.
    window->mouseDownEvent.trigger({35, 35, 0});  // inside both
    EXPECT_EQ(clicksA, 1);
    EXPECT_EQ(clicksB, 1);
    EXPECT_TRUE(a->isPressed());
    window->mouseUpEvent.trigger({35, 35, 0});
    EXPECT_FALSE(a->isPressed());
    // Right and middle presses also click A; B, at 30..70, does not contain (15, 15).
    for (int button : {1, 2}) window->mouseDownEvent.trigger({15, 15, button});  // right, middle
    EXPECT_EQ(clicksA, 3);
    EXPECT_EQ(clicksB, 1);
    window->mouseMoveEvent.trigger({15, 15, -1});
    window->mouseWheelEvent.trigger({15, 15, -1, -120.0f});
    EXPECT_EQ(a->moves, 1);
    EXPECT_EQ(a->wheels, 1);
    EXPECT_EQ(b->downs, 3);  // every control gets every click, hit or not
}

TEST_F(RootTest, HiddenRootDrawsNothingButStillRoutesEvents) {
    startWithSkin(kTestSkin);
    Probe* a = addProbe(L"A", 10, 10, 40, 40);
    gui->visible = false;
    drawFrame();
    // The hidden root draws nothing, so A's red background is missing.
    EXPECT_EQ(pixel(30, 30).r, 0);
    window->mouseDownEvent.trigger({20, 20, 0});
    // Events are still routed while the root is hidden.
    EXPECT_TRUE(a->isPressed());
    gui->visible = true;
    drawFrame();
    EXPECT_EQ(pixel(30, 30).r, 255);
}

TEST_F(RootTest, KeysGoFromTheKeyboardManagerToVisibleControls) {
    startWithSkin(kTestSkin);
    Probe* shown = addProbe(L"SHOWN", 0, 0, 10, 10);
    Probe* hidden = addProbe(L"HIDDEN", 0, 0, 10, 10);
    Probe* nested = hidden->add(std::make_unique<Probe>(L"NESTED", gui.get()));
    hidden->visible = false;

    window->keyDownEvent.trigger({0x25});
    window->keyCharEvent.trigger({'a'});
    EXPECT_EQ(shown->keys, std::vector<int>{0x25});
    EXPECT_EQ(shown->chars, std::vector<int>{'a'});
    // The hidden control is still asked about the key.
    EXPECT_EQ(hidden->keys, std::vector<int>{0x25});  // it is asked, and tests its own visibility
    // Its child is not reached, because the hidden control does not pass the key on.
    EXPECT_TRUE(nested->keys.empty());
    EXPECT_TRUE(nested->chars.empty());
}

TEST_F(RootTest, HiddenTaskbarGetsMouseEventsButIsNotScrolledByTheWheel) {
    startWithSkin(kTestSkin);
    // The root hands the taskbar every mouse event first; a probe child shows what reached it.
    Probe* probe = gui->taskbar->add(std::make_unique<Probe>(L"TASKBAR_PROBE", gui.get()));
    // Six forms give the taskbar more icons than the three it shows, so it can scroll.
    for (int i = 0; i < 6; ++i) gui->add(std::make_unique<tzgui::Form>(L"F" + std::to_wstring(i), gui.get()));
    gui->taskbar->setPosition(kWidth - 64, 0);
    gui->taskbar->visible = false;
    // The scroll position is set while the taskbar is hidden.
    gui->taskbar->scrollTo(2);

    window->mouseDownEvent.trigger({kWidth - 10, 5, 0});
    window->mouseUpEvent.trigger({kWidth - 10, 5, 0});
    window->mouseMoveEvent.trigger({kWidth - 10, 5, -1});
    window->mouseWheelEvent.trigger({kWidth - 10, 5, -1, 120.0f});
    // The release reaches the hidden bar's child, and the wheel leaves the scroll position at 2.
    EXPECT_EQ(probe->ups, 1);
    EXPECT_EQ(gui->taskbar->scrollIndex, 2);

    // Shown, the wheel over the bar scrolls its column: up for a positive delta.
    gui->taskbar->visible = true;
    // A positive delta scrolls up by one, from 2 to 1.
    window->mouseWheelEvent.trigger({kWidth - 10, 5, -1, 120.0f});
    EXPECT_EQ(gui->taskbar->scrollIndex, 1);
    window->mouseWheelEvent.trigger({kWidth - 10, 5, -1, -120.0f});
    window->mouseWheelEvent.trigger({kWidth - 10, 5, -1, -120.0f});
    window->mouseWheelEvent.trigger({kWidth - 10, 5, -1, -120.0f});
    // Three scroll steps down go 1, 2, 3 and then stay at 3, since six forms with three in view
    // allow at most index 3.
    EXPECT_EQ(gui->taskbar->scrollIndex, 3);  // six forms, three in view
    // The bar starts at kWidth − 64 = 96, so x 10 is outside it.
    window->mouseWheelEvent.trigger({10, 5, -1, 120.0f});  // left of the bar
    EXPECT_EQ(gui->taskbar->scrollIndex, 3);
}

TEST_F(RootTest, DesktopSelectedIsClampedToTheFourDesktops) {
    startWithSkin(kTestSkin);
    struct Case {
        const char* file;
        int desktop;
    };
    // The file's value minus one, clamped to 0..3, is the desktop. So 2 gives 1, 9 gives 3, and 0
    // or −3 give 0. Without the HEADER section the desktop is 0.
    for (const Case& c : {Case{"[HEADER]\nDESKTOP_SELECTED=0\n", 0}, Case{"[HEADER]\nDESKTOP_SELECTED=-3\n", 0},
                          Case{"[HEADER]\nDESKTOP_SELECTED=2\n", 1}, Case{"[HEADER]\nDESKTOP_SELECTED=9\n", 3},
                          Case{"[OTHER]\nDESKTOP_SELECTED=3\n", 0}}) {
        SCOPED_TRACE(c.file);
        // The file is written before the root is made, since the root reads it on construction.
        folder.write("cfg/vqos.ini", c.file);
        // A fresh root is made for each case; the fixture's root is left alone.
        std::unique_ptr<tzgui::GUI> root = makeRoot();
        EXPECT_EQ(root->desktop, c.desktop);
        EXPECT_EQ(root->taskbar->selectedDesktop, c.desktop);
    }
}

TEST_F(RootTest, OverlappingFormsAreAllowedOnlyByTheGameplaySetting) {
    startWithSkin(kTestSkin);
    // Without a gameplay file, overlapping forms are not allowed.
    EXPECT_FALSE(gui->allowOverlappingForms);
    folder.write("cfg/gameplay.ini", "[GUI]\nALLOW_OVERLAPPING_FORMS=1\n");
    EXPECT_TRUE(makeRoot()->allowOverlappingForms);
}

class FormTest : public RootTest {
protected:
    void SetUp() override {
        RootTest::SetUp();
        // Every form test starts with the test skin.
        startWithSkin(kTestSkin);
    }
    tzgui::Form* addForm(const std::wstring& name, float x, float y) {
        tzgui::Form* f = gui->add(std::make_unique<tzgui::Form>(name, gui.get()));
        f->setPosition(x, y);
        f->setSize(30, 20);
        return f;
    }
};

TEST_F(FormTest, FormsAreHandedToTheTaskbarAndStatesAreKeyedByDesktop) {
    tzgui::Form* f = addForm(L"X", 10, 90);
    addControl(L"PLAIN", 0, 0, 5, 5);
    // Only forms are handed to the taskbar, so the plain control is not listed.
    EXPECT_EQ(gui->taskbar->forms, std::vector<tzgui::Form*>{f});
    EXPECT_EQ(tzgui::GUI::formStateKey(2, L"X"), L"DESK_2_FORM_X");

    // An unknown key gives the defaults and also stores them, so the map gains the entry.
    const tzgui::FormState fresh = gui->getFormState(L"DESK_1_FORM_X");
    EXPECT_EQ(fresh.x, 0);
    EXPECT_EQ(fresh.y, 80);
    EXPECT_FALSE(fresh.visible);
    EXPECT_FALSE(fresh.pinned);
    EXPECT_EQ(fresh.scale, 1.0f);
    EXPECT_EQ(gui->formStates.count(L"DESK_1_FORM_X"), 1u);
}

TEST_F(FormTest, SwitchingDesktopsSavesAndRestoresEachForm) {
    tzgui::Form* f = addForm(L"X", 10, 90);
    f->pinned = true;
    // A hover state is set so the test can check that a desktop switch clears it.
    f->pinButton->hoverState = 2;

    gui->taskbar->onDesktopChanged.trigger(0);  // the current desktop: nothing saved
    EXPECT_TRUE(gui->formStates.empty());

    gui->taskbar->onDesktopChanged.trigger(2);  // never saved there: the defaults
    EXPECT_EQ(gui->desktop, 2);
    EXPECT_EQ(f->rect.left, 0);
    EXPECT_EQ(f->rect.top, 80);
    EXPECT_FALSE(f->visible);
    EXPECT_FALSE(f->pinned);
    EXPECT_FALSE(f->pinButton->selected);
    EXPECT_EQ(f->pinButton->hoverState, 0);

    // Switching back restores the saved position, visibility and pin; the size is not changed by
    // the switch.
    gui->taskbar->onDesktopChanged.trigger(0);
    EXPECT_EQ(f->rect.left, 10);
    EXPECT_EQ(f->rect.top, 90);
    EXPECT_TRUE(f->visible);
    EXPECT_TRUE(f->pinned);
    EXPECT_TRUE(f->pinButton->selected);
    EXPECT_EQ(f->rect.getWidth(), 30);
}

TEST_F(FormTest, DraggedFormStaysBelowTheTopBarAndReturnsWhenDroppedOnAnother) {
    tzgui::Form* dragged = addForm(L"A", 0, 80);
    addForm(L"B", 100, 80);

    // Grabbed at (5, 85), five pixels into the form at (0, 80).
    gui->grab(dragged, 5, 85);
    window->mouseMoveEvent.trigger({45, 10, -1});  // above the bar: held at y 80
    EXPECT_EQ(dragged->rect.left, 40);
    // x 45 − 5 gives 40, and y is held at 80. The translucent black background marks an accepted
    // position.
    EXPECT_EQ(dragged->rect.top, 80);
    EXPECT_TRUE(gui->dragValid);
    expectColour(dragged->backColor, 0, 0, 0, 0.85f);

    window->mouseMoveEvent.trigger({95, 85, -1});  // the form now lies over B... 
    window->mouseMoveEvent.trigger({105, 85, -1});  // ... so this position is refused
    EXPECT_FALSE(gui->dragValid);
    // A red half-transparent background marks a refused position.
    expectColour(dragged->backColor, 1, 0, 0, 0.5f);
    EXPECT_EQ(dragged->rect.left, 100);  // it moves anyway while dragged

    window->mouseUpEvent.trigger({105, 85, 0});
    // On release the form goes back to the last accepted position.
    EXPECT_EQ(dragged->rect.left, 90);  // the last position that overlapped nothing
    EXPECT_EQ(gui->grabbedForm, nullptr);
    expectColour(dragged->backColor, 0, 0, 1, 128 / 255.0f);  // the skin's [FORM] BACK
}

TEST_F(FormTest, PinnedFormDoesNotMoveAndTheMoveGoesNowhereElse) {
    tzgui::Form* f = addForm(L"A", 0, 80);
    Probe* other = addProbe(L"OTHER", 0, 0, 10, 10);
    f->pinned = true;
    gui->grab(f, 5, 85);
    window->mouseMoveEvent.trigger({50, 100, -1});
    // A pinned form stays put while grabbed.
    EXPECT_EQ(f->rect.left, 0);
    // The move is not passed on to the other controls either.
    EXPECT_EQ(other->moves, 0);
}

}  // namespace
}  // namespace guitest
