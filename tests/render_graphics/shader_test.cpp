// Shader loading and reflection: blobs and metadata written into a temporary working folder, and
// every shader pair the build packed, checked against the writing rules.
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>

#include "render/device/vrx.h"
#include "render/shader.h"
#include "tests/render_graphics/graphics_fixture.h"
#include "tests/support/temp_folder.h"

namespace gfxtest {
namespace {

namespace fs = std::filesystem;
using gpu::test::Call;

std::string readText(const fs::path& path) {
    // A file that cannot be opened makes the stream insert fail, so the result is an empty string.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& path, const std::string& text) {
    // Parent folders are created first, because the ofstream cannot create missing directories and
    // would write nothing.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Minimal vertex stage with one POSITION input at location 0; world, view and projection are not
// declared here and must come from the shared include that writeShader prepends.
const char* kPlainVertex = R"(
layout(location = 0) in vec3 POSITION;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(POSITION, 1.0) * world * view * projection; }
)";

// A pair in the temporary folder's system/shaders/win/, with the shared include expanded.
void writeShader(const std::string& name, const std::string& vsBody, const std::string& psBody,
                 const std::string& meta = "[METADATA]\n") {
    // The shared include is read from the source tree and pasted after the version line into both
    // stages, so each blob is a complete GLSL text.
    const std::string common = readText(fs::path(SHOWROOM_SOURCE_DIR) / "shaders" / "common.glsl");
    // The path is relative, so the files land under whatever folder is current after start.
    const fs::path folder = "system/shaders/win";
    writeText(folder / (name + "_vs.fxo"), "#version 450 core\n" + common + vsBody);
    writeText(folder / (name + "_ps.fxo"), "#version 450 core\n" + common + psBody);
    // Passing an empty string skips the metadata file, which is how the missing-metadata case is
    // built.
    if (!meta.empty()) writeText(folder / (name + "_meta.ini"), meta);
}

class ShaderTest : public GraphicsTest {
protected:
    // start receives the temporary folder, so shaders are looked up there and not in the packed
    // run directory.
    void SetUp() override { start(temp.path()); }
    void TearDown() override {
        GraphicsTest::TearDown();
    }
    testing_support::TempFolder temp;
};

TEST_F(ShaderTest, MissingBlobEndsTheProgram) {
    // graphics->getShader ends the process with code 1 for a missing blob, whereas
    // shaders.getShader only logs the error and returns null.
    EXPECT_EXIT(graphics->getShader(L"Nowhere"), ::testing::ExitedWithCode(1),
                "");
    beginCapture();
    EXPECT_EQ(graphics->shaders.getShader(L"Nowhere"), nullptr);
    EXPECT_NE(endCapture().find("ERROR: Shader Nowhere NOT FOUND, RETURNING NULL"), std::string::npos);
}

TEST_F(ShaderTest, MissingMetadataLoadsAsLayoutZero) {
    writeShader("NoMeta", kPlainVertex, "layout(location = 0) out vec4 c; void main() { c = vec4(1); }\n", "");
    beginCapture();
    Shader* s = graphics->getShader(L"NoMeta");
    const std::string out = endCapture();
    EXPECT_NE(out.find("ERROR: Cannot find shader meta system/shaders/win/NoMeta_meta.ini"), std::string::npos);
    // Without metadata the shader still loads with layout 0 and alpha test off.
    EXPECT_EQ(s->layout, 0);
    EXPECT_FALSE(s->alphaTest);
    EXPECT_EQ(s->name, L"NoMeta");
    EXPECT_EQ(graphics->getShader(L"NoMeta"), s);   // loaded once
}

TEST_F(ShaderTest, EngineRegistersNeverBecomeMaterialTextures) {
    writeShader("Tex", kPlainVertex, R"(
layout(binding = 0) uniform sampler2D txDiffuse;
layout(binding = 6) uniform sampler2D txShadow0;
layout(binding = 10) uniform sampler2D txCube;
layout(binding = 19) uniform sampler2D txEngine;
layout(binding = 20) uniform sampler2D txDetail;
layout(location = 0) out vec4 c;
void main() { c = texture(txDiffuse, vec2(0)) + texture(txShadow0, vec2(0)) + texture(txCube, vec2(0))
              + texture(txEngine, vec2(0)) + texture(txDetail, vec2(0)); }
)");
    Shader* s = graphics->getShader(L"Tex");
    // Of the five samplers only bindings 0 and 20 become material resources, in that order;
    // bindings 6, 10 and 19 are dropped as engine registers.
    ASSERT_EQ(s->resources.size(), 2u);
    EXPECT_EQ(s->resources[0]->name, L"txDiffuse");
    EXPECT_EQ(s->resources[1]->name, L"txDetail");
    EXPECT_EQ(s->resources[1]->slot, 20);
}

TEST_F(ShaderTest, VariablesOfOwnBuffersWithTypesByteSizes) {
    writeShader("Skin", R"(
layout(std140, binding = 4) uniform cbSkin { vec4 bones[3]; vec4 tint; vec3 other[3]; };
layout(location = 0) in vec3 POSITION;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(POSITION, 1.0) * world * view * projection + bones[2] + tint + vec4(other[2], 0)
              + lightDirection; }
)",
                "layout(location = 0) out vec4 c; void main() { c = sunColor; }\n", "[METADATA]\nSKINNED=1\n");
    beginCapture();
    Shader* s = graphics->getShader(L"Skin");
    const std::string out = endCapture();
    ASSERT_EQ(s->buffers.size(), 1u);   // the shared buffers are not copied
    EXPECT_EQ(s->buffers[0]->slot, 4);
    ShaderVariable* bones = s->findVariable(L"bones");
    ASSERT_NE(bones, nullptr);
    // bones is vec4[3] under std140, so it takes 3 × 16 = 48 bytes and tint starts right after it
    // at offset 48.
    EXPECT_EQ(bones->size, 48);
    EXPECT_EQ(bones->type, 5);
    EXPECT_EQ(s->findVariable(L"tint")->type, 3);
    EXPECT_EQ(s->findVariable(L"tint")->offset, 48);
    // lightDirection is used, but it lives in a shared buffer and so is not a variable of this
    // shader.
    EXPECT_EQ(s->findVariable(L"lightDirection"), nullptr);
    EXPECT_EQ(s->findVariable(L"other")->type, 5);
    // Only "other" reports: bone palettes are arrays on purpose.
    size_t count = 0;
    // Each search restarts one past the previous hit, so every occurrence of the message is
    // counted.
    for (size_t at = out.find("ERROR: Variable type cannot be found"); at != std::string::npos;
         at = out.find("ERROR: Variable type cannot be found", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    // SKINNED=1 in the metadata selects layout 1.
    EXPECT_EQ(s->layout, 1);
}

TEST_F(ShaderTest, PixelBufferOnATakenSlotIsNotAddedAndItsVariablesAreSkipped) {
    // Both stages declare a buffer at slot 4; the 16-byte vertex one is kept, and pixel variables
    // that would run past its end are skipped with an error.
    writeShader("Clash", R"(
layout(std140, binding = 4) uniform cbVertex { vec4 offsetA; };
layout(location = 0) in vec3 POSITION;
out gl_PerVertex { vec4 gl_Position; };
void main() { gl_Position = vec4(POSITION, 1.0) + offsetA; }
)",
                R"(
layout(std140, binding = 4) uniform cbPixel { vec4 first; vec4 second; vec4 third; };
layout(location = 0) out vec4 c;
void main() { c = first + second + third; }
)");
    beginCapture();
    Shader* s = graphics->getShader(L"Clash");
    const std::string out = endCapture();
    ASSERT_EQ(s->buffers.size(), 1u);
    EXPECT_EQ(s->buffers[0]->size, 16);
    EXPECT_NE(s->findVariable(L"offsetA"), nullptr);
    EXPECT_EQ(s->findVariable(L"third"), nullptr);   // would write past the 16-byte buffer
    EXPECT_NE(out.find("ERROR:"), std::string::npos);
    // Every kept variable ends inside its buffer, for example offsetA at offset 0 with 16 bytes in
    // the 16-byte buffer.
    for (ShaderVariable* v : s->variables) EXPECT_LE(v->offset + v->size, v->buffer->size);
}

