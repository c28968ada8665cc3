// The car's moving parts and their keys: doors with their sound, lights and brake switches, the
// shift, wiper, wing and extra animations, driven by injected key states and the frame step.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/audio_event.h"
#include "platform/window/messages.h"
#include "showroom/car/car_animation.h"
#include "tests/showroom/car_animation_fixture.h"
#include "tools/tzanim/write_tzanim.h"

namespace {

constexpr float kDt = 0.05f;  // parts travel their whole range in 20 frames
constexpr int kNumpad0 = wnd::kVkNumpad0;

// Compares all sixteen elements exactly, so any change at all counts as a difference. A part must
// return exactly to its rest matrix to count as the same.
bool sameMatrix(const mat44f& a, const mat44f& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

class CarAnimations : public cartest::CarAnimationTest {
protected:
    // Builds the car and lets every part come to rest at 0.
    void makeSettledCar() {
        makeCar();
        frame(kDt);
    }

    // The key is down for one frame, then up for one.
    void tap(int virtualKey) {
        hold(virtualKey, true);
        // tap() takes two frames, so a part that starts moving on the key-down frame has moved 2 ×
        // kDt by the time it returns.
        frame(kDt);
        hold(virtualKey, false);
        frame(kDt);
    }

    AudioEvent* doorEvent() const { return car->doorSound.door.get(); }

    float doorState() const {
        // Starts at -1 so that a failed parameter read shows up as a value neither state uses.
        float value = -1;
        doorEvent()->instance.getParameterValue("state", &value);
        return value;
    }

    // Frames until the door sound has finished; the doors hold still meanwhile.
    void waitForDoorSound() {
        // The loop is bounded at 100 frames (5 s) so that a sound that never ends fails the test
        // instead of hanging it. While the sound plays, every door must stay at rest.
        for (int i = 0; i < 100 && doorEvent()->isPlaying(); ++i) {
            for (CarAnimation* door : car->doors) ASSERT_TRUE(door->isAtRest());
            frame(kDt);
        }
        ASSERT_FALSE(doorEvent()->isPlaying());
    }

    void expectDoorsAt(float position) {
        ASSERT_EQ(car->doors.size(), 2u);
        for (CarAnimation* door : car->doors) EXPECT_EQ(door->getPosition(), position);
    }

    // An animation file whose only track names a node the car does not have.
    void writeUnboundAnimation(const std::string& file) {
        tzanim::AnimationTrack track{"NO_SUCH_NODE", {{}, {{0, 0, 0, 1}, {0, 1, 0}, {1, 1, 1}}}};
        ASSERT_TRUE(tzanim::writeTzanimFile(carFile("animations/" + file), {track}, 2));
    }
};

TEST_F(CarAnimations, SpaceOpensTheDoorsAfterTheOpeningSoundAndClosesThemBeforeTheClosingSound) {
    makeSettledCar();
    ASSERT_NE(doorEvent(), nullptr);
    ASSERT_TRUE(car->doorSound.enabled);
    expectDoorsAt(0);
    const mat44f closed = node(L"DOOR_L")->matrix;

    tap(wnd::kVkSpace);
    EXPECT_TRUE(car->doorsOpen);
    EXPECT_TRUE(doorEvent()->isPlaying());
    // The parameter is 1 while the opening sound plays and 0 while the closing one does (checked
    // at the end of this test).
    EXPECT_EQ(doorState(), 1.0f);
    waitForDoorSound();

    float previous = 0;
    // 25 frames is more than the 20 the door needs, and the position must never decrease along the
    // way.
    for (int i = 0; i < 25; ++i) {
        frame(kDt);
        EXPECT_GE(car->doors[0]->getPosition(), previous);
        previous = car->doors[0]->getPosition();
    }
    expectDoorsAt(1);
    EXPECT_FALSE(sameMatrix(node(L"DOOR_L")->matrix, closed));

    tap(wnd::kVkSpace);
    EXPECT_FALSE(car->doorsOpen);
    // The closing sound starts only once the doors are shut, so this loop ends when they reach 0.
    // The cap of 30 frames keeps a missing sound from looping forever.
    for (int i = 0; i < 30 && !doorEvent()->isPlaying(); ++i) frame(kDt);
    expectDoorsAt(0);  // the closing sound plays once they are shut
    EXPECT_TRUE(doorEvent()->isPlaying());
    EXPECT_EQ(doorState(), 0.0f);
    EXPECT_TRUE(sameMatrix(node(L"DOOR_L")->matrix, closed));
}

TEST_F(CarAnimations, HoldingSpaceTogglesAgainOnceTheDoorsAreAtRest) {
    makeSettledCar();
    hold(wnd::kVkSpace, true);
    frame(kDt);
    waitForDoorSound();
    EXPECT_TRUE(car->doorsOpen);
    // The key stays held throughout. The doors do not toggle back while moving, only once they are
    // at rest at 1.
    for (int i = 0; i < 40 && car->doors[0]->getPosition() < 1; ++i) frame(kDt);
    expectDoorsAt(1);
    EXPECT_TRUE(car->doorsOpen);
    frame(kDt);
    EXPECT_FALSE(car->doorsOpen);
}

TEST_F(CarAnimations, WithoutTheRightDoorTheLeftOneMovesAtOnceAndSilently) {
    std::filesystem::remove(carFile("animations/car_door_R.tzanim"));
    makeSettledCar();
    ASSERT_EQ(car->doors.size(), 1u);
    EXPECT_FALSE(car->doorSound.enabled);
    tap(wnd::kVkSpace);
    EXPECT_FALSE(doorEvent()->isPlaying());
    // The left door starts on the key-down frame and moves in both frames of the tap: 2 × 0.05 =
    // 0.1.
    EXPECT_FLOAT_EQ(car->doors[0]->getPosition(), 2 * kDt);  // moving from the press on
}

TEST_F(CarAnimations, TheLightKeysActOncePerPressAndNotWhileTheLampsMove) {
    makeSettledCar();
    ASSERT_NE(car->lightsAnimation, nullptr);
    hold(kNumpad0 + 7, true);
    // The key is held for three frames, yet the lights switch on only once.
    frames(3, kDt);
    EXPECT_TRUE(car->lightsOn);  // once, although held
    hold(kNumpad0 + 7, false);
    EXPECT_GT(car->lightsAnimation->getPosition(), 0.0f);

    tap(kNumpad0 + 8);  // the lamps are still moving: the press is lost
    EXPECT_FALSE(car->brakeOn);
    // Twenty frames are enough to finish from any partial position, since the whole range takes
    // 20.
    frames(20, kDt);
    EXPECT_EQ(car->lightsAnimation->getPosition(), 1.0f);
    tap(kNumpad0 + 8);
    EXPECT_TRUE(car->brakeOn);
    tap(kNumpad0 + 7);
    EXPECT_FALSE(car->lightsOn);
}

TEST_F(CarAnimations, WithoutALampAnimationTheLightsSwitchAtOnce) {
    std::filesystem::remove(carFile("animations/lights.tzanim"));
    makeCar();
    EXPECT_EQ(car->lightsAnimation, nullptr);
    tap(kNumpad0 + 7);
    EXPECT_TRUE(car->lightsOn);
    tap(kNumpad0 + 7);
    EXPECT_FALSE(car->lightsOn);
}

TEST_F(CarAnimations, PartKeysOpenAndCloseTheirParts) {
    makeSettledCar();
    ASSERT_EQ(car->extras.size(), 2u);
    const struct {
        int key;
        CarAnimation* part;
        const wchar_t* node;
    } cases[] = {
        {'I', car->shiftAnimation, L"SHIFT_PADDLE"},
        {'W', car->wiperAnimation, L"WIPER_L"},
        {kNumpad0 + 4, car->extras[0], L"BONNET"},
        {kNumpad0 + 5, car->extras[1], L"BOOT"},
    };
    // For each part: tap to open, run 20 frames, and check that it sits at 1 with its node moved;
    // then tap to close, run 20 frames, and check that it is back at 0 on the exact rest matrix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_NE(c.part, nullptr);
        const mat44f rest = node(c.node)->matrix;
        tap(c.key);
        EXPECT_TRUE(c.part->active);
        frames(20, kDt);
        EXPECT_EQ(c.part->getPosition(), 1.0f);
        EXPECT_FALSE(sameMatrix(node(c.node)->matrix, rest));
        tap(c.key);
        EXPECT_FALSE(c.part->active);
        frames(20, kDt);
        EXPECT_EQ(c.part->getPosition(), 0.0f);
        EXPECT_TRUE(sameMatrix(node(c.node)->matrix, rest));
    }
}

TEST_F(CarAnimations, ChainedWingsOpenFirstToLastAndCloseLastToFirst) {
    makeSettledCar();
    ASSERT_EQ(car->wings.size(), 2u);
    CarAnimation* rise = car->wings[0];
    CarAnimation* tilt = car->wings[1];
    // The tilt wing refuses to move because the rise wing before it is closed.
    tap(kNumpad0 + 1);
    EXPECT_FALSE(tilt->active);  // its predecessor is still closed
    tap(kNumpad0 + 0);
    EXPECT_TRUE(rise->active);
    tap(kNumpad0 + 1);
    EXPECT_FALSE(tilt->active);  // its predecessor is moving
    frames(20, kDt);
    tap(kNumpad0 + 1);
    EXPECT_TRUE(tilt->active);
    frames(20, kDt);
    // The rise wing is refused again, this time because the tilt wing after it is open. It stays
    // active (open) until the tilt has closed.
    tap(kNumpad0 + 0);
    EXPECT_TRUE(rise->active);  // its follower is open
    tap(kNumpad0 + 1);
    frames(20, kDt);
    tap(kNumpad0 + 0);
    EXPECT_FALSE(rise->active);
}

TEST_F(CarAnimations, WingSectionsLinkByPositionInTheLoadedList) {
    writeCarFile("data/wing_animations.ini",
          "[ANIMATION_0]\nFILE=wing_rise.tzanim\nSHOWROOM=0\n"
          "[ANIMATION_1]\nFILE=wing_rise.tzanim\nSHOWROOM=1\nNEXT=1\n"
          "[ANIMATION_2]\nFILE=wing_tilt.tzanim\n"
          "[ANIMATION_3]\nFILE=wing_tilt.tzanim\nPREV=7\nNEXT=-5\n"
          "[ANIMATION_5]\nFILE=wing_tilt.tzanim\n");  // after the gap: not read
    makeSettledCar();
    // Only three of the four read sections load, and the section marked SHOWROOM=0 is not among
    // them. Indices therefore count positions in the loaded list: section 2, which has no link
    // keys, gets prev 0 and next -1.
    ASSERT_EQ(car->wings.size(), 3u);
    const int links[3][2] = {{-1, 1}, {0, -1}, {7, -5}};  // {prev, next}
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(car->wings[i]->prev, links[i][0]) << i;
        EXPECT_EQ(car->wings[i]->next, links[i][1]) << i;
    }
    tap(kNumpad0 + 1);
    EXPECT_FALSE(car->wings[1]->active);  // waits for the part before it
    tap(kNumpad0 + 2);
    // Its prev of 7 and next of -5 point outside the three loaded wings, so neither blocks it.
    EXPECT_TRUE(car->wings[2]->active);  // partners outside the list count as none
}

