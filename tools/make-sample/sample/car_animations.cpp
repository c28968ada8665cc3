#include "tools/make-sample/sample/car_animations.h"

#include "tools/make-sample/sample/car_body.h"
#include "tools/make-sample/sample/car_interior.h"
#include "tools/make-sample/sample/car_lamps.h"
#include "tools/make-sample/sample/car_trim.h"
#include "tools/make-sample/sample/frame.h"

namespace sample::car {
namespace {

// Keys enough for a smooth swing; the reader reaches the last key just before position 1.
constexpr int kKeys = 16;

// A node that turns about an axis through its origin, which sits at rest at `origin` with the
// rest rotation `rest` (a unit quaternion) and ends `lift` higher; the motion eases in and out.
tzanim::AnimationTrack hinge(const std::string& node, const vec3f& origin, const vec3f& axis, float angle,
                             const vec3f& lift = {}, const vec4f& rest = {0, 0, 0, 1}) {
    tzanim::AnimationTrack track;
    track.name = node;
    for (int k = 0; k < kKeys; ++k) {
        const float t = smoothstep(0, 1, float(k) / float(kKeys - 1));
        tzanim::AnimationKey key;
        const vec4f q = quaternion(axis, angle * t);
        // rest then q: quaternion product q * rest in (x, y, z, w) form.
        key.rotation = {q.w * rest.x + q.x * rest.w + q.y * rest.z - q.z * rest.y,
                        q.w * rest.y - q.x * rest.z + q.y * rest.w + q.z * rest.x,
                        q.w * rest.z + q.x * rest.y - q.y * rest.x + q.z * rest.w,
                        q.w * rest.w - q.x * rest.x - q.y * rest.y - q.z * rest.z};
        key.translation = origin + lift * t;
        track.keys.push_back(key);
    }
    return track;
}

// The door hinge leans in at the top like the A-pillar; the rear edge swings outwards.
tzanim::AnimationTrack door(bool left) {
    const vec3f axis = normalizeSafe({left ? -0.12f : 0.12f, 1.0f, 0.1f});
    return hinge(left ? "DOOR_L" : "DOOR_R", doorHinge(left), axis, radians(left ? -kDoorOpenDegrees : kDoorOpenDegrees));
}

}  // namespace

std::vector<std::string> wingAnimationFiles() { return {"wing_rise.tzanim", "wing_tilt.tzanim"}; }
std::vector<std::string> extraAnimationFiles() { return {"bonnet_open.tzanim", "boot_open.tzanim"}; }

std::vector<AnimationFile> buildAnimations() {
    std::vector<AnimationFile> files;
    files.push_back({"car_door_L.tzanim", {door(true)}});
    files.push_back({"car_door_R.tzanim", {door(false)}});
    // Lights: the lamp units level down a little as they come on.
    std::vector<tzanim::AnimationTrack> lamps;
    for (bool left : {true, false}) {
        const vec4f rest = quaternion({0, 1, 0}, radians(left ? 14.0f : -14.0f));
        lamps.push_back(hinge(left ? "HEADLAMP_L" : "HEADLAMP_R", headlampPosition(left), {1, 0, 0}, radians(3), {}, rest));
    }
    files.push_back({"lights.tzanim", lamps});
    files.push_back({"car_shift.tzanim", {hinge("SHIFT_PADDLE", shiftPaddlePivot(), {0, 0, 1}, radians(9))}});
    files.push_back({"car_wiper.tzanim",
                     {hinge("WIPER_L", wiperPivot(true), wiperAxis(), radians(-95)),
                      hinge("WIPER_R", wiperPivot(false), wiperAxis(), radians(-85))}});
    const std::vector<std::string> wing = wingAnimationFiles();
    files.push_back({wing[0], {hinge("WING", wingPosition(), {1, 0, 0}, 0, {0, 0.16f, 0})}});
    files.push_back({wing[1], {hinge("WING_BLADE", wingBladePivot(), {1, 0, 0}, radians(14))}});
    const std::vector<std::string> extra = extraAnimationFiles();
    files.push_back({extra[0], {hinge("BONNET", bonnetHinge(), {1, 0, 0}, radians(-48))}});
    files.push_back({extra[1], {hinge("BOOT", bootHinge(), {1, 0, 0}, radians(52))}});
    return files;
}

}  // namespace sample::car
