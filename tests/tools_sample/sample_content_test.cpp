// The sample working folder: written the same way every time, its settings readable by the
// viewer's own reader (also out of the car's data archive), and its car carrying what the viewer
// looks up by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "core/data_archive.h"
#include "core/ini_reader.h"
#include "core/path.h"
#include "showroom/camera/orbit_pose.h"
#include "tests/support/temp_folder.h"
#include "tools/make-sample/sample/car_animations.h"
#include "tools/make-sample/sample/car_model.h"
#include "tools/make-sample/sample/model_builder.h"
#include "tools/make-sample/sample/orbit_reach.h"
#include "tools/make-sample/sample/sample_writer.h"
#include "tools/make-sample/sample/showroom_studio.h"
#include "tools/tzanim/write_tzanim.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

const std::wstring kCar = L"content/cars/vantor_gt/";

std::map<std::string, std::string> readTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

const dw5::Node* parentOf(const dw5::Node& root, const dw5::Node* child) {
    for (const dw5::Node& c : root.children) {
        if (&c == child) return &root;
        if (const dw5::Node* found = parentOf(c, child)) return found;
    }
    return nullptr;
}

void collectNodes(const dw5::Node& node, std::vector<const dw5::Node*>& out) {
    out.push_back(&node);
    for (const dw5::Node& c : node.children) collectNodes(c, out);
}

bool hasProperty(const dw5::Material& m, const std::string& name) {
    for (const dw5::MaterialProperty& p : m.properties)
        if (p.name == name) return true;
    return false;
}

TEST(SampleContent, TwoRunsWriteTheSameBytes) {
    TempFolder folder;
    sample::writeSample(folder.path() / "a");
    sample::writeSample(folder.path() / "b");
    const auto a = readTree(folder.path() / "a"), b = readTree(folder.path() / "b");
    ASSERT_GT(a.size(), 30u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [name, bytes] : a) {
        ASSERT_TRUE(b.count(name)) << name;
        EXPECT_TRUE(b.at(name) == bytes) << name << " differs between runs";
    }
}

TEST(SampleContent, SettingsHoldTheKeysTheViewerReads) {
    TempFolder folder;
    sample::writeSample(folder.path());

    struct Case {
        std::wstring file, section, key, value;  // an empty value: present and not empty
    };
    const std::wstring data = kCar + L"data/";
    // The data folder is also packed, and the viewer then reads the archive only (the first
    // reader of a file; later ones are served from the settings cache).
    EXPECT_TRUE(INIReader(data + L"lods.ini").fromArchive);
    const Case cases[] = {
        {L"system/cfg/velquor.ini", L"VELQUOR", L"WARNINGS_AS_ERRORS", L"0"},
        {L"system/cfg/velquor.ini", L"LOG", L"SUPPRESS", L"0"},
        {L"system/cfg/velquor.ini", L"SCREENSHOT", L"FORMAT", L"PNG"},
        {L"system/cfg/inireaderdocuments.ini", L"FOLDER", L"PROGRAM_NAME", L"Velquor"},
        {L"cfg/video.ini", L"VIDEO", L"WIDTH", L"1280"},
        {L"cfg/video.ini", L"VIDEO", L"HEIGHT", L"720"},
        {L"cfg/video.ini", L"VIDEO", L"FULLSCREEN", L"0"},
        {L"cfg/video.ini", L"VIDEO", L"AASAMPLES", L"4"},
        {L"cfg/video.ini", L"VIDEO", L"SHADOW_MAP_SIZE", L"2048"},
        {L"cfg/video.ini", L"VIDEO", L"FPS_CAP_MS", L""},
        {L"cfg/video.ini", L"POST_PROCESS", L"DOF", L""},
        {L"cfg/video.ini", L"CUBEMAP", L"FACES_PER_FRAME", L""},
        {L"cfg/video.ini", L"MIRROR", L"SIZE", L""},
        {L"cfg/showroom_start.ini", L"SHOWROOM", L"CAR", L"vantor_gt"},
        {L"cfg/showroom_start.ini", L"SHOWROOM", L"TRACK", L"white_studio"},
        {L"cfg/showroom_start.ini", L"SHOWROOM", L"SKIN", L"01_ember_red"},
        {L"cfg/showroom_start.ini", L"SETTINGS", L"CAMERA_DISTANCE", L""},
        {L"cfg/showroom_start.ini", L"PREVIEW_MODE", L"LOOK_AT", L""},
        {L"cfg/showroom_start.ini", L"FADES", L"ENTER_EXIT_MS", L""},
        {data + L"lods.ini", L"LOD_0", L"FILE", L"vantor_gt.dw5"},
        {data + L"car.ini", L"GRAPHICS", L"USE_ANIMATED_SUSPENSIONS", L"1"},
        {data + L"car.ini", L"GRAPHICS", L"MIRROR_POSITION", L""},
        {data + L"lights.ini", L"BRAKE_0", L"NAME", L"LIGHT_BRAKE"},
        {data + L"wing_animations.ini", L"ANIMATION_0", L"NEXT", L"1"},
        {data + L"extra_animations.ini", L"ANIMATION_1", L"FILE", L""},
        {data + L"suspensions.ini", L"GRAPHICS_OFFSETS", L"SUSP_RR", L""},
        {data + L"ambient_shadows.ini", L"SETTINGS", L"LENGTH", L""},
        {L"content/showroom/white_studio/settings.ini", L"LIGHT", L"LOCK_SUN", L""},
    };
    for (const Case& c : cases) {
        INIReader ini(c.file);
        ASSERT_TRUE(ini.ready) << std::string(c.file.begin(), c.file.end());
        ASSERT_TRUE(ini.hasKey(c.section, c.key)) << std::string(c.key.begin(), c.key.end());
        if (c.value.empty()) EXPECT_FALSE(ini.getString(c.section, c.key).empty());
        else EXPECT_EQ(ini.getString(c.section, c.key), c.value);
    }

    // So the archive must hold every file of the folder, unchanged.
    const std::wstring archive = kCar + L"data.vqd";
    for (const auto& entry : fs::directory_iterator(folder.path() / "content/cars/vantor_gt/data")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(readArchiveEntry(archive, entry.path().filename().wstring()), disk) << entry.path();
    }

    // What the start-up checks test: the showroom model and every level-of-detail file.
    EXPECT_TRUE(Path::fileExists(L"content/showroom/white_studio/white_studio.dw5"));
    INIReader lods(data + L"lods.ini");
    int levels = 0;
    for (; lods.hasSection(L"LOD_" + std::to_wstring(levels)); ++levels)
        EXPECT_TRUE(Path::fileExists(kCar + lods.getString(L"LOD_" + std::to_wstring(levels), L"FILE")));
    EXPECT_EQ(levels, 2);
}

