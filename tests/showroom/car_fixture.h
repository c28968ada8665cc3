#pragma once
// A real headless game in a temporary working folder holding either the build's sample car
// (linked from the run folder) or small cars written by the test, with helpers to draw a node
// tree under identity view and projection (clip space = model space) and read pixels back.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "render/scene/node.h"
#include "showroom/car/car_model.h"
#include "tests/showroom/game_fixture.h"
#include "tools/dw5/dw5_model.h"

namespace cartest {

inline const std::string kSampleCar = "vantor_gt";

dw5::Node groupNode(const std::string& name, std::vector<dw5::Node> children = {});
dw5::Node pointNode(const std::string& name, const vec3f& translation);
// A square of side `size` in the z = 0.5 plane centred on (x, y), drawn from both sides.
dw5::Node squareMesh(const std::string& name, int32_t material, float x, float y, float size);
// Appends a "tzPerPixel" material with no diffuse colour and a white texture (added to the model
// once), so a drawn pixel shows the emissive colour alone.
void addGlowMaterial(dw5::Model& model, const std::string& name, const vec3f& emissive);

class CarTest : public gametest::GameTest {
protected:
    void TearDown() override;

    // The sample car's folder, written by the sample generator into a folder of this test (so
    // tests never depend on, or change, the build's run folder).
    const std::filesystem::path& sampleCarFolder();
    // Links the sample car and writes start settings that select it.
    void useSampleCar(const std::string& extraStartKeys = "");
    // The sample car and every other sample content folder (showroom, GUI, weather...).
    void useSampleContent(const std::string& extraStartKeys = "");
    // Writes content/cars/<name>/model.dw5, a lods.ini naming it, and the given car files.
    void writeCar(const std::string& name, const dw5::Model& model,
                  const std::map<std::string, std::string>& files = {});
    void writeStartSettings(const std::string& car, const std::string& extraKeys = "");
    // Starts the game (unless started) and builds the car; picture mode as given.
    CarModel* loadCar(bool pictureMode = false);

    // Clears to blue and draws the tree into the back buffer.
    void draw(Node* root);

    std::unique_ptr<CarModel> car;
    std::unique_ptr<Node> carRoot;  // the car's node tree, which the screen's scene would own

private:
    std::filesystem::path sampleCar;
};

}  // namespace cartest
