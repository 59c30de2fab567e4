// Helpers shared by the effect files; not part of the library's interface.
#pragma once

#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <new>
#include <system_error>
#include <vector>

class CDibRegion;

namespace dibcore_fx {

// Channels an effect works on: 3 for a 24-bit picture, 1 for an 8-bit grey one when the effect
// takes those, 0 otherwise.
inline int Channels(const CDib& pic, bool greyToo)
{
    if (!pic.IsValid())
        return 0;
    if (pic.GetBitCount() == 24)
        return 3;
    if (greyToo && pic.GetBitCount() == 8 && dibcore_internal::IsGreyRamp(pic))
        return 1;
    return 0;
}

// Runs work(first, last) over bands of the rows 0..count-1 on the effect threads. Every band
// computes its own rows only from shared input, so the bytes do not depend on the banding.
void ParallelRows(int count, const std::function<void(int, int)>& work);

// Runs an effect's body; running out of memory makes it answer FALSE. Effects allocate all they
// need before they write into the picture, so it is then unchanged.
template <typename Body> BOOL Guarded(const Body& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return FALSE;
    } catch (const std::system_error&) {
        return FALSE;
    }
}

// Top-down view of a picture's rows.
struct RowView {
    const CDib* pic;
    int w, h, ch;
    explicit RowView(const CDib& p, int channels)
        : pic(&p), w(p.GetImgWidth()), h(p.GetImgHeight()), ch(channels)
    {
    }
    BYTE* Row(int y) const { return pic->RowBits(h - 1 - y); }
};

// A side length that scales with the picture: the share per mille of its shorter side, at least lo.
inline int ScaledSide(int w, int h, double perMille, int lo)
{
    const double s = std::min(w, h) * perMille / 1000.0;
    return std::max(lo, static_cast<int>(s + 0.5));
}

// Applies a table per channel (blue, green, red) to every pixel of a 24-bit picture.
void ApplyTables(CDib& pic, const BYTE* blue, const BYTE* green, const BYTE* red);

// Where an output pixel takes its colour from: source coordinates (pixel centres at whole
// numbers), or nowhere (the fill).
struct Source {
    double x, y;
    bool covered;
};

// A blank picture of the source's kind (24 bits, or 8-bit grey) and the given size.
bool MakeBlankLike(const CDib& src, int channels, int width, int height, BYTE fill, CDib& out);

// Bilinear sample of every channel at (sx, sy), already known to lie on the picture, into d.
inline void Sample(const RowView& v, double sx, double sy, BYTE* d)
{
    const double cx = std::clamp(sx, 0.0, v.w - 1.0);
    const double cy = std::clamp(sy, 0.0, v.h - 1.0);
    const int x0 = static_cast<int>(cx);
    const int y0 = static_cast<int>(cy);
    const int x1 = std::min(x0 + 1, v.w - 1);
    const int y1 = std::min(y0 + 1, v.h - 1);
    const int fx = static_cast<int>((cx - x0) * 256 + 0.5);
    const int fy = static_cast<int>((cy - y0) * 256 + 0.5);
    const BYTE* a = v.Row(y0) + x0 * v.ch;
    const BYTE* b = v.Row(y0) + x1 * v.ch;
    const BYTE* c = v.Row(y1) + x0 * v.ch;
    const BYTE* e = v.Row(y1) + x1 * v.ch;
    for (int k = 0; k < v.ch; ++k) {
        const int top = a[k] * (256 - fx) + b[k] * fx;
        const int bottom = c[k] * (256 - fx) + e[k] * fx;
        d[k] = static_cast<BYTE>((top * (256 - fy) + bottom * fy + 32768) >> 16);
    }
}

// Builds a new picture of width x height whose pixel (x, y) is the source sampled at map(x, y),
// or fill where the map finds no source or one off the picture. Every channel goes through the
// same arithmetic, so a picture and its grey alpha stay in step.
template <typename Map>
bool Resample(const CDib& src, int channels, int width, int height, const Map& map, BYTE fill, CDib& out)
{
    if (!MakeBlankLike(src, channels, width, height, fill, out))
        return false;
    const RowView in(src, channels);
    const RowView to(out, channels);
    ParallelRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            BYTE* d = to.Row(y);
            for (int x = 0; x < width; ++x) {
                const Source s = map(x, y);
                if (!s.covered || !(s.x >= -0.5 && s.x <= in.w - 0.5 && s.y >= -0.5 && s.y <= in.h - 0.5))
                    continue;
                Sample(in, s.x, s.y, d + x * channels);
            }
        }
    });
    return true;
}

} // namespace dibcore_fx

namespace dibcore_dib {
// (Dib.cpp) Memory for picture rows, in huge pages where the system offers them; left unset, and
// released with std::free. Null when there is none.
BYTE* AllocateRows(std::size_t nBytes);
} // namespace dibcore_dib

namespace dibcore_paint {
// (DibPaint.cpp) Multiplies levels 0..255 (the window of a destW x destH painting) by the fade
// beyond the selection's edge, so painted and applied feathering are one.
void FeatherLevels(const CDibRegion& sel, int destW, int destH, const RECT& window, int width, int mode,
                   std::vector<BYTE>& levels);
} // namespace dibcore_paint
