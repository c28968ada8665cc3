// "GUIDs.txt" listings, read into the audio engine's registry (on the null output).
#include "audio/audio_engine.h"
#include "platform/sound/hooks.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static AudioEngine* engine = [] {
        fuzz::enterRunFolder();  // the engine's program settings
        sound::hooks::setSystemDeviceEnabled(false);
        return new AudioEngine();
    }();
    engine->registeredGuids.clear();
    engine->loadGUIDs(fuzz::writeInput(data, size, "sfx/GUIDs.txt"));
    engine->getEventGUID(L"event:/doors/open");
    return 0;
}
