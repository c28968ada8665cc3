#include "tools/make-sample/sample/gui_pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/ini_text.h"
#include "tools/make-sample/sample/vector_canvas.h"

namespace sample::gui {
namespace {

using namespace shape;

const Colour kPanel{0.08f, 0.09f, 0.11f, 0.85f};
const Colour kEdge{0.55f, 0.58f, 0.62f, 1};
const Colour kGlyph{0.92f, 0.93f, 0.95f, 1};
const Colour kAccent{1.0f, 0.55f, 0.12f, 1};
const Colour kDim{0.62f, 0.64f, 0.68f, 1};

vec2f centreOf(const VectorCanvas& c) { return {float(c.width()) * 0.5f, float(c.height()) * 0.5f}; }

// A rounded panel with a thin edge, the base of every button and box.
void panel(VectorCanvas& c, float corner, const Colour& edge = kEdge) {
    const vec2f m = centreOf(c), half{m.x - 1, m.y - 1};
    c.fill([=](vec2f p) { return box(p, m, half, corner); }, kPanel);
    c.fill([=](vec2f p) { return std::fabs(box(p, m, {half.x - 0.75f, half.y - 0.75f}, corner - 0.75f)) - 0.75f; }, edge);
}

// An arrow head pointing left (direction -1) or right (+1), up (-1) or down (+1) when vertical.
void arrowHead(VectorCanvas& c, float direction, bool vertical, float size, const Colour& colour) {
    const vec2f m = centreOf(c);
    auto at = [&](float along, float across) {
        return vertical ? vec2f{m.x + across, m.y + along * direction} : vec2f{m.x + along * direction, m.y + across};
    };
    const vec2f a = at(size * 0.55f, 0), b = at(-size * 0.45f, size * 0.6f), d = at(-size * 0.45f, -size * 0.6f);
    c.fill([=](vec2f p) { return triangle(p, a, b, d) - 0.5f; }, colour);
}

Png containerArrow(float direction) {
    VectorCanvas c(32, 32);
    panel(c, 6);
    arrowHead(c, direction, false, 14, kGlyph);
    return c.png();
}

Png plusMinus(bool plus) {
    VectorCanvas c(32, 32);
    const vec2f m = centreOf(c);
    c.fill([=](vec2f p) { return circle(p, m, 14.5f); }, kEdge);
    c.fill([=](vec2f p) { return circle(p, m, 13); }, kPanel);
    c.fill([=](vec2f p) { return segment(p, {m.x - 7, m.y}, {m.x + 7, m.y}, 1.6f); }, kGlyph);
    if (plus) c.fill([=](vec2f p) { return segment(p, {m.x, m.y - 7}, {m.x, m.y + 7}, 1.6f); }, kGlyph);
    return c.png();
}

Png strip(int width, int height, float corner) {
    VectorCanvas c(width, height);
    panel(c, corner);
    return c.png();
}

// The value box of the list spinners: the viewer writes the value on it in black, so the box is
// light.
Png valueBox(int width, int height, float corner) {
    const Colour paper{0.9f, 0.91f, 0.93f, 1};
    VectorCanvas c(width, height);
    const vec2f m = centreOf(c), half{m.x - 1, m.y - 1};
    c.fill([=](vec2f p) { return box(p, m, half, corner); }, paper);
    c.fill([=](vec2f p) { return std::fabs(box(p, m, {half.x - 0.75f, half.y - 0.75f}, corner - 0.75f)) - 0.75f; }, kEdge);
    return c.png();
}

Png scrollButton(float direction) {
    VectorCanvas c(32, 32);
    panel(c, 4);
    arrowHead(c, direction, true, 14, kGlyph);
    return c.png();
}

// A thin rule that fades out towards both ends.
Png separator() {
    VectorCanvas c(256, 4);
    for (int i = 0; i < 16; ++i) {
        const float t = float(i) / 15, half = 128 * (1 - t * 0.9f);
        c.fill([=](vec2f p) { return box(p, {128, 2}, {half, 1}, 0); }, {1, 1, 1, 0.06f + 0.04f * t});
    }
    return c.png();
}

Png customSpinnerBar() {
    VectorCanvas c(128, 16);
    c.fill([](vec2f p) { return box(p, {64, 8}, {62, 3}, 3); }, kDim);
    c.fill([](vec2f p) { return circle(p, {64, 8}, 6); }, kAccent);
    return c.png();
}

Png roundCentral() {
    VectorCanvas c(64, 64);
    const vec2f m = centreOf(c);
    c.fill([=](vec2f p) { return circle(p, m, 30); }, kEdge);
    c.fill([=](vec2f p) { return circle(p, m, 28); }, kPanel);
    c.fill([=](vec2f p) { return ring(p, m, 20, 1); }, kDim);
    return c.png();
}

// A button picture in both states: the glyph is drawn with the state's colour on a panel.
using Glyph = void (*)(VectorCanvas&, const Colour&);

void addButton(std::vector<OutputFile>& out, const std::string& prefix, int width, int height, Glyph glyph) {
    for (bool on : {true, false}) {
        VectorCanvas c(width, height);
        panel(c, std::min(width, height) * 0.2f, on ? kAccent : kEdge);
        glyph(c, on ? kAccent : kDim);
        out.push_back({prefix + (on ? "_ON.png" : "_OFF.png"), asBytes(c.png())});
    }
}

void defaultIconGlyph(VectorCanvas& c, const Colour& colour) {
    const vec2f m = centreOf(c);
    c.fill([=](vec2f p) { return box(p, m, {16, 12}, 3); }, colour);
    c.fill([=](vec2f p) { return box(p, {m.x, m.y + 2}, {13, 7}, 1); }, kPanel);
}

// A steering wheel: rim and three spokes.
void enterCarGlyph(VectorCanvas& c, const Colour& colour) {
    const vec2f m = centreOf(c);
    c.fill([=](vec2f p) { return ring(p, m, 17, 2.5f); }, colour);
    c.fill([=](vec2f p) { return circle(p, m, 5); }, colour);
    c.fill([=](vec2f p) { return segment(p, m, {m.x - 16, m.y - 3}, 2); }, colour);
    c.fill([=](vec2f p) { return segment(p, m, {m.x + 16, m.y - 3}, 2); }, colour);
    c.fill([=](vec2f p) { return segment(p, m, {m.x, m.y + 16}, 2); }, colour);
}

// A question mark: an open arc, a stem and a dot.
void helpGlyph(VectorCanvas& c, const Colour& colour) {
    const vec2f m = centreOf(c);
    c.fill([=](vec2f p) { return arc(p, {m.x, m.y - 8}, 8, 2.5f, -kPi * 0.5f, kPi); }, colour);
    c.fill([=](vec2f p) { return segment(p, {m.x, m.y}, {m.x, m.y + 5}, 2.5f); }, colour);
    c.fill([=](vec2f p) { return circle(p, {m.x, m.y + 13}, 2.8f); }, colour);
}

// A camera body with its lens.
void screenshotGlyph(VectorCanvas& c, const Colour& colour) {
    const vec2f m = centreOf(c);
    c.fill([=](vec2f p) { return box(p, {m.x, m.y + 1}, {10, 6}, 2); }, colour);
    c.fill([=](vec2f p) { return box(p, {m.x - 4, m.y - 6}, {3, 1.5f}, 0.5f); }, colour);
    c.fill([=](vec2f p) { return circle(p, {m.x, m.y + 1}, 3.5f); }, kPanel);
}

// A tick at the left of a long pill.
void selectGlyph(VectorCanvas& c, const Colour& colour) {
    const float y = float(c.height()) * 0.5f;
    c.fill([=](vec2f p) { return segment(p, {10, y}, {14, y + 4}, 1.5f); }, colour);
    c.fill([=](vec2f p) { return segment(p, {14, y + 4}, {22, y - 5}, 1.5f); }, colour);
    c.fill([=](vec2f p) { return box(p, {float(c.width()) * 0.55f, y}, {float(c.width()) * 0.3f, 1}, 1); }, colour);
}

// A circular arrow: an arc with its head, turning one way (+1 counter-clockwise) or the other.
// Turntable arrows run below the centre, roll arrows above a horizon line.
Png turnArrow(float direction, bool roll) {
    VectorCanvas c(64, 64);
    panel(c, 12);
    const vec2f m = centreOf(c);
    const float from = roll ? kPi * 0.15f : kPi * 1.15f, to = roll ? kPi * 0.85f : kPi * 1.85f;
    c.fill([=](vec2f p) { return arc(p, m, 18, 2.5f, from, to); }, kGlyph);
    const float tip = direction > 0 ? to : from;
    const vec2f end{m.x + 18 * std::cos(tip), m.y - 18 * std::sin(tip)};
    // The head points along the arc's tangent at that end.
    const vec2f tangent{-std::sin(tip) * direction, -std::cos(tip) * direction};
    const vec2f normal{-tangent.y, tangent.x};
    const vec2f a{end.x + tangent.x * 8, end.y + tangent.y * 8};
    const vec2f b{end.x + normal.x * 7, end.y + normal.y * 7}, d{end.x - normal.x * 7, end.y - normal.y * 7};
    c.fill([=](vec2f p) { return triangle(p, a, b, d); }, kGlyph);
    if (roll) c.fill([=](vec2f p) { return segment(p, {m.x - 14, m.y + 6}, {m.x + 14, m.y + 6}, 1.5f); }, kDim);
    return c.png();
}

// Two letters in strokes on a dark badge. The viewer draws it at its own size in the bottom-right
// corner, beside the control bar: at 1280 pixels wide the bar's help button ends 122 pixels
// from the right edge, so the badge stays narrower than that.
Png appLogo() {
    constexpr float k = 0.4375f;  // of the 256 x 96 drawing
    VectorCanvas c(112, 42);
    panel(c, 18 * k, kAccent);
    const Colour white{0.95f, 0.95f, 0.97f, 1};
    const float stroke = 6 * k;
    auto at = [](float x, float y) { return vec2f{x * k, y * k}; };
    c.fill([=](vec2f p) { return segment(p, at(62, 24), at(90, 72), stroke); }, white);
    c.fill([=](vec2f p) { return segment(p, at(90, 72), at(118, 24), stroke); }, white);
    c.fill([=](vec2f p) { return ring(p, at(170, 48), 24 * k, stroke); }, white);
    c.fill([=](vec2f p) { return segment(p, at(178, 58), at(200, 78), stroke); }, kAccent);
    return c.png();
}

std::string skin() {
    IniText ini;
    ini.comment("Colours as red, green, blue, alpha on the scale 0 to 255");
    ini.section("CONTROL").key("BACK", "20,22,28,200").key("BORDER", "140,148,158,255").key("FORE", "235,237,242,255");
    ini.section("LABEL").key("BACK", "0,0,0,0").key("BORDER", "0,0,0,0").key("FORE", "235,237,242,255");
    ini.section("FORM").key("BACK", "20,22,28,220");
    return ini.text();
}

}  // namespace

std::vector<OutputFile> guiFiles() {
    const std::string gui = "content/gui/";
    const std::string spinner = gui + "controls/spinner/";
    std::vector<OutputFile> out = {
        {gui + "skin.ini", skin()},
        {gui + "logo_vq_app.png", asBytes(appLogo())},
        {gui + "systemMessage/bar.png", asBytes(separator())},
        {spinner + "backContainer.png", asBytes(valueBox(128, 32, 6))},
        {spinner + "labelContainer.png", asBytes(strip(128, 24, 5))},
        {spinner + "leftContainerArrow.png", asBytes(containerArrow(-1))},
        {spinner + "rightContainerArrow.png", asBytes(containerArrow(1))},
        {spinner + "leftMinus.png", asBytes(plusMinus(false))},
        {spinner + "rightPlus.png", asBytes(plusMinus(true))},
        {gui + "controls/customSpinner/bar.png", asBytes(customSpinnerBar())},
        {gui + "controls/customSpinner/roundCentral.png", asBytes(roundCentral())},
        {gui + "controls/taskbar/scroll_up.png", asBytes(scrollButton(-1))},
        {gui + "controls/taskbar/scroll_down.png", asBytes(scrollButton(1))},
        {gui + "showroom/rotateLeft.png", asBytes(turnArrow(-1, false))},
        {gui + "showroom/rotateRight.png", asBytes(turnArrow(1, false))},
        {gui + "showroom/rollLeft.png", asBytes(turnArrow(1, true))},
        {gui + "showroom/rollRight.png", asBytes(turnArrow(-1, true))},
    };
    addButton(out, gui + "icons/default_icon", 64, 64, defaultIconGlyph);
    addButton(out, gui + "showroom/enterCar", 64, 64, enterCarGlyph);
    addButton(out, gui + "showroom/help", 64, 64, helpGlyph);
    addButton(out, gui + "showroom/screenshot", 34, 22, screenshotGlyph);
    addButton(out, gui + "showroom/select_button", 184, 23, selectGlyph);
    return out;
}

}  // namespace sample::gui
