#pragma once
// The user's Documents folder, the stand-in for the shell's personal folder.
#include <string>

namespace os {

// In this order: $XDG_DOCUMENTS_DIR when set and not empty; else the XDG_DOCUMENTS_DIR entry of
// $HOME/.config/user-dirs.dirs (quoted or not, "$HOME" or "${HOME}" at its start expanded; only
// an entry that gives an absolute path counts); else $HOME/Documents when HOME is set and not
// empty; else the absolute path of the working folder (else "."). Never empty, no trailing
// separator (except for the root itself). The folder is not created.
std::wstring documentsFolder();

}  // namespace os
