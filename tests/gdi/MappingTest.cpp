// Mapping modes: logical to device units and back, with the platform's rounding.
#include <gtest/gtest.h>

#include "tests/gdi/GdiTestSupport.h"

namespace {

// The page view's mapping: page units of 1/100 inch at 96 pixels per inch and a zoom in percent.
void MapLikeThePageView(CDC& dc, int zoom, POINT origin)
{
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(origin);
    dc.SetViewportExt(96 * zoom, 96 * zoom);
    dc.SetWindowExt(10000, 10000);
}

} // namespace

TEST(Mapping, PageUnitsToPixelsAtTheViewZooms)
{
    struct Case {
        int zoom;
        POINT logical;
        POINT device; // worked out by hand from 96 × zoom / 10000 and the origin (20, 30)
    } cases[] = {
        {100, {100, 100}, {116, 126}},    // exactly 96
        {100, {1, -1}, {21, 29}},         // 0.96 and -0.96 round to 1 and -1
        {100, {-100, -250}, {-76, -210}}, // -96 and -240
        {10, {5, -5}, {20, 30}},          // 0.48 and -0.48 round to 0
        {10, {6, -6}, {21, 29}},          // 0.576 rounds away from 0 on both sides
        {50, {1000, -1000}, {500, -450}}, // 480
        {125, {33, -33}, {60, -10}},      // 39.6 and -39.6
        {400, {7, -7}, {47, 3}},          // 26.88 and -26.88
        {400, {850, 1100}, {3284, 4254}}, // a letter page at 400 percent
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << k.zoom << " at " << k.logical.x << "," << k.logical.y);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        MapLikeThePageView(dc, k.zoom, POINT{20, 30});
        POINT p = k.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(p.x, k.device.x);
        EXPECT_EQ(p.y, k.device.y);
    }
}

TEST(Mapping, PixelsToPageUnitsRoundHalvesTheSameWayEverywhere)
{
    struct Case {
        int zoom;
        int device; // relative to the viewport origin
        int logical;
    } cases[] = {
        {125, 3, 3},                // 2.5 rounds up
        {125, -3, -2},              // -2.5 rounds up as well: one rule at every position
        {125, 9, 8},                // 7.5
        {125, -9, -7},              // -7.5
        {125, 1, 1},                // 0.83
        {100, 1, 1},                // 1.04
        {100, -1, -1}, {400, 1, 0}, // 0.26
        {400, 2, 1},                // 0.52
        {50, -3, -6},               // -6.25
        {10, 1, 10},                // 10.4
        {10, -1, -10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << k.zoom << " device " << k.device);
        CDC dc;
        ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
        MapLikeThePageView(dc, k.zoom, POINT{100, -40});
        POINT p{100 + k.device, -40 + k.device};
        dc.DPtoLP(&p);
        EXPECT_EQ(p.x, k.logical);
        EXPECT_EQ(p.y, k.logical);
    }
}

TEST(Mapping, ExtentsAndOriginsOfOtherModes)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    // Twips: 1440 to the inch, y grows upwards.
    dc.SetMapMode(MM_TWIPS);
    POINT p{1440, -720};
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, 48);
    // Sizes come out positive although the twips axis runs upwards.
    SIZE margin{150, 150};
    dc.DPtoLP(&margin);
    EXPECT_EQ(margin.cx, 2250); // at 96 pixels per inch, 150 pixels are 2250 twips
    EXPECT_EQ(margin.cy, 2250);
    SIZE back{2250, 2250};
    dc.LPtoDP(&back);
    EXPECT_EQ(back.cx, 150);
    EXPECT_EQ(back.cy, 150);
    // Extents are fixed outside the scalable modes.
    dc.SetWindowExt(1, 1);
    EXPECT_EQ(dc.GetWindowExt().cx, 1440);
    // Isotropic keeps both axes at the smaller scale.
    dc.SetMapMode(MM_ISOTROPIC);
    dc.SetWindowExt(100, 100);
    dc.SetViewportExt(200, 100);
    POINT q{10, 10};
    dc.LPtoDP(&q);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 10);
    // Text mode: origins only.
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(5, 6);
    dc.SetWindowOrg(1, 1);
    POINT r{0, 0};
    dc.LPtoDP(&r);
    EXPECT_EQ(r.x, 4);
    EXPECT_EQ(r.y, 5);
    // A zero extent is refused and changes nothing.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(3, 4);
    EXPECT_EQ(dc.SetWindowExt(0, 7).cx, 0);
    EXPECT_EQ(dc.GetWindowExt().cx, 3);
}

TEST(Mapping, DrawingFollowsTheMapping)
{
    gditest::Canvas c(60, 60, RGB(255, 255, 255));
    MapLikeThePageView(c.dc, 200, POINT{10, 10});
    c.dc.SelectStockObject(BLACK_BRUSH);
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.Rectangle(0, 0, 101, 101); // 1.92 px per 1/100 inch: (10,10)-(204,204) less the null pen's pixel
    RECT box = gditest::DiffBox(gditest::Canvas(60, 60, RGB(255, 255, 255)).Pixels(), c.Pixels(), 60);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 60);
    // A pen width in page units scales too.
    gditest::Canvas d(40, 40, RGB(255, 255, 255));
    MapLikeThePageView(d.dc, 400, POINT{0, 0});
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0)); // 3.84 pixels at 400 percent
    d.dc.SelectObject(&pen);
    d.dc.MoveTo(0, 5);
    d.dc.LineTo(10, 5);
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        dark += d.At(15, y) == 0;
    EXPECT_EQ(dark, 4);
}

TEST(Mapping, PointFontsFollowTheDeviceResolution)
{
    gditest::EnsureGuiApp();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(90, "Sans", &dc));
    LOGFONT lf;
    ASSERT_EQ(font.GetLogFont(&lf), int(sizeof(LOGFONT)));
    EXPECT_EQ(lf.lfHeight, -12); // 9 points at 96 pixels per inch
    EXPECT_STREQ(lf.lfFaceName, "Sans");
}

TEST(Mapping, ScreenAndMemoryContextsReportTheScreen)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(dc.GetDeviceCaps(TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), 0);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 0); // printers only
    EXPECT_FALSE(dc.IsPrinting());
    // Not a printer: a print job cannot start, and without a printing layer no printer opens.
    EXPECT_EQ(dc.StartDoc("page"), SP_ERROR);
    EXPECT_LE(dc.StartPage(), 0);
    CDC printer;
    EXPECT_FALSE(printer.CreateDC("WINSPOOL", "No Such Printer", nullptr, nullptr));
    EXPECT_EQ(printer.GetSafeHdc(), nullptr);
}
