// The progress window from the resource libraries of both deliverables: start, steps, the cancel
// request reported by the pump, and the end.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QProgressBar>

#include <filesystem>
#include <string>

#include "platform/Afx.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/ResourceScope.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace progresstest {

using namespace mvdlgtest;

// One of the staged resource libraries.
class StagedModule : public mvtest::ResourceScope {
public:
    // The full path is MIROVEL_STAGE_BIN, a slash and the name; the temporary CString that holds
    // it lives until the base constructor returns.
    explicit StagedModule(const char* name)
        : mvtest::ResourceScope((CString(MIROVEL_STAGE_BIN "/") + name).GetString())
    {
    }
};

// Remembers the caption the window had when it was destroyed.
class CWatchedProgressDlg : public CProgressDlg {
public:
    // Filled in by WindowProc and read by the tests after Finish, when the window itself can no
    // longer be asked.
    CString captionAtDestroy;
    // Stays -1, a value outside the bar's 0 to 100 range, unless WM_DESTROY has been seen.
    int percentAtDestroy = -1;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Both reads come before the base class handles the message: at WM_DESTROY the window and
        // its child bar still exist, and later there would be nothing to query.
        if (message == WM_DESTROY) {
            GetWindowText(captionAtDestroy);
            percentAtDestroy = static_cast<int>(m_bar.SendMessage(PBM_GETPOS));
        }
        return CProgressDlg::WindowProc(message, wParam, lParam);
    }
};

// Pixels of text colour in what a window has drawn.
int DarkPixels(CWnd* wnd)
{
    // Reads back the pixels of the client area one by one through a client DC, so it judges what
    // is really drawn and not what text the window holds.
    CRect rc;
    wnd->GetClientRect(&rc);
    CClientDC dc(wnd);
    int dark = 0;
    for (int y = 0; y < rc.Height(); ++y)
        for (int x = 0; x < rc.Width(); ++x) {
            COLORREF c = dc.GetPixel(x, y);
            // The comparison binds more loosely than the sums, so each pixel adds 1 or 0. Black
            // sums to 0 and counts; a mid grey of 128 in each channel sums to 384 and does not.
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
        }
    return dark;
}

