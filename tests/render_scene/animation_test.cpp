/*
 * Tests animation loading and playback. Tracks are written with the tzanim writer into a temporary
 * folder made for each test, read back through loadAnimation with its console output captured, and
 * played on Node trees through Animation. setPosition clamps its argument to 0..1, blends between
 * neighbouring keys and writes the matrix of each bound, active node. A position equal to the last
 * one is skipped unless forced. Bindings pair tracks with nodes by name, and the constructor flag
 * decides whether tracks that never change are bound as well. Truncated and patched files check
 * that reading stops with an ERROR line and keeps only whole tracks.
 */
#include "render/scene/animation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render/scene/node.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/tzanim/write_tzanim.h"

namespace {

namespace fs = std::filesystem;

// Key i translates by (i, 0, 0).
tzanim::AnimationTrack track(const std::string& name, int keys) {
    tzanim::AnimationTrack t;
    t.name = name;
    for (int i = 0; i < keys; ++i) {
        tzanim::AnimationKey k;
        k.translation = {static_cast<float>(i), 0, 0};
        t.keys.push_back(k);
    }
    return t;
}

class AnimationFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable buffer; the
        // resulting folder is removed again in TearDown.
        std::string pattern = (fs::temp_directory_path() / "anim-test-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder); }

    // Writes the bytes to a fixed file in the folder, loads them with output captured and hands
    // the text back through out when one is given, so tests can look for error lines.
    std::vector<AnimationTrack> load(const std::vector<uint8_t>& bytes, std::string* out = nullptr) {
        const fs::path path = folder / "a.tzanim";
        dw5::writeBytesToFile(path, bytes);
        std::vector<AnimationTrack> tracks;
        const std::string text = scenetest::captured([&] { loadAnimation(tracks, path.wstring()); });
        if (out) *out = text;
        return tracks;
    }

    fs::path folder;
};

TEST_F(AnimationFile, TenKeysBlendAndHoldTheLast) {
    const std::vector<AnimationTrack> tracks = load(tzanim::writeTzanim({track("door", 10)}, 2));
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].name, L"door");
    EXPECT_TRUE(tracks[0].animated);

    Node root(L"door");
    Animation animation(tracks, &root, false);
    const struct {
        float position;
        float x;
    } cases[] = {{0.85f, 8.5f}, {0.9f, 9}, {0.95f, 9}, {1.5f, 9}, {0, 0}, {-0.2f, 0}, {0.05f, 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        animation.setPosition(c.position);
        EXPECT_NEAR(root.matrix.m[12], c.x, 1e-4);
        EXPECT_EQ(root.matrix.m[15], 1);
        EXPECT_EQ(animation.getPosition(), std::fmin(std::fmax(c.position, 0.f), 1.f));
    }
}

TEST_F(AnimationFile, RepeatedPositionNeedsForce) {
    Node root(L"door");
    Animation animation(load(tzanim::writeTzanim({track("door", 4)}, 2)), &root, false);
    animation.setPosition(0.5f);
    // The matrix is overwritten by hand, so the test can see whether the repeated position writes
    // it again.
    root.matrix.m[12] = 42;
    animation.setPosition(0.5f);
    EXPECT_EQ(root.matrix.m[12], 42);
    animation.setPosition(0.5f, true);
    // Only force re-evaluates the same position: with 4 keys, 0.5 × 4 = 2, so x comes back as 2.
    EXPECT_EQ(root.matrix.m[12], 2);
}

TEST_F(AnimationFile, VersionOneMatricesKeepScaleAndUnitRotation) {
    tzanim::AnimationTrack t = track("wing", 2);
    for (auto& k : t.keys) {
        k.scale = {2, 2, 2};
        k.rotation = {0, std::sin(0.5f), 0, std::cos(0.5f)};
    }
    const std::vector<AnimationTrack> tracks = load(tzanim::writeTzanim({t}, 1));
    ASSERT_EQ(tracks.size(), 1u);
    // Version 1 stores matrices, so scale, translation and rotation here are taken apart from a
    // matrix when the file is read.
    const AnimationKey& k = tracks[0].keys[1];
    EXPECT_NEAR(k.scale.x, 2, 1e-5);
    EXPECT_NEAR(k.scale.z, 2, 1e-5);
    EXPECT_NEAR(k.translation.x, 1, 1e-6);
    // The conversion runs on the rows as stored, scale included, and is then normalised.
    EXPECT_NEAR(k.rotation.x * k.rotation.x + k.rotation.y * k.rotation.y + k.rotation.z * k.rotation.z +
                    k.rotation.w * k.rotation.w,
                1, 1e-5);
    // Without scale the rotation comes back as written.
    const AnimationKey unscaled = keyFromMatrix(tzanim::keyToMatrix({{0, std::sin(0.5f), 0, std::cos(0.5f)}, {}, {1, 1, 1}}));
    EXPECT_NEAR(unscaled.rotation.y, std::sin(0.5f), 1e-5);
    EXPECT_NEAR(unscaled.rotation.w, std::cos(0.5f), 1e-5);

    Node root(L"wing");
    Animation animation(tracks, &root, false);
    animation.setPosition(0);
    // The length of the first matrix row equals the scale, so a value of 2 shows that the scale
    // survives into the node.
    const float rowLength = std::sqrt(root.matrix.m[0] * root.matrix.m[0] + root.matrix.m[1] * root.matrix.m[1] +
                                      root.matrix.m[2] * root.matrix.m[2]);
    EXPECT_NEAR(rowLength, 2, 1e-5);
}

