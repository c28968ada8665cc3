#pragma once
// "MIRROR_CAMERA": draws the scene for the car's rear-view mirrors in one plain pass (no shadow
// maps, cube map or post-processing). The picture is the plain view backwards; whoever shows it
// flips it left to right (the mirror glasses' texture coordinates, the on-screen mirror's quad).
#include "render/camera/camera.h"

class ShowroomMirrorCamera : public Camera {
public:
    ShowroomMirrorCamera(const std::wstring& name, GraphicsManager* graphics);
    ~ShowroomMirrorCamera() override = default;

    // Sky dome first (when set), then the scene in pass 0; dt is not used.
    void render(Node* root, float dt) override;
};
