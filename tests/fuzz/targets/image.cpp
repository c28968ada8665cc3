// Image files as the texture loader decodes them (with a generated mip chain), then the top level
// converted to RGBA8 as the savers do. Built as one target per format, each with its own seeds;
// the reader is picked by content, as the loader does.
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    img::Image image;
    std::string error;
    if (!img::loadImageMemory(data, size, image, true, &error)) return 0;
    std::vector<uint8_t> rgba;
    img::toRGBA8(image, 0, rgba, &error);
    return 0;
}
