// The car's moving parts and their keys: loading the animations, the per-frame stepping, the
// door state machine with its sound, and the key poll.
#include <string>
#include <vector>

#include "audio/audio_event.h"
#include "core/ini_reader.h"
#include "core/path.h"
#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "showroom/car/car_animation.h"
#include "showroom/car/car_model.h"
#include "showroom/car/showroom_suspension_animator.h"

namespace {

constexpr int kWingKeys = 4;
constexpr int kExtraKeys = 3;

// The twelve car keys, all read every frame so that a tap between two frames is seen once.
struct CarKeys {
    bool doors = false;
    bool lights = false;
    bool brake = false;
    bool shift = false;
    bool wiper = false;
    bool wing[kWingKeys] = {};
    bool extra[kExtraKeys] = {};
};

using os::pressed;

CarKeys readCarKeys() {
    CarKeys keys;
    keys.doors = pressed(wnd::kVkSpace);
    keys.lights = pressed(wnd::kVkNumpad0 + 7);
    keys.brake = pressed(wnd::kVkNumpad0 + 8);
    keys.shift = pressed('I');
    keys.wiper = pressed('W');
    for (int i = 0; i < kWingKeys; ++i) keys.wing[i] = pressed(wnd::kVkNumpad0 + i);
    for (int i = 0; i < kExtraKeys; ++i) keys.extra[i] = pressed(wnd::kVkNumpad0 + kWingKeys + i);
    return keys;
}

}  // namespace

KeyHelpTable CarModel::keyHelp() {
    constexpr unsigned char n0 = wnd::kVkNumpad0;
    static_assert(kWingKeys == 4 && kExtraKeys == 3, "the entries name Numpad 0-3 and 4-6");
    static constexpr KeyHelp keys[] = {
        {"Space", "doors", {wnd::kVkSpace}},
        {"Numpad 7 / 8", "lights / brakes", {n0 + 7, n0 + 8}},
        {"I / W", "paddles / wipers", {'I', 'W'}},
        {"Numpad 0-3", "wing", {n0, n0 + 1, n0 + 2, n0 + 3}},
        {"Numpad 4-6", "extras", {n0 + 4, n0 + 5, n0 + 6}},
    };
    return keys;
}

namespace {

CarAnimation* loadIfPresent(const std::wstring& path, Node* root) {
    return Path::fileExists(path) ? new CarAnimation(path, root) : nullptr;
}

std::wstring animationSection(int n) { return L"ANIMATION_" + std::to_wstring(n); }

// Wing parts may be chained: NEXT names the follower; a part after one with NEXT takes it as its
// predecessor unless it names its own PREV. Sections not meant for the showroom are left out, so
// the indices refer to the loaded parts.
std::vector<CarAnimation*> loadWingAnimations(const std::wstring& carFolder, Node* root) {
    std::vector<CarAnimation*> parts;
    INIReader ini(carFolder + L"/data/wing_animations.ini");
    int pendingPrev = -1;
    for (int n = 0; ini.hasSection(animationSection(n)); ++n) {
        const std::wstring section = animationSection(n);
        if (ini.hasKey(section, L"SHOWROOM") && ini.getInt(section, L"SHOWROOM") != 1) continue;
        auto* part = new CarAnimation(carFolder + L"/animations/" + ini.getString(section, L"FILE"), root);
        if (pendingPrev != -1) {
            part->prev = pendingPrev;
            pendingPrev = -1;
        }
        if (ini.hasKey(section, L"NEXT")) {
            part->next = ini.getInt(section, L"NEXT");
            // The follower's implicit link is a list position like every other link, also when
            // skipped sections make it differ from the section number.
            pendingPrev = static_cast<int>(parts.size());
        }
        if (ini.hasKey(section, L"PREV")) part->prev = ini.getInt(section, L"PREV");
        parts.push_back(part);
    }
    return parts;
}

std::vector<CarAnimation*> loadExtraAnimations(const std::wstring& carFolder, Node* root) {
    std::vector<CarAnimation*> parts;
    INIReader ini(carFolder + L"/data/extra_animations.ini");
    for (int n = 0; ini.hasSection(animationSection(n)); ++n)
        parts.push_back(new CarAnimation(carFolder + L"/animations/" + ini.getString(animationSection(n), L"FILE"), root));
    return parts;
}

// While the door sound plays the doors hold still and take no command.
bool doorSoundPlaying(CarModelSounds& sound) { return sound.door && sound.enabled && sound.door->isPlaying(); }

// state 1: opening, 0: closing.
void playDoorSound(CarModelSounds& sound, float state) {
    if (!sound.door || !sound.enabled || sound.door->isPlaying()) return;
    sound.door->stop();
    sound.door->setParameter("state", state);
    sound.door->start();
}

void stepDoors(std::vector<CarAnimation*>& doors, bool open, CarModelSounds& sound, float dt) {
    for (CarAnimation* door : doors) {
        if (doorSoundPlaying(sound)) continue;
        const float p = door->getPosition();
        if (open) {
            if (p != 1) door->setPosition(p + dt);
        } else if (p != 0) {
            door->setPosition(p - dt);
            if (door->getPosition() == 0) {
                for (CarAnimation* d : doors) d->setPosition(0);
                playDoorSound(sound, 0);
            }
        }
    }
}

// Flips a part's command when it is at rest. False when the part is moving, which ends the key
// scan for the frame; a missing part does nothing.
bool flipWhenAtRest(CarAnimation* part) {
    if (!part) return true;
    if (!part->isAtRest()) return false;
    part->active = !part->active;
    return true;
}

CarAnimation* partAt(const std::vector<CarAnimation*>& parts, int index) {
    return index >= 0 && index < static_cast<int>(parts.size()) ? parts[index] : nullptr;
}

}  // namespace

