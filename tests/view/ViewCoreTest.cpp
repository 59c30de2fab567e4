// The page view's mapping, zoom, fits, centring, scrolling, messages, hints and saved geometry, on
// the editor's own view offscreen.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

class ViewCore : public ViewFixture {};

// The extents a context gets at a zoom, read back from a memory context.
struct Extents {
    // The viewport is in pixels and the window in page units, hundredths of an inch; their ratio
    // is the scale.
    CSize viewport, window;
};

Extents PreparedExtents(CPalView& view, float zoom)
{
    // Set directly instead of through SetZoom, so no layout or scrolling takes place. The view
    // keeps this zoom afterwards.
    view.m_fZoom = zoom;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    view.OnPrepareDC(&dc);
    return {dc.GetViewportExt(), dc.GetWindowExt()};
}

// Checks the mapping handed to a device context: reduced fractions where they fit, and a common
// shrinking where they do not.
TEST_F(ViewCore, ExtentsKeepTheRatioExactlyAndShrinkTogetherPastSixteenBits)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    // The table below holds only for 96 pixels to the inch, so any other screen stops the test
    // here.
    ASSERT_EQ(screen.GetDeviceCaps(LOGPIXELSY), 96);
    // 96 x zoom : 10000 in its lowest terms.
    struct Case {
        float zoom;
        // At 341 %, 96 x 341 = 32736 to 10000 share the factor 16, which gives 2046 to 625. At 100
        // %, 9600 to 10000 share 400, which gives 24 to 25.
        CSize viewport, window;
    } cases[] = {
        {10, {12, 12}, {125, 125}},
        {100, {24, 24}, {25, 25}},
        {341, {2046, 2046}, {625, 625}},
        {400, {96, 96}, {25, 25}},
        {1000, {48, 48}, {5, 5}},
    };
    for (const Case& c : cases) {
        const Extents e = PreparedExtents(View(), c.zoom);
        EXPECT_EQ(e.viewport, c.viewport) << c.zoom;
        EXPECT_EQ(e.window, c.window) << c.zoom;
    }
    // Past 16 bits even in lowest terms (96 x 999.99 = 95999 shares no factor with 10000): all four
    // shrink together, the ratio kept to the extents' precision.
    const Extents big = PreparedExtents(View(), 999.99f);
    // 0x7FFF is 32767, so 95999 has to shrink about threefold, and the window extent with it.
    EXPECT_LE(big.viewport.cx, 0x7FFF);
    EXPECT_EQ(big.viewport.cx, big.viewport.cy);
    EXPECT_EQ(big.window.cx, big.window.cy);
    EXPECT_NEAR(double(big.viewport.cx) / big.window.cx, 95999.0 / 10000.0, 1e-3);
    // One inch is exactly 384 pixels at 400 % and 960 at 1000 %.
    for (const auto& [zoom, pixels] : {std::pair{400.0f, 384}, std::pair{1000.0f, 960}}) {
        View().m_fZoom = zoom;
        View().m_ptPageOrigin = CPoint(0, 0);
        // One inch across and a hundred inches down: a slightly rounded scale that passes for x
        // would be a hundred times further off in y.
        CPoint inch(100, 10000);
        View().PageToClient(inch);
        EXPECT_EQ(inch, CPoint(pixels, pixels * 100)) << zoom;
    }
}