TEST_F(CarAnimations, APartThatBindsNothingStaysStillAndHarmsNoOtherPart) {
    writeUnboundAnimation("unbound.tzanim");
    writeCarFile("data/extra_animations.ini",
          "[ANIMATION_0]\nFILE=unbound.tzanim\n[ANIMATION_1]\nFILE=boot_open.tzanim\n");
    writeCarFile("data/wing_animations.ini",
          "[ANIMATION_0]\nFILE=missing.tzanim\n[ANIMATION_1]\nFILE=wing_tilt.tzanim\n");
    makeSettledCar();
    // A part whose file binds nothing, or whose file is missing, still takes its slot in the list,
    // so the working parts keep indices 1.
    ASSERT_EQ(car->extras.size(), 2u);
    ASSERT_EQ(car->wings.size(), 2u);
    const mat44f bonnet = node(L"BONNET")->matrix;

    for (int key : {kNumpad0 + 4, kNumpad0 + 0}) tap(key);
    EXPECT_FALSE(car->extras[0]->active);
    EXPECT_FALSE(car->wings[0]->active);
    // -1 is the position of a part that never binds; it neither moves nor reports rest.
    EXPECT_EQ(car->extras[0]->getPosition(), -1.0f);  // never at rest
    EXPECT_EQ(car->wings[0]->getPosition(), -1.0f);

    tap(kNumpad0 + 5);
    tap(kNumpad0 + 1);
    frames(20, kDt);
    EXPECT_EQ(car->extras[1]->getPosition(), 1.0f);
    EXPECT_EQ(car->wings[1]->getPosition(), 1.0f);
    // BONNET belongs to the unbound extra, so opening the boot next to it must leave BONNET's
    // matrix unchanged.
    EXPECT_TRUE(sameMatrix(node(L"BONNET")->matrix, bonnet));
}

