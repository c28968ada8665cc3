// The track camera replay on a real headless game with a real shadow-mapped camera: camera sets
// of our own and the generator's set under "content/tracks//data/".
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "core/text.h"
#include "core/spline.h"
#include "render/camera/camera_manager.h"
#include "render/camera/camera_shadow_mapped.h"
#include "showroom/camera/camera_track_sr.h"
#include "tests/showroom/game_fixture.h"
#include "tools/make-sample/sample/weather_content.h"

namespace {

// One camera section of a version-3 set; the defaults cover track position 0.
struct TrackCamera {
    std::string name = "CAM";
    std::string position = "0,2,10";
    std::string forward = "0,0,-1";
    float minFov = 30, maxFov = 50;
    float inPoint = 0, outPoint = 1;
    float splits[3] = {5, 15, 50};
    float nearPlane = 0.5f, farPlane = 800;
    float dofFactor = 7, dofFocus = 3, dofRange = 90;
    int dofManual = 0;
    std::string spline;
    float splineRotation = 0;
    int fixed = 0;
};

std::string cameraSet(const std::vector<TrackCamera>& cameras) {
    std::string text = "[HEADER]\nVERSION=3\nCAMERA_COUNT=" + std::to_string(cameras.size()) + "\nSET_NAME=Test\n";
    for (size_t i = 0; i < cameras.size(); ++i) {
        const TrackCamera& c = cameras[i];
        text += "[CAMERA_" + std::to_string(i) + "]\nNAME=" + c.name + "\nPOSITION=" + c.position +
                "\nFORWARD=" + c.forward + "\nUP=0,1,0\nMIN_FOV=" + std::to_string(c.minFov) +
                "\nMAX_FOV=" + std::to_string(c.maxFov) + "\nIN_POINT=" + std::to_string(c.inPoint) +
                "\nOUT_POINT=" + std::to_string(c.outPoint) + "\nSHADOW_SPLIT0=" + std::to_string(c.splits[0]) +
                "\nSHADOW_SPLIT1=" + std::to_string(c.splits[1]) + "\nSHADOW_SPLIT2=" + std::to_string(c.splits[2]) +
                "\nNEAR_PLANE=" + std::to_string(c.nearPlane) +
                "\nFAR_PLANE=" + std::to_string(c.farPlane) + "\nDOF_FACTOR=" + std::to_string(c.dofFactor) +
                "\nDOF_FOCUS=" + std::to_string(c.dofFocus) + "\nDOF_RANGE=" + std::to_string(c.dofRange) +
                "\nDOF_MANUAL=" + std::to_string(c.dofManual) + "\nSPLINE=" + c.spline +
                "\nSPLINE_ROTATION=" + std::to_string(c.splineRotation) + "\nFOV_GAMMA=1\nSPLINE_ANIMATION_LENGTH=15" +
                "\nIS_FIXED=" + std::to_string(c.fixed) + "\n";
    }
    return text;
}

void expectNear(const vec3f& v, const vec3f& expected) {
    EXPECT_NEAR(v.x, expected.x, 1e-3f);
    EXPECT_NEAR(v.y, expected.y, 1e-3f);
    EXPECT_NEAR(v.z, expected.z, 1e-3f);
}

void expectMatrixNear(const mat44f& a, const mat44f& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-4f) << "element " << i;
}

class TrackCameraReplayTest : public gametest::GameTest {
protected:
    void TearDown() override {
        delete owned;  // not in the object tree
        camera.reset();
        gametest::GameTest::TearDown();
    }

    void writeData(const std::string& track, const std::string& file, const std::string& text) {
        write("content/tracks/" + track + "/data/" + file, text);
    }

    CameraTrackSR* create(const std::wstring& track = L"monza") {
        if (!game) start();
        camera = std::make_unique<CameraShadowMapped>(L"MAIN", game->graphics);
        owned = new CameraTrackSR(game.get(), camera.get(), track);
        replay = owned;
        return replay;
    }

    std::unique_ptr<CameraShadowMapped> camera;
    CameraTrackSR* owned = nullptr;
    CameraTrackSR* replay = nullptr;
};

TEST_F(TrackCameraReplayTest, HandsTheMainCameraTheTracksideView) {
    writeData("monza", "cameras.ini", cameraSet({TrackCamera{}}));
    create();
    replay->target = {0, 2, 0};
    replay->update(0.016f);

    EXPECT_EQ(camera->name, L"CAM");
    expectMatrixNear(camera->matrix, createLookAt({0, 2, 10}, {0, 2, 0}));
    EXPECT_FLOAT_EQ(camera->fov, 30);
    EXPECT_FLOAT_EQ(camera->nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(camera->farPlane, 800);
    ASSERT_EQ(camera->splits.size(), 4u);
    const float bounds[] = {0, 5, 15, 50, 500};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(camera->splits[i].nearDistance, bounds[i]);
        EXPECT_FLOAT_EQ(camera->splits[i].farDistance, bounds[i + 1]);
    }
    EXPECT_FLOAT_EQ(camera->dofFactor, 7);
    EXPECT_FLOAT_EQ(camera->dofRange, 90);
    EXPECT_FLOAT_EQ(camera->dofFocus, 10);  // from the camera to the target
}

