// Drawing on memory contexts: inverting modes, pixel rules, block transfers and pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Resource.h"
#include "tests/gdi/GdiTestSupport.h"

using gditest::Canvas;

namespace {

// Draws on small memory canvases and compares the pixels read back with values worked out by hand
// or with a second drawing. Canvas pixels are 0xRRGGBB numbers, while RGB() and GetPixel use
// COLORREF with red in the low byte, so the two notations are not interchangeable. Shapes supplies
// the figures for the inverting modes, and Dib24 supplies the pictures whose every colour can be
// computed from its position. Each test builds its own canvases, so the tests do not depend on
// their order.
struct ShapeCase {
    const char* name;
    std::function<void(CDC&)> draw;
};

// The figures use fixed coordinates, so calling draw twice covers the same pixels. The 3-D frame
// brings its own colours, yet it too has to obey the drawing mode: if it simply overwrote pixels,
// a second drawing could not bring them back.
std::vector<ShapeCase> Shapes()
{
    return {
        {"rectangle", [](CDC& dc) { dc.Rectangle(5, 6, 40, 31); }},
        {"line",
         [](CDC& dc) {
             // LineTo moves the current position, so without this MoveTo the second drawing would
             // start at the first one's end, (45, 33).
             dc.MoveTo(3, 4);
             dc.LineTo(45, 33);
         }},
        {"polyline",
         [](CDC& dc) {
             POINT p[] = {{2, 2}, {40, 9}, {10, 30}, {44, 34}};
             dc.Polyline(p, 4);
         }},
        {"ellipse", [](CDC& dc) { dc.Ellipse(4, 3, 43, 34); }},
        {"circle", [](CDC& dc) { dc.Ellipse(10, 5, 31, 26); }},
        {"polygon",
         [](CDC& dc) {
             POINT p[] = {{24, 2}, {44, 20}, {30, 35}, {6, 30}, {3, 9}};
             dc.Polygon(p, 5);
         }},
        {"round rectangle", [](CDC& dc) { dc.RoundRect(4, 4, 42, 33, 12, 10); }},
        {"3-D frame", [](CDC& dc) { dc.Draw3dRect(6, 5, 30, 20, RGB(255, 255, 255), RGB(0, 0, 0)); }},
    };
}

} // namespace

// Each mode undoes itself: NOT twice gives the old value, and so does XOR with the same colour, as
// 0x10 ^ 0xC8 = 0xD8 and 0xD8 ^ 0xC8 = 0x10. This needs the same colour at each pixel both times,
// so dashes and gaps must fall in the same places in both drawings.
TEST(Drawing, InvertingModesDrawnTwiceRestoreEveryPixel)
{
    struct PenCase {
        const char* name;
        int style, width, bkMode;
        bool brush;
    } pens[] = {
        {"solid", PS_SOLID, 1, OPAQUE, false},
        {"dotted, gaps in background colour", PS_DOT, 1, OPAQUE, false},
        {"dotted, transparent gaps", PS_DOT, 1, TRANSPARENT, false},
        {"dash-dot", PS_DASHDOT, 1, OPAQUE, false},
        {"wide", PS_SOLID, 5, OPAQUE, false},
        {"inside frame with a brush", PS_INSIDEFRAME, 3, OPAQUE, true},
    };
    for (int rop : {R2_NOT, R2_XORPEN, R2_NOTXORPEN}) {
        for (const PenCase& pc : pens) {
            for (const ShapeCase& shape : Shapes()) {
                SCOPED_TRACE(std::string(shape.name) + ", " + pc.name + ", mode " + std::to_string(rop));
                Canvas c(48, 36, 0);
                c.FillPattern();
                std::vector<DWORD> before = c.Pixels();
                CPen pen(pc.style, pc.width, RGB(200, 30, 90));
                CBrush brush(RGB(10, 120, 250));
                c.dc.SelectObject(&pen);
                // A new context holds a white brush that would fill closed figures, so the cases
                // without a brush select the null brush and leave just the outline.
                if (pc.brush)
                    c.dc.SelectObject(&brush);
                else
                    c.dc.SelectStockObject(NULL_BRUSH);
                c.dc.SetBkMode(pc.bkMode);
                c.dc.SetROP2(rop);
                shape.draw(c.dc);
                std::vector<DWORD> once = c.Pixels();
                // Guards the check below: a drawing that did nothing would also leave no
                // difference after the second call.
                EXPECT_GT(gditest::CountDiff(before, once), 10) << "the first drawing changed nothing";
                shape.draw(c.dc);
                EXPECT_EQ(gditest::CountDiff(before, c.Pixels()), 0);
            }
        }
    }
}

