#pragma once
// The application object: owns the window, the frame clock, the keyboard manager, the pad, the
// graphics manager, the GUI root, the audio engine and the object tree, and runs the main loop.
// Every GameObject reaches the rest of the program through it.
//
// A frame runs five phases: update, render, renderHUD, renderAudio (each a pre-order walk of the
// active objects) and postRender (present). Everything runs on the main thread.
#include <cstdint>
#include <memory>
#include <string>

#include "core/event.h"
#include "core/game_object.h"
#include "core/game_time.h"
#include "core/graphics_settings.h"
#include "core/keyboard_manager.h"
#include "core/render_window.h"
#include "core/x360_joypad.h"
#include "showroom/app/on_quit_event.h"

class AudioEngine;
class GraphicsManager;

namespace tzgui {
class GUI;
}

class Game {
public:
    // sleepTimeMs value that skips the end-of-frame sleep call.
    static constexpr std::uint32_t kNoSleep = 0xFFFFFFFFu;

    // Opens the window and starts the device, the GUI and (unless disabled in
    // "system/cfg/audio_engine.ini") the audio. The settings are lent for the object's lifetime;
    // the window writes its handle into them.
    Game(const std::wstring& title, GraphicsSettings& settings);
    // Deletes the tree (last child first), then the GUI, the audio engine and the graphics manager.
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Runs frames until a quit is requested and not withdrawn, or the pump sees the quit message;
    // then silences the audio and shuts the tree down, children before parents.
    void run();
    // One pass: the frame clock, then the phases when the step is positive.
    void onIdle();
    virtual void requestQuit();

    // Pre-order walks: an inactive object skips its whole subtree.
    void updateTree(GameObject* object, float dt);
    void renderTree(GameObject* object, float dt);
    void renderHUDTree(GameObject* object, float dt);
    void renderAudioTree(GameObject* object, float dt);
    // Post-order over every object, active or not.
    void shutdownTree(GameObject* object);
    // Deletes a subtree, last child first, each child's subtree before the child.
    void deleteTree(GameObject* object);

    bool drawHUD = true;   // false: renderHUD skips the GUI and the renderHUD walk
    bool present = true;   // false: postRender fires onNoPresent instead of presenting
    GameTime time;
    RenderWindow window;
    GraphicsManager* graphics = nullptr;  // owned
    float masterVolume = 1;               // 0 to 1, from the per-user "cfg/audio.ini"
    AudioEngine* audio = nullptr;         // owned; null when audio is disabled
    GameObject* root = nullptr;           // owned: "ROOT"
    tzgui::GUI* gui = nullptr;            // owned
    KeyboardManager keyboard;
    std::unique_ptr<X360Joypad> joypad;   // nothing polls it
    std::uint32_t sleepTimeMs = 0;        // slept at the end of every frame; kNoSleep: no call

    Event<float> onHUD;          // renderHUD, before the GUI
    Event<float> onPostHUD;      // end of renderHUD
    Event<float> onNoPresent;    // in place of presenting
    Event<float> onUpdate;       // after the update walk
    Event<double> onFrameStart;  // every pass, with the frame's time stamp (ms)
    Event<double> onFrameEnd;    // every pass, also on a zero step
    Event<OnQuitEvent> onQuit;   // while a quit is pending; a listener may clear quitRequested
    bool quitRequested = false;

private:
    void startAudio();
    void subscribeWindowHandlers();
    template <void (GameObject::*Phase)(float)>
    void walkActive(GameObject* object, float dt);
};
