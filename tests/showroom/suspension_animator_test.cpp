// Suspension parts turn about their own origin so that their X axis points at their "DIR_"
// markers, also after the markers move with the wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/os/print.h"
#include "render/scene/node.h"
#include "showroom/car/showroom_suspension_animator.h"
#include "tests/showroom/car_animation_fixture.h"

namespace {

// Builds a local matrix that turns turnY radians about Y, then turnZ radians about Z, and moves by
// t. With both turns at 0, rows 0 to 2 are the unit axes and only the translation is set. The
// tests read row 0 as the part's X axis.
mat44f placed(const vec3f& t, float turnY = 0, float turnZ = 0) {
    mat44f y;
    y.loadIdentity();
    y(0, 0) = std::cos(turnY); y(0, 2) = -std::sin(turnY);
    y(2, 0) = std::sin(turnY); y(2, 2) = std::cos(turnY);
    mat44f z;
    z.loadIdentity();
    z(0, 0) = std::cos(turnZ); z(0, 1) = std::sin(turnZ);
    z(1, 0) = -std::sin(turnZ); z(1, 1) = std::cos(turnZ);
    mat44f m = y * z;
    m.setTranslation(t);
    return m;
}

Node* add(Node* parent, const wchar_t* name, const mat44f& local) {
    auto* node = new Node(name);
    node->matrix = local;
    parent->addChild(node);
    return node;
}

// Compares each component separately, so a failure names the axis that is off.
void expectNear(const vec3f& a, const vec3f& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Compares all 16 elements with a tight tolerance. A part that should keep its rest pose must come
// back with this exact matrix, not just aim the same way.
void expectNear(const mat44f& a, const mat44f& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], 1e-6f) << "element " << i;
}

// The part's world X axis runs from its world origin towards the marker.
void expectAims(Node* part, Node* target) {
    // Both sides are normalised, so the check holds for a part whose X row is scaled (see the
    // scaled-part test) and for any marker distance.
    const mat44f world = part->getWorldMatrix();
    expectNear(normalizeSafe(row(world, 0)),
               normalizeSafe(target->getWorldMatrix().getTranslation() - world.getTranslation()));
}

// A car turned and moved in the world; one suspension corner with an arm on a tilted mount.
class AimedArm : public ::testing::Test {
protected:
    // The car is turned 0.5 rad and moved, and the mount is tilted 0.2 rad about Z. So the arm's
    // parent space differs from both the world and the marker's space (the corner), and the aim
    // must be worked out through world matrices.
    AimedArm() : root(L"CAR") {
        root.matrix = placed({2, 0.3f, -1}, 0.5f);
        corner = add(&root, L"SUSPENSION", placed({0, 0.1f, 1.3f}));
        Node* mount = add(corner, L"MOUNT", placed({0.1f, 0, 0}, 0, 0.2f));
        rest = placed({0.2f, 0.2f, 0}, 0.3f);
        arm = add(mount, L"ARM", rest);
        marker = add(corner, L"DIR_ARM", placed({0.9f, 0.25f, 0}));
    }

    Node root;
    Node* corner = nullptr;
    Node* arm = nullptr;
    Node* marker = nullptr;
    mat44f rest;
    ShowroomSuspensionAnimator animator{nullptr};
};

// addModel pairs ARM with DIR_ARM by name. The test records the arm's world origin once, before
// any update, so every later position is compared against the rest origin.
TEST_F(AimedArm, FollowsItsMarkerWhenTheWheelMoves) {
    animator.addModel(&root);
    ASSERT_EQ(animator.records.size(), 1u);
    ASSERT_EQ(animator.records[0].constraints.size(), 1u);
    EXPECT_EQ(animator.records[0].constraints[0].node, arm);
    EXPECT_EQ(animator.records[0].constraints[0].target, marker);
    const vec3f origin = arm->getWorldMatrix().getTranslation();

    // The first position is the marker's starting place. The others lift, drop and shift it
    // sideways, as a moving wheel would.
    for (const vec3f& wheel : {vec3f(0.9f, 0.25f, 0), vec3f(0.9f, 0.45f, 0.05f), vec3f(0.85f, -0.1f, -0.1f)}) {
        marker->matrix.setTranslation(wheel);
        animator.updateConstraints();
        expectAims(arm, marker);
        // It turns about its own origin and stays a rigid frame.
        expectNear(arm->getWorldMatrix().getTranslation(), origin);
        // The rows of the local matrix stay unit length and orthogonal, so aiming adds no scale or
        // shear to an unscaled part.
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(row(arm->matrix, r).length(), 1.0f, 1e-5f);
        EXPECT_NEAR(dot(row(arm->matrix, 0), row(arm->matrix, 1)), 0.0f, 1e-5f);
        EXPECT_NEAR(dot(row(arm->matrix, 1), row(arm->matrix, 2)), 0.0f, 1e-5f);
    }
}

