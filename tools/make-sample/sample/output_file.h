#pragma once
// One file of the sample content: its path below the working folder and its bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace sample {

struct OutputFile {
    std::string path;
    std::string bytes;
};

inline std::string asBytes(const std::vector<uint8_t>& data) { return {data.begin(), data.end()}; }

}  // namespace sample
