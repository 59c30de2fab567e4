// Text with real fonts, and recordings replayed into memory contexts.
#include <cstring>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/gdi/GdiTestSupport.h"

// Checks text output and metafile recording by drawing into pixel canvases and comparing what
// lands there. The text tests measure a string first, draw it, and then hold the changed pixels
// against the measured cell. The recording tests run the same drawing steps directly and into a
// CMetaFileDC, close the recording to get a handle, play that handle into a fresh canvas and count
// differing pixels. A handle has to come from CloseEnhanced before it can be played, and playing
// it after deletion has to fail.
TEST(Text, DrawnTextMatchesItsExtent)
{
    gditest::EnsureGuiApp();
    struct Case {
        const char* face;
        int tenths;
        const char* text;
    } cases[] = {
        {"Arial", 80, "Rulers 1 2 3"},
        {"Sans", 120, "Wg"},
        {"NoSuchFaceAnywhere", 70, "0.25"}, // falls back to another face
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.face);
        gditest::Canvas c(200, 60, RGB(255, 255, 255));
        std::vector<DWORD> before = c.Pixels();
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(k.tenths, k.face));
        c.dc.SelectObject(&font);
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.SetTextColor(RGB(0, 0, 0));
        SIZE ext = c.dc.GetTextExtent(k.text, int(std::strlen(k.text)));
        EXPECT_GT(ext.cx, 0);
        // The extent is in pixels and the font size in points. At 96 dpi a point is 4/3 of a
        // pixel, so an 8-point face is about 10.7 pixels high and already exceeds 8.
        EXPECT_GT(ext.cy, k.tenths / 10);
        EXPECT_TRUE(c.dc.TextOut(10, 5, k.text, int(std::strlen(k.text))));
        std::vector<DWORD> after = c.Pixels();
        EXPECT_GT(gditest::CountDiff(before, after), 10);
        RECT box = gditest::DiffBox(before, after, 200);
        EXPECT_GE(box.left, 10);
        EXPECT_GE(box.top, 5);
        // DiffBox gives an exclusive right edge, so ink may reach one column past the measured
        // width; the bottom edge gets no such slack.
        EXPECT_LE(box.right, 10 + ext.cx + 1);
        EXPECT_LE(box.bottom, 5 + ext.cy);
        // Guards against a string of which just the first glyphs were drawn: the ink has to span
        // more than half the measured width.
        EXPECT_GT(box.right - box.left, ext.cx / 2);
    }
}

