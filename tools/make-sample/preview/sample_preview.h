#pragma once
// Pictures of the sample content: the car in its showroom from fixed views around it, and from
// the points of its cockpit paths with the doors open, drawn by the graphics core, so that a
// person can see what the generator made.
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

// Where the car's bounding box lands in one view: the centre and the size of its projected
// rectangle, as fractions of the frame's width and height (0.5, 0.5 is the frame's centre).
struct CarFraming {
    std::string view;
    float centreX = 0, centreY = 0;
    float width = 0, height = 0;
};

// One frame of a cockpit flight, with the doors open: how much of it the car's paint fills (a
// path through a panel fills the whole frame).
struct FlightFrame {
    std::string view;
    float paintFraction = 0;
};

struct PreviewResult {
    std::vector<std::filesystem::path> pictures;  // one PNG per view: the outside views, then the flights
    std::vector<CarFraming> framing;              // one per outside view, in view order
    std::vector<FlightFrame> flights;             // one per flight view, in view order
    std::string error;                            // empty on success
};

// True when the projected box's centre lies within `tolerance` (a fraction of the frame) of the
// frame's centre on both axes.
bool isCentred(const CarFraming& framing, float tolerance = 0.1f);

// Renders the sample car and showroom found in the current working folder (which must hold the
// compiled shaders, as the build's run folder does) into PNG files in outFolder.
PreviewResult renderPreview(const std::filesystem::path& outFolder, int width, int height);

}  // namespace sample
