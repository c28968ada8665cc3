// The message pump: SDL's events become Win32-style message records for the window procedures.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/window/window_internal.h"

namespace wnd {
namespace {

// Exit code of the last quit message the pump took. postedEvent sets it from the message's wParam,
// and SDL_QUIT in pumpMessages resets it to 0.
int g_lastQuitCode = 0;

// The one SDL event type that carries posted messages (registered on first use).
Uint32 postedType() {
    // The static initialiser runs once, after video is started so SDL can register the type.
    // SDL_RegisterEvents gives (Uint32)-1 when no user event types are left, and postMessage
    // refuses to post in that case.
    static const Uint32 type = [] {
        initVideo();
        return SDL_RegisterEvents(1);
    }();
    return type;
}

// A nonzero id must name one of our windows that is not destroyed, else the event is dropped
// (null). Id 0 means the event names no window and falls to detail::defaultTarget.
WindowHandle target(Uint32 windowId) {
    if (windowId != 0) {
        WindowHandle w = windowFromId(windowId);
        return (w && !w->destroyed) ? w : nullptr;
    }
    return detail::defaultTarget();
}

// Builds a Win32-style mouse wParam from an SDL button mask. Shift and Ctrl come from SDL's
// current modifier state, not from the event: left button held with Shift gives kMkLButton |
// kMkShift.
WParam mouseFlags(Uint32 buttons) {
    WParam f = 0;
    if (buttons & SDL_BUTTON_LMASK) f |= kMkLButton;
    if (buttons & SDL_BUTTON_RMASK) f |= kMkRButton;
    if (buttons & SDL_BUTTON_MMASK) f |= kMkMButton;
    if (buttons & SDL_BUTTON_X1MASK) f |= kMkXButton1;
    if (buttons & SDL_BUTTON_X2MASK) f |= kMkXButton2;
    const SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) f |= kMkShift;
    if (mod & KMOD_CTRL) f |= kMkControl;
    return f;
}

// Mouse buttons as the key state and the messages know them.
struct ButtonInfo { int vk; unsigned down, up; WParam xButton; };
// Returns false for any other button, and buttonEvent then ignores the event entirely, including
// the key state.
bool buttonInfo(Uint8 button, ButtonInfo& info) {
    switch (button) {
        case SDL_BUTTON_LEFT: info = {kVkLButton, kMsgLButtonDown, kMsgLButtonUp, 0}; return true;
        case SDL_BUTTON_RIGHT: info = {kVkRButton, kMsgRButtonDown, kMsgRButtonUp, 0}; return true;
        case SDL_BUTTON_MIDDLE: info = {kVkMButton, kMsgMButtonDown, kMsgMButtonUp, 0}; return true;
        case SDL_BUTTON_X1: info = {kVkXButton1, kMsgXButtonDown, kMsgXButtonUp, 1}; return true;
        case SDL_BUTTON_X2: info = {kVkXButton2, kMsgXButtonDown, kMsgXButtonUp, 2}; return true;
        default: return false;
    }
}

// Rechecked between successive sends, because a handler may close the window while reacting to an
// earlier message.
bool live(WindowHandle w) { return isWindow(w); }

void noteScreenPos(WindowHandle w, int x, int y) {
    // Mouse event coordinates are client-relative, while the cursor position is noted in screen
    // coordinates.
    clientToScreen(w, x, y);
    os::noteCursorPos(x, y);
}

// Decodes UTF-8 into UTF-16 code units (invalid bytes are skipped).
template <typename F>
void forEachUtf16(const char* text, F&& emit) {
    // The lead byte sets the payload bits and how many continuation bytes follow; an invalid lead
    // byte is skipped alone. Example: F0 9F 98 80 decodes to 0x1F600, which becomes 0xF600 after
    // subtracting 0x10000, giving 0xD83D (0xD800 + 0x3D) and 0xDE00 (0xDC00 + 0x200).
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        unsigned cp = 0;
        int extra = 0;
        if (*p < 0x80) { cp = *p; }
        else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
        else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
        else { ++p; continue; }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // A missing continuation drops the whole sequence and leaves p on the offending byte,
            // which is then read as a new lead. The terminating zero fails this test, so decoding
            // never reads past the end.
            if ((*p & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (*p & 0x3F);
            ++p;
        }
        if (!ok) continue;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            emit(0xD800u + (cp >> 10));
            emit(0xDC00u + (cp & 0x3FF));
        } else {
            emit(cp);
        }
    }
}

