#pragma once
// The root of the GUI toolkit: owns the skin, the default font, the top-level controls and the
// taskbar; draws them in the HUD phase, passes them the window's mouse events and the keyboard's
// key events, and keeps the layout of forms per desktop.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_reader.h"
#include "core/keyboard_manager.h"
#include "core/render_window.h"
#include "core/vectors.h"
#include "gui/control.h"
#include "gui/form_state.h"
#include "render/texture_ref.h"

class AudioEngine;
class Font;
class GraphicsManager;

namespace tzgui {

class Form;
class Taskbar;

class GUI : public IKeyEventListener {
public:
    static constexpr const wchar_t* kSkinFile = L"content/gui/skin.ini";

    GUI(GraphicsManager* graphics, const std::wstring& name, KeyboardManager* keyboard);
    // Must run before the keyboard manager and the window go (the application deletes the root
    // first): it leaves their listener lists.
    virtual ~GUI();
    GUI(const GUI&) = delete;
    GUI& operator=(const GUI&) = delete;

    void onKeyEvent(const OnKeyEvent& event) override;
    void onKeyChar(int code) override;

    // The skin's 0-255 colour scaled to 0..1; (0, 0, 0, 0) when the key or the skin is missing.
    vec4f getSkinColor(const std::wstring& section, const std::wstring& key);
    // A picture through the graphics manager's texture store; empty when the file is missing.
    TextureRef getTexture(const std::wstring& path);
    void setAudioEngine(AudioEngine* engine) { audioEngine = engine; }
    void registerMouseHandlers(RenderWindow& window);
    // The root owns it from now on; a form is also handed to the taskbar.
    void addControl(std::unique_ptr<Control> control);
    template <class T>
    T* add(std::unique_ptr<T> control) {
        T* raw = control.get();
        addControl(std::move(control));
        return raw;
    }
    void update(float dt);
    void render(float dt);

    // A form starts being dragged with the mouse at (x, y).
    void grab(Form* form, float x, float y);

    // The stored state; a missing key is stored with the defaults first.
    FormState getFormState(const std::wstring& key);
    void saveFormState(Form* form);
    void restoreFormState(Form* form, int32_t desktopNumber);
    static std::wstring formStateKey(int32_t desktopNumber, const std::wstring& formName);

    // Window mouse events, in the order the routing runs them.
    void onMouseDown(const OnMouseDownEvent& event);
    void onMouseUp(const OnMouseUpEvent& event);
    void onMouseMove(const OnMouseMoveEvent& event);
    void onMouseWheel(const OnMouseWheelMovedEvent& event);

    bool visible = true;
    GraphicsManager* graphics = nullptr;
    std::shared_ptr<Font> defaultFont;
    INIReader skin;
    std::unique_ptr<Taskbar> taskbar;
    std::vector<std::unique_ptr<Control>> controls;
    AudioEngine* audioEngine = nullptr;  // stored only
    Form* grabbedForm = nullptr;
    vec2f grabOffset;
    vec2f lastValidPosition;
    bool dragValid = false;
    bool allowOverlappingForms = false;
    std::wstring name;
    int32_t desktop = 0;
    std::map<std::wstring, FormState> formStates;

private:
    void reportMalformedSkin();
    void readDesktop();
    void readOverlapping();
    void switchDesktop(int32_t next);
    void dragTo(float mouseX, float mouseY);
    bool overlapsOtherForm() const;

    KeyboardManager* keyboard = nullptr;
    RenderWindow* window = nullptr;
};

}  // namespace tzgui
