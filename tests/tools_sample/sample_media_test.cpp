// The sample folder's settings, sounds, post-processing sets, pictures and help text: present,
// complete and readable by the engine's own loaders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ini_reader.h"
#include "core/path.h"
#include "core/tag_document_reader.h"
#include "platform/image/image.h"
#include "platform/sound/hooks.h"
#include "platform/sound/sound.h"
#include "tests/support/temp_folder.h"
#include "tools/make-sample/sample/sample_writer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// Each character is copied unit by unit with no encoding step, so these conversions keep the text
// intact for the plain ASCII paths, keys and help text used in this file.
std::wstring wide(const std::string& s) { return {s.begin(), s.end()}; }
std::string narrow(const std::wstring& s) { return {s.begin(), s.end()}; }

// Splits on `separator` and drops empty pieces, so runs of separators or a trailing one add no
// empty entry: "A  B " gives {"A", "B"}; for help text, blank lines vanish.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

// Every key the program reads from the files of this slice: file, section, blank-separated keys.
struct Keys {
    // `keys` is one blank-separated list of key names, all of which must be present and non-empty
    // in `section` of `file`.
    std::string file, section, keys;
};
// The last entry must stay the CAMERA_0 list: the camera loop reuses
// `kSettings[std::size(kSettings) - 1].keys` for every camera, so appending another entry after it
// would check each camera against the wrong keys.
const Keys kSettings[] = {
    {"system/cfg/audio_engine.ini", "SETTINGS", "ENABLE_AUDIO LIVE_UPDATE MAX_CHANNELS"},
    {"system/cfg/lighting.ini", "LIGHT", "LIGHT_HEIGHT"},
    {"system/cfg/hdr.ini", "HDR", "HIGH_PASS_LEVEL BLOOM_BASE BLOOM_LEVEL BLUR_ITERATIONS"},
    {"system/cfg/camera_track.ini", "CAMERA_SETTINGS", "DISTANCE_SCALE"},
    {"cfg/audio.ini", "LEVELS", "MASTER MUSIC"},
    {"cfg/audio.ini", "UISOUNDS", "LEVELS"},
    {"cfg/race.ini", "WEATHER", "NAME"},
    {"cfg/launcher.ini", "WINDOW", "LANGUAGE"},
    {"cfg/vqos.ini", "HEADER", "DESKTOP_SELECTED"},
    {"cfg/gameplay.ini", "GUI", "ALLOW_OVERLAPPING_FORMS"},
    {"content/gui/skin.ini", "CONTROL", "BACK BORDER FORE"},
    {"content/gui/skin.ini", "LABEL", "BACK BORDER FORE"},
    {"content/gui/skin.ini", "FORM", "BACK"},
    {"content/weather/few_clouds/weather.ini", "CLOUDS", "HEIGHT WIDTH RADIUS NUMBER BASE_SPEED_MULT"},
    {"content/tracks//data/cameras.ini", "HEADER", "VERSION CAMERA_COUNT SET_NAME"},
    {"content/tracks//data/cameras.ini", "CAMERA_0",
     "NAME POSITION FORWARD UP MIN_FOV MAX_FOV IN_POINT OUT_POINT SHADOW_SPLIT0 SHADOW_SPLIT1 "
     "SHADOW_SPLIT2 NEAR_PLANE FAR_PLANE MIN_EXPOSURE MAX_EXPOSURE DOF_FACTOR DOF_FOCUS DOF_RANGE "
     "SPLINE SPLINE_ROTATION FOV_GAMMA SPLINE_ANIMATION_LENGTH DOF_MANUAL IS_FIXED"},
};

