// Pictures for the clipboard tests: packed pictures (header, colours, rows) built byte by byte,
// and the pixels of what the clipboard hands back.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "platform/Afx.h"

namespace cliptest {

// The colour of pixel (x, y) of the test picture, counted from the top.
inline COLORREF PatternAt(int x, int y)
{
    return RGB((x * 37 + y * 11) & 0xFF, (x * 5 + 90) & 0xFF, (y * 29 + 7) & 0xFF);
}

// A bottom-up 24-bit packed picture of the pattern.
inline std::vector<BYTE> Packed24(int w, int h)
{
    DWORD stride = WIDTHBYTES(DWORD(w) * 24);
    std::vector<BYTE> out(sizeof(BITMAPINFOHEADER) + size_t(stride) * h, 0);
    BITMAPINFOHEADER hdr{};
    hdr.biSize = sizeof hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    hdr.biBitCount = 24;
    hdr.biCompression = BI_RGB;
    std::memcpy(out.data(), &hdr, sizeof hdr);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = PatternAt(x, y);
            BYTE* p = out.data() + sizeof hdr + size_t(h - 1 - y) * stride + size_t(x) * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return out;
}

inline HGLOBAL ToBlock(const std::vector<BYTE>& bytes)
{
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(mem), bytes.data(), bytes.size());
    GlobalUnlock(mem);
    return mem;
}

inline std::vector<BYTE> BytesOf(HGLOBAL mem)
{
    const auto* p = static_cast<const BYTE*>(GlobalLock(mem));
    if (!p)
        return {};
    std::vector<BYTE> out(p, p + GlobalSize(mem));
    GlobalUnlock(mem);
    return out;
}

// Puts one block in one format on the clipboard; the handle the clipboard answered (null when it
// refused, the block then freed here).
inline HANDLE PutBlock(UINT format, const std::vector<BYTE>& bytes)
{
    if (!OpenClipboard(nullptr))
        return nullptr;
    EmptyClipboard();
    HGLOBAL mem = ToBlock(bytes);
    HANDLE kept = SetClipboardData(format, mem);
    if (!kept)
        GlobalFree(mem);
    CloseClipboard();
    return kept;
}

inline std::vector<BYTE> ReadBlock(UINT format)
{
    if (!OpenClipboard(nullptr))
        return {};
    std::vector<BYTE> out = BytesOf(GetClipboardData(format));
    CloseClipboard();
    return out;
}

// The pixels of a bitmap handle, top row first, as COLORREF; empty for an invalid handle.
inline std::vector<COLORREF> PixelsOf(HBITMAP bitmap, int& w, int& h)
{
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    std::vector<COLORREF> out;
    if (GetDIBits(dc, bitmap, 0, 0, nullptr, &bmi, DIB_RGB_COLORS)) {
        w = bmi.bmiHeader.biWidth;
        h = bmi.bmiHeader.biHeight;
        bmi.bmiHeader.biBitCount = 32;
        bmi.bmiHeader.biHeight = -h;
        std::vector<BYTE> rows(size_t(w) * h * 4);
        if (GetDIBits(dc, bitmap, 0, UINT(h), rows.data(), &bmi, DIB_RGB_COLORS) == h)
            for (size_t i = 0; i < size_t(w) * h; ++i)
                out.push_back(RGB(rows[i * 4 + 2], rows[i * 4 + 1], rows[i * 4]));
    }
    DeleteDC(dc);
    return out;
}

// The pixels of a packed 24-bit picture, top row first; empty when it is not one.
inline std::vector<COLORREF> PixelsOfPacked(const std::vector<BYTE>& packed, int& w, int& h)
{
    if (packed.size() < sizeof(BITMAPINFOHEADER))
        return {};
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, packed.data(), sizeof hdr);
    if (hdr.biBitCount != 24 || hdr.biCompression != BI_RGB || hdr.biHeight <= 0)
        return {};
    w = hdr.biWidth;
    h = hdr.biHeight;
    DWORD stride = WIDTHBYTES(DWORD(w) * 24);
    if (packed.size() < hdr.biSize + size_t(stride) * h)
        return {};
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const BYTE* p = packed.data() + hdr.biSize + size_t(h - 1 - y) * stride + size_t(x) * 3;
            out.push_back(RGB(p[2], p[1], p[0]));
        }
    return out;
}

inline std::vector<COLORREF> Pattern(int w, int h)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out.push_back(PatternAt(x, y));
    return out;
}

} // namespace cliptest
