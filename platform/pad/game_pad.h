#pragma once
// The game pad as the XInput calls see it, over SDL2's game controller.
// Pad 0 is the first game controller SDL finds; other user indices are never connected.
#include <cstdint>

namespace pad {

// Result codes.
constexpr std::uint32_t kSuccess = 0;
constexpr std::uint32_t kDeviceNotConnected = 1167;

// Button bits of State::buttons (the XInput numbers).
enum Button : std::uint16_t {
    kDPadUp = 0x0001,
    kDPadDown = 0x0002,
    kDPadLeft = 0x0004,
    kDPadRight = 0x0008,
    kStart = 0x0010,
    kBack = 0x0020,
    kLeftThumb = 0x0040,
    kRightThumb = 0x0080,
    kLeftShoulder = 0x0100,
    kRightShoulder = 0x0200,
    kA = 0x1000,
    kB = 0x2000,
    kX = 0x4000,
    kY = 0x8000,
};

// XINPUT_STATE: the packet number grows whenever the pad's state changed; triggers 0..255; the
// stick axes -32768..32767 with y positive upward.
struct State {
    std::uint32_t packetNumber = 0;
    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0;
    std::uint8_t rightTrigger = 0;
    std::int16_t thumbLX = 0;
    std::int16_t thumbLY = 0;
    std::int16_t thumbRX = 0;
    std::int16_t thumbRY = 0;
};

// XINPUT_VIBRATION: left = the low-frequency motor, right = the high-frequency one.
struct Vibration {
    std::uint16_t leftMotorSpeed = 0;
    std::uint16_t rightMotorSpeed = 0;
};

// XInputGetState: kSuccess and the state, or kDeviceNotConnected (state untouched).
std::uint32_t getState(std::uint32_t userIndex, State& state);
// XInputSetState: kSuccess when the pad is there (the motors then run at those speeds until the
// next call), else kDeviceNotConnected.
std::uint32_t setState(std::uint32_t userIndex, const Vibration& vibration);

// Test hooks. While a state is injected, pad 0 is connected and reads exactly that state (SDL is
// not asked); injectDisconnected makes pad 0 read as not connected; clearInjection returns to SDL.
void injectState(const State& state);
void injectDisconnected();
void clearInjection();
// The last vibration setState accepted for pad 0 (also while injected), and how many it accepted.
Vibration lastVibration();
int vibrationCount();

}  // namespace pad
