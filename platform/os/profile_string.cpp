#include "platform/os/profile_string.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/durable_file.h"
#include "platform/os/files.h"
#include "platform/os/settings_text.h"
#include "platform/os/utf8.h"

namespace os {
namespace {

struct Line {
    std::string content;     // without the line end
    std::string terminator;  // "\n", "\r\n" or "" (the last line of a file without a final line end)
};

std::vector<Line> splitLines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t lf = bytes.find('\n', pos);
        if (lf == std::string::npos) {
            lines.push_back({bytes.substr(pos), ""});
            break;
        }
        std::size_t end = lf;
        if (end > pos && bytes[end - 1] == '\r') --end;
        lines.push_back({bytes.substr(pos, end - pos), bytes.substr(end, lf + 1 - end)});
        pos = lf + 1;
    }
    return lines;
}

std::string trimBlanks(const std::string& s) {
    const char* blanks = " \t\r\v\f";
    std::size_t start = s.find_first_not_of(blanks);
    if (start == std::string::npos) return {};
    std::size_t end = s.find_last_not_of(blanks);
    return s.substr(start, end - start + 1);
}

// The content without a leading byte-order mark.
std::string withoutBom(const std::string& s) {
    return s.compare(0, 3, "\xEF\xBB\xBF") == 0 ? s.substr(3) : s;
}

// When the line is a section header, its name; otherwise false.
bool sectionName(const std::string& content, std::string& name) {
    const std::string t = trimBlanks(withoutBom(content));
    if (t.empty() || t[0] != '[') return false;
    std::size_t close = t.find(']');
    name = trimBlanks(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

bool keyName(const std::string& content, std::string& name) {
    const std::string t = trimBlanks(withoutBom(content));
    if (t.empty() || t[0] == ';') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    name = trimBlanks(t.substr(0, eq));
    return true;
}

bool sameName(const std::string& a, const std::string& b) { return namesEqualIgnoringCase(fromUtf8(a), fromUtf8(b)); }

// The file a path names: a symbolic link is followed to its target (a relative target counts from
// the link's folder), also a chain of links and a link to a file not yet made. A loop of links
// gives up after as many steps as the system allows.
std::string followLinks(std::string path) {
    for (int step = 0; step < 40; ++step) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return {};
        target.resize(static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        path = (target.front() == '/' || slash == std::string::npos) ? target : path.substr(0, slash + 1) + target;
    }
    return {};
}

// Like a read-only file on Windows: a file with no write permission bit, or one this process may
// not write, is never replaced.
bool writable(const std::string& path, const struct stat& st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(path.c_str(), W_OK) == 0;
}

// The new content replaces the file only once it is on the disk, and the folder follows the
// rename, so that after a crash or a power cut the file is the old one or the new one, whole.
bool replaceFile(const std::string& path, const std::string& bytes, const struct stat* original) {
    const std::string temporary = writeTemporaryBeside(path, bytes);
    if (temporary.empty()) return false;
    if (original) ::chmod(temporary.c_str(), original->st_mode & 07777);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    syncFolderOf(path);
    return true;
}

}  // namespace

bool writeProfileString(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                        const std::wstring& fileName) {
    if (section.empty() || key.empty() || fileName.empty()) return false;
    const std::string path = followLinks(nativePath(fileName));
    if (path.empty()) return false;
    const std::string wantedSection = trimBlanks(toUtf8(section));
    const std::string wantedKey = trimBlanks(toUtf8(key));
    const std::string newLine = toUtf8(key) + "=" + toUtf8(value);

    struct stat st {};
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && (S_ISDIR(st.st_mode) || !writable(path, st))) {
        errno = EACCES;
        return false;
    }
    std::string raw, bytes;
    if (existed && !readWholeFile(fileName, raw)) return false;
    // The lines are edited as UTF-8 and go back in the file's own encoding, without a damaged end
    // (a crash's zero tail, a character cut in half); what is no text is never written into.
    SettingsEncoding encoding = SettingsEncoding::EightBit;
    if (decodeSettingsText(raw, bytes, encoding) == SettingsTextFault::NoText) {
        errno = EILSEQ;
        return false;
    }

    std::vector<Line> lines = splitLines(bytes);
    std::string eol = "\n";
    for (const Line& line : lines)
        if (!line.terminator.empty()) {
            eol = line.terminator;
            break;
        }

    // The first header of the wanted section, and where that section ends.
    std::size_t header = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (sectionName(lines[i].content, name) && sameName(name, wantedSection)) {
            header = i;
            break;
        }
    }

    if (header == lines.size()) {
        if (!lines.empty() && lines.back().terminator.empty()) lines.back().terminator = eol;
        lines.push_back({"[" + toUtf8(section) + "]", eol});
        lines.push_back({newLine, eol});
    } else {
        std::size_t lastContent = header;
        std::size_t found = lines.size();
        for (std::size_t i = header + 1; i < lines.size(); ++i) {
            std::string name;
            if (sectionName(lines[i].content, name)) break;
            if (!trimBlanks(lines[i].content).empty()) lastContent = i;
            if (keyName(lines[i].content, name) && sameName(name, wantedKey)) {
                found = i;
                break;
            }
        }
        if (found != lines.size()) {
            lines[found].content = newLine;
        } else {
            if (lines[lastContent].terminator.empty()) lines[lastContent].terminator = eol;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent) + 1, Line{newLine, eol});
        }
    }

    std::string out;
    out.reserve(bytes.size() + newLine.size() + section.size() + 8);
    for (const Line& line : lines) out += line.content + line.terminator;
    const std::string encoded = encodeSettingsText(out, encoding);
    // A key written in every frame often keeps its value: the file already holds it, and putting
    // it on the disk again would only cost the frame time.
    if (existed && encoded == raw) return true;
    return replaceFile(path, encoded, existed ? &st : nullptr);
}

}  // namespace os
