/*
 * Sets the program up in dependency order, runs the main loop and tears down in reverse. The GUI
 * needs the graphics manager and keyboard, and the audio engine is handed to the GUI once started.
 * The window handlers reach the graphics manager, so they are removed before it is deleted. Each
 * pass of run calls onIdle, which advances the clock and, on a positive step, walks the object
 * tree through update, render, HUD and audio before presenting.
 */
#include "showroom/app/game.h"

#include <algorithm>
#include <cstddef>

#include "audio/audio_engine.h"
#include "core/ini_reader.h"
#include "core/timer.h"
#include "gui/gui.h"
#include "platform/os/print.h"
#include "render/graphics_manager.h"

Game::Game(const std::wstring& title, GraphicsSettings& settings)
    : window(title, settings), keyboard(&window), joypad(std::make_unique<X360Joypad>()) {
    initTimer();
    graphics = new GraphicsManager(settings);
    gui = new tzgui::GUI(graphics, title, &keyboard);
    startAudio();
    root = new GameObject(L"ROOT", this);
    subscribeWindowHandlers();
    sleepTimeMs = 0;
    gui->registerMouseHandlers(window);
    time.minFrameMs = settings.fpsCapMs;
    time.startMs = getTimeMs();
}

Game::~Game() {
    deleteTree(root);
    root = nullptr;
    delete gui;
    gui = nullptr;
    delete audio;
    audio = nullptr;
    // The window outlives the graphics manager: its events must not reach it any more.
    window.closedEvent.removeListener(this);
    window.resizeEvent.removeListener(this);
    delete graphics;
    graphics = nullptr;
    shutdownTimer();
}

void Game::startAudio() {
    {
        INIReader engineSettings(L"system/cfg/audio_engine.ini");
        if (!engineSettings.ready) os::print("ERROR: system/cfg/audio_engine.ini not found\n");
        const int enabled = engineSettings.getInt(L"SETTINGS", L"ENABLE_AUDIO");
        // A missing file leaves the audio on; only an explicit 0 turns it off for the run.
        if (enabled != 0 || !engineSettings.ready) audio = new AudioEngine();
    }
    {
        INIReaderDocuments levels(L"cfg/audio.ini", false);
        // A level of 1.4 becomes 1 and -0.2 becomes 0; a missing file gives full volume.
        masterVolume = levels.ready ? std::clamp(levels.getFloat(L"LEVELS", L"MASTER"), 0.0f, 1.0f) : 1.0f;
    }
    if (audio) audio->setMasterVolume(masterVolume);
    gui->setAudioEngine(audio);
}

void Game::subscribeWindowHandlers() {
    // The window layer destroys the window itself; here only the quit is requested.
    window.closedEvent.addListener(this, [this](const OnWindowClosedEvent&) { quitRequested = true; });
    window.resizeEvent.addListener(this, [this](const OnWindowResizeEvent& e) {
        if (graphics) graphics->resize(e.width, e.height);
    });
}

void Game::run() {
    while (window.pumpMessages()) {
        if (quitRequested) {
            onQuit.trigger(OnQuitEvent{0});
            // A listener that clears quitRequested cancels the quit, and the loop goes on.
            if (quitRequested) break;
        }
        onIdle();
    }
    if (audio) audio->silence();
    // Set again so that anything checking during shutdown sees the quit, whether it came from the
    // flag or from the pump returning false.
    quitRequested = true;
    shutdownTree(root);
}

void Game::onIdle() {
    time.update();
    const float dt = time.dt;
    onFrameStart.trigger(time.lastMs);
    // A step of zero or less skips every phase and the sleep, but onFrameStart and onFrameEnd
    // still fire.
    if (dt > 0) {
        updateTree(root, dt);
        onUpdate.trigger(dt);

        graphics->beginFrame();
        renderTree(root, dt);

        graphics->set2D();
        onHUD.trigger(dt);
        if (drawHUD) {
            gui->update(dt);
            renderHUDTree(root, dt);
        }
        onPostHUD.trigger(dt);

        renderAudioTree(root, dt);
        if (audio) audio->update(dt);

        if (present) graphics->endFrame();
        else onNoPresent.trigger(dt);

        // A sleepTimeMs of 0 still makes the call; only kNoSleep skips it.
        if (sleepTimeMs != kNoSleep) sleepMs(sleepTimeMs);
    }
    onFrameEnd.trigger(time.lastMs);
}

void Game::requestQuit() { quitRequested = true; }

template <void (GameObject::*Phase)(float)>
void Game::walkActive(GameObject* object, float dt) {
    // The object's own phase runs before its children's.
    if (!object->active) return;
    (object->*Phase)(dt);
    // By index: an object may append children while the walk runs.
    for (std::size_t i = 0; i < object->children.size(); ++i) walkActive<Phase>(object->children[i], dt);
}

void Game::updateTree(GameObject* object, float dt) { walkActive<&GameObject::update>(object, dt); }
void Game::renderTree(GameObject* object, float dt) { walkActive<&GameObject::render>(object, dt); }
void Game::renderHUDTree(GameObject* object, float dt) { walkActive<&GameObject::renderHUD>(object, dt); }
void Game::renderAudioTree(GameObject* object, float dt) { walkActive<&GameObject::renderAudio>(object, dt); }

void Game::shutdownTree(GameObject* object) {
    // Children shut down before their parent, inactive ones included.
    for (std::size_t i = 0; i < object->children.size(); ++i) shutdownTree(object->children[i]);
    object->shutdown();
}

void Game::deleteTree(GameObject* object) {
    if (!object) return;
    // Reverse order: with children A, B and C, C's subtree is deleted first and A's last.
    for (auto it = object->children.rbegin(); it != object->children.rend(); ++it) deleteTree(*it);
    // Emptied first, so the object's own destructor does not delete them again.
    object->children.clear();
    delete object;
}
