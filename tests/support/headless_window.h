#pragma once
// One hidden window per test process, created on first use (the offscreen driver without a
// display), which the device tests start their device on.
#include "platform/window/native_window.h"

namespace testing_support {

inline WindowHandle headlessWindow(int width, int height, const wchar_t* title) {
    static WindowHandle window = [&] {
        wnd::WindowDesc d;
        d.title = title;
        d.width = width;
        d.height = height;
        d.visible = false;
        return wnd::createWindow(d);
    }();
    return window;
}

}  // namespace testing_support
