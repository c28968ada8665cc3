/*
 * Builds a spinner from four borderless, backgroundless child buttons and a title label, and
 * re-places the buttons from the spinner's own rectangle whenever its size or scale changes.
 * Drawing runs the base render first, then fires onClicked again for each arrow button that is
 * still pressed, and then, in the vertical-bar style, draws a handle over the children at
 * barPosition.
 */
#include "gui/custom_spinner.h"

#include <cmath>

#include "gui/gui.h"
#include "gui/label.h"
#include "platform/os/print.h"
#include "render/device/vrx_records.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"

namespace tzgui {

namespace {

// In the round style the left and right buttons take this share of the width, and the up and down
// buttons this share of the height: a width of 100 gives a left button 28 wide at x 0 and a right
// button 28 wide at x 72.
constexpr float kRoundButtonShare = 0.28f;  // of the width or height, in the round style

std::unique_ptr<Control> arrowButton(GUI* gui, const wchar_t* name) {
    auto button = std::make_unique<Control>(name, gui);
    button->drawBackground = false;
    button->drawBorder = false;
    return button;
}

void place(Control* c, float x, float y, float w, float h) {
    c->setSize(w, h);
    c->setPosition(x, y);
}

}  // namespace

CustomSpinner::CustomSpinner(GUI* gui, int32_t style, const std::wstring& name)
    : Control(name, gui), style(style) {
    drawBackground = false;
    drawBorder = false;
    // An unknown style still gets laid out, because layOutButtons gives every style except
    // RoundCentre the same square-button layout.
    if (style < SideButtons || style > VerticalBar)
        os::print("ERROR: CustomSpinner %S: unknown style %d, laid out with side buttons\n", name.c_str(), style);
    if (style == RoundCentre) image = gui->getTexture(L"content\\gui\\controls\\customSpinner\\roundCentral.png");
    if (style == VerticalBar) barImage = gui->getTexture(L"content\\gui\\controls\\customSpinner\\bar.png");

    leftButton = add(arrowButton(gui, L"LEFT_BUTTON"));
    rightButton = add(arrowButton(gui, L"RIGHT_BUTTON"));
    upButton = add(arrowButton(gui, L"UP_BUTTON"));
    downButton = add(arrowButton(gui, L"DOWN_BUTTON"));
    auto heading = std::make_unique<Label>(gui, L"TITLE");
    heading->setText(L"");
    heading->setPosition(100, 0);
    heading->foreColor = vec4f(1, 1, 1, 1);
    title = add(std::move(heading));
}

void CustomSpinner::render(float dt) {
    Control::render(dt);
    if (repeatWhileHeld) {
        // The press itself clicked once; these repeats carry no sender.
        for (Control* button : {rightButton, leftButton, upButton, downButton})
            if (button->isPressed()) button->onClicked.trigger(OnControlClicked{nullptr, 0, 0});
    }
    if (style == VerticalBar) drawBarHandle();
}

void CustomSpinner::drawBarHandle() {
    if (!barImage.texture) return;  // no picture: a handle of no height
    Rect r = rect;
    getScreenRect(r);
    const float W = r.getWidth(), H = r.getHeight();
    const float th = static_cast<float>(barImage.texture->height);
    gui->graphics->setTexture(0, barImage);
    renderer->color4f(1, 1, 1, 1);
    // The handle runs between the W-high up button at the top and the down button at the bottom.
    // With W 20, H 200 and a 30-pixel picture, barPosition 0.5 puts its top 20 + 0.5 × 130 = 85
    // below the bar's top.
    renderer->rect(r.left, r.top + W + barPosition * (H - 2 * W - th), W, th, true);
}

void CustomSpinner::layOutButtons() {
    const float W = rect.getWidth(), H = rect.getHeight();
    if (style == RoundCentre) {
        const float a = std::trunc(W * kRoundButtonShare), b = std::trunc(H * kRoundButtonShare);
        place(leftButton, 0, 0, a, std::trunc(H));
        place(rightButton, std::floor(W - a), 0, a, std::trunc(H));
        place(upButton, 0, 0, std::trunc(W), b);
        place(downButton, 0, std::trunc(H - H * kRoundButtonShare), std::trunc(W), b);
        return;
    }
    // Outside the round style, the left and right buttons are H-sided squares at the two ends, and
    // the up and down buttons are W-sided squares at the top and bottom.
    place(leftButton, 0, 0, H, H);
    place(rightButton, std::floor(W - H), 0, H, H);
    place(upButton, 0, 0, W, W);
    place(downButton, 0, H - W, W, W);
}

void CustomSpinner::setSize(float w, float h) {
    Control::setSize(w, h);
    layOutButtons();
}

void CustomSpinner::setScale(float s) {
    Control::setScale(s);
    layOutButtons();
}

}  // namespace tzgui
