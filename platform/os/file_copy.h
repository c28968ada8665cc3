#pragma once
// Copying a file into place only where nothing is yet, so that a copy never replaces what a user
// already has and never shows up half-written.
#include <string>

namespace os {

enum class CopyResult {
    Copied,
    ReplacedEmpty,  // copied over a file that held nothing (no bytes, or only zero bytes)
    AlreadyThere,  // a file, a folder or a link is at the destination: nothing was touched
    Failed,        // nothing is left behind
};

// Copies the file from to the path to, unless something is already at to; a file at to that holds
// nothing (empty, or only zero bytes: what an interrupted copy or a crash during a save leaves)
// counts as missing and is replaced (ReplacedEmpty). The copy is written to a temporary file
// beside to, flushed to the disk, and then linked into place, so no half-written file ever
// appears under the name to. On a file system without hard links (FAT, some shared folders) the
// temporary file is renamed into place with a rename that refuses to replace; where even that is
// missing, to is created exclusively and written directly. A file that another process puts at to
// meanwhile (or an empty one it fills) is AlreadyThere: two starts seeding one folder at once both
// succeed, and one copy stays.
CopyResult copyFileIfMissing(const std::wstring& from, const std::wstring& to);

// Test hook: the ways of putting a copy in place that the file system is taken to refuse.
enum class CopyPlacement {
    Any,
    NoHardLinks,                    // as on FAT
    NoHardLinksNorExclusiveRename,  // as on some network folders
};
void setCopyPlacementForTests(CopyPlacement limit);

}  // namespace os
