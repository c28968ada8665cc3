#pragma once
// Rising-edge detector over a polled key state: true in the first frame the input is down.
struct EdgeTrigger {
    bool fired = false;
    bool held = false;

    bool update(bool input) {
        if (!input || held) {
            fired = false;
        } else {
            fired = true;
            held = true;
        }
        if (!input) held = false;
        return fired;
    }
};
