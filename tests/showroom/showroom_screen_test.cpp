// The screen on a real headless game with the sample car and showroom: the node layout and the
// object tree it builds, where it puts the car, picture mode, the exit fade and the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/gui.h"
#include "gui/taskbar.h"
#include "render/camera/camera_forward.h"
#include "render/camera/camera_mesh_filter.h"
#include "render/constant_buffer.h"
#include "render/graphics_manager.h"
#include "render/scene/material_filter.h"
#include "render/scene/dw5_io.h"
#include "render/scene/mesh.h"
#include "render/scene/node.h"
#include "render/scene/node_event.h"
#include "showroom/camera/camera_track_sr.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"
#include "showroom/control_bar/showroom_gui.h"
#include "showroom/mirrors/showroom_mirrors.h"
#include "showroom/showroom_screen.h"
#include "tests/render_scene/scene_fixture.h"
#include "tests/showroom/car_fixture.h"
#include "tools/dw5/write_dw5.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::wstring> names(const std::vector<Node*>& nodes) {
    std::vector<std::wstring> out;
    for (Node* n : nodes) out.push_back(n->name);
    return out;
}

class ShowroomScreenTest : public cartest::CarTest {
protected:
    ShowroomScreen* build(bool pictureMode, const std::string& extraStartKeys = "") {
        useSampleContent(extraStartKeys);
        start();
        screen = new ShowroomScreen(game.get(), pictureMode);
        game->root->addChild(screen);
        return screen;
    }
    void TearDown() override {
        game.reset();  // deletes the screen with the tree
        CarTest::TearDown();
    }
    ShowroomScreen* screen = nullptr;
};

TEST_F(ShowroomScreenTest, BuildsTheSceneAndItsChildrenInOrder) {
    build(false);
    ASSERT_NE(screen->car, nullptr);
    ASSERT_NE(screen->car->carRoot, nullptr);
    EXPECT_EQ(screen->name, L"SHOWROOM_SCREEN");
    EXPECT_EQ(screen->rootNode->name, L"ROOT_NODE");
    EXPECT_EQ(names(screen->rootNode->children),
              (std::vector<std::wstring>{L"BLURRED_NODE", L"UNBLURRED_NODE", L"VIRTUAL_MIRROR"}));
    EXPECT_EQ(names(screen->unblurredNode->children), (std::vector<std::wstring>{L"NODE_EVENT", L"CAR_ROOT"}));
    EXPECT_FALSE(screen->virtualMirror->active);
    EXPECT_FALSE(screen->blurredNode->children.empty());  // the start environment

    ASSERT_EQ(screen->children.size(), 2u);
    EXPECT_EQ(screen->children[0], screen->car);
    EXPECT_EQ(screen->children[1], screen->cameraManager);
    EXPECT_EQ(screen->cameraManager->links.rootNode, screen->rootNode);
    EXPECT_EQ(screen->cameraManager->links.eventNode, screen->nodeEvent);

    ASSERT_NE(screen->gui, nullptr);
    EXPECT_TRUE(screen->gui->visible);
    ASSERT_FALSE(game->gui->controls.empty());
    EXPECT_EQ(game->gui->controls.back().get(), screen->gui);
    EXPECT_FALSE(game->gui->taskbar->visible);
    EXPECT_NE(screen->mirrors, nullptr);
    EXPECT_NE(screen->showroom, nullptr);
    EXPECT_EQ(screen->cameraManager->mode, ShowRoomCameraManager::kOrbit);
}

TEST_F(ShowroomScreenTest, CarRestsOnTheFloorWhereItStands) {
    build(false);
    const BoxExtents box = screen->carBox;
    EXPECT_LT(box.minY, box.maxY);
    const vec3f t = screen->car->carRoot->matrix.getTranslation();
    EXPECT_FLOAT_EQ(t.x, 0);
    EXPECT_FLOAT_EQ(t.y, -box.minY);
    EXPECT_FLOAT_EQ(t.z, 0);
}

TEST_F(ShowroomScreenTest, PictureModeCentresTheCarAndHidesTheBar) {
    build(true);
    const BoxExtents box = screen->carBox;
    const vec3f t = screen->car->carRoot->matrix.getTranslation();
    EXPECT_FLOAT_EQ(t.x, (box.minX + box.maxX) * -0.5f);
    EXPECT_FLOAT_EQ(t.y, -box.minY);
    EXPECT_FLOAT_EQ(t.z, (box.minZ + box.maxZ) * -0.5f);
    EXPECT_FALSE(screen->gui->visible);
    EXPECT_EQ(screen->cameraManager->mode, ShowRoomCameraManager::kPictureMode);
    EXPECT_EQ(screen->cameraManager->rotationSpeed, 0);
    EXPECT_FALSE(screen->cameraManager->customPose);
    ASSERT_NE(screen->cameraManager->trackCamera, nullptr);
    EXPECT_TRUE(screen->cameraManager->trackCamera->active);
}

