/*
 * Helpers for the graphics tests: a headless window of kSize, settings sized to it that name
 * kVideoFile as their source, single back-buffer pixel reads, float reads from a constant buffer's
 * CPU bytes, and standard-output capture. start changes into the given folder, resets the device's
 * test hooks and builds a GraphicsManager, which TearDown deletes.
 */
#include "tests/render_graphics/graphics_fixture.h"

#include <unistd.h>

#include <cstdio>

#include "platform/os/print.h"
#include "platform/window/native_window.h"
#include "render/device/vrx.h"
#include "tests/support/headless_window.h"

namespace gfxtest {

WindowHandle window() { return testing_support::headlessWindow(kSize, kSize, L"render graphics test"); }

GraphicsSettings settings() {
    GraphicsSettings s;
    s.width = kSize;
    s.height = kSize;
    s.fullscreen = false;
    s.aaSamples = 1;
    s.windowHandle = window();
    s.sourceFile = kVideoFile;
    return s;
}

gpu::test::Pixel backBufferPixel(int x, int y) {
    gpu::test::Pixel p;
    gpu::Texture2D* buffer = nullptr;
    EXPECT_EQ(vrxState().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
    EXPECT_TRUE(gpu::test::readPixel(vrxState().context, buffer, x, y, p));
    gpu::safeRelease(buffer);
    return p;
}

float floatAt(const ConstantBuffer* cb, int offset) {
    float f = 0;
    // Copies four bytes instead of casting, so the offset need not be aligned for a float.
    std::memcpy(&f, cb->bytes + offset, 4);
    return f;
}

void beginCapture() {
    // Flushes first so output written before the capture does not land in it.
    os::flushAll();
    ::testing::internal::CaptureStdout();
}

std::string endCapture() {
    os::flushAll();
    return ::testing::internal::GetCapturedStdout();
}

void GraphicsTest::start(const std::string& folder) {
    // The manager loads shaders and settings relative to the working folder, so the change of
    // folder comes first.
    ASSERT_EQ(chdir(folder.c_str()), 0);
    gpu::test::reset();
    graphics = new GraphicsManager(settings());
}

void GraphicsTest::TearDown() {
    delete graphics;
    graphics = nullptr;
}

}  // namespace gfxtest
