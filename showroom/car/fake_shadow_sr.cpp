/*
 * Draws the soft shadows under the car. The constructor checks that the wheel and suspension nodes
 * exist and fails fatally on the first missing one. It reads the tyre offsets and the body size
 * from the car's data files and subscribes to the node event's render callback. On each main-pass
 * render the callback saves the draw states, then draws the body quad placed from the car root's
 * local matrix, then one quad per tyre placed from its suspension node's world matrix. The
 * destructor unsubscribes, so the callback is live only while the object exists.
 */
#include "showroom/car/fake_shadow_sr.h"

#include "core/critical_error.h"
#include "core/ini_reader.h"
#include "core/mat44f.h"
#include "core/path.h"
#include "platform/os/print.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/saved_draw_states.h"
#include "render/scene/node_event.h"
#include "showroom/app/game.h"

namespace {

// The model must carry the node: without it the shadows cannot follow the car.
Node* requireNode(Node* carRoot, const std::wstring& name, const wchar_t* what) {
    Node* node = carRoot->findChild(name, true);
    if (!node) {
        const std::wstring text = std::wstring(L"COULD NOT FIND ") + what + L" OBJECT " + name;
        raiseCriticalError(criticalErrorReason(text));
    }
    return node;
}

// Rows 0 to 2 of the frames built here carry the axes and row 3 carries the translation with w =
// 1, as in the row-vector matrices this file reads.
void setRow(mat44f& m, int r, const vec3f& v, float w) {
    m(r, 0) = v.x;
    m(r, 1) = v.y;
    m(r, 2) = v.z;
    m(r, 3) = w;
}

void emit(GLRenderer* r, float u, float v, const vec3f& point) {
    r->texCoord2f(u, v);
    r->vertex3fv(point);
}

}  // namespace

CarFakeShadowSR::CarFakeShadowSR(Node* carRoot_, NodeEvent* nodeEvent_, Game* game_, const std::wstring& carName)
    : GameObject(L"CAR_FAKE_SHADOW", game_), carRoot(carRoot_), nodeEvent(nodeEvent_) {
    // Every wheel is checked before any suspension, so the first missing name is the one reported.
    for (const std::wstring& name : kFakeShadowWheelNames) requireNode(carRoot, name, L"WHEEL");
    for (size_t i = 0; i < kFakeShadowSuspensionNames.size(); ++i)
        suspensionNodes[i] = requireNode(carRoot, kFakeShadowSuspensionNames[i], L"SUSPENSION");

    // Each key is a suspension name, so offset i belongs to suspension i. Without the file every
    // offset stays 0.
    INIReader suspensions(L"content\\cars\\" + carName + L"\\data\\suspensions.ini");
    if (suspensions.ready)
        for (size_t i = 0; i < kFakeShadowSuspensionNames.size(); ++i)
            tyreOffsets[i] = suspensions.getFloat(L"GRAPHICS_OFFSETS", kFakeShadowSuspensionNames[i]);

    nodeEvent->onRender.addListener(this, [this](const OnNodeRenderEvent& event) { onNodeRender(event); });
    shader = game->graphics->getShader(L"tzFakeCarShadows");

    // Each tyre quad spans 2 * 0.3 = 0.6 units on a side.
    tyreHalfSize = 0.3f;
    INIReader ambient(L"content/cars/" + carName + L"/data/ambient_shadows.ini");
    // Without this file the body keeps its default half sizes of 2 by 4, which is a 4 by 8 quad.
    if (ambient.ready) {
        bodyHalfWidth = ambient.getFloat(L"SETTINGS", L"WIDTH");
        bodyHalfLength = ambient.getFloat(L"SETTINGS", L"LENGTH");
    }

    // Only the presence of the body picture decides; when it is absent the tyre pictures are not
    // fetched either, and all texture refs keep their default values.
    if (Path::fileExists(L"content/cars/" + carName + L"/body_shadow.png")) loadTextures(carName);
}

CarFakeShadowSR::~CarFakeShadowSR() { nodeEvent->onRender.removeListener(this); }

