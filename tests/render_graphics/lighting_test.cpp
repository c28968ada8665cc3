// Colour curves and the shadow biases read at start-up from a temporary working folder.
#include <unistd.h>

#include "tests/render_graphics/graphics_fixture.h"
#include "tests/support/temp_folder.h"

namespace gfxtest {
namespace {

class LightingTest : public GraphicsTest {
protected:
    testing_support::TempFolder temp;
};

TEST_F(LightingTest, VersionTwoCurvesScaleByIntensity) {
    temp.write("system/cfg/colorCurves.ini",
               "[HEADER]\nVERSION=2\nANGLE_GAMMA=1\n[SUN]\nHIGH=255,128,0,2\nLOW=0,0,0,1\n");
    GraphicsSettings s = settings();
    s.postProcessEnabled = true;   // without it HDR_OFF_MULT scales every curve
    ASSERT_EQ(chdir(temp.path().c_str()), 0);
    graphics = new GraphicsManager(s);
    EXPECT_FLOAT_EQ(graphics->lighting.sunHigh.x, 2.0f);
    EXPECT_NEAR(graphics->lighting.sunHigh.y, 1.0039f, 1e-4);
    EXPECT_FLOAT_EQ(graphics->lighting.sunHigh.z, 0.0f);
    // Sun straight overhead: every curve gives its HIGH colour.
    graphics->lighting.sunAngleX = graphics->lighting.sunAngle = 0;
    graphics->updateLighting();
    EXPECT_FLOAT_EQ(floatAt(graphics->cbLighting, 0x04), -1.0f);
    EXPECT_FLOAT_EQ(floatAt(graphics->cbLighting, 0x20), 2.0f);
}

TEST_F(LightingTest, WithoutGraphicsIniTheDefaultBiasesAreScaledForSmallMaps) {
    GraphicsSettings s = settings();
    s.shadowMapSize = 1024;
    ASSERT_EQ(chdir(temp.path().c_str()), 0);
    graphics = new GraphicsManager(s);
    EXPECT_EQ(graphics->maxFrameLatency, 0);
    EXPECT_FLOAT_EQ(floatAt(graphics->cbShadowMaps, 192), 0.000002f);
    EXPECT_FLOAT_EQ(floatAt(graphics->cbShadowMaps, 196), 0.0002f);
    EXPECT_FLOAT_EQ(floatAt(graphics->cbShadowMaps, 200), 0.002f);
}

}  // namespace
}  // namespace gfxtest
