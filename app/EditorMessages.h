// Messages between the editor's windows, shared by the pickers, the view and the picture panes.
#pragma once

#include "platform/Afx.h"

// To the target: wParam the zoom percentage, 0 to fit; lParam 0. Sent synchronously.
constexpr UINT WM_SETZOOM = WM_USER + 5;
