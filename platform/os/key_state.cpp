/*
 * Keeps a 256-entry table of Win32 virtual-key states, filled by window events and read by polls.
 * Each slot packs a held bit and a tapped bit. feedKeyEvent sets them through setHeld and keeps
 * the generic Shift, Control and Alt codes in step with their sided codes. getAsyncKeyState
 * reports the held bit as 0x8000 and consumes the tapped bit as bit 0. A second table records
 * which codes were polled, and the mouse-button codes also read SDL's live button state.
 */
#include "platform/os/key_state.h"

#include <SDL.h>

#include <array>
#include <atomic>

namespace os {
namespace {

constexpr int kKeys = 256;

// Bit 0: held; bit 1: went down since the last read. Atomics so that a read from another thread
// (a diagnostics thread, say) is never a data race; the callers read on the main thread only.
std::array<std::atomic<unsigned char>, kKeys>& table() {
    static std::array<std::atomic<unsigned char>, kKeys> keys{};
    return keys;
}

constexpr unsigned char kHeld = 1, kTapped = 2;

std::array<std::atomic<bool>, kKeys>& reads() {
    static std::array<std::atomic<bool>, kKeys> wasRead{};
    return wasRead;
}

bool held(int vk) { return (table()[vk].load() & kHeld) != 0; }

void setHeld(int vk, bool down, bool tap) {
    auto& slot = table()[vk];
    unsigned char v = slot.load();
    if (down) {
        // A tap is recorded only on the change from released to held, so repeated downs while a
        // key stays held add no new taps.
        if (tap && !(v & kHeld)) v |= kTapped;
        v |= kHeld;
    } else {
        v &= static_cast<unsigned char>(~kHeld);
    }
    slot.store(v);
}

// Left and right codes of each generic modifier.
struct Pair { int generic, left, right; };
constexpr Pair kPairs[] = {{0x10, 0xA0, 0xA1}, {0x11, 0xA2, 0xA3}, {0x12, 0xA4, 0xA5}};

void updateGeneric(int sided, bool tap) {
    for (const Pair& p : kPairs) {
        // The generic code is recomputed from both sides, so releasing left Shift while right
        // Shift is still held keeps 0x10 held.
        if (sided == p.left || sided == p.right) setHeld(p.generic, held(p.left) || held(p.right), tap);
    }
}

bool liveMouseButton(int vk) {
    // Code 3 is rejected because only 1, 2, 4, 5 and 6 map to SDL buttons; nothing is polled
    // before SDL video is initialised.
    if (vk < 1 || vk > 6 || vk == 3) return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const Uint32 buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    switch (vk) {
        case 1: return buttons & SDL_BUTTON_LMASK;
        case 2: return buttons & SDL_BUTTON_RMASK;
        case 4: return buttons & SDL_BUTTON_MMASK;
        case 5: return buttons & SDL_BUTTON_X1MASK;
        case 6: return buttons & SDL_BUTTON_X2MASK;
        default: return false;
    }
}

}  // namespace

short getAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= kKeys) return 0;
    reads()[virtualKey].store(true);
    auto& slot = table()[virtualKey];
    // fetch_and clears the tap bit and returns the previous value in one step, so each tap is
    // reported once.
    const unsigned char v = slot.fetch_and(static_cast<unsigned char>(~kTapped));
    unsigned result = 0;
    // A key that is held and was also tapped gives 0x8001, which is negative as a short.
    if ((v & kHeld) || liveMouseButton(virtualKey)) result |= 0x8000u;
    if (v & kTapped) result |= 1u;
    return static_cast<short>(result);
}

void feedKeyEvent(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey >= kKeys) return;
    setHeld(virtualKey, down, true);
    updateGeneric(virtualKey, true);
}

void injectKeyState(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey >= kKeys) return;
    // The store replaces both bits at once, which is how the tap bit gets cleared.
    table()[virtualKey].store(down ? kHeld : 0);
    for (const Pair& p : kPairs) {
        if (virtualKey == p.left || virtualKey == p.right) {
            table()[p.generic].store((held(p.left) || held(p.right)) ? kHeld : 0);
        }
    }
}

void resetKeyStates() {
    for (auto& slot : table()) slot.store(0);
}

bool keyWasRead(int virtualKey) { return virtualKey >= 0 && virtualKey < kKeys && reads()[virtualKey].load(); }

void clearKeyReads() {
    for (auto& read : reads()) read.store(false);
}

}  // namespace os
