#pragma once
// Writes DW5 model files. Version rules, as readers apply them to any version number:
// version 1 has its own node record (int32 indices, no skinned meshes, no layer, LOD or sphere);
// every other number uses the later record; layer and LOD from 3, sphere and isRenderable from 4,
// the material depth mode from 5, the header's id word from 6. Numbers above 6 write as 6.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/dw5/dw5_model.h"
#include "tools/dw5/dw5_writer.h"

namespace dw5 {

// The pieces in file order, for files put together by hand.
void writeHeader(Dw5Writer& out, const Model& model, int version);
void writeTexture(Dw5Writer& out, const Texture& texture);
void writeMaterial(Dw5Writer& out, const Material& material, int version);
// One record followed by the records of its children, depth-first. A class that the version
// does not define (3 in version 1, anything outside 0-3) writes only class, name, childCount and
// active: readers have no layout for the rest, and version-1 readers read no further.
void writeNode(Dw5Writer& out, const Node& node, int version);

std::vector<uint8_t> writeDW5(const Model& model, int version);
bool writeDW5File(const std::filesystem::path& path, const Model& model, int version);

}  // namespace dw5
