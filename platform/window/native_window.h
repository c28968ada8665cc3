#pragma once
// The native window behind a WindowHandle: an SDL window that can carry an OpenGL 4.5 core context,
// with Win32-style behaviour on top: a window class and procedure, message records
// (platform/window/messages.h) dispatched by the pump, window styles and outer rectangles.
// With no display, SDL's offscreen video driver gives a real (headless) GL-capable window.
//
// Everything here runs on the main thread (SDL's video thread).
#include <cstdint>
#include <string>
#include <utility>

#include "platform/window/display_modes.h"
#include "platform/window/messages.h"
#include "platform/window/window_handle.h"

struct SDL_Window;

namespace wnd {

// Starts SDL's video (and events) once per process; false when no video driver starts.
bool initVideo();
// True when the program runs without a display (offscreen driver).
bool isHeadless();

// The window procedure: gets every message of its window; what it does not handle it passes to
// defWindowProc.
using WindowProc = LResult (*)(WindowHandle window, unsigned msg, WParam wParam, LParam lParam);

// RegisterClass. The class gives its windows their procedure; style bits and background are
// recorded (kCsDblClks is never honoured: double clicks come as two button-down messages).
struct WindowClass {
    std::wstring name;
    WindowProc proc = nullptr;
    std::uint32_t style = 0;
    bool blackBackground = true;
};
// False (and nothing changes) when a class of that name exists already.
bool registerClass(const WindowClass& windowClass);
bool isClassRegistered(const std::wstring& name);

// SDL refuses to create a window wider or taller than this; Win32 makes one and keeps it to
// the size it can track, so a size past it is brought down to it rather than failing.
constexpr int kMaxClientSide = 16384;

struct WindowDesc {
    WindowDesc() = default;
    // The first eight fields in their order, as callers have written them positionally.
    WindowDesc(std::wstring title_, int x_, int y_, int width_, int height_, bool fullscreen_ = false,
               bool framed_ = true, bool visible_ = true)
        : title(std::move(title_)), x(x_), y(y_), width(width_), height(height_), fullscreen(fullscreen_),
          framed(framed_), visible(visible_) {}

