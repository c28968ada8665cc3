/*
 * Keeps an integer value clamped to a range and shows it through child controls. Minus and plus
 * buttons step it by `step`, a slider strip sets it from the click position, and the caption above
 * can toggle a hidden pop-over. Every change goes through setValue, which clamps and fires
 * onValueChanged. Each frame, render hides the buttons when read-only, repeats a held button on a
 * timer, and draws the value box and fill bar itself. setSize, setPosition and setScale re-size
 * and re-place the children from the spinner's width, height and scale.
 */
#include "gui/spinner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "gui/gui.h"
#include "gui/label.h"
#include "gui/pop_over.h"
#include "platform/os/print.h"
#include "render/font.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"

namespace tzgui {

namespace {

const wchar_t* const kPictures = L"content/gui/controls/spinner/";
constexpr float kHoldDelay = 0.5f;       // a held button repeats once the timer passes this
constexpr float kHoldRestart = 0.35f;    // ... and starts again from here: every 0.15 s
constexpr float kCaptionHeight = 0.9f;   // times the spinner height
constexpr float kSliderHeight = 5;       // unscaled pixels
constexpr float kValueTextScale = 1.2f;  // of the number

std::wstring picture(const wchar_t* file) { return std::wstring(kPictures) + file; }

// Wide sums and products are brought back into the value's range, so no step can overflow.
int32_t toValue(int64_t v) {
    // Value 2147483000 plus a step of 1000 is 2147484000 in 64 bits; it is clamped to the int32
    // maximum, and setValue then clamps it to the range.
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void pictureOnly(Control& c, const TextureRef& image) {
    c.image = image;
    c.drawBackground = false;
    c.drawBorder = false;
}

}  // namespace

Spinner::Spinner(const std::wstring& name, GUI* gui) : Control(name, gui) {
    auto plus = std::make_unique<Control>(L"PLUS", gui);
    plus->setText(L"+");
    auto minus = std::make_unique<Control>(L"MINUS", gui);
    minus->setText(L"-");
    const auto shared = std::make_shared<Font>(true, 13.0f, false, false);

    auto strip = std::make_unique<Control>(L"SELECTION_SLIDER", gui);
    strip->backColor = vec4f(0.5f, 0.5f, 0.5f, 0.5f);
    strip->borderColor = vec4f(1, 1, 1, 0);
    strip->font = shared;
    strip->onClicked.addListener(this, [this](const OnControlClicked& e) { onSliderClicked(e); });
    slider = add(std::move(strip));

    auto caption = std::make_unique<Label>(gui, name);
    caption->font = shared;
    caption->textAlign = AlignCentre;
    caption->drawBackground = false;
    caption->drawBorder = false;

    minusButton = add(std::move(minus));
    plusButton = add(std::move(plus));
    nameLabel = add(std::move(caption));
    nameLabel->onClicked.addListener(this, [this](const OnControlClicked&) {
        // Clicks on the caption do nothing while popOverEnabled is false.
        if (popOverEnabled) popOver->setVisible(!popOver->visible);
    });
    minusButton->onClicked.addListener(this, [this](const OnControlClicked& e) { stepBy(e, -1); });
    plusButton->onClicked.addListener(this, [this](const OnControlClicked& e) { stepBy(e, +1); });

    useImages = true;
    slider->drawBackground = false;
    slider->drawBorder = false;
    showBar = true;
    drawBackground = false;
    drawBorder = false;
    backImage = gui->getTexture(picture(L"backContainer.png"));
    // In the image style both buttons lose their "+" and "-" text and show only a picture.
    for (auto [button, file] : {std::pair{minusButton, L"leftMinus.png"}, std::pair{plusButton, L"rightPlus.png"}}) {
        pictureOnly(*button, gui->getTexture(picture(file)));
        button->backColor = vec4f(1, 1, 1, 1);
        button->setText(L"");
    }
    pictureOnly(*nameLabel, gui->getTexture(picture(L"labelContainer.png")));

    auto panel = std::make_unique<PopOver>(gui, name + L"_POPOVER");
    panel->visible = false;
    // Stays hidden until the caption is clicked or hovered while popOverEnabled is set.
    popOver = add(std::move(panel));
}

void Spinner::setValue(int32_t v) {
    // Maximum first: a range with the minimum above the maximum yields the minimum.
    if (v > maxValue) v = maxValue;
    // With minimum 5, maximum 3 and v 4, the value first becomes 3, then 5.
    if (v < minValue) v = minValue;
    value = v;
    onValueChanged.trigger(OnSpinnerValueChanged{this, value});
}

void Spinner::addItem(const std::wstring& item) {
    items.push_back(item);
    // Each item resets the range and drops any earlier minimum and maximum; a single item gives 0
    // .. 0.
    minValue = 0;
    maxValue = static_cast<int32_t>(items.size()) - 1;
}

std::wstring Spinner::getItem(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        os::print("ERROR: Spinner %S has no item %d (it holds %d)\n", name.c_str(), index,
                  static_cast<int>(items.size()));
        return {};
    }
    return items[static_cast<std::size_t>(index)];
}

std::wstring Spinner::getSelectedItem() const {
    if (value < 0 || static_cast<std::size_t>(value) >= items.size()) return {};
    return items[static_cast<std::size_t>(value)];
}

void Spinner::onSliderClicked(const OnControlClicked& click) {
    if (readOnly) return;
    float w = slider->rect.getWidth(), x = static_cast<float>(click.x);
    if (useImages) {
        // In the image style the left margin of the strip is dead space, so both x and the width
        // shift. A 200-wide strip with margin 10 at scale 1, clicked at 60, gives x 50 and w 190.
        const float m = sliderMargin * scale;
        x -= m;
        w -= m;
    }
    // A strip no wider than its margin has no values to pick.
    if (!(w > 0)) return;
    // A click inside the margin maps to the minimum.
    if (useImages) x = std::clamp(x, 0.0f, w);
    const double range = static_cast<double>(maxValue) - static_cast<double>(minValue);
    // For range 0 .. 100, x 50 and w 190: 100 × 0.263 + 0.5 = 26.8, truncated to 26. The + 0.5
    // rounds to nearest only for non-negative results.
    int64_t v = static_cast<int64_t>(range * (static_cast<double>(x) / w) + minValue + 0.5);
    // A step of 0 snaps nowhere (and must not divide).
    if (step != 0) v = v / step * step;
    setValue(toValue(v));
}

void Spinner::stepBy(const OnControlClicked& click, int32_t direction) {
    // Kept so a held button's repeats replay this same click record.
    lastClick = click;
    // The sum is done in 64 bits, so a large step cannot overflow before toValue clamps it.
    setValue(toValue(static_cast<int64_t>(value) + static_cast<int64_t>(step) * direction));
}

bool Spinner::onMouseDown(const OnMouseDownEvent& event) {
    const bool hit = Control::onMouseDown(event);
    // A press restarts the hold timer. From 0 the first repeat waits 0.5 s; with fastRepeat it
    // starts at 0.35, so the first repeat comes after 0.15 s.
    if (pressed) holdTimer = fastRepeat ? kHoldRestart : 0;
    return hit;
}

void Spinner::onMouseMove(const OnMouseMoveEvent& event) {
    vec2f p;
    // The caption's top-left corner in screen pixels. The caption lies above the spinner's own
    // rect, so it is tested here directly.
    nameLabel->localToScreen(p, vec2f(0, 0));
    const float x = static_cast<float>(event.x), y = static_cast<float>(event.y);
    const Rect caption{p.x, p.x + nameLabel->rect.getWidth(), p.y, p.y + nameLabel->rect.getHeight()};
    const bool overCaption = caption.strictlyContains(x, y);
    // Moving off the caption hides a shown pop-over, whether a hover or a caption click showed it.
    if (popOverEnabled && overCaption) popOver->setVisible(true);
    else if (popOver->visible) popOver->setVisible(false);
}

void Spinner::render(float dt) {
    plusButton->setVisible(!readOnly);
    minusButton->setVisible(!readOnly);
    Control::render(dt);
    repeatHeldButton(dt);
    // The value box reads `text`, so it is set before drawValueBox.
    text = valueText();
    // Hidden again each frame while showNameLabel is false.
    if (!showNameLabel) nameLabel->setVisible(false);

    Rect r = rect;
    getScreenRect(r);
    if (useImages) {
        drawValueBox(r);
        text.clear();  // drawn here, so the base draws no caption next frame
    }
    if (showBar) drawBar(r);
}

void Spinner::repeatHeldButton(float dt) {
    // The timer keeps growing while nothing is pressed; only a press or a repeat sets it back.
    holdTimer += dt;
    for (Control* button : {plusButton, minusButton}) {
        // Plus is checked first, and at most one button repeats per frame.
        if (button->isPressed() && holdTimer > kHoldDelay) {
            // Replays the click last recorded by stepBy, so the repeat runs the same listener as a
            // real click.
            button->onClicked.trigger(lastClick);
            holdTimer = kHoldRestart;
            return;
        }
    }
}

std::wstring Spinner::valueText() const {
    if (!items.empty()) return getSelectedItem();
    std::wostringstream out;
    // Value 25 with valueScale 0.1 and unit "kg" shows "2.5 kg".
    out << static_cast<float>(value) * valueScale << L" " << unit;
    return out.str();
}

void Spinner::drawValueBox(const Rect& r) {
    const float W = r.getWidth(), H = r.getHeight(), s = scale;
    // Falls back to the root's default font when the spinner has none.
    Font* f = font ? font.get() : gui->defaultFont.get();
    if (f) f->setColor(0, 0, 0, 1);
    if (!showValueBox) return;
    gui->graphics->setTexture(0, backImage);
    renderer->color4f(1, 1, 1, 1);
    // The back image spans the gap between the two square buttons. With W 200, H 30 and s 1 it
    // starts at x 31 and is 138 wide. The last argument asks for texturing only when the texture
    // exists.
    renderer->rect(r.left + H + s, r.top, W - 2 * H - 2 * s, H, backImage.texture != nullptr);
    if (!f) return;
    if (items.empty()) {
        f->draw(r.left + W / 2, r.top, text, kValueTextScale * s, AlignCentre);
        return;
    }
    // The item's own size for this drawing only: the font may be the root's default one.
    const float size = f->size;
    f->size = itemFontSize;
    // Item text is cut to the caption's maxLength, with "..." appended.
    f->draw(r.left + W / 2, r.top, Label::shortened(text, nameLabel->maxLength), s, AlignCentre);
    f->size = size;
}

float Spinner::fillFraction() const {
    // A one-value range is drawn empty.
    if (maxValue == minValue) return 0;
    // Computed in double so the subtraction cannot overflow; value 25 in 0 .. 100 gives 0.25.
    return static_cast<float>((static_cast<double>(value) - minValue) / (static_cast<double>(maxValue) - minValue));
}

void Spinner::drawBar(const Rect& r) {
    const float W = r.getWidth(), H = r.getHeight(), s = scale;
    const float m = sliderMargin * s;
    const float f = fillFraction();
    // With images the fill starts at the margin width and covers the rest in proportion. For W
    // 200, H 30, margin 10, s 1 and fraction 0.25: (200 − 60 − 10 − 2) × 0.25 + 10 = 42. Without
    // images the same case gives 34.5.
    const float fw = useImages ? (W - 2 * H - m - 2 * s) * f + m : (W - 2 * H - 2 * s) * f;
    renderer->color4f(1, 0, 0, 1);
    // Drawn along the spinner's bottom edge, as tall as the slider strip.
    renderer->rect(std::floor(r.left + H) + s, std::floor(r.bottom), std::floor(fw), slider->rect.getHeight());
    if (!useImages || fw == 0) return;
    // The pointer at the end of the fill.
    renderer->begin(GLRenderer::Triangles);
    renderer->color4f(1, 0, 0, 1);
    // The triangle's base is 10 × s wide on the bar's top edge and ends s past the fill. Its apex
    // sits 5 × s higher, since y grows downward.
    renderer->vertex3f(std::floor(r.left + H - 9 * s) + fw, r.bottom, 0);
    renderer->vertex3f(std::floor(r.left + H + s + fw), r.bottom, 0);
    renderer->vertex3f(std::floor(r.left + H - 4 * s + fw), r.bottom - 5 * s, 0);
    renderer->end();
}

void Spinner::useArrowImages() {
    // Only the pictures change; the buttons keep their other settings.
    plusButton->image = gui->getTexture(picture(L"rightContainerArrow.png"));
    minusButton->image = gui->getTexture(picture(L"leftContainerArrow.png"));
}

void Spinner::setAutoRepeat(float interval) {
    plusButton->setAutoRepeat(interval);
    minusButton->setAutoRepeat(interval);
}

void Spinner::sizeChildren() {
    const float W = rect.getWidth(), H = rect.getHeight(), s = scale;
    // Both buttons are squares with side H. The caption and slider fill the width between them.
    minusButton->setSize(H, H);
    plusButton->setSize(H, H);
    nameLabel->setSize(W - 2 * H - 2 * s, kCaptionHeight * H);
    slider->setSize(W - 2 * H, kSliderHeight * s);
}

void Spinner::placeChildren() {
    const float W = rect.getWidth(), H = rect.getHeight(), s = scale;
    minusButton->setPosition(0, 0);
    plusButton->setPosition(W - H, 0);
    // The caption's y is negative, so it sits just above the spinner's rect.
    nameLabel->setPosition(H + s, -kCaptionHeight * H);
    // The slider starts at y = H, right under the spinner's body.
    slider->setPosition(H, H);
}

void Spinner::setSize(float w, float h) {
    Control::setSize(w, h);
    sizeChildren();
    // Re-places the children because their positions depend on the new width; the plus button goes
    // to W − H.
    setPosition(rect.left, rect.top);
}

void Spinner::setPosition(float x, float y) {
    Control::setPosition(x, y);
    placeChildren();
}

void Spinner::setScale(float s) {
    Control::setScale(s);
    sizeChildren();
    placeChildren();
}

}  // namespace tzgui
