// A window's pictures as the layer counts them for those who wait on what a window shows: a window
// counts as drawn only once the toolkit has drawn it at the size it has now, and the same counts
// are read off its X window by other programs. The outer test runs the inner ones under a virtual
// display.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdio>
#include <string>

#include "platform/Afx.h"
#include "platform/window/Activity.h"
#include "platform/window/WndImpl.h"
#include "tests/common/DisplayRun.h"
#include "tests/window/WindowTestSupport.h"

namespace windowpaintstest {

class CPlainWnd : public CWnd {
public:
    BOOL CreateTop(int w, int h, DWORD visible)
    {
        return CreateEx(0, nullptr, "paints", WS_POPUP | visible, 30, 30, w, h, nullptr, nullptr);
    }
};

// The window's _MIROVEL_PAINTS as xprop prints it.
std::string ServerPaints(HWND h)
{
    auto rec = mvwin::FindWnd(h);
    if (!rec || !rec->outer)
        return {};
    const std::string cmd =
        "xprop -id " + std::to_string(rec->outer->window()->winId()) + " " + kMvPaintsProperty + " 2>&1";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

std::string Expected(const MvWindowPaints& p)
{
    return std::string(kMvPaintsProperty) + "(CARDINAL) = " + std::to_string(p.count) + ", " +
           std::to_string(p.width) + ", " + std::to_string(p.height) + "\n";
}

class WindowPaintsOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (WindowPaintsUnderX starts it)";
    }
};

TEST_F(WindowPaintsOnDisplay, AWindowCountsAsDrawnOnlyOnceDrawnAtItsSize)
{
    // Hidden while another window is shown and drawn.
    CPlainWnd wnd, other;
    ASSERT_TRUE(wnd.CreateTop(200, 150, 0));
    ASSERT_TRUE(other.CreateTop(100, 80, WS_VISIBLE));
    ASSERT_TRUE(wintest::PumpUntil([&] { return MvGetWindowPaints(other.GetSafeHwnd()).atSize; }, 60000));
    EXPECT_EQ(0, MvGetWindowPaints(wnd.GetSafeHwnd()).count) << "a hidden window was counted as drawn";
    EXPECT_FALSE(MvGetWindowPaints(wnd.GetSafeHwnd()).atSize);

    wnd.ShowWindow(SW_SHOW);
    ASSERT_TRUE(wintest::PumpUntil([&] { return MvGetWindowPaints(wnd.GetSafeHwnd()).atSize; }, 60000))
        << "the shown window was never counted as drawn";
    const MvWindowPaints first = MvGetWindowPaints(wnd.GetSafeHwnd());
    EXPECT_GE(first.count, 1);
    EXPECT_EQ(200, first.width);
    EXPECT_EQ(150, first.height);

    // Grown, it shows its old picture and what lay beneath until it is drawn again.
    wnd.MoveWindow(30, 30, 320, 240);
    EXPECT_FALSE(MvGetWindowPaints(wnd.GetSafeHwnd()).atSize) << "counted as drawn at a size it never had";
    ASSERT_TRUE(wintest::PumpUntil([&] { return MvGetWindowPaints(wnd.GetSafeHwnd()).atSize; }, 60000))
        << "the grown window was never counted as drawn";
    const MvWindowPaints grown = MvGetWindowPaints(wnd.GetSafeHwnd());
    EXPECT_GT(grown.count, first.count);
    EXPECT_EQ(320, grown.width);
    EXPECT_EQ(240, grown.height);

    // A child's handle tells its top-level window's pictures.
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &wnd, 1));
    ASSERT_TRUE(wintest::PumpUntil([&] { return MvGetWindowPaints(child.GetSafeHwnd()).atSize; }, 60000));
    EXPECT_EQ(320, MvGetWindowPaints(child.GetSafeHwnd()).width);
    const HWND gone = wnd.GetSafeHwnd();
    wnd.DestroyWindow();
    EXPECT_EQ(0, MvGetWindowPaints(gone).count) << "a destroyed window still counts";
}

TEST_F(WindowPaintsOnDisplay, OtherProgramsReadTheSameCountsOffTheXWindow)
{
    CPlainWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(180, 120, WS_VISIBLE));
    ASSERT_TRUE(wintest::PumpUntil([&] { return MvGetWindowPaints(wnd.GetSafeHwnd()).atSize; }, 60000));
    ASSERT_TRUE(wintest::PumpUntil(
        [&] { return ServerPaints(wnd.GetSafeHwnd()) == Expected(MvGetWindowPaints(wnd.GetSafeHwnd())); }, 60000))
        << ServerPaints(wnd.GetSafeHwnd()) << " is not " << Expected(MvGetWindowPaints(wnd.GetSafeHwnd()));

    wnd.MoveWindow(30, 30, 260, 200);
    ASSERT_TRUE(wintest::PumpUntil([&] { return MvGetWindowPaints(wnd.GetSafeHwnd()).atSize; }, 60000));
    ASSERT_TRUE(wintest::PumpUntil(
        [&] { return ServerPaints(wnd.GetSafeHwnd()) == Expected(MvGetWindowPaints(wnd.GetSafeHwnd())); }, 60000))
        << ServerPaints(wnd.GetSafeHwnd()) << " is not " << Expected(MvGetWindowPaints(wnd.GetSafeHwnd()));
    EXPECT_EQ(260, MvGetWindowPaints(wnd.GetSafeHwnd()).width);
    EXPECT_EQ(200, MvGetWindowPaints(wnd.GetSafeHwnd()).height);
}

TEST(WindowPaintsUnderX, DrawnWindowsAreCountedAtTheirSizeAndMarkedOnTheServer)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "this is the run under the display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xprop"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("WindowPaintsOnDisplay.*", "[  PASSED  ] 2 tests."));
}

} // namespace windowpaintstest
