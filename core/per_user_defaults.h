#pragma once
// The per-user settings start complete: before the first per-user read, every settings file of the
// install folder's "cfg/" that the user's own "cfg/" folder lacks (or holds only as a file with
// nothing in it, what an interrupted copy or a crash during a save leaves) is copied there, as a
// launcher does elsewhere. A file the user already has is never replaced, so every later read and
// write works on one complete per-user file. An empty install folder is the working folder.
#include <string>

void copyPerUserDefaults(const std::wstring& installFolder = {});
