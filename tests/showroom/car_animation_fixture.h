#pragma once
// The sample car with its moving parts, driven frame by frame: the car folder is copied (without
// its data archive) so a test may rewrite data files and animations before the car is built, and
// the sound engine runs on a clock that moves only with the frame step.
#include <filesystem>
#include <string>

#include "tests/showroom/car_fixture.h"

namespace cartest {

class CarAnimationTest : public CarTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the car from the copy; its parts stand where the constructor left them.
    void makeCar(bool pictureMode = false) { loadCar(pictureMode); }
    // One frame of dt seconds: the sound clock moves, the car updates, the audio engine applies
    // its commands.
    void frame(float dt);
    void frames(int count, float dt);
    // Holds or releases a virtual key for the frames that follow.
    static void hold(int virtualKey, bool down);
    Node* node(const std::wstring& name) const { return carRoot->find(name, true); }
    // The copy's file, relative to the car folder.
    void writeCarFile(const std::string& relative, const std::string& text);
    std::filesystem::path carFile(const std::string& relative) const;
};

}  // namespace cartest
