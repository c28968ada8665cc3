// "GUIDs.txt" listings, read into the audio engine's registry (on the null output).
#include "audio/audio_engine.h"
#include "platform/sound/hooks.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
AudioEngine* engine = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::enterRunFolder();  // the engine's program settings and banks
    sound::hooks::setSystemDeviceEnabled(false);
    engine = new AudioEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine->registeredGuids.clear();
    engine->loadGUIDs(fuzz::writeInput(data, size, "sfx/GUIDs.txt"));
    engine->getEventGUID(L"event:/doors/open");
    return 0;
}
