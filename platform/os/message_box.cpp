/*
 * Shows a one-button SDL message box, or writes the message to standard error when no dialog can
 * be shown. dialogsInteractive decides this from a process-wide switch set by disableDialogs and
 * from the environment. An opt-out variable, the lack of any X11 or Wayland display, or a headless
 * SDL video driver each rule the dialog out. A failed SDL call also falls back to standard error.
 */
#include "platform/os/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/os/utf8.h"

namespace os {
namespace {
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool& dialogsDisabled() {
    static bool disabled = false;
    return disabled;
}
}  // namespace

void disableDialogs() { dialogsDisabled() = true; }

bool dialogsInteractive() {
    if (dialogsDisabled()) return false;
    const char* off = std::getenv("SHOWROOM_NO_DIALOGS");
    if (off && *off && std::string(off) != "0") return false;
    if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY")) return false;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) return false;
    return true;
}

void messageBox(const std::string& title, const std::string& text) {
    if (dialogsInteractive() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0) {
        return;
    }
    // stdout is flushed first so that earlier output appears before the message when both streams
    // share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "MESSAGE BOX [%s]: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

void messageBox(const std::wstring& title, const std::wstring& text) { messageBox(toUtf8(title), toUtf8(text)); }

}  // namespace os
