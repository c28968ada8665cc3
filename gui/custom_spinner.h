#pragma once
// Four arrow buttons (left, right, up, down) and a title in one of three styles, with no value of
// its own: the owner listens to the buttons and keeps what they change. A held button clicks again
// in every frame.
#include <cstdint>
#include <string>

#include "gui/control.h"
#include "render/texture_ref.h"

namespace tzgui {

class Label;

class CustomSpinner : public Control {
public:
    enum Style : int32_t { SideButtons = 0, RoundCentre = 1, VerticalBar = 2 };

    CustomSpinner(GUI* gui, int32_t style, const std::wstring& name);

    void render(float dt) override;
    void setSize(float w, float h) override;
    void setScale(float s) override;

    bool repeatWhileHeld = true;
    Control* leftButton = nullptr;
    Control* rightButton = nullptr;
    Control* upButton = nullptr;
    Control* downButton = nullptr;
    Label* title = nullptr;
    TextureRef barImage;      // the vertical bar's handle
    float barPosition = 0;    // of the handle, 0 top to 1 bottom; set by the owner
    int32_t style = SideButtons;

private:
    void layOutButtons();
    void drawBarHandle();
};

}  // namespace tzgui
