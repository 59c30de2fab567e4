// The rebar: bands take their children (which keep sending to their old parent), lie in a row
// with the last band reaching the right edge, start a new row on a break, hide on request, and the
// rebar takes the height of its rows at the top of its parent's bar layout.
#include <gtest/gtest.h>

#include <vector>

#include "tests/dialogs/DialogTestSupport.h"

namespace rebartest {

// Stands for the frame that owned the controls before the rebar took them, and records the
// commands that still reach it.
class CCommandHost : public CWnd {
public:
    // The command ids in order of arrival, so a test sees both which command came and how often.
    std::vector<UINT> commands;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        commands.push_back(LOWORD(wParam));
        // TRUE marks the command as handled, so it is not routed any further.
        return TRUE;
    }
};

// Builds a host with a rebar and three plain windows that begin as children of the host; the tests
// then hand them to the rebar with AddBar.
class ReBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200,
                                    nullptr, nullptr));
        ASSERT_TRUE(m_rebar.Create(&m_host, RBS_BANDBORDERS,
                                   WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP));
        for (CWnd* w : {&m_first, &m_second, &m_third})
            ASSERT_TRUE(w->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20),
                                    &m_host, 0));
        // Makes the third child 50 by 30 while the others stay 60 by 20, so a test can tell which
        // child gave a row its height.
        m_third.SetWindowPos(nullptr, 0, 0, 50, 30, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Destroying the host also destroys the child windows below it, so they need no calls of their
    // own.
    void TearDown() override { m_host.DestroyWindow(); }
    // Gives a child's rectangle in the rebar's client coordinates, by way of screen coordinates,
    // so the results compare directly with band positions.
    CRect ChildRect(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        m_rebar.ScreenToClient(&r);
        return r;
    }

    CCommandHost m_host;
    CReBar m_rebar;
    CWnd m_first, m_second, m_third;
};

TEST_F(ReBar, BandsLieInRowsAndTheRebarTakesTheirHeight)
{
    ASSERT_TRUE(m_rebar.AddBar(&m_first, nullptr, nullptr, RBBS_GRIPPERALWAYS));
    ASSERT_TRUE(m_rebar.AddBar(&m_second, nullptr, nullptr, 0));
    ASSERT_TRUE(m_rebar.AddBar(&m_third, nullptr, nullptr, RBBS_BREAK));
    EXPECT_EQ(3, m_rebar.GetBandCount());
    EXPECT_EQ(&m_rebar, m_first.GetParent());
    EXPECT_EQ(&m_host, m_first.GetOwner()) << "the old parent stays the owner";
    // The rebar gets its place and size from the layout of its parent, so this has to run before
    // any rectangle is measured.
    m_host.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    CRect bar, client;
    m_rebar.GetWindowRect(&bar);
    m_host.GetClientRect(&client);
    EXPECT_EQ(client.Width(), bar.Width());
    // Row one: 20 high; a gap; row two: 30 high.
    EXPECT_EQ(20 + CReBar::kBandGap + 30, bar.Height());
    // The gripper takes the first kGripper pixels of the band, and the child keeps its own 60 by
    // 20 behind it.
    EXPECT_EQ(CRect(CReBar::kGripper, 0, CReBar::kGripper + 60, 20), ChildRect(m_first));
    const CRect second = ChildRect(m_second);
    // The second band has no gripper, so its child starts right after the first band and one gap.
    EXPECT_EQ(CReBar::kGripper + 60 + CReBar::kBandGap, second.left);
    EXPECT_EQ(client.Width(), second.right) << "the last band of a row reaches the edge";
    // The break puts the third child at the left edge again, below the first row and one gap.
    EXPECT_EQ(CPoint(0, 20 + CReBar::kBandGap), ChildRect(m_third).TopLeft());
    // The band's rectangle includes the gripper, unlike the child's rectangle above.
    EXPECT_EQ(CRect(0, 0, CReBar::kGripper + 60, 20), m_rebar.GetBandRect(0));
    EXPECT_EQ(RBBS_BREAK, m_rebar.GetBandStyle(2));
    EXPECT_EQ(&m_third, m_rebar.GetBandChild(2));
    // There are three bands, so index 3 is one past the end and gives null.
    EXPECT_EQ(nullptr, m_rebar.GetBandChild(3));
}

TEST_F(ReBar, AHiddenBandTakesNoRoom)
{
    ASSERT_TRUE(m_rebar.AddBar(&m_first, nullptr, nullptr, RBBS_HIDDEN));
    ASSERT_TRUE(m_rebar.AddBar(&m_third, nullptr, nullptr, 0));
    EXPECT_FALSE(m_first.IsWindowVisible());
    // Only the third child counts: its width of 50 plus one gap, and its height of 30. The hidden
    // band adds neither its 60 pixels nor a gap.
    EXPECT_EQ(CSize(50 + CReBar::kBandGap, 30), m_rebar.CalcFixedLayout(FALSE, TRUE));
    EXPECT_EQ(0, ChildRect(m_third).left);
    EXPECT_TRUE(m_rebar.GetBandRect(0).IsRectEmpty());
}

TEST_F(ReBar, AToolbarInABandSendsItsCommandsToItsOldParent)
{
    CToolBar toolbar;
    ASSERT_TRUE(
        toolbar.CreateEx(&m_host, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), 100));
    const UINT ids[] = {4001, 4002};
    ASSERT_TRUE(toolbar.SetButtons(ids, 2));
    ASSERT_TRUE(m_rebar.AddBar(&toolbar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP));
    EXPECT_EQ(0u, toolbar.GetBarStyle() & CBRS_ALIGN_ANY) << "laid out by its band";
    CRect button;
    // Item 1 is the second button, the one with id 4002.
    toolbar.GetItemRect(1, &button);
    toolbar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                        MAKELPARAM(button.CenterPoint().x, button.CenterPoint().y));
    toolbar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(button.CenterPoint().x, button.CenterPoint().y));
    // The press and the release on the same button make exactly one command, and it arrives at the
    // host although the toolbar's parent is now the rebar.
    EXPECT_EQ(std::vector<UINT>{4002}, m_host.commands);
}

} // namespace rebartest
