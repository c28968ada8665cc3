// Timelines, commands and the mix, read back from the WAV output with an injected clock.
#include <cmath>

#include "platform/os/clock.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using sound::Result;
using sound::studio::PlaybackState;
using sound::studio::StopMode;

constexpr int RATE = 48000;

// The event's third argument of 0.25 s limits play of the 1 s tone, so the instance reads Starting
// until the first update and Stopped after the third. Output spans 0.3 s, or 14400 frames at 48
// kHz, and samples past 0.25 s are zero.
TEST_F(SoundTest, StartReadsStartingThenPlayingThenStoppedAtTheEnd) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav", 0.25f)});
    startSystem();
    auto instance = instanceOf(bank, "event:/tone");
    EXPECT_EQ(state(instance), PlaybackState::Stopped);
    ASSERT_EQ(instance.start(), Result::Ok);
    EXPECT_EQ(state(instance), PlaybackState::Starting);
    step(0.1);
    EXPECT_EQ(state(instance), PlaybackState::Playing);
    int position = 0;
    EXPECT_EQ(instance.getTimelinePosition(&position), Result::Ok);
    // Position is in milliseconds: one 0.1 s step from the start gives 100.
    EXPECT_EQ(position, 100);
    step(0.1);
    EXPECT_EQ(state(instance), PlaybackState::Playing);
    step(0.1);  // the 0.25 s length ran out inside this update
    EXPECT_EQ(state(instance), PlaybackState::Stopped);

    const sound::PcmData out = output();
    EXPECT_EQ(out.sampleRate, RATE);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.bitsPerSample, 16);
    // Each step mixes its length of audio even while nothing plays, so three 0.1 s steps give 0.3
    // * 48000 = 14400 frames.
    EXPECT_EQ(out.frames(), std::size_t(0.3 * RATE));
    EXPECT_NEAR(at(out, 0.0), 0.5f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.0, 1), 0.5f, TOLERANCE);  // mono plays on both sides
    EXPECT_NEAR(at(out, 0.2499), 0.5f, TOLERANCE);
    // Just past the 0.25 s length the mix must be exact silence, not merely near zero.
    EXPECT_EQ(at(out, 0.2501), 0.0f);
    EXPECT_EQ(at(out, 0.29), 0.0f);
}

// A start issued after the first 0.1 s step must leave that step silent and sound only from 0.1 s
// on.
TEST_F(SoundTest, NothingPlaysBeforeStart) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    startSystem();
    auto instance = instanceOf(bank, "event:/tone");
    step(0.1);
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.1);
    const sound::PcmData out = output();
    EXPECT_EQ(at(out, 0.05), 0.0f);
    EXPECT_NEAR(at(out, 0.1), 0.5f, TOLERANCE);  // the command applies at the next update
}

// The ramp's values equal its elapsed time in seconds, so the output shows where the timeline
// stood. Two 0.1 s steps while paused must be silent and must not advance the position.
TEST_F(SoundTest, PauseSilencesAndResumeGoesOnWhereItWas) {
    writeSamples("ramp.wav", sound_bank::ramp(1, RATE));
    const std::string bank = writeBank("b", {event("event:/ramp", "ramp.wav")});
    startSystem();
    auto instance = instanceOf(bank, "event:/ramp");
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.1);
    ASSERT_EQ(instance.setPaused(true), Result::Ok);
    bool paused = false;
    EXPECT_EQ(instance.getPaused(&paused), Result::Ok);
    EXPECT_TRUE(paused);
    step(0.1);
    step(0.1);
    EXPECT_EQ(state(instance), PlaybackState::Playing);  // paused is not stopped
    int position = 0;
    EXPECT_EQ(instance.getTimelinePosition(&position), Result::Ok);
    // Still 100 ms after 0.2 s of pause: paused time does not move the timeline.
    EXPECT_EQ(position, 100);
    ASSERT_EQ(instance.setPaused(false), Result::Ok);
    step(0.1);
    const sound::PcmData out = output();
    // At 0.05 s of output the ramp has played 0.05 s, so its value is 0.05.
    EXPECT_NEAR(at(out, 0.05), 0.05f, TOLERANCE);
    EXPECT_EQ(at(out, 0.1), 0.0f);
    EXPECT_EQ(at(out, 0.25), 0.0f);
    EXPECT_NEAR(at(out, 0.3), 0.1f, TOLERANCE);  // the ramp goes on from 0.1 s
    EXPECT_NEAR(at(out, 0.35), 0.15f, TOLERANCE);
}

