// Camera sets: set files written into a temporary working folder, loaded and picked from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/spline.h"
#include "platform/os/print.h"
#include "render/camera/camera_manager.h"
#include "tests/support/temp_folder.h"

namespace {

// Flushes the os print layer before taking gtest's captured stdout, so lines it still holds reach
// the capture; call it only after captureBegin.
std::string captureEnd() {
    os::flushAll();
    return ::testing::internal::GetCapturedStdout();
}

// Flushing first keeps output printed before this point out of the capture that captureEnd
// returns.
void captureBegin() {
    os::flushAll();
    ::testing::internal::CaptureStdout();
}

// Checks one row of a 4x4 matrix to 1e-6. These tests read row 0 as right, row 1 as up, row 2 as
// back (the negated forward) and row 3 as the position with w 1. SCOPED_TRACE names the failing
// row.
void expectRow(const mat44f& m, int row, float x, float y, float z, float w) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_NEAR(m(row, 0), x, 1e-6f);
    EXPECT_NEAR(m(row, 1), y, 1e-6f);
    EXPECT_NEAR(m(row, 2), z, 1e-6f);
    EXPECT_NEAR(m(row, 3), w, 1e-6f);
}

// Each test gets its own TempFolder, so set files of different tests never meet. A test that loads
// twice must use a new file name each time.
class CameraSetTest : public ::testing::Test {
protected:
    // Writes `text` as a set file and loads it (each test reads a file once: the settings cache
    // keeps what it read for the rest of the process).
    CameraManager& load(const std::string& text, const std::string& name = "cameras.ini") {
        // The set file is written first, because the CameraManager constructor reads it at once.
        temp.write(name, text);
        // The narrow name is widened one char at a time, so only ASCII file names come through
        // unchanged.
        manager = std::make_unique<CameraManager>(std::wstring(name.begin(), name.end()));
        return *manager;
    }

    testing_support::TempFolder temp;
    // Owned here and replaced by every load, so a reference returned by an earlier load dangles
    // after the next one.
    std::unique_ptr<CameraManager> manager;
};

// Gives every key a version 3 reader takes a distinct value that is not a default, so a key read
// into the wrong field shows up as a mismatch.
constexpr const char* kVersion3Camera = R"([HEADER]
VERSION=3
CAMERA_COUNT=1
SET_NAME=Pit straight

[CAMERA_0]
NAME=Grandstand
POSITION=10,2,-30
FORWARD=0,0,-2
UP=0,1,0.5
MIN_FOV=12.5
MAX_FOV=40
IN_POINT=0.25
OUT_POINT=0.5
SHADOW_SPLIT0=3
SHADOW_SPLIT1=50
SHADOW_SPLIT2=300
NEAR_PLANE=0.5
FAR_PLANE=9000
MIN_EXPOSURE=0.2
MAX_EXPOSURE=4
DOF_FACTOR=2
DOF_FOCUS=35
DOF_RANGE=120
SPLINE=cam0.csv
SPLINE_ROTATION=45
FOV_GAMMA=1.5
SPLINE_ANIMATION_LENGTH=8
DOF_MANUAL=1
IS_FIXED=1
)";

