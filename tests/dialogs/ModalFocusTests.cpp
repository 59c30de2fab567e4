// The keys come back to the window that had them once a modal window has gone: a message box, a
// file dialog, a colour dialog and a dialog of a template, each over a window whose first control
// takes keys (as a toolbar's zoom box does) while a plain child window (as a page view) has them.
// The outer test starts this program again on a virtual screen with a window manager, where the
// modal windows are real windows that the inner test closes itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

#include "platform/Afx.h"
#include "platform/window/CtrlImpl.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/MessagePump.h"
#include "tests/common/RealDesk.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace modalfocustest {

constexpr UINT kDialogDisk = 397; // a template of the test resources
constexpr UINT kEditId = 100;
constexpr int kTickMs = 20;

class CPlainWnd : public CWnd {};

QWidget* OuterOf(HWND h)
{
    auto rec = mvwin::FindWnd(h);
    return rec ? rec->outer : nullptr;
}

QWidget* ClientOf(HWND h)
{
    auto rec = mvwin::FindWnd(h);
    return rec ? rec->client : nullptr;
}

TEST(ModalFocusOnDisplay, TheWindowThatHadTheKeysGetsThemBackWhenAModalWindowCloses)
{
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (ModalFocusUnderX starts it)";
    mvdlgtest::ResourceModule resources;
    CPlainWnd top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300, nullptr,
                             nullptr));
    CEdit zoomBox;
    ASSERT_TRUE(zoomBox.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(4, 4, 104, 28), &top, kEditId));
    CPlainWnd page;
    ASSERT_TRUE(page.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 40, 400, 260, top.m_hWnd, nullptr));
    top.SetActiveWindow();
    ASSERT_TRUE(mvtest::PumpUntil([&] { return QApplication::activeWindow() == OuterOf(top.m_hWnd); }, 30))
        << "the window never became active";
    page.SetFocus();
    mvtest::DrainMessages();
    ASSERT_EQ(::GetFocus(), page.m_hWnd);

    // Closes the modal window once it is up and has taken the keys (the toolkit's active window),
    // and notes that it came.
    bool shown = false;
    QTimer look;
    look.setInterval(kTickMs);
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* active = QApplication::activeWindow();
        if (!active || active == OuterOf(top.m_hWnd) || !active->isVisible())
            return;
        shown = true;
        if (HWND own = mvwin::InnermostModalWindow())
            ::PostMessage(own, WM_COMMAND, IDCANCEL, 0);
        else
            active->close();
    });
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a message box", [&] { ::MessageBox(top.m_hWnd, "Go on?", "Mirovel", MB_OKCANCEL | MB_ICONQUESTION); }},
        {"a file dialog",
         [&] {
             CFileDialog dlg(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, "All files (*.*)|*.*||", &top);
             dlg.DoModal();
         }},
        {"a colour dialog",
         [&] {
             CColorDialog dlg(RGB(10, 20, 30), 0, &top);
             dlg.DoModal();
         }},
        {"a dialog of a template",
         [&] {
             CDialog dlg(kDialogDisk, &top);
             dlg.DoModal();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown = false;
        look.start();
        c.run();
        look.stop();
        ASSERT_TRUE(shown) << "it never came up";
        // Back in the window: the keys are where they were, for the layer and for the toolkit.
        const bool back = mvtest::PumpUntil(
            [&] {
                QApplication::processEvents();
                return QApplication::activeWindow() == OuterOf(top.m_hWnd) &&
                       QApplication::focusWidget() == ClientOf(page.m_hWnd) && ::GetFocus() == page.m_hWnd;
            },
            10);
        const HWND focus = ::GetFocus();
        EXPECT_TRUE(back) << "the keys went to "
                          << (focus == zoomBox.m_hWnd ? "the first control"
                              : focus == page.m_hWnd  ? "the page"
                              : focus == top.m_hWnd   ? "the window itself"
                              : focus                 ? "another window"
                                                      : "no window")
                          << "; the toolkit's active window is "
                          << (QApplication::activeWindow() == OuterOf(top.m_hWnd) ? "the window" : "another")
                          << ", its focus "
                          << (QApplication::focusWidget() == ClientOf(page.m_hWnd) ? "the page"
                              : QApplication::focusWidget()                       ? "elsewhere"
                                                                                  : "nowhere");
        page.SetFocus();
        mvtest::DrainMessages();
    }
    top.DestroyWindow();
}

// On a screen with a window manager, which gives the window behind back its activation as users see
// it do.
TEST(ModalFocusUnderX, KeysComeBackAfterEveryKindOfModalWindow)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "openbox", "xprop"}));
    mvtest::Desk desk;
    ASSERT_TRUE(desk.Start(mvtest::MakeTempDir("modalfocus"))) << "no virtual display with a window manager";
    EXPECT_TRUE(mvtest::PassesUnderDisplay("ModalFocusOnDisplay.*", "[  PASSED  ] 1 test.", desk.Env()));
}

} // namespace modalfocustest
