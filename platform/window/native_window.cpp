/*
 * Win32-style windows built on SDL. NativeWindow records sit in one process-wide list, and every
 * handle is checked against it before it is dereferenced; live() also requires the window to be
 * neither destroyed nor missing its SDL window. createWindow finds the procedure from the
 * description or a registered class, turns the style bits into SDL flags and frame offsets, then
 * sends a create message and a forced size message. Every message goes through sendMessage to the
 * window's procedure or to defWindowProc. A close marks the window destroyed and hides it, but
 * only destroyWindow frees it, and whether the screen saver may run follows the count of windows
 * not yet destroyed.
 */
#include "platform/window/native_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/os/cursor.h"
#include "platform/os/utf8.h"
#include "platform/window/window_internal.h"

namespace wnd {
namespace {

// A display counts only when DISPLAY or WAYLAND_DISPLAY is set and non-empty.
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Class registry keyed by name.
std::map<std::wstring, WindowClass>& classes() {
    static std::map<std::wstring, WindowClass> registered;
    return registered;
}

// Counts the screen-saver and monitor-power system commands that reached defWindowProc;
// screenSaverCommandsLetThrough() reports it.
int g_screenSaverCommands = 0;
bool g_displayRequired = false;

// Our own frame metrics for framed styles (see adjustWindowRect).
constexpr int kFrameSide = 8, kFrameTop = 31, kFrameBottom = 8;

// Framed needs a caption or thick frame and no popup bit: kWsOverlappedWindow is framed, kWsPopup
// | kWsCaption is not.
bool framedStyle(std::uint32_t style) { return (style & (kWsCaption | kWsThickFrame)) != 0 && !(style & kWsPopup); }

void frame(std::uint32_t style, int& left, int& top, int& right, int& bottom) {
    if (framedStyle(style)) {
        left = right = kFrameSide;
        top = kFrameTop;
        bottom = kFrameBottom;
    } else {
        left = top = right = bottom = 0;
    }
}

// Requests of zero or less give 1, and large ones stop at kMaxClientSide.
int clientSide(int requested) { return std::clamp(requested, 1, kMaxClientSide); }

bool live(WindowHandle w) { return detail::isOurs(w) && !w->destroyed && w->sdl; }

// Closed windows stay in the list but are marked destroyed, so they no longer keep the display
// required; hidden windows that are not destroyed still do.
void liveWindowsChanged() {
    bool any = false;
    for (NativeWindow* w : detail::windows()) any = any || !w->destroyed;
    setDisplayRequired(any);
}

// The client origin in screen pixels.
void clientOrigin(WindowHandle w, int& x, int& y) {
    // Non-live windows report origin 0, 0, so clientToScreen and screenToClient leave their
    // coordinates unchanged.
    x = y = 0;
    if (live(w)) SDL_GetWindowPosition(w->sdl, &x, &y);
}

// Reports a size set by code. sendSize drops an unchanged size, and minimized windows get no
// message.
void sizeChangedNow(WindowHandle w) {
    if (!live(w)) return;
    int cw = 0, ch = 0;
    SDL_GetWindowSize(w->sdl, &cw, &ch);
    if (!w->minimized) detail::sendSize(w, kSizeRestored, cw, ch, false);
}

}  // namespace

namespace detail {

std::vector<NativeWindow*>& windows() {
    static std::vector<NativeWindow*> all;
    return all;
}

// Pointers that destroyWindow deleted are no longer in the list, so a stale handle is rejected by
// comparison alone, without being dereferenced.
bool isOurs(WindowHandle window) {
    if (!window) return false;
    const auto& all = windows();
    return std::find(all.begin(), all.end(), window) != all.end();
}

// Unless forced, a size equal to the last one sent is dropped: a second 800 x 600 produces no
// message. createWindow forces the first one.
void sendSize(WindowHandle window, unsigned kind, int width, int height, bool force) {
    if (!isOurs(window) || window->destroyed) return;
    if (!force && window->sizeSent && window->lastWidth == width && window->lastHeight == height) return;
    window->sizeSent = true;
    window->lastWidth = width;
    window->lastHeight = height;
    sendMessage(window, kMsgSize, kind, makeLParam(width, height));
}

// Order of choice: the window with keyboard focus, then the newest shown window, then the newest
// window not destroyed, else null.
WindowHandle defaultTarget() {
    if (WindowHandle focus = activeWindow()) return focus;
    // The newest shown window (a hidden helper window, such as the device's probe, is not the
    // one the user types into), else the newest live one.
    const auto& all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!(*it)->destroyed && (*it)->sdl && (SDL_GetWindowFlags((*it)->sdl) & SDL_WINDOW_SHOWN)) return *it;
    }
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!(*it)->destroyed) return *it;
    }
    return nullptr;
}

}  // namespace detail