TEST_F(AnimationFile, BindingsByNameAndEdgeTracks) {
    tzanim::AnimationTrack still = track("still", 3);
    for (auto& k : still.keys) k.translation = {5, 0, 0};
    const std::vector<AnimationTrack> tracks =
        load(tzanim::writeTzanim({track("light", 10), still, track("empty", 0), track("single", 1)}, 2));
    ASSERT_EQ(tracks.size(), 4u);
    // still has three equal keys and is therefore loaded as not animated.
    EXPECT_FALSE(tracks[1].animated);

    Node root(L"root");
    auto* light1 = new Node(L"light");
    auto* light2 = new Node(L"light");
    auto* stillNode = new Node(L"still");
    auto* empty = new Node(L"empty");
    auto* single = new Node(L"single");
    for (Node* n : {light1, light2, stillNode, empty, single}) root.addChild(n);
    light2->active = false;
    // The inactive light's matrix is saved so the test can show that setPosition does not write
    // it.
    const mat44f kept = light2->matrix;

    Animation animated(tracks, &root, true);
    EXPECT_EQ(animated.bindings.size(), 2u);  // the two lights: "still" and "single" never change, "empty" has no keys
    Animation all(tracks, &root, false);
    ASSERT_EQ(all.bindings.size(), 4u);

    // Each binding runs on its own key count: the one-key track holds its key.
    all.setPosition(0.85f);
    // light1 follows the 10-key track: 0.85 × 10 = 8.5.
    EXPECT_NEAR(light1->matrix.m[12], 8.5f, 1e-4);
    EXPECT_EQ(light2->matrix.m[12], kept.m[12]);  // inactive: keeps its matrix
    EXPECT_NEAR(all.bindings[1].matrix.m[12], 8.5f, 1e-4);  // but the binding follows
    EXPECT_EQ(stillNode->matrix.m[12], 5);
    EXPECT_EQ(single->matrix.m[12], 0);
    all.setPosition(0, true);
    EXPECT_EQ(single->matrix.m[12], 0);
}

TEST_F(AnimationFile, MissingFileAddsNothing) {
    std::vector<AnimationTrack> tracks;
    const std::string text =
        scenetest::captured([&] { loadAnimation(tracks, (folder / "none.tzanim").wstring()); });
    EXPECT_TRUE(tracks.empty());
    // Even for a missing file the loading line and the version are printed, and no track is added.
    EXPECT_NE(text.find("LOADING ANIMATION: "), std::string::npos);
    EXPECT_NE(text.find("VERSION: 1\n"), std::string::npos);
}

TEST_F(AnimationFile, CorruptFilesStopWithAnErrorLine) {
    for (int version : {1, 2}) {
        const std::vector<uint8_t> whole = tzanim::writeTzanim({track("a", 3), track("b", 3)}, version);
        // Cut after every byte past the version: no crash, an error line, the whole tracks before stay.
        for (size_t cut = 4; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            std::string text;
            // Each cut is shorter than the whole file, so track b is never complete and at most
            // track a survives.
            const auto tracks = load(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), &text);
            EXPECT_NE(text.find("ERROR:"), std::string::npos);
            EXPECT_LE(tracks.size(), 1u);
        }
    }
    const struct {
        size_t offset;
        int32_t value;
    } patches[] = {{4, -1}, {4, 0x7FFFFFFF}, {13, -5}, {13, 0x40000000}, {8, -3}, {8, 0x7FFFFFF0}};
    for (const auto& p : patches) {
        SCOPED_TRACE(p.offset);
        dw5::Dw5Writer out;
        // Version 2 comes first, then the track count at offset 4, which the first two patches
        // overwrite.
        out.int32(2);
        out.int32(1);
        tzanim::writeTrack(out, track("a", 2), 2);
        out.patchInt32(p.offset, p.value);
        std::string text;
        const auto tracks = load(out.take(), &text);
        EXPECT_NE(text.find("ERROR:"), std::string::npos);
        EXPECT_TRUE(tracks.empty());
    }
}

}  // namespace