void CarFakeShadowSR::loadTextures(const std::wstring& carName) {
    ResourceStore* store = game->graphics->textures;
    const std::wstring folder = L"content/cars/" + carName + L"/";
    bodyTexture = store->getTexture(folder + L"body_shadow.png");
    for (size_t i = 0; i < tyreTextures.size(); ++i)
        tyreTextures[i] = store->getTexture(folder + L"tyre_" + std::to_wstring(i) + L"_shadow.png");
}

void CarFakeShadowSR::onNodeRender(const OnNodeRenderEvent& event) {
    const RenderContext* context = event.context;
    // Shadows are drawn only for pass 0 of a render that has a mesh filter, and never for later
    // passes of the same scene.
    if (!context || !context->meshFilter || context->meshFilter->pass() != 0) return;
    // The pass goes on after the shadows with the states its material filter believes are bound.
    const SavedDrawStates saved(game->graphics, 0);
    drawBody();
    // Index i selects suspension node i, offset i and tyre texture i together.
    for (int i = 0; i < 4; ++i) drawTyre(i);
}

void CarFakeShadowSR::drawBody() {
    GraphicsManager* graphics = game->graphics;
    GLRenderer* r = graphics->renderer;
    r->begin(GLRenderer::Quads, shader);
    r->color3f(1, 1, 1);
    // The corners below are already computed in world terms from the root's matrix, so the world
    // transform is the identity.
    graphics->setWorld(mat44f().loadIdentity());
    graphics->setTexture(0, bodyTexture);
    graphics->setDepthMode(1);  // tested, not written
    graphics->setBlendMode(1);

    // The quad follows the car root's yaw and position on the floor, just above it.
    const mat44f& placement = carRoot->matrix;
    // Row 0 is the root's X axis, row 2 its Z axis and row 3 its position. For an unrotated root
    // at (5, 0, 3), corner(-2, -4) gives (3, 0, -1), lifted to (3, 0.01, -1).
    const auto corner = [&](float a, float b) {
        vec3f p = row(placement, 0) * a + row(placement, 2) * b + row(placement, 3);
        p.y = 0.01f;
        return p;
    };
    const float w = bodyHalfWidth, l = bodyHalfLength;
    emit(r, 0, 1, corner(-w, -l));
    emit(r, 0, 0, corner(-w, +l));
    emit(r, 1, 0, corner(+w, +l));
    emit(r, 1, 1, corner(+w, -l));
    r->end();
}

void CarFakeShadowSR::drawTyre(int i) {
    GraphicsManager* graphics = game->graphics;
    GLRenderer* r = graphics->renderer;
    r->begin(GLRenderer::Quads, shader);
    graphics->setTexture(0, tyreTextures[i]);
    graphics->setDepthMode(1);

    // The tyre's heading flattened onto the floor; an axis straight up or down flattens to zero
    // and collapses the quad rather than pointing it anywhere.
    const mat44f& wheel = suspensionNodes[i]->worldMatrix;
    // For a heading of (0.6, 0.8, 0), flattening gives (0.6, 0, 0), which normalises to (1, 0, 0).
    // Row 0 then becomes (0, 0, -1), at right angles to it on the floor.
    vec3f z = row(wheel, 2);
    z.y = 0;
    z = normalizeSafe(z);
    mat44f frame;
    setRow(frame, 0, {z.z, 0, -z.x}, 0);
    setRow(frame, 1, {0, 1, 0}, 0);
    setRow(frame, 2, z, 0);
    // The translation keeps the wheel's X and Z and drops its height, so the quad lies at y = 0.
    setRow(frame, 3, {wheel(3, 0), 0, wheel(3, 2)}, 1);
    graphics->setWorld(frame);

    // The offset slides the quad along the frame's X axis. With h = 0.3 and o = 0.1, X runs from
    // -0.4 to 0.2.
    const float h = tyreHalfSize, o = tyreOffsets[i];
    emit(r, 0, 1, {-h - o, 0, -h});
    emit(r, 0, 0, {-h - o, 0, +h});
    emit(r, 1, 0, {h - o, 0, +h});
    emit(r, 1, 1, {h - o, 0, -h});
    r->end();
}
