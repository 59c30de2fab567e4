// A window's own frame around its client area: an in-place object's hatched border is one.
#include <QWidget>

#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

void MvSetFrameBorder(HWND hWnd, int nWidth, BOOL bHatched)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec || rec->destroyed)
        return;
    nWidth = nWidth > 0 ? nWidth : 0;
    if (rec->ncBorder == nWidth && rec->ncHatched == (bHatched && nWidth > 0))
        return;
    rec->ncBorder = nWidth;
    rec->ncHatched = bHatched && nWidth > 0;
    mvwin::LayoutWindow(*rec);
    if (rec->outer)
        rec->outer->update();
}

int MvGetFrameBorder(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    return rec && !rec->destroyed ? rec->ncBorder : 0;
}
