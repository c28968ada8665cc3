#include "gui/form.h"

#include <algorithm>

#include "gui/active_button.h"
#include "gui/gui.h"
#include "gui/label.h"

namespace tzgui {

Form::Form(const std::wstring& name, GUI* gui) : Control(name, gui) {
    auto heading = std::make_unique<Label>(gui, name + L"_TITLE");
    heading->setText(name);
    title = add(std::move(heading));
    // Grabbed where the title was hit, in screen pixels, so the drag keeps that point under the mouse.
    title->onClicked.addListener(this, [this](const OnControlClicked& click) {
        vec2f at;
        title->localToScreen(at, vec2f(static_cast<float>(click.x), static_cast<float>(click.y)));
        this->gui->grab(this, at.x, at.y);
    });

    pinButton = add(std::make_unique<ActiveButton>(gui, name + L"_PIN"));
    pinButton->onClicked.addListener(this, [this](const OnControlClicked&) {
        pinned = !pinned;
        pinButton->selected = pinned;
    });
}

void Form::setSize(float w, float h) {
    Control::setSize(w, h);
    layOutTitleBar();
}

// The pin button is square at the right end; the title takes the rest, so a click hits one of them.
void Form::layOutTitleBar() {
    const float w = std::max(rect.getWidth(), 0.0f);
    const float pin = std::min(kTitleBarHeight, w);
    title->setSize(w - pin, kTitleBarHeight);
    title->setPosition(0, 0);
    pinButton->setSize(pin, kTitleBarHeight);
    pinButton->setPosition(w - pin, 0);
}

}  // namespace tzgui