    std::wstring title;
    // Outer top-left corner in screen pixels (for a frameless window the client's corner).
    int x = 0, y = 0;
    // Client size in pixels; the window is made 1 .. kMaxClientSide wide and tall, the nearest to it.
    int width = 640, height = 480;
    // SDL's exclusive full screen at creation (the render window creates a popup and switches later).
    bool fullscreen = false;
    // Used when style is 0: framed gives kWsOverlappedWindow, else kWsPopup; visible adds kWsVisible.
    bool framed = true;
    bool visible = true;
    // The window's procedure: proc when set, else the registered class's, else none (every
    // message then goes to defWindowProc).
    std::wstring className;
    WindowProc proc = nullptr;
    // Win32 style bits (kWs*); 0: derived from framed and visible.
    std::uint32_t style = 0;
};

// Creates the window; sends kMsgCreate and then one kMsgSize with the client size to its
// procedure before returning (as CreateWindow does), keeps the display awake while any window
// lives. Null when video does not start or SDL refuses the window.
WindowHandle createWindow(const WindowDesc& desc);
// Frees the window and everything SDL holds for it; also for a window that was closed
// (isWindow false). Null is ignored. Messages still queued for it are dropped by the pump.
void destroyWindow(WindowHandle window);
// IsWindow: false once the window was closed by the default procedure (or destroyed), although
// the handle stays valid for the queries below (which then answer zeros) until destroyWindow.
bool isWindow(WindowHandle window);
SDL_Window* sdlWindow(WindowHandle window);
// The window for an SDL window id; null when it is not one of ours.
WindowHandle windowFromId(std::uint32_t sdlWindowId);
// The window with the keyboard focus (GetActiveWindow); null when none of ours has it.
WindowHandle activeWindow();

// Client size in pixels.
void getClientSize(WindowHandle window, int& width, int& height);
std::uint32_t getStyle(WindowHandle window);
// Outer rectangle in screen pixels: the client rectangle grown by the frame of the style.
void getWindowRect(WindowHandle window, int& x, int& y, int& width, int& height);
// AdjustWindowRect without a menu: grows a client rectangle to the outer rectangle of the style.
// Framed styles (caption or thick frame) add 8 pixels left, right and below and 31 above; popups
// add nothing. Our own fixed metrics, so that the results do not depend on the window manager.
void adjustWindowRect(std::uint32_t style, int& left, int& top, int& right, int& bottom);

// MoveWindow / SetWindowPos in outer coordinates. Moving keeps the size; a size change sends
// kMsgSize at once (as the platform does).
void moveWindow(WindowHandle window, int x, int y);
void setWindowPos(WindowHandle window, int x, int y, int outerWidth, int outerHeight);
// Changes the client size (the swap chain's ResizeTarget); sends kMsgSize when it changed.
void setClientSize(WindowHandle window, int width, int height);
// Centres the outer rectangle on the desktop (desktopSize), without resizing.
void centreWindow(WindowHandle window);
// Full-screen switching. With a mode, the display is switched to it; without one the window
// covers the desktop at its current mode. Leaving restores the windowed size and place.
bool setFullscreen(WindowHandle window, bool on, const DisplayMode* mode = nullptr);
bool isFullscreen(WindowHandle window);
// SetForegroundWindow.
void setForeground(WindowHandle window);
void setTitle(WindowHandle window, const std::wstring& title);

// Screen <-> client coordinates of the window (ClientToScreen / ScreenToClient).
void clientToScreen(WindowHandle window, int& x, int& y);
void screenToClient(WindowHandle window, int& x, int& y);

// The procedure's defaults: kMsgClose destroys the window (isWindow false, hidden, kMsgDestroy
// sent; the handle itself stays until destroyWindow); kMsgSysCommand: kScClose sends kMsgClose,
// kScScreenSave and kScMonitorPower are let through (counted: screenSaverCommandsLetThrough),
// kScMinimize / kScMaximize / kScRestore act on the window; kMsgSysKeyDown of F4 with Alt sends
// kScClose; kMsgSetCursor in the client area sets the arrow cursor; everything else returns 0.
LResult defWindowProc(WindowHandle window, unsigned msg, WParam wParam, LParam lParam);
// SendMessage: calls the window's procedure now (defWindowProc when it has none). 0 for a null
// or destroyed window.
LResult sendMessage(WindowHandle window, unsigned msg, WParam wParam, LParam lParam);
// PostMessage: queues the message for the pump. A null window posts to the thread: the pump
// gives such messages (and SDL events that name no window) to the focus window, else the newest
// shown window, else the newest live one.
bool postMessage(WindowHandle window, unsigned msg, WParam wParam, LParam lParam);
// PostQuitMessage: queues the quit message (the same as SDL's quit event).
void postQuitMessage(int exitCode);
// The exit code of the last quit message the pump took (0 for SDL's own quit event).
int lastQuitCode();

// Takes every message now queued (SDL events and posted messages) without waiting, turns each
// into message records (key messages also give their character messages) and dispatches them to
// their window's procedure; keeps going until the queue is empty, also after a quit message.
// Feeds the asynchronous key state (platform/os/key_state.h) and the cursor position.
// False when a quit message (SDL's quit event or postQuitMessage) was among them. Closing a
// window never posts one: SDL's quit-on-last-window-close is switched off.
bool pumpMessages();

// Keeps the display awake (SDL's screen saver off) while set. Windows set it when they are
// created and clear it when the last one goes.
void setDisplayRequired(bool required);
bool displayRequired();

// Test hooks.
// Screen-saver and monitor-power commands that reached defWindowProc (a desktop would start
// the screen saver or power the monitor down then).
int screenSaverCommandsLetThrough();
// The SDL event type of posted messages.
std::uint32_t postedMessageEventType();

}  // namespace wnd
