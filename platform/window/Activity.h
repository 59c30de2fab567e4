// What the windows of the program have done, counted by the layer: a program with nothing to do
// sleeps, and these counts tell it apart from one that paints, runs idle passes or takes timer
// ticks over and over.
#pragma once

struct MvActivityCounts {
    long paints = 0;     // WM_PAINT handled by a window, and toolkit widgets drawn
    long idlePasses = 0; // idle passes begun by the message loop (pass 0 of each)
    long timers = 0;     // WM_TIMER taken from a queue, and toolkit timer ticks of widgets
};

// The counts since the program started (all threads together).
MvActivityCounts MvGetActivityCounts();

enum class MvActivity { paint, idlePass, timer };
void MvCountActivity(MvActivity what);
