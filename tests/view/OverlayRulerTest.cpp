// The overlay ruler on the editor's own view, driven by its mouse messages and commands and read
// back from the view's window picture: its place as the view zooms and scrolls, the turns and their
// snapping, the drags, and the ticks composed in black or white over the page.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "frame/MainFrm.h"
#include "tests/view/ViewTestSupport.h"
#include "view/OverlayRuler.h"
#include "view/RulerBar.h"

namespace {

using viewtest::ViewFixture;

constexpr double kDeg = COverlayRuler::kPi / 180;

class Overlay : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(ShowOverlayRuler());
        ASSERT_EQ(Ruler().m_dPixelsPerUnit, 96);
    }
    COverlayRuler& Ruler() { return View().m_overlayRuler; }
    // Fills the area under the ruler and paints the ruler over it on the view's window picture.
    void PaintOver(COLORREF page)
    {
        CClientDC dc(&View());
        CRect box;
        Ruler().m_rgnArea.GetRgnBox(&box);
        box.InflateRect(4, 4);
        dc.FillSolidRect(&box, page);
        Ruler().Draw(&dc, TRUE);
    }
    // Hovers the rotate zone, presses and drags to a point, releases there.
    void Turn(CPoint to)
    {
        const CPoint start(Ruler().m_rcRuler.right - 12, Ruler().m_rcRuler.top + 11);
        // The first move after a drag only places the position line.
        Mouse(WM_MOUSEMOVE, 0, start);
        Mouse(WM_MOUSEMOVE, 0, start);
        ASSERT_EQ(Ruler().m_nTipKind, 3);
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, start);
        ASSERT_TRUE(Ruler().m_bRotating);
        Paint(); // draws the first outline
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, to);
        Mouse(WM_LBUTTONUP, 0, to);
    }
    // Presses on the strip and drags the ruler by an offset.
    void MoveBy(CSize d)
    {
        const CPoint from = Ruler().m_ptPivot + CPoint(30, 7);
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
        ASSERT_TRUE(Ruler().m_bMoving);
        Paint();
        Mouse(WM_MOUSEMOVE, MK_LBUTTON, from + d);
        Mouse(WM_LBUTTONUP, 0, from + d);
        Mouse(WM_MOUSEMOVE, 0, CPoint(5, 5));
    }
};

// A view whose ruler was never shown: turned on, it is painted at its default place at once,
// with no other repaint of the view, also when the units were switched first (parameter).
class OverlayFirstUse : public ViewFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(OverlayFirstUse, TheRulerShowsAtOnceTheFirstTimeItIsTurnedOn)
{
    const bool centimetres = GetParam();
    SetClient(640, 420);
    Command(ID_ZOOM_100);
    if (centimetres)
        Command(ID_RULER_UNITS_B);
    Paint();
    Command(ID_VIEW_OVERLAY_TOOL);
    ASSERT_TRUE(View().m_bShowOverlay);
    // Only what the command invalidated is painted.
    View().UpdateWindow();
    COverlayRuler& ruler = View().m_overlayRuler;
    const CRect c = Client();
    EXPECT_EQ(ruler.m_rcRuler, CRect(c.right - 110, c.bottom - 24, c.right, c.bottom - 1));
    EXPECT_EQ(Pixel(ruler.m_ptPivot.x - 1, ruler.m_ptPivot.y + 12), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ruler.m_nUnitMode, centimetres ? RULER_CENTIMETRES : RULER_INCHES);
    EXPECT_DOUBLE_EQ(ruler.m_dLength, 72 / (centimetres ? 96 / 2.54 : 96.0));
}

INSTANTIATE_TEST_SUITE_P(Units, OverlayFirstUse, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "CentimetresFirst" : "Inches"; });

