#include "platform/window/native_window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/os/utf8.h"

struct NativeWindow {
    SDL_Window* sdl = nullptr;
};

namespace wnd {
namespace {
bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
}  // namespace

bool initVideo() {
    static const bool ok = [] {
        if (!hasDisplay() && !std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        // Every target is a framebuffer object; the default framebuffer only receives the final blit.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        return true;
    }();
    return ok;
}

bool isHeadless() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "offscreen") == 0;
}

WindowHandle createWindow(const WindowDesc& desc) {
    if (!initVideo()) return nullptr;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (desc.visible) flags |= SDL_WINDOW_SHOWN; else flags |= SDL_WINDOW_HIDDEN;
    if (!desc.framed) flags |= SDL_WINDOW_BORDERLESS;
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    SDL_Window* sdl = SDL_CreateWindow(os::toUtf8(desc.title).c_str(), desc.x, desc.y, desc.width,
                                       desc.height, flags);
    if (!sdl) return nullptr;
    return new NativeWindow{sdl};
}

void destroyWindow(WindowHandle window) {
    if (!window) return;
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    delete window;
}

SDL_Window* sdlWindow(WindowHandle window) { return window ? window->sdl : nullptr; }

void getClientSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    if (window && window->sdl) SDL_GetWindowSize(window->sdl, &width, &height);
}

}  // namespace wnd
