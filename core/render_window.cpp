/*
 * The constructor settles the window size, creates the native window through createRenderWindow,
 * whose class sends every message to renderWindowProc, and then fills the nine process-wide
 * handler slots with the forwarding functions below. renderWindowProc turns each message into a
 * call of its slot, and each forwarding function triggers the matching event list on g_current.
 * The slots, the cursor slot and g_current are shared by every window, so events reach only the
 * most recently constructed one. Only that window's destructor empties the slots.
 */
#include "core/render_window.h"

#include <algorithm>

#include "core/setting_clamp.h"
#include "platform/os/cursor.h"
#include "platform/os/print.h"
#include "platform/window/display_modes.h"
#include "platform/window/native_window.h"

namespace {

// Set by each constructor before its window exists and cleared only by that same window's
// destructor, so a second RenderWindow takes over the first one's events.
RenderWindow* g_current = nullptr;

// A smaller client area has too few pixels to show the car in; a damaged settings file gives 0.
constexpr int kMinWindowWidth = 64, kMinWindowHeight = 64;

// The constructor fills these only after createRenderWindow returns, so messages sent during
// creation reach whatever an earlier window or setter left here, or nothing.
ResizeCallback g_resize = nullptr;
CloseCallback g_close = nullptr;
KeyCallback g_keyDown = nullptr;
KeyCallback g_keyUp = nullptr;
CharCallback g_char = nullptr;
MouseMoveCallback g_mouseMove = nullptr;
MouseButtonCallback g_mouseDown = nullptr;
MouseButtonCallback g_mouseUp = nullptr;
MouseWheelCallback g_wheel = nullptr;
// Not touched by clearSlots and not checked by renderWindowSlotsEmpty, so it outlives every
// window.
os::CursorHandle g_cursor = nullptr;

void clearSlots() {
    g_resize = nullptr;
    g_close = nullptr;
    g_keyDown = nullptr;
    g_keyUp = nullptr;
    g_char = nullptr;
    g_mouseMove = nullptr;
    g_mouseDown = nullptr;
    g_mouseUp = nullptr;
    g_wheel = nullptr;
}

// The handler functions the constructor puts into the slots: each fires the current window's list.
void onResize(int w, int h) {
    // Like every forwarding function below, does nothing while no window is current.
    if (g_current) g_current->resizeEvent.trigger(OnWindowResizeEvent{w, h, g_current});
}
void onClose() {
    if (g_current) g_current->closedEvent.trigger(OnWindowClosedEvent{g_current});
}
void onKeyDown(int vk) {
    if (g_current) g_current->keyDownEvent.trigger(OnKeyEvent{vk});
}
void onKeyUp(int vk) {
    if (g_current) g_current->keyUpEvent.trigger(OnKeyEvent{vk});
}
void onChar(int code) {
    if (g_current) g_current->keyCharEvent.trigger(OnKeyCharEvent{code});
}
void onMouseMove(int x, int y) {
    if (g_current) g_current->mouseMoveEvent.trigger(OnMouseMoveEvent{x, y, -1});
}
void onMouseDown(int x, int y, int button) {
    if (!g_current) return;
    // A click is dropped while the cursor is hidden or its state cannot be read. The matching
    // button-up is still delivered, so a listener can see an up without its down.
    if (g_current->dropClicksWhenCursorHidden) {
        bool showing = false;
        if (!os::getCursorInfo(showing) || !showing) return;
    }
    g_current->mouseDownEvent.trigger(OnMouseDownEvent{x, y, button});
}
void onMouseUp(int x, int y, int button) {
    if (g_current) g_current->mouseUpEvent.trigger(OnMouseUpEvent{x, y, button});
}
void onWheel(int x, int y, float delta) {
    if (g_current) g_current->mouseWheelEvent.trigger(OnMouseWheelMovedEvent{x, y, -1, delta});
}

// A damaged settings file reads as 0 x 0: the desktop in full screen, else the default size as
// far as the desktop has room for it.
void useDefaultWindowSize(GraphicsSettings& settings) {
    int desktopWidth = 0, desktopHeight = 0;
    wnd::desktopSize(desktopWidth, desktopHeight);
    // desktopSize may leave 0 x 0, and an unusable desktop keeps the default size unchanged.
    // Otherwise a windowed default wider than a 1366-pixel desktop becomes 1366 wide, and full
    // screen takes the desktop's exact size.
    const bool desktopUsable = desktopWidth >= kMinWindowWidth && desktopHeight >= kMinWindowHeight;
    const GraphicsSettings defaults;
    int width = defaults.width, height = defaults.height;
    if (desktopUsable && settings.fullscreen) {
        width = desktopWidth;
        height = desktopHeight;
    } else if (desktopUsable) {
        width = std::min(width, desktopWidth);
        height = std::min(height, desktopHeight);
    }
    // Printed before the overwrite so the line shows the size the file asked for.
    os::print("WARNING: %S asks for a %d x %d window, using %d x %d\n", settings.sourceFile.c_str(), settings.width,
              settings.height, width, height);
    settings.width = width;
    settings.height = height;
}

void useUsableWindowSize(GraphicsSettings& settings) {
    // Either side below 64 replaces both: 1024 x 10 becomes the whole default size. The clamps
    // then cap each side at what the display can make, each warning on its own.
    if (settings.width < kMinWindowWidth || settings.height < kMinWindowHeight) useDefaultWindowSize(settings);
    // A side past what the display makes would be cut without a word, and the device started for
    // the size asked would not match the window.
    settings.width = clampSetting(settings.sourceFile, L"VIDEO", L"WIDTH", settings.width, kMinWindowWidth,
                                  wnd::kMaxClientSide);
    settings.height = clampSetting(settings.sourceFile, L"VIDEO", L"HEIGHT", settings.height, kMinWindowHeight,
                                   wnd::kMaxClientSide);
}

// Left-button messages fall to the default, giving 0 left, 1 right and 2 middle as the event
// records number them.
int buttonOf(unsigned msg) {
    switch (msg) {
        case wnd::kMsgRButtonDown:
        case wnd::kMsgRButtonUp: return 1;
        case wnd::kMsgMButtonDown:
        case wnd::kMsgMButtonUp: return 2;
        default: return 0;
    }
}

}  // namespace

