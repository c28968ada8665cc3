#pragma once
// Writes encoded data archives (".vqd") with the key of core/tz_security.h, so that
// core/data_archive.h reads them back.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive_tool {

struct Entry {
    std::wstring name;  // the file name without folder, stored as UTF-8
    std::string bytes;  // the content, not encoded
};

struct WriteOptions {
    // Write the header {marker -1111, formatWord} before the records.
    bool header = true;
    int32_t formatWord = 1;
    // The folder name whose key encodes the content. When not given: the name of the folder that
    // holds the archive, from the archive's absolute path (a relative path is taken from the
    // working folder), which is what a reader of content/cars/x/data.vqd uses.
    std::optional<std::wstring> keyFolder;
};

// The name of the folder that holds the archive at archivePath, from its absolute path with "."
// and ".." components resolved lexically ('/' and '\\' both separate).
std::wstring keyFolderFor(const std::wstring& archivePath);

// Little-endian 32-bit signed integer appended to out.
void appendInt32(std::string& out, int32_t value);
// One record {n, name, c, words} appended to out, its content encoded with key (the text that
// tzSecurity::getKey gives); each word's upper 24 bits are 0.
void appendRecord(std::string& out, const std::wstring& name, const std::string& bytes, const std::wstring& key);
// The whole archive in memory.
std::string encodeArchive(const std::vector<Entry>& entries, const std::wstring& keyFolder, const WriteOptions& options = {});

// Writes an archive from a list of entries (records in list order, duplicates kept), creating
// missing parent folders. False when the file cannot be written.
bool writeArchive(const std::wstring& archivePath, const std::vector<Entry>& entries, const WriteOptions& options = {});

// Packs the regular files directly inside folder (names sorted ignoring case; sub-folders and the
// archive itself are left out: archives are flat) into archivePath. The names of the packed files
// are appended to packed when given. False when the folder cannot be listed, a file cannot be read,
// or the archive cannot be written.
bool packFolder(const std::wstring& folder, const std::wstring& archivePath, const WriteOptions& options = {},
                std::vector<std::wstring>* packed = nullptr);

}  // namespace archive_tool
