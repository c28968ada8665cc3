#pragma once
// Text of the device layer: the font objects started with the device, font wrappers and string
// drawing.
#include <cstdint>
#include <memory>
#include <string>

#include "render/font_com.h"

class FontWrapper;
class FontWrapperFactory;
namespace txt {
class FontCollection;
}

// The process-wide font objects: the kit factory, the collection loader and the collection.
struct vrxFontObjects {
    FontWrapperFactory* factory = nullptr;
    fontcom::IFontCollectionLoader* loader = nullptr;
    std::shared_ptr<txt::FontCollection> collection;
};
vrxFontObjects& vrxFonts();

// The fonts start with the device (vrxInit calls these) and their factory goes with it.
void vrxInitFonts();
void vrxReleaseFontFactory();

// A new wrapper (one reference, the caller's) or null. A monospace font asks for a monospace face
// to stand in when the family is missing.
FontWrapper* vrxCreateFont(const std::wstring& family, bool italic, bool bold, bool monospace = false);
// alignment: 0 left, 1 centre, 2 right. Nothing happens without a wrapper or a device.
void vrxDrawText(FontWrapper* wrapper, float x, float y, const std::wstring& text, float size, int32_t alignment,
                 uint32_t color);
