#pragma once
// The per-user settings start complete: before the first per-user read, every settings file of the
// working folder's "cfg/" that the user's own "cfg/" folder lacks is copied there, as a launcher
// does elsewhere. A file the user already has is never replaced, so every later read and write
// works on one complete per-user file.
void copyPerUserDefaults();
