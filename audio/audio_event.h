#pragma once
// One playing event of the audio engine, addressed by its path ("event:/...").
#include <string>

#include "platform/sound/sound.h"

class AudioEngine;

class AudioEvent {
public:
    AudioEvent(AudioEngine* engine, const std::wstring& path);
    ~AudioEvent();
    AudioEvent(const AudioEvent&) = delete;
    AudioEvent& operator=(const AudioEvent&) = delete;

    // From the beginning of the timeline.
    void start();
    // Lets the event fade out.
    void stop();
    // Playing, sustaining or starting; false without an instance or when the query fails.
    bool isPlaying();
    void setPaused(bool paused);
    void setActive(bool active);
    void setBaseVolume(float volume);
    void setParameter(const std::string& name, float value);

    AudioEngine* engine;
    sound::studio::EventDescription description;
    sound::studio::EventInstance instance;
    float baseVolume = 1;
    std::wstring path;
};
