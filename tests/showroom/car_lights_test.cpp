// Head and brake lights: each named mesh gets its own material copy whose emissive colour the
// light state writes, seen in the drawn pixels and in the copies' values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "render/graphics_manager.h"
#include "render/scene/material.h"
#include "render/scene/material_filter.h"
#include "render/scene/mesh.h"
#include "showroom/car/car_lights.h"
#include "tests/render_scene/scene_fixture.h"
#include "tests/showroom/car_fixture.h"

namespace {

using cartest::addGlowMaterial;
using cartest::groupNode;
using cartest::squareMesh;
using gametest::captured;
using scenetest::backBufferPixel;

const vec3f kRed(1, 0, 0), kGreen(0, 1, 0), kWhite(1, 1, 1), kBlack(0, 0, 0);

// Four lamps sharing one red-glowing material, one per quarter of the view:
// HEAD top left, BRAKE top right, SIDE bottom left, OTHER bottom right.
dw5::Model lampModel() {
    dw5::Model model;
    addGlowMaterial(model, "lamp", kRed);
    model.root = groupNode("ROOT", {squareMesh("HEAD", 0, -0.5f, 0.5f, 0.6f), squareMesh("BRAKE", 0, 0.5f, 0.5f, 0.6f),
                                    squareMesh("SIDE", 0, -0.5f, -0.5f, 0.6f), squareMesh("OTHER", 0, 0.5f, -0.5f, 0.6f)});
    return model;
}

const char* kVersion1Lights =
    "[BRAKE_0]\nNAME=BRAKE\nCOLOR=1,1,1\nOFF_COLOR=0,1,0\n"
    "[LIGHT_0]\nNAME=HEAD\nCOLOR=0,1,0\n"
    "[LIGHT_1]\nNAME=SIDE\nSPECIAL=1\nCOLOR=0,1,0\n";

class CarLightsTest : public cartest::CarTest {
protected:
    CarModel* loadLampCar(const std::string& name, const dw5::Model& model, const std::string& lights) {
        writeCar(name, model, {{"data/lights.ini", lights}});
        writeStartSettings(name);
        return loadCar();
    }