// The file is left empty because `expectKeys` receives each post-processing file's path
// separately; every set in the folder is checked against all of these sections.
const Keys kPostFilterKeys[] = {
    {"", "DEBUG", "DOF_FOCUS"},
    {"", "VARIOUS", "APERTURE_RESULT_BLUR_MOD"},
    {"", "TONEMAPPING", "HDR EXPOSURE GAMMA FUNCTION SCALE_WIDTH SCALE_HEIGHT OFFSET_X OFFSET_Y MAPPING_FACTOR"},
    {"", "AUTO_EXPOSURE", "ENABLED DELAY MIN MAX TARGET INFLUENCED_BY_GLARE"},
    {"", "AIRYDISC", "ENABLED WAVELENGTH AIRY_DISC_DISPERSION_ENABLED"},
    {"", "FEEDBACK", "ENABLED ASPECT_RATIO WEIGHT CURRENT_WEIGHT TIME"},
    {"", "VIGNETTING", "STRENGTH FOV_DEPENDENCE"},
    {"", "CHROMATIC_ABERRATION", "ENABLED SAMPLES LATERAL_DISPERSION UNIFORM_DISPERSION"},
    {"", "DIAPHRAGM", "ROTATE_SCALE ROTATE_OFFSET TYPE"},
    {"", "COLOR", "HUE SATURATION BRIGHTNESS CONTRAST SEPIA COLOR_TEMP WHITE_BALANCE"},
    {"", "GLARE",
     "SHAPE GHOST GHOST_CONCENTRIC_DISTORTION AFTER_IMAGE ANAMORPHIC LUMINANCE PRECISION BLUR "
     "BLOOM_FILTER_THRESHOLD BLOOM_GAUSSIAN_RADIUS_SCALE BLOOM_LUMINANCE_GAMMA BLOOM_NUM_LEVELS "
     "GENERATION_RANGE_SCALE THRESHOLD BRIGHT_PASS STAR_FILTER_THRESHOLD STAR_SOFTNESS "
     "STAR_LENGTH_FOV_DEPENDENCE USE_CUSTOM_SHAPE SHAPE_LUMINANCE SHAPE_BLOOM_LUMINANCE "
     "SHAPE_BLOOM_DISPERSION SHAPE_BLOOM_DISPERSION_BASE_LEVEL SHAPE_GHOST_LUMINANCE "
     "SHAPE_GHOST_HALO_LUMINANCE SHAPE_GHOST_DISTORTION SHAPE_GHOST_SHARPENESS SHAPE_STAR_LUMINANCE "
     "SHAPE_STAR_STREAKS_NUMBER SHAPE_STAR_LENGTH SHAPE_STAR_SECONDARY_LENGTH SHAPE_STAR_ROTATION "
     "SHAPE_STAR_INCLINATION_ANGLE SHAPE_STAR_DISPERSION SHAPE_STAR_FORCE_DISPERSION "
     "SHAPE_AFTERIMAGE_LUMINANCE SHAPE_AFTERIMAGE_LENGTH"},
    {"", "HEAT_SHIMMER",
     "HEAT_PARTICLE_RADIUS HEAT_PARTICLE_SHIMMER HEAT_PARTICLE_COORD HEAT_PARTICLE_FRACTAL_OCTAVES "
     "HEAT_PARTICLE_COLOR HEAT_PARTICLE_MAX_NUMBER HEAT_PARTICLE_LIFE_MULT HEAT_PARTICLE_MIN_LIFE "
     "HEAT_PARTICLE_INTENSITY_MULT HEAT_PARTICLE_MIN_INTENSITY HEAT_PARTICLE_VELOCITY_MULT "
     "HEAT_PARTICLE_MIN_VELOCITY HEAT_PARTICLE_RADIUS_VELOCITY_MULT HEAT_PARTICLE_POSITION_VELOCITY"},
    {"", "GODRAYS",
     "USE_SUN_LIGHT DIFFRACTION_RING DIFFRACTION_RING_RADIUS DIFFRACTION_RING_ATTENUATION "
     "DIFFRACTION_RING_SPECTRUM_ORDER DIFFRACTION_RING_OUTER_COLOR COLOR LENGTH GLARE_RATIO "
     "ANGLE_ATTENUATION NOISE_MASK NOISE_FREQUENCY DEPTH_MASK_THRESHOLD"},
    {"", "DOF",
     "APERTURE_PARAMETER APERTURE_F_NUMBER IMAGE_SENSOR_HEIGHT BASE_FOV ADAPTIVE_APERTURE_FACTOR "
     "APERTURE_FRONT_LEVELS_NUMBER APERTURE_BACK_LEVELS_NUMBER EDGE_QUALITY BACKGROUND_MASK_THRESHOLD "
     "APERTURE_SHAPE"},
    {"", "LENSDISTORTION", "ENABLED ROUNDNESS SMOOTHNESS"},
};

