#include "render/scene/material.h"

#include <gtest/gtest.h>

#include <cstring>

#include "render/scene/material_list.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "tests/render_scene/scene_fixture.h"

namespace {

using scenetest::captured;

// Where the material's buffer holds the variable's first float; null when it has none.
uint8_t* bufferBytes(const Material& m, const std::wstring& name) {
    for (const auto& v : m.shaderVariables)
        if (v->name == name) return v->buffer->bytes + v->offset;
    return nullptr;
}

float bufferFloat(const Material& m, const std::wstring& name) {
    float f = -1;
    if (const uint8_t* bytes = bufferBytes(m, name)) std::memcpy(&f, bytes, 4);
    return f;
}

class MaterialTest : public scenetest::SceneTest {};

TEST_F(MaterialTest, ValuesAndTexturesSurviveShaderChanges) {
    Material a(L"a", graphics);
    Material b(L"b", graphics);
    EXPECT_EQ(b.id, a.id + 1);
    a.setShader(L"tzPerPixel");
    a.setVar(L"tzSpecularEXP", 4.0f);
    a.setVar(L"tzEmissive", vec3f(1, 2, 3));
    a.setVar(L"tzSpecular", vec3f(9, 9, 9));  // float3 store on a float: stored, never written
    EXPECT_EQ(bufferFloat(a, L"tzSpecularEXP"), 4);
    EXPECT_EQ(bufferFloat(a, L"tzSpecular"), 0);
    TextureRef texture(reinterpret_cast<vrxTexture*>(0x1), L"t");
    a.setTexture(L"txDiffuse", texture);
    const std::string missing = captured([&] {
        a.setTexture(L"txNone", texture);
        EXPECT_EQ(a.getVar(L"tzNone"), nullptr);
    });
    EXPECT_NE(missing.find("ERROR: Material::setTexture CANT FIND Resource txNone for shader tzPerPixel\n"), std::string::npos);
    EXPECT_NE(missing.find("ERROR: Material::getVar CANT FIND VAR tzNone for shader tzPerPixel\n"), std::string::npos);

    // The current shader: nothing is rebuilt. A rebuild writes the buffers again from the values,
    // so a buffer value changed behind the material's back shows whether one happened.
    MaterialVar* specular = a.getVar(L"tzSpecularEXP");
    ASSERT_NE(specular, nullptr);
    ASSERT_NE(bufferBytes(a, L"tzSpecularEXP"), nullptr);
    const float poked = 7, kept = 4;
    std::memcpy(bufferBytes(a, L"tzSpecularEXP"), &poked, 4);
    a.setShader(L"tzPerPixel");
    EXPECT_EQ(a.getVar(L"tzSpecularEXP"), specular);
    EXPECT_EQ(bufferFloat(a, L"tzSpecularEXP"), 7);
    EXPECT_EQ(specular->valueFloat, 4);
    std::memcpy(bufferBytes(a, L"tzSpecularEXP"), &kept, 4);

    Material copy(a);
    EXPECT_EQ(copy.id, b.id + 1);
    EXPECT_EQ(bufferFloat(copy, L"tzSpecularEXP"), 4);
    EXPECT_NE(copy.buffers[0].get(), a.buffers[0].get());

    a.setShader(L"tzPerPixelSKIN");  // shares every name
    EXPECT_EQ(bufferFloat(a, L"tzSpecularEXP"), 4);
    EXPECT_EQ(a.getVar(L"tzEmissive")->valueFloat3, vec3f(1, 2, 3));
    a.setShader(L"tzShadowGenAT");  // alpha-tested, same texture name, same material block
    EXPECT_EQ(a.blendMode, 2);
    EXPECT_EQ(bufferFloat(a, L"tzSpecularEXP"), 4);
    ASSERT_EQ(a.textureSlots.size(), 1u);
    EXPECT_EQ(a.textureSlots[0].texture.texture, texture.texture);
    a.setShader(L"tzShadowGen");  // depth only: no variables
    EXPECT_TRUE(a.variables.empty());
    a.setShader(L"tzPerPixel");  // a variable new to the shader starts at zero
    EXPECT_EQ(bufferFloat(a, L"tzSpecularEXP"), 0);
    a.textureSlots.clear();  // the fake texture must never be bound
    copy.textureSlots.clear();
}

TEST_F(MaterialTest, ListSharesMaterialsAndTexturesByName) {
    auto m1 = std::make_shared<Material>(L"m1", graphics);
    auto m2 = std::make_shared<Material>(L"m2", graphics);
    m1->setShader(L"tzPerPixel");
    m2->setShader(L"tzPerPixel");
    m1->textureSlots[0].texture = {nullptr, L"same"};
    m2->textureSlots[0].texture = {nullptr, L"same"};
    Node root(L"root");
    for (auto& m : {m1, m1, m2}) {
        auto* mesh = new Mesh(L"mesh");
        mesh->material = m;
        root.addChild(mesh);
    }
    MaterialList list(&root);
    EXPECT_EQ(list.materials.size(), 2u);
    EXPECT_EQ(list.textures.size(), 1u);
    const TextureRef none = list.findTexture(L"other");
    EXPECT_EQ(none.texture, nullptr);
    EXPECT_TRUE(none.name.empty());
}

}  // namespace