TEST_F(TrackCameraReplayTest, AimFollowsTheTargetFromTheSamePlace) {
    writeData("monza", "cameras.ini", cameraSet({TrackCamera{}}));
    create();
    replay->update(0.016f);
    replay->target = {4, 2, 7};
    replay->update(0.016f);

    expectMatrixNear(camera->matrix, createLookAt({0, 2, 10}, {4, 2, 7}));
    EXPECT_FLOAT_EQ(camera->dofFocus, 5);
}

TEST_F(TrackCameraReplayTest, ManualFocusAndFixedMatrix) {
    TrackCamera c;
    c.dofManual = 1;
    c.fixed = 1;
    c.forward = "1,0,0";
    writeData("monza", "cameras.ini", cameraSet({c}));
    create();
    replay->target = {0, 0, 0};
    replay->update(0.016f);

    expectMatrixNear(camera->matrix, replay->sets[0]->cameras[0].matrix);
    EXPECT_FLOAT_EQ(camera->dofFocus, 3);
}

TEST_F(TrackCameraReplayTest, PicksTheCameraByTrackPositionZero) {
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> intervals;
        const wchar_t* picked;
    };
    const Case cases[] = {
        {"the last of those that cover 0", {{5, 10}, {0, 1}, {-1, 2}, {3, 4}}, L"CAM_2"},
        {"an interval given backwards", {{5, 10}, {1, -1}}, L"CAM_1"},
        {"the first when none covers 0", {{5, 10}, {3, 4}}, L"CAM_0"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrackCamera> cameras;
        for (const auto& [in, out] : c.intervals) {
            TrackCamera camera;
            camera.name = "CAM_" + std::to_string(cameras.size());
            camera.inPoint = in;
            camera.outPoint = out;
            cameras.push_back(camera);
        }
        // A track of its own per case: the settings cache keeps every set it read.
        const std::string track = "track" + std::to_string(round++);
        writeData(track, "cameras.ini", cameraSet(cameras));
        delete owned;
        create(toWString(track));
        replay->update(0.016f);
        EXPECT_EQ(camera->name, c.picked);
    }
}

TEST_F(TrackCameraReplayTest, ZoomsBetweenTheLensesByDistanceToTheTarget) {
    struct Case {
        float nearDistance, farDistance, gamma, targetZ, fov;
    };
    // The camera stands at z = 10; MAX_FOV 50 near the target, MIN_FOV 30 far from it.
    const Case cases[] = {
        {10, 20, 1, -5, 40},   // half way
        {10, 20, 2, -5, 45},   // t = 0.25
        {10, 20, 1, 5, 50},    // nearer than near: t clamped to 0
        {10, 20, 1, -50, 30},  // beyond far
        {20, 10, 1, -5, 30},   // no zoom range: MIN_FOV
    };
    writeData("monza", "cameras.ini", cameraSet({TrackCamera{}}));
    create();
    VQCamera& c = replay->sets[0]->cameras[0];
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.nearDistance << ".." << k.farDistance << " gamma " << k.gamma
                                        << " target z " << k.targetZ);
        // No key of the file sets the zoom distances.
        c.zoomNearDistance = k.nearDistance;
        c.zoomFarDistance = k.farDistance;
        c.fovGamma = k.gamma;
        replay->target = {0, 2, k.targetZ};
        replay->update(0.016f);
        EXPECT_NEAR(camera->fov, k.fov, 1e-4f);
    }
}

TEST_F(TrackCameraReplayTest, SplineLooksAtTheTargetFromItsFirstPointAndOutranksTheFixedMatrix) {
    TrackCamera c;
    c.fixed = 1;
    c.spline = "dolly.csv";
    writeData("monza", "cameras.ini", cameraSet({c}));
    writeData("monza", "dolly.csv", "1,0,0\n2,0,0\n3,0,0\n");
    create();
    ASSERT_NE(replay->sets[0]->cameras[0].spline, nullptr);
    replay->sets[0]->cameras[0].zoomFarDistance = 100;  // a spline camera never zooms
    replay->target = {0, 0, 0};
    replay->update(0.016f);

    expectMatrixNear(camera->matrix, createLookAt({1, 2, 10}, {0, 0, 0}));
    EXPECT_FLOAT_EQ(camera->fov, 30);
    EXPECT_NEAR(camera->dofFocus, std::sqrt(1.0f + 4 + 100), 1e-4f);
}

