// Keys as the toolkit reports real ones, for window tests that run the editor in the test's process.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>
#include <vector>

#include "platform/Afx.h"
#include "platform/window/WndImpl.h"

namespace mvtest {

// A key pressed and released on the window (Ctrl held around it when asked), then the application's
// message loop run until no key message is left: the keys were posted before anything they cause,
// and each turn of the loop handles one message. False when the window has no toolkit widget or
// keys were left unhandled.
inline bool PressKey(CWnd& wnd, int qtKey, bool ctrl, CWinApp& app)
{
    const auto rec = mvwin::FindWnd(wnd.m_hWnd);
    if (!rec || !rec->client)
        return false;
    const Qt::KeyboardModifiers held = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    std::vector<std::pair<QEvent::Type, int>> events = {{QEvent::KeyPress, qtKey}, {QEvent::KeyRelease, qtKey}};
    if (ctrl) {
        events.insert(events.begin(), {QEvent::KeyPress, Qt::Key_Control});
        events.push_back({QEvent::KeyRelease, Qt::Key_Control});
    }
    for (const auto& [type, key] : events) {
        QKeyEvent event(type, key, key == Qt::Key_Control && type == QEvent::KeyRelease ? Qt::NoModifier : held);
        QApplication::sendEvent(rec->client, &event);
    }
    constexpr int kMaxMessages = 10000;
    MSG msg;
    for (int i = 0; i < kMaxMessages && ::PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE); ++i)
        app.PumpMessage();
    return !::PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
}

} // namespace mvtest
