/*
 * Turns successive millisecond clock readings into each frame's step in seconds, warns when the
 * high-resolution clock check changes, and keeps a smoothed step from which fps follows.
 */
#include "core/game_time.h"

#include <algorithm>

#include "core/timer.h"
#include "platform/os/print.h"

GameTime::GameTime() : startMs(getTimeMs()) {}

void GameTime::update() {
    if (lastMs == 0) {
        lastMs = getTimeMs();
        return;
    }

    const bool ok = checkHighResTimer();
    if (ok != highRes) os::print("WARNING: Timer was switched to low res timer\n");
    highRes = ok;

    double now = getTimeMs();
    if (minFrameMs != 0) {
        while (minFrameMs > now - lastMs) now = getTimeMs();
    }

    // A clock reading earlier than lastMs gives a step of 0; a 500 ms stall is cut to 0.2 s.
    float step = float(std::max(0.0, now - lastMs) * 0.001);
    if (step > 0.2f) step = 0.2f;
    dt = step;

    smoothDt = float(smoothDt * 0.99 + step * 0.01);
    if (useSmoothed) dt = smoothDt;
    smoothDt = float(smoothDt * 0.9 + dt * 0.1);

    lastMs = now;
    fps = smoothDt != 0 ? 1.0f / smoothDt : 1.0f;
}
