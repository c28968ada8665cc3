#pragma once
// The sample showroom: a photo studio with a round floor, a backdrop that sweeps up from the
// floor all round, and light panels hanging from the ceiling. Its pit and start markers
// ("VQ_PIT_k", "VQ_START_k") stand where a track would put them; the viewer hides them.
#include <string>

#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/ini_text.h"

namespace sample::studio {

inline const std::string kShowroomName = "white_studio";
constexpr int kMarkers = 2;  // of each kind

dw5::Model buildStudioModel();
TextFile settingsFile();

}  // namespace sample::studio
