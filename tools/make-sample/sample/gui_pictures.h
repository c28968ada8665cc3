#pragma once
// The GUI's skin and pictures: spinner parts, arrows, the system message's separator, the taskbar
// scroll buttons, the default form icon, the control bar's buttons (each with an "_ON" and an
// "_OFF" state) and the program's logo. Flat shapes drawn by the vector canvas.
#include <vector>

#include "tools/make-sample/sample/output_file.h"

namespace sample::gui {

std::vector<OutputFile> guiFiles();  // paths below the working folder

}  // namespace sample::gui
