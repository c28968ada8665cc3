/*
 * Culls and draws one pass's meshes through parallel fixed-size arrays indexed by entry. begin
 * stores the pass context and empties the table, and addMesh records each mesh's flags, layer, LOD
 * range and world-space sphere. end then runs the exclusion, distance and frustum stages, which
 * set and then clear one visible byte per entry. Mode 1 packs the visible entries into draw-call
 * records, sorts them by state and issues them with direct device calls, binding only what changes
 * from the previous record; the other modes draw each visible mesh through the graphics manager.
 */
#include "render/scene/pvs_processor.h"

#include <algorithm>
#include <climits>
#include <tuple>

#include "platform/os/print.h"
#include "render/camera/camera.h"
#include "render/camera/camera_mesh_filter.h"
#include "render/cube_map.h"
#include "render/device/vrx.h"
#include "render/graphics_manager.h"
#include "render/index_buffer.h"
#include "render/render_target.h"
#include "render/scene/material.h"
#include "render/scene/material_filter.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "render/vertex_buffer.h"

namespace {

// Shadow maps take consecutive texture slots starting here: two maps use slots 6 and 7.
constexpr int32_t kFirstShadowSlot = 6;
constexpr int32_t kCubeMapSlot = 10;

// Pointers order as addresses.
template <typename T>
uintptr_t address(const T* p) {
    return reinterpret_cast<uintptr_t>(p);
}

auto sortKey(const DrawCallRecord& r) {
    // Tuples compare left to right, so the shader is the main key and hasWorld the last; false
    // sorts before true.
    return std::make_tuple(address(r.shader), address(r.material), r.blendMode, r.rasterizerMode, r.depthMode,
                           address(r.vertexBuffer), address(r.indexBuffer), r.hasWorld);
}

}  // namespace

void PvsProcessor::begin(RenderContext& context_, int32_t mode_, const std::vector<RenderTarget*>* shadowMaps_,
                         CubeMap* cubeMap_) {
    context = &context_;
    mode = mode_;
    shadowMaps = shadowMaps_;
    cubeMap = cubeMap_;
    // drawCallCount is reset in prepareDrawCallsDefault, not here.
    entryCount = 0;
}

bool PvsProcessor::addMesh(Mesh* mesh) {
    if (!mesh) return false;
    if (entryCount >= kCapacity) {
        os::print("WARNING: PvsProcessor table is full (%d entries), mesh %S is not added\n", kCapacity,
                  mesh->name.c_str());
        return false;
    }
    const int32_t i = entryCount++;
    meshes[i] = mesh;
    // Example: a visible, opaque shadow caster that is culled gives 2 | 8 = 10.
    flags[i] = static_cast<uint16_t>((mesh->castShadows ? kCastShadows : 0) | (mesh->isTransparent ? kTransparent : 0) |
                                     (mesh->isVisible ? kVisible : 0) | (mesh->skipCulling ? kSkipCulling : 0));
    layers[i] = mesh->layer;
    vec3f centre = mesh->sphereCenter;
    float radius = mesh->sphereRadius;
    if (mesh->parent) {
        centre = transformPoint(centre, mesh->parent->worldMatrix);
        // The radius goes through the parent's world matrix along with the centre, so both later
        // tests work in world space.
        radius = worldSphereRadius(radius, mesh->parent->worldMatrix);
    }
    spheres[i][0] = centre.x;
    spheres[i][1] = centre.y;
    spheres[i][2] = centre.z;
    spheres[i][3] = radius;
    lodIns[i] = mesh->lodIn;
    lodOuts[i] = mesh->lodOut;
    visible[i] = 0;
    return true;
}

void PvsProcessor::end() {
    // Exclusion sets each visible byte from scratch, while the distance and frustum stages only
    // clear bytes, so exclusion has to run first.
    doExclusion();
    doDistanceAndLod();
    doCulling();
    if (mode == 1) {
        prepareDrawCallsDefault();
        doRenderCalls();
    } else {
        doRenderClassic();
    }
}

void PvsProcessor::doExclusion() {
    IMeshRenderFilter* filter = context ? context->meshFilter : nullptr;
    // Without a camera filter only the pass rules apply, with no layer limit.
    const int32_t pass = filter ? filter->pass() : 0;
    const auto* cameraFilter = dynamic_cast<const CameraMeshFilter*>(filter);
    const int32_t maxLayer = cameraFilter ? cameraFilter->maxLayer : INT_MAX;
    for (int32_t i = 0; i < entryCount; ++i)
        visible[i] = passAccepts(pass, maxLayer, layers[i], flags[i] & kCastShadows, flags[i] & kTransparent,
                                 flags[i] & kVisible)
                         ? 1
                         : 0;
}

