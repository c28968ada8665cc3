#include "showroom/camera/start_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <optional>
#include <string>

#include "core/ini_reader.h"
#include "platform/os/print.h"

namespace {

const char* const kNoPicture = "cannot make a picture";
// Closer to the vertical through its aim than this, a camera has no usable up.
constexpr float kSmallestOffset = 0.001f;

// The reader takes any text for a number (words, "nan" and "inf" read as 0); a value must at
// least start like one: an optional sign, then a digit, or a point and a digit.
bool looksNumeric(const std::wstring& text) {
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) ++i;
    if (i < text.size() && text[i] == L'.') ++i;
    return i < text.size() && std::iswdigit(text[i]);
}

// Three numbers separated by commas, as the reader splits them.
bool looksLikeVector(const std::wstring& text) {
    std::size_t components = 0;
    for (std::size_t from = 0; from <= text.size(); ++components) {
        const std::size_t comma = std::min(text.find(L',', from), text.size());
        if (!looksNumeric(text.substr(from, comma - from))) return false;
        from = comma + 1;
    }
    return components >= 3;
}

std::string shown(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string shown(const vec3f& v) { return shown(v.x) + "," + shown(v.y) + "," + shown(v.z); }

// Nothing read before the value depends on it.
bool nothingGivesWay() { return false; }

// One section's values: each is taken when it is there and usable, else the default with one
// warning. A default that does not fit the values read before it makes them give way to their own
// defaults, where they can (giveWay says whether any did); the file's value is then tried again.
class SectionValues {
public:
    SectionValues(INIReader& start, const wchar_t* section, const char* fault = kNoPicture)
        : start(start), section(section), fault(fault) {}

    template <typename Usable, typename GiveWay>
    float number(const wchar_t* key, float fallback, Usable usable, GiveWay giveWay) {
        const std::wstring text = valueText(key);
        const auto read = [&]() -> std::optional<float> {
            if (text.empty() || !looksNumeric(text)) return std::nullopt;
            const float value = start.getFloat(section, key);
            if (!std::isfinite(value)) return std::nullopt;
            return value;
        };
        return take(key, text, fallback, read, usable, giveWay, fault);
    }

    template <typename Usable>
    float number(const wchar_t* key, float fallback, Usable usable) {
        return number(key, fallback, usable, nothingGivesWay);
    }

    float number(const wchar_t* key, float fallback) {
        return number(key, fallback, [](float) { return true; });
    }

    template <typename Usable, typename GiveWay>
    vec3f vector(const wchar_t* key, const vec3f& fallback, Usable usable, GiveWay giveWay) {
        const std::wstring text = valueText(key);
        // The reader refuses a value this long, reports it and answers (0, 0, 0): it is asked once,
        // so that its report stands, and the default is taken in place of its answer.
        const bool tooLong = text.size() >= INIReader::kVec3fTextLimit;
        if (tooLong) start.getVec3f(section, key);
        const auto read = [&]() -> std::optional<vec3f> {
            if (text.empty() || tooLong || !looksLikeVector(text)) return std::nullopt;
            const vec3f v = start.getVec3f(section, key);
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return std::nullopt;
            return v;
        };
        return take(key, text, fallback, read, usable, giveWay, tooLong ? "is too long to read" : fault);
    }

    template <typename Usable>
    vec3f vector(const wchar_t* key, const vec3f& fallback, Usable usable) {
        return vector(key, fallback, usable, nothingGivesWay);
    }

    // A value taken earlier gives way to its default, for a later one that cannot do without.
    template <typename T>
    void replace(const wchar_t* key, T& value, const T& fallback) {
        value = fallback;
        warn(key, valueText(key), fault, shown(fallback));
    }

private:
    template <typename T, typename Read, typename Usable, typename GiveWay>
    T take(const wchar_t* key, const std::wstring& text, const T& fallback, Read read, Usable usable,
           GiveWay giveWay, const char* why) {
        do {
            if (const std::optional<T> value = read(); value && usable(*value)) return *value;
        } while (!usable(fallback) && giveWay());
        warn(key, text, why, shown(fallback));
        return fallback;
    }

    // Empty when the key is missing or has no value.
    std::wstring valueText(const wchar_t* key) {
        return start.hasKey(section, key) ? start.getString(section, key) : std::wstring();
    }

    void warn(const wchar_t* key, const std::wstring& text, const char* why, const std::string& used) {
        if (text.empty())
            os::print("WARNING: %S [%S] %S is missing, using %s\n", start.fileName.c_str(), section.c_str(), key,
                      used.c_str());
        else
            os::print("WARNING: %S [%S] %S=%S %s, using %s\n", start.fileName.c_str(), section.c_str(), key,
                      text.c_str(), why, used.c_str());
    }

    INIReader& start;
    std::wstring section;
    const char* fault;
};

}  // namespace

bool StartView::usableFov(float degrees) { return degrees > 0 && degrees < 180; }