TEST(Drawing, XorRubberBandInvertsTheGapsOfItsDottedPen)
{
    // A black dotted pen in XOR mode changes only the gaps, which are drawn in white.
    Canvas c(30, 20, RGB(100, 100, 100));
    std::vector<DWORD> before = c.Pixels();
    CPen pen(PS_DOT, 1, RGB(0, 0, 0));
    c.dc.SelectObject(&pen);
    c.dc.SelectStockObject(HOLLOW_BRUSH);
    // XOR with the black pen keeps 0x64. The gaps take the default white background colour, and
    // 0x64 ^ 0xFF = 0x9B, which are the two values expected below.
    c.dc.SetROP2(R2_XORPEN);
    c.dc.Rectangle(2, 2, 28, 18);
    std::vector<DWORD> after = c.Pixels();
    int inverted = 0, kept = 0;
    // Walks along the top edge, row 2 of a canvas 30 pixels wide. It stops before x = 28 because
    // the rectangle leaves out its right side.
    for (int x = 2; x < 28; ++x) {
        DWORD v = after[size_t(2) * 30 + size_t(x)];
        if (v == 0x9B9B9B)
            ++inverted;
        else if (v == 0x646464)
            ++kept;
        else
            ADD_FAILURE() << "pixel " << x << " is " << std::hex << v;
    }
    EXPECT_GT(inverted, 5);
    EXPECT_GT(kept, 5);
    EXPECT_EQ(gditest::CountDiff(before, after) > 0, true);
}

