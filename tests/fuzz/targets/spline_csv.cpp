// Point lists in CSV files, and the path through them.
#include "core/spline.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Spline spline;
    spline.loadCSV(fuzz::writeInput(data, size, "data/path.csv"));
    spline.isClosed();
    for (float t : {0.0f, 0.37f, 1.0f}) spline.getPointAt(t);
    return 0;
}
