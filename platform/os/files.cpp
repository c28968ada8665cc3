/*
 * Maps Windows-style paths and folder listings onto a POSIX file system. nativePath is the hub: it
 * turns '\\' into '/' and, when the exact path is missing, resolves each component through
 * findIgnoringCase. Name comparison, ordering and wildcard matching all share one case folding,
 * foldChar. The file and folder operations reach the OS through nativePath, directly or through
 * openFile. findFiles splits a pattern into a folder and a name, filters entries with
 * wildcardMatch, and orders them the way Windows lists them.
 */
#include "platform/os/files.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/os/utf8.h"

namespace os {
namespace {

// Case folding as the file system of Windows does it: both names upper-cased character by
// character. The C.UTF-8 locale of glibc carries the Unicode case tables; when it is missing,
// only ASCII letters fold.
wchar_t foldChar(wchar_t c) {
    // ASCII folds without a locale lookup: 'a'..'z' lose 32 and become 'A'..'Z', and every other
    // ASCII code is unchanged.
    if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c;
    // The locale is created once, on first use, and kept for the rest of the process.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!utf8) return c;
    return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), utf8));
}

std::string toNativeSeparators(const std::wstring& path) {
    std::string native = toUtf8(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

bool exists(const std::string& native) {
    struct stat st {};
    // lstat is used, so a dangling symbolic link still counts as existing and is not
    // case-resolved.
    return ::lstat(native.c_str(), &st) == 0;
}

bool entryIsFolder(const std::string& folder, const dirent* entry) {
#ifdef _DIRENT_HAVE_D_TYPE
    // When d_type is known, a folder or any non-link type answers at once; a link or an unknown
    // type falls through to stat, which follows links, so a link to a folder counts as a folder.
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
#endif
    std::string full = folder;
    if (!full.empty() && full.back() != '/') full += '/';
    full += entry->d_name;
    struct stat st {};
    return ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The entry of folder (native, "" for the working folder) whose name equals component ignoring
// case; the first one in byte order when several do. Empty when none does.
std::string findIgnoringCase(const std::string& folder, const std::string& component) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return {};
    const std::wstring wanted = fromUtf8(component);
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (!namesEqualIgnoringCase(fromUtf8(name), wanted)) continue;
        // The byte-order smallest match wins, so "Data" is chosen over "data" whatever order
        // readdir returns them in.
        if (best.empty() || name < best) best = name;
    }
    ::closedir(dir);
    return best;
}

// Plain matching: '*' any run, '?' one character, everything else equal ignoring case.
bool plainMatch(const std::wstring& pattern, const std::wstring& name) {
    std::size_t p = 0, n = 0;
    // starP and starN remember the last '*' and where in name its run began, so matching can
    // backtrack.
    std::size_t starP = std::wstring::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || foldChar(pattern[p]) == foldChar(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::wstring::npos) {
            // On a mismatch after a '*', the star takes one more character: with "a*c" against
            // "abxc", 'c' is tried against 'b', then 'x', then 'c', which matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

bool isRootFolder(const std::string& native) {
    char resolved[PATH_MAX];
    // An empty path means the working folder; a path that does not resolve is treated as not the
    // root.
    if (!::realpath(native.empty() ? "." : native.c_str(), resolved)) return false;
    return std::string(resolved) == "/";
}

}  // namespace

bool namesEqualIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldChar(a[i]) != foldChar(b[i])) return false;
    return true;
}

bool nameLessIgnoringCase(const std::wstring& a, const std::wstring& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t fa = foldChar(a[i]), fb = foldChar(b[i]);
        if (fa != fb) return fa < fb;
    }
    // Names that are equal ignoring case up to the shorter length put the shorter one first;
    // equal-length ties fall back to code-unit order, so "ABC" sorts before "abc".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

