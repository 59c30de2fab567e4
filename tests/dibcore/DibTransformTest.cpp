/*
 * Checks the geometric and compositing operations of CDib on small pictures whose results can be
 * worked out by hand. Each test builds a picture, runs operations that change it in place or write
 * to a second CDib, and reads size and pixels back. GetPointColor counts rows from the top, while
 * RowBits and m_pBits reach the stored rows, which run bottom-up. Px serves both as the fill and
 * as the expected value, so a moved pixel shows where it came from.
 */
#include <gtest/gtest.h>

#include "DibTestUtil.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

#include <cmath>

namespace {

// Pixel (x, y) of the 3 x 2 fixture: a different colour everywhere.
COLORREF Px(int x, int y)
{
    // Red depends on x alone and green on y alone, so a wrong column and a wrong row show up
    // separately: (2, 1) gives 12, 21, 51.
    return RGB(10 + x, 20 + y, 30 + 10 * x + y);
}

void Fixture(CDib& dib)
{
    dibtest::Fill24(dib, 3, 2, Px);
}

} // namespace

TEST(DibTransform, CropKeepsThePartAndFillsOutside)
{
    CDib dib;
    Fixture(dib);
    ASSERT_TRUE(dib.Crop(RECT{1, 0, 3, 1}));
    ASSERT_EQ(dib.GetImgWidth(), 2);
    ASSERT_EQ(dib.GetImgHeight(), 1);
    EXPECT_EQ(dib.GetPointColor(0, 0), Px(1, 0));
    EXPECT_EQ(dib.GetPointColor(1, 0), Px(2, 0));

    Fixture(dib);
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(3, 2, 255));
    rgn.SetSelectedAt(2, 1, true);
    // The 2 x 2 result covers source columns 2 to 3 and rows 1 to 2, of which only (2, 1) exists;
    // the rest gets the fill 9. The region is cropped by the same rectangle, so its selected pixel
    // moves from (2, 1) to (0, 0).
    ASSERT_TRUE(dib.Crop(RECT{2, 1, 4, 3}, 9, &rgn)); // reaches past the picture
    EXPECT_EQ(dib.GetPointColor(0, 0), Px(2, 1));
    EXPECT_EQ(dib.GetPointColor(1, 1), RGB(9, 9, 9));
    ASSERT_EQ(rgn.m_nWidth, 2);
    EXPECT_TRUE(rgn.IsSelectedAt(0, 0));
    EXPECT_FALSE(rgn.IsSelectedAt(1, 1));

    // The first rectangle has no width, the second has its right edge left of its left one. Both
    // are refused, and the picture stays 2 wide from the crop before.
    for (RECT bad : {RECT{1, 1, 1, 2}, RECT{2, 0, 1, 1}}) {
        EXPECT_FALSE(dib.Crop(bad));
        EXPECT_EQ(dib.GetImgWidth(), 2);
    }
}

