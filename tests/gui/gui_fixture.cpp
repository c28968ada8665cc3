/*
 * Builds a real windowed device and GUI root inside a temporary folder, draws frames onto a black
 * back buffer and reads single pixels back from it. SetUp prepares the folder before anything is
 * created. start then creates the window, the graphics manager, the keyboard manager and the root,
 * in that order. TearDown releases them in reverse, with the cached fonts released before the
 * device. The capture helpers flush the program's own output before and after the test's
 * standard-output capture.
 */
#include "tests/gui/gui_fixture.h"

#include <filesystem>

#include "platform/os/print.h"
#include "render/device/vrx.h"
#include "render/font.h"
#include "tools/image/image_fixtures.h"

namespace guitest {

// Each section has a distinct opaque colour, so a read pixel tells which part was drawn; the
// form's background is half transparent.
const char* const kTestSkin =
    "[CONTROL]\nBACK=255,0,0,255\nBORDER=0,255,0,255\nFORE=255,255,255,255\n"
    "[LABEL]\nBACK=0,0,255,255\nBORDER=0,0,255,255\nFORE=0,0,255,255\n"
    "[FORM]\nBACK=0,0,255,128\n";

void GuiTest::SetUp() {
    namespace fs = std::filesystem;
    fs::create_directories(folder.path() / "content");
    // Links, not copies, make the run directory's system and font folders available under the
    // working folder.
    fs::create_directory_symlink(SHOWROOM_RUN_DIR "/system", folder.path() / "system");
    fs::create_directory_symlink(SHOWROOM_RUN_DIR "/content/fonts", folder.path() / "content/fonts");
    gpu::test::reset();
}

void GuiTest::start() {
    GraphicsSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fullscreen = false;
    // One sample per pixel, so no multisampling blends the edges and pixel counts stay exact.
    settings.aaSamples = 1;
    window = std::make_unique<RenderWindow>(L"gui test", settings);
    graphics = std::make_unique<GraphicsManager>(settings);
    keyboard = std::make_unique<KeyboardManager>(window.get());
    gui = makeRoot();
}

std::unique_ptr<tzgui::GUI> GuiTest::makeRoot() {
    auto root = std::make_unique<tzgui::GUI>(graphics.get(), L"GUI", keyboard.get());
    // The root is hooked to the window's mouse events, which is how the tests feed it input.
    root->registerMouseHandlers(*window);
    return root;
}

void GuiTest::TearDown() {
    // The application's order: the root before the keyboard manager, the window last.
    gui.reset();
    keyboard.reset();
    releaseFonts();  // the cached font wrappers hold device objects
    graphics.reset();
    window.reset();
}

void GuiTest::drawFrame(float dt) {
    graphics->beginFrame();
    const float black[4] = {0, 0, 0, 1};
    // Clearing to black means that any pixel that is not black was drawn in this frame.
    graphics->clearColor(black);
    graphics->clearDepth(1);
    graphics->set2D();
    // The update both advances the GUI by `dt` and draws it.
    gui->update(dt);
}

gpu::test::Pixel GuiTest::pixel(int x, int y) {
    gpu::test::Pixel p;
    gpu::Texture2D* buffer = nullptr;
    // Each call reads one pixel of buffer 0, so `count` reads the buffer once for every pixel of
    // its rectangle.
    EXPECT_EQ(vrxState().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
    EXPECT_TRUE(gpu::test::readPixel(vrxState().context, buffer, x, y, p));
    gpu::safeRelease(buffer);
    return p;
}

void GuiTest::writePicture(const std::string& path, std::array<uint8_t, 4> rgba, uint32_t width, uint32_t height) {
    const imagetools::Bytes png = imagetools::pngBytes(width, height, imagetools::solid(width, height, rgba));
    folder.write(path, std::string(png.begin(), png.end()));
}

tzgui::Control* GuiTest::addControl(const std::wstring& name, float x, float y, float w, float h) {
    auto* c = gui->add(std::make_unique<tzgui::Control>(name, gui.get()));
    c->setPosition(x, y);
    c->setSize(w, h);
    return c;
}

void beginCapture() {
    // Flushing first keeps earlier buffered output out of the capture.
    os::flushAll();
    ::testing::internal::CaptureStdout();
}

std::string endCapture() {
    // Flushing again makes sure output still buffered is included in the captured text.
    os::flushAll();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace guitest
