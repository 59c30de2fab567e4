/*
 * Forwards to the window layer, giving no widget once a window is destroyed.
 */
#include "platform/window/QtWindow.h"

#include "platform/window/WndImpl.h"

QWidget* MvWindowClientWidget(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    return rec && !rec->destroyed ? rec->client : nullptr;
}

void MvEnsureToolkit()
{
    mvwin::EnsureToolkit();
}
