// Regions and clipping.
#include <gtest/gtest.h>

#include "tests/gdi/GdiTestSupport.h"

TEST(Regions, PolygonFillModes)
{
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    // A ray from the centre crosses two edges running the same way round: the winding number 2 is
    // not zero, so WINDING includes the centre, while the even crossing count makes ALTERNATE
    // leave it out. Each spike is wound once and belongs to both.
    CRgn winding, alternate;
    ASSERT_TRUE(winding.CreatePolygonRgn(star, 5, WINDING));
    ASSERT_TRUE(alternate.CreatePolygonRgn(star, 5, ALTERNATE));
    struct Case {
        POINT p;
        bool inWinding, inAlternate;
    } cases[] = {
        {{50, 50}, true, false},                            // centre pentagon
        {{50, 10}, true, true},                             // top spike
        {{10, 37}, true, true},                             // left spike
        {{25, 85}, true, true},                             // bottom-left spike
        {{50, 85}, false, false},                           // between the lower spikes
        {{2, 0}, false, false},   {{99, 35}, false, false}, // right edge is excluded
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.p.x << "," << k.p.y);
        EXPECT_EQ(winding.PtInRegion(k.p) != 0, k.inWinding);
        EXPECT_EQ(alternate.PtInRegion(k.p) != 0, k.inAlternate);
    }
    // The box holds the pixel centres inside; the sharp tips may miss every centre.
    RECT box;
    EXPECT_EQ(winding.GetRgnBox(&box), COMPLEXREGION);
    // The vertices span (2,0)-(98,90); each side may fall up to two pixels short of that but never
    // beyond it.
    EXPECT_GE(box.left, 2);
    EXPECT_LE(box.left, 4);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.top, 2);
    EXPECT_LE(box.right, 98);
    EXPECT_GE(box.right, 96);
    EXPECT_LE(box.bottom, 90);
    EXPECT_GE(box.bottom, 88);
}

TEST(Regions, PolygonRegionCoversWhatPolygonFills)
{
    POINT tri[] = {{3, 2}, {27, 9}, {8, 25}};
    CRgn rgn;
    ASSERT_TRUE(rgn.CreatePolygonRgn(tri, 3, WINDING));
    gditest::Canvas c(30, 30, RGB(255, 255, 255));
    // An outline would blacken pixels beyond the interior, and the comparison below demands an
    // exact match for every pixel.
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.SelectStockObject(BLACK_BRUSH);
    c.dc.SetPolyFillMode(WINDING);
    c.dc.Polygon(tri, 3);
    std::vector<DWORD> px = c.Pixels();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(px[size_t(y) * 30 + size_t(x)] == 0, rgn.PtInRegion(x, y) != 0) << x << "," << y;
}

TEST(Regions, CombineGivesKindsAndBoxes)
{
    struct Case {
        int mode;
        int kind;
        RECT box;
        POINT in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 2}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {7, 7}, {12, 12}},
    };
    // The sources overlap in (5,5)-(10,10). OR and XOR share the box (0,0)-(15,15), so only the
    // probe points tell them apart: (7,7) lies in the overlap, which XOR drops.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        CRgn a, b, r;
        a.CreateRectRgn(0, 0, 10, 10);
        b.CreateRectRgn(5, 5, 15, 15);
        // CombineRgn writes into an existing region, so the destination needs a handle first, even
        // if it is empty.
        r.CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(r.CombineRgn(&a, &b, k.mode), k.kind);
        RECT box;
        r.GetRgnBox(&box);
        EXPECT_EQ(box.left, k.box.left);
        EXPECT_EQ(box.top, k.box.top);
        EXPECT_EQ(box.right, k.box.right);
        EXPECT_EQ(box.bottom, k.box.bottom);
        EXPECT_TRUE(r.PtInRegion(k.in));
        EXPECT_FALSE(r.PtInRegion(k.out));
    }
    CRgn a, b, empty;
    a.CreateRectRgn(0, 0, 4, 4);
    b.CreateRectRgn(10, 10, 14, 14);
    empty.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(empty.CombineRgn(&a, &b, RGN_AND), NULLREGION);
    // Moving (0,0)-(4,4) by 10 both ways puts it exactly on b, so the two compare equal although
    // they are separate regions.
    EXPECT_EQ(a.OffsetRgn(10, 10), SIMPLEREGION);
    EXPECT_TRUE(a.EqualRgn(&b));
    // The probe shares just the pixel (13,13) with b, whose right and bottom edges at 14 are
    // excluded.
    RECT probe{13, 13, 20, 20}, away{20, 20, 30, 30};
    EXPECT_TRUE(b.RectInRegion(&probe));
    EXPECT_FALSE(b.RectInRegion(&away));
}