// The static initializer runs once, so its result, including a failure, holds for the whole run.
// The offscreen driver is forced only when no display exists and SDL_VIDEODRIVER was not set.
bool initVideo() {
    static const bool ok = [] {
        if (!hasDisplay() && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // We decide when the screen saver may run (setDisplayRequired), and closing the last
        // window must not post a quit message.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // A click that activates the window is a click (Win32 delivers it).
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // The GL attributes below are set right after video starts, before any window is created.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        // Every target is a framebuffer object; the default framebuffer only receives the final blit.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        // Load the GL library once for the whole run: otherwise SDL unloads it (and the driver)
        // whenever the last GL window goes and loads it again for the next one.
        SDL_GL_LoadLibrary(nullptr);
        // Text input gives the character messages of printable keys.
        SDL_StartTextInput();
        return true;
    }();
    return ok;
}

// True whether offscreen was forced above or chosen through the environment.
bool isHeadless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "offscreen") == 0;
}

// A duplicate name returns false and keeps the first registration.
bool registerClass(const WindowClass& windowClass) {
    auto& all = classes();
    if (all.count(windowClass.name)) return false;
    all.emplace(windowClass.name, windowClass);
    return true;
}

bool isClassRegistered(const std::wstring& name) { return classes().count(name) != 0; }

WindowHandle createWindow(const WindowDesc& desc) {
    if (!initVideo()) return nullptr;
    WindowProc proc = desc.proc;
    // An explicit procedure wins over the class's. An unknown class leaves the procedure null, so
    // defWindowProc handles that window's messages.
    if (!proc && !desc.className.empty()) {
        auto it = classes().find(desc.className);
        if (it != classes().end()) proc = it->second.proc;
    }
    std::uint32_t style = desc.style;
    // Style 0 is built from the flags: a framed, visible request gives kWsOverlappedWindow |
    // kWsVisible.
    if (style == 0) style = (desc.framed ? kWsOverlappedWindow : kWsPopup) | (desc.visible ? kWsVisible : 0u);
    const bool visible = (style & kWsVisible) != 0;
    const bool framed = framedStyle(style);

    Uint32 flags = SDL_WINDOW_OPENGL;
    flags |= visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    if (!framed) flags |= SDL_WINDOW_BORDERLESS;
    // Only a thick frame makes the SDL window resizable.
    if (framed && (style & kWsThickFrame)) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    int left, top, right, bottom;
    frame(style, left, top, right, bottom);
    // desc.x and desc.y are the outer position, so the frame's left and top are added to place the
    // client area; width and height are client sizes.
    SDL_Window* sdl = SDL_CreateWindow(os::toUtf8(desc.title).c_str(), desc.x + left, desc.y + top,
                                       clientSide(desc.width), clientSide(desc.height), flags);
    if (!sdl) return nullptr;
    auto* window = new NativeWindow;
    window->sdl = sdl;
    window->id = SDL_GetWindowID(sdl);
    window->proc = proc;
    window->style = style;
    window->fullscreen = desc.fullscreen;
    // The window joins the list before kMsgCreate, because sendMessage drops messages to windows
    // that are not live.
    detail::windows().push_back(window);
    liveWindowsChanged();

    sendMessage(window, kMsgCreate, 0, 0);
    int cw = 0, ch = 0;
    SDL_GetWindowSize(sdl, &cw, &ch);
    // The size message carries the size SDL actually gave, which can differ from the one
    // requested.
    detail::sendSize(window, kSizeRestored, cw, ch, true);
    return window;
}

// The procedure gets kMsgDestroy directly, since live() is false once destroyed is set, and it
// gets it only once: a window already closed through defWindowProc is not told again. The window
// leaves the list before it is deleted, so the handle fails isOurs afterwards.
void destroyWindow(WindowHandle window) {
    if (!detail::isOurs(window)) return;
    if (!window->destroyed) {
        window->destroyed = true;
        if (window->proc) window->proc(window, kMsgDestroy, 0, 0);
    }
    auto& all = detail::windows();
    all.erase(std::find(all.begin(), all.end(), window));
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    delete window;
    liveWindowsChanged();
}

