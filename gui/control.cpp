/*
 * The base of the GUI tree. Each control owns its children and keeps a rect relative to its
 * parent, and screen positions come from adding every ancestor's offset. render draws the
 * background, image, border and text, then the visible children on top. Mouse presses reach the
 * children first; the control then fires onClicked when the point lies inside it. unscaledRect
 * keeps the first recorded layout, from which setScale rebuilds the rect.
 */
#include "gui/control.h"

#include <cstddef>

#include "gui/gui.h"
#include "render/font.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"

namespace tzgui {

namespace {
// Enough for the largest batch: the five-vertex outline, or the quad.
constexpr int32_t kRendererCapacity = 12;
// A press repeats only once it has lasted longer than this.
constexpr float kAutoRepeatDelay = 1.0f;
}  // namespace

// gui must not be null, because the skin colours and the renderer come from it.
Control::Control(const std::wstring& name, GUI* gui) : name(name), gui(gui) {
    backColor = gui->getSkinColor(L"CONTROL", L"BACK");
    borderColor = gui->getSkinColor(L"CONTROL", L"BORDER");
    foreColor = gui->getSkinColor(L"CONTROL", L"FORE");
    renderer = gui->graphics->createRenderer(kRendererCapacity);
}

Control::~Control() {
    // Children first, in order; the members (listeners, image, font, strings) follow on their own.
    for (auto& child : children) child.reset();
}

// The coordinates are local to this control, and the edges count: a 100x40 control contains (100,
// 40) but not (101, 0).
bool Control::containsPoint(int32_t x, int32_t y) {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return fx >= 0 && fx <= rect.getWidth() && fy >= 0 && fy <= rect.getHeight();
}

void Control::addControl(std::unique_ptr<Control> child) {
    if (!child) return;
    // getScreenRect and the coordinate conversions walk this parent pointer.
    child->parent = this;
    children.push_back(std::move(child));
}

void Control::render(float dt) {
    // Auto-repeat advances only while render is called, and a parent renders only its visible
    // children.
    stepAutoRepeat(dt);

    Rect r = rect;
    getScreenRect(r);

    if (drawBackground) {
        renderer->begin(GLRenderer::Quads);
        renderer->color4f(backColor.x, backColor.y, backColor.z, backColor.w);
        renderer->vertex3f(r.left, r.top, 0);
        renderer->vertex3f(r.left, r.bottom, 0);
        renderer->vertex3f(r.right, r.bottom, 0);
        renderer->vertex3f(r.right, r.top, 0);
        renderer->end();
    }
    if (image.texture) {
        gui->graphics->setTexture(0, image);
        renderer->color4f(imageColor.x, imageColor.y, imageColor.z, imageColor.w);
        renderer->rect(r.left, r.top, r.getWidth(), r.getHeight(), true);
    }
    if (drawBorder) {
        renderer->begin(GLRenderer::LineStrip);
        renderer->color4f(borderColor.x, borderColor.y, borderColor.z, borderColor.w);
        renderer->vertex3f(r.left, r.top, 0);
        renderer->vertex3f(r.left, r.bottom, 0);
        renderer->vertex3f(r.right, r.bottom, 0);
        renderer->vertex3f(r.right, r.top, 0);
        // The fifth vertex returns to the start and closes the outline.
        renderer->vertex3f(r.left, r.top, 0);
        renderer->end();
    }
    drawCaption(r);

    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->visible) children[i]->render(dt);
}

void Control::drawCaption(const Rect& r) {
    Font* f = font ? font.get() : gui->defaultFont.get();
    if (!f) return;
    const vec4f& c = hoverHighlight && hovered ? hoverColor : foreColor;
    f->setColor(c.x, c.y, c.z, c.w);
    switch (textAlign) {
        case AlignLeft: f->draw(r.left, r.top, text, textScale, AlignLeft); break;
        case AlignRight: f->draw(r.right, r.top, text, textScale, AlignRight); break;
        case AlignCentre: f->draw(r.left + 0.5f * r.getWidth(), r.top, text, textScale, AlignCentre); break;
        default: break;
    }
}

void Control::stepAutoRepeat(float dt) {
    if (pressed && autoRepeatInterval != 0) {
        autoRepeatTimer += dt;
        if (!autoRepeating) autoRepeating = autoRepeatTimer > kAutoRepeatDelay;
        if (autoRepeatTimer >= autoRepeatInterval && autoRepeating) {
            onClicked.trigger(OnControlClicked{this, 0, 0});
            autoRepeatTimer = 0;
        }
    } else {
        autoRepeatTimer = 0;
        autoRepeating = false;
    }
}

