// Prints "VISIBLE" or "HIDDEN": whether the X server's current cursor image has any pixel that is
// not fully transparent. A program that hides its cursor shows an empty image while the pointer
// is over its window.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cursor_probe: no display\n");
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        std::fprintf(stderr, "cursor_probe: no cursor image\n");
        XCloseDisplay(display);
        return 2;
    }
    bool visible = false;
    for (int i = 0; i < image->width * image->height && !visible; ++i) visible = ((image->pixels[i] >> 24) & 0xFF) != 0;
    std::printf("%s\n", visible ? "VISIBLE" : "HIDDEN");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
