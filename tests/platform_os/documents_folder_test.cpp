// The Documents folder: XDG first, then user-dirs.dirs, then $HOME/Documents; never empty.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/os/documents_folder.h"
#include "platform/os/utf8.h"
#include "platform/os/working_folder.h"
#include "tests/support/temp_folder.h"

using testing_support::TempFolder;

namespace {
// The expected path's UTF-8 bytes are converted with os::fromUtf8 so they compare with the wide
// string that documentsFolder returns.
std::wstring wide(const std::filesystem::path& p) { return os::fromUtf8(p.string()); }
}  // namespace

TEST(DocumentsFolder, HomeDocumentsByDefault) {
    TempFolder folder;  // HOME = the temporary folder, XDG_DOCUMENTS_DIR unset
    EXPECT_EQ(os::documentsFolder(), wide(folder.path() / "Documents"));
}

TEST(DocumentsFolder, TrailingSeparatorsOfHomeAreDropped) {
    TempFolder folder;
    ::setenv("HOME", (folder.path().string() + "/").c_str(), 1);
    // The result has no trailing separator even though HOME now ends with '/': it is the temporary
    // folder joined with "Documents", not a path with a doubled slash.
    EXPECT_EQ(os::documentsFolder(), wide(folder.path() / "Documents"));
}

TEST(DocumentsFolder, XdgVariableWins) {
    TempFolder folder;
    // A user-dirs.dirs entry is written first, which shows the environment variable takes
    // precedence over it; the variable's trailing '/' is dropped from the result.
    folder.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    ::setenv("XDG_DOCUMENTS_DIR", "/srv/docs/", 1);
    EXPECT_EQ(os::documentsFolder(), L"/srv/docs");
    ::setenv("XDG_DOCUMENTS_DIR", "", 1);  // empty counts as unset
    // With the variable empty, the lookup falls back to the user-dirs.dirs entry, where $HOME
    // expands to the temporary folder.
    EXPECT_EQ(os::documentsFolder(), wide(folder.path() / "Docs"));
    ::unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(DocumentsFolder, UserDirsEntryWithHomeExpanded) {
    TempFolder folder;
    folder.write(".config/user-dirs.dirs",
                 "# written by xdg-user-dirs-update\n"
                 "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                 "XDG_DOCUMENTS_DIR=\"$HOME/Meine Dokumente\"\n"
                 "XDG_MUSIC_DIR=\"$HOME/Music\"\n");
    // Only the XDG_DOCUMENTS_DIR line counts; the comment line and the other XDG entries are
    // passed over, and the space inside the folder name is kept.
    EXPECT_EQ(os::documentsFolder(), wide(folder.path() / "Meine Dokumente"));
}

TEST(DocumentsFolder, UserDirsVariants) {
    TempFolder folder;
    folder.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"${HOME}/Papers/\"\n");
    // ${HOME} expands like $HOME, and the trailing '/' is dropped.
    EXPECT_EQ(os::documentsFolder(), wide(folder.path() / "Papers"));
    folder.write(".config/user-dirs.dirs", "  XDG_DOCUMENTS_DIR = /data/papers\n");
    // Quotes and blanks around '=' are optional, and an absolute path is taken as written.
    EXPECT_EQ(os::documentsFolder(), L"/data/papers");
    folder.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME\"\n");
    // $HOME alone gives the home folder itself.
    EXPECT_EQ(os::documentsFolder(), wide(folder.path()));
    // Relative or commented-out entries do not count.
    folder.write(".config/user-dirs.dirs", "#XDG_DOCUMENTS_DIR=\"/nope\"\nXDG_DOCUMENTS_DIR=\"relative/docs\"\n");
    // The commented line and the relative entry are both rejected, so the default HOME/Documents
    // is used.
    EXPECT_EQ(os::documentsFolder(), wide(folder.path() / "Documents"));
    folder.write(".config/user-dirs.dirs", "XDG_DOCUMENTS_DIRX=\"/nope\"\n");
    // A key that only starts with XDG_DOCUMENTS_DIR is a different key, so the default is used.
    EXPECT_EQ(os::documentsFolder(), wide(folder.path() / "Documents"));
}

TEST(DocumentsFolder, NeverEmptyWithoutHome) {
    TempFolder folder;
    ::unsetenv("HOME");
    // Without HOME the working folder is returned; TempFolder makes its folder the working folder,
    // so the result is not empty.
    EXPECT_EQ(os::documentsFolder(), os::getWorkingFolder());
    EXPECT_FALSE(os::documentsFolder().empty());
    ::setenv("HOME", "", 1);
    // An empty HOME gives the same result as an unset one.
    EXPECT_EQ(os::documentsFolder(), os::getWorkingFolder());
}
