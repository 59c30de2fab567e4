// The navigator and the zoom picker follow the page view in the running editor: after the zoom
// tool, the hand tool, a scroll, a preset zoom and Fit, the outline drawn in the navigator's window
// marks what the view shows, and the object toolbar's picker names the zoom the view applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dibcore/Dib.h"
#include "frame/MainFrm.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace navfollowtest {

// The navigator command of the main window's View menu.
constexpr UINT kViewNavigator = 32981;

// The inverse of a colour, as an R2_NOT outline leaves it.
COLORREF Inverse(COLORREF c)
{
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

class NavigatorFollow : public viewtest::ViewFixture {
protected:
    // A desktop of one colour and a white paper without frame: the overview then shows two
    // colours only, and the outline is wherever their inverses are.
    static constexpr COLORREF kDesktop = RGB(0, 128, 255);

    void SetUp() override
    {
        viewtest::ViewFixture::SetUp();
        m_pFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        ASSERT_NE(nullptr, m_pFrame);
        CPageType& pt = Doc().m_pageType;
        pt.m_nDesktopContent = CPalView::kDesktopColour;
        pt.m_crDesktop = kDesktop;
        pt.m_bShowPaperFrame = FALSE;
        SetClient(560, 380);
        // The user's command: the navigator floats, shown.
        m_pFrame->SendMessage(WM_COMMAND, kViewNavigator, 0);
        ASSERT_TRUE(m_pFrame->m_dlgNavigator.IsWindowVisible());
        Map().Invalidate(TRUE);
        Map().UpdateWindow();
        ASSERT_GT(Map().m_fZoom, 0.0f);
    }

    CMapview& Map() { return m_pFrame->m_dlgNavigator.m_wndMap; }

    // The bounding box of the outline in the navigator window's picture: the pixels whose colour
    // is the inverse of the desktop's or of the paper's. Empty when there are none.
    CRect DrawnOutline()
    {
        CClientDC dc(&Map());
        CRect client;
        Map().GetClientRect(&client);
        CRect box(0, 0, 0, 0);
        bool any = false;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                if (c != Inverse(kDesktop) && c != Inverse(RGB(255, 255, 255)))
                    continue;
                if (!any)
                    box.SetRect(x, y, x + 1, y + 1);
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
                any = true;
            }
        return box;
    }

    // The part of the drawing area the view shows, in overview pixels, clipped to the overview.
    CRect ExpectedOutline()
    {
        CRect r = Map().ViewRectInMap(&View());
        CRect client;
        Map().GetClientRect(&client);
        r.IntersectRect(&r, &client);
        return r;
    }

    CString PickerText()
    {
        CString s;
        m_pFrame->m_wndObjectToolBar.m_wndZoom.GetWindowText(s);
        return s;
    }

    // The outline drawn where the view's visible part lies, and only there.
    void ExpectOutlineFollows(const char* step)
    {
        SCOPED_TRACE(step);
        const CRect expected = ExpectedOutline();
        ASSERT_FALSE(expected.IsRectEmpty());
        const CRect drawn = DrawnOutline();
        ASSERT_FALSE(drawn.IsRectEmpty()) << "no outline drawn";
        EXPECT_NEAR(expected.left, drawn.left, 1);
        EXPECT_NEAR(expected.top, drawn.top, 1);
        EXPECT_NEAR(expected.right, drawn.right, 1);
        EXPECT_NEAR(expected.bottom, drawn.bottom, 1);
    }

    CMainFrame* m_pFrame = nullptr;
};

TEST_F(NavigatorFollow, TheOutlineAndThePickerFollowZoomingAndScrolling)
{
    Command(ID_ZOOM_100);
    EXPECT_EQ(CString("100%"), PickerText());
    ExpectOutlineFollows("preset 100");

    // A zoom-tool click goes to the next preset, centred on the click.
    Command(ID_TOOL_ZOOM);
    Click(CPoint(200, 150));
    ASSERT_EQ(150.0f, View().m_fZoom);
    EXPECT_EQ(CString("150%"), PickerText());
    ExpectOutlineFollows("zoom tool");

    // The hand tool drags the page: the view scrolls.
    Command(ID_TOOL_HAND);
    const CPoint before = View().GetDeviceScrollPosition();
    Drag(CPoint(300, 250), CPoint(220, 190));
    ASSERT_NE(before, View().GetDeviceScrollPosition());
    ExpectOutlineFollows("hand tool");

    // The scroll bar's scrolling.
    Command(ID_TOOL_POINTER);
    const CPoint beforeBar = View().GetDeviceScrollPosition();
    View().SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    View().SendMessage(WM_HSCROLL, SB_PAGEUP, 0);
    ASSERT_NE(beforeBar, View().GetDeviceScrollPosition());
    ExpectOutlineFollows("scroll bar");

    Command(ID_ZOOM_400);
    EXPECT_EQ(CString("400%"), PickerText());
    ExpectOutlineFollows("preset 400");

    Command(ID_ZOOM_FIT);
    ASSERT_TRUE(View().IsFitted());
    EXPECT_EQ(CString(" Fit"), PickerText());
    ExpectOutlineFollows("fit");
}

TEST_F(NavigatorFollow, DraggingTheOutlineRedrawsItWhereTheViewNowIs)
{
    Command(ID_ZOOM_200);
    ExpectOutlineFollows("preset 200");
    const CRect start = ExpectedOutline();
    const CPoint grip = start.CenterPoint();
    Map().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
    Map().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(grip.x - 6, grip.y - 4));
    Map().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(grip.x - 6, grip.y - 4));
    EXPECT_NE(start, ExpectedOutline());
    ExpectOutlineFollows("after the drag");
}