// Every pose of the viewer's orbit stays below the studio's light panels, which would cover the
// car from above, and within its backdrop, which a camera behind it no longer sees.
TEST(SampleStudio, HoldsEveryPointTheOrbitReaches) {
    const dw5::Model studio = sample::studio::buildStudioModel();
    std::vector<const dw5::Node*> nodes;
    collectNodes(studio.root, nodes);
    const auto vertices = [&](const std::string& name) {
        for (const dw5::Node* node : nodes)
            if (node->name == name) return node->vertices;
        ADD_FAILURE() << "no " << name;
        return std::vector<dw5::MeshVertex>{};
    };
    const float reach = sample::orbit_reach::farthestDistance();
    const float lowestFar = orbit::point(orbit::kPitchMax, 0, reach).y;
    float panelsBottom = 1e9f, wallNearest = 1e9f;
    for (const dw5::MeshVertex& v : vertices("STUDIO_LIGHT_PANELS")) panelsBottom = std::min(panelsBottom, v.position.y);
    // The cove curves in below the lowest far pose; nearer poses stay far inside it there.
    for (const dw5::MeshVertex& v : vertices("STUDIO_BACKDROP"))
        if (v.position.y >= lowestFar) wallNearest = std::min(wallNearest, v.position.length());
    EXPECT_GT(panelsBottom, orbit::point(orbit::kPitchMin, 0, reach).y);
    EXPECT_GT(wallNearest, reach);
}

// Where the ray from `from` along `direction` first meets one of the node's triangles, or a
// negative distance when it meets none.
float rayHit(const dw5::Node& mesh, const vec3f& from, const vec3f& direction) {
    float nearest = -1;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const vec3f a = mesh.vertices[mesh.indices[i]].position, b = mesh.vertices[mesh.indices[i + 1]].position,
                    c = mesh.vertices[mesh.indices[i + 2]].position;
        const vec3f ab = b - a, ac = c - a, p = cross(direction, ac);
        const float det = dot(ab, p);
        if (std::fabs(det) < 1e-9f) continue;
        const vec3f t = from - a;
        const float u = dot(t, p) / det;
        const vec3f q = cross(t, ab);
        const float v = dot(direction, q) / det, distance = dot(ac, q) / det;
        constexpr float kEdge = 1e-5f;  // a ray along an edge between two triangles meets both
        if (u < -kEdge || v < -kEdge || u + v > 1 + kEdge || distance <= 0) continue;
        if (nearest < 0 || distance < nearest) nearest = distance;
    }
    return nearest;
}

