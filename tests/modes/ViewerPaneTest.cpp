// The viewer pane on the real image control: zoom requests, fitting, centring, the scroll bars'
// proportional positions (also past 32 bits), panning, the overview's size and the backdrop.
#include "app/EditorMessages.h"
#include "platform/window/WndImpl.h"
#include "tests/modes/ModesTestSupport.h"

namespace viewerpanetest {

// Drives a real viewer pane, parented to a small host window, and reads back its zoom, scroll
// offset, control rectangle and overview window. Tests load a generated bitmap, send the zoom and
// scroll messages or call the pane's methods directly, then compare its public fields with figures
// worked out from the client area. The fixture builds a fresh 400 by 300 pane for each test, so
// zoom and scroll begin anew. Most expectations use the measured client size rather than 400 by
// 300. Loading has to come before zooming or scrolling, because the fit zoom is zero without a
// picture.
class ViewerPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The control class is registered before the pane is created, so that the pane's image
        // control can be made. A failed assertion here skips the test body, but TearDown still
        // runs.
        modestest::RegisterImageControl();
        m_dir = mvtest::MakeTempDir("viewer");
        ASSERT_TRUE(m_host.CreateHost(500, 400));
        m_viewer = std::make_unique<CViewerPane>();
        ASSERT_TRUE(m_viewer->Create(&m_host));
        m_viewer->MoveWindow(0, 0, 400, 300);
        m_viewer->ShowWindow(SW_SHOW);
        m_viewer->m_wndImage.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The pane goes before the host it was created under, while its parent window still
        // exists. Resetting is harmless when SetUp stopped before making the pane.
        m_viewer.reset();
        m_host.DestroyWindow();
    }
    // Returns the path by value; a caller may pass its c_str() straight to LoadPicture, since the
    // temporary lives until that call returns.
    std::string Picture(const std::string& name, int w, int h)
    {
        return modestest::WritePicture(m_dir + "/" + name, w, h);
    }
    // The control's window rectangle in the pane's client coordinates. Its left edge is the
    // negated horizontal scroll when the picture overflows, and the centring margin when it does
    // not.
    CRect ControlRect()
    {
        CRect r;
        m_viewer->m_wndImage.GetWindowRect(&r);
        m_viewer->ScreenToClient(&r);
        return r;
    }
    CRect Client()
    {
        CRect r;
        m_viewer->GetClientRect(&r);
        return r;
    }

    // Declared first, so it is constructed before the host and the pane and destroyed after them.
    modestest::EditorResources m_resources;
    modestest::CHostWnd m_host;
    std::unique_ptr<CViewerPane> m_viewer;
    std::string m_dir;
};

TEST_F(ViewerPane, ZoomRequestsAreFitClampedOrTakenAsTheyAre)
{
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("a.bmp", 800, 600).c_str(), FALSE));
    const float fit = m_viewer->GetFitZoom();
    struct Case {
        WPARAM asked;
        float zoom;
    };
    // Zero asks for the fit instead of being clamped to 10. WPARAM is unsigned, so -1 arrives as a
    // huge number and ends at 400, not at 10.
    for (Case c : {Case{0, fit}, Case{5, 10.0f}, Case{1, 10.0f}, Case{150, 150.0f}, Case{401, 400.0f},
                   Case{static_cast<WPARAM>(-1), 400.0f}, Case{10, 10.0f}}) {
        SCOPED_TRACE(c.asked);
        m_viewer->SendMessage(WM_SETZOOM, c.asked, 0);
        EXPECT_FLOAT_EQ(c.zoom, m_viewer->m_fZoom);
        // The zoomed width is rounded to the nearest pixel: 150 % of 800 gives 1200. Rounding
        // matters for the fit, which need not be a whole percentage.
        EXPECT_EQ(static_cast<int>(800 * c.zoom / 100 + 0.5), m_viewer->m_sizeZoomed.cx);
    }
}

// A 40 by 30 picture would need about 1000 % to fill the pane, so the cap of 400 % decides and
// leaves it at 160 by 120 with margins around it.
TEST_F(ViewerPane, ASmallPictureFitsAtMostAt400AndIsCentred)
{
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("small.bmp", 40, 30).c_str(), FALSE));
    EXPECT_FLOAT_EQ(400.0f, m_viewer->m_fZoom);
    EXPECT_EQ(CPoint(0, 0), CPoint(m_viewer->m_ptScrollMax));
    const CRect c = ControlRect(), client = Client();
    EXPECT_EQ(CSize(160, 120), c.Size());
    EXPECT_EQ((client.Width() - 160) / 2, c.left);
    EXPECT_EQ((client.Height() - 120) / 2, c.top);
    // Dragging a fitted picture moves nothing.
    m_viewer->m_bPanMode = TRUE;
    m_viewer->ScrollBy(30, 30);
    EXPECT_EQ(c, ControlRect());
}

