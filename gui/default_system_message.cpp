/*
 * Builds a translucent banner whose two centred labels each get a font of their own, and re-places
 * the labels from the current size every frame before drawing. With the description visible, the
 * title sits near the top, the description just below the middle, and a separator is drawn across
 * the middle over the children.
 */
#include "gui/default_system_message.h"

#include "gui/gui.h"
#include "gui/label.h"
#include "render/font.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"

using tzgui::Label;

namespace {

constexpr float kTitleTop = 6;
constexpr float kDescriptionGap = 8;  // below the middle
constexpr float kSeparatorWidth = 550;

std::unique_ptr<Label> bannerLine(tzgui::GUI* gui, const std::wstring& name, float fontSize) {
    auto line = std::make_unique<Label>(gui, name);
    line->foreColor = vec4f(1, 1, 1, 1);
    line->drawBackground = false;
    line->textAlign = tzgui::AlignCentre;
    line->font = std::make_shared<Font>(false, fontSize, false, false);
    return line;
}

}  // namespace

DefaultSystemMessage::DefaultSystemMessage(tzgui::GUI* gui) : Control(L"DEFAULT_SYSTEM_MESSAGE", gui) {
    backColor = vec4f(0, 0, 0, 0.5f);
    borderColor = vec4f(0.5f, 0.5f, 0.5f, 0.95f);
    foreColor = vec4f(1, 1, 1, 1);
    bar = gui->getTexture(kBarPicture);
    title = add(bannerLine(gui, L"SYSTEM_MESSAGE_TITLE", 21));
    description = add(bannerLine(gui, L"SYSTEM_MESSAGE_DESCRIPTION", 17));
}

void DefaultSystemMessage::setMessage(const std::wstring& titleText, const std::wstring& descriptionText) {
    title->setText(titleText);
    description->setText(descriptionText);
}

void DefaultSystemMessage::render(float dt) {
    const float w = rect.getWidth(), h = rect.getHeight();
    // Each label gets half the banner's height: with h 100, the title sits at y 6 and the
    // description at y 58.
    title->setSize(w, h * 0.5f);
    if (description->visible) {
        description->setSize(w, h * 0.5f);
        title->setPosition(0, kTitleTop);
        description->setPosition(0, h * 0.5f + kDescriptionGap);
        Control::render(dt);
        drawSeparator();
    } else {
        // Centred in the banner: the middle less a third of the title band.
        title->setPosition(0, h * 0.5f - title->rect.getHeight() / 3);
        Control::render(dt);
    }
}

void DefaultSystemMessage::drawSeparator() {
    vec2f p;
    localToScreen(p, vec2f(0, 0));
    renderer->color4f(borderColor.x, borderColor.y, borderColor.z, borderColor.w);
    gui->graphics->setTexture(0, bar);
    // The separator is 550 wide and 1 high, centred horizontally on the middle line, so in an
    // 800-wide banner it starts 125 from the left edge. The last argument textures it only when
    // the bar picture loaded.
    renderer->rect(p.x + rect.getWidth() * 0.5f - kSeparatorWidth * 0.5f, p.y + rect.getHeight() * 0.5f,
                   kSeparatorWidth, 1, bar.texture != nullptr);
}
