// The immediate context: Direct3D-like slot state, applied to GL at draw time.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/gpu/internal.h"

namespace gpu {

// Declared here and used below: initContextState builds the default sampler through the first,
// updateSubresource hands a whole mip and slice to the second, and readSubresource fetches a
// subresource's bytes and row pitch through the third.
Result createSamplerInternal(Device* device, const SamplerDesc& d, SamplerState** out);
void uploadSubresource(TextureImpl* t, uint32_t mip, uint32_t slice, const void* data, uint32_t rowPitch);
void readSubresourceGL(TextureImpl* t, uint32_t mip, uint32_t slice, std::vector<uint8_t>& bytes, uint32_t& rowPitch);

namespace {

// Maps a Blend factor to its GL enum. BlendFactor and InvBlendFactor become the constant colour
// that applyFixed sets with glBlendColor. A value outside the listed cases falls through to
// GL_ONE.
GLenum glBlend(Blend b) {
    switch (b) {
        case Blend::Zero: return GL_ZERO;
        case Blend::One: return GL_ONE;
        case Blend::SrcColor: return GL_SRC_COLOR;
        case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha: return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha: return GL_DST_ALPHA;
        case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor: return GL_DST_COLOR;
        case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
        case Blend::BlendFactor: return GL_CONSTANT_COLOR;
        case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    }
    return GL_ONE;
}
// Maps a BlendOp to its GL equation; a value outside the listed cases falls back to GL_FUNC_ADD.
GLenum glBlendOp(BlendOp o) {
    switch (o) {
        case BlendOp::Add: return GL_FUNC_ADD;
        case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min: return GL_MIN;
        case BlendOp::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}
// Indexes the table by the enum's integer value: 4 gives GL_LEQUAL and 8 gives GL_ALWAYS. Indices
// 0 and 1 both give GL_NEVER, and any value of 9 or more gives GL_ALWAYS instead of reading past
// the table.
GLenum glCompareFunc(ComparisonFunc f) {
    static const GLenum table[] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    uint32_t i = static_cast<uint32_t>(f);
    return i < 9 ? table[i] : GL_ALWAYS;
}

// Value-initialised descriptions, used by the apply functions whenever no state object of that
// kind is bound.
const RasterizerDesc kDefaultRasterizer{};
const DepthStencilDesc kDefaultDepth{};
const BlendDesc kDefaultBlend{};

// Device textures are TextureImpl objects, so the downcast reaches the GL name, target and format
// info.
TextureImpl* texImpl(Texture2D* t) { return static_cast<TextureImpl*>(t); }

// Attaches one subresource of a texture (a slice of an array or cube, or the whole 2-D level).
void attach(GLuint fbo, GLenum attachment, TextureImpl* t, uint32_t mip, uint32_t slice, bool layered) {
    // A null texture detaches whatever the attachment point held. Blits and clears use this to
    // leave the read and copy framebuffers empty after use.
    if (!t) {
        glNamedFramebufferTexture(fbo, attachment, 0, 0);
        return;
    }
    GLenum target = t->glTarget();
    // Layered views and plain 2-D textures, multisampled or not, attach the whole level. Arrays,
    // cubes and 3-D textures attach only the layer given by `slice`; for a cube, that layer is the
    // face.
    if (layered || target == GL_TEXTURE_2D || target == GL_TEXTURE_2D_MULTISAMPLE)
        glNamedFramebufferTexture(fbo, attachment, t->glName(), static_cast<GLint>(mip));
    else
        glNamedFramebufferTextureLayer(fbo, attachment, t->glName(), static_cast<GLint>(mip), static_cast<GLint>(slice));
}

// Formats with stencil must go on the combined point so that clears and blits reach the stencil
// bits too.
GLenum depthAttachment(const TextureImpl* t) {
    return hasStencil(t->internal) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
}

// Drops every colour or depth target view of `texture`. Setting targetsDirty makes the next
// applyTargets rebuild the draw framebuffer without it.
void unbindTargetsOf(ContextState& s, Texture2D* texture) {
    for (auto& t : s.targets)
        if (t && t->texture() == texture) {
            t.reset(nullptr);
            s.targetsDirty = true;
        }
    if (s.depth && s.depth->texture() == texture) {
        s.depth.reset(nullptr);
        s.targetsDirty = true;
    }
}

// True when any colour slot or the depth slot holds a view of `texture`.
bool boundAsTarget(const ContextState& s, const Texture2D* texture) {
    for (const auto& t : s.targets)
        if (t && t->texture() == texture) return true;
    return s.depth && s.depth->texture() == texture;
}

// Width and height of the mip level a target view writes.
template <class View>
std::pair<uint32_t, uint32_t> viewExtent(const View* v) {
    // Uses the mip level the view writes: a 256×128 texture viewed at mipSlice 1 gives {128, 64}.
    const Texture2DDesc& d = v->texture()->desc();
    return {mipExtent(d.width, v->desc().mipSlice), mipExtent(d.height, v->desc().mipSlice)};
}

// Rebuilds the draw framebuffer only after the target bindings have changed, caching three facts
// about it: whether every attachment has the same size, whether none is multisampled, and whether
// GL calls it complete. It returns the cached completeness, and prepareDraw skips the draw when it
// is false.
bool applyTargets(ContextState& s) {
    if (s.targetsDirty) {
        GLenum buffers[kRenderTargetSlots];
        bool any = false;
        std::pair<uint32_t, uint32_t> extent{0, 0};
        uint32_t samples = 0;
        s.targetsSameSize = true;
        // The first attachment seeds the extent and later ones are compared with it. A 256×256
        // colour target next to a 128×128 depth view clears targetsSameSize. `samples` keeps the
        // highest sample count of any attachment.
        auto noteExtent = [&](std::pair<uint32_t, uint32_t> e, const Texture2D* texture) {
            if (any && e != extent) s.targetsSameSize = false;
            extent = e;
            any = true;
            samples = std::max(samples, texture->desc().sampleDesc.count);
        };
        // Every slot is rewritten, and empty ones are detached and given GL_NONE, so an attachment
        // from an earlier binding never lingers in the framebuffer.
        for (uint32_t i = 0; i < kRenderTargetSlots; ++i) {
            auto* v = static_cast<RenderTargetViewImpl*>(s.targets[i].get());
            if (v) {
                attach(s.drawFbo, GL_COLOR_ATTACHMENT0 + i, texImpl(v->texture()), v->desc().mipSlice,
                       v->desc().firstArraySlice, v->layered);
                buffers[i] = GL_COLOR_ATTACHMENT0 + i;
                noteExtent(viewExtent(v), v->texture());
            } else {
                glNamedFramebufferTexture(s.drawFbo, GL_COLOR_ATTACHMENT0 + i, 0, 0);
                buffers[i] = GL_NONE;
            }
        }
        // Draw buffer i reads from colour attachment i, so shader output i lands in target slot i,
        // as in Direct3D.
        glNamedFramebufferDrawBuffers(s.drawFbo, kRenderTargetSlots, buffers);
        // Detaching the combined point empties both the depth and the stencil points. This removes
        // an earlier depth view whichever point it was attached to.
        glNamedFramebufferTexture(s.drawFbo, GL_DEPTH_STENCIL_ATTACHMENT, 0, 0);
        if (auto* d = static_cast<DepthStencilViewImpl*>(s.depth.get())) {
            attach(s.drawFbo, depthAttachment(texImpl(d->texture())), texImpl(d->texture()), d->desc().mipSlice,
                   d->desc().firstArraySlice, d->layered);
            noteExtent(viewExtent(d), d->texture());
        }
        // With no attachments `samples` stays 0, which also counts as single-sample.
        s.singleSample = samples <= 1;
        // No attachment at all also counts as incomplete, so a draw with no targets does nothing.
        s.targetsComplete =
            any && glCheckNamedFramebufferStatus(s.drawFbo, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        s.targetsDirty = false;
    }
    // Binding happens on every call, not only after a rebuild, so draws and clears always reach
    // drawFbo whatever framebuffer was bound last.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFbo);
    return s.targetsComplete;
}

// Translates the bound rasterizer description, or the default one, into GL state. applyFixed calls
// it only when a different rasterizer object is bound.
void applyRasterizer(ContextState& s) {
    const RasterizerDesc& r = s.rasterizer ? s.rasterizer->desc() : kDefaultRasterizer;
    glPolygonMode(GL_FRONT_AND_BACK, r.fillMode == FillMode::Wireframe ? GL_LINE : GL_FILL);
    if (r.cullMode == CullMode::None) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(r.cullMode == CullMode::Front ? GL_FRONT : GL_BACK);
    }
    glFrontFace(r.frontCounterClockwise ? GL_CCW : GL_CW);
    // Direct3D depth clipping switched off corresponds to GL depth clamping switched on, hence the
    // inversion.
    if (r.depthClipEnable)
        glDisable(GL_DEPTH_CLAMP);
    else
        glEnable(GL_DEPTH_CLAMP);
    if (r.scissorEnable)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    // Both the fill and the line offsets are enabled, so wireframe mode gets the bias too. GL
    // takes the slope factor first and the constant units second.
    if (r.depthBias != 0 || r.slopeScaledDepthBias != 0) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        // libepoxy reports GL 4.6 as 46. Without the clamp entry point the bias is applied
        // unclamped and depthBiasClamp is ignored.
        if (epoxy_has_gl_extension("GL_ARB_polygon_offset_clamp") || epoxy_gl_version() >= 46)
            glPolygonOffsetClamp(r.slopeScaledDepthBias, static_cast<float>(r.depthBias), r.depthBiasClamp);
        else
            glPolygonOffset(r.slopeScaledDepthBias, static_cast<float>(r.depthBias));
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    if (r.antialiasedLineEnable)
        glEnable(GL_LINE_SMOOTH);
    else
        glDisable(GL_LINE_SMOOTH);
}

// Besides setting GL blend state, this records alphaToCoverage in the context state.
// applyShaderResources reads that flag to choose the pixel program variant, and it runs after
// applyFixed within prepareDraw, so it sees the current value.
void applyBlend(ContextState& s) {
    const BlendDesc& b = s.blend ? s.blend->desc() : kDefaultBlend;
    s.alphaToCoverage = b.alphaToCoverageEnable;
    if (b.alphaToCoverageEnable)
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    else
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    for (GLuint i = 0; i < kRenderTargetSlots; ++i) {
        // When independent blending is off, target 0's settings apply to every slot.
        const RenderTargetBlendDesc& rt = b.independentBlendEnable ? b.renderTarget[i] : b.renderTarget[0];
        if (rt.blendEnable) {
            glEnablei(GL_BLEND, i);
            glBlendFuncSeparatei(i, glBlend(rt.srcBlend), glBlend(rt.destBlend), glBlend(rt.srcBlendAlpha),
                                 glBlend(rt.destBlendAlpha));
            glBlendEquationSeparatei(i, glBlendOp(rt.blendOp), glBlendOp(rt.blendOpAlpha));
        } else {
            glDisablei(GL_BLEND, i);
        }
        // The write mask is applied whether or not blending is on: a mask of Red|Alpha writes only
        // those two channels.
        uint8_t m = rt.renderTargetWriteMask;
        glColorMaski(i, (m & colorWrite::Red) != 0, (m & colorWrite::Green) != 0, (m & colorWrite::Blue) != 0,
                     (m & colorWrite::Alpha) != 0);
    }
}

// Depth testing follows the bound description or the defaults. When the test is off, writes are
// masked as well.
void applyDepth(ContextState& s) {
    const DepthStencilDesc& d = s.depthState ? s.depthState->desc() : kDefaultDepth;
    if (d.depthEnable) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCompareFunc(d.depthFunc));
        glDepthMask(d.depthWriteMask == DepthWriteMask::All ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }
    glDisable(GL_STENCIL_TEST);
}

// Cached state objects are compared by identity: re-binding the same object costs no GL calls,
// while a different object with an equal description is applied again. Clears reset the cached
// pointers and set fixedDirty to force everything to be re-applied.
void applyFixed(ContextState& s) {
    if (s.appliedRaster != s.rasterizer.get()) {
        applyRasterizer(s);
        s.appliedRaster = s.rasterizer.get();
    }
    if (s.appliedBlend != s.blend.get()) {
        applyBlend(s);
        s.appliedBlend = s.blend.get();
    }
    // A bytewise comparison of the four floats decides whether the constant blend colour is pushed
    // again.
    if (std::memcmp(s.appliedFactor, s.blendFactor, sizeof(s.blendFactor)) != 0) {
        glBlendColor(s.blendFactor[0], s.blendFactor[1], s.blendFactor[2], s.blendFactor[3]);
        std::memcpy(s.appliedFactor, s.blendFactor, sizeof(s.blendFactor));
    }
    if (s.fixedDirty || s.appliedMask != s.sampleMask) {
        // An all-ones mask enables every sample, which GL gets by disabling the sample mask
        // altogether.
        if (s.sampleMask == 0xffffffffu) {
            glDisable(GL_SAMPLE_MASK);
        } else {
            glEnable(GL_SAMPLE_MASK);
            glSampleMaski(0, s.sampleMask);
        }
        s.appliedMask = s.sampleMask;
    }
    if (s.appliedDepth != s.depthState.get()) {
        applyDepth(s);
        s.appliedDepth = s.depthState.get();
    }
    // The viewport and depth range are set on every draw, without caching.
    glViewportIndexedf(0, s.viewport.x, s.viewport.y, s.viewport.width, s.viewport.height);
    glDepthRangeIndexed(0, s.viewport.minDepth, s.viewport.maxDepth);
    s.fixedDirty = false;
}

// Lazily creates, once per context, the buffer that empty constant-buffer slots read.
GLuint zeroUniformBuffer(ContextState& s) {
    // Slot 15 of the dummy table holds the zero-filled uniform buffer for empty slots.
    if (!s.dummies[15]) {
        // 65536 zero bytes go into storage created with flags 0, which GL makes immutable, so its
        // contents stay zero.
        std::vector<uint8_t> zeros(65536, 0);
        glCreateBuffers(1, &s.dummies[15]);
        glNamedBufferStorage(s.dummies[15], static_cast<GLsizeiptr>(zeros.size()), zeros.data(), 0);
    }
    return s.dummies[15];
}

// Binds the shader stages, constant buffers, textures and samplers for a draw. It relies on
// applyTargets and applyFixed having already set singleSample and alphaToCoverage, which choose
// the pixel program variant.
void applyShaderResources(ContextState& s) {
    auto* vs = static_cast<VertexShaderImpl*>(s.vs.get());
    auto* ps = static_cast<PixelShaderImpl*>(s.ps.get());
    // GL applies alpha-to-coverage only with multisampling, Direct3D on one sample too.
    PixelProgram* psStage = ps ? &ps->program(s.alphaToCoverage && s.singleSample) : nullptr;
    // An absent stage gets program 0, which detaches that stage from the pipeline.
    GLuint vsProgram = vs ? vs->glProgram() : 0, psProgram = psStage ? psStage->name : 0;
    // glUseProgramStages is called only when the stage's program name changes, with the last name
    // kept in the state.
    if (s.appliedVs != vsProgram) {
        glUseProgramStages(s.pipeline, GL_VERTEX_SHADER_BIT, vsProgram);
        s.appliedVs = vsProgram;
    }
    if (s.appliedPs != psProgram) {
        glUseProgramStages(s.pipeline, GL_FRAGMENT_SHADER_BIT, psProgram);
        s.appliedPs = psProgram;
    }
    glBindProgramPipeline(s.pipeline);
    // Constant buffers the stages declare; an empty slot reads zeros.
    auto bindBlocks = [&](const Shader* shader, Ref<Buffer>* slots, GLuint base) {
        // Only the blocks the shader's reflection lists are bound. Slots past kConstantBufferSlots
        // are skipped rather than indexed.
        if (!shader) return;
        for (const auto& cb : shader->reflection().constantBuffers) {
            if (cb.slot >= kConstantBufferSlots) continue;
            Buffer* b = slots[cb.slot].get();
            GLuint name = b ? b->glName() : zeroUniformBuffer(s);
            // Pixel blocks are offset by kPixelBlockBase so the two stages never share a binding
            // point: a pixel block in slot 2 binds at kPixelBlockBase + 2.
            glBindBufferBase(GL_UNIFORM_BUFFER, base + cb.slot, name);
        }
    };
    bindBlocks(vs, s.vsBuffers, 0);
    bindBlocks(ps, s.psBuffers, kPixelBlockBase);
    // Textures and samplers; an empty or mismatched slot samples a transparent dummy. Returns the
    // slots that hold a view.
    auto bindTextures = [&](const std::vector<TextureUse>& uses, Ref<ShaderResourceView>* views,
                            Ref<SamplerState>* samplers, const std::vector<uint32_t>* samplerSlots) {
        // One bit per shader-resource slot that holds a matching view: views in slots 0 and 3 give
        // 0b1001, which is 9.
        uint32_t bound = 0;
        for (size_t i = 0; i < uses.size(); ++i) {
            const TextureUse& u = uses[i];
            ShaderResourceView* v = u.slot < kShaderResourceSlots ? views[u.slot].get() : nullptr;
            // A view counts only when its GL target is the one the shader samples. A cube view
            // bound where the shader expects a 2-D texture gets the dummy instead.
            const bool held = v && v->glTarget() == u.target;
            if (held) bound |= 1u << u.slot;
            GLuint texture = held ? v->glName() : dummyTexture(s, u.target, u.shadow, u.integer);
            glBindTextureUnit(static_cast<GLuint>(u.unit), texture);
            // Multisample and integer textures are left with sampler 0, so no sampler object
            // applies to them.
            bool multisample = u.target == GL_TEXTURE_2D_MULTISAMPLE || u.target == GL_TEXTURE_2D_MULTISAMPLE_ARRAY;
            GLuint sampler = 0;
            if (!multisample && !u.integer) {
                // The pixel stage maps each texture use to its own sampler slot through
                // ps->slots(); the vertex stage takes the texture slot as the sampler slot.
                uint32_t slot = samplerSlots ? (*samplerSlots)[i] : u.slot;
                SamplerState* st = slot < kSamplerSlots ? samplers[slot].get() : nullptr;
                // An empty or out-of-range sampler slot uses the context's default sampler.
                sampler = st ? st->glName() : s.defaultSampler->glName();
            }
            glBindSampler(static_cast<GLuint>(u.unit), sampler);
        }
        return bound;
    };
    if (vs) bindTextures(vs->textures, s.vsViews, s.vsSamplers, nullptr);
    if (ps) {
        const uint32_t bound = bindTextures(ps->textures, s.psViews, s.psSamplers, &ps->slots());
        // The bound-slot mask is stored per program variant and pushed only when the program has
        // the uniform and the value has changed.
        if (psStage->boundSlotsLocation >= 0 && bound != psStage->appliedBoundSlots) {
            glProgramUniform1ui(psProgram, psStage->boundSlotsLocation, bound);
            psStage->appliedBoundSlots = bound;
        }
    }
}

// Binds the layout's VAO, or the empty one, and points its vertex slots at the bound buffers. Only
// slots whose bit is set in the layout's slotMask are touched. The element buffer is VAO state, so
// it is attached on every call.
void applyVertexInput(ContextState& s) {
    auto* layout = static_cast<InputLayoutImpl*>(s.layout.get());
    GLuint vao = layout ? layout->vao : s.emptyVao;
    glBindVertexArray(vao);
    if (layout) {
        for (uint32_t slot = 0; slot < kVertexBufferSlots; ++slot) {
            if (!(layout->slotMask & (1u << slot))) continue;
            Buffer* b = s.vertexBuffers[slot].get();
            // Offset and stride come straight from setVertexBuffers; an empty slot is given buffer
            // 0.
            glVertexArrayVertexBuffer(vao, slot, b ? b->glName() : 0, s.offsets[slot],
                                      static_cast<GLsizei>(s.strides[slot]));
        }
    }
    glVertexArrayElementBuffer(vao, s.indexBuffer ? s.indexBuffer->glName() : 0);
}

// Topologies without a case, Undefined among them, map to 0, and prepareDraw treats 0 as nothing
// to draw.
GLenum glTopology(PrimitiveTopology t) {
    switch (t) {
        case PrimitiveTopology::PointList: return GL_POINTS;
        case PrimitiveTopology::LineList: return GL_LINES;
        case PrimitiveTopology::LineStrip: return GL_LINE_STRIP;
        case PrimitiveTopology::TriangleList: return GL_TRIANGLES;
        case PrimitiveTopology::TriangleStrip: return GL_TRIANGLE_STRIP;
        default: return 0;
    }
}

// Everything a draw needs; false when Direct3D would draw nothing.
bool prepareDraw(ContextState& s, GLenum& mode) {
    // The checks run before any GL state changes, so a rejected draw leaves the context untouched.
    // applyTargets comes before applyFixed and applyShaderResources because they read what it
    // computes.
    if (!s.core || !s.core->makeCurrent()) return false;
    mode = glTopology(s.topology);
    if (!mode || !s.vs) return false;
    // After construction or clearState the viewport is all zeros, so nothing draws until one is
    // set.
    if (s.viewport.width <= 0 || s.viewport.height <= 0) return false;
    if (!applyTargets(s)) return false;
    applyFixed(s);
    applyShaderResources(s);
    applyVertexInput(s);
    // With fixed-index restart, the largest value of the index type restarts a strip: 0xFFFF for
    // 16-bit and 0xFFFFFFFF for 32-bit indices.
    if (s.topology == PrimitiveTopology::LineStrip || s.topology == PrimitiveTopology::TriangleStrip)
        glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    else
        glDisable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    return true;
}

// Fills slots from `start`, stopping at the end of the array. With 16 slots, start 14 and count 4,
// only slots 14 and 15 change. A null `values` clears the slots in range.
template <class T, size_t N>
void setSlots(Ref<T> (&slots)[N], uint32_t start, uint32_t count, T* const* values) {
    for (uint32_t i = 0; i < count && start + i < N; ++i) slots[start + i].reset(values ? values[i] : nullptr);
}

}  // namespace

// ---- Shared internals ---------------------------------------------------------------------------

void unbindInputsOf(ContextState& s, Texture2D* texture) {
    // Called by setRenderTargets so that a texture never stays bound as a shader input while it is
    // being rendered to. Views are re-bound on every draw, so no dirty flag is needed.
    for (auto& v : s.psViews)
        if (v && v->texture() == texture) v.reset(nullptr);
    for (auto& v : s.vsViews)
        if (v && v->texture() == texture) v.reset(nullptr);
}

// Returns the cached 1×1 zero-filled texture for a sampler's target and kind, creating it on first
// use. Entries 0–11 of the dummy table hold textures and entry 15 holds the zero uniform buffer.
// An unknown target falls back to a plain 2-D dummy.
GLuint dummyTexture(ContextState& s, GLenum target, bool shadow, bool integer) {
    int index;
    switch (target) {
        case GL_TEXTURE_2D: index = integer ? 11 : shadow ? 7 : 0; break;
        case GL_TEXTURE_2D_ARRAY: index = shadow ? 8 : 1; break;
        case GL_TEXTURE_CUBE_MAP: index = shadow ? 9 : 2; break;
        case GL_TEXTURE_CUBE_MAP_ARRAY: index = shadow ? 10 : 3; break;
        case GL_TEXTURE_2D_MULTISAMPLE: index = 4; break;
        case GL_TEXTURE_2D_MULTISAMPLE_ARRAY: index = 5; break;
        case GL_TEXTURE_3D: index = 6; break;
        default: index = 0; target = GL_TEXTURE_2D; break;
    }
    // A reference, so creating the texture stores its name straight into the cache.
    GLuint& name = s.dummies[index];
    if (name) return name;
    // A shadow sampler takes a depth format even when `integer` is also set.
    GLenum internal = shadow ? GL_DEPTH_COMPONENT32F : integer ? GL_RGBA8UI : GL_RGBA8;
    glCreateTextures(target, 1, &name);
    switch (target) {
        case GL_TEXTURE_2D:
        case GL_TEXTURE_CUBE_MAP: glTextureStorage2D(name, 1, internal, 1, 1); break;
        case GL_TEXTURE_2D_ARRAY: glTextureStorage3D(name, 1, internal, 1, 1, 1); break;
        // A cube array's layer count is six times its cube count, so 6 layers make exactly one
        // cube.
        case GL_TEXTURE_CUBE_MAP_ARRAY: glTextureStorage3D(name, 1, internal, 1, 1, 6); break;
        case GL_TEXTURE_3D: glTextureStorage3D(name, 1, internal, 1, 1, 1); break;
        case GL_TEXTURE_2D_MULTISAMPLE: glTextureStorage2DMultisample(name, 1, internal, 1, 1, GL_TRUE); break;
        case GL_TEXTURE_2D_MULTISAMPLE_ARRAY:
            glTextureStorage3DMultisample(name, 1, internal, 1, 1, 1, GL_TRUE);
            break;
    }
    // Cleared to zero so that sampling returns transparent black, or depth 0 for shadow samplers.
    if (shadow) {
        float zero = 0;
        glClearTexImage(name, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &zero);
    } else if (integer) {
        const GLuint zero[4] = {0, 0, 0, 0};
        glClearTexImage(name, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, zero);
    } else {
        const float zero[4] = {0, 0, 0, 0};
        glClearTexImage(name, 0, GL_RGBA, GL_FLOAT, zero);
    }
    return name;
}

// Copies one subresource, colour or depth, by blitting from readFbo to copyFbo. The filter is
// nearest when the sizes match and linear when they differ: mip 0 at 256×128 into mip 1 at 128×64
// is a linear downscale, which is what generateSliceMips relies on.
void blitColor(ContextState& s, TextureImpl* src, uint32_t srcMip, uint32_t srcSlice, TextureImpl* dst,
               uint32_t dstMip, uint32_t dstSlice) {
    GLenum mask = src->depth ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
    GLenum attachment = src->depth ? depthAttachment(src) : GL_COLOR_ATTACHMENT0;
    // Passing false for layered attaches only the given slice.
    attach(s.readFbo, attachment, src, srcMip, srcSlice, false);
    attach(s.copyFbo, dst->depth ? depthAttachment(dst) : GL_COLOR_ATTACHMENT0, dst, dstMip, dstSlice, false);
    glNamedFramebufferReadBuffer(s.readFbo, src->depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    glNamedFramebufferDrawBuffer(s.copyFbo, dst->depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    GLint w = static_cast<GLint>(mipExtent(src->desc().width, srcMip));
    GLint h = static_cast<GLint>(mipExtent(src->desc().height, srcMip));
    GLint dw = static_cast<GLint>(mipExtent(dst->desc().width, dstMip));
    GLint dh = static_cast<GLint>(mipExtent(dst->desc().height, dstMip));
    // Blits honour the scissor test and the write masks: open them, and re-apply at the next draw.
    glDisable(GL_SCISSOR_TEST);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const GLenum filter = w == dw && h == dh ? GL_NEAREST : GL_LINEAR;
    glBlitNamedFramebuffer(s.readFbo, s.copyFbo, 0, 0, w, h, 0, 0, dw, dh, mask, filter);
    // Both attachments are removed afterwards, so the framebuffers hold no texture between uses.
    attach(s.readFbo, attachment, nullptr, 0, 0, false);
    attach(s.copyFbo, dst->depth ? depthAttachment(dst) : GL_COLOR_ATTACHMENT0, nullptr, 0, 0, false);
    s.invalidateGL();
}

// Creates the context's framebuffers, program pipeline, empty VAO and default sampler. It issues
// GL calls without making a context current, so the device's GL context must already be current.
void initContextState(ContextState& s, Device* device) {
    s.core = device->impl()->core.get();
    glCreateFramebuffers(1, &s.drawFbo);
    glCreateFramebuffers(1, &s.readFbo);
    glCreateFramebuffers(1, &s.copyFbo);
    glCreateProgramPipelines(1, &s.pipeline);
    glBindProgramPipeline(s.pipeline);
    glCreateVertexArrays(1, &s.emptyVao);
    glBindVertexArray(s.emptyVao);
    // Direct3D's default sampler: linear, clamped, white border.
    SamplerDesc d;
    d.borderColor[0] = d.borderColor[1] = d.borderColor[2] = d.borderColor[3] = 1;
    // The lowest float, so the sampler places no lower limit on LOD, which matches Direct3D's
    // default sampler.
    d.minLod = -3.402823466e+38f;
    SamplerState* sampler = nullptr;
    createSamplerInternal(device, d, &sampler);
    // If sampler creation fails, `sampler` stays null and the default sampler slot ends up empty.
    s.defaultSampler.reset(sampler);
    if (sampler) sampler->release();
}

// Every binding of the pipeline back to its default, dropping the references it held.
static void resetPipelineState(ContextState& s) {
    s.layout.reset(nullptr);
    for (uint32_t i = 0; i < kVertexBufferSlots; ++i) {
        s.vertexBuffers[i].reset(nullptr);
        s.strides[i] = s.offsets[i] = 0;
    }
    s.indexBuffer.reset(nullptr);
    s.indexFormat = 0;
    s.indexOffset = 0;
    s.topology = PrimitiveTopology::Undefined;
    s.vs.reset(nullptr);
    s.ps.reset(nullptr);
    for (auto& b : s.vsBuffers) b.reset(nullptr);
    for (auto& b : s.psBuffers) b.reset(nullptr);
    for (auto& v : s.vsViews) v.reset(nullptr);
    for (auto& v : s.psViews) v.reset(nullptr);
    for (auto& v : s.vsSamplers) v.reset(nullptr);
    for (auto& v : s.psSamplers) v.reset(nullptr);
    for (auto& t : s.targets) t.reset(nullptr);
    s.depth.reset(nullptr);
    s.viewport = Viewport{0, 0, 0, 0, 0, 0};
    s.viewportSet = false;
    s.blend.reset(nullptr);
    for (float& f : s.blendFactor) f = 1;
    s.sampleMask = 0xffffffffu;
    s.depthState.reset(nullptr);
    s.stencilRef = 0;
    s.rasterizer.reset(nullptr);
}

// Drops the pipeline references, then deletes the GL objects the context owns: fences, dummy
// textures 0–14, the zero buffer in entry 15, framebuffers, pipeline and VAO. Every name is then
// zeroed, and GL ignores name 0 on deletion, so a second call deletes nothing.
void destroyContextState(ContextState& s) {
    resetPipelineState(s);
    s.defaultSampler.reset(nullptr);
    for (GLsync f : s.frames) glDeleteSync(f);
    s.frames.clear();
    for (int i = 0; i < 15; ++i)
        if (s.dummies[i]) glDeleteTextures(1, &s.dummies[i]);
    if (s.dummies[15]) glDeleteBuffers(1, &s.dummies[15]);
    std::fill(std::begin(s.dummies), std::end(s.dummies), 0u);
    GLuint fbos[] = {s.drawFbo, s.readFbo, s.copyFbo};
    glDeleteFramebuffers(3, fbos);
    glDeleteProgramPipelines(1, &s.pipeline);
    glDeleteVertexArrays(1, &s.emptyVao);
    s.drawFbo = s.readFbo = s.copyFbo = s.pipeline = s.emptyVao = 0;
    s.core = nullptr;
}

// ---- Context ------------------------------------------------------------------------------------

Context::Context(Device* device) : DeviceChild(device), ctx_(new Impl) {}
Context::~Context() { delete ctx_; }

// The setters only record bindings and count the call under test::Call. GL sees the change at the
// next draw, through prepareDraw.
void Context::setInputLayout(InputLayout* layout) {
    countCall(test::Call::SetInputLayout);
    ctx_->layout.reset(layout);
}

void Context::setVertexBuffers(uint32_t start, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                               const uint32_t* offsets) {
    countCall(test::Call::SetVertexBuffers);
    // Slots past kVertexBufferSlots are ignored. A null array clears buffers, strides or offsets
    // to null or 0.
    for (uint32_t i = 0; i < count && start + i < kVertexBufferSlots; ++i) {
        ctx_->vertexBuffers[start + i].reset(buffers ? buffers[i] : nullptr);
        ctx_->strides[start + i] = strides ? strides[i] : 0;
        ctx_->offsets[start + i] = offsets ? offsets[i] : 0;
    }
}

// A null buffer makes drawIndexed return without drawing.
void Context::setIndexBuffer(Buffer* buffer, Format format, uint32_t offset) {
    countCall(test::Call::SetIndexBuffer);
    ctx_->indexBuffer.reset(buffer);
    ctx_->indexFormat = format;
    ctx_->indexOffset = offset;
}

void Context::setPrimitiveTopology(PrimitiveTopology topology) {
    countCall(test::Call::SetPrimitiveTopology);
    ctx_->topology = topology;
}

void Context::setVertexShader(VertexShader* shader) {
    countCall(test::Call::SetVertexShader);
    ctx_->vs.reset(shader);
}

void Context::setPixelShader(PixelShader* shader) {
    countCall(test::Call::SetPixelShader);
    ctx_->ps.reset(shader);
}

void Context::setVertexConstantBuffers(uint32_t start, uint32_t count, Buffer* const* buffers) {
    countCall(test::Call::SetVertexConstantBuffers);
    setSlots(ctx_->vsBuffers, start, count, buffers);
}

void Context::setPixelConstantBuffers(uint32_t start, uint32_t count, Buffer* const* buffers) {
    countCall(test::Call::SetPixelConstantBuffers);
    setSlots(ctx_->psBuffers, start, count, buffers);
}

void Context::setVertexShaderResources(uint32_t start, uint32_t count, ShaderResourceView* const* views) {
    countCall(test::Call::SetVertexShaderResources);
    // Direct3D forbids a texture from being an input and an output at once: binding it as a shader
    // resource drops its target views first. Here the input wins.
    for (uint32_t i = 0; views && i < count; ++i)
        if (views[i] && boundAsTarget(*ctx_, views[i]->texture())) unbindTargetsOf(*ctx_, views[i]->texture());
    setSlots(ctx_->vsViews, start, count, views);
}

void Context::setPixelShaderResources(uint32_t start, uint32_t count, ShaderResourceView* const* views) {
    countCall(test::Call::SetPixelShaderResources);
    for (uint32_t i = 0; views && i < count; ++i)
        if (views[i] && boundAsTarget(*ctx_, views[i]->texture())) unbindTargetsOf(*ctx_, views[i]->texture());
    setSlots(ctx_->psViews, start, count, views);
}

void Context::setVertexSamplers(uint32_t start, uint32_t count, SamplerState* const* samplers) {
    countCall(test::Call::SetVertexSamplers);
    setSlots(ctx_->vsSamplers, start, count, samplers);
}

void Context::setPixelSamplers(uint32_t start, uint32_t count, SamplerState* const* samplers) {
    countCall(test::Call::SetPixelSamplers);
    setSlots(ctx_->psSamplers, start, count, samplers);
}

// Only the first viewport is kept. A zero count or a null array resets it to all zeros, which
// makes draws skip.
void Context::setViewports(uint32_t count, const Viewport* viewports) {
    countCall(test::Call::SetViewports);
    if (count == 0 || !viewports) {
        ctx_->viewport = Viewport{0, 0, 0, 0, 0, 0};
        ctx_->viewportSet = false;
        return;
    }
    ctx_->viewport = viewports[0];
    ctx_->viewportSet = true;
}

void Context::setRasterizerState(RasterizerState* state) {
    countCall(test::Call::SetRasterizerState);
    ctx_->rasterizer.reset(state);
}

// A null factor means all ones, Direct3D's default.
void Context::setBlendState(BlendState* state, const float* factor, uint32_t sampleMask) {
    countCall(test::Call::SetBlendState);
    ctx_->blend.reset(state);
    for (int i = 0; i < 4; ++i) ctx_->blendFactor[i] = factor ? factor[i] : 1.0f;
    ctx_->sampleMask = sampleMask;
}

// stencilRef is kept so that stencilRef() can return it.
void Context::setDepthStencilState(DepthStencilState* state, uint32_t stencilRef) {
    countCall(test::Call::SetDepthStencilState);
    ctx_->depthState.reset(state);
    ctx_->stencilRef = stencilRef;
}

// Every target slot is rewritten, and slots at or past `count` are cleared. The targets' textures
// are then removed as shader inputs; here the output wins.
void Context::setRenderTargets(uint32_t count, RenderTargetView* const* views, DepthStencilView* depth) {
    countCall(test::Call::SetRenderTargets);
    ContextState& s = *ctx_;
    for (uint32_t i = 0; i < kRenderTargetSlots; ++i) s.targets[i].reset(views && i < count ? views[i] : nullptr);
    s.depth.reset(depth);
    s.targetsDirty = true;
    for (const auto& t : s.targets)
        if (t) unbindInputsOf(s, t->texture());
    if (s.depth) unbindInputsOf(s, s.depth->texture());
}

// Each getter returns null for an out-of-range slot instead of indexing past the array.
RenderTargetView* Context::renderTarget(uint32_t slot) const {
    return slot < kRenderTargetSlots ? ctx_->targets[slot].get() : nullptr;
}
DepthStencilView* Context::depthTarget() const { return ctx_->depth.get(); }
ShaderResourceView* Context::pixelShaderResource(uint32_t slot) const {
    return slot < kShaderResourceSlots ? ctx_->psViews[slot].get() : nullptr;
}
SamplerState* Context::pixelSampler(uint32_t slot) const {
    return slot < kSamplerSlots ? ctx_->psSamplers[slot].get() : nullptr;
}
Buffer* Context::vertexConstantBuffer(uint32_t slot) const {
    return slot < kConstantBufferSlots ? ctx_->vsBuffers[slot].get() : nullptr;
}
Buffer* Context::pixelConstantBuffer(uint32_t slot) const {
    return slot < kConstantBufferSlots ? ctx_->psBuffers[slot].get() : nullptr;
}
InputLayout* Context::inputLayout() const { return ctx_->layout.get(); }
VertexShader* Context::vertexShader() const { return ctx_->vs.get(); }
PixelShader* Context::pixelShader() const { return ctx_->ps.get(); }
PrimitiveTopology Context::primitiveTopology() const { return ctx_->topology; }
BlendState* Context::blendState() const { return ctx_->blend.get(); }
DepthStencilState* Context::depthStencilState() const { return ctx_->depthState.get(); }
RasterizerState* Context::rasterizerState() const { return ctx_->rasterizer.get(); }
Viewport Context::viewport() const { return ctx_->viewport; }
// Both out-parameters are optional and get 0 for an out-of-range slot.
Buffer* Context::vertexBuffer(uint32_t slot, uint32_t* stride, uint32_t* offset) const {
    bool valid = slot < kVertexBufferSlots;
    if (stride) *stride = valid ? ctx_->strides[slot] : 0;
    if (offset) *offset = valid ? ctx_->offsets[slot] : 0;
    return valid ? ctx_->vertexBuffers[slot].get() : nullptr;
}
Buffer* Context::indexBuffer(Format* format, uint32_t* offset) const {
    if (format) *format = ctx_->indexFormat;
    if (offset) *offset = ctx_->indexOffset;
    return ctx_->indexBuffer.get();
}
// `factor` must have room for four floats.
void Context::blendFactor(float factor[4]) const {
    for (int i = 0; i < 4; ++i) factor[i] = ctx_->blendFactor[i];
}
uint32_t Context::sampleMask() const { return ctx_->sampleMask; }
uint32_t Context::stencilRef() const { return ctx_->stencilRef; }

// A zero count returns before prepareDraw, so no GL state changes. When overwriteWatch is on, it
// is told of the vertex range before the draw is issued.
void Context::draw(uint32_t vertexCount, uint32_t startVertex) {
    countCall(test::Call::Draw);
    GLenum mode;
    if (vertexCount == 0 || !prepareDraw(*ctx_, mode)) return;
    if (ctx_->overwriteWatch.on) noteDraw(*ctx_, startVertex, vertexCount);
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
}

// Draws only with an index buffer bound. Any index format other than R32_UINT is drawn as 16-bit;
// GL adds baseVertex to every index.
void Context::drawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex) {
    countCall(test::Call::DrawIndexed);
    GLenum mode;
    if (indexCount == 0 || !ctx_->indexBuffer || !prepareDraw(*ctx_, mode)) return;
    if (ctx_->overwriteWatch.on) noteDrawIndexed(*ctx_, startIndex, indexCount);
    bool wide = ctx_->indexFormat == format::R32_UINT;
    GLenum type = wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // The element buffer is bound to the VAO, so this pointer is a byte offset into it:
    // indexOffset 12, startIndex 5 and 16-bit indices give byte 22.
    uintptr_t offset = ctx_->indexOffset + uintptr_t(startIndex) * (wide ? 4 : 2);
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(indexCount), type, reinterpret_cast<const void*>(offset),
                             baseVertex);
}

namespace {

// The subresource a view clears, or every slice of it for a layered view.
struct ClearSpot {
    // Two spots are equal only when texture, mip, slice and layered all match, through the
    // defaulted operator==.
    TextureImpl* texture;
    uint32_t mip;
    uint32_t slice;
    bool layered;

