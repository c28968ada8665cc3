/*
 * Ends the process with fatal exception 666 after flushing every output stream. One overload first
 * reports a reason to the user with the lines of all live notes appended. Each note registers the
 * address of its own string in a process-wide list on construction and removes it on destruction,
 * so the appended text always matches the notes alive at the moment of failure.
 */
#include "core/critical_error.h"

#include <utility>
#include <vector>

#include "core/user_report.h"
#include "platform/os/crash_handler.h"
#include "platform/os/print.h"
#include "platform/os/utf8.h"

namespace {
constexpr unsigned fatalExceptionCode = 666;

// The notes alive, oldest first (process-wide, like the fatal end they feed).
std::vector<const std::string*>& liveNotes() {
    // A function-local static is constructed on first use, so notes made during static
    // initialisation in other files still find the list.
    static std::vector<const std::string*> notes;
    return notes;
}
}  // namespace

void raiseCriticalError() {
    os::flushAll();
    os::raiseFatalException(fatalExceptionCode);
}

void raiseCriticalError(const std::string& reason) {
    // The report is made before the end, since raiseCriticalError does not return. With no live
    // notes, the reason goes out alone.
    reportToUser(reason + CriticalErrorNote::lines(), ReportDialog::Show);
    raiseCriticalError();
}

std::string criticalErrorReason(const std::wstring& message) {
    return "Brelvik: CRITICAL ERROR\n" + os::toUtf8(message) + "\n";
}

// The list holds the address of line_, so a note must stay at one address for its whole life.
// Copying is deleted for that reason.
CriticalErrorNote::CriticalErrorNote(std::string line) : line_(std::move(line)) { liveNotes().push_back(&line_); }

// Removes this note's pointer, leaving earlier and later notes in their order.
CriticalErrorNote::~CriticalErrorNote() { std::erase(liveNotes(), &line_); }

std::string CriticalErrorNote::lines() {
    std::string text;
    // An empty list yields an empty string.
    for (const std::string* line : liveNotes()) text += *line + "\n";
    return text;
}
