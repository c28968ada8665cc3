/*
 * A picture button built on Control. render runs the base drawing first: auto-repeat, the base
 * image and text, and the children. It then draws one rect over the screen rect, textured with the
 * ON or OFF icon, the base image or nothing, tinted by state, and then its own caption. Hover is
 * set only by onMouseMove and is cleared when visibility changes.
 */
#include "gui/active_button.h"

#include "core/path.h"
#include "gui/gui.h"
#include "platform/os/print.h"
#include "render/font.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"

namespace tzgui {

namespace {
constexpr float kCaptionSize = 10;
constexpr int32_t kHovered = 2;
}  // namespace

// The caption font is also installed as the base font, so both captions share one font object
// until font is replaced.
ActiveButton::ActiveButton(GUI* gui, const std::wstring& name)
    : Control(name, gui), captionFont(std::make_shared<Font>(false, kCaptionSize, false, false)) {
    drawBorder = false;
    drawBackground = false;
    font = captionFont;
}

void ActiveButton::setIcon(const std::wstring& prefix) {
    const std::wstring on = prefix + L"_ON.png", off = prefix + L"_OFF.png";
    const bool onFound = Path::fileExists(on), offFound = Path::fileExists(off);
    // The prefix's icons are used only when both files exist. With either one missing, both come
    // from the default, so ON and OFF stay a matching pair.
    iconsFound = onFound && offFound;
    if (iconsFound) {
        offIcon = gui->getTexture(off);
        onIcon = gui->getTexture(on);
        return;
    }
    if (!onFound) os::print("ActiveButton :: COULD NOT FIND :: %S\n", on.c_str());
    if (!offFound) os::print("ActiveButton :: COULD NOT FIND :: %S\n", off.c_str());
    offIcon = gui->getTexture(std::wstring(kDefaultIcon) + L"_OFF.png");
    onIcon = gui->getTexture(std::wstring(kDefaultIcon) + L"_ON.png");
}

void ActiveButton::onVisibilityChanged(bool) { hoverState = 0; }

void ActiveButton::onMouseMove(const OnMouseMoveEvent& event) {
    Rect r = rect;
    getScreenRect(r);
    const float x = static_cast<float>(event.x), y = static_cast<float>(event.y);
    hoverState = hoverEnabled && r.strictlyContains(x, y) ? kHovered : 0;
}

void ActiveButton::setText(const std::wstring& t) { caption = t; }

// Precedence runs disabled, then icons (plain white), then selected, then hover. An enabled,
// selected button without icons keeps selectedTint even while hovered.
vec4f ActiveButton::tint() const {
    if (!enabled) return disabledTint;
    if (hasIcons()) return vec4f(1, 1, 1, 1);
    if (selected) return selectedTint;
    return hoverState == kHovered ? hoverTint : normalTint;
}

void ActiveButton::render(float dt) {
    Control::render(dt);
    Rect r = rect;
    getScreenRect(r);
    drawPicture(r, tint());
    drawCaption(r);
}

void ActiveButton::drawPicture(const Rect& r, const vec4f& colour) {
    const TextureRef* picture = nullptr;
    // A disabled button with icons always takes the OFF icon, whatever its selected or hover
    // state.
    if (hasIcons()) picture = enabled && (selected || hoverState == kHovered) ? &onIcon : &offIcon;
    else if (image.texture) picture = &image;
    // With no texture, the same rect is drawn as a flat fill in the tint colour.
    const bool textured = picture && picture->texture;
    if (textured) gui->graphics->setTexture(0, *picture);
    renderer->color4f(colour.x, colour.y, colour.z, colour.w);
    renderer->rect(r.left, r.top, r.getWidth(), r.getHeight(), textured);
}

void ActiveButton::drawCaption(const Rect& r) {
    if (dimCaption) captionFont->setColor(0.5f, 0.5f, 0.5f, 0.5f);
    else captionFont->setColor(1, 1, 1, 1);
    // The caption is anchored at the top centre plus the offsets, and it is sized by scale rather
    // than textScale.
    captionFont->draw(r.left + 0.5f * r.getWidth() + captionOffsetX, r.top + captionOffsetY, caption, scale, textAlign);
}

}  // namespace tzgui
