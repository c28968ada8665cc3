#pragma once
// One line of text in the skin's label colours, optionally cut to a maximum length.
#include <cstdint>
#include <string>

#include "gui/control.h"

namespace tzgui {

class Label : public Control {
public:
    Label(GUI* gui, const std::wstring& name);

    void render(float dt) override;
    void setScale(float s) override;

    // The caption as drawn: `maxLength` characters and "..." when the text is longer.
    static std::wstring shortened(const std::wstring& text, int32_t maxLength);

    int32_t maxLength = 0;  // 0: no limit
};

}  // namespace tzgui