TEST(DibTransform, MirrorsAndQuarterTurnsMoveEveryPixel)
{
    const double kHalfPi = std::acos(-1.0) / 2;
    // Expected positions are written as the inverse mapping: for the clockwise quarter turn,
    // result (0, 0) comes from source (0, 1), the lower left pixel. The single precision entry is
    // about 4.4e-8 above a quarter turn and must still move the pixels exactly.
    struct Case {
        const char* name;
        int w, h;
        // Where pixel (x, y) of the result comes from in the 3 x 2 fixture.
        int (*sx)(int u, int v);
        int (*sy)(int u, int v);
        bool (*apply)(CDib&);
    } cases[] = {
        {"mirror horizontal", 3, 2, [](int u, int) { return 2 - u; }, [](int, int v) { return v; },
         [](CDib& d) { return d.Mirror(DIB_MIRROR_HORZ) != FALSE; }},
        {"mirror vertical", 3, 2, [](int u, int) { return u; }, [](int, int v) { return 1 - v; },
         [](CDib& d) { return d.Mirror(DIB_MIRROR_VERT) != FALSE; }},
        {"quarter turn clockwise", 2, 3, [](int, int v) { return v; }, [](int u, int) { return 1 - u; },
         [](CDib& d) { return d.Rotate(std::acos(-1.0) / 2, 0) != FALSE; }},
        {"quarter turn from single precision", 2, 3, [](int, int v) { return v; },
         [](int u, int) { return 1 - u; }, [](CDib& d) { return d.Rotate(1.5707963705062866, 0) != FALSE; }},
        {"quarter turn back", 2, 3, [](int, int v) { return 2 - v; }, [](int u, int) { return u; },
         [](CDib& d) { return d.Rotate(-std::acos(-1.0) / 2, 0) != FALSE; }},
        {"half turn", 3, 2, [](int u, int) { return 2 - u; }, [](int, int v) { return 1 - v; },
         [](CDib& d) { return d.Rotate(std::acos(-1.0), 0) != FALSE; }},
    };
    (void)kHalfPi;
    for (const Case& c : cases) {
        CDib dib;
        Fixture(dib);
        ASSERT_TRUE(c.apply(dib)) << c.name;
        ASSERT_EQ(dib.GetImgWidth(), c.w) << c.name;
        ASSERT_EQ(dib.GetImgHeight(), c.h) << c.name;
        for (int v = 0; v < c.h; ++v)
            for (int u = 0; u < c.w; ++u)
                EXPECT_EQ(dib.GetPointColor(u, v), Px(c.sx(u, v), c.sy(u, v)))
                    << c.name << " at " << u << "," << v;
    }

    // Paletted pictures turn exactly too and keep their depth.
    CDib mono;
    ASSERT_TRUE(mono.InitDibData(1, 9, 1, 0));
    // The highest bit of a byte is the leftmost pixel. A clockwise turn puts the left end on top,
    // so the white pixel is expected at (0, 0) and the ninth, stored in the second byte, at (0,
    // 8).
    mono.m_pBits[0] = 0x80; // pixel 0 white
    ASSERT_TRUE(mono.Rotate(std::acos(-1.0) / 2, 0));
    EXPECT_EQ(mono.GetBitCount(), 1);
    ASSERT_EQ(mono.GetImgHeight(), 9);
    EXPECT_EQ(mono.GetPointColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.GetPointColor(0, 8), RGB(0, 0, 0));
}

