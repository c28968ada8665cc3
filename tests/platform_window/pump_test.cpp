// Window messages through the real SDL pump, headless: events pushed into SDL's queue.
#include <gtest/gtest.h>

#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/window/native_window.h"
#include "window_test_support.h"

using namespace wtest;

namespace {

// Each test gets a fresh 320×200 window whose procedure records every message, an empty SDL queue,
// and cleared key and cursor state, since both kinds of state are shared across the process.
class Pump : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(wnd::initVideo());
        drainQueue();
        os::resetKeyStates();
        os::resetCursorState();
        recorded().clear();
        wnd::WindowDesc desc;
        desc.title = L"pump test";
        desc.proc = recordingProc;
        desc.width = 320;
        desc.height = 200;
        window = wnd::createWindow(desc);
        ASSERT_NE(window, nullptr);
        // Dispatches whatever window creation left in SDL's queue and then clears the record, so a
        // test sees only the messages caused by the events it pushes.
        ASSERT_TRUE(wnd::pumpMessages());
        recorded().clear();
    }
    void TearDown() override {
        wnd::destroyWindow(window);
        // Discards events a test pushed but never pumped, so they cannot reach the next test's
        // window.
        drainQueue();
    }
    WindowHandle window = nullptr;
};

// Create and size arrive synchronously inside createWindow, before any pump, with width in the low
// word and height in the high word. A live window also keeps the display awake: the screen saver
// is off while it exists and back on once it is destroyed.
TEST(PumpCreation, CreateSendsCreateThenSize) {
    ASSERT_TRUE(wnd::initVideo());
    recorded().clear();
    wnd::WindowDesc desc;
    desc.proc = recordingProc;
    desc.width = 300;
    desc.height = 150;
    WindowHandle w = wnd::createWindow(desc);
    ASSERT_NE(w, nullptr);
    ASSERT_GE(recorded().size(), 2u);
    EXPECT_EQ(recorded()[0].msg, wnd::kMsgCreate);
    EXPECT_EQ(recorded()[1].msg, wnd::kMsgSize);
    EXPECT_EQ(wnd::loWord(recorded()[1].lParam), 300u);
    EXPECT_EQ(wnd::hiWord(recorded()[1].lParam), 150u);
    EXPECT_TRUE(wnd::displayRequired());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    wnd::destroyWindow(w);
    EXPECT_FALSE(wnd::displayRequired());
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

// A printable key gives down, char, up in the order pushed. The key messages carry the upper-case
// code 'A', while the char carries what text input delivered, 'a'.
TEST_F(Pump, LetterGivesKeyDownThenChar) {
    pushKey(window, true, SDLK_a, SDL_SCANCODE_A);
    pushText(window, "a");
    pushKey(window, false, SDLK_a, SDL_SCANCODE_A);
    EXPECT_TRUE(wnd::pumpMessages());
    ASSERT_EQ(recorded().size(), 3u);
    EXPECT_EQ(recorded()[0].msg, wnd::kMsgKeyDown);
    EXPECT_EQ(recorded()[0].wParam, static_cast<wnd::WParam>('A'));
    EXPECT_EQ(recorded()[0].window, window);
    EXPECT_FALSE(wnd::keyDataIsRepeat(recorded()[0].lParam));
    EXPECT_EQ(recorded()[1].msg, wnd::kMsgChar);
    EXPECT_EQ(recorded()[1].wParam, static_cast<wnd::WParam>('a'));
    EXPECT_EQ(recorded()[2].msg, wnd::kMsgKeyUp);
    EXPECT_EQ(recorded()[2].wParam, static_cast<wnd::WParam>('A'));
    // The high bit of a key-up's lParam is set, marking the key as released.
    EXPECT_NE(static_cast<std::uint32_t>(recorded()[2].lParam) & 0x80000000u, 0u);
}

// Repeat events still produce one key down each, but only the first lacks the repeat flag. Arrow
// keys have no text, so no char message appears.
TEST_F(Pump, AutoRepeatGivesRepeatedKeyDownsAndOneKeyUp) {
    pushKey(window, true, SDLK_LEFT, SDL_SCANCODE_LEFT);
    pushKey(window, true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true);
    pushKey(window, true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true);
    pushKey(window, false, SDLK_LEFT, SDL_SCANCODE_LEFT);
    EXPECT_TRUE(wnd::pumpMessages());
    const auto downs = messagesOf(wnd::kMsgKeyDown);
    ASSERT_EQ(downs.size(), 3u);
    for (const auto& d : downs) EXPECT_EQ(d.wParam, static_cast<wnd::WParam>(0x25));
    EXPECT_FALSE(wnd::keyDataIsRepeat(downs[0].lParam));
    EXPECT_TRUE(wnd::keyDataIsRepeat(downs[1].lParam));
    EXPECT_EQ(messagesOf(wnd::kMsgKeyUp).size(), 1u);
    EXPECT_TRUE(messagesOf(wnd::kMsgChar).empty());
}

TEST_F(Pump, ControlKeysGiveTheirCharacters) {
    // These keys produce a char with no text input event pushed, so the char is derived from the
    // key itself; keypad enter gives the same 0x0D and 13 as return. Each key is released and
    // pumped before the next one, so every iteration records exactly two messages.
    const struct { SDL_Keycode sym; SDL_Scancode sc; int vk; int ch; } keys[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0x08, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0x09, 9},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0x0D, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B, 27},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0x0D, 13},
    };
    for (const auto& k : keys) {
        recorded().clear();
        pushKey(window, true, k.sym, k.sc);
        EXPECT_TRUE(wnd::pumpMessages());
        ASSERT_EQ(recorded().size(), 2u) << k.vk;
        EXPECT_EQ(recorded()[0].msg, wnd::kMsgKeyDown);
        EXPECT_EQ(recorded()[0].wParam, static_cast<wnd::WParam>(k.vk));
        EXPECT_EQ(recorded()[1].msg, wnd::kMsgChar);
        EXPECT_EQ(recorded()[1].wParam, static_cast<wnd::WParam>(k.ch));
        pushKey(window, false, k.sym, k.sc);
        // Not checked: the key-up's messages are dropped by the next iteration's clear.
        wnd::pumpMessages();
    }
}

