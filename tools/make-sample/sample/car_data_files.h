#pragma once
// The car's "data/" settings files, as the viewer reads them.
#include <string>
#include <vector>

#include "tools/make-sample/sample/ini_text.h"

namespace sample::car {

std::vector<TextFile> buildDataFiles();

}  // namespace sample::car
