// What the windows of the program have done, counted by the layer: a program with nothing to do
// sleeps, and these counts tell it apart from one that paints, runs idle passes or takes timer
// ticks over and over.
#pragma once

#include "platform/base/WinTypes.h"

struct MvActivityCounts {
    long paints = 0;     // WM_PAINT handled by a window, and toolkit widgets drawn
    long idlePasses = 0; // idle passes begun by the message loop (pass 0 of each)
    long timers = 0;     // WM_TIMER taken from a queue, and toolkit timer ticks of widgets
};

// The counts since the program started (all threads together).
MvActivityCounts MvGetActivityCounts();

enum class MvActivity { paint, idlePass, timer };
void MvCountActivity(MvActivity what);

// How often the top-level window that holds hWnd has been drawn by the toolkit and brought to the
// screen, and the size (device pixels) of its last picture; 0 before the first. A test waits on it
// before it judges what a window shows: a window mapped but not yet drawn shows what lay beneath.
struct MvWindowPaints {
    long count = 0;
    int width = 0, height = 0;
    bool atSize = false; // drawn at least once, at the size the window has now
};
MvWindowPaints MvGetWindowPaints(HWND hWnd);

// Other programs (tests working the program with real input) read the same on the X window of each
// top-level window: the property _MIROVEL_PAINTS, three CARDINALs (count, width, height), set after
// the picture was sent to the server, so that a reader who sees it also sees that picture.
constexpr const char* kMvPaintsProperty = "_MIROVEL_PAINTS";
