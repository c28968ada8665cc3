// Writes the seed corpus of every fuzz target into <seeds>/<target>/: the files of the sample
// working folder that each reader reads, and for the image and sound readers also the fixture
// writers' files in each layout they know. Usage: fuzz-seeds <run folder> <seeds folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/dw5/write_dw5.h"
#include "tools/image/image_fixtures.h"
#include "tools/sound_bank/sound_bank_writer.h"
#include "tools/tzanim/write_tzanim.h"

namespace fs = std::filesystem;

namespace {

// Which files of the working folder seed which target, by the end of their path.
struct FromRun {
    const char* target;
    std::vector<std::string> endings;
};
// Rules are not exclusive: a file is copied once for every ending it matches, so
// tracks/data/cameras.ini seeds both settings (.ini) and camera_set (cameras.ini).
const FromRun kFromRun[] = {
    {"settings", {".ini"}},
    {"archive", {".vqd"}},
    {"tag_document", {".tag"}},
    {"spline_csv", {".csv"}},
    {"dw5", {".dw5"}},
    {"tzanim", {".tzanim"}},
    {"png", {".png"}},
    {"dds", {".dds"}},
    {"sound_bank", {".bank"}},
    {"guid_listing", {"GUIDs.txt"}},
    {"wav", {".wav"}},
    {"camera_set", {"cameras.ini"}},
    {"post_process_set", {"system/cfg/ppfilters/"}},
};

// An ending with a trailing '/' names a folder and matches anywhere in the path. Any other ending
// must be a suffix, so a/x.ini matches .ini but a/x.ini.bak does not.
bool matches(const std::string& path, const std::string& ending) {
    if (ending.back() == '/') return path.find(ending) != std::string::npos;
    return path.size() >= ending.size() && path.compare(path.size() - ending.size(), ending.size(), ending) == 0;
}

// Writes each seed to root/target/name and counts seeds per target; a second add with the same
// target and name replaces the file but still adds to the count.
class Corpus {
public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}
    void add(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path folder = root_ / target;
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
        ++counts_[target];
    }
    void add(const std::string& target, const std::string& name, const std::string& bytes) {
        add(target, name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    const std::map<std::string, int>& counts() const { return counts_; }

private:
    fs::path root_;
    std::map<std::string, int> counts_;
};

// Copies the matching files of the working folder, flattening the relative path into the file name
// so nested files share one target folder: tracks/data/cameras.ini becomes
// tracks_data_cameras.ini.
void addFromRun(Corpus& corpus, const fs::path& run) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(run))
        if (entry.is_regular_file()) files.push_back(entry.path());
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, run).generic_string();
        // This is a prefix test: everything under system/shaders/ is left out.
        if (relative.rfind("system/shaders/", 0) == 0) continue;
        std::string flat = relative;
        for (char& c : flat)
            if (c == '/') c = '_';
        for (const FromRun& rule : kFromRun)
            for (const std::string& ending : rule.endings)
                if (matches(relative, ending)) {
                    // The file is read afresh for each matching rule.
                    std::ifstream in(file, std::ios::binary);
                    corpus.add(rule.target, flat,
                               std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
                }
    }
}

