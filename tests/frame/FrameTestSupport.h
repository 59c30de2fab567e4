// Shared pieces of the main window's tests: the editor's resource module, a frame with dock bars,
// message pumping and real key presses.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/Afx.h"
#include "platform/window/CtrlImpl.h"
#include "tests/common/ResourceScope.h"

namespace frametest {

// Resources come from the staged editor module while the object lives.
class EditorResources : public mvtest::ResourceScope {
public:
    EditorResources() : mvtest::ResourceScope(MIROVEL_STAGE_BIN "/vantrel.dll") {}
};

inline void DrainMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// A frame window with all four dock bars; it deletes itself when destroyed.
inline CFrameWnd* MakeDockFrame(CRect rect = CRect(100, 80, 900, 680))
{
    auto* f = new CFrameWnd;
    if (!f->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, rect)) {
        delete f;
        return nullptr;
    }
    f->EnableDocking(CBRS_ALIGN_ANY);
    return f;
}

// A window that records the zooms it is asked for.
class CZoomTarget : public CWnd {
public:
    std::vector<WPARAM> zooms;
    BOOL CreateTop()
    {
        return CreateEx(0, nullptr, "target", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 5) {
            zooms.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

inline QComboBox* ComboWidget(CWnd* combo)
{
    auto c = mvctl::Find(combo->GetSafeHwnd());
    return c ? qobject_cast<QComboBox*>(c->widget.data()) : nullptr;
}

// A key press and release delivered to the widget as the keyboard would.
inline void PressKey(QWidget* w, int key, const QString& text = QString(), bool autoRepeat = false)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(w, &up);
}

inline int QtKeyOf(QChar c)
{
    if (c.isLetter())
        return Qt::Key_A + (c.toUpper().unicode() - 'A');
    if (c.isDigit())
        return Qt::Key_0 + (c.unicode() - '0');
    switch (c.unicode()) {
    case '.':
        return Qt::Key_Period;
    case '%':
        return Qt::Key_Percent;
    case '-':
        return Qt::Key_Minus;
    case '+':
        return Qt::Key_Plus;
    case ' ':
        return Qt::Key_Space;
    default:
        return Qt::Key_unknown;
    }
}

inline void TypeText(QWidget* w, const QString& text)
{
    for (QChar c : text)
        PressKey(w, QtKeyOf(c), QString(c));
}

} // namespace frametest
