// The contact shadows seen from straight above: a body quad under the car root and a small quad
// under each suspension node, drawn with the sample car's shadow pictures on a white floor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/scene/node_event.h"
#include "showroom/car/fake_shadow_sr.h"
#include "tests/render_scene/scene_fixture.h"
#include "tests/showroom/car_fixture.h"

namespace {

namespace fs = std::filesystem;
using scenetest::backBufferPixel;

// Floor units per half view: the 64 pixel view spans -4..4 along X and Z, 8 pixels a unit.
constexpr float kHalfView = 4;

class PassFilter : public IMeshRenderFilter {
public:
    explicit PassFilter(int32_t pass) : number(pass) {}
    bool accept(Renderable*, const mat44f&) override { return true; }
    int32_t pass() const override { return number; }
    int32_t number;
};

mat44f translation(float x, float y, float z) {
    mat44f m;
    m.loadIdentity();
    m.setTranslation({x, y, z});
    return m;
}

class FakeShadows : public cartest::CarTest {
protected:
    void SetUp() override {
        CarTest::SetUp();
        root = std::make_unique<Node>(L"CAR_ROOT");
        for (const std::wstring& name : kFakeShadowWheelNames) root->addChild(new Node(name));
        const float corners[4][2] = {{-3, 3}, {3, 3}, {-3, -3}, {3, -3}};  // LF, RF, LR, RR
        for (int i = 0; i < 4; ++i) {
            Node* suspension = new Node(kFakeShadowSuspensionNames[i]);
            suspension->matrix = translation(corners[i][0], 0.3f, corners[i][1]);
            root->addChild(suspension);
        }
    }
    void TearDown() override {
        shadows.reset();
        root.reset();
        CarTest::TearDown();
    }

    // A car folder with the sample's shadow pictures and the given data files.
    void writeShadowCar(const std::map<std::string, std::string>& files, bool pictures = true) {
        const fs::path sample = sampleCarFolder();
        const fs::path car = folder.path() / "content/cars/shadows";
        fs::create_directories(car);
        if (pictures)
            for (const std::string file : {"body_shadow.png", "tyre_0_shadow.png", "tyre_1_shadow.png",
                                           "tyre_2_shadow.png", "tyre_3_shadow.png"})
                fs::copy_file(sample / file, car / file);
        for (const auto& [file, text] : files) write("content/cars/shadows/" + file, text);
    }

    CarFakeShadowSR* makeShadows() {
        if (!game) start();
        shadows = std::make_unique<CarFakeShadowSR>(root.get(), &nodeEvent, game.get(), L"shadows");
        return shadows.get();
    }

    // Looks straight down on a floor of the given grey: screen right is +X, screen up is +Z.
    void drawFromAbove(int32_t pass = 0, float floor = 1) {
        lookFromAbove(floor);
        renderPass(pass);
    }

    void lookFromAbove(float floor) {
        GraphicsManager* graphics = game->graphics;
        const float floorColour[4] = {floor, floor, floor, 1};
        graphics->beginFrame();
        graphics->bindBackBuffer();
        graphics->clearColor(floorColour);
        graphics->clearDepth(1);
        mat44f view;
        view(0, 0) = 1 / kHalfView;  // x -> clip x
        view(2, 1) = 1 / kHalfView;  // z -> clip y
        view(1, 2) = -0.1f;          // height -> depth
        view(3, 2) = 0.5f;
        view(3, 3) = 1;
        mat44f identity;
        identity.loadIdentity();
        graphics->setProjection(identity);
        graphics->setView(view);
        Node::updateWorldMatrices(root.get());
    }

    void renderPass(int32_t pass) {
        MaterialFilter* noMaterials = nullptr;
        PassFilter filter(pass);
        RenderContext context{noMaterials, &filter, game->graphics, nullptr};
        nodeEvent.render(context);
    }

    // Darkened by a shadow at floor point (x, z)?
    static bool shaded(float x, float z) {
        const int px = static_cast<int>(std::lround((x / kHalfView + 1) * 32));
        const int py = static_cast<int>(std::lround((1 - z / kHalfView) * 32));
        return backBufferPixel(std::clamp(px, 0, 63), std::clamp(py, 0, 63)).r < 160;
    }