// The parameter is the file name of a library, so each test of this suite runs once per library
// against the same expectations.
class ProgressDlgTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ProgressDlgTest, StartsAtZeroWithOnePercentShownAndFinishesComplete)
{
    // Declared before the dialog so that it is destroyed after it, which keeps the resources
    // available for as long as the dialog lives.
    StagedModule res(GetParam());
    ASSERT_TRUE(res.Loaded());
    CWatchedProgressDlg dlg;
    ASSERT_TRUE(dlg.Start("Exporting the page"));
    ASSERT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_TRUE(dlg.IsWindowVisible());
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_STREQ(caption, "Exporting the page");
    EXPECT_EQ(dlg.m_bar.SendMessage(PBM_GETPOS), 0);
    // The label and the bar differ on purpose at the start: the bar stands at 0 while the label
    // already reads 1, padded with spaces to three characters.
    EXPECT_STREQ(Text(&dlg, CProgressDlg::IDC_PERCENT), "  1%");
    // The cast gives null if the widget behind the bar is of another type, hence the assertion
    // before the pointer is used.
    auto* bar = qobject_cast<QProgressBar*>(WidgetOf(&dlg.m_bar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 100);

    struct Step {
        int percent;
        const char* label;
    };
    // One, two and three digits, to cover the padding of the label. Each position is checked both
    // through PBM_GETPOS and on the Qt widget, so the two cannot drift apart.
    for (const Step& s : {Step{7, "  7%"}, Step{42, " 42%"}, Step{100, "100%"}}) {
        dlg.SetPos(s.percent);
        EXPECT_EQ(dlg.m_bar.SendMessage(PBM_GETPOS), s.percent);
        EXPECT_STREQ(Text(&dlg, CProgressDlg::IDC_PERCENT), s.label);
        EXPECT_EQ(bar->value(), s.percent);
        EXPECT_EQ(dlg.PumpMessages(), 0);
    }
    // The label is drawn at each step, though the pump leaves its paint messages alone.
    EXPECT_GT(DarkPixels(&dlg.m_percent), 10);
    // Finish destroys the window, so the closing caption can only be seen through what
    // CWatchedProgressDlg recorded on the way.
    dlg.Finish();
    EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
    EXPECT_STREQ(dlg.captionAtDestroy, "Complete...");
    // The last step had already put the bar at 100; this checks that it still stood there when the
    // window went.
    EXPECT_EQ(dlg.percentAtDestroy, 100);
    EXPECT_EQ(dlg.m_bCancel, 0);
}

INSTANTIATE_TEST_SUITE_P(BothResourceLibraries, ProgressDlgTest,
                         ::testing::Values("vantrel.dll", "Image.dll"));

// Holds one library loaded for the whole test. The member is built before SetUp runs and released
// after the test body, so dialogs local to a test are gone first.
class ProgressCancelTest : public ::testing::Test {
protected:
    // A failed assertion here makes the framework skip the test body, so no test runs without its
    // resources.
    void SetUp() override { ASSERT_TRUE(m_res.Loaded()); }
    StagedModule m_res{"vantrel.dll"};
};

TEST_F(ProgressCancelTest, CancelPressedDuringAStepIsReportedByEveryLaterPump)
{
    CWatchedProgressDlg dlg;
    ASSERT_TRUE(dlg.Start("Printing"));
    // Ten steps of 10 percent each; steps counts how many were begun before the loop stopped.
    int steps = 0, n = 10;
    for (int i = 0; i < n; ++i) {
        ++steps;
        // The user presses Cancel while the fourth step works; the press waits in the queue.
        if (i == 3)
            dlg.PostMessage(
                WM_COMMAND, MAKEWPARAM(CProgressDlg::IDC_CANCEL_BUTTON, BN_CLICKED),
                reinterpret_cast<LPARAM>(dlg.GetDlgItem(CProgressDlg::IDC_CANCEL_BUTTON)->m_hWnd));
        // In the fourth step (i = 3) the click has just been posted but not dispatched, so the
        // flag must still be 0. Only the pump below may turn it to 1.
        EXPECT_EQ(dlg.m_bCancel, i > 3 ? 1 : 0);
        // The position is set before the pump, so the step in which the cancel is noticed still
        // counts: (3 + 1) * 100 / 10 = 40.
        dlg.SetPos((i + 1) * 100 / n);
        if (dlg.PumpMessages())
            break;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(dlg.m_bar.SendMessage(PBM_GETPOS), 40);
    // The window stays open and the request stays until the loop finishes it.
    EXPECT_TRUE(dlg.IsWindowVisible());
    // Asking does not clear the request; a caller may pump again after the first 1 and gets the
    // same answer.
    EXPECT_EQ(dlg.PumpMessages(), 1);
    EXPECT_EQ(dlg.PumpMessages(), 1);
    dlg.Finish();
    EXPECT_STREQ(dlg.captionAtDestroy, "Complete...");
    // The flag outlives the window, so a caller can still tell a cancelled run from a full one
    // after Finish.
    EXPECT_EQ(dlg.m_bCancel, 1);
}

TEST_F(ProgressCancelTest, ButtonEscapeAndCloseBoxAllAskToCancelAndEnterDoesNot)
{
    struct Case {
        // Each case pairs a way of pressing with the result the next pump must give. Esc and Enter
        // are represented by the IDCANCEL and IDOK commands that a dialog receives for them.
        const char* name;
        std::function<void(CProgressDlg&)> press;
        int cancelled;
    };
    const Case cases[] = {
        {"button", [](CProgressDlg& d) { Click(&d, CProgressDlg::IDC_CANCEL_BUTTON); }, 1},
        {"escape", [](CProgressDlg& d) { d.SendMessage(WM_COMMAND, IDCANCEL); }, 1},
        {"close box", [](CProgressDlg& d) { d.SendMessage(WM_CLOSE); }, 1},
        {"enter", [](CProgressDlg& d) { d.SendMessage(WM_COMMAND, IDOK); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, so that a request from one case cannot carry over into the
        // next.
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Start("Working"));
        c.press(dlg);
        EXPECT_EQ(dlg.PumpMessages(), c.cancelled);
        // Even WM_CLOSE only asks to cancel: the window must stay until Finish takes it down.
        EXPECT_TRUE(dlg.IsWindowVisible());
        dlg.Finish();
        EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
    }
}

TEST_F(ProgressCancelTest, CentredOnTheParentWhenOneIsGiven)
{
    CWnd parent;
    // The owner spans 100 to 900 and 80 to 680, so its centre is at (500, 380).
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                CRect(100, 80, 900, 680), nullptr, 0));
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Start("Working", &parent));
    CRect p, d;
    parent.GetWindowRect(&p);
    dlg.GetWindowRect(&d);
    // One pixel of tolerance, because halving an odd width or height in whole numbers loses half a
    // pixel.
    EXPECT_NEAR(d.CenterPoint().x, p.CenterPoint().x, 1);
    EXPECT_NEAR(d.CenterPoint().y, p.CenterPoint().y, 1);
    // The dialog is finished before the window it was started on is destroyed.
    dlg.Finish();
    parent.DestroyWindow();
}

