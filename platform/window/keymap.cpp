// SDL keys to Win32 virtual-key codes.
#include "platform/window/window_internal.h"

namespace wnd::detail {

// Returns the unsided Win32 code. sidedCode receives the left or right code for Shift, Ctrl and
// Alt and the same code for every other key, and extended is set for keys Win32 flags as extended.
// Unmapped keys return 0 with sidedCode 0.
int virtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode sc, int& sidedCode, bool& extended) {
    // Cleared first, so every path that does not set it reports false.
    extended = false;
    int vk = 0;
    // Letters: the layout's letter when it is a Latin one, else the key's US position (so that a
    // non-Latin layout still yields letter codes, as Win32 does).
    if (sym >= SDLK_a && sym <= SDLK_z) {
        // The layout's keysym comes first, so on AZERTY the key that types 'a' gives 'A' whatever
        // its position.
        vk = 'A' + (sym - SDLK_a);
    } else if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
        // The top row gives its digit on every layout (AZERTY's "&" key is still '1').
        vk = sc == SDL_SCANCODE_0 ? '0' : '1' + (sc - SDL_SCANCODE_1);
    } else if (sym >= SDLK_0 && sym <= SDLK_9 && !(sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0)) {
        // Digits from keys outside the top row count by keysym, but keypad scancodes are excluded
        // so that they reach the numpad codes in the switch.
        vk = '0' + (sym - SDLK_0);
    } else if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z && !(sym > 0 && sym < 0x80)) {
        // The physical letter position is used only when the keysym is not ASCII, so a Cyrillic
        // key in the A position gives 'A'. Keys whose keysym is ASCII punctuation fall through to
        // the scancode switch.
        vk = 'A' + (sc - SDL_SCANCODE_A);
    }
    // Letters and digits have no sided variant, so the sided code equals the result.
    if (vk) {
        sidedCode = vk;
        return vk;
    }

    // Everything else goes by physical scancode, so the keyboard layout does not change these
    // codes.
    switch (sc) {
        case SDL_SCANCODE_RETURN: vk = kVkReturn; break;
        case SDL_SCANCODE_ESCAPE: vk = kVkEscape; break;
        case SDL_SCANCODE_BACKSPACE: vk = kVkBack; break;
        case SDL_SCANCODE_TAB: vk = kVkTab; break;
        case SDL_SCANCODE_SPACE: vk = kVkSpace; break;
        case SDL_SCANCODE_CAPSLOCK: vk = kVkCapital; break;
        case SDL_SCANCODE_PAUSE: vk = kVkPause; break;
        // The extended flag marks keys Win32 treats as extended: the navigation cluster, right
        // Ctrl and Alt, the Windows and menu keys, keypad Enter and Divide, Print Screen and Num
        // Lock.
        case SDL_SCANCODE_PRINTSCREEN: vk = kVkSnapshot; extended = true; break;
        case SDL_SCANCODE_SCROLLLOCK: vk = kVkScroll; break;
        case SDL_SCANCODE_NUMLOCKCLEAR: vk = kVkNumLock; extended = true; break;
        case SDL_SCANCODE_INSERT: vk = kVkInsert; extended = true; break;
        case SDL_SCANCODE_DELETE: vk = kVkDelete; extended = true; break;
        case SDL_SCANCODE_HOME: vk = kVkHome; extended = true; break;
        case SDL_SCANCODE_END: vk = kVkEnd; extended = true; break;
        case SDL_SCANCODE_PAGEUP: vk = kVkPrior; extended = true; break;
        case SDL_SCANCODE_PAGEDOWN: vk = kVkNext; extended = true; break;
        case SDL_SCANCODE_LEFT: vk = kVkLeft; extended = true; break;
        case SDL_SCANCODE_UP: vk = kVkUp; extended = true; break;
        case SDL_SCANCODE_RIGHT: vk = kVkRight; extended = true; break;
        case SDL_SCANCODE_DOWN: vk = kVkDown; extended = true; break;
        // The keypad always gives its own codes (as with NumLock on), whatever the lock state.
        case SDL_SCANCODE_KP_0: vk = kVkNumpad0; break;
        // Numpad codes are consecutive from kVkNumpad0, 0x60 to 0x69.
        case SDL_SCANCODE_KP_1: vk = kVkNumpad0 + 1; break;
        case SDL_SCANCODE_KP_2: vk = kVkNumpad0 + 2; break;
        case SDL_SCANCODE_KP_3: vk = kVkNumpad0 + 3; break;
        case SDL_SCANCODE_KP_4: vk = kVkNumpad0 + 4; break;
        case SDL_SCANCODE_KP_5: vk = kVkNumpad0 + 5; break;
        case SDL_SCANCODE_KP_6: vk = kVkNumpad0 + 6; break;
        case SDL_SCANCODE_KP_7: vk = kVkNumpad0 + 7; break;
        case SDL_SCANCODE_KP_8: vk = kVkNumpad0 + 8; break;
        case SDL_SCANCODE_KP_9: vk = kVkNumpad0 + 9; break;
        case SDL_SCANCODE_KP_PLUS: vk = kVkAdd; break;
        case SDL_SCANCODE_KP_MINUS: vk = kVkSubtract; break;
        case SDL_SCANCODE_KP_MULTIPLY: vk = kVkMultiply; break;
        case SDL_SCANCODE_KP_DIVIDE: vk = kVkDivide; extended = true; break;
        case SDL_SCANCODE_KP_PERIOD: vk = kVkDecimal; break;
        case SDL_SCANCODE_KP_COMMA: vk = kVkSeparator; break;
        // Keypad Enter shares kVkReturn with the main Enter key; only the extended flag tells them
        // apart.
        case SDL_SCANCODE_KP_ENTER: vk = kVkReturn; extended = true; break;
        // Modifiers return at once, with the generic code as the result and the side in sidedCode.
        // Right Ctrl, for example, returns kVkControl with sidedCode kVkRControl and extended set.
        case SDL_SCANCODE_LSHIFT: sidedCode = kVkLShift; return kVkShift;
        case SDL_SCANCODE_RSHIFT: sidedCode = kVkRShift; return kVkShift;
        case SDL_SCANCODE_LCTRL: sidedCode = kVkLControl; return kVkControl;
        case SDL_SCANCODE_RCTRL: sidedCode = kVkRControl; extended = true; return kVkControl;
        case SDL_SCANCODE_LALT: sidedCode = kVkLMenu; return kVkMenu;
        case SDL_SCANCODE_RALT: sidedCode = kVkRMenu; extended = true; return kVkMenu;
        case SDL_SCANCODE_LGUI: vk = kVkLWin; extended = true; break;
        case SDL_SCANCODE_RGUI: vk = kVkRWin; extended = true; break;
        case SDL_SCANCODE_APPLICATION: vk = kVkApps; extended = true; break;
        case SDL_SCANCODE_SLEEP: vk = kVkSleep; break;
        case SDL_SCANCODE_HELP: vk = kVkHelp; break;
        case SDL_SCANCODE_SEMICOLON: vk = kVkOem1; break;
        case SDL_SCANCODE_EQUALS: vk = kVkOemPlus; break;
        case SDL_SCANCODE_COMMA: vk = kVkOemComma; break;
        case SDL_SCANCODE_MINUS: vk = kVkOemMinus; break;
        case SDL_SCANCODE_PERIOD: vk = kVkOemPeriod; break;
        case SDL_SCANCODE_SLASH: vk = kVkOem2; break;
        case SDL_SCANCODE_GRAVE: vk = kVkOem3; break;
        case SDL_SCANCODE_LEFTBRACKET: vk = kVkOem4; break;
        case SDL_SCANCODE_BACKSLASH: vk = kVkOem5; break;
        case SDL_SCANCODE_RIGHTBRACKET: vk = kVkOem6; break;
        case SDL_SCANCODE_APOSTROPHE: vk = kVkOem7; break;
        case SDL_SCANCODE_NONUSBACKSLASH: vk = kVkOem102; break;
        default:
            // SDL keeps F13 to F24 apart from F1 to F12, so they are offset by 12: F13 becomes
            // 0x70 + 12 = 0x7C.
            if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) vk = kVkF1 + (sc - SDL_SCANCODE_F1);
            else if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) vk = kVkF1 + 12 + (sc - SDL_SCANCODE_F13);
            break;
    }
    // Reached for keys without a side; it is 0 for unmapped scancodes.
    sidedCode = vk;
    return vk;
}

}  // namespace wnd::detail
