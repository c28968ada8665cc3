// preview_check IMAGE: where the car lies in a picture of the sample car (its red paint) and
// whether the picture keeps its darks (a grey veil lifts them). Prints both and ends with 1 when
// the car's box is off the frame's centre by more than a tenth of the frame or the darkest
// hundredth of the picture is not dark.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/image/image.h"
#include "platform/os/utf8.h"
#include "tools/make-sample/preview/paint_pixel.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: preview_check IMAGE\n");
        return 2;
    }
    img::Image picture;
    std::string error;
    if (!img::loadImageFile(os::fromUtf8(argv[1]), picture, false, &error) || picture.dxgiFormat != 28) {
        std::fprintf(stderr, "preview_check: %s: %s\n", argv[1], error.empty() ? "not an RGBA picture" : error.c_str());
        return 2;
    }
    const img::Subresource& top = picture.subresources.front();
    std::vector<uint32_t> paintX, paintY;
    std::vector<int> luma;
    luma.reserve(std::size_t(picture.width) * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = &top.data[std::size_t(y) * top.rowPitch + std::size_t(x) * 4];
            luma.push_back((p[0] * 54 + p[1] * 183 + p[2] * 19) / 256);
            if (sample::isPaintPixel(p)) {
                paintX.push_back(x);
                paintY.push_back(y);
            }
        }
    if (paintX.size() < picture.width * picture.height / 200) {
        std::printf("preview_check: no car paint found\n");
        return 1;
    }
    // The box of the paint without its outermost half percent on each side: a few reddish pixels
    // elsewhere (the logo's anti-aliased edge, a lamp's glow) do not move it.
    const auto spread = [](std::vector<uint32_t>& v, uint32_t& low, uint32_t& high) {
        const std::size_t cut = v.size() / 200;
        std::nth_element(v.begin(), v.begin() + cut, v.end());
        low = v[cut];
        std::nth_element(v.begin(), v.end() - 1 - cut, v.end());
        high = v[v.size() - 1 - cut];
    };
    uint32_t left = 0, right = 0, upper = 0, lower = 0;
    spread(paintX, left, right);
    spread(paintY, upper, lower);
    const float cx = (float(left) + float(right) + 1) * 0.5f / float(picture.width);
    const float cy = (float(upper) + float(lower) + 1) * 0.5f / float(picture.height);
    std::nth_element(luma.begin(), luma.begin() + luma.size() / 100, luma.end());
    const int dark = luma[luma.size() / 100];
    std::printf("preview_check: the car's box is centred at %.2f, %.2f of the frame; the darkest hundredth is below %d of 255\n",
                double(cx), double(cy), dark);
    const bool centred = std::abs(cx - 0.5f) <= 0.1f && std::abs(cy - 0.5f) <= 0.1f;
    return centred && dark <= 48 ? 0 : 1;
}
