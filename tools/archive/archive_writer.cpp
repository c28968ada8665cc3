/*
 * Builds encoded data archives in memory and writes them to disk. encodeArchive fetches one key
 * from tzSecurity for a folder name and optionally writes the two-word header. It then appends one
 * record per entry with appendRecord, which spreads each content byte over a four-byte word
 * shifted by a cycling key character. writeArchive picks the key folder (the one given, or
 * keyFolderFor of the archive path), encodes, creates parent folders and writes the file.
 * packFolder reads the top-level files of a folder in the order os::findFiles lists them and hands
 * them to writeArchive.
 */
#include "tools/archive/archive_writer.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/data_archive.h"
#include "core/text.h"
#include "core/tz_security.h"
#include "platform/os/files.h"

namespace archive_tool {
namespace {

// Symlinks and relative parts are resolved by the OS; an empty result means the path could not be
// resolved, for instance because the file does not exist yet.
std::string realPathOf(const std::wstring& path) {
    char resolved[PATH_MAX];
    if (!::realpath(os::nativePath(path).c_str(), resolved)) return {};
    return resolved;
}

}  // namespace

// Works purely on text. A path that is empty or does not start with a separator is prefixed with
// the working folder. Empty and "." parts are dropped, and ".." removes the previous part but
// never climbs above the root. The second-to-last component is the answer: "/a/b/../c/d.vqd" gives
// [a, c, d.vqd] and so "c". Fewer than two components give an empty name.
std::wstring keyFolderFor(const std::wstring& archivePath) {
    std::wstring absolute = archivePath;
    if (absolute.empty() || (absolute[0] != L'/' && absolute[0] != L'\\'))
        absolute = os::getWorkingFolder() + L"/" + absolute;
    std::vector<std::wstring> components;
    std::size_t pos = 0;
    // Runs one step past the last separator so the final component is taken; a trailing separator
    // yields an empty part, which is skipped.
    while (pos <= absolute.size()) {
        std::size_t sep = absolute.find_first_of(L"/\\", pos);
        if (sep == std::wstring::npos) sep = absolute.size();
        const std::wstring part = absolute.substr(pos, sep - pos);
        if (part == L"..") {
            if (!components.empty()) components.pop_back();
        } else if (!part.empty() && part != L".") {
            components.push_back(part);
        }
        pos = sep + 1;
    }
    return components.size() >= 2 ? components[components.size() - 2] : std::wstring();
}

void appendInt32(std::string& out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>((u >> 8) & 0xFF);
    out += static_cast<char>((u >> 16) & 0xFF);
    out += static_cast<char>((u >> 24) & 0xFF);
}

// Layout: the name length in UTF-8 bytes as an int32, the name, the content byte count, then four
// bytes per content byte. resize zero-fills the words and only their low byte is set, to (byte +
// low 8 bits of the key character) mod 256, the key index wrapping at its length: byte 0x10 with
// key character 0x41 gives 51 00 00 00.
void appendRecord(std::string& out, const std::wstring& name, const std::string& bytes, const std::wstring& key) {
    const std::string utf8Name = wstringToUtf8(name);
    appendInt32(out, static_cast<int32_t>(utf8Name.size()));
    out += utf8Name;
    appendInt32(out, static_cast<int32_t>(bytes.size()));
    const std::size_t start = out.size();
    out.resize(start + 4 * bytes.size(), '\0');
    const std::size_t k = key.size();
    std::size_t j = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto keyByte = static_cast<unsigned char>(static_cast<uint32_t>(key[j]) & 0xFFu);
        out[start + 4 * i] = static_cast<char>(static_cast<unsigned char>(static_cast<unsigned char>(bytes[i]) + keyByte));
        if (++j == k) j = 0;
    }
}

std::string encodeArchive(const std::vector<Entry>& entries, const std::wstring& keyFolder, const WriteOptions& options) {
    const std::wstring key = tzSecurity().getKey(keyFolder);
    std::string out;
    std::size_t total = options.header ? 8 : 0;
    // Exact final size: 8 per record for the two counts, plus the UTF-8 name and four bytes per
    // content byte, so the appends never reallocate.
    for (const Entry& e : entries) total += 8 + wstringToUtf8(e.name).size() + 4 * e.bytes.size();
    out.reserve(total);
    if (options.header) {
        appendInt32(out, archiveMarker);
        appendInt32(out, options.formatWord);
    }
    for (const Entry& e : entries) appendRecord(out, e.name, e.bytes, key);
    return out;
}

bool writeArchive(const std::wstring& archivePath, const std::vector<Entry>& entries, const WriteOptions& options) {
    const std::wstring keyFolder = options.keyFolder ? *options.keyFolder : keyFolderFor(archivePath);
    const std::string bytes = encodeArchive(entries, keyFolder, options);
    // A writer for tools and fixtures: missing parent folders are created.
    const std::filesystem::path parent = std::filesystem::path(os::nativePath(archivePath)).parent_path();
    std::error_code ignored;
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    std::FILE* f = os::openFile(archivePath, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is evaluated before ok, so the file is closed even after a short write, and a failure
    // on close also reports false.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool packFolder(const std::wstring& folder, const std::wstring& archivePath, const WriteOptions& options,
                std::vector<std::wstring>* packed) {
    if (!os::isFolder(folder)) return false;
    const std::string archiveReal = realPathOf(archivePath);
    std::vector<Entry> entries;
    for (const os::FindEntry& found : os::findFiles(folder + L"/*")) {
        if (found.isFolder) continue;
        const std::wstring path = folder + L"/" + found.name;
        // Comparing resolved paths keeps the archive out of its own contents when it sits inside
        // the folder; while it does not exist yet, nothing is skipped.
        if (!archiveReal.empty() && realPathOf(path) == archiveReal) continue;
        Entry entry{found.name, {}};
        // One unreadable file aborts before anything is written and before packed is touched.
        if (!os::readWholeFile(path, entry.bytes)) return false;
        entries.push_back(std::move(entry));
    }
    if (!writeArchive(archivePath, entries, options)) return false;
    if (packed)
        for (const Entry& e : entries) packed->push_back(e.name);
    return true;
}

}  // namespace archive_tool
