#include "core/ini_reader.h"

#include <wchar.h>
#include <locale.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

#include "core/critical_error.h"
#include "core/data_archive.h"
#include "core/once_per_file.h"
#include "core/path.h"
#include "core/redirect.h"
#include "core/text.h"
#include "platform/os/files.h"
#include "platform/os/print.h"
#include "platform/os/settings_text.h"
#include "platform/os/utf8.h"

bool INIReader::warningsAsErrors = false;
INIErrorListener* INIReader::errorListener = nullptr;

namespace {

// Process-wide state, created before the program entry runs and never freed (so it outlives every
// static reader at exit).
struct ReaderState {
    std::mutex mutex;
    bool cacheEnabled = true;
    std::map<std::wstring, INIReader::SectionMap> cache;  // by the name exactly as asked for
    std::vector<std::wstring> filesReadFromDisk;          // appended to, never read
    std::wstring documentsBase;                           // per-user base folder
    bool documentsBaseReady = false;
    OncePerFile textFaultsNamed;                          // files whose text fault was warned of
};

ReaderState& state() {
    static ReaderState* s = new ReaderState();
    return *s;
}
[[maybe_unused]] const ReaderState& stateCreatedEarly = state();

bool isCSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// The decimal integer at the start of s (white space, sign, digits); 0 when there is none; values
// outside the 32-bit range saturate.
int parseInt(const std::wstring& s) {
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) negative = s[i++] == L'-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
        value = value * 10 + (s[i] - L'0');
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The floating-point number at the start of s in the C library's decimal syntax (white space,
// sign, digits, point, exponent), at double precision, rounded to float. Only plain decimal
// numbers: hexadecimal, INF and NAN forms give 0 (for "0x.." the leading 0). Values beyond the
// float range give +-infinity.
float parseFloat(const std::wstring& s) {
    if (s.empty() || (s.size() == 1 && isCSpace(s[0]))) return 0.0f;
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i])) ++i;
    std::size_t digits = i;
    if (digits < s.size() && (s[digits] == L'+' || s[digits] == L'-')) ++digits;
    if (digits >= s.size()) return 0.0f;
    const wchar_t first = s[digits];
    if (!((first >= L'0' && first <= L'9') || first == L'.')) return 0.0f;
    if (first == L'0' && digits + 1 < s.size() && (s[digits + 1] == L'x' || s[digits + 1] == L'X'))
        return s[i] == L'-' ? -0.0f : 0.0f;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double d = cLocale ? wcstod_l(s.c_str() + i, nullptr, cLocale) : wcstod(s.c_str() + i, nullptr);
    if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
        // Inside half an ulp of FLT_MAX, round-to-nearest gives FLT_MAX; beyond it, infinity.
        const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
        if (std::fabs(d) < limit) return d < 0 ? -FLT_MAX : FLT_MAX;
        return d < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
}

// The C library's token splitter over a copy of the value: skips delimiters from pos, returns the
// token up to the next delimiter and moves pos past that delimiter. Nothing when only delimiters
// (or nothing) remain.
std::optional<std::wstring> nextToken(const std::wstring& s, std::size_t& pos, const wchar_t* delimiters) {
    pos = std::min(pos, s.size());
    const std::size_t start = s.find_first_not_of(delimiters, pos);
    if (start == std::wstring::npos) {
        pos = s.size();
        return std::nullopt;
    }
    std::size_t end = s.find_first_of(delimiters, start);
    if (end == std::wstring::npos) {
        pos = s.size();
        return s.substr(start);
    }
    pos = end + 1;
    return s.substr(start, end - start);
}

// Up to count tokens: all but the last end at ',', the last runs to the end of the value (up to a
// CR or LF). Missing tokens end the list.
std::vector<std::wstring> splitComponents(const std::wstring& s, int count) {
    std::vector<std::wstring> tokens;
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        std::optional<std::wstring> token = nextToken(s, pos, i + 1 < count ? L"," : L"\r\n");
        if (!token) break;
        tokens.push_back(std::move(*token));
    }
    return tokens;
}

}  // namespace

INIReader::INIReader() = default;

void INIReader::setCacheEnabled(bool on) {
    ReaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cacheEnabled = on;
    if (!on) {
        s.cache.clear();
        s.filesReadFromDisk.clear();
    }
}

INIReader::INIReader(const std::wstring& name) {
    fileName = name;
    ReaderState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.cacheEnabled) {
            auto it = s.cache.find(fileName);
            if (it != s.cache.end()) {
                sections = it->second;
                ready = true;
                return;
            }
        }
    }

    const std::wstring archive = Path::getDirectory(fileName) + L".vqd";
    if (Path::fileExists(archive)) {
        // No fall-back to the disk: an archive that lacks the entry leaves the reader not ready.
        readFromArchive(Path::getFileName(fileName), archive);
        fromArchive = true;
    } else {
        readFromDisk(fileName);
    }

    if (ready) {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.cacheEnabled) s.cache.emplace(fileName, sections);
    }
}

INIReader::~INIReader() = default;

