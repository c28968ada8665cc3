/*
 * Adapts pad 0 of the platform pad layer to the Joypad interface. poll copies the pad's state into
 * the state field. Every getter scales or remaps that copy, so getters report the last poll until
 * poll runs again. setVibration writes to the pad directly and leaves state alone.
 */
#include "core/x360_joypad.h"

namespace {

// Walked in this order; each pressed pad button sets its bit.
struct ButtonBit {
    std::uint16_t button;
    int bit;
};
// With A and Start pressed, getButtons gives (1 << 5) | (1 << 13) = 8224. No entry uses bit 0.
constexpr ButtonBit kButtonBits[] = {
    {pad::kRightShoulder, 10}, {pad::kLeftShoulder, 9}, {pad::kA, 5},          {pad::kB, 6},
    {pad::kX, 7},              {pad::kY, 8},            {pad::kDPadLeft, 1},   {pad::kDPadRight, 2},
    {pad::kDPadUp, 3},         {pad::kDPadDown, 4},     {pad::kLeftThumb, 11}, {pad::kRightThumb, 12},
    {pad::kStart, 13},         {pad::kBack, 14},
};

// value x 65535, truncated to 16 bits (the low 16 bits of the integer part).
std::uint16_t motorSpeed(float value) {
    const double scaled = static_cast<double>(value) * 65535.0;
    // The range check keeps the conversion to int32_t defined. For example, 0.5 scales to 32767.5
    // and is truncated to 32767.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) return 0;  // NaN or out of range
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)));
}

}  // namespace

std::uint32_t X360Joypad::poll() {
    // Zeroing first means any field that getState leaves unwritten reads as 0, not as the previous
    // poll's value.
    state = pad::State{};
    return pad::getState(0, state);
}

vec2f X360Joypad::getLeftStick() { return vec2f(state.thumbLX / 32767.0f, state.thumbLY / 32767.0f); }

vec2f X360Joypad::getRightStick() { return vec2f(state.thumbRX / 32767.0f, state.thumbRY / 32767.0f); }

float X360Joypad::getLeftTrigger() { return state.leftTrigger / 255.0f; }

float X360Joypad::getRightTrigger() { return state.rightTrigger / 255.0f; }

int X360Joypad::getButtons() {
    int mask = 0;
    for (const ButtonBit& b : kButtonBits) {
        if (state.buttons & b.button) mask |= 1 << b.bit;
    }
    return mask;
}

void X360Joypad::setVibration(float left, float right) {
    pad::Vibration v;
    v.leftMotorSpeed = motorSpeed(left);
    v.rightMotorSpeed = motorSpeed(right);
    pad::setState(0, v);
}
