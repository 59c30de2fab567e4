// Small helpers shared by the picture tests.
#pragma once

#include "dibcore/Dib.h"

#include <string>
#include <vector>

namespace dibtest {

// RGBA pixels, top-down, every pixel a different colour; alpha falls off to the right when asked.
inline std::vector<unsigned char> TestPixels(int w, int h, bool alpha)
{
    std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>((x * 53 + 17) % 256);
            p[1] = static_cast<unsigned char>((y * 71 + 40) % 256);
            p[2] = static_cast<unsigned char>((x * 29 + y * 97 + 3) % 256);
            p[3] = alpha ? static_cast<unsigned char>(255 - (x * 255) / (w > 1 ? w - 1 : 1)) : 255;
        }
    return px;
}

// Largest channel difference between a picture and RGBA pixels (top-down); -1 on a size mismatch.
inline int MaxDifference(const CDib& dib, const std::vector<unsigned char>& rgba, int w, int h)
{
    if (dib.GetImgWidth() != w || dib.GetImgHeight() != h)
        return -1;
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = dib.GetPointColor(x, y);
            const unsigned char* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            const int d[3] = {GetRValue(c) - p[0], GetGValue(c) - p[1], GetBValue(c) - p[2]};
            for (int v : d)
                worst = std::max(worst, v < 0 ? -v : v);
        }
    return worst;
}

// A 24-bit picture whose pixel (x, y) (picture coordinates) has the colour RGB(r, g, b) given by f.
template <typename F> inline void Fill24(CDib& dib, int w, int h, F f)
{
    dib.InitDibData(24, w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = f(x, y);
            BYTE* p = dib.RowBits(h - 1 - y) + 3 * x;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
}

} // namespace dibtest