// Tab and Return already yield chars from their key downs, so text input carrying them produces no
// char messages; otherwise each would arrive twice.
TEST_F(Pump, TextInputControlCharactersAreNotDoubled) {
    pushText(window, "\t\r");
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_TRUE(messagesOf(wnd::kMsgChar).empty());
}

// Text is split into UTF-16 units: é fits one unit, 0xE9. U+1F600 lies above 0xFFFF: 0x1F600 -
// 0x10000 = 0xF600, whose top ten bits 0x3D give 0xD800 + 0x3D = 0xD83D and whose low ten bits
// 0x200 give 0xDC00 + 0x200 = 0xDE00.
TEST_F(Pump, TextBeyondAsciiComesAsUtf16Units) {
    pushText(window, "\xC3\xA9\xF0\x9F\x98\x80");  // U+00E9, U+1F600
    EXPECT_TRUE(wnd::pumpMessages());
    const auto chars = messagesOf(wnd::kMsgChar);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].wParam, 0xE9u);
    EXPECT_EQ(chars[1].wParam, 0xD83Du);
    EXPECT_EQ(chars[2].wParam, 0xDE00u);
}

// Both sided shift and control report their generic codes here. The last two rows show keys whose
// layout symbol differs from the US one still mapping to the code of their US key position.
TEST_F(Pump, VirtualKeyTable) {
    const struct { SDL_Keycode sym; SDL_Scancode sc; int vk; } keys[] = {
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},   {SDLK_UP, SDL_SCANCODE_UP, 0x26},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},   {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0x6B}, {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0x6D},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},     {SDLK_KP_7, SDL_SCANCODE_KP_7, 0x67},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},     {SDLK_F1, SDL_SCANCODE_F1, 0x70},
        {SDLK_F8, SDL_SCANCODE_F8, 0x77},         {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},            {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_5, SDL_SCANCODE_5, '5'},            {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22}, {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},   {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
        // A French layout's top-row key still gives its digit; a Cyrillic letter its US position.
        {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},    {0x0444, SDL_SCANCODE_A, 'A'},
    };
    for (const auto& k : keys) {
        recorded().clear();
        pushKey(window, true, k.sym, k.sc);
        // The release is pushed too, so no key stays held into the next iteration.
        pushKey(window, false, k.sym, k.sc);
        EXPECT_TRUE(wnd::pumpMessages());
        const auto downs = messagesOf(wnd::kMsgKeyDown);
        ASSERT_EQ(downs.size(), 1u) << k.vk;
        EXPECT_EQ(downs[0].wParam, static_cast<wnd::WParam>(k.vk));
    }
}