TEST_F(ViewCore, ConversionsFollowZoomAndPageOrigin)
{
    View().m_fZoom = 200;
    View().m_ptPageOrigin = CPoint(30, -40);
    // At 200 % an inch is 192 pixels, so 100 and 50 page units become 192 and 96, with the page
    // origin added.
    CPoint p(100, 50);
    View().PageToClient(p);
    EXPECT_EQ(p, CPoint(30 + 192, -40 + 96));
    View().ClientToPage(p);
    EXPECT_EQ(p, CPoint(100, 50));
    // The corners are given swapped. Going to the client orders them; the way back, tested below,
    // leaves them as they are.
    CRect r(100, 100, 0, 0);
    View().PageToClient(r);
    EXPECT_EQ(r, CRect(30, -40, 30 + 192, -40 + 192)); // normalised
    CRect back(30 + 192, -40, 30, -40 + 192);
    View().ClientToPage(back);
    EXPECT_EQ(back, CRect(100, 0, 0, 100)); // not normalised
    CSize s(640, 480);
    // Works at 100 % without regard to the view's zoom, and rounds to the nearest: 614.4 gives 614
    // and 460.8 gives 461.
    CPalView::HundredthsToPixels(s);
    EXPECT_EQ(s, CSize(614, 461));
}

// The fit takes 35 pixels off each side for the border, lets the tighter side decide and never
// goes below 10.
TEST_F(ViewCore, PageFitTable)
{
    // Paper 640 x 480 page units: 614 x 461 pixels at 100 %.
    struct Case {
        CRect rect;
        // In the first row the height decides: 565 / 461 is about 123 %, while the width would
        // allow 765 / 614, about 125 %. In the second row the width decides, with 465 / 614, about
        // 76 %.
        float zoom;
    } cases[] = {
        {CRect(0, 0, 800, 600), (600 - 35) * 100.0f / 461},
        {CRect(0, 0, 500, 600), (500 - 35) * 100.0f / 614},
        {CRect(0, 0, 45, 600), 10},
        {CRect(0, 0, 600, 45), 10},
        {CRect(0, 0, 46, 46), 10}, // (46 - 35) * 100 / 614 < 10
        {CRect(0, 0, 0, 0), 10},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(View().CalcPageFitZoom(c.rect), c.zoom) << c.rect.Width() << "x" << c.rect.Height();
}

TEST_F(ViewCore, DamagedSizesFitAtTheSmallestZoomInsteadOfDividingByZero)
{
    SetClient(500, 400);
    Doc().m_pageType.m_bShowPaper = TRUE;
    // With the paper shown, its width is the divisor of the fit, so zero is the case to guard.
    Doc().m_pageType.m_nPaperWidth = 0;
    EXPECT_FLOAT_EQ(View().CalcPageFitZoom(CRect(-1, -1, -1, -1)), 10);
    Doc().m_pageType.m_bShowPaper = FALSE;
    Doc().m_pageType.m_nDesktopWidth = 0;
    Doc().m_pageType.m_nDesktopHeight = 0;
    CSize size(500, 400);
    EXPECT_FLOAT_EQ(View().CalcCanvasFitZoom(size), 10);
    // The page has no objects, so the fit falls back on the desktop, whose sizes are now zero.
    View().ZoomToFit();
    EXPECT_FLOAT_EQ(View().m_fZoom, 10);
}

TEST_F(ViewCore, CanvasFitGivesTheNavigatorItsPictureSize)
{
    // Desktop 800 x 600 page units: 768 x 576 pixels at 100 %.
    CSize size(400, 400);
    // The size is both input and result. The width decides here, 400 / 768 against 400 / 576,
    // about 52 %, and the height is then cut to match the picture, about 300 pixels.
    const float z = View().CalcCanvasFitZoom(size);
    EXPECT_FLOAT_EQ(z, 400 * 100.0f / 768);
    EXPECT_EQ(size, CSize(400, static_cast<int>(576 * z / 100) + 1));
    // An empty target gives zoom 0 and leaves the size alone, unlike a damaged desktop, which
    // gives 10.
    CSize none(0, 100);
    EXPECT_EQ(View().CalcCanvasFitZoom(none), 0);
    EXPECT_EQ(none, CSize(0, 100));
}

TEST_F(ViewCore, ObjectFitAndItsCentre)
{
    SetClient(600, 400);
    AddRect(100, 100, 300, 200); // 192 x 96 pixels at 100 %
    // The width decides: 600 / 192 is 312.5 %, while the height would allow 400 / 96, about 417 %.
    // No border is taken off in this call.
    EXPECT_FLOAT_EQ(View().CalcObjectsFitZoom(&View(), 0), 600 * 100.0f / 192);
    View().ZoomToFit();
    EXPECT_FLOAT_EQ(View().m_fZoom, View().m_fFitZoom);
    // The objects' centre comes to the client centre.
    const CPoint c = ToClient(CPoint(200, 150));
    const CRect client = Client();
    EXPECT_NEAR(c.x, client.Width() / 2, 2);
    EXPECT_NEAR(c.y, client.Height() / 2, 2);
}

// Whether the view shows a scroll bar of either direction.
bool AnyScrollBar(CPalView& view)
{
    // Asks for range and page in each direction. A bar counts only when its range is not empty and
    // a page size is set, and a failed query counts as no bar.
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
        if (view.GetScrollInfo(bar, &si) && si.nMax > si.nMin && si.nPage > 0)
            return true;
    }
    return false;
}

