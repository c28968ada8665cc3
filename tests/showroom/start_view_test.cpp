// The start settings' numeric values: a value that is missing, not a number or of no use takes the
// sample's default, with one warning naming the file, the section and the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ini_reader.h"
#include "showroom/camera/start_view.h"
#include "tests/showroom/game_fixture.h"
#include "tools/make-sample/sample/settings_files.h"

namespace {

const char* const kFile = "cfg/showroom_start.ini";
// 1255 characters: (1, 2, 3) with its last number written long.
const std::string kLongestLookAt = "1,2," + std::string(1250, '0') + "3";

// A start file parsed from text, as the per-user reader parses it from the disk.
class TextReader : public INIReader {
public:
    explicit TextReader(const std::string& content) {
        text.assign(content.begin(), content.end());
        fileName = L"cfg/showroom_start.ini";
        parse();
        ready = true;
    }
};

struct Reading {
    StartView view;
    std::vector<std::string> warnings;
};

Reading read(const std::string& content) {
    Reading r;
    const std::string out = gametest::captured([&] {
        TextReader start(content);
        r.view = StartView::read(start);
    });
    for (std::size_t at = out.find("WARNING:"); at != std::string::npos; at = out.find("WARNING:", at + 1))
        r.warnings.push_back(out.substr(at, out.find('\n', at) - at));
    return r;
}

std::vector<float> values(const StartView& v) {
    return {v.sunAngle,  v.rotationSpeed,   v.cameraDistance, v.cameraHeight,   v.shadowSplits[0],
            v.shadowSplits[1], v.shadowSplits[2], v.exposure, v.fov,            v.nearPlane,
            v.farPlane,  v.moveSpeed,       v.minMult,        v.maxMult,        v.mouseLookSpeed,
            v.lookAt.x,  v.lookAt.y,        v.lookAt.z,       v.customCameraPosition.x,
            v.customCameraPosition.y, v.customCameraPosition.z, v.customCameraRoll, v.enterExitMs,
            float(v.useCustomCamera)};
}

std::string sampleStartFile() {
    for (const sample::TextFile& file : sample::userSettingsFiles())
        if (file.name == "showroom_start.ini") return file.text;
    return {};
}

// Every numeric key the viewer reads from the start file, by section.
const std::vector<std::pair<std::string, std::string>> kKeys = {
    {"SETTINGS", "SUN_ANGLE"},        {"SETTINGS", "ROTATION_SPEED"},
    {"SETTINGS", "CAMERA_DISTANCE"},  {"SETTINGS", "CAMERA_HEIGHT"},
    {"SETTINGS", "SHADOW_SPLIT0"},    {"SETTINGS", "SHADOW_SPLIT1"},
    {"SETTINGS", "SHADOW_SPLIT2"},    {"SETTINGS", "CAMERA_EXPOSURE"},
    {"SETTINGS", "CAMERA_FOV"},       {"SETTINGS", "NEAR_PLANE"},
    {"SETTINGS", "FAR_PLANE"},        {"SHOWROOM_MOUSE_CAMERA", "MOVE_SPEED"},
    {"SHOWROOM_MOUSE_CAMERA", "MIN_MULT"}, {"SHOWROOM_MOUSE_CAMERA", "MAX_MULT"},
    {"SHOWROOM_MOUSE_CAMERA", "MOUSE_LOOK_SPEED"}, {"PREVIEW_MODE", "LOOK_AT"},
    {"PREVIEW_MODE", "CUSTOM_CAMERA_POSITION"}, {"PREVIEW_MODE", "CUSTOM_CAMERA_ROLL"},
    {"FADES", "ENTER_EXIT_MS"},
};

TEST(StartView, TheSampleFileIsReadAsItsDefaultsWithoutAWord) {
    const Reading r = read(sampleStartFile());
    EXPECT_EQ(values(r.view), values(StartView{}));
    EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

// Cut at the start of each of its lines, the sample file keeps what it still holds, and each key
// it lost is named once and takes the default: never an exposure or a fade of 0.
TEST(StartView, AFileCutShortNamesEveryLostKey) {
    const std::string full = sampleStartFile();
    for (std::size_t cut = 0; cut != std::string::npos; cut = full.find('\n', cut + 1)) {
        const std::string text = full.substr(0, cut == 0 ? 0 : cut + 1);
        SCOPED_TRACE(text.size());
        Reading r = read(text);
        EXPECT_EQ(values(r.view), values(StartView{}));
        std::vector<std::string> expected;
        for (const auto& [section, key] : kKeys)
            if (text.find("\n" + key + "=") == std::string::npos)
                expected.push_back(std::string("WARNING: ") + kFile + " [" + section + "] " + key + " is missing, using ");
        // The values are read in the order their checks need, not in the file's.
        std::sort(expected.begin(), expected.end());
        std::sort(r.warnings.begin(), r.warnings.end());
        ASSERT_EQ(r.warnings.size(), expected.size()) << (r.warnings.empty() ? text : r.warnings.front());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(r.warnings[i].rfind(expected[i], 0), 0u) << r.warnings[i] << "\nexpected " << expected[i];
    }
}

// The value of a key as a warning shows it.
std::string shownValue(const StartView& v, const std::string& key) {
    const auto g = [](float f) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(f));
        return std::string(text);
    };
    const auto g3 = [&](const vec3f& p) { return g(p.x) + "," + g(p.y) + "," + g(p.z); };
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"SUN_ANGLE", g(v.sunAngle)},         {"ROTATION_SPEED", g(v.rotationSpeed)},
        {"CAMERA_DISTANCE", g(v.cameraDistance)}, {"CAMERA_HEIGHT", g(v.cameraHeight)},
        {"SHADOW_SPLIT0", g(v.shadowSplits[0])}, {"SHADOW_SPLIT1", g(v.shadowSplits[1])},
        {"SHADOW_SPLIT2", g(v.shadowSplits[2])}, {"CAMERA_EXPOSURE", g(v.exposure)},
        {"CAMERA_FOV", g(v.fov)},             {"NEAR_PLANE", g(v.nearPlane)},
        {"FAR_PLANE", g(v.farPlane)},         {"MOVE_SPEED", g(v.moveSpeed)},
        {"MIN_MULT", g(v.minMult)},           {"MAX_MULT", g(v.maxMult)},
        {"MOUSE_LOOK_SPEED", g(v.mouseLookSpeed)}, {"LOOK_AT", g3(v.lookAt)},
        {"CUSTOM_CAMERA_POSITION", g3(v.customCameraPosition)}, {"CUSTOM_CAMERA_ROLL", g(v.customCameraRoll)},
        {"ENTER_EXIT_MS", g(v.enterExitMs)},
    };
    for (const auto& [name, text] : shown)
        if (name == key) return text;
    return "(no such key)";
}

