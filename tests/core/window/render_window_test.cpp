// The window through the real SDL pump in a headless window (events pushed into SDL's queue).
#include "core/render_window.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"
#include "tests/platform_window/window_test_support.h"

using namespace wtest;

namespace {

// Windowed settings of the given size, 640 x 480 unless told otherwise.
GraphicsSettings windowedSettings(int w = 640, int h = 480) {
    GraphicsSettings s;
    s.fullscreen = false;
    s.width = w;
    s.height = h;
    return s;
}

struct Recorder {
    std::vector<OnMouseDownEvent> downs;
    std::vector<OnMouseUpEvent> ups;
    std::vector<OnMouseMoveEvent> moves;
    std::vector<OnMouseWheelMovedEvent> wheels;
    std::vector<OnKeyEvent> keyDowns, keyUps;
    std::vector<OnKeyCharEvent> chars;
    std::vector<OnWindowResizeEvent> resizes;
    std::vector<OnWindowClosedEvent> closes;
    std::vector<std::string> order;

    // Subscribes one lambda per window event, with this as the listener key, each appending to its
    // own list and naming its kind in order so tests can check how different events interleave.
    void attach(RenderWindow& w) {
        w.mouseDownEvent.addListener(this, [this](const OnMouseDownEvent& e) { downs.push_back(e); order.push_back("down"); });
        w.mouseUpEvent.addListener(this, [this](const OnMouseUpEvent& e) { ups.push_back(e); order.push_back("up"); });
        w.mouseMoveEvent.addListener(this, [this](const OnMouseMoveEvent& e) { moves.push_back(e); order.push_back("move"); });
        w.mouseWheelEvent.addListener(this, [this](const OnMouseWheelMovedEvent& e) { wheels.push_back(e); order.push_back("wheel"); });
        w.keyDownEvent.addListener(this, [this](const OnKeyEvent& e) { keyDowns.push_back(e); order.push_back("keydown"); });
        w.keyUpEvent.addListener(this, [this](const OnKeyEvent& e) { keyUps.push_back(e); order.push_back("keyup"); });
        w.keyCharEvent.addListener(this, [this](const OnKeyCharEvent& e) { chars.push_back(e); order.push_back("char"); });
        w.resizeEvent.addListener(this, [this](const OnWindowResizeEvent& e) { resizes.push_back(e); order.push_back("resize"); });
        w.closedEvent.addListener(this, [this](const OnWindowClosedEvent& e) { closes.push_back(e); order.push_back("closed"); });
    }
};

class RenderWindowTest : public ::testing::Test {
protected:
    // Cursor and key state are reset and the desktop size is injected before the window is made;
    // the first pump runs before the recorder attaches, so the window's start-up events are not
    // recorded.
    void SetUp() override {
        ASSERT_TRUE(wnd::initVideo());
        drainQueue();
        os::resetCursorState();
        os::resetKeyStates();
        wnd::injectDesktopSize(1920, 1080);
        settings = windowedSettings();
        window = new RenderWindow(L"render window test", settings);
        ASSERT_NE(window->handle, nullptr);
        ASSERT_TRUE(window->pumpMessages());
        rec.attach(*window);
    }
    void TearDown() override {
        delete window;
        // Clears the injected desktop size so it does not carry into a later test.
        wnd::clearInjections();
        drainQueue();
    }
    GraphicsSettings settings;
    RenderWindow* window = nullptr;
    Recorder rec;
};

TEST(RenderWindowCreation, PrintsOnlyTheSizeLineAndFillsTheSettings) {
    ASSERT_TRUE(wnd::initVideo());
    wnd::injectDesktopSize(1920, 1080);
    GraphicsSettings settings = windowedSettings(800, 600);
    EXPECT_EQ(windowClassName(), L"vqsW");
    EXPECT_TRUE(renderWindowSlotsEmpty());
    // Flushing first keeps earlier buffered output out of the capture; creation must print the one
    // size line and nothing else.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    {
        RenderWindow w(L"creation", settings);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "WM_SIZE 800 600\n");
        ASSERT_NE(w.handle, nullptr);
        // The constructor writes the native handle back into the settings it was given.
        EXPECT_EQ(settings.windowHandle, w.handle);
        EXPECT_EQ(currentRenderWindow(), &w);
        EXPECT_FALSE(renderWindowSlotsEmpty());
        EXPECT_TRUE(w.dropClicksWhenCursorHidden);
        // The display is kept awake while the window lives; the quit test shows it being released.
        EXPECT_TRUE(wnd::displayRequired());
        // Framed and centred on the injected desktop.
        EXPECT_EQ(wnd::getStyle(w.handle), wnd::kWsOverlappedWindow | wnd::kWsVisible);
        int x, y, ow, oh;
        wnd::getWindowRect(w.handle, x, y, ow, oh);
        // The outer size is 16 wider and 39 taller than the client area: 800 + 16 = 816, 600 + 39
        // = 639. Centred: x = 960 - 816 / 2 = 552 and y = 540 - 639 / 2 = 221 with integer
        // division.
        EXPECT_EQ(ow, 816);
        EXPECT_EQ(oh, 639);
        EXPECT_EQ(x, 960 - 408);
        EXPECT_EQ(y, 540 - 319);
    }
    wnd::clearInjections();
}

