/*
 * Tests the platform clock layer, the project random generator, the process-wide timer and
 * GameTime. FakeClock replaces both OS readings through hooks: a nanosecond counter that can step
 * forward on each read and a 32-bit millisecond timer derived from the same time plus a settable
 * drift. The fixture resets the clocks and the timer before and after each test and installs the
 * hooks before initTimer, so no state leaks between tests. The timer tests cover milliseconds
 * since initTimer and the one-way switch from counter to millisecond timer. The GameTime tests
 * follow update's step, clamp, smoothing, frame cap and that switch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/game_time.h"
#include "core/timer.h"
#include "platform/os/clock.h"
#include "platform/os/random.h"

namespace {

// A simulated monotonic clock behind both readings: the counter in ns, the millisecond timer
// derived from the same time plus a drift that tests can set. The counter can advance by itself
// on every reading, so that a busy wait on it comes to an end.
struct FakeClock {
    std::int64_t ns = 5'000'000'000;  // five seconds after an arbitrary start
    // Added to ns after each counter read, so a read returns the time before it advances.
    std::int64_t advancePerRead = 0;
    // Shifts only the millisecond timer, making the two clocks disagree by this many ms.
    std::int64_t timerDriftMs = 0;
    // Offsets the timer so tests can place it near the 32-bit wrap; the addition wraps in uint32
    // arithmetic.
    std::uint32_t timerBase = 0;
    int counterReads = 0;

    // Fractional milliseconds are truncated to whole ns; negative values move the clock backwards.
    void advanceMs(double ms) { ns += std::int64_t(ms * 1e6); }

    void install() {
        // The hooks capture this, so they must be removed before the fixture ends, which TearDown
        // does through resetClocks.
        os::setHighResCounterHook([this] {
            ++counterReads;
            const std::int64_t now = ns;
            ns += advancePerRead;
            return now;
        });
        // Timer = base + ns / 1e6 + drift, truncated to 32 bits; with the default ns of 5e9, no
        // base and no drift it reads 5000.
        os::setTimerMsHook([this] { return std::uint32_t(timerBase + std::uint32_t(ns / 1'000'000 + timerDriftMs)); });
    }
};

class FrameClock : public testing::Test {
protected:
    void SetUp() override {
        // Clears hooks and timer state left by earlier tests before this fixture's hooks go in.
        os::resetClocks();
        resetTimerForTesting();
        clock.install();
    }
    void TearDown() override {
        os::resetClocks();
        resetTimerForTesting();
    }
    // initTimer with its frequency line swallowed.
    void startTimer() {
        // The flush makes sure the buffered printf line is captured before capture ends.
        testing::internal::CaptureStdout();
        initTimer();
        std::fflush(stdout);
        testing::internal::GetCapturedStdout();
    }
    FakeClock clock;
};

}  // namespace

// --- the platform's clocks ------------------------------------------------------------------------

TEST(OsClock, RealClocksComeFromTheMonotonicClock) {
    os::resetClocks();
    // The default frequency of 1e9 means the real counter counts nanoseconds.
    EXPECT_EQ(os::highResFrequency(), 1'000'000'000);
    const std::int64_t a = os::highResCounter();
    const std::uint32_t ms = os::timerMs();
    const std::int64_t b = os::highResCounter();
    EXPECT_LE(a, b);
    // The millisecond timer is the same clock, truncated to 32 bits.
    const std::uint32_t fromCounter = std::uint32_t(std::uint64_t(a / 1'000'000));
    // Unsigned subtraction keeps the check correct across a 32-bit wrap; 1 ms of slack covers the
    // time between the two reads.
    EXPECT_LE(std::uint32_t(ms - fromCounter), 1u);
    EXPECT_LE(std::uint32_t(os::tickCountMs() - fromCounter), 1000u);
}

TEST(OsClock, HooksReplaceTheReadingsUntilReset) {
    os::setHighResCounterHook([] { return std::int64_t(42); });
    os::setTimerMsHook([] { return std::uint32_t(7); });
    os::setHighResFrequency(3'579'545);
    EXPECT_EQ(os::highResCounter(), 42);
    EXPECT_EQ(os::timerMs(), 7u);
    EXPECT_EQ(os::highResFrequency(), 3'579'545);
    os::resetClocks();
    // After reset the counter is the real clock again, no longer the hooked 42.
    EXPECT_NE(os::highResCounter(), 42);
    EXPECT_EQ(os::highResFrequency(), 1'000'000'000);
}

TEST(OsClock, TimerPeriodCallsAreCounted) {
    os::resetClocks();
    // Begin and end calls are counted separately, with no pairing.
    os::beginTimerPeriod(1);
    os::beginTimerPeriod(1);
    os::endTimerPeriod(1);
    EXPECT_EQ(os::timerPeriodBeginCount(), 2);
    EXPECT_EQ(os::timerPeriodEndCount(), 1);
    os::resetClocks();
    EXPECT_EQ(os::timerPeriodBeginCount(), 0);
}

TEST(OsClock, SleepWaitsAndZeroOnlyYields) {
    os::resetClocks();
    const auto t0 = std::chrono::steady_clock::now();
    // A zero sleep returns without waiting; the 5 ms sleep sets the lower bound.
    os::sleepMs(0);
    os::sleepMs(5);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(5));
    sleepMs(0);  // the core wrapper
}

// --- the project-wide random generator ------------------------------------------------------------

TEST(OsRandom, TheSequenceOfTheNeverSeededGenerator) {
    os::resetRandom();
    EXPECT_EQ(os::randomState(), 1u);
    // The stream produced from the initial state of 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int v : expected) EXPECT_EQ(os::rand(), v);
    os::srand(1);
    EXPECT_EQ(os::rand(), 41);
    os::srand(0);
    EXPECT_EQ(os::rand(), 38);
    EXPECT_EQ(os::kRandMax, 32767);
}

TEST(OsRandom, StaysInRangeAndWrapsItsStateIn32Bits) {
    os::resetRandom();
    int low = os::kRandMax, high = 0;
    // 200000 draws are enough to reach both ends of the range 0 to kRandMax.
    for (int i = 0; i < 200000; ++i) {
        const int v = os::rand();
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, os::kRandMax);
    os::srand(0xFFFFFFFFu);
    // The state advances as state * 214013 + 2531011 in 32-bit unsigned arithmetic, and rand
    // returns bits 16 to 30 of the new state.
    const std::uint32_t next = 0xFFFFFFFFu * 214013u + 2531011u;
    EXPECT_EQ(os::rand(), int((next >> 16) & 0x7FFF));
    EXPECT_EQ(os::randomState(), next);
}

TEST(OsRandom, AHookReplacesTheValuesAndResetRestartsTheStream) {
    os::resetRandom();
    os::rand();
    os::setRandHook([] { return 1234; });
    EXPECT_EQ(os::rand(), 1234);
    EXPECT_EQ(os::rand(), 1234);
    os::setRandHook(nullptr);
    // Hooked calls did not advance the state, so this is the second value of the stream after the
    // single draw before hooking.
    EXPECT_EQ(os::rand(), 18467);  // the stream did not move while hooked
    os::resetRandom();
    EXPECT_EQ(os::rand(), 41);
}

// --- the process-wide timer -----------------------------------------------------------------------

TEST_F(FrameClock, InitTimerPrintsTheFrequencyAndSetsThePeriod) {
    testing::internal::CaptureStdout();
    initTimer();
    std::fflush(stdout);
    // The printed value is frequency / 1000: 1e9 gives 1000000 and 3579545 gives 3579.545.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QueryPerformanceFrequency: 1000000.000000\n");
    EXPECT_EQ(os::timerPeriodBeginCount(), 1);
    EXPECT_EQ(os::timerPeriodEndCount(), 0);
    // Ending the timer ends the period begun by initTimer, once.
    shutdownTimer();
    EXPECT_EQ(os::timerPeriodEndCount(), 1);

    os::setHighResFrequency(3'579'545);
    testing::internal::CaptureStdout();
    initTimer();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "QueryPerformanceFrequency: 3579.545000\n");
}

TEST_F(FrameClock, MillisecondsSinceInitFromTheCounter) {
    os::setHighResFrequency(3'579'545);
    clock.ns = 1'000'000;
    startTimer();
    EXPECT_EQ(getHighResTimeMs(), 0);
    // Two seconds' worth of counts at 3579545 per second, i.e. 7159090 counts, read as 2000 ms
    // since initTimer.
    clock.ns += 3'579'545 * 2;
    EXPECT_DOUBLE_EQ(getHighResTimeMs(), 2000);
    EXPECT_DOUBLE_EQ(getTimeMs(), 2000);
}

TEST_F(FrameClock, TheClocksAgreeBelowFiveHundredMilliseconds) {
    startTimer();
    clock.timerDriftMs = 499;
    // A disagreement of 499 ms either way passes; 500 fails.
    EXPECT_TRUE(checkHighResTimer());
    clock.advanceMs(1000);
    clock.timerDriftMs = -499;  // the timer behind the counter
    EXPECT_TRUE(checkHighResTimer());
    clock.timerDriftMs = 500;
    EXPECT_FALSE(checkHighResTimer());
    // Once false, false for good, and the millisecond timer takes over.
    clock.timerDriftMs = 0;
    EXPECT_FALSE(checkHighResTimer());
    clock.advanceMs(100);
    // With the switch made, getTimeMs follows the timer: 1100 ms, and 1130 once the timer drifts
    // 30 ms ahead.
    EXPECT_DOUBLE_EQ(getTimeMs(), 1100);
    clock.timerDriftMs = 30;
    EXPECT_DOUBLE_EQ(getTimeMs(), 1130);
    EXPECT_DOUBLE_EQ(getHighResTimeMs(), 1100);  // the counter is still read on demand
}

TEST_F(FrameClock, AWrapOfTheMillisecondTimerIsHarmless) {
    // Sets the timer to read 0xFFFFFF00 at initTimer, 256 ms before it wraps to zero.
    clock.timerBase = 0xFFFFFF00u - std::uint32_t(clock.ns / 1'000'000);  // 256 ms before the wrap
    startTimer();
    clock.advanceMs(512);
    ASSERT_LT(os::timerMs(), 0x1000u);  // wrapped
    clock.timerDriftMs = 700;           // force the switch
    EXPECT_FALSE(checkHighResTimer());
    // 512 ms of advance plus 700 ms of drift gives 1212, measured correctly across the wrap.
    EXPECT_DOUBLE_EQ(getTimeMs(), 1212);
}

// --- GameTime ------------------------------------------------------------------------------------

TEST_F(FrameClock, GameTimeStartsAtZero) {
    startTimer();
    clock.advanceMs(3);
    const GameTime t;
    EXPECT_EQ(t.lastMs, 0);
    EXPECT_EQ(t.dt, 0);
    EXPECT_EQ(t.smoothDt, 0);
    EXPECT_EQ(t.fps, 0);
    EXPECT_FALSE(t.useSmoothed);
    EXPECT_EQ(t.minFrameMs, 0);
    // startMs is taken at construction, 3 ms after initTimer; the clock starts on the counter.
    EXPECT_DOUBLE_EQ(t.startMs, 3);
    EXPECT_TRUE(t.highRes);
}

TEST_F(FrameClock, FirstUpdateGivesAZeroStepTheSecondTheTimeSince) {
    startTimer();
    GameTime t;
    clock.advanceMs(10);
    // The first update only records the time, giving a zero step.
    t.update();
    EXPECT_EQ(t.dt, 0);
    EXPECT_DOUBLE_EQ(t.lastMs, 10);
    EXPECT_EQ(t.smoothDt, 0);
    clock.advanceMs(16);
    t.update();
    EXPECT_FLOAT_EQ(t.dt, 0.016f);
    EXPECT_DOUBLE_EQ(t.lastMs, 26);
    // 0.016 * 0.01 = 0.00016, then 0.00016 * 0.9 + 0.016 * 0.1.
    EXPECT_NEAR(t.smoothDt, 0.001744f, 1e-8);
    // fps is the reciprocal of the smoothed step.
    EXPECT_NEAR(t.fps, 1 / 0.001744f, 0.01);
}

TEST_F(FrameClock, ALongPauseIsClampedAndSmoothed) {
    startTimer();
    GameTime t;
    clock.advanceMs(1);
    t.update();
    clock.advanceMs(3000);
    t.update();
    // The 3000 ms gap is clamped to 0.2 s; smoothDt = 0.2 * 0.01 * 0.9 + 0.2 * 0.1 = 0.0018 + 0.02
    // = 0.0218.
    EXPECT_FLOAT_EQ(t.dt, 0.2f);
    EXPECT_NEAR(t.smoothDt, 0.0218f, 1e-7);
    EXPECT_NEAR(t.fps, 1 / 0.0218f, 1e-3);
}

TEST_F(FrameClock, SmoothedStepReplacesTheStepWhenAskedFor) {
    startTimer();
    GameTime t;
    t.useSmoothed = true;
    clock.advanceMs(1);
    t.update();
    clock.advanceMs(3000);
    t.update();
    // dt = 0.2 * 0.01 = 0.002; smoothDt = 0.002 * 0.9 + 0.002 * 0.1.
    EXPECT_NEAR(t.dt, 0.002f, 1e-8);
    EXPECT_NEAR(t.smoothDt, 0.002f, 1e-8);
    // fps comes from smoothDt: 1 / 0.002 = 500.
    EXPECT_NEAR(t.fps, 500, 1e-2);
}

TEST_F(FrameClock, ABackwardsClockGivesAZeroStep) {
    startTimer();
    GameTime t;
    clock.advanceMs(100);
    t.update();
    clock.advanceMs(100);
    t.update();
    EXPECT_FLOAT_EQ(t.dt, 0.1f);
    clock.advanceMs(-50);
    t.update();
    // A reading earlier than lastMs gives a zero step, yet lastMs still moves back to 150, so the
    // next step is measured from there: 170 - 150 = 20 ms.
    EXPECT_EQ(t.dt, 0);
    EXPECT_DOUBLE_EQ(t.lastMs, 150);
    clock.advanceMs(20);
    t.update();
    EXPECT_FLOAT_EQ(t.dt, 0.02f);
}

TEST_F(FrameClock, TheFrameCapSpinsUntilTheMinimumFrameTimeHasPassed) {
    startTimer();
    GameTime t;
    t.minFrameMs = 16.6;
    clock.advanceMs(1);
    // Without this the fake counter would never advance during the busy wait and update would spin
    // forever.
    clock.advancePerRead = 1'000'000;  // every reading of the counter is one millisecond later
    t.update();
    for (int frame = 0; frame < 5; ++frame) {
        const double before = t.lastMs;
        const int readsBefore = clock.counterReads;
        t.update();
        EXPECT_GE(t.lastMs - before, 16.6);
        // Each read is 1 ms later, so the wait ends within 1 ms past the cap.
        EXPECT_LT(t.lastMs - before, 16.6 + 1.0 + 1e-9);  // stops at the first reading past the cap
        EXPECT_GE(t.dt, 0.0166f);
        // More than ten reads per frame shows update waited by polling the counter.
        EXPECT_GT(clock.counterReads - readsBefore, 10);  // it did spin on the clock
    }
    // Without a cap one reading is enough: the step is what the reading gives.
    t.minFrameMs = 0;
    const double before = t.lastMs;
    t.update();
    // With no cap update needs few reads, so the step stays within a couple of the 1 ms read
    // advances.
    EXPECT_LE(t.lastMs - before, 3.0);
}

TEST_F(FrameClock, DriftingClocksSwitchToTheMillisecondTimerWithOneWarning) {
    startTimer();
    GameTime t;
    clock.advanceMs(5);
    t.update();
    clock.advanceMs(10);
    t.update();
    EXPECT_TRUE(t.highRes);

    // A 600 ms disagreement is past the 500 ms limit, so the next update switches clocks.
    clock.timerDriftMs = 600;
    clock.advanceMs(10);
    testing::internal::CaptureStdout();
    t.update();
    // The switch happens in this update: the clock now reads the timer, 600 ms ahead.
    EXPECT_FALSE(t.highRes);
    // The timer reads 25 + 600 = 625 ms, a 600 ms jump that is clamped to 0.2 s.
    EXPECT_FLOAT_EQ(t.dt, 0.2f);
    EXPECT_DOUBLE_EQ(t.lastMs, 625);
    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(20);
        t.update();
        // Later steps come from the timer, 20 ms each.
        EXPECT_FLOAT_EQ(t.dt, 0.02f);
    }
    clock.timerDriftMs = 0;  // agreeing again changes nothing
    clock.advanceMs(20);
    t.update();
    std::fflush(stdout);
    // Only one warning is printed across all five updates after the switch.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING: Timer was switched to low res timer\n");
    EXPECT_FALSE(t.highRes);
    // Dropping the drift moves the timer 600 ms back, which update treats as a backwards clock,
    // and the switch stays in place.
    EXPECT_EQ(t.dt, 0);  // the timer went back by 600 ms
}
