/*
 * Builds the text of each settings file by chaining sections and keys on an IniText, then returns
 * its text. Animation file names come from car_animations, so the settings name the same files
 * that buildAnimations writes.
 */
#include "tools/make-sample/sample/car_data_files.h"

#include "tools/make-sample/sample/car_animations.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/car_model.h"
#include "tools/make-sample/sample/ini_text.h"

namespace sample::car {
namespace {

// One LOD_i section per level, numbered from 0 in the order that levelsOfDetail returns them.
std::string lods() {
    IniText ini;
    const std::vector<LevelOfDetail> levels = levelsOfDetail();
    for (size_t i = 0; i < levels.size(); ++i) ini.section("LOD_" + std::to_string(i)).key("FILE", levels[i].file);
    return ini.text();
}

std::string carIni() {
    IniText ini;
    ini.section("GRAPHICS")
        .key("USE_ANIMATED_SUSPENSIONS", 1)
        .comment("rear-view camera position, car space")
        .key("MIRROR_POSITION", vec3f(0.0f, 1.18f, 0.45f));
    return ini.text();
}

// The second argument of section is a comment. Only BRAKE_0 and LIGHT_1 give an OFF_COLOR, and
// only the indicator carries SPECIAL.
std::string lights() {
    IniText ini;
    ini.section("HEADER").key("VERSION", 3);
    ini.section("BRAKE_0", "brake lights glow dimly with the head lights on and not braking").key("NAME", "LIGHT_BRAKE").key("COLOR", vec3f(8, 0.25f, 0.08f)).key("OFF_COLOR", vec3f(0.8f, 0.03f, 0.01f));
    ini.section("LIGHT_0").key("NAME", "LIGHT_HEAD").key("COLOR", vec3f(6, 6, 5.6f));
    ini.section("LIGHT_1", "daytime running lights: bright with the head lights, dimmer without").key("NAME", "LIGHT_DRL").key("COLOR", vec3f(5, 5, 5.3f)).key("OFF_COLOR", vec3f(1.5f, 1.5f, 1.6f));
    ini.section("LIGHT_2").key("NAME", "LIGHT_TAIL").key("COLOR", vec3f(3, 0.1f, 0.03f));
    ini.section("LIGHT_3", "indicators are not on the light switch").key("NAME", "LIGHT_INDICATOR").key("SPECIAL", 1).key("COLOR", vec3f(5, 2.4f, 0));
    return ini.text();
}

// MIRROR_L and MIRROR_R match the names of the mirror glass nodes that buildDoor creates.
std::string mirrors() {
    IniText ini;
    const char* names[] = {"MIRROR_L", "MIRROR_R", "MIRROR_C"};
    for (int i = 0; i < 3; ++i) ini.section("MIRROR_" + std::to_string(i)).key("NAME", names[i]);
    return ini.text();
}

// The two sections link to each other by index: section 0 names 1 as NEXT, and section 1 names 0
// as PREV. Both are flagged for the showroom.
std::string wingAnimations() {
    IniText ini;
    const std::vector<std::string> files = wingAnimationFiles();
    ini.section("ANIMATION_0").key("FILE", files[0]).key("SHOWROOM", 1).key("NEXT", 1);
    ini.section("ANIMATION_1").key("FILE", files[1]).key("SHOWROOM", 1).key("PREV", 0);
    return ini.text();
}

// One section per extra file, in the order that extraAnimationFiles lists them.
std::string extraAnimations() {
    IniText ini;
    const std::vector<std::string> files = extraAnimationFiles();
    for (size_t i = 0; i < files.size(); ++i) ini.section("ANIMATION_" + std::to_string(i)).key("FILE", files[i]);
    return ini.text();
}

// Each corner in kCorners gets a SUSP_ key with a zero offset, written after the GRAPHICS_OFFSETS
// header.
std::string suspensions() {
    IniText ini;
    ini.section("GRAPHICS_OFFSETS");
    for (Corner c : kCorners) ini.key("SUSP_" + suffix(c), 0.0f);
    return ini.text();
}

std::string ambientShadows() {
    IniText ini;
    ini.section("SETTINGS", "half sizes of the shadow under the body").key("WIDTH", 1.12f).key("LENGTH", 2.5f);
    return ini.text();
}

}  // namespace

// The file names are relative to the car's data folder and are listed alphabetically.
std::vector<TextFile> buildDataFiles() {
    return {{"ambient_shadows.ini", ambientShadows()}, {"car.ini", carIni()},
            {"extra_animations.ini", extraAnimations()}, {"lights.ini", lights()},
            {"lods.ini", lods()}, {"mirrors.ini", mirrors()},
            {"suspensions.ini", suspensions()}, {"wing_animations.ini", wingAnimations()}};
}

}  // namespace sample::car
