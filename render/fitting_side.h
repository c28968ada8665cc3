#pragma once
// Sizes of the targets a settings value asks for, brought within what the device makes.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

// The largest side up to `wanted` whose resources the device makes: its widest texture at most,
// halved while `fits` says they do not fit in what it can allocate; never below `smallest`.
int32_t largestFittingSide(int32_t wanted, int32_t smallest, const std::function<bool(int32_t side)>& fits);

// The side a settings key of `file` asks for, brought within [smallest, useful] (a larger side
// shows no more detail in the picture) and within what the device makes (largestFittingSide),
// with one WARNING line naming the file, the key and the side used when it changes.
int32_t fittingSideSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key, int32_t wanted,
                           int32_t smallest, const std::function<bool(int32_t side)>& fits,
                           int32_t useful = std::numeric_limits<int32_t>::max());