// The turntable turns the car all the way round, so from every side the orbit's lowest, farthest
// pose (the one that looks most across the studio) sees the backdrop behind the car.
TEST(SampleStudio, BackdropStandsBehindTheCarFromEverySide) {
    const dw5::Model studio = sample::studio::buildStudioModel();
    const dw5::Node* wall = nullptr;
    for (const dw5::Node& node : studio.root.children)
        if (node.name == "STUDIO_BACKDROP") wall = &node;
    ASSERT_NE(wall, nullptr);
    const vec3f carMiddle(0, 0.6f, 0);
    for (float yaw = 0; yaw < 360; yaw += 10) {
        const vec3f eye = orbit::point(orbit::kPitchMax, yaw, sample::orbit_reach::farthestDistance());
        EXPECT_GT(rayHit(*wall, eye, normalizeSafe(carMiddle - eye)), 0) << "yaw " << yaw;
    }
}

TEST(SampleCar, EveryLevelOfDetailCarriesTheNodesTheViewerLooksUp) {
    const std::vector<std::string> required = {
        "WHEEL_LF", "WHEEL_RF", "WHEEL_LR", "WHEEL_RR", "SUSP_LF", "SUSP_RF", "SUSP_LR", "SUSP_RR",
        "STEER_HR", "FLYCAM_L_0", "FLYCAM_L_1", "FLYCAM_R_0", "FLYCAM_R_1", "CINTURE_ON",
        "DOOR_L", "DOOR_R", "WING", "WING_BLADE", "MIRROR_L", "MIRROR_R", "MIRROR_C"};
    std::vector<size_t> triangles;
    for (const sample::car::LevelOfDetail& level : sample::car::levelsOfDetail()) {
        const dw5::Model model = sample::car::buildCarModel(level.detail);
        SCOPED_TRACE(level.file);
        for (const std::string& name : required) EXPECT_NE(sample::findNode(model.root, name), nullptr) << name;

        std::vector<const dw5::Node*> nodes;
        collectNodes(model.root, nodes);
        int aims = 0, skinned = 0;
        for (const dw5::Node* node : nodes) {
            // A "DIR_X" marker is useless unless X lies below the marker's parent.
            if (node->name.rfind("DIR_", 0) == 0) {
                ++aims;
                EXPECT_NE(sample::findNode(*parentOf(model.root, node), node->name.substr(4)), nullptr) << node->name;
            }
            if (node->nodeClass == dw5::NodeClass::Mesh || node->nodeClass == dw5::NodeClass::SkinnedMesh) {
                ASSERT_LT(size_t(node->materialIndex), model.materials.size()) << node->name;
                const dw5::Material& m = model.materials[size_t(node->materialIndex)];
                if (node->name.rfind("TYRE_", 0) == 0) {
                    EXPECT_EQ(m.shaderName, "tzTyres") << node->name;
                }
                if (node->name.rfind("LIGHT_", 0) == 0) {
                    EXPECT_TRUE(hasProperty(m, "tzEmissive")) << node->name;
                }
            }
            if (node->nodeClass == dw5::NodeClass::SkinnedMesh) {
                ++skinned;
                ASSERT_GE(node->bones.size(), 2u);
                // Bind matrices undo the bones' rest placement, so the rest pose draws unchanged.
                for (const dw5::Bone& bone : node->bones) {
                    const dw5::Node* boneNode = sample::findNode(model.root, bone.name);
                    ASSERT_NE(boneNode, nullptr) << bone.name;
                    const mat44f rest = bone.bindMatrix * boneNode->matrix;
                    for (int i = 0; i < 16; ++i) EXPECT_NEAR(rest.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f);
                }
                for (const dw5::SkinnedMeshVertex& v : node->skinnedVertices)
                    EXPECT_NEAR(v.boneWeights.x + v.boneWeights.y + v.boneWeights.z + v.boneWeights.w, 1.0f, 1e-5f);
            }
        }
        EXPECT_EQ(aims, 8);
        EXPECT_GE(skinned, 1);
        triangles.push_back(sample::countTriangles(model.root));
    }
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_GT(triangles[0], 90000u);
    EXPECT_LT(triangles[0], 130000u);
    EXPECT_LT(triangles[1], triangles[0] / 3);
    EXPECT_GT(triangles[1], 10000u);
}

