/*
 * Keeps a show counter and a recorded cursor position in atomics and passes them to SDL only while
 * its video subsystem is initialised; hasGlobalMouse decides whether position reads and warps go
 * to SDL or stay with the record.
 */
#include "platform/os/cursor.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

namespace os {
namespace {

std::atomic<int> g_count{0};
std::atomic<bool> g_infoFails{false};
std::atomic<int> g_x{0}, g_y{0};

bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// The offscreen and dummy drivers have no screen-wide mouse.
bool hasGlobalMouse() {
    if (!videoUp()) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

void applyVisibility() {
    if (videoUp()) SDL_ShowCursor(g_count.load() >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

int showCursor(bool show) {
    // The fetch calls return the old value, so the adjustment gives the new count: from 0, a hide
    // gives -1 and hides, and a show then gives 0.
    const int count = show ? g_count.fetch_add(1) + 1 : g_count.fetch_sub(1) - 1;
    applyVisibility();
    return count;
}

bool getCursorInfo(bool& showing) {
    // showing stays false when the query fails.
    showing = false;
    if (g_infoFails.load()) return false;
    showing = g_count.load() >= 0;
    return true;
}

bool getCursorPos(int& x, int& y) {
    if (hasGlobalMouse()) {
        SDL_GetGlobalMouseState(&x, &y);
        return true;
    }
    x = g_x.load();
    y = g_y.load();
    return true;
}

bool setCursorPos(int x, int y) {
    // The record is kept even when SDL warps.
    g_x.store(x);
    g_y.store(y);
    if (hasGlobalMouse()) SDL_WarpMouseGlobal(x, y);
    return true;
}

void noteCursorPos(int x, int y) {
    g_x.store(x);
    g_y.store(y);
}

CursorHandle arrowCursor() {
    if (!videoUp()) return nullptr;
    // Created on the first call made while video is up; earlier calls return null without creating
    // it.
    static SDL_Cursor* arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    return reinterpret_cast<CursorHandle>(arrow);
}

void setCursor(CursorHandle cursor) {
    if (cursor && videoUp()) SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
}

void injectCursorInfoFailure(bool fail) { g_infoFails.store(fail); }

void resetCursorState() {
    g_count.store(0);
    g_infoFails.store(false);
    g_x.store(0);
    g_y.store(0);
    applyVisibility();
}

}  // namespace os