// A function-local static, so it exists before any other static code reads it. It is returned by
// reference so it can be changed, and createRenderWindow reads it for both registering and
// creating.
std::wstring& windowClassName() {
    static std::wstring name = L"vqsW";
    return name;
}

RenderWindow* currentRenderWindow() { return g_current; }

void setResizeCallback(ResizeCallback callback) { g_resize = callback; }
void setMouseDownCallback(MouseButtonCallback callback) { g_mouseDown = callback; }
void setMouseUpCallback(MouseButtonCallback callback) { g_mouseUp = callback; }
void setMouseWheelCallback(MouseWheelCallback callback) { g_wheel = callback; }
void setMouseMoveCallback(MouseMoveCallback callback) { g_mouseMove = callback; }
void setCharCallback(CharCallback callback) { g_char = callback; }
void setKeyDownCallback(KeyCallback callback) { g_keyDown = callback; }
void setKeyUpCallback(KeyCallback callback) { g_keyUp = callback; }
void setCloseCallback(CloseCallback callback) { g_close = callback; }
void setWindowCursor(os::CursorHandle cursor) { g_cursor = cursor; }

bool renderWindowSlotsEmpty() {
    return !g_resize && !g_close && !g_keyDown && !g_keyUp && !g_char && !g_mouseMove && !g_mouseDown &&
           !g_mouseUp && !g_wheel;
}

