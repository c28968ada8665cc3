// "GUIDs.txt" listings, read into the registry of an audio engine on the null output. Each
// input gets an engine of its own, released after it.
#include "audio/audio_engine.h"
#include "platform/sound/hooks.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterRunFolder();  // the engine's program settings and banks
    sound::hooks::setSystemDeviceEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioEngine engine;
    engine.loadGUIDs(fuzz::writeInput(data, size, "sfx/GUIDs.txt"));
    engine.getEventGUID(L"event:/doors/open");
    return 0;
}
