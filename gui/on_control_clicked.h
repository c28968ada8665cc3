#pragma once
// The record handed to a control's click listeners.
#include <cstdint>

namespace tzgui {

class Control;

struct OnControlClicked {
    Control* sender = nullptr;
    // The click point in the sender's local coordinates, truncated toward zero; 0, 0 for clicks
    // made by auto-repeat.
    int32_t x = 0, y = 0;
};

}  // namespace tzgui