// The fifth event argument gives a 0.05 s fade. The stop comes after 0.2 s of playing, so the fade
// starts at frame 9600 and lasts 2400 frames.
TEST_F(SoundTest, StopWithFadeOutFadesOverTheEventsFadeTime) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 2, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav", 0, false, 0.05f)});
    startSystem();
    auto instance = instanceOf(bank, "event:/tone");
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.2);
    ASSERT_EQ(instance.stop(StopMode::AllowFadeOut), Result::Ok);
    EXPECT_EQ(state(instance), PlaybackState::Stopping);
    // The two steps of 0.02 s and 0.08 s together reach well past the 50 ms fade, so the second
    // one ends it.
    step(0.02);
    EXPECT_EQ(state(instance), PlaybackState::Stopping);  // 20 of 50 ms faded
    step(0.08);
    EXPECT_EQ(state(instance), PlaybackState::Stopped);

    const sound::PcmData out = output();
    const std::size_t begin = std::size_t(0.2 * RATE), fade = std::size_t(0.05 * RATE);
    // Samples are interleaved stereo, so frame f of the left side is at index f * 2.
    EXPECT_NEAR(out.samples[(begin - 1) * 2], 0.5f, TOLERANCE);
    EXPECT_NEAR(out.samples[begin * 2], 0.5f, TOLERANCE);
    // Halfway through the fade, at frame 9600 + 1200, the 0.5 tone is at half level, 0.25.
    EXPECT_NEAR(out.samples[(begin + fade / 2) * 2], 0.25f, TOLERANCE);
    // Ten frames before the fade's end the level must still be above zero, so the fade does not
    // end early.
    EXPECT_GT(out.samples[(begin + fade - 10) * 2], 0.0f);
    // The fade lasts exactly its time: the last non-zero sample is inside it.
    std::size_t last = begin;
    // Scans the left side for the last non-zero frame after the stop, which should fall within 20
    // frames of the fade's end.
    for (std::size_t i = begin; i < out.frames(); ++i)
        if (out.samples[i * 2] != 0.0f) last = i;
    EXPECT_NEAR(double(last - begin), double(fade), 20.0);
    // At 0.26 s, 10 ms past the fade's end, the output is silent.
    EXPECT_EQ(at(out, 0.26), 0.0f);
}

// Event a has a 0.5 s fade but is stopped with Immediate, which skips the fade. Event b has no
// fade time, so AllowFadeOut stops it as abruptly.
TEST_F(SoundTest, StopImmediatelyAndFadeOfZero) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 2, RATE));
    const std::string bank = writeBank("b", {event("event:/a", "tone.wav", 0, false, 0.5f), event("event:/b", "tone.wav")});
    startSystem();
    auto a = instanceOf(bank, "event:/a");
    auto b = instanceOf(bank, "event:/b");
    ASSERT_EQ(a.start(), Result::Ok);
    ASSERT_EQ(b.start(), Result::Ok);
    step(0.1);
    ASSERT_EQ(a.stop(StopMode::Immediate), Result::Ok);
    ASSERT_EQ(b.stop(StopMode::AllowFadeOut), Result::Ok);  // no fade time: stops at once
    // Right after an Immediate stop the state reads Stopping; it turns Stopped only at the next
    // update.
    EXPECT_EQ(state(a), PlaybackState::Stopping);
    step(0.1);
    EXPECT_EQ(state(a), PlaybackState::Stopped);
    EXPECT_EQ(state(b), PlaybackState::Stopped);
    // Both instances stopped before the second step, so none of the 0.5 s fade of a is heard at
    // 0.1 s.
    EXPECT_EQ(at(output(), 0.1), 0.0f);
    // Stopping a stopped instance changes nothing.
    ASSERT_EQ(a.stop(StopMode::AllowFadeOut), Result::Ok);
    EXPECT_EQ(state(a), PlaybackState::Stopped);
}

// The 0.05 s ramp loops, so every multiple of 0.05 s begins a new cycle at 0 and the midpoints of
// cycles read 0.5.
TEST_F(SoundTest, LoopingEventRepeatsItsTimeline) {
    writeSamples("ramp.wav", sound_bank::ramp(0.05f, RATE));
    const std::string bank = writeBank("b", {event("event:/loop", "ramp.wav", 0, true)});
    startSystem();
    auto instance = instanceOf(bank, "event:/loop");
    ASSERT_EQ(instance.start(), Result::Ok);
    // Two 0.2 s steps span eight loop cycles, and the instance still reads Playing after them.
    step(0.2);
    step(0.2);
    EXPECT_EQ(state(instance), PlaybackState::Playing);
    const sound::PcmData out = output();
    for (double t : {0.0, 0.05, 0.1, 0.15, 0.35}) EXPECT_NEAR(at(out, t), 0.0f, TOLERANCE) << t;
    // At 0.375 s the eighth cycle has played 0.025 s of its 0.05 s, so its value is 0.5.
    for (double t : {0.025, 0.075, 0.375}) EXPECT_NEAR(at(out, t), 0.5f, TOLERANCE) << t;
}