TEST_F(TrackCameraReplayTest, SplineRotationTurnsThePointsAboutWorldY) {
    TrackCamera c;
    c.spline = "path.csv";
    c.splineRotation = 90;
    writeData("monza", "cameras.ini", cameraSet({c}));
    writeData("monza", "path.csv", "1,2,3\n4,5,6");  // a final LF would repeat the last point
    create();

    const Spline* spline = replay->sets[0]->cameras[0].spline;
    ASSERT_NE(spline, nullptr);
    ASSERT_EQ(spline->getPointCount(), 2);
    expectNear(spline->points[0].pos, {3, 2, -1});
    expectNear(spline->points[1].pos, {6, 5, -4});
}

TEST_F(TrackCameraReplayTest, MissingSplineFileLeavesTheCameraAtItsPosition) {
    TrackCamera c;
    c.spline = "gone.csv";
    writeData("monza", "cameras.ini", cameraSet({c}));
    create();
    EXPECT_EQ(replay->sets[0]->cameras[0].spline, nullptr);
    replay->update(0.016f);
    expectNear(camera->matrix.getTranslation(), {0, 2, 10});
}

TEST_F(TrackCameraReplayTest, SetsAreNumberedWithoutGaps) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        size_t sets;
    };
    const Case cases[] = {
        {"0 and 1", {"cameras.ini", "cameras_1.ini"}, 2},
        {"0 and 2", {"cameras.ini", "cameras_2.ini"}, 1},
        {"1 without 0", {"cameras_1.ini"}, 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string track = "track" + std::to_string(round++);
        for (const std::string& file : c.files) writeData(track, file, cameraSet({TrackCamera{}}));
        delete owned;
        create(toWString(track));
        EXPECT_EQ(replay->sets.size(), c.sets);
    }
}

TEST_F(TrackCameraReplayTest, WithoutCamerasTheMainCameraIsLeftAlone) {
    struct Case {
        const char* what;
        const char* setText;  // null: no set file
    };
    const Case cases[] = {{"no set file", nullptr}, {"an empty set", "[HEADER]\nVERSION=3\nCAMERA_COUNT=0\n"}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string track = "track" + std::to_string(round++);
        if (c.setText) writeData(track, "cameras.ini", c.setText);
        delete owned;
        create(toWString(track));
        camera->matrix.setTranslation({7, 8, 9});
        camera->fov = 61;
        replay->target = {1, 1, 1};
        replay->update(0.016f);
        expectNear(camera->matrix.getTranslation(), {7, 8, 9});
        EXPECT_FLOAT_EQ(camera->fov, 61);
        EXPECT_EQ(camera->name, L"MAIN");
    }
}

TEST_F(TrackCameraReplayTest, GeneratorsSetServesAnEmptyTrackName) {
    for (const sample::OutputFile& file : sample::weather::weatherFiles())
        if (file.path.rfind("content/tracks/", 0) == 0) write(file.path, file.bytes);
    create(L"");
    ASSERT_EQ(replay->sets.size(), 1u);
    ASSERT_EQ(replay->sets[0]->cameras.size(), 2u);
    EXPECT_NE(replay->sets[0]->cameras[0].spline, nullptr);
    EXPECT_NE(replay->sets[0]->cameras[1].spline, nullptr);

    // Both cover position 0; the last one wins. It is fixed and rides its dolly spline, whose
    // first point is 4 units left of the camera.
    replay->target = {0, 0.5f, 0};
    replay->update(0.016f);
    const VQCamera& high = replay->sets[0]->cameras[1];
    EXPECT_EQ(camera->name, high.name);
    const vec3f eye = high.spline->getPointAt(0) + high.getPosition();
    expectMatrixNear(camera->matrix, createLookAt(eye, replay->target));
    EXPECT_FLOAT_EQ(camera->fov, high.minFov);
}

TEST_F(TrackCameraReplayTest, WorksOnlyWhileActiveInTheObjectTree) {
    writeData("monza", "cameras.ini", cameraSet({TrackCamera{}}));
    start();
    camera = std::make_unique<CameraShadowMapped>(L"MAIN", game->graphics);
    replay = game->root->addChild(new CameraTrackSR(game.get(), camera.get(), L"monza"));
    EXPECT_EQ(replay->name, L"CAMERA_TRACK");
    replay->active = false;
    for (int i = 0; i < 3; ++i) game->onIdle();
    EXPECT_EQ(camera->name, L"MAIN");

    replay->active = true;
    for (int i = 0; i < 3; ++i) game->onIdle();
    EXPECT_EQ(camera->name, L"CAM");
}

}  // namespace
