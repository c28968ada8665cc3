/*
 * Turns the camera's transform and lens into the matrices it hands the graphics manager, clears,
 * and draws. apply sets projection and view and rebuilds the frustum from their product. render
 * applies and clears, then walks the tree inside renderWithSky, which draws the sky box in a pass
 * of its own, either before or after the scene.
 */
#include "render/camera/camera.h"

#include <cmath>

#include "render/camera/camera_mesh_filter.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/scene/backdrop_check.h"
#include "render/scene/material_filter.h"
#include "render/scene/node.h"
#include "render/scene/pvs_processor.h"
#include "render/sky_box.h"

Camera::Camera(const std::wstring& name_, GraphicsManager* graphics_) : name(name_), graphics(graphics_) {
    matrix.loadIdentity();
}

mat44f Camera::getProjectionMatrix() {
    // fov is in degrees. With aspect -1, a 1920 x 1080 window gives a ratio of 1.78.
    const float fovY = fov * kDegToRad;
    float ratio = aspect;
    // Without a manager there is no window to take the shape of: square.
    if (ratio == -1)
        ratio = graphics ? static_cast<float>(graphics->settings.width) / static_cast<float>(graphics->settings.height)
                         : 1.0f;
    return perspectiveRH(fovY, ratio, nearPlane, farPlane);
}

mat44f Camera::getViewMatrix() {
    const vec3f eye = matrix.getTranslation();
    // Looks from the position toward minus row 2, with row 1 as up.
    return lookAtRH(eye, eye - row(matrix, 2), row(matrix, 1));
}

void Camera::apply() {
    mat44f p = getProjectionMatrix();
    // The flip is multiplied in before the projection, so view-space x is negated; the frustum
    // below is built from the flipped matrix.
    if (mirrored) {
        mat44f flip = mat44f::identity();
        flip(0, 0) = -1;
        p = flip * p;
    }
    const mat44f v = getViewMatrix();
    graphics->setProjection(p);
    graphics->setView(v, this);
    // Rows go on the left, so v * p maps world to clip; culling after apply therefore matches the
    // matrices just handed over.
    frustum.update(v * p);
}

void Camera::clear() {
    const float colour[4] = {clearColor.x, clearColor.y, clearColor.z, clearColor.w};
    // Modes 0 to 2 pick colour, depth or both; any other value leaves the target untouched.
    switch (clearMode) {
        case 0: graphics->clearColor(colour); break;
        case 1: graphics->clearDepth(clearDepth); break;
        case 2:
            graphics->clearColor(colour);
            graphics->clearDepth(clearDepth);
            break;
        default: break;
    }
}

void Camera::render(Node* root, float) {
    // Takes meshes of layers 0 up to maxLayer truncated (5 by default). apply and clear run first,
    // so the frustum and the target are fresh for the visibility pass.
    CameraMeshFilter meshFilter(this, 0, static_cast<int32_t>(maxLayer));
    MaterialFilter materialFilter;
    RenderContext context{&materialFilter, &meshFilter, graphics, this};
    apply();
    clear();
    PvsProcessor* visibility = graphics->visibility;
    renderWithSky(context, root, [&] {
        visibility->begin(context, 0, nullptr, nullptr);
        if (root) root->render(context);
        visibility->end();
    });
}

// Modes 1 and 2 clear depth, and only a clear depth of 1 or more leaves the far plane that the
// after-scene sky test needs.
bool Camera::skyAfterScene() const { return (clearMode == 1 || clearMode == 2) && clearDepth >= 1; }

Camera::SkyTurn Camera::skyTurn(Node* scene, RenderContext& opaque) {
    // passNeedsBackdrop walks the scene with the opaque context; when it reports true, the sky
    // goes first.
    if (!skyAfterScene() || passNeedsBackdrop(scene, opaque)) return SkyTurn::BeforeScene;
    return SkyTurn::AfterScene;
}

void Camera::renderWithSky(RenderContext& opaque, Node* scene, const std::function<void()>& drawScene) {
    // Without a sky there is no turn to choose, nor a tree to walk for it.
    const SkyTurn turn = skyBox ? skyTurn(scene, opaque) : SkyTurn::BeforeScene;
    if (turn == SkyTurn::BeforeScene) renderSkyBox(opaque, turn);
    drawScene();
    if (turn == SkyTurn::AfterScene) renderSkyBox(opaque, turn);
}

void Camera::renderSkyBox(RenderContext& context, SkyTurn turn) {
    if (!skyBox) return;
    const bool after = turn == SkyTurn::AfterScene;
    PvsProcessor* visibility = graphics->visibility;
    graphics->setWorld(mat44f::identity());
    graphics->setDepthMode(after ? 1 : 2);
    visibility->begin(context, 0, nullptr, nullptr);
    skyBox->render(context);
    visibility->end();
    graphics->setDepthMode(0);
}

void Camera::drawDebug(bool depthOn) {
    if (!depthOn) graphics->setDepthMode(2);
    graphics->setWorld(mat44f::identity());
    // Modes 1 and 2 draw three unit axis lines from the world origin, each coloured by its axis
    // scaled to 3 (x gets 3, 0, 0). Otherwise the debug node, if any, is drawn after its world
    // matrices are refreshed.
    if (debugMode == 1 || debugMode == 2) {
        GLRenderer* lines = graphics->renderer;
        lines->begin(GLRenderer::Lines);
        const vec3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 3; ++i) {
            lines->color4f(3 * axes[i].x, 3 * axes[i].y, 3 * axes[i].z, 1);
            lines->vertex3f(0, 0, 0);
            lines->vertex3fv(axes[i]);
        }
        lines->end();
    } else if (debugNode) {
        CameraMeshFilter meshFilter(this, 0, static_cast<int32_t>(maxLayer));
        MaterialFilter materialFilter;
        RenderContext context{&materialFilter, &meshFilter, graphics, this};
        // The node is drawn with depth mode 0 even when depthOn is false.
        graphics->setDepthMode(0);
        Node::updateWorldMatrices(debugNode);
        debugNode->render(context);
    }
    if (!depthOn) graphics->setDepthMode(0);
}

void Camera::rotate(const vec3f& axis, float angle) {
    const vec3f position = matrix.getTranslation();
    // Multiplying on the left turns about the camera's own axes. The product also moves the
    // position row, which is why it is restored.
    matrix = rotationAboutAxis(axis, angle) * matrix;
    matrix.setTranslation(position);
}

// Row 2 points backward, so a positive distance moves the camera the way it looks.
void Camera::moveForward(float distance) { matrix.setTranslation(matrix.getTranslation() - row(matrix, 2) * distance); }

void Camera::moveRight(float distance) { matrix.setTranslation(matrix.getTranslation() + row(matrix, 0) * distance); }