// The view narrowed by a smaller window or by a pane that opens beside it: the ruler at the
// bottom-right corner comes back inside, whole, and is painted there.
TEST_F(Overlay, TheRulerStaysInsideAViewThatNarrows)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    constexpr UINT kViewLayers = 31000;
    struct Case {
        const char* name;
        std::function<void()> narrow;
    } const cases[] = {
        {"a smaller window", [&] { SetClient(420, 300); }},
        {"the layers pane opened", [&] { pFrame->SendMessage(WM_COMMAND, kViewLayers, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetClient(640, 420);
        Command(ID_OVERLAY_RESET);
        Paint();
        const CRect wide = Client();
        ASSERT_EQ(Ruler().m_rcRuler.right, wide.right);
        c.narrow();
        const CRect narrow = Client();
        ASSERT_LT(narrow.Width(), wide.Width());
        CRect inside;
        EXPECT_TRUE(inside.IntersectRect(&Ruler().m_rcRuler, &narrow));
        EXPECT_EQ(inside, Ruler().m_rcRuler) << "whole inside the view";
        EXPECT_EQ(Ruler().m_rcBand.Width(), 72);
        EXPECT_EQ(Ruler().m_ptPivot, Ruler().m_rcBand.TopLeft());
        EXPECT_TRUE(Ruler().HitTest(Ruler().m_rcBand.CenterPoint()));
        View().UpdateWindow();
        EXPECT_EQ(Pixel(Ruler().m_ptPivot.x - 1, Ruler().m_ptPivot.y + 12), GetSysColor(COLOR_BTNFACE));
    }
}

TEST_F(Overlay, ANewRulerSitsAtTheBottomRightAndKeepsItsLengthWhenZoomed)
{
    // The client less its bottom line.
    const CRect c = Client();
    EXPECT_EQ(Ruler().m_rcRuler, CRect(c.right - 110, c.bottom - 24, c.right, c.bottom - 1));
    EXPECT_EQ(Ruler().m_rcBand, CRect(c.right - 100, c.bottom - 22, c.right - 28, c.bottom - 3));
    EXPECT_EQ(Ruler().m_ptPivot, CPoint(c.right - 100, c.bottom - 22));
    EXPECT_DOUBLE_EQ(Ruler().m_dLength, 72.0 / 96);
    const double length = Ruler().m_dLength;

    Command(ID_ZOOM_200);
    Paint();
    EXPECT_EQ(Ruler().m_rcBand.Width(), 144);
    EXPECT_EQ(Ruler().m_rcRuler.Width(), 144 + 38);
    EXPECT_DOUBLE_EQ(Ruler().m_dLength, length);
    EXPECT_EQ(Ruler().m_ptPivot, Ruler().m_rcBand.TopLeft());

    // Zooming far out stops the strip at 22 px.
    Command(ID_ZOOM_100);
    Paint();
    EXPECT_EQ(Ruler().m_rcBand.Width(), 72);
    View().SetZoom(10, TRUE, CRect(-1, -1, -1, -1));
    Paint();
    EXPECT_EQ(Ruler().m_rcBand.Width(), COverlayRuler::kMinStrip);
    EXPECT_DOUBLE_EQ(Ruler().m_dLength, length);
}

TEST_F(Overlay, AScrollShiftsTheRulerWithThePage)
{
    Command(ID_ZOOM_400);
    Paint();
    const CRect band = Ruler().m_rcBand;
    const CPoint before = View().GetScrollPosition();
    View().ScrollByDelta(30, 20);
    Paint();
    const CSize moved = View().GetScrollPosition() - before;
    ASSERT_NE(moved, CSize(0, 0)) << "the page must be larger than the window at 400 %";
    EXPECT_EQ(Ruler().m_rcBand, band - CPoint(moved.cx, moved.cy));
    EXPECT_EQ(Ruler().m_ptPivot, Ruler().m_rcBand.TopLeft());
    CRect region;
    Ruler().m_rgnArea.GetRgnBox(&region);
    EXPECT_EQ(region.TopLeft(), Ruler().m_rcRuler.TopLeft() + CPoint(-3, -3));
}

TEST_F(Overlay, TurnsSnapNearTheAxesAndStayInRange)
{
    struct Case {
        double degrees;
        double angle, sine, cosine;
    } cases[] = {
        {0.5, 0, 0, 1.0},
        {-0.9, 0, 0, 1.0},
        {90.7, COverlayRuler::kQuarterTurn, 1.0, 0},
        {-89.5, -COverlayRuler::kQuarterTurn, -1.0, 0},
        {-179.5, COverlayRuler::kPi, 0, -1.0},
        {179.2, COverlayRuler::kPi, 0, -1.0},
        {30, 30 * kDeg, std::sin(30 * kDeg), std::cos(30 * kDeg)},
        {370, 10 * kDeg, std::sin(10 * kDeg), std::cos(10 * kDeg)},
    };
    for (const Case& c : cases) {
        double a = 9, s = 9, co = 9;
        COverlayRuler::Snap(c.degrees * kDeg, &a, &s, &co);
        EXPECT_NEAR(a, c.angle, 1e-9) << c.degrees;
        EXPECT_NEAR(s, c.sine, 1e-9) << c.degrees;
        EXPECT_NEAR(co, c.cosine, 1e-9) << c.degrees;
    }
    EXPECT_DOUBLE_EQ(COverlayRuler::Normalize(-COverlayRuler::kPi), COverlayRuler::kPi);
}

TEST_F(Overlay, TickRowsOfBothUnitsFollowTheZoom)
{
    auto row = [](float zoom, int units) {
        std::string s;
        for (int d = 1; d <= 20; ++d) {
            BOOL label = FALSE;
            const int n = COverlayRuler::TickLengthAt(d, 1, zoom, units, &label);
            s += std::to_string(n) + (label ? "L" : "") + (d < 20 ? " " : "");
        }
        return s;
    };
    EXPECT_EQ(row(100, RULER_INCHES), "6 8 6 8 6 8 6 8 6 10 6 8 6 8 6 8 6 8 6 17L");
    EXPECT_EQ(row(50, RULER_INCHES), "0 8 0 8 0 8 0 8 0 10 0 8 0 8 0 8 0 8 0 17L");
    EXPECT_EQ(row(25, RULER_INCHES), "0 0 0 0 8 0 0 0 0 10 0 0 0 0 8 0 0 0 0 17L");
    EXPECT_EQ(row(10, RULER_INCHES), "0 0 0 0 0 0 0 0 0 10 0 0 0 0 0 0 0 0 0 17L");
    EXPECT_EQ(row(400, RULER_CENTIMETRES), "6 8 6 8 6 8 6 8 6 11 6 8 6 8 6 8 6 8 6 17L");
    EXPECT_EQ(row(150, RULER_CENTIMETRES), "0 8 0 8 0 8 0 8 0 11 0 8 0 8 0 8 0 8 0 17L");
    EXPECT_EQ(row(100, RULER_CENTIMETRES), "0 0 0 0 8 0 0 0 0 11 0 0 0 0 8 0 0 0 0 17L");
    EXPECT_EQ(row(25, RULER_CENTIMETRES), "0 0 0 0 0 0 0 0 0 11 0 0 0 0 0 0 0 0 0 17L");
    EXPECT_EQ(row(10, RULER_CENTIMETRES), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 17L");
    BOOL label = FALSE;
    EXPECT_EQ(COverlayRuler::TickLengthAt(20, 2, 100, RULER_INCHES, &label), 12);
    EXPECT_FALSE(label) << "labels only every n units";
}

TEST_F(Overlay, TicksAreBlackOverPaperAndWhiteOverADarkShapeWithThePageBetween)
{
    // At 96 ppi and 100 % a tick every 4.8 px: d = 10 at 48 px, 10 px long from 1 px below the top.
    const CPoint p = Ruler().m_ptPivot;
    const CPoint tick = p + CPoint(48, 5), between = p + CPoint(6, 5);
    PaintOver(RGB(255, 255, 255));
    EXPECT_EQ(Pixel(tick.x, tick.y), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(between.x, between.y), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(p.x + 48, p.y + 14), RGB(255, 255, 255)) << "below the tick's end";
    const COLORREF dark = RGB(30, 20, 60);
    PaintOver(dark);
    EXPECT_EQ(Pixel(tick.x, tick.y), RGB(255, 255, 255));
    EXPECT_EQ(Pixel(between.x, between.y), dark);
    EXPECT_EQ(Pixel(p.x - 1, p.y + 12), GetSysColor(COLOR_BTNFACE)) << "the move grip's face is not the page";
}

TEST_F(Overlay, AThirtyDegreeTurnComposesTicksAlongTheTurnedStrip)
{
    const CPoint c(Ruler().m_ptPivot.x, Ruler().m_rcRuler.top + 11);
    Turn(c + CPoint(76, 44)); // 88 px along 30 degrees
    EXPECT_NEAR(Ruler().m_dAngle, 30 * kDeg, 0.5 * kDeg);
    EXPECT_FALSE(Ruler().m_bRotating);
    EXPECT_EQ(Ruler().m_rcBand.Width(), 72) << "turned at the same distance: no longer";
    // The strip's middle at 30 degrees answers; the old upright place beyond it does not.
    const CPoint along = Ruler().m_ptPivot + CPoint(static_cast<int>(40 * std::cos(30 * kDeg) - 8 * std::sin(30 * kDeg)),
                                                    static_cast<int>(40 * std::sin(30 * kDeg) + 8 * std::cos(30 * kDeg)));
    EXPECT_TRUE(Ruler().HitTest(along));
    EXPECT_FALSE(Ruler().HitTest(Ruler().m_ptPivot + CPoint(60, 2)));
    EXPECT_TRUE(Ruler().m_rgnArea.PtInRegion(along));

    int black = 0, white = 0, dark = 0;
    auto count = [&](COLORREF page) {
        black = white = dark = 0;
        PaintOver(page);
        for (int t = 2; t < 70; ++t) {
            // Across the strip's upper half, where the ticks hang.
            const double x = t, y = 5;
            const CPoint p = Ruler().m_ptPivot + CPoint(static_cast<int>(x * Ruler().m_dCos - y * Ruler().m_dSin),
                                                        static_cast<int>(x * Ruler().m_dSin + y * Ruler().m_dCos));
            const COLORREF v = Pixel(p.x, p.y);
            const int sum = GetRValue(v) + GetGValue(v) + GetBValue(v);
            const int pageSum = GetRValue(page) + GetGValue(page) + GetBValue(page);
            // Turned ticks are blended with the page: count them by the side they lean to.
            black += sum < pageSum - 150;
            white += sum > pageSum + 150;
            dark += v == page;
        }
    };
    count(RGB(255, 255, 255));
    EXPECT_GT(dark, 10) << "the paper shows between ticks";
    EXPECT_GT(black, 3) << "ticks over paper are black";
    count(RGB(0, 0, 40));
    EXPECT_GT(dark, 10) << "the dark shape shows between ticks";
    EXPECT_GT(white, 3) << "ticks over the dark shape are white";
    EXPECT_EQ(black, 0);
}

TEST_F(Overlay, DraggingTheRotateZoneAwayFromThePivotLengthensTheRuler)
{
    const CPoint c(Ruler().m_ptPivot.x, Ruler().m_rcRuler.top + 11);
    // Pressed 88 px from the pivot, released 150 px away along the strip.
    Turn(c + CPoint(150, 0));
    EXPECT_EQ(Ruler().m_dAngle, 0);
    EXPECT_EQ(Ruler().m_rcBand.Width(), 72 + 62);
    EXPECT_EQ(Ruler().m_nLengthDelta, 0);
    EXPECT_DOUBLE_EQ(Ruler().m_dLength, 134.0 / 96);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Dragging back towards the pivot never makes the strip shorter than 22 px.
    Turn(c + CPoint(1, 0));
    EXPECT_EQ(Ruler().m_rcBand.Width(), COverlayRuler::kMinStrip);
}

TEST_F(Overlay, AGripShowsItsTipAndAPressThereStartsNoDrag)
{
    MoveBy(CSize(-200, -200));
    const CPoint grip = Ruler().m_rcMoveGrip.CenterPoint();
    Mouse(WM_MOUSEMOVE, 0, grip);
    EXPECT_EQ(Ruler().m_nTipKind, 1);
    EXPECT_NE(Ruler().m_pTipBackground, nullptr);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, grip);
    EXPECT_FALSE(Ruler().m_bMoving);
    EXPECT_FALSE(Ruler().m_bRotating);
    EXPECT_EQ(Ruler().m_nTipKind, 1) << "the tip stays";
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Mouse(WM_LBUTTONUP, 0, grip);

    // The size grip shows the length; leaving the zones hides the tip and gives its pixels back.
    Mouse(WM_MOUSEMOVE, 0, CPoint(5, 5));
    Paint();
    CRect tip(0, 0, 0, 0);
    std::vector<COLORREF> before;
    const CPoint size(Ruler().m_rcSizeGrip.CenterPoint());
    tip.SetRect(size.x, size.y + 20, size.x + 60, size.y + 34);
    for (int y = tip.top; y < tip.bottom; ++y)
        for (int x = tip.left; x < std::min<int>(tip.right, 640); ++x)
            before.push_back(Pixel(x, y));
    Mouse(WM_MOUSEMOVE, 0, size);
    EXPECT_EQ(Ruler().m_nTipKind, 2);
    Mouse(WM_MOUSEMOVE, 0, CPoint(5, 5));
    EXPECT_EQ(Ruler().m_nTipKind, 0);
    std::vector<COLORREF> after;
    for (int y = tip.top; y < tip.bottom; ++y)
        for (int x = tip.left; x < std::min<int>(tip.right, 640); ++x)
            after.push_back(Pixel(x, y));
    EXPECT_EQ(after, before);
}

TEST_F(Overlay, ThePositionLineIsInvertedAndGivesThePixelsBackWhenThePointerLeaves)
{
    const CPoint p = Ruler().m_ptPivot;
    const int x = p.x + 30;
    auto column = [&] {
        std::vector<COLORREF> v;
        for (int y = p.y; y < p.y + 19; ++y)
            v.push_back(Pixel(x, y));
        return v;
    };
    const std::vector<COLORREF> before = column();
    Mouse(WM_MOUSEMOVE, 0, CPoint(x, p.y + 7));
    EXPECT_EQ(Ruler().m_ptLineStart, CPoint(x, p.y));
    EXPECT_EQ(Ruler().m_ptLineEnd, CPoint(x, p.y + 18));
    EXPECT_NE(Pixel(x, p.y + 4), before[4]);
    Mouse(WM_MOUSEMOVE, 0, CPoint(5, 5));
    EXPECT_EQ(Ruler().m_ptLineStart, Ruler().m_ptLineEnd);
    EXPECT_EQ(column(), before);
}

TEST_F(Overlay, MovingTheRulerAndResettingIt)
{
    const CRect band = Ruler().m_rcBand;
    const CPoint old = band.CenterPoint();
    MoveBy(CSize(-100, -100));
    EXPECT_FALSE(Ruler().m_bMoving);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(Ruler().m_rcBand, band - CPoint(100, 100));
    EXPECT_TRUE(Ruler().HitTest(old - CSize(100, 100)));
    EXPECT_FALSE(Ruler().HitTest(old));

    Command(ID_OVERLAY_RESET);
    Paint();
    EXPECT_EQ(Ruler().m_rcBand, band);

    // Hidden, the ruler takes no presses.
    Command(ID_VIEW_OVERLAY_TOOL);
    EXPECT_FALSE(View().m_bShowOverlay);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, old);
    EXPECT_FALSE(Ruler().m_bMoving);
    Mouse(WM_LBUTTONUP, 0, old);
}

TEST_F(Overlay, UnitsChangeTheLengthAndKeepThePlace)
{
    const CRect band = Ruler().m_rcBand;
    Command(ID_RULER_UNITS_B);
    EXPECT_EQ(Ruler().m_nUnitMode, RULER_CENTIMETRES);
    EXPECT_DOUBLE_EQ(Ruler().m_dPixelsPerUnit, 96 / 2.54);
    EXPECT_DOUBLE_EQ(Ruler().m_dLength, 72.0 / (96 / 2.54));
    EXPECT_EQ(Ruler().m_rcBand, band);
}

} // namespace
