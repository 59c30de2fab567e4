/*
 * Checks the rectangle, point and size types with tables of cases, then with a chain of edits on
 * one rectangle where each step starts from the result of the step before. A rectangle contains
 * its left and top edges but not its right and bottom ones, and the expected values for empty,
 * touching and overlapping rectangles all follow from that.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "platform/base/Geometry.h"

// Lets a failed expectation print the four edges; it takes a RECT, so a CRect prints through it
// too.
static std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

TEST(CRect, EdgesAreExclusive)
{
    const CRect r(0, 0, 2, 2);
    EXPECT_EQ(r.Width(), 2);
    EXPECT_EQ(r.Height(), 2);
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {1, 1, true}, {2, 1, false}, {1, 2, false}, {-1, 0, false}, {2, 2, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.PtInRect(CPoint(c.x, c.y)) != 0, c.inside) << c.x << "," << c.y;

    // Empty means that either extent is zero or negative: (5,5,4,9) is 4 high but -1 wide.
    // Negative coordinates alone do not make a rectangle empty.
    struct EmptyCase {
        CRect r;
        bool empty;
    } empties[] = {{CRect(0, 0, 0, 0), true},
                   {CRect(0, 0, 1, 0), true},
                   {CRect(5, 5, 4, 9), true},
                   {CRect(0, 0, 1, 1), false},
                   {CRect(-3, -3, -2, -2), false}};
    for (const EmptyCase& c : empties)
        EXPECT_EQ(c.r.IsRectEmpty() != 0, c.empty) << c.r;
}

TEST(CRect, IntersectAndUnion)
{
    struct Case {
        CRect a, b;
        bool intersects;
        CRect intersection;
        CRect unionRect;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}, {0, 0, 15, 15}},
        // Touching edges share no point.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, {0, 0, 0, 0}, {0, 0, 30, 30}},
        // An empty rectangle takes no part in a union.
        {{0, 0, 10, 10}, {50, 50, 50, 60}, false, {0, 0, 0, 0}, {0, 0, 10, 10}},
        {{3, 3, 3, 3}, {7, 7, 7, 7}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{2, 2, 4, 4}, {0, 0, 10, 10}, true, {2, 2, 4, 4}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        CRect i;
        EXPECT_EQ(i.IntersectRect(&c.a, &c.b) != 0, c.intersects) << c.a << " & " << c.b;
        // Without an overlap the result is all zeros, not the degenerate (10,0,10,10) that the
        // touching pair would give by plain maximum and minimum.
        EXPECT_EQ(i, c.intersection) << c.a << " & " << c.b;
        EXPECT_EQ(c.a & c.b, c.intersection);
        CRect u;
        u.UnionRect(&c.a, &c.b);
        EXPECT_EQ(u, c.unionRect) << c.a << " | " << c.b;
        EXPECT_EQ(c.a | c.b, c.unionRect);
    }
    // The result may be one of the inputs.
    CRect a(0, 0, 10, 10);
    a.IntersectRect(&a, CRect(5, 0, 20, 5));
    EXPECT_EQ(a, CRect(5, 0, 10, 5));
}

TEST(CRect, NormalizeInflateOffset)
{
    struct Case {
        CRect in;
        CRect normal;
    } cases[] = {
        {{10, 20, 0, 5}, {0, 5, 10, 20}}, {{0, 20, 10, 5}, {0, 5, 10, 20}}, {{1, 2, 3, 4}, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        // NormalizeRect works in place, so a copy keeps the input for the failure message.
        CRect r = c.in;
        r.NormalizeRect();
        EXPECT_EQ(r, c.normal) << c.in;
    }

    CRect r(10, 10, 20, 20);
    r.InflateRect(2, 3);
    EXPECT_EQ(r, CRect(8, 7, 22, 23));
    r.DeflateRect(2, 3);
    EXPECT_EQ(r, CRect(10, 10, 20, 20));
    // Four amounts go to left, top, right and bottom in that order: 10-1, 10-2, 20+3, 20+4.
    r.InflateRect(1, 2, 3, 4);
    EXPECT_EQ(r, CRect(9, 8, 23, 24));
    r.OffsetRect(-9, -8);
    EXPECT_EQ(r, CRect(0, 0, 14, 16));
    r.MoveToXY(5, 6);
    EXPECT_EQ(r, CRect(5, 6, 19, 22));
    EXPECT_EQ(r.Size(), CSize(14, 16));
    EXPECT_EQ(r.TopLeft(), CPoint(5, 6));
    EXPECT_EQ(r.BottomRight(), CPoint(19, 22));
    EXPECT_EQ(r.CenterPoint(), CPoint(12, 14));
    // The operators return a new rectangle and leave r alone, so the next line still starts from
    // (5,6,19,22).
    EXPECT_EQ(r + CPoint(1, 1), CRect(6, 7, 20, 23));
    EXPECT_EQ(r - CSize(5, 6), CRect(0, 0, 14, 16));
}

TEST(CPointCSize, Arithmetic)
{
    CPoint p(3, 4);
    p += CSize(1, 1);
    EXPECT_EQ(p, CPoint(4, 5));
    EXPECT_EQ(p - CPoint(1, 2), CSize(3, 3));
    EXPECT_EQ(p - CSize(4, 5), CPoint(0, 0));
    EXPECT_EQ(-p, CPoint(-4, -5));
    // A packed mouse position keeps its sign.
    CPoint m(static_cast<DWORD_PTR>(MAKELPARAM(static_cast<WORD>(-7), 9)));
    // The low word holds 0xFFF9, which has to be read as -7 and not as 65529.
    EXPECT_EQ(m, CPoint(-7, 9));
    EXPECT_EQ(CSize(2, 3) + CSize(1, 1), CSize(3, 4));
}
