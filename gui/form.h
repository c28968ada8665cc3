#pragma once
// A top-level control that the root lays out per desktop and the user drags by its title bar; the
// pin button at the bar's right end holds it in place. The root and the taskbar recognise it by its
// run-time type.
#include <string>

#include "gui/control.h"

namespace tzgui {

class ActiveButton;

class Form : public Control {
public:
    static constexpr float kTitleBarHeight = 20;

    // Builds the title bar: the title (showing the name) and the pin button.
    Form(const std::wstring& name, GUI* gui);

    // Also lays out the title bar across the top.
    void setSize(float w, float h) override;

    Control* title = nullptr;           // its text describes the form in the taskbar; a child
    bool pinned = false;                // a pinned form does not move while grabbed
    float formScale = 1.0f;
    bool scalable = false;              // restoring a state applies its scale with setScale
    ActiveButton* pinButton = nullptr;  // shows `pinned` with its selected flag; a child

private:
    void layOutTitleBar();
};

}  // namespace tzgui