// Generated image seeds, mostly 7 by 5 pixels, in each layout the fixture writers produce for PNG,
// JPEG, BMP and DDS.
void addImages(Corpus& corpus) {
    namespace it = imagetools;
    const uint32_t w = 7, h = 5;
    const it::Bytes px = it::pattern(w, h, 3);
    // Few colours, with runs: what the palette and run-length layouts hold.
    it::Bytes few(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < few.size() / 4; ++i) {
        // Pixels run in threes through six colours: pixels 0 to 2 get k 0, pixels 3 to 5 get k 1,
        // and pixel 18 starts over at k 0. For example, k 2 gives red 80 and green 140.
        const uint8_t k = uint8_t(i / 3 % 6);
        few[4 * i] = uint8_t(40 * k), few[4 * i + 1] = uint8_t(200 - 30 * k), few[4 * i + 2] = 90, few[4 * i + 3] = 255;
    }
    for (int type : {0, 2, 3, 4, 6})
        for (int depth : {1, 2, 4, 8, 16}) {
            // These are PNG's own rules: greyscale takes any of these depths, palette images only
            // up to 8, and the other colour types only 8 or 16.
            const bool valid = type == 0 ? true : type == 3 ? depth <= 8 : depth >= 8;
            if (!valid) continue;
            const it::Bytes file = it::pngBytes(w, h, type == 3 ? few : px, {type, depth, depth == 8});
            // An empty result is not written as a seed.
            if (!file.empty()) corpus.add("png", "type" + std::to_string(type) + "_depth" + std::to_string(depth) + ".png", file);
        }
    corpus.add("png", "rgb_key.png", it::pngBytes(w, h, px, {2, 8, false, true}));
    corpus.add("jpeg", "colour.jpg", it::jpegBytes(16, 8, it::pattern(16, 8, 1), 90));
    corpus.add("jpeg", "grey.jpg", it::jpegBytes(16, 8, it::pattern(16, 8, 2), 80, true));
    corpus.add("jpeg", "progressive.jpg", it::jpegBytes(16, 8, it::pattern(16, 8, 4), 85, false, true));
    corpus.add("bmp", "rgb24.bmp", it::bmpBytes(w, h, px, {24}));
    corpus.add("bmp", "rgb24_top_down.bmp", it::bmpBytes(w, h, px, {24, true}));
    corpus.add("bmp", "rgb32.bmp", it::bmpBytes(w, h, px, {32}));
    corpus.add("bmp", "rgba32_v4.bmp", it::bmpBytes(w, h, px, {32, true, true}));
    corpus.add("bmp", "palette8.bmp", it::bmpBytes(w, h, few, {8}));
    corpus.add("bmp", "palette4.bmp", it::bmpBytes(w, h, few, {4}));
    corpus.add("bmp", "rle8.bmp", it::bmpBytes(w, h, few, {8, false, false, true}));
    corpus.add("bmp", "rle4_top_down.bmp", it::bmpBytes(w, h, few, {4, true, false, true}));
    it::Bytes noEndCode = it::bmpBytes(w, h, few, {8, false, false, true});
    // Dropping the last two bytes makes the run-length data stop before its closing code.
    noEndCode.resize(noEndCode.size() - 2);
    corpus.add("bmp", "rle8_no_end_code.bmp", noEndCode);
    corpus.add("bmp", "rle8_delta.bmp",
               it::bmpRleBytes(4, 3, 8, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}}, {2, 1, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 0, 0, 1}));

    namespace legacy = it::legacy;
    std::vector<it::Bytes> levels;
    // Three mip levels of 8 by 4, 4 by 2 and 2 by 1; std::max keeps each side at least 1.
    for (uint32_t m = 0; m < 3; ++m) levels.push_back(it::pattern(std::max(1u, 8u >> m), std::max(1u, 4u >> m), m));
    corpus.add("dds", "rgba8_mips_legacy.dds", it::ddsRgba8(8, 4, levels, false));
    corpus.add("dds", "rgba8_mips_dx10.dds", it::ddsRgba8(8, 4, levels, true));
    corpus.add("dds", "cube_legacy.dds", it::cubeDds(4, {}, 2, false));
    corpus.add("dds", "cube_dx10.dds", it::cubeDds(4, {}, 1, true));
    const std::pair<const char*, it::LegacyPixelFormat> converted[] = {
        {"r8g8b8", legacy::r8g8b8()}, {"a8l8", legacy::a8l8()},         {"l8", legacy::l8()},
        {"a8", legacy::a8()},         {"a4r4g4b4", legacy::a4r4g4b4()}, {"r5g6b5", legacy::r5g6b5()},
        {"a1r5g5b5", legacy::a1r5g5b5()}, {"a8r8g8b8", legacy::a8r8g8b8()}, {"x8r8g8b8", legacy::x8r8g8b8()},
    };
    for (const auto& [name, pf] : converted) {
        it::DdsSpec s;
        s.width = 4, s.height = 2;
        s.legacy = pf;
        // One level of width × height × bitCount / 8 bytes, so a 16-bit format gets 4 × 2 × 16 / 8
        // = 16 bytes.
        s.subresources = {it::Bytes(std::size_t(4) * 2 * pf.bitCount / 8, 0x5C)};
        corpus.add("dds", std::string(name) + ".dds", it::ddsBytes(s));
    }
    it::DdsSpec paletted;
    paletted.width = 4, paletted.height = 4, paletted.mipLevels = 2;
    paletted.legacy = legacy::p8();
    // 1024 palette bytes of i × 7 wrapped to a byte: i = 40 gives 280, stored as 24.
    for (int i = 0; i < 1024; ++i) paletted.palette.push_back(uint8_t(i * 7));
    // Two levels at one byte per pixel: 16 bytes for 4 by 4 and 4 bytes for 2 by 2.
    paletted.subresources = {it::Bytes(16, 3), it::Bytes(4, 250)};
    corpus.add("dds", "p8.dds", it::ddsBytes(paletted));
    paletted.legacy->bitCount = 0;  // wrong, as some writers leave it
    corpus.add("dds", "p8_bit_count_0.dds", it::ddsBytes(paletted));
    it::DdsSpec greyNoMask;
    greyNoMask.width = 4, greyNoMask.height = 2;
    greyNoMask.legacy = legacy::l8();
    greyNoMask.legacy->rMask = 0;
    greyNoMask.subresources = {it::Bytes(8, 0x5C)};
    corpus.add("dds", "l8_no_mask.dds", it::ddsBytes(greyNoMask));
    // Each listed format number is written at 8 by 8 with two levels, each level sized by
    // dxgiLevelBytes for its own dimensions.
    for (uint32_t format : {71u, 74u, 77u, 80u, 83u, 95u, 98u, 10u, 2u}) {
        it::DdsSpec s;
        s.width = 8, s.height = 8, s.mipLevels = 2, s.dxgiFormat = format;
        for (uint32_t m = 0; m < 2; ++m) s.subresources.push_back(it::Bytes(it::dxgiLevelBytes(format, 8 >> m, 8 >> m), 0x35));
        corpus.add("dds", "dx10_format" + std::to_string(format) + ".dds", it::ddsBytes(s));
    }
    for (const char* code : {"DXT1", "DXT3", "DXT5", "ATI2"}) {
        it::DdsSpec s;
        s.width = 8, s.height = 4;
        s.legacy = legacy::fourCC(code[0], code[1], code[2], code[3]);
        // 8 by 4 is two 4 by 4 blocks: 16 bytes at 8 per block for DXT1, and 32 at 16 per block
        // for the others.
        s.subresources = {it::Bytes(code[3] == '1' ? 16 : 32, 0x47)};
        corpus.add("dds", std::string(code) + ".dds", it::ddsBytes(s));
    }
}