// With Alt held, both Alt itself and F4 become system key downs and never plain key downs. Alt+F4
// then closes and destroys the window within the same pump, and the following pump still returns
// true because closing does not end it.
TEST_F(Pump, AltKeysAreSystemKeysAndAltF4Closes) {
    pushKey(window, true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    pushKey(window, true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT);
    EXPECT_TRUE(wnd::pumpMessages());
    const auto sys = messagesOf(wnd::kMsgSysKeyDown);
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[0].wParam, static_cast<wnd::WParam>(0x12));
    EXPECT_EQ(sys[1].wParam, static_cast<wnd::WParam>(0x73));
    EXPECT_TRUE(messagesOf(wnd::kMsgKeyDown).empty());
    EXPECT_EQ(messagesOf(wnd::kMsgClose).size(), 1u);
    EXPECT_EQ(messagesOf(wnd::kMsgDestroy).size(), 1u);
    EXPECT_FALSE(wnd::isWindow(window));
    EXPECT_TRUE(wnd::pumpMessages());
}

// Right Alt modifiers leave Q an ordinary key down, and the '@' from text input comes as a char;
// no system key messages are sent.
TEST_F(Pump, AltGrGivesOrdinaryKeysAndCharacters) {
    pushKey(window, true, SDLK_q, SDL_SCANCODE_Q, KMOD_RALT);
    pushText(window, "@");
    EXPECT_TRUE(wnd::pumpMessages());
    const auto downs = messagesOf(wnd::kMsgKeyDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam, static_cast<wnd::WParam>('Q'));
    const auto chars = messagesOf(wnd::kMsgChar);
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].wParam, static_cast<wnd::WParam>('@'));
    EXPECT_TRUE(messagesOf(wnd::kMsgSysKeyDown).empty());
}

