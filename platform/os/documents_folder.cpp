/*
 * Finds the user's Documents folder on a Unix-like system by trying four sources in turn: the
 * XDG_DOCUMENTS_DIR environment variable, that key in the user-dirs.dirs file under HOME,
 * HOME/Documents, and finally the working folder. environment turns an unset variable into an
 * empty string, so each step only tests for emptiness. withoutTrailingSeparators trims HOME before
 * it is joined to anything and trims the chosen path before it becomes a wide string. fromUserDirs
 * reads the config file line by line and hands each value to unquote.
 */
#include "platform/os/documents_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/os/utf8.h"
#include "platform/os/working_folder.h"

namespace os {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// A lone "/" is kept so the root stays a path: "/home/a//" becomes "/home/a", and "/" stays "/".
std::string withoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The value of one "XDG_DOCUMENTS_DIR=..." line, quotes and backslash escapes removed.
std::string unquote(const std::string& raw) {
    std::string value;
    if (!raw.empty() && raw[0] == '"') {
        for (std::size_t i = 1; i < raw.size(); ++i) {
            // Text after the closing quote is dropped; without a closing quote the value runs to
            // the end of the line.
            if (raw[i] == '"') break;
            // A backslash takes the next character literally, so an escaped quote is added instead
            // of ending the value; a backslash that is the last character is kept as it stands.
            if (raw[i] == '\\' && i + 1 < raw.size()) ++i;
            value += raw[i];
        }
        return value;
    }
    // An unquoted value only loses trailing blanks and carriage returns, because the caller has
    // already skipped the leading blanks.
    std::size_t end = raw.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : raw.substr(0, end + 1);
}

std::string fromUserDirs(const std::string& home) {
    std::ifstream in(home + "/.config/user-dirs.dirs");
    if (!in) return {};
    const std::string keyName = "XDG_DOCUMENTS_DIR";
    std::string line, found;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // A longer key such as XDG_DOCUMENTS_DIRX also passes this prefix test, but it then fails
        // the '=' check below.
        if (line.compare(start, keyName.size(), keyName) != 0) continue;
        std::size_t pos = line.find_first_not_of(" \t", start + keyName.size());
        if (pos == std::string::npos || line[pos] != '=') continue;
        pos = line.find_first_not_of(" \t", pos + 1);
        std::string value = pos == std::string::npos ? std::string() : unquote(line.substr(pos));
        for (const char* variable : {"$HOME", "${HOME}"}) {
            const std::string v = variable;
            // The variable must stand alone or be followed by '/', so "$HOMEx" is not expanded;
            // with home "/home/a", "$HOME/Docs" becomes "/home/a/Docs".
            if (value.compare(0, v.size(), v) == 0 && (value.size() == v.size() || value[v.size()] == '/')) {
                value = home + value.substr(v.size());
                break;
            }
        }
        if (!value.empty() && value[0] == '/') found = value;  // the last valid entry wins, as in a shell
    }
    return found;
}

}  // namespace

std::wstring documentsFolder() {
    std::string folder = environment("XDG_DOCUMENTS_DIR");
    const std::string home = withoutTrailingSeparators(environment("HOME"));
    if (folder.empty() && !home.empty()) folder = fromUserDirs(home);
    // With HOME "/" this gives "/Documents" rather than "//Documents".
    if (folder.empty() && !home.empty()) folder = (home == "/" ? std::string() : home) + "/Documents";
    if (!folder.empty()) return fromUtf8(withoutTrailingSeparators(folder));
    std::wstring working = getWorkingFolder();
    return working.empty() ? std::wstring(L".") : working;
}

}  // namespace os