TEST_F(NavigatorFollow, ResizingAndRestoringTheGeometryMoveTheOutline)
{
    Command(ID_ZOOM_200);
    View().SaveViewGeometry();
    View().SetZoom(150.0f, TRUE, CRect(-1, -1, -1, -1));
    ExpectOutlineFollows("zoomed for a while");
    View().RestoreViewGeometry();
    EXPECT_EQ(200.0f, View().m_fZoom);
    EXPECT_EQ(CString("200%"), PickerText());
    ExpectOutlineFollows("restored");

    SetClient(420, 300);
    ExpectOutlineFollows("resized");
}

TEST_F(NavigatorFollow, AHiddenNavigatorDrawsNothingAndShowsTheRightOutlineAgain)
{
    m_pFrame->SendMessage(WM_COMMAND, kViewNavigator, 0);
    ASSERT_FALSE(m_pFrame->m_dlgNavigator.IsWindowVisible());
    const CRect hidden = Map().m_rcView;
    Command(ID_ZOOM_400);
    EXPECT_EQ(hidden, Map().m_rcView);
    m_pFrame->SendMessage(WM_COMMAND, kViewNavigator, 0);
    Map().UpdateWindow();
    ExpectOutlineFollows("shown again");
}

TEST_F(NavigatorFollow, FocusOnTheViewShowsItsZoomInThePicker)
{
    Command(ID_ZOOM_200);
    m_pFrame->m_wndObjectToolBar.m_wndZoom.SetZoom(50.0f, 0.0f, TRUE);
    ASSERT_EQ(CString(" 50%"), PickerText());
    View().SendMessage(WM_SETFOCUS, 0, 0);
    EXPECT_EQ(CString("200%"), PickerText());
}

} // namespace navfollowtest

namespace navfollowtest {

// A framed paper drawn by the navigator and by the view: each keeps pictures at its own scale.
class NavigatorCaches : public NavigatorFollow {
protected:
    // An opaque frame picture of thin stripes, larger than the paper's inside at any zoom used.
    std::string WriteStripedFrame()
    {
        const std::string path = mvtest::MakeTempDir("frame") + "/stripes.bmp";
        CDib dib;
        if (!dib.InitDibData(24, 900, 700, 255))
            return {};
        const int stride = dib.GetLineBytes();
        for (int y = 0; y < 700; ++y)
            for (int x = 0; x < 900; ++x) {
                BYTE* p = dib.m_pBits + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
                const BYTE v = (x / 2) % 2 ? 0 : 255;
                p[0] = v;
                p[1] = static_cast<BYTE>(255 - v);
                p[2] = 40;
            }
        return dib.SaveDibData(path.c_str()) ? path : std::string();
    }

    // Every other pixel of a window's client area.
    static std::vector<COLORREF> Capture(CWnd& wnd)
    {
        CClientDC dc(&wnd);
        CRect r;
        wnd.GetClientRect(&r);
        std::vector<COLORREF> px;
        for (int y = 0; y < r.Height(); y += 2)
            for (int x = 0; x < r.Width(); x += 2)
                px.push_back(dc.GetPixel(x, y));
        return px;
    }
    std::vector<COLORREF> PaintMap()
    {
        Map().Invalidate(FALSE);
        Map().UpdateWindow();
        return Capture(Map());
    }
    std::vector<COLORREF> PaintView()
    {
        Paint();
        return Capture(View());
    }
    void ForgetPictures()
    {
        Doc().m_pageType.FreeCache();
        Map().FreeCache();
    }
};

TEST_F(NavigatorCaches, TheNavigatorAndTheViewNeverShareScaledPictures)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_bShowPaper = TRUE;
    pt.m_bShowPaperFrame = TRUE;
    const std::string frame = WriteStripedFrame();
    ASSERT_FALSE(frame.empty());
    pt.m_strPaperFrame = frame.c_str();
    Command(ID_ZOOM_100);

    // The view first, then the navigator.
    ForgetPictures();
    const std::vector<COLORREF> viewAlone = PaintView();
    const std::vector<COLORREF> mapAfterView = PaintMap();
    ASSERT_NE(nullptr, pt.m_pFrameDib);
    ASSERT_NE(nullptr, Map().m_pFrameDib);
    EXPECT_NE(pt.m_pFrameDib, Map().m_pFrameDib);
    // Each set holds the frame at its own window's scale.
    EXPECT_GT(pt.m_pFrameDib->GetImgWidth(), 2 * Map().m_pFrameDib->GetImgWidth());

    // The navigator first, then the view: both look exactly as when drawn the other way round.
    ForgetPictures();
    const std::vector<COLORREF> mapAlone = PaintMap();
    const std::vector<COLORREF> viewAfterMap = PaintView();
    EXPECT_TRUE(viewAlone == viewAfterMap) << "the view drew the navigator's small frame enlarged";
    EXPECT_TRUE(mapAlone == mapAfterView) << "the navigator drew the view's frame";

    // A new background makes the navigator's pictures again, also while it is hidden.
    m_pFrame->SendMessage(WM_COMMAND, kViewNavigator, 0);
    m_pFrame->m_dlgNavigator.UpdateMap();
    EXPECT_EQ(nullptr, Map().m_pFrameDib);
}

} // namespace navfollowtest