    bool operator==(const ClearSpot&) const = default;
};

// Reads the view's texture, mip, first slice and layered flag, so colour and depth views compare
// the same way.
template <class View>
ClearSpot clearSpot(View* v) {
    return {texImpl(v->texture()), v->desc().mipSlice, v->desc().firstArraySlice, v->layered};
}

// Clears are framebuffer clears. A texture clear is a fill by the CPU on a software renderer,
// after it has waited for every draw queued into that texture; a framebuffer clear is queued with
// the draws and done by the rasterizer's threads. A view bound as a target is cleared in the draw
// framebuffer itself, so the clear joins the draws that follow; any other view is attached to the
// copy framebuffer for the clear. So is a bound view beside an attachment of another size: the
// draw framebuffer covers only their overlap, and a clear acts on the whole view. `clear` gets the
// draw buffer index of the colour attachment. Clears ignore the scissor and the write masks, as in
// Direct3D: open them, re-apply at the next draw.
template <class Clear>
void clearThroughFramebuffer(ContextState& s, const ClearSpot& spot, bool depth, Clear&& clear) {
    // -1 means the view was not found among the draw framebuffer's attachments.
    GLint buffer = -1;
    // applyTargets also rebuilds and binds drawFbo. The bound views are searched only when the
    // framebuffer is complete and its attachments all have the same size.
    if (applyTargets(s) && s.targetsSameSize) {
        if (depth) {
            auto* d = static_cast<DepthStencilViewImpl*>(s.depth.get());
            if (d && clearSpot(d) == spot) buffer = 0;
        } else {
            // The first colour slot holding the same spot wins, and its index becomes the draw
            // buffer to clear.
            for (uint32_t i = 0; i < kRenderTargetSlots && buffer < 0; ++i)
                if (auto* v = static_cast<RenderTargetViewImpl*>(s.targets[i].get()); v && clearSpot(v) == spot)
                    buffer = static_cast<GLint>(i);
        }
    }
    const bool borrowed = buffer < 0;
    const GLenum attachment = depth ? depthAttachment(spot.texture) : GL_COLOR_ATTACHMENT0;
    if (borrowed) {
        attach(s.copyFbo, attachment, spot.texture, spot.mip, spot.slice, spot.layered);
        // Pointing draw buffer 0 at colour attachment 0 makes buffer index 0 reach the borrowed
        // attachment.
        glNamedFramebufferDrawBuffer(s.copyFbo, depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.copyFbo);
        buffer = 0;
    }
    glDisable(GL_SCISSOR_TEST);
    if (depth) {
        glDepthMask(GL_TRUE);
        // Opens every stencil bit so a stencil clear writes the full value.
        glStencilMask(0xff);
    } else {
        glColorMaski(static_cast<GLuint>(buffer), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    clear(buffer);
    if (borrowed) {
        attach(s.copyFbo, attachment, nullptr, 0, 0, false);
        // The borrowed attachment is removed and drawFbo bound again, so the next draw finds the
        // framebuffer it expects.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFbo);
    }
    s.fixedDirty = true;
    // No real state object has address 1, so the next applyFixed re-applies the rasterizer
    // (scissor), the blend state (colour masks) and the depth state (depth mask).
    s.appliedBlend = s.appliedDepth = s.appliedRaster = reinterpret_cast<const void*>(1);
}

}  // namespace

// Does nothing for a null view or when the GL context can't be made current. Integer targets are
// cleared with unsigned values converted from the floats by truncation, so 3.7 becomes 3.
void Context::clearRenderTargetView(RenderTargetView* view, const float color[4]) {
    countCall(test::Call::ClearRenderTargetView);
    if (!view || !ctx_->core || !ctx_->core->makeCurrent()) return;
    auto* v = static_cast<RenderTargetViewImpl*>(view);
    // Integer formats are recognised by their GL pixel format: four-channel and red-only integer.
    const bool integer = texImpl(v->texture())->info->pixelFormat == GL_RGBA_INTEGER ||
                         texImpl(v->texture())->info->pixelFormat == GL_RED_INTEGER;
    clearThroughFramebuffer(*ctx_, clearSpot(v), false, [&](GLint buffer) {
        if (integer) {
            GLuint c[4];
            for (int i = 0; i < 4; ++i) c[i] = static_cast<GLuint>(color[i]);
            glClearBufferuiv(GL_COLOR, buffer, c);
        } else {
            glClearBufferfv(GL_COLOR, buffer, color);
        }
    });
}

// A stencil clear is honoured only when the texture's format has stencil. If that leaves neither
// depth nor stencil to clear, as with a stencil-only request on a depth-only format, nothing
// happens.
void Context::clearDepthStencilView(DepthStencilView* view, uint32_t flags, float depth, uint8_t stencil) {
    countCall(test::Call::ClearDepthStencilView);
    if (!view || !flags || !ctx_->core || !ctx_->core->makeCurrent()) return;
    auto* v = static_cast<DepthStencilViewImpl*>(view);
    const bool withStencil = hasStencil(texImpl(v->texture())->internal) && (flags & clearFlag::Stencil);
    const bool withDepth = (flags & clearFlag::Depth) != 0;
    if (!withDepth && !withStencil) return;
    clearThroughFramebuffer(*ctx_, clearSpot(v), true, [&](GLint) {
        // Depth and stencil together take one combined call; otherwise the single part requested
        // is cleared.
        if (withDepth && withStencil)
            glClearBufferfi(GL_DEPTH_STENCIL, 0, depth, stencil);
        else if (withDepth)
            glClearBufferfv(GL_DEPTH, 0, &depth);
        else {
            // GL's stencil clear takes a GLint.
            const GLint value = stencil;
            glClearBufferiv(GL_STENCIL, 0, &value);
        }
    });
}

// Buffers take the whole byteWidth from `data`, whatever the subresource index. Textures take a
// whole mip of one slice: the index is mip + slice × mipLevels, so with 4 mips index 9 is mip 1 of
// slice 2.
void Context::updateSubresource(Resource* resource, uint32_t subresource, const void* data, uint32_t rowPitch,
                                uint32_t) {
    countCall(test::Call::UpdateSubresource);
    if (!resource || !data || !ctx_->core || !ctx_->core->makeCurrent()) return;
    if (resource->kind() == ResourceKind::Buffer) {
        auto* b = static_cast<BufferImpl*>(resource);
        if (b->desc().usage != Usage::Default) return;   // Direct3D allows it on default buffers only
        glNamedBufferSubData(b->glName(), 0, b->desc().byteWidth, data);
        return;
    }
    TextureImpl* t = texImpl(static_cast<Texture2D*>(resource));
    // Immutable and multisample textures cannot be updated and are left unchanged.
    if (t->desc().usage == Usage::Immutable || t->desc().sampleDesc.count > 1) return;
    uint32_t mips = t->desc().mipLevels;
    if (subresource >= mips * t->desc().arraySize) return;
    uploadSubresource(t, subresource % mips, subresource / mips, data, rowPitch);
}

// Updates a rectangle of one texture subresource. It rejects compressed, depth, immutable and
// multisample textures, empty boxes, and boxes that reach past the mip's edge; right and bottom
// are exclusive.
void Context::updateSubresource(Resource* resource, uint32_t subresource, const Box& box, const void* data,
                                uint32_t rowPitch, uint32_t) {
    countCall(test::Call::UpdateSubresource);
    if (!resource || !data || resource->kind() != ResourceKind::Texture2D || !ctx_->core ||
        !ctx_->core->makeCurrent())
        return;
    TextureImpl* t = texImpl(static_cast<Texture2D*>(resource));
    const Texture2DDesc& d = t->desc();
    if (d.usage == Usage::Immutable || d.sampleDesc.count > 1 || t->info->compressed || t->depth) return;
    uint32_t mips = d.mipLevels;
    if (subresource >= mips * d.arraySize) return;
    uint32_t mip = subresource % mips, slice = subresource / mips;
    if (box.right <= box.left || box.bottom <= box.top || box.right > mipExtent(d.width, mip) ||
        box.bottom > mipExtent(d.height, mip))
        return;
    const GLenum pf = t->info->pixelFormat, pt = t->info->pixelType;
    const uint32_t bytes = t->info->bytes;
    GLsizei w = static_cast<GLsizei>(box.right - box.left), h = static_cast<GLsizei>(box.bottom - box.top);
    // Alignment 1 makes GL read rows without padding them to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // rowPitch is turned into a row length in texels when it divides evenly: 1024 bytes at 4 bytes
    // per texel gives 256. Otherwise 0, meaning rows are packed at the box width.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowPitch && rowPitch % bytes == 0 ? static_cast<GLint>(rowPitch / bytes) : 0);
    // Arrays and cubes take the 3-D upload with the slice as z; a cube's layer is its face.
    if (t->glTarget() != GL_TEXTURE_2D)
        glTextureSubImage3D(t->glName(), static_cast<GLint>(mip), static_cast<GLint>(box.left),
                            static_cast<GLint>(box.top), static_cast<GLint>(slice), w, h, 1, pf, pt, data);
    else
        glTextureSubImage2D(t->glName(), static_cast<GLint>(mip), static_cast<GLint>(box.left),
                            static_cast<GLint>(box.top), w, h, pf, pt, data);
    // The row length is put back so later uploads read packed rows. The alignment stays at 1.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// `out` is zeroed first, so a failed map leaves no stale pointer. Only buffers, at subresource 0,
// can be mapped, and only once until unmap. Dynamic buffers allow the two write-only modes,
// staging buffers the read and write ones. The whole buffer is mapped, and both pitches report its
// size.
Result Context::map(Resource* resource, uint32_t subresource, MapType type, uint32_t, MappedSubresource* out) {
    if (out) *out = MappedSubresource{};
    if (injectFailure(test::Call::Map)) return Result::Fail;
    if (!resource || !out || subresource != 0 || resource->kind() != ResourceKind::Buffer) return Result::InvalidArg;
    if (!ctx_->core || !ctx_->core->makeCurrent()) return Result::Fail;
    auto* b = static_cast<BufferImpl*>(resource);
    if (b->mapped) return Result::InvalidCall;
    GLbitfield access = 0;
    switch (type) {
        case MapType::WriteDiscard:
            if (b->desc().usage != Usage::Dynamic) return Result::InvalidArg;
            // Discarding lets GL drop the old contents instead of waiting for draws that still
            // read them.
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
            break;
        case MapType::WriteNoOverwrite:
            if (b->desc().usage != Usage::Dynamic) return Result::InvalidArg;
            // No-overwrite maps without synchronisation; the caller must not touch ranges that
            // queued draws still use.
            access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
            break;
        case MapType::Read:
        case MapType::Write:
        case MapType::ReadWrite:
            if (b->desc().usage != Usage::Staging) return Result::InvalidArg;
            // Read gives only the read bit, Write only the write bit, and ReadWrite both.
            access = (type != MapType::Write ? GL_MAP_READ_BIT : 0) | (type != MapType::Read ? GL_MAP_WRITE_BIT : 0);
            break;
    }
    // The watch is told of the map before the pointer is taken.
    if (ctx_->overwriteWatch.on) watchMap(*ctx_, b, type);
    void* p = glMapNamedBufferRange(b->glName(), 0, b->desc().byteWidth, access);
    if (!p) return Result::Fail;
    b->mapped = true;
    // The call is counted only when the map succeeds.
    countCall(test::Call::Map);
    out->data = p;
    out->rowPitch = b->desc().byteWidth;
    out->depthPitch = b->desc().byteWidth;
    return Result::Ok;
}

// Only a buffer mapped through map is unmapped. The subresource is ignored, and the mapped flag is
// cleared so the buffer can be mapped again.
void Context::unmap(Resource* resource, uint32_t) {
    if (!resource || resource->kind() != ResourceKind::Buffer || !ctx_->core || !ctx_->core->makeCurrent()) return;
    auto* b = static_cast<BufferImpl*>(resource);
    if (!b->mapped) return;
    glUnmapNamedBuffer(b->glName());
    b->mapped = false;
    if (ctx_->overwriteWatch.on) watchUnmap(*ctx_, b);
}

// Copies a whole source mip to the origin of the destination subresource, with both indices split
// as mip + slice × mipLevels: with 3 mips, index 7 is mip 1 of slice 2. The size comes from the
// source mip.
void Context::copySubresourceRegion(Texture2D* dst, uint32_t dstSub, Texture2D* src, uint32_t srcSub) {
    countCall(test::Call::CopyResource);
    if (!dst || !src || !ctx_->core || !ctx_->core->makeCurrent()) return;
    TextureImpl *d = texImpl(dst), *s = texImpl(src);
    uint32_t sm = s->desc().mipLevels, dm = d->desc().mipLevels;
    uint32_t srcMip = srcSub % sm, srcSlice = srcSub / sm, dstMip = dstSub % dm, dstSlice = dstSub / dm;
    GLsizei w = static_cast<GLsizei>(mipExtent(s->desc().width, srcMip));
    GLsizei h = static_cast<GLsizei>(mipExtent(s->desc().height, srcMip));
    glCopyImageSubData(s->glName(), s->glTarget(), static_cast<GLint>(srcMip), 0, 0, static_cast<GLint>(srcSlice),
                       d->glName(), d->glTarget(), static_cast<GLint>(dstMip), 0, 0, static_cast<GLint>(dstSlice), w, h,
                       1);
}

// Both resources must be of the same kind. Buffers copy as many bytes as the smaller one holds.
// Textures copy each subresource to the same index; 3 mips × 2 slices make six copies, each
// counted.
void Context::copyResource(Resource* dst, Resource* src) {
    if (!dst || !src || dst->kind() != src->kind() || !ctx_->core || !ctx_->core->makeCurrent()) return;
    if (dst->kind() == ResourceKind::Buffer) {
        countCall(test::Call::CopyResource);
        auto *d = static_cast<BufferImpl*>(dst), *s = static_cast<BufferImpl*>(src);
        glCopyNamedBufferSubData(s->glName(), d->glName(), 0, 0, std::min(s->desc().byteWidth, d->desc().byteWidth));
        return;
    }
    auto *d = static_cast<Texture2D*>(dst), *s = static_cast<Texture2D*>(src);
    uint32_t count = s->desc().mipLevels * s->desc().arraySize;
    for (uint32_t i = 0; i < count; ++i) copySubresourceRegion(d, i, s, i);
}

// A single-sample source is a plain copy. Otherwise the source slice is resolved by a blit from
// mip 0 into the destination's mip and slice. The format argument is ignored.
void Context::resolveSubresource(Texture2D* dst, uint32_t dstSub, Texture2D* src, uint32_t srcSub, Format) {
    countCall(test::Call::ResolveSubresource);
    if (!dst || !src || !ctx_->core || !ctx_->core->makeCurrent()) return;
    if (src->desc().sampleDesc.count == 1) {
        copySubresourceRegion(dst, dstSub, src, srcSub);
        return;
    }
    uint32_t dm = dst->desc().mipLevels;
    blitColor(*ctx_, texImpl(src), 0, srcSub, texImpl(dst), dstSub % dm, dstSub / dm);
}

namespace {

// The slices a view covers: [first, first + count).
void viewSlices(const ShaderResourceView* view, const Texture2DDesc& td, uint32_t& first, uint32_t& count) {
    const ShaderResourceViewDesc& d = view->desc();
    first = 0;
    count = td.arraySize;
    switch (d.dimension) {
        case ViewDimension::Texture2D:
            first = d.firstArraySlice;
            count = 1;
            break;
        case ViewDimension::Texture2DArray:
            first = d.firstArraySlice;
            count = d.arraySize == uint32_t(-1) ? td.arraySize - first : d.arraySize;
            break;
        default: break;
    }
}

// Makes the levels of one slice from its level 0 as mip-mapping the whole texture does: each level
// is the one above it, filtered down. (Mip-mapping a texture view over the slice is not honoured
// by every driver: some make slice 0's levels instead.)
void generateSliceMips(ContextState& s, TextureImpl* t, uint32_t slice) {
    // Levels are built in order, so each is filtered from a level already made: for 4 levels, 0→1,
    // then 1→2, then 2→3.
    for (uint32_t mip = 1; mip < t->desc().mipLevels; ++mip) blitColor(s, t, mip - 1, slice, t, mip, slice);
}

}  // namespace

// Needs at least two mip levels and the GenerateMips flag. A view over every slice takes GL's own
// mipmapping; a partial view builds its slices one at a time, stopping at the texture's last
// slice.
void Context::generateMips(ShaderResourceView* view) {
    countCall(test::Call::GenerateMips);
    if (!view || !ctx_->core || !ctx_->core->makeCurrent()) return;
    TextureImpl* t = texImpl(view->texture());
    const Texture2DDesc& td = t->desc();
    if (td.mipLevels < 2 || !(td.miscFlags & misc::GenerateMips)) return;
    uint32_t first = 0, count = 0;
    viewSlices(view, td, first, count);
    if (first == 0 && count >= td.arraySize) {
        glGenerateTextureMipmap(t->glName());
        return;
    }
    for (uint32_t slice = first; slice < first + count && slice < td.arraySize; ++slice)
        generateSliceMips(*ctx_, t, slice);
}

Result Context::readSubresource(Texture2D* texture, uint32_t subresource, std::vector<uint8_t>& bytes,
                                uint32_t& rowPitch) {
    // Outputs are emptied first, so a failure returns no stale data.
    bytes.clear();
    rowPitch = 0;
    if (!texture || !ctx_->core || !ctx_->core->makeCurrent()) return Result::Fail;
    TextureImpl* t = texImpl(texture);
    uint32_t mips = t->desc().mipLevels;
    if (subresource >= mips * t->desc().arraySize) return Result::InvalidArg;
    uint32_t mip = subresource % mips, slice = subresource / mips;
    // A multisample texture can't be read directly. Its slice is resolved by a blit into a
    // temporary single-sample texture of the same size, and that texture is read and then
    // released. The mip part of the index is not used here.
    if (t->desc().sampleDesc.count > 1) {
        Texture2DDesc d = t->desc();
        d.sampleDesc.count = 1;
        d.arraySize = 1;
        d.usage = Usage::Default;
        // The temporary texture must be renderable so the blit can attach it.
        d.bindFlags = t->depth ? bind::DepthStencil : bind::RenderTarget;
        d.miscFlags = 0;
        d.cpuAccessFlags = 0;
        TextureImpl* resolved = nullptr;
        Result r = createTextureInternal(device(), d, nullptr, &resolved);
        if (failed(r)) return r;
        blitColor(*ctx_, t, 0, slice, resolved, 0, 0);
        readSubresourceGL(resolved, 0, 0, bytes, rowPitch);
        resolved->release();
        return Result::Ok;
    }
    readSubresourceGL(t, mip, slice, bytes, rowPitch);
    return Result::Ok;
}

// Only disjoint queries track begin, and their result stays NotReady until end. Beginning a
// timestamp query does nothing.
void Context::begin(Query* query) {
    if (!query) return;
    auto* q = static_cast<QueryImpl*>(query);
    if (q->type() == QueryType::TimestampDisjoint) {
        q->begun = true;
        q->issued = false;
    }
}

void Context::end(Query* query) {
    if (!query || !ctx_->core || !ctx_->core->makeCurrent()) return;
    auto* q = static_cast<QueryImpl*>(query);
    if (q->type() == QueryType::Timestamp) {
        // A new counter replaces the last one, and its fence replaces the old fence, which is
        // deleted first.
        glQueryCounter(q->gl, GL_TIMESTAMP);
        if (q->fence) glDeleteSync(q->fence);
        q->fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    } else {
        q->begun = false;
    }
    q->issued = true;
}

// Returns NotReady until end has been called and while a disjoint query is still begun. A null
// `data` only probes readiness, and the size is checked only when data is given. Disjoint queries
// always report a 1 GHz frequency and no disjoint period.
Result Context::getData(Query* query, void* data, uint32_t size, uint32_t flags) {
    if (injectFailure(test::Call::GetData)) return Result::Fail;
    if (!query) return Result::InvalidArg;
    if (!ctx_->core || !ctx_->core->makeCurrent()) return Result::Fail;
    auto* q = static_cast<QueryImpl*>(query);
    if (!q->issued || q->begun) return Result::NotReady;
    if (q->type() == QueryType::TimestampDisjoint) {
        if (data && size < sizeof(QueryDataTimestampDisjoint)) return Result::InvalidArg;
        countCall(test::Call::GetData);
        if (data) {
            QueryDataTimestampDisjoint d;
            d.frequency = 1000000000ull;   // GL time stamps count nanoseconds
            d.disjoint = 0;
            std::memcpy(data, &d, sizeof(d));
        }
        return Result::Ok;
    }
    GLint available = 0;
    glGetQueryObjectiv(q->gl, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available) {
        // Some drivers (llvmpipe) mark results available only at a finish: the fence behind the
        // time stamp says whether the GPU has passed it, and then the result is there to take.
        GLbitfield flush = (flags & getDataFlag::DoNotFlush) ? 0 : GL_SYNC_FLUSH_COMMANDS_BIT;
        // A zero timeout only polls. Without a fence the result counts as not ready.
        GLenum passed = q->fence ? glClientWaitSync(q->fence, flush, 0) : GL_TIMEOUT_EXPIRED;
        if (passed != GL_ALREADY_SIGNALED && passed != GL_CONDITION_SATISFIED) return Result::NotReady;
    }
    // The size is checked after readiness, so a query that isn't ready reports NotReady even for a
    // buffer that is too small.
    if (data && size < sizeof(uint64_t)) return Result::InvalidArg;
    GLuint64 value = 0;
    glGetQueryObjectui64v(q->gl, GL_QUERY_RESULT, &value);
    countCall(test::Call::GetData);
    if (data) std::memcpy(data, &value, sizeof(value));
    return Result::Ok;
}

// Unbinds everything and marks the GL state stale, so the next draw applies every setting again.
void Context::clearState() {
    countCall(test::Call::ClearState);
    ContextState& s = *ctx_;
    resetPipelineState(s);
    s.invalidateGL();
}

// Flushes only when the context can be made current.
void Context::flush() {
    if (ctx_->core && ctx_->core->makeCurrent()) glFlush();
}

// ---- Read-back helper for tests -------------------------------------------------------------------

namespace test {

// Reads all of subresource 0 and picks one pixel. Out-of-range coordinates, compressed formats and
// unsupported layouts return false with `out` zeroed.
bool readPixel(Context* context, Texture2D* texture, uint32_t x, uint32_t y, Pixel& out) {
    out = Pixel{};
    if (!context || !texture || x >= texture->desc().width || y >= texture->desc().height) return false;
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    if (failed(context->readSubresource(texture, 0, bytes, pitch))) return false;
    auto* t = static_cast<TextureImpl*>(texture);
    if (t->info->compressed) return false;
    const uint8_t* p = bytes.data() + size_t(y) * pitch;
    if (t->depth || t->info->pixelType == GL_FLOAT) {
        // Depth and single-channel float textures copy the 4 raw bytes of the texel into
        // out.value.
        if (t->depth || t->info->pixelFormat == GL_RED) {
            std::memcpy(&out.value, p + size_t(x) * 4, 4);
            return true;
        }
        float v[4] = {};
        // Copies at most four floats. Channels the format lacks stay 0.
        std::memcpy(v, p + size_t(x) * t->info->bytes, std::min<size_t>(t->info->bytes, sizeof(v)));
        // Clamps to [0, 1] and rounds: 0.5 gives 0.5 × 255 + 0.5 = 128.
        auto byte = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
        out.r = byte(v[0]);
        out.g = byte(v[1]);
        out.b = byte(v[2]);
        out.a = byte(v[3]);
        out.value = v[0];
        return true;
    }
    // Only 4-byte unsigned-byte formats are decoded past this point.
    if (t->info->bytes != 4 || t->info->pixelType != GL_UNSIGNED_BYTE) return false;
    const uint8_t* px = p + size_t(x) * 4;
    // BGRA texels hold blue first, so the bytes are swapped into red, green, blue order.
    if (t->info->pixelFormat == GL_BGRA) {
        out.r = px[2];
        out.g = px[1];
        out.b = px[0];
    } else {
        out.r = px[0];
        out.g = px[1];
        out.b = px[2];
    }
    out.a = px[3];
    // `value` carries red as a fraction: a red byte of 51 gives 0.2.
    out.value = out.r / 255.0f;
    return true;
}

}  // namespace test
}  // namespace gpu
