// The control bar reads at a glance at the common window sizes: no control lies over another or
// over the application logo, and every value and caption stands out from what it is drawn on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gui/active_button.h"
#include "gui/custom_spinner.h"
#include "gui/gui.h"
#include "gui/spinner.h"
#include "platform/image/image.h"
#include "render/device/vrx_records.h"
#include "render/device/vrx_screenshot.h"
#include "render/graphics_manager.h"
#include "render/texture_ref.h"
#include "tests/showroom/control_bar_fixture.h"

namespace bartest {
namespace {

struct WindowSize {
    int width, height;
};

// Runs every test once per window size; SetUp copies that size into `settings` after the base
// fixture's own SetUp, so the size is in place before any test body calls `build()`.
class ControlBarLegibility : public ControlBarTest, public testing::WithParamInterface<WindowSize> {
protected:
    void SetUp() override {
        ControlBarTest::SetUp();
        settings.width = GetParam().width;
        settings.height = GetParam().height;
    }

    // One frame of the bar over an even backdrop as light as the studio wall, read back.
    img::Image drawBar() {
        // Clears to an even grey of 0.8 with depth 1, then renders the GUI for one 1/60 s step in
        // 2D mode. A failed read-back is reported but still returns the (then empty) picture,
        // which the callers' emptiness asserts catch.
        GraphicsManager* graphics = game->graphics;
        const float wall[4] = {0.8f, 0.8f, 0.8f, 1};
        graphics->beginFrame();
        graphics->bindBackBuffer();
        graphics->clearColor(wall);
        graphics->clearDepth(1);
        graphics->set2D();
        game->gui->render(1.0f / 60);
        img::Image picture;
        EXPECT_TRUE(vrxReadBackBuffer(picture));
        return picture;
    }
};

// Starts from the control's own rect and lets `getScreenRect` turn it into screen coordinates in
// place.
tzgui::Rect onScreen(tzgui::Control* c) {
    tzgui::Rect r = c->rect;
    c->getScreenRect(r);
    return r;
}

// Strict comparisons, so boxes that only share an edge do not count: a.right = 100 and b.left =
// 100 gives 100 < 100, false.
bool overlap(const tzgui::Rect& a, const tzgui::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string nameOf(const tzgui::Control* c) { return std::string(c->name.begin(), c->name.end()); }

// Relative luminance of an sRGB pixel, and the contrast ratio of two luminances.
float luminance(const uint8_t* p) {
    // sRGB byte to linear light: byte 128 gives v ≈ 0.502, then ((0.502 + 0.055) / 1.055)^2.4 ≈
    // 0.216.
    auto linear = [](uint8_t c) {
        const float v = float(c) / 255;
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    // Reads p[0], p[1] and p[2] as red, green and blue with the usual luminance weights.
    return 0.2126f * linear(p[0]) + 0.7152f * linear(p[1]) + 0.0722f * linear(p[2]);
}
// Always at least 1; white (1) against black (0) gives 1.05 / 0.05 = 21. The tests below ask for
// 4.5 between text and its ground.
float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// Luminances of the pixels in [x0, x1) x [y0, y1), sorted.
std::vector<float> luminances(const img::Image& picture, float x0, float y0, float x1, float y1) {
    // Only the first subresource is read, at 4 bytes a pixel with `rowPitch` bytes a row.
    const img::Subresource& top = picture.subresources.front();
    std::vector<float> out;
    // The lower bounds round up and the upper ones truncate, both clipped to the picture: x0 =
    // 10.2, x1 = 20.7 reads x 11 to 19. A range that is empty after clipping gives an empty
    // vector, which every caller asserts against.
    for (int y = std::max(0, int(std::ceil(y0))); y < std::min(int(picture.height), int(y1)); ++y)
        for (int x = std::max(0, int(std::ceil(x0))); x < std::min(int(picture.width), int(x1)); ++x)
            out.push_back(luminance(&top.data[size_t(y) * top.rowPitch + size_t(x) * 4]));
    // Sorting lets callers take the darkest (front), the median and the brightest (back) directly.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_P(ControlBarLegibility, NoControlLiesOverAnotherOrOverTheApplicationLogo) {
    build();
    frames(1);
    const float W = float(GetParam().width), H = float(GetParam().height);
    std::vector<std::pair<std::string, tzgui::Rect>> boxes;
    for (tzgui::Control* c : std::initializer_list<tzgui::Control*>{
             bar->exposureSpinner, bar->lightSpinner, bar->dofAmountSpinner, bar->dofFocusSpinner, bar->filterSpinner,
             bar->skinSpinner, bar->enterCarButton, bar->rotationSpinner, bar->rollSpinner, bar->helpButton,
             bar->setSkinButton, bar->screenshotButton})
        boxes.emplace_back(nameOf(c), onScreen(c));
    // The logo's rect only joins the boxes once its texture is known to be loaded.
    ASSERT_NE(bar->appLogo.texture, nullptr);
    boxes.emplace_back("application logo", bar->appLogoRect());
    // Each box must lie inside the window, and each unordered pair is tested once (j > i): 12
    // controls plus the logo make 78 pairs.
    for (size_t i = 0; i < boxes.size(); ++i) {
        const tzgui::Rect& a = boxes[i].second;
        EXPECT_TRUE(a.left >= 0 && a.right <= W && a.top >= 0 && a.bottom <= H) << boxes[i].first << " leaves the window";
        for (size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(overlap(a, boxes[j].second)) << boxes[i].first << " overlaps " << boxes[j].first;
    }
}

// Every entry of the filter and skin lists, drawn in black on the list's value box: dark on
// light, and inside the box (its margins keep the box's own colour).
TEST_P(ControlBarLegibility, EveryListValueStandsOutAndFitsItsBox) {
    build();
    frames(1);
    for (tzgui::Spinner* list : {bar->filterSpinner, bar->skinSpinner}) {
        ASSERT_FALSE(list->items.empty());
        for (int32_t i = 0; i < int32_t(list->items.size()); ++i) {
            // Each entry is selected and a whole frame drawn, so every item's text is measured,
            // not just the first.
            list->setValue(i);
            const img::Image picture = drawBar();
            const std::string item(list->items[size_t(i)].begin(), list->items[size_t(i)].end());
            SCOPED_TRACE(nameOf(list) + ": " + item);
            const tzgui::Rect r = onScreen(list);
            // Leaves out a square as tall as the box, plus one pixel, at each end; only the span
            // between them is taken as the value box.
            const float h = r.getHeight(), left = r.left + h + 1, right = r.right - h - 1;
            const std::vector<float> inside = luminances(picture, left + 3, r.top + 3, right - 3, r.bottom - 3);
            ASSERT_FALSE(inside.empty());
            // The median pixel stands for the box colour, since it covers most of the area, and
            // the darkest for the text.
            const float paper = inside[inside.size() / 2], ink = inside.front();
            EXPECT_GE(contrast(paper, ink), 4.5f) << "paper " << paper << ", ink " << ink;
            // Two 3-pixel strips along the inner left and right edges; their darkest pixel must
            // stay within 2:1 of the box colour, so no glyph reaches them.
            for (float x : {left + 3, right - 6}) {
                const std::vector<float> margin = luminances(picture, x, r.top + 4, x + 3, r.bottom - 4);
                ASSERT_FALSE(margin.empty());
                EXPECT_LT(contrast(paper, margin.front()), 2.0f) << "text reaches the box's edge at x " << x;
            }
        }
    }
}

// The captions under the controls, white on the bar's dark veil.
TEST_P(ControlBarLegibility, EveryCaptionStandsOutFromTheBar) {
    build();
    frames(1);
    const img::Image picture = drawBar();
    const tzgui::Rect barRect = onScreen(bar);
    struct Caption {
        tzgui::Control* control;
        float offset;
    };
    const Caption captions[] = {{bar->exposureSpinner, 10}, {bar->lightSpinner, 10},  {bar->dofAmountSpinner, 10},
                                {bar->dofFocusSpinner, 10}, {bar->filterSpinner, 10}, {bar->skinSpinner, 5},
                                {bar->enterCarButton, 10},  {bar->rollSpinner, 10},   {bar->rotationSpinner, 10},
                                {bar->helpButton, 10}};
    for (const Caption& c : captions) {
        SCOPED_TRACE(nameOf(c.control));
        const tzgui::Rect r = onScreen(c.control);
        // Samples centred under the control, `offset` pixels below its bottom; the skin list's
        // caption sits 5 below instead of 10.
        const float x = (r.left + r.right) * 0.5f, y = r.bottom + c.offset;
        // The 12-pixel sample band must end inside the bar, or the sample would fall on the
        // backdrop.
        ASSERT_LT(y + 12, barRect.bottom);
        const std::vector<float> area = luminances(picture, x - 20, y, x + 20, y + 12);
        ASSERT_FALSE(area.empty());
        // White text on a dark veil: the brightest pixel is the text, and the median is the veil.
        EXPECT_GE(contrast(area.back(), area[area.size() / 2]), 4.5f);
    }
}

// The name generator turns each size into a suffix such as "1280x720".
INSTANTIATE_TEST_SUITE_P(WindowSizes, ControlBarLegibility,
                         testing::Values(WindowSize{1280, 720}, WindowSize{1920, 1080}),
                         [](const testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace bartest