// The event length of 0.3 s outlasts the 0.1 s tone, so the rest of the timeline plays silence.
// The instance keeps Playing until the length runs out inside the second step.
TEST_F(SoundTest, LengthLongerThanTheSamplePlaysSilenceToTheEnd) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 0.1f, RATE));
    const std::string bank = writeBank("b", {event("event:/long", "tone.wav", 0.3f)});
    startSystem();
    auto instance = instanceOf(bank, "event:/long");
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.2);
    EXPECT_EQ(state(instance), PlaybackState::Playing);
    EXPECT_EQ(at(output(), 0.15), 0.0f);
    step(0.2);
    EXPECT_EQ(state(instance), PlaybackState::Stopped);
}

// A second start while playing restarts the timeline: the ramp reads 0.19 just before the restart
// at 0.2 s and 0 just after it.
TEST_F(SoundTest, StartAgainRestartsFromTheBeginning) {
    writeSamples("ramp.wav", sound_bank::ramp(1, RATE));
    const std::string bank = writeBank("b", {event("event:/ramp", "ramp.wav")});
    startSystem();
    auto instance = instanceOf(bank, "event:/ramp");
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.2);
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.1);
    const sound::PcmData out = output();
    EXPECT_NEAR(at(out, 0.19), 0.19f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.2), 0.0f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.25), 0.05f, TOLERANCE);
}

// A position set before start is kept and used by start, so output begins halfway up the 1 s ramp
// at 0.5.
TEST_F(SoundTest, TimelinePositionBeforeStart) {
    writeSamples("ramp.wav", sound_bank::ramp(1, RATE));
    const std::string bank = writeBank("b", {event("event:/ramp", "ramp.wav")});
    startSystem();
    auto instance = instanceOf(bank, "event:/ramp");
    ASSERT_EQ(instance.setTimelinePosition(500), Result::Ok);
    int position = 0;
    EXPECT_EQ(instance.getTimelinePosition(&position), Result::Ok);
    EXPECT_EQ(position, 500);
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.1);
    EXPECT_NEAR(at(output(), 0.0), 0.5f, TOLERANCE);
    // Negative positions are rejected with ErrInvalidParam.
    EXPECT_EQ(instance.setTimelinePosition(-1), Result::ErrInvalidParam);
    // The audio engine's start: position 0, then start.
    ASSERT_EQ(instance.setTimelinePosition(0), Result::Ok);
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.1);
    // Setting the position to 0 and starting again restarts the ramp at 0 from 0.1 s of output.
    EXPECT_NEAR(at(output(), 0.1), 0.0f, TOLERANCE);
}

// Instance and master volumes multiply the 0.8 tone in turn: 0.8 for the first 0.1 s, 0.8 * 0.5 =
// 0.4 for the second, and 0.4 * 0.25 = 0.1 for the third. Master 0 gives silence for the fourth.
TEST_F(SoundTest, VolumesAndTheMasterChannelGroup) {
    writeSamples("tone.wav", sound_bank::constantTone(0.8f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    startSystem();
    sound::ChannelGroup master;
    ASSERT_EQ(lowLevel.getMasterChannelGroup(&master), Result::Ok);
    auto instance = instanceOf(bank, "event:/tone");
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.1);
    ASSERT_EQ(instance.setVolume(0.5f), Result::Ok);
    float volume = 0;
    EXPECT_EQ(instance.getVolume(&volume), Result::Ok);
    EXPECT_EQ(volume, 0.5f);
    step(0.1);
    ASSERT_EQ(master.setVolume(0.25f), Result::Ok);
    EXPECT_EQ(master.getVolume(&volume), Result::Ok);
    EXPECT_EQ(volume, 0.25f);
    step(0.1);
    // NaN and infinite volumes are refused with ErrInvalidFloat, so the 0.5 and 0.25 volumes stay
    // in force.
    EXPECT_EQ(instance.setVolume(std::nanf("")), Result::ErrInvalidFloat);
    EXPECT_EQ(instance.setVolume(INFINITY), Result::ErrInvalidFloat);
    EXPECT_EQ(master.setVolume(std::nanf("")), Result::ErrInvalidFloat);
    ASSERT_EQ(master.setVolume(0), Result::Ok);
    step(0.1);
    const sound::PcmData out = output();
    EXPECT_NEAR(at(out, 0.05), 0.8f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.15), 0.4f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.25), 0.1f, TOLERANCE);
    EXPECT_EQ(at(out, 0.35), 0.0f);
}