// Cut at any byte, or with a zero-filled tail in place of the lost bytes (as a crash leaves a
// file), the sample file gives values that make a picture together, and each warning states the
// value used, never a rejected one.
TEST(StartView, AFileCutAnywhereGivesValuesThatFitAndSaysWhichAreUsed) {
    const std::string full = sampleStartFile();
    for (std::size_t cut = 0; cut <= full.size(); ++cut)
        for (const bool zeroFilled : {false, true}) {
            std::string text = full.substr(0, cut);
            if (zeroFilled) text.append(full.size() - cut, '\0');
            SCOPED_TRACE(full.substr(0, cut) + (zeroFilled ? " (zero-filled)" : ""));
            const Reading r = read(text);
            const StartView& v = r.view;
            EXPECT_LT(v.nearPlane, v.farPlane);
            const float reach = std::hypot(v.cameraDistance, v.cameraHeight);
            EXPECT_GT(reach, 0);
            EXPECT_LT(reach, v.farPlane);
            if (v.useCustomCamera) {
                EXPECT_LT(v.customCameraPosition.length(), v.farPlane);
            }
            for (const std::string& warning : r.warnings) {
                const std::size_t keyAt = warning.find("] ") + 2;
                const std::size_t keyEnd = warning.find_first_of("= ", keyAt);
                const std::string key = warning.substr(keyAt, keyEnd - keyAt);
                const std::size_t usedAt = warning.rfind(", using ");
                ASSERT_NE(usedAt, std::string::npos) << warning;
                const std::string used = warning.substr(usedAt + 8);
                EXPECT_EQ(used, shownValue(v, key)) << warning;
                if (warning[keyEnd] == '=') {
                    const std::string rejected = warning.substr(keyEnd + 1, warning.find(' ', keyEnd) - keyEnd - 1);
                    EXPECT_NE(rejected, used) << warning;
                }
            }
        }
}