TEST_F(ShowroomScreenTest, PictureModeTakesTheCustomCamera) {
    build(true, "[PREVIEW_MODE]\nUSE_CUSTOM_CAMERA=1\nCUSTOM_CAMERA_POSITION=3,1,4\nCUSTOM_CAMERA_ROLL=0.25\nLOOK_AT=0,0.5,0\n");
    EXPECT_TRUE(screen->cameraManager->customPose);
    EXPECT_FLOAT_EQ(screen->cameraManager->roll, 0.25f);
    const vec3f position = screen->cameraManager->mainCamera->matrix.getTranslation();
    EXPECT_FLOAT_EQ(position.x, 3);
    EXPECT_FLOAT_EQ(position.y, 1);
    EXPECT_FLOAT_EQ(position.z, 4);
}

TEST_F(ShowroomScreenTest, PictureModeRequestsThePreviewTwiceThenQuits) {
    build(true);
    const float dt = 1.0f / 30;
    int frames = 0;
    while (!screen->previewRequested && frames < 200) {
        screen->render(dt);
        ++frames;
    }
    EXPECT_GT(screen->previewClock, ShowroomScreen::kPreviewDelay);
    EXPECT_LE(screen->previewClock - dt, ShowroomScreen::kPreviewDelay);
    EXPECT_TRUE(screen->cameraManager->screenshotRequested);
    EXPECT_EQ(screen->cameraManager->screenshotPath,
              L"content\\cars\\vantor_gt\\skins\\" + screen->gui->getSelectedSkin() + L"\\preview_original.jpg");
    EXPECT_FALSE(game->quitRequested);
    screen->cameraManager->screenshotRequested = false;
    screen->render(dt);
    EXPECT_TRUE(screen->cameraManager->screenshotRequested);
    EXPECT_TRUE(game->quitRequested);
}

// A picture-mode run that saved no preview says why (the start then ends with a failure status).
TEST_F(ShowroomScreenTest, PictureModeSaysWhyNoPreviewWasSaved) {
    build(true);
    ShowRoomCameraManager* manager = screen->cameraManager;
    const auto failureHas = [&](const std::wstring& part) {
        return screen->previewFailure().find(part) != std::wstring::npos;
    };
    EXPECT_TRUE(failureHas(L"ended before the preview was due"));
    // Start settings that name no skin leave nothing to save into.
    screen->gui->rememberedSkin.clear();
    for (int frames = 0; !screen->previewRequested && frames < 200; ++frames) screen->render(1.0f / 30);
    EXPECT_FALSE(manager->screenshotRequested);
    EXPECT_TRUE(failureHas(L"car \"vantor_gt\" has no usable skin")) << screen->previewFailure();
    // A skin without a folder: nothing to save into either, and no save is tried.
    screen->gui->rememberedSkin = L"no_such_skin";
    screen->render(1.0f / 30);
    EXPECT_FALSE(manager->screenshotRequested);
    EXPECT_TRUE(failureHas(L"(selected: \"no_such_skin\", no folder content/cars/vantor_gt/skins/no_such_skin)"))
        << screen->previewFailure();
    // A save that fails names the file as the user would look for it.
    manager->screenshotPath = L"content\\cars\\vantor_gt\\skins\\gone\\preview_original.jpg";
    gametest::captured([&] { manager->takeScreenshot(); });
    EXPECT_TRUE(failureHas(L"content/cars/vantor_gt/skins/gone/preview_original.jpg could not be written"))
        << screen->previewFailure();
    // Saved once: no failure.
    manager->screenshotPath = L"preview.jpg";
    manager->takeScreenshot();
    EXPECT_EQ(screen->previewFailure(), L"");
}

TEST_F(ShowroomScreenTest, EscapeFadesOutOnceThenQuits) {
    build(false);
    ShowRoomCameraManager* manager = screen->cameraManager;
    manager->fadeLength = 0.5f;
    manager->fadeTimer = 0;
    screen->onKeyEvent({0x1B});
    screen->onKeyEvent({0x1B});
    EXPECT_TRUE(screen->exitRequested);
    screen->render(0.1f);
    EXPECT_FLOAT_EQ(manager->fadeTimer, 0.2f);
    EXPECT_FALSE(game->quitRequested);
    manager->fadeTimer = 0.5f;
    screen->render(0.1f);
    EXPECT_TRUE(game->quitRequested);
}

