/*
 * Owns the process-wide text objects and uses them to make font wrappers and draw strings.
 * vrxInitFonts rebuilds the factory, collection loader and custom collection, dropping any earlier
 * ones. vrxCreateFont builds wrappers against the current device and collection, and vrxDrawText
 * draws through the immediate context. vrxReleaseFontFactory drops only the factory, so no wrapper
 * can be made until vrxInitFonts runs again.
 */
#include "render/device/vrx_fonts.h"

#include "platform/os/message_box.h"
#include "platform/os/print.h"
#include "platform/text/font_collection.h"
#include "platform/text/text_layout.h"
#include "render/device/vrx_device.h"
#include "render/font_collection_loader.h"
#include "render/font_wrapper.h"

vrxFontObjects& vrxFonts() {
    static vrxFontObjects objects;
    return objects;
}

// Releasing the earlier objects first lets a second vrxInit rebuild them. If the collection fails,
// a message box appears but the factory is kept.
void vrxInitFonts() {
    vrxFontObjects& f = vrxFonts();
    fontcom::safeRelease(f.loader);
    f.collection.reset();
    if (f.factory) f.factory->Release();
    f.factory = FontWrapperFactory::create();
    if (!f.factory) {
        os::print("ERROR: FW1CreateFactory failed\n");
        return;
    }
    FontFileFactory fileFactory;
    f.loader = new CCollectionLoader();
    fontcom::HRESULT result = fontcom::S_OK;
    f.collection = createCustomFontCollection(f.loader, &fileFactory, nullptr, 0, result);
    if (!f.collection) os::messageBox(L"", L"CreateCustomFontCollection");
    else if (f.collection->count() == 0) os::print("WARNING: no font in content/fonts/, text draws nothing\n");
}

void vrxReleaseFontFactory() {
    vrxFontObjects& f = vrxFonts();
    if (f.factory) f.factory->Release();
    f.factory = nullptr;
}

FontWrapper* vrxCreateFont(const std::wstring& family, bool italic, bool bold, bool monospace) {
    const std::wstring locale;
    os::print("VRX CREATE FONT %S with locale %S\n", family.c_str(), locale.c_str());
    FontWrapperParams params;
    params.family = family;
    params.weight = bold ? 700 : 400;
    params.style = italic ? 2 : 0;
    params.stretch = 5;
    params.locale = locale;
    params.monospace = monospace;
    vrxFontObjects& f = vrxFonts();
    // Without the kit (it did not start, or the device is gone) there is no wrapper to make.
    FontWrapper* wrapper =
        f.factory ? f.factory->CreateFontWrapper(vrxState().device, params, f.collection) : nullptr;
    if (!wrapper) os::print("ERROR: pFW1Factory->CreateFontWrapper failed\n");
    return wrapper;
}

void vrxDrawText(FontWrapper* wrapper, float x, float y, const std::wstring& text, float size, int32_t alignment,
                 uint32_t color) {
    gpu::Context* context = vrxState().context;
    if (!wrapper || !context) return;
    // Strings are drawn on one line and the context state is restored afterwards. Any alignment
    // other than 1 or 2 stays left-aligned.
    unsigned flags = txt::kNoWordWrap | txt::kRestoreState;
    if (alignment == 1) flags |= txt::kAlignCenter;
    else if (alignment == 2) flags |= txt::kAlignRight;
    wrapper->DrawString(context, text, size, x, y, color, flags);
}
