// The start settings' numeric values: a value that is missing, not a number or of no use takes the
// sample's default, with one warning naming the file, the section and the key.
#include <gtest/gtest.h>

#include <algorithm>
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
            v.customCameraPosition.y, v.customCameraPosition.z, v.customCameraRoll, v.enterExitMs};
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
