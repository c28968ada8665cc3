// Screenshots and fades of the showroom camera manager, on the real headless device: the file
// names, F8 and the control bar, the picture-mode preview, the black fade and the white flash.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include "platform/image/image.h"
#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "render/camera/camera_forward.h"
#include "tests/render_scene/scene_fixture.h"
#include "tests/showroom/camera_manager_fixture.h"

namespace {

namespace fs = std::filesystem;
using cammgrtest::CameraManagerTest;
using cammgrtest::startSections;

// Function keys have consecutive codes from F1, so F8 is F1 plus 7.
constexpr int kF8 = wnd::kVkF1 + 7;

// Fills only the fields the file name uses. tm_mon counts from 0 and tm_year from 1900, so
// localTime(3, 3, 2026, ...) stores month 2 and year 126. All other fields stay zero.
std::tm localTime(int day, int month, int year, int hour, int minute, int second) {
    std::tm t{};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// A folder that does not exist gives an empty list instead of letting directory_iterator throw, so
// tests can assert "nothing saved" before the screens folder exists.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path());
    return out;
}

// Sums the three channels of one back-buffer pixel, from 0 for black to 765 for pure white.
int brightness(int x, int y) {
    const gpu::test::Pixel p = scenetest::backBufferPixel(x, y);
    return p.r + p.g + p.b;
}

class ScreenshotsTest : public CameraManagerTest {
protected:
    void SetUp() override {
        CameraManagerTest::SetUp();
        // Only the parent folder is made here; the screens folder is left to the code under test.
        fs::create_directories(folder.path() / "Documents/Velquor");
    }
    fs::path screens() const { return folder.path() / "Documents/Velquor/screens"; }
    // The sky-only scene with the fade over and the flash gone.
    void makeClearManager() {
        writeCockpitCar(startSections());
        makeManager();
        // A zero fade timer keeps the opening fade from darkening the frames these tests sample.
        manager->fadeTimer = 0;
    }
};

TEST(ScreenshotFileName, DayMonthYearHourMinuteSecondWithoutLeadingZeros) {
    struct Case {
        std::tm time;
        int format;
        std::wstring name;
    };
    const Case cases[] = {
        {localTime(3, 3, 2026, 14, 5, 9), 1, L"Showroom_abc_3-3-2026-14-5-9.png"},
        {localTime(31, 12, 2025, 23, 59, 59), 0, L"Showroom_abc_31-12-2025-23-59-59.jpg"},
        {localTime(1, 1, 2027, 0, 0, 0), 2, L"Showroom_abc_1-1-2027-0-0-0.bmp"},
    };
    // The format index picks the extension: 0 is jpg, 1 is png, 2 is bmp. Day, month and time
    // parts carry no leading zeros.
    for (const Case& c : cases) EXPECT_EQ(ShowRoomCameraManager::screenshotFileName(L"abc", c.time, c.format), c.name);
}

TEST_F(ScreenshotsTest, F8SavesTheNextFrameIntoTheScreensFolder) {
    makeClearManager();
    os::injectKeyState(kF8, true);
    // Saving is split over two frames: the frame that sees the F8 edge only sets the request and
    // hides the bar.
    drawFrame(0.016f);
    // Frame N hides the bar so that its HUD has none; nothing is saved yet.
    EXPECT_TRUE(manager->screenshotRequested);
    EXPECT_FALSE(barVisible);
    EXPECT_TRUE(filesIn(screens()).empty());

    // This second frame writes the file, clears the request and shows the bar again.
    drawFrame(0.016f);  // F8 still held
    EXPECT_FALSE(manager->screenshotRequested);
    EXPECT_TRUE(barVisible);
    const std::vector<fs::path> files = filesIn(screens());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("Showroom_abc_", 0), 0u) << name;
    EXPECT_EQ(files[0].extension(), ".png");
    img::Image image;
    ASSERT_TRUE(img::loadImageFile(files[0].wstring(), image, false));
    EXPECT_EQ(image.kind, img::FileKind::PNG);
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);

    // Held down: one screenshot. A new press during the flash is ignored, after it is taken.
    EXPECT_FLOAT_EQ(manager->flashTimer, 1 - 0.016f);  // the HUD phase counts down
    // Trace of the held key: the flash is at 0.968 here, then 0.468 after the 0.5 s frame. The new
    // press at 105 falls inside the flash and is dropped. By 110 the flash has run out, so that
    // edge requests again.
    drawFrame(0.016f);
    os::injectKeyState(kF8, false);
    drawFrame(0.5f);
    os::injectKeyState(kF8, true);
    drawFrame(0.5f);
    EXPECT_FALSE(manager->screenshotRequested);
    os::injectKeyState(kF8, false);
    drawFrame(0.5f);
    os::injectKeyState(kF8, true);
    drawFrame(0.016f);
    EXPECT_TRUE(manager->screenshotRequested);
}

TEST_F(ScreenshotsTest, MissingParentFolderFailsWithAnErrorLine) {
    makeClearManager();
    fs::remove_all(folder.path() / "Documents/Velquor");
    // Setting the flag directly skips the key path. With the parent folder gone, the save fails
    // with an ERROR line, yet the request is cleared and the flash still runs.
    manager->screenshotRequested = true;
    const std::string out = gametest::captured([&] { drawFrame(0.016f); });
    EXPECT_NE(out.find("ERROR:"), std::string::npos) << out;
    EXPECT_FALSE(manager->screenshotRequested);
    EXPECT_FLOAT_EQ(manager->flashTimer, 1 - 0.016f);
}