TEST(StartView, EachDamagedValueTakesItsDefaultAndALegitimateOneStays) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> lines;  // key, new value
        std::function<void(StartView&)> expected;                // from the defaults
        std::vector<std::string> warnings;                       // after "[SECTION] "
    };
    const auto same = [](StartView&) {};
    const Case cases[] = {
        // The dark picture: no exposure, whatever the reason.
        {{{"CAMERA_EXPOSURE", "0"}}, same, {"CAMERA_EXPOSURE=0 cannot make a picture, using 30"}},
        {{{"CAMERA_EXPOSURE", "-30"}}, same, {"CAMERA_EXPOSURE=-30 "}},
        {{{"CAMERA_EXPOSURE", ""}}, same, {"CAMERA_EXPOSURE is missing, using 30"}},
        {{{"CAMERA_EXPOSURE", "bright"}}, same, {"CAMERA_EXPOSURE=bright "}},
        {{{"CAMERA_EXPOSURE", "60"}}, [](StartView& v) { v.exposure = 60; }, {}},
        // The sun and the turntable take any finite angle and speed, 0 and below included.
        {{{"SUN_ANGLE", "0"}, {"ROTATION_SPEED", "-2"}}, [](StartView& v) { v.sunAngle = 0; v.rotationSpeed = -2; }, {}},
        {{{"SUN_ANGLE", "nan"}, {"ROTATION_SPEED", "1e40"}}, same,
         {"SUN_ANGLE=nan cannot make a picture, using 40", "ROTATION_SPEED=1e40 "}},
        // The camera stays off the turntable's centre and inside the far plane.
        {{{"CAMERA_DISTANCE", "0"}, {"CAMERA_HEIGHT", "0"}}, [](StartView& v) { v.cameraHeight = 0; },
         {"CAMERA_DISTANCE=0 cannot make a picture, using 6"}},
        {{{"CAMERA_DISTANCE", "0"}, {"CAMERA_HEIGHT", "-3"}},
         [](StartView& v) { v.cameraDistance = 0; v.cameraHeight = -3; }, {}},
        {{{"CAMERA_DISTANCE", "-499"}}, [](StartView& v) { v.cameraDistance = -499; }, {}},
        {{{"CAMERA_DISTANCE", "1000"}, {"CAMERA_HEIGHT", "inf"}}, same,
         {"CAMERA_HEIGHT=inf ", "CAMERA_DISTANCE=1000 "}},
        // Shadow splits: increasing, above 0 and short of the shadow distance.
        {{{"SHADOW_SPLIT0", "20"}, {"SHADOW_SPLIT1", "10"}}, same,
         {"SHADOW_SPLIT1=10 cannot make a picture, using 15", "SHADOW_SPLIT0=20 cannot make a picture, using 5"}},
        {{{"SHADOW_SPLIT1", "60"}}, same, {"SHADOW_SPLIT2=50 ", "SHADOW_SPLIT1=60 "}},
        {{{"SHADOW_SPLIT0", "0"}, {"SHADOW_SPLIT2", "500"}}, same, {"SHADOW_SPLIT0=0 ", "SHADOW_SPLIT2=500 "}},
        {{{"SHADOW_SPLIT0", "1"}, {"SHADOW_SPLIT1", "2"}, {"SHADOW_SPLIT2", "499"}},
         [](StartView& v) { v.shadowSplits[0] = 1; v.shadowSplits[1] = 2; v.shadowSplits[2] = 499; }, {}},
        // The mouse camera may stand still, but not run backwards.
        {{{"MOVE_SPEED", "0"}, {"MOUSE_LOOK_SPEED", "0"}}, [](StartView& v) { v.moveSpeed = 0; v.mouseLookSpeed = 0; }, {}},
        {{{"MOVE_SPEED", "-2"}, {"MAX_MULT", "nan"}}, same,
         {"MOVE_SPEED=-2 cannot steer the camera, using 2", "MAX_MULT=nan cannot steer the camera, using 4"}},
        // The track camera's aim: three finite numbers.
        {{{"LOOK_AT", "1,2,3"}}, [](StartView& v) { v.lookAt = {1, 2, 3}; }, {}},
        {{{"LOOK_AT", "0,0."}}, same, {"LOOK_AT=0,0. cannot make a picture, using 0,0.6,0"}},
        {{{"LOOK_AT", "0,nan,1"}}, same, {"LOOK_AT=0,nan,1 "}},
        // The longest value the reader takes, and one character more, which it refuses.
        {{{"LOOK_AT", kLongestLookAt}}, [](StartView& v) { v.lookAt = {1, 2, 3}; }, {}},
        {{{"LOOK_AT", kLongestLookAt + "0"}}, same,
         {"LOOK_AT=" + kLongestLookAt + "0 is too long to read, using 0,0.6,0"}},
        // A far plane short of the camera's place, as FAR_PLANE=500 cut short reads: the place and
        // its default lie beyond it, so the far plane gives way. One the camera fits in stays.
        {{{"FAR_PLANE", "5"}}, same, {"FAR_PLANE=5 cannot make a picture, using 500"}},
        {{{"FAR_PLANE", "5"}, {"CAMERA_DISTANCE", "1000"}}, same,
         {"FAR_PLANE=5 cannot make a picture, using 500", "CAMERA_DISTANCE=1000 cannot make a picture, using 6"}},
        {{{"FAR_PLANE", "1"}, {"CAMERA_HEIGHT", "2"}}, [](StartView& v) { v.cameraHeight = 2; },
         {"FAR_PLANE=1 cannot make a picture, using 500"}},
        {{{"FAR_PLANE", "20"}, {"CAMERA_DISTANCE", "30"}}, [](StartView& v) { v.farPlane = 20; },
         {"CAMERA_DISTANCE=30 cannot make a picture, using 6"}},
        {{{"FAR_PLANE", "7"}}, [](StartView& v) { v.farPlane = 7; }, {}},
        // Picture mode's own pose, in use, sees the car from inside the far plane; out of use it
        // asks nothing of the far plane.
        {{{"USE_CUSTOM_CAMERA", "1"}, {"CUSTOM_CAMERA_POSITION", "0,1.5,600"}},
         [](StartView& v) { v.useCustomCamera = true; },
         {"CUSTOM_CAMERA_POSITION=0,1.5,600 cannot make a picture, using -4.6,1.5,5.4"}},
        {{{"CUSTOM_CAMERA_POSITION", "0,1.5,600"}}, [](StartView& v) { v.customCameraPosition = {0, 1.5f, 600}; }, {}},
        {{{"USE_CUSTOM_CAMERA", "1"}, {"FAR_PLANE", "7"}}, [](StartView& v) { v.useCustomCamera = true; },
         {"FAR_PLANE=7 cannot make a picture, using 500"}},
        {{{"USE_CUSTOM_CAMERA", "1"}, {"FAR_PLANE", "7"}, {"CUSTOM_CAMERA_POSITION", "3,1,4"}},
         [](StartView& v) { v.useCustomCamera = true; v.farPlane = 7; v.customCameraPosition = {3, 1, 4}; }, {}},
        {{{"USE_CUSTOM_CAMERA", "1"}, {"FAR_PLANE", "7"}, {"CUSTOM_CAMERA_POSITION", "0,1.5,600"}},
         [](StartView& v) { v.useCustomCamera = true; },
         {"FAR_PLANE=7 cannot make a picture, using 500", "CUSTOM_CAMERA_POSITION=0,1.5,600 cannot make a picture"}},
        {{{"USE_CUSTOM_CAMERA", "yes"}}, same, {}},
        // An aim on the vertical through both the pose and its default gives way to its own.
        {{{"USE_CUSTOM_CAMERA", "1"}, {"LOOK_AT", "-4.6,0,5.4"}, {"CUSTOM_CAMERA_POSITION", "-4.6,3,5.4"}},
         [](StartView& v) { v.useCustomCamera = true; v.customCameraPosition = {-4.6f, 3, 5.4f}; },
         {"LOOK_AT=-4.6,0,5.4 cannot make a picture, using 0,0.6,0"}},
        // Picture mode's own pose needs an up: never straight above its aim.
        {{{"CUSTOM_CAMERA_POSITION", "3,1,4"}, {"CUSTOM_CAMERA_ROLL", "-0.5"}},
         [](StartView& v) { v.customCameraPosition = {3, 1, 4}; v.customCameraRoll = -0.5f; }, {}},
        {{{"CUSTOM_CAMERA_POSITION", "0,5,0"}, {"CUSTOM_CAMERA_ROLL", "nan"}}, same,
         {"CUSTOM_CAMERA_POSITION=0,5,0 cannot make a picture, using -4.6,1.5,5.4", "CUSTOM_CAMERA_ROLL=nan "}},
        // No fade is a choice; a negative or endless one is not.
        {{{"ENTER_EXIT_MS", "0"}}, [](StartView& v) { v.enterExitMs = 0; }, {}},
        {{{"ENTER_EXIT_MS", "-1500"}}, same, {"ENTER_EXIT_MS=-1500 cannot make a picture, using 1500"}},
        {{{"ENTER_EXIT_MS", "1e9"}}, same, {"ENTER_EXIT_MS=1e9 "}},
    };
    const std::string full = sampleStartFile();
    for (const Case& c : cases) {
        std::string text = full;
        std::string trace;
        for (const auto& [key, value] : c.lines) {
            const std::size_t at = text.find("\n" + key + "=") + 1;
            ASSERT_NE(at, 0u) << key;
            text.replace(at, text.find('\n', at) - at, key + "=" + value);
            trace += key + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        const Reading r = read(text);
        StartView expected;
        c.expected(expected);
        EXPECT_EQ(values(r.view), values(expected));
        ASSERT_EQ(r.warnings.size(), c.warnings.size()) << (r.warnings.empty() ? "" : r.warnings.front());
        for (std::size_t i = 0; i < c.warnings.size(); ++i) {
            EXPECT_EQ(r.warnings[i].rfind(std::string("WARNING: ") + kFile + " [", 0), 0u) << r.warnings[i];
            EXPECT_NE(r.warnings[i].find("] " + c.warnings[i]), std::string::npos) << r.warnings[i];
        }
    }
}

}  // namespace
