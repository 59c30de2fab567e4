// Internal to platform/ and textctl/: the toolkit widget behind a window's client area, for code
// that puts a toolkit editor inside a window of its own.
#pragma once

#include "platform/base/WinTypes.h"

class QWidget;

// The client area's widget of a live window, or null. A child widget made in it fills or covers
// part of the client area and is deleted with the window.
QWidget* MvWindowClientWidget(HWND hWnd);
// Makes the toolkit's application object when there is none yet (text layout needs it).
void MvEnsureToolkit();