TEST(Text, OpaqueBackgroundAlignmentAndDrawText)
{
    gditest::EnsureGuiApp();
    gditest::Canvas c(120, 40, RGB(255, 255, 255));
    c.dc.SetBkMode(OPAQUE);
    c.dc.SetBkColor(RGB(0, 0, 255));
    SIZE ext = c.dc.GetTextExtent("ab", 2);
    c.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    // With these flags (100, 30) is the lower right corner of the cell, which covers x from 100 -
    // cx to 99 and y from 30 - cy to 29. At() reads 0xRRGGBB, so the blue background compares as
    // 0x0000FF although the COLORREF is 0xFF0000.
    c.dc.TextOut(100, 30, "ab", 2);
    // The cell ends at the reference point.
    EXPECT_EQ(c.At(99, 29), 0x0000FFu);
    EXPECT_EQ(c.At(100, 29), 0xFFFFFFu);
    EXPECT_EQ(c.At(100 - ext.cx, 30 - ext.cy), 0x0000FFu);
    EXPECT_EQ(c.At(99, 30), 0xFFFFFFu);

    RECT r{0, 0, 60, 40};
    RECT calc = r;
    // DT_CALCRECT draws nothing: the width of 60 goes in as the wrapping limit, and the rectangle
    // comes back fitted to the text. As its top is 0, the bottom must equal the returned height.
    int h = c.dc.DrawText("one two three four", -1, &calc, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(h, ext.cy); // wrapped onto several lines
    EXPECT_LE(calc.right, 60);
    EXPECT_EQ(calc.bottom, h);
}

namespace {

// A little of everything the drawing code does.
void DrawScene(CDC& dc)
{
    dc.FillSolidRect(0, 0, 96, 48, RGB(240, 230, 200));
    CPen pen(PS_SOLID, 3, RGB(200, 0, 0));
    CBrush hatch(HS_DIAGCROSS, RGB(0, 90, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&hatch);
    dc.Ellipse(4, 4, 50, 40);
    dc.SelectObject(oldBrush);
    CPen dots(PS_DOT, 1, RGB(0, 0, 0));
    dc.SelectObject(&dots);
    // The null brush stays selected to the end, so both the rectangle and the later triangle are
    // outlines without a fill.
    dc.SelectStockObject(NULL_BRUSH);
    dc.SetROP2(R2_XORPEN);
    dc.Rectangle(30, 10, 90, 44);
    dc.SetROP2(R2_COPYPEN);
    // Takes the dotted pen out of the context before both pens are destroyed at the end of the
    // function.
    dc.SelectObject(oldPen);
    POINT tri[] = {{60, 2}, {94, 20}, {70, 30}};
    dc.Polygon(tri, 3);
    // This clip is still in force when the function returns. It cuts the inversion below, which
    // spans x 70 to 89, down to 70 to 79.
    dc.IntersectClipRect(0, 0, 80, 48);
    dc.PatBlt(70, 36, 20, 8, DSTINVERT);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(8, 30, "Rec", 3);
}

} // namespace

TEST(Recording, ReplayGivesThePixelsOfDirectDrawing)
{
    gditest::EnsureGuiApp();
    gditest::Canvas direct(96, 48, RGB(255, 255, 255));
    DrawScene(direct.dc);

    CMetaFileDC meta;
    RECT frame{0, 0, 2540, 1270}; // 96 x 48 pixels in 0.01 mm
    ASSERT_TRUE(meta.CreateEnhanced(&direct.dc, nullptr, &frame, nullptr));
    EXPECT_EQ(meta.GetDeviceCaps(TECHNOLOGY), DT_METAFILE);
    RECT clip;
    // The 2540 units are 25.4 mm, one inch, hence 96 pixels. The reference context was already
    // clipped to 80 columns by DrawScene, so 96 here also shows that the recording does not
    // inherit that clip.
    meta.GetClipBox(&clip);  // the frame
    EXPECT_EQ(clip.right, 96);
    EXPECT_EQ(clip.bottom, 48);
    DrawScene(meta);
    HENHMETAFILE hmf = meta.CloseEnhanced();
    ASSERT_NE(hmf, nullptr);

    gditest::Canvas replay(96, 48, RGB(255, 255, 255));
    RECT target{0, 0, 96, 48};
    EXPECT_TRUE(PlayEnhMetaFile(replay.dc, hmf, &target));
    EXPECT_EQ(gditest::CountDiff(direct.Pixels(), replay.Pixels()), 0);
    // The player's own state is untouched.
    EXPECT_EQ(replay.dc.GetROP2(), R2_COPYPEN);
    RECT box;
    // The recorded scene narrows the clip to 80 columns; a player that let this leak out would
    // report 80 here.
    replay.dc.GetClipBox(&box);
    EXPECT_EQ(box.right, 96);

    // Replayed at twice the size: a filled rectangle doubles.
    CMetaFileDC meta2;
    ASSERT_TRUE(meta2.CreateEnhanced(&direct.dc, nullptr, &frame, nullptr));
    // Covers 10..30 by 5..15. The target is 192 wide for a 96-pixel frame, so the factor is 2 and
    // the result 20..60 by 10..30.
    meta2.FillSolidRect(10, 5, 20, 10, RGB(0, 0, 0));
    HENHMETAFILE hmf2 = meta2.CloseEnhanced();
    gditest::Canvas big(192, 96, RGB(255, 255, 255));
    RECT bigTarget{0, 0, 192, 96};
    PlayEnhMetaFile(big.dc, hmf2, &bigTarget);
    RECT got = gditest::DiffBox(gditest::Canvas(192, 96, RGB(255, 255, 255)).Pixels(), big.Pixels(), 192);
    EXPECT_EQ(got.left, 20);
    EXPECT_EQ(got.top, 10);
    EXPECT_EQ(got.right, 60);
    EXPECT_EQ(got.bottom, 30);
    EXPECT_TRUE(DeleteEnhMetaFile(hmf));
    EXPECT_TRUE(DeleteEnhMetaFile(hmf2));
    // The handle was deleted just above, so playing it must report failure.
    EXPECT_FALSE(PlayEnhMetaFile(replay.dc, hmf, &target));
}

TEST(Recording, PicturesAreKeptByTheRecording)
{
    // An 8-bit picture with its own colours; the caller reuses both buffers once the call returns.
    const int w = 6, h = 4;
    // The zero fill also leaves biCompression at BI_RGB and biClrUsed at 0, which for 8 bits means
    // a full table of 256 colours.
    std::vector<BYTE> header(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(header.data());
    bmi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi->bmiHeader.biWidth = w;
    bmi->bmiHeader.biHeight = h;
    bmi->bmiHeader.biPlanes = 1;
    bmi->bmiHeader.biBitCount = 8;
    for (int i = 0; i < 256; ++i)
        bmi->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
    // A row of 6 bytes is padded to 8, so the buffer holds 32 bytes, two of them padding in each
    // row.
    std::vector<BYTE> bits(WIDTHBYTES(w * 8) * h);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = BYTE(i * 11);
    auto draw = [&](HDC dc) {
        SetDIBitsToDevice(dc, 1, 1, w, h, 0, 0, 0, h, bits.data(), bmi, DIB_RGB_COLORS);
        StretchDIBits(dc, 10, 2, 2 * w, 2 * h, 0, 0, w, h, bits.data(), bmi, DIB_RGB_COLORS, SRCCOPY);
    };
    gditest::Canvas direct(24, 12, RGB(255, 255, 255));
    draw(direct.dc);

    CMetaFileDC meta;
    RECT frame{0, 0, 635, 318}; // 24 x 12 pixels in 0.01 mm
    ASSERT_TRUE(meta.CreateEnhanced(&direct.dc, nullptr, &frame, nullptr));
    draw(meta);
    HENHMETAFILE hmf = meta.CloseEnhanced();
    ASSERT_NE(hmf, nullptr);
    // From here the caller's data would paint plain grey: each pixel is index 0 and each colour
    // 0x808080. The replay can match just if the recording took its own copy of bits and colours.
    std::fill(bits.begin(), bits.end(), BYTE(0));
    std::fill(header.begin() + sizeof(BITMAPINFOHEADER), header.end(), BYTE(0x80));

    gditest::Canvas replay(24, 12, RGB(255, 255, 255));
    RECT target{0, 0, 24, 12};
    EXPECT_TRUE(PlayEnhMetaFile(replay.dc, hmf, &target));
    EXPECT_EQ(gditest::CountDiff(direct.Pixels(), replay.Pixels()), 0);
    DeleteEnhMetaFile(hmf);
}

TEST(Recording, FileRecordingsAreRefused)
{
    CMetaFileDC meta;
    EXPECT_FALSE(meta.CreateEnhanced(nullptr, "/tmp/x.emf", nullptr, nullptr));
    EXPECT_EQ(meta.CloseEnhanced(), nullptr);
}

TEST(Text, UnsmoothedFontsUseOnlyTheTextColour)
{
    gditest::EnsureGuiApp();
    LOGFONT lf{};
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    std::strcpy(lf.lfFaceName, "Sans");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    gditest::Canvas c(80, 30, RGB(255, 255, 255));
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.SetTextColor(RGB(0, 0, 0));
    c.dc.TextOut(2, 2, "Mask", 4);
    int ink = 0;
    for (DWORD v : c.Pixels()) {
        // Smoothing would leave grey edge pixels, which fail here. The ink count below keeps a
        // canvas with no text from passing.
        EXPECT_TRUE(v == 0 || v == 0xFFFFFF) << std::hex << v;
        ink += v == 0;
    }
    EXPECT_GT(ink, 20);
}
