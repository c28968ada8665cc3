#pragma once
// The program-wide settings under "system/cfg/" and the working folder's fallback copies of the
// per-user files under "cfg/".
#include <vector>

#include "tools/make-sample/sample/ini_text.h"

namespace sample {

std::vector<TextFile> systemSettingsFiles();  // names relative to "system/cfg/"
std::vector<TextFile> userSettingsFiles();    // names relative to "cfg/"

}  // namespace sample
