#pragma once
// Several lines of text in the box's own font, growing downward to fit them.
#include <memory>
#include <string>
#include <vector>

#include "gui/control.h"

namespace tzgui {

class TextBox : public Control {
public:
    static constexpr float kFontSize = 18;
    static constexpr std::size_t kLongestLine = 249;  // longer lines end the split

    TextBox(GUI* gui, bool monospace, const std::wstring& name);

    // Replaces `lines` with the text split at line feeds; see kLongestLine.
    void setLines(const std::wstring& text);
    void render(float dt) override;
    // Handled whatever happened, so a click on the box never reaches what lies under it.
    bool onMouseDown(const OnMouseDownEvent& event) override;

    std::vector<std::wstring> lines;

private:
    std::shared_ptr<Font> ownFont;  // the lines always use it, whatever `font` is set to
};

}  // namespace tzgui
