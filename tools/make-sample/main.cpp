// make-sample DIR: writes the sample working folder (settings, a car, a showroom, sounds, weather
// and the GUI pictures) below DIR.
// make-sample --preview DIR: run in a working folder (the build's run folder), draws the car in
// its showroom from fixed views (the highest point of the viewer's orbit among them) and along
// its cockpit paths into PNG files in DIR.
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/make-sample/preview/sample_preview.h"
#include "tools/make-sample/sample/sample_writer.h"

namespace {

int writeContent(const char* folder) {
    try {
        const sample::SampleSummary summary = sample::writeSample(folder);
        std::printf("make-sample: %zu files; car triangles per level of detail:", summary.files.size());
        for (size_t triangles : summary.carTriangles) std::printf(" %zu", triangles);
        std::printf("\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}

int writePreview(const char* folder) {
    const sample::PreviewResult result = sample::renderPreview(folder, 1280, 720);
    for (const auto& picture : result.pictures) std::printf("make-sample: wrote %s\n", picture.c_str());
    bool centred = true;
    for (const sample::CarFraming& f : result.framing) {
        std::printf("make-sample: %s: the car's box is centred at %.2f, %.2f of the frame and covers %.2f x %.2f\n",
                    f.view.c_str(), f.centreX, f.centreY, f.width, f.height);
        centred = centred && sample::isCentred(f);
    }
    for (const sample::FlightFrame& f : result.flights)
        std::printf("make-sample: %s: the paint fills %.0f%% of the frame\n", f.view.c_str(), f.paintFraction * 100);
    if (!result.error.empty()) {
        std::fprintf(stderr, "make-sample: preview failed: %s\n", result.error.c_str());
        return 1;
    }
    if (!centred) {
        std::fprintf(stderr, "make-sample: the car is off the centre of a view by more than a tenth of the frame\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--preview") != 0) return writeContent(argv[1]);
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) return writePreview(argv[2]);
    std::fprintf(stderr, "usage: make-sample DIR | make-sample --preview DIR\n");
    return 2;
}
