#include "render/camera/camera_manager.h"

#include <cmath>
#include <set>

#include "core/ini_reader.h"
#include "core/path.h"
#include "core/spline.h"
#include "platform/os/print.h"

namespace {

constexpr float kDegreesToRadians = 0.017453f;
constexpr wchar_t kSectionPrefix[] = L"CAMERA_";
constexpr int kMaxCameras = 4096;

// The keys every version reads, then those of version 2 and of version 3, with their corrections.
VQCamera readCamera(INIReader& ini, const std::wstring& section, int version) {
    VQCamera c;
    c.name = ini.getString(section, L"NAME");
    c.matrix = cameraMatrixFromAxes(ini.getVec3f(section, L"POSITION"), ini.getVec3f(section, L"FORWARD"),
                                    ini.getVec3f(section, L"UP"));
    c.minFov = ini.getFloat(section, L"MIN_FOV");
    c.maxFov = ini.getFloat(section, L"MAX_FOV");
    c.inPoint = ini.getFloat(section, L"IN_POINT");
    c.outPoint = ini.getFloat(section, L"OUT_POINT");
    if (version >= 2) {
        c.shadowSplits[0] = ini.getFloat(section, L"SHADOW_SPLIT0");
        c.shadowSplits[1] = ini.getFloat(section, L"SHADOW_SPLIT1");
        c.shadowSplits[2] = ini.getFloat(section, L"SHADOW_SPLIT2");
        c.nearPlane = ini.getFloat(section, L"NEAR_PLANE");
        c.farPlane = ini.getFloat(section, L"FAR_PLANE");
        // Sets written before the clip planes were tuned leave NEAR_PLANE at 0.
        if (c.nearPlane == 0) {
            c.nearPlane = 0.1f;
            c.farPlane = 35000;
        }
    }
    if (version >= 3) {
        c.minExposure = ini.getFloat(section, L"MIN_EXPOSURE");
        c.maxExposure = ini.getFloat(section, L"MAX_EXPOSURE");
        c.dofFactor = ini.getFloat(section, L"DOF_FACTOR");
        c.dofFocus = ini.getFloat(section, L"DOF_FOCUS");
        c.dofRange = ini.getFloat(section, L"DOF_RANGE");
        c.splineFile = ini.getString(section, L"SPLINE");
        c.splineRotation = ini.getFloat(section, L"SPLINE_ROTATION");
        c.fovGamma = ini.getFloat(section, L"FOV_GAMMA");
        if (c.fovGamma <= 0) c.fovGamma = 1;
        c.splineAnimationLength = ini.getFloat(section, L"SPLINE_ANIMATION_LENGTH");
        if (c.splineAnimationLength == 0) c.splineAnimationLength = 10;
        c.dofManual = ini.getInt(section, L"DOF_MANUAL") > 0;
    }
    c.isFixed = ini.getInt(section, L"IS_FIXED") != 0;
    return c;
}

// (x, y, z) x the turn about world Y by `degrees`.
mat44f rotationAboutY(float degrees) {
    const float a = degrees * kDegreesToRadians;
    mat44f m;
    m.loadIdentity();
    m(0, 0) = std::cos(a);
    m(0, 2) = -std::sin(a);
    m(2, 0) = std::sin(a);
    m(2, 2) = std::cos(a);
    return m;
}

}  // namespace

CameraManager::CameraManager(const std::wstring& fileName) {
    load(fileName);
    current = nullptr;
}

CameraManager::~CameraManager() { deleteSplines(); }

void CameraManager::load(const std::wstring& fileName) {
    INIReader ini(fileName);
    if (!ini.ready) {
        os::print("ERROR: camera set %S cannot be read\n", fileName.c_str());
        return;
    }
    const int version = ini.getInt(L"HEADER", L"VERSION");
    cameras.clear();
    int count = ini.getInt(L"HEADER", L"CAMERA_COUNT");
    setName = ini.getString(L"HEADER", L"SET_NAME");

    // Cameras the file has no section for read as zeros; a count no set could hold is a broken
    // header and would size the list without bound.
    if (count > kMaxCameras) {
        os::print("WARNING: camera set %S declares %d cameras, reading the first %d\n", fileName.c_str(), count,
                  kMaxCameras);
        count = kMaxCameras;
    }
    if (count > 0) cameras.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) cameras.push_back(readCamera(ini, kSectionPrefix + std::to_wstring(i), version));
}

VQCamera* CameraManager::selectCamera(float position) {
    VQCamera* result = current;
    for (VQCamera& c : cameras)
        if (c.covers(position)) result = &c;
    if (!result && !cameras.empty()) result = &cameras.front();
    current = result;
    return result;
}

void CameraManager::loadSplines(const std::wstring& dataFolder) {
    for (VQCamera& c : cameras) {
        if (c.splineFile.empty()) continue;
        const std::wstring path = dataFolder + c.splineFile;
        if (!Path::fileExists(path)) continue;
        // A reload replaces the camera's spline; copies of the camera may still share the old one,
        // so it is deleted only when no other camera of the set points at it.
        Spline* old = c.spline;
        c.spline = new Spline();
        c.spline->loadCSV(path);
        if (c.splineRotation != 0) c.spline->transform(rotationAboutY(c.splineRotation));
        bool shared = false;
        for (const VQCamera& other : cameras) shared = shared || other.spline == old;
        if (!shared) delete old;
    }
}

void CameraManager::deleteSplines() {
    // Copies of a camera share its spline: delete each one once.
    std::set<Spline*> owned;
    for (VQCamera& c : cameras) {
        if (c.spline) owned.insert(c.spline);
        c.spline = nullptr;
    }
    for (Spline* s : owned) delete s;
}
