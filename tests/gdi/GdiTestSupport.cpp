/*
 * Builds in-memory canvases for drawing tests and compares their contents. A canvas selects its
 * own bitmap into a memory context and fills it with one colour; tests draw through that context
 * and then take a snapshot as a flat, row-by-row array. Two snapshots of equal width go to the
 * comparison functions, which count the differing pixels or box them in.
 */
#include "tests/gdi/GdiTestSupport.h"

#include <algorithm>

namespace gditest {

void EnsureGuiApp()
{
    ASSERT_TRUE(MvEnsureGuiApplication());
}

Canvas::Canvas(int w, int h, COLORREF fill) : width(w), height(h)
{
    EXPECT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_TRUE(bitmap.CreateCompatibleBitmap(&dc, w, h));
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, w, h, fill);
    dc.SetBkColor(RGB(255, 255, 255)); // the fill left its colour as background colour
}

void Canvas::FillPattern()
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dc.SetPixelV(x, y, RGB(x * 37 + y * 11, x * 5 + y * 53, (x ^ y) * 29));
}

std::vector<DWORD> Canvas::Pixels()
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // The negative height asks for rows from the top down, so pixel (x, y) lands at y * width + x.
    bmi.bmiHeader.biHeight = -height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    std::vector<DWORD> px(size_t(width) * size_t(height));
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, UINT(height), px.data(), &bmi, DIB_RGB_COLORS), height);
    for (DWORD& v : px)
        v &= 0xFFFFFF; // stored as blue, green, red, 0: read as 0x00RRGGBB
    return px;
}

int CountDiff(const std::vector<DWORD>& a, const std::vector<DWORD>& b)
{
    int n = 0;
    // Extra pixels in the longer snapshot are ignored.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n;
}

RECT DiffBox(const std::vector<DWORD>& a, const std::vector<DWORD>& b, int width)
{
    RECT r{0, 0, 0, 0};
    bool any = false;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        int x = int(i % size_t(width)), y = int(i / size_t(width));
        if (!any) {
            // Right and bottom are exclusive: a single difference at (3, 4) gives {3, 4, 4, 5}.
            r = RECT{x, y, x + 1, y + 1};
            any = true;
        } else {
            r.left = std::min<LONG>(r.left, x);
            r.top = std::min<LONG>(r.top, y);
            r.right = std::max<LONG>(r.right, x + 1);
            r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    }
    return r;
}

} // namespace gditest
