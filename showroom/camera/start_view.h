#pragma once
// The main camera's lens from the start settings' [SETTINGS] section: field of view (degrees) and
// the near and far clip planes. The defaults are the ones the sample content ships; they also
// stand in for any value that cannot make a picture.
class INIReader;

struct StartView {
    float fov = 30;
    float nearPlane = 0.1f;
    float farPlane = 500;

    // CAMERA_FOV, NEAR_PLANE and FAR_PLANE of a read file. A field of view outside (0, 180), a
    // near plane not above 0 or a far plane not above the near one takes the default, with one
    // "WARNING:" line naming the file, the key and the value used.
    static StartView read(INIReader& start);
};
