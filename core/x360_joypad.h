#pragma once
// The first game pad (XInput shaped, platform/pad) and its vibration motors.
#include <cstdint>

#include "core/vectors.h"
#include "platform/pad/game_pad.h"

class Joypad {
public:
    virtual std::uint32_t poll() = 0;
    virtual vec2f getLeftStick() = 0;
    virtual vec2f getRightStick() = 0;
    virtual float getLeftTrigger() = 0;
    virtual float getRightTrigger() = 0;
    virtual int getButtons() = 0;
    virtual void setVibration(float left, float right) = 0;

protected:
    // Never deleted through this interface.
    ~Joypad() = default;
};

class X360Joypad : public Joypad {
public:
    X360Joypad() = default;
    virtual ~X360Joypad() = default;

    // Zeroes state, then reads pad 0 into it; 0 when connected, 1167 when not.
    std::uint32_t poll() override;
    vec2f getLeftStick() override;   // thumb / 32767
    vec2f getRightStick() override;
    float getLeftTrigger() override;  // trigger / 255
    float getRightTrigger() override;
    int getButtons() override;        // bit table
    // Each motor: value x 65535 truncated to 16 bits, sent to pad 0.
    void setVibration(float left, float right) override;

    // The state of the last poll (zeros before the first one).
    pad::State state{};
};
