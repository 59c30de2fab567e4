#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DibTestUtil.h"
#include "dibcore/Blend.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "dibcore/FillEffect.h"
#include "platform/gdi/Gdi.h"

namespace {

// A memory context on a bitmap filled with one colour.
struct PaintCanvas {
    CDC dc;
    CBitmap bitmap;
    explicit PaintCanvas(COLORREF fill, int w = 8, int h = 8)
    {
        EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
        EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, w, h));
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, fill);
    }
    COLORREF At(int x, int y) { return dc.GetPixel(x, y); }
};

} // namespace

TEST(DibPaint, PaintStretchesThePartAsked)
{
    PaintCanvas canvas(RGB(1, 2, 3));
    CDib pic;
    dibtest::Fill24(pic, 4, 1, [](int x, int) { return x < 2 ? RGB(200, 0, 0) : RGB(0, 0, 200); });
    const RECT src{2, 0, 4, 1};
    const RECT dest{1, 1, 3, 3};
    pic.Paint(&canvas.dc, &dest, &src);
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 0, 200));
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 200));
    EXPECT_EQ(canvas.At(3, 3), RGB(1, 2, 3));
    EXPECT_EQ(canvas.At(0, 0), RGB(1, 2, 3));

    // An empty source is the whole picture; the context's origin is honoured.
    canvas.dc.SetViewportOrg(4, 4);
    const RECT whole{0, 0, 0, 0};
    const RECT at{0, 0, 4, 1};
    pic.Paint(&canvas.dc, &at, &whole);
    canvas.dc.SetViewportOrg(0, 0);
    EXPECT_EQ(canvas.At(4, 4), RGB(200, 0, 0));
    EXPECT_EQ(canvas.At(7, 4), RGB(0, 0, 200));
    EXPECT_EQ(canvas.At(4, 5), RGB(1, 2, 3));
}

