#pragma once
// The game object "SHOWROOM_CAMERA_MANAGER": owns and drives the showroom's main camera. Every
// frame it polls its keys and places the camera by mode: a turntable orbit around the car, a
// flight into or out of the cockpit, a mouse look inside, the free mouse camera or the pose the
// screen set for picture mode. Its render and HUD phases draw the frame, take the screenshots and
// draw the black fade and the white flash.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "core/edge_trigger.h"
#include "core/game_object.h"
#include "core/interpolating_spline.h"
#include "core/vectors.h"
#include "showroom/app/key_help.h"
#include "showroom/camera/orbit_pose.h"
#include "showroom/camera/start_view.h"

class CameraForward;
class CameraMouseControl;
class CameraTrackSR;
class CarModel;
class INIReader;
class Node;
class NodeEvent;
class ShowroomScreen;
class SkyBox;
struct OnMouseWheelMovedEvent;

class ShowRoomCameraManager : public GameObject {
public:
    // Camera modes.
    enum Mode : std::int32_t {
        kOrbit = 1,
        kEnteringCar = 2,
        kLeavingCar = 3,
        kInsideCar = 4,
        kFreeCamera = 5,
        kFixedHeight = 6,
        kPictureMode = 7,
    };

    // What the manager uses of its screen. The screen fills it in when it creates the manager;
    // an empty function is skipped (no mirrors, no control bar) and a null node is not drawn.
    struct ScreenLinks {
        CarModel* car = nullptr;      // not owned
        Node* rootNode = nullptr;       // "ROOT_NODE"
        Node* blurredNode = nullptr;    // "BLURRED_NODE": the environments
        Node* unblurredNode = nullptr;  // "UNBLURRED_NODE": the car
        NodeEvent* eventNode = nullptr;  // "NODE_EVENT": render listeners, fake shadows
        std::function<bool()> pictureMode;
        std::function<void()> renderMirrors;  // called only when the mirror renderer is enabled
        std::function<void()> drawAppLogo;    // the control bar's application logo
        std::function<bool()> controlBarVisible;
        std::function<void(bool)> setControlBarVisible;  // with the visibility notification
    };

    ShowRoomCameraManager(ShowroomScreen* screen, Game* game, ScreenLinks links);
    // Deletes the main camera and the sky dome and removes the two listeners; the child objects
    // go with the GameObject part.
    ~ShowRoomCameraManager() override;

    // Keys, mode logic and camera placement.
    void update(float dt) override;
    // The scene through the main camera, the application logo, a pending screenshot, F8.
    void render(float dt) override;
    // The black fade, then the white screenshot flash.
    void renderHUD(float dt) override;

    // The keys and mouse actions the manager answers.
    static KeyHelpTable keyHelp();

    // Saves the back buffer now and starts the flash.
    void takeScreenshot();
    // Enters or leaves the car; nothing without a cockpit or during a flight. A flight starts
    // from where the camera is, never from the rest of an interrupted one.
    void toggleCockpit();

    CameraForward* createMainCamera(INIReader& video, bool motionBlur);
    // Look-at from the camera's position to `lookTarget`, then `roll`.
    void placeOrbitCamera();
    // Arrow keys and right-mouse drag; returns the orbit position.
    vec3f orbitInput(float dt);
    // The orbit position of the current pitch, yaw and distance.
    vec3f orbitPosition() const;
    void mouseLook();
    void updateCameraPath(float dt);
    void drawDebugSplines();

    // Default screenshot file name: "Showroom_" + car + "_" + day-month-year-hour-minute-second
    // + the extension of the format.
    static std::wstring screenshotFileName(const std::wstring& carName, const std::tm& localTime,
                                           std::int32_t format);
    // Documents + "\Velquor\screens\".
    static std::wstring screenshotFolder();
    // The user's showroom_start.ini, where F9 writes the custom preview pose.
    static std::wstring customPoseFile();

    std::int32_t mode = kOrbit;
    float rotationSpeed = 1.0f;  // degrees of yaw per second
    float roll = 0;              // radians, about the view axis after every look-at
    CameraForward* mainCamera = nullptr;  // owned
    vec3f cockpitFov{0, 0, 0};  // x: current, y: outer end of the cockpit path, z: inside
    CameraMouseControl* mouseControl = nullptr;  // a child object, owned by the tree
    // The start settings as read at construction, each value checked.
    StartView startView;
    // Applied to the main camera every frame; a start file that cannot be read keeps the defaults.
    float cameraFov = StartView{}.fov;
    float nearPlane = StartView{}.nearPlane;
    float farPlane = StartView{}.farPlane;
    float blurQuality = 0;
    vec3f shadowSplits{0, 0, 0};
    float fadeTimer = 0;
    float fadeLength = 2.5f;
    bool captureWithoutBackground = false;  // nothing in the showroom sets it
    vec4f captureClearColor{0, 0, 0, 0};
    std::wstring screenshotPath;  // empty: the default name
    bool screenshotPathSaved = false;  // an image reached screenshotPath
    vec3f startPosition{0, 0, 0};
    float pitch = 75;  // degrees from +Y
    float pitchMin = orbit::kPitchMin;
    float pitchMax = orbit::kPitchMax;
    float yaw = -90;   // degrees; -90 puts the camera on the +Z side
    float orbitDistance = 0;
    float orbitDistanceMin = orbit::kDistanceMin;
    float orbitDistanceMax = orbit::kDistanceMax;
    float debugMarkerLeft = 0;
    float debugMarkerRight = 0;
    std::int32_t screenshotFormat = 1;  // 0 JPEG, 1 PNG, 2 BMP
    bool showDebugPaths = false;        // nothing in the showroom sets it
    bool rightButtonWasDown = false;
    float flashTimer = 0;
    std::int32_t lastCursorX = 0;
    std::int32_t lastCursorY = 0;
    vec3f returnPosition{0, 0, 0};
    vec3f lookTarget{0, 0.5f, 0};
    EdgeTrigger f8Trigger;
    EdgeTrigger f7Trigger;
    bool screenshotRequested = false;
    bool customPose = false;  // picture mode's custom pose: the orbit reads no input
    CameraTrackSR* trackCamera = nullptr;  // a child object, owned by the tree
    CarModel* car = nullptr;               // not owned
    InterpolatingSpline cameraPath;
    InterpolatingSpline debugPathLeft;
    InterpolatingSpline debugPathRight;
    float pathProgress = 0;

    ScreenLinks links;
    std::unique_ptr<SkyBox> skyBox;  // the main camera only points to it

private:
    void applyStartView(const StartView& view);
    void writeCustomPose();
    void onMouseWheel(const OnMouseWheelMovedEvent& event);
    // Q and E turn the sun about the vertical, from where it is; a locked sun stays put.
    void turnLight(float dt);
    // The cursor is hidden on the way into the car and inside it, shown in every other mode.
    void showCursorForMode();

    bool cursorHidden = false;  // this manager holds one hide on the system cursor
};
