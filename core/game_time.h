#pragma once
// The per-frame time step: read from the frame clock once per frame, capped at 0.2 s, with an
// optional minimum frame time enforced by spinning on the clock, a smoothed step and a
// frames-per-second figure.

class GameTime {
public:
    GameTime();
    virtual ~GameTime() = default;

    // One step per frame; the caller then reads dt. The first call only records the clock.
    void update();

    double lastMs = 0;         // clock reading of the previous update; 0: no update yet
    float dt = 0;              // seconds, handed to the frame phases
    float smoothDt = 0;        // smoothed step in seconds
    float fps = 0;             // 1 / smoothDt, or 1 while smoothDt is 0
    bool useSmoothed = false;  // dt is replaced by the smoothed step
    double minFrameMs = 0;     // frame-time cap; 0: none
    double startMs;            // clock reading at construction; the step does not use it
    bool highRes = true;       // the high-resolution clock was in use at the last update
};
