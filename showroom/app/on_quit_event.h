#pragma once
// The record the application object's quit listeners receive while a quit is pending.

struct OnQuitEvent {
    int code = 0;  // always 0
};
