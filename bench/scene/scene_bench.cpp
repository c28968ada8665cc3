// Model reading (parse only, and parse plus GPU upload) of a generated DW5 file of about a million
// triangles, and node-animation playback over 500 animated nodes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/os/print.h"
#include "platform/window/native_window.h"
#include "render/graphics_manager.h"
#include "render/scene/animation.h"
#include "render/scene/dw5_io.h"
#include "render/scene/node.h"
#include "tools/dw5/write_dw5.h"

namespace {

namespace fs = std::filesystem;

// A grid of 64 meshes, each 128 x 64 quads (16384 triangles): 1,048,576 triangles in all.
const fs::path& bigModel() {
    // The file is generated and written once, on the first call. Later calls return the same path.
    static const fs::path path = [] {
        dw5::Model model;
        model.root.name = "root";
        for (int m = 0; m < 64; ++m) {
            dw5::Node mesh;
            mesh.nodeClass = dw5::NodeClass::Mesh;
            mesh.name = "mesh" + std::to_string(m);
            mesh.materialIndex = -1;
            // 129 x 65 vertices make 128 x 64 quads. The 8385 vertices fit the 16-bit indices.
            const int w = 129, h = 65;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    mesh.vertices.push_back({{float(x), float(y), float(m)}, {0, 0, 1}, {x / 128.f, y / 64.f}, {1, 0, 0}});
            for (int y = 0; y + 1 < h; ++y)
                for (int x = 0; x + 1 < w; ++x) {
                    // a and b are a quad's top corners, c and d the ones below. Each quad becomes
                    // the two triangles a-b-c and b-d-c.
                    const uint16_t a = uint16_t(y * w + x), b = uint16_t(a + 1), c = uint16_t(a + w), d = uint16_t(c + 1);
                    mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
                }
            model.root.children.push_back(std::move(mesh));
        }
        const fs::path file = fs::temp_directory_path() / "bench_scene_big.dw5";
        dw5::writeDW5File(file, model, 6);
        return file;
    }();
    return path;
}

Node* quietLoad(GraphicsManager* graphics) {
    DW5IO reader(graphics);
    return reader.load(bigModel().wstring());
}

void BM_Dw5Parse(benchmark::State& state) {
    const auto bytes = static_cast<int64_t>(fs::file_size(bigModel()));
    for (auto _ : state) {
        // A null graphics manager is passed here, while the upload benchmark passes a real one.
        Node* root = quietLoad(nullptr);
        benchmark::DoNotOptimize(root);
        delete root;
    }
    // Throughput counts the file's size on disk once per load.
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Dw5Parse)->Unit(benchmark::kMillisecond);

GraphicsManager* graphics() {
    // Built once. If the run folder cannot be entered, null is cached and every later call returns
    // null without retrying.
    static GraphicsManager* manager = [] {
        if (chdir(SHOWROOM_RUN_DIR) != 0) return static_cast<GraphicsManager*>(nullptr);
        wnd::WindowDesc d;
        d.title = L"scene bench";
        d.width = d.height = 64;
        d.visible = false;
        GraphicsSettings s;
        s.width = s.height = 64;
        s.fullscreen = false;
        s.aaSamples = 1;
        s.windowHandle = wnd::createWindow(d);
        return new GraphicsManager(s);
    }();
    return manager;
}

void BM_Dw5ParseAndUpload(benchmark::State& state) {
    GraphicsManager* manager = graphics();
    if (!manager) {
        state.SkipWithError("no graphics manager");
        return;
    }
    const auto bytes = static_cast<int64_t>(fs::file_size(bigModel()));
    for (auto _ : state) {
        Node* root = quietLoad(manager);
        // The loaded tree is compiled through the manager before it is deleted, so each iteration
        // includes the upload.
        manager->compile(root);
        delete root;
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Dw5ParseAndUpload)->Unit(benchmark::kMillisecond);

void BM_AnimationSetPosition(benchmark::State& state) {
    std::vector<AnimationTrack> tracks;
    Node root(L"root");
    // Each track's name matches one child node, node0 to node499. The tracks are meant to pair
    // with the nodes of the same name.
    for (int i = 0; i < 500; ++i) {
        AnimationTrack track;
        track.name = L"node" + std::to_wstring(i);
        for (int k = 0; k < 30; ++k) {
            const float angle = 0.05f * float(k);
            // Key k has translation k along x and a rotation built from the sine and cosine of
            // 0.05 * k.
            track.keys.push_back({{0, std::sin(angle), 0, std::cos(angle)}, {float(k), 0, 0}, {1, 1, 1}});
        }
        track.animated = true;
        tracks.push_back(std::move(track));
        root.addChild(new Node(L"node" + std::to_wstring(i)));
    }
    Animation animation(tracks, &root, true);
    float p = 0;
    for (auto _ : state) {
        // The position rises in steps of 0.001 and wraps to 0 once it reaches 1, so about a
        // thousand iterations sweep the whole animation.
        p = p >= 1 ? 0 : p + 0.001f;
        animation.setPosition(p);
        // The first node's matrix is kept live so that setPosition's work cannot be dropped.
        benchmark::DoNotOptimize(root.children[0]->matrix);
    }
    // Each call updates 500 nodes.
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_AnimationSetPosition);

}  // namespace

BENCHMARK_MAIN();