void PvsProcessor::doDistanceAndLod() {
    const Camera* camera = context ? context->camera : nullptr;
    if (!camera) return;
    const float k = lodFovFactor(camera->fov);
    const vec3f eye = camera->matrix.getTranslation();
    for (int32_t i = 0; i < entryCount; ++i) {
        // Skipped: entries already hidden, entries that skip culling and entries with no LOD
        // range.
        if (!visible[i] || (flags[i] & kSkipCulling) || (lodIns[i] == 0 && lodOuts[i] == 0)) continue;
        const vec3f d = vec3f(spheres[i][0], spheres[i][1], spheres[i][2]) - eye;
        // The squared distance, scaled by the squared field-of-view factor, is compared with
        // squared bounds, so no square root is needed. Example: distance 10, factor 1, lodIn 5,
        // lodOut 8 and radius 2 give 100, which is above 64, so the entry is hidden.
        const float s = dot(d, d) * k * k;
        // A sphere larger than lodOut widens the far bound to its radius.
        const float m = std::max(lodOuts[i], spheres[i][3]);
        if (s < lodIns[i] * lodIns[i] || s > m * m) visible[i] = 0;
    }
}

void PvsProcessor::doCulling() {
    const Camera* camera = context ? context->camera : nullptr;
    if (!camera) return;
    for (int32_t i = 0; i < entryCount; ++i) {
        if (!visible[i] || (flags[i] & kSkipCulling)) continue;
        if (!camera->frustum.intersects({spheres[i][0], spheres[i][1], spheres[i][2]}, spheres[i][3])) visible[i] = 0;
    }
}

void PvsProcessor::doRenderClassic() {
    for (int32_t i = 0; i < entryCount; ++i) {
        if (!visible[i]) continue;
        Mesh* mesh = meshes[i];
        GraphicsManager* graphics = context->graphics;
        if (mesh->material && context->materialFilter) context->materialFilter->apply(mesh->material, *context);
        // A parentless mesh draws with whatever world matrix was last set.
        if (mesh->parent) graphics->setWorld(mesh->parent->worldMatrix);
        graphics->setVertexBuffer(mesh->vertexBuffer.get());
        graphics->setIndexBuffer(mesh->indexBuffer.get());
        graphics->applySharedBuffers();
        graphics->drawIndexed(mesh->indexCount, 0, 0);
    }
}

void PvsProcessor::prepareDrawCallsDefault() {
    drawCallCount = 0;
    const bool cubeMapPass = context && context->graphics && context->graphics->cubeMapPass;
    for (int32_t i = 0; i < entryCount; ++i) {
        if (!visible[i]) continue;
        const Mesh* mesh = meshes[i];
        DrawCallRecord& r = drawCalls[drawCallCount++];
        // Records are reused across batches; the reset clears the fields that a material-less or
        // parentless mesh would not write.
        r = DrawCallRecord();
        if (Material* material = mesh->material.get()) {
            r.shader = material->shader;
            r.material = material;
            r.blendMode = material->blendMode;
            r.rasterizerMode = (cubeMapPass && material->rasterizerMode == 0) ? 5 : material->rasterizerMode;
            r.depthMode = material->depthMode;
        }
        r.vertexBuffer = mesh->vertexBuffer.get();
        r.indexBuffer = mesh->indexBuffer.get();
        r.indexCount = mesh->indexCount;
        if (mesh->parent) {
            r.hasWorld = true;
            const mat44f& w = mesh->parent->worldMatrix;
            for (int row = 0; row < 4; ++row)
                for (int col = 0; col < 4; ++col) r.world[4 * col + row] = w(row, col);
        }
    }
}

void PvsProcessor::sortDrawCalls() {
    // The sort is stable, so records with equal keys keep their table order.
    std::stable_sort(drawCalls, drawCalls + drawCallCount,
                     [](const DrawCallRecord& a, const DrawCallRecord& b) { return sortKey(a) < sortKey(b); });
}

