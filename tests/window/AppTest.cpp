// The application's loop, idle work, modal loops and message boxes.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include <thread>
#include <vector>

#include "platform/window/QtWindow.h"
#include "tests/window/WindowTestSupport.h"

using wintest::CTestWnd;

namespace {

constexpr UINT kWork = WM_USER + 10;

// Counts idle passes and notes how much work was left in the queue at each.
class CIdleApp : public CWinApp {
public:
    CIdleApp() : CWinApp("IdleTest") {}
    int handled = 0;
    std::vector<int> handledAtIdle;
    std::vector<LONG> counts;

    BOOL OnIdle(LONG lCount) override
    {
        counts.push_back(lCount);
        handledAtIdle.push_back(handled);
        if (handledAtIdle.size() == 1 || handled < 5) {
            // First idle pass (or before the second batch): queue more work.
            for (int i = 0; i < 3; ++i)
                ::PostMessage(m_pMainWnd->m_hWnd, kWork, 0, 0);
            return FALSE;
        }
        PostQuitMessage(3);
        return FALSE;
    }
};

} // namespace

TEST(WinApp, IdleRunsOnlyOnceTheQueueIsEmpty)
{
    CIdleApp app;
    CTestWnd w;
    w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& h) -> LRESULT {
        if (m == kWork) {
            ++app.handled;
            h = true;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    wintest::DrainMessages();
    app.m_pMainWnd = &w;
    for (int i = 0; i < 2; ++i)
        w.PostMessage(kWork);
    int rc = app.Run();
    EXPECT_EQ(rc, 0) << "Run returns ExitInstance's result";
    // Idle work never ran while posted work waited: each pass saw all earlier work done.
    ASSERT_GE(app.handledAtIdle.size(), 2u);
    EXPECT_EQ(app.handledAtIdle[0], 2);
    EXPECT_EQ(app.handledAtIdle[1], 5);
    // A pass after real work starts counting again from 0.
    EXPECT_EQ(app.counts[0], 0);
    EXPECT_EQ(app.counts[1], 0);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    app.m_pMainWnd = nullptr;
}

// A menu of the bar works on the toolkit's own input, which leaves nothing in the queue: once it
// closes, idle work still runs again, as after a menu loop.
TEST(WinApp, IdleRunsAgainOnceAMenuOfTheBarCloses)
{
    class CMenuIdleApp : public CWinApp {
    public:
        CMenuIdleApp() : CWinApp("MenuIdleTest") {}
        QMenu* menu = nullptr;
        int passes = 0;
        bool quitByIdle = false;
        BOOL OnIdle(LONG lCount) override
        {
            if (lCount > 0)
                return FALSE;
            if (++passes == 1) {
                menu->popup(QPoint(10, 10));
                menu->hide();
            } else {
                quitByIdle = true;
                PostQuitMessage(0);
            }
            return FALSE;
        }
    } app;
    CTestWnd w;
    w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& h) -> LRESULT {
        if (m == WM_TIMER) { // the bound: no idle pass came
            w.KillTimer(1);
            PostQuitMessage(0);
            h = true;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    CMenu bar, sub;
    ASSERT_TRUE(bar.CreateMenu() && sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 100, "&Undo");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "&Edit");
    ASSERT_TRUE(w.SetMenu(&bar));
    wintest::DrainMessages();
    auto* menuBar = MvWindowClientWidget(w.m_hWnd)->window()->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    ASSERT_FALSE(menuBar->actions().isEmpty());
    app.menu = menuBar->actions().first()->menu();
    ASSERT_NE(app.menu, nullptr);
    app.m_pMainWnd = &w;
    w.SetTimer(1, 5000, nullptr);
    app.Run();
    EXPECT_EQ(app.passes, 2);
    EXPECT_TRUE(app.quitByIdle) << "no idle pass after the menu closed";
    app.m_pMainWnd = nullptr;
    w.SetMenu(nullptr);
}

TEST(ModalLoop, EndsWithEndModalLoopAndGivesItsResult)
{
    CTestWnd w;
    int kicks = 0;
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& h) -> LRESULT {
        if (m == kWork) {
            h = true;
            if (wp == 2)
                w.EndModalLoop(42);
        } else if (m == WM_KICKIDLE) {
            ++kicks;
            h = true;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    w.PostMessage(kWork, 1);
    w.PostMessage(kWork, 2);
    w.PostMessage(kWork, 3);
    EXPECT_EQ(w.RunModalLoop(), 42);
    // The loop stopped right after the message that ended it.
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, w.m_hWnd, kWork, kWork, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 3u);
    // A loop ended from a timer, after idle kicks while nothing was queued.
    kicks = 0;
    w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& h) -> LRESULT {
        if (m == WM_TIMER) {
            w.KillTimer(5);
            w.EndModalLoop(IDCANCEL);
            h = true;
        } else if (m == WM_KICKIDLE) {
            // The timer starts from the loop's first idle pass, so a busy machine cannot queue it
            // before the loop has been idle once.
            if (kicks++ == 0)
                w.SetTimer(5, 20);
            h = true;
        }
        return 0;
    };
    EXPECT_EQ(w.RunModalLoop(), IDCANCEL);
    EXPECT_GE(kicks, 1);
}

TEST(ModalLoop, LeavesAQuitForTheMainLoop)
{
    CTestWnd w;
    ASSERT_TRUE(w.CreateTop());
    PostQuitMessage(4);
    EXPECT_EQ(w.RunModalLoop(), -1);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 4u);
}

TEST(MessageBoxes, TheHookAnswersAndSeesTheQuestion)
{
    std::vector<CString> texts;
    MvSetModalHook([&](MvModalQuestion& q) {
        texts.push_back(q.text);
        EXPECT_EQ(q.kind, MV_MODAL_MESSAGEBOX);
        return (q.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDOK;
    });
    EXPECT_EQ(AfxMessageBox("Save?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("Done"), IDOK);
    EXPECT_EQ(texts, (std::vector<CString>{"Save?", "Done"}));
    MvSetModalHook(nullptr);
    // Without a hook and without a display, the default button answers.
    struct Case {
        UINT type;
        int answer;
    } cases[] = {{MB_OK, IDOK},
                 {MB_YESNO, IDYES},
                 {MB_YESNO | MB_DEFBUTTON2, IDNO},
                 {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                 {MB_RETRYCANCEL, IDRETRY}};
    for (auto& c : cases)
        EXPECT_EQ(AfxMessageBox("question", c.type), c.answer) << std::hex << c.type;
}

namespace {

constexpr UINT kThreadJob = WM_APP + 7;

class CThreadMsgApp : public CWinApp {
public:
    CThreadMsgApp() : CWinApp("ThreadMsg") {}
    std::vector<WPARAM> jobs;

protected:
    void OnJob(WPARAM wp, LPARAM)
    {
        jobs.push_back(wp);
        if (wp == 2)
            PostQuitMessage(0);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CThreadMsgApp, CWinApp)
ON_THREAD_MESSAGE(kThreadJob, &CThreadMsgApp::OnJob)
END_MESSAGE_MAP()

} // namespace

TEST(WinApp, MessagesToTheThreadReachTheApplicationsMap)
{
    CThreadMsgApp app;
    DWORD tid = app.m_nThreadID;
    std::thread worker([tid] {
        PostThreadMessage(tid, kThreadJob, 1, 0);
        PostThreadMessage(tid, kThreadJob, 2, 0);
    });
    worker.join();
    app.Run();
    EXPECT_EQ(app.jobs, (std::vector<WPARAM>{1, 2}));
}
