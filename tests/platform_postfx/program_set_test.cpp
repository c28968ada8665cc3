// A pass's program with its switches fixed draws what its general program draws with the same
// constants: both are drawn over one input and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/postfx/effect_shaders.h"
#include "platform/postfx/pass_constants.h"
#include "platform/postfx/program_set.h"
#include "tests/platform_postfx/postfx_fixture.h"

namespace {

using namespace postfxtest;

// Fills all four lanes of a float4 constant, with unnamed trailing lanes left at zero, so put4(x,
// 1) gives {1, 0, 0, 0} and put4(x, 1, 5) gives {1, 5, 0, 0}.
void put4(float (&out)[4], float a, float b = 0, float c = 0, float d = 0) {
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

// Constants no switch is on with: unit exposure, clamp, identity colours, no vignette.
pfx::FrameConstants plainFrame() {
    // Value-initialised, so every block not set below (lens, chroma, chroma spread, bloom, rays)
    // starts at zero. The "nothing on" composite case relies on this to expect no switches at all.
    pfx::FrameConstants f{};
    put4(f.tone, 1, 0, 0, -3.402823e38f);
    put4(f.sourceArea, 1, 1, 0, 0);
    // Rows of an identity colour matrix: each output channel takes only its own input channel.
    put4(f.colourR, 1, 0, 0, 0);
    put4(f.colourG, 0, 1, 0, 0);
    put4(f.colourB, 0, 0, 1, 0);
    put4(f.vignette, 0, 0, 0, 1);
    return f;
}

// Builds every piece of pipeline state except the pixel program. Two programs can then be drawn
// into the same output with identical constants, samplers and inputs, and any difference in the
// pictures comes from the programs alone.
class FixedPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(device(), nullptr);
        // Stops the test before any draw if the set of programs cannot be built on this device.
        ASSERT_TRUE(programs_.create(device()));
        const char* vs = pfx::fullScreenVertexSource();
        ASSERT_EQ(device()->createVertexShader(vs, std::strlen(vs), vertex_.put()), gpu::Result::Ok);
        ASSERT_EQ(device()->createSamplerState(gpu::SamplerDesc{}, linear_.put()), gpu::Result::Ok);
        gpu::RasterizerDesc rasterizer;
        rasterizer.cullMode = gpu::CullMode::None;   // the full-screen triangle is wound either way
        ASSERT_EQ(device()->createRasterizerState(rasterizer, noCull_.put()), gpu::Result::Ok);
        // One loop serves both constant buffers. The size is chosen by which buffer the pointer
        // names, so each buffer holds exactly one struct of its kind, and the whole-struct updates
        // in draw fit it.
        for (auto* buffer : {&frameBuffer_, &passBuffer_}) {
            gpu::BufferDesc desc;
            desc.byteWidth = buffer == &frameBuffer_ ? sizeof(pfx::FrameConstants) : sizeof(pfx::PassConstants);
            desc.bindFlags = gpu::bind::ConstantBuffer;
            ASSERT_EQ(device()->createBuffer(desc, nullptr, buffer->put()), gpu::Result::Ok);
        }
        // Bright and dark texels in a pattern, some above every threshold, some below.
        image_ = makeColourImage([](uint32_t x, uint32_t y) {
            // (x*7 + y*13) % 11 runs 0..10, so red steps from 0.05 to 3.05 in steps of 0.3. For
            // example, x=1, y=1 gives 20 % 11 = 9 and v = 2.75. Blue falls from 1.2 on the top row
            // to about 0.22 on the bottom row.
            const float v = 0.05f + 3.0f * float((x * 7 + y * 13) % 11) / 10;
            return Rgba{v, v * 0.6f, 1.2f - float(y) / kSize, 1};
        });
        output_ = makeOutput();
    }