// Each target gives no turn: one already lies on the X axis, one lies exactly behind it so there
// is no turn axis, and one sits on the pivot so there is no direction. The arm must keep its rest
// matrix exactly in all three cases.
TEST_F(AimedArm, KeepsItsRestPoseWhenTheMarkerGivesNoTurn) {
    arm->parent->removeChild(arm);
    corner->addChild(arm);  // the arm and its marker share one space
    rest = placed({0.2f, 0.2f, 0});  // axis-aligned, so "exactly behind" is exact
    arm->matrix = rest;
    const vec3f pivot = rest.getTranslation();
    const vec3f x = row(rest, 0);
    // Along its axis, exactly behind it (no turn axis), and on its own origin (no direction).
    const vec3f targets[] = {pivot + x * 0.5f, pivot - x * 0.5f, pivot};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        marker->matrix.setTranslation(targets[i]);
        // The record list is emptied before each addModel, so a single record drives the arm in
        // every iteration.
        animator.records.clear();
        animator.addModel(&root);
        animator.updateConstraints();
        expectNear(arm->matrix, rest);
    }
}

// Only row 0 is doubled. After aiming, that row must still have length 2, so the animator keeps
// the part's scale along X.
TEST_F(AimedArm, AScaledPartPointsAtItsMarkerToo) {
    rest(0, 0) *= 2;
    rest(0, 1) *= 2;
    rest(0, 2) *= 2;
    arm->matrix = rest;
    animator.addModel(&root);
    animator.updateConstraints();
    expectAims(arm, marker);
    EXPECT_NEAR(row(arm->matrix, 0).length(), 2.0f, 1e-5f);
}

TEST(SuspensionAnimator, ALaterPairSeesTheTurnsOfEarlierOnes) {
    Node root(L"MODEL");
    Node* links = add(&root, L"SUSPENSION", placed({0, 0, 0}));
    Node* upper = add(links, L"UPPER", placed({0, 0, 0}));
    // LOWER's origin rides on UPPER's end. Both aims hold only if LOWER's constraint is applied
    // after UPPER has turned and uses UPPER's new world matrix.
    Node* lower = add(upper, L"LOWER", placed({0.5f, 0, 0}));  // hangs on the end of UPPER
    Node* upperMarker = add(links, L"DIR_UPPER", placed({0.5f, 0.5f, 0}));
    Node* lowerMarker = add(links, L"DIR_LOWER", placed({1.0f, 1.0f, 0.3f}));
    ShowroomSuspensionAnimator animator(nullptr);
    animator.addModel(&root);
    ASSERT_EQ(animator.records[0].constraints.size(), 2u);
    animator.updateConstraints();
    expectAims(upper, upperMarker);
    expectAims(lower, lowerMarker);
}

// Both DIR_ARM markers become constraints, in tree order. The later one is applied last, so its
// aim is the one that stays.
TEST(SuspensionAnimator, ThePartOfTwoMarkersFollowsTheLaterOne) {
    Node root(L"MODEL");
    Node* arm = add(&root, L"ARM", placed({0, 0, 0}));
    Node* first = add(&root, L"DIR_ARM", placed({1, 1, 0}));
    Node* second = add(&root, L"DIR_ARM", placed({0, 1, 1}));
    ShowroomSuspensionAnimator animator(nullptr);
    animator.addModel(&root);
    ASSERT_EQ(animator.records[0].constraints.size(), 2u);
    EXPECT_EQ(animator.records[0].constraints[0].target, first);
    animator.updateConstraints();
    expectAims(arm, second);
}

// Three markers fail for different reasons. DIR_BODY is the root and has nothing around it to
// search. DIR_ARM has no ARM under RIGHT, since ARM sits under LEFT. DIR_GHOST has no GHOST
// anywhere. The warnings appear in tree order, and the model still gets its one record, with no
// constraints.
TEST(SuspensionAnimator, AMarkerWithoutItsPartIsLeftOutWithAWarning) {
    Node root(L"DIR_BODY");  // a marker without a parent to search
    Node* left = add(&root, L"LEFT", placed({0, 0, 0}));
    add(left, L"ARM", placed({0, 0, 0}));
    Node* right = add(&root, L"RIGHT", placed({0, 0, 0}));
    add(right, L"DIR_ARM", placed({1, 0, 0}));  // ARM lies outside RIGHT
    add(right, L"DIR_GHOST", placed({1, 0, 0}));
    ShowroomSuspensionAnimator animator(nullptr);
    const std::string out = gametest::captured([&] { animator.addModel(&root); });
    EXPECT_EQ(out,
              "WARNING: Costrained node BODY not found for target DIR_BODY\n"
              "WARNING: Costrained node ARM not found for target DIR_ARM\n"
              "WARNING: Costrained node GHOST not found for target DIR_GHOST\n");
    ASSERT_EQ(animator.records.size(), 1u);
    EXPECT_TRUE(animator.records[0].constraints.empty());
}