bool isWindow(WindowHandle window) { return live(window); }

SDL_Window* sdlWindow(WindowHandle window) { return detail::isOurs(window) ? window->sdl : nullptr; }

// Returns destroyed windows too; activeWindow filters them with live().
WindowHandle windowFromId(std::uint32_t sdlWindowId) {
    if (sdlWindowId == 0) return nullptr;
    for (NativeWindow* w : detail::windows()) {
        if (w->id == sdlWindowId) return w;
    }
    return nullptr;
}

WindowHandle activeWindow() {
    // Keeps SDL keyboard-focus queries away until video has started.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    if (!focus) return nullptr;
    WindowHandle w = windowFromId(SDL_GetWindowID(focus));
    return live(w) ? w : nullptr;
}

void getClientSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    if (live(window)) SDL_GetWindowSize(window->sdl, &width, &height);
}

std::uint32_t getStyle(WindowHandle window) { return detail::isOurs(window) ? window->style : 0u; }

// Turns a client rectangle into an outer one: a framed (0, 0, 800, 600) becomes (-8, -31, 808,
// 608).
void adjustWindowRect(std::uint32_t style, int& l, int& t, int& r, int& b) {
    int left, top, right, bottom;
    frame(style, left, top, right, bottom);
    l -= left;
    t -= top;
    r += right;
    b += bottom;
}

// The outer rectangle is derived from the client position and size plus the frame.
void getWindowRect(WindowHandle window, int& x, int& y, int& width, int& height) {
    x = y = width = height = 0;
    if (!live(window)) return;
    int cx, cy, cw, ch;
    SDL_GetWindowPosition(window->sdl, &cx, &cy);
    SDL_GetWindowSize(window->sdl, &cw, &ch);
    int left, top, right, bottom;
    frame(window->style, left, top, right, bottom);
    x = cx - left;
    y = cy - top;
    width = cw + left + right;
    height = ch + top + bottom;
}

void moveWindow(WindowHandle window, int x, int y) {
    if (!live(window)) return;
    int left, top, right, bottom;
    frame(window->style, left, top, right, bottom);
    SDL_SetWindowPosition(window->sdl, x + left, y + top);
}

// The client size is the outer size minus the frame: 816 x 639 framed becomes 800 x 600. The size
// is set before the position.
void setWindowPos(WindowHandle window, int x, int y, int outerWidth, int outerHeight) {
    if (!live(window)) return;
    int left, top, right, bottom;
    frame(window->style, left, top, right, bottom);
    SDL_SetWindowSize(window->sdl, clientSide(outerWidth - left - right), clientSide(outerHeight - top - bottom));
    SDL_SetWindowPosition(window->sdl, x + left, y + top);
    sizeChangedNow(window);
}

void setClientSize(WindowHandle window, int width, int height) {
    if (!live(window)) return;
    SDL_SetWindowSize(window->sdl, clientSide(width), clientSide(height));
    sizeChangedNow(window);
}

// Centres the outer rectangle on the desktop: a 1920 x 1080 desktop and an 816 x 639 window give
// 552, 221.
void centreWindow(WindowHandle window) {
    if (!live(window)) return;
    int dw, dh, x, y, w, h;
    desktopSize(dw, dh);
    getWindowRect(window, x, y, w, h);
    moveWindow(window, dw / 2 - w / 2, dh / 2 - h / 2);
}