// Voices add in the mix: 0.25 + 0.5 = 0.75. Two instances of the same 0.9 event give 1.8, which
// the 16-bit output clips to its largest value.
TEST_F(SoundTest, TwoInstancesAreSummedAndTheSumIsClipped) {
    writeSamples("a.wav", sound_bank::constantTone(0.25f, 1, RATE));
    writeSamples("b.wav", sound_bank::constantTone(0.5f, 1, RATE));
    writeSamples("loud.wav", sound_bank::constantTone(0.9f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/a", "a.wav"), event("event:/b", "b.wav"),
                                             event("event:/loud", "loud.wav")});
    startSystem();
    auto a = instanceOf(bank, "event:/a");
    auto b = instanceOf(bank, "event:/b");
    auto loud1 = instanceOf(bank, "event:/loud");
    auto loud2 = instanceOf(bank, "event:/loud");
    ASSERT_EQ(a.start(), Result::Ok);
    ASSERT_EQ(b.start(), Result::Ok);
    step(0.1);
    int channels = 0;
    EXPECT_EQ(lowLevel.getChannelsPlaying(&channels), Result::Ok);
    // Each started instance takes one playing channel, so two started instances give 2.
    EXPECT_EQ(channels, 2);
    ASSERT_EQ(a.stop(StopMode::Immediate), Result::Ok);
    ASSERT_EQ(b.stop(StopMode::Immediate), Result::Ok);
    ASSERT_EQ(loud1.start(), Result::Ok);
    ASSERT_EQ(loud2.start(), Result::Ok);
    step(0.1);
    const sound::PcmData out = output();
    EXPECT_NEAR(at(out, 0.05), 0.75f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.15), 32767.0f / 32768.0f, TOLERANCE);  // 1.8 clipped to full scale
}

TEST_F(SoundTest, ThreeDimensionalEventsGetQuieterWithDistance) {
    writeSamples("tone.wav", sound_bank::constantTone(0.8f, 2, RATE));
    sound_bank::Event e = event("event:/engine", "tone.wav");
    e.is3D = true;
    e.minDistance = 1;
    e.maxDistance = 100;
    const std::string bank = writeBank("b", {e, event("event:/music", "tone.wav")});
    startSystem();
    sound::Attributes3D listener;
    listener.forward = {0, 0, -1};  // right-handed: right is +x
    listener.up = {0, 1, 0};
    // Listener 0 is set before any instance exists, and its position stays at its default.
    ASSERT_EQ(studio.setListenerAttributes(0, &listener), Result::Ok);
    auto engine = instanceOf(bank, "event:/engine");
    auto music = instanceOf(bank, "event:/music");
    sound::Attributes3D at3;
    EXPECT_EQ(engine.get3DAttributes(&at3), Result::Ok);
    EXPECT_EQ(at3.forward.z, 1.0f);  // the defaults
    EXPECT_EQ(at3.up.y, 1.0f);
    ASSERT_EQ(engine.start(), Result::Ok);
    step(0.1);  // at the listener: full volume
    // Distance 4 along the listener's forward axis, straight ahead of it.
    at3.position = {0, 0, -4};
    ASSERT_EQ(engine.set3DAttributes(&at3), Result::Ok);
    step(0.1);
    at3.position = {0, 0, -16};
    ASSERT_EQ(engine.set3DAttributes(&at3), Result::Ok);
    step(0.1);
    // 1000 units is past the maximum distance of 100, so the level is held at the maximum
    // distance's value rather than falling further.
    at3.position = {0, 0, -1000};
    ASSERT_EQ(engine.set3DAttributes(&at3), Result::Ok);
    step(0.1);
    at3.position = {8, 0, 0};  // to the right
    ASSERT_EQ(engine.set3DAttributes(&at3), Result::Ok);
    step(0.1);
    ASSERT_EQ(engine.stop(StopMode::Immediate), Result::Ok);
    ASSERT_EQ(music.set3DAttributes(&at3), Result::Ok);  // not a 3-D event: no effect
    ASSERT_EQ(music.start(), Result::Ok);
    step(0.1);
    at3.position.y = std::nanf("");
    // A NaN in any coordinate is rejected with ErrInvalidFloat.
    EXPECT_EQ(engine.set3DAttributes(&at3), Result::ErrInvalidFloat);

    const sound::PcmData out = output();
    const float near = at(out, 0.05), mid = at(out, 0.15), far = at(out, 0.25), beyond = at(out, 0.35);
    EXPECT_NEAR(near, 0.8f, TOLERANCE);
    EXPECT_NEAR(mid, 0.2f, TOLERANCE);
    EXPECT_NEAR(far, 0.05f, TOLERANCE);
    EXPECT_NEAR(beyond, 0.008f, TOLERANCE);  // min / max from the maximum distance on
    EXPECT_GT(near, mid);
    EXPECT_GT(mid, far);
    EXPECT_GT(far, beyond);
    EXPECT_NEAR(at(out, 0.45, 1), 0.1f, TOLERANCE);  // right side
    EXPECT_EQ(at(out, 0.45, 0), 0.0f);
    // The 2-D music event plays 0.8 on both sides, despite the 3-D attributes set on it.
    EXPECT_NEAR(at(out, 0.55, 0), 0.8f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.55, 1), 0.8f, TOLERANCE);
}

