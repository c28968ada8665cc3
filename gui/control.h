#pragma once
// The base of every 2-D control: a rectangle with an optional background, border, image and one
// line of caption, an owned list of children, click listeners, hover highlighting, a pressed state
// with optional auto-repeat, and a scale that resizes the control and moves its children.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/render_window.h"
#include "core/vectors.h"
#include "gui/on_control_clicked.h"
#include "gui/rect.h"
#include "render/texture_ref.h"

class Font;
class GLRenderer;

namespace tzgui {

class GUI;

// Caption placement; any other value draws no caption.
enum TextAlign : int32_t { AlignLeft = 0, AlignRight = 1, AlignCentre = 2 };

class Control {
public:
    // Colours from the skin's [CONTROL] section; the renderer comes from the root's graphics manager.
    Control(const std::wstring& name, GUI* gui);
    // Deletes the children, in order, before anything else goes.
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Local coordinates; both edges are inside.
    virtual bool containsPoint(int32_t x, int32_t y);
    // Takes ownership and becomes the child's parent.
    virtual void addControl(std::unique_ptr<Control> child);
    virtual void render(float dt);
    virtual vec2f& localToScreen(vec2f& out, const vec2f& in);
    virtual vec2f& screenToLocal(vec2f& out, const vec2f& in);
    // Adds the offsets of every ancestor: given a copy of `rect`, yields the screen rectangle.
    virtual void getScreenRect(Rect& r);
    virtual void setSize(float w, float h);
    // Passed on to every child; the children's own flags stay.
    virtual void onVisibilityChanged(bool visible);
    virtual bool isPressed();
    // True when this control was hit.
    virtual bool onMouseDown(const OnMouseDownEvent& event);
    virtual void onMouseUp(const OnMouseUpEvent& event);
    virtual void onMouseMove(const OnMouseMoveEvent& event);
    virtual void onMouseWheel(const OnMouseWheelMovedEvent& event);
    virtual void onKeyChar(int code);
    virtual void onKeyEvent(const OnKeyEvent& event);
    virtual void setAutoRepeat(float interval);
    virtual void setText(const std::wstring& text);
    virtual const std::wstring& getText();
    virtual void setScale(float scale);
    virtual void reapplyScale();

    // addControl for a child the caller keeps a typed pointer to.
    template <class T>
    T* add(std::unique_ptr<T> child) {
        T* raw = child.get();
        addControl(std::move(child));
        return raw;
    }

    void setPosition(float x, float y);
    // Only a change calls onVisibilityChanged.
    void setVisible(bool visible);
    float getWidth() const { return rect.getWidth(); }

    const std::wstring name;
    Rect rect;
    vec4f backColor;
    vec4f borderColor;
    vec4f foreColor;
    vec4f hoverColor{0, 0, 0, 0};
    bool hoverHighlight = false;
    vec4f imageColor{1, 1, 1, 1};
    std::shared_ptr<Font> font;  // null: the root's default font
    std::vector<std::unique_ptr<Control>> children;
    Control* parent = nullptr;
    int32_t textAlign = AlignCentre;
    Event<OnControlClicked> onClicked;
    Control* linkedControl = nullptr;
    TextureRef image;  // no texture: no image
    bool drawBorder = true;
    bool drawBackground = true;
    float autoRepeatInterval = 0;  // 0: no auto-repeat
    float textScale = 1.0f;
    std::wstring text;
    bool hovered = false;
    GUI* gui = nullptr;
    bool visible = true;
    bool pressed = false;
    float autoRepeatTimer = 0;
    bool autoRepeating = false;
    float scale = 1.0f;
    GLRenderer* renderer = nullptr;  // owned by the graphics manager
    Rect unscaledRect;               // the layout at scale 1

private:
    void stepAutoRepeat(float dt);
    void drawCaption(const Rect& r);
    vec2f localPoint(int x, int y);
    // Moves keeping the size, without touching the recorded layout.
    void moveTo(float x, float y);
};

}  // namespace tzgui
