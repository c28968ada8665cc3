/*
 * Fonts share text-kit wrappers through a process-wide map keyed by family and style. A Font packs
 * its colour with red in the low byte and draws through vrxDrawText, first as a black copy offset
 * by shadowOffset when shadow is set. releaseFonts releases each wrapper and empties the map, so
 * Fonts made afterwards create new wrappers.
 */
#include "render/font.h"

#include <map>

#include "platform/os/print.h"
#include "render/device/vrx_fonts.h"
#include "render/font_wrapper.h"

namespace {

std::map<std::wstring, FontWrapper*>& fontCache() {
    static std::map<std::wstring, FontWrapper*> cache;
    return cache;
}

FontWrapper* cachedWrapper(const std::wstring& family, bool italic, bool bold, bool monospace) {
    auto& cache = fontCache();
    const std::wstring key = Font::cacheKey(family, italic, bold);
    // The key leaves out monospace; the Font constructor already ties the family to it.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    FontWrapper* wrapper = vrxCreateFont(family, italic, bold, monospace);
    // A failed creation is not cached, so the next request for that key tries again.
    if (!wrapper) {
        os::print("ERROR: pFW1Factory->CreateFontWrapper(%S) failed\n", family.c_str());
        return nullptr;
    }
    cache[key] = wrapper;
    return wrapper;
}

// For example, 0.5 gives 127 and 1.0 gives 255.
uint32_t channel(float value) { return static_cast<uint32_t>(static_cast<int>(value * 255.0f)) & 0xFFu; }

}  // namespace

Font::Font(bool monospace, float size, bool italic, bool bold) : size(size) {
    wrapper = cachedWrapper(monospace ? L"Consolas" : L"Segoe UI", italic, bold, monospace);
}

std::wstring Font::cacheKey(const std::wstring& family, bool italic, bool bold) {
    return family + (italic ? L" Italic" : L"") + (bold ? L" Bold" : L"");
}

void Font::setColor(float r, float g, float b, float a) {
    color = channel(r) | channel(g) << 8 | channel(b) << 16 | channel(a) << 24;
    shadowAlpha = a;
}

void Font::draw(float x, float y, const std::wstring& text, float scale, int alignment) const {
    if (!wrapper) return;
    // Font's alignment 1 (right) becomes device alignment 2, and 2 (centre) becomes 1; anything
    // else becomes 0.
    const int32_t deviceAlignment = alignment == 1 ? 2 : alignment == 2 ? 1 : 0;
    if (shadow) {
        const uint32_t black = channel(shadowAlpha) << 24;  // black with the shadow's alpha
        vrxDrawText(wrapper, x + shadowOffset, y + shadowOffset, text, size * scale, deviceAlignment, black);
    }
    vrxDrawText(wrapper, x, y, text, size * scale, deviceAlignment, color);
}

void releaseFonts() {
    for (auto& [key, wrapper] : fontCache()) {
        if (!wrapper) continue;
        os::print("Destroyng font: %S\n", key.c_str());
        // The entry is nulled before the map is cleared.
        wrapper->Release();
        wrapper = nullptr;
    }
    fontCache().clear();
}