void keyEvent(const SDL_KeyboardEvent& e) {
    const bool down = e.type == SDL_KEYDOWN;
    int sided = 0;
    bool extended = false;
    const int vk = detail::virtualKeyFromSdl(e.keysym.sym, e.keysym.scancode, sided, extended);
    // Keys with no virtual-key mapping produce neither key state nor messages.
    if (vk == 0) return;
    // The key state is fed before the window lookup, so keys aimed at no window of ours still
    // update it.
    os::feedKeyEvent(sided, down);
    WindowHandle w = target(e.windowID);
    if (!w) return;
    // The left Alt is Alt; the right one is taken as AltGr (on X11 it carries the third level of
    // most layouts), which Win32 reports as Ctrl+Alt: ordinary keys and characters.
    const bool alt = (e.keysym.mod & KMOD_LALT) != 0;
    const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
    // As on Win32: keys with Alt held, the left Alt itself and F10 are system keys.
    const bool system = (alt && !ctrl) || sided == kVkLMenu || vk == kVkF1 + 9;
    // The previous-state flag is SDL's repeat flag on key-down and always set on key-up; the
    // transition flag is set on key-up. Bit 29 is set whenever the left Alt is held.
    LParam data = makeKeyData(static_cast<int>(e.keysym.scancode), extended, down ? e.repeat != 0 : true, !down);
    if (alt) data = static_cast<LParam>(static_cast<std::uint32_t>(data) | (1u << 29));
    const unsigned msg = down ? (system ? kMsgSysKeyDown : kMsgKeyDown) : (system ? kMsgSysKeyUp : kMsgKeyUp);
    sendMessage(w, msg, static_cast<WParam>(vk), data);
    // TranslateMessage: the keys whose characters SDL's text input does not send.
    if (down && !system) {
        int code = 0;
        switch (vk) {
            // Ctrl changes the character: Backspace gives 0x08, or 0x7F with Ctrl; Return gives
            // 0x0D, or 0x0A with Ctrl. Ctrl+Tab yields code 0, so no character is sent.
            case kVkBack: code = ctrl ? 0x7F : 0x08; break;
            case kVkTab: code = ctrl ? 0 : 0x09; break;
            case kVkReturn: code = ctrl ? 0x0A : 0x0D; break;
            case kVkEscape: code = 0x1B; break;
            default: break;
        }
        if (code) sendMessage(w, kMsgChar, static_cast<WParam>(code), data);
    }
}

void textEvent(const SDL_TextInputEvent& e) {
    WindowHandle w = target(e.windowID);
    if (!w) return;
    const SDL_Keymod mod = SDL_GetModState();
    // The modifiers are read at dispatch time, not from the event. The left Alt without Ctrl makes
    // every unit of this text a system character.
    const bool system = (mod & KMOD_LALT) && !(mod & KMOD_CTRL);
    forEachUtf16(e.text, [&](unsigned unit) {
        // Control characters come from the key messages (keyEvent), never twice.
        if (unit < 0x20 || unit == 0x7F) return;
        // A handler of an earlier unit may have closed the window, so the remaining units are
        // dropped.
        if (!live(w)) return;
        sendMessage(w, system ? kMsgSysChar : kMsgChar, static_cast<WParam>(unit), 1);
    });
}

