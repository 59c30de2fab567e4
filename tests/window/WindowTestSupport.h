// Helpers shared by the window tests.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/Afx.h"
#include "tests/common/MessagePump.h"

namespace wintest {

using mvtest::DrainMessages;

// Dispatches messages until the condition holds or the time is up; TRUE when it held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000)
{
    return mvtest::PumpUntil(done, std::chrono::milliseconds(timeoutMs));
}

inline COLORREF PixelOf(CWnd* wnd, int x, int y)
{
    CClientDC dc(wnd);
    return dc.GetPixel(x, y);
}

// A plain top-level window with a message map the tests fill through callbacks.
class CTestWnd : public CWnd {
public:
    std::function<LRESULT(UINT, WPARAM, LPARAM, bool&)> onMessage;

    BOOL CreateTop(int w = 200, int h = 150, DWORD style = WS_OVERLAPPED | WS_VISIBLE)
    {
        return CreateEx(0, nullptr, "test", style, 0, 0, w, h, nullptr, nullptr);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (onMessage) {
            bool handled = false;
            LRESULT r = onMessage(message, wParam, lParam, handled);
            if (handled)
                return r;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

} // namespace wintest
