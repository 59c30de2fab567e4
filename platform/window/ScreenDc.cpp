// The screen's device context (GetDC(NULL)): drawing in screen coordinates, shown in the backing
// image of the window it falls on. Here that is the window holding the mouse capture, or else the
// active window: the screen context serves drag feedback drawn over the window being dragged in.
#include "platform/gdi/QtSurface.h"
#include "platform/window/WindowDC.h"
#include "platform/window/WndImpl.h"

namespace mvwin {

HDC MakeScreenDc()
{
    HWND target = g_capture.load();
    if (!target)
        target = ::GetActiveWindow();
    auto rec = FindWnd(target);
    if (!rec)
        return nullptr;
    const POINT o = ClientOriginOnScreen(*rec);
    auto s = std::make_shared<MvSurface>();
    s->image = &rec->image;
    s->lock = &rec->lock;
    s->hwnd = nullptr;
    // Screen point (0, 0) lies at minus the image's place on screen; only the image is touched.
    {
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        const QPoint at = QPoint(o.x, o.y) + rec->imageOrigin;
        s->origin = -at;
        s->clip = QRegion(QRect(at, MvImagePoints(rec->image)));
    }
    s->changed = [rec](const QRect& r) { PresentImagePart(*rec, r); };
    CDC tmp;
    if (!tmp.AttachSurface(s))
        return nullptr;
    return tmp.Detach();
}

} // namespace mvwin