// No listener attributes are set here, so the defaults apply. A source at x = 1 plays only on the
// right side at full 0.8, the reverse of the right-handed setup's orientation.
TEST_F(SoundTest, LeftHandedListenerMirrorsThePan) {
    writeSamples("tone.wav", sound_bank::constantTone(0.8f, 1, RATE));
    sound_bank::Event e = event("event:/engine", "tone.wav");
    e.is3D = true;
    const std::string bank = writeBank("b", {e});
    startSystem(true, sound::INIT_NORMAL);
    auto engine = instanceOf(bank, "event:/engine");
    sound::Attributes3D a;
    a.position = {1, 0, 0};  // listener looks down +z, up +y: +x is to the right
    ASSERT_EQ(engine.set3DAttributes(&a), Result::Ok);
    ASSERT_EQ(engine.start(), Result::Ok);
    step(0.1);
    const sound::PcmData out = output();
    EXPECT_EQ(at(out, 0.05, 0), 0.0f);
    EXPECT_NEAR(at(out, 0.05, 1), 0.8f, TOLERANCE);
}

// Builds one second of interleaved stereo with 0.25 on the left and -0.5 on the right. A 24-bit
// file at 24 kHz checks conversion of both format and rate.
TEST_F(SoundTest, StereoSamplesKeepTheirSidesAndOtherRatesAreResampled) {
    std::vector<float> stereo;
    for (int i = 0; i < RATE; ++i) {
        stereo.push_back(0.25f);
        stereo.push_back(-0.5f);
    }
    writeSamples("stereo.wav", stereo, RATE, 2);
    writeSamples("slow.wav", sound_bank::constantTone(0.5f, 0.2f, 24000), 24000, 1, sound_bank::SampleFormat::Pcm24);
    const std::string bank = writeBank("b", {event("event:/stereo", "stereo.wav"), event("event:/slow", "slow.wav")});
    startSystem();
    auto stereoInstance = instanceOf(bank, "event:/stereo");
    auto slowInstance = instanceOf(bank, "event:/slow");
    ASSERT_EQ(stereoInstance.start(), Result::Ok);
    step(0.1);
    ASSERT_EQ(stereoInstance.stop(StopMode::Immediate), Result::Ok);
    // The slow sample starts at 0.1 s of output and lasts 0.2 s, so it ends at 0.3 s. The 0.3 s
    // step carries past that, to 0.4 s.
    ASSERT_EQ(slowInstance.start(), Result::Ok);
    step(0.3);
    EXPECT_EQ(state(slowInstance), PlaybackState::Stopped);
    const sound::PcmData out = output();
    EXPECT_NEAR(at(out, 0.05, 0), 0.25f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.05, 1), -0.5f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.2), 0.5f, TOLERANCE);
    EXPECT_NEAR(at(out, 0.299), 0.5f, TOLERANCE);  // 0.2 s at 24 kHz lasts 0.2 s at 48 kHz
    EXPECT_EQ(at(out, 0.301), 0.0f);
}