// A size too small for a usable window falls back to the default (the desktop's in full screen),
// and a side past what the display makes comes down to the largest it does, so that the device
// is started for the window that exists. One warning names the file the settings were read from
// and the size used.
TEST(RenderWindowCreation, ASizeNoWindowCanUseComesToOneItCan) {
    ASSERT_TRUE(wnd::initVideo());
    // The rows pin this largest side to 16384: a height of most + 1 is reported as 16385 and
    // brought down to 16384.
    const int most = wnd::kMaxClientSide;
    // In these rows a side of 64 stays while 40 or less falls back; the default is 1680 x 1050 on
    // a 1920 x 1080 desktop and the desktop's own size on a 1280 x 800 one; a row too small on one
    // side and too large on the other takes the fallback and gets only its warning.
    const struct {
        int width, height;
        bool fullscreen;
        int desktopWidth, desktopHeight;
        int usedWidth, usedHeight;
        const char* warning;   // after "WARNING: elsewhere/cfg/video.ini "; null: none
    } rows[] = {
        // A damaged file reads as 0 x 0.
        {0, 0, false, 1920, 1080, 1680, 1050, "asks for a 0 x 0 window, using 1680 x 1050\n"},
        {1, 1, false, 1920, 1080, 1680, 1050, "asks for a 1 x 1 window, using 1680 x 1050\n"},
        {800, 40, false, 1920, 1080, 1680, 1050, "asks for a 800 x 40 window, using 1680 x 1050\n"},
        // No larger than the desktop; in full screen the desktop.
        {0, 0, false, 1280, 800, 1280, 800, "asks for a 0 x 0 window, using 1280 x 800\n"},
        {0, 0, true, 1280, 800, 1280, 800, "asks for a 0 x 0 window, using 1280 x 800\n"},
        // The smallest usable size and the largest the display makes stay.
        {64, 64, false, 1920, 1080, 64, 64, nullptr},
        {most, 64, false, 1920, 1080, most, 64, nullptr},
        {100000, 64, false, 1920, 1080, most, 64, "[VIDEO] WIDTH=100000 is out of range, using 16384\n"},
        {64, most + 1, false, 1920, 1080, 64, most, "[VIDEO] HEIGHT=16385 is out of range, using 16384\n"},
        // Too small on one side: the default size, with the one warning that says so.
        {100000, 0, false, 1920, 1080, 1680, 1050, "asks for a 100000 x 0 window, using 1680 x 1050\n"},
    };
    // Each row gets its own desktop size and its own window, which goes out of scope at the end of
    // the pass.
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height));
        wnd::injectDesktopSize(r.desktopWidth, r.desktopHeight);
        GraphicsSettings settings = windowedSettings(r.width, r.height);
        settings.fullscreen = r.fullscreen;
        settings.sourceFile = L"elsewhere/cfg/video.ini";
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        RenderWindow w(L"fallback", settings);
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(w.handle, nullptr);
        // The size actually used is written back into the settings, and the native client area
        // read below matches it.
        EXPECT_EQ(settings.width, r.usedWidth);
        EXPECT_EQ(settings.height, r.usedHeight);
        int cw = 0, ch = 0;
        wnd::getClientSize(w.handle, cw, ch);
        EXPECT_EQ(cw, r.usedWidth);
        EXPECT_EQ(ch, r.usedHeight);
        if (r.warning) {
            // The warning must open the captured output, and the first and last WARNING sitting at
            // the same place means there is exactly one.
            EXPECT_EQ(out.find(std::string("WARNING: elsewhere/cfg/video.ini ") + r.warning), 0u) << out;
            EXPECT_EQ(out.find("WARNING"), out.rfind("WARNING")) << out;
        } else {
            EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        }
    }
    wnd::clearInjections();
}