// One door that binds nothing blocks the pair: the key neither opens the doors nor starts the
// sound, and the door that does bind stays at 0.
TEST_F(CarAnimations, ADoorThatBindsNothingKeepsBothDoorsShut) {
    writeUnboundAnimation("car_door_L.tzanim");
    makeSettledCar();
    tap(wnd::kVkSpace);
    EXPECT_FALSE(car->doorsOpen);
    EXPECT_FALSE(doorEvent()->isPlaying());
    EXPECT_EQ(car->doors[1]->getPosition(), 0.0f);
}

TEST_F(CarAnimations, PictureModeLoadsNoPartsButTheKeysStillSwitch) {
    makeCar(true);
    // In picture mode no part lists or lamp animation are filled, but the key states still flip
    // lightsOn and doorsOpen, and the door sound still plays.
    EXPECT_TRUE(car->doors.empty());
    EXPECT_TRUE(car->wings.empty());
    EXPECT_TRUE(car->extras.empty());
    EXPECT_EQ(car->lightsAnimation, nullptr);
    tap(kNumpad0 + 7);
    EXPECT_TRUE(car->lightsOn);
    tap(wnd::kVkSpace);
    EXPECT_TRUE(car->doorsOpen);
    ASSERT_NE(doorEvent(), nullptr);
    EXPECT_TRUE(doorEvent()->isPlaying());
}

}  // namespace