void CarModel::loadDoorAnimations() {
    const std::wstring folder = carFolder() + L"/animations/";
    if (CarAnimation* left = loadIfPresent(folder + L"car_door_L.tzanim", carRoot)) doors.push_back(left);
    if (CarAnimation* right = loadIfPresent(folder + L"car_door_R.tzanim", carRoot))
        doors.push_back(right);
    else
        doorSound.enabled = false;
}

void CarModel::loadPartAnimations() {
    const std::wstring folder = carFolder() + L"/animations/";
    lightsAnimation = loadIfPresent(folder + L"lights.tzanim", carRoot);
    shiftAnimation = loadIfPresent(folder + L"car_shift.tzanim", carRoot);
    wiperAnimation = loadIfPresent(folder + L"car_wiper.tzanim", carRoot);
    wings = loadWingAnimations(carFolder(), carRoot);
    extras = loadExtraAnimations(carFolder(), carRoot);
}

void CarModel::setDoorsClosed() {
    for (CarAnimation* door : doors) door->setPosition(0);
}

void CarModel::deleteAnimations() {
    for (std::vector<CarAnimation*>* list : {&doors, &wings, &extras}) {
        for (CarAnimation* part : *list) delete part;
        list->clear();
    }
    for (CarAnimation** part : {&lightsAnimation, &shiftAnimation, &wiperAnimation}) {
        delete *part;
        *part = nullptr;
    }
}

void CarModel::update(float dt) {
    handleKeys();
    if (suspensionAnimator) suspensionAnimator->updateConstraints();
    if (pictureMode) return;
    stepDoors(doors, doorsOpen, doorSound, dt);
    if (lightsAnimation) lightsAnimation->step(lightsOn, dt);
    for (CarAnimation* part : {shiftAnimation, wiperAnimation})
        if (part) part->step(part->active, dt);
    for (const std::vector<CarAnimation*>* list : {&wings, &extras})
        for (CarAnimation* part : *list) part->step(part->active, dt);
}

void CarModel::handleKeys() {
    const CarKeys keys = readCarKeys();
    // The light keys act once per press; a press that finds the lamps moving is lost.
    const bool lampsMoving = lightsAnimation && !lightsAnimation->isAtRest();
    if (keys.doors) toggleDoors();
    if (lightsKey.update(keys.lights)) {
        if (lampsMoving) return;
        lightsOn = !lightsOn;
    }
    if (brakeKey.update(keys.brake)) {
        if (lampsMoving) return;
        brakeOn = !brakeOn;
    }
    if (keys.shift && !flipWhenAtRest(shiftAnimation)) return;
    if (keys.wiper && !flipWhenAtRest(wiperAnimation)) return;
    for (int i = 0; i < kWingKeys; ++i)
        if (keys.wing[i] && i < static_cast<int>(wings.size())) toggleWingAnimation(i);
    for (int i = 0; i < kExtraKeys; ++i)
        if (keys.extra[i] && i < static_cast<int>(extras.size()) && !flipWhenAtRest(extras[i])) return;
}

void CarModel::toggleDoors() {
    // The doors take a command only where the last one sent them. While the opening sound plays
    // they still stand at 0, and a held Space must not send them back before they have opened.
    const float commandedEnd = doorsOpen ? 1.0f : 0.0f;
    for (const CarAnimation* door : doors)
        if (door->getPosition() != commandedEnd) return;
    if (doorSoundPlaying(doorSound)) return;
    if (doorsOpen) {
        doorsOpen = false;  // the closing sound plays when the doors arrive
        return;
    }
    // The doors start to move once the opening sound has finished.
    playDoorSound(doorSound, 1);
    doorsOpen = true;
}

void CarModel::toggleWingAnimation(int index) {
    CarAnimation* part = partAt(wings, index);
    if (!part || !part->isAtRest()) return;
    // A chained part moves only while the one before it is fully open and the one after it is
    // fully closed, so a chain opens first to last and closes last to first.
    const CarAnimation* follower = partAt(wings, part->next);
    const CarAnimation* predecessor = partAt(wings, part->prev);
    const bool followerClosed = !follower || (follower->isAtRest() && !follower->active);
    const bool predecessorOpen = !predecessor || (predecessor->isAtRest() && predecessor->active);
    if (followerClosed && predecessorOpen) part->active = !part->active;
}