TEST_F(RenderWindowTest, KeyAndCharacterRecords) {
    // Two presses of H, the second pushed with an extra true flag, each followed by the text h,
    // then a release, Escape and keypad plus, all pumped at once.
    pushKey(window->handle, true, SDLK_h, SDL_SCANCODE_H);
    pushText(window->handle, "h");
    pushKey(window->handle, true, SDLK_h, SDL_SCANCODE_H, 0, true);
    pushText(window->handle, "h");
    pushKey(window->handle, false, SDLK_h, SDL_SCANCODE_H);
    pushKey(window->handle, true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    pushKey(window->handle, true, SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS);
    EXPECT_TRUE(window->pumpMessages());
    ASSERT_EQ(rec.keyDowns.size(), 4u);
    // The key-down code is the upper-case letter even though the pushed symbol is lower case.
    EXPECT_EQ(rec.keyDowns[0].code, 'H');
    EXPECT_EQ(rec.keyDowns[1].code, 'H');
    EXPECT_EQ(rec.keyDowns[2].code, 0x1B);
    EXPECT_EQ(rec.keyDowns[3].code, 107);
    ASSERT_EQ(rec.keyUps.size(), 1u);
    EXPECT_EQ(rec.keyUps[0].code, 'H');
    ASSERT_EQ(rec.chars.size(), 3u);
    EXPECT_EQ(rec.chars[0].code, 'h');
    EXPECT_EQ(rec.chars[1].code, 'h');
    // Escape yields a character, 27, with no text pushed, while keypad plus and the release yield
    // none; the order list shows each character right after its key-down.
    EXPECT_EQ(rec.chars[2].code, 27);
    const std::vector<std::string> expected = {"keydown", "char", "keydown", "char", "keyup", "keydown", "char", "keydown"};
    EXPECT_EQ(rec.order, expected);
}

TEST_F(RenderWindowTest, MouseAndWheelRecords) {
    pushMotion(window->handle, 100, 50);
    pushButton(window->handle, true, SDL_BUTTON_LEFT, 101, 51);
    pushButton(window->handle, false, SDL_BUTTON_LEFT, 102, 52);
    pushButton(window->handle, true, SDL_BUTTON_RIGHT, 103, 53);
    pushButton(window->handle, true, SDL_BUTTON_MIDDLE, 104, 54);
    pushWheel(window->handle, 1, 200, 150);
    pushWheel(window->handle, -1, 201, 151);
    EXPECT_TRUE(window->pumpMessages());
    // Motion and wheel records carry button -1; downs report left, right and middle as 0, 1 and 2.
    ASSERT_EQ(rec.moves.size(), 1u);
    EXPECT_EQ(rec.moves[0].x, 100);
    EXPECT_EQ(rec.moves[0].y, 50);
    EXPECT_EQ(rec.moves[0].button, -1);
    ASSERT_EQ(rec.downs.size(), 3u);
    EXPECT_EQ(rec.downs[0].x, 101);
    EXPECT_EQ(rec.downs[0].y, 51);
    EXPECT_EQ(rec.downs[0].button, 0);
    EXPECT_EQ(rec.downs[1].button, 1);
    EXPECT_EQ(rec.downs[2].button, 2);
    ASSERT_EQ(rec.ups.size(), 1u);
    EXPECT_EQ(rec.ups[0].x, 102);
    EXPECT_EQ(rec.ups[0].button, 0);
    ASSERT_EQ(rec.wheels.size(), 2u);
    EXPECT_EQ(rec.wheels[0].x, 200);
    EXPECT_EQ(rec.wheels[0].y, 150);
    EXPECT_EQ(rec.wheels[0].button, -1);
    // One wheel step up is +120 and one step down is -120.
    EXPECT_EQ(rec.wheels[0].delta, 120.0f);
    EXPECT_EQ(rec.wheels[1].x, 201);
    EXPECT_EQ(rec.wheels[1].delta, -120.0f);
}

TEST_F(RenderWindowTest, ClicksAreDroppedWhileTheCursorIsHidden) {
    EXPECT_EQ(os::showCursor(false), -1);
    pushButton(window->handle, true, SDL_BUTTON_LEFT, 10, 10);
    pushButton(window->handle, false, SDL_BUTTON_LEFT, 10, 10);
    pushMotion(window->handle, 11, 11);
    pushWheel(window->handle, 1, 12, 12);
    EXPECT_TRUE(window->pumpMessages());
    // Only the button-down is dropped while hidden; the release, motion and wheel records still
    // arrive.
    EXPECT_TRUE(rec.downs.empty());
    EXPECT_EQ(rec.ups.size(), 1u);
    EXPECT_EQ(rec.moves.size(), 1u);
    EXPECT_EQ(rec.wheels.size(), 1u);
    // The key state sees the button all the same.
    EXPECT_EQ(os::getAsyncKeyState(1) & 1, 1);

    // Shown again: clicks arrive.
    EXPECT_EQ(os::showCursor(true), 0);
    pushButton(window->handle, true, SDL_BUTTON_LEFT, 20, 20);
    EXPECT_TRUE(window->pumpMessages());
    ASSERT_EQ(rec.downs.size(), 1u);
    EXPECT_EQ(rec.downs[0].x, 20);

    // A failed cursor-info read drops the click too.
    os::injectCursorInfoFailure(true);
    pushButton(window->handle, true, SDL_BUTTON_LEFT, 30, 30);
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_EQ(rec.downs.size(), 1u);
    os::injectCursorInfoFailure(false);

    // Without the filter, hidden-cursor clicks arrive.
    window->dropClicksWhenCursorHidden = false;
    // The cursor stays hidden after this test; SetUp resets the cursor state for the next one.
    os::showCursor(false);
    pushButton(window->handle, true, SDL_BUTTON_LEFT, 40, 40);
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_EQ(rec.downs.size(), 2u);
}

TEST_F(RenderWindowTest, SizeLineAndZeroSizeOnMinimise) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    pushWindowEvent(window->handle, SDL_WINDOWEVENT_SIZE_CHANGED, 700, 500);
    pushWindowEvent(window->handle, SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(window->pumpMessages());
    std::fflush(stdout);
    // Each size change prints one line, and minimising is reported as 0 x 0 both in the line and
    // in a resize record that names this window.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WM_SIZE 700 500\nWM_SIZE 0 0\n");
    ASSERT_EQ(rec.resizes.size(), 2u);
    EXPECT_EQ(rec.resizes[0].width, 700);
    EXPECT_EQ(rec.resizes[0].height, 500);
    EXPECT_EQ(rec.resizes[0].window, window);
    EXPECT_EQ(rec.resizes[1].width, 0);
    EXPECT_EQ(rec.resizes[1].height, 0);
    EXPECT_EQ(rec.resizes[1].window, window);
}

TEST_F(RenderWindowTest, CloseFiresOnceAndThePumpGoesOn) {
    pushWindowEvent(window->handle, SDL_WINDOWEVENT_CLOSE);
    pushWindowEvent(window->handle, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(window->pumpMessages());
    // Two close requests give one closed record and the native window stops counting as a window,
    // yet later pumps still return true.
    ASSERT_EQ(rec.closes.size(), 1u);
    EXPECT_EQ(rec.closes[0].window, window);
    EXPECT_FALSE(wnd::isWindow(window->handle));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(window->pumpMessages());
    EXPECT_EQ(rec.closes.size(), 1u);
}

TEST_F(RenderWindowTest, AltF4FiresClosedOnce) {
    pushKey(window->handle, true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    // F4 is pushed with the left-Alt modifier held; the pair closes the window once.
    pushKey(window->handle, true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    pushKey(window->handle, false, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    pushKey(window->handle, false, SDLK_LALT, SDL_SCANCODE_LALT);
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_EQ(rec.closes.size(), 1u);
    EXPECT_TRUE(rec.keyDowns.empty());  // system keys do not reach the key lists
    EXPECT_FALSE(wnd::isWindow(window->handle));
    EXPECT_TRUE(window->pumpMessages());
}

TEST_F(RenderWindowTest, QuitMessageReturnsFalseAndLetsTheDisplaySleep) {
    EXPECT_TRUE(wnd::displayRequired());
    pushQuit();
    pushKey(window->handle, true, SDLK_q, SDL_SCANCODE_Q);
    EXPECT_FALSE(window->pumpMessages());
    EXPECT_EQ(rec.keyDowns.size(), 1u);  // the pump went on to the end of the queue
    // After the quit the display is no longer kept awake; the free pumpMessages call that follows
    // returns true.
    EXPECT_FALSE(wnd::displayRequired());
    EXPECT_TRUE(pumpMessages());
}

TEST_F(RenderWindowTest, ScreenSaverAndMonitorPowerAreRefused) {
    const int before = wnd::screenSaverCommandsLetThrough();
    // Screen-saver and monitor-power commands are answered with 0, including ones with low bits
    // set, whether sent or posted, and none is counted as let through.
    EXPECT_EQ(wnd::sendMessage(window->handle, wnd::kMsgSysCommand, wnd::kScScreenSave, 0), 0);
    EXPECT_EQ(wnd::sendMessage(window->handle, wnd::kMsgSysCommand, wnd::kScMonitorPower | 2, 2), 0);
    EXPECT_TRUE(wnd::postMessage(window->handle, wnd::kMsgSysCommand, wnd::kScScreenSave + 3, 0));
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_EQ(wnd::screenSaverCommandsLetThrough(), before);
    // Other commands go to the default procedure: the close command closes.
    wnd::sendMessage(window->handle, wnd::kMsgSysCommand, wnd::kScClose, 0);
    // The closed record is already there right after the send, with no pump in between.
    EXPECT_EQ(rec.closes.size(), 1u);
}

TEST_F(RenderWindowTest, CursorSlotIsAppliedOnCursorMessages) {
    // The cursor slot is shared state, so it is cleared at the end of the test to keep it out of
    // later ones.
    setWindowCursor(os::arrowCursor());
    pushMotion(window->handle, 5, 5);
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_EQ(rec.moves.size(), 1u);
    setWindowCursor(nullptr);
}

TEST_F(RenderWindowTest, DestructorMakesLaterMessagesHarmless) {
    WindowHandle handle = window->handle;
    const Uint32 id = idOf(handle);
    pushKey(handle, true, SDLK_a, SDL_SCANCODE_A);
    pushButton(handle, true, SDL_BUTTON_LEFT, 1, 1);
    pushWindowEvent(handle, SDL_WINDOWEVENT_CLOSE);
    delete window;
    window = nullptr;
    // Deleting the window empties the current-window pointer and every slot before the stale
    // events are pumped.
    EXPECT_EQ(currentRenderWindow(), nullptr);
    EXPECT_TRUE(renderWindowSlotsEmpty());
    // The native window is gone with it.
    EXPECT_EQ(wnd::windowFromId(id), nullptr);
    // Both wnd's id lookup and SDL's own find nothing for the old id.
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    // Messages queued for it, and messages for no window, reach nobody.
    EXPECT_TRUE(pumpMessages());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_B;
    e.key.keysym.sym = SDLK_b;
    SDL_PushEvent(&e);
    EXPECT_TRUE(pumpMessages());
    // Calling the window procedure directly finds empty slots.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    // With no window in the slots the procedure still prints the size from the packed parameter, 3
    // x 4, returns 0 for each message, and passes nothing on.
    EXPECT_EQ(renderWindowProc(nullptr, wnd::kMsgSize, 0, wnd::makeLParam(3, 4)), 0);
    EXPECT_EQ(renderWindowProc(nullptr, wnd::kMsgKeyDown, 'A', 0), 0);
    EXPECT_EQ(renderWindowProc(nullptr, wnd::kMsgLButtonDown, 0, 0), 0);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WM_SIZE 3 4\n");
    EXPECT_TRUE(rec.keyDowns.empty());
    EXPECT_TRUE(rec.downs.empty());
    EXPECT_TRUE(rec.closes.empty());
}

TEST_F(RenderWindowTest, AWindowClosedByTheUserIsStillFreedByTheDestructor) {
    const Uint32 id = idOf(window->handle);
    pushWindowEvent(window->handle, SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(window->pumpMessages());
    EXPECT_NE(SDL_GetWindowFromID(id), nullptr);  // hidden, not yet freed
    delete window;
    window = nullptr;
    // Only the destructor frees the SDL window that a user close left hidden.
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
}

// Window style and place (steps 2 to 5), virtual screen and desktop 1920 x 1080.
TEST(RenderWindowPlacementTable, StyleAndCentre) {
    // Three expected styles: a framed window, a frameless popup that clips siblings and children,
    // and a bare popup for full screen.
    const std::uint32_t framed = wnd::kWsOverlappedWindow | wnd::kWsVisible;
    const std::uint32_t frameless = wnd::kWsPopup | wnd::kWsVisible | wnd::kWsClipSiblings | wnd::kWsClipChildren;
    const std::uint32_t fullscreen = wnd::kWsPopup | wnd::kWsVisible;
    // Framed rows are 16 wider and 39 taller outside than inside, and centred ones sit at half the
    // desktop minus half the outer size: 1280 x 720 gives 1296 x 759 at 960 - 648 = 312, 540 - 379
    // = 161; without flag 4 the same window stays at 0, 0.
    const struct {
        int width, height;
        unsigned flags;
        std::uint32_t style;
        int x, y, outerWidth, outerHeight;
    } rows[] = {
        {1280, 720, 4, framed, 960 - 648, 540 - 379, 1296, 759},
        {1280, 720, 0, framed, 0, 0, 1296, 759},
        {1911, 1048, 4, framed, 960 - 963, 540 - 543, 1927, 1087},
        {1912, 1048, 4, frameless, 960 - 956, 540 - 524, 1912, 1048},  // not 8 narrower
        {1911, 1049, 4, frameless, 960 - 955, 540 - 524, 1911, 1049},  // not 31 lower
        {1920, 1080, 4, frameless, 0, 0, 1920, 1080},
        {2560, 1440, 4, frameless, 960 - 1280, 540 - 720, 2560, 1440},
        {1920, 1080, 6, framed, 960 - 968, 540 - 559, 1936, 1119},  // flag 2 forces the frame
        {1920, 1080, 5, fullscreen, 0, 0, 1920, 1080},              // full screen: never moved
        {800, 600, 1, fullscreen, 0, 0, 800, 600},
        {-5, 600, 4, frameless, 960 - (-5 / 2), 540 - 300, -5, 600},  // unsigned comparison
    };
    for (const auto& r : rows) {
        // In these rows 1911 x 1048 keeps its frame while one more column or row, 1912 wide or
        // 1049 tall, makes the window frameless with outer size equal to client size; 2560 x 1440
        // is centred off the desktop at -320, -180.
        const RenderWindowPlacement p = planRenderWindow(r.width, r.height, r.flags, 1920, 1080, 1920, 1080);
        EXPECT_EQ(p.style, r.style) << r.width << "x" << r.height << " flags " << r.flags;
        EXPECT_EQ(p.outerWidth, r.outerWidth) << r.width << "x" << r.height;
        EXPECT_EQ(p.outerHeight, r.outerHeight) << r.width << "x" << r.height;
        // The -5 row takes the frameless branch because the width is compared unsigned, where -5
        // is huge, and its x is 960 - (-5 / 2) = 962 since integer division truncates toward zero.
        EXPECT_EQ(p.x, r.x) << r.width << "x" << r.height << " flags " << r.flags;
        EXPECT_EQ(p.y, r.y) << r.width << "x" << r.height << " flags " << r.flags;
    }
}

TEST(RenderWindowPlacementTable, RealWindowsFollowThePlan) {
    // Each plan is checked against a real window made by createRenderWindow, whose style, outer
    // rectangle and client size are read back.
    ASSERT_TRUE(wnd::initVideo());
    wnd::injectDesktopSize(1920, 1080);
    const struct { int w, h; unsigned flags; } rows[] = {{1280, 720, 4}, {1912, 1000, 4}, {640, 480, 1}, {640, 480, 6}};
    for (const auto& r : rows) {
        const RenderWindowPlacement plan = planRenderWindow(r.w, r.h, r.flags, 1920, 1080, 1920, 1080);
        WindowHandle h = createRenderWindow(L"placement", r.w, r.h, r.flags);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(wnd::getStyle(h), plan.style);
        int x, y, ow, oh, cw, ch;
        wnd::getWindowRect(h, x, y, ow, oh);
        wnd::getClientSize(h, cw, ch);
        EXPECT_EQ(cw, r.w);
        EXPECT_EQ(ch, r.h);
        EXPECT_EQ(ow, plan.outerWidth);
        EXPECT_EQ(oh, plan.outerHeight);
        EXPECT_EQ(x, plan.x);
        EXPECT_EQ(y, plan.y);
        // Made without a RenderWindow, so each window is destroyed here by hand.
        wnd::destroyWindow(h);
    }
    wnd::clearInjections();
}

TEST(RenderWindowFullscreen, SettingsAskingForFullScreenGiveAPopupAtTheOrigin) {
    ASSERT_TRUE(wnd::initVideo());
    wnd::injectDesktopSize(1920, 1080);
    GraphicsSettings s = windowedSettings(1024, 768);
    s.fullscreen = true;
    {
        RenderWindow w(L"fs", s);
        ASSERT_NE(w.handle, nullptr);
        // A full-screen request keeps its 1024 x 768 size, with no frame, at the origin of the
        // 1920 x 1080 desktop.
        EXPECT_EQ(wnd::getStyle(w.handle), wnd::kWsPopup | wnd::kWsVisible);
        int x, y, ow, oh;
        wnd::getWindowRect(w.handle, x, y, ow, oh);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(ow, 1024);
        EXPECT_EQ(oh, 768);
    }
    wnd::clearInjections();
}

}  // namespace
