// Tells a window when volumes are mounted or unmounted: WM_DEVICECHANGE with DBT_DEVICEARRIVAL
// when a volume appeared and DBT_DEVICEREMOVECOMPLETE when one went (lParam 0), found by looking
// at the mount table (MvListVolumes) each time it changes. The watching thread sleeps until the
// kernel reports a change of the mount table (or a test's table file is written): at rest it
// never wakes.
#pragma once

#include "platform/base/Base.h"

constexpr UINT DBT_DEVICEARRIVAL = 0x8000;
constexpr UINT DBT_DEVICEREMOVECOMPLETE = 0x8004;

// A watch id, 0 on failure.
UINT_PTR MvWatchVolumes(HWND hWnd);
// Ends the watch; no message is posted for it afterwards.
void MvUnwatchVolumes(UINT_PTR id);