TEST_F(ProgressCancelTest, OnADisplayTheBarAndLabelShowTheStep)
{
    // An ordinary run skips this test; ProgressUnderX below runs it again under Xvfb.
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (ProgressUnderX starts it)";
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Start("Exporting the page"));
    dlg.SetPos(42);
    EXPECT_EQ(dlg.PumpMessages(), 0);
    QImage shot = Shown(&dlg);
    ASSERT_FALSE(shot.isNull());
    // QImage::save does not create directories, so the folder has to exist first.
    std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    shot.save(MIROVEL_BUILD_DIR "/screenshots/progress.png");
    // The bar is filled over about 42 percent of its length (in the style's bluish highlight), and
    // the label shows dark text.
    auto* bar = WidgetOf(&dlg.m_bar);
    ASSERT_NE(bar, nullptr);
    QImage barShot = bar->grab().toImage();
    // One row through the middle of the bar is enough, since the filled part is measured along its
    // length.
    const int y = barShot.height() / 2;
    int filled = 0;
    for (int x = 0; x < barShot.width(); ++x) {
        QColor c = barShot.pixelColor(x, y);
        // A grey or white pixel has equal red and blue and is not counted; blue must exceed red by
        // more than 40.
        filled += c.blue() > c.red() + 40;
    }
    // The tolerance allows a filled share from 0.34 to 0.50, which leaves room for the frame the
    // style draws. A bar 200 pixels wide with 84 filled gives exactly 0.42.
    EXPECT_NEAR(double(filled) / barShot.width(), 0.42, 0.08);
    EXPECT_GT(DarkPixels(&dlg.m_percent), 10) << "the percent label shows its text";
    dlg.Finish();
}

TEST(ProgressUnderX, TheWindowShowsOnADisplay)
{
    // Under a display the picture test runs directly, so no second run is started.
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    // The expected text names one passed test, so a run in which the filtered test skips itself,
    // and none passes, does not count as success.
    EXPECT_TRUE(mvtest::PassesUnderDisplay("ProgressCancelTest.OnADisplay*", "[  PASSED  ] 1 test."));
}

TEST(ProgressWithoutTemplate, RunsTheLoopWithoutAWindow)
{
    ResourceModule res; // the test module has no progress window
    ASSERT_TRUE(res.Loaded());
    CProgressDlg dlg;
    // A failed Start must not break the caller: the position, the pump and Finish are all called
    // below without a window, and the pump reports no cancel.
    EXPECT_FALSE(dlg.Start("Working"));
    dlg.SetPos(50);
    EXPECT_EQ(dlg.PumpMessages(), 0);
    dlg.Finish();
    EXPECT_FALSE(::IsWindow(dlg.m_hWnd));
}

} // namespace progresstest