// The path comes from `file`, not `keys.file`, so one key list can be checked in many files. A
// failed ASSERT returns only from this helper, so the calling test goes on with its next entry. A
// key that is present but empty passes the first check and fails the second.
void expectKeys(const std::string& file, const Keys& keys) {
    INIReader ini(wide(file));
    ASSERT_TRUE(ini.ready) << file;
    for (const std::string& key : split(keys.keys, ' ')) {
        EXPECT_TRUE(ini.hasKey(wide(keys.section), wide(key))) << file << " [" << keys.section << "] " << key;
        EXPECT_FALSE(ini.getString(wide(keys.section), wide(key)).empty()) << file << " " << key;
    }
}

// Writes the sample into the temporary folder, then reads the settings through relative paths.
TEST(SampleSettings, EveryFileHoldsTheKeysTheProgramReads) {
    TempFolder folder;
    sample::writeSample(folder.path());
    for (const Keys& keys : kSettings) expectKeys(keys.file, keys);
    // Read only when present; empty keeps the default output.
    EXPECT_TRUE(INIReader(L"cfg/audio.ini").hasKey(L"SETTINGS", L"DRIVER_NAME"));

    // Every camera of the set is complete, and its path is where the replay looks.
    INIReader cameras(L"content/tracks//data/cameras.ini");
    // The count in the header drives the loop, so a set with more cameras than it declares has its
    // extra cameras unchecked; zero cameras fails the ASSERT below.
    const int count = cameras.getInt(L"HEADER", L"CAMERA_COUNT");
    ASSERT_GE(count, 1);
    for (int i = 0; i < count; ++i) {
        const std::string section = "CAMERA_" + std::to_string(i);
        // Builds a Keys with section CAMERA_i and the CAMERA_0 key list, so every camera must
        // carry the full set, not just the first.
        expectKeys("content/tracks//data/cameras.ini", {"", section, kSettings[std::size(kSettings) - 1].keys});
        // SPLINE holds a file name relative to the track's data folder; the replay's file must
        // exist there.
        EXPECT_TRUE(Path::fileExists(L"content/tracks//data/" + cameras.getString(wide(section), L"SPLINE")));
    }
    // The start weather exists.
    EXPECT_TRUE(Path::fileExists(L"content/weather/" + INIReader(L"cfg/race.ini").getString(L"WEATHER", L"NAME") + L"/weather.ini"));
}

TEST(SampleSettings, EveryPostProcessingSetCarriesEveryKey) {
    TempFolder folder;
    sample::writeSample(folder.path());
    std::vector<std::string> texts;
    // Every file in the folder counts as a set, whatever its name, and must hold every section and
    // key of kPostFilterKeys.
    for (const auto& entry : fs::directory_iterator("system/cfg/ppfilters")) {
        const std::string file = "system/cfg/ppfilters/" + entry.path().filename().string();
        for (const Keys& keys : kPostFilterKeys) expectKeys(file, keys);
        std::ifstream in(entry.path());
        texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_TRUE(Path::fileExists(L"system/cfg/ppfilters/default.ini"));
    // With at least four sets, the pairwise loop compares whole file texts; four sets make six
    // pairs, and any identical pair fails.
    ASSERT_GE(texts.size(), 4u);
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_NE(texts[i], texts[j]) << "two sets look the same";
        }
}

