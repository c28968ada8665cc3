#pragma once
// The car's rear-view mirrors: the meshes named in the car's "data/mirrors.ini" get a material
// that shows one shared render target, into which the mirror camera draws the scene every frame
// from the car's [GRAPHICS] MIRROR_POSITION, looking backwards. The target holds the plain rear
// view; the glasses' texture coordinates run right to left, so they show it as a mirror would.
#include <memory>
#include <string>
#include <vector>

#include "core/vectors.h"
#include "render/render_target.h"
#include "render/texture_ref.h"
#include "showroom/mirrors/showroom_mirror_camera.h"

class CarModel;
class GraphicsManager;
class Node;
class SkyBox;

class ShowroomMirrors {
public:
    // Reads the settings, creates the target and the camera and converts the mirror meshes. The
    // car, the sky box (the main camera's) and the scene root are not owned and must outlive
    // this object's renders.
    ShowroomMirrors(CarModel* car, SkyBox* skyBox, Node* sceneRoot);
    // Delete after the car's nodes (their mirror materials point to the textures).
    ~ShowroomMirrors();
    ShowroomMirrors(const ShowroomMirrors&) = delete;
    ShowroomMirrors& operator=(const ShowroomMirrors&) = delete;

    // Creates the target and the camera when the per-user [MIRROR] SIZE allows an image of at
    // least one row; false otherwise, with nothing created.
    bool init(SkyBox* skyBox);
    // Draws the scene, without the car, into the target; call only when `enabled`.
    void render();

    std::unique_ptr<RenderTarget> target;  // RGBA16F, SIZE x SIZE / 4, colour and depth
    // One per converted mirror mesh: owned records borrowing the target's view, freed with the
    // target; the meshes' materials point to them, so the scene's nodes must go first.
    std::vector<TextureRef> mirrorTextures;
    bool enabled = true;
    CarModel* car = nullptr;  // not owned
    std::unique_ptr<ShowroomMirrorCamera> camera;
    vec3f position{0, 0, 0};   // the camera's world position
    Node* sceneRoot = nullptr;  // not owned

    // Gives every mesh of carRoot named in carFolder's "data/mirrors.ini" a new "MIRROR_IN"
    // material that shows target, appending one texture reference per converted mesh to textures
    // (the caller frees them with the target, after the meshes). The preview of the sample content
    // shares it.
    static void convertMeshes(const std::wstring& carFolder, Node* carRoot, const RenderTarget& target,
                              GraphicsManager* graphics, std::vector<TextureRef>& textures);

private:
    void convertMirrorMeshes();
};
