#pragma once
// Writes the whole sample working folder: "system/" (settings, post-processing sets, help text),
// "cfg/" and "content/" (the car, the showroom, sounds, weather, clouds, cameras and the GUI).
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

struct SampleSummary {
    std::vector<std::string> files;  // written, relative to the root, in writing order
    std::vector<size_t> carTriangles;  // per level of detail
};

// Throws std::runtime_error naming the file when something cannot be written.
SampleSummary writeSample(const std::filesystem::path& root);

}  // namespace sample