TEST_F(ViewerPane, ABigPictureFitsWithoutLowerBound)
{
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("wide.bmp", 8000, 50).c_str(), FALSE));
    // The width decides here: at most 400 / 8000, or 5 %. The lower limit of 10 % holds for
    // requested zooms, not for the fit.
    EXPECT_NEAR(Client().Width() * 100.0f / 8000.0f, m_viewer->m_fZoom, 0.01f);
    EXPECT_LT(m_viewer->m_fZoom, 10.0f);
}

TEST_F(ViewerPane, ScrollingKeepsItsShareOfTheOverflowAndMovesByPages)
{
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("a.bmp", 1000, 800).c_str(), FALSE));
    m_viewer->SendMessage(WM_SETZOOM, 100, 0);
    const CRect client = Client();
    // Starts centred.
    EXPECT_EQ((1000 - client.Width()) / 2, m_viewer->m_ptScroll.x);
    // A line click moves a whole page, clamped at the end.
    m_viewer->SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(0, m_viewer->m_ptScroll.x);
    m_viewer->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
    // With a client 400 wide the overflow is 600, so one page from 0 reaches 400; a client wider
    // than half the picture would stop at the overflow instead.
    EXPECT_EQ(std::min(client.Width(), 1000 - client.Width()), m_viewer->m_ptScroll.x);
    m_viewer->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(1000 - client.Width(), m_viewer->m_ptScroll.x);
    EXPECT_EQ(-m_viewer->m_ptScroll.x, ControlRect().left);
    // Zooming to 200 keeps the scroll at its share of the overflow (the right end).
    m_viewer->SendMessage(WM_SETZOOM, 200, 0);
    // Position and old maximum were equal, a share of one, so the new position is the whole new
    // overflow: 1600 for a client 400 wide.
    EXPECT_EQ(2000 - Client().Width(), m_viewer->m_ptScroll.x);
    // Panning follows the mouse and stops at the edges.
    m_viewer->ScrollBy(100, 0);
    // A positive distance drags the picture to the right, which lowers the scroll position.
    EXPECT_EQ(2000 - Client().Width() - 100, m_viewer->m_ptScroll.x);
    m_viewer->ScrollBy(-5000, -5000);
    EXPECT_EQ(m_viewer->m_ptScrollMax, m_viewer->m_ptScroll);
}

TEST_F(ViewerPane, ProportionalScrollHoldsForWidePicturesAndEmptyRanges)
{
    struct Case {
        int pos, overflow, oldMax, expected;
    };
    // The result is pos * overflow / oldMax, rounded to nearest. An old maximum of 0 has no share
    // to keep, so the middle is taken: 80 gives 40. An overflow of 0 gives 0.
    for (Case c : {Case{50, 200, 100, 100}, Case{0, 80, 0, 40}, Case{119000, 119600, 119600, 119000},
                   // 30,000 px at 400 %: the product passes 2^31.
                   Case{100000, 119600, 110000, 108727}, Case{70000, 0, 119600, 0},
                   // A bar hidden and shown again: 350 of 701 is 336 of 673 and 350 of 701 again.
                   Case{350, 673, 701, 336}, Case{336, 701, 673, 350}}) {
        // Rounding keeps the round trip stable: 336 * 701 / 673 is 349.98, which truncation would
        // turn into 349, letting the picture creep as the bar comes and goes.
        EXPECT_EQ(c.expected, CViewerPane::ProportionalScroll(c.pos, c.overflow, c.oldMax))
            << c.pos << " " << c.overflow << " " << c.oldMax;
    }
}

TEST_F(ViewerPane, OverviewThumbnailIsEightyAlongTheLongerSide)
{
    EXPECT_EQ(CSize(80, 40), CViewerPane::OverviewSize(200, 100));
    EXPECT_EQ(CSize(80, 80), CViewerPane::OverviewSize(300, 300));
    // The shorter side is truncated: 100 * 80 / 300 is 26.67 and becomes 26. An empty picture
    // gives an empty size rather than a division by zero.
    EXPECT_EQ(CSize(26, 80), CViewerPane::OverviewSize(100, 300));
    EXPECT_EQ(CSize(0, 0), CViewerPane::OverviewSize(0, 0));
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("a.bmp", 200, 100).c_str(), FALSE));
    ASSERT_NE(nullptr, m_viewer->m_pOverview);
    CRect client;
    m_viewer->m_pOverview->GetClientRect(&client);
    EXPECT_EQ(CSize(80, 40), client.Size());
    // It lives inside the pane, in its top-left corner, never as a window of its own.
    EXPECT_TRUE(m_viewer->m_pOverview->GetStyle() & WS_CHILD);
    EXPECT_EQ(m_viewer->m_hWnd, ::GetParent(m_viewer->m_pOverview->m_hWnd));
    CRect overview, pane;
    m_viewer->m_pOverview->GetWindowRect(&overview);
    m_viewer->GetWindowRect(&pane);
    // Both rectangles are in screen coordinates, so the inset of 2 pixels can be compared
    // directly.
    EXPECT_EQ(CPoint(pane.left + 2, pane.top + 2), overview.TopLeft());
    ASSERT_NE(nullptr, m_viewer->m_pOverview->m_pThumbnail);
    EXPECT_EQ(80, m_viewer->m_pOverview->m_pThumbnail->GetImgWidth());
    EXPECT_EQ(40, m_viewer->m_pOverview->m_pThumbnail->GetImgHeight());
    // Closing only hides it and clears the flag.
    m_viewer->m_pOverview->SendMessage(WM_CLOSE);
    EXPECT_TRUE(m_viewer->m_pOverview->m_hWnd != nullptr);
    EXPECT_FALSE(m_viewer->m_bShowOverview);
}