// Each bank loads in the sound engine under the name its listing gives, and every listed event
// starts and plays.
TEST(SampleSounds, EveryBankLoadsAndItsEventsStart) {
    TempFolder folder;
    sample::writeSample(folder.path());
    // The system device is turned off through the hook before any sound system exists.
    sound::hooks::setSystemDeviceEnabled(false);

    sound::studio::System system;
    ASSERT_EQ(sound::studio::System::create(&system), sound::Result::Ok);
    sound::System lowLevel;
    ASSERT_EQ(system.getLowLevelSystem(&lowLevel), sound::Result::Ok);
    // The output is switched to NoSound on the low-level system before `initialize` is called, so
    // the test plays into no device; 64 is the channel count passed to initialize.
    ASSERT_EQ(lowLevel.setOutput(sound::OutputType::NoSound), sound::Result::Ok);
    ASSERT_EQ(system.initialize(64, sound::studio::INIT_NORMAL, sound::INIT_3D_RIGHTHANDED, nullptr), sound::Result::Ok);

    struct BankFile {
        std::string folder, bank;
        std::vector<std::string> events;
    };
    const BankFile banks[] = {
        {"content/sfx/", "common", {"event:/ui/click"}},
        {"content/cars/vantor_gt/sfx/", "vantor_gt", {"event:/cars/vantor_gt/door"}},
        {"content/showroom/white_studio/", "white_studio", {"event:/showrooms/white_studio"}},
    };
    for (const BankFile& b : banks) {
        SCOPED_TRACE(b.bank);
        // The listing names the bank after its file and lists every event, in lower case.
        std::ifstream listing(b.folder + "GUIDs.txt");
        std::string text((std::istreambuf_iterator<char>(listing)), std::istreambuf_iterator<char>());
        // The search needs "} ", the exact path and a CRLF line end, so a listing line with
        // trailing characters after the path, or with a bare LF ending, does not match.
        EXPECT_NE(text.find("} bank:/" + b.bank + "\r\n"), std::string::npos);
        for (const std::string& path : b.events) EXPECT_NE(text.find("} " + path + "\r\n"), std::string::npos) << path;

        sound::studio::Bank bank;
        ASSERT_EQ(system.loadBankFile((b.folder + b.bank + ".bank").c_str(), sound::studio::LOAD_BANK_NORMAL, &bank),
                  sound::Result::Ok);
        int events = 0;
        ASSERT_EQ(bank.getEventCount(&events), sound::Result::Ok);
        // The bank must hold exactly the listed events; an extra, unlisted event makes the counts
        // differ.
        EXPECT_EQ(size_t(events), b.events.size());
        for (const std::string& path : b.events) {
            sound::studio::EventDescription description;
            ASSERT_EQ(system.getEvent(path.c_str(), &description), sound::Result::Ok) << path;
            // Sample data is loaded before the length is read; the length must fall between 20 ms
            // and 9 s.
            ASSERT_EQ(description.loadSampleData(), sound::Result::Ok);
            int lengthMs = 0;
            ASSERT_EQ(description.getLength(&lengthMs), sound::Result::Ok);
            EXPECT_GT(lengthMs, 20);
            EXPECT_LT(lengthMs, 9000);
            sound::studio::EventInstance instance;
            ASSERT_EQ(description.createInstance(&instance), sound::Result::Ok);
            ASSERT_EQ(instance.start(), sound::Result::Ok);
            // One system update runs between start and the state query; the event must report
            // Playing after it.
            ASSERT_EQ(system.update(), sound::Result::Ok);
            sound::studio::PlaybackState state{};
            ASSERT_EQ(instance.getPlaybackState(&state), sound::Result::Ok);
            EXPECT_EQ(state, sound::studio::PlaybackState::Playing) << path;
        }
    }

    // The door opens with state 1 and closes with state 0; the music loops.
    sound::studio::EventDescription door, music;
    ASSERT_EQ(system.getEvent("event:/cars/vantor_gt/door", &door), sound::Result::Ok);
    sound::studio::EventInstance doorInstance;
    ASSERT_EQ(door.createInstance(&doorInstance), sound::Result::Ok);
    // State 0 and then 1 are set and read back; both are exact in float, so plain equality holds.
    for (float value : {0.0f, 1.0f}) {
        float read = -1;
        EXPECT_EQ(doorInstance.setParameterValue("state", value), sound::Result::Ok);
        EXPECT_EQ(doorInstance.getParameterValue("state", &read), sound::Result::Ok);
        EXPECT_EQ(read, value);
    }
    // Starts at true, so a call that leaves it unset still fails the EXPECT_FALSE below.
    bool oneshot = true;
    ASSERT_EQ(system.getEvent("event:/showrooms/white_studio", &music), sound::Result::Ok);
    ASSERT_EQ(music.isOneshot(&oneshot), sound::Result::Ok);
    EXPECT_FALSE(oneshot);
    int musicMs = 0;
    // The result of this call goes unchecked; if it fails, musicMs stays 0 and the EXPECT_NEAR
    // against 8000 ms (±50) fails instead.
    music.getLength(&musicMs);
    EXPECT_NEAR(musicMs, 8000, 50);
    // The sound system is released before the file scan, which needs no sound engine.
    system.release();

    // Small samples: mono, at most 22050 Hz.
    for (const auto& entry : fs::recursive_directory_iterator("content")) {
        if (entry.path().extension() != ".wav") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // In the canonical WAV header, byte 22 is the low byte of the channel count and bytes 24
        // to 27 the little-endian sample rate. Three bytes are combined: 22050 is 0x5622, stored
        // as 0x22, 0x56, 0x00. The zeroed buffer makes a short file read as zero channels and fail
        // the mono check.
        unsigned char header[28] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        EXPECT_EQ(header[22], 1) << entry.path() << " is not mono";
        EXPECT_LE(header[24] | header[25] << 8 | header[26] << 16, 22050) << entry.path();
    }
}