TEST_F(ShaderTest, TwoLayoutOneShadersCreateOneInputLayout) {
    const std::string ps = "layout(location = 0) out vec4 c; void main() { c = vec4(1); }\n";
    writeShader("SkinA", kPlainVertex, ps, "[METADATA]\nSKINNED=1\n");
    writeShader("SkinB", kPlainVertex, ps, "[METADATA]\nSKINNED=1\nPARTICLE=0\n");
    gpu::test::resetCounters();
    Shader* a = graphics->getShader(L"SkinA");
    Shader* b = graphics->getShader(L"SkinB");
    // Two layout-1 shaders share a single input layout object, created only once, and ids follow
    // load order.
    EXPECT_EQ(gpu::test::calls(Call::CreateInputLayout), 1u);
    EXPECT_EQ(a->device->inputLayout, b->device->inputLayout);
    EXPECT_EQ(b->id, a->id + 1);
}

TEST_F(ShaderTest, FailedPixelShaderPrintsTheWholePath) {
    writeShader("Broken", kPlainVertex, "this is not glsl\n");
    beginCapture();
    Shader* s = graphics->getShader(L"Broken");
    const std::string out = endCapture();
    // The error names the path without its stage suffix; the vertex stage still loads even though
    // the pixel stage fails.
    EXPECT_NE(out.find("ERROR: CreatePixelShader failed (system/shaders/win/Broken)"), std::string::npos);
    EXPECT_EQ(s->device->pixelShader, nullptr);
    EXPECT_NE(s->device->vertexShader, nullptr);
}

