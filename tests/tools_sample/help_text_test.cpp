// The sample help text names every key the viewer answers and fits the help box.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tools/make-sample/sample/help_text.h"

namespace {

std::vector<std::string> helpLines() {
    std::istringstream in(sample::helpText().text);
    std::vector<std::string> lines;
    std::string line;
    std::getline(in, line);  // the block's tag
    EXPECT_EQ(line, "[HELP]");
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

TEST(SampleHelpText, NamesEveryKeyTheViewerAnswers) {
    std::string text;
    for (const std::string& line : helpLines()) text += line + "\n";
    // The keys and mouse actions of the camera manager, the free camera, the car, the control bar
    // and the screen, as the help names them.
    const char* const keys[] = {
        "Arrows",   "right drag", "wheel",        "F / G",        "Shift / Tab", "F7",       "Enter",
        "Space",    "Numpad 7",   "/ 8",          "I / W",        "Numpad 0 / 1", "Numpad 4 / 5", "Numpad + / -",
        "Ctrl Numpad", "Page Up/Down", "Q / E",   "F8",           "F9",          "Escape",
    };
    for (const char* key : keys) EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
}

TEST(SampleHelpText, FitsTheHelpBoxAboveTheBar) {
    // The box is 350 pixels wide and 400 high, in an 18-pixel monospaced font (10.8 pixels a
    // character, 22.5 a line): 32 characters and 17 lines.
    const std::vector<std::string> lines = helpLines();
    EXPECT_LE(lines.size(), 17u);
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 32u) << line;
        EXPECT_NE(line.rfind('[', 0), 0u) << "a line beginning with '[' starts a new block: " << line;
    }
}

}  // namespace
