#pragma once
// Pictures of the sample content: the car in its showroom from four fixed views, drawn by the
// graphics core, so that a person can see what the generator made.
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

struct PreviewResult {
    std::vector<std::filesystem::path> pictures;  // one PNG per view, in view order
    std::string error;                            // empty on success
};

// Renders the sample car and showroom found in the current working folder (which must hold the
// compiled shaders, as the build's run folder does) into PNG files in outFolder.
PreviewResult renderPreview(const std::filesystem::path& outFolder, int width, int height);

}  // namespace sample
