#pragma once
// Shared between the window's own sources; not for other folders.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/native_window.h"

struct NativeWindow {
    SDL_Window* sdl = nullptr;
    std::uint32_t id = 0;
    wnd::WindowProc proc = nullptr;
    std::uint32_t style = 0;
    bool destroyed = false;   // closed by the default procedure (or being freed)
    bool minimized = false;
    bool fullscreen = false;
    bool sizeSent = false;    // lastWidth / lastHeight hold the size of the last kMsgSize
    int lastWidth = 0, lastHeight = 0;
    int windowedWidth = 0, windowedHeight = 0, windowedX = 0, windowedY = 0;  // before full screen
};

namespace wnd::detail {

// Every window not yet freed by destroyWindow, oldest first.
std::vector<NativeWindow*>& windows();
bool isOurs(WindowHandle window);
// Sends kMsgSize (kind: kSize*) when (width, height) differs from the last one sent, or always
// when force is set.
void sendSize(WindowHandle window, unsigned kind, int width, int height, bool force);
// The target of a message that names no window: the focus window, else the newest live one.
WindowHandle defaultTarget();

// Virtual-key code of an SDL key (0 when it has none). sidedCode: the code the key state holds
// (0xA0..0xA5 for the modifiers, else the same code). extended: the platform's extended-key bit.
int virtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode, int& sidedCode, bool& extended);

}  // namespace wnd::detail