// Four sample formats, each in mono and stereo, make eight WAV seeds at 22050 Hz.
void addSounds(Corpus& corpus) {
    using sound_bank::SampleFormat;
    const std::pair<const char*, SampleFormat> formats[] = {
        {"pcm8", SampleFormat::Pcm8}, {"pcm16", SampleFormat::Pcm16}, {"pcm24", SampleFormat::Pcm24},
        {"float32", SampleFormat::Float32}};
    for (const auto& [name, format] : formats)
        for (int channels : {1, 2}) {
            sound_bank::Wav wav;
            wav.sampleRate = 22050;
            wav.channels = channels;
            wav.format = format;
            wav.samples = sound_bank::sineTone(440, 0.5f, 0.002f * float(channels), 22050);
            corpus.add("wav", std::string(name) + "_" + std::to_string(channels) + "ch.wav", sound_bank::encodeWav(wav));
        }
}

// Small models and animations of every record kind, in each version: the sample's files are
// large, and a fuzzer works best from small inputs.
void addModels(Corpus& corpus) {
    dw5::Model model;
    model.textures.push_back({1, "paint.png", imagetools::pngBytes(2, 2, imagetools::pattern(2, 2))});
    // A second texture entry with no name and no bytes, next to the real one.
    model.textures.push_back({0, "", {}});
    dw5::Material material;
    material.name = "paint";
    material.shaderName = "tzPerPixel";
    material.alphaTested = true;
    material.properties.push_back({"tzDiffuse", 0.5f, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}});
    material.mappings.push_back({"txDiffuse", 0, "paint.png"});
    model.materials.push_back(material);
    dw5::Node mesh;
    mesh.nodeClass = dw5::NodeClass::Mesh;
    mesh.name = "body";
    mesh.vertices = {{{0, 0, 0}, {0, 0, 1}, {0, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {1, 0}, {1, 0, 0}},
                     {{0, 1, 0}, {0, 0, 1}, {0, 1}, {1, 0, 0}}};
    mesh.indices = {0, 1, 2};
    mesh.sphereRadius = 1;
    // The skinned node copies the mesh, moves its vertices into skinnedVertices, leaves vertices
    // empty, and binds one identity bone.
    dw5::Node skinned = mesh;
    skinned.nodeClass = dw5::NodeClass::SkinnedMesh;
    skinned.name = "skin";
    for (const dw5::MeshVertex& v : mesh.vertices) skinned.skinnedVertices.push_back({v, {1, 0, 0, 0}, {0, 0, 0, 0}});
    skinned.vertices.clear();
    skinned.bones.push_back({"bone", dw5::identityMatrix()});
    dw5::Node bone;
    bone.nodeClass = dw5::NodeClass::Transform;
    bone.name = "bone";
    // The tree is root, then bone, then the plain mesh and the skinned mesh as bone's children.
    bone.children = {mesh, skinned};
    model.root.name = "root";
    model.root.children = {bone};
    // The same model is written once for each version from 1 to 6.
    for (int version : {1, 2, 3, 4, 5, 6}) corpus.add("dw5", "model_v" + std::to_string(version) + ".dw5", dw5::writeDW5(model, version));

    tzanim::AnimationTrack door{"door", {}};
    for (int k = 0; k < 4; ++k) door.keys.push_back({{0, 0.1f * float(k), 0, 1}, {float(k), 0, 0}, {1, 1, 1}});
    // Three tracks: door with four keys, still with one default key, and empty with none.
    const std::vector<tzanim::AnimationTrack> tracks = {door, {"still", {tzanim::AnimationKey{}}}, {"empty", {}}};
    for (int version : {1, 2}) corpus.add("tzanim", "tracks_v" + std::to_string(version) + ".tzanim", tzanim::writeTzanim(tracks, version));
}

}  // namespace