TEST_F(CameraSetTest, Version3ReadsEveryKey) {
    CameraManager& set = load(kVersion3Camera);
    EXPECT_EQ(set.setName, L"Pit straight");
    // Loading picks no camera: current stays null until selectCamera is called.
    EXPECT_EQ(set.current, nullptr);
    ASSERT_EQ(set.cameras.size(), 1u);
    const VQCamera& c = set.cameras[0];
    EXPECT_EQ(c.name, L"Grandstand");
    EXPECT_FLOAT_EQ(c.minFov, 12.5f);
    EXPECT_FLOAT_EQ(c.maxFov, 40);
    EXPECT_FLOAT_EQ(c.inPoint, 0.25f);
    EXPECT_FLOAT_EQ(c.outPoint, 0.5f);
    EXPECT_FLOAT_EQ(c.shadowSplits[0], 3);
    EXPECT_FLOAT_EQ(c.shadowSplits[1], 50);
    EXPECT_FLOAT_EQ(c.shadowSplits[2], 300);
    EXPECT_FLOAT_EQ(c.nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(c.farPlane, 9000);
    EXPECT_FLOAT_EQ(c.minExposure, 0.2f);
    EXPECT_FLOAT_EQ(c.maxExposure, 4);
    EXPECT_FLOAT_EQ(c.dofFactor, 2);
    EXPECT_FLOAT_EQ(c.dofFocus, 35);
    EXPECT_FLOAT_EQ(c.dofRange, 120);
    EXPECT_TRUE(c.dofManual);
    EXPECT_EQ(c.splineFile, L"cam0.csv");
    EXPECT_FLOAT_EQ(c.splineRotation, 45);
    EXPECT_FLOAT_EQ(c.fovGamma, 1.5f);
    EXPECT_FLOAT_EQ(c.splineAnimationLength, 8);
    EXPECT_TRUE(c.isFixed);
    EXPECT_EQ(c.spline, nullptr);   // splines are loaded by the user of the set
    EXPECT_EQ(c.zoomFarDistance, 0);
    EXPECT_EQ(c.zoomNearDistance, 0);
    // Forward and up are normalised and up made perpendicular to forward.
    expectRow(c.matrix, 0, 1, 0, 0, 0);
    expectRow(c.matrix, 1, 0, 1, 0, 0);
    // FORWARD (0,0,-2) normalises to (0,0,-1) and is stored negated as the back row (0,0,1). UP
    // (0,1,0.5) loses its 0.5 along forward and becomes (0,1,0).
    expectRow(c.matrix, 2, 0, 0, 1, 0);
    // POSITION goes straight into the last row with w 1.
    expectRow(c.matrix, 3, 10, 2, -30, 1);
}

TEST_F(CameraSetTest, KeysTheVersionDoesNotReadKeepTheDefaults) {
    CameraManager& set = load(R"([HEADER]
VERSION=1
CAMERA_COUNT=1
[CAMERA_0]
SHADOW_SPLIT0=3
NEAR_PLANE=0.5
FAR_PLANE=9000
DOF_FACTOR=2
SPLINE=cam0.csv
FOV_GAMMA=1.5
IS_FIXED=-2
)");
    ASSERT_EQ(set.cameras.size(), 1u);
    const VQCamera& c = set.cameras[0];
    // Version 1 skips these keys, so the constructor defaults stay. fovGamma stays 0 and the
    // animation length stays 15. The version 3 corrections would turn a zero into 1 and 10, so
    // corrections touch only keys the version reads.
    EXPECT_FLOAT_EQ(c.shadowSplits[0], 1.8f);
    EXPECT_FLOAT_EQ(c.shadowSplits[1], 100);
    EXPECT_FLOAT_EQ(c.shadowSplits[2], 180);
    EXPECT_FLOAT_EQ(c.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(c.farPlane, 35000);
    EXPECT_FLOAT_EQ(c.dofFactor, 10);
    EXPECT_FLOAT_EQ(c.maxExposure, 10000);
    EXPECT_FLOAT_EQ(c.dofRange, 10000);
    EXPECT_TRUE(c.splineFile.empty());
    EXPECT_FLOAT_EQ(c.fovGamma, 0);
    EXPECT_FLOAT_EQ(c.splineAnimationLength, 15);
    EXPECT_TRUE(c.isFixed);   // every version reads it: not 0 is true
}

// Keys a version reads but the section lacks read as the reader's 0, not as the defaults; the
// corrections then apply to the zeros.
TEST_F(CameraSetTest, AbsentKeysReadAsZeroWithTheirCorrections) {
    // Only FAR_PLANE is given, so NEAR_PLANE reads 0. That zero makes both planes fall back, and
    // the 500 is lost.
    CameraManager& set = load("[HEADER]\nVERSION=3\nCAMERA_COUNT=1\n[CAMERA_0]\nFAR_PLANE=500\n");
    ASSERT_EQ(set.cameras.size(), 1u);
    const VQCamera& c = set.cameras[0];
    EXPECT_TRUE(c.name.empty());
    EXPECT_TRUE(set.setName.empty());
    EXPECT_EQ(c.minFov, 0);
    EXPECT_EQ(c.maxFov, 0);
    EXPECT_EQ(c.inPoint, 0);
    EXPECT_EQ(c.outPoint, 0);
    EXPECT_EQ(c.shadowSplits[1], 0);
    EXPECT_EQ(c.maxExposure, 0);
    EXPECT_EQ(c.dofRange, 0);
    EXPECT_FLOAT_EQ(c.nearPlane, 0.1f);   // near 0: both clip planes fall back
    EXPECT_FLOAT_EQ(c.farPlane, 35000);
    EXPECT_FLOAT_EQ(c.fovGamma, 1);
    EXPECT_FLOAT_EQ(c.splineAnimationLength, 10);
    EXPECT_FALSE(c.dofManual);
    EXPECT_FALSE(c.isFixed);
    // Absent POSITION, FORWARD and UP leave zero right, up and back rows. Only w of the position
    // row is 1.
    for (int row = 0; row < 3; ++row) expectRow(c.matrix, row, 0, 0, 0, 0);
    expectRow(c.matrix, 3, 0, 0, 0, 1);
}

TEST_F(CameraSetTest, ValueCorrectionsByKey) {
    const struct {
        const char* lines;
        float nearPlane, farPlane, fovGamma, animationLength;
        bool dofManual;
    } cases[] = {
        {"NEAR_PLANE=0\nFAR_PLANE=500\n", 0.1f, 35000, 1, 10, false},
        {"NEAR_PLANE=2\nFAR_PLANE=500\nFOV_GAMMA=-3\nSPLINE_ANIMATION_LENGTH=-4\nDOF_MANUAL=-1\n", 2, 500, 1, -4, false},
        {"NEAR_PLANE=abc\nFOV_GAMMA=0.5\nSPLINE_ANIMATION_LENGTH=0\nDOF_MANUAL=2\n", 0.1f, 35000, 0.5f, 10, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].lines);
        // A new file name per case, because the settings cache would hand back what it read for an
        // earlier file of the same name.
        const std::string name = "set" + std::to_string(i) + ".ini";
        CameraManager& set = load(std::string("[HEADER]\nVERSION=3\nCAMERA_COUNT=1\n[CAMERA_0]\n") + cases[i].lines, name);
        ASSERT_EQ(set.cameras.size(), 1u);
        const VQCamera& c = set.cameras[0];
        EXPECT_FLOAT_EQ(c.nearPlane, cases[i].nearPlane);
        EXPECT_FLOAT_EQ(c.farPlane, cases[i].farPlane);
        EXPECT_FLOAT_EQ(c.fovGamma, cases[i].fovGamma);
        EXPECT_FLOAT_EQ(c.splineAnimationLength, cases[i].animationLength);
        EXPECT_EQ(c.dofManual, cases[i].dofManual);
    }
}

// FORWARD is parallel to UP, so up minus its part along forward is zero. The right and up rows
// come out zero, and only back (0,-1,0) and the position remain.
TEST_F(CameraSetTest, ForwardAlongUpLeavesOnlyBackAndPosition) {
    CameraManager& set = load(R"([HEADER]
CAMERA_COUNT=1
[CAMERA_0]
POSITION=1,2,3
FORWARD=0,3,0
UP=0,1,0
)");
    ASSERT_EQ(set.cameras.size(), 1u);
    const mat44f& m = set.cameras[0].matrix;
    expectRow(m, 0, 0, 0, 0, 0);
    expectRow(m, 1, 0, 0, 0, 0);
    expectRow(m, 2, 0, -1, 0, 0);
    expectRow(m, 3, 1, 2, 3, 1);
}

TEST_F(CameraSetTest, CameraLooksAlongMinusZOfItsMatrix) {
    CameraManager& set = load("[HEADER]\nCAMERA_COUNT=1\n[CAMERA_0]\nPOSITION=0,0,0\nFORWARD=1,0,0\nUP=0,1,0\n");
    const mat44f& m = set.cameras[0].matrix;
    expectRow(m, 0, 0, 0, 1, 0);    // right of a camera looking down +X is +Z
    expectRow(m, 1, 0, 1, 0, 0);
    expectRow(m, 2, -1, 0, 0, 0);
}

// A missing, zero, negative or non-numeric count gives an empty set. Sections beyond the count are
// not read.
TEST_F(CameraSetTest, DeclaredCountDecidesHowManySectionsAreRead) {
    const std::string sections = "[CAMERA_0]\nNAME=a\n[CAMERA_1]\nNAME=b\n[CAMERA_2]\nNAME=c\n";
    const struct {
        const char* header;
        size_t cameras;
    } cases[] = {
        {"[HEADER]\nVERSION=3\n", 0},                    // no count
        {"[HEADER]\nCAMERA_COUNT=0\n", 0},
        {"[HEADER]\nCAMERA_COUNT=-5\n", 0},
        {"[HEADER]\nCAMERA_COUNT=many\n", 0},
        {"[HEADER]\nCAMERA_COUNT=2\n", 2},               // CAMERA_2 is not part of the set
        {"[HEADER]\nCAMERA_COUNT=3\n", 3},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].header);
        CameraManager& set = load(cases[i].header + sections, "count" + std::to_string(i) + ".ini");
        ASSERT_EQ(set.cameras.size(), cases[i].cameras);
        if (cases[i].cameras == 0) {
            // With no cameras, selectCamera returns null rather than a camera.
            EXPECT_EQ(set.selectCamera(0), nullptr);
        } else {
            EXPECT_EQ(set.cameras[1].name, L"b");
        }
    }
}

