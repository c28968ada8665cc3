#pragma once
// A GUI root on a real headless device, in a temporary working folder that links the build's
// shaders and fonts and holds a skin written by the test.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/keyboard_manager.h"
#include "core/render_window.h"
#include "gui/gui.h"
#include "platform/gpu/gpu_test.h"
#include "render/graphics_manager.h"
#include "tests/support/temp_folder.h"

namespace guitest {

constexpr int kWidth = 160;
constexpr int kHeight = 128;

// Opaque, easy to tell apart: back red, border green, fore white; labels and forms blue.
extern const char* const kTestSkin;

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the skin before the root is made; `start` makes the window, device and root.
    void writeSkin(const std::string& text) { folder.write("content/gui/skin.ini", text); }
    void start();
    std::unique_ptr<tzgui::GUI> makeRoot();

    // One HUD frame on a black back buffer.
    void drawFrame(float dt = 0.016f);
    gpu::test::Pixel pixel(int x, int y);
    // Pixels of the rectangle [x0, x1) x [y0, y1) that pass the test.
    template <class Test>
    int count(int x0, int y0, int x1, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(pixel(x, y))) ++n;
        return n;
    }
    static bool white(const gpu::test::Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
    // A PNG of one colour below the working folder.
    void writePicture(const std::string& path, std::array<uint8_t, 4> rgba, uint32_t width = 4, uint32_t height = 4);

    // A control owned by the root, at (x, y) with size w x h.
    tzgui::Control* addControl(const std::wstring& name, float x, float y, float w, float h);

    testing_support::TempFolder folder;
    std::unique_ptr<RenderWindow> window;
    std::unique_ptr<GraphicsManager> graphics;
    std::unique_ptr<KeyboardManager> keyboard;
    std::unique_ptr<tzgui::GUI> gui;
};

// The test skin, then the window, device and root.
class StartedGuiTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        writeSkin(kTestSkin);
        start();
    }
};

// Standard output of the code between begin and end.
void beginCapture();
std::string endCapture();

}  // namespace guitest