TEST(Regions, BadHandlesAndArgumentsFail)
{
    CRgn a, dest;
    a.CreateRectRgn(0, 0, 5, 5);
    dest.CreateRectRgn(0, 0, 0, 0);
    // RGN_AND needs both sources; RGN_COPY is the mode that reads only the first.
    EXPECT_EQ(CombineRgn(dest, a, nullptr, RGN_AND), ERROR);
    EXPECT_EQ(CombineRgn(dest, a, a, 99), ERROR);
    POINT one[] = {{1, 1}};
    CRgn bad;
    EXPECT_FALSE(bad.CreatePolygonRgn(one, 1, WINDING));
    EXPECT_FALSE(bad.CreatePolygonRgn(one, 1, 7));
    // A deleted handle is no longer a region.
    HRGN h = CreateRectRgn(0, 0, 3, 3);
    EXPECT_TRUE(DeleteObject(h));
    // The first call already destroyed the object, so the stale handle must be reported as a
    // failure here and in the calls below.
    EXPECT_FALSE(DeleteObject(h));
    EXPECT_EQ(OffsetRgn(h, 1, 1), ERROR);
    EXPECT_FALSE(PtInRegion(h, 1, 1));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
}

TEST(Regions, EllipseAndRoundedRegionsStayInTheirBoxes)
{
    CRgn e, rr;
    ASSERT_TRUE(e.CreateEllipticRgn(0, 0, 20, 10));
    // A 6 by 6 corner ellipse rounds off only 3 pixels each way: the corner (0,0) is cut away,
    // while (0,5) and (10,0) on the straight edges stay inside.
    ASSERT_TRUE(rr.CreateRoundRectRgn(0, 0, 20, 10, 6, 6));
    RECT box;
    e.GetRgnBox(&box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 10);
    EXPECT_TRUE(e.PtInRegion(10, 5));
    EXPECT_FALSE(e.PtInRegion(0, 0));
    EXPECT_TRUE(rr.PtInRegion(0, 5));
    EXPECT_FALSE(rr.PtInRegion(0, 0));
    EXPECT_TRUE(rr.PtInRegion(10, 0));
}

