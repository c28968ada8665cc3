#pragma once
// Weather of the sample content: weather settings with their cloud layer, the soft cloud
// pictures the sky draws (RGBA8 DDS with full mip chains) and the trackside camera set with its
// camera path. The camera manager looks the set up for an empty track name, so it lives in
// "content/tracks//data/".
#include <string>
#include <vector>

#include "tools/make-sample/sample/output_file.h"

namespace sample::weather {

inline const std::string kStartWeather = "few_clouds";

std::vector<OutputFile> weatherFiles();

}  // namespace sample::weather
