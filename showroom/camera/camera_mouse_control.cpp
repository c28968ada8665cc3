#include "showroom/camera/camera_mouse_control.h"

#include "audio/audio_engine.h"
#include "core/ini_reader.h"
#include "render/camera/camera.h"
#include "showroom/app/game.h"

CameraMouseControl::CameraMouseControl(const std::wstring& name, Game* game_, Camera* camera)
    : GameObject(name, game_), control(camera) {
    control.moveSpeed = 25;
    INIReader track(L"system/cfg/camera_track.ini");
    if (track.ready) {
        const float scale = track.getFloat(L"CAMERA_SETTINGS", L"DISTANCE_SCALE");
        // A missing or zero scale has no reciprocal; the default stays.
        if (scale != 0) distanceScale = 1 / scale;
    }
}

void CameraMouseControl::update(float dt) {
    control.update(dt);
    Camera* camera = control.getCamera();
    const vec3f position = camera->matrix.getTranslation();
    // The main loop never passes a zero step; a direct call with one must not send an infinite
    // velocity to the sound engine.
    vec3f velocity{0, 0, 0};
    if (hasLastPosition && dt > 0) velocity = (position - lastPosition) * (1 / dt);
    if (game->audio) game->audio->setListener(camera->getWorldMatrix(), velocity);
    lastPosition = position;
    hasLastPosition = true;
}