wnd::LResult renderWindowProc(WindowHandle window, unsigned msg, wnd::WParam wParam, wnd::LParam lParam) {
    using namespace wnd;
    // The size message packs the new client width and height into lParam's low and high words, and
    // mouse messages pack coordinates there.
    const auto position = static_cast<std::uintptr_t>(lParam);
    switch (msg) {
        case kMsgSize: {
            const unsigned w = loWord(position), h = hiWord(position);
            os::print("WM_SIZE %d %d\n", static_cast<int>(w), static_cast<int>(h));
            if (g_resize) g_resize(static_cast<int>(w), static_cast<int>(h));
            return 0;
        }
        case kMsgClose:
            if (g_close) g_close();
            return defWindowProc(window, msg, wParam, lParam);
        case kMsgSetCursor:
            if (g_cursor) os::setCursor(g_cursor);
            return defWindowProc(window, msg, wParam, lParam);
        case kMsgKeyDown:
            if (g_keyDown) g_keyDown(static_cast<int>(wParam));
            return 0;
        case kMsgKeyUp:
            if (g_keyUp) g_keyUp(static_cast<int>(wParam));
            return 0;
        case kMsgChar:
            if (g_char) g_char(static_cast<int>(wParam));
            return 0;
        case kMsgSysCommand: {
            // The system uses the low four bits of a system command itself, so they are masked off
            // before comparing. Swallowing screen-saver and monitor-power commands keeps the
            // display on while this window receives them.
            const unsigned command = static_cast<unsigned>(wParam) & 0xFFF0u;
            if (command == kScScreenSave || command == kScMonitorPower) return 0;
            return defWindowProc(window, msg, wParam, lParam);
        }
        case kMsgMouseMove:
            // Signed words, so positions left of or above the client area come out negative.
            if (g_mouseMove) g_mouseMove(signedLoWord(position), signedHiWord(position));
            return 0;
        case kMsgLButtonDown:
        case kMsgRButtonDown:
        case kMsgMButtonDown:
            if (g_mouseDown) g_mouseDown(signedLoWord(position), signedHiWord(position), buttonOf(msg));
            return 0;
        case kMsgLButtonUp:
        case kMsgRButtonUp:
        case kMsgMButtonUp:
            if (g_mouseUp) g_mouseUp(signedLoWord(position), signedHiWord(position), buttonOf(msg));
            return 0;
        case kMsgMouseWheel: {
            int x = signedLoWord(position), y = signedHiWord(position);
            // Wheel messages carry screen coordinates, unlike the other mouse messages, so
            // converting them keeps every event in client pixels. The delta is wParam's signed
            // high word.
            screenToClient(window, x, y);
            const float delta = static_cast<float>(signedHiWord(static_cast<std::uintptr_t>(wParam)));
            if (g_wheel) g_wheel(x, y, delta);
            return 0;
        }
        default:
            return defWindowProc(window, msg, wParam, lParam);
    }
}

// Full screen is always a borderless popup. Windowed, the frame is kept when forced or when the
// client size fits within the virtual screen less 8 across and 31 down. On 1920 x 1080, a 1280 x
// 720 window is framed, while 1920 x 1080 becomes a clipping popup. The unsigned casts send a
// negative size to the popup.
RenderWindowPlacement planRenderWindow(int width, int height, unsigned flags, int virtualWidth, int virtualHeight,
                                       int desktopRight, int desktopBottom) {
    RenderWindowPlacement p;
    const bool fullscreen = (flags & kRenderWindowFullscreen) != 0;
    if (fullscreen) {
        p.style = wnd::kWsPopup | wnd::kWsVisible;
    } else if ((flags & kRenderWindowForceFramed) ||
               (static_cast<unsigned>(width) < static_cast<unsigned>(virtualWidth - 8) &&
                static_cast<unsigned>(height) < static_cast<unsigned>(virtualHeight - 31))) {
        p.style = wnd::kWsOverlappedWindow | wnd::kWsVisible;
    } else {
        p.style = wnd::kWsPopup | wnd::kWsVisible | wnd::kWsClipSiblings | wnd::kWsClipChildren;
    }
    int left = 0, top = 0, right = width, bottom = height;
    // Grows the client rectangle to the outer one for the chosen style. Centring halves each term
    // separately: desktop 1920 and outer 1296 give x = 960 - 648 = 312.
    wnd::adjustWindowRect(p.style, left, top, right, bottom);
    p.outerWidth = right - left;
    p.outerHeight = bottom - top;
    p.x = 0;
    p.y = 0;
    if (!fullscreen && (flags & kRenderWindowCentre)) {
        p.x = desktopRight / 2 - p.outerWidth / 2;
        p.y = desktopBottom / 2 - p.outerHeight / 2;
    }
    return p;
}

