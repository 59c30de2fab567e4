// The line object: its click size, handle drags, snapping, styles, bands and arrow heads.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "DocTestSupport.h"
#include "document/PalLine.h"
#include "document/PalMatrix.h"

namespace linetest {

constexpr double kPi = 3.14159265358979323846;

// Counts inside a half-open box: x1 and y1 are left out. The pixels are stored row by row, width
// to a row, and nothing is clipped, so callers must keep the box within the canvas.
int CountNonWhite(const std::vector<COLORREF>& px, int width, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += px[static_cast<size_t>(y * width + x)] != RGB(255, 255, 255);
    return n;
}

TEST(PalLine, ClickGivesAFallingHundredUnitLine)
{
    doctest::TestDoc doc;
    CPalLine line(30, 40, &doc.Paper());
    line.SetStartRect(30, 40);
    POINT ends[2];
    line.GetEnds(TRUE, ends);
    // A bare POINT has no equality operator, so the ends are wrapped in CPoint for the comparison.
    EXPECT_EQ(CPoint(ends[0]), CPoint(30, 40));
    EXPECT_EQ(CPoint(ends[1]), CPoint(130, 140));
    EXPECT_EQ(line.m_ptFirst, CPoint(30, 40));
}

// A line shows two handles, while the shared drag code counts the eight of a rectangle. GetHandle
// rewrites the number in place: a falling line has its ends at corners 1 and 5, a rising one at 3
// and 7. Other numbers, such as 6, pass through.
TEST(PalLine, HandlesFollowTheDiagonal)
{
    doctest::TestDoc doc;
    CPalLine line(0, 0, &doc.Paper());
    line.SetRect(0, 0, 100, 50);
    const struct {
        BOOL falling;
        int handle, mapped;
    } cases[] = {{TRUE, 1, 1}, {TRUE, 2, 5}, {FALSE, 1, 3}, {FALSE, 2, 7}, {FALSE, 6, 6}};
    for (const auto& c : cases) {
        line.m_bFalling = c.falling;
        int h = c.handle;
        CPoint pt;
        line.GetHandle(pt, h);
        EXPECT_EQ(h, c.mapped);
    }
}

TEST(PalLine, DraggingAnEndOfARotatedLineUprightsIt)
{
    doctest::TestDoc doc;
    doctest::TestView view(400, 300);
    CPalLine line(0, 0, &doc.Paper());
    line.SetRect(0, 0, 200, 0);
    // m_rectSeg keeps the direction of the line, from first end to second, so its left may exceed
    // its right; the tracking rectangle is normalised and loses that. The tests set both the
    // current and the saved segment so that a drag starts from a known direction.
    line.m_rectSeg = line.m_rectSegSaved = CRect(0, 0, 200, 0);
    line.SetAngle(30 * kPi / 180);
    // This has to be worked out before the drag, which sets the angle to zero. The left end (0, 0)
    // turned 30 degrees about the middle (100, 0) shows at about (13, 50), and that visible place,
    // not the stored one, must stay fixed.
    const CPoint fixedEnd = CPalObj::RotatePoint(CPoint(0, 0), line.m_dAngle, CPoint(100, 0));
    line.MoveHandleTo(0, 300, 100, 5, &view);
    EXPECT_EQ(line.m_dAngle, 0.0);
    EXPECT_EQ(line.m_ptAnchor, fixedEnd);
    EXPECT_EQ(line.m_rectSeg, CRect(fixedEnd.x, fixedEnd.y, 300, 100));
    EXPECT_EQ(line.m_rectTrack, PalGeo::Normalised(CRect(fixedEnd.x, fixedEnd.y, 300, 100)));
    EXPECT_EQ(line.m_ptFirst, fixedEnd); // the first point was the fixed end
}

TEST(PalLine, ShiftDragSnapsToThirtyDegrees)
{
    doctest::TestDoc doc;
    doctest::TestView view(400, 300);
    const struct {
        double deg, want;
    } cases[] = {{44, 30}, {46, 60}};
    for (const auto& c : cases) {
        CPalLine line(0, 0, &doc.Paper());
        line.SetRect(0, 0, 100, 100);
        const int x = static_cast<int>(std::lround(400 * std::cos(c.deg * kPi / 180)));
        // Negated because page y grows downwards: the pointer goes above the fixed end (0, 0), so
        // a line that was falling becomes a rising one.
        const int y = -static_cast<int>(std::lround(400 * std::sin(c.deg * kPi / 180)));
        line.MoveHandleTo(PalGeo::kShift, x, y, 5, &view);
        const CRect s = line.m_rectSeg;
        // The angle is read from the segment, since a normalised rectangle couldn't tell a rising
        // line from a falling one.
        const double got = std::atan2(-(double)(s.bottom - s.top), (double)(s.right - s.left)) * 180 / kPi;
        EXPECT_NEAR(got, c.want, 0.5) << c.deg;
    }
}

TEST(PalLine, StyleIndexSetsThePen)
{
    CPalLine line;
    line.SetStyleIndex(6);
    EXPECT_EQ(line.m_effect.m_logPen.lopnStyle, static_cast<UINT>(PS_SOLID));
    EXPECT_EQ(line.m_effect.m_logPen.lopnWidth.x, 2);
    EXPECT_EQ(line.m_effect.m_logPen.lopnWidth.y, 2);
    line.SetStyleIndex(9);
    EXPECT_EQ(line.m_effect.m_logPen.lopnWidth.x, 8);
    // Coming from width 8, the dotted style must bring the width back to 1, so an index sets both
    // style and width.
    line.SetStyleIndex(2);
    EXPECT_EQ(line.m_effect.m_logPen.lopnStyle, static_cast<UINT>(PS_DOT));
    EXPECT_EQ(line.m_effect.m_logPen.lopnWidth.x, 1);
}

TEST(PalLine, WidthFourIsABandPaintedInThePenColour)
{
    // With the pen itself invisible, only a band shows: a width-3 line paints nothing, a width-4
    // line paints its band.
    for (int width : {3, 4}) {
        doctest::TestDoc doc;
        doctest::TestView view(200, 100);
        CPalLine line(20, 50, &doc.Paper());
        line.SetRect(20, 50, 180, 50);
        // A null pen draws no stroke, so any painted pixel has to come from a filled shape. The
        // band of width 4 covers about 153 by 4 pixels at 96 pixels to 100 units, well over the
        // 100 asked for.
        line.m_effect.m_logPen.lopnStyle = PS_NULL;
        line.m_effect.m_logPen.lopnWidth.x = width;
        line.m_effect.m_logPen.lopnColor = RGB(200, 0, 0);
        line.Draw(&view.Canvas().DC());
        const int painted = CountNonWhite(view.Canvas().Pixels(), 200, 0, 0, 200, 100);
        if (width == 3)
            EXPECT_EQ(painted, 0);
        else
            EXPECT_GT(painted, 100);
    }
}

TEST(PalLine, BoundsReachTheEndAreasOfThinLinesWithEnds)
{
    doctest::TestDoc doc;
    CPalLine line(100, 100, &doc.Paper());
    line.SetRect(100, 100, 300, 100);
    CRect plain;
    line.GetBoundRect(plain, TRUE);
    EXPECT_EQ(plain.left, 100);
    EXPECT_EQ(plain.right, 300);
    line.m_effect.m_nLineFlag = 1;
    line.m_effect.m_nLineEnd = CPalLine::kEndOpen;
    // Width 2 stays below the band widths and gives a margin of 3 * 2 + 15 = 21 on each side.
    // Without ends, the line above reaches exactly from 100 to 300.
    line.m_effect.m_logPen.lopnWidth.x = 2;
    CRect withEnds;
    line.GetBoundRect(withEnds, TRUE);
    EXPECT_EQ(withEnds, CRect(100 - 21, 100 - 21, 300 + 21, 100 + 21)); // 3 × width + 15
}

TEST(PalLine, StartArrowStaysAtTheFirstPointWhenTheLineIsFlippedOver)
{
    doctest::TestDoc doc;
    doctest::TestView view(240, 160);
    CPalLine line(100, 100, &doc.Paper());
    line.SetRect(100, 100, 200, 100);
    line.m_rectSeg = line.m_rectSegSaved = CRect(100, 100, 200, 100);
    line.m_effect.m_nLineFlag = 1;
    line.m_effect.m_nLineStart = CPalLine::kStartFilled;
    line.m_effect.m_sizeLineEnd = CSize(8, 4);
    // Drag the far end past the first point to the left.
    line.MoveHandleTo(0, 20, 100, 5, &view);
    line.InvalidateChange(&view);
    EXPECT_EQ(line.m_ptFirst, CPoint(100, 100));
    // Tracking has drawn an outline on this canvas. Wiping it, with a rectangle far larger than
    // the view, leaves just what Draw paints to be counted.
    view.Canvas().DC().PatBlt(-1000, -1000, 5000, 5000, WHITENESS);
    line.Draw(&view.Canvas().DC());
    const std::vector<COLORREF> px = view.Canvas().Pixels();
    // The head's wings lie beside the line just left of the first point (page x about 80..100),
    // and nowhere near the other end.
    EXPECT_GT(CountNonWhite(px, 240, 78, 90, 96, 95), 0);
    // Page y 100 is pixel row 96, so both boxes end above the line itself and can catch nothing
    // but wings. The far end at page x 20 is near pixel 19, where this box starts.
    EXPECT_EQ(CountNonWhite(px, 240, 19, 88, 40, 95), 0);
}

TEST(PalLine, EndHeadsShowBesideTheTipForThinAndBandLines)
{
    // A line from its first point (40, 50) to (160, 50): the end head sits at (160, 50) and its
    // wings reach back about 30 units at 20 degrees, well above the line itself.
    struct Case {
        int kind;
        int width;
    };
    const Case cases[] = {
        {0, 2}, {CPalLine::kEndOpen, 2}, {CPalLine::kEndFilled, 2},
        {0, 6}, {CPalLine::kEndOpen, 6}, {CPalLine::kEndFilled, 6},
    };
    for (const Case& c : cases) {
        doctest::TestDoc doc;
        doctest::TestView view(200, 100);
        CPalLine line(40, 50, &doc.Paper());
        line.SetRect(40, 50, 160, 50);
        line.m_rectSeg = line.m_rectSegSaved = CRect(40, 50, 160, 50);
        line.m_effect.m_logPen.lopnWidth.x = c.width;
        line.m_effect.m_nLineFlag = 1;
        line.m_effect.m_nLineEnd = c.kind;
        line.Draw(&view.Canvas().DC());
        const std::vector<COLORREF> px = view.Canvas().Pixels();
        // Page x 160 is about pixel 154, and the line lies on row 48. A band of width 6 reaches up
        // to about row 45, so a box ending before that row sees the head without the band.
        const int besideTip = CountNonWhite(px, 200, 135, 38, 156, 45);
        const int besideStart = CountNonWhite(px, 200, 40, 38, 70, 45);
        if (c.kind == 0)
            EXPECT_EQ(besideTip, 0) << c.width;
        else
            EXPECT_GT(besideTip, 0) << c.kind << " width " << c.width;
        EXPECT_EQ(besideStart, 0) << c.kind << " width " << c.width;
        if (c.width > 3) {
            // Band lines count their heads in their bounds.
            CRect bounds;
            line.GetBoundRect(bounds, TRUE);
            // Half of width 6 puts the band's top at 47, and 46 allows one unit more. Wings about
            // 30 units long at 20 degrees rise some 10 units, to about 40, so bounds that include
            // them go above 45.
            if (c.kind == 0)
                EXPECT_GE(bounds.top, 46);
            else
                EXPECT_LT(bounds.top, 45) << c.kind;
        }
    }
}

TEST(PalLine, AWideLineWithFilledHeadsPaintsItsBandAndBothTrianglesAndNothingElse)
{
    // The oracle: the band and each head's triangle filled one by one, in the pen's colour.
    struct Case {
        const char* name;
        CRect seg;
    };
    const Case cases[] = {
        {"long line", CRect(40, 50, 160, 50)},
        {"heads longer than the line", CRect(90, 50, 110, 50)},
        {"turned line", CRect(60, 20, 140, 80)},
    };
    constexpr int kWidth = 20;
    for (const Case& c : cases) {
        doctest::TestDoc doc;
        doctest::TestView view(200, 100);
        CPalLine line(c.seg.left, c.seg.top, &doc.Paper());
        line.SetRect(c.seg.left, c.seg.top, c.seg.right, c.seg.bottom);
        line.m_rectSeg = line.m_rectSegSaved = c.seg;
        // With a null pen the strokes add nothing, and the drawing can be compared with plain
        // filled polygons.
        line.m_effect.m_logPen.lopnStyle = PS_NULL;
        line.m_effect.m_logPen.lopnWidth.x = kWidth;
        line.m_effect.m_logPen.lopnColor = RGB(200, 0, 0);
        line.m_effect.m_nLineFlag = 1;
        line.m_effect.m_nLineStart = CPalLine::kStartFilled;
        line.m_effect.m_nLineEnd = CPalLine::kEndFilled;
        CDC& dc = view.Canvas().DC();
        dc.PatBlt(-1000, -1000, 5000, 5000, WHITENESS);
        line.Draw(&dc);
        const std::vector<COLORREF> drawn = view.Canvas().Pixels();

        // Both pictures use the same canvas and mapping, so it is wiped again after the first has
        // been copied out.
        dc.PatBlt(-1000, -1000, 5000, 5000, WHITENESS);
        const POINT a{c.seg.left, c.seg.top}, b{c.seg.right, c.seg.bottom};
        POINT band[4];
        PalGeo::BandCorners(a, b, kWidth, band);
        CBrush brush;
        ASSERT_TRUE(brush.CreateSolidBrush(RGB(200, 0, 0)));
        CBrush* pOldBrush = dc.SelectObject(&brush);
        CGdiObject* pOldPen = dc.SelectStockObject(NULL_PEN);
        dc.SetPolyFillMode(WINDING);
        // The pieces are filled separately, so where a head overlaps the band the pixels stay
        // painted; there is no combined outline whose overlaps could cancel out.
        dc.Polygon(band, 4);
        // Each end serves once as the tip, with the other end giving the direction of the head.
        for (const auto& [tip, other] : {std::pair{a, b}, std::pair{b, a}}) {
            POINT tri[3];
            tri[1] = tip;
            PalGeo::ArrowWings(tip, other, line.m_effect.m_sizeLineEnd.cx, kWidth, &tri[0], &tri[2]);
            dc.Polygon(tri, 3);
        }
        // The brush must leave the device context before it goes out of scope and is destroyed.
        dc.SelectObject(pOldBrush);
        if (pOldPen)
            dc.SelectObject(pOldPen);
        const std::vector<COLORREF> oracle = view.Canvas().Pixels();

        ASSERT_EQ(drawn.size(), oracle.size());
        int painted = 0, differ = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            painted += oracle[i] != RGB(255, 255, 255);
            differ += drawn[i] != oracle[i];
        }
        // Guards the comparison below: two blank pictures would also agree. It also makes the one
        // percent allowance at least ten pixels.
        EXPECT_GT(painted, 1000) << c.name;
        // Only pixels on the pieces' shared edges may fall either way.
        EXPECT_LE(differ, painted / 100) << c.name << ": " << differ << " of " << painted;
    }
}

} // namespace linetest