TEST_F(ViewerPane, ASecondPictureKeepsAZoomOtherThanTheFit)
{
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("a.bmp", 800, 600).c_str(), FALSE));
    m_viewer->SendMessage(WM_SETZOOM, 150, 0);
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("b.bmp", 300, 500).c_str(), FALSE));
    EXPECT_FLOAT_EQ(150.0f, m_viewer->m_fZoom);
    // 300 pixels at the kept 150 % make 450, which shows that the size was recomputed for the new
    // picture.
    EXPECT_EQ(450, m_viewer->m_sizeZoomed.cx);
}

TEST_F(ViewerPane, ResizingAFittedPaneKeepsItFitted)
{
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("a.bmp", 800, 600).c_str(), FALSE));
    // The resize alone must refit the picture; no zoom request follows it.
    m_viewer->MoveWindow(0, 0, 200, 150);
    EXPECT_FLOAT_EQ(m_viewer->GetFitZoom(), m_viewer->m_fZoom);
    EXPECT_LE(m_viewer->m_sizeZoomed.cx, Client().Width());
}

TEST_F(ViewerPane, ARefusedPictureChangesNothing)
{
    // Answers a message box raised by the refusal, so that the test does not wait for a user. The
    // hook is global and is cleared at the end.
    MvSetModalHook([](MvModalQuestion&) { return IDOK; });
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("a.bmp", 800, 600).c_str(), FALSE));
    m_viewer->SendMessage(WM_SETZOOM, 120, 0);
    const std::string bad = m_dir + "/bad.png";
    ASSERT_TRUE(mvtest::WriteFile(bad, "\x89PNG truncated"));
    EXPECT_FALSE(m_viewer->LoadPicture(bad.c_str(), FALSE));
    EXPECT_FLOAT_EQ(120.0f, m_viewer->m_fZoom);
    EXPECT_EQ(960, m_viewer->m_sizeZoomed.cx);
    MvSetModalHook(nullptr);
}

TEST_F(ViewerPane, WithoutAPictureTheFitIsZeroAndTheOverviewDrawsNoOutline)
{
    EXPECT_FLOAT_EQ(0.0f, m_viewer->GetFitZoom());
    m_viewer->ShowOverview();
    ASSERT_NE(nullptr, m_viewer->m_pOverview);
    m_viewer->m_pOverview->UpdateViewRect();
    // The rectangle of -1s stands for no outline, as there is no visible part to mark.
    EXPECT_EQ(CRect(-1, -1, -1, -1), m_viewer->m_pOverview->m_rcView);
}

} // namespace viewerpanetest

namespace viewerpanetest {

// A 30,000-px-wide picture at 400 %: the control is 120,000 px wide, its backing image no larger
// than the pane, wherever it is scrolled to.
TEST_F(ViewerPane, AWidePictureAt400ScrollsRightWithTheControlsImageBoundedByThePane)
{
    ASSERT_TRUE(m_viewer->LoadPicture(Picture("wide.bmp", 30000, 60).c_str(), FALSE));
    m_viewer->SendMessage(WM_SETZOOM, 400, 0);
    ASSERT_FLOAT_EQ(400.0f, m_viewer->m_fZoom);
    CImageWnd& ctl = m_viewer->m_wndImage;
    CRect client;
    ctl.GetClientRect(&client);
    EXPECT_EQ(CSize(120000, 240), client.Size());
    // The window record gives access to the backing image, which the control's own interface is
    // not asked for here.
    auto rec = mvwin::FindWnd(ctl.m_hWnd);
    ASSERT_TRUE(rec);
    const CRect pane = Client();
    // Scrolling starts centred near 59,800, so two steps of 40,000 already pass the maximum of
    // about 119,600; the remaining ones check that the image stays bounded at the end.
    for (int step = 0; step < 4; ++step) {
        m_viewer->ScrollBy(-40000, 0);
        // Paints at once, so that the image measured below belongs to the new scroll position.
        ctl.UpdateWindow();
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        EXPECT_LE(rec->image.width(), pane.Width());
        EXPECT_LE(rec->image.height(), pane.Height());
    }
    EXPECT_EQ(m_viewer->m_ptScrollMax.x, m_viewer->m_ptScroll.x);
    // The part kept is the one the pane shows: the control's right end.
    std::lock_guard<std::recursive_mutex> g(rec->lock);
    // The height is the control's 240, not the pane's, because the zoomed picture is lower than
    // the pane. Origin and size are read under one lock so that they belong together.
    EXPECT_EQ(QRect(client.right - pane.Width(), 0, pane.Width(), client.Height()),
              QRect(rec->imageOrigin, rec->image.size()));
}

} // namespace viewerpanetest
