#pragma once
// Screenshots of the back buffer.
#include <cstdint>
#include <string>

namespace img {
struct Image;
}

// Saves the current back buffer: type 0 JPEG, 1 PNG, 2 BMP, 3 DDS, any other JPEG. A file that
// cannot be written prints an "ERROR:" line. True when the file was written.
bool vrxSaveScreenshot(const std::wstring& path, int32_t type);

// The current back buffer as an 8-bit RGBA image (a multisampled buffer resolved); false when
// there is no device or the read-back failed.
bool vrxReadBackBuffer(img::Image& out);