// The viewer loads a material's shader by name and ends when it is missing, so every shader the
// car (lights included) and the showroom name must have both stages and its metadata.
TEST(SampleContent, EveryMaterialNamesAShaderWithItsSources) {
    std::vector<dw5::Model> models = {sample::studio::buildStudioModel()};
    for (const sample::car::LevelOfDetail& level : sample::car::levelsOfDetail())
        models.push_back(sample::car::buildCarModel(level.detail));
    const fs::path shaders = fs::path(SHOWROOM_SOURCE_DIR) / "shaders";
    std::set<std::string> named;
    for (const dw5::Model& model : models)
        for (const dw5::Material& m : model.materials) named.insert(m.shaderName);
    for (const std::string& name : named)
        for (const char* part : {"_vs.glsl", "_ps.glsl", "_meta.ini"})
            EXPECT_TRUE(fs::is_regular_file(shaders / (name + part))) << name << part;
}

TEST(SampleCar, SettingsNameOnlyNodesTheModelHas) {
    TempFolder folder;
    sample::writeSample(folder.path());
    const dw5::Model model = sample::car::buildCarModel(sample::car::levelsOfDetail().front().detail);
    auto meshNamed = [&](const std::wstring& name) {
        const dw5::Node* node = sample::findNode(model.root, std::string(name.begin(), name.end()));
        return node != nullptr && node->nodeClass == dw5::NodeClass::Mesh;
    };
    struct Listing {
        std::wstring file, prefix;
    };
    const Listing listings[] = {{L"mirrors.ini", L"MIRROR_"}, {L"lights.ini", L"BRAKE_"}, {L"lights.ini", L"LIGHT_"}};
    for (const Listing& listing : listings) {
        INIReader ini(kCar + L"data/" + listing.file);
        int n = 0;
        for (; ini.hasSection(listing.prefix + std::to_wstring(n)); ++n) {
            const std::wstring name = ini.getString(listing.prefix + std::to_wstring(n), L"NAME");
            EXPECT_TRUE(meshNamed(name)) << std::string(name.begin(), name.end());
        }
        EXPECT_GT(n, 0);
    }
    // Every listed animation file exists.
    for (const std::wstring list : {L"wing_animations.ini", L"extra_animations.ini"}) {
        INIReader ini(kCar + L"data/" + list);
        for (int n = 0; ini.hasSection(L"ANIMATION_" + std::to_wstring(n)); ++n)
            EXPECT_TRUE(Path::fileExists(kCar + L"animations/" + ini.getString(L"ANIMATION_" + std::to_wstring(n), L"FILE")));
    }
}

TEST(SampleCar, AnimationsStartAtRestAndMoveTheirParts) {
    const dw5::Model model = sample::car::buildCarModel(sample::car::levelsOfDetail().front().detail);
    std::map<std::string, mat44f> lastKey;
    for (const sample::car::AnimationFile& file : sample::car::buildAnimations()) {
        for (const tzanim::AnimationTrack& track : file.tracks) {
            const dw5::Node* node = sample::findNode(model.root, track.name);
            ASSERT_NE(node, nullptr) << file.fileName << ": " << track.name;
            ASSERT_GE(track.keys.size(), 2u);
            const mat44f first = tzanim::keyToMatrix(track.keys.front());
            for (int i = 0; i < 16; ++i) EXPECT_NEAR(first.m[i], node->matrix.m[i], 1e-5f) << track.name << " element " << i;
            lastKey[track.name] = tzanim::keyToMatrix(track.keys.back());
        }
    }
    // Probe points in each part's own frame, and which way they must travel (parents are at rest
    // with identity placement, so local movement is movement in car space).
    struct Probe {
        std::string node;
        vec3f point, direction;
        float atLeast;
    };
    const Probe probes[] = {
        {"DOOR_L", {0, 0, -1.2f}, {1, 0, 0}, 0.5f},  // the rear edge swings out to the left (+X)
        {"DOOR_R", {0, 0, -1.2f}, {-1, 0, 0}, 0.5f},
        {"BONNET", {0, 0, 1.0f}, {0, 1, 0}, 0.5f},  // front edge up
        {"BOOT", {0, 0, -0.45f}, {0, 1, 0}, 0.25f},  // rear edge up
        {"WING", {0, 0, 0}, {0, 1, 0}, 0.1f},
    };
    for (const Probe& p : probes) {
        const dw5::Node* node = sample::findNode(model.root, p.node);
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(lastKey.count(p.node)) << p.node;
        const vec3f moved = transformPoint(p.point, lastKey[p.node]) - transformPoint(p.point, node->matrix);
        EXPECT_GT(dot(moved, p.direction), p.atLeast) << p.node;
    }
}

}  // namespace
