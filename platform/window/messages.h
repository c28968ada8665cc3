#pragma once
// Win32-style window messages, in our own names with the Win32 numbers.
// The pump (native_window.h) turns SDL's events into these records and hands them to the window
// procedure of the window they are for.
#include <cstdint>

#include "platform/window/window_handle.h"

namespace wnd {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message numbers.
enum Msg : unsigned {
    kMsgNull = 0x0000,
    kMsgCreate = 0x0001,
    kMsgDestroy = 0x0002,
    kMsgMove = 0x0003,
    kMsgSize = 0x0005,          // wParam: kSize*; lParam: client width (low 16), height (high 16)
    kMsgSetFocus = 0x0007,
    kMsgKillFocus = 0x0008,
    kMsgClose = 0x0010,
    kMsgQuit = 0x0012,          // wParam: exit code; never reaches a window procedure
    kMsgSetCursor = 0x0020,     // wParam: the window; lParam: hit test (low 16), mouse message (high 16)
    kMsgKeyDown = 0x0100,       // wParam: virtual key; lParam: key data (makeKeyData)
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,          // wParam: UTF-16 code unit; lParam: key data
    kMsgSysKeyDown = 0x0104,    // a key while Alt is held, and F10
    kMsgSysKeyUp = 0x0105,
    kMsgSysChar = 0x0106,
    kMsgSysCommand = 0x0112,    // wParam: command (kSc*; the low 4 bits are the system's)
    kMsgMouseMove = 0x0200,     // wParam: kMk* flags; lParam: client x (low 16), y (high 16), signed
    kMsgLButtonDown = 0x0201,
    kMsgLButtonUp = 0x0202,
    kMsgRButtonDown = 0x0204,
    kMsgRButtonUp = 0x0205,
    kMsgMButtonDown = 0x0207,
    kMsgMButtonUp = 0x0208,
    kMsgMouseWheel = 0x020A,    // wParam: kMk* flags (low 16), signed delta (high 16, 120 a notch);
                                // lParam: SCREEN x (low 16), y (high 16), signed
    kMsgXButtonDown = 0x020B,   // wParam high 16: 1 first extra button, 2 second
    kMsgXButtonUp = 0x020C,
    kMsgMouseHWheel = 0x020E,
    kMsgUser = 0x0400,
};

// kMsgSize wParam.
enum : unsigned { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };

// kMsgSysCommand wParam (mask with 0xFFF0 before comparing).
enum : unsigned {
    kScSize = 0xF000,
    kScMove = 0xF010,
    kScMinimize = 0xF020,
    kScMaximize = 0xF030,
    kScClose = 0xF060,
    kScKeyMenu = 0xF100,
    kScRestore = 0xF120,
    kScScreenSave = 0xF140,
    kScMonitorPower = 0xF170,
};

// Mouse-message wParam flags.
enum : unsigned { kMkLButton = 0x01, kMkRButton = 0x02, kMkShift = 0x04, kMkControl = 0x08, kMkMButton = 0x10,
                  kMkXButton1 = 0x20, kMkXButton2 = 0x40 };

// Hit-test code for kMsgSetCursor.
enum : unsigned { kHtClient = 1 };

// Win32 window-style bits (WindowDesc::style).
enum : std::uint32_t {
    kWsOverlapped = 0x00000000u,
    kWsPopup = 0x80000000u,
    kWsVisible = 0x10000000u,
    kWsClipSiblings = 0x04000000u,
    kWsClipChildren = 0x02000000u,
    kWsCaption = 0x00C00000u,
    kWsSysMenu = 0x00080000u,
    kWsThickFrame = 0x00040000u,
    kWsMinimizeBox = 0x00020000u,
    kWsMaximizeBox = 0x00010000u,
    kWsOverlappedWindow = kWsOverlapped | kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox,
};

// Win32 window-class style bits (WindowClass::style); recorded, they change nothing here.
enum : std::uint32_t { kCsVRedraw = 0x0001, kCsHRedraw = 0x0002, kCsDblClks = 0x0008, kCsOwnDc = 0x0020 };

// Virtual-key codes (the Win32 numbers).
enum VirtualKey : int {
    kVkLButton = 0x01, kVkRButton = 0x02, kVkCancel = 0x03, kVkMButton = 0x04, kVkXButton1 = 0x05, kVkXButton2 = 0x06,
    kVkBack = 0x08, kVkTab = 0x09, kVkClear = 0x0C, kVkReturn = 0x0D,
    kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkPause = 0x13, kVkCapital = 0x14,
    kVkEscape = 0x1B,
    kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
    kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
    kVkSelect = 0x29, kVkPrint = 0x2A, kVkExecute = 0x2B, kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E,
    kVkHelp = 0x2F,
    kVk0 = 0x30,  // '0'..'9' are 0x30..0x39
    kVkA = 0x41,  // 'A'..'Z' are 0x41..0x5A
    kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D, kVkSleep = 0x5F,
    kVkNumpad0 = 0x60,  // 0x60..0x69
    kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSeparator = 0x6C, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F,
    kVkF1 = 0x70,  // F1..F24 are 0x70..0x87
    kVkNumLock = 0x90, kVkScroll = 0x91,
    kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3, kVkLMenu = 0xA4, kVkRMenu = 0xA5,
    kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
    kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE,
    kVkOem102 = 0xE2,
};

// One message as the pump takes it from the queue.
struct Message {
    WindowHandle window = nullptr;
    unsigned msg = kMsgNull;
    WParam wParam = 0;
    LParam lParam = 0;
};

// Packing helpers (the platform's LOWORD / HIWORD / MAKELPARAM / GET_X_LPARAM ...).
inline unsigned loWord(std::uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFu); }
inline unsigned hiWord(std::uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFFu); }
inline int signedLoWord(std::uintptr_t v) { return static_cast<std::int16_t>(v & 0xFFFFu); }
inline int signedHiWord(std::uintptr_t v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFFu); }
inline LParam makeLParam(int lo, int hi) {
    return static_cast<LParam>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(lo) & 0xFFFFu) |
                                                          ((static_cast<std::uint32_t>(hi) & 0xFFFFu) << 16)));
}
inline WParam makeWParam(int lo, int hi) { return static_cast<WParam>(static_cast<std::uint32_t>(makeLParam(lo, hi))); }
// Key-message lParam: repeat count 1, scan code, extended bit, previous-state bit (30) for
// auto-repeat and key up, transition bit (31) for key up.
inline LParam makeKeyData(int scanCode, bool extended, bool wasDown, bool up) {
    std::uint32_t v = 1u | ((static_cast<std::uint32_t>(scanCode) & 0xFFu) << 16);
    if (extended) v |= 1u << 24;
    if (wasDown) v |= 1u << 30;
    if (up) v |= 1u << 31;
    return static_cast<LParam>(v);
}
inline bool keyDataIsRepeat(LParam l) { return (static_cast<std::uint32_t>(l) >> 30) & 1u; }

}  // namespace wnd
