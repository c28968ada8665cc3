#pragma once
// A modal message box with one OK button (MessageBox with MB_OK).
// A real SDL dialog only when the program runs interactively. When SHOWROOM_NO_DIALOGS is set
// (to anything but "0" or empty), or there is no display, it prints "MESSAGE BOX [title]: text"
// and a line break to standard error and returns at once. Also when the dialog cannot be shown.
#include <string>

namespace os {

void messageBox(const std::wstring& title, const std::wstring& text);
void messageBox(const std::string& title, const std::string& text);  // UTF-8

// True when messageBox would show a real dialog.
bool dialogsInteractive();

// For the rest of the process no dialog is shown, whatever the environment: a run with no one at
// the screen (picture mode) must never wait for a click.
void disableDialogs();

}  // namespace os
