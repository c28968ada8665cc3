#pragma once
// Settings-file text written in the order it is given: sections, then KEY=value lines.
// Numbers are formatted the same way on every machine ("C" notation, no locale).
#include <string>

#include "core/vectors.h"

namespace sample {

class IniText {
public:
    IniText& section(const std::string& name);
    // A section with a comment line above its header.
    IniText& section(const std::string& name, const std::string& comment);
    // A comment line inside the current section.
    IniText& comment(const std::string& text);
    IniText& key(const std::string& name, const std::string& value);
    IniText& key(const std::string& name, const char* value) { return key(name, std::string(value)); }
    IniText& key(const std::string& name, int value);
    IniText& key(const std::string& name, float value);
    IniText& key(const std::string& name, const vec3f& value);

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

std::string formatFloat(float value);

// A text file of the sample content: its name inside its folder and its content.
struct TextFile {
    std::string name;
    std::string text;
};

}  // namespace sample
