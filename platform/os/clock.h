#pragma once
// The clocks the frame timer reads: a high-resolution counter in 1 ns counts and a 32-bit
// millisecond timer that wraps, both from the monotonic clock; sleeping; and the timer period
// requests, which have nothing to change here and only count their calls.
//
// Tests replace either reading with a hook (a function that returns the next reading); a null
// hook goes back to the monotonic clock.
#include <cstdint>
#include <functional>

namespace os {

// Counts since an arbitrary start, and the counts per second (1e9 unless a test overrides it).
std::int64_t highResCounter();
std::int64_t highResFrequency();
// Milliseconds of the monotonic clock, as an unsigned 32-bit value that wraps after 49.7 days.
std::uint32_t timerMs();
// The system tick count in milliseconds (the same clock as timerMs).
std::uint32_t tickCountMs();

// Sleeps the calling thread; 0 gives up the rest of the time slice.
void sleepMs(unsigned ms);

// Requests and ends a timer resolution; no-ops that count their calls.
void beginTimerPeriod(unsigned ms);
void endTimerPeriod(unsigned ms);
int timerPeriodBeginCount();
int timerPeriodEndCount();

// Test hooks.
void setHighResCounterHook(std::function<std::int64_t()> hook);
void setHighResFrequency(std::int64_t countsPerSecond);  // 0: back to 1e9
void setTimerMsHook(std::function<std::uint32_t()> hook);
// Removes every hook and override and sets the period counters to 0.
void resetClocks();

}  // namespace os