TEST_F(ShowroomScreenTest, EscapeWithoutFadeQuitsInTheNextFrame) {
    build(false);
    screen->cameraManager->fadeLength = 0;
    screen->cameraManager->fadeTimer = 0;
    screen->render(0.1f);
    EXPECT_FALSE(game->quitRequested);
    screen->onKeyEvent({0x1B});
    screen->render(0.1f);
    EXPECT_TRUE(game->quitRequested);
}

TEST_F(ShowroomScreenTest, KeypadKeysNudgeTheFieldOfView) {
    build(false);
    CameraForward* camera = screen->cameraManager->mainCamera;
    const float fov = camera->fov;
    screen->onKeyEvent({0x6B});
    EXPECT_FLOAT_EQ(camera->fov, fov + 0.2f);
    screen->onKeyEvent({0x6D});
    screen->onKeyEvent({0x6D});
    EXPECT_FLOAT_EQ(camera->fov, fov - 0.2f);
    screen->onKeyEvent({'A'});
    EXPECT_FLOAT_EQ(camera->fov, fov - 0.2f);
    EXPECT_FALSE(screen->exitRequested);
}

// A point of the world on the back buffer, in pixels (row 0 at the top).
vec2f onScreen(Camera& camera, const vec3f& world, int width, int height) {
    const mat44f viewProjection = camera.getViewMatrix() * camera.getProjectionMatrix();
    float clip[4] = {};
    for (int c = 0; c < 4; ++c)
        clip[c] = world.x * viewProjection(0, c) + world.y * viewProjection(1, c) + world.z * viewProjection(2, c) +
                  viewProjection(3, c);
    return {(clip[0] / clip[3] * 0.5f + 0.5f) * float(width), (0.5f - clip[1] / clip[3] * 0.5f) * float(height)};
}

bool isGreen(const gpu::test::Pixel& p) { return p.g > p.r + 40 && p.g > p.b + 40; }

