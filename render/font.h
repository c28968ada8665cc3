#pragma once
// A font of the engine: a size, a packed colour, an optional drop shadow and alignment over one
// kit wrapper, which fonts of the same family and style share through a process-wide cache.
#include <cstdint>
#include <string>

class FontWrapper;

class Font {
public:
    // "Consolas" when monospace, else "Segoe UI"; the wrapper comes from the cache.
    Font(bool monospace, float size, bool italic, bool bold);

    // alignment: 0 left, 1 right, 2 centre. Draws nothing without a wrapper.
    void draw(float x, float y, const std::wstring& text, float scale, int alignment) const;
    // Each channel times 255, truncated to its byte; the shadow takes the alpha.
    void setColor(float r, float g, float b, float a);
    void setColor(const float rgba[4]) { setColor(rgba[0], rgba[1], rgba[2], rgba[3]); }

    // The cache key of a family and style: family, then " Italic", then " Bold".
    static std::wstring cacheKey(const std::wstring& family, bool italic, bool bold);

    float size;
    float shadowOffset = 2.0f;
    FontWrapper* wrapper = nullptr;  // not owned: the cache holds it
    uint32_t color = 0xFFFFFFFF;
    float shadowAlpha = 1.0f;
    bool shadow = false;
};

// Releases every cached wrapper (the graphics manager does it before the device goes).
void releaseFonts();