TEST(SamplePictures, EveryPictureAndCloudTextureDecodes) {
    TempFolder folder;
    sample::writeSample(folder.path());
    // Pictures the GUI loads by name (button icons by prefix, with both states).
    std::vector<std::string> required = {
        "content/gui/logo_vq_app.png", "content/gui/systemMessage/bar.png",
        "content/gui/controls/spinner/backContainer.png", "content/gui/controls/spinner/labelContainer.png",
        "content/gui/controls/spinner/leftContainerArrow.png", "content/gui/controls/spinner/rightContainerArrow.png",
        "content/gui/controls/spinner/leftMinus.png", "content/gui/controls/spinner/rightPlus.png",
        "content\\gui\\controls\\customSpinner\\bar.png", "content\\gui\\controls\\customSpinner\\roundCentral.png",
        "content/gui/controls/taskbar/scroll_up.png", "content/gui/controls/taskbar/scroll_down.png",
        "content\\gui\\showroom\\rotateLeft.png", "content\\gui\\showroom\\rotateRight.png",
        "content\\gui\\showroom\\rollLeft.png", "content\\gui\\showroom\\rollRight.png"};
    // Each of the five icon prefixes needs both its _ON and _OFF picture, adding ten paths to the
    // sixteen above: 26 in all.
    for (const char* icon : {"content/gui/icons/default_icon", "content/gui/showroom/enterCar", "content/gui/showroom/help",
                             "content/gui/showroom/screenshot", "content/gui/showroom/select_button"})
        for (const char* state : {"_ON.png", "_OFF.png"}) {
            required.push_back(std::string(icon) + state);
        }
    // The backslash paths are passed to `Path::fileExists` as written, alongside the forward-slash
    // ones.
    for (const std::string& path : required) EXPECT_TRUE(Path::fileExists(wide(path))) << path;

    int pictures = 0, clouds = 0;
    for (const auto& entry : fs::recursive_directory_iterator("content")) {
        // generic_string gives forward slashes, so the prefix checks below match on every
        // platform; `rfind(prefix, 0) == 0` tests only the start of the path.
        const std::string path = entry.path().generic_string();
        const bool cloud = path.rfind("content/texture/clouds/", 0) == 0 && entry.path().extension() == ".dds";
        const bool picture = path.rfind("content/gui/", 0) == 0 && entry.path().extension() == ".png";
        if (!cloud && !picture) continue;
        img::Image image;
        std::string error;
        // A picture that fails to decode stops the whole test, and the loader's error text is
        // printed with its path.
        ASSERT_TRUE(img::loadImageFile(wide(path), image, false, &error)) << path << ": " << error;
        EXPECT_GT(image.width, 0u);
        if (cloud) {
            ++clouds;
            EXPECT_EQ(image.kind, img::FileKind::DDS);
            // Cloud textures must be DDS files with more than five mip levels.
            EXPECT_GT(image.mipLevels, 5u) << path;
        } else {
            ++pictures;
        }
    }
    // Every GUI picture in the tree is counted, so the tree must hold exactly the required list:
    // an extra PNG under content/gui, or a required path outside it, breaks the equality.
    EXPECT_EQ(size_t(pictures), required.size());
    EXPECT_GE(clouds, 3);
}

TEST(SampleHelp, HelpTextParsesIntoOneBlock) {
    TempFolder folder;
    sample::writeSample(folder.path());
    // The launcher's language setting picks the locale file, so the help is read from the file the
    // viewer would load.
    const std::wstring language = INIReader(L"cfg/launcher.ini").getString(L"WINDOW", L"LANGUAGE");
    TagDocumentReader reader(L"system/locales/showroom/" + language + L".tag");
    const TagEntry help = reader.get(L"HELP");
    EXPECT_GT(help.lineCount, 5);
    EXPECT_NE(help.text.find(L"F7"), std::wstring::npos);
    // Exactly one entry means no help line began a block of its own.
    EXPECT_EQ(reader.entries.size(), 1u) << "a help line starts a block of its own";
    // Blank lines are dropped by `split`; each remaining line is limited to 40 characters, counted
    // in bytes after narrowing.
    for (const std::string& line : split(narrow(help.text), '\n')) EXPECT_LE(line.size(), 40u) << line;
}

}  // namespace