// Fits pages with objects on, beside and far beyond the desktop, and then works out independently
// what has to be visible, where, and how large.
TEST_F(ViewCore, AFitShowsEveryObjectWholeInsideTheBorderWithoutScrollBars)
{
    struct Case {
        const char* name;
        BOOL paper;
        std::vector<CRect> objects;
    };
    const Case cases[] = {
        {"one object", FALSE, {CRect(100, 100, 300, 200)}},
        {"a text box at a corner beyond the picture", FALSE, {CRect(0, 0, 600, 400), CRect(640, 430, 760, 470)}},
        {"objects past the desktop's far corner", FALSE, {CRect(100, 100, 300, 200), CRect(1500, 1200, 1600, 1260)}},
        {"objects past the desktop's near corner", FALSE, {CRect(-900, -700, -800, -650), CRect(100, 100, 300, 200)}},
        {"a tall narrow object", FALSE, {CRect(300, -400, 310, 900)}},
        {"the paper and an object on it", TRUE, {CRect(100, 100, 300, 200)}},
        {"the paper and an object beyond it", TRUE, {CRect(500, 400, 900, 700)}},
        {"the bare desktop", FALSE, {}},
    };
    // One wide and one tall window, so that each side gets its turn at being the tighter one.
    for (const CSize client : {CSize(600, 400), CSize(420, 700)}) {
        for (const Case& c : cases) {
            // Clears the page left by the case before. The paper flag is set after it, so that the
            // new page cannot override the case's choice.
            View().StartNewPage();
            Doc().m_pageType.m_bShowPaper = c.paper;
            SetClient(client.cx, client.cy);
            for (const CRect& r : c.objects)
                AddRect(r.left, r.top, r.right, r.bottom);
            View().ZoomToFit();
            const std::string what = std::string(c.name) + " in " + std::to_string(client.cx) + "x" +
                                     std::to_string(client.cy);
            EXPECT_TRUE(View().IsFitted()) << what;
            EXPECT_FALSE(AnyScrollBar(View())) << what;
            const CRect area = Client();
            // Bars take room from the client area, so the full size shows that they were removed
            // and not merely emptied.
            EXPECT_EQ(area.Size(), client) << what << ": the bars' room was not given back";
            // What must show whole: the objects, the paper when shown, else the desktop.
            std::vector<CRect> whole = c.objects;
            const CSize paper = Doc().GetPaperSize();
            if (c.paper)
                whole.push_back(CRect(0, 0, paper.cx, paper.cy));
            if (whole.empty()) {
                const CSize desk = Doc().GetCanvasSize();
                // Page coordinates start at the paper's corner and the paper is centred on the
                // desktop. With 800 x 600 around 640 x 480 the offset is 80, 60, so the desktop
                // runs from -80,-60 to 720,540.
                const CSize off((desk.cx - paper.cx) / 2, (desk.cy - paper.cy) / 2);
                whole.push_back(CRect(-off.cx, -off.cy, desk.cx - off.cx, desk.cy - off.cy));
            }
            CRect all(0, 0, 0, 0);
            for (const CRect& r : whole) {
                CRect px = r;
                View().PageToClient(px);
                all = all.IsRectNull() ? px : all | px;
            }
            // Objects and paper keep the border free; a bare desktop fills the window edge to edge.
            const int border = c.objects.empty() && !c.paper ? 0 : CPalView::kFitBorder;
            CRect inside = area;
            // Half the border lies on each side; one pixel less allows for rounding.
            inside.DeflateRect(border / 2 - 1, border / 2 - 1);
            // PtInRect leaves out the right and bottom edges, so the far corner is moved in by one
            // pixel before it is tested.
            EXPECT_TRUE(inside.PtInRect(all.TopLeft()) && inside.PtInRect(all.BottomRight() - CSize(1, 1)))
                << what << ": " << all.left << "," << all.top << "," << all.right << "," << all.bottom;
            // As large as the window allows: one side spans the window but for the border.
            EXPECT_TRUE(all.Width() >= area.Width() - border - 2 || all.Height() >= area.Height() - border - 2)
                << what << ": " << all.Width() << "x" << all.Height();
            EXPECT_NEAR(all.CenterPoint().x, area.CenterPoint().x, 2) << what;
            EXPECT_NEAR(all.CenterPoint().y, area.CenterPoint().y, 2) << what;
        }
    }
}

