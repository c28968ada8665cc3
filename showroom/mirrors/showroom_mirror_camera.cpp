/*
 * Draws one plain pass into the camera's target: the camera's state is applied and the target
 * cleared, then the sky and the scene are drawn through a plain material filter and a mesh filter
 * limited to layers up to maxLayer.
 */
#include "showroom/mirrors/showroom_mirror_camera.h"

#include "render/camera/camera_mesh_filter.h"
#include "render/graphics_manager.h"
#include "render/scene/material_filter.h"
#include "render/scene/node.h"

ShowroomMirrorCamera::ShowroomMirrorCamera(const std::wstring& name, GraphicsManager* graphics)
    : Camera(name, graphics) {}

void ShowroomMirrorCamera::render(Node* root, float) {
    CameraMeshFilter meshFilter(this, 0, static_cast<int32_t>(maxLayer));
    MaterialFilter materialFilter;
    RenderContext context{&materialFilter, &meshFilter, graphics, this};
    apply();
    clear();
    renderWithSky(context, root, [&] {
        if (root) root->render(context);
    });
    graphics->setDepthMode(0);
}
