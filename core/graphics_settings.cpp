#include "core/graphics_settings.h"

#include "core/ini_reader.h"

void GraphicsSettings::load() {
    // The first per-user read of the run: it also fixes the per-user folder.
    INIReaderDocuments video(kFile);
    *this = GraphicsSettings();
    sourceFile = video.fileName;

    // Every key is read without asking whether it exists: a missing file or key gives 0.
    width = video.getInt(L"VIDEO", L"WIDTH");
    height = video.getInt(L"VIDEO", L"HEIGHT");
    aaSamples = video.getInt(L"VIDEO", L"AASAMPLES");
    anisotropy = video.getInt(L"VIDEO", L"ANISOTROPIC");
    fullscreen = video.getInt(L"VIDEO", L"FULLSCREEN") != 0;
    vsync = video.getInt(L"VIDEO", L"VSYNC") != 0;
    shadowMapSize = video.getInt(L"VIDEO", L"SHADOW_MAP_SIZE");
    fpsCapMs = video.getFloat(L"VIDEO", L"FPS_CAP_MS");
    index = video.getInt(L"VIDEO", L"INDEX");
    worldDetail = video.getInt(L"VELQUOR", L"WORLD_DETAIL");
    postProcessEnabled = video.getInt(L"POST_PROCESS", L"ENABLED") != 0;
    heatShimmer = video.getInt(L"POST_PROCESS", L"HEAT_SHIMMER") != 0;
    fxaa = video.getInt(L"POST_PROCESS", L"FXAA") != 0;
    raysOfGod = video.getInt(L"POST_PROCESS", L"RAYS_OF_GOD") != 0;
    quality = video.getInt(L"POST_PROCESS", L"QUALITY");
    glare = video.getInt(L"POST_PROCESS", L"GLARE");
    dof = video.getInt(L"POST_PROCESS", L"DOF");

    if (shadowMapSize == 0) shadowMapSize = 2048;
}
