/*
 * Builds a fixed-size white panel with a red border, a centred red heading label across its top
 * and a white text box with black text below it. Each render lets the panel grow downward once the
 * text box's bottom edge passes the panel's height.
 */
#include "gui/pop_over.h"

#include "gui/label.h"
#include "gui/text_box.h"
#include "render/font.h"

namespace tzgui {

namespace {
constexpr float kWidth = 360, kHeight = 200;
constexpr float kTitleHeight = 30;
constexpr float kBottomMargin = 5;  // below the text box
}  // namespace

PopOver::PopOver(GUI* gui, const std::wstring& name) : Control(name, gui) {
    setSize(kWidth, kHeight);
    backColor = vec4f(1, 1, 1, 1);
    borderColor = vec4f(1, 0, 0, 1);

    auto heading = std::make_unique<Label>(gui, L"TITLE");
    heading->setSize(kWidth, kTitleHeight);
    heading->setPosition(0, 0);
    heading->foreColor = vec4f(1, 0, 0, 1);
    heading->font = std::make_shared<Font>(false, 22.0f, false, false);
    heading->textAlign = AlignCentre;
    title = add(std::move(heading));

    auto body = std::make_unique<TextBox>(gui, false, name + L"_TEXTBOX");
    body->setSize(330, 159);
    body->setPosition(15, 40);
    body->backColor = vec4f(1, 1, 1, 1);
    body->borderColor = vec4f(1, 1, 1, 1);
    body->foreColor = vec4f(0, 0, 0, 1);
    body->font->size = 15;
    textBox = add(std::move(body));
}

void PopOver::render(float dt) {
    // The text box grows itself in its own render. A box whose bottom reaches 230 makes the panel
    // 235 high; this check only ever enlarges the panel.
    if (textBox->rect.bottom > rect.getHeight()) setSize(rect.getWidth(), textBox->rect.bottom + kBottomMargin);
    // Drawn like any control while shown (its owner keeps it hidden unless asked for).
    Control::render(dt);
}

}  // namespace tzgui
