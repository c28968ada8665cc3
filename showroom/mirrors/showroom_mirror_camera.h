#pragma once
// "MIRROR_CAMERA": draws the scene for the car's rear-view mirrors in one plain pass (no shadow
// maps, cube map or post-processing). It draws a mirror image, so it culls the faces the main
// camera culls on the other side.
#include "render/camera/camera.h"

class ShowroomMirrorCamera : public Camera {
public:
    ShowroomMirrorCamera(const std::wstring& name, GraphicsManager* graphics);
    ~ShowroomMirrorCamera() override = default;

    // Sky dome first (when set), then the scene in pass 0; dt is not used.
    void render(Node* root, float dt) override;
};
