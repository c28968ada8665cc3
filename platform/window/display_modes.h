#pragma once
// The display modes and desktop sizes the device start-up needs: what a Direct3D
// output would list for the primary display, taken from SDL for display 0.
// Tests replace the answers with the inject* hooks; clearInjections() returns to SDL's answers.
#include <vector>

namespace wnd {

struct DisplayMode {
    int width = 0, height = 0;
    unsigned refreshNumerator = 0, refreshDenominator = 1;
};

// Display 0's modes, sorted as a Direct3D output lists them: by width, then height, then refresh
// rate, ascending; duplicates (SDL lists a mode once per pixel format) removed. Empty when video
// does not start and nothing is injected. An injected list is returned exactly as injected.
std::vector<DisplayMode> displayModes();
// Sorts modes as a Direct3D output lists them (width, height, refresh rate ascending; refresh
// rates compared as fractions) and removes exact duplicates. displayModes() applies it to SDL's list.
void sortDisplayModes(std::vector<DisplayMode>& modes);
// The primary display's desktop size (0 x 0 when unknown and nothing is injected).
void desktopSize(int& w, int& h);
// The bounding box of every display (the virtual screen); the desktop size when only one display
// or when a desktop size was injected.
void virtualScreenSize(int& w, int& h);

// Test hooks.
void injectDisplayModes(std::vector<DisplayMode> modes);
void injectDesktopSize(int w, int h);
void clearInjections();

}  // namespace wnd