void INIReader::readFromDisk(const std::wstring& path) {
    {
        ReaderState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.cacheEnabled) s.filesReadFromDisk.push_back(path);
    }
    std::string bytes;
    if (!os::readWholeFile(path, bytes)) {
        ready = false;
        return;
    }
    textFault = decodeText(bytes, path);
    ready = textFault != os::SettingsTextFault::NoText;
    crLfToLf(bytes);
    text = utf8ToWString(bytes);
    parse();
}

void INIReader::readFromArchive(const std::wstring& entryName, const std::wstring& archivePath) {
    std::string bytes = readArchiveEntry(archivePath, entryName);
    textFault = decodeText(bytes, archivePath + L" > " + entryName);
    text = utf8ToWString(bytes);
    ready = textFault != os::SettingsTextFault::NoText && text != L"NOT FOUND";
    parse();
}

os::SettingsTextFault INIReader::decodeText(std::string& bytes, const std::wstring& source) {
    std::string utf8;
    os::SettingsEncoding encoding;
    const os::SettingsTextFault fault = os::decodeSettingsText(bytes, utf8, encoding);
    // Per-user files are read again by every reader: one warning per file is enough.
    if (fault != os::SettingsTextFault::None && state().textFaultsNamed.first(source))
        os::print("WARNING: settings file %S %s, %s\n", source.c_str(), os::describeSettingsTextFault(fault),
                  fault == os::SettingsTextFault::NoText ? "ignored" : "read as far as it goes");
    bytes = std::move(utf8);
    return fault;
}

void INIReader::parse() {
    std::wstring currentName;
    KeyMap* current = nullptr;
    std::size_t start = 0;
    const std::size_t size = text.size();
    while (start <= size) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = size;
        const std::wstring_view line(text.data() + start, end - start);
        start = end + 1;

        const std::size_t open = line.find(L'[');
        const std::size_t close = line.find(L']');
        if (open != std::wstring_view::npos && close != std::wstring_view::npos) {
            // Section header: "[name]"; a ']' before the '[' lets the name run to the end of the line.
            const std::wstring_view name =
                close > open ? line.substr(open + 1, close - open - 1) : line.substr(open + 1);
            currentName.assign(name);
            current = &sections[currentName];
            current->clear();  // a repeated header drops the keys read under it so far
            continue;
        }

        const std::size_t equals = line.find(L'=');
        if (equals == std::wstring_view::npos || currentName.empty()) continue;
        const std::size_t semicolon = line.find(L';');
        if (semicolon < equals) continue;

        std::wstring key(line.substr(0, equals));
        std::wstring_view value = line.substr(equals + 1);
        const std::size_t comment = value.find(L';');
        if (comment != std::wstring_view::npos) value = value.substr(0, comment);
        const std::size_t last = value.find_last_not_of(L" \t\r");
        value = last == std::wstring_view::npos ? std::wstring_view() : value.substr(0, last + 1);

        auto it = current->find(key);
        if (it != current->end() && !it->second.empty()) {
            reportError(L"ERROR: MULTIPLE KEY FOUND IN FILE " + fileName + L" [" + currentName + L"] " + key +
                        L" STILL USING OLD VALUE: " + it->second);
            continue;
        }
        if (it != current->end())
            it->second.assign(value);
        else
            current->emplace(std::move(key), std::wstring(value));
    }
}

void INIReader::reportError(const std::wstring& message) {
    if (errorListener && !silent) errorListener->onError(L"INIReader: " + fileName + L" > " + message);
    if (warningsAsErrors) {
        raiseCriticalError("INIReader Error: " + os::toUtf8(fileName) + " > " + os::toUtf8(message) + "\n");
    }
}

std::wstring INIReader::getString(const std::wstring& section, const std::wstring& key) {
    auto s = sections.find(section);
    if (s != sections.end()) {
        auto k = s->second.find(key);
        if (k != s->second.end()) return k->second;
    }
    reportError(L"KEY_NOT_FOUND: [" + section + L"] " + key);
    return {};
}

int INIReader::getInt(const std::wstring& section, const std::wstring& key) {
    const std::wstring s = getString(section, key);
    if (s.empty()) return 0;
    const int value = parseInt(s);
    if (verbose) os::print("[%S] %S: %d\n", section.c_str(), key.c_str(), value);
    return value;
}

float INIReader::getFloat(const std::wstring& section, const std::wstring& key) {
    const std::wstring s = getString(section, key);
    if (s.empty()) return 0.0f;
    const float value = parseFloat(s);
    if (verbose) os::print("[%S] %S: %f\n", section.c_str(), key.c_str(), static_cast<double>(value));
    return value;
}

vec2f INIReader::getVec2f(const std::wstring& section, const std::wstring& key) {
    const std::wstring s = getString(section, key);
    vec2f v;
    if (s.empty()) return v;
    // The first token ends at ',', the second at the next ','.
    std::size_t pos = 0;
    std::optional<std::wstring> x = nextToken(s, pos, L",");
    if (!x) return v;
    v.x = parseFloat(*x);
    std::optional<std::wstring> y = nextToken(s, pos, L",");
    if (y) v.y = parseFloat(*y);
    return v;
}

