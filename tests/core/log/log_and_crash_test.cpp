/*
 * Exercises the debug log, the fatal exit, the crash guard and the working-folder redirect. While
 * a DebugLog is alive, os::print output also goes to Documents/Velquor/logs/log.txt, unless [LOG]
 * SUPPRESS=1 is set in system/cfg/velquor.ini. StdoutGuard restores standard output when its scope
 * ends. Death tests run the fatal paths in a child process, match its exit status and standard
 * error, and then the parent reads whatever the child left in the log. raiseCriticalError ends
 * with status 154 and adds a crash report only when a CrashGuard has found its symbol file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "core/crash_guard.h"
#include "core/critical_error.h"
#include "core/debug_log.h"
#include "core/ini_reader.h"
#include "core/redirect.h"
#include "platform/os/print.h"
#include "tests/support/temp_folder.h"

using testing_support::StdoutGuard;
using testing_support::TempFolder;

namespace {
// Relative to the TempFolder, which the tests use as the working folder.
const char* logFile = "Documents/Velquor/logs/log.txt";

// Death-test children print to standard output; send it to standard error so the matcher sees it.
void stdoutToStderr() { ::dup2(STDERR_FILENO, STDOUT_FILENO); }
}  // namespace

// One process per case: the product settings file is cached for the rest of a run.
struct LogCase {
    // Also the suffix of each instantiated test's name, through the name generator below.
    const char* name;
    const char* settings;  // content of system/cfg/velquor.ini, null for no file
    // Whether the printed line is expected in the log file, and the out folder beside it.
    bool logged;
};

class DebugLogCases : public testing::TestWithParam<LogCase> {};

TEST_P(DebugLogCases, SendsOutputToTheLogFileUnlessSuppressed) {
    const LogCase& c = GetParam();
    TempFolder folder;
    // A null settings pointer writes no file, which covers the case with no product settings at
    // all.
    if (c.settings) folder.write("system/cfg/velquor.ini", c.settings);
    {
        StdoutGuard keepStdout;
        DebugLog log;
        // %S takes a wide string; the expected log bytes show it stored as UTF-8, so é becomes C3
        // A9.
        os::print("line %d %S\n", 1, L"wide \u00e9");
    }
    if (c.logged) {
        EXPECT_EQ(folder.read(logFile), "line 1 wide \xc3\xa9\n");
        EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "Documents/Velquor/out"));
    } else {
        EXPECT_FALSE(std::filesystem::exists(folder.path() / logFile));
    }
}

// Only SUPPRESS=1 turns the log off: no file, no [LOG] section, SUPPRESS=0 and a section without
// the key all log.
INSTANTIATE_TEST_SUITE_P(Settings, DebugLogCases,
                         testing::Values(LogCase{"NoFile", nullptr, true},
                                         LogCase{"NoLogSection", "[VELQUOR]\nWARNINGS_AS_ERRORS=0\n", true},
                                         LogCase{"SuppressZero", "[LOG]\nSUPPRESS=0\n", true},
                                         LogCase{"SuppressMissing", "[LOG]\n", true},
                                         LogCase{"Suppressed", "[LOG]\nSUPPRESS=1\n", false}),
                         [](const testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

TEST(DebugLog, EveryRunStartsTheLogEmpty) {
    TempFolder folder;
    // Opening truncates the file, so the old run's line must not survive.
    folder.write(logFile, "old run\n");
    {
        StdoutGuard keepStdout;
        DebugLog log;
        os::print("new run\n");
    }
    EXPECT_EQ(folder.read(logFile), "new run\n");
}

// A process that dies without flushing (a crash, a kill) still leaves every finished line.
TEST(DebugLog, EveryLineIsInTheLogBeforeAnUnflushedEnd) {
    TempFolder folder;
    // std::_Exit skips stdio flushing and destructors, so both lines reach the file only if each
    // print is written through as it is made.
    EXPECT_EXIT(
        {
            DebugLog log;
            os::print("first line\n");
            os::print("last line\n");
            std::_Exit(3);
        },
        testing::ExitedWithCode(3), "");
    EXPECT_EQ(folder.read(logFile), "first line\nlast line\n");
}

TEST(DebugLog, KeepsStandardOutputWhenTheLogCannotBeOpened) {
    TempFolder folder;
    // The log's folder cannot be created: "Velquor" is a file.
    folder.write("Documents/Velquor", "not a folder");
    const std::string captured = folder.path() / "captured.txt";
    {
        StdoutGuard keepStdout;
        // freopen points stdout at a file so the warning and later output can be read back;
        // StdoutGuard puts the real stream back at the closing brace.
        ASSERT_NE(std::freopen(captured.c_str(), "w", stdout), nullptr);
        DebugLog log;
        os::print("still visible\n");
    }
    const std::string out = folder.read("captured.txt");
    // When the log cannot open, DebugLog warns and leaves output on standard output.
    EXPECT_NE(out.find("WARNING: cannot open the log file"), std::string::npos) << out;
    EXPECT_NE(out.find("still visible\n"), std::string::npos) << out;
}

TEST(FatalExit, EndsTheProcessWithStatus154AndNoReportWithoutTheFilter) {
    // No CrashGuard is made in this child, so the anchored pattern allows nothing on standard
    // error but the one printed line.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            os::print("reason line\n");
            raiseCriticalError();
        },
        testing::ExitedWithCode(154), "^reason line\n$");
}

// The user who started the viewer sees why it ended: the reason is in the log and on standard
// error (the message box is off in tests).
TEST(FatalExit, TheReasonGoesToTheLogAndToStandardError) {
    TempFolder folder;
    ::setenv("SHOWROOM_NO_DIALOGS", "1", 1);
    EXPECT_EXIT(
        {
            DebugLog log;
            os::print("earlier line\n");
            raiseCriticalError(criticalErrorReason(L"COULD NOT FIND WHEEL OBJECT WHEEL_RF"));
        },
        testing::ExitedWithCode(154), "^Brelvik: CRITICAL ERROR\nCOULD NOT FIND WHEEL OBJECT WHEEL_RF\n$");
    // The child wrote the earlier line and then the reason, so the parent finds both in order.
    EXPECT_EQ(folder.read(logFile), "earlier line\nBrelvik: CRITICAL ERROR\nCOULD NOT FIND WHEEL OBJECT WHEEL_RF\n");
}

TEST(FatalExit, PrintsTheCrashReportWhenTheSymbolFileIsPresent) {
    TempFolder folder;
    // An empty file is enough: only its presence decides whether the guard installs its filter.
    folder.write("vqShowroom.pdb", "");
    // The pattern is not anchored; it needs the install message, the printed reason and a CRASH
    // in: report whose trace names the test body.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            CrashGuard guard(L"vqShowroom.pdb");
            os::print("Brelvik: CRITICAL ERROR\n%S\n", L"the reason");
            raiseCriticalError();
        },
        testing::ExitedWithCode(154),
        "Installing CrashGuard Fault Handler\nBrelvik: CRITICAL ERROR\nthe reason\n\nCRASH in:\n.*TestBody");
}

TEST(FatalExit, NoFilterWithoutTheSymbolFile) {
    TempFolder folder;
    CrashGuard guard(L"vqShowroom.pdb");
    // Without the symbol file both the guard's own flag and the platform's query report no filter.
    EXPECT_FALSE(CrashGuard::filterInstalled);
    EXPECT_FALSE(os::unhandledCrashFilterInstalled());
}

TEST(FatalExit, OutputBeforeTheExitIsCompleteInTheLogFile) {
    TempFolder folder;
    EXPECT_EXIT(
        {
            DebugLog log;
            for (int i = 0; i < 1000; ++i) os::print("line %d\n", i);
            raiseCriticalError();
        },
        testing::ExitedWithCode(154), "");
    const std::string log = folder.read(logFile);
    EXPECT_NE(log.find("line 999\n"), std::string::npos);
}

TEST(CrashGuard, ReportsAFaultAndDiesOfTheSignal) {
    TempFolder folder;
    folder.write("vqShowroom.pdb", "");
    // KilledBySignal: after printing its report the guard lets the process die of the same
    // SIGSEGV.
    EXPECT_EXIT(
        {
            stdoutToStderr();
            CrashGuard guard(L"vqShowroom.pdb");
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "\nCRASH in:\n");
}

TEST(Redirect, MovesTheWorkingFolderAndKeepsTheCachedProductSettings) {
    TempFolder folder;
    folder.write("system/cfg/velquor.ini", "[VELQUOR]\nWARNINGS_AS_ERRORS=0\n");
    folder.write("elsewhere/system/cfg/velquor.ini", "[VELQUOR]\nWARNINGS_AS_ERRORS=1\n");
    folder.write("redirect.ini", "[REDIRECT]\nPATH=elsewhere\n");
    // Reading the product settings before the redirect caches them; afterwards the same relative
    // path would find WARNINGS_AS_ERRORS=1 in elsewhere, yet 0 comes back from the cache.
    INIReader before(L"system/cfg/velquor.ini");
    applyRedirect();
    EXPECT_EQ(std::filesystem::current_path(), folder.path() / "elsewhere");
    INIReader after(L"system/cfg/velquor.ini");
    EXPECT_EQ(after.getInt(L"VELQUOR", L"WARNINGS_AS_ERRORS"), 0);
}

TEST(Redirect, LeavesTheFolderWithoutAUsablePath) {
    // A section without PATH and a PATH to a folder that does not exist both leave the working
    // folder where it was.
    for (const char* content : {"[REDIRECT]\n", "[REDIRECT]\nPATH=missing\n"}) {
        TempFolder folder;
        folder.write("redirect.ini", content);
        applyRedirect();
        EXPECT_EQ(std::filesystem::current_path(), folder.path()) << content;
    }
    // No redirect.ini at all also changes nothing.
    TempFolder noFile;
    applyRedirect();
    EXPECT_EQ(std::filesystem::current_path(), noFile.path());
}
