/*
 * Moves one part's animation by dt per step toward position 1 or 0; only a position of exactly 0
 * or 1 counts as rest.
 */
#include "showroom/car/car_animation.h"

CarAnimation::CarAnimation(const std::wstring& path, Node* root) {
    loadAnimation(tracks, path);
    animation = std::make_unique<Animation>(tracks, root, true);
}

bool CarAnimation::isAtRest() const {
    const float p = getPosition();
    return p == 0 || p == 1;
}

void CarAnimation::step(bool target, float dt) {
    const float p = getPosition();
    if (target)
        setPosition(p < 1 ? p + dt : 1);
    else
        setPosition(p > 0 ? p - dt : 0);
}