TEST(Drawing, RightAndBottomEdgesAreExcluded)
{
    // The boxes are half-open like the rectangles drawn: right and bottom are the first column and
    // row left unchanged. PatBlt takes a size and not corners, so 5 x 3 at (1, 2) ends at (6, 5).
    struct Case {
        const char* name;
        std::function<void(CDC&)> draw;
        RECT box; // changed pixels
    } cases[] = {
        {"rectangle with a pen", [](CDC& dc) { dc.Rectangle(0, 0, 10, 10); }, {0, 0, 10, 10}},
        {"reversed corners", [](CDC& dc) { dc.Rectangle(10, 10, 0, 0); }, {0, 0, 10, 10}},
        {"rectangle without a pen",
         [](CDC& dc) {
             // Without a pen the figure loses one more column and row: 0 .. 10 covers pixels 0 ..
             // 8, hence the box ending at 9.
             dc.SelectStockObject(NULL_PEN);
             dc.Rectangle(0, 0, 10, 10);
         },
         {0, 0, 9, 9}},
        {"ellipse", [](CDC& dc) { dc.Ellipse(2, 3, 12, 9); }, {2, 3, 12, 9}},
        {"line omits its last pixel",
         [](CDC& dc) {
             // Seven pixels, x = 1 .. 7, are drawn; the end point at x = 8 is left out.
             dc.MoveTo(1, 1);
             dc.LineTo(8, 1);
         },
         {1, 1, 8, 2}},
        {"fill",
         [](CDC& dc) {
             RECT r{3, 4, 7, 9};
             CBrush b(RGB(0, 0, 255));
             dc.FillRect(&r, &b);
         },
         {3, 4, 7, 9}},
        {"frame",
         [](CDC& dc) {
             RECT r{3, 4, 7, 9};
             CBrush b(RGB(0, 0, 255));
             dc.FrameRect(&r, &b);
         },
         {3, 4, 7, 9}},
        {"pattern fill", [](CDC& dc) { dc.PatBlt(1, 2, 5, 3, WHITENESS); }, {1, 2, 6, 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The grey differs from the black outline and from the red, blue and white fills, so a
        // drawn pixel cannot pass for an unchanged one.
        Canvas c(16, 16, RGB(128, 128, 128));
        std::vector<DWORD> before = c.Pixels();
        CBrush red(RGB(255, 0, 0));
        c.dc.SelectObject(&red);
        k.draw(c.dc);
        RECT got = gditest::DiffBox(before, c.Pixels(), 16);
        EXPECT_EQ(got.left, k.box.left);
        EXPECT_EQ(got.top, k.box.top);
        EXPECT_EQ(got.right, k.box.right);
        EXPECT_EQ(got.bottom, k.box.bottom);
    }
}

TEST(Drawing, RectangleOutlineAndFill)
{
    Canvas c(12, 12, RGB(128, 128, 128));
    CBrush red(RGB(255, 0, 0));
    c.dc.SelectObject(&red);
    // The default black pen takes the outermost pixels 0 and 9, the red brush 1 .. 8, and column
    // and row 10 keep the grey.
    c.dc.Rectangle(0, 0, 10, 10);
    EXPECT_EQ(c.At(0, 0), 0x000000u);
    EXPECT_EQ(c.At(9, 9), 0x000000u);
    EXPECT_EQ(c.At(9, 4), 0x000000u);
    EXPECT_EQ(c.At(1, 1), 0xFF0000u);
    EXPECT_EQ(c.At(8, 8), 0xFF0000u);
    EXPECT_EQ(c.At(10, 5), 0x808080u);
    EXPECT_EQ(c.At(5, 10), 0x808080u);
    // WHITENESS fills exactly its rectangle.
    c.dc.PatBlt(0, 0, 12, 12, WHITENESS);
    for (DWORD v : c.Pixels())
        ASSERT_EQ(v, 0xFFFFFFu);
}

TEST(Drawing, EllipseIsSymmetricAndInsideItsBox)
{
    Canvas c(24, 24, RGB(255, 255, 255));
    CBrush black(RGB(0, 0, 0));
    c.dc.SelectObject(&black);
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.Ellipse(0, 0, 21, 21); // null pen: the box shrinks to 20 x 20
    std::vector<DWORD> px = c.Pixels();
    int filled = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            bool on = px[size_t(y) * 24 + size_t(x)] == 0;
            filled += on;
            // Outside the 20 x 20 box nothing may be painted. The continue also keeps 19 - x and
            // 19 - y from going negative in the mirror checks below.
            if (x >= 20 || y >= 20) {
                EXPECT_FALSE(on) << x << "," << y;
                continue;
            }
            EXPECT_EQ(on, px[size_t(y) * 24 + size_t(19 - x)] == 0) << x << "," << y;
            EXPECT_EQ(on, px[size_t(19 - y) * 24 + size_t(x)] == 0) << x << "," << y;
        }
    // Close to the area of a circle of radius 10.
    EXPECT_NEAR(filled, 314, 16);
}

TEST(Drawing, PenDeletedWhileSelectedStaysUsable)
{
    Canvas c(10, 10, RGB(255, 255, 255));
    auto pen = std::make_unique<CPen>(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* old = c.dc.SelectObject(pen.get());
    ASSERT_NE(old, nullptr);
    // Destroys the pen while it is still selected; the context has to keep drawing with it, so the
    // next line must come out blue.
    pen.reset();
    c.dc.MoveTo(0, 5);
    c.dc.LineTo(10, 5);
    EXPECT_EQ(c.At(4, 5), 0x0000FFu);
    // The stock pen comes back; the deleted pen has no wrapper left to return.
    EXPECT_EQ(c.dc.SelectObject(old), nullptr);
    c.dc.MoveTo(0, 6);
    c.dc.LineTo(10, 6);
    EXPECT_EQ(c.At(4, 6), 0x000000u);
}

TEST(Drawing, SaveAndRestoreBringBackTheWholeState)
{
    Canvas c(20, 20, RGB(255, 255, 255));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    int saved = c.dc.SaveDC();
    ASSERT_GT(saved, 0);
    c.dc.SelectObject(&red);
    c.dc.SetROP2(R2_NOT);
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(1, 1);
    c.dc.SetViewportExt(2, 2);
    // The clip is given in logical units, and the mapping above doubles them, so it leaves 4 x 4
    // device pixels.
    c.dc.IntersectClipRect(0, 0, 2, 2);
    // -1 means the most recently saved state.
    EXPECT_TRUE(c.dc.RestoreDC(-1));
    EXPECT_EQ(c.dc.GetROP2(), R2_COPYPEN);
    EXPECT_EQ(c.dc.GetMapMode(), MM_TEXT);
    RECT box;
    c.dc.GetClipBox(&box);
    EXPECT_EQ(box.right, 20);
    c.dc.MoveTo(0, 10);
    c.dc.LineTo(20, 10);
    // Pixel 15 lies outside the narrow clip and the changed pen was red, so black here shows that
    // both the clip and the pen came back.
    EXPECT_EQ(c.At(15, 10), 0x000000u);
    EXPECT_FALSE(c.dc.RestoreDC(-1)); // nothing left to restore
    EXPECT_FALSE(c.dc.RestoreDC(5));
}

TEST(Drawing, BlockTransfersCombineSourceAndDestination)
{
    Canvas src(4, 4, RGB(0x0F, 0xF0, 0x33));
    // The expected values combine source and destination byte by byte: SRCAND gives 0x0FF033 &
    // 0x55AA66 = 0x05A022. The inverting cases mask with 0xFFFFFF because ~ also sets the unused
    // top byte.
    struct Case {
        DWORD rop;
        DWORD expected;
    } cases[] = {
        {SRCCOPY, 0x0FF033},
        {SRCAND, 0x0FF033 & 0x55AA66},
        {SRCPAINT, 0x0FF033 | 0x55AA66},
        {SRCINVERT, 0x0FF033 ^ 0x55AA66},
        {NOTSRCCOPY, ~0x0FF033u & 0xFFFFFF},
        {DSTINVERT, ~0x55AA66u & 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rop);
        Canvas dst(8, 8, RGB(0x55, 0xAA, 0x66));
        EXPECT_TRUE(dst.dc.BitBlt(2, 2, 4, 4, &src.dc, 0, 0, k.rop));
        EXPECT_EQ(dst.At(3, 3), k.expected);
        // The copy covers pixels 2 .. 5 each way, so its diagonal neighbours at 1 and 6 must keep
        // the old colour.
        EXPECT_EQ(dst.At(1, 1), 0x55AA66u);
        EXPECT_EQ(dst.At(6, 6), 0x55AA66u);
    }
}

TEST(Drawing, StretchDoublesAndMirrors)
{
    Canvas src(2, 1, 0);
    src.dc.SetPixelV(0, 0, RGB(255, 0, 0));
    src.dc.SetPixelV(1, 0, RGB(0, 0, 255));
    Canvas dst(8, 2, 0);
    // This mode drops or repeats pixels without blending them, so pure red and pure blue can be
    // expected.
    dst.dc.SetStretchBltMode(COLORONCOLOR);
    EXPECT_TRUE(dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 1), 0xFF0000u);
    EXPECT_EQ(dst.At(1, 0), 0xFF0000u);
    EXPECT_EQ(dst.At(2, 1), 0x0000FFu);
    EXPECT_EQ(dst.At(3, 0), 0x0000FFu);
    // A negative destination width mirrors.
    EXPECT_TRUE(dst.dc.StretchBlt(8, 0, -4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY));
    // Starting at 8 with width -4, the copy covers columns 4 .. 7 with the source reversed: blue
    // in 4 and 5, red in 6 and 7.
    EXPECT_EQ(dst.At(4, 0), 0x0000FFu);
    EXPECT_EQ(dst.At(7, 0), 0xFF0000u);
}

namespace {
// A 24-bit bottom-up picture of odd width with every row padded.
struct Dib24 {
    int w, h;
    std::vector<BYTE> bits;
    BITMAPINFO bmi{};
    // WIDTHBYTES takes bits and rounds a row up to a multiple of four bytes: 7 pixels need 21
    // bytes and take 24. The filler 0xEE stays in the padding, so a reader that took padding for
    // pixels would show it.
    Dib24(int w_, int h_) : w(w_), h(h_), bits(WIDTHBYTES(DWORD(w_) * 24) * size_t(h_), 0xEE)
    {
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = w;
        bmi.bmiHeader.biHeight = h;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        size_t stride = WIDTHBYTES(DWORD(w) * 24);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = &bits[size_t(y) * stride + size_t(x) * 3];
                // Blue tells the column and green the storage row, so a misplaced pixel is
                // recognised. The values fit a byte up to 9 x 7 pixels (8 * 30 + 1 = 241, 6 * 40 +
                // 2 = 242); a larger picture would wrap around and repeat colours.
                p[0] = BYTE(x * 30 + 1); // blue
                p[1] = BYTE(y * 40 + 2); // green
                p[2] = BYTE(x * y + 3);  // red
            }
    }
};
} // namespace

