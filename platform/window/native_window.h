#pragma once
// The native window behind a WindowHandle: an SDL window that can carry an OpenGL 4.5 core context.
// With no display, SDL's offscreen video driver gives a real (headless) GL-capable window.
#include <string>

#include "platform/window/window_handle.h"

struct SDL_Window;

namespace wnd {

// Starts SDL's video (and events) once per process; false when no video driver starts.
bool initVideo();
// True when the program runs without a display (offscreen driver).
bool isHeadless();

struct WindowDesc {
    std::wstring title;
    int x = 0, y = 0;
    int width = 640, height = 480;
    bool fullscreen = false;
    bool framed = true;
    bool visible = true;
};

WindowHandle createWindow(const WindowDesc& desc);
void destroyWindow(WindowHandle window);
SDL_Window* sdlWindow(WindowHandle window);
// Client size in pixels.
void getClientSize(WindowHandle window, int& width, int& height);

}  // namespace wnd
