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

// A GIF file: a global colour table (R, G, B of 2, 4, ... 256 entries), a logical screen and one
// frame of palette indexes at an offset, transparent naming a transparent index (-1 none). The
// image data clears the code table before every pixel, so every code keeps one width.
inline std::string GifFile(const std::vector<unsigned char>& table, int screenW, int screenH, int left,
                           int top, int frameW, int frameH, const std::vector<int>& indexes,
                           int transparent = -1)
{
    auto put16 = [](std::string& s, int v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>((v >> 8) & 0xFF);
    };
    const int entries = static_cast<int>(table.size() / 3);
    int bits = 1;
    while ((1 << bits) < entries)
        ++bits;
    std::string s = "GIF89a";
    put16(s, screenW);
    put16(s, screenH);
    s += static_cast<char>(0x80 | (bits - 1)); // a global colour table of 2^bits entries
    s += '\0';
    s += '\0';
    s += std::string(table.begin(), table.end());
    s += std::string(static_cast<std::size_t>((1 << bits) - entries) * 3, '\0');
    if (transparent >= 0) {
        s += std::string("\x21\xF9\x04\x01\x00\x00", 6);
        s += static_cast<char>(transparent);
        s += '\0';
    }
    s += '\x2C';
    put16(s, left);
    put16(s, top);
    put16(s, frameW);
    put16(s, frameH);
    s += '\0';
    const unsigned minCode = bits < 2 ? 2 : static_cast<unsigned>(bits);
    const unsigned clear = 1u << minCode, end = clear + 1, codeBits = minCode + 1;
    std::string packed;
    unsigned long long acc = 0;
    unsigned filled = 0;
    auto code = [&](unsigned c) {
        acc |= static_cast<unsigned long long>(c) << filled;
        filled += codeBits;
        while (filled >= 8) {
            packed += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            filled -= 8;
        }
    };
    for (int i : indexes) {
        code(clear);
        code(static_cast<unsigned>(i));
    }
    code(end);
    if (filled > 0)
        packed += static_cast<char>(acc & 0xFF);
    s += static_cast<char>(minCode);
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::string block = packed.substr(at, 255);
        s += static_cast<char>(block.size());
        s += block;
    }
    s += '\0';
    s += ';';
    return s;
}

// A GIF of 32 x 16 pixels using every entry of a palette of 256 different colours.
inline std::string FullPaletteGif()
{
    std::vector<unsigned char> table;
    for (int i = 0; i < 256; ++i)
        for (int v : {i, (i * 37 + 11) % 256, (i * 91 + 5) % 256})
            table.push_back(static_cast<unsigned char>(v));
    std::vector<int> indexes(32 * 16);
    for (int i = 0; i < 32 * 16; ++i)
        indexes[i] = (i * 97) % 256;
    return GifFile(table, 32, 16, 0, 0, 32, 16, indexes);
}

} // namespace dibtest