TEST_F(CameraSetTest, SectionMissingInsideTheCountReadsAsZeros) {
    // CAMERA_1 lies inside the count but has no section, so it is read like a section of absent
    // keys.
    CameraManager& set = load("[HEADER]\nCAMERA_COUNT=3\n[CAMERA_0]\nNAME=a\n[CAMERA_2]\nNAME=c\n");
    ASSERT_EQ(set.cameras.size(), 3u);
    EXPECT_EQ(set.cameras[0].name, L"a");
    EXPECT_TRUE(set.cameras[1].name.empty());
    EXPECT_EQ(set.cameras[1].inPoint, 0);
    EXPECT_EQ(set.cameras[2].name, L"c");
}

// The declared count holds beyond the sections: the cameras of zeros cover position 0 and win the
// pick there. Only a count no set could hold is capped, with a warning.
TEST_F(CameraSetTest, CountBeyondTheCameraSectionsAddsCamerasOfZeros) {
    const struct {
        const char* count;
        size_t cameras;
        const char* warning;  // empty: none
    } cases[] = {
        {"2", 2, ""},
        {"3", 3, ""},
        {"4096", 4096, ""},
        {"2000000000", 4096, "WARNING: camera set count3.ini declares 2000000000 cameras, reading the first 4096\n"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].count);
        captureBegin();
        CameraManager& set = load(std::string("[HEADER]\nCAMERA_COUNT=") + cases[i].count +
                                      "\n[CAMERA_0]\nNAME=a\nIN_POINT=0.5\nOUT_POINT=0.6\n[CAMERA_1]\nNAME=b\n"
                                      "IN_POINT=0.5\nOUT_POINT=0.6\n",
                                  "count" + std::to_string(i) + ".ini");
        const std::string out = captureEnd();
        // Any WARNING must appear exactly when one is expected; the empty string in the table
        // stands for none.
        EXPECT_EQ(out.find("WARNING:") != std::string::npos, *cases[i].warning != 0) << out;
        if (*cases[i].warning) {
            EXPECT_NE(out.find(cases[i].warning), std::string::npos) << out;
        }
        ASSERT_EQ(set.cameras.size(), cases[i].cameras);
        EXPECT_EQ(set.cameras[1].name, L"b");
        VQCamera* atStart = set.selectCamera(0.0f);
        ASSERT_NE(atStart, nullptr);
        if (cases[i].cameras == 2) {
            EXPECT_EQ(atStart->name, L"a");  // nothing covers 0: the first camera
        } else {
            EXPECT_EQ(atStart, &set.cameras.back());  // the last camera of zeros covers [0, 0]
            EXPECT_TRUE(atStart->name.empty());
        }
    }
}

