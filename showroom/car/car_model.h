#pragma once
// The game object "CAR_MODEL": the one car on display. It loads the car's model below the node
// "CAR_ROOT" with a skin manager in between, the cockpit camera paths, the door sound and, outside
// picture mode, the animated parts and the lights. The screen hangs `carRoot` into its scene,
// which owns the node tree from then on.
#include <memory>
#include <string>
#include <vector>

#include "core/critical_error.h"
#include "core/edge_trigger.h"
#include "core/game_object.h"
#include "core/vectors.h"
#include "showroom/app/key_help.h"

class AudioEvent;
class CarAnimation;
class CarLights;
class Node;
class ShowroomScreen;
class ShowroomSkinManager;
class ShowroomSuspensionAnimator;
class SoundBank;

// The door sound. The event goes before the bank (fields are destroyed in reverse order), so its
// sound stops before the bank is unloaded.
struct CarModelSounds {
    CarModelSounds();
    ~CarModelSounds();
    CarModelSounds(const CarModelSounds&) = delete;
    CarModelSounds& operator=(const CarModelSounds&) = delete;

    bool enabled = true;               // cleared when the right-door animation is missing
    std::unique_ptr<SoundBank> bank;   // the car's sound bank, or null
    std::unique_ptr<AudioEvent> door;  // the door event, or null
};

class CarModel : public GameObject {
public:
    // Does all the loading. The screen (which may be null) is not owned; the game and the
    // picture-mode flag are the screen's.
    CarModel(ShowroomScreen* screen, Game* game, bool pictureMode);
    // Deletes the lights, the door event, the bank and the animation records; the node tree
    // belongs to the scene.
    ~CarModel() override;

    // Polls the car keys and steps the animated parts.
    void update(float dt) override;
    // Rewrites the light emissive colours from `lightsOn` and `brakeOn`.
    void render(float dt) override;

    std::wstring getCarName() const { return carName; }
    // Sub-folder names of the car's "skins" folder, in listing order.
    std::vector<std::wstring> listSkins() const;

    // The key poll and the part commands (with `update` and the animation loading, they live
    // beside `CarAnimation` in car_animation.h / car_model_animations.cpp).
    void handleKeys();
    // The keys handleKeys answers. The wings and extras are the car's own parts.
    static KeyHelpTable keyHelp();
    void toggleDoors();
    void toggleWingAnimation(int index);

    Node* carRoot = nullptr;        // "CAR_ROOT"; owned by the scene once placed
    Node* steeringWheel = nullptr;  // "STEER_HR", or null
    bool hasCockpit = false;        // both cockpit paths hold points and the wheel was found
    CarModelSounds doorSound;
    ShowroomScreen* screen = nullptr;  // not owned
    std::vector<vec3f> cockpitPathLeft;   // "FLYCAM_L_0", "FLYCAM_L_1", ... local translations
    std::vector<vec3f> cockpitPathRight;  // "FLYCAM_R_0", ...
    std::wstring carName;
    std::wstring modelFile;  // relative to the car folder
    ShowroomSkinManager* skinManager = nullptr;  // lives in the carRoot tree
    // "model file <path> could not be read whole: <first fault>"; empty when it was.
    std::wstring modelDamage;
    // While the car lives, a fatal end names the model file the reader could not read whole.
    std::unique_ptr<CriticalErrorNote> damagedModelNote;
    std::vector<CarAnimation*> doors;   // owned
    std::vector<CarAnimation*> wings;   // owned
    std::vector<CarAnimation*> extras;  // owned
    CarAnimation* lightsAnimation = nullptr;  // owned, or null
    CarAnimation* shiftAnimation = nullptr;   // owned, or null
    CarAnimation* wiperAnimation = nullptr;   // owned, or null
    EdgeTrigger lightsKey;  // Numpad 7
    EdgeTrigger brakeKey;   // Numpad 8
    ShowroomSuspensionAnimator* suspensionAnimator = nullptr;  // a child object, owned by the tree
    bool lightsOn = false;
    bool brakeOn = false;
    bool doorsOpen = false;
    bool pictureMode = false;
    std::unique_ptr<CarLights> lights;  // or null

    // Sets the tyre flag of the material of every mesh in the subtree whose shader is "tzTyres".
    static void markTyreMaterials(Node* root);

    // Loading steps, in the order the constructor runs them. The door and part animations come
    // before and after the lights object.
    void setUpDoorSound();
    void loadModel();
    void loadDoorAnimations();
    void loadPartAnimations();
    void setDoorsClosed();
    void deleteAnimations();
    // "content/cars/" + carName
    std::wstring carFolder() const;
};
