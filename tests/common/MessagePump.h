// Waiting on what windows show: the thread's messages are handled until a condition holds.
#pragma once

#include <chrono>
#include <functional>

#include "platform/Afx.h"

namespace mvtest {

// Dispatches every message waiting for the calling thread (paint included), without waiting.
inline void DrainMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Handles messages until done() or the bound; false when the bound was reached without it. Each
// message handled is shown to handled(), where a test waits for one message in particular.
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound,
                      const std::function<void(const MSG&)>& handled = {})
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (handled)
                handled(msg);
        } else {
            Sleep(1);
        }
    }
    return true;
}

inline bool PumpUntil(const std::function<bool()>& done, int seconds = 120)
{
    return PumpUntil(done, std::chrono::seconds(seconds));
}

// The dialog of a class that is up now, found from the active window or the focus.
template <class Dlg>
Dlg* ShownDialog()
{
    for (CWnd* w : {CWnd::GetActiveWindow(), CWnd::GetFocus()})
        for (; w; w = w->GetParent())
            if (auto* d = dynamic_cast<Dlg*>(w))
                return d;
    return nullptr;
}

} // namespace mvtest
