#pragma once
// A reason the user must see when the viewer ends or gives up: standard output only reaches the
// log file, which a user who started the viewer does not open.
#include <string>

enum class ReportDialog {
    Show,  // also a message box titled "Error", where dialogs are allowed
    None,  // for runs without anyone at the screen (picture mode)
};

// Prints the reason (one or more lines, ending in "\n", UTF-8) to standard output like every
// report, repeats it on standard error and, when asked, shows it in a message box.
void reportToUser(const std::string& reason, ReportDialog dialog);
