// GLSL stages as separable programs, and their reflection through program-interface queries.
#include <algorithm>
#include <cstring>

#include "platform/gpu/internal.h"

namespace gpu {
namespace {

// One sampler uniform type: the texture target the bound unit must hold for it, whether it
// compares depth (shadow) and whether it reads integer texels.
struct SamplerKind {
    GLenum type;
    GLenum target;
    bool shadow;
    bool integer;
};
// Uniform types not listed here are not textures to reflect; a default-block uniform of such a
// type is skipped by reflect.
const SamplerKind kSamplerKinds[] = {
    {GL_SAMPLER_2D, GL_TEXTURE_2D, false, false},
    {GL_SAMPLER_2D_SHADOW, GL_TEXTURE_2D, true, false},
    {GL_SAMPLER_2D_ARRAY, GL_TEXTURE_2D_ARRAY, false, false},
    {GL_SAMPLER_2D_ARRAY_SHADOW, GL_TEXTURE_2D_ARRAY, true, false},
    {GL_SAMPLER_CUBE, GL_TEXTURE_CUBE_MAP, false, false},
    {GL_SAMPLER_CUBE_SHADOW, GL_TEXTURE_CUBE_MAP, true, false},
    {GL_SAMPLER_CUBE_MAP_ARRAY, GL_TEXTURE_CUBE_MAP_ARRAY, false, false},
    {GL_SAMPLER_CUBE_MAP_ARRAY_SHADOW, GL_TEXTURE_CUBE_MAP_ARRAY, true, false},
    {GL_SAMPLER_2D_MULTISAMPLE, GL_TEXTURE_2D_MULTISAMPLE, false, false},
    {GL_SAMPLER_2D_MULTISAMPLE_ARRAY, GL_TEXTURE_2D_MULTISAMPLE_ARRAY, false, false},
    {GL_SAMPLER_3D, GL_TEXTURE_3D, false, false},
    {GL_INT_SAMPLER_2D, GL_TEXTURE_2D, false, true},
    {GL_UNSIGNED_INT_SAMPLER_2D, GL_TEXTURE_2D, false, true},
};
// Linear search that returns a pointer into the static table, or nullptr for any type the table
// does not list.
const SamplerKind* samplerKind(GLenum type) {
    for (const auto& k : kSamplerKinds)
        if (k.type == type) return &k;
    return nullptr;
}

// Bytes of one element of a uniform type in a std140 block (matrices: column stride x (columns -
// 1) + the last column).
uint32_t elementSize(GLenum type, GLint matrixStride, bool rowMajor) {
    // Example: a column-major mat3 with matrix stride 16 gives 16 x 2 + 3 x 4 = 44 bytes;
    // row-major swaps the counts, so a row-major mat2x3 gives 16 x (3 - 1) + 2 x 4 = 40.
    auto matrix = [&](int columns, int rows) -> uint32_t {
        if (rowMajor) std::swap(columns, rows);
        return static_cast<uint32_t>(matrixStride * (columns - 1) + rows * 4);
    };
    switch (type) {
        case GL_FLOAT: case GL_INT: case GL_UNSIGNED_INT: case GL_BOOL: return 4;
        case GL_FLOAT_VEC2: case GL_INT_VEC2: case GL_UNSIGNED_INT_VEC2: case GL_BOOL_VEC2: return 8;
        case GL_FLOAT_VEC3: case GL_INT_VEC3: case GL_UNSIGNED_INT_VEC3: case GL_BOOL_VEC3: return 12;
        case GL_FLOAT_VEC4: case GL_INT_VEC4: case GL_UNSIGNED_INT_VEC4: case GL_BOOL_VEC4: return 16;
        case GL_FLOAT_MAT2: return matrix(2, 2);
        case GL_FLOAT_MAT3: return matrix(3, 3);
        case GL_FLOAT_MAT4: return matrix(4, 4);
        case GL_FLOAT_MAT2x3: return matrix(2, 3);
        case GL_FLOAT_MAT2x4: return matrix(2, 4);
        case GL_FLOAT_MAT3x2: return matrix(3, 2);
        case GL_FLOAT_MAT3x4: return matrix(3, 4);
        case GL_FLOAT_MAT4x2: return matrix(4, 2);
        case GL_FLOAT_MAT4x3: return matrix(4, 3);
        // Doubles take 8 bytes; any type not listed, samplers included, falls to 4.
        case GL_DOUBLE: return 8;
        default: return 4;
    }
}

// Two queries: first the name length including its terminator, then the characters into a buffer
// of that size.
std::string resourceName(GLuint program, GLenum iface, GLuint index) {
    GLint length = 0;
    const GLenum prop = GL_NAME_LENGTH;
    glGetProgramResourceiv(program, iface, index, 1, &prop, 1, nullptr, &length);
    // At least one byte, so data() points at a writable terminator even when the query reports
    // length 0.
    std::string name(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramResourceName(program, iface, index, length, nullptr, name.data());
    // Trims at the first NUL, dropping the terminator the query wrote.
    name.resize(std::strlen(name.c_str()));
    return name;
}

// Compiles one stage into a separable program; 0 on failure with the log in `log`.
GLuint compileStage(GLenum stage, const void* source, std::size_t size, std::string& log) {
    // Cleared on entry, so after a failure the log holds only this call's message.
    log.clear();
    if (!source || size == 0) {
        log = "empty shader source";
        return 0;
    }
    // Input starting with the four-byte DXBC tag is refused before it reaches the GLSL compiler,
    // giving a clear message instead of a compile error.
    if (size >= 4 && std::memcmp(source, "DXBC", 4) == 0) {
        log = "Direct3D bytecode is not GLSL source";
        return 0;
    }
    GLuint shader = glCreateShader(stage);
    const GLchar* text = static_cast<const GLchar*>(source);
    // An explicit length is passed, so the source needs no terminating NUL.
    GLint length = static_cast<GLint>(size);
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // Appends the shader's or program's info log; a reported length of 0 or 1 is only the
    // terminator, so nothing is appended.
    auto readLog = [&](bool isProgram, GLuint name) {
        GLint n = 0;
        if (isProgram)
            glGetProgramiv(name, GL_INFO_LOG_LENGTH, &n);
        else
            glGetShaderiv(name, GL_INFO_LOG_LENGTH, &n);
        if (n > 1) {
            std::string s(static_cast<size_t>(n), '\0');
            if (isProgram)
                glGetProgramInfoLog(name, n, nullptr, s.data());
            else
                glGetShaderInfoLog(name, n, nullptr, s.data());
            s.resize(std::strlen(s.c_str()));
            log += s;
        }
    };
    if (!ok) {
        readLog(false, shader);
        glDeleteShader(shader);
        return 0;
    }
    GLuint program = glCreateProgram();
    // Separable, so a program holding this one stage alone can link.
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(program, shader);
    glLinkProgram(program);
    // Once linked the program keeps the stage, so the shader object is detached and deleted at
    // once and only the program name can leave this function.
    glDetachShader(program, shader);
    glDeleteShader(shader);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        readLog(true, program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Reflection of a linked program; vertex-stage texture units are moved to the stage's range.
void reflect(GLuint program, bool pixelStage, ShaderReflection& r, std::vector<TextureUse>& uses) {
    // Blocks are read first and their names and bindings kept by block index, because each uniform
    // below names its block only by that index.
    GLint blocks = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    std::vector<std::string> blockNames(static_cast<size_t>(blocks));
    std::vector<uint32_t> blockSlots(static_cast<size_t>(blocks));
    for (GLint b = 0; b < blocks; ++b) {
        const GLenum props[] = {GL_BUFFER_BINDING, GL_BUFFER_DATA_SIZE};
        GLint values[2] = {};
        glGetProgramResourceiv(program, GL_UNIFORM_BLOCK, b, 2, props, 2, nullptr, values);
        ShaderReflection::ConstantBuffer cb;
        cb.name = resourceName(program, GL_UNIFORM_BLOCK, b);
        cb.size = static_cast<uint32_t>(values[1]);
        cb.slot = static_cast<uint32_t>(values[0]);
        blockNames[b] = cb.name;
        blockSlots[b] = cb.slot;
        r.constantBuffers.push_back(cb);
    }
    GLint uniforms = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM, GL_ACTIVE_RESOURCES, &uniforms);
    for (GLint u = 0; u < uniforms; ++u) {
        const GLenum props[] = {GL_TYPE, GL_ARRAY_SIZE, GL_OFFSET, GL_BLOCK_INDEX, GL_ARRAY_STRIDE,
                                GL_MATRIX_STRIDE, GL_IS_ROW_MAJOR, GL_LOCATION};
        GLint v[8] = {};
        glGetProgramResourceiv(program, GL_UNIFORM, u, 8, props, 8, nullptr, v);
        std::string name = resourceName(program, GL_UNIFORM, u);
        // Array uniforms are listed as "name[0]"; the suffix is cut so "lights[0]" reflects as
        // "lights".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        // A block index of -1 means the default block; only block members become variables.
        if (v[3] >= 0) {
            ShaderReflection::Variable var;
            var.name = name;
            var.buffer = blockNames[static_cast<size_t>(v[3])];
            var.bufferSlot = blockSlots[static_cast<size_t>(v[3])];
            var.offset = static_cast<uint32_t>(v[2]);
            uint32_t element = elementSize(static_cast<GLenum>(v[0]), v[5], v[6] != 0);
            // An array spans from its first element to the end of its last: with stride 16, three
            // vec3 elements give 16 x 2 + 12 = 44 bytes.
            var.size = v[1] > 1 ? static_cast<uint32_t>(v[4]) * static_cast<uint32_t>(v[1] - 1) + element : element;
            r.variables.push_back(var);
            continue;
        }
        const SamplerKind* kind = samplerKind(static_cast<GLenum>(v[0]));
        // Default-block uniforms that are not samplers, and samplers without a location, leave no
        // trace in the reflection.
        if (!kind || v[7] < 0) continue;
        // Each element of a sampler array has its own location (base + e) and its own entry, named
        // with its index such as "tex[1]".
        GLint count = std::max(v[1], 1);
        for (GLint e = 0; e < count; ++e) {
            GLint unit = 0;
            // The unit currently set in the program; it becomes the reflected slot.
            glGetUniformiv(program, v[7] + e, &unit);
            ShaderReflection::Texture t;
            t.name = count > 1 ? name + "[" + std::to_string(e) + "]" : name;
            t.slot = static_cast<uint32_t>(unit);
            t.shadow = kind->shadow;
            r.textures.push_back(t);
            TextureUse use;
            use.slot = t.slot;
            // Vertex-stage units are offset by kVertexUnitBase so the two stages' samplers fall on
            // different units, while slot keeps the value the shader set.
            use.unit = pixelStage ? unit : kVertexUnitBase + unit;
            use.target = kind->target;
            use.shadow = kind->shadow;
            use.integer = kind->integer;
            uses.push_back(use);
            // Writes the offset unit back into the vertex program so it really samples there;
            // pixel programs keep their own units.
            if (!pixelStage) glProgramUniform1i(program, v[7] + e, use.unit);
        }
    }
    GLint inputs = 0;
    glGetProgramInterfaceiv(program, GL_PROGRAM_INPUT, GL_ACTIVE_RESOURCES, &inputs);
    for (GLint i = 0; i < inputs; ++i) {
        const GLenum prop = GL_LOCATION;
        GLint location = -1;
        glGetProgramResourceiv(program, GL_PROGRAM_INPUT, i, 1, &prop, 1, nullptr, &location);
        std::string name = resourceName(program, GL_PROGRAM_INPUT, i);
        // Built-in inputs starting with gl_ are not reported.
        if (name.rfind("gl_", 0) == 0) continue;
        r.inputs.push_back({name, location});
    }
    // Mesa lists resources in reverse declaration order: sort into Direct3D's.
    std::stable_sort(r.constantBuffers.begin(), r.constantBuffers.end(),
                     [](const auto& a, const auto& b) { return a.slot < b.slot; });
    std::stable_sort(r.variables.begin(), r.variables.end(), [](const auto& a, const auto& b) {
        return a.bufferSlot != b.bufferSlot ? a.bufferSlot < b.bufferSlot : a.offset < b.offset;
    });
    // textures and uses were pushed in step; sorting one index permutation and rebuilding both
    // keeps each TextureUse beside its Texture.
    std::vector<size_t> order(r.textures.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return r.textures[a].slot < r.textures[b].slot; });
    std::vector<ShaderReflection::Texture> textures;
    std::vector<TextureUse> sortedUses;
    for (size_t i : order) {
        textures.push_back(r.textures[i]);
        sortedUses.push_back(uses[i]);
    }
    r.textures = std::move(textures);
    uses = std::move(sortedUses);
    // An input whose location query left -1 sorts before all others.
    std::stable_sort(r.inputs.begin(), r.inputs.end(),
                     [](const auto& a, const auto& b) { return a.location < b.location; });
}

// Pixel-stage blocks move to their own binding range, above the vertex stage's.
void movePixelBlocks(GLuint program) {
    GLint blocks = 0;
    glGetProgramInterfaceiv(program, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
    for (GLint b = 0; b < blocks; ++b) {
        const GLenum prop = GL_BUFFER_BINDING;
        GLint slot = 0;
        glGetProgramResourceiv(program, GL_UNIFORM_BLOCK, b, 1, &prop, 1, nullptr, &slot);
        // New binding is kPixelBlockBase plus the block's current binding, e.g. binding 2 becomes
        // kPixelBlockBase + 2; each call adds the base once more, so a program goes through this
        // once.
        glUniformBlockBinding(program, b, kPixelBlockBase + static_cast<GLuint>(slot));
    }
}

PixelProgram linkedPixelProgram(GLuint program) {
    PixelProgram p;
    p.name = program;
    // -1 when the program has no active uniform by that name.
    p.boundSlotsLocation = glGetUniformLocation(program, "boundTextureSlots");
    movePixelBlocks(program);
    return p;
}

// The name of the stage's four-component output at location 0, whose alpha coverage reads;
// empty when it has none.
std::string coverageOutput(GLuint program) {
    GLint outputs = 0;
    glGetProgramInterfaceiv(program, GL_PROGRAM_OUTPUT, GL_ACTIVE_RESOURCES, &outputs);
    for (GLint i = 0; i < outputs; ++i) {
        const GLenum props[] = {GL_LOCATION, GL_TYPE, GL_LOCATION_INDEX};
        GLint v[3] = {-1, 0, -1};
        glGetProgramResourceiv(program, GL_PROGRAM_OUTPUT, i, 3, props, 3, nullptr, v);
        // Only an output at location 0 with index 0 and type vec4 qualifies; the first such output
        // is returned.
        if (v[0] == 0 && v[2] == 0 && v[1] == GL_FLOAT_VEC4) return resourceName(program, GL_PROGRAM_OUTPUT, i);
    }
    return {};
}

// The source with its main renamed and a new main that runs it and then drops the texel when
// `output` has less than half alpha. Empty without a #version line to put the rename after.
std::string withCoverageTest(const std::string& source, const std::string& output) {
    // Takes the first "#version" that starts its line after optional spaces or tabs, skipping any
    // found mid-line.
    size_t version = source.find("#version");
    while (version != std::string::npos) {
        const size_t lineStart = source.find_last_of('\n', version);
        const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        if (source.find_first_not_of(" \t", from) == version) break;
        version = source.find("#version", version + 1);
    }
    if (version == std::string::npos) return {};
    const size_t lineEnd = source.find('\n', version);
    if (lineEnd == std::string::npos) return {};
    // The define placed after the version line renames the shader's own main; the undef frees the
    // name again for the appended main.
    return source.substr(0, lineEnd + 1) + "#define main coverageTestedMain\n" + source.substr(lineEnd + 1) +
           "\n#undef main\nvoid main() {\n    coverageTestedMain();\n    if (" + output +
           ".a < 0.5) discard;\n}\n";
}

}  // namespace

// Built on the first call only: testedMade stays set even when building failed, so later calls
// never retry and the kept source is released either way.
PixelProgram& PixelShaderImpl::coverageTested() {
    if (!testedMade) {
        testedMade = true;
        const std::string output = coverageOutput(plain.name);
        // No vec4 output at location 0 or no version line leaves text empty, and no compile is
        // attempted.
        const std::string text = output.empty() ? std::string() : withCoverageTest(source, output);
        std::string log;
        // The compile log goes to a local string and is dropped.
        const GLuint program = text.empty() ? 0 : compileStage(GL_FRAGMENT_SHADER, text.data(), text.size(), log);
        if (program) tested = linkedPixelProgram(program);
        source.clear();
        source.shrink_to_fit();
    }
    // Falls back to the plain program when no tested variant exists.
    return tested.name ? tested : plain;
}

VertexShaderImpl::~VertexShaderImpl() {
    // Deleting needs the owning core's context current; if that fails the program is left
    // undeleted.
    if (program_ && core_ && core_->makeCurrent()) glDeleteProgram(program_);
}
PixelShaderImpl::~PixelShaderImpl() {
    if (!core_ || !core_->makeCurrent()) return;
    if (program_) glDeleteProgram(program_);
    if (tested.name) glDeleteProgram(tested.name);
}

Result Device::createVertexShader(const void* source, std::size_t size, VertexShader** out) {
    // Cleared first so every failure return leaves *out null.
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreateVertexShader)) return Result::Fail;
    if (!impl_->core->makeCurrent()) return Result::Fail;
    GLuint program = compileStage(GL_VERTEX_SHADER, source, size, impl_->shaderLog);
    // Compile or link failure reports InvalidArg; the log stays in impl_->shaderLog.
    if (!program) return Result::InvalidArg;
    auto* s = new VertexShaderImpl(this);
    s->setProgram(program);
    reflect(program, false, s->refl(), s->textures);
    countCall(test::Call::CreateVertexShader);
    // With no out pointer the shader is still compiled and reflected, then released, so the call
    // reports only whether the source is usable.
    if (!out) {
        s->release();
        return Result::Ok;
    }
    *out = s;
    return Result::Ok;
}

Result Device::createPixelShader(const void* source, std::size_t size, PixelShader** out) {
    if (out) *out = nullptr;
    if (injectFailure(test::Call::CreatePixelShader)) return Result::Fail;
    if (!impl_->core->makeCurrent()) return Result::Fail;
    GLuint program = compileStage(GL_FRAGMENT_SHADER, source, size, impl_->shaderLog);
    if (!program) return Result::InvalidArg;
    auto* s = new PixelShaderImpl(this);
    // reflect runs before linkedPixelProgram moves the blocks, so reflected constant-buffer slots
    // are the shader's own bindings.
    reflect(program, true, s->refl(), s->textures);
    s->setProgram(linkedPixelProgram(program));
    // Kept for coverageTested, which frees it after its first call.
    s->source.assign(static_cast<const char*>(source), size);
    // One sampler-slot entry per reflected texture in sorted order: 1 for shadow textures, 0
    // otherwise.
    for (const auto& t : s->reflection().textures) s->slots().push_back(t.shadow ? 1 : 0);
    countCall(test::Call::CreatePixelShader);
    if (!out) {
        s->release();
        return Result::Ok;
    }
    *out = s;
    return Result::Ok;
}

bool PixelShader::setSamplerSlot(const std::string& textureName, uint32_t samplerSlot) {
    bool found = false;
    for (size_t i = 0; i < reflection_.textures.size(); ++i) {
        // A slot at or beyond kSamplerSlots counts as no match, so nothing changes and the call
        // returns false.
        if (reflection_.textures[i].name == textureName && samplerSlot < kSamplerSlots) {
            samplerSlots_[i] = samplerSlot;
            found = true;
        }
    }
    return found;
}

uint32_t PixelShader::samplerSlot(const std::string& textureName) const {
    for (size_t i = 0; i < reflection_.textures.size(); ++i)
        if (reflection_.textures[i].name == textureName) return samplerSlots_[i];
    // An unknown name reads as slot 0.
    return 0;
}

}  // namespace gpu