// Objects are moved behind the view's back, and FollowFit has to notice that the stored fit no
// longer matches them.
TEST_F(ViewCore, AFittedViewWhoseObjectsMoveNoLongerCountsAsFitted)
{
    SetClient(600, 400);
    CPalObj* a = AddRect(100, 100, 300, 200);
    CPalObj* b = AddRect(320, 220, 380, 260);
    View().ZoomToFit();
    const float fit = View().m_fZoom;
    // Nothing changed: still fitted.
    View().FollowFit();
    EXPECT_TRUE(View().IsFitted());

    // An object moved: the zoom and the page on the screen stay, but the view is not the fit.
    const CPoint corner = ToClient(CPoint(100, 100));
    // The new box lies outside the area that was fitted, so the right fit has changed. SetRect
    // alone does not tell the view; FollowFit does the comparing.
    b->SetRect(500, 380, 560, 420);
    View().FollowFit();
    EXPECT_FALSE(View().IsFitted());
    // Losing the fitted state must not move the picture under the user: zoom and screen position
    // stay.
    EXPECT_FLOAT_EQ(View().m_fZoom, fit);
    EXPECT_EQ(ToClient(CPoint(100, 100)), corner);

    // Fitted again, both whole.
    View().ZoomToFit();
    EXPECT_TRUE(View().IsFitted());
    EXPECT_FALSE(AnyScrollBar(View()));
    const CRect client = Client();
    for (CPalObj* p : {a, b}) {
        CRect px = p->m_rect;
        View().PageToClient(px);
        CRect meet;
        meet.IntersectRect(&px, &client);
        // The intersection equals the box only when the whole box lies inside the client area.
        EXPECT_EQ(meet, px);
    }
}

TEST_F(ViewCore, ASmallDesktopIsCentredAndALargeOneStartsAtTheScrollOrigin)
{
    SetClient(1000, 800);
    // At 50 % a page unit is 0.48 pixels, so the desktop is 800 x 0.48 = 384 wide and the paper
    // 307.2, taken as 307.
    View().SetZoom(50, FALSE, CRect(-1, -1, -1, -1));
    // Desktop 384 x 288 pixels, paper 307 x 230: the paper is centred in the window.
    EXPECT_EQ(View().m_sizeCanvasPx, CSize(384, 288));
    EXPECT_EQ(View().m_sizePaperPx, CSize(307, 230));
    // This gives 346, 285. With nothing to scroll, the current origin equals the one at scroll
    // position 0.
    EXPECT_EQ(View().m_ptPageOrigin0, CPoint((1000 - 307) / 2, (800 - 230) / 2));
    EXPECT_EQ(View().m_ptPageOrigin, View().m_ptPageOrigin0);

    View().SetZoom(400, FALSE, CRect(-1, -1, -1, -1));
    // off = (80, 60) page units = 307 x 230 pixels at 400 %: the desktop's edge at scroll 0.
    EXPECT_EQ(View().m_ptPageOrigin0, CPoint(307, 230));
    const CPoint scroll = View().GetDeviceScrollPosition();
    // m_ptPageOrigin0 is the origin at scroll position 0 and m_ptPageOrigin the current one.
    // Wherever the zoom has scrolled to, they must differ by exactly the scroll position.
    EXPECT_EQ(View().m_ptPageOrigin, CPoint(View().m_ptPageOrigin0.x - scroll.x, View().m_ptPageOrigin0.y - scroll.y));
}

