#pragma once
// Sizes of the targets a settings value asks for, brought within what the device makes.
#include <cstdint>
#include <functional>

// The largest side up to `wanted` whose resources the device makes: its widest texture at most,
// halved while `fits` says they do not fit in what it can allocate; never below `smallest`.
int32_t largestFittingSide(int32_t wanted, int32_t smallest, const std::function<bool(int32_t side)>& fits);
