#pragma once
// Sends standard output to the per-user log file unless the program-wide settings suppress it.
class DebugLog {
public:
    DebugLog();
    virtual ~DebugLog();

    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;
};
