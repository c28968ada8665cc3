#pragma once
// The post-processing sets under "system/cfg/ppfilters/": "default" and a few other looks. Every
// set carries every key, so switching sets never keeps a value of the set before.
#include <vector>

#include "tools/make-sample/sample/ini_text.h"

namespace sample {

std::vector<TextFile> postFilterSets();  // names relative to "system/cfg/ppfilters/"

}  // namespace sample
