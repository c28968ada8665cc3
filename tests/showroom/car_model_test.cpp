// The car on display: its model at LOD 0 below "CAR_ROOT" with the skin manager in between, the
// cockpit nodes, the data archive, the door sound, and what missing files leave behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "audio/audio_event.h"
#include "platform/os/utf8.h"
#include "platform/sound/hooks.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "showroom/car/car_lights.h"
#include "showroom/car/showroom_skin_manager.h"
#include "showroom/sound_bank.h"
#include "tests/showroom/car_fixture.h"
#include "tools/dw5/write_dw5.h"

namespace {

namespace fs = std::filesystem;
using cartest::groupNode;
using cartest::pointNode;
using gametest::captured;

class CarModelTest : public cartest::CarTest {};

// Checks that the car root holds only the skin manager and that the manager holds exactly one
// node, then returns that node as the loaded model. The checks are non-fatal, so the calling test
// goes on after a mismatch.
Node* loadedModel(CarModel* car) {
    EXPECT_EQ(car->carRoot->children.size(), 1u);
    EXPECT_EQ(car->carRoot->children.front(), car->skinManager);
    EXPECT_EQ(car->skinManager->children.size(), 1u);
    return car->skinManager->children.front();
}

TEST_F(CarModelTest, SampleCarLoadsAtLodZeroWithSkinAndCockpit) {
    useSampleCar();
    CarModel* car = loadCar();

    EXPECT_EQ(car->name, L"CAR_MODEL");
    EXPECT_EQ(car->getCarName(), L"vantor_gt");
    EXPECT_EQ(car->modelFile, L"vantor_gt.dw5");
    EXPECT_EQ(car->carRoot->name, L"CAR_ROOT");
    Node* model = loadedModel(car);
    EXPECT_EQ(model->name, L"VANTOR_GT");
    EXPECT_TRUE(model->findChild(L"BODY_SHELL", true));

    // The start settings name no skin here, so the first skin folder in sorted order is applied,
    // and it leaves texture overrides on the manager.
    EXPECT_EQ(car->skinManager->skinPath, L"content/cars/vantor_gt/skins/01_ember_red");
    EXPECT_FALSE(car->skinManager->overrides.empty());
    EXPECT_EQ(car->listSkins(), (std::vector<std::wstring>{L"01_ember_red", L"02_glacier_white", L"03_midnight_blue"}));

    EXPECT_TRUE(car->steeringWheel);
    EXPECT_TRUE(car->hasCockpit);
    EXPECT_FALSE(car->cockpitPathLeft.empty());
    // The first left cockpit point is the local translation of FLYCAM_L_0 as stored in its matrix,
    // not a world position.
    EXPECT_EQ(car->cockpitPathLeft.front(), car->carRoot->find(L"FLYCAM_L_0", true)->matrix.getTranslation());
    EXPECT_FALSE(car->cockpitPathRight.empty());
    // The seat-belt node CINTURE_ON starts switched off after loading.
    EXPECT_FALSE(car->carRoot->find(L"CINTURE_ON", true)->active);

    Mesh* tyre = nullptr;
    // The always-true predicate walks the whole tree. The visitor keeps overwriting `tyre`, so the
    // last mesh drawn with tzTyres is the one checked.
    Node::traverse(car->carRoot, [](Node*) { return true; }, [&](Node* node) {
        auto* mesh = dynamic_cast<Mesh*>(node);
        if (mesh && mesh->material && mesh->material->shader->name == L"tzTyres") tyre = mesh;
    });
    ASSERT_TRUE(tyre);
    // A material drawn with the tyre shader is flagged as a tyre when the car loads.
    EXPECT_TRUE(tyre->material->isTyre);

    EXPECT_TRUE(car->lights);
    // A freshly loaded car starts with its lights, brakes and doors all off.
    EXPECT_FALSE(car->lightsOn || car->brakeOn || car->doorsOpen);
}

// Car content has its origin at the car's centre on the ground, and the orbit outside picture
// mode turns about that point: the sample car's box is centred on it and stands on it.
TEST_F(CarModelTest, SampleCarHasItsOriginAtItsCentreOnTheGround) {
    useSampleCar();
    CarModel* car = loadCar();
    // World matrices are refreshed first so that the box below is measured on the loaded node
    // placement.
    Node::updateWorldMatricesForced(car->carRoot);
    const BoxExtents box = Node::computeBoundingBox(car->carRoot);
    // Centre = (min + max) / 2 on X and Z must be within 1 cm of zero. The floor must be within 5
    // mm of zero, and the top above 1 unit, which shows the box is not flat.
    EXPECT_NEAR((box.minX + box.maxX) * 0.5f, 0, 0.01f) << box.minX << " .. " << box.maxX;
    EXPECT_NEAR((box.minZ + box.maxZ) * 0.5f, 0, 0.01f) << box.minZ << " .. " << box.maxZ;
    EXPECT_NEAR(box.minY, 0, 0.005f);
    EXPECT_GT(box.maxY, 1.0f);
}

TEST_F(CarModelTest, TakesTheModelThatLodZeroNames) {
    dw5::Model near, far;
    // The near model carries the steering wheel and both cockpit path starts, so a cockpit only
    // appears if this file is the one loaded.
    near.root = groupNode("NEAR", {pointNode("STEER_HR", {}), pointNode("FLYCAM_L_0", {}), pointNode("FLYCAM_R_0", {})});
    far.root = groupNode("FAR");
    // writeCar puts the far model at model.dw5, the file that LOD_1 names below.
    writeCar("lodcar", far);
    ASSERT_TRUE(dw5::writeDW5File(folder.path() / "content/cars/lodcar/near.dw5", near, 6));
    // LOD_1 is listed first, which checks that the loader picks the LOD_0 section by name and not
    // by its order in the file.
    write("content/cars/lodcar/data/lods.ini", "[LOD_1]\nFILE=model.dw5\n[LOD_0]\nFILE=near.dw5\n");
    writeStartSettings("lodcar");

    CarModel* car = loadCar();
    EXPECT_EQ(car->modelFile, L"near.dw5");
    EXPECT_EQ(loadedModel(car)->name, L"NEAR");
    EXPECT_TRUE(car->hasCockpit);
}

TEST_F(CarModelTest, ReadsTheDataFilesFromTheArchiveAlone) {
    // Only the archive and the model file are copied, so any data the car reads must come from
    // data.vqd.
    const fs::path sample = sampleCarFolder();
    const fs::path copy = folder.path() / "content/cars/vantor_gt";
    fs::create_directories(copy);
    for (const char* file : {"data.vqd", "vantor_gt.dw5"}) fs::copy_file(sample / file, copy / file);
    ASSERT_FALSE(fs::exists(copy / "data"));
    writeStartSettings("vantor_gt");

    CarModel* car = loadCar();
    EXPECT_EQ(car->modelFile, L"vantor_gt.dw5");
    EXPECT_TRUE(loadedModel(car)->findChild(L"BODY_SHELL", true));
    ASSERT_TRUE(car->lights);
    EXPECT_FALSE(car->lights->lightVariables.empty());  // lights.ini came out of the archive too
}

TEST_F(CarModelTest, MissingCarFilesReportAndLeaveAnEmptyCar) {
    writeStartSettings("no_such_car");
    start();
    // The car is loaded with output captured, so the DW5IO error can be searched for below.
    const std::string out = captured([&] { loadCar(); });

    EXPECT_NE(out.find("ERROR: DW5IO cannot open content/cars/no_such_car/"), std::string::npos) << out;
    EXPECT_EQ(car->modelFile, L"");
    // The car still ends up with a single model node under the skin manager, but that node is
    // inactive.
    EXPECT_FALSE(loadedModel(car.get())->active);
    EXPECT_FALSE(car->steeringWheel);
    EXPECT_FALSE(car->hasCockpit);
    EXPECT_TRUE(car->listSkins().empty());
    EXPECT_FALSE(car->doorSound.bank);
    EXPECT_FALSE(car->doorSound.door);
    // A lights object is still made for the missing car, just with no variables in it.
    ASSERT_TRUE(car->lights);
    EXPECT_TRUE(car->lights->lightVariables.empty());
    car->render(0.016f);  // nothing to switch
}

// A model cut inside a mesh after the parts the viewer needs: the viewer says which file and why on
// standard error and goes on with what was read; picture mode keeps the reason for its failure.
TEST_F(CarModelTest, AModelThatDidNotReadWholeIsSaid) {
    dw5::Model model;
    model.materials.push_back({});
    model.materials[0].name = "m";
    model.materials[0].shaderName = "tzPerPixel";
    dw5::Node body = cartest::squareMesh("BODY", 0, 0, 0, 1);
    // Filling the mesh to 40 copies of its first vertex makes that mesh long enough for the cut
    // below to land inside it.
    body.vertices.resize(40, body.vertices.front());
    // WHEEL_LF comes before BODY among the root's children, so it is still found after the cut.
    model.root = groupNode("CAR", {pointNode("WHEEL_LF", {}), body});
    writeCar("cut", model);
    const fs::path file = folder.path() / "content/cars/cut/model.dw5";
    writeStartSettings("cut");
    start();
    const std::wstring damage =
        L"model file content/cars/cut/model.dw5 could not be read whole: vertex count 40 does not fit the file";
    // The first pass reads the whole file and the second reads it cut. Each pass loads the car in
    // both the viewer and picture mode.
    for (bool cut : {false, true}) {
        // The file is shortened once, before the second pass, so both modes in that pass read the
        // same cut file.
        if (cut) fs::resize_file(file, fs::file_size(file) - 3 * 44 - 50);
        for (bool pictureMode : {false, true}) {
            SCOPED_TRACE(std::string(cut ? "cut" : "whole") + (pictureMode ? ", picture mode" : ", viewer"));
            // Standard error is captured apart from the game's captured output, because the damage
            // line must show on standard error only in the viewer.
            testing::internal::CaptureStderr();
            captured([&] { loadCar(pictureMode); });
            const std::string err = testing::internal::GetCapturedStderr();
            // Picture mode keeps the damage text as well, even though it prints nothing.
            EXPECT_EQ(car->modelDamage, cut ? damage : L"");
            EXPECT_EQ(err, cut && !pictureMode ? "ERROR: " + os::toUtf8(damage) +
                                                     "; the car shows only what was read before it\n"
                                               : "");
            EXPECT_TRUE(car->carRoot->findChild(L"WHEEL_LF", true));
        }
    }
}

TEST_F(CarModelTest, CarNameThatLeavesTheCarsFolderIsRefused) {
    useSampleCar();
    // The car name and the skin name both climb out with "..", and each one is refused and
    // reported separately.
    writeStartSettings("../cars/vantor_gt", "SKIN=../../../cfg\n");
    start();
    const std::string out = captured([&] { loadCar(); });
    EXPECT_NE(out.find("ERROR: car name \"../cars/vantor_gt\" is not a folder name"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR: skin name \"../../../cfg\" is not a folder name"), std::string::npos) << out;
    // With the name refused, the car is left unnamed, with no skin path and no door sound.
    EXPECT_EQ(car->getCarName(), L"");
    EXPECT_EQ(car->skinManager->skinPath, L"");
    EXPECT_FALSE(car->doorSound.door);
}

TEST_F(CarModelTest, CockpitNeedsBothPathsAndTheSteeringWheel) {
    const struct {
        const char* what;
        std::vector<std::string> nodes;
        size_t left, right;
        bool cockpit;
    } cases[] = {
        {"a gap ends the path", {"STEER_HR", "FLYCAM_L_0", "FLYCAM_L_1", "FLYCAM_L_3", "FLYCAM_R_0"}, 2, 1, true},
        {"no right path", {"STEER_HR", "FLYCAM_L_0", "FLYCAM_L_1", "FLYCAM_L_3"}, 2, 0, false},
        {"no steering wheel", {"FLYCAM_L_0", "FLYCAM_R_0", "FLYCAM_R_1"}, 1, 2, false},
        {"a path not starting at 0", {"STEER_HR", "FLYCAM_L_1", "FLYCAM_R_0"}, 0, 1, false},
    };
    // The game is started once, and each case rewrites the same "cockpit" car and reloads it.
    start();
    for (const auto& c : cases) {
        dw5::Model model;
        model.root = groupNode("ROOT");
        float x = 0;
        // Each node gets its own x (1, 2, 3, …) while y is always 2, so the y checked below can
        // only come from the node's translation.
        for (const std::string& name : c.nodes) model.root.children.push_back(pointNode(name, {x += 1, 2, 3}));
        writeCar("cockpit", model);
        writeStartSettings("cockpit");
        loadCar();
        EXPECT_EQ(car->cockpitPathLeft.size(), c.left) << c.what;
        EXPECT_EQ(car->cockpitPathRight.size(), c.right) << c.what;
        EXPECT_EQ(car->hasCockpit, c.cockpit) << c.what;
        if (!car->cockpitPathLeft.empty()) {
            EXPECT_EQ(car->cockpitPathLeft[0].y, 2) << c.what;  // the node's own translation
        }
    }
}

TEST_F(CarModelTest, LightsAreLeftOutWhenSwitchedOffOrInPictureMode) {
    const struct {
        const char* what;
        std::string startKeys;
        bool pictureMode;
        bool lights;
    } cases[] = {
        {"LOAD_LIGHTS=1", "LOAD_LIGHTS=1\n", false, true},
        {"LOAD_LIGHTS=0", "LOAD_LIGHTS=0\n", false, false},
        {"picture mode", "", true, false},
    };
    // The rows below show that picture mode drops the lights without any start key.
    useSampleCar();
    start();
    for (const auto& c : cases) {
        writeStartSettings(cartest::kSampleCar, "SKIN=01_ember_red\n" + c.startKeys);
        loadCar(c.pictureMode);
        EXPECT_EQ(car->lights != nullptr, c.lights) << c.what;
        // The seat-belt node stays off whether or not lights were made.
        EXPECT_FALSE(car->carRoot->find(L"CINTURE_ON", true)->active) << c.what;
        // Lights are switched on before render, so a car without a lights object takes that path.
        car->lightsOn = true;
        car->render(0.016f);  // without lights nothing is written
    }
}

TEST_F(CarModelTest, DoorSoundWithAudioTakesTheUserLevel) {
    useSampleCar();
    // The user's UI sound level of 0.25 becomes the door event's base volume.
    write("cfg/audio.ini", "[UISOUNDS]\nLEVELS=0.25\n");
    CarModel* car = loadCar();
    ASSERT_TRUE(game->audio);
    ASSERT_TRUE(car->doorSound.bank);
    EXPECT_EQ(car->doorSound.bank->path, L"content/cars/vantor_gt/sfx/vantor_gt.bank");
    ASSERT_TRUE(car->doorSound.door);
    EXPECT_EQ(car->doorSound.door->path, L"event:/cars/vantor_gt/door");
    EXPECT_FLOAT_EQ(car->doorSound.door->baseVolume, 0.25f);
    EXPECT_TRUE(car->doorSound.enabled);

    const int unloads = sound::hooks::callCount("Studio::Bank::unload");
    // Destroying the car unloads its bank exactly once.
    this->car.reset();
    EXPECT_EQ(sound::hooks::callCount("Studio::Bank::unload"), unloads + 1);
}

TEST_F(CarModelTest, DoorSoundIsSkippedWithAudioOff) {
    useSampleCar();
    // Audio is turned off in the engine settings before start, so the game has no audio system at
    // all.
    write("system/cfg/audio_engine.ini", "[SETTINGS]\nENABLE_AUDIO=0\n");
    start();
    ASSERT_FALSE(game->audio);
    const int bankLoads = sound::hooks::callCount("Studio::System::loadBankFile");
    CarModel* car = loadCar();
    // The bank-load counter has not moved, so loading the car never tried to load a bank.
    EXPECT_EQ(sound::hooks::callCount("Studio::System::loadBankFile"), bankLoads);
    EXPECT_FALSE(car->doorSound.bank);
    EXPECT_FALSE(car->doorSound.door);
    EXPECT_TRUE(car->hasCockpit);  // the rest of the car loads as usual
}

TEST_F(CarModelTest, BankWithoutTheDoorEventIsUnloadedAtOnce) {
    // A car whose bank is the sample's, so its events name the other car.
    const fs::path sample = sampleCarFolder();
    dw5::Model model;
    model.root = groupNode("ROOT");
    writeCar("quiet", model);
    fs::create_directories(folder.path() / "content/cars/quiet/sfx");
    // The copied bank is renamed to quiet.bank, so it is found under the new car's name even
    // though its events belong to vantor_gt.
    fs::copy_file(sample / "sfx/vantor_gt.bank", folder.path() / "content/cars/quiet/sfx/quiet.bank");
    writeStartSettings("quiet");
    start();

    const int loads = sound::hooks::callCount("Studio::System::loadBankFile");
    const int unloads = sound::hooks::callCount("Studio::Bank::unload");
    CarModel* car = loadCar();
    // The bank is loaded once and, finding no door event for "quiet", is unloaded once during the
    // same load, leaving no handles behind.
    EXPECT_EQ(sound::hooks::callCount("Studio::System::loadBankFile"), loads + 1);
    EXPECT_EQ(sound::hooks::callCount("Studio::Bank::unload"), unloads + 1);
    EXPECT_FALSE(car->doorSound.bank);
    EXPECT_FALSE(car->doorSound.door);
}

}  // namespace
