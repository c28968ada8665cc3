/*
 * Tests X360Joypad against the pad injection layer. Each test injects a pad state or a disconnect,
 * calls poll(), and then checks what the getters report: the scaled sticks and triggers, the
 * button bit mask and the poll result. The vibration test reads back the last motor speeds sent.
 * The fixture clears the injection after every test, and the one test that injects nothing polls
 * the real backend.
 */
#include "core/x360_joypad.h"

#include <gtest/gtest.h>

namespace {

class JoypadTest : public ::testing::Test {
protected:
    // Without this, an injected state or disconnect would outlive its test.
    void TearDown() override { pad::clearInjection(); }
};

TEST_F(JoypadTest, NotConnectedReadsZeros) {
    pad::injectDisconnected();
    X360Joypad pad;
    // These fields are non-zero before polling, which shows that poll() clears them instead of
    // keeping old values.
    pad.state.thumbLX = 1234;
    pad.state.buttons = pad::kA;
    pad.state.leftTrigger = 9;
    EXPECT_EQ(pad.poll(), 1167u);
    EXPECT_EQ(pad.getLeftStick().x, 0.0f);
    EXPECT_EQ(pad.getLeftStick().y, 0.0f);
    EXPECT_EQ(pad.getRightStick().x, 0.0f);
    EXPECT_EQ(pad.getRightStick().y, 0.0f);
    EXPECT_EQ(pad.getLeftTrigger(), 0.0f);
    EXPECT_EQ(pad.getRightTrigger(), 0.0f);
    EXPECT_EQ(pad.getButtons(), 0);
}

TEST_F(JoypadTest, RealBackendWithoutAPad) {
    X360Joypad pad;
    const std::uint32_t result = pad.poll();
    // With a pad present, poll() returns 0 and the zero readings below would not hold.
    if (result == 0) GTEST_SKIP() << "a game pad is connected";
    EXPECT_EQ(result, 1167u);
    EXPECT_EQ(pad.getButtons(), 0);
    EXPECT_EQ(pad.getLeftTrigger(), 0.0f);
}

// Sticks divide by 32767 and triggers by 255. So 16384 gives about 0.50002, 51 gives 0.2, and
// -32768 gives about -1.00003, which is not clamped to -1.
TEST_F(JoypadTest, Scaling) {
    pad::State s;
    s.thumbLX = 32767;
    s.thumbLY = -32768;
    s.thumbRX = 16384;
    s.thumbRY = 0;
    s.leftTrigger = 255;
    s.rightTrigger = 51;
    pad::injectState(s);
    X360Joypad pad;
    EXPECT_EQ(pad.poll(), 0u);
    EXPECT_FLOAT_EQ(pad.getLeftStick().x, 1.0f);
    EXPECT_FLOAT_EQ(pad.getLeftStick().y, -32768.0f / 32767.0f);
    EXPECT_LT(pad.getLeftStick().y, -1.0f);
    EXPECT_FLOAT_EQ(pad.getRightStick().x, 16384.0f / 32767.0f);
    EXPECT_EQ(pad.getRightStick().y, 0.0f);
    EXPECT_FLOAT_EQ(pad.getLeftTrigger(), 1.0f);
    EXPECT_FLOAT_EQ(pad.getRightTrigger(), 0.2f);
}

TEST_F(JoypadTest, ButtonTable) {
    const struct { std::uint16_t button; int bit; } table[] = {
        {pad::kRightShoulder, 10}, {pad::kLeftShoulder, 9}, {pad::kA, 5},          {pad::kB, 6},
        {pad::kX, 7},              {pad::kY, 8},            {pad::kDPadLeft, 1},   {pad::kDPadRight, 2},
        {pad::kDPadUp, 3},         {pad::kDPadDown, 4},     {pad::kLeftThumb, 11}, {pad::kRightThumb, 12},
        {pad::kStart, 13},         {pad::kBack, 14},
    };
    X360Joypad pad;
    int all = 0;
    std::uint16_t every = 0;
    for (const auto& row : table) {
        pad::State s;
        s.buttons = row.button;
        pad::injectState(s);
        EXPECT_EQ(pad.poll(), 0u);
        // Each flag must map to exactly its bit; streaming the flag identifies the failing row.
        EXPECT_EQ(pad.getButtons(), 1 << row.bit) << row.button;
        all |= 1 << row.bit;
        every = static_cast<std::uint16_t>(every | row.button);
    }
    pad::State s;
    s.buttons = every;
    pad::injectState(s);
    pad.poll();
    EXPECT_EQ(pad.getButtons(), all);
    EXPECT_EQ(all & 1, 0);  // bit 0 is never set

    // With two flags at once, bit 5 plus bit 13 gives 32 + 8192 = 8224.
    s.buttons = pad::kA | pad::kStart;
    pad::injectState(s);
    pad.poll();
    EXPECT_EQ(pad.getButtons(), (1 << 5) | (1 << 13));
}

TEST_F(JoypadTest, PollZeroesTheStateFirst) {
    pad::State s;
    s.buttons = pad::kB;
    s.packetNumber = 9;
    pad::injectState(s);
    X360Joypad pad;
    pad.poll();
    // packetNumber comes from the injected state, and the disconnected poll below resets it to 0.
    EXPECT_EQ(pad.state.packetNumber, 9u);
    pad::injectDisconnected();
    EXPECT_EQ(pad.poll(), 1167u);
    EXPECT_EQ(pad.state.packetNumber, 0u);
    EXPECT_EQ(pad.getButtons(), 0);
}

TEST_F(JoypadTest, Vibration) {
    pad::injectState(pad::State{});
    X360Joypad pad;
    // Speeds are the value times 65535, truncated: 0.5 gives 32767.5, stored as 32767, and 0.25
    // gives 16383.75, stored as 16383.
    pad.setVibration(1.0f, 0.5f);
    EXPECT_EQ(pad::lastVibration().leftMotorSpeed, 65535);
    EXPECT_EQ(pad::lastVibration().rightMotorSpeed, 32767);
    pad.setVibration(0.0f, 0.25f);
    EXPECT_EQ(pad::lastVibration().leftMotorSpeed, 0);
    EXPECT_EQ(pad::lastVibration().rightMotorSpeed, 16383);
    // Truncated to 16 bits: 2 x 65535 = 131070 -> 0xFFFE.
    pad.setVibration(2.0f, 0.0f);
    EXPECT_EQ(pad::lastVibration().leftMotorSpeed, 0xFFFE);
}

}  // namespace