// Every pair the build packed compiles, reflects and follows the writing rules.
TEST_F(GraphicsTest, EveryPackedShaderFollowsTheWritingRules) {
    start();
    const fs::path folder = fs::path(SHOWROOM_RUN_DIR) / "system/shaders/win";
    const struct {
        const char* name;
        int size;
        int slot;
    } shared[] = {{"cbCamera", 224, 0}, {"cbPerObject", 64, 1}, {"cbLighting", 160, 2}, {"cbShadowMaps", 208, 3}};
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        // Only files ending in _vs.fxo start a pair, and names shorter than the 7-character suffix
        // are skipped so that substr stays in range.
        if (file.size() < 7 || file.substr(file.size() - 7) != "_vs.fxo") continue;
        const std::string name = file.substr(0, file.size() - 7);
        SCOPED_TRACE(name);
        EXPECT_TRUE(fs::exists(folder / (name + "_ps.fxo")));
        EXPECT_TRUE(fs::exists(folder / (name + "_meta.ini")));
        beginCapture();
        // shaders.getShader is used here so that a missing blob returns null instead of ending the
        // process.
        Shader* s = graphics->shaders.getShader(std::wstring(name.begin(), name.end()));
        const std::string out = endCapture();
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->device->vertexShader, nullptr) << out;
        EXPECT_NE(s->device->pixelShader, nullptr) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        for (const auto& cb : s->device->constantBuffers) {
            bool isShared = false;
            for (const auto& sh : shared)
                if (cb.name == std::wstring(sh.name, sh.name + std::strlen(sh.name))) {
                    isShared = true;
                    EXPECT_EQ(cb.size, sh.size);
                    EXPECT_EQ(cb.slot, sh.slot);
                }
            if (!isShared) {
                EXPECT_GE(cb.slot, 4) << "own buffers start at slot 4";
            }
        }
        // Fixed byte offsets for variables of the shared buffers; variables with any other name
        // are not checked.
        const std::map<std::wstring, int> offsets = {{L"lightingValueA", 0x5C}, {L"lightingVector", 0x70},
                                                     {L"lightingValueD", 0x94}, {L"cameraNear", 208},
                                                     {L"cameraFov", 216},       {L"invShadowMapSize", 204}};
        for (const auto& v : s->device->variables) {
            auto expected = offsets.find(v.name);
            if (expected != offsets.end()) {
                EXPECT_EQ(v.offset, expected->second);
            }
        }
        // Each vertex input must be named after a semantic in this table and sit at its location;
        // an unknown name stops the test there.
        const std::map<std::string, int> locations = {{"POSITION", 0},  {"NORMAL", 1},    {"TEXCOORD0", 2},
                                                      {"TANGENT", 3},   {"TEXCOORD1", 4}, {"TEXCOORD2", 5},
                                                      {"COLOR0", 6}};
        if (s->device->vertexShader) {
            for (const auto& input : s->device->vertexShader->reflection().inputs) {
                auto expected = locations.find(input.name);
                ASSERT_NE(expected, locations.end()) << "vertex input named after its semantic: " << input.name;
                EXPECT_EQ(input.location, expected->second) << input.name;
            }
        }
        ++checked;
    }
    // At least two pairs must be found, so an empty or missing folder of shaders cannot pass.
    EXPECT_GE(checked, 2);
    Shader* gl = graphics->getShader(L"GL");
    // The GL shaders are expected to load with layout 0.
    EXPECT_EQ(gl->layout, 0);
    EXPECT_EQ(graphics->getShader(L"GLTextured")->layout, 0);
}

}  // namespace
}  // namespace gfxtest