TEST_F(ViewCore, AnExplicitRectangleLaysOutWithoutApplying)
{
    SetClient(600, 400);
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    const CSize total = View().GetTotalSize();
    // A real rectangle in place of the -1s lays the page out for that area, while the window's
    // scroll sizes stay as they are.
    View().SetZoom(25, FALSE, CRect(0, 0, 200, 150));
    // At 25 % the paper is about 153 x 115 pixels, so the origin is 23, 17.
    EXPECT_EQ(View().m_ptPageOrigin0, CPoint((200 - 153) / 2, (150 - 115) / 2));
    EXPECT_EQ(View().GetTotalSize(), total); // scroll sizes untouched
}

TEST_F(ViewCore, ZoomCentresOnTheZoomCentre)
{
    SetClient(600, 400);
    View().m_fFitZoom = 1; // not fitted
    View().m_ptZoomCentre = CPoint(500, 300);
    // TRUE asks for centring on m_ptZoomCentre. At 300 % the desktop is 2304 x 1728 pixels, larger
    // than the window, so there is room to scroll the point to the middle.
    View().SetZoom(300, TRUE, CRect(-1, -1, -1, -1));
    // The scroll bars have taken their room from the client area by now.
    const CPoint c = ToClient(CPoint(500, 300));
    EXPECT_NEAR(c.x, Client().Width() / 2, 1);
    EXPECT_NEAR(c.y, Client().Height() / 2, 1);
}

// The message takes whole percents, limits them to 10 and 400, and treats 0 as a request to fit.
TEST_F(ViewCore, SetZoomMessageClampsAndFits)
{
    SetClient(600, 400);
    View().m_fFitZoom = 1;
    struct Case {
        WPARAM w;
        float zoom;
    } cases[] = {{5, 10}, {1000, 400}, {150, 150}, {10, 10}, {400, 400}};
    for (const Case& c : cases) {
        View().SendMessage(WM_SETZOOM, c.w, 0);
        EXPECT_FLOAT_EQ(View().m_fZoom, c.zoom) << c.w;
    }
    View().SendMessage(WM_SETZOOM, 0, 0);
    EXPECT_FLOAT_EQ(View().m_fZoom, View().m_fFitZoom);
    // The planted value of 1 must be gone, which shows that the fit was worked out anew and not
    // just reused.
    EXPECT_GT(View().m_fFitZoom, 1);
}