TEST(Pictures, RoundTripOfABottomUpPictureWithPaddedRows)
{
    Dib24 dib(7, 5);
    Canvas c(7, 5, RGB(9, 9, 9));
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 7, 5, 0, 0, 0, 5, dib.bits.data(), &dib.bmi, DIB_RGB_COLORS), 5);
    // Storage row 0 is the bottom of the picture.
    EXPECT_EQ(c.At(0, 4), DWORD(3 << 16 | 2 << 8 | 1));
    // The top right pixel comes from storage row 4, column 6, giving red 27, green 162 and blue
    // 181.
    EXPECT_EQ(c.At(6, 0), DWORD((6 * 4 + 3) << 16 | (4 * 40 + 2) << 8 | (6 * 30 + 1)));

    BITMAPINFO out{};
    out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    out.bmiHeader.biWidth = 7;
    out.bmiHeader.biHeight = 5;
    out.bmiHeader.biPlanes = 1;
    out.bmiHeader.biBitCount = 24;
    std::vector<BYTE> back(dib.bits.size(), 0xEE);
    EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 5, back.data(), &out, DIB_RGB_COLORS), 5);
    // The call fills in the image size including padding, here 24 * 5 = 120 bytes.
    EXPECT_EQ(out.bmiHeader.biSizeImage, dib.bits.size());
    size_t stride = WIDTHBYTES(7 * 24);
    // Compares the 21 colour bytes of each row and leaves out the three bytes of padding, whose
    // content is not part of the picture.
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(std::memcmp(&back[size_t(y) * stride], &dib.bits[size_t(y) * stride], 21), 0)
            << "row " << y;
}

TEST(Pictures, BandsAndTopDownRows)
{
    Dib24 dib(5, 6);
    Canvas whole(5, 6, 0), banded(5, 6, 0);
    SetDIBitsToDevice(whole.dc, 0, 0, 5, 6, 0, 0, 0, 6, dib.bits.data(), &dib.bmi, DIB_RGB_COLORS);
    // Two bands of three rows each, bottom band first, as a band renderer sends them.
    size_t stride = WIDTHBYTES(5 * 24);
    SetDIBitsToDevice(banded.dc, 0, 0, 5, 6, 0, 0, 0, 3, dib.bits.data(), &dib.bmi, DIB_RGB_COLORS);
    // The pointer names the band's own first row, while the start row 3 says where the band
    // belongs. The header still describes the whole picture, which is what puts the band in the
    // right place.
    SetDIBitsToDevice(banded.dc, 0, 0, 5, 6, 0, 0, 3, 3, dib.bits.data() + 3 * stride, &dib.bmi,
                      DIB_RGB_COLORS);
    EXPECT_EQ(gditest::CountDiff(whole.Pixels(), banded.Pixels()), 0);

    // The same rows marked top-down come out upside down.
    BITMAPINFO td = dib.bmi;
    // A negative height marks the first stored row as the top one, so the same bytes give row y
    // where the bottom-up picture has row 5 - y.
    td.bmiHeader.biHeight = -6;
    Canvas flipped(5, 6, 0);
    SetDIBitsToDevice(flipped.dc, 0, 0, 5, 6, 0, 0, 0, 6, dib.bits.data(), &td, DIB_RGB_COLORS);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(flipped.At(2, y), whole.At(2, 5 - y));
}

