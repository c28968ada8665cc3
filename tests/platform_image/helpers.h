/*
 * Gives the image tests a per-test scratch folder, a narrow-to-wide path converter, a byte
 * comparison that can skip trailing channels, generators for opaque gradients and uniform alpha,
 * and makeImage, which builds an img::Image from ready pixel lists. TempFolder creates its folder
 * with mkdtemp and removes it recursively in its destructor. Tests should therefore build every
 * path through file or wfile, so that anything they write is deleted with the folder.
 */
#pragma once
// Shared helpers of the image tests: a temporary folder, wide paths, pixel comparisons.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "tools/image/image_fixtures.h"

namespace imagetest {

using Bytes = std::vector<uint8_t>;

// Each char becomes one wchar_t with no decoding, so only ASCII text keeps its meaning.
inline std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// A fresh temporary folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        // An unset or empty TMPDIR falls back to /tmp.
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/imgtest.XXXXXX";
        // mkdtemp rewrites the six X characters in place, so it needs a writable, null-terminated
        // copy of the template.
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back(0);
        // If mkdtemp fails, path_ stays empty: file() then yields "/" plus the name, and the
        // destructor removes nothing.
        path_ = mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::wstring wfile(const std::string& name) const { return wide(file(name)); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Largest absolute difference of two equally long byte lists (256 when the lengths differ).
inline int maxDifference(const Bytes& a, const Bytes& b, std::size_t stride = 1, std::size_t channels = 1) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // With stride 4 and channels 3, bytes 3, 7, 11 and so on (each pixel's fourth byte) are
        // skipped. When channels is at least stride, every byte counts.
        if (channels < stride && i % stride >= channels) continue;
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    }
    return worst;
}

// A smooth RGBA gradient, opaque: what JPEG keeps well.
inline Bytes gradient(uint32_t w, uint32_t h) {
    Bytes out(std::size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &out[(std::size_t(y) * w + x) * 4];
            // Each channel is scaled by the largest coordinate, and max(1, …) avoids dividing by
            // zero at width or height 1. For w 24, x 0 gives red 40 and x 23 gives red 200.
            p[0] = uint8_t(40 + 160 * x / std::max(1u, w - 1));
            p[1] = uint8_t(60 + 120 * y / std::max(1u, h - 1));
            p[2] = uint8_t(200 - 100 * (x + y) / std::max(1u, w + h - 2));
            p[3] = 255;
        }
    return out;
}

// Takes the list by value, so the caller's bytes stay untouched. Every fourth byte from index 3 is
// set.
inline Bytes withAlpha(Bytes rgba, uint8_t alpha) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = alpha;
    return rgba;
}

// An image of one subresource per level list entry (slice-major), tightly packed.
inline img::Image makeImage(uint32_t format, uint32_t w, uint32_t h, uint32_t mips, uint32_t slices,
                            const std::vector<Bytes>& data, bool cube = false) {
    img::Image im;
    im.dxgiFormat = format;
    im.width = w;
    im.height = h;
    im.mipLevels = mips;
    im.arraySize = slices;
    im.cubeMap = cube;
    // Slice-major: with 3 mips, data index s*3+m, so data[4] is slice 1, level 1. data.at throws
    // if the list is too short.
    for (uint32_t s = 0; s < slices; ++s)
        for (uint32_t m = 0; m < mips; ++m) {
            img::Subresource sub;
            // Each level halves and stops at 1: width 5 gives 5, 2, 1.
            sub.width = std::max(1u, w >> m);
            sub.height = std::max(1u, h >> m);
            uint32_t rows;
            uint64_t bytes;
            // Only rowPitch is kept. The row count, the byte total and the returned bool are
            // ignored, so data sizes are never checked here.
            img::subresourceLayout(format, sub.width, sub.height, sub.rowPitch, rows, bytes);
            sub.data = data.at(std::size_t(s) * mips + m);
            im.subresources.push_back(std::move(sub));
        }
    return im;
}

}  // namespace imagetest
