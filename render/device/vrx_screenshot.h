#pragma once
// Screenshots of the back buffer.
#include <cstdint>
#include <string>

// Saves the current back buffer: type 0 JPEG, 1 PNG, 2 BMP, 3 DDS, any other JPEG. A file that
// cannot be written prints an "ERROR:" line.
void vrxSaveScreenshot(const std::wstring& path, int32_t type);
