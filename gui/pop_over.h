#pragma once
// A panel with a heading and a body text that grows with its text box.
#include <string>

#include "gui/control.h"

namespace tzgui {

class Label;
class TextBox;

class PopOver : public Control {
public:
    PopOver(GUI* gui, const std::wstring& name);

    void render(float dt) override;

    TextBox* textBox = nullptr;  // a child
    Label* title = nullptr;      // a child
};

}  // namespace tzgui
