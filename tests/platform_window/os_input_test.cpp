// platform/os: asynchronous key state, cursor, message box.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/os/message_box.h"

namespace {

// Injected state sets only the held bit 0x8000 and no tap bit, so repeated reads keep returning
// the same value. As a short that bit makes the value negative, so a sign test also sees the key
// as held.
TEST(KeyState, InjectedKeysReadHeld) {
    os::resetKeyStates();
    EXPECT_EQ(os::getAsyncKeyState(0x0D), 0);
    os::injectKeyState(0x0D, true);
    EXPECT_EQ(os::getAsyncKeyState(0x0D), static_cast<short>(0x8000));
    EXPECT_EQ(os::getAsyncKeyState(0x0D), static_cast<short>(0x8000));
    EXPECT_LT(os::getAsyncKeyState(0x0D), 0);
    os::injectKeyState(0x0D, false);
    EXPECT_EQ(os::getAsyncKeyState(0x0D), 0);
    // Codes outside 0..255 on either side, such as -1 and 256, read as zero instead of failing.
    EXPECT_EQ(os::getAsyncKeyState(-1), 0);
    EXPECT_EQ(os::getAsyncKeyState(256), 0);
}

// The generic code stays held while either sided key is down. Releasing right control while left
// is still held keeps 0x11 at 0x8000, and only the last release clears it.
TEST(KeyState, SidedModifiersDriveTheGenericCode) {
    os::resetKeyStates();
    os::injectKeyState(0xA3, true);  // right control
    EXPECT_EQ(os::getAsyncKeyState(0x11), static_cast<short>(0x8000));
    os::injectKeyState(0xA2, true);
    os::injectKeyState(0xA3, false);
    EXPECT_EQ(os::getAsyncKeyState(0x11), static_cast<short>(0x8000));
    os::injectKeyState(0xA2, false);
    EXPECT_EQ(os::getAsyncKeyState(0x11), 0);
}

// A fed press sets held plus tap, 0x8001, and the first read consumes the tap so the next read
// returns 0x8000. A second press while the key is already held adds no new tap.
TEST(KeyState, EventsSetTheTapBitOnceAndResetClearsAll) {
    os::resetKeyStates();
    os::feedKeyEvent('Q', true);
    EXPECT_EQ(os::getAsyncKeyState('Q'), static_cast<short>(0x8001));
    EXPECT_EQ(os::getAsyncKeyState('Q'), static_cast<short>(0x8000));
    os::feedKeyEvent('Q', true);  // auto-repeat: no new tap
    EXPECT_EQ(os::getAsyncKeyState('Q'), static_cast<short>(0x8000));
    os::feedKeyEvent('Q', false);
    EXPECT_EQ(os::getAsyncKeyState('Q'), 0);
    // 0x70 is pressed and never released, so the zero read afterwards can only come from
    // resetKeyStates clearing the held state.
    os::feedKeyEvent(0x70, true);
    os::resetKeyStates();
    EXPECT_EQ(os::getAsyncKeyState(0x70), 0);
}

// The cursor keeps a show counter that starts at 0: each hide subtracts one, each show adds one,
// and the cursor is visible only while the counter is at least 0. For example 0 → -1 → -2 → -1
// stays hidden, and only the step back to 0 shows it again.
TEST(Cursor, ShowCounterLikeWin32) {
    os::resetCursorState();
    bool showing = false;
    ASSERT_TRUE(os::getCursorInfo(showing));
    EXPECT_TRUE(showing);
    EXPECT_EQ(os::showCursor(false), -1);
    ASSERT_TRUE(os::getCursorInfo(showing));
    EXPECT_FALSE(showing);
    EXPECT_EQ(os::showCursor(false), -2);
    EXPECT_EQ(os::showCursor(true), -1);
    ASSERT_TRUE(os::getCursorInfo(showing));
    EXPECT_FALSE(showing);
    EXPECT_EQ(os::showCursor(true), 0);
    ASSERT_TRUE(os::getCursorInfo(showing));
    EXPECT_TRUE(showing);
    EXPECT_EQ(os::showCursor(true), 1);
    // Once a failure is injected getCursorInfo reports false; resetCursorState clears both that
    // flag and the counter.
    os::injectCursorInfoFailure(true);
    EXPECT_FALSE(os::getCursorInfo(showing));
    os::resetCursorState();
    EXPECT_TRUE(os::getCursorInfo(showing));
    EXPECT_TRUE(showing);
}

TEST(Cursor, PositionWithoutAScreenWideMouse) {
    os::resetCursorState();
    ASSERT_TRUE(os::setCursorPos(123, 45));
    int x = 0, y = 0;
    ASSERT_TRUE(os::getCursorPos(x, y));
    // The exact position is checked only when DISPLAY is unset. With a display, the read may come
    // from a real pointer instead of the stored values.
    if (!std::getenv("DISPLAY")) {
        EXPECT_EQ(x, 123);
        EXPECT_EQ(y, 45);
    }
}

TEST(MessageBox, PrintsAndReturnsWithoutDialogs) {
    // With SHOWROOM_NO_DIALOGS set, dialogsInteractive is false and each messageBox call writes
    // one "MESSAGE BOX [title]: text" line to stderr. Both the wide-string and the std::string
    // overloads are exercised, and the UTF-8 title bytes come through unchanged.
    setenv("SHOWROOM_NO_DIALOGS", "1", 1);
    EXPECT_FALSE(os::dialogsInteractive());
    testing::internal::CaptureStderr();
    os::messageBox(L"Error", L"CreateCustomFontCollection");
    os::messageBox(std::string("T\xC3\xA9"), std::string("x"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "MESSAGE BOX [Error]: CreateCustomFontCollection\nMESSAGE BOX [T\xC3\xA9]: x\n");
}

TEST(MessageBox, NoDisplayMeansNoDialog) {
    unsetenv("SHOWROOM_NO_DIALOGS");
    const char* display = std::getenv("DISPLAY");
    // These copies let the test restore both display variables afterwards; an empty copy means the
    // variable was unset, so it stays unset.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedWayland = wayland ? wayland : "";
    unsetenv("WAYLAND_DISPLAY");
    // With neither display variable set, dialogs are off even though SHOWROOM_NO_DIALOGS is unset.
    EXPECT_FALSE(os::dialogsInteractive());
    testing::internal::CaptureStderr();
    os::messageBox(L"A", L"B");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MESSAGE BOX [A]: B\n");
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    // Puts the no-dialog setting back so later tests in this process do not try to open a real
    // box.
    setenv("SHOWROOM_NO_DIALOGS", "1", 1);
}

// Even where a dialog could be shown (a display, dialogs allowed), a run that turned them off
// only prints: the box would wait for a click that never comes.
TEST(MessageBox, DisabledDialogsOnlyPrint) {
    unsetenv("SHOWROOM_NO_DIALOGS");
    // A display name and no SDL_VIDEODRIVER override make dialogsInteractive report true, so the
    // false after disableDialogs comes from that call alone.
    setenv("DISPLAY", ":999", 1);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_TRUE(os::dialogsInteractive());
    os::disableDialogs();
    EXPECT_FALSE(os::dialogsInteractive());
    testing::internal::CaptureStderr();
    os::messageBox(L"Error", L"no one is there");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "MESSAGE BOX [Error]: no one is there\n");
}

}  // namespace
