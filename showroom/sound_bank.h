#pragma once
// One loaded sound bank: loaded by the constructor, unloaded by the destructor. The car and the
// showroom environments each keep theirs for as long as they live.
#include <string>

class AudioEngine;

class SoundBank {
public:
    SoundBank(AudioEngine* engine, const std::wstring& path);
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    AudioEngine* engine;  // not owned
    std::wstring path;
};
