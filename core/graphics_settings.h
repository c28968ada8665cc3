#pragma once
// The start-up video settings record, filled from the per-user "cfg/video.ini".
#include <cstdint>
#include <string>

#include "platform/window/window_handle.h"

struct GraphicsSettings {
    // The per-user file the record is read from.
    static constexpr const wchar_t* kFile = L"cfg/video.ini";

    int32_t aaSamples = 1;
    int32_t width = 1680;
    int32_t height = 1050;
    WindowHandle windowHandle = nullptr;
    bool fullscreen = true;
    bool vsync = false;
    int32_t anisotropy = 4;
    int32_t reserved = 0;
    int32_t shadowMapSize = 2048;
    double fpsCapMs = 0;
    int32_t index = 0;
    int32_t worldDetail = 5;
    bool postProcessEnabled = false;
    bool heatShimmer = false;
    bool fxaa = false;
    bool raysOfGod = false;
    int32_t quality = 5;
    int32_t glare = 5;
    int32_t dof = 5;
    bool tripleBuffer = false;
    float refreshRate = 0;
    // The file the values were read from, for the warnings that name it: the per-user file, or
    // the working folder's copy when the per-user one is missing.
    std::wstring sourceFile = kFile;

    void load();
};
