/*
 * Reads the counter and millisecond timer from CLOCK_MONOTONIC unless a test hook or frequency
 * override held in one shared state replaces them, counts timer period calls, and sleeps with
 * nanosleep; resetClocks returns everything to the defaults.
 */
#include "platform/os/clock.h"

#include <cerrno>

#include <sched.h>
#include <time.h>

namespace os {
namespace {

struct ClockState {
    std::function<std::int64_t()> counterHook;
    std::function<std::uint32_t()> timerHook;
    std::int64_t frequency = 0;
    int periodBegins = 0;
    int periodEnds = 0;
};

// Created on first use and shared by every function here.
ClockState& state() {
    static ClockState s;
    return s;
}

std::int64_t monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Nanoseconds, matching highResFrequency's default of 1e9.
    return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace

std::int64_t highResCounter() {
    const auto& hook = state().counterHook;
    return hook ? hook() : monotonicNs();
}

std::int64_t highResFrequency() {
    const std::int64_t f = state().frequency;
    return f != 0 ? f : 1000000000;
}

std::uint32_t timerMs() {
    const auto& hook = state().timerHook;
    // Only the low 32 bits of the millisecond count survive: 4294967296 ms reads as 0.
    return hook ? hook() : std::uint32_t(std::uint64_t(monotonicNs() / 1000000));
}

std::uint32_t tickCountMs() { return std::uint32_t(std::uint64_t(monotonicNs() / 1000000)); }

void sleepMs(unsigned ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    timespec ts{};
    ts.tv_sec = ms / 1000;
    // ms = 1500 gives 1 s and 500000000 ns.
    ts.tv_nsec = long(ms % 1000) * 1000000;
    // Interrupted by a signal: sleep the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void beginTimerPeriod(unsigned) { ++state().periodBegins; }
void endTimerPeriod(unsigned) { ++state().periodEnds; }
int timerPeriodBeginCount() { return state().periodBegins; }
int timerPeriodEndCount() { return state().periodEnds; }

void setHighResCounterHook(std::function<std::int64_t()> hook) { state().counterHook = std::move(hook); }
void setHighResFrequency(std::int64_t countsPerSecond) { state().frequency = countsPerSecond; }
void setTimerMsHook(std::function<std::uint32_t()> hook) { state().timerHook = std::move(hook); }

// Assigning a fresh state clears both hooks, the frequency and the counters at once.
void resetClocks() { state() = ClockState{}; }

}  // namespace os