void windowEvent(const SDL_WindowEvent& e) {
    WindowHandle w = target(e.windowID);
    // Window events are never redirected to the default target: an id of 0 is ignored here.
    if (!w || e.windowID == 0) return;
    switch (e.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Size changes while minimized are not reported. Minimizing sends one kSizeMinimized
            // of 0 by 0, and leaving the minimized state reports the current client size as
            // maximized or restored.
            if (!w->minimized) detail::sendSize(w, kSizeRestored, e.data1, e.data2, false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (!w->minimized) {
                w->minimized = true;
                detail::sendSize(w, kSizeMinimized, 0, 0, true);
            }
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            if (w->minimized) {
                w->minimized = false;
                int cw, ch;
                getClientSize(w, cw, ch);
                detail::sendSize(w, e.event == SDL_WINDOWEVENT_MAXIMIZED ? kSizeMaximized : kSizeRestored, cw, ch,
                                 true);
            }
            break;
        case SDL_WINDOWEVENT_MOVED:
            sendMessage(w, kMsgMove, 0, makeLParam(e.data1, e.data2));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            sendMessage(w, kMsgSetFocus, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            sendMessage(w, kMsgKillFocus, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            sendMessage(w, kMsgClose, 0, 0);
            break;
        default:
            break;
    }
}

void motionEvent(const SDL_MouseMotionEvent& e) {
    WindowHandle w = target(e.windowID);
    if (!w) return;
    noteScreenPos(w, e.x, e.y);
    // As on Win32, a set-cursor message with a client hit test and the triggering message comes
    // before the mouse message; defWindowProc answers it by setting the arrow cursor.
    sendMessage(w, kMsgSetCursor, reinterpret_cast<WParam>(w), makeLParam(kHtClient, kMsgMouseMove));
    sendMessage(w, kMsgMouseMove, mouseFlags(e.state), makeLParam(e.x, e.y));
}

void buttonEvent(const SDL_MouseButtonEvent& e) {
    ButtonInfo info{};
    if (!buttonInfo(e.button, info)) return;
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    os::feedKeyEvent(info.vk, down);
    WindowHandle w = target(e.windowID);
    if (!w) return;
    noteScreenPos(w, e.x, e.y);
    // The button state after this event.
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (down) buttons |= SDL_BUTTON(e.button); else buttons &= ~SDL_BUTTON(e.button);
    WParam flags = mouseFlags(buttons);
    // The X button number goes into the high word: X2 gives 2 << 16.
    if (info.xButton) flags |= info.xButton << 16;
    if (down) sendMessage(w, kMsgSetCursor, reinterpret_cast<WParam>(w), makeLParam(kHtClient, info.down));
    sendMessage(w, down ? info.down : info.up, flags, makeLParam(e.x, e.y));
}

void wheelEvent(const SDL_MouseWheelEvent& e) {
    WindowHandle w = target(e.windowID);
    if (!w) return;
    const float sign = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    // 120 a notch; finer wheels and touch pads give parts of a notch, as on the platform.
    const int dy = static_cast<int>(std::lround(e.preciseY * sign * 120.0f));
    const int dx = static_cast<int>(std::lround(e.preciseX * sign * 120.0f));
    int sx = e.mouseX, sy = e.mouseY;
    // Unlike the other mouse messages, wheel messages carry screen coordinates.
    clientToScreen(w, sx, sy);
    const WParam flags = mouseFlags(SDL_GetMouseState(nullptr, nullptr));
    if (dy != 0) sendMessage(w, kMsgMouseWheel, flags | makeWParam(0, dy), makeLParam(sx, sy));
    // The horizontal message is sent only if the vertical handler left the window alive.
    if (dx != 0 && live(w)) sendMessage(w, kMsgMouseHWheel, flags | makeWParam(0, dx), makeLParam(sx, sy));
}

// Returns true for a quit message.
bool postedEvent(const SDL_UserEvent& e) {
    const unsigned msg = static_cast<unsigned>(e.code);
    const auto wParam = reinterpret_cast<WParam>(e.data1);
    const auto lParam = reinterpret_cast<LParam>(e.data2);
    // A quit message is taken whatever window it names, and its exit code travels in wParam.
    if (msg == kMsgQuit) {
        g_lastQuitCode = static_cast<int>(wParam);
        return true;
    }
    WindowHandle w = target(e.windowID);
    if (w) sendMessage(w, msg, wParam, lParam);
    return false;
}

}  // namespace

bool postMessage(WindowHandle window, unsigned msg, WParam wParam, LParam lParam) {
    SDL_Event e{};
    e.type = postedType();
    // Posting fails when the event type could not be registered, when the window is closed, or
    // when SDL does not queue the event (SDL_PushEvent returns 1 only when it does).
    if (e.type == static_cast<Uint32>(-1)) return false;
    if (window) {
        if (!isWindow(window)) return false;
        e.user.windowID = window->id;
    }
    e.user.code = static_cast<Sint32>(msg);
    e.user.data1 = reinterpret_cast<void*>(wParam);
    e.user.data2 = reinterpret_cast<void*>(lParam);
    return SDL_PushEvent(&e) == 1;
}

void postQuitMessage(int exitCode) {
    SDL_Event e{};
    e.type = postedType();
    e.user.code = static_cast<Sint32>(kMsgQuit);
    // The code goes through unsigned to reach wParam; postedEvent reads it back with a cast to
    // int.
    e.user.data1 = reinterpret_cast<void*>(static_cast<WParam>(static_cast<unsigned>(exitCode)));
    SDL_PushEvent(&e);
}

int lastQuitCode() { return g_lastQuitCode; }

std::uint32_t postedMessageEventType() { return postedType(); }

bool pumpMessages() {
    // Without video, true (no quit) lets the caller's loop go on.
    if (!initVideo()) return true;
    const Uint32 posted = postedType();
    bool quit = false;
    // SDL_PeepEvents does not gather OS events by itself, so they are collected once here before
    // draining.
    SDL_PumpEvents();
    SDL_Event e;
    // Events that handlers add while we dispatch are taken in the same call: the loop ends only
    // when the queue is empty.
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        switch (e.type) {
            case SDL_QUIT:
                g_lastQuitCode = 0;
                quit = true;
                break;
            case SDL_WINDOWEVENT: windowEvent(e.window); break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: keyEvent(e.key); break;
            case SDL_TEXTINPUT: textEvent(e.text); break;
            case SDL_MOUSEMOTION: motionEvent(e.motion); break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: buttonEvent(e.button); break;
            case SDL_MOUSEWHEEL: wheelEvent(e.wheel); break;
            default:
                // The posted type is known only at run time, so it cannot be a case label and is
                // checked here instead.
                if (e.type == posted && postedEvent(e.user)) quit = true;
                break;
        }
    }
    return !quit;
}

}  // namespace wnd