// A file that cannot be read prints an ERROR line and leaves an empty set. selectCamera on it
// returns null and leaves current null.
TEST_F(CameraSetTest, MissingFileGivesAnEmptySet) {
    captureBegin();
    CameraManager set(L"nowhere/cameras.ini");
    const std::string out = captureEnd();
    EXPECT_NE(out.find("ERROR: camera set nowhere/cameras.ini cannot be read"), std::string::npos) << out;
    EXPECT_TRUE(set.cameras.empty());
    EXPECT_TRUE(set.setName.empty());
    EXPECT_EQ(set.selectCamera(0.5f), nullptr);
    EXPECT_EQ(set.current, nullptr);
}

TEST_F(CameraSetTest, MalformedVectorsAndNumbersReadAsZero) {
    // VERSION 2.9 reads as 2, so SHADOW_SPLIT0 is read. DOF_FACTOR keeps its default of 10 because
    // version 2 does not read it. If the version read the key, its absence would give 0.
    CameraManager& set = load(R"([HEADER]
VERSION=2.9
CAMERA_COUNT=1
[CAMERA_0]
POSITION=1,2
FORWARD=,,
UP=0,1,0,7
MIN_FOV=wide
IN_POINT=0.5e
SHADOW_SPLIT0=3
)");
    ASSERT_EQ(set.cameras.size(), 1u);
    const VQCamera& c = set.cameras[0];
    EXPECT_EQ(c.minFov, 0);
    // A number followed by junk keeps its leading part, so 0.5e reads 0.5, while "wide" has no
    // leading number and reads 0.
    EXPECT_FLOAT_EQ(c.inPoint, 0.5f);
    EXPECT_FLOAT_EQ(c.shadowSplits[0], 3);   // VERSION 2.9 reads as 2
    EXPECT_FLOAT_EQ(c.dofFactor, 10);
    expectRow(c.matrix, 2, 0, 0, 0, 0);      // no forward
    expectRow(c.matrix, 3, 0, 0, 0, 1);      // a two-number position is no position
}