// Exits 2 on wrong usage and 1 when the working folder is missing. Otherwise prints each target's
// seed count and exits 1 if any target got none.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <run folder> <seeds folder>\n", argv[0]);
        return 2;
    }
    const fs::path run = argv[1], seeds = argv[2];
    if (!fs::is_directory(run)) {
        std::fprintf(stderr, "%s: no working folder (build the sample content first)\n", argv[1]);
        return 1;
    }
    // The seeds folder is wiped first so that seeds from earlier runs never mix in; the path given
    // is deleted whole.
    fs::remove_all(seeds);
    Corpus corpus(seeds);
    addFromRun(corpus, run);
    addImages(corpus);
    addSounds(corpus);
    addModels(corpus);
    int missing = 0;
    // jpeg and bmp appear in no rule of kFromRun and are seeded only by addImages; a target
    // missing from this list is never checked.
    for (const char* target : {"settings", "archive", "tag_document", "spline_csv", "dw5", "tzanim", "png", "jpeg",
                               "bmp", "dds", "sound_bank", "guid_listing", "wav", "camera_set", "post_process_set"}) {
        const auto found = corpus.counts().find(target);
        const int count = found == corpus.counts().end() ? 0 : found->second;
        std::printf("%-18s %d seeds\n", target, count);
        if (count == 0) ++missing;
    }
    return missing == 0 ? 0 : 1;
}
