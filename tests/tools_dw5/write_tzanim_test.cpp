#include "tools/tzanim/write_tzanim.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools_dw5/byte_cursor.h"

namespace {

const float kHalfSqrt2 = std::sqrt(0.5f);

std::vector<tzanim::AnimationTrack> doorTracks() {
    tzanim::AnimationKey scaled;
    scaled.translation = {1, 2, 3};
    scaled.scale = {2, 2, 2};
    tzanim::AnimationKey turned;  // a quarter turn about +Y
    turned.rotation = {0, kHalfSqrt2, 0, kHalfSqrt2};
    turned.translation = {4, 5, 6};
    turned.scale = {1, 3, 1};
    return {{"door_L", {scaled, turned}}, {"", {}}};
}

void expectTrackHeader(ByteCursor& in, const std::string& name, int32_t keyCount) {
    EXPECT_EQ(in.i32(), static_cast<int32_t>(name.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.raw(name.size()).data()), name.size()), name);
    EXPECT_EQ(in.i32(), keyCount);
}

void expectFloats(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "element " << i;
}

TEST(Tzanim, Version1StoresEachKeyAsAMatrix) {
    std::vector<uint8_t> bytes = tzanim::writeTzanim(doorTracks(), 1);
    ByteCursor in(bytes);
    EXPECT_EQ(in.i32(), 1);
    EXPECT_EQ(in.i32(), 2);
    expectTrackHeader(in, "door_L", 2);
    expectFloats(in.floats(16), {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1});
    // Row vectors: +X turns to -Z, +Z to +X; row 1 carries the scale of 3.
    expectFloats(in.floats(16), {0, 0, -1, 0, 0, 3, 0, 0, 1, 0, 0, 0, 4, 5, 6, 1});
    expectTrackHeader(in, "", 0);
    EXPECT_TRUE(in.atEnd());
}

TEST(Tzanim, Version2StoresKeysAsTheyAre) {
    std::vector<uint8_t> bytes = tzanim::writeTzanim(doorTracks(), 2);
    ByteCursor in(bytes);
    EXPECT_EQ(in.i32(), 2);
    EXPECT_EQ(in.i32(), 2);
    expectTrackHeader(in, "door_L", 2);
    EXPECT_EQ(in.floats(10), (std::vector<float>{0, 0, 0, 1, 1, 2, 3, 2, 2, 2}));
    EXPECT_EQ(in.floats(10), (std::vector<float>{0, kHalfSqrt2, 0, kHalfSqrt2, 4, 5, 6, 1, 3, 1}));
    expectTrackHeader(in, "", 0);
    EXPECT_TRUE(in.atEnd());
}

}  // namespace