// The state parameter has range 0 to 1 and default 0. The conditional sample plays open.wav while
// the value is in 0.5 to 1; otherwise the event's own close.wav plays. Each start plays 0.1 s of
// the chosen sample.
TEST_F(SoundTest, ParametersWithRangesAndConditionalSamples) {
    writeSamples("close.wav", sound_bank::constantTone(0.25f, 1, RATE));
    writeSamples("open.wav", sound_bank::constantTone(0.5f, 1, RATE));
    sound_bank::Event door = event("event:/cars/dw5/door", "close.wav", 0.1f);
    door.parameters.push_back({"state", 0, 1, 0});
    door.conditionalSamples.push_back({"state", 0.5f, 1, "open.wav"});
    const std::string bank = writeBank("b", {door});
    startSystem();
    auto instance = instanceOf(bank, "event:/cars/dw5/door");
    float value = -1;
    EXPECT_EQ(instance.getParameterValue("state", &value), Result::Ok);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(instance.setParameterValue("STATE", 5), Result::Ok);  // clamped, name case ignored
    EXPECT_EQ(instance.getParameterValue("state", &value), Result::Ok);
    EXPECT_EQ(value, 1.0f);
    // An unknown parameter name gives ErrEventNotFound.
    EXPECT_EQ(instance.setParameterValue("speed", 1), Result::ErrEventNotFound);
    EXPECT_EQ(instance.setParameterValue("state", std::nanf("")), Result::ErrInvalidFloat);
    EXPECT_EQ(instance.setParameterValue("state", -INFINITY), Result::ErrInvalidFloat);
    // A null name gives ErrInvalidParam. None of the failed sets from here back change the stored
    // value, which stays 1.
    EXPECT_EQ(instance.setParameterValue(nullptr, 0), Result::ErrInvalidParam);
    EXPECT_EQ(instance.getParameterValue("state", &value), Result::Ok);
    EXPECT_EQ(value, 1.0f);
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.2);
    // Lowering the value to 0 before the second start switches it to close.wav.
    ASSERT_EQ(instance.setParameterValue("state", 0), Result::Ok);
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.2);
    const sound::PcmData out = output();
    EXPECT_NEAR(at(out, 0.05), 0.5f, TOLERANCE);   // opening
    EXPECT_NEAR(at(out, 0.25), 0.25f, TOLERANCE);  // closing
}

// The event has a 0.1 s fade. The stop comes at 0.1 s, so half level 0.25 is at 0.15 s and silence
// from 0.2 s. Release and unload of the sample data come before the fade runs, yet the fade still
// plays out.
TEST_F(SoundTest, ReleasedInstanceFadesOutThenGoes) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 2, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav", 0, false, 0.1f)});
    startSystem();
    sound::studio::EventDescription description;
    auto instance = instanceOf(bank, "event:/tone");
    ASSERT_EQ(instance.getDescription(&description), Result::Ok);
    ASSERT_EQ(description.loadSampleData(), Result::Ok);
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.1);
    // What the audio event's destructor does: stop with fade-out, release, unload the samples.
    ASSERT_EQ(instance.stop(StopMode::AllowFadeOut), Result::Ok);
    ASSERT_EQ(instance.release(), Result::Ok);
    ASSERT_EQ(description.unloadSampleData(), Result::Ok);
    step(0.05);
    // After 0.05 s of the fade the released instance is still valid, because it has not finished
    // stopping.
    EXPECT_TRUE(instance.isValid());
    EXPECT_EQ(state(instance), PlaybackState::Stopping);
    step(0.1);
    // Once the fade completes the released instance is destroyed, so the handle is invalid and the
    // description counts no instances.
    EXPECT_FALSE(instance.isValid());
    int count = -1;
    EXPECT_EQ(description.getInstanceCount(&count), Result::Ok);
    EXPECT_EQ(count, 0);
    const sound::PcmData out = output();
    EXPECT_NEAR(at(out, 0.15), 0.25f, TOLERANCE);  // the fade went on after the unload
    EXPECT_EQ(at(out, 0.21), 0.0f);
}

