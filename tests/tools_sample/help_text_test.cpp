// The sample help text fits the help box; the showroom tests check it against the keys.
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