TEST(Pictures, PartOfAPictureLandsWhereItShould)
{
    // A bottom-up picture counts the source's y from its bottom row.
    Dib24 dib(9, 7);
    size_t stride = WIDTHBYTES(9 * 24);
    // Expected canvas colour of a picture pixel counted from the top. Storage runs from the
    // bottom, so row y is stored as row 6 - y, and its blue, green, red bytes are turned into
    // 0xRRGGBB.
    auto colour = [&](int x, int yTopDown) {
        const BYTE* p = &dib.bits[size_t(6 - yTopDown) * stride + size_t(x) * 3];
        return DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
    };
    // Same colour as the canvas below. Blue values in the picture are 1, 31, 61 and so on, never
    // 3, so background cannot be mistaken for picture.
    const DWORD kBackground = 0x010203;
    struct Case {
        int xDest, yDest, width, height, xSrc, ySrc;
    } cases[] = {
        {0, 0, 9, 7, 0, 0},   // all of it, cut by the canvas
        {1, 2, 4, 3, 3, 1},   // an inner part
        {-3, -2, 9, 7, 0, 0}, // hanging over the top left
        {2, 1, 5, 4, 6, 5},   // reaching past the picture's right and top
        {4, 3, 9, 7, 0, 0},   // hanging over the bottom right
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.xDest << "," << k.yDest << " from " << k.xSrc << "," << k.ySrc);
        Canvas c(6, 5, RGB(1, 2, 3));
        SetDIBitsToDevice(c.dc, k.xDest, k.yDest, DWORD(k.width), DWORD(k.height), k.xSrc, k.ySrc, 0, 7,
                          dib.bits.data(), &dib.bmi, DIB_RGB_COLORS);
        // For the inner part this is 7 - 1 - 3 = 3, so it shows rows 3 .. 5 from the top. For the
        // part reaching past the top it is 7 - 5 - 4 = -2, so its first two rows have no source
        // and stay background.
        int top = 7 - k.ySrc - k.height; // top-down row of the part's top
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                int sx = k.xSrc + x - k.xDest, sy = top + y - k.yDest;
                bool inPart = x >= k.xDest && x < k.xDest + k.width && y >= k.yDest && y < k.yDest + k.height;
                bool inPicture = sx >= 0 && sx < 9 && sy >= 0 && sy < 7;
                EXPECT_EQ(c.At(x, y), inPart && inPicture ? colour(sx, sy) : kBackground) << x << "," << y;
            }
    }
}

TEST(Pictures, StretchedAndMirroredParts)
{
    Dib24 dib(9, 7);
    size_t stride = WIDTHBYTES(9 * 24);
    auto colour = [&](int x, int yTopDown) {
        const BYTE* p = &dib.bits[size_t(6 - yTopDown) * stride + size_t(x) * 3];
        return DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
    };
    struct Case {
        const char* name;
        int xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight;
        // Top-down source pixel shown at (x, y), or false where the picture leaves the canvas alone.
        std::function<bool(int x, int y, int& sx, int& sy)> from;
    } cases[] = {
        {"twice the size", 0, 0, 12, 10, 1, 1, 6, 5,
         [](int x, int y, int& sx, int& sy) {
             // The source part is rows 1 .. 5 from the bottom, whose top is row 7 - 1 - 5 = 1 from
             // the top. Each source pixel fills two columns and two rows, so x = 5 shows column 3.
             sx = 1 + x / 2;
             sy = 1 + y / 2; // rows 1 .. 5 from the top
             return true;
         }},
        {"mirrored", 5, 0, -4, 5, 2, 0, 4, 5,
         [](int x, int y, int& sx, int& sy) {
             // Width -4 from x = 5 covers columns 1 .. 4, read backwards: x = 1 shows source
             // column 5 and x = 4 shows column 2. The part's top is row 7 - 0 - 5 = 2.
             sx = 2 + 4 - x;
             sy = 2 + y;
             return x >= 1 && x <= 4;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(6, 5, RGB(1, 2, 3));
        StretchDIBits(c.dc, k.xDest, k.yDest, k.destWidth, k.destHeight, k.xSrc, k.ySrc, k.srcWidth,
                      k.srcHeight, dib.bits.data(), &dib.bmi, DIB_RGB_COLORS, SRCCOPY);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                int sx = 0, sy = 0;
                // The condition runs first and fills sx and sy, which colour then uses; where from
                // returns false the background is expected.
                DWORD want = k.from(x, y, sx, sy) ? colour(sx, sy) : 0x010203;
                EXPECT_EQ(c.At(x, y), want) << x << "," << y;
            }
    }
}

TEST(Pictures, ColourTableDepthsKeepTheirColours)
{
    struct Case {
        WORD bpp;
        // A colour missing from the table would come back as another one, so these lists are tied
        // to the tables GetDIBits writes.
        std::vector<COLORREF> colours; // colours the table holds exactly
    } cases[] = {
        {1, {RGB(0, 0, 0), RGB(255, 255, 255)}},
        {4, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 128, 128), RGB(255, 255, 255)}},
        {8, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(51, 102, 153), RGB(255, 255, 255)}},
        {32, {RGB(1, 2, 3), RGB(250, 128, 7)}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bpp);
        int w = int(k.colours.size()) * 3;
        Canvas c(w, 2, 0);
        for (int x = 0; x < w; ++x) {
            c.dc.SetPixelV(x, 0, k.colours[size_t(x) % k.colours.size()]);
            // The second row is shifted by one colour, so swapped rows or columns would show up.
            c.dc.SetPixelV(x, 1, k.colours[size_t(x + 1) % k.colours.size()]);
        }
        // Room for the header and the largest colour table, 256 entries, which GetDIBits writes
        // behind the header at the low depths and SetDIBitsToDevice reads back. The zeros also
        // mean no compression and a table of the default size.
        std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
        auto* bmi = reinterpret_cast<BITMAPINFO*>(header.data());
        bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi->bmiHeader.biWidth = w;
        bmi->bmiHeader.biHeight = 2;
        bmi->bmiHeader.biPlanes = 1;
        bmi->bmiHeader.biBitCount = k.bpp;
        std::vector<BYTE> bits(WIDTHBYTES(DWORD(w) * k.bpp) * 2);
        ASSERT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, bits.data(), bmi, DIB_RGB_COLORS), 2);
        Canvas back(w, 2, RGB(7, 7, 7));
        ASSERT_EQ(SetDIBitsToDevice(back.dc, 0, 0, DWORD(w), 2, 0, 0, 0, 2, bits.data(), bmi, DIB_RGB_COLORS),
                  2);
        EXPECT_EQ(gditest::CountDiff(c.Pixels(), back.Pixels()), 0);
    }
}

