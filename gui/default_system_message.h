#pragma once
// A banner with a title line, a description line and a thin separator between them; with the
// description hidden, a one-line banner.
#include <string>

#include "gui/control.h"
#include "render/texture_ref.h"

namespace tzgui {
class Label;
}

class DefaultSystemMessage : public tzgui::Control {
public:
    static constexpr const wchar_t* kBarPicture = L"content/gui/systemMessage/bar.png";

    explicit DefaultSystemMessage(tzgui::GUI* gui);

    void setMessage(const std::wstring& titleText, const std::wstring& descriptionText);
    // Lays the labels out for the current size first, so the message can be resized at any time.
    void render(float dt) override;

    tzgui::Label* title = nullptr;        // a child
    tzgui::Label* description = nullptr;  // a child
    TextureRef bar;                       // empty when the picture is missing: drawn untextured

private:
    void drawSeparator();
};
