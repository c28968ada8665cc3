/*
 * Builds settings-file text by appending to one string in the order of the calls. Every key
 * overload ends in the string form, and floats go through formatFloat, so a vector is three
 * formatted floats joined by commas.
 */
#include "tools/make-sample/sample/ini_text.h"

#include <cstdio>

namespace sample {

std::string formatFloat(float value) {
    char buffer[32];
    // %.6g keeps at most six significant digits and drops trailing zeros, so 0.5f becomes "0.5"
    // and 1e7f becomes "1e+07".
    std::snprintf(buffer, sizeof buffer, "%.6g", double(value));
    return buffer;
}

IniText& IniText::section(const std::string& name) {
    // The blank line goes between blocks and only after something was already written, so the text
    // never starts with an empty line.
    if (!text_.empty()) text_ += "\n";
    text_ += "[" + name + "]\n";
    return *this;
}

IniText& IniText::section(const std::string& name, const std::string& comment) {
    if (!text_.empty()) text_ += "\n";
    text_ += "; " + comment + "\n[" + name + "]\n";
    return *this;
}

IniText& IniText::comment(const std::string& text) {
    text_ += "; " + text + "\n";
    return *this;
}

IniText& IniText::key(const std::string& name, const std::string& value) {
    text_ += name + "=" + value + "\n";
    return *this;
}

IniText& IniText::key(const std::string& name, int value) { return key(name, std::to_string(value)); }
IniText& IniText::key(const std::string& name, float value) { return key(name, formatFloat(value)); }
// For example, (1, 0.5, 2) is written as "1,0.5,2".
IniText& IniText::key(const std::string& name, const vec3f& value) {
    return key(name, formatFloat(value.x) + "," + formatFloat(value.y) + "," + formatFloat(value.z));
}

}  // namespace sample
