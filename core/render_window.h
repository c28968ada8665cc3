#pragma once
// The render window, its process-wide window procedure with one handler slot per kind
// of message, and the event records its lists carry. Main thread only.
#include <cstdint>
#include <string>

#include "core/event.h"
#include "core/graphics_settings.h"
#include "platform/os/cursor.h"
#include "platform/window/messages.h"
#include "platform/window/window_handle.h"

class RenderWindow;

// Event records; coordinates in client-area pixels, origin top-left.
// button: 0 left, 1 right, 2 middle.
struct OnMouseDownEvent {
    int x, y, button;
};
struct OnMouseUpEvent {
    int x, y, button;
};
struct OnMouseMoveEvent {
    int x, y, button;  // always -1
};
struct OnMouseWheelMovedEvent {
    int x, y, button;  // always -1
    float delta;       // signed, 120 a notch; forward (away from the user) is positive
};
struct OnKeyEvent {
    int code;  // Win32 virtual-key code
};
struct OnKeyCharEvent {
    int code;  // UTF-16 code unit of the character message
};
struct OnWindowResizeEvent {
    int width, height;
    RenderWindow* window;
};
struct OnWindowClosedEvent {
    RenderWindow* window;
};

// createRenderWindow flags.
enum : unsigned {
    kRenderWindowFullscreen = 1,
    kRenderWindowForceFramed = 2,
    kRenderWindowCentre = 4,
};

class RenderWindow {
public:
    // The window for the settings' size. A width or height too small for a usable window becomes
    // a default size (the desktop's in full screen), one larger than the display makes the
    // largest it does; either is written back with one WARNING line naming the file the settings
    // were read from.
    RenderWindow(const std::wstring& title, GraphicsSettings& settings);
    // Makes the window unreachable (the current-window pointer and the nine handler slots are
    // cleared when they belong to this window) and destroys the native window it created.
    virtual ~RenderWindow();

    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    bool pumpMessages();

    WindowHandle handle = nullptr;
    Event<OnMouseDownEvent> mouseDownEvent;
    Event<OnMouseWheelMovedEvent> mouseWheelEvent;
    Event<OnMouseUpEvent> mouseUpEvent;
    Event<OnMouseMoveEvent> mouseMoveEvent;
    Event<OnWindowResizeEvent> resizeEvent;
    Event<OnKeyCharEvent> keyCharEvent;
    Event<OnKeyEvent> keyDownEvent;
    Event<OnWindowClosedEvent> closedEvent;
    Event<OnKeyEvent> keyUpEvent;
    bool dropClicksWhenCursorHidden = true;
};

// Registers the window class (once), creates and shows the window.
// Null when the window cannot be created.
WindowHandle createRenderWindow(const std::wstring& title, int width, int height, unsigned flags);
// Dispatches every pending message; false when a quit message was among them.
bool pumpMessages();

// The window procedure of the class.
wnd::LResult renderWindowProc(WindowHandle window, unsigned msg, wnd::WParam wParam, wnd::LParam lParam);

// Where createRenderWindow puts a window of that size: its style and outer rectangle.
struct RenderWindowPlacement {
    std::uint32_t style = 0;
    int x = 0, y = 0;
    int outerWidth = 0, outerHeight = 0;
};
// Steps 2 to 5 of createRenderWindow as a pure function: virtualWidth / virtualHeight the virtual
// screen, desktopRight / desktopBottom the desktop window's edges.
RenderWindowPlacement planRenderWindow(int width, int height, unsigned flags, int virtualWidth, int virtualHeight,
                                       int desktopRight, int desktopBottom);

// Process-wide state.
std::wstring& windowClassName();  // "vqsW" at process start
RenderWindow* currentRenderWindow();

// The nine handler slots (null at start) and their setters.
using ResizeCallback = void (*)(int width, int height);
using CloseCallback = void (*)();
using KeyCallback = void (*)(int virtualKey);
using CharCallback = void (*)(int code);
using MouseMoveCallback = void (*)(int x, int y);
using MouseButtonCallback = void (*)(int x, int y, int button);
using MouseWheelCallback = void (*)(int x, int y, float delta);

void setResizeCallback(ResizeCallback callback);
void setMouseDownCallback(MouseButtonCallback callback);
void setMouseUpCallback(MouseButtonCallback callback);
void setMouseWheelCallback(MouseWheelCallback callback);
void setMouseMoveCallback(MouseMoveCallback callback);
void setCharCallback(CharCallback callback);
void setKeyDownCallback(KeyCallback callback);
void setKeyUpCallback(KeyCallback callback);
void setCloseCallback(CloseCallback callback);

// The cursor slot (null): when set, applied on every cursor-setting message.
void setWindowCursor(os::CursorHandle cursor);

// Test hook: true when every handler slot is empty.
bool renderWindowSlotsEmpty();
