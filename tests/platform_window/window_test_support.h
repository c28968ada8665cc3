/*
 * Records every message a window procedure receives into one process-wide list, and builds SDL
 * events that tests push straight into SDL's queue. recordingProc appends each message before
 * handing it to defWindowProc, and messagesOf filters that list by message in dispatch order. Each
 * push helper fills only the fields the pump reads and addresses the event by the window's SDL id
 * from idOf. Tests clear recorded(), push events, then pump; drainQueue throws away anything
 * pending without dispatching it.
 */
#pragma once
// Helpers for the window tests: a recording window procedure and SDL event builders.
#include <SDL.h>

#include <vector>

#include "platform/window/native_window.h"

namespace wtest {

// One dispatched message, copied exactly as the procedure received it.
struct Recorded {
    WindowHandle window;
    unsigned msg;
    wnd::WParam wParam;
    wnd::LParam lParam;
};

inline std::vector<Recorded>& recorded() {
    // Function-local static, so recordingProc and every test share one list for the whole process.
    static std::vector<Recorded> all;
    return all;
}

// Records every message and passes it on to the default procedure.
inline wnd::LResult recordingProc(WindowHandle w, unsigned msg, wnd::WParam wp, wnd::LParam lp) {
    recorded().push_back({w, msg, wp, lp});
    return wnd::defWindowProc(w, msg, wp, lp);
}

// Returns copies in dispatch order; later changes to recorded() do not affect them.
inline std::vector<Recorded> messagesOf(unsigned msg) {
    std::vector<Recorded> out;
    for (const Recorded& r : recorded()) {
        if (r.msg == msg) out.push_back(r);
    }
    return out;
}

inline Uint32 idOf(WindowHandle w) { return SDL_GetWindowID(wnd::sdlWindow(w)); }

inline void pushKey(WindowHandle w, bool down, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = 0, bool repeat = false) {
    // Zero-initialising the event first leaves every field not set here, such as the timestamp, at
    // zero.
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = idOf(w);
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

inline void pushText(WindowHandle w, const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = idOf(w);
    // SDL_strlcpy truncates to SDL's fixed text buffer and keeps the string terminated.
    SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
    SDL_PushEvent(&e);
}

inline void pushMotion(WindowHandle w, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = idOf(w);
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

inline void pushButton(WindowHandle w, bool down, Uint8 button, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = idOf(w);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

inline void pushWheel(WindowHandle w, int notches, int x, int y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = idOf(w);
    e.wheel.y = notches;
    // preciseY mirrors y, so a pump reading either field sees the same notch count.
    e.wheel.preciseY = static_cast<float>(notches);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    SDL_PushEvent(&e);
}

inline void pushWindowEvent(WindowHandle w, Uint8 event, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = idOf(w);
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    SDL_PushEvent(&e);
}

inline void pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Empties SDL's queue without dispatching.
inline void drainQueue() {
    // Pumping first moves pending OS events into SDL's queue, so the flush removes those as well.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace wtest
