#pragma once
// The process-wide frame clock: the high-resolution counter, with a fall-back to the millisecond
// timer for the rest of the run once the two disagree by 500 ms or more.

// Sets the 1 ms timer period, prints the counter frequency (counts per millisecond) and records
// the start readings of the counter, the tick count and the millisecond timer.
void initTimer();
// Ends the 1 ms timer period.
void shutdownTimer();
// Sleeps the calling thread; 0 gives up the rest of the time slice.
void sleepMs(unsigned ms);
// Milliseconds since initTimer from the high-resolution counter, always.
double getHighResTimeMs();
// Milliseconds since initTimer: the counter while it is trusted, else the millisecond timer.
double getTimeMs();
// Whether the two clocks still agree (less than 500 ms apart); once false, false for good.
bool checkHighResTimer();

// For tests: forgets the start readings and trusts the counter again.
void resetTimerForTesting();
