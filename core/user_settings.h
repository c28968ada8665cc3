#pragma once
// The viewer's own writes into the user's settings files ("cfg/<name>" under the per-user folder,
// the files the per-user reader reads).
#include <string>

// The per-user path of the settings file name ("video.ini").
std::wstring userSettingsFile(const std::wstring& name);

// Stores key=value in [section] of the per-user settings file name. When that fails (a read-only
// file or folder, no folder, a file that is no text) the file stays as it was and the log gets a
// warning naming it, once per file in a run: a setting written in every frame warns only once.
bool writeUserSetting(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                      const std::wstring& name);
