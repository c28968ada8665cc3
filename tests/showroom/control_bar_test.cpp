// The control bar's construction, layout, slide and start values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/path.h"

#include "gui/active_button.h"
#include "gui/custom_spinner.h"
#include "gui/gui.h"
#include "gui/spinner.h"
#include "gui/text_box.h"
#include "platform/os/key_state.h"
#include "render/camera/camera_forward.h"
#include "render/camera/camera_forward_yebis.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/scene/node.h"
#include "showroom/environment/showroom.h"
#include "tests/render_scene/scene_fixture.h"
#include "tests/showroom/control_bar_fixture.h"

namespace bartest {
namespace {

// The bar is 105 high and shows 5 pixels lower than flush with the window bottom, so its top is at
// kHeight − 100. Hidden, it sits 10 pixels below the window, 110 pixels further down.
constexpr float kShownTop = kHeight - 105 + 5;
constexpr float kHiddenTop = kHeight + 10;

float screenTop(tzgui::Control* c) {
    tzgui::Rect r = c->rect;
    c->getScreenRect(r);
    return r.top;
}

TEST_F(ControlBarTest, RowIsCentredInTheBarAt1280By720) {
    build();
    frames(1);
    // 1107.2 wide and centred on x 640: the left edge is 640 − 553.6 = 86.4.
    EXPECT_FLOAT_EQ(bar->rect.getWidth(), 1107.2f);
    EXPECT_FLOAT_EQ(bar->rect.getHeight(), 105);
    EXPECT_FLOAT_EQ(bar->rect.left, 640 - 553.6f);
    EXPECT_FLOAT_EQ(bar->rect.top, kShownTop);

    struct Place {
        tzgui::Control* control;
        float left, top;
    };
    // Expected places are in bar-local coordinates, since `rect` is compared before any screen
    // conversion.
    const Place places[] = {
        {bar->exposureSpinner, 35, 29.5f},  {bar->lightSpinner, 109, 29.5f},     {bar->dofAmountSpinner, 183, 29.5f},
        {bar->dofFocusSpinner, 257, 29.5f}, {bar->filterSpinner, 331, 29.5f},    {bar->skinSpinner, 516, 47.5f},
        {bar->enterCarButton, 776, 11.5f},  {bar->rotationSpinner, 856, 11.5f}, {bar->rollSpinner, 936, 11.5f},
        {bar->helpButton, 1016, 11.5f},     {bar->setSkinButton, 516, 14.5f},    {bar->screenshotButton, 717, 14.5f},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(testing::Message() << std::string(p.control->name.begin(), p.control->name.end()));
        EXPECT_FLOAT_EQ(p.control->rect.left, p.left);
        EXPECT_FLOAT_EQ(p.control->rect.top, p.top);
    }
    // The help box is centred on the bar (553.6 − 175 = 378.6) and lies 415 above its top while
    // hidden.
    EXPECT_FLOAT_EQ(bar->helpBox->rect.left, 1107.2f * 0.5f - 175);
    EXPECT_FLOAT_EQ(bar->helpBox->rect.top, -415);
    EXPECT_FALSE(bar->helpBox->visible);
}

TEST_F(ControlBarTest, SetSkinButtonIsAChildOnlyWhenSelectingSkinsIsAllowed) {
    // The start settings both allow skin selection and name a skin, which the spinner must select.
    build("ALLOW_SELECT_SKIN=1\nSKIN=03_midnight_blue\n");
    EXPECT_TRUE(bar->allowSelectSkin);
    EXPECT_EQ(bar->setSkinButton->parent, bar);
    EXPECT_EQ(bar->skinSpinner->value, 2);  // the third of the sample's skins
    EXPECT_TRUE(bar->setSkinButton->selected);
}

TEST_F(ControlBarTest, MissingStartKeysLeaveNoSkinRememberedAndTheButtonOutOfTheBar) {
    build();
    // With no start keys, no skin is remembered, the set-skin button is never parented, and the
    // list holds the sample's three skins with the first selected.
    EXPECT_EQ(bar->getSelectedSkin(), L"");
    EXPECT_EQ(bar->setSkinButton->parent, nullptr);
    EXPECT_FALSE(bar->blockEnterKey);
    EXPECT_EQ(bar->skinSpinner->value, 0);
    EXPECT_EQ(bar->skinSpinner->items.size(), 3u);
}

TEST_F(ControlBarTest, BarFollowsTheMouseAfterItsHoldTime) {
    build();
    frames(1, 0.1f);
    EXPECT_FLOAT_EQ(screenTop(bar), kShownTop);

    // The target changes at once, but the bar holds its place. 28 frames of 0.1 s is 2.8 s, short
    // of the 3 s hold time; after 30 more it has started down, and 100 more reach the hidden top.
    mouseMove(10, kHeight - 106);  // one pixel above the band
    EXPECT_FLOAT_EQ(bar->targetY, kHiddenTop);
    frames(28, 0.1f);  // still held up
    EXPECT_FLOAT_EQ(screenTop(bar), kShownTop);
    frames(30, 0.1f);
    EXPECT_GT(screenTop(bar), kShownTop);
    frames(100, 0.1f);
    EXPECT_FLOAT_EQ(screenTop(bar), kHiddenTop);

    // Back inside the band, the target is the shown place again. Going from 110 below, 0.3 s at
    // 500 px/s covers 150 px, overshooting by 40, and 0.4 s at 100 px/s covers those 40.
    mouseMove(10, kHeight - 104);
    EXPECT_FLOAT_EQ(bar->targetY, kShownTop);
    frames(3, 0.1f);  // 500 px/s up passes the shown place...
    EXPECT_LT(screenTop(bar), kShownTop);
    frames(4, 0.1f);  // ...and 100 px/s brings it back
    EXPECT_FLOAT_EQ(screenTop(bar), kShownTop);
    // The hold time is back at its full 3 s once the bar has settled.
    EXPECT_FLOAT_EQ(bar->slideHoldTimer, 3);
}

TEST_F(ControlBarTest, OpenHelpBoxKeepsTheBarUp) {
    build();
    frames(1);
    // Clicking the help button opens the box; with it open, 20 s with the mouse far above must not
    // move the bar.
    mouseDown(bar->helpButton);
    mouseUp();
    ASSERT_TRUE(bar->helpBox->visible);
    mouseMove(10, 10);
    frames(200, 0.1f);
    EXPECT_FLOAT_EQ(screenTop(bar), kShownTop);
}

TEST_F(ControlBarTest, HelpTextComesFromTheLauncherLanguage) {
    build();
    ASSERT_FALSE(bar->helpBox->lines.empty());  // "en" without a launcher file
}

TEST_F(ControlBarTest, HelpLanguageLeavingTheLocaleFolderFallsBackToEnglish) {
    // Each language holding `..` or a backslash maps to the English file. The build with such a
    // launcher setting still gets help lines from that fallback.
    write("cfg/launcher.ini", "[WINDOW]\nLANGUAGE=../../cfg/x\n");
    EXPECT_EQ(ShowroomGUI::helpTextPath(L"../../cfg/x"), L"system/locales/showroom/en.tag");
    EXPECT_EQ(ShowroomGUI::helpTextPath(L"de"), L"system/locales/showroom/de.tag");
    EXPECT_EQ(ShowroomGUI::helpTextPath(L"a\\b"), L"system/locales/showroom/en.tag");
    build();
    EXPECT_FALSE(bar->helpBox->lines.empty());
}

TEST_F(ControlBarTest, LauncherWithoutLanguageGivesAnEmptyHelpBox) {
    // A launcher file without a LANGUAGE key gives no help lines, unlike having no launcher file
    // at all.
    write("cfg/launcher.ini", "[WINDOW]\nWIDTH=3\n");
    build();
    EXPECT_TRUE(bar->helpBox->lines.empty());
}

TEST_F(ControlBarTest, StartValuesOfTheCameraAndManager) {
    build();
    EXPECT_FLOAT_EQ(manager->rotationSpeed, 1.0f);
    CameraForward* camera = manager->mainCamera;
    ASSERT_NE(camera, nullptr);
    const mat44f& m = camera->matrix;
    EXPECT_FLOAT_EQ(camera->dofFactor, 0);
    // The start focus distance equals the length of the translation held in m[12], m[13] and m[14]
    // of the camera matrix.
    EXPECT_FLOAT_EQ(camera->dofFocus, std::sqrt(m.m[12] * m.m[12] + m.m[13] * m.m[13] + m.m[14] * m.m[14]));
}

TEST_F(ControlBarTest, FilterListHoldsDefaultThenTheSetFiles) {
    const std::filesystem::path sets = folder.path() / "system/cfg/ppfilters";
    // Removes the build's set folder, so the files written below are the only sets.
    std::filesystem::remove(sets);  // the build's sets, linked
    // The mix checks that the extension matches case-blind (beta.INI), that .bak, .txt and a
    // folder named old.ini are skipped, and that Default.ini does not add a second default.
    for (const char* file : {"zeta.ini", "Alpha.ini", "beta.INI", "Mid.ini", "default_night.ini",
                             "Default.ini",                     // the default set's own file
                             "gamma.ini.bak", "notes.txt", "old.ini/x.ini"})  // no set files
        write("system/cfg/ppfilters/" + std::string(file), "[HEADER]\n");
    build();
    // The default first, then every set once, in the order of a case-blind listing.
    const std::vector<std::wstring> expected = {L"default", L"Alpha", L"beta", L"default_night", L"Mid", L"zeta"};
    EXPECT_EQ(bar->filterSpinner->items, expected);
    EXPECT_EQ(bar->filterSpinner->value, 0);
}

TEST_F(ControlBarTest, SavedDefaultFilterSelectsTheFirstEntry) {
    write("cfg/video.ini", "[POST_PROCESS]\nENABLED=1\nFILTER=default\n");
    settings.postProcessEnabled = true;
    build();
    EXPECT_EQ(bar->filterSpinner->value, 0);
    EXPECT_EQ(bar->filterSpinner->getSelectedItem(), L"default");
}

TEST_F(ControlBarTest, SavedFilterEqualToTheLastSetIsSelectedAndLoaded) {
    // The last set file of the build's list.
    const std::vector<std::wstring> sets = Path::getFiles(L"system/cfg/ppfilters/*.ini");
    ASSERT_FALSE(sets.empty());
    const std::wstring last = Path::getFileNameWithoutExtension(sets.back());
    write("cfg/video.ini", "[POST_PROCESS]\nENABLED=1\nFILTER=" + std::string(last.begin(), last.end()) + "\n");
    settings.postProcessEnabled = true;
    build();
    EXPECT_EQ(bar->filterSpinner->getSelectedItem(), last);
    // The set's name on the post-processing camera shows that the saved filter was also loaded,
    // not just selected.
    auto* camera = dynamic_cast<CameraForwardYebis*>(manager->mainCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->setName, last);
}

TEST_F(ControlBarTest, SavedFilterNamingNoSetKeepsDefault) {
    // An unknown set name, here without ENABLED, leaves the first entry, default, selected.
    write("cfg/video.ini", "[POST_PROCESS]\nFILTER=no_such_set\n");
    build();
    EXPECT_EQ(bar->filterSpinner->value, 0);
}

TEST_F(ControlBarTest, LockedSunHidesTheLightControlAndFixesTheDirection) {
    useSampleCar();
    writeStartSettings(cartest::kSampleCar, "TRACK=lab\n");
    // SUN_DIRECTION 0,2,2 is normalised and reversed in the checks below: (0, −√½, −√½).
    write("content/showroom/lab/settings.ini", "[LIGHT]\nLOCK_SUN=1\nSUN_DIRECTION=0,2,2\n");
    loadCar();
    Node parent(L"BLURRED_NODE");
    Showroom environments(game.get(), &parent);
    build("TRACK=lab\n", &environments);
    EXPECT_FALSE(bar->lightSpinner->visible);
    EXPECT_TRUE(game->graphics->lightOverride);
    // The light keys leave it too.
    os::injectKeyState('Q', true);
    manager->update(1.0f);
    releaseKeys();
    const float half = std::sqrt(0.5f);
    EXPECT_FLOAT_EQ(game->graphics->lighting.lightDirection.x, 0);
    EXPECT_FLOAT_EQ(game->graphics->lighting.lightDirection.y, -half);
    EXPECT_FLOAT_EQ(game->graphics->lighting.lightDirection.z, -half);
}

TEST_F(ControlBarTest, FreeSunKeepsTheLightControl) {
    build();
    EXPECT_TRUE(bar->lightSpinner->visible);
    EXPECT_FALSE(game->graphics->lightOverride);
}

TEST_F(ControlBarTest, ExitHintCountsDownOnlyInsideTheCar) {
    build();
    frames(10, 0.1f);
    // Outside the car 1 s passes and the timer stays at 5; inside, ten 0.1 s frames bring it to 4,
    // checked with a tolerance for float sums.
    EXPECT_FLOAT_EQ(bar->exitHintTimer, 5);
    manager->mode = ShowRoomCameraManager::kInsideCar;
    frames(10, 0.1f);
    EXPECT_NEAR(bar->exitHintTimer, 4, 1e-4f);
}

// The render phase goes on after the logo with the matrices (the camera buffer's inverse of view
// times projection too), states, shader and texture it had.
TEST_F(ControlBarTest, AppLogoLeavesTheRenderPhaseAsItFoundIt) {
    build();
    ASSERT_NE(bar->appLogo.texture, nullptr);
    GraphicsManager* graphics = game->graphics;
    mat44f view, projection;
    view.loadIdentity();
    // Distinctive values (view x translation 3, projection x scale 2, depth mode 1, blend 0, a
    // shader and a texture) make any state the logo drawing leaves behind visible.
    view.m[12] = 3;
    projection.loadIdentity();
    projection.m[0] = 2;
    graphics->setProjection(projection);
    graphics->setView(view);
    graphics->setDepthMode(1);
    graphics->setBlendMode(0);
    Shader* shader = graphics->getShader(L"tzPerPixel");
    graphics->setShader(shader);
    const TextureRef texture = graphics->textures->getTexture(L"content/gui/showroom/rotateLeft.png");
    ASSERT_NE(texture.texture, nullptr);
    graphics->setTexture(0, texture);
    // A byte copy of the camera constant buffer, taken before the draw, catches changes the view
    // and projection getters would not show.
    const std::vector<uint8_t> cameraBytes = scenetest::constantBufferBytes(graphics->cbCamera);

    bar->drawAppLogo();
    EXPECT_FLOAT_EQ(graphics->getView().m[12], 3);
    EXPECT_FLOAT_EQ(graphics->getProjection().m[0], 2);
    EXPECT_TRUE(scenetest::constantBufferBytes(graphics->cbCamera) == cameraBytes);
    EXPECT_EQ(graphics->depthMode, 1);
    EXPECT_EQ(graphics->blendMode, 0);
    EXPECT_EQ(graphics->boundShader, shader);
    EXPECT_EQ(graphics->boundTextures[0], texture.texture);
}

bool overlap(const tzgui::Rect& a, const tzgui::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// From the smallest window the viewer opens to large ones, the application logo stays in the
// bottom-right corner and clear of the shown bar and every control on it: where the room beside
// the bar is narrower than the picture it shrinks, and where there is none it is left out.
TEST_F(ControlBarTest, AppLogoStaysClearOfTheBarAtEveryWindowSize) {
    // None expects a logo of zero area and skips the place checks. Shrunk expects a width between
    // half and all of the picture, with the height scaled to keep its aspect within a pixel. Whole
    // expects the picture's own size.
    enum Logo { None, Shrunk, Whole };
    const struct {
        int width, height;
        Logo logo;
    } sizes[] = {
        {64, 64, None},       {640, 480, None},      {1024, 768, None},   {1280, 720, Shrunk},
        {1366, 768, Shrunk},  {1600, 900, Shrunk},   {1920, 1080, Whole}, {3840, 2160, Whole},
    };
    build();
    const float w = static_cast<float>(bar->appLogo.texture->width), h = static_cast<float>(bar->appLogo.texture->height);
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        game->graphics->resize(size.width, size.height);
        // The bar is rebuilt after each resize, so its layout is done for the new window.
        destroyBar();
        bar = game->gui->add(std::make_unique<ShowroomGUI>(nullptr, manager, nullptr));
        frames(1);

        const tzgui::Rect logo = bar->appLogoRect();
        const float W = static_cast<float>(size.width), H = static_cast<float>(size.height);
        switch (size.logo) {
        case None:
            EXPECT_EQ(logo.getWidth() * logo.getHeight(), 0);
            continue;
        case Shrunk:
            EXPECT_GT(logo.getWidth(), w / 2);
            EXPECT_LT(logo.getWidth(), w);
            EXPECT_NEAR(logo.getHeight(), h * logo.getWidth() / w, 1);
            break;
        case Whole:
            EXPECT_EQ(logo.getWidth(), w);
            EXPECT_EQ(logo.getHeight(), h);
            break;
        }
        // At every size with a logo, it sits flush in the bottom-right corner.
        EXPECT_EQ(logo.right, W);
        EXPECT_EQ(logo.bottom, H);
        tzgui::Rect shown = bar->rect;
        bar->getScreenRect(shown);
        EXPECT_FALSE(overlap(logo, shown)) << "bar " << shown.left << ".." << shown.right << ", logo from " << logo.left;
        for (const auto& control : bar->children) {
            // Hidden children cannot clash with the logo, so only visible ones are tested.
            if (!control->visible) continue;
            tzgui::Rect r = control->rect;
            control->getScreenRect(r);
            EXPECT_FALSE(overlap(logo, r)) << std::string(control->name.begin(), control->name.end());
        }
    }
}

}  // namespace
}  // namespace bartest
