#include "showroom/car/showroom_suspension_animator.h"

#include <cmath>

#include "platform/os/print.h"
#include "render/scene/node.h"
#include "showroom/car/car_model.h"

namespace {

const std::wstring kTargetPrefix = L"DIR_";
constexpr float kNoDirection = 1e-5f;  // model units (metres)

// Row-vector rotation by angle a about the unit axis k.
mat44f axisRotation(const vec3f& k, float a) {
    const float s = std::sin(a), co = std::cos(a), u = 1 - co;
    mat44f r;
    r(0, 0) = k.x * k.x * u + co;       r(0, 1) = k.x * k.y * u + k.z * s; r(0, 2) = k.x * k.z * u - k.y * s;
    r(1, 0) = k.x * k.y * u - k.z * s;  r(1, 1) = k.y * k.y * u + co;      r(1, 2) = k.y * k.z * u + k.x * s;
    r(2, 0) = k.x * k.z * u + k.y * s;  r(2, 1) = k.y * k.z * u - k.x * s; r(2, 2) = k.z * k.z * u + co;
    r(3, 3) = 1;
    return r;
}

void aim(const AimConstraint& c) {
    const mat44f toParent = inverse(c.node->parent->getWorldMatrix());
    const vec3f target = transformPoint(c.target->getWorldMatrix().getTranslation(), toParent);
    const vec3f rest = c.restMatrix.getTranslation();
    const vec3f toTarget = target - rest;
    // A marker on the part's own origin gives no direction: the part keeps its rest pose. The
    // parent's inverse alone leaves micrometres of rounding, so "on the origin" has a margin.
    if (toTarget.length() <= kNoDirection) {
        c.node->matrix = c.restMatrix;
        return;
    }
    const vec3f d = normalizeSafe(toTarget);
    // The angle is taken between unit vectors, so a scaled part turns as far as an unscaled one.
    const vec3f x = normalizeSafe(row(c.restMatrix, 0));
    const float cosine = dot(x, d);
    const float angle = (cosine > -1 && cosine < 1) ? std::acos(cosine) : 0.0f;
    c.node->matrix = c.restMatrix * axisRotation(normalizeSafe(cross(x, d)), angle);
    c.node->matrix.setTranslation(rest);
}

}  // namespace

ShowroomSuspensionAnimator::ShowroomSuspensionAnimator(CarModel* car)
    : GameObject(L"SUSPENSION_ANIMATOR", car ? car->game : nullptr), car(car) {}

void ShowroomSuspensionAnimator::addModel(Node* model) {
    records.emplace_back();
    SuspensionRecord& record = records.back();
    record.model = model;
    if (model) collectConstraints(model, record);
}

float ShowroomSuspensionAnimator::getValue(int i) {
    if (records.empty() || i < 0 || i >= 4) return 0;
    return records.front().values[i];
}

float ShowroomSuspensionAnimator::getSecondValue(int i) {
    if (records.empty() || i < 0 || i >= 4) return 0;
    return records.front().secondValues[i];
}

void ShowroomSuspensionAnimator::updateConstraints() {
    for (SuspensionRecord& record : records)
        for (const AimConstraint& c : record.constraints) aim(c);
}

void ShowroomSuspensionAnimator::collectConstraints(Node* node, SuspensionRecord& record) {
    if (node->name.starts_with(kTargetPrefix)) {
        const std::wstring partName = node->name.substr(kTargetPrefix.size());
        // Only the marker's own family is searched, so equally named parts elsewhere are left
        // alone; a marker at the model root has no family.
        Node* part = node->parent ? node->parent->findChild(partName, true) : nullptr;
        if (part) {
            record.constraints.push_back({part, part->matrix, node});
        } else {
            os::print("WARNING: Costrained node %S not found for target %S\n", partName.c_str(), node->name.c_str());
        }
    }
    for (Node* child : node->children) collectConstraints(child, record);
}
