#pragma once
// The system cursor: a show counter like Win32's, the cursor-info query the window reads,
// and the cursor position in screen pixels.
namespace os {

// Adds 1 (show) or subtracts 1 (hide) and returns the new count; the cursor shows while the count
// is >= 0. The count starts at 0. When SDL's video is running the real cursor follows.
int showCursor(bool show);
// GetCursorInfo: true when the information could be read; showing = the count is >= 0.
bool getCursorInfo(bool& showing);

// The cursor position in screen pixels. With a display SDL's global mouse state and warp are
// used; without one (the offscreen driver has no global mouse) the position is our own record,
// kept by setCursorPos and by the window layer's mouse events (noteCursorPos).
bool getCursorPos(int& x, int& y);
bool setCursorPos(int x, int y);
void noteCursorPos(int x, int y);

// A cursor image (an SDL cursor); the window procedure applies one on cursor-setting messages.
struct CursorImage;
using CursorHandle = CursorImage*;
// The system's arrow cursor (created once; null without video).
CursorHandle arrowCursor();
void setCursor(CursorHandle cursor);

// Test hooks: make getCursorInfo fail (return false) while set; reset the count to 0, the
// failure off and the recorded position to (0, 0).
void injectCursorInfoFailure(bool fail);
void resetCursorState();

}  // namespace os