// Entering saves the windowed size and position. With a mode, SDL's closest display mode gives
// exclusive fullscreen; otherwise, or when nothing matches, desktop fullscreen is used. The
// refresh rate is divided as integers, so 60000/1001 asks for 59. On failure the fullscreen flag
// is left unchanged.
bool setFullscreen(WindowHandle window, bool on, const DisplayMode* mode) {
    if (!live(window)) return false;
    if (on == window->fullscreen) return true;
    if (on) {
        SDL_GetWindowSize(window->sdl, &window->windowedWidth, &window->windowedHeight);
        SDL_GetWindowPosition(window->sdl, &window->windowedX, &window->windowedY);
        Uint32 flag = SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (mode) {
            SDL_DisplayMode want{};
            want.w = mode->width;
            want.h = mode->height;
            want.refresh_rate = mode->refreshDenominator
                                    ? static_cast<int>(mode->refreshNumerator / mode->refreshDenominator)
                                    : 0;
            SDL_DisplayMode closest{};
            if (SDL_GetClosestDisplayMode(0, &want, &closest)) {
                SDL_SetWindowDisplayMode(window->sdl, &closest);
                flag = SDL_WINDOW_FULLSCREEN;
            }
        }
        if (SDL_SetWindowFullscreen(window->sdl, flag) != 0) return false;
    } else {
        if (SDL_SetWindowFullscreen(window->sdl, 0) != 0) return false;
        // The saved geometry is restored only if one was recorded.
        if (window->windowedWidth > 0 && window->windowedHeight > 0) {
            SDL_SetWindowSize(window->sdl, window->windowedWidth, window->windowedHeight);
            SDL_SetWindowPosition(window->sdl, window->windowedX, window->windowedY);
        }
    }
    window->fullscreen = on;
    sizeChangedNow(window);
    return true;
}

bool isFullscreen(WindowHandle window) { return live(window) && window->fullscreen; }

void setForeground(WindowHandle window) {
    if (live(window)) SDL_RaiseWindow(window->sdl);
}

void setTitle(WindowHandle window, const std::wstring& title) {
    if (live(window)) SDL_SetWindowTitle(window->sdl, os::toUtf8(title).c_str());
}

void clientToScreen(WindowHandle window, int& x, int& y) {
    int ox, oy;
    clientOrigin(window, ox, oy);
    x += ox;
    y += oy;
}

void screenToClient(WindowHandle window, int& x, int& y) {
    int ox, oy;
    clientOrigin(window, ox, oy);
    x -= ox;
    y -= oy;
}

LResult defWindowProc(WindowHandle window, unsigned msg, WParam wParam, LParam lParam) {
    switch (msg) {
        // Closing hides the window and marks it destroyed instead of freeing it; the handle stays
        // in the list until destroyWindow.
        case kMsgClose:
            if (live(window)) {
                window->destroyed = true;
                SDL_HideWindow(window->sdl);
                if (window->proc) window->proc(window, kMsgDestroy, 0, 0);
                liveWindowsChanged();
            }
            return 0;
        case kMsgSysCommand:
            // The low 4 bits belong to the system and are masked off before comparing.
            switch (static_cast<unsigned>(wParam) & 0xFFF0u) {
                case kScClose: sendMessage(window, kMsgClose, 0, 0); break;
                case kScScreenSave:
                // These commands are only counted; nothing else happens.
                case kScMonitorPower: ++g_screenSaverCommands; break;
                case kScMinimize: if (live(window)) SDL_MinimizeWindow(window->sdl); break;
                case kScMaximize: if (live(window)) SDL_MaximizeWindow(window->sdl); break;
                case kScRestore: if (live(window)) SDL_RestoreWindow(window->sdl); break;
                default: break;
            }
            return 0;
        case kMsgSysKeyDown:
            // Alt+F4 (bit 29 of the key data: Alt was held).
            if (wParam == static_cast<WParam>(kVkF1 + 3) && ((static_cast<std::uint32_t>(lParam) >> 29) & 1u)) {
                sendMessage(window, kMsgSysCommand, kScClose, 0);
            }
            return 0;
        case kMsgSetCursor:
            // Only the client-area hit test sets the arrow cursor; returning 1 tells the caller
            // the cursor was set.
            if (loWord(static_cast<std::uintptr_t>(lParam)) == kHtClient) {
                os::setCursor(os::arrowCursor());
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}

// Non-live windows get nothing and 0 is returned. A custom procedure replaces defWindowProc
// entirely unless it calls it itself.
LResult sendMessage(WindowHandle window, unsigned msg, WParam wParam, LParam lParam) {
    if (!live(window)) return 0;
    if (window->proc) return window->proc(window, msg, wParam, lParam);
    return defWindowProc(window, msg, wParam, lParam);
}

// The flag is recorded even before video starts; SDL is called only once video has started.
void setDisplayRequired(bool required) {
    g_displayRequired = required;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (required) SDL_DisableScreenSaver(); else SDL_EnableScreenSaver();
}

bool displayRequired() { return g_displayRequired; }

int screenSaverCommandsLetThrough() { return g_screenSaverCommands; }

}  // namespace wnd
