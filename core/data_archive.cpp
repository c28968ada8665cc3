#include "core/data_archive.h"

#include <sys/types.h>

#include <algorithm>
#include <vector>

#include "core/path.h"
#include "core/text.h"
#include "core/tz_security.h"
#include "platform/os/files.h"

namespace {

const char notFound[] = "NOT FOUND";

bool readInt32(std::FILE* f, int32_t& value) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                       (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    value = static_cast<int32_t>(u);
    return true;
}

// An open archive and the walk's position, kept in 64 bits and checked against the file size.
class Walk {
public:
    explicit Walk(const std::wstring& archivePath) : file_(os::openFile(archivePath, "rb")) {
        if (!file_) return;
        const off_t end = ::fseeko(file_, 0, SEEK_END) == 0 ? ::ftello(file_) : -1;
        if (end < 0) {
            close();
            return;
        }
        size_ = end;
        pos_ = readArchiveHeader(file_);
        if (pos_ < 0) close();
    }
    ~Walk() { close(); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Moves to just after the name of the first record named entryName; false when the walk ends
    // (end of file, failed read or seek, or a record that does not fit) without finding it.
    bool find(const std::wstring& entryName) {
        if (!file_) return false;
        std::string name;
        while (true) {
            int32_t n;
            if (remaining() < 4 || !readInt32(file_, n)) return false;
            pos_ += 4;
            if (n < 0 || n > archiveMaxNameLength || n > remaining()) return false;
            name.resize(static_cast<std::size_t>(n));
            if (n > 0 && std::fread(name.data(), 1, name.size(), file_) != name.size()) return false;
            pos_ += n;
            if (utf8ToWString(name) == entryName) return true;
            int32_t c;
            if (remaining() < 4 || !readInt32(file_, c)) return false;
            pos_ += 4;
            if (c < 0) return false;
            const int64_t words = 4 * static_cast<int64_t>(c);
            if (words > remaining()) return false;  // nothing can follow a record that runs past the end
            if (words > 0 && ::fseeko(file_, static_cast<off_t>(words), SEEK_CUR) != 0) return false;
            pos_ += words;
        }
    }

    // After find: the decoded content of the record.
    std::string readContent(const std::wstring& key) {
        int32_t c = 0;
        if (remaining() < 4 || !readInt32(file_, c)) return {};
        pos_ += 4;
        if (c <= 0) return {};
        const int64_t present = remaining();                         // bytes of words in the file
        const int64_t presentWords = present / 4 + (present % 4 ? 1 : 0);
        const int64_t length = c <= size_ ? c : std::min<int64_t>(c, presentWords);
        std::string content(static_cast<std::size_t>(length), '\0');

        // Read the words in chunks; only the first (low) byte of each carries data. Words that the
        // file lacks stay 0. The key is laid out repeated over a whole chunk (plus one key length
        // for the offset at which a chunk starts), so the inner loop has no modulo and no branch.
        constexpr std::size_t chunkWords = 1 << 16;  // 256 KB of words
        const std::size_t k = key.size();
        std::vector<unsigned char> keyBytes(chunkWords + k);
        for (std::size_t j = 0; j < keyBytes.size(); ++j)
            keyBytes[j] = static_cast<unsigned char>(static_cast<uint32_t>(key[j % k]) & 0xFFu);
        std::vector<unsigned char> chunk(chunkWords * 4);
        std::size_t keyIndex = 0;
        int64_t i = 0;
        bool fileEnded = false;
        while (i < length) {
            const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(chunkWords, length - i));
            std::size_t got = 0;
            if (!fileEnded) {
                got = std::fread(chunk.data(), 1, want * 4, file_);
                if (got < want * 4) {
                    fileEnded = true;
                    std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(got), chunk.begin() + static_cast<std::ptrdiff_t>(want * 4), 0);
                }
            } else {
                std::fill(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(want * 4), 0);
            }
            auto* out = reinterpret_cast<unsigned char*>(content.data() + i);
            const unsigned char* words = chunk.data();
            const unsigned char* keyRun = keyBytes.data() + keyIndex;
            for (std::size_t w = 0; w < want; ++w) out[w] = static_cast<unsigned char>(words[4 * w] - keyRun[w]);
            keyIndex = (keyIndex + want) % k;
            i += static_cast<int64_t>(want);
        }
        return content;
    }

private:
    int64_t remaining() const { return size_ - pos_; }
    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
    int64_t pos_ = 0;
};

}  // namespace

int64_t readArchiveHeader(std::FILE* stream) {
    if (!stream || ::fseeko(stream, 0, SEEK_SET) != 0) return -1;
    int32_t first;
    if (readInt32(stream, first) && first == archiveMarker) {
        int32_t formatWord;
        (void)readInt32(stream, formatWord);  // read and skipped, whatever it holds
        if (::fseeko(stream, 8, SEEK_SET) != 0) return -1;
        return 8;
    }
    if (::fseeko(stream, 0, SEEK_SET) != 0) return -1;
    return 0;
}

std::wstring archiveKeyFolder(const std::wstring& archivePath) {
    return Path::getFileName(Path::getDirectory(archivePath));
}

bool archiveHasEntry(const std::wstring& archivePath, const std::wstring& entryName) {
    Walk walk(archivePath);
    return walk.find(entryName);
}

std::string readArchiveEntry(const std::wstring& archivePath, const std::wstring& entryName) {
    std::wstring key;
    {
        tzSecurity security;  // one per decoded entry
        key = security.getKey(archiveKeyFolder(archivePath));
    }
    Walk walk(archivePath);
    if (!walk.find(entryName)) return notFound;
    return walk.readContent(key);
}