// The sample car's left mirror glass and the on-screen mirror, with a green sign (part of the
// environment, which the mirrors show) standing behind the car on one side. A mirror shows the side it is on: seen from in front of the glass (looking
// forwards, so the car's left, +x, is on the left of the screen), a sign behind the car on its
// left shows at the glass's left end, and on the left of the on-screen mirror.
TEST_F(ShowroomScreenTest, MirrorsShowTheSceneBehindTheCarAsAMirrorDoes) {
    settings.width = 320;
    settings.height = 180;
    write("cfg/video.ini", "[MIRROR]\nSIZE=512\n");
    build(false, "[SETTINGS]\nSUN_ANGLE=0\n");  // the sun this scene's colours were chosen for
    ASSERT_TRUE(screen->mirrors->enabled);
    dw5::Model signModel;
    cartest::addGlowMaterial(signModel, "sign", {0, 1, 0});
    signModel.root = cartest::groupNode("SIGN_POS", {cartest::squareMesh("SIGN", 0, 0, 0, 2)});
    const fs::path signFile = folder.path() / "sign.dw5";
    ASSERT_TRUE(dw5::writeDW5File(signFile, signModel, 6));
    Node* sign = nullptr;
    gametest::captured([&] {
        DW5IO reader(game->graphics);
        sign = reader.load(signFile.wstring());
        game->graphics->compile(sign);
    });
    ASSERT_NE(sign, nullptr);
    screen->blurredNode->addChild(sign);
    screen->virtualMirror->setActive(true);
    screen->cameraManager->links.drawAppLogo = nullptr;  // the logo would cover the bottom right

    Node::updateWorldMatrices(screen->rootNode);
    Mesh* glass = screen->car->carRoot->findMesh(L"MIRROR_L", true);
    ASSERT_NE(glass, nullptr);
    BoxExtents box = Node::computeBoundingBox(glass);
    const vec3f centre((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2, (box.minZ + box.maxZ) / 2);
    const vec3f quarter((box.maxX - box.minX) / 4, 0, 0);
    CameraForward* camera = screen->cameraManager->mainCamera;
    camera->matrix = createLookAt(centre + vec3f(0.1f, 0.03f, -0.5f), centre);
    camera->fov = 20;
    const vec2f glassLeft = onScreen(*camera, centre + quarter, settings.width, settings.height);
    const vec2f glassRight = onScreen(*camera, centre - quarter, settings.width, settings.height);
    const vec2f glassMiddle = onScreen(*camera, centre, settings.width, settings.height);
    ASSERT_LT(glassLeft.x + 10, glassRight.x);
    // The overlay: 4 h x h at the top, centred.
    const float h = float(settings.height) * 128 / 1080;
    const int overlayY = int(0.05f * float(settings.height) + h / 2);
    const int overlayLeft = int(float(settings.width) / 2 - h), overlayRight = int(float(settings.width) / 2 + h);

    for (const bool onTheLeft : {true, false}) {
        SCOPED_TRACE(onTheLeft ? "sign on the left" : "sign on the right");
        sign->matrix.setTranslation({onTheLeft ? 1.6f : -1.6f, 0.8f, -6.5f});
        game->graphics->beginFrame();
        screen->cameraManager->render(0.016f);
        const gpu::test::Pixel left = scenetest::backBufferPixel(int(glassLeft.x), int(glassLeft.y));
        const gpu::test::Pixel right = scenetest::backBufferPixel(int(glassRight.x), int(glassRight.y));
        EXPECT_EQ(isGreen(left), onTheLeft);
        EXPECT_EQ(isGreen(right), !onTheLeft);
        EXPECT_EQ(isGreen(scenetest::backBufferPixel(overlayLeft, overlayY)), onTheLeft);
        EXPECT_EQ(isGreen(scenetest::backBufferPixel(overlayRight, overlayY)), !onTheLeft);
        // Straight behind the mirror camera stands the car itself, hidden from its own mirrors:
        // the glass shows the sky there.
        const gpu::test::Pixel middle = scenetest::backBufferPixel(int(glassMiddle.x), int(glassMiddle.y));
        EXPECT_GT(middle.b, middle.r + 20);
    }
}

// The on-screen mirror draws in the middle of the transparent pass, which goes on after it with
// the states, shader, texture and matrices it had.
TEST_F(ShowroomScreenTest, OnScreenMirrorLeavesTheTransparentPassAsItFoundIt) {
    write("cfg/video.ini", "[MIRROR]\nSIZE=64\n");
    build(false);
    ASSERT_TRUE(screen->mirrors->enabled);
    ASSERT_FALSE(screen->mirrors->mirrorTextures.empty());
    GraphicsManager* graphics = game->graphics;
    graphics->beginFrame();
    CameraForward* camera = screen->cameraManager->mainCamera;
    camera->apply();
    graphics->setWorld(camera->matrix);  // anything but the identity
    graphics->setDepthMode(1);
    graphics->setBlendMode(1);
    graphics->setRasterizerMode(0);
    Shader* shader = graphics->getShader(L"tzGlass");
    graphics->setShader(shader);
    const TextureRef texture = screen->mirrors->mirrorTextures[0];
    graphics->setTexture(0, texture);
    const std::vector<uint8_t> cameraBytes = scenetest::constantBufferBytes(graphics->cbCamera);
    const std::vector<uint8_t> objectBytes = scenetest::constantBufferBytes(graphics->cbPerObject);

    CameraMeshFilter transparent(camera, 1, 5);
    MaterialFilter materials;
    RenderContext context{&materials, &transparent, graphics, camera};
    gpu::test::resetCounters();
    screen->virtualMirror->onRender.trigger({screen->virtualMirror, &context});

    EXPECT_GT(gpu::test::calls(gpu::test::Call::Draw) + gpu::test::calls(gpu::test::Call::DrawIndexed), 0u);
    EXPECT_EQ(graphics->depthMode, 1);
    EXPECT_EQ(graphics->blendMode, 1);
    EXPECT_EQ(graphics->rasterizerMode, 0);
    EXPECT_EQ(graphics->boundShader, shader);
    EXPECT_EQ(graphics->boundTextures[0], texture.texture);
    EXPECT_TRUE(scenetest::constantBufferBytes(graphics->cbCamera) == cameraBytes);
    EXPECT_TRUE(scenetest::constantBufferBytes(graphics->cbPerObject) == objectBytes);
}

TEST_F(ShowroomScreenTest, AScreenDeletedBeforeTheGameLeavesTheKeyboard) {
    build(false);
    auto& listeners = game->keyboard.listeners;
    IKeyEventListener* const asListener = screen;
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), asListener), 1);
    std::erase(game->root->children, static_cast<GameObject*>(screen));
    delete screen;
    screen = nullptr;
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), asListener), 0);
    game->keyboard.dispatchKeyDown(OnKeyEvent{0x1B});  // would reach the deleted screen
    game->keyboard.dispatchChar('a');
}

TEST(PreviewPath, OnlySingleFolderNamesMakeAPath) {
    EXPECT_EQ(ShowroomScreen::previewPath(L"gt", L"red"), L"content\\cars\\gt\\skins\\red\\preview_original.jpg");
    for (const auto& [car, skin] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"gt", L""}, {L"", L"red"}, {L"gt", L".."}, {L"gt", L"../../x"}, {L"gt", L"a\\b"}, {L"..", L"red"}}) {
        EXPECT_EQ(ShowroomScreen::previewPath(car, skin), L"");
    }
}

}  // namespace
