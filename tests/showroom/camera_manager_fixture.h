#pragma once
// A showroom camera manager over a real headless game: a small car with a cockpit (or the sample
// car), the screen's four scene nodes, and a recorded control bar standing in for the screen's.
#include <memory>
#include <string>

#include "render/scene/node.h"
#include "render/scene/node_event.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "tests/showroom/car_fixture.h"

namespace cammgrtest {

class CameraManagerTest : public cartest::CarTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A car "abc" with a steering wheel and two three-point cockpit paths, selected by start
    // settings that carry these extra sections.
    void writeCockpitCar(const std::string& startSections);
    // Loads the car (unless `withCar` is false), builds the scene and the manager.
    ShowRoomCameraManager* makeManager(bool withCar = true);
    // Holds the keys for one update.
    void updateHolding(std::initializer_list<int> keys, float dt);
    // One render and HUD phase into the back buffer.
    void drawFrame(float dt);

    std::unique_ptr<Node> scene;  // "ROOT_NODE"
    Node* blurred = nullptr;
    Node* unblurred = nullptr;
    NodeEvent* eventNode = nullptr;
    bool barVisible = true;
    int barChanges = 0;
    bool pictureMode = false;
    std::unique_ptr<ShowRoomCameraManager> manager;
};

// Start settings of the sample, with this fade length.
std::string startSections(float fadeMs = 1500);

}  // namespace cammgrtest
