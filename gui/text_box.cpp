/*
 * Splits a string into lines at each line feed and draws them one under another with the box's own
 * font, in the caption's colour. Text appears only through setLines. After drawing, the box grows
 * in height to fit the lines drawn.
 */
#include "gui/text_box.h"

#include "gui/gui.h"
#include "platform/os/print.h"
#include "render/font.h"

namespace tzgui {

namespace {
constexpr float kLineSpacing = 1.25f;  // times the font size
}  // namespace

TextBox::TextBox(GUI* gui, bool monospace, const std::wstring& name)
    : Control(name, gui), ownFont(std::make_shared<Font>(monospace, kFontSize, false, false)) {
    backColor = vec4f(0, 0, 0, 0.5f);
    borderColor = vec4f(0.25f, 0.25f, 0.25f, 0.5f);
    font = ownFont;
}

void TextBox::setLines(const std::wstring& text) {
    lines.clear();
    std::size_t start = 0;
    // An empty string gives no lines. A trailing feed adds no empty last line, so "a\nb\n" gives
    // "a" and "b".
    while (start < text.size()) {
        const std::size_t feed = text.find(L'\n', start);
        const std::size_t end = feed == std::wstring::npos ? text.size() : feed;
        // Lines split off before the long one are kept.
        if (end - start > kLongestLine) {
            os::print("ERROR: TextBox %S: line %d is longer than %d characters; it and the lines after it are dropped\n",
                      name.c_str(), static_cast<int>(lines.size() + 1), static_cast<int>(kLongestLine));
            return;
        }
        lines.push_back(text.substr(start, end - start));
        if (feed == std::wstring::npos) return;
        start = feed + 1;
    }
}

void TextBox::render(float dt) {
    Control::render(dt);
    // The caption's colour, also when `font` was replaced by another.
    const vec4f& c = hoverHighlight && hovered ? hoverColor : foreColor;
    ownFont->setColor(c.x, c.y, c.z, c.w);
    vec2f p;
    localToScreen(p, vec2f(0, 0));
    float y = 0;
    for (const std::wstring& line : lines) {
        ownFont->draw(p.x, p.y + y, line, 1.0f, AlignLeft);
        // At font size 15 each line advances 18.75 px.
        y += kLineSpacing * ownFont->size;
    }
    // Only grows: 10 lines at size 15 make the box 187.5 high.
    if (y > rect.getHeight()) setSize(rect.getWidth(), y);
}

bool TextBox::onMouseDown(const OnMouseDownEvent& event) {
    Control::onMouseDown(event);
    // Reports true whatever the base returned.
    return true;
}

}  // namespace tzgui
