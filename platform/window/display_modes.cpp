/*
 * Answers for display modes and desktop sizes, taken from SDL display 0 or from values a test
 * injected. The injected values sit in one process-wide Injections object behind a mutex. Every
 * query checks it under the lock first and returns the injected value if there is one; otherwise
 * it starts video with initVideo() and asks SDL. SDL's mode list is sorted and cleared of
 * duplicates by sortDisplayModes, using lessMode and sameMode. virtualScreenSize falls back to
 * desktopSize when SDL reports no display bounds.
 */
#include "platform/window/display_modes.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/window/native_window.h"

namespace wnd {
namespace {

struct Injections {
    std::mutex lock;
    std::optional<std::vector<DisplayMode>> modes;
    std::optional<std::pair<int, int>> desktop;
};

Injections& injections() {
    static Injections state;
    return state;
}

// A zero denominator counts as 1, and the products are taken in unsigned long long. For example,
// 60/1 against 120/2 gives 60 * 2 = 120 and 120 * 1 = 120, so neither is less and sameMode treats
// the two as duplicates.
bool lessMode(const DisplayMode& a, const DisplayMode& b) {
    if (a.width != b.width) return a.width < b.width;
    if (a.height != b.height) return a.height < b.height;
    // Compare refresh rates as fractions without dividing: a.n / a.d < b.n / b.d.
    const unsigned long long ad = a.refreshDenominator ? a.refreshDenominator : 1;
    const unsigned long long bd = b.refreshDenominator ? b.refreshDenominator : 1;
    return a.refreshNumerator * bd < b.refreshNumerator * ad;
}

bool sameMode(const DisplayMode& a, const DisplayMode& b) { return !lessMode(a, b) && !lessMode(b, a); }

}  // namespace

void sortDisplayModes(std::vector<DisplayMode>& modes) {
    // stable_sort keeps equal modes in their input order, and unique then keeps the first of each
    // run.
    std::stable_sort(modes.begin(), modes.end(), lessMode);
    modes.erase(std::unique(modes.begin(), modes.end(), sameMode), modes.end());
}

std::vector<DisplayMode> displayModes() {
    {
        // The lock covers only the injected check; SDL is called after it is released.
        std::lock_guard<std::mutex> guard(injections().lock);
        // Injected lists are returned exactly as given (order and duplicates kept): the test
        // decides what the output lists.
        if (injections().modes) return *injections().modes;
    }
    std::vector<DisplayMode> modes;
    if (!initVideo()) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // Modes that fail to read or have no positive size are skipped.
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        DisplayMode m;
        m.width = mode.w;
        m.height = mode.h;
        // SDL reports 0 when the rate is unknown; 60 Hz is used instead.
        m.refreshNumerator = mode.refresh_rate > 0 ? static_cast<unsigned>(mode.refresh_rate) : 60u;
        m.refreshDenominator = 1;
        modes.push_back(m);
    }
    if (modes.empty()) {
        // Some drivers (offscreen) list no usable modes (a 0 x 0 one): the desktop mode is the one mode there is.
        SDL_DisplayMode mode{};
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
            modes.push_back({mode.w, mode.h, mode.refresh_rate > 0 ? unsigned(mode.refresh_rate) : 60u, 1u});
        }
    }
    sortDisplayModes(modes);
    return modes;
}

// Tries the desktop mode, then the display bounds, else leaves 0 x 0.
void desktopSize(int& w, int& h) {
    {
        std::lock_guard<std::mutex> guard(injections().lock);
        if (injections().desktop) {
            w = injections().desktop->first;
            h = injections().desktop->second;
            return;
        }
    }
    w = h = 0;
    if (!initVideo()) return;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = mode.w;
        h = mode.h;
        return;
    }
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(0, &bounds) == 0) {
        w = bounds.w;
        h = bounds.h;
    }
}

// The union of all display bounds: displays at (0, 0, 1920 x 1080) and (1920, 0, 1280 x 1024) give
// 3200 x 1080.
void virtualScreenSize(int& w, int& h) {
    {
        std::lock_guard<std::mutex> guard(injections().lock);
        if (injections().desktop) {
            w = injections().desktop->first;
            h = injections().desktop->second;
            return;
        }
    }
    w = h = 0;
    if (!initVideo()) return;
    const int count = SDL_GetNumVideoDisplays();
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) != 0) continue;
        if (!any) {
            left = r.x; top = r.y; right = r.x + r.w; bottom = r.y + r.h;
            any = true;
        } else {
            left = std::min(left, r.x);
            top = std::min(top, r.y);
            right = std::max(right, r.x + r.w);
            bottom = std::max(bottom, r.y + r.h);
        }
    }
    if (any) {
        w = right - left;
        h = bottom - top;
    } else {
        // No display gave bounds, so the primary desktop size is used.
        desktopSize(w, h);
    }
}

void injectDisplayModes(std::vector<DisplayMode> modes) {
    std::lock_guard<std::mutex> guard(injections().lock);
    injections().modes = std::move(modes);
}

void injectDesktopSize(int w, int h) {
    std::lock_guard<std::mutex> guard(injections().lock);
    injections().desktop = std::make_pair(w, h);
}

void clearInjections() {
    std::lock_guard<std::mutex> guard(injections().lock);
    injections().modes.reset();
    injections().desktop.reset();
}

}  // namespace wnd