TEST(Pictures, BrokenHeadersAreRefused)
{
    Dib24 dib(3, 3);
    Canvas c(4, 4, RGB(1, 2, 3));
    std::vector<DWORD> before = c.Pixels();
    struct Case {
        const char* name;
        // Changes one field in a copy of a valid header, so a refusal can be put down to that
        // field. In the huge case 2^30 pixels of 24 bits no longer fit a 32-bit count of bits.
        std::function<void(BITMAPINFO&)> spoil;
    } cases[] = {
        {"zero width", [](BITMAPINFO& b) { b.bmiHeader.biWidth = 0; }},
        {"negative width", [](BITMAPINFO& b) { b.bmiHeader.biWidth = -3; }},
        {"zero height", [](BITMAPINFO& b) { b.bmiHeader.biHeight = 0; }},
        {"huge", [](BITMAPINFO& b) { b.bmiHeader.biWidth = 1 << 30; }},
        {"odd depth", [](BITMAPINFO& b) { b.bmiHeader.biBitCount = 7; }},
        {"compressed", [](BITMAPINFO& b) { b.bmiHeader.biCompression = BI_RLE8; }},
        {"short header", [](BITMAPINFO& b) { b.bmiHeader.biSize = 12; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        BITMAPINFO b = dib.bmi;
        k.spoil(b);
        EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 3, 3, 0, 0, 0, 3, dib.bits.data(), &b, DIB_RGB_COLORS), 0);
        EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 3, 0, 0, 3, 3, dib.bits.data(), &b, DIB_RGB_COLORS, SRCCOPY),
                  0);
    }
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 0, 0, 3, 3, 0, 0, 0, 3, nullptr, &dib.bmi, DIB_RGB_COLORS), 0);
    // The canvas is shared by the whole loop, so this one comparison shows that none of the
    // refused calls painted anything.
    EXPECT_EQ(gditest::CountDiff(before, c.Pixels()), 0);
}

TEST(Drawing, DraggedFramesLeaveNothingBehind)
{
    gditest::Canvas c(60, 50, 0);
    c.FillPattern();
    std::vector<DWORD> start = c.Pixels();
    RECT a{5, 5, 30, 25}, b{12, 9, 40, 33};
    SIZE thick{3, 3};
    c.dc.DrawDragRect(&a, thick, nullptr, thick);
    // Passing the previous rectangle removes its frame and draws the new one in a single call.
    // Without it the frame of a would stay on the canvas.
    c.dc.DrawDragRect(&b, thick, &a, thick);
    // Only the second frame shows, as if it had been drawn alone.
    gditest::Canvas alone(60, 50, 0);
    alone.FillPattern();
    alone.dc.DrawDragRect(&b, thick, nullptr, thick);
    EXPECT_EQ(gditest::CountDiff(alone.Pixels(), c.Pixels()), 0);
    EXPECT_GT(gditest::CountDiff(start, c.Pixels()), 50);
    // With no new rectangle the call just takes the last frame away.
    c.dc.DrawDragRect(nullptr, thick, &b, thick);
    EXPECT_EQ(gditest::CountDiff(start, c.Pixels()), 0);

    // A focus rectangle inverts every other outline pixel and goes away when drawn again.
    RECT f{2, 2, 20, 12};
    c.dc.DrawFocusRect(&f);
    std::vector<DWORD> focused = c.Pixels();
    RECT box = gditest::DiffBox(start, focused, 60);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 20);
    int changed = gditest::CountDiff(start, focused);
    // The outline of an 18 x 10 box has 2 * (18 + 10) - 4 = 52 pixels, of which every other one is
    // 26.
    EXPECT_GT(changed, 20);
    EXPECT_LT(changed, 2 * (18 + 10));
    c.dc.DrawFocusRect(&f);
    EXPECT_EQ(gditest::CountDiff(start, c.Pixels()), 0);
}