// Cameras A [0.1, 0.4], B [0.2, 0.8] (written in reverse) and C [0.9, 0.95].
constexpr const char* kPickingSet = R"([HEADER]
CAMERA_COUNT=3
[CAMERA_0]
NAME=A
IN_POINT=0.1
OUT_POINT=0.4
[CAMERA_1]
NAME=B
IN_POINT=0.8
OUT_POINT=0.2
[CAMERA_2]
NAME=C
IN_POINT=0.9
OUT_POINT=0.95
)";

// The steps run in order on one set, because each pick becomes current and decides what an
// uncovered position returns.
TEST_F(CameraSetTest, PicksTheLastCoveringCameraAndKeepsItOverGaps) {
    CameraManager& set = load(kPickingSet);
    const struct {
        float position;
        const wchar_t* picked;
    } steps[] = {
        {0.02f, L"A"},   // nothing covers it and nothing was picked: the first camera
        {0.3f, L"B"},    // A and B overlap: the later one wins
        {0.1f, L"A"},    // interval ends are inside
        {0.85f, L"A"},   // uncovered: the camera picked before stays
        {0.95f, L"C"},
        {0.99f, L"C"},
        {0.0f, L"C"},    // wrapping past the start line covers nothing either
        {0.2f, L"B"},
        {0.8f, L"B"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.position);
        VQCamera* c = set.selectCamera(step.position);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, step.picked);
        EXPECT_EQ(set.current, c);
    }
}

