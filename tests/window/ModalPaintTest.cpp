// Windows behind a toolkit dialog keep their paint: a message box, the file and colour dialogs run
// modally while the thread's messages are still handled, so a window invalidated meanwhile is
// painted before the box is answered. The outer test starts this program again under a virtual
// display, where the box is a real window that the inner test closes itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/Afx.h"
#include "tests/common/DisplayRun.h"
#include "tests/window/WindowTestSupport.h"

namespace modalpainttest {

// Looks at the box this often; gives it up, answered, after kGiveUpTicks looks (30 s).
constexpr int kTickMs = 20;
constexpr int kGiveUpTicks = 1500;

TEST(ModalPaintOnDisplay, AWindowInvalidatedUnderAMessageBoxIsPaintedBeforeTheAnswer)
{
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (ModalPaintUnderX starts it)";
    wintest::CTestWnd wnd;
    int paints = 0;
    wnd.onMessage = [&](UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        paints += message == WM_PAINT;
        return 0;
    };
    ASSERT_TRUE(wnd.CreateTop());
    wintest::DrainMessages();
    int before = -1, ticks = 0;
    bool boxSeen = false, gaveUp = false;
    QTimer look;
    look.setInterval(kTickMs);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        boxSeen = true;
        if (before < 0) {
            // The box is up: the window needs painting now.
            before = paints;
            ::InvalidateRect(wnd.m_hWnd, nullptr, FALSE);
            return;
        }
        gaveUp = ++ticks >= kGiveUpTicks;
        if (paints > before || gaveUp) {
            look.stop();
            box->close();
        }
    });
    look.start();
    ::MessageBox(wnd.m_hWnd, "Keep painting?", "Mirovel", MB_OKCANCEL | MB_ICONQUESTION);
    look.stop();
    ASSERT_TRUE(boxSeen) << "no message box came up";
    EXPECT_FALSE(gaveUp) << "the window was not painted while the box was up (gave up after 30 s)";
    EXPECT_GT(paints, before);
    wnd.DestroyWindow();
}

TEST(ModalPaintUnderX, WindowsBehindAMessageBoxArePainted)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("ModalPaintOnDisplay.*", "[  PASSED  ] 1 test."));
}

} // namespace modalpainttest
