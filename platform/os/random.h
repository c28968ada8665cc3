#pragma once
// The one random number generator of the whole program, with the behaviour the tuning of the
// system assumes: values 0 ... 32767, state starting at 1, never seeded unless srand is called.
// Single-threaded: the main thread is the only caller.
#include <functional>

namespace os {

constexpr int kRandMax = 32767;

// state = state * 214013 + 2531011 (unsigned 32-bit); the result is (state >> 16) & 0x7FFF.
int rand();
void srand(unsigned seed);

// Test hooks: a hook replaces every value rand() returns (the state does not move while it is
// set); resetRandom removes the hook and puts the state back to 1.
void setRandHook(std::function<int()> hook);
void resetRandom();
unsigned randomState();

}  // namespace os
