// Loading, probing and saving: the file kind by content, the codecs, the generated mip chains.
#include <algorithm>
#include <cstdio>

#include "platform/image/internal.h"
#include "platform/os/files.h"

namespace img {

using namespace detail;

namespace {

// Files beyond this are refused before they are read: the largest image the layer accepts
// (16384 x 16384 RGBA32F with its chain, as DDS) stays below it.
constexpr uint64_t kMaxFileBytes = uint64_t(6) << 30;

std::string narrow(const std::wstring& path) { return os::nativePath(path); }

}  // namespace

// Tests the signatures in order (DDS, then PNG, JPEG, BMP), each only when enough bytes are there,
// so a 2-byte buffer can still be BMP. A null pointer gives Other whatever the size.
FileKind probeImageMemory(const void* data, std::size_t size) {
    const auto* b = static_cast<const uint8_t*>(data);
    if (!b) return FileKind::Other;
    static const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 4 && std::memcmp(b, "DDS ", 4) == 0) return FileKind::DDS;
    if (size >= 8 && std::memcmp(b, pngSignature, 8) == 0) return FileKind::PNG;
    if (size >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return FileKind::JPG;
    if (size >= 2 && b[0] == 'B' && b[1] == 'M') return FileKind::BMP;
    return FileKind::Other;
}

FileKind probeImageFile(const std::wstring& path) {
    if (os::isFolder(path)) return FileKind::Other;
    std::FILE* f = os::openFile(path, "rb");
    if (!f) return FileKind::Other;
    uint8_t head[8] = {};
    // A file shorter than 8 bytes gives n < 8, and the probe tests only the signatures that fit in
    // n.
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return probeImageMemory(head, n);
}

bool loadImageMemory(const void* bytes, std::size_t size, Image& out, bool generateMips, std::string* error,
                     std::string* warning) {
    // The decoder gets only non-empty input, so an empty file fails here with its own message.
    if (!bytes || size == 0) return fail(error, "no image data (0 bytes)");
    const auto* b = static_cast<const uint8_t*>(bytes);
    Image img;
    bool ok = false;
    switch (probeImageMemory(b, size)) {
        case FileKind::DDS: ok = decodeDds(b, size, img, error, warning); break;
        case FileKind::PNG: ok = decodePng(b, size, img, error); break;
        case FileKind::JPG: ok = decodeJpeg(b, size, img, error); break;
        case FileKind::BMP: ok = decodeBmp(b, size, img, error); break;
        case FileKind::Other: return fail(error, "not a DDS, PNG, JPEG or BMP image");
    }
    // On a decoder failure, out is left as it was and the decoder has set the reason.
    if (!ok) return false;
    // A format the box filter cannot handle keeps its single level; loading still succeeds.
    if (generateMips && img.mipLevels == 1) generateMipChain(img, nullptr);
    // out is assigned only after decoding and mip generation have finished.
    out = std::move(img);
    return true;
}

bool loadImageFile(const std::wstring& path, Image& out, bool generateMips, std::string* error,
                   std::string* warning) {
    // Checked before opening, so a folder gets its own message instead of "cannot open".
    if (os::isFolder(path)) return fail(error, narrow(path) + ": is a folder");
    std::FILE* f = os::openFile(path, "rb");
    if (!f) return fail(error, narrow(path) + ": cannot open");
    std::string bytes;
    bool tooLarge = false;
    // When the seek fails or ftell gives -1, nothing is reserved or refused here. The read loop
    // below still enforces the cap.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long length = std::ftell(f);
        // The test is >, so a file of exactly kMaxFileBytes (6 << 30 = 6442450944 bytes) is still
        // read.
        if (length > 0 && uint64_t(length) > kMaxFileBytes) tooLarge = true;
        else if (length > 0) bytes.reserve(std::size_t(length));
        std::fseek(f, 0, SEEK_SET);
    }
    if (!tooLarge) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.append(buffer, n);
            // The size is checked after each 64 KiB chunk, so reading stops at most one chunk past
            // the cap. This also catches files whose length could not be measured, or that grew
            // after it was.
            if (bytes.size() > kMaxFileBytes) {
                tooLarge = true;
                break;
            }
        }
    }
    std::fclose(f);
    if (tooLarge) return fail(error, narrow(path) + ": file too large for an image");
    // The decoder's reason and loss are collected here so that the path can be put in front of
    // them.
    std::string reason, loss;
    if (!loadImageMemory(bytes.data(), bytes.size(), out, generateMips, &reason, &loss))
        return fail(error, narrow(path) + ": " + reason);
    // *warning is written only when something was lost. Otherwise it keeps whatever it held
    // before.
    if (warning && !loss.empty()) *warning = narrow(path) + ": " + loss;
    return true;
}

// DDS encodes the whole Image. The other formats get only the top mip of slice 0, converted by
// toRGBA8.
bool encodeImage(SaveFormat format, const Image& image, std::vector<uint8_t>& bytes, std::string* error) {
    if (format == SaveFormat::DDS) return encodeDds(image, bytes, error);
    // Values outside the enum are refused by number, e.g. SaveFormat(7) gives "unknown save format
    // 7".
    if (format != SaveFormat::JPEG && format != SaveFormat::PNG && format != SaveFormat::BMP)
        return fail(error, "unknown save format " + std::to_string(int(format)));
    std::vector<uint8_t> rgba;
    if (!toRGBA8(image, 0, rgba, error)) return false;
    switch (format) {
        // JPEG is always written at quality 90.
        case SaveFormat::JPEG: return encodeJpeg(rgba.data(), image.width, image.height, 90, bytes, error);
        case SaveFormat::PNG: return encodePng(rgba.data(), image.width, image.height, bytes, error);
        // Only BMP reaches default, since the check above has filtered out every other value.
        default: return encodeBmp(rgba.data(), image.width, image.height, bytes, error);
    }
}

bool saveImageFile(const std::wstring& path, SaveFormat format, const Image& image, std::string* error) {
    std::vector<uint8_t> bytes;
    std::string reason;
    // Encoding happens before the file is opened, so a failed encode leaves any existing file
    // untouched.
    if (!encodeImage(format, image, bytes, &reason)) return fail(error, narrow(path) + ": " + reason);
    std::FILE* f = os::openFile(path, "wb");
    if (!f) return fail(error, narrow(path) + ": cannot create");
    // An empty encoding counts as written, and no fwrite is made for it.
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked because buffered data is flushed on close, and a write error can show up
    // only there.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        // The partly written file is deleted on failure.
        std::remove(narrow(path).c_str());
        return fail(error, narrow(path) + ": cannot write");
    }
    return true;
}

}  // namespace img
