// Screenshots that the demo programs keep for the tests: taken once the screen shows what is
// awaited (never after a fixed time) and written whole, so that a test waiting for the file never
// reads half of it. For programs on the toolkit's display only (they link Qt).
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Afx.h"
#include "platform/base/ReplaceFile.h"
#include "platform/window/Activity.h"

namespace mvtest {

// Whether a shown window of the layer and every shown window inside it have been painted: none
// waits for WM_PAINT. Only the layer's own loops paint, so inside a menu's loop this may not hold.
inline bool PaintedThrough(CWnd* wnd)
{
    if (!wnd->IsWindowVisible())
        return true;
    if (wnd->GetUpdateRect(nullptr))
        return false;
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        if (!PaintedThrough(child))
            return false;
    return true;
}

// The layer has done what it was asked: no message waits in the queue (one may still change or
// invalidate a window) and every top-level window (the main frame, mini frames, dialogs) is painted.
inline bool LayerAtRest()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return false;
    if (GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_SENDMESSAGE) != 0)
        return false;
    for (CWnd* w = main->GetWindow(GW_HWNDFIRST); w; w = w->GetWindow(GW_HWNDNEXT))
        if (!PaintedThrough(w))
            return false;
    return true;
}

// Every shown top-level window of the layer has been drawn by the toolkit at the size it has now: a
// window mapped, or resized, but not yet drawn shows what lay beneath it.
inline bool LayerWindowsDrawn()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !main->GetSafeHwnd())
        return false;
    for (CWnd* w = main->GetWindow(GW_HWNDFIRST); w; w = w->GetWindow(GW_HWNDNEXT))
        if (w->IsWindowVisible() && !MvGetWindowPaints(w->GetSafeHwnd()).atSize)
            return false;
    return true;
}

// A shown toolkit window that which() picks, mapped on the screen (an open menu, a modal dialog).
inline bool ToolkitWindowExposed(const std::function<bool(const QWindow&)>& which)
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->isExposed() && which(*w))
            return true;
    return false;
}

// Every shown toolkit window on the screen has been mapped (exposed), so its pixels are there.
inline bool ToolkitWindowsExposed()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->geometry().intersects(screen->geometry()) && !w->isExposed())
            return false;
    return true;
}

// The whole screen as a PNG through the one replace step: a temporary file beside the target,
// renamed to it once complete.
inline bool SaveScreen(const std::string& path)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !screen->grabWindow(0).save(&buffer, "PNG"))
        return false;
    return MvWriteFileReplacing(path.c_str(), png.constData(), static_cast<std::size_t>(png.size())) != FALSE;
}

// Runs action once when() holds, looked at on the toolkit's timers, which run in the layer's loops
// and inside menus' and toolkit dialogs' own loops alike. Where the program had a main window,
// nothing is looked at once it is gone (what when() looks at may be gone with it).
inline void OnceShown(std::function<bool()> when, std::function<void()> action)
{
    constexpr int kPollMs = 50;
    auto* poll = new QTimer;
    const bool hadMain = AfxGetMainWnd() && AfxGetMainWnd()->GetSafeHwnd();
    QObject::connect(poll, &QTimer::timeout, [poll, hadMain, when = std::move(when), action = std::move(action)] {
        const bool closing = hadMain && (!AfxGetMainWnd() || !AfxGetMainWnd()->GetSafeHwnd());
        if (closing) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        if (!when())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start(kPollMs);
}

// Takes the screenshot once awaited() holds, every toolkit window on the screen is mapped and every
// window of the layer drawn at its size. It is
// taken after the events queued by then, among them the toolkit's presentation of what was last
// painted; done gets whether the file was written.
inline void ShootWhenShown(const std::string& path, std::function<bool()> awaited,
                           std::function<void(bool)> done = {})
{
    OnceShown([awaited = std::move(awaited)] { return awaited() && ToolkitWindowsExposed() && LayerWindowsDrawn(); },
              [path, done = std::move(done)] {
                  QTimer::singleShot(0, [path, done] {
                      const bool written = SaveScreen(path);
                      if (done)
                          done(written);
                  });
              });
}

} // namespace mvtest