TEST(Pictures, BitmapsFromTheResourceModule)
{
    // The platform tests' module holds bitmap 310: a 2 x 2 picture, blue and white over red and green.
    HINSTANCE module = LoadLibrary(MIROVEL_BUILD_DIR "/tests/TestRes.dll");
    ASSERT_NE(module, nullptr) << "the test resource module is built with the tests";
    HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(module);
    CBitmap plain, mapped, missing;
    EXPECT_TRUE(plain.LoadBitmap(310));
    // Replaces white by (1, 2, 3) while loading; the other colours must stay as they are.
    COLORMAP map[] = {{RGB(255, 255, 255), RGB(1, 2, 3)}};
    EXPECT_TRUE(mapped.LoadMappedBitmap(310, 0, map, 1));
    EXPECT_FALSE(missing.LoadBitmap(311));
    // The earlier module is put back before the test module is unloaded, so later resource lookups
    // do not go to a freed handle. The bitmaps loaded above must stay usable without their module.
    AfxSetResourceHandle(previous);
    FreeLibrary(module);

    BITMAP info;
    ASSERT_EQ(plain.GetBitmap(&info), int(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&plain);
    // GetPixel returns a COLORREF, so the comparisons here use RGB() and not 0xRRGGBB numbers.
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0, 255, 0));
    dc.SelectObject(&mapped);
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0, 0, 255));
    dc.SelectObject(old);
}

TEST(Drawing, FarCoordinatesDrawTheirVisiblePart)
{
    // Fits a 32-bit int, but the distance from -far to far, four thousand million, does not, so
    // widths and slopes computed in plain int would overflow.
    const int far = 2000000000;
    gditest::Canvas c(20, 20, RGB(255, 255, 255));
    CBrush black(RGB(0, 0, 0));
    c.dc.SelectObject(&black);
    c.dc.Ellipse(-far, -far, far, far); // covers the whole canvas
    for (DWORD v : c.Pixels())
        ASSERT_EQ(v, 0u);
    // Back to white, or the black left by the ellipse would make the line check pass by itself.
    c.dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    c.dc.MoveTo(-far, 10);
    c.dc.LineTo(far, 10);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(c.At(x, 10), 0u) << x;
    // At x = 0 the triangle spans about -1000000000 .. 1000000000 in y, so the canvas origin lies
    // well inside it.
    POINT tri[] = {{-far, -far}, {far, 0}, {-far, far}};
    c.dc.SelectStockObject(NULL_PEN);
    c.dc.Polygon(tri, 3);
    EXPECT_EQ(c.At(0, 0), 0u);
    // Scaled far beyond the device range: clamped, not wrapped around.
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(1, 1);
    // One logical unit is now 1000 device units, so the corners map to 2000000000 * 1000, far past
    // a 32-bit coordinate. Wrapped values could miss the canvas, while clamped ones still cover
    // it.
    c.dc.SetViewportExt(1000, 1000);
    c.dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
    c.dc.Rectangle(-far, -far, far, far);
    EXPECT_EQ(c.At(5, 5), 0u);
    CRgn huge;
    EXPECT_TRUE(huge.CreateEllipticRgn(-far, -far, far, far));
    EXPECT_TRUE(huge.PtInRegion(0, 0));
}

TEST(Drawing, EdgesInSystemColours)
{
    gditest::Canvas c(20, 20, RGB(1, 1, 1));
    RECT r{2, 2, 18, 18};
    // BF_ADJUST shrinks the rectangle by the two-pixel edge, from 2 to 4 on the left and 18 to 16
    // at the bottom; BF_MIDDLE fills what is left.
    EXPECT_TRUE(c.dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST));
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.bottom, 16);
    // Turns a system colour from COLORREF order into the 0xRRGGBB order of the canvas.
    auto sys = [](int index) {
        COLORREF v = GetSysColor(index);
        return DWORD(GetRValue(v)) << 16 | DWORD(GetGValue(v)) << 8 | GetBValue(v);
    };
    EXPECT_EQ(c.At(2, 2), sys(COLOR_3DSHADOW));      // sunken outer edge, top left
    EXPECT_EQ(c.At(3, 3), sys(COLOR_3DDKSHADOW));    // sunken inner edge, top left
    EXPECT_EQ(c.At(17, 17), sys(COLOR_3DHIGHLIGHT)); // outer, bottom right
    EXPECT_EQ(c.At(16, 16), sys(COLOR_3DLIGHT));
    EXPECT_EQ(c.At(10, 10), sys(COLOR_3DFACE));
    EXPECT_EQ(c.At(1, 1), 0x010101u);
    // Drawing the edge must not leave a changed background colour behind in the context.
    EXPECT_EQ(c.dc.GetBkColor(), RGB(255, 255, 255));
}

// A plain left-to-right copy in place would write old column 0 into column 3 and then read it
// again for column 6, which should get old column 3. The comparison with the saved pixels catches
// that.
TEST(Drawing, BlockTransferWithinOneBitmapOverlapping)
{
    gditest::Canvas c(16, 8, 0);
    c.FillPattern();
    std::vector<DWORD> before = c.Pixels();
    // Scrolling right by 3 reads pixels that the copy itself overwrites.
    EXPECT_TRUE(c.dc.BitBlt(3, 0, 13, 8, &c.dc, 0, 0, SRCCOPY));
    std::vector<DWORD> after = c.Pixels();
    for (int y = 0; y < 8; ++y)
        for (int x = 3; x < 16; ++x)
            ASSERT_EQ(after[size_t(y) * 16 + size_t(x)], before[size_t(y) * 16 + size_t(x - 3)])
                << x << "," << y;
}

