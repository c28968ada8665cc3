// make-sample DIR: writes the sample working folder (settings, a car, a showroom, sounds, weather
// and the GUI pictures) below DIR.
#include <cstdio>
#include <exception>

#include "tools/make-sample/sample/sample_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample DIR\n");
        return 2;
    }
    try {
        const sample::SampleSummary summary = sample::writeSample(argv[1]);
        std::printf("make-sample: %zu files; car triangles per level of detail:", summary.files.size());
        for (size_t triangles : summary.carTriangles) std::printf(" %zu", triangles);
        std::printf("\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
