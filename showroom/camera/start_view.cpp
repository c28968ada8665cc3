#include "showroom/camera/start_view.h"

#include <cmath>
#include <string>

#include "core/ini_reader.h"
#include "platform/os/print.h"

namespace {

const std::wstring kSection = L"SETTINGS";

// The key's value when `usable` accepts it, else `fallback` with a warning.
template <typename Usable>
float checked(INIReader& start, const wchar_t* key, float fallback, Usable usable) {
    if (start.hasKey(kSection, key)) {
        const float value = start.getFloat(kSection, key);
        if (std::isfinite(value) && usable(value)) return value;
        os::print("WARNING: %S [%S] %S=%S cannot make a picture, using %g\n", start.fileName.c_str(),
                  kSection.c_str(), key, start.getString(kSection, key).c_str(), static_cast<double>(fallback));
    } else {
        os::print("WARNING: %S [%S] %S is missing, using %g\n", start.fileName.c_str(), kSection.c_str(), key,
                  static_cast<double>(fallback));
    }
    return fallback;
}

}  // namespace

StartView StartView::read(INIReader& start) {
    const StartView defaults;
    StartView view;
    view.fov = checked(start, L"CAMERA_FOV", defaults.fov, [](float v) { return v > 0 && v < 180; });
    view.nearPlane = checked(start, L"NEAR_PLANE", defaults.nearPlane, [](float v) { return v > 0; });
    view.farPlane = checked(start, L"FAR_PLANE", defaults.farPlane, [&](float v) { return v > view.nearPlane; });
    // A near plane at or beyond the default far one gives way as well, so the pair always works.
    if (view.farPlane <= view.nearPlane)
        view.nearPlane = checked(start, L"NEAR_PLANE", defaults.nearPlane, [&](float v) { return v < view.farPlane; });
    return view;
}
