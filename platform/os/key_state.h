#pragma once
// The asynchronous key state (GetAsyncKeyState): one table of Win32 virtual-key codes, fed by the
// window's key and mouse-button events (platform/window) and polled by the viewer every frame.
namespace os {

// Bit 15 (0x8000, the result is negative as a short) while the key is held. Bit 0 is set when the
// key went down through a window event since the previous read of that key, and the read clears
// it, so a tap that begins and ends between two polls is still seen once (as on Win32).
// The mouse buttons (1 left, 2 right, 4 middle, 5 and 6 the extra buttons) also read as held
// while SDL reports them held anywhere on the screen, so a drag that starts outside the window
// counts. Codes outside 0..255 read 0.
short getAsyncKeyState(int virtualKey);

// How the viewer polls a key: any bit counts, so a key held now and a tap since the previous read
// of that key both read as pressed.
inline bool pressed(int virtualKey) { return getAsyncKeyState(virtualKey) != 0; }

// What the window layer calls for every key or button event (down or up). The generic Shift,
// Control and Alt codes (0x10..0x12) follow their left and right codes (0xA0..0xA5): held while
// either side is held. Feeding a generic code directly sets it alone.
void feedKeyEvent(int virtualKey, bool down);

// Test hooks. injectKeyState sets the held state exactly (0x8000 or 0) and clears bit 0;
// resetKeyStates releases every key and clears every bit 0.
void injectKeyState(int virtualKey, bool down);
void resetKeyStates();
// Which codes getAsyncKeyState was asked for since the last clearKeyReads, so a test can see
// every key the viewer polls.
bool keyWasRead(int virtualKey);
void clearKeyReads();

}  // namespace os