    // Sets all state on each call rather than once in SetUp, so whatever the first draw left bound
    // cannot change the second picture. The pass constants are taken by value because the output
    // size is written into them here.
    std::vector<uint8_t> draw(gpu::PixelShader* program, const pfx::FrameConstants& frame, pfx::PassConstants pass) {
        gpu::Context* c = context();
        // Reciprocal size first, then size, which gives 0.015625, 0.015625, 64, 64 for the 64 x 64
        // output.
        put4(pass.target, 1.0f / kSize, 1.0f / kSize, kSize, kSize);
        // Each buffer is replaced whole from the struct, with no offset or partial box.
        c->updateSubresource(frameBuffer_.get(), 0, &frame, 0, 0);
        c->updateSubresource(passBuffer_.get(), 0, &pass, 0, 0);
        // Frame constants go in slot 0 and pass constants in slot 1, the same for every program
        // drawn.
        gpu::Buffer* buffers[] = {frameBuffer_.get(), passBuffer_.get()};
        c->setPixelConstantBuffers(0, 2, buffers);
        gpu::SamplerState* samplers[] = {linear_.get(), linear_.get()};
        c->setPixelSamplers(0, 2, samplers);
        // No input layout or vertex buffer is bound; the three vertices of draw(3, 0) carry no
        // vertex data.
        c->setInputLayout(nullptr);
        c->setPrimitiveTopology(gpu::PrimitiveTopology::TriangleList);
        c->setVertexShader(vertex_.get());
        c->setRasterizerState(noCull_.get());
        gpu::RenderTargetView* target = output_.target.get();
        c->setRenderTargets(1, &target, nullptr);
        const gpu::Viewport viewport{0, 0, float(kSize), float(kSize), 0, 1};
        c->setViewports(1, &viewport);
        c->setPixelShader(program);
        // The test image is bound to slots 0, 2 and 3, and slot 1 is left empty.
        gpu::ShaderResourceView* inputs[4] = {image_.view.get(), nullptr, image_.view.get(), image_.view.get()};
        c->setPixelShaderResources(0, 4, inputs);
        c->draw(3, 0);
        // Empties all four input slots after the draw, so no view of the image stays bound into
        // the next draw or test.
        gpu::ShaderResourceView* none[4] = {};
        c->setPixelShaderResources(0, 4, none);
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        // The row pitch is read but not used; the two pictures are compared as raw byte buffers of
        // equal layout.
        EXPECT_EQ(c->readSubresource(output_.texture.get(), 0, bytes, pitch), gpu::Result::Ok);
        return bytes;
    }

    // Draws the pass with both programs; at most one level apart anywhere (a gamma of 1 is
    // left out of the fixed program, the general one takes the power).
    void expectSamePicture(pfx::Pass pass, const pfx::FrameConstants& frame, const pfx::PassConstants& constants,
                           uint32_t expectedSwitches) {
        // The switches are derived from the constants and checked against the case's expectation
        // before drawing. Each case therefore tests both which program is chosen and what it
        // draws.
        const uint32_t switches = pfx::switchesFor(pass, frame, constants);
        EXPECT_EQ(switches, expectedSwitches);
        gpu::PixelShader* fixed = programs_.get(pass, switches);
        gpu::PixelShader* general = programs_.get(pass, pfx::kGeneral);
        // If both requests returned the same program, the comparison below would prove nothing.
        ASSERT_NE(fixed, general);
        // The general program is drawn first, then the fixed one, into the same output; each
        // picture is read back before the next draw overwrites it.
        const std::vector<uint8_t> a = draw(general, frame, constants), b = draw(fixed, frame, constants);
        ASSERT_EQ(a.size(), b.size());
        int largest = 0;
        bool varied = false;
        // Tracks the largest per-byte difference. varied compares each byte with the same channel
        // of the first texel (i % 4), so for example i = 6, the blue of texel 1, is compared with
        // a[2].
        for (size_t i = 0; i < a.size(); ++i) {
            largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
            varied = varied || a[i] != a[i % 4];
        }
        EXPECT_LE(largest, 1);
        EXPECT_TRUE(varied) << "a picture, not one colour";
    }

    pfx::ProgramSet programs_;
    pfx::GpuRef<gpu::VertexShader> vertex_;
    pfx::GpuRef<gpu::SamplerState> linear_;
    pfx::GpuRef<gpu::RasterizerState> noCull_;
    pfx::GpuRef<gpu::Buffer> frameBuffer_, passBuffer_;
    FloatImage image_;
    Output output_;
};

