#pragma once
// An integer between a minimum and a maximum, stepped with minus and plus buttons (held buttons
// repeat) or set by clicking the slider strip; shows the value, or the text item at the value, in a
// value box with a caption above and a red fill bar below.
#include <cstdint>
#include <string>
#include <vector>

#include "core/event.h"
#include "gui/control.h"
#include "gui/on_spinner_value_changed.h"
#include "render/texture_ref.h"

namespace tzgui {

class Label;
class PopOver;

class Spinner : public Control {
public:
    Spinner(const std::wstring& name, GUI* gui);

    // Clamped to [minValue, maxValue]; fires also when the value did not change.
    void setValue(int32_t v);
    // The range becomes 0 .. item count - 1.
    void addItem(const std::wstring& item);
    // Empty, with an error line, for an index outside the list.
    std::wstring getItem(int32_t index) const;
    // Empty when `value` lies outside the list.
    std::wstring getSelectedItem() const;
    // Moves the spinner, then places its children.
    void setPosition(float x, float y);
    void useArrowImages();

    void render(float dt) override;
    void setSize(float w, float h) override;
    bool onMouseDown(const OnMouseDownEvent& event) override;
    // The children get no mouse moves from a spinner.
    void onMouseMove(const OnMouseMoveEvent& event) override;
    // Of the plus and minus buttons, not of the spinner.
    void setAutoRepeat(float interval) override;
    void setScale(float s) override;

    bool fastRepeat = false;  // held buttons repeat after 0.15 s instead of 0.5 s
    float valueScale = 1.0f;  // applied to the value shown as a number
    int32_t minValue = 0;
    int32_t maxValue = 10;
    int32_t step = 1;
    Event<OnSpinnerValueChanged> onValueChanged;
    PopOver* popOver = nullptr;  // a hidden child
    bool popOverEnabled = false;
    bool showBar = true;
    bool showValueBox = true;
    bool showNameLabel = true;
    std::wstring unit;
    float itemFontSize = 15;
    bool readOnly = false;
    float holdTimer = 0;
    Control* plusButton = nullptr;
    Control* minusButton = nullptr;
    Control* slider = nullptr;
    Label* nameLabel = nullptr;
    TextureRef backImage;
    bool useImages = true;
    OnControlClicked lastClick;
    int32_t value = 0;
    std::vector<std::wstring> items;
    float sliderMargin = 10;  // unscaled pixels

private:
    void onSliderClicked(const OnControlClicked& click);
    void stepBy(const OnControlClicked& click, int32_t direction);
    void repeatHeldButton(float dt);
    // The number with its unit, or the item at the value.
    std::wstring valueText() const;
    void drawValueBox(const Rect& r);
    void drawBar(const Rect& r);
    void sizeChildren();
    void placeChildren();
    float fillFraction() const;
};

}  // namespace tzgui
