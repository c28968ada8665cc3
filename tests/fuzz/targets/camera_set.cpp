// Camera sets, their splines, and the pick of a camera by track position.
#include "render/camera/camera_manager.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CameraManager set(fuzz::writeInput(data, size, "tracks/data/cameras.ini"));
    set.loadSplines(fuzz::scratchPath("tracks/data/"));
    for (float position : {0.0f, 0.5f, 1.0f}) set.selectCamera(position);
    return 0;
}
