#pragma once
// The catches since the last level start: the score that the event hub sends
// with level completion and failure. The level completed screen does the
// counting (ui/level_completed.h: reset on level start, +1 per catch) and
// names it LevelCompleted::ghostsCaught; the number lives here, below both,
// so that the hub reads it without knowing the screen.
namespace gs {

struct CatchCounter {
    // Static: it outlives scene reloads, so between a load and the next start
    // it still holds the previous count.
    static inline int ghostsCaught = 0;
};

}  // namespace gs
