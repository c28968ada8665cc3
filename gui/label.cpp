#include "gui/label.h"

#include <utility>

#include "gui/gui.h"

namespace tzgui {

Label::Label(GUI* gui, const std::wstring& name) : Control(name, gui) {
    backColor = gui->getSkinColor(L"LABEL", L"BACK");
    borderColor = gui->getSkinColor(L"LABEL", L"BORDER");
    foreColor = gui->getSkinColor(L"LABEL", L"FORE");
    textAlign = AlignLeft;
    text = name;
}

std::wstring Label::shortened(const std::wstring& text, int32_t maxLength) {
    if (maxLength <= 0 || text.size() <= static_cast<std::size_t>(maxLength)) return text;
    return text.substr(0, static_cast<std::size_t>(maxLength)) + L"...";
}

void Label::render(float dt) {
    // The stored text stays whole: only the drawn caption is cut.
    const std::wstring drawn = shortened(text, maxLength);
    if (drawn == text) {
        Control::render(dt);
        return;
    }
    std::wstring whole = std::exchange(text, drawn);
    Control::render(dt);
    if (text == drawn) text = std::move(whole);  // unless a click listener set a new text meanwhile
}

void Label::setScale(float s) { Control::setScale(s); }

}  // namespace tzgui
