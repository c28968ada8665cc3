/*
 * Helpers for building small dw5 models, and CarTest, which places cars in the test's working
 * folder and loads them into a headless game. The sample car is generated into the test folder the
 * first time it is asked for and cached in sampleCar. It is then either linked into content/cars
 * or bypassed by cars written directly with writeCar. loadCar starts the game if needed, then
 * builds a CarModel and takes ownership of its node tree. draw renders any tree with identity view
 * and projection, so vertex positions are clip coordinates.
 */
#include "tests/showroom/car_fixture.h"

#include <filesystem>

#include "render/graphics_manager.h"
#include "render/scene/material_filter.h"
#include "tools/dw5/write_dw5.h"
#include "tools/image/image_fixtures.h"
#include "tools/make-sample/sample/sample_writer.h"

namespace cartest {

namespace fs = std::filesystem;

dw5::Node groupNode(const std::string& name, std::vector<dw5::Node> children) {
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::Transform;
    node.name = name;
    node.children = std::move(children);
    return node;
}

dw5::Node pointNode(const std::string& name, const vec3f& translation) {
    // A point is just a transform group with no children and only a translation.
    dw5::Node node = groupNode(name);
    node.matrix.setTranslation(translation);
    return node;
}

dw5::Node squareMesh(const std::string& name, int32_t material, float x, float y, float size) {
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::Mesh;
    node.name = name;
    node.materialIndex = material;
    const float h = size / 2;
    // The corners run top-left, top-right, bottom-right, bottom-left. Each vertex has normal +z,
    // zero texture coordinates and tangent +x.
    for (const vec2f& c : {vec2f(-h, h), vec2f(h, h), vec2f(h, -h), vec2f(-h, -h)})
        node.vertices.push_back({{x + c.x, y + c.y, 0.5f}, {0, 0, 1}, {0, 0}, {1, 0, 0}});
    node.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    // The square's half-diagonal is about 0.71 × size, so a radius of size always covers it.
    node.sphereRadius = size;
    return node;
}

void addGlowMaterial(dw5::Model& model, const std::string& name, const vec3f& emissive) {
    const std::string white = "glow_white.png";
    bool hasWhite = false;
    // The texture list is searched by name so that repeated calls share one white texture instead
    // of adding duplicates.
    for (const dw5::Texture& texture : model.textures) hasWhite = hasWhite || texture.name == white;
    if (!hasWhite) model.textures.push_back({1, white, imagetools::pngBytes(1, 1, imagetools::solid(1, 1, {255, 255, 255, 255}))});
    dw5::Material m;
    m.name = name;
    m.shaderName = "tzPerPixel";
    dw5::MaterialProperty glow;
    glow.name = "tzEmissive";
    glow.valueFloat3 = emissive;
    m.properties.push_back(glow);
    m.mappings.push_back({"txDiffuse", 0, white});
    model.materials.push_back(std::move(m));
}

void CarTest::TearDown() {
    // The car is reset before its node tree, and both before GameTest::TearDown shuts the game
    // down.
    car.reset();
    carRoot.reset();
    GameTest::TearDown();
}

const fs::path& CarTest::sampleCarFolder() {
    // Generated once per test and cached in sampleCar; later calls return the same path.
    if (sampleCar.empty()) {
        const fs::path sample = folder.path() / "sample";
        sample::writeSample(sample);
        sampleCar = sample / "content/cars" / kSampleCar;
    }
    return sampleCar;
}

void CarTest::useSampleCar(const std::string& extraStartKeys) {
    fs::create_directories(folder.path() / "content/cars");
    // The car is linked, not copied, so every use reads the freshly generated sample folder; tests
    // that rewrite car files copy it instead.
    fs::create_directory_symlink(sampleCarFolder(), folder.path() / "content/cars" / kSampleCar);
    writeStartSettings(kSampleCar, "SKIN=01_ember_red\n" + extraStartKeys);
}

void CarTest::useSampleContent(const std::string& extraStartKeys) {
    useSampleCar(extraStartKeys);
    // Two levels up from content/cars/<car> is the sample's content folder.
    const fs::path sampleContent = sampleCarFolder().parent_path().parent_path();
    for (const auto& entry : fs::directory_iterator(sampleContent)) {
        const fs::path target = folder.path() / "content" / entry.path().filename();
        // Entries already in place, such as the cars folder made by useSampleCar, are skipped, so
        // only the rest get linked.
        if (!fs::exists(target)) fs::create_directory_symlink(entry.path(), target);
    }
}

void CarTest::writeCar(const std::string& name, const dw5::Model& model,
                       const std::map<std::string, std::string>& files) {
    const fs::path carFolder = folder.path() / "content/cars" / name;
    fs::create_directories(carFolder);
    // ASSERT_TRUE returns from this void function on failure, so lods.ini and the extra files are
    // not written in that case.
    ASSERT_TRUE(dw5::writeDW5File(carFolder / "model.dw5", model, 6));
    write("content/cars/" + name + "/data/lods.ini", "[LOD_0]\nFILE=model.dw5\n");
    for (const auto& [file, text] : files) write("content/cars/" + name + "/" + file, text);
}

void CarTest::writeStartSettings(const std::string& carName, const std::string& extraKeys) {
    write("cfg/showroom_start.ini", "[SHOWROOM]\nCAR=" + carName + "\n" + extraKeys);
}

CarModel* CarTest::loadCar(bool pictureMode) {
    if (!game) start();
    car = std::make_unique<CarModel>(nullptr, game.get(), pictureMode);
    // CarModel keeps its raw carRoot pointer, but this unique_ptr now owns the tree; code that
    // hands the tree to a scene must release it from here.
    carRoot.reset(car->carRoot);
    return car.get();
}

void CarTest::draw(Node* root) {
    GraphicsManager* graphics = game->graphics;
    const float blue[4] = {0, 0, 1, 1};
    graphics->beginFrame();
    graphics->bindBackBuffer();
    graphics->clearColor(blue);
    // The depth buffer is cleared to 1, so meshes at z = 0.5, such as squareMesh's, pass the depth
    // test and draw over the blue.
    graphics->clearDepth(1);
    mat44f identity;
    identity.loadIdentity();
    graphics->setProjection(identity);
    graphics->setView(identity);
    Node::updateWorldMatrices(root);
    MaterialFilter filter;
    RenderContext context{&filter, nullptr, graphics, nullptr};
    root->render(context);
}

}  // namespace cartest