vec3f INIReader::getVec3f(const std::wstring& section, const std::wstring& key) {
    const std::wstring s = getString(section, key);
    if (s.empty()) return {};
    if (s.size() >= kVec3fTextLimit) {
        reportError(L"STRING_LONGER_THAN_1256: [" + section + L"] " + key);
        os::print("ERROR: STRING_LONGER_THAN_1256 [%S] %S\n", section.c_str(), key.c_str());
        return {};
    }
    const std::vector<std::wstring> tokens = splitComponents(s, 3);
    if (tokens.size() < 3) {
        reportError(L"NOT_3_ELEMENTS: [" + section + L"] " + key);
        return {};
    }
    const vec3f v(parseFloat(tokens[0]), parseFloat(tokens[1]), parseFloat(tokens[2]));
    if (verbose)
        os::print("[%S] %S: (%.3f,%.3f,%.3f)\n", section.c_str(), key.c_str(), static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return v;
}

vec4f INIReader::getVec4f(const std::wstring& section, const std::wstring& key) {
    const std::wstring s = getString(section, key);
    vec4f v;
    if (s.empty()) return v;
    const std::vector<std::wstring> tokens = splitComponents(s, 4);
    float* components[4] = {&v.x, &v.y, &v.z, &v.w};
    for (std::size_t i = 0; i < tokens.size(); ++i) *components[i] = parseFloat(tokens[i]);
    return v;
}

bool INIReader::hasSection(const std::wstring& section) const { return sections.count(section) != 0; }

bool INIReader::hasKey(const std::wstring& section, const std::wstring& key) const {
    auto s = sections.find(section);
    return s != sections.end() && s->second.count(key) != 0;
}

void INIReader::setVerbose(bool on) { verbose = on && !fromArchive; }

INIReader::KeyMap& INIReader::getKeys(const std::wstring& section) { return sections[section]; }

// ---------------------------------------------------------------------------------------------

INIReaderDocuments::INIReaderDocuments(const std::wstring& relativeName, bool createIfMissing) {
    const std::wstring full = userPath(relativeName);
    if (Path::fileExists(full)) {
        fileName = full;
        readFromDisk(full);
    } else if (!createIfMissing || Path::fileExists(relativeName)) {
        // The working folder's copy, when there is one.
        fileName = relativeName;
        readFromDisk(relativeName);
    } else {
        // An empty file at the per-user path; nothing is read and the reader stays not ready. A
        // file placed there meanwhile (another start seeding the defaults) is kept as it is.
        if (std::FILE* f = os::openFile(full, "wbx")) std::fclose(f);
    }
}

INIReaderDocuments::~INIReaderDocuments() = default;

namespace {

// The base folder that the folder settings name (empty for the bypass: the folder itself), with a
// trailing separator. A relative name lies in the folder that holds those settings (empty: the
// working folder), not wherever the start-up redirect moves the working folder later, so it is
// made absolute now: the seeding, every read and every save then name one file.
std::wstring namedBaseFolder(const std::wstring& name, const std::wstring& settingsHolder) {
    std::wstring folder = name;
    if (!Path::isAbsolute(name) && !settingsHolder.empty())
        folder = name.empty() ? settingsHolder : settingsHolder + L"/" + name;
    folder = Path::absolute(folder);
    if (!folder.empty() && folder.back() != L'/') folder += L'/';
    return folder;
}

}  // namespace

std::wstring INIReaderDocuments::resolveBaseFolder() {
    ReaderState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.documentsBaseReady) return s.documentsBase;
    }
    // The first call in the process works the base folder out; it never changes after. A start
    // folder that only redirects to the install takes the install's choice, so that the files are
    // read and written where the install keeps them.
    const std::wstring folderSettingsName = L"system/cfg/inireaderdocuments.ini";
    std::wstring settingsHolder;  // the folder whose settings name the base; empty: the working folder
    if (!Path::fileExists(folderSettingsName)) settingsHolder = redirectTarget();
    INIReader settings(settingsHolder.empty() ? folderSettingsName : settingsHolder + L"/" + folderSettingsName);
    std::wstring base = Path::getDocumentsPath() + L"/" + settings.getString(L"FOLDER", L"PROGRAM_NAME") + L"/";
    if (settings.getInt(L"FOLDER", L"BYPASS_DOCUMENT_FOLDER") == 1) base = namedBaseFolder(L"", settingsHolder);
    const std::wstring custom = settings.getString(L"FOLDER", L"CUSTOM_PATH");
    if (!custom.empty()) base = namedBaseFolder(custom, settingsHolder);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.documentsBaseReady) {
        s.documentsBase = base;
        s.documentsBaseReady = true;
    }
    return s.documentsBase;
}

std::wstring INIReaderDocuments::userPath(const std::wstring& relativeName) {
    return resolveBaseFolder() + relativeName;
}

std::wstring INIReaderDocuments::baseFolder() {
    ReaderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.documentsBaseReady ? s.documentsBase : std::wstring();
}
