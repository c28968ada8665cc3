#pragma once
// "SHOWROOM_SCREEN": the viewer's one top-level object. It builds the scene-node layout the
// cameras draw, the environments, the car, the camera manager, the control bar and the mirrors,
// places the car on the floor, prepares picture mode, and ends the program: after the exit fade
// (Escape) or, in picture mode, once the skin preview image has been saved.
#include <string>

#include "core/game_object.h"
#include "core/keyboard_manager.h"
#include "render/scene/box_extents.h"
#include "showroom/app/key_help.h"

class CarModel;
class Game;
class Node;
class NodeEvent;
class Showroom;
class ShowroomGUI;
class ShowroomMirrors;
class ShowRoomCameraManager;
struct OnNodeRenderEvent;

class ShowroomScreen : public GameObject, public IKeyEventListener {
public:
    // Seconds of picture mode before the preview image is taken.
    static constexpr float kPreviewDelay = 2.0f;

    ShowroomScreen(Game* game, bool pictureMode);
    // The child objects go first (they point into the scene), then the environments, the node
    // tree and the mirrors. The control bar belongs to the GUI root.
    ~ShowroomScreen() override;

    // Environment music, the picture-mode preview and quit, the exit fade and quit.
    void render(float dt) override;

    // Escape starts the exit fade; keypad plus and minus nudge the field of view.
    void onKeyEvent(const OnKeyEvent& event) override;
    void onKeyChar(int code) override {}
    // The keys onKeyEvent answers, for the help.
    static KeyHelpTable keyHelp();

    // The on-screen mirror overlay (listener of `virtualMirror`, which nothing activates).
    void drawVirtualMirror(const OnNodeRenderEvent& event);

    // "content\cars\<car>\skins\<skin>\preview_original.jpg"; empty when either name is empty or
    // not a single folder name, so a settings value cannot send the image elsewhere.
    static std::wstring previewPath(const std::wstring& carName, const std::wstring& skinName);
    // Why picture mode has saved no preview so far; empty once one was saved.
    std::wstring previewFailure() const;

    CarModel* car = nullptr;             // a child object
    Node* blurredNode = nullptr;         // "BLURRED_NODE": the environments
    Node* unblurredNode = nullptr;       // "UNBLURRED_NODE": the car
    Node* rootNode = nullptr;            // "ROOT_NODE", owned with the whole node tree
    NodeEvent* nodeEvent = nullptr;      // "NODE_EVENT": extra geometry under the car's subtree
    ShowroomGUI* gui = nullptr;          // the control bar, owned by the GUI root
    NodeEvent* virtualMirror = nullptr;  // "VIRTUAL_MIRROR", inactive
    Showroom* showroom = nullptr;        // owned
    ShowRoomCameraManager* cameraManager = nullptr;  // a child object
    ShowroomMirrors* mirrors = nullptr;  // owned
    BoxExtents carBox;                   // the car's world extents at construction
    bool exitRequested = false;
    bool pictureMode = false;
    bool previewRequested = false;
    float previewClock = 0;  // seconds summed in picture mode

private:
    void placeCar();
    void createCameraManager();
    void preparePictureMode();
    void updatePictureMode(float dt);
};