TEST_F(ViewCore, ZoomCommandsAndMapRect)
{
    SetClient(600, 400);
    View().m_fFitZoom = 1;
    const UINT ids[] = {ID_ZOOM_50, ID_ZOOM_100, ID_ZOOM_200, ID_ZOOM_400};
    const float zooms[] = {50, 100, 200, 400};
    for (int i = 0; i < 4; ++i) {
        Command(ids[i]);
        EXPECT_FLOAT_EQ(View().m_fZoom, zooms[i]);
    }
    // The fit command must also refresh m_fFitZoom, since that is how a view is known to be
    // fitted.
    Command(ID_ZOOM_FIT);
    EXPECT_FLOAT_EQ(View().m_fZoom, View().m_fFitZoom);

    View().m_fZoom = 100;
    View().m_ptPageOrigin = CPoint(10, 20);
    RECT r{0, 0, 100, 100};
    // A wParam of 1 maps page to client and 0 maps back, in place. At 100 %, 100 units are 96
    // pixels, so with the origin at 10, 20 the far corner is 106, 116.
    View().SendMessage(WM_MAPRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(CRect(r), CRect(10, 20, 106, 116));
    View().SendMessage(WM_MAPRECT, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(CRect(r), CRect(0, 0, 100, 100));
}

TEST_F(ViewCore, AResizedFittedViewRefitsAndAZoomedOneKeepsItsZoom)
{
    Doc().m_pageType.m_bShowPaper = TRUE;
    SetClient(600, 400);
    View().ZoomToFit();
    const float fit600 = View().m_fZoom;
    // The view is fitted at this point, so the size change alone has to bring a new, larger fit.
    SetClient(900, 700);
    EXPECT_FLOAT_EQ(View().m_fZoom, View().m_fFitZoom);
    EXPECT_GT(View().m_fZoom, fit600);

    // 250 is not the fit, so from here on a resize must leave zoom and scroll position alone.
    View().SendMessage(WM_SETZOOM, 250, 0);
    const CPoint scroll = View().GetDeviceScrollPosition();
    SetClient(800, 650);
    EXPECT_FLOAT_EQ(View().m_fZoom, 250);
    EXPECT_NE(View().m_fZoom, View().m_fFitZoom);
    EXPECT_EQ(View().GetDeviceScrollPosition(), scroll); // not recentred
}

TEST_F(ViewCore, HintsRepaintAndForgetRemovedObjects)
{
    SetClient(600, 400);
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    CPalObj* a = AddRect(0, 0, 100, 100);
    CPalObj* b = AddRect(200, 0, 300, 100);
    View().SelectPalObj(a, FALSE, TRUE);
    View().SelectPalObj(b, TRUE, TRUE);
    // Empties the update region, so that whatever is found below was caused by the hint alone.
    View().ValidateRect(nullptr);

    Doc().UpdateAllViews(nullptr, HINT_OBJECT_CHANGED, b);
    CRect update;
    ASSERT_TRUE(View().GetUpdateRect(&update));
    const CPoint bTopLeft = ToClient(CPoint(200, 0));
    // The repainted area has to reach at least 3 pixels beyond the object's own left edge.
    EXPECT_LE(update.left, bTopLeft.x - 3);

    // Removing the selection itself changes nothing; another list leaves both selection lists.
    Doc().UpdateAllViews(nullptr, HINT_OBJECTS_REMOVED, &View().m_selection);
    EXPECT_EQ(View().m_selection.GetCount(), 2);
    CObList removed;
    removed.AddTail(a);
    // The hint carries a list of removed objects. a must leave the selection and the selection
    // order together, or one list would keep a pointer to an object that is gone.
    Doc().UpdateAllViews(nullptr, HINT_OBJECTS_REMOVED, &removed);
    EXPECT_EQ(View().m_selection.GetCount(), 1);
    EXPECT_EQ(View().m_selectionOrder.GetCount(), 1);
    EXPECT_FALSE(View().IsSelected(a));
    EXPECT_TRUE(View().IsSelected(b));

    // Page layout: a fitted view refits.
    View().m_fZoom = View().m_fFitZoom = 0;
    Doc().UpdateAllViews(nullptr, HINT_PAGE_LAYOUT, nullptr);
    EXPECT_GT(View().m_fZoom, 0);
    EXPECT_FLOAT_EQ(View().m_fZoom, View().m_fFitZoom);
}

TEST_F(ViewCore, SavedGeometryNestsAndEachRestoreBringsBackItsOwn)
{
    SetClient(600, 400);
    View().m_fFitZoom = 1;
    View().SendMessage(WM_SETZOOM, 200, 0);
    const CPoint origin200 = View().m_ptPageOrigin;
    // Saves are stacked: this one holds 200 % and the next 50 %, and they come back in reverse
    // order. Each save needs its own restore.
    View().SaveViewGeometry();
    View().SendMessage(WM_SETZOOM, 50, 0);
    View().SaveViewGeometry();
    // An explicit small area changes zoom and origin, which is the kind of temporary layout a
    // restore has to undo.
    View().SetZoom(30, FALSE, CRect(0, 0, 100, 100));
    View().RestoreViewGeometry();
    EXPECT_FLOAT_EQ(View().m_fZoom, 50);
    View().RestoreViewGeometry();
    EXPECT_FLOAT_EQ(View().m_fZoom, 200);
    EXPECT_EQ(View().m_ptPageOrigin, origin200);
    // The scroll position has to come back too, so that it agrees again with the difference of the
    // two origins.
    EXPECT_EQ(CPoint(View().m_ptPageOrigin0.x - View().m_ptPageOrigin.x, View().m_ptPageOrigin0.y - View().m_ptPageOrigin.y), View().GetDeviceScrollPosition());
}

TEST_F(ViewCore, ScrollingCarriesPositionsBeyondSixteenBits)
{
    SetClient(600, 400);
    // A desktop of 1000 inches: 96000 pixels at 100 %.
    Doc().m_pageType.m_nDesktopWidth = 100000;
    View().m_fFitZoom = 1;
    View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    // Scrolls far past the start, which stops at 0 and gives the next step a known starting point.
    View().ScrollByDelta(-100000, 0);
    View().ScrollByDelta(70000, 0);
    // In 16 bits 70000 would wrap to 4464, so the exact value shows that the position is carried
    // whole.
    EXPECT_EQ(View().GetDeviceScrollPosition().x, 70000);
    EXPECT_EQ(View().m_ptPageOrigin.x, View().m_ptPageOrigin0.x - 70000);
    // The zoom centre follows the client centre.
    CPoint centre = Client().CenterPoint();
    // Converts the middle of the window to page units with the scrolled origin, which is what the
    // stored centre must equal.
    View().ClientToPage(centre);
    EXPECT_EQ(View().m_ptZoomCentre, centre);
}

TEST_F(ViewCore, SelectionKeepsPageOrderAndGreysSecondaryHandles)
{
    CPalObj* a = AddRect(0, 0, 10, 10);
    CPalObj* b = AddRect(20, 0, 30, 10);
    CPalObj* c = AddRect(40, 0, 50, 10);
    // Selected in the order c, a, b, which differs from the page order a, b, c, so the two lists
    // cannot be confused.
    View().SelectPalObj(c, FALSE, TRUE);
    View().SelectPalObj(a, TRUE, TRUE);
    View().SelectPalObj(b, TRUE, TRUE);
    // Page order bottom first; selection order ends with the key object.
    EXPECT_EQ(View().m_selection.GetHead(), a);
    EXPECT_EQ(View().m_selection.GetTail(), c);
    EXPECT_EQ(View().m_selectionOrder.GetHead(), c);
    EXPECT_EQ(View().m_selectionOrder.GetTail(), b);
    // The others draw grey handles; the one just added, the key object, black ones.
    EXPECT_TRUE(a->m_bSecondary);
    EXPECT_TRUE(c->m_bSecondary);
    EXPECT_FALSE(b->m_bSecondary);
    // Takes away the key object first and then another, so that the one left has to change from
    // secondary to primary.
    View().DeselectPalObj(b, TRUE);
    View().DeselectPalObj(c, TRUE);
    EXPECT_FALSE(a->m_bSecondary); // one left: primary again
    EXPECT_TRUE(a->m_bSelected);
    EXPECT_FALSE(c->m_bSelected);
    // Selecting without adding replaces the selection, and the object that was left out must lose
    // its own flag as well.
    View().SelectPalObj(b, FALSE, TRUE);
    EXPECT_FALSE(a->m_bSelected);
    EXPECT_EQ(View().m_selection.GetCount(), 1);
}

} // namespace
