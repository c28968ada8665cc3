#include "core/user_report.h"

#include <cstdio>

#include "platform/os/message_box.h"
#include "platform/os/print.h"

void reportToUser(const std::string& reason, ReportDialog dialog) {
    os::print("%s", reason.c_str());
    os::flushAll();
    std::fputs(reason.c_str(), stderr);
    std::fflush(stderr);
    // Without a real dialog the message box would only print the reason to standard error again.
    if (dialog == ReportDialog::Show && os::dialogsInteractive()) {
        std::string text = reason;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        os::messageBox("Error", text);
    }
}