    // The pixel at the centre of each lamp after the car's render step, as a colour of 0 or 1.
    struct Lamps {
        vec3f head, brake, side, other;
    };
    Lamps drawnLamps() {
        car->render(0.016f);
        draw(car->carRoot);
        return {pixel(16, 16), pixel(48, 16), pixel(16, 48), pixel(48, 48)};
    }
    static vec3f pixel(int x, int y) {
        const gpu::test::Pixel p = backBufferPixel(x, y);
        const auto level = [](uint8_t c) { return c > 200 ? 1.0f : c < 50 ? 0.0f : 0.5f; };
        return {level(p.r), level(p.g), level(p.b)};
    }
};

TEST_F(CarLightsTest, HeadAndBrakeLightsSwitchOnlyTheirOwnMeshes) {
    loadLampCar("lamps", lampModel(), kVersion1Lights);
    ASSERT_TRUE(car->lights);
    ASSERT_EQ(car->lights->lightVariables.size(), 1u);  // SIDE is special and left alone
    ASSERT_EQ(car->lights->brakeVariables.size(), 1u);

    const struct {
        bool lightsOn, brakeOn;
        vec3f head, brake;
    } cases[] = {
        {false, false, kRed, kBlack},   // head back to the model's own glow; brake dark
        {true, false, kGreen, kBlack},  // version 1: released brakes stay dark with the lights on
        {false, true, kRed, kWhite},
        {true, true, kGreen, kWhite},
        {false, false, kRed, kBlack},   // released again
    };
    for (const auto& c : cases) {
        car->lightsOn = c.lightsOn;
        car->brakeOn = c.brakeOn;
        const Lamps lamps = drawnLamps();
        const std::string state = std::string(c.lightsOn ? "lights" : "no lights") + (c.brakeOn ? ", brake" : "");
        EXPECT_EQ(lamps.head, c.head) << state;
        EXPECT_EQ(lamps.brake, c.brake) << state;
        EXPECT_EQ(lamps.side, kRed) << state;   // special: keeps the shared material
        EXPECT_EQ(lamps.other, kRed) << state;  // shares the material but is no light
    }
    Mesh* side = car->carRoot->findMesh(L"SIDE", true);
    EXPECT_EQ(side->material, car->carRoot->findMesh(L"OTHER", true)->material);
    EXPECT_NE(side->material, car->carRoot->findMesh(L"HEAD", true)->material);
}

TEST_F(CarLightsTest, OffColoursDependOnTheFileVersion) {
    const struct {
        const char* car;
        const char* header;
        vec3f brakeOff, lightOff;
    } cases[] = {
        {"v1", "", kBlack, kRed},
        {"v2", "[HEADER]\nVERSION=2\n", kGreen, kRed},
        {"v3", "[HEADER]\nVERSION=3\n", kGreen, kWhite},
    };
    for (const auto& c : cases) {
        loadLampCar(c.car, lampModel(),
                    std::string(c.header) + "[BRAKE_0]\nNAME=BRAKE\nCOLOR=1,0,0\nOFF_COLOR=0,1,0\n"
                                            "[LIGHT_0]\nNAME=HEAD\nCOLOR=0,1,0\nOFF_COLOR=1,1,1\n");
        ASSERT_TRUE(car->lights) << c.car;
        EXPECT_EQ(car->lights->brakeOffColours, std::vector<vec3f>{c.brakeOff}) << c.car;
        EXPECT_EQ(car->lights->lightOffColours, std::vector<vec3f>{c.lightOff}) << c.car;
        car->lights->setLights(true);
        EXPECT_EQ(car->lights->brakeVariables[0]->valueFloat3, c.brakeOff) << c.car;
        car->lights->applyBrakeColours();
        EXPECT_EQ(car->lights->brakeVariables[0]->valueFloat3, kRed) << c.car;
    }
}

TEST_F(CarLightsTest, EveryMeshOfARepeatedNameGetsItsOwnCopy) {
    dw5::Model model;
    addGlowMaterial(model, "lamp", kRed);
    model.root = groupNode("ROOT", {squareMesh("HEAD", 0, -0.5f, 0.5f, 0.6f), groupNode("RIGHT", {squareMesh("HEAD", 0, 0.5f, 0.5f, 0.6f)}),
                                    groupNode("HEAD")});  // not a mesh: passed over
    loadLampCar("twins", model, "[LIGHT_0]\nNAME=HEAD\nCOLOR=0,1,0\n[LIGHT_1]\nNAME=NOWHERE\nCOLOR=1,1,1\n");
    ASSERT_EQ(car->lights->lightVariables.size(), 2u);
    EXPECT_NE(car->lights->lightVariables[0], car->lights->lightVariables[1]);
    car->lightsOn = true;
    const Lamps lamps = drawnLamps();
    EXPECT_EQ(lamps.head, kGreen);
    EXPECT_EQ(lamps.brake, kGreen);  // the second HEAD, top right
}

TEST_F(CarLightsTest, MeshInBothListsShowsTheLaterCopy) {
    dw5::Model model;
    addGlowMaterial(model, "lamp", kRed);
    model.root = groupNode("ROOT", {squareMesh("BOTH", 0, -0.5f, 0.5f, 0.6f)});
    loadLampCar("both", model, "[BRAKE_0]\nNAME=BOTH\nCOLOR=1,1,1\n[LIGHT_0]\nNAME=BOTH\nCOLOR=0,1,0\n");
    ASSERT_EQ(car->lights->brakeVariables.size(), 1u);
    ASSERT_EQ(car->lights->lightVariables.size(), 1u);
    car->lightsOn = true;
    car->brakeOn = true;  // written last, but through the copy the mesh no longer draws
    EXPECT_EQ(drawnLamps().head, kGreen);
    EXPECT_EQ(car->lights->brakeVariables[0]->valueFloat3, kWhite);  // the earlier copy stays valid
}

TEST_F(CarLightsTest, MaterialWithoutEmissiveAddsNothing) {
    dw5::Model model;
    dw5::Material plain;
    plain.name = "plain";
    plain.shaderName = "GL";
    model.materials.push_back(plain);
    model.root = groupNode("ROOT", {squareMesh("HEAD", 0, 0, 0, 0.6f)});
    writeCar("plain", model, {{"data/lights.ini", "[LIGHT_0]\nNAME=HEAD\nCOLOR=0,1,0\n"}});
    writeStartSettings("plain");
    start();
    const std::string out = captured([&] { loadCar(); });
    EXPECT_NE(out.find("ERROR: Material::getVar CANT FIND VAR tzEmissive"), std::string::npos) << out;
    EXPECT_TRUE(car->lights->lightVariables.empty());
    EXPECT_TRUE(car->lights->lightColours.empty());
}

TEST_F(CarLightsTest, NoLightsFileGivesNoLights) {
    writeCar("dark", lampModel());
    writeStartSettings("dark");
    start();
    const std::string out = captured([&] { loadCar(); });
    EXPECT_EQ(out.find("lights.ini"), std::string::npos) << out;
    ASSERT_TRUE(car->lights);
    EXPECT_TRUE(car->lights->lightVariables.empty());
    EXPECT_TRUE(car->lights->brakeVariables.empty());
    car->lightsOn = car->brakeOn = true;
    EXPECT_EQ(drawnLamps().head, kRed);
}

// The sample car's head and brake lamps glow in exactly the colour their variables hold, as an
// untextured glow would: their texture is white. Sun and ambient are off, so the lamp's pixel is
// its emission alone (clamped to the back buffer's range).
TEST_F(CarLightsTest, SampleLampsGlowInTheirLightColours) {
    useSampleCar();
    start();
    captured([&] { loadCar(); });
    ASSERT_TRUE(car->lights);
    GraphicsManager* graphics = game->graphics;
    LightingParams& l = graphics->lighting;
    l.sunLow = l.sunHigh = l.ambientLow = l.ambientHigh = kBlack;
    graphics->updateLighting();
    Node::updateWorldMatrices(car->carRoot);

    // Draws the lamp mesh alone, seen along z from `side` (+1 in front, -1 behind), and returns
    // the pixel at the middle of the view.
    const auto drawnLamp = [&](const wchar_t* name, float side) {
        Mesh* lamp = car->carRoot->findMesh(name, true);
        EXPECT_NE(lamp, nullptr) << "no lamp";
        if (!lamp) return gpu::test::Pixel{};
        const BoxExtents box = Node::computeBoundingBox(lamp);
        const vec3f centre((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2, (box.minZ + box.maxZ) / 2);
        const float blue[4] = {0, 0, 1, 1};
        graphics->beginFrame();
        graphics->bindBackBuffer();
        graphics->clearColor(blue);
        graphics->clearDepth(1);
        graphics->setProjection(perspectiveRH(0.05f, 1, 0.1f, 10));
        graphics->setView(lookAtRH(centre + vec3f(0, 0, side), centre, {0, 1, 0}));
        graphics->setWorld(lamp->parent->worldMatrix);
        MaterialFilter filter;
        RenderContext context{&filter, nullptr, graphics, nullptr};
        lamp->render(context);
        return backBufferPixel(32, 32);
    };
    const auto level = [](float c) { return int(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };

    for (const bool lightsOn : {false, true}) {
        for (const bool brakeOn : {false, true}) {
            SCOPED_TRACE(std::string(lightsOn ? "lights" : "no lights") + (brakeOn ? ", brake" : ""));
            car->lightsOn = lightsOn;
            car->brakeOn = brakeOn;
            car->render(0.016f);
            for (const auto& [name, side, variables] :
                 {std::tuple{L"LIGHT_HEAD", 1.0f, &car->lights->lightVariables},
                  std::tuple{L"LIGHT_BRAKE", -1.0f, &car->lights->brakeVariables}}) {
                ASSERT_FALSE(variables->empty());
                const vec3f glow = variables->front()->valueFloat3;
                const gpu::test::Pixel p = drawnLamp(name, side);
                EXPECT_NEAR(p.r, level(glow.x), 2) << name;
                EXPECT_NEAR(p.g, level(glow.y), 2) << name;
                EXPECT_NEAR(p.b, level(glow.z), 2) << name;
            }
        }
    }
}

}  // namespace