// An interval whose IN_POINT is past its OUT_POINT still covers the stretch between its ends, here
// [0.05, 0.95], not the wrap across 1 to 0.
TEST_F(CameraSetTest, IntervalAcrossTheStartLineCoversTheStretchBetweenItsEnds) {
    CameraManager& set = load(R"([HEADER]
CAMERA_COUNT=2
[CAMERA_0]
NAME=Start
IN_POINT=0.95
OUT_POINT=0.05
[CAMERA_1]
NAME=Zero
)");
    EXPECT_EQ(set.selectCamera(0.0f)->name, L"Zero");    // no IN_POINT or OUT_POINT: [0, 0]
    // 0.97 lies outside [0.05, 0.95], so Zero, picked just before, stays current.
    EXPECT_EQ(set.selectCamera(0.97f)->name, L"Zero");   // not covered by "Start"
    EXPECT_EQ(set.selectCamera(0.5f)->name, L"Start");
}

// The splines are read with the given folder prefix, so SPLINE=turned.csv opens data/turned.csv.
TEST_F(CameraSetTest, LoadsSplinesRelativeToTheDataFolderAndTurnsThem) {
    temp.write("data/turned.csv", "1,2,3\n4,5,6");
    temp.write("data/plain.csv", "1 2 3\n");
    CameraManager& set = load(R"([HEADER]
VERSION=3
CAMERA_COUNT=4
[CAMERA_0]
SPLINE=turned.csv
SPLINE_ROTATION=90
[CAMERA_1]
SPLINE=plain.csv
[CAMERA_2]
SPLINE=missing.csv
[CAMERA_3]
NAME=no spline
)",
                              "data/cameras.ini");
    captureBegin();
    set.loadSplines(L"data/");
    captureEnd();
    ASSERT_NE(set.cameras[0].spline, nullptr);
    const Spline& turned = *set.cameras[0].spline;
    ASSERT_EQ(turned.getPointCount(), 2);
    // SPLINE_ROTATION 90 turns (1,2,3) about the vertical: x' = x·cos + z·sin = 3, z' = −x·sin +
    // z·cos = −1, and y stays 2.
    EXPECT_NEAR(turned.points[0].pos.x, 3, 1e-4f);
    EXPECT_NEAR(turned.points[0].pos.y, 2, 1e-4f);
    EXPECT_NEAR(turned.points[0].pos.z, -1, 1e-4f);
    ASSERT_NE(set.cameras[1].spline, nullptr);
    EXPECT_EQ(set.cameras[1].spline->getPointCount(), 2);   // the file ends with LF
    EXPECT_EQ(set.cameras[1].spline->points[0].pos, vec3f(1, 2, 3));
    // A spline file that cannot be read leaves the spline null, just as a camera with no SPLINE
    // does.
    EXPECT_EQ(set.cameras[2].spline, nullptr);
    EXPECT_EQ(set.cameras[3].spline, nullptr);

    // A copy shares the spline; the set deletes it once, also after a reload.
    const VQCamera copy = set.cameras[0];
    EXPECT_EQ(copy.spline, set.cameras[0].spline);
    // Camera 3 now shares camera 1's spline object.
    set.cameras[3] = set.cameras[1];
    captureBegin();
    set.loadSplines(L"data/");
    captureEnd();
    // After the reload, cameras 1 and 3 hold distinct spline objects, although they shared one
    // before.
    EXPECT_NE(set.cameras[1].spline, set.cameras[3].spline);
    EXPECT_EQ(set.cameras[1].spline->getPointCount(), 2);
}

}  // namespace