// Left shift sets both the generic 0x10 and the sided 0xA0, while 0xA1 stays clear; the releases
// clear what the presses set.
TEST_F(Pump, KeyEventsFeedTheAsyncKeyState) {
    pushKey(window, true, SDLK_a, SDL_SCANCODE_A);
    pushKey(window, true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_NE(os::getAsyncKeyState('A') & 0x8000, 0);
    EXPECT_NE(os::getAsyncKeyState(0x10) & 0x8000, 0);
    EXPECT_NE(os::getAsyncKeyState(0xA0) & 0x8000, 0);
    EXPECT_EQ(os::getAsyncKeyState(0xA1), 0);
    pushKey(window, false, SDLK_a, SDL_SCANCODE_A);
    pushKey(window, false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_EQ(os::getAsyncKeyState('A'), 0);
    EXPECT_EQ(os::getAsyncKeyState(0x10), 0);
}

// A press and a release within one pump leave only the tap bit. The first poll returns 1 and
// consumes it, and the second returns 0.
TEST_F(Pump, ATapBetweenTwoPollsIsSeenOnce) {
    pushKey(window, true, SDLK_F8, SDL_SCANCODE_F8);
    pushKey(window, false, SDLK_F8, SDL_SCANCODE_F8);
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_EQ(os::getAsyncKeyState(0x77), 1);
    EXPECT_EQ(os::getAsyncKeyState(0x77), 0);
}

// Mouse buttons feed the key state under codes 1, 2 and 4 for left, right and middle, just as keys
// do.
TEST_F(Pump, MouseMoveButtonsAndKeyState) {
    pushMotion(window, 10, 20);
    pushButton(window, true, SDL_BUTTON_LEFT, 11, 21);
    pushButton(window, true, SDL_BUTTON_RIGHT, 12, 22);
    pushButton(window, true, SDL_BUTTON_MIDDLE, 13, 23);
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_NE(os::getAsyncKeyState(1) & 0x8000, 0);
    EXPECT_NE(os::getAsyncKeyState(2) & 0x8000, 0);
    EXPECT_NE(os::getAsyncKeyState(4) & 0x8000, 0);
    pushButton(window, false, SDL_BUTTON_LEFT, 14, 24);
    pushButton(window, false, SDL_BUTTON_RIGHT, 15, 25);
    pushButton(window, false, SDL_BUTTON_MIDDLE, 16, 26);
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_EQ(os::getAsyncKeyState(1) & 0x8000, 0);

    const auto setCursor = messagesOf(wnd::kMsgSetCursor);
    ASSERT_FALSE(setCursor.empty());
    // The set-cursor message packs the hit-test code kHtClient in the low word and the message
    // that triggered it in the high word.
    EXPECT_EQ(wnd::loWord(setCursor[0].lParam), wnd::kHtClient);
    EXPECT_EQ(wnd::hiWord(setCursor[0].lParam), wnd::kMsgMouseMove);
    const auto moves = messagesOf(wnd::kMsgMouseMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(wnd::signedLoWord(moves[0].lParam), 10);
    EXPECT_EQ(wnd::signedHiWord(moves[0].lParam), 20);
    // Each button message keeps its own position: the i-th message in this order was pushed at (11
    // + i, 21 + i).
    const unsigned order[] = {wnd::kMsgLButtonDown, wnd::kMsgRButtonDown, wnd::kMsgMButtonDown,
                              wnd::kMsgLButtonUp,   wnd::kMsgRButtonUp,   wnd::kMsgMButtonUp};
    int i = 0;
    for (unsigned msg : order) {
        const auto m = messagesOf(msg);
        ASSERT_EQ(m.size(), 1u) << msg;
        EXPECT_EQ(wnd::signedLoWord(m[0].lParam), 11 + i);
        EXPECT_EQ(wnd::signedHiWord(m[0].lParam), 21 + i);
        ++i;
    }
    // wParam of the left button down includes kMkLButton, the left button being held at that
    // moment.
    EXPECT_NE(messagesOf(wnd::kMsgLButtonDown)[0].wParam & wnd::kMkLButton, 0u);
}

// Positions are packed as signed 16-bit halves, so -5 and -7 come back intact through signedLoWord
// and signedHiWord.
TEST_F(Pump, NegativePositionsStaySigned) {
    pushMotion(window, -5, -7);
    EXPECT_TRUE(wnd::pumpMessages());
    const auto moves = messagesOf(wnd::kMsgMouseMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(wnd::signedLoWord(moves[0].lParam), -5);
    EXPECT_EQ(wnd::signedHiWord(moves[0].lParam), -7);
}

// One notch counts 120, so -2 notches give -240, and a flipped wheel negates the sign, so +1
// flipped gives -120. The wheel position is reported in screen coordinates: client (30, 40)
// becomes the client origin plus 30 and 40, and screenToClient maps it back.
TEST_F(Pump, WheelIs120ANotchInScreenCoordinates) {
    wnd::moveWindow(window, 100, 50);
    int ox = 0, oy = 0;
    // ox and oy become the screen position of the client origin after the move.
    wnd::clientToScreen(window, ox, oy);
    pushWheel(window, 1, 30, 40);
    pushWheel(window, -2, 30, 40);
    pushWheel(window, 1, 30, 40, true);
    EXPECT_TRUE(wnd::pumpMessages());
    const auto wheels = messagesOf(wnd::kMsgMouseWheel);
    ASSERT_EQ(wheels.size(), 3u);
    EXPECT_EQ(wnd::signedHiWord(wheels[0].wParam), 120);
    EXPECT_EQ(wnd::signedHiWord(wheels[1].wParam), -240);
    EXPECT_EQ(wnd::signedHiWord(wheels[2].wParam), -120);
    EXPECT_EQ(wnd::signedLoWord(wheels[0].lParam), ox + 30);
    EXPECT_EQ(wnd::signedHiWord(wheels[0].lParam), oy + 40);
    int x = wnd::signedLoWord(wheels[0].lParam), y = wnd::signedHiWord(wheels[0].lParam);
    wnd::screenToClient(window, x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

// Minimising sends kSizeMinimized with lParam 0, and the following 0×0 size change adds no message
// of its own. Restoring reports the last real size, 320×200, again.
TEST_F(Pump, MinimiseGivesZeroSizeAndRestoreTheSizeAgain) {
    pushWindowEvent(window, SDL_WINDOWEVENT_MINIMIZED);
    pushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0);
    pushWindowEvent(window, SDL_WINDOWEVENT_RESTORED);
    EXPECT_TRUE(wnd::pumpMessages());
    const auto sizes = messagesOf(wnd::kMsgSize);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].wParam, wnd::kSizeMinimized);
    EXPECT_EQ(sizes[0].lParam, 0);
    EXPECT_EQ(wnd::loWord(sizes[1].lParam), 320u);
    EXPECT_EQ(wnd::hiWord(sizes[1].lParam), 200u);
}

// Two identical size changes report only once. setClientSize sends its size message synchronously,
// and pumping afterwards adds no second one.
TEST_F(Pump, SizeChangeIsReportedOnceAndFromSetClientSize) {
    pushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300);
    pushWindowEvent(window, SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300);
    EXPECT_TRUE(wnd::pumpMessages());
    auto sizes = messagesOf(wnd::kMsgSize);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(wnd::loWord(sizes[0].lParam), 400u);
    recorded().clear();
    wnd::setClientSize(window, 500, 250);
    sizes = messagesOf(wnd::kMsgSize);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(wnd::loWord(sizes[0].lParam), 500u);
    EXPECT_EQ(wnd::hiWord(sizes[0].lParam), 250u);
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_EQ(messagesOf(wnd::kMsgSize).size(), 1u);
}

// The first close sends close, then destroy. The second close and the key down find no window, so
// no more messages arrive, and no pump reports the end.
TEST_F(Pump, CloseDestroysButNeverEndsThePump) {
    pushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    pushWindowEvent(window, SDL_WINDOWEVENT_CLOSE);
    pushKey(window, true, SDLK_a, SDL_SCANCODE_A);
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_EQ(messagesOf(wnd::kMsgClose).size(), 1u);
    EXPECT_EQ(messagesOf(wnd::kMsgDestroy).size(), 1u);
    EXPECT_TRUE(messagesOf(wnd::kMsgKeyDown).empty());
    EXPECT_FALSE(wnd::isWindow(window));
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_TRUE(wnd::pumpMessages());
    // The key still reached the key state.
    EXPECT_NE(os::getAsyncKeyState('A') & 0x8000, 0);
}

// A quit makes this pump return false, but the events behind it are still dispatched, so the
// queued key down arrives. The next pump returns true again.
TEST_F(Pump, QuitReturnsFalseAndThePumpGoesOnToTheEnd) {
    pushQuit();
    pushKey(window, true, SDLK_b, SDL_SCANCODE_B);
    EXPECT_FALSE(wnd::pumpMessages());
    EXPECT_EQ(messagesOf(wnd::kMsgKeyDown).size(), 1u);
    EXPECT_TRUE(wnd::pumpMessages());
}

// Posted messages reach the procedure through the pump with wParam and lParam unchanged, including
// one posted with a null window. The postQuitMessage code is kept for lastQuitCode, and it makes
// the pump return false.
TEST_F(Pump, PostedMessagesAndPostQuit) {
    EXPECT_TRUE(wnd::postMessage(window, wnd::kMsgUser + 7, 11, 22));
    wnd::postQuitMessage(3);
    EXPECT_TRUE(wnd::postMessage(nullptr, wnd::kMsgUser + 8, 0, 0));
    EXPECT_FALSE(wnd::pumpMessages());
    EXPECT_EQ(wnd::lastQuitCode(), 3);
    const auto user = messagesOf(wnd::kMsgUser + 7);
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(user[0].wParam, 11u);
    EXPECT_EQ(user[0].lParam, 22);
    EXPECT_EQ(messagesOf(wnd::kMsgUser + 8).size(), 1u);
}

// The recording procedure hands every message on to defWindowProc, whose count of screen saver
// commands it lets through rises by exactly one.
TEST_F(Pump, ScreenSaverCommandsReachTheDefaultOnlyWhenNotSwallowed) {
    const int before = wnd::screenSaverCommandsLetThrough();
    EXPECT_TRUE(wnd::postMessage(window, wnd::kMsgSysCommand, wnd::kScScreenSave, 0));
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_EQ(wnd::screenSaverCommandsLetThrough(), before + 1);
    EXPECT_EQ(messagesOf(wnd::kMsgSysCommand).size(), 1u);
}

// The key event is queued under the window's SDL id before the window is destroyed. Once the
// window is freed, neither lookup resolves that id, so the pump drops the event.
TEST_F(Pump, EventsOfAFreedWindowAreDropped) {
    const Uint32 id = idOf(window);
    pushKey(window, true, SDLK_c, SDL_SCANCODE_C);
    wnd::destroyWindow(window);
    // Cleared so that TearDown is not given the window that has already been destroyed.
    window = nullptr;
    EXPECT_EQ(wnd::windowFromId(id), nullptr);
    EXPECT_EQ(SDL_GetWindowFromID(id), nullptr);
    recorded().clear();
    EXPECT_TRUE(wnd::pumpMessages());
    EXPECT_TRUE(messagesOf(wnd::kMsgKeyDown).empty());
}

}  // namespace
