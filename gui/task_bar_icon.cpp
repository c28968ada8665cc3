/*
 * Draws a square icon whose picture follows formHidden, and owns a description panel kept outside
 * the child tree. Hovering highlights the icon, shows the panel and aims it so its right edge
 * meets the icon's left edge. Each render slides the panel leftward toward that target, draws it
 * with a red marker, then draws the icon. Leaving the icon, or resetPanel, hides the panel and
 * puts it back at the icon.
 */
#include "gui/task_bar_icon.h"

#include <algorithm>

#include "core/path.h"
#include "gui/gui.h"
#include "gui/label.h"
#include "platform/os/print.h"
#include "render/font.h"
#include "render/gl_renderer.h"

namespace tzgui {

namespace {

constexpr float kPanelWidth = 150;        // at least
constexpr float kPanelSlideSpeed = 500;   // pixels per second, leftward
constexpr float kLabelTop = 19;
constexpr float kLabelInset = 15;         // the label is this much less high than the panel
constexpr float kCharacterWidth = 0.65f;  // times the font size: a guess at the text's width
constexpr float kMarkerWidth = 10;        // the red mark left of the icon while the panel is out
constexpr float kBarWidth = 68;           // a new panel waits this far left of its icon
const vec4f kGrey{0.5f, 0.5f, 0.5f, 1};
const wchar_t* const kIcons = L"content/gui/icons/";

}  // namespace

TaskBarIcon::TaskBarIcon(GUI* gui, const std::wstring& formName, const std::shared_ptr<Font>& barFont)
    : Control(formName + L"_ICON", gui) {
    setSize(kSize, kSize);
    setPosition(0, 0);
    drawBackground = true;
    drawBorder = true;
    backColor = kGrey;
    borderColor = kGrey;
    font = barFont;

    const std::wstring on = kIcons + formName + L"_ON.png", off = kIcons + formName + L"_OFF.png";
    // Both the on and the off picture must exist; otherwise both defaults are used.
    if (Path::fileExists(on) && Path::fileExists(off)) {
        onIcon = gui->getTexture(on);
        offIcon = gui->getTexture(off);
    } else {
        os::print("WARNING: TaskBarIcon :: COULD NOT FIND TEXTURES FOR %S\n", name.c_str());
        offIcon = gui->getTexture(std::wstring(kIcons) + L"default_icon_OFF.png");
        onIcon = gui->getTexture(std::wstring(kIcons) + L"default_icon_ON.png");
    }

    descriptionPanel = std::make_unique<Control>(formName + L"_DESCRIPTION", gui);
    descriptionPanel->setSize(kPanelWidth, kSize);
    descriptionPanel->backColor = vec4f(0, 0, 0, 0.5f);
    descriptionPanel->borderColor = vec4f(0.25f, 0.25f, 0.25f, 0.5f);
    descriptionPanel->drawBackground = true;
    descriptionPanel->drawBorder = true;
    descriptionPanel->visible = false;

    auto label = std::make_unique<Label>(gui, L"INDICATOR_LABEL");
    label->setPosition(0, kLabelTop);
    label->drawBackground = false;
    label->drawBorder = false;
    label->font = barFont;
    label->textAlign = AlignCentre;
    indicatorLabel = descriptionPanel->add(std::move(label));
    setDescription(formName);

    Rect r = screenRect();
    // The starting target is kBarWidth left of the icon; the first hover replaces it.
    panelTargetX = r.left - kBarWidth;
    descriptionPanel->setPosition(panelTargetX, r.top);
}

void TaskBarIcon::setDescription(const std::wstring& description) {
    indicatorLabel->setText(description);
    const float fontSize = font ? font->size : 0;
    // The width is a guess from the character count. For 20 characters at font size 18: 20 × 18 ×
    // 0.65 = 234, wider than 150. Without a font the width stays 150.
    const float width = std::max(kPanelWidth, static_cast<float>(description.size()) * fontSize * kCharacterWidth);
    descriptionPanel->setSize(width, descriptionPanel->rect.getHeight());
    // With the 64-high panel the label is 49 high.
    indicatorLabel->setSize(width, descriptionPanel->rect.getHeight() - kLabelInset);
}

Rect TaskBarIcon::screenRect() {
    Rect r = rect;
    getScreenRect(r);
    return r;
}

void TaskBarIcon::highlight(bool on) {
    drawBackground = on;
    drawBorder = on;
}

void TaskBarIcon::resetPanel() {
    const Rect r = screenRect();
    descriptionPanel->setVisible(false);
    descriptionPanel->setPosition(r.left, r.top);
    drawBorder = false;
}

void TaskBarIcon::onMouseMove(const OnMouseMoveEvent& event) {
    const Rect r = screenRect();
    const float x = static_cast<float>(event.x), y = static_cast<float>(event.y);
    if (visible && r.strictlyContains(x, y)) {
        highlight(true);
        descriptionPanel->setVisible(true);
        // The target puts the panel's right edge at the icon's left edge.
        panelTargetX = r.left - descriptionPanel->rect.getWidth();
        return;
    }
    highlight(false);
    descriptionPanel->setVisible(false);
    // The panel restarts from the icon, so the next hover slides it out again.
    descriptionPanel->setPosition(r.left, r.top);
}

void TaskBarIcon::slidePanel(float dt, const Rect& r) {
    const float x = descriptionPanel->rect.left;
    // The panel moves only leftward, at 500 px/s, and never past the target; at dt 0.016 that is 8
    // px a frame. A target to the right is reached at once.
    const float next = panelTargetX < x ? std::max(x - kPanelSlideSpeed * dt, panelTargetX) : panelTargetX;
    descriptionPanel->setPosition(next, r.top);
}

void TaskBarIcon::render(float dt) {
    const Rect r = screenRect();
    if (descriptionPanel->visible) {
        slidePanel(dt, r);
        descriptionPanel->render(dt);
        renderer->color4f(1, 0, 0, 1);
        // A 10-pixel marker just left of the icon, starting one pixel above its top.
        renderer->rect(r.left - kMarkerWidth, r.top - 1, kMarkerWidth, r.bottom - r.top + 1);
    }
    // Any value other than 1 shows the on picture.
    image = formHidden == 1 ? offIcon : onIcon;
    Control::render(dt);
}

}  // namespace tzgui
