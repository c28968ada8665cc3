#include "tools/make-sample/sample/help_text.h"

namespace sample {

TextFile helpText() {
    // The box is monospaced and 350 pixels wide: lines stay short. No line may begin with '[',
    // which would start a new block.
    const char* const lines[] = {
        "SHOWROOM CONTROLS",
        "",
        "Arrow keys      orbit the camera",
        "Right drag      orbit the camera",
        "Mouse wheel     zoom",
        "F7              free camera",
        "Enter           enter or leave the car",
        "F9 (held)       store the custom camera",
        "Space           open or close the doors",
        "",
        "The bar at the bottom sets exposure,",
        "light, depth of field, filter, skin,",
        "rotation speed and camera roll.",
    };
    std::string text = "[HELP]\n";
    for (const char* line : lines) text += std::string(line) + "\n";
    return {"en.tag", text};
}

}  // namespace sample
