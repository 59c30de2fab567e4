// Temporary: a leak made inside a toolkit timer callback, to see that the leak check reports it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "tests/window/WindowTestSupport.h"

namespace {

char* volatile g_sink = nullptr;

TEST(LeakProbe, ALeakInsideATimerCallback)
{
    wintest::CTestWnd w;
    bool fired = false;
    w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m != WM_TIMER)
            return 0;
        handled = true;
        if (!fired) {
            g_sink = new char[4096];
            g_sink[0] = 1;
            g_sink = nullptr; // dropped: a leak
        }
        fired = true;
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    w.SetTimer(1, 10, nullptr);
    EXPECT_TRUE(wintest::PumpUntil([&] { return fired; }, 60000));
    w.KillTimer(1);
    // And one inside the toolkit's own timer, dispatched by its event loop.
    bool qtFired = false;
    QTimer::singleShot(0, [&] {
        g_sink = new char[4096];
        g_sink[0] = 2;
        g_sink = nullptr; // dropped: a leak
        qtFired = true;
    });
    for (int i = 0; i < 6000 && !qtFired; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(qtFired);
    w.DestroyWindow();
}

} // namespace