    std::unique_ptr<Node> root;
    NodeEvent nodeEvent{L"NODE_EVENT"};
    std::unique_ptr<CarFakeShadowSR> shadows;
};

TEST_F(FakeShadows, BodyAndTyreShadowsLieUnderTheCar) {
    writeShadowCar({{"data/ambient_shadows.ini", "[SETTINGS]\nWIDTH=1\nLENGTH=2\n"}});
    CarFakeShadowSR* s = makeShadows();
    EXPECT_EQ(s->name, L"CAR_FAKE_SHADOW");
    EXPECT_FLOAT_EQ(s->bodyHalfWidth, 1);
    EXPECT_FLOAT_EQ(s->bodyHalfLength, 2);
    ASSERT_TRUE(s->bodyTexture.texture);
    for (const TextureRef& tyre : s->tyreTextures) EXPECT_TRUE(tyre.texture);

    drawFromAbove();
    EXPECT_TRUE(shaded(0, 0));
    EXPECT_TRUE(shaded(0, 1.2f));
    EXPECT_FALSE(shaded(1.8f, 0));  // beyond the half width
    EXPECT_FALSE(shaded(0, 2.6f));  // beyond the half length
    for (float x : {-3.f, 3.f})
        for (float z : {-3.f, 3.f}) {
            EXPECT_TRUE(shaded(x, z)) << x << ", " << z;
            EXPECT_FALSE(shaded(x, z + 0.9f)) << x << ", " << z;
        }
}

TEST_F(FakeShadows, OnAnyFloorTheShadowsOnlyDarken) {
    writeShadowCar({{"data/ambient_shadows.ini", "[SETTINGS]\nWIDTH=1\nLENGTH=2\n"}});
    makeShadows();
    for (float floor : {0.1f, 0.42f, 0.7f}) {
        drawFromAbove(0, floor);
        const int floorValue = static_cast<int>(std::lround(floor * 255));
        int darkest = 255;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const auto p = backBufferPixel(x, y);
                ASSERT_LE(int(std::max({p.r, p.g, p.b})), floorValue) << "floor " << floor << " at " << x << ", " << y;
                darkest = std::min<int>(darkest, p.r);
            }
        EXPECT_LT(darkest, floorValue / 2) << floor;  // still a shadow under the body
    }
}

TEST_F(FakeShadows, ShadowsFollowTheCarRootAndTheWheels) {
    writeShadowCar({{"data/ambient_shadows.ini", "[SETTINGS]\nWIDTH=0.5\nLENGTH=2.5\n"}});
    makeShadows();
    // The car turned a quarter to the right and moved forward: its length now lies along X.
    root->matrix = mat44f();
    root->matrix(0, 2) = -1;  // X axis -> -Z
    root->matrix(1, 1) = 1;
    root->matrix(2, 0) = 1;   // Z axis -> +X
    root->matrix(3, 2) = 0.5f;
    root->matrix(3, 3) = 1;
    Node* leftFront = root->findChild(L"SUSP_LF", false);
    leftFront->matrix = translation(-3, 0.3f, 0);  // before the turn: ends up at (0, z = 3.5)
    drawFromAbove();

    EXPECT_TRUE(shaded(1.2f, 0.5f));  // along the turned length
    EXPECT_FALSE(shaded(0, 1.5f));    // the old length is clear
    EXPECT_TRUE(shaded(0, 3.5f));     // the tyre that moved
    EXPECT_FALSE(shaded(3, 3));
}

TEST_F(FakeShadows, OffsetsShiftTheTyresSideways) {
    writeShadowCar({{"data/suspensions.ini", "[GRAPHICS_OFFSETS]\nSUSP_LF=0.5\nSUSP_RF=0\nSUSP_LR=0\nSUSP_RR=0\n"}});
    CarFakeShadowSR* s = makeShadows();
    EXPECT_FLOAT_EQ(s->tyreOffsets[0], 0.5f);
    drawFromAbove();
    EXPECT_TRUE(shaded(-3.5f, 3));  // moved by the offset against the tyre's X axis
    EXPECT_FALSE(shaded(-3, 3));
    EXPECT_TRUE(shaded(3, 3));
}

TEST_F(FakeShadows, WithoutAmbientSettingsTheBodyIsFourByEight) {
    writeShadowCar({});
    CarFakeShadowSR* s = makeShadows();
    EXPECT_FLOAT_EQ(s->bodyHalfWidth, 2);
    EXPECT_FLOAT_EQ(s->bodyHalfLength, 4);
    EXPECT_FLOAT_EQ(s->tyreHalfSize, 0.3f);
    drawFromAbove();
    EXPECT_TRUE(shaded(1.2f, 0));
    EXPECT_FALSE(shaded(2.4f, 0));
}