// This control's own offset is added too, so in is relative to this control's top-left.
vec2f& Control::localToScreen(vec2f& out, const vec2f& in) {
    out = in;
    for (const Control* c = this; c; c = c->parent) {
        out.x += c->rect.left;
        out.y += c->rect.top;
    }
    return out;
}

// A child at (10, 5) inside a parent at (100, 50) maps screen (115, 60) to (5, 5).
vec2f& Control::screenToLocal(vec2f& out, const vec2f& in) {
    out = in;
    for (const Control* c = this; c; c = c->parent) {
        out.x -= c->rect.left;
        out.y -= c->rect.top;
    }
    return out;
}

// The walk starts at the parent, because r is this control's rect and is already relative to that
// parent.
void Control::getScreenRect(Rect& r) {
    for (const Control* c = parent; c; c = c->parent) {
        r.left += c->rect.left;
        r.right += c->rect.left;
        r.top += c->rect.top;
        r.bottom += c->rect.top;
    }
}

void Control::moveTo(float x, float y) {
    const float w = rect.getWidth(), h = rect.getHeight();
    rect.left = x;
    rect.top = y;
    rect.right = x + w;
    rect.bottom = y + h;
}

void Control::setPosition(float x, float y) {
    moveTo(x, y);
    // The layout is recorded while the recorded origin is (0, 0), which includes a control placed
    // at (0, 0) earlier.
    if (unscaledRect.left == 0 && unscaledRect.top == 0) unscaledRect = rect;
}

void Control::setSize(float w, float h) {
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    // The empty case covers a position that setPosition recorded before any size was set. Once a
    // size is recorded, later calls leave it, including those from setScale.
    const bool unsized = unscaledRect.right == 0 && unscaledRect.bottom == 0;
    const bool empty = unscaledRect.right == unscaledRect.left && unscaledRect.bottom == unscaledRect.top;
    if (unsized || empty) unscaledRect = rect;
}

void Control::setScale(float s) {
    scale = s;
    // A 100x40 layout at scale 1.5 becomes 150x60, and a child laid out at (20, 10) moves to (30,
    // 15).
    setSize(unscaledRect.getWidth() * s, unscaledRect.getHeight() * s);
    textScale = s;
    for (auto& child : children) {
        child->setScale(s);
        // Not setPosition: a child laid out at (0, 0) would record its scaled size as its layout.
        child->moveTo(child->unscaledRect.left * s, child->unscaledRect.top * s);
    }
}

void Control::reapplyScale() { setScale(scale); }

void Control::setVisible(bool v) {
    if (v == visible) return;
    visible = v;
    onVisibilityChanged(v);
}

void Control::onVisibilityChanged(bool v) {
    for (auto& child : children) child->onVisibilityChanged(v);
}

bool Control::isPressed() { return pressed; }

vec2f Control::localPoint(int x, int y) {
    vec2f local;
    return screenToLocal(local, vec2f(static_cast<float>(x), static_cast<float>(y)));
}

bool Control::onMouseDown(const OnMouseDownEvent& event) {
    if (!visible) return false;
    // Children's results are ignored, so a press inside a child also fires onClicked on each
    // ancestor whose bounds hold the point.
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->visible) children[i]->onMouseDown(event);
    const vec2f local = localPoint(event.x, event.y);
    const int32_t lx = static_cast<int32_t>(local.x), ly = static_cast<int32_t>(local.y);
    if (!containsPoint(lx, ly)) return false;
    // The click reports local coordinates; auto-repeat clicks report (0, 0).
    onClicked.trigger(OnControlClicked{this, lx, ly});
    pressed = true;
    return true;
}

void Control::onMouseUp(const OnMouseUpEvent& event) {
    // Every child is told, hidden ones too, so a control hidden while pressed still stops
    // repeating.
    pressed = false;
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->onMouseUp(event);
}

void Control::onMouseMove(const OnMouseMoveEvent& event) {
    if (!visible) return;
    if (hoverHighlight) {
        const vec2f local = localPoint(event.x, event.y);
        hovered = containsPoint(static_cast<int32_t>(local.x), static_cast<int32_t>(local.y));
    }
    for (std::size_t i = 0; i < children.size(); ++i)
        if (children[i]->visible) children[i]->onMouseMove(event);
}

void Control::onMouseWheel(const OnMouseWheelMovedEvent& event) {
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->onMouseWheel(event);
}

void Control::onKeyChar(int code) {
    if (!visible) return;
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->onKeyChar(code);
}

void Control::onKeyEvent(const OnKeyEvent& event) {
    if (!visible) return;
    for (std::size_t i = 0; i < children.size(); ++i) children[i]->onKeyEvent(event);
}

void Control::setAutoRepeat(float interval) { autoRepeatInterval = interval; }
void Control::setText(const std::wstring& t) { text = t; }
const std::wstring& Control::getText() { return text; }

}  // namespace tzgui
