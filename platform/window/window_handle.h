#pragma once
// The window handle the rest of the system passes around; only platform/window looks inside.
struct NativeWindow;
using WindowHandle = NativeWindow*;