TEST_F(ScreenshotsTest, ButtonScreenshotKeepsTheBarAndThePath) {
    makeClearManager();
    // A request that does not come from F8 never hides the bar, so no bar change is counted.
    manager->screenshotRequested = true;  // what the bar's button does
    drawFrame(0.016f);
    EXPECT_EQ(barChanges, 0);
    EXPECT_EQ(filesIn(screens()).size(), 1u);
}

TEST_F(ScreenshotsTest, PictureModePreviewIsAJpegInTheSkinFolder) {
    write("system/cfg/velquor.ini", "[SCREENSHOT]\nFORMAT=BMP\n");
    makeClearManager();
    // BMP in the program settings gives format 2, but a preview path forces JPEG into the skin
    // folder. The path survives the save and the screens folder stays empty.
    EXPECT_EQ(manager->screenshotFormat, 2);
    fs::create_directories(folder.path() / "content/cars/abc/skins/red");
    manager->screenshotPath = L"content\\cars\\abc\\skins\\red\\preview_original.jpg";
    manager->screenshotRequested = true;
    drawFrame(0.016f);
    const fs::path preview = folder.path() / "content/cars/abc/skins/red/preview_original.jpg";
    ASSERT_TRUE(fs::exists(preview));
    EXPECT_EQ(img::probeImageFile(preview.wstring()), img::FileKind::JPG);
    EXPECT_EQ(manager->screenshotPath, L"content\\cars\\abc\\skins\\red\\preview_original.jpg");
    EXPECT_TRUE(filesIn(screens()).empty());
}

TEST_F(ScreenshotsTest, BmpFormatWritesBmpData) {
    write("system/cfg/velquor.ini", "[SCREENSHOT]\nFORMAT=BMP\n");
    makeClearManager();
    manager->screenshotRequested = true;
    drawFrame(0.016f);
    const std::vector<fs::path> files = filesIn(screens());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".bmp");
    EXPECT_EQ(img::probeImageFile(files[0].wstring()), img::FileKind::BMP);
}

TEST_F(ScreenshotsTest, TheShowroomOpensBlackAndFadesIn) {
    writeCockpitCar(startSections(1000));
    makeManager();
    manager->fadeTimer = 0;
    drawFrame(0.1f);
    const int clear = brightness(32, 10);
    ASSERT_GT(clear, 60);  // the sky shows

    // Trace of a 1 s fade: after 0.5 s the timer is 0.5 and the sky sampled at (32, 10) is near
    // black; at 0.25 it lies between a quarter and three quarters of clear; past 0 the full sky
    // returns.
    manager->fadeTimer = 1;
    drawFrame(0.5f);
    EXPECT_LE(brightness(32, 10), 3);
    EXPECT_FLOAT_EQ(manager->fadeTimer, 0.5f);
    drawFrame(0.25f);
    const int half = brightness(32, 10);
    EXPECT_GT(half, clear / 4);
    EXPECT_LT(half, clear * 3 / 4);
    drawFrame(0.5f);
    drawFrame(0.1f);
    EXPECT_LE(manager->fadeTimer, 0);
    EXPECT_NEAR(brightness(32, 10), clear, 6);
}

TEST_F(ScreenshotsTest, PictureModeNeitherDrawsNorCountsTheFade) {
    makeClearManager();
    drawFrame(0.1f);
    const int clear = brightness(32, 10);
    pictureMode = true;
    manager->fadeTimer = 1;
    // Picture mode neither draws the fade nor counts it down, so the timer keeps its 1.
    drawFrame(0.1f);
    EXPECT_NEAR(brightness(32, 10), clear, 6);
    EXPECT_FLOAT_EQ(manager->fadeTimer, 1);
}

TEST_F(ScreenshotsTest, TheFlashIsWhiteAndGoneAfterASecond) {
    makeClearManager();
    drawFrame(0.1f);
    const int clear = brightness(32, 10);
    manager->screenshotRequested = true;
    drawFrame(0.1f);
    // The first frame after the request is fully white, 3 × 255.
    EXPECT_EQ(brightness(32, 10), 3 * 255);
    // Ten more 0.1 s frames take the flash timer from about 0.9 down to at most 0.
    for (int i = 0; i < 10; ++i) drawFrame(0.1f);
    EXPECT_LE(manager->flashTimer, 0);
    drawFrame(0.1f);
    EXPECT_NEAR(brightness(32, 10), clear, 6);
}

TEST_F(ScreenshotsTest, CaptureWithoutBackgroundRestoresTheSkyAndTheEnvironment) {
    makeClearManager();
    SkyBox* sky = manager->mainCamera->skyBox;
    manager->captureWithoutBackground = true;
    // Green clear colour in RGBA.
    manager->captureClearColor = {0, 1, 0, 1};
    manager->screenshotRequested = true;
    drawFrame(0.016f);
    const std::vector<fs::path> files = filesIn(screens());
    ASSERT_EQ(files.size(), 1u);
    img::Image image;
    ASSERT_TRUE(img::loadImageFile(files[0].wstring(), image, false));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(img::toRGBA8(image, 0, rgba));
    // Byte offset of the green channel of pixel (32, 10) in 64-pixel-wide RGBA rows.
    EXPECT_EQ(rgba[(10 * 64 + 32) * 4 + 1], 255);  // the clear colour where the sky was
    // After the capture the original sky box pointer is back and the blur is active again.
    EXPECT_EQ(manager->mainCamera->skyBox, sky);
    EXPECT_TRUE(blurred->active);
}

}  // namespace