// Each case installs a clip, then paints the whole canvas black by two routes, a solid rectangle
// and an ellipse large enough to cover both probe points. The outer probe stays white only if both
// routes respect the clip. The intersect case also pins the edges: (7,7) is painted and (8,8) is
// not.
TEST(Clipping, ClipRegionsStopFills)
{
    struct Case {
        const char* name;
        std::function<void(CDC&)> clip;
        POINT in, out;
    } cases[] = {
        {"select",
         [](CDC& dc) {
             // This region is destroyed when the lambda returns, before anything is drawn, so the
             // clip must not depend on it afterwards.
             CRgn r;
             r.CreateRectRgn(2, 2, 8, 8);
             dc.SelectClipRgn(&r);
         },
         {5, 5},
         {9, 9}},
        {"intersect", [](CDC& dc) { dc.IntersectClipRect(2, 2, 8, 8); }, {7, 7}, {8, 8}},
        {"exclude", [](CDC& dc) { dc.ExcludeClipRect(2, 2, 8, 8); }, {1, 1}, {2, 2}},
        {"and with a polygon",
         [](CDC& dc) {
             // The probe (9,9) is inside this rectangle but beyond the triangle's slanted side x +
             // y = 10, so it stays white only if the polygon really narrows the clip.
             dc.IntersectClipRect(0, 0, 10, 10);
             POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
             CRgn r;
             r.CreatePolygonRgn(tri, 3, WINDING);
             dc.SelectClipRgn(&r, RGN_AND);
         },
         {2, 2},
         {9, 9}},
        {"diff",
         [](CDC& dc) {
             // No clip was set before, so the strip is taken out of the whole canvas: columns 0 to
             // 4 are blocked and painting starts at column 5.
             CRgn r;
             r.CreateRectRgn(0, 0, 5, 20);
             dc.SelectClipRgn(&r, RGN_DIFF);
         },
         {6, 6},
         {4, 4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        gditest::Canvas c(16, 16, RGB(255, 255, 255));
        k.clip(c.dc);
        c.dc.FillSolidRect(0, 0, 16, 16, RGB(0, 0, 0));
        c.dc.SelectStockObject(BLACK_BRUSH);
        c.dc.Ellipse(-5, -5, 30, 30);
        EXPECT_EQ(c.At(k.in.x, k.in.y), 0u);
        EXPECT_EQ(c.At(k.out.x, k.out.y), 0xFFFFFFu);
    }
}

TEST(Clipping, ClipBoxInLogicalUnitsAndRemoval)
{
    gditest::Canvas c(100, 80, RGB(255, 255, 255));
    RECT box;
    // With no clip set, the box is the whole bitmap.
    EXPECT_EQ(c.dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box.right, 100);
    EXPECT_EQ(box.bottom, 80);
    c.dc.SetMapMode(MM_ANISOTROPIC);
    // One logical unit becomes two pixels from here until the return to MM_TEXT.
    c.dc.SetWindowExt(1, 1);
    c.dc.SetViewportExt(2, 2);
    c.dc.IntersectClipRect(5, 5, 20, 30); // device (10,10)-(40,60)
    c.dc.GetClipBox(&box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 5);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 30);
    CRgn got;
    got.CreateRectRgn(0, 0, 0, 0);
    // The result is 1 when a clip region is set and 0 when there is none, as after the removal
    // below.
    EXPECT_EQ(GetClipRgn(c.dc, got), 1);
    got.GetRgnBox(&box);
    EXPECT_EQ(box.right, 40); // device units
    c.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(GetClipRgn(c.dc, got), 0);
    // Logical (45,35) is device (90,70): outside the removed clip but still on the 100 by 80
    // bitmap.
    EXPECT_TRUE(c.dc.PtVisible(45, 35));
    // Filling and inverting a region given in logical units.
    CRgn r;
    // At two pixels per unit this fills device (2,2)-(6,6), so (5,5) is the last black pixel on
    // the diagonal and (6,6) stays white.
    r.CreateRectRgn(1, 1, 3, 3);
    CBrush black(RGB(0, 0, 0));
    c.dc.FillRgn(&r, &black);
    c.dc.SetMapMode(MM_TEXT);
    EXPECT_EQ(c.At(2, 2), 0u);
    EXPECT_EQ(c.At(5, 5), 0u);
    EXPECT_EQ(c.At(6, 6), 0xFFFFFFu);
    // In text mode the same region covers device (1,1)-(3,3), so the pixel (2,2) filled above
    // turns white again.
    c.dc.InvertRgn(&r);
    EXPECT_EQ(c.At(2, 2), 0xFFFFFFu);
}

TEST(Regions, DataRoundTripWithScaling)
{
    CRgn src;
    src.CreateRectRgn(0, 0, 10, 10);
    CRgn hole;
    hole.CreateRectRgn(3, 3, 6, 6);
    // The destination is also the first source. The result is a square with a hole, which takes
    // several rectangles to describe.
    src.CombineRgn(&src, &hole, RGN_DIFF);
    // A null buffer asks for the size needed, header and rectangles together.
    int size = src.GetRegionData(nullptr, 0);
    ASSERT_GT(size, int(sizeof(RGNDATAHEADER)));
    std::vector<char> buf(static_cast<size_t>(size));
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    EXPECT_EQ(src.GetRegionData(data, size - 1), 0); // too small
    EXPECT_EQ(src.GetRegionData(data, size), size);

    CRgn same, doubled;
    ASSERT_TRUE(same.CreateFromData(nullptr, size, data));
    EXPECT_TRUE(same.EqualRgn(&src));
    // Maps x to 2x + 5 and y to 2y, so the box (0,0)-(10,10) becomes (5,0)-(25,20) and the hole
    // (3,3)-(6,6) becomes (11,6)-(17,12).
    XFORM twice{2, 0, 0, 2, 5, 0};
    ASSERT_TRUE(doubled.CreateFromData(&twice, size, data));
    RECT box;
    doubled.GetRgnBox(&box);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 25);
    EXPECT_EQ(box.bottom, 20);
    EXPECT_FALSE(doubled.PtInRegion(13, 8)); // the hole, doubled
    EXPECT_TRUE(doubled.PtInRegion(10, 5));

    // A header that promises more rectangles than the data holds is refused.
    data->rdh.nCount += 1;
    CRgn broken;
    EXPECT_FALSE(broken.CreateFromData(nullptr, size, data));
}

TEST(Regions, FrameOfARegion)
{
    gditest::Canvas c(16, 16, RGB(255, 255, 255));
    CRgn r;
    r.CreateRectRgn(2, 2, 12, 12);
    CBrush black(RGB(0, 0, 0));
    // The frame lies inside the region, 2 pixels wide at the left and right and 1 pixel high at
    // the top and bottom: columns 2, 3, 10 and 11 and rows 2 and 11 turn black, and the pixels
    // just outside stay white.
    EXPECT_TRUE(c.dc.FrameRgn(&r, &black, 2, 1));
    struct Case {
        int x, y;
        bool dark;
    } cases[] = {{2, 5, true}, {3, 5, true}, {4, 5, false}, {11, 5, true}, {10, 5, true}, {9, 5, false},
                 {6, 2, true}, {6, 3, false}, {6, 11, true}, {6, 10, false}, {1, 5, false}, {12, 5, false}};
    for (const Case& k : cases)
        EXPECT_EQ(c.At(k.x, k.y) == 0, k.dark) << k.x << "," << k.y;
    // A frame of zero width is refused.
    EXPECT_FALSE(c.dc.FrameRgn(&r, &black, 0, 1));
}