namespace linetest {

TEST(PalLine, HitWithinFiveUnitsOfItsAxis)
{
    doctest::TestDoc doc;
    CPalLine line(0, 100, &doc.Paper());
    line.SetRect(0, 100, 200, 100);
    // The line runs along y = 100 from x 0 to 200. Points 4 units off on either side hit and 7
    // units off misses; (250, 100) is on the axis but beyond the end.
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{100, 100, true}, {100, 104, true}, {100, 96, true}, {100, 107, false}, {250, 100, false}};
    for (const auto& c : cases)
        EXPECT_EQ(line.HitTest(c.x, c.y, nullptr, FALSE) != 0, c.hit) << c.x << "," << c.y;
    // Turned a quarter turn about its centre, the line stands upright through (100, 100).
    line.SetAngle(kPi / 2);
    // After the turn the line covers x = 100 from y 0 to 200, so this point is 2 units away. (20,
    // 100), checked next, lay on the line before the turn and has to miss now.
    EXPECT_NE(line.HitTest(102, 20, nullptr, FALSE), 0);
    EXPECT_EQ(line.HitTest(20, 100, nullptr, FALSE), 0);
}

} // namespace linetest

namespace linetest {

TEST(PalLine, MoveByCarriesSegmentAndFirstPoint)
{
    doctest::TestDoc doc;
    CPalLine line(100, 50, &doc.Paper());
    line.SetRect(0, 50, 100, 150);
    // This line falls from right to left, so left is greater than right. Moving must shift the
    // segment without normalising it, while the tracking rectangle stays normalised.
    line.m_rectSeg = line.m_rectSegSaved = CRect(100, 50, 0, 150);
    line.MoveBy(10, 20, nullptr);
    EXPECT_EQ(line.m_rectSeg, CRect(110, 70, 10, 170));
    EXPECT_EQ(line.m_rectTrack, CRect(10, 70, 110, 170));
    EXPECT_EQ(line.m_ptFirst, CPoint(110, 70));
    // Until this call the move lives in the tracking fields; it copies them to the committed
    // rectangle and the saved first point. A null view leaves out the drawing but not the commit.
    line.InvalidateChange(nullptr);
    EXPECT_EQ(line.m_rect, CRect(10, 70, 110, 170));
    EXPECT_EQ(line.m_ptFirstSaved, CPoint(110, 70));
}

} // namespace linetest
