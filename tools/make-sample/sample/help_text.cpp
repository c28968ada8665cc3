#include "tools/make-sample/sample/help_text.h"

namespace sample {

TextFile helpText() {
    // Every key the viewer answers, with the sample car's own parts. The box is monospaced and
    // 350 pixels wide, with room for seventeen lines above the bar: lines stay within 32 characters.
    // No line may begin with '[', which would start a new block.
    const char* const lines[] = {
        "Arrows, right drag  orbit",
        "Mouse wheel zoom   F / G roll",
        "Shift / Tab  turn slower/faster",
        "F7 free camera (arrows move,",
        "   right drag looks around,",
        "   Shift / Ctrl slower/faster)",
        "Enter in/out car   Space doors",
        "Numpad 7 / 8   lights / brakes",
        "I / W          paddles / wipers",
        "Numpad 0-3     wing: up, tilt",
        "Numpad 4-6  extras: bonnet, boot",
        "Numpad + / -   exposure",
        "Ctrl Numpad +/- field of view",
        "Page Up/Down   skin back / next",
        "Q / E          turn the sun",
        "F8 screenshot  F9 store camera",
        "Escape         quit",
    };
    std::string text = "[HELP]\n";
    for (const char* line : lines) text += std::string(line) + "\n";
    return {"en.tag", text};
}

}  // namespace sample