void PvsProcessor::bindMaterial(const Material* material) const {
    const int32_t shadowCount = shadowMaps ? static_cast<int32_t>(shadowMaps->size()) : 0;
    for (const TextureSlot& slot : material->textureSlots) {
        // The batch's shadow maps and cube map keep their slots.
        if (shadowCount > 0 && slot.slot >= kFirstShadowSlot && slot.slot < kFirstShadowSlot + shadowCount) continue;
        if (cubeMap && slot.slot == kCubeMapSlot) continue;
        vrxSetTexture(slot.slot, slot.texture.texture);
        // Only in-range slots are recorded in the graphics manager's cache, and each is marked as
        // not holding a render target.
        if (slot.slot >= 0 && slot.slot < GraphicsManager::kTextureSlots) {
            context->graphics->boundTextures[slot.slot] = slot.texture.texture;
            context->graphics->targetTextureBound[slot.slot] = false;
        }
    }
    for (const auto& buffer : material->buffers) {
        // Each buffer is marked dirty before apply, so apply treats it as changed every time the
        // material is bound.
        buffer->markDirty();
        buffer->apply();
    }
}

void PvsProcessor::doRenderCalls() {
    // An empty batch leaves the device as it was.
    if (drawCallCount == 0 || !context || !context->graphics) return;
    GraphicsManager* graphics = context->graphics;
    sortDrawCalls();

    // The shared camera, lighting and shadow buffers are applied once per batch, before any draw.
    for (ConstantBuffer* shared : {graphics->cbCamera, graphics->cbLighting, graphics->cbShadowMaps}) {
        shared->markDirty();
        shared->apply();
    }
    if (shadowMaps)
        for (size_t i = 0; i < shadowMaps->size(); ++i)
            if (RenderTarget* map = (*shadowMaps)[i]; map && map->depth)
                vrxSetTextureFromTarget(kFirstShadowSlot + static_cast<int32_t>(i), map->depth);
    if (cubeMap) cubeMap->bind(kCubeMapSlot);

    const DrawCallRecord* previous = nullptr;
    // Each state is bound only when it differs from the previous record's, and the first record
    // binds everything it has. A null shader, material or buffer leaves the earlier binding in
    // place.
    for (int32_t i = 0; i < drawCallCount; ++i) {
        const DrawCallRecord& r = drawCalls[i];
        const bool first = previous == nullptr;
        if (r.shader && (first || r.shader != previous->shader)) vrxBindShader(r.shader->device);
        if (r.material && (first || r.material != previous->material)) bindMaterial(r.material);
        if (first || r.blendMode != previous->blendMode) vrxSetBlendMode(r.blendMode);
        if (first || r.rasterizerMode != previous->rasterizerMode) vrxSetRasterizerMode(r.rasterizerMode);
        if (first || r.depthMode != previous->depthMode) vrxSetDepthMode(r.depthMode);
        if (r.vertexBuffer && (first || r.vertexBuffer != previous->vertexBuffer))
            vrxBindVertexBuffer(r.vertexBuffer->buffer);
        if (r.indexBuffer && (first || r.indexBuffer != previous->indexBuffer)) vrxBindIndexBuffer(r.indexBuffer->buffer);
        if (r.hasWorld) {
            // The 64 bytes are the 16 floats of the transposed matrix; a record without a world
            // matrix draws with the last one uploaded.
            graphics->cbPerObject->setData(r.world, 0, 64);
            graphics->cbPerObject->markDirty();
            graphics->cbPerObject->apply();
        }
        graphics->drawIndexed(r.indexCount, 0, 0);
        previous = &r;
    }
    // Here previous is the last record, since at least one record was drawn.
    syncGraphicsCache(*previous);
}

// The device calls above went around the graphics manager's caches; tell it what is bound now
// so its next setters do not skip a bind they need (material textures are noted as they are bound).
void PvsProcessor::syncGraphicsCache(const DrawCallRecord& last) const {
    // Walks back to the last record that has a shader, because a record without a material binds
    // none and the device keeps the earlier shader.
    GraphicsManager* graphics = context->graphics;
    for (int32_t i = drawCallCount - 1; i >= 0; --i)
        if (drawCalls[i].shader) {
            graphics->boundShader = drawCalls[i].shader;
            break;
        }
    graphics->blendMode = last.blendMode;
    graphics->rasterizerMode = last.rasterizerMode;
    graphics->depthMode = last.depthMode;
    // The shadow-map and cube-map slots are noted as holding render targets, matching the binds
    // made in doRenderCalls.
    if (shadowMaps)
        for (size_t i = 0; i < shadowMaps->size(); ++i)
            if (RenderTarget* map = (*shadowMaps)[i]; map && map->depth)
                graphics->noteTargetTexture(kFirstShadowSlot + static_cast<int32_t>(i));
    if (cubeMap) graphics->noteTargetTexture(kCubeMapSlot);
}
