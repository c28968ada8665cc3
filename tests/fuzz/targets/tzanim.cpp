// Node animations.
#include <vector>

#include "render/scene/animation.h"
#include "tests/fuzz/fuzz_input.h"

// Writes the input as a .tzanim file and loads its tracks into an empty vector.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<AnimationTrack> tracks;
    loadAnimation(tracks, fuzz::writeInput(data, size, "animations/track.tzanim"));
    return 0;
}
