// What a window of the program shows and where a click lands, as the toolkit composes and routes
// them: the window's own picture with its child windows drawn over it, and a press delivered to the
// innermost widget at the point that takes the mouse. For window tests in the test's process.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "platform/Afx.h"
#include "platform/window/QtWindow.h"
#include "tests/common/MessagePump.h"

namespace mvtest {

// The client area as shown once every waiting paint is done, child windows over it.
inline QImage ShownImage(CWnd& wnd)
{
    constexpr int kMaxPaints = 10000;
    MSG msg;
    for (int i = 0; i < kMaxPaints && ::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        ::DispatchMessage(&msg);
    QApplication::processEvents();
    QWidget* client = MvWindowClientWidget(wnd.GetSafeHwnd());
    return client ? client->grab().toImage() : QImage();
}

inline QRgb ToQRgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A left click at a client point of the window, given to the widget the toolkit finds there (a
// child window that lets the mouse through is passed over), then the messages it posted handled.
// False when no widget there takes the mouse.
inline bool ToolkitClick(CWnd& wnd, CPoint point)
{
    QWidget* client = MvWindowClientWidget(wnd.GetSafeHwnd());
    if (!client)
        return false;
    const QPoint global = client->mapToGlobal(QPoint(point.x, point.y));
    QWidget* top = client->window();
    QWidget* target = top->childAt(top->mapFromGlobal(global));
    if (!target)
        return false;
    const QPointF local(target->mapFromGlobal(global));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, local, QPointF(global), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    DrainMessages();
    return true;
}

} // namespace mvtest
