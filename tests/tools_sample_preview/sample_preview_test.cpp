// The preview pictures of the sample content, drawn from the build's run folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "platform/image/image.h"
#include "tests/support/temp_folder.h"
#include "tools/make-sample/preview/sample_preview.h"

namespace {

TEST(SamplePreview, OpaquePicturesWithTheCarInTheMiddle) {
    testing_support::TempFolder out;
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    const sample::PreviewResult result = sample::renderPreview(out.path(), 256, 144);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.framing.size(), 6u);
    ASSERT_EQ(result.pictures.size(), result.framing.size() + result.flights.size());
    // The views aim at the model's origin: the car's projected box is centred in each of them
    // (within a tenth of the frame) and fills a fair part of it.
    for (const sample::CarFraming& f : result.framing) {
        SCOPED_TRACE(f.view);
        EXPECT_NEAR(f.centreX, 0.5f, 0.1f);
        EXPECT_NEAR(f.centreY, 0.5f, 0.1f);
        EXPECT_TRUE(sample::isCentred(f));
        EXPECT_GT(std::max(f.width, f.height), 0.4f);
        EXPECT_LT(std::max(f.width, f.height), 1.0f);
    }
    // Along both cockpit paths, doors open, the camera sees the cabin through the door opening:
    // never a frame filled with the paint of a panel it flies through.
    ASSERT_GE(result.flights.size(), 6u);
    for (const sample::FlightFrame& f : result.flights) EXPECT_LT(f.paintFraction, 0.5f) << f.view;
    for (size_t i = 0; i < result.framing.size(); ++i) {
        const auto& file = result.pictures[i];
        SCOPED_TRACE(file.filename().string());
        img::Image picture;
        ASSERT_TRUE(img::loadImageFile(file.wstring(), picture, false));
        ASSERT_EQ(picture.width, 256u);
        ASSERT_EQ(picture.height, 144u);
        const img::Subresource& top = picture.subresources.front();
        auto pixel = [&](uint32_t x, uint32_t y) { return &top.data[y * top.rowPitch + x * 4]; };
        for (uint32_t y = 0; y < picture.height; y += 8)
            for (uint32_t x = 0; x < picture.width; x += 8) ASSERT_EQ(pixel(x, y)[3], 255);
        // Every view is aimed at the body, whose paint is red: the brightest pixel of the middle
        // (some of it lies in shade) is the paint's.
        const uint8_t* brightest = pixel(128, 72);
        for (uint32_t y = 64; y < 80; ++y)
            for (uint32_t x = 120; x < 136; ++x)
                if (pixel(x, y)[0] > brightest[0]) brightest = pixel(x, y);
        EXPECT_GT(brightest[0], brightest[1] + 30);
        EXPECT_GT(brightest[0], brightest[2] + 30);
    }
}

TEST(SamplePreview, OutsideAWorkingFolderItSaysWhatIsMissing) {
    testing_support::TempFolder empty;  // also the working folder
    const sample::PreviewResult result = sample::renderPreview(empty.path() / "out", 64, 64);
    EXPECT_TRUE(result.pictures.empty());
    EXPECT_NE(result.error, "");
}

}  // namespace