TEST(DibPaint, PaintAlphaBlendsOverTheBackground)
{
    PaintCanvas canvas(RGB(0, 0, 200));
    CDib pic;
    ASSERT_TRUE(pic.InitDibData(24, 3, 1, 0));
    for (int x = 0; x < 3; ++x) {
        pic.m_pBits[3 * x] = 0;       // blue
        pic.m_pBits[3 * x + 1] = 50;  // green
        pic.m_pBits[3 * x + 2] = 250; // red
    }
    CDib alpha;
    ASSERT_TRUE(alpha.InitDibData(8, 3, 1, 0));
    alpha.m_pBits[0] = 255;
    alpha.m_pBits[1] = 102; // two fifths
    alpha.m_pBits[2] = 0;
    const RECT dest{1, 1, 4, 2};
    const RECT src{0, 0, 3, 1};
    pic.PaintAlpha(&canvas.dc, &dest, &src, &alpha, POINT{0, 0}, 0);
    EXPECT_EQ(canvas.At(1, 1), RGB(250, 50, 0));
    EXPECT_EQ(canvas.At(2, 1), RGB(100, 20, 120));
    EXPECT_EQ(canvas.At(3, 1), RGB(0, 0, 200));
    EXPECT_EQ(canvas.At(1, 2), RGB(0, 0, 200));

    // A shadow offset paints the shape in the shadow colour first, moved by the offset.
    PaintCanvas shadowed(RGB(255, 255, 255));
    // A 2 x 2 destination whose top-left pixel alone is opaque leaves the shadow room.
    CDib padded;
    ASSERT_TRUE(padded.InitDibData(24, 2, 2, 90));
    CDib paddedAlpha;
    ASSERT_TRUE(paddedAlpha.InitDibData(8, 2, 2, 0));
    paddedAlpha.RowBits(1)[0] = 255;
    const RECT room{2, 2, 4, 4};
    padded.PaintAlpha(&shadowed.dc, &room, nullptr, &paddedAlpha, POINT{1, 1}, RGB(0, 0, 0));
    EXPECT_EQ(shadowed.At(2, 2), RGB(90, 90, 90));
    EXPECT_EQ(shadowed.At(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(shadowed.At(3, 2), RGB(255, 255, 255));
}

TEST(DibPaint, ABlurredEdgeIsTheMeanOfEachLevelsNeighbours)
{
    // Black through an alpha of scattered levels, 1:1 on white: each pixel shows the rounded mean
    // of the levels around it (those inside the picture) as its coverage.
    const int w = 23, h = 17;
    PaintCanvas canvas(RGB(255, 255, 255), w, h);
    CDib pic, alpha;
    ASSERT_TRUE(pic.InitDibData(24, w, h, 0) && alpha.InitDibData(8, w, h, 0));
    auto level = [](int x, int y) { return (x * 97 + y * 61 + x * y * 13) % 256; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha.RowBits(h - 1 - y)[x] = static_cast<BYTE>(level(x, y));
    pic.SetBlurEdge(TRUE);
    ASSERT_TRUE(pic.PaintCropRgn(&canvas.dc, &alpha, nullptr, RECT{0, 0, w, h}, FALSE));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum = 0, n = 0;
            for (int yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
                for (int xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx, ++n)
                    sum += level(xx, yy);
            const int a = (sum + n / 2) / n;
            const int grey = (255 * (255 - a) + 127) / 255;
            ASSERT_EQ(RGB(grey, grey, grey), canvas.At(x, y)) << x << ", " << y;
        }
}

TEST(DibPaint, BlendMaskAndOpacity)
{
    PaintCanvas canvas(RGB(0, 0, 0));
    CDib pic;
    ASSERT_TRUE(pic.InitDibData(24, 4, 2, 200));
    CBlend blend;
    blend.m_rect = CRect(0, 0, 2, 2); // the left half of a 4 x 2 picture
    blend.m_nWidth = 4;
    blend.m_nHeight = 2;
    blend.m_nAlpha = 255;
    blend.m_pMask = new CDib;
    ASSERT_TRUE(blend.m_pMask->InitDibData(8, 2, 2, 255));
    blend.m_pMask->m_pBits[0] = 0; // bottom-left pixel of the mask hides the picture
    ASSERT_TRUE(pic.PaintCrop(&canvas.dc, nullptr, &blend, RECT{0, 0, 4, 2}, RGB(255, 255, 0), FALSE));
    EXPECT_EQ(canvas.At(0, 0), RGB(200, 200, 200));
    EXPECT_EQ(canvas.At(0, 1), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(3, 0), RGB(0, 0, 0)); // outside the blend rectangle

    blend.m_nAlpha = 51; // a fifth
    ASSERT_TRUE(pic.PaintCrop(&canvas.dc, nullptr, &blend, RECT{4, 4, 8, 6}, RGB(255, 255, 0), FALSE));
    EXPECT_EQ(canvas.At(5, 4), RGB(40, 40, 40));
}

TEST(DibPaint, GradientsAndBorders)
{
    PaintCanvas canvas(RGB(9, 9, 9));
    const _FillEffect fill{RGB(255, 0, 0), RGB(0, 0, 255), FILL_MODE_LINEAR, 0, FILL_STYLE_TWO_COLOURS};
    // The gradient spans the reference; only the target is painted.
    DrawFillEffect(&canvas.dc, RECT{0, 0, 4, 1}, RECT{0, 0, 7, 1}, &fill);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(3, 0), RGB(128, 0, 128));
    EXPECT_EQ(canvas.At(4, 0), RGB(9, 9, 9));

    CDib pic;
    ASSERT_TRUE(pic.InitDibData(24, 5, 1, 0));
    ASSERT_TRUE(pic.FillGradient(&canvas.dc, &fill, RECT{0, 0, 0, 0}));
    EXPECT_EQ(pic.GetPointColor(4, 0), RGB(0, 0, 255));

    CDibRegion border;
    ASSERT_TRUE(border.InitRegion(8, 1, 255));
    ASSERT_TRUE(border.AddSelect(RECT{0, 0, 8, 1}, RGN_SHAPE_RECT));
    border.PaintBorder(&canvas.dc, RECT{0, 3, 8, 4}, RGB(0, 0, 0), RGB(255, 255, 255), 0);
    EXPECT_EQ(canvas.At(0, 3), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(3, 3), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(4, 3), RGB(255, 255, 255));
    border.PaintBorder(&canvas.dc, RECT{0, 3, 8, 4}, RGB(0, 0, 0), RGB(255, 255, 255), 1);
    EXPECT_EQ(canvas.At(3, 3), RGB(255, 255, 255)); // the dashes moved by one
}

TEST(DibPaint, FeatheringFadesBeyondTheSelection)
{
    PaintCanvas canvas(RGB(0, 0, 0), 10, 1);
    CDib white;
    ASSERT_TRUE(white.InitDibData(24, 10, 1, 255));
    CDibRegion sel;
    ASSERT_TRUE(sel.InitRegion(10, 1, 255));
    ASSERT_TRUE(sel.AddSelect(RECT{0, 0, 5, 1}, RGN_SHAPE_RECT));
    ASSERT_TRUE(white.PaintCropFuzzy(&canvas.dc, &sel, RECT{0, 0, 10, 1}, 3, 0));
    EXPECT_EQ(canvas.At(4, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(5, 0), RGB(170, 170, 170));  // one pixel out of three: two thirds left
    EXPECT_EQ(canvas.At(6, 0), RGB(85, 85, 85));
    EXPECT_EQ(canvas.At(7, 0), RGB(0, 0, 0));
    // Without a selection it is a plain paint.
    ASSERT_TRUE(white.PaintCropFuzzy(&canvas.dc, nullptr, RECT{0, 0, 10, 1}, 3, 0));
    EXPECT_EQ(canvas.At(9, 0), RGB(255, 255, 255));
}

TEST(DibPaint, ADestinationBeyondThePictureCapsPaintsThePartThatShows)
{
    // Left half red, right half blue, stretched far past the largest picture the library holds;
    // the canvas sees the destination's right end in its first four columns, nothing beyond.
    CDib pic;
    dibtest::Fill24(pic, 2, 2, [](int x, int) { return x < 1 ? RGB(200, 0, 0) : RGB(0, 0, 200); });
    CDib alpha;
    ASSERT_TRUE(alpha.InitDibData(8, 2, 2, 255));
    const RECT dest{-99996, -24996, 4, 25004};
    const RECT whole{0, 0, 0, 0};
    struct Case {
        const char* name;
        std::function<void(CDC*)> paint;
    };
    const Case cases[] = {
        {"plain", [&](CDC* dc) { pic.Paint(dc, &dest, &whole); }},
        {"alpha",
         [&](CDC* dc) {
             pic.PaintAlpha(dc, &dest, &whole, &alpha, POINT{0, 0}, 0);
         }},
        {"cut-out", [&](CDC* dc) { EXPECT_TRUE(pic.PaintCropRgn(dc, &alpha, nullptr, dest, FALSE)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaintCanvas canvas(RGB(255, 255, 255));
        const unsigned failures = DibPaintFailures();
        c.paint(&canvas.dc);
        EXPECT_EQ(DibPaintFailures(), failures);
        EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 200));
        EXPECT_EQ(canvas.At(3, 7), RGB(0, 0, 200));
        EXPECT_EQ(canvas.At(4, 0), RGB(255, 255, 255));
        EXPECT_EQ(canvas.At(7, 7), RGB(255, 255, 255));
    }

    // The kept part itself must be a size the library holds; the scaled whole need not.
    CDib part;
    ASSERT_TRUE(pic.ScaleCrop(&part, 100000, 50000, RECT{0, 100, 20, 103}));
    EXPECT_EQ(part.GetImgWidth(), 20);
    EXPECT_EQ(part.GetImgHeight(), 3);
    EXPECT_EQ(part.GetPointColor(19, 2), RGB(200, 0, 0));
    ASSERT_TRUE(pic.ScaleCrop(&part, 100000, 50000, RECT{99990, 0, 100000, 1}));
    EXPECT_EQ(part.GetPointColor(0, 0), RGB(0, 0, 200));
    EXPECT_FALSE(pic.ScaleCrop(&part, 100000, 50000, RECT{0, 0, DIB_MAX_SIDE + 1, 1}));

    // A part that cannot be drawn leaves the canvas as it was and is counted.
    PaintCanvas canvas(RGB(255, 255, 255));
    const unsigned failures = DibPaintFailures();
    const RECT beyond{0, 0, DIB_MAX_SIDE + 1, 1};
    const RECT small{0, 0, 8, 8};
    pic.Paint(&canvas.dc, &small, &beyond);
    EXPECT_EQ(DibPaintFailures(), failures + 1);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
}
