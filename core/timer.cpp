/*
 * Measures time from start readings that initTimer stores in one process-wide state.
 * getHighResTimeMs uses the high-resolution counter and the millisecond path uses the platform
 * timer. getTimeMs chooses between them by highResOK, which only checkHighResTimer clears. Until
 * initTimer runs, every start reading is 0.
 */
#include "core/timer.h"

#include <cmath>
#include <cstdint>

#include "platform/os/clock.h"
#include "platform/os/print.h"

namespace {
struct TimerState {
    std::int64_t frequency = 0;  // 0 until initTimer: the platform's frequency is read then
    std::int64_t startCounter = 0;
    std::uint32_t startTick = 0;  // recorded; nothing reads it
    std::uint32_t startTime = 0;
    bool highResOK = true;
};
TimerState g_timer;

// Takes the platform's frequency until initTimer fills the field, so getHighResTimeMs never
// divides by the initial 0.
double counterFrequency() {
    return double(g_timer.frequency != 0 ? g_timer.frequency : os::highResFrequency());
}

// The difference is taken in 32-bit unsigned arithmetic, so a timer that passes its maximum still
// gives the right span: a start of 0xFFFFFF00 and a reading of 0x100 give 512.
double timerMsSinceStart() { return double(std::uint32_t(os::timerMs() - g_timer.startTime)); }
}  // namespace

void initTimer() {
    os::beginTimerPeriod(1);
    g_timer.frequency = os::highResFrequency();
    os::print("QueryPerformanceFrequency: %f\n", double(g_timer.frequency) / 1000.0);
    g_timer.startCounter = os::highResCounter();
    g_timer.startTick = os::tickCountMs();
    g_timer.startTime = os::timerMs();
}

void shutdownTimer() { os::endTimerPeriod(1); }

void sleepMs(unsigned ms) { os::sleepMs(ms); }

double getHighResTimeMs() {
    const std::int64_t elapsed = os::highResCounter() - g_timer.startCounter;
    return double(elapsed) * 1000.0 / counterFrequency();
}

double getTimeMs() { return g_timer.highResOK ? getHighResTimeMs() : timerMsSinceStart(); }

bool checkHighResTimer() {
    if (!g_timer.highResOK) return false;
    const double a = timerMsSinceStart();
    const double b = getHighResTimeMs();
    g_timer.highResOK = std::fabs(a - b) < 500;
    return g_timer.highResOK;
}

void resetTimerForTesting() { g_timer = TimerState{}; }