// Each case edits a fresh copy of the plain constants and names the composite switches those
// constants must select.
TEST_F(FixedPrograms, CompositeDrawsWhatTheGeneralProgramDraws) {
    using namespace pfx::compositeSwitch;
    const struct {
        const char* what;
        void (*set)(pfx::FrameConstants&);
        uint32_t switches;
    } cases[] = {
        {"nothing on", [](pfx::FrameConstants&) {}, 0},
        {"Reinhard, gamma, vignette",
         [](pfx::FrameConstants& f) {
             // The vignette gets values here, yet the expected switches name only the curve and
             // gamma.
             put4(f.tone, 1.5f, 1 / 2.2f, 1, 0);
             put4(f.vignette, 0.6f, 0.5f, 1.2f, 1);
         },
         Reinhard | Gamma},
        {"exponential curve, a gamma of 1", [](pfx::FrameConstants& f) { put4(f.tone, 2, 1, 2, 0); }, Exponential},
        {"lens, dispersion, glare, rays, dither",
         [](pfx::FrameConstants& f) {
             // Dither is expected in this case though no field is set for it here.
             put4(f.lens, 1, 0.3f, 0.5f, 1);
             put4(f.chroma, 1, 5);
             put4(f.chromaSpread, 0.02f, 0.02f, 0.01f, 0.01f);
             put4(f.bloom, 1);
             put4(f.rays, 1, 0.5f);
         },
         Lens | Chroma | Bloom | Rays | Dither},
    };
    // Every case starts from plainFrame again, so one case's edits never reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pfx::FrameConstants frame = plainFrame();
        c.set(frame);
        pfx::PassConstants pass;
        // The same step constant, with 1 in its third lane, is used for every composite case.
        put4(pass.step, 0, 0, 1);
        expectSamePicture(pfx::Pass::Composite, frame, pass, c.switches);
    }
}

// Three streak passes differ only in the extra lane values, which select threshold, softness,
// summing and dispersion switches; step and params are shared.
TEST_F(FixedPrograms, StarStreakPassesDrawWhatTheGeneralProgramDraws) {
    using namespace pfx::streakSwitch;
    const struct {
        const char* what;
        float extra[4];   // threshold, sum weight, dispersion, softness
        uint32_t switches;
    } cases[] = {
        {"first pass: threshold and softness", {0.9f, 0, 0, 0.5f}, Threshold | Soft},
        {"a middle pass", {0, 0, 0, 0}, 0},
        {"last pass: summed and dispersed", {0, 0.5f, 0.5f, 0}, Sum | Dispersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pfx::PassConstants pass;
        put4(pass.step, 0.25f);
        // The first two lanes are 3 and 2 texels as fractions of the 64-texel size, 0.046875 and
        // 0.03125.
        put4(pass.params, 3.0f / kSize, 2.0f / kSize, 0.7f, 6);
        put4(pass.extra, c.extra[0], c.extra[1], c.extra[2], c.extra[3]);
        expectSamePicture(pfx::Pass::StarStreak, plainFrame(), pass, c.switches);
    }
}

// Each set of switches is made once, however often it is asked for.
TEST_F(FixedPrograms, AreMadeOnceEach) {
    // The first request builds the program; the second must return the very same pointer rather
    // than build again.
    gpu::PixelShader* first = programs_.get(pfx::Pass::Composite, pfx::compositeSwitch::Bloom);
    EXPECT_EQ(programs_.get(pfx::Pass::Composite, pfx::compositeSwitch::Bloom), first);
    // A different set of switches for the same pass is a distinct program, which brings the fixed
    // count to two.
    EXPECT_NE(programs_.get(pfx::Pass::Composite, 0), first);
    EXPECT_EQ(programs_.fixedCount(), 2u);
    // Requests for the general program return one object each time and never add to the count of
    // fixed programs.
    EXPECT_EQ(programs_.get(pfx::Pass::Blur, pfx::kGeneral), programs_.get(pfx::Pass::Blur, pfx::kGeneral));
    EXPECT_EQ(programs_.fixedCount(), 2u);
}

}  // namespace
