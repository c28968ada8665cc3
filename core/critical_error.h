#pragma once
// The one way the system ends itself when it cannot go on: flushes every output stream and raises
// the fatal exception 666. The caller prints its reason first.
#include <string>

[[noreturn]] void raiseCriticalError();

// The same end for a caller whose reason the user must see: the reason (one or more lines, ending
// in "\n") goes out through reportToUser with its message box, so that a user who started the
// viewer learns why its window vanished without opening the log file.
[[noreturn]] void raiseCriticalError(const std::string& reason);

// "Brelvik: CRITICAL ERROR\n" + message + "\n": the reason of most fatal ends, as UTF-8.
std::string criticalErrorReason(const std::wstring& message);

// While a note lives, every fatal end that gives its reason adds the note's line after it: an
// earlier fault (a damaged file read on) that what fails later may stem from. Notes follow in
// the order they were made.
class CriticalErrorNote {
public:
    explicit CriticalErrorNote(std::string line);
    ~CriticalErrorNote();
    CriticalErrorNote(const CriticalErrorNote&) = delete;
    CriticalErrorNote& operator=(const CriticalErrorNote&) = delete;

    // The lines of the notes alive now, each ending in "\n".
    static std::string lines();

private:
    std::string line_;
};
