/*
 * Builds what a showroom camera manager test needs on top of a headless game: start-settings text,
 * a small cockpit car written into the content folder, and a scene whose root node holds a blurred
 * node, an unblurred node and an event node. makeManager passes those nodes to the manager through
 * its screen links, along with three lambdas that read and write the fixture's pictureMode,
 * barVisible and barChanges fields, so a test can set or inspect the control bar state directly.
 * Teardown destroys the manager before the scene it points into. Key and cursor state are reset at
 * both ends, so injected input never carries over from one test to the next.
 */
#include "tests/showroom/camera_manager_fixture.h"

#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "render/graphics_manager.h"

namespace cammgrtest {

// std::to_string prints floats with six decimals, so the default 1500 is written as
// ENTER_EXIT_MS=1500.000000.
std::string startSections(float fadeMs) {
    return "[SETTINGS]\nSUN_ANGLE=40\nROTATION_SPEED=1\nCAMERA_DISTANCE=6\nCAMERA_HEIGHT=1.3\n"
           "SHADOW_SPLIT0=5\nSHADOW_SPLIT1=15\nSHADOW_SPLIT2=50\nCAMERA_EXPOSURE=30\nCAMERA_FOV=30\n"
           "NEAR_PLANE=0.1\nFAR_PLANE=500\n"
           "[SHOWROOM_MOUSE_CAMERA]\nMOVE_SPEED=2\nMIN_MULT=0.1\nMAX_MULT=4\nMOUSE_LOOK_SPEED=0.006\n"
           "[PREVIEW_MODE]\nLOOK_AT=0,0.6,0\n"
           "[FADES]\nENTER_EXIT_MS=" + std::to_string(fadeMs) + "\n";
}

void CameraManagerTest::SetUp() {
    CarTest::SetUp();
    // This is set here, before makeManager or loadCar can call start(), so that it is already in
    // place when the game is built.
    settings.shadowMapSize = 256;
    write("cfg/video.ini",
          "[POST_PROCESS]\nENABLED=0\n[EFFECTS]\nMOTION_BLUR=0\n[CUBEMAP]\nSIZE=16\nFACES_PER_FRAME=1\nFARPLANE=300\n");
    // Clearing at setup, not only at teardown, means a test never starts with a key or cursor
    // state left over from an earlier one.
    os::resetKeyStates();
    os::resetCursorState();
}

void CameraManagerTest::TearDown() {
    // The manager holds raw pointers to the scene's nodes, so it is destroyed first. The car's
    // nodes were moved into the scene, so resetting the scene frees them; CarTest::TearDown then
    // finds carRoot already empty.
    manager.reset();
    scene.reset();
    os::resetKeyStates();
    os::resetCursorState();
    CarTest::TearDown();
}

void CameraManagerTest::writeCockpitCar(const std::string& sections) {
    using cartest::groupNode;
    using cartest::pointNode;
    dw5::Model model;
    // Each cockpit path has three points mirrored in x: it starts far out at x = ±2 and ends near
    // the steering wheel at x = ±0.4.
    model.root = groupNode("ABC", {pointNode("STEER_HR", {0.4f, 1.0f, 0.2f}),
                                   pointNode("FLYCAM_L_0", {2, 1.2f, 1}), pointNode("FLYCAM_L_1", {1.5f, 1.1f, 0.5f}),
                                   pointNode("FLYCAM_L_2", {0.4f, 1.1f, 0}),
                                   pointNode("FLYCAM_R_0", {-2, 1.2f, 1}), pointNode("FLYCAM_R_1", {-1.5f, 1.1f, 0.5f}),
                                   pointNode("FLYCAM_R_2", {-0.4f, 1.1f, 0})});
    // The fake shadows need the four wheels and suspensions.
    for (const char* corner : {"LF", "RF", "LR", "RR"}) {
        model.root.children.push_back(pointNode(std::string("WHEEL_") + corner, {}));
        model.root.children.push_back(pointNode(std::string("SUSP_") + corner, {}));
    }
    writeCar("abc", model);
    writeStartSettings("abc", sections);
}

ShowRoomCameraManager* CameraManagerTest::makeManager(bool withCar) {
    // The game is started only if it is not already running, so a test may call start() itself,
    // for example to capture its output.
    if (!game) start();
    scene = std::make_unique<Node>(L"ROOT_NODE");
    // These are raw pointers. Once addChild runs, the scene created above owns the nodes, and they
    // stay valid only as long as that scene does.
    blurred = new Node(L"BLURRED_NODE");
    unblurred = new Node(L"UNBLURRED_NODE");
    eventNode = new NodeEvent(L"NODE_EVENT");
    scene->addChild(blurred);
    scene->addChild(unblurred);
    scene->addChild(eventNode);
    ShowRoomCameraManager::ScreenLinks links;
    if (withCar) {
        loadCar();
        // carRoot gives up ownership here, so CarTest's later reset of carRoot does nothing and
        // cannot free these nodes a second time.
        unblurred->addChild(carRoot.release());  // the scene owns the car's nodes from here
        links.car = car.get();
    }
    // World matrices are computed once, before the manager is built, so the manager sees the car
    // already placed in the tree.
    Node::updateWorldMatrices(scene.get());
    links.rootNode = scene.get();
    links.blurredNode = blurred;
    links.unblurredNode = unblurred;
    links.eventNode = eventNode;
    links.pictureMode = [this] { return pictureMode; };
    links.controlBarVisible = [this] { return barVisible; };
    links.setControlBarVisible = [this](bool visible) {
        barVisible = visible;
        ++barChanges;
    };
    manager = std::make_unique<ShowRoomCameraManager>(nullptr, game.get(), links);
    return manager.get();
}

// The keys are down for exactly one update and released right after it, so the next update sees
// them up unless they are injected again.
void CameraManagerTest::updateHolding(std::initializer_list<int> keys, float dt) {
    for (int key : keys) os::injectKeyState(key, true);
    manager->update(dt);
    for (int key : keys) os::injectKeyState(key, false);
}

// beginFrame comes first, then the scene render, then the HUD, all with the same dt, matching the
// order of one real frame.
void CameraManagerTest::drawFrame(float dt) {
    game->graphics->beginFrame();
    manager->render(dt);
    manager->renderHUD(dt);
}

}  // namespace cammgrtest
