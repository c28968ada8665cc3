/*
 * Ties one loaded sound bank to this object's lifetime through the engine's reference-counted
 * loadBank and unloadBank.
 */
#include "showroom/sound_bank.h"

#include "audio/audio_engine.h"

SoundBank::SoundBank(AudioEngine* engine_, const std::wstring& path_) : engine(engine_), path(path_) {
    engine->loadBank(path);
}

SoundBank::~SoundBank() { engine->unloadBank(path); }