TEST(DibTransform, FreeRotationGrowsAndFillsTheCorners)
{
    CDib dib;
    dibtest::Fill24(dib, 40, 20, [](int, int) { return RGB(0, 0, 200); });
    const double angle = std::acos(-1.0) / 6; // 30 degrees
    ASSERT_TRUE(dib.Rotate(angle, 255));
    // The box around the turned picture: 34.64 + 10 = 44.64 gives 45 wide, 20 + 17.32 = 37.32
    // gives 38 high. Taking off 1e-6 stops rounding noise on a whole number from adding a pixel.
    EXPECT_EQ(dib.GetImgWidth(),
              static_cast<int>(std::ceil(40 * std::cos(angle) + 20 * std::sin(angle) - 1e-6)));
    EXPECT_EQ(dib.GetImgHeight(),
              static_cast<int>(std::ceil(40 * std::sin(angle) + 20 * std::cos(angle) - 1e-6)));
    EXPECT_EQ(dib.GetPointColor(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(dib.GetPointColor(dib.GetImgWidth() / 2, dib.GetImgHeight() / 2), RGB(0, 0, 200));

    CDib same;
    dibtest::Fill24(same, 40, 20, [](int, int) { return RGB(0, 0, 200); });
    ASSERT_TRUE(same.RotateFreeAngleR(angle, 0));
    EXPECT_EQ(same.GetImgWidth(), 40);
    EXPECT_EQ(same.GetPointColor(0, 0), RGB(0, 0, 0));

    EXPECT_FALSE(same.Rotate(std::nan(""), 0));
}

TEST(DibTransform, SpecialAngles)
{
    const double pi = std::acos(-1.0);
    // Angles are reduced to one full turn, so -pi / 2 counts as 270 and 2 * pi as 0. A tiny error
    // as in 3.1415927 is tolerated, 0.01 is not; -1 stands for an angle that is no quarter turn.
    struct Case {
        double angle;
        int expected;
    } cases[] = {{0, 0},
                 {pi / 2, 90},
                 {pi, 180},
                 {3 * pi / 2, 270},
                 {-pi / 2, 270},
                 {2 * pi, 0},
                 {1.5707963705062866, 90},
                 {3.1415927, 180},
                 {pi / 6, -1},
                 {0.01, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ThIsSpecialAngle(c.angle), c.expected) << c.angle;
}

TEST(DibTransform, ScaleAveragesAndThumbnailsKeepProportions)
{
    CDib dib;
    // Two black, then two coloured pixels: halving averages equal pairs and keeps both colours
    // exact, and the next halving mixes them to (0 + 200) / 2 = 100, 50 and 25.
    dibtest::Fill24(dib, 4, 1, [](int x, int) { return x < 2 ? RGB(0, 0, 0) : RGB(200, 100, 50); });
    ASSERT_TRUE(dib.Scale(2, 1, DIB_SCALE_SMOOTH));
    EXPECT_EQ(dib.GetPointColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dib.GetPointColor(1, 0), RGB(200, 100, 50));
    ASSERT_TRUE(dib.Scale(1, 1, DIB_SCALE_SMOOTH));
    EXPECT_EQ(dib.GetPointColor(0, 0), RGB(100, 50, 25));

    // A tall picture shrunk to one pixel averages every row; enlarging interpolates between centres.
    CDib tall;
    ASSERT_TRUE(tall.InitDibData(8, 1, 1000, 0));
    for (int y = 0; y < 1000; y += 2)
        tall.RowBits(y)[0] = 200;
    ASSERT_TRUE(tall.Scale(1, 1, DIB_SCALE_SMOOTH));
    EXPECT_EQ(tall.GetPointColor(0, 0), RGB(100, 100, 100));
    CDib pair;
    ASSERT_TRUE(pair.InitDibData(8, 2, 1, 0));
    // Result centres fall at -0.25, 0.25, 0.75 and 1.25 in source pixels. The outer two are
    // clamped to the end pixels, the inner two weigh 200 by 1/4 and 3/4: 50 and 150.
    pair.m_pBits[1] = 200;
    ASSERT_TRUE(pair.Scale(4, 1, DIB_SCALE_SMOOTH));
    const int expected[4] = {0, 50, 150, 200};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetRValue(pair.GetPointColor(x, 0)), expected[x]) << x;

    // The smaller of the two ratios scales both sides: 400 x 300 into 100 x 100 takes 1/4 and
    // gives 100 x 75. A small picture is enlarged, 50 x 25 by 2.
    struct Case {
        int w, h, boxW, boxH, expectW, expectH;
    } cases[] = {
        {400, 300, 100, 100, 100, 75}, {300, 400, 100, 100, 75, 100},  {10, 1000, 100, 100, 1, 100},
        {50, 25, 100, 100, 100, 50},   {160, 120, 160, 120, 160, 120},
    };
    for (const Case& c : cases) {
        CDib pic;
        ASSERT_TRUE(pic.InitDibData(24, c.w, c.h, 128));
        ASSERT_TRUE(pic.CreateThumbail(SIZE{c.boxW, c.boxH}));
        EXPECT_EQ(pic.GetImgWidth(), c.expectW) << c.w << "x" << c.h;
        EXPECT_EQ(pic.GetImgHeight(), c.expectH) << c.w << "x" << c.h;
        EXPECT_EQ(pic.GetPointColor(0, 0), RGB(128, 128, 128));
    }

    CDib grey;
    ASSERT_TRUE(grey.InitDibData(8, 10, 10, 77));
    CDib part;
    // The rectangle sets the size of the result, 9 - 5 = 4 by 8 - 5 = 3, and the 8-bit depth is
    // kept. A rectangle wholly beyond the 20 x 20 scaled picture is refused.
    ASSERT_TRUE(grey.ScaleCrop(&part, 20, 20, RECT{5, 5, 9, 8}));
    EXPECT_EQ(part.GetImgWidth(), 4);
    EXPECT_EQ(part.GetImgHeight(), 3);
    EXPECT_EQ(part.GetBitCount(), 8);
    EXPECT_EQ(part.GetPointColor(3, 2), RGB(77, 77, 77));
    EXPECT_FALSE(grey.ScaleCrop(&part, 20, 20, RECT{30, 30, 40, 40}));
}

TEST(DibTransform, SubImagePasteAndMerge)
{
    CDib dib;
    dibtest::Fill24(dib, 6, 4, [](int x, int y) { return RGB(x * 40, y * 60, 7); });
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(6, 4, 255));
    rgn.SetSelectedAt(2, 1, true);
    rgn.SetSelectedAt(4, 2, true);
    CDib sub;
    // The result is the bounding box of the selected pixels (2, 1) and (4, 2), which is 3 x 2.
    // Unselected pixels inside the box take the given colour.
    ASSERT_TRUE(dib.GetSubImg(&sub, &rgn, RGB(1, 2, 3)));
    ASSERT_EQ(sub.GetImgWidth(), 3);
    ASSERT_EQ(sub.GetImgHeight(), 2);
    EXPECT_EQ(sub.GetPointColor(0, 0), RGB(80, 60, 7));
    EXPECT_EQ(sub.GetPointColor(2, 1), RGB(160, 120, 7));
    EXPECT_EQ(sub.GetPointColor(1, 0), RGB(1, 2, 3));
    CDibRegion none;
    ASSERT_TRUE(none.InitRegion(6, 4, 255));
    EXPECT_FALSE(dib.GetSubImg(&sub, &none, 0));

    // Paste: the mask's selected pixels are left alone.
    CDib patch;
    ASSERT_TRUE(patch.InitDibData(24, 2, 2, 255));
    CDibRegion keep;
    ASSERT_TRUE(keep.InitRegion(2, 2, 255));
    keep.SetSelectedAt(0, 0, true);
    ASSERT_TRUE(dib.Paste(&patch, &keep, RECT{1, 1, 3, 3}));
    EXPECT_EQ(dib.GetPointColor(1, 1), RGB(40, 60, 7));
    EXPECT_EQ(dib.GetPointColor(2, 1), RGB(255, 255, 255));
    EXPECT_EQ(dib.GetPointColor(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(dib.GetPointColor(3, 3), RGB(120, 180, 7));

    // Merge through an alpha: 0 keeps, 255 replaces, 102 blends two fifths.
    CDib canvas;
    ASSERT_TRUE(canvas.InitDibData(24, 3, 1, 0));
    CDib src;
    ASSERT_TRUE(src.InitDibData(24, 3, 1, 250));
    CDib alpha;
    ASSERT_TRUE(alpha.InitDibData(8, 3, 1, 0));
    alpha.m_pBits[1] = 255;
    alpha.m_pBits[2] = 102;
    // 102 / 255 is 0.4, so the third pixel becomes 0.4 * 250 + 0.6 * 0 = 100.
    ASSERT_TRUE(canvas.Merge(&src, nullptr, RECT{0, 0, 3, 1}, RECT{0, 0, 3, 1}, &alpha));
    EXPECT_EQ(canvas.GetPointColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(canvas.GetPointColor(1, 0), RGB(250, 250, 250));
    EXPECT_EQ(canvas.GetPointColor(2, 0), RGB(100, 100, 100));
}

TEST(DibTransform, ShadowNegationMaskingAndBlackAndWhite)
{
    CDib canvas;
    ASSERT_TRUE(canvas.InitDibData(24, 4, 4, 255));
    CDib mask;
    ASSERT_TRUE(mask.InitDibData(8, 4, 4, 0));
    mask.RowBits(3)[0] = 255; // picture pixel (0, 0)
    // The mask's origin lands on (2, 1). A mask level of 255 gives the full shadow colour, 0
    // leaves the canvas as it was.
    ASSERT_TRUE(canvas.PaintShadow(&mask, POINT{2, 1}, RGB(10, 20, 30)));
    EXPECT_EQ(canvas.GetPointColor(2, 1), RGB(10, 20, 30));
    EXPECT_EQ(canvas.GetPointColor(0, 0), RGB(255, 255, 255));

    ASSERT_TRUE(mask.NegateAlpha());
    EXPECT_EQ(mask.GetPointColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(mask.GetPointColor(1, 0), RGB(255, 255, 255));

    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(4, 4, 255));
    ASSERT_TRUE(rgn.AddSelect(RECT{0, 0, 2, 1}, RGN_SHAPE_RECT));
    ASSERT_TRUE(mask.MaskRegion(&rgn, 0));
    EXPECT_EQ(mask.GetPointColor(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(mask.GetPointColor(2, 0), RGB(255, 255, 255));

    CDib grey;
    dibtest::Fill24(grey, 16, 16, [](int x, int) {
        return x < 4 ? RGB(0, 0, 0) : x < 8 ? RGB(255, 255, 255) : RGB(128, 128, 128);
    });
    ASSERT_TRUE(grey.ConvertToBW());
    EXPECT_EQ(grey.GetBitCount(), 1);
    // Columns 8 to 15 over 16 rows are 128 grey pixels. At level 128 of 255 about 64 of them
    // should turn white; the tolerance leaves the exact dither pattern free.
    int white = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            white += grey.GetPointColor(x, y) == RGB(255, 255, 255);
    EXPECT_EQ(grey.GetPointColor(1, 5), RGB(0, 0, 0));
    EXPECT_EQ(grey.GetPointColor(5, 5), RGB(255, 255, 255));
    EXPECT_NEAR(white, 64, 8); // mid grey dithers to about half white
}
