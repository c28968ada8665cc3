// One frame of a held custom-camera key: the camera position and roll written into a start
// settings file of the sample's size, each through a temporary file that reaches the disk before
// it replaces the file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/profile_string.h"

namespace {

std::string startSettings() {
    std::string text = "[SHOWROOM]\nCAR=vantor_gt\nSKIN=01_ember_red\nTRACK=white_studio\n\n[SETTINGS]\n";
    for (int key = 0; key < 12; ++key) text += "KEY_" + std::to_string(key) + "=" + std::to_string(key * 7) + "\n";
    return text + "\n[PREVIEW_MODE]\nUSE_CUSTOM_CAMERA=0\nCUSTOM_CAMERA_POSITION=-4.6,1.5,5.4\nCUSTOM_CAMERA_ROLL=0\n";
}

void BM_CustomCameraFrame(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "profile-string-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    const std::wstring file = (folder / "showroom_start.ini").wstring();
    std::ofstream(folder / "showroom_start.ini", std::ios::binary) << startSettings();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        benchmark::DoNotOptimize(os::writeProfileString(L"PREVIEW_MODE", L"CUSTOM_CAMERA_POSITION",
                                                        std::to_wstring(frame) + L",1.5,5.4", file));
        benchmark::DoNotOptimize(os::writeProfileString(L"PREVIEW_MODE", L"CUSTOM_CAMERA_ROLL", L"0", file));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CustomCameraFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