// The system is created and configured before initialize, because the channel limit and driver are
// set on it first. With one software channel only one of two equal instances is heard, 0.25 rather
// than 0.5.
TEST_F(SoundTest, SoftwareChannelsLimitTheVoices) {
    writeSamples("tone.wav", sound_bank::constantTone(0.25f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    createSystem();
    ASSERT_EQ(lowLevel.setSoftwareChannels(1), Result::Ok);
    ASSERT_EQ(lowLevel.setDriver(driverIndex("WAV file output")), Result::Ok);
    wavPath = path("out.wav");
    // The fourth initialize argument gives the path of the WAV output file.
    ASSERT_EQ(studio.initialize(64, 0, 0, const_cast<char*>(wavPath.c_str())), Result::Ok);
    auto a = instanceOf(bank, "event:/tone");
    auto b = instanceOf(bank, "event:/tone");
    ASSERT_EQ(a.start(), Result::Ok);
    ASSERT_EQ(b.start(), Result::Ok);
    step(0.1);
    EXPECT_NEAR(at(output(), 0.05), 0.25f, TOLERANCE);  // one voice only
    EXPECT_EQ(state(b), PlaybackState::Playing);        // the other runs on, virtual
}

// With zero software channels a started instance makes no sound at all.
TEST_F(SoundTest, NoSoftwareChannelsNoSound) {
    writeSamples("tone.wav", sound_bank::constantTone(0.25f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    createSystem();
    ASSERT_EQ(lowLevel.setSoftwareChannels(0), Result::Ok);
    ASSERT_EQ(lowLevel.setDriver(driverIndex("WAV file output")), Result::Ok);
    wavPath = path("out.wav");
    ASSERT_EQ(studio.initialize(64, 0, 0, const_cast<char*>(wavPath.c_str())), Result::Ok);
    auto a = instanceOf(bank, "event:/tone");
    ASSERT_EQ(a.start(), Result::Ok);
    step(0.1);
    EXPECT_EQ(at(output(), 0.05), 0.0f);
}

// The 0.005 instance volume is below the 0.01 threshold set in the advanced settings. With
// INIT_VOL0_BECOMES_VIRTUAL it takes no playing channel and the output stays silent.
TEST_F(SoundTest, QuietInstancesBecomeVirtualWithTheFlag) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    createSystem();
    sound::AdvancedSettings settings;
    settings.vol0VirtualVolume = 0.01f;
    ASSERT_EQ(lowLevel.setAdvancedSettings(&settings), Result::Ok);
    ASSERT_EQ(lowLevel.setDriver(driverIndex("WAV file output")), Result::Ok);
    wavPath = path("out.wav");
    ASSERT_EQ(studio.initialize(64, 0, sound::INIT_VOL0_BECOMES_VIRTUAL, const_cast<char*>(wavPath.c_str())), Result::Ok);
    auto a = instanceOf(bank, "event:/tone");
    ASSERT_EQ(a.setVolume(0.005f), Result::Ok);
    ASSERT_EQ(a.start(), Result::Ok);
    step(0.1);
    int channels = -1;
    EXPECT_EQ(lowLevel.getChannelsPlaying(&channels), Result::Ok);
    EXPECT_EQ(channels, 0);
    EXPECT_EQ(at(output(), 0.05), 0.0f);
}

// Each 0.01 s step adds 480 frames. The file is read back while still open, so the frame count it
// shows must match after every update, not only after release.
TEST_F(SoundTest, TheWavHeaderIsCompleteAfterEveryUpdate) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    startSystem();
    for (int i = 1; i <= 3; ++i) {
        step(0.01);
        const sound::PcmData out = output();  // read while the file is still open
        EXPECT_EQ(out.frames(), std::size_t(i * 480));
    }
    ASSERT_EQ(studio.release(), Result::Ok);
    EXPECT_EQ(output().frames(), 1440u);
}

TEST_F(SoundTest, ClockGoingBackwardsMixesNothing) {
    startSystem();
    step(0.1);
    // The injected clock is in nanoseconds; this moves it back 50 ms, to 0.05 s after the start.
    g_clockNs -= 50000000;
    ASSERT_EQ(studio.update(), Result::Ok);
    // No audio is added for the backward step: the frame count stays at 0.1 s worth, 4800.
    EXPECT_EQ(output().frames(), 4800u);
    step(0.1);
    // The clock now stands at 0.15 s after the start, so the total is 0.15 * 48000 = 7200 frames,
    // not 0.2 s worth.
    EXPECT_EQ(output().frames(), 7200u);  // goes on from the clock, not from the step
}

// A path inside a folder that does not exist makes initialize fail with ErrOutputInit. The system
// then stays uninitialized, so update reports ErrStudioUninitialized.
TEST_F(SoundTest, WavOutputThatCannotBeCreated) {
    createSystem();
    ASSERT_EQ(lowLevel.setDriver(driverIndex("WAV file output")), Result::Ok);
    const std::string bad = path("no/such/folder/out.wav");
    EXPECT_EQ(studio.initialize(64, 0, 0, const_cast<char*>(bad.c_str())), Result::ErrOutputInit);
    EXPECT_EQ(studio.update(), Result::ErrStudioUninitialized);
}

// With no path passed to initialize, the WAV file goes to the path given by the hook.
TEST_F(SoundTest, WavOutputPathFromTheHook) {
    wavPath = path("hooked.wav");
    sound::hooks::setWavOutputPath(wavPath);
    createSystem();
    ASSERT_EQ(lowLevel.setDriver(driverIndex("WAV file output")), Result::Ok);
    ASSERT_EQ(studio.initialize(64, 0, 0, nullptr), Result::Ok);
    step(0.01);
    EXPECT_EQ(output().frames(), 480u);
}

// Clearing the clock hook makes the system time itself by the high-resolution counter. At 1000
// counts per second, 100 more counts are 0.1 s, or 4800 frames. The counter and its frequency are
// reset at the end, so later tests see them cleared.
TEST_F(SoundTest, TheDefaultClockIsTheProjectsHighResolutionCounter) {
    std::int64_t counts = 1000;
    os::setHighResFrequency(1000);  // milliseconds
    os::setHighResCounterHook([&] { return counts; });
    sound::hooks::setClock(nullptr);
    startSystem();
    counts += 100;
    ASSERT_EQ(studio.update(), Result::Ok);
    EXPECT_EQ(output().frames(), 4800u);
    os::resetClocks();
}

namespace lost {
// State is shared between tests through these globals, which the callback writes.
int calls = 0;
sound::SystemCallbackType lastType = 0;
// Starts at -2, so a value written by the callback can be told apart from one never set.
int driverSeen = -2;
void* userSeen = nullptr;
sound::Result onLost(sound::System system, sound::SystemCallbackType type, void*, void*, void* user) {
    ++calls;
    lastType = type;
    userSeen = user;
    // Records the driver index while the callback runs, so the test can compare it with the one in
    // force after it returns.
    system.getDriver(&driverSeen);
    return sound::Result::Ok;
}
}  // namespace lost

// A device loss is only recorded when signalled. The next update calls the callback once, with the
// system's user data, then moves the system to driver 0 with NoSound output.
TEST_F(SoundTest, DeviceLostCallbackIsDeliveredByUpdate) {
    startSystem();
    int marker = 7;
    ASSERT_EQ(lowLevel.setUserData(&marker), Result::Ok);
    ASSERT_EQ(lowLevel.setCallback(lost::onLost, sound::SYSTEM_CALLBACK_DEVICELOST), Result::Ok);
    step(0.01);
    EXPECT_EQ(lost::calls, 0);
    sound::hooks::simulateDeviceLost();
    EXPECT_EQ(lost::calls, 0);  // only from update
    step(0.01);
    EXPECT_EQ(lost::calls, 1);
    EXPECT_EQ(lost::lastType, sound::SYSTEM_CALLBACK_DEVICELOST);
    EXPECT_EQ(lost::userSeen, &marker);
    EXPECT_EQ(lost::driverSeen, 1);  // still the WAV driver while the callback runs
    int current = -1;
    EXPECT_EQ(lowLevel.getDriver(&current), Result::Ok);
    EXPECT_EQ(current, 0);  // then the null output
    sound::OutputType type{};
    EXPECT_EQ(lowLevel.getOutput(&type), Result::Ok);
    EXPECT_EQ(type, sound::OutputType::NoSound);
    // A further update does not call the callback again for the same loss.
    step(0.01);
    EXPECT_EQ(lost::calls, 1);
}

// The callback is registered only for SYSTEM_CALLBACK_ERROR, so a device loss must not reach it.
// The counter is reset first because the previous test's call left it at 1.
TEST_F(SoundTest, DeviceLostWithoutTheCallbackBit) {
    startSystem();
    lost::calls = 0;
    ASSERT_EQ(lowLevel.setCallback(lost::onLost, sound::SYSTEM_CALLBACK_ERROR), Result::Ok);
    sound::hooks::simulateDeviceLost();
    step(0.01);
    EXPECT_EQ(lost::calls, 0);
}

// Ten volume sets and a start overflow the 64-byte command queue. Each call must still return Ok
// rather than fail, and the start still takes effect, giving Starting and then Playing after one
// update.
TEST_F(SoundTest, AFullCommandQueueIsFlushed) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 1, RATE));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    createSystem();
    sound::studio::AdvancedSettings settings;
    settings.commandQueueSize = 64;  // two commands
    ASSERT_EQ(studio.setAdvancedSettings(&settings), Result::Ok);
    ASSERT_EQ(studio.initialize(64, 0, 0, nullptr), Result::Ok);
    auto instance = instanceOf(bank, "event:/tone");
    for (int i = 0; i < 10; ++i) ASSERT_EQ(instance.setVolume(float(i) / 10), Result::Ok);
    ASSERT_EQ(instance.start(), Result::Ok);
    EXPECT_EQ(state(instance), PlaybackState::Starting);
    step(0.01);
    EXPECT_EQ(state(instance), PlaybackState::Playing);
}

}  // namespace
}  // namespace sound_test
