#pragma once
// The base of every camera: transform, lens and clear settings, the matrices it hands to the
// graphics manager, the view frustum it culls with, and a plain one-pass render.
#include <cstdint>
#include <functional>
#include <string>

#include "core/mat44f.h"
#include "core/vectors.h"
#include "render/camera/bounding_frustum.h"

class GraphicsManager;
class Node;
class RenderTarget;
class SkyBox;
struct RenderContext;

class Camera {
public:
    Camera(const std::wstring& name, GraphicsManager* graphics);
    virtual ~Camera() = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    virtual void render(Node* root, float dt);
    // Right-handed perspective from fov, aspect (or the window's) and the planes.
    virtual mat44f getProjectionMatrix();
    virtual mat44f getViewMatrix();
    virtual mat44f getWorldMatrix() { return matrix; }

    // Hands projection and view to the graphics manager and rebuilds the frustum.
    void apply();
    void clear();
    void drawDebug(bool depthOn);
    // Draws one opaque pass over `scene` (drawScene) with the sky box, when set, behind it under
    // an identity world. After a depth clear to the far plane the sky goes after the pass with a
    // depth test that passes only where the pass left the far plane, so a renderer that tests
    // depth before shading skips the hidden sky; but when the pass would draw a material that
    // blends or writes no depth, or the clear leaves no far plane, it goes first untested.
    void renderWithSky(RenderContext& opaque, Node* scene, const std::function<void()>& drawScene);
    // Whether the clear lets the sky go after the scene.
    bool skyAfterScene() const;

    // Rotates about a camera-local axis; the position stays.
    void rotate(const vec3f& axis, float angle);
    void pitch(float angle) { rotate({1, 0, 0}, angle); }
    void roll(float angle) { rotate({0, 0, 1}, angle); }
    void moveForward(float distance);
    void moveRight(float distance);
    void moveUp(float distance) { matrix.m[13] += distance; }

    float fov = 60;  // vertical, degrees
    mat44f matrix;   // rows: right, up, back (looks along minus row 2), position
    std::wstring name;
    float nearPlane = 0.1f;
    float farPlane = 5000;
    int32_t clearMode = 2;  // 0 colour, 1 depth, 2 both, other values nothing
    int32_t debugMode = 0;
    vec4f clearColor{0, 0, 0, 1};
    float clearDepth = 1;
    SkyBox* skyBox = nullptr;  // not owned
    BoundingFrustum frustum;
    Node* debugNode = nullptr;       // not owned
    RenderTarget* target = nullptr;  // not owned
    float exposureFactor = 40;
    float aspect = -1;  // -1: window width / height
    float maxLayer = 5;
    float dofFactor = 0;
    float dofFocus = 500;
    float dofRange = 10000;
    bool mirrored = false;  // flips x before projection
    float lodScale = 1;
    bool isCubeMapCamera = false;
    GraphicsManager* graphics = nullptr;

private:
    // When the sky box is drawn: before the scene, or after the opaque scene where it shows.
    enum class SkyTurn { BeforeScene, AfterScene };
    SkyTurn skyTurn(Node* scene, RenderContext& opaque);
    void renderSkyBox(RenderContext& context, SkyTurn turn);
};
