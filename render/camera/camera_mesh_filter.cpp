/*
 * Decides whether one camera pass draws a drawable: flag and layer rules first, then a
 * level-of-detail distance band scaled by the camera's lodScale and field of view, then a
 * bounding-sphere frustum test.
 */
#include "render/camera/camera_mesh_filter.h"

#include <algorithm>
#include <cmath>

#include "render/camera/camera.h"
#include "render/scene/renderable.h"

bool passAccepts(int32_t pass, int32_t maxLayer, int32_t layer, bool castShadows, bool isTransparent,
                 bool isVisible) {
    if (layer > maxLayer) return false;
    if (pass == 2 && !castShadows) return false;
    // Transparent drawables pass only in passes 1 and 2; opaque ones never in pass 1.
    if (isTransparent ? (pass != 1 && pass != 2) : pass == 1) return false;
    // The shadow pass ignores isVisible.
    return pass == 2 || isVisible;
}

// A fov of 40 gives 0.5; 80 and above gives 1.
float lodFovFactor(float fov) { return std::clamp(fov * 0.0125f, 0.0f, 1.0f); }

float worldSphereRadius(float radius, const mat44f& parentWorld) {
    const float l0 = rowLength(parentWorld, 0), l1 = rowLength(parentWorld, 1), l2 = rowLength(parentWorld, 2);
    if (l0 == 1 || l1 == 1 || l2 == 1) return radius;
    return radius * std::max({l0, l1, l2});
}

bool CameraMeshFilter::accept(Renderable* r, const mat44f& parentWorld) {
    if (!passAccepts(renderPass, maxLayer, r->layer, r->castShadows, r->isTransparent, r->isVisible)) return false;
    if (r->skipCulling || !camera) return true;

    // A narrower field of view makes objects count as nearer.
    const float d = camera->lodScale * lodFovFactor(camera->fov);
    const vec3f centre = transformPoint(r->sphereCenter, parentWorld);
    const float radius = worldSphereRadius(r->sphereRadius, parentWorld);

    if (r->lodIn != 0 || r->lodOut != 0) {
        const vec3f delta = centre - camera->matrix.getTranslation();
        // Squared distance times d squared, so no square root. Example: distance 100, d 0.5 gives
        // s 2500; lodIn 60 squares to 3600 and rejects.
        const float s = dot(delta, delta) * d * d;
        if (r->lodIn * r->lodIn > s) return false;
        const float m = std::max(r->lodOut, r->sphereRadius);
        if (s > m * m) return false;
    }
    return camera->frustum.intersects(centre, radius);
}
