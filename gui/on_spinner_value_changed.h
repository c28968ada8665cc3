#pragma once
// The record handed to a spinner's value listeners.
#include <cstdint>

namespace tzgui {

class Spinner;

struct OnSpinnerValueChanged {
    Spinner* sender = nullptr;
    int32_t value = 0;  // the value just set
};

}  // namespace tzgui
