// Tooltips: texts given, from the resource module, or asked with TTN_NEEDTEXT as the mouse moves.
#include <gtest/gtest.h>

#include "tests/dialogs/DialogTestSupport.h"

namespace tooltiptest {

// A tool window that answers requests for tip text itself, either with text it writes or with a
// string number from a module.
class CRulerLike : public CWnd {
public:
    // Counts the requests, which shows whether a move within one tool asks again.
    int asked = 0;
    bool fromModule = false;
    void OnNeedText(NMHDR* nm, LRESULT*)
    {
        ++asked;
        // TOOLTIPTEXT begins with its NMHDR, so the cast holds for TTN_NEEDTEXT, the one code
        // mapped to this handler.
        auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(nm);
        if (fromModule) {
            // The number travels in the pointer itself; hinst tells the tooltip which module to
            // load the string from.
            ttt->lpszText = const_cast<LPTSTR>(MAKEINTRESOURCE(26320));
            ttt->hinst = AfxGetResourceHandle();
        } else {
            std::snprintf(ttt->szText, sizeof ttt->szText, "Units: %s", "cm");
        }
    }
    DECLARE_MESSAGE_MAP()
};

// The 1 in the map is the id under which the test adds the asking tool; a request for another id
// would not reach the handler.
BEGIN_MESSAGE_MAP(CRulerLike, CWnd)
ON_NOTIFY(TTN_NEEDTEXT, 1, &CRulerLike::OnNeedText)
END_MESSAGE_MAP()

TEST(ToolTipTest, TipsFollowTheMouseOverTheTools)
{
    mvdlgtest::ResourceModule res;
    ASSERT_TRUE(res.Loaded());
    CRulerLike ruler;
    ASSERT_TRUE(ruler.CreateEx(0, AfxRegisterWndClass(0), "ruler", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                               nullptr, nullptr));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&ruler));
    // The two boxes do not overlap, and (100, 50) lies in neither.
    CRect unitBox(2, 2, 18, 18), other(40, 2, 60, 18);
    ASSERT_TRUE(tip.AddTool(&ruler, LPSTR_TEXTCALLBACK, &unitBox, 1));
    ASSERT_TRUE(tip.AddTool(&ruler, "Fixed", &other, 2));
    EXPECT_EQ(tip.GetToolCount(), 2);

    // Hands a mouse move straight to the tooltip without going through a message queue; x and y
    // are client coordinates of the ruler.
    auto move = [&](int x, int y) {
        MSG m{ruler.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {0, 0}};
        tip.RelayEvent(&m);
    };
    move(5, 5);
    EXPECT_EQ(tip.MvShownText(), "Units: cm");
    move(6, 7); // the same tool: not asked again
    EXPECT_EQ(ruler.asked, 1);
    move(100, 50);
    EXPECT_TRUE(tip.MvShownText().IsEmpty());
    move(45, 5);
    EXPECT_EQ(tip.MvShownText(), "Fixed");
    // A button press inside the tool takes its tip away.
    MSG press{ruler.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(45, 5), 0, {0, 0}};
    tip.RelayEvent(&press);
    EXPECT_TRUE(tip.MvShownText().IsEmpty());

    // A string number answers from the module it names.
    ruler.fromModule = true;
    // No tip is showing, so entering the tool asks again and picks up the changed source.
    move(5, 5);
    EXPECT_EQ(tip.MvShownText(), "The file does not exist.");

    tip.UpdateTipText("Changed", &ruler, 2);
    move(45, 5);
    EXPECT_EQ(tip.MvShownText(), "Changed");
    tip.Activate(FALSE);
    EXPECT_TRUE(tip.MvShownText().IsEmpty());
    // While inactive, even a move into a tool shows nothing.
    move(5, 5);
    EXPECT_TRUE(tip.MvShownText().IsEmpty());
    tip.Activate(TRUE);
    // Activated again first, so that the empty text below comes from the removed tool and not from
    // the inactive state.
    tip.DelTool(&ruler, 1);
    move(5, 5);
    EXPECT_TRUE(tip.MvShownText().IsEmpty());
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.DestroyWindow();
    ruler.DestroyWindow();
}

} // namespace tooltiptest
