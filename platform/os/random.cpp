/*
 * One 32-bit state drives rand; a hook, while set, answers every call instead and the state stays
 * put.
 */
#include "platform/os/random.h"

#include <cstdint>

namespace os {
namespace {
std::uint32_t g_state = 1;

std::function<int()>& hook() {
    static std::function<int()> h;
    return h;
}
}  // namespace

int rand() {
    if (const auto& h = hook()) return h();
    g_state = g_state * 214013u + 2531011u;
    // From state 1 the first step gives 2745024, and 2745024 >> 16 is 41.
    return int((g_state >> 16) & 0x7FFF);
}

void srand(unsigned seed) { g_state = std::uint32_t(seed); }

void setRandHook(std::function<int()> h) { hook() = std::move(h); }

void resetRandom() {
    hook() = nullptr;
    g_state = 1;
}

unsigned randomState() { return g_state; }

}  // namespace os
