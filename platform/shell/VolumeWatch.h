// Tells a window when volumes are mounted or unmounted: WM_DEVICECHANGE with DBT_DEVICEARRIVAL
// when a volume appeared and DBT_DEVICEREMOVECOMPLETE when one went (lParam 0), found by looking
// at the mount table (MvListVolumes) every interval.
#pragma once

#include "platform/base/Base.h"

constexpr UINT DBT_DEVICEARRIVAL = 0x8000;
constexpr UINT DBT_DEVICEREMOVECOMPLETE = 0x8004;

// A watch id, 0 on failure.
UINT_PTR MvWatchVolumes(HWND hWnd, UINT intervalMs = 1000);
// Ends the watch; no message is posted for it afterwards.
void MvUnwatchVolumes(UINT_PTR id);