// A model with no DIR_ markers still gets a record. Updating it leaves every matrix exactly as
// loaded.
TEST(SuspensionAnimator, AModelWithoutMarkersKeepsItsMatrices) {
    Node root(L"MODEL");
    const mat44f local = placed({0.3f, 0.2f, 0.1f}, 0.4f);
    Node* arm = add(&root, L"ARM", local);
    ShowroomSuspensionAnimator animator(nullptr);
    animator.addModel(&root);
    ASSERT_EQ(animator.records.size(), 1u);
    EXPECT_TRUE(animator.records[0].constraints.empty());
    animator.updateConstraints();
    expectNear(arm->matrix, local);
    EXPECT_EQ(animator.getValue(0), 0.0f);  // nothing in the showroom writes the value slots
}

// The sample car: four corners, each with a wishbone and a damper aimed at a marker.
class SampleCarSuspension : public cartest::CarAnimationTest {
protected:
    // Checks the eight pairs, a wishbone and a damper on each of the four corners, against their
    // markers in world space.
    void expectCornersAim() {
        for (const wchar_t* corner : {L"LF", L"RF", L"LR", L"RR"})
            for (const std::wstring part : {L"ARM_", L"DAMPER_"})
                expectAims(node(part + corner), node(L"DIR_" + part + corner));
    }
};

// The animator is a child of the car and holds all eight sample pairs. One 0.02 s frame after a
// marker moves must be enough to re-aim the links.
TEST_F(SampleCarSuspension, TheCarAimsItsLinksEveryFrame) {
    makeCar();
    ASSERT_NE(car->suspensionAnimator, nullptr);
    EXPECT_EQ(car->suspensionAnimator->parent, car.get());
    ASSERT_EQ(car->suspensionAnimator->records.size(), 1u);
    EXPECT_EQ(car->suspensionAnimator->records[0].constraints.size(), 8u);
    Node* marker = node(L"DIR_ARM_LF");
    marker->matrix.setTranslation(marker->matrix.getTranslation() + vec3f(0, 0.06f, 0));  // a bump
    frame(0.02f);
    expectCornersAim();
}

TEST_F(SampleCarSuspension, RunsInPictureModeAndWithoutTheSuspensionOffsets) {
    // The offsets file belongs to the fake shadows: the links do not depend on it.
    std::filesystem::remove(carFile("data/suspensions.ini"));
    // The warning text is captured so the test can check that no part went unmatched without the
    // offsets file.
    std::string out = gametest::captured([&] { makeCar(true); });
    EXPECT_EQ(out.find("Costrained"), std::string::npos) << out;
    ASSERT_NE(car->suspensionAnimator, nullptr);
    Node* marker = node(L"DIR_DAMPER_RR");
    marker->matrix.setTranslation(marker->matrix.getTranslation() - vec3f(0, 0.05f, 0));
    frame(0.02f);
    expectCornersAim();
}

TEST_F(SampleCarSuspension, AMalformedOffsetsFileChangesNothing) {
    // An unclosed section, control bytes as a value and a key-less line. The links must not depend
    // on any of them.
    writeCarFile("data/suspensions.ini", "[GRAPHICS_OFFSETS\nSUSP_LF=\x01\x02\n=]]\n");
    makeCar();
    ASSERT_NE(car->suspensionAnimator, nullptr);
    EXPECT_EQ(car->suspensionAnimator->records[0].constraints.size(), 8u);
    frame(0.02f);
    expectCornersAim();
}

// With USE_ANIMATED_SUSPENSIONS=0 no animator is made, and a frame must still run without one.
TEST_F(SampleCarSuspension, ACarWithoutAnimatedSuspensionsHasNoAnimator) {
    writeCarFile("data/car.ini", "[GRAPHICS]\nUSE_ANIMATED_SUSPENSIONS=0\n");
    makeCar();
    EXPECT_EQ(car->suspensionAnimator, nullptr);
    frame(0.02f);
}

}  // namespace
