// Styles, outer rectangles, moving and centring, full screen.
#include <gtest/gtest.h>

#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"
#include "window_test_support.h"

namespace {

TEST(Geometry, AdjustWindowRectGrowsFramedStylesOnly) {
    int l = 0, t = 0, r = 800, b = 600;
    // For the framed style the rectangle grows by 8 pixels on the left, right and bottom and by 31
    // on top.
    wnd::adjustWindowRect(wnd::kWsOverlappedWindow, l, t, r, b);
    EXPECT_EQ(l, -8);
    EXPECT_EQ(t, -31);
    EXPECT_EQ(r, 808);
    EXPECT_EQ(b, 608);
    l = 0, t = 0, r = 800, b = 600;
    // A popup has no frame, so the rectangle is unchanged.
    wnd::adjustWindowRect(wnd::kWsPopup | wnd::kWsVisible | wnd::kWsClipSiblings | wnd::kWsClipChildren, l, t, r, b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(r, 800);
    EXPECT_EQ(b, 600);
}

TEST(Geometry, FramedWindowRectMoveAndCentre) {
    ASSERT_TRUE(wnd::initVideo());
    wnd::WindowDesc desc;
    desc.style = wnd::kWsOverlappedWindow | wnd::kWsVisible;
    desc.width = 400;
    desc.height = 300;
    WindowHandle w = wnd::createWindow(desc);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(wnd::getStyle(w), desc.style);
    int x, y, ow, oh;
    wnd::getWindowRect(w, x, y, ow, oh);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The outer size adds the frame: 400 + 8 + 8 = 416 and 300 + 31 + 8 = 339.
    EXPECT_EQ(ow, 416);
    EXPECT_EQ(oh, 339);
    int cw, ch;
    wnd::getClientSize(w, cw, ch);
    EXPECT_EQ(cw, 400);
    EXPECT_EQ(ch, 300);

    wnd::moveWindow(w, 30, 40);
    wnd::getWindowRect(w, x, y, ow, oh);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(ow, 416);
    int px = 0, py = 0;
    wnd::clientToScreen(w, px, py);
    // The client origin sits inside the frame: 30 + 8 = 38 and 40 + 31 = 71.
    EXPECT_EQ(px, 38);
    EXPECT_EQ(py, 71);

    wnd::injectDesktopSize(1000, 800);
    wnd::centreWindow(w);
    wnd::getWindowRect(w, x, y, ow, oh);
    // Centring uses the outer size on the injected 1000x800 desktop: x = 500 - 416/2 and y = 400 -
    // 339/2, with 339/2 rounded down to 169.
    EXPECT_EQ(x, 500 - 208);
    EXPECT_EQ(y, 400 - 169);
    wnd::clearInjections();

    // setWindowPos takes outer sizes, so 616x439 leaves a 600x400 client area after the frame.
    wnd::setWindowPos(w, 0, 0, 616, 439);
    wnd::getClientSize(w, cw, ch);
    EXPECT_EQ(cw, 600);
    EXPECT_EQ(ch, 400);
    wnd::destroyWindow(w);
}

// A size past what SDL makes is brought down to the largest window it does, as Win32 keeps an
// oversize window to what it can track, instead of leaving the caller without a window.
TEST(Geometry, AnOversizeWindowIsMadeAtTheLargestSize) {
    ASSERT_TRUE(wnd::initVideo());
    wnd::WindowDesc desc;
    desc.visible = false;
    desc.width = 100000;
    desc.height = 32;
    WindowHandle w = wnd::createWindow(desc);
    ASSERT_NE(w, nullptr);
    int cw, ch;
    wnd::getClientSize(w, cw, ch);
    EXPECT_EQ(cw, 16384);
    EXPECT_EQ(ch, 32);
    // The same limit of 16384 holds when resizing and on either axis.
    wnd::setClientSize(w, 48, 100000);
    wnd::getClientSize(w, cw, ch);
    EXPECT_EQ(cw, 48);
    EXPECT_EQ(ch, 16384);
    wnd::destroyWindow(w);
}

TEST(Geometry, FullScreenOnAndOff) {
    ASSERT_TRUE(wnd::initVideo());
    wnd::WindowDesc desc;
    desc.framed = false;
    desc.width = 320;
    desc.height = 240;
    WindowHandle w = wnd::createWindow(desc);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(wnd::isFullscreen(w));
    EXPECT_TRUE(wnd::setFullscreen(w, true));
    EXPECT_TRUE(wnd::isFullscreen(w));
    EXPECT_TRUE(wnd::setFullscreen(w, false));
    EXPECT_FALSE(wnd::isFullscreen(w));
    int cw, ch;
    wnd::getClientSize(w, cw, ch);
    // Leaving full screen brings back the 320x240 client size.
    EXPECT_EQ(cw, 320);
    EXPECT_EQ(ch, 240);
    wnd::destroyWindow(w);
}

TEST(Geometry, ClosedWindowAnswersZerosUntilFreed) {
    ASSERT_TRUE(wnd::initVideo());
    wnd::WindowDesc desc;
    WindowHandle w = wnd::createWindow(desc);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(wnd::isWindow(w));
    // A close system command ends the window: isWindow turns false, but the handle must still be
    // passed to destroyWindow.
    wnd::sendMessage(w, wnd::kMsgSysCommand, wnd::kScClose, 0);
    EXPECT_FALSE(wnd::isWindow(w));
    int cw = -1, ch = -1;
    wnd::getClientSize(w, cw, ch);
    EXPECT_EQ(cw, 0);
    EXPECT_EQ(ch, 0);
    // The closed window reports a zero client size, messages sent to it return 0, and
    // displayRequired reports false.
    EXPECT_EQ(wnd::sendMessage(w, wnd::kMsgUser, 0, 0), 0);
    EXPECT_FALSE(wnd::displayRequired());
    wnd::destroyWindow(w);
}

TEST(Geometry, ClassGivesItsProcedureAndRegistersOnce) {
    ASSERT_TRUE(wnd::initVideo());
    wnd::WindowClass c;
    c.name = L"geometryTestClass";
    c.proc = wtest::recordingProc;
    EXPECT_TRUE(wnd::registerClass(c));
    // Registering the same class name a second time fails.
    EXPECT_FALSE(wnd::registerClass(c));
    EXPECT_TRUE(wnd::isClassRegistered(L"geometryTestClass"));
    wtest::recorded().clear();
    wnd::WindowDesc desc;
    desc.className = L"geometryTestClass";
    WindowHandle w = wnd::createWindow(desc);
    ASSERT_NE(w, nullptr);
    // Creating a window of the class sends a size message to the class procedure.
    EXPECT_FALSE(wtest::messagesOf(wnd::kMsgSize).empty());
    wnd::destroyWindow(w);
}

}  // namespace