StartView StartView::read(INIReader& start) {
    const StartView defaults;
    StartView view;

    SectionValues settings(start, L"SETTINGS");
    view.sunAngle = settings.number(L"SUN_ANGLE", defaults.sunAngle);
    // 0 stops the turntable and a negative speed turns it the other way.
    view.rotationSpeed = settings.number(L"ROTATION_SPEED", defaults.rotationSpeed);

    // The lens first: the camera's place is bounded by the far plane. The defaults all lie inside
    // the default far plane, so a far plane too short for a place and its default gives way.
    view.fov = settings.number(L"CAMERA_FOV", defaults.fov, usableFov);
    view.nearPlane = settings.number(L"NEAR_PLANE", defaults.nearPlane, [](float v) { return v > 0; });
    view.farPlane = settings.number(L"FAR_PLANE", defaults.farPlane, [&](float v) { return v > view.nearPlane; });
    // A near plane at or beyond the default far one gives way as well, so the pair always works.
    if (view.farPlane <= view.nearPlane)
        view.nearPlane = settings.number(L"NEAR_PLANE", defaults.nearPlane, [&](float v) { return v < view.farPlane; });
    const auto farPlaneGivesWay = [&] {
        if (view.farPlane == defaults.farPlane) return false;
        settings.replace(L"FAR_PLANE", view.farPlane, defaults.farPlane);
        return true;
    };
    const auto insideFarPlane = [&](float reach) { return reach < view.farPlane; };

    // The camera must see the car from inside the far plane, and off the turntable's centre,
    // where the orbit would have no radius.
    view.cameraHeight = settings.number(
        L"CAMERA_HEIGHT", defaults.cameraHeight, [&](float v) { return insideFarPlane(std::fabs(v)); },
        farPlaneGivesWay);
    view.cameraDistance = settings.number(
        L"CAMERA_DISTANCE", defaults.cameraDistance,
        [&](float v) {
            const float reach = std::hypot(v, view.cameraHeight);
            return reach > 0 && insideFarPlane(reach);
        },
        farPlaneGivesWay);

    // Cascades from the camera out: each split beyond the one before and short of the shadow
    // distance, whatever the far plane. Where a default lands at or below an earlier split, the
    // earlier one gives way too.
    const wchar_t* const splitKeys[3] = {L"SHADOW_SPLIT0", L"SHADOW_SPLIT1", L"SHADOW_SPLIT2"};
    for (int i = 0; i < 3; ++i) {
        const float previous = i == 0 ? 0 : view.shadowSplits[i - 1];
        view.shadowSplits[i] = settings.number(splitKeys[i], defaults.shadowSplits[i],
                                               [&](float v) { return v > previous && v < kShadowDistance; });
    }
    for (int i = 2; i > 0; --i) {
        const float next = view.shadowSplits[i];
        if (view.shadowSplits[i - 1] >= next)
            view.shadowSplits[i - 1] = settings.number(splitKeys[i - 1], defaults.shadowSplits[i - 1],
                                                       [&](float v) { return v < next; });
    }

    // No exposure is a black picture.
    view.exposure = settings.number(L"CAMERA_EXPOSURE", defaults.exposure, [](float v) { return v > 0; });

    // A speed of 0 holds the free camera still, which is a choice; a negative one turns the keys
    // and the mouse around.
    SectionValues mouse(start, L"SHOWROOM_MOUSE_CAMERA", "cannot steer the camera");
    const auto notNegative = [](float v) { return v >= 0; };
    view.moveSpeed = mouse.number(L"MOVE_SPEED", defaults.moveSpeed, notNegative);
    view.minMult = mouse.number(L"MIN_MULT", defaults.minMult, notNegative);
    view.maxMult = mouse.number(L"MAX_MULT", defaults.maxMult, notNegative);
    view.mouseLookSpeed = mouse.number(L"MOUSE_LOOK_SPEED", defaults.mouseLookSpeed, notNegative);

    SectionValues preview(start, L"PREVIEW_MODE");
    // A switch: anything but a number above 0 keeps picture mode's pose off.
    view.useCustomCamera = start.hasKey(L"PREVIEW_MODE", L"USE_CUSTOM_CAMERA") &&
                           start.getInt(L"PREVIEW_MODE", L"USE_CUSTOM_CAMERA") > 0;
    view.lookAt = preview.vector(L"LOOK_AT", defaults.lookAt, [](const vec3f&) { return true; });
    // A pose straight above or below its aim (or at it) has no up: the look-at is undefined. In
    // use, it must see the car, which picture mode centres on the origin, from inside the far
    // plane; the far plane and the aim give way to a default pose that does not fit them.
    const auto offTheVertical = [&](const vec3f& p) {
        return std::hypot(p.x - view.lookAt.x, p.z - view.lookAt.z) > kSmallestOffset;
    };
    const auto seesTheCar = [&](const vec3f& p) { return !view.useCustomCamera || insideFarPlane(p.length()); };
    view.customCameraPosition = preview.vector(
        L"CUSTOM_CAMERA_POSITION", defaults.customCameraPosition,
        [&](const vec3f& p) { return offTheVertical(p) && seesTheCar(p); },
        [&] {
            if (!view.useCustomCamera) return false;
            const vec3f& pose = defaults.customCameraPosition;
            bool gaveWay = !seesTheCar(pose) && farPlaneGivesWay();
            if (!offTheVertical(pose) && view.lookAt != defaults.lookAt) {
                preview.replace(L"LOOK_AT", view.lookAt, defaults.lookAt);
                gaveWay = true;
            }
            return gaveWay;
        });
    view.customCameraRoll = preview.number(L"CUSTOM_CAMERA_ROLL", defaults.customCameraRoll);

    // 0 is no fade at all.
    view.enterExitMs = SectionValues(start, L"FADES").number(
        L"ENTER_EXIT_MS", defaults.enterExitMs, [](float v) { return v >= 0 && v <= kLongestFadeMs; });
    return view;
}