// Created at (0, 0) and moved to the planned place only when centred in a window. In full screen
// it stays at the origin.
WindowHandle createRenderWindow(const std::wstring& title, int width, int height, unsigned flags) {
    const bool fullscreen = (flags & kRenderWindowFullscreen) != 0;
    // 1. The class; a second registration fails and is ignored.
    wnd::WindowClass windowClass;
    windowClass.name = windowClassName();
    windowClass.proc = renderWindowProc;
    windowClass.style = wnd::kCsVRedraw | wnd::kCsHRedraw | wnd::kCsOwnDc;
    windowClass.blackBackground = !fullscreen;
    wnd::registerClass(windowClass);

    // 2. The desktop and the virtual screen.
    int desktopRight = 0, desktopBottom = 0, virtualWidth = 0, virtualHeight = 0;
    wnd::desktopSize(desktopRight, desktopBottom);
    wnd::virtualScreenSize(virtualWidth, virtualHeight);

    // 3-5. Style, outer size, place.
    const RenderWindowPlacement place =
        planRenderWindow(width, height, flags, virtualWidth, virtualHeight, desktopRight, desktopBottom);
    wnd::WindowDesc desc;
    desc.title = title;
    desc.className = windowClassName();
    desc.style = place.style;
    desc.x = 0;
    desc.y = 0;
    desc.width = width;
    desc.height = height;
    WindowHandle window = wnd::createWindow(desc);
    // A failed creation returns before the display is held on, so only a real window makes that
    // request, which pumpMessages releases at quit.
    if (!window) return nullptr;
    if (!fullscreen && (flags & kRenderWindowCentre)) wnd::moveWindow(window, place.x, place.y);

    // 6. Keep the display on, bring the window to the front.
    wnd::setDisplayRequired(true);
    wnd::setForeground(window);
    return window;
}

bool pumpMessages() {
    const bool running = wnd::pumpMessages();
    // The quit message: the display may sleep again.
    if (!running) wnd::setDisplayRequired(false);
    return running;
}

RenderWindow::RenderWindow(const std::wstring& title, GraphicsSettings& settings) {
    // The size is fixed before creation, and the handle is written back even when it is null.
    // Centring is always asked for, and planRenderWindow ignores it in full screen.
    g_current = this;
    useUsableWindowSize(settings);
    const unsigned flags = settings.fullscreen ? (kRenderWindowFullscreen | kRenderWindowCentre) : kRenderWindowCentre;
    handle = createRenderWindow(title, settings.width, settings.height, flags);
    settings.windowHandle = handle;
    setResizeCallback(onResize);
    setCloseCallback(onClose);
    setKeyDownCallback(onKeyDown);
    setKeyUpCallback(onKeyUp);
    setCharCallback(onChar);
    setMouseMoveCallback(onMouseMove);
    setMouseDownCallback(onMouseDown);
    setMouseUpCallback(onMouseUp);
    setMouseWheelCallback(onWheel);
}

RenderWindow::~RenderWindow() {
    // Only the current window empties the slots. Destroying an older window leaves them forwarding
    // to the newer one.
    if (g_current == this) {
        g_current = nullptr;
        clearSlots();
    }
    // The native window is ours: it was created by this object's constructor.
    wnd::destroyWindow(handle);
    handle = nullptr;
}

// The scope operator reaches the free function that this member's name hides.
bool RenderWindow::pumpMessages() { return ::pumpMessages(); }
