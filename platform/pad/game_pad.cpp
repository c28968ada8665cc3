/*
 * Answers XInput-style pad queries for pad 0 from SDL's first game controller, or from injected
 * test state. One shared PadState holds the mode, the open controller, the last read used to count
 * packets, and the last vibration. getState keeps renewing that vibration because SDL rumble
 * expires. SDL's game controller subsystem is started on the first call that needs it.
 */
#include "platform/pad/game_pad.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace pad {
namespace {

enum class Mode { Sdl, Injected, Disconnected };

struct PadState {
    Mode mode = Mode::Sdl;
    State injected;
    Vibration lastVibration;
    int vibrationCount = 0;
    // sdlTried makes the subsystem start happen at most once; when it fails, sdlUp stays false and
    // the pad reads as not connected from then on.
    bool sdlTried = false;
    bool sdlUp = false;
    SDL_GameController* controller = nullptr;
    State lastRead;
    // Cleared when the controller goes away, so the first read after a reconnect always advances
    // the packet number.
    bool haveLastRead = false;
    std::uint32_t packet = 0;
    // SDL_GetTicks at the last rumble request, for renewing it in getState.
    Uint32 rumbleSentAt = 0;
};

PadState& pad() {
    static PadState state;
    return state;
}

bool startSdl() {
    PadState& p = pad();
    if (!p.sdlTried) {
        p.sdlTried = true;
        p.sdlUp = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return p.sdlUp;
}

// The open controller of pad 0, opened (or re-opened after a removal) on demand.
SDL_GameController* controller() {
    PadState& p = pad();
    if (!startSdl()) return nullptr;
    // Updates SDL's controller state before the attached check and the reads that follow.
    SDL_GameControllerUpdate();
    if (p.controller && !SDL_GameControllerGetAttached(p.controller)) {
        SDL_GameControllerClose(p.controller);
        p.controller = nullptr;
        p.haveLastRead = false;
    }
    if (!p.controller) {
        const int count = SDL_NumJoysticks();
        // The first joystick that SDL recognises as a game controller becomes pad 0; a failed open
        // leaves it null and the scan goes on.
        for (int i = 0; i < count && !p.controller; ++i) {
            if (SDL_IsGameController(i)) p.controller = SDL_GameControllerOpen(i);
        }
    }
    return p.controller;
}

std::int16_t axis(SDL_GameController* c, SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a); }

// SDL's y axes grow downward, XInput's upward.
std::int16_t flip(std::int16_t v) { return static_cast<std::int16_t>(v == -32768 ? 32767 : -v); }

std::uint8_t trigger(std::int16_t v) {
    const int clamped = std::max(0, static_cast<int>(v));
    // Negative values count as 0; 32767 maps to 255 and 16384 to 128, the + 16383 rounding to
    // nearest.
    return static_cast<std::uint8_t>((clamped * 255 + 16383) / 32767);
}

State readSdl(SDL_GameController* c) {
    State s;
    struct Map { SDL_GameControllerButton sdl; std::uint16_t bit; };
    static const Map kMap[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, kDPadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDPadDown},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kDPadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kDPadRight},
        {SDL_CONTROLLER_BUTTON_START, kStart},          {SDL_CONTROLLER_BUTTON_BACK, kBack},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, kLeftThumb},  {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kRightThumb},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kLeftShoulder}, {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kRightShoulder},
        {SDL_CONTROLLER_BUTTON_A, kA}, {SDL_CONTROLLER_BUTTON_B, kB},
        {SDL_CONTROLLER_BUTTON_X, kX}, {SDL_CONTROLLER_BUTTON_Y, kY},
    };
    for (const Map& m : kMap) {
        if (SDL_GameControllerGetButton(c, m.sdl)) s.buttons = static_cast<std::uint16_t>(s.buttons | m.bit);
    }
    s.leftTrigger = trigger(axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    s.rightTrigger = trigger(axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    s.thumbLX = axis(c, SDL_CONTROLLER_AXIS_LEFTX);
    // flip turns -32768 into 32767, as its negation does not fit in 16 bits.
    s.thumbLY = flip(axis(c, SDL_CONTROLLER_AXIS_LEFTY));
    s.thumbRX = axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
    s.thumbRY = flip(axis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return s;
}

bool sameInputs(const State& a, const State& b) {
    return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger && a.rightTrigger == b.rightTrigger &&
           a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY && a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
}

// SDL's rumble runs for a limited time; XInput's until changed. Longest SDL allows, renewed.
constexpr Uint32 kRumbleMs = 0xFFFF;

void rumble(SDL_GameController* c, const Vibration& v) {
    SDL_GameControllerRumble(c, v.leftMotorSpeed, v.rightMotorSpeed, kRumbleMs);
    pad().rumbleSentAt = SDL_GetTicks();
}

}  // namespace

std::uint32_t getState(std::uint32_t userIndex, State& state) {
    PadState& p = pad();
    if (userIndex != 0) return kDeviceNotConnected;
    switch (p.mode) {
        case Mode::Injected: state = p.injected; return kSuccess;
        case Mode::Disconnected: return kDeviceNotConnected;
        case Mode::Sdl: break;
    }
    SDL_GameController* c = controller();
    if (!c) return kDeviceNotConnected;
    State s = readSdl(c);
    // The packet number moves only when an input differs from the previous read, so an unchanged
    // pad keeps its number; the first read gives 1.
    if (!p.haveLastRead || !sameInputs(s, p.lastRead)) ++p.packet;
    s.packetNumber = p.packet;
    p.lastRead = s;
    p.haveLastRead = true;
    // Keep a running vibration running.
    const Vibration& v = p.lastVibration;
    // With a motor running, the rumble is resent once more than 32767 ms, half of kRumbleMs, have
    // passed since the last send, which needs getState to be called in time. Unsigned subtraction
    // keeps this right across a tick wrap.
    if ((v.leftMotorSpeed || v.rightMotorSpeed) && SDL_GetTicks() - p.rumbleSentAt > kRumbleMs / 2) rumble(c, v);
    state = s;
    return kSuccess;
}

std::uint32_t setState(std::uint32_t userIndex, const Vibration& vibration) {
    PadState& p = pad();
    if (userIndex != 0) return kDeviceNotConnected;
    switch (p.mode) {
        case Mode::Injected:
            p.lastVibration = vibration;
            ++p.vibrationCount;
            return kSuccess;
        case Mode::Disconnected: return kDeviceNotConnected;
        case Mode::Sdl: break;
    }
    SDL_GameController* c = controller();
    if (!c) return kDeviceNotConnected;
    // SDL is asked first; the vibration is only recorded and counted when a controller is present.
    rumble(c, vibration);
    p.lastVibration = vibration;
    ++p.vibrationCount;
    return kSuccess;
}

// The mode lasts until clearInjection or injectDisconnected; lastVibration and vibrationCount are
// never reset.
void injectState(const State& state) {
    pad().mode = Mode::Injected;
    pad().injected = state;
}

void injectDisconnected() { pad().mode = Mode::Disconnected; }

void clearInjection() { pad().mode = Mode::Sdl; }

Vibration lastVibration() { return pad().lastVibration; }

int vibrationCount() { return pad().vibrationCount; }

}  // namespace pad
