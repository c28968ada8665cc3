/*
 * Builds the sample's settings INI texts, one function per file, and pairs them with file names in
 * two lists. systemSettingsFiles goes under "system/cfg/" and userSettingsFiles under "cfg/", as
 * writeSample places them. Values that must match other content are read from that content, not
 * repeated. These are the car name, the first skin folder, the showroom name, the start weather
 * and the StartView defaults.
 */
#include "tools/make-sample/sample/settings_files.h"

#include "showroom/camera/start_view.h"

#include "tools/make-sample/sample/car_model.h"
#include "tools/make-sample/sample/car_skins.h"
#include "tools/make-sample/sample/showroom_studio.h"
#include "tools/make-sample/sample/weather_content.h"

namespace sample {
namespace {

std::string velquor() {
    // Each builder starts a fresh IniText and returns its text; no builder shares state with
    // another, so the lists may call them in any order.
    IniText ini;
    ini.section("VELQUOR").key("WARNINGS_AS_ERRORS", 0);
    ini.section("LOG").key("SUPPRESS", 0);
    ini.section("SCREENSHOT").key("FORMAT", "PNG");
    return ini.text();
}

std::string documents() {
    IniText ini;
    ini.section("FOLDER").key("PROGRAM_NAME", "Velquor").key("BYPASS_DOCUMENT_FOLDER", 0).key("CUSTOM_PATH", "");
    return ini.text();
}

std::string video() {
    IniText ini;
    ini.section("VIDEO")
        .key("WIDTH", 1280)
        .key("HEIGHT", 720)
        .key("FULLSCREEN", 0)
        .key("VSYNC", 0)
        .key("AASAMPLES", 4)
        .key("ANISOTROPIC", 8)
        .key("SHADOW_MAP_SIZE", 2048)
        .key("FPS_CAP_MS", 0)
        .key("INDEX", 0);
    ini.section("VELQUOR").key("WORLD_DETAIL", 5);
    ini.section("POST_PROCESS")
        .key("ENABLED", 1)
        .key("HEAT_SHIMMER", 0)
        .key("FXAA", 1)
        .key("RAYS_OF_GOD", 1)
        .key("QUALITY", 4)
        .key("GLARE", 4)
        .key("DOF", 4)
        .key("FILTER", "default");
    ini.section("EFFECTS").key("MOTION_BLUR", 0);
    ini.section("CUBEMAP").key("SIZE", 512).key("FACES_PER_FRAME", 2).key("FARPLANE", 300.0f);
    ini.section("MIRROR").key("SIZE", 512);
    return ini.text();
}

std::string showroomStart() {
    // orbit_reach also reads StartView's camera distance and height, so this start file and the
    // studio's size follow the same numbers.
    const StartView view;  // the viewer's own defaults
    IniText ini;
    ini.section("SHOWROOM")
        .key("CAR", car::kCarName)
        .key("SKIN", car::skins().front().folder)
        .key("TRACK", studio::kShowroomName)
        .key("LOAD_LIGHTS", 1)
        .key("ALLOW_SELECT_SKIN", 1)
        .key("BLOCK_ENTER_KEY", 0);
    // SETTINGS copies each StartView value it writes, so changing the viewer's defaults changes
    // this file without touching this code.
    ini.section("SETTINGS")
        .key("SUN_ANGLE", view.sunAngle)
        .key("ROTATION_SPEED", view.rotationSpeed)
        .key("CAMERA_DISTANCE", view.cameraDistance)
        .key("CAMERA_HEIGHT", view.cameraHeight)
        .key("SHADOW_SPLIT0", view.shadowSplits[0])
        .key("SHADOW_SPLIT1", view.shadowSplits[1])
        .key("SHADOW_SPLIT2", view.shadowSplits[2])
        .comment("exposure is this value / 30")
        .key("CAMERA_EXPOSURE", view.exposure)
        .key("CAMERA_FOV", view.fov)
        .key("NEAR_PLANE", view.nearPlane)
        .key("FAR_PLANE", view.farPlane);
    ini.section("SHOWROOM_MOUSE_CAMERA")
        .key("MOVE_SPEED", view.moveSpeed)
        .key("MIN_MULT", view.minMult)
        .key("MAX_MULT", view.maxMult)
        .key("MOUSE_LOOK_SPEED", view.mouseLookSpeed);
    ini.section("PREVIEW_MODE")
        .key("USE_CUSTOM_CAMERA", 0)
        .key("LOOK_AT", view.lookAt)
        .key("CUSTOM_CAMERA_POSITION", view.customCameraPosition)
        .key("CUSTOM_CAMERA_ROLL", view.customCameraRoll);
    ini.section("FADES").key("ENTER_EXIT_MS", view.enterExitMs);
    return ini.text();
}

std::string audioEngine() {
    IniText ini;
    ini.section("SETTINGS").key("ENABLE_AUDIO", 1).key("LIVE_UPDATE", 0).key("MAX_CHANNELS", 64);
    return ini.text();
}

// The shadow cascades' light height.
std::string lighting() {
    IniText ini;
    ini.section("LIGHT").key("LIGHT_HEIGHT", 1000.0f);
    return ini.text();
}

std::string hdr() {
    IniText ini;
    ini.section("HDR").key("HIGH_PASS_LEVEL", 0.9f).key("BLOOM_BASE", 1.0f).key("BLOOM_LEVEL", 0.6f).key("BLUR_ITERATIONS", 4);
    return ini.text();
}

std::string cameraTrack() {
    IniText ini;
    ini.section("CAMERA_SETTINGS").key("DISTANCE_SCALE", 1.0f);
    return ini.text();
}

// An empty DRIVER_NAME matches no device, so the default output stays.
std::string audio() {
    IniText ini;
    ini.section("SETTINGS").key("DRIVER_NAME", "");
    ini.section("LEVELS").key("MASTER", 1.0f).key("MUSIC", 0.6f).key("UISOUNDS", 1.0f);
    // The door sound's level is read from this section and key.
    ini.section("UISOUNDS").key("LEVELS", 1.0f);
    return ini.text();
}

std::string race() {
    IniText ini;
    // Starts on weather::kStartWeather, taken from the weather content rather than repeated here.
    ini.section("WEATHER").key("NAME", weather::kStartWeather);
    // The skin the control bar remembers at exit.
    ini.section("CAR_0").key("SKIN", car::skins().front().folder);
    return ini.text();
}

std::string launcher() {
    IniText ini;
    ini.section("WINDOW").key("LANGUAGE", "en");
    return ini.text();
}

std::string desktops() {
    IniText ini;
    ini.section("HEADER").key("DESKTOP_SELECTED", 1);
    return ini.text();
}

std::string gameplay() {
    IniText ini;
    ini.section("GUI").key("ALLOW_OVERLAPPING_FORMS", 0);
    return ini.text();
}

}  // namespace

std::vector<TextFile> systemSettingsFiles() {
    // The order here is the writing order, and so the order of these paths in
    // SampleSummary::files.
    return {{"velquor.ini", velquor()},       {"inireaderdocuments.ini", documents()},
            {"audio_engine.ini", audioEngine()}, {"lighting.ini", lighting()},
            {"hdr.ini", hdr()},               {"camera_track.ini", cameraTrack()}};
}

std::vector<TextFile> userSettingsFiles() {
    // video.ini holds both the window settings and the post-processing switches with the chosen
    // filter.
    return {{"video.ini", video()},     {"showroom_start.ini", showroomStart()},
            {"audio.ini", audio()},     {"race.ini", race()},
            {"launcher.ini", launcher()}, {"vqos.ini", desktops()},
            {"gameplay.ini", gameplay()}};
}

}  // namespace sample