std::string nativePath(const std::wstring& path) {
    const std::string exact = toNativeSeparators(path);
    // A path that exists exactly is returned without scanning any folder.
    if (exact.empty() || exists(exact)) return exact;

    // Component by component: exact where possible, else the case-insensitive match.
    std::string resolved;
    std::size_t pos = 0;
    // An absolute path starts its prefix at the root; a relative path starts empty, which
    // findIgnoringCase reads as the working folder.
    if (exact[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    // The loop runs while pos <= size, so a trailing slash yields one last, empty component and
    // the slash is kept.
    while (pos <= exact.size()) {
        std::size_t slash = exact.find('/', pos);
        const bool last = slash == std::string::npos;
        if (last) slash = exact.size();
        const std::string component = exact.substr(pos, slash - pos);
        std::string next = component;
        // Empty components (from "//"), "." and ".." are copied as written, without a lookup.
        if (!component.empty() && component != "." && component != "..") {
            if (!exists(resolved + component)) {
                const std::string match = findIgnoringCase(resolved, component);
                // With "/home/a/New/f.txt" and no entry matching "New", this returns
                // "/home/a/New/f.txt", keeping the caller's spelling for something about to be
                // created.
                if (match.empty()) return resolved + exact.substr(pos);  // the rest stays as written
                next = match;
            }
        }
        resolved += next;
        if (last) break;
        resolved += '/';
        pos = slash + 1;
    }
    return resolved;
}

std::FILE* openFile(const std::wstring& path, const char* mode) {
    std::FILE* f = std::fopen(nativePath(path).c_str(), mode);
    if (!f) return nullptr;
    struct stat st {};
    // fopen can open a folder for reading, so fstat is checked here to refuse it with EISDIR.
    if (::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

bool isFolder(const std::wstring& path) {
    struct stat st {};
    return ::stat(nativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameEntry(const std::wstring& a, const std::wstring& b) {
    struct stat first {}, second {};
    // stat follows links, so a link and its target count as one entry; both the device and the
    // inode must match.
    return ::stat(nativePath(a).c_str(), &first) == 0 && ::stat(nativePath(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool fileOpens(const std::wstring& path) {
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

bool readWholeFile(const std::wstring& path, std::string& bytes) {
    bytes.clear();
    std::FILE* f = openFile(path, "rb");
    if (!f) return false;
    struct stat st {};
    // The reservation is only a size hint; the loop below still appends whatever fread returns.
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return true;
}

bool wildcardMatch(const std::wstring& pattern, const std::wstring& name) {
    // Plain matching is tried first; the two extension rules below only widen it.
    if (plainMatch(pattern, name)) return true;
    const std::size_t size = pattern.size();
    // "x.*" also matches x without an extension: "*.*" matches every name.
    if (size >= 2 && pattern.compare(size - 2, 2, L".*") == 0 && plainMatch(pattern.substr(0, size - 2), name))
        return true;
    // "x." matches x when the name has no further dot: "*." lists the names without a dot.
    if (size >= 1 && pattern.back() == L'.' && pattern.find_first_not_of(L'.') != std::wstring::npos) {
        const std::wstring stem = pattern.substr(0, size - 1);
        const auto dots = [](const std::wstring& s) { return std::count(s.begin(), s.end(), L'.'); };
        // Dots are counted in both the stem and the name: for "*." the stem "*" has no dot, so
        // only dotless names pass, and "a*.b." needs exactly one dot.
        if (dots(name) == dots(stem) && plainMatch(stem, name)) return true;
    }
    return false;
}

std::vector<FindEntry> findFiles(const std::wstring& pattern) {
    std::vector<FindEntry> result;
    const std::size_t sep = pattern.find_last_of(L"/\\");
    std::wstring folder, namePattern;
    if (sep == std::wstring::npos) {
        namePattern = pattern;
    } else {
        folder = sep == 0 ? std::wstring(L"/") : pattern.substr(0, sep);
        namePattern = pattern.substr(sep + 1);
    }
    if (namePattern.empty()) return result;

    const std::string native = folder.empty() ? std::string() : nativePath(folder);
    DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
    if (!dir) return result;
    std::vector<FindEntry> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string raw = entry->d_name;
        if (raw == "." || raw == "..") continue;
        const std::wstring name = fromUtf8(raw);
        if (!wildcardMatch(namePattern, name)) continue;
        // When no folder was given, the folder test runs against ".", the same folder that opendir
        // read.
        names.push_back({name, entryIsFolder(native.empty() ? std::string(".") : native, entry)});
    }
    ::closedir(dir);

    if (!isRootFolder(native)) {
        // These come before the sorted names in a fixed order; readdir's own "." and ".." were
        // skipped above, so neither appears twice.
        if (wildcardMatch(namePattern, L".")) result.push_back({L".", true});
        if (wildcardMatch(namePattern, L"..")) result.push_back({L"..", true});
    }
    std::sort(names.begin(), names.end(),
              [](const FindEntry& a, const FindEntry& b) { return nameLessIgnoringCase(a.name, b.name); });
    result.insert(result.end(), names.begin(), names.end());
    return result;
}

bool createFolder(const std::wstring& path) {
    if (path.empty()) return false;
    // mkdir fails both on an existing entry and on a missing parent; the mode 0777 is narrowed by
    // the process umask.
    return ::mkdir(nativePath(path).c_str(), 0777) == 0;
}

}  // namespace os
