/*
 * Tests the pad layer both through its injection hooks and against the real backend. injectState
 * and injectDisconnected replace what getState and setState see, and vibrationCount and
 * lastVibration record each accepted motor request. The injected state is global, so every test
 * sets up its own state before reading. The fixture's TearDown calls clearInjection after each
 * test, so the real-backend test at the end starts with nothing injected.
 */
#include "platform/pad/game_pad.h"

#include <gtest/gtest.h>

namespace {

class GamePad : public ::testing::Test {
protected:
    // Runs after every test, failed ones included, so an injected state or disconnection cannot
    // carry into the next test, and the real-backend test depends on that.
    void TearDown() override { pad::clearInjection(); }
};

TEST_F(GamePad, InjectedStateReadsBackExactly) {
    pad::State s;
    s.packetNumber = 42;
    s.buttons = pad::kA | pad::kStart;
    s.leftTrigger = 255;
    s.rightTrigger = 7;
    // Extreme stick values at both ends check that nothing is clamped or sign-flipped on the way
    // back out.
    s.thumbLX = -32768;
    s.thumbLY = 32767;
    s.thumbRX = 100;
    s.thumbRY = -100;
    pad::injectState(s);
    pad::State read;
    ASSERT_EQ(pad::getState(0, read), pad::kSuccess);
    EXPECT_EQ(read.packetNumber, 42u);
    EXPECT_EQ(read.buttons, pad::kA | pad::kStart);
    EXPECT_EQ(read.leftTrigger, 255);
    EXPECT_EQ(read.rightTrigger, 7);
    EXPECT_EQ(read.thumbLX, -32768);
    EXPECT_EQ(read.thumbLY, 32767);
    EXPECT_EQ(read.thumbRX, 100);
    EXPECT_EQ(read.thumbRY, -100);
    // Only pad 0 exists.
    EXPECT_EQ(pad::getState(1, read), pad::kDeviceNotConnected);
}

TEST_F(GamePad, DisconnectedLeavesTheStateAlone) {
    pad::injectDisconnected();
    pad::State read;
    // A sentinel value: the check below shows that getState writes nothing into the output while
    // the pad is disconnected.
    read.buttons = 0x1234;
    EXPECT_EQ(pad::getState(0, read), 1167u);
    EXPECT_EQ(read.buttons, 0x1234);
    EXPECT_EQ(pad::setState(0, pad::Vibration{1, 2}), 1167u);
}

TEST_F(GamePad, VibrationIsRecordedWhileInjected) {
    pad::injectState(pad::State{});
    // Counted relative to the value before the call, because vibrations recorded by earlier tests
    // may still be in the count.
    const int before = pad::vibrationCount();
    EXPECT_EQ(pad::setState(0, pad::Vibration{65535, 32767}), pad::kSuccess);
    EXPECT_EQ(pad::vibrationCount(), before + 1);
    EXPECT_EQ(pad::lastVibration().leftMotorSpeed, 65535);
    EXPECT_EQ(pad::lastVibration().rightMotorSpeed, 32767);
    // A request to a pad other than 0 fails and, as the next check shows, is not recorded.
    EXPECT_EQ(pad::setState(3, pad::Vibration{1, 1}), pad::kDeviceNotConnected);
    EXPECT_EQ(pad::vibrationCount(), before + 1);
}

TEST_F(GamePad, RealBackendWithoutAPadIsNotConnected) {
    // SDL's game controller; on a machine without a pad this is "not connected".
    pad::State read;
    read.buttons = 0x55;
    const std::uint32_t result = pad::getState(0, read);
    // On a machine with a real pad the disconnected path cannot be checked, so the test is skipped
    // there rather than failed.
    if (result == pad::kSuccess) GTEST_SKIP() << "a game pad is connected";
    EXPECT_EQ(result, pad::kDeviceNotConnected);
    EXPECT_EQ(read.buttons, 0x55);
    EXPECT_EQ(pad::setState(0, pad::Vibration{100, 100}), pad::kDeviceNotConnected);
}

}  // namespace