TEST_F(FakeShadows, AnUprightSuspensionCollapsesItsTyreQuad) {
    writeShadowCar({{"data/ambient_shadows.ini", "[SETTINGS]\nWIDTH=1\nLENGTH=1\n"}});
    makeShadows();
    Node* leftFront = root->findChild(L"SUSP_LF", false);
    mat44f upright = mat44f();
    upright(0, 0) = 1;
    upright(1, 2) = -1;  // Y axis -> -Z
    upright(2, 1) = 1;   // Z axis straight up
    upright(3, 0) = -3;
    upright(3, 2) = 3;
    upright(3, 3) = 1;
    leftFront->matrix = upright;
    drawFromAbove();
    EXPECT_FALSE(shaded(-3, 3));
    EXPECT_TRUE(shaded(3, 3));
}

// The shadows draw in the middle of the main pass, which goes on after them with the states,
// shader and texture it had.
TEST_F(FakeShadows, LeaveTheMainPassAsTheyFoundIt) {
    writeShadowCar({});
    // Any picture but the shadows' own.
    fs::copy_file(sampleCarFolder() / "logo.png", folder.path() / "content/cars/shadows/logo.png");
    makeShadows();
    GraphicsManager* graphics = game->graphics;
    lookFromAbove(1);
    graphics->setDepthMode(2);
    graphics->setBlendMode(0);
    graphics->setRasterizerMode(1);
    Shader* shader = graphics->getShader(L"tzPerPixel");
    graphics->setShader(shader);
    const TextureRef texture = graphics->textures->getTexture(L"content/cars/shadows/logo.png");
    graphics->setTexture(0, texture);

    renderPass(0);
    ASSERT_TRUE(shaded(0, 0));
    EXPECT_EQ(graphics->depthMode, 2);
    EXPECT_EQ(graphics->blendMode, 0);
    EXPECT_EQ(graphics->rasterizerMode, 1);
    EXPECT_EQ(graphics->boundShader, shader);
    EXPECT_EQ(graphics->boundTextures[0], texture.texture);
}

TEST_F(FakeShadows, OnlyTheMainPassDraws) {
    writeShadowCar({});
    makeShadows();
    for (int32_t pass : {1, 2}) {
        drawFromAbove(pass);
        EXPECT_FALSE(shaded(0, 0)) << pass;
        EXPECT_FALSE(shaded(-3, 3)) << pass;
    }
}

TEST_F(FakeShadows, WithoutTheBodyPictureNoPictureIsLoaded) {
    writeShadowCar({}, false);
    fs::create_directories(folder.path() / "content/cars/shadows");
    fs::copy_file(sampleCarFolder() / "tyre_0_shadow.png",
                  folder.path() / "content/cars/shadows/tyre_0_shadow.png");
    CarFakeShadowSR* s = makeShadows();
    EXPECT_FALSE(s->bodyTexture.texture);
    EXPECT_FALSE(s->tyreTextures[0].texture);
    drawFromAbove();  // drawn with empty pictures: nothing shows
    EXPECT_FALSE(shaded(0, 0));
    EXPECT_FALSE(shaded(-3, 3));
}

TEST_F(FakeShadows, StopsListeningWhenDeleted) {
    writeShadowCar({});
    makeShadows();
    EXPECT_EQ(nodeEvent.onRender.size(), 1u);
    shadows.reset();
    EXPECT_TRUE(nodeEvent.onRender.empty());
    drawFromAbove();
    EXPECT_FALSE(shaded(0, 0));
}

TEST_F(FakeShadows, AMissingWheelOrSuspensionIsFatal) {
    writeShadowCar({});
    start();
    const struct {
        std::vector<std::wstring> removed;
        const char* message;
    } cases[] = {
        {{L"WHEEL_RR"}, "COULD NOT FIND WHEEL OBJECT WHEEL_RR"},
        {{L"SUSP_LR", L"WHEEL_LR"}, "COULD NOT FIND WHEEL OBJECT WHEEL_LR"},  // wheels are checked first
        {{L"SUSP_RR", L"SUSP_LR"}, "COULD NOT FIND SUSPENSION OBJECT SUSP_LR"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Node> car = std::make_unique<Node>(L"CAR_ROOT");
        for (Node* child : root->children) {
            if (std::find(c.removed.begin(), c.removed.end(), child->name) == c.removed.end())
                car->addChild(new Node(child->name));
        }
        EXPECT_EXIT(
            {
                ::dup2(2, 1);  // the report goes to standard output
                CarFakeShadowSR shadow(car.get(), &nodeEvent, game.get(), L"shadows");
            },
            ::testing::ExitedWithCode(154), std::string("Brelvik: CRITICAL ERROR\n") + c.message)
            << c.message;
    }
}

}  // namespace