TEST(Drawing, HatchesPatternsAndFillModes)
{
    // Hatch lines in the brush colour; between them the background colour, or nothing.
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        gditest::Canvas c(16, 16, RGB(0, 255, 0));
        CBrush cross(HS_CROSS, RGB(255, 0, 0));
        c.dc.SetBkMode(mode);
        c.dc.SetBkColor(RGB(0, 0, 255));
        RECT r{0, 0, 16, 16};
        c.dc.FillRect(&r, &cross);
        std::vector<DWORD> px = c.Pixels();
        int red = 0, other = 0;
        for (DWORD v : px) {
            red += v == 0xFF0000;
            // Between the hatch lines an opaque mode paints the blue background colour, while a
            // transparent one leaves the green canvas.
            other += v == (mode == OPAQUE ? 0x0000FFu : 0x00FF00u);
        }
        // The four crossings are counted in both directions and taken off once, leaving 60 red
        // pixels. The next check, that red and the gap colour add up to 16 * 16, rules out a third
        // colour.
        EXPECT_EQ(red, 2 * 16 + 2 * 16 - 4); // two lines each way in 16 pixels
        EXPECT_EQ(red + other, 256);
    }
    // A pattern brush repeats its bitmap from the brush origin.
    gditest::Canvas tile(2, 1, 0);
    tile.dc.SetPixelV(1, 0, RGB(255, 255, 255));
    CBrush pattern(&tile.bitmap);
    gditest::Canvas c(6, 2, RGB(9, 9, 9));
    RECT all{0, 0, 6, 2};
    c.dc.FillRect(&all, &pattern);
    EXPECT_EQ(c.At(0, 0), 0u);
    EXPECT_EQ(c.At(1, 1), 0xFFFFFFu);
    // Moving the origin right by one shifts the two-pixel tile, so column 0 now shows the tile's
    // second, white pixel.
    c.dc.SetBrushOrg(1, 0);
    c.dc.FillRect(&all, &pattern);
    EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);

    // Nested squares: a hole with the alternate rule, solid with winding.
    POINT pts[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    INT counts[] = {4, 4};
    for (int fill : {ALTERNATE, WINDING}) {
        gditest::Canvas d(24, 24, RGB(255, 255, 255));
        d.dc.SelectStockObject(NULL_PEN);
        d.dc.SelectStockObject(BLACK_BRUSH);
        d.dc.SetPolyFillMode(fill);
        EXPECT_TRUE(d.dc.PolyPolygon(pts, counts, 2));
        EXPECT_EQ(d.At(2, 2), 0u);
        EXPECT_EQ(d.At(10, 10), fill == ALTERNATE ? 0xFFFFFFu : 0u);
    }
}

TEST(Drawing, PixelsOutsideTheClipAreInvalid)
{
    gditest::Canvas c(8, 8, RGB(255, 255, 255));
    c.dc.IntersectClipRect(0, 0, 4, 4);
    EXPECT_EQ(c.dc.GetPixel(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(c.dc.GetPixel(5, 5), CLR_INVALID);
    EXPECT_EQ(c.dc.SetPixel(5, 5, RGB(0, 0, 0)), CLR_INVALID);
    EXPECT_EQ(c.dc.GetPixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(c.dc.SetPixel(1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    // A null region removes the clip. Pixel (5, 5) then reads white, which also shows that the
    // refused SetPixel did not write its black.
    c.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(c.dc.GetPixel(5, 5), RGB(255, 255, 255));
    // Column 8 lies past the 8-pixel bitmap, so it is invalid even without a clip.
    EXPECT_EQ(c.dc.GetPixel(8, 0), CLR_INVALID);
}

TEST(Drawing, HandlesAndTheirWrappers)
{
    gditest::Canvas c(4, 4, 0);
    CGdiObject plain;
    ASSERT_TRUE(plain.Attach(CreatePen(PS_SOLID, 1, RGB(255, 0, 0))));
    // Selecting through the handle gives back a pen wrapper, not the plain holder.
    HGDIOBJ old = c.dc.SelectObject(plain.m_hObject);
    ASSERT_NE(old, nullptr);
    CPen* current = c.dc.GetCurrentPen();
    ASSERT_NE(current, nullptr);
    LOGPEN lp;
    EXPECT_EQ(current->GetLogPen(&lp), int(sizeof(LOGPEN)));
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
    EXPECT_EQ(GetObjectType(plain.m_hObject), OBJ_PEN);
    // Puts the first pen back, so the attached pen is no longer selected when its holder goes away
    // at the end.
    c.dc.SelectObject(old);
    // A pen owned by a CPen is found as that CPen.
    CPen pen(PS_DASH, 1, RGB(0, 0, 255));
    c.dc.SelectObject(&pen);
    EXPECT_EQ(c.dc.GetCurrentPen(), &pen);
    // The stock pen replaces the CPen for the same reason: the CPen is destroyed before the
    // canvas.
    c.dc.SelectStockObject(BLACK_PEN);
    EXPECT_EQ(GetObjectType(nullptr), 0u);
    EXPECT_EQ(GetObject(nullptr, 0, nullptr), 0);
}
