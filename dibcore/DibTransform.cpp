// Geometry and composition of pictures.
#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"
#include "dibcore/DibRegion.h"
#include "dibcore/EffectsInternal.h"
#include "dibcore/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dibcore_transform {

// Copies one pixel of any depth between rows.
inline void CopyPixel(const BYTE* srcRow, int sx, BYTE* dstRow, int dx, int bits)
{
    // Depths below 8 bits share a byte between pixels, so those cases rewrite the pixel's own bits
    // and leave its neighbours alone. The two rows must be of the same depth; for palette depths
    // the index is copied, so the colour tables must match as well.
    switch (bits) {
    case 32:
        std::memcpy(dstRow + 4 * dx, srcRow + 4 * sx, 4);
        break;
    case 24:
        std::memcpy(dstRow + 3 * dx, srcRow + 3 * sx, 3);
        break;
    case 8:
        dstRow[dx] = srcRow[sx];
        break;
    case 4: {
        // The even pixel sits in the high half of the byte. Pixel 3 is the low half of byte 1;
        // written to pixel 0 it goes to the high half of byte 0.
        const int v = (srcRow[sx / 2] >> ((sx % 2) ? 0 : 4)) & 0x0F;
        const int shift = (dx % 2) ? 0 : 4;
        dstRow[dx / 2] = static_cast<BYTE>((dstRow[dx / 2] & ~(0x0F << shift)) | (v << shift));
        break;
    }
    // One bit per pixel, the leftmost in the highest bit.
    default: {
        const bool on = (srcRow[sx / 8] & (0x80 >> (sx % 8))) != 0;
        const BYTE bit = static_cast<BYTE>(0x80 >> (dx % 8));
        dstRow[dx / 8] =
            on ? static_cast<BYTE>(dstRow[dx / 8] | bit) : static_cast<BYTE>(dstRow[dx / 8] & ~bit);
        break;
    }
    }
}

// A blank picture with the same depth and colour table as pic.
bool MakeLike(const CDib& pic, int w, int h, BYTE fill, CDib& out)
{
    if (!out.InitDibData(pic.GetBitCount(), w, h, fill))
        return false;
    // Depths without a colour table give 0 here and skip the copy. Where there is one, pixel
    // values are indexes into it, so the new picture needs the same table for copied pixels to
    // keep their colours.
    const int n = pic.GetColorCount();
    if (n > 0)
        std::memcpy(out.m_pBMI->bmiColors, pic.m_pBMI->bmiColors, sizeof(RGBQUAD) * std::size_t(n));
    // Keeps the header's colour count in step with the table just copied.
    out.m_pBMI->bmiHeader.biClrUsed = pic.m_pBMI->bmiHeader.biClrUsed;
    return true;
}

// Whether a picture's bytes can be interpolated: 8-bit grey, 24 or 32 bits.
bool IsInterpolable(const CDib& pic)
{
    // Palette indexes must not be averaged: halfway between entries 2 and 4 is entry 3, which can
    // be any colour. In a grey ramp the index is the brightness, so a mean makes sense.
    const int bits = pic.GetBitCount();
    return bits == 24 || bits == 32 || (bits == 8 && dibcore_internal::IsGreyRamp(pic));
}

// Brings a picture to a depth whose bytes can be interpolated.
bool MakeInterpolable(CDib& pic)
{
    // Changes pic itself, but a picture that already qualifies keeps its depth. After success its
    // bytes per pixel are 1, 3 or 4.
    return IsInterpolable(pic) || pic.ConvertTo24Bit() != FALSE;
}

// Fill bytes of one pixel for an interpolable picture.
void FillPixel(BYTE* p, int channels, BYTE fill)
{
    // The first three bytes are colour, or the single grey byte when channels is 1.
    for (int c = 0; c < channels && c < 3; ++c)
        p[c] = fill;
    if (channels == 4)
        p[3] = 0; // uncovered parts of a picture with alpha are transparent
}

// Turns pic by angle (clockwise on screen) into out; keepSize keeps the picture's size.
bool TurnInto(const CDib& pic, double angle, BYTE fill, bool keepSize, CDib& out)
{
    // Quarter turns with a free size move whole pixels and work for any depth. Everything else is
    // interpolated and needs pic to have passed MakeInterpolable, since bits / 8 would be 0 for a
    // 1 or 4-bit picture.
    const int w = pic.GetImgWidth();
    const int h = pic.GetImgHeight();
    const int bits = pic.GetBitCount();
    const int special = ThIsSpecialAngle(angle);
    if (special >= 0 && !keepSize) {
        // Turning by 90 or 270 degrees exchanges width and height.
        const bool swap = special == 90 || special == 270;
        const int nw = swap ? h : w;
        const int nh = swap ? w : h;
        if (!MakeLike(pic, nw, nh, 0, out))
            return false;
        for (int v = 0; v < nh; ++v) {
            BYTE* dstRow = out.RowBits(nh - 1 - v);
            for (int u = 0; u < nw; ++u) {
                int x = u;
                int y = v;
                // For each target pixel this finds the source pixel. With a 3 x 2 picture turned
                // by 90, target (0,0) reads (0,1), the bottom left, and target (1,0) reads (0,0),
                // so the old top left lands at the top right: clockwise.
                if (special == 90) {
                    x = v;
                    y = h - 1 - u;
                } else if (special == 180) {
                    x = w - 1 - u;
                    y = h - 1 - v;
                } else if (special == 270) {
                    x = w - 1 - v;
                    y = u;
                }
                // x, y, u and v count from the top left, so both row numbers are flipped for the
                // bottom-up storage.
                CopyPixel(pic.RowBits(h - 1 - y), x, dstRow, u, bits);
            }
        }
        return true;
    }
    // The angle goes straight into cos and sin, so it is in radians, whereas special holds
    // degrees.
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    int nw = w;
    int nh = h;
    if (!keepSize) {
        // The size of the box around the turned picture. Taking off 1e-6 before rounding up stops
        // floating-point noise from adding a column or row: 100.0000000001 gives 100, not 101.
        nw = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 1e-6));
        nh = static_cast<int>(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 1e-6));
        nw = nw < 1 ? 1 : nw;
        nh = nh < 1 ? 1 : nh;
    }
    if (!DibSizeAllowed(nw, nh) || !MakeLike(pic, nw, nh, 0, out))
        return false;
    const int ch = bits / 8;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const double ncx = nw / 2.0;
    const double ncy = nh / 2.0;
    BYTE fillPx[4];
    FillPixel(fillPx, ch, fill);
    for (int v = 0; v < nh; ++v) {
        BYTE* dst = out.RowBits(nh - 1 - v);
        const double dy = v + 0.5 - ncy;
        for (int u = 0; u < nw; ++u, dst += ch) {
            const double dx = u + 0.5 - ncx;
            // Turns the target pixel's centre back around the picture's middle to find where it
            // came from. Going this way fills each target pixel once and leaves no holes. The
            // halves switch between pixel indexes and pixel centres.
            const double sx = dx * c + dy * s + cx - 0.5;
            const double sy = -dx * s + dy * c + cy - 0.5;
            const int x0 = static_cast<int>(std::floor(sx));
            const int y0 = static_cast<int>(std::floor(sy));
            // Index -1 is allowed because the right or lower neighbour may still be inside.
            // Likewise x0 = w - 1 is kept although its right neighbour is outside, so edges fade
            // into the fill instead of ending in steps.
            if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
                std::memcpy(dst, fillPx, ch);
                continue;
            }
            const double fx = sx - x0;
            const double fy = sy - y0;
            double acc[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const int xx = x0 + (k & 1);
                const int yy = y0 + (k >> 1);
                // Bit 0 of k picks the column and bit 1 the row. The four weights add up to 1:
                // with fx = 0.25 and fy = 0 they are 0.75, 0.25, 0 and 0.
                const double wt = ((k & 1) ? fx : 1 - fx) * ((k >> 1) ? fy : 1 - fy);
                // A neighbour outside the picture contributes the fill pixel, so no row beyond the
                // storage is read.
                const BYTE* p = (xx >= 0 && yy >= 0 && xx < w && yy < h)
                                    ? pic.RowBits(h - 1 - yy) + static_cast<std::size_t>(xx) * ch
                                    : fillPx;
                for (int n = 0; n < ch; ++n)
                    acc[n] += wt * p[n];
            }
            // Limits the sum before rounding, as floating-point error could push it just past 0 or
            // 255 and wrap the byte.
            for (int n = 0; n < ch; ++n)
                dst[n] = static_cast<BYTE>(std::lround(std::min(255.0, std::max(0.0, acc[n]))));
        }
    }
    return true;
}

// Level 0..255 of a pixel of a mask picture (grey of its colour).
inline int MaskLevel(const CDib& mask, int x, int storageY)
{
    // storageY counts from the bottom row; callers with picture coordinates flip it first. In a
    // grey ramp the byte is the level and the palette lookup is skipped.
    if (mask.GetBitCount() == 8 && dibcore_internal::IsGreyRamp(mask))
        return mask.RowBits(storageY)[x];
    const RGBQUAD q = mask.GetPixelQuad(x, storageY);
    return dibcore_internal::Grey(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Writes a colour into a pixel of an interpolable picture, blended by level (0..255).
inline void BlendColour(BYTE* p, int ch, int b, int g, int r, int level)
{
    // Level 255 gives exactly the new colour and 0 leaves the old one; adding 127 rounds to
    // nearest. For 200 over 100 at level 128: (25600 + 12700 + 127) / 255 = 150. A one-byte pixel
    // gets the colour's grey instead, and the fourth byte of a 32-bit pixel is left alone.
    if (ch == 1) {
        const int v =
            dibcore_internal::Grey(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
        p[0] = static_cast<BYTE>((v * level + p[0] * (255 - level) + 127) / 255);
        return;
    }
    p[0] = static_cast<BYTE>((b * level + p[0] * (255 - level) + 127) / 255);
    p[1] = static_cast<BYTE>((g * level + p[1] * (255 - level) + 127) / 255);
    p[2] = static_cast<BYTE>((r * level + p[2] * (255 - level) + 127) / 255);
}

// No region counts as fitting, meaning no restriction. Callers that cannot do without one test for
// null themselves.
bool RegionFits(const CDibRegion* pRegion, const CDib& pic)
{
    return pRegion == nullptr || (pRegion->m_pBits != nullptr && pRegion->m_nWidth == pic.GetImgWidth() &&
                                  pRegion->m_nHeight == pic.GetImgHeight());
}

} // namespace dibcore_transform

BOOL CDib::CopyDib(const CDib* pSrc)
{
    if (pSrc == nullptr || !pSrc->IsValid())
        return FALSE;
    // Without this the picture would be copied and swapped for an equal one; it returns early with
    // success instead.
    if (pSrc == this)
        return TRUE;
    CDib copy;
    if (!dibcore_transform::MakeLike(*pSrc, pSrc->GetImgWidth(), pSrc->GetImgHeight(), 0, copy))
        return FALSE;
    // MakeLike carries over depth and colours but not the resolution, which is copied here.
    copy.m_pBMI->bmiHeader.biXPelsPerMeter = pSrc->m_pBMI->bmiHeader.biXPelsPerMeter;
    copy.m_pBMI->bmiHeader.biYPelsPerMeter = pSrc->m_pBMI->bmiHeader.biYPelsPerMeter;
    // Depth and width are equal, so the rows have the same length and can be copied as one block,
    // padding included.
    std::memcpy(copy.m_pBits, pSrc->m_pBits, std::size_t(pSrc->GetLineBytes()) * pSrc->GetImgHeight());
    Swap(copy);
    return TRUE;
}

// Copies the part of the picture under rect, at the same depth. rect may reach past the picture;
// pixels out there keep the fill value given to MakeLike, which for palette depths is raw index
// data rather than a colour.
BOOL CDib::CopyPart(const RECT& rect, BYTE fill, CDib* pOut) const
{
    if (!IsValid() || pOut == nullptr)
        return FALSE;
    const long long nw = static_cast<long long>(rect.right) - rect.left;
    const long long nh = static_cast<long long>(rect.bottom) - rect.top;
    if (nw <= 0 || nh <= 0 || nw > DIB_MAX_SIDE || nh > DIB_MAX_SIDE)
        return FALSE;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    const int bits = GetBitCount();
    CDib out;
    if (!dibcore_transform::MakeLike(*this, static_cast<int>(nw), static_cast<int>(nh), fill, out))
        return FALSE;
    // The columns of the part that lie inside the picture.
    const long long x0 = std::max<long long>(rect.left, 0);
    const long long x1 = std::min<long long>(rect.right, w);
    // Each row of the part writes to its own target row and only reads the source, so bands can
    // run side by side.
    dibcore_fx::ParallelRows(static_cast<int>(nh), [&](int first, int last) {
        for (int v = first; v < last; ++v) {
            const long long y = rect.top + static_cast<long long>(v);
            // x1 <= x0 means rect misses the picture sideways. Going on would turn a negative
            // width into a huge copy length.
            if (y < 0 || y >= h || x1 <= x0)
                continue;
            const BYTE* srcRow = RowBits(h - 1 - static_cast<int>(y));
            BYTE* dstRow = out.RowBits(static_cast<int>(nh) - 1 - v);
            if (bits >= 8) {
                // Whole bytes per pixel: the row's part is one copy.
                const std::size_t px = static_cast<std::size_t>(bits / 8);
                // With rect from -2 to 3 on a picture 10 wide, x0 is 0 and x1 is 3: three pixels
                // are copied, starting at target column 2.
                std::memcpy(dstRow + px * static_cast<std::size_t>(x0 - rect.left), srcRow + px * static_cast<std::size_t>(x0),
                            px * static_cast<std::size_t>(x1 - x0));
                continue;
            }
            // Below 8 bits source and target pixels can sit at different places within their
            // bytes, so they are moved one at a time.
            for (long long x = x0; x < x1; ++x)
                dibcore_transform::CopyPixel(srcRow, static_cast<int>(x), dstRow, static_cast<int>(x - rect.left), bits);
        }
    });
    pOut->Swap(out);
    return TRUE;
}

// Crops the picture and, if given, the region belonging to it by the same rectangle, so that their
// sizes go on matching.
BOOL CDib::Crop(const RECT& rect, BYTE fill, CDibRegion* pRegion)
{
    if (pRegion != nullptr && !dibcore_transform::RegionFits(pRegion, *this))
        return FALSE;
    CDib out;
    if (!CopyPart(rect, fill, &out))
        return FALSE;
    // Both results are finished before either is swapped in. If the region's crop fails, picture
    // and region are both still in their old size.
    CDibRegion croppedRegion;
    if (pRegion != nullptr && !pRegion->Crop(rect, &croppedRegion))
        return FALSE;
    Swap(out);
    if (pRegion != nullptr)
        pRegion->Swap(croppedRegion);
    return TRUE;
}

// The size limit applies to the kept window, not to nWidth and nHeight, which need only be
// positive. pOut receives the window alone, at 24 bits if this depth cannot be interpolated.
BOOL CDib::ScaleCrop(CDib* pOut, int nWidth, int nHeight, const RECT& clip) const
{
    // Only the kept part is made: the scaled picture it is cut from may be far larger than any
    // picture the library holds, as when a page is drawn band by band at a printer's scale.
    if (pOut == nullptr || !IsValid() || nWidth <= 0 || nHeight <= 0)
        return FALSE;
    RECT r;
    if (!dibcore_internal::ClipPart(clip, nWidth, nHeight, r) ||
        !DibSizeAllowed(r.right - r.left, r.bottom - r.top))
        return FALSE;
    // src points at this picture or at the local converted copy; from here on depth and pixels
    // must be taken from src.
    const CDib* src = this;
    CDib converted;
    if (!dibcore_transform::IsInterpolable(*this)) {
        if (!converted.CopyDib(this) || !converted.ConvertTo24Bit())
            return FALSE;
        src = &converted;
    }
    const int outBits = src->GetBitCount();
    const int dw = r.right - r.left;
    const int dh = r.bottom - r.top;
    CDib out;
    if (!dibcore_transform::MakeLike(*src, dw, dh, 0, out))
        return FALSE;
    if (nWidth == src->GetImgWidth() && nHeight == src->GetImgHeight()) {
        // At 1:1 the resampler gives the pixels back exactly: the window's rows are copied.
        const std::size_t px = static_cast<std::size_t>(outBits / 8);
        // In bottom-up storage the window starts at row nHeight - r.bottom. For height 100 and a
        // window from 10 to 30 that is row 70, which is picture row 29, the window's lowest.
        dibcore_fx::ParallelRows(dh, [&](int first, int last) {
            for (int k = first; k < last; ++k)
                std::memcpy(out.RowBits(k), src->RowBits(nHeight - r.bottom + k) + px * r.left, px * dw);
        });
        pOut->Swap(out);
        return TRUE;
    }
    // Storage rows run bottom-up: the window's first storage row is nHeight - r.bottom.
    if (!dibcore_resample::Resample(src->m_pBits, src->GetImgWidth(), src->GetImgHeight(),
                                    src->GetLineBytes(), outBits / 8, out.m_pBits, nWidth, nHeight, r.left,
                                    nHeight - r.bottom, dw, dh, out.GetLineBytes(), true))
        return FALSE;
    // Swapped after the last read, so pOut is untouched when an earlier step fails.
    pOut->Swap(out);
    return TRUE;
}

// Replaces the picture by a scaled one. A palette picture that is not a grey ramp comes out with
// 24 bits, except when the size stays the same: that returns before any conversion.
BOOL CDib::Scale(int nWidth, int nHeight, int nMode)
{
    if (!IsValid() || !DibSizeAllowed(nWidth, nHeight))
        return FALSE;
    if (nWidth == GetImgWidth() && nHeight == GetImgHeight())
        return TRUE;
    // Only a depth that cannot be interpolated needs a converted copy to read from.
    CDib work;
    const CDib* from = this;
    if (!dibcore_transform::IsInterpolable(*this)) {
        if (!work.CopyDib(this) || !dibcore_transform::MakeInterpolable(work))
            return FALSE;
        from = &work;
    }
    CDib out;
    if (!dibcore_transform::MakeLike(*from, nWidth, nHeight, 0, out))
        return FALSE;
    // The whole target is asked for, so the window starts at 0, 0 and equals the full size. Modes
    // other than DIB_SCALE_FAST pass true as the last argument.
    if (!dibcore_resample::Resample(from->m_pBits, from->GetImgWidth(), from->GetImgHeight(),
                                    from->GetLineBytes(), from->GetBitCount() / 8, out.m_pBits, nWidth, nHeight,
                                    0, 0, nWidth, nHeight, out.GetLineBytes(), nMode != DIB_SCALE_FAST))
        return FALSE;
    Swap(out);
    return TRUE;
}

// The picture grows to hold its turned corners, and fill covers the areas they leave free.
// Infinite or NaN angles are refused because they would give no usable size.
BOOL CDib::Rotate(double angle, BYTE fill)
{
    if (!IsValid() || !std::isfinite(angle))
        return FALSE;
    CDib work;
    // Must use the same test as TurnInto: a quarter turn keeps the original depth there, while any
    // other angle needs bytes that can be interpolated.
    const bool exact = ThIsSpecialAngle(angle) >= 0;
    // The conversion works on a copy, so a failed turn leaves the picture with its old depth too.
    if (!work.CopyDib(this) || (!exact && !dibcore_transform::MakeInterpolable(work)))
        return FALSE;
    CDib out;
    if (!dibcore_transform::TurnInto(work, angle, fill, false, out))
        return FALSE;
    Swap(out);
    return TRUE;
}

// Turns within the present size, so corners may be cut off. Quarter turns are interpolated here as
// well, which is why the conversion does not depend on the angle.
BOOL CDib::RotateFreeAngleR(double angle, BYTE fill)
{
    if (!IsValid() || !std::isfinite(angle))
        return FALSE;
    CDib work;
    if (!work.CopyDib(this) || !dibcore_transform::MakeInterpolable(work))
        return FALSE;
    CDib out;
    if (!dibcore_transform::TurnInto(work, angle, fill, true, out))
        return FALSE;
    Swap(out);
    return TRUE;
}

BOOL CDib::Mirror(int nMode)
{
    if (!IsValid() || (nMode != DIB_MIRROR_HORZ && nMode != DIB_MIRROR_VERT))
        return FALSE;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    const std::size_t stride = GetLineBytes();
    if (nMode == DIB_MIRROR_VERT) {
        std::vector<BYTE> tmp(stride);
        // Exchanges rows from both ends towards the middle; with an odd height the middle row
        // stays put. Whole rows are moved, so the depth does not matter.
        for (int y = 0; y < h / 2; ++y) {
            std::memcpy(tmp.data(), RowBits(y), stride);
            std::memcpy(RowBits(y), RowBits(h - 1 - y), stride);
            std::memcpy(RowBits(h - 1 - y), tmp.data(), stride);
        }
        return TRUE;
    }
    // Holds the untouched row while it is written back in reverse. Reversing in place by plain
    // copying would read pixels that had already been overwritten.
    std::vector<BYTE> row(stride);
    const int bits = GetBitCount();
    for (int y = 0; y < h; ++y) {
        std::memcpy(row.data(), RowBits(y), stride);
        for (int x = 0; x < w; ++x)
            dibcore_transform::CopyPixel(row.data(), w - 1 - x, RowBits(y), x, bits);
    }
    return TRUE;
}

// Replaces the picture by one fitted to the box. If the fitted size equals the present one, Scale
// changes nothing and reports success.
BOOL CDib::CreateThumbail(SIZE box)
{
    if (!IsValid() || box.cx <= 0 || box.cy <= 0)
        return FALSE;
    const SIZE fitted = dibcore_internal::FitSize(GetImgWidth(), GetImgHeight(), box);
    return Scale(fitted.cx, fitted.cy, DIB_SCALE_SMOOTH);
}

// Cuts out the bounding box of the selection and paints the unselected pixels in it with fill.
// Nothing selected is a failure, as there would be no picture to return.
BOOL CDib::GetSubImg(CDib* pOut, const CDibRegion* pRegion, COLORREF fill) const
{
    if (pOut == nullptr || !IsValid() || pRegion == nullptr || !dibcore_transform::RegionFits(pRegion, *this))
        return FALSE;
    const CRect bounds = pRegion->GetBouder(1);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top)
        return FALSE;
    CDib out;
    // The bounds lie inside the picture, so CopyPart's fill does not show. Converting after the
    // cut means that only the small part is converted.
    if (!CopyPart(bounds, 0, &out) || !dibcore_transform::MakeInterpolable(out))
        return FALSE;
    const int ch = out.GetBitCount() / 8;
    const int ow = out.GetImgWidth();
    const int oh = out.GetImgHeight();
    for (int v = 0; v < oh; ++v) {
        BYTE* p = out.RowBits(oh - 1 - v);
        // u and v count from the corner of the cut-out; adding the bounds gives the place in the
        // full-sized region.
        for (int u = 0; u < ow; ++u, p += ch)
            if (!pRegion->IsSelectedAt(bounds.left + u, bounds.top + v))
                dibcore_transform::BlendColour(p, ch, GetBValue(fill), GetGValue(fill), GetRValue(fill), 255);
    }
    pOut->Swap(out);
    return TRUE;
}

// Scales a copy of pSrc to target and writes it in. The mask has target's size, not the picture's,
// and its selected pixels are the ones left out, the reverse of how Merge uses its region.
BOOL CDib::Paste(const CDib* pSrc, const CDibRegion* pMask, const RECT& target)
{
    if (!IsValid() || pSrc == nullptr || !pSrc->IsValid())
        return FALSE;
    const long long tw = static_cast<long long>(target.right) - target.left;
    const long long th = static_cast<long long>(target.bottom) - target.top;
    if (tw <= 0 || th <= 0 || tw > DIB_MAX_SIDE || th > DIB_MAX_SIDE)
        return FALSE;
    if (pMask != nullptr && (pMask->m_pBits == nullptr || pMask->m_nWidth != tw || pMask->m_nHeight != th))
        return FALSE;
    // Comes before ch is read, since the conversion can change the depth.
    if (!dibcore_transform::MakeInterpolable(*this))
        return FALSE;
    const int ch = GetBitCount() / 8;
    CDib src;
    if (!src.CopyDib(pSrc) || !src.Scale(static_cast<int>(tw), static_cast<int>(th), DIB_SCALE_SMOOTH))
        return FALSE;
    // Brings the source to the target's kind of pixel, one grey byte or three colour bytes, so
    // that bytes can be copied straight across.
    if (ch == 1 ? !src.ConvertToGray(1) : !src.ConvertTo24Bit())
        return FALSE;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    const int sch = src.GetBitCount() / 8;
    for (int v = 0; v < th; ++v) {
        const long long y = target.top + static_cast<long long>(v);
        if (y < 0 || y >= h)
            continue;
        // Rows are flipped twice, each with its own height: th for the scaled source, h for this
        // picture.
        const BYTE* s = src.RowBits(static_cast<int>(th) - 1 - v);
        BYTE* d = RowBits(h - 1 - static_cast<int>(y));
        for (int u = 0; u < tw; ++u) {
            const long long x = target.left + static_cast<long long>(u);
            if (x < 0 || x >= w || (pMask != nullptr && pMask->IsSelectedAt(u, v)))
                continue;
            // A 32-bit target takes three bytes from the 24-bit source, so its alpha byte keeps
            // its value.
            std::memcpy(d + x * ch, s + std::size_t(u) * sch, std::size_t(mv_min(ch, sch)));
        }
    }
    return TRUE;
}

// Blends pSrc, stretched over area, into this picture. A pixel changes if it lies in both area and
// rcThis and, when there is a region, is selected in it; pAlpha gives the strength for each pixel
// of area.
BOOL CDib::Merge(const CDib* pSrc, const CDibRegion* pRegion, const RECT& rcThis, const RECT& area,
                 const CDib* pAlpha)
{
    if (!IsValid() || pSrc == nullptr || !pSrc->IsValid() || !dibcore_transform::RegionFits(pRegion, *this))
        return FALSE;
    const long long aw = static_cast<long long>(area.right) - area.left;
    const long long ah = static_cast<long long>(area.bottom) - area.top;
    if (aw <= 0 || ah <= 0 || aw > DIB_MAX_SIDE || ah > DIB_MAX_SIDE)
        return FALSE;
    if (!dibcore_transform::MakeInterpolable(*this))
        return FALSE;
    const int ch = GetBitCount() / 8;
    // Scaling to the same size and reading the same depth change nothing (the resampler copies
    // exactly at 1:1 and spreads a single pixel exactly): such a source or alpha is read as it is.
    const int iaw = static_cast<int>(aw), iah = static_cast<int>(ah);
    // A single pixel stands for a solid colour: no stretched copy is made, and its colour is used
    // for the whole area.
    const bool srcSingle = pSrc->GetImgWidth() == 1 && pSrc->GetImgHeight() == 1;
    CDib src;
    const CDib* pS = pSrc;
    if (!srcSingle && !(pSrc->GetBitCount() == 24 && pSrc->GetImgWidth() == iaw && pSrc->GetImgHeight() == iah)) {
        if (!src.CopyDib(pSrc) || !src.Scale(iaw, iah, DIB_SCALE_SMOOTH) || !src.ConvertTo24Bit())
            return FALSE;
        pS = &src;
    }
    BYTE single[3] = {0, 0, 0};
    if (srcSingle) {
        const RGBQUAD q = pSrc->GetPixelQuad(0, 0);
        // Stored as blue, green, red, the order in which 24-bit rows hold them, so both kinds of
        // source are read alike below.
        single[0] = q.rgbBlue;
        single[1] = q.rgbGreen;
        single[2] = q.rgbRed;
    }
    CDib alpha;
    const CDib* pA = nullptr;
    // A missing or invalid alpha leaves pA null, and the pixels are then written at full strength.
    if (pAlpha != nullptr && pAlpha->IsValid()) {
        pA = pAlpha;
        if (!(pAlpha->GetImgWidth() == iaw && pAlpha->GetImgHeight() == iah && dibcore_internal::IsGreyRamp(*pAlpha))) {
            if (!alpha.CopyDib(pAlpha) || !alpha.Scale(iaw, iah, DIB_SCALE_SMOOTH) || !alpha.ConvertToGray(1))
                return FALSE;
            pA = &alpha;
        }
    }
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    // The rectangle common to area, rcThis and the picture. Keeping inside it is what makes the
    // row and pixel accesses in the loop valid.
    const long long x0 = std::max<long long>({area.left, rcThis.left, 0});
    const long long y0 = std::max<long long>({area.top, rcThis.top, 0});
    const long long x1 = std::min<long long>({area.right, rcThis.right, w});
    const long long y1 = std::min<long long>({area.bottom, rcThis.bottom, h});
    // No overlap means there is nothing to change, which is not an error.
    if (y1 <= y0 || x1 <= x0)
        return TRUE;
    // Rows are independent: bands of them run on the effect threads.
    dibcore_fx::ParallelRows(static_cast<int>(y1 - y0), [&](int first, int last) {
        for (long long y = y0 + first; y < y0 + last; ++y) {
            // Source and alpha are addressed relative to area, the region and the picture by
            // picture coordinates. With area.left = 10, column 12 reads source pixel 2, at byte 6
            // of its row.
            const int v = static_cast<int>(y - area.top);
            const BYTE* s = srcSingle ? nullptr : pS->RowBits(iah - 1 - v);
            const BYTE* a = pA ? pA->RowBits(iah - 1 - v) : nullptr;
            BYTE* d = RowBits(h - 1 - static_cast<int>(y));
            for (long long x = x0; x < x1; ++x) {
                if (pRegion != nullptr && !pRegion->IsSelectedAt(static_cast<int>(x), static_cast<int>(y)))
                    continue;
                const int u = static_cast<int>(x - area.left);
                const int level = a ? a[u] : 255;
                const BYTE* px = s ? s + 3 * u : single;
                dibcore_transform::BlendColour(d + x * ch, ch, px[0], px[1], px[2], level);
            }
        }
    });
    return TRUE;
}

// Lays the picture on white, using pShape as its coverage: level 255 shows the picture, 0 the
// ground. With an offset, the same shape is first cast on the white as a shadow. Needs a 24-bit
// picture and a grey shape of equal size, and converts neither.
BOOL CDib::FlattenOnWhite(const CDib* pShape, const POINT* pShadowOffset, COLORREF crShadow)
{
    if (!IsValid() || GetBitCount() != 24 || pShape == nullptr || !pShape->IsValid() ||
        pShape->GetBitCount() != 8 || !dibcore_internal::IsGreyRamp(*pShape) ||
        pShape->GetImgWidth() != GetImgWidth() || pShape->GetImgHeight() != GetImgHeight())
        return FALSE;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    const BYTE shade[3] = {GetBValue(crShadow), GetGValue(crShadow), GetRValue(crShadow)};
    dibcore_fx::ParallelRows(h, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            BYTE* p = RowBits(h - 1 - y);
            const BYTE* level = pShape->RowBits(h - 1 - y);
            // The shape's row that the shadow moves onto this one, if any.
            const BYTE* cast = nullptr;
            long long dx = 0;
            if (pShadowOffset != nullptr) {
                // The shadow's row comes from the shape's row one offset back: with y offset 5,
                // row 20 shows the shadow of row 15. Rows whose origin lies outside the shape get
                // none.
                const long long sy = static_cast<long long>(y) - pShadowOffset->y;
                dx = pShadowOffset->x;
                if (sy >= 0 && sy < h)
                    cast = pShape->RowBits(h - 1 - static_cast<int>(sy));
            }
            for (int x = 0; x < w; ++x, p += 3) {
                BYTE under[3] = {255, 255, 255};
                const long long sx = x - dx;
                if (cast != nullptr && sx >= 0 && sx < w)
                    dibcore_transform::BlendColour(under, 3, shade[0], shade[1], shade[2], cast[sx]);
                // The pixel's own colour is saved before the ground replaces it in the row, then
                // blended on top by the shape's level. Putting the shadow in first keeps it behind
                // the picture.
                const BYTE b = p[0], g = p[1], r = p[2];
                std::memcpy(p, under, 3);
                dibcore_transform::BlendColour(p, 3, b, g, r, level[x]);
            }
        }
    });
    return TRUE;
}

// Paints the selected pixels with colour at level 255, so nothing of the old colour remains. In a
// grey picture the colour becomes its grey.
BOOL CDib::MaskRegion(const CDibRegion* pRegion, COLORREF colour)
{
    if (!IsValid() || pRegion == nullptr || !dibcore_transform::RegionFits(pRegion, *this) ||
        !dibcore_transform::MakeInterpolable(*this))
        return FALSE;
    const int ch = GetBitCount() / 8;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    for (int y = 0; y < h; ++y) {
        BYTE* p = RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x, p += ch)
            if (pRegion->IsSelectedAt(x, y))
                dibcore_transform::BlendColour(p, ch, GetBValue(colour), GetGValue(colour), GetRValue(colour),
                                               255);
    }
    return TRUE;
}

// Blends colour through the mask's levels, with the mask's top left corner placed at offset. Mask
// and picture may differ in size; what falls outside either is skipped.
BOOL CDib::PaintShadow(const CDib* pMask, POINT offset, COLORREF colour)
{
    if (!IsValid() || pMask == nullptr || !pMask->IsValid() || !dibcore_transform::MakeInterpolable(*this))
        return FALSE;
    const int ch = GetBitCount() / 8;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    const int mw = pMask->GetImgWidth();
    const int mh = pMask->GetImgHeight();
    for (int y = 0; y < h; ++y) {
        // Steps back from the picture to the mask: with offset.y = 3, picture row 10 uses mask row
        // 7.
        const long long my = static_cast<long long>(y) - offset.y;
        if (my < 0 || my >= mh)
            continue;
        BYTE* p = RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const long long mx = static_cast<long long>(x) - offset.x;
            if (mx < 0 || mx >= mw)
                continue;
            const int level =
                dibcore_transform::MaskLevel(*pMask, static_cast<int>(mx), mh - 1 - static_cast<int>(my));
            if (level > 0)
                dibcore_transform::BlendColour(p + std::size_t(x) * ch, ch, GetBValue(colour),
                                               GetGValue(colour), GetRValue(colour), level);
        }
    }
    return TRUE;
}

// What is inverted depends on the depth: the colour table of palette pictures, the alpha byte
// alone at 32 bits, and the pixel bytes at 24 bits or in a grey ramp.
BOOL CDib::NegateAlpha()
{
    if (!IsValid())
        return FALSE;
    const int bits = GetBitCount();
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    // Inverting the table changes each pixel using it without touching the rows. A grey ramp is
    // excluded because its table must stay a ramp for the bytes to go on meaning levels.
    if (bits < 8 || (bits == 8 && !dibcore_internal::IsGreyRamp(*this))) {
        const int n = GetColorCount();
        for (int i = 0; i < n; ++i) {
            RGBQUAD& q = m_pBMI->bmiColors[i];
            q = RGBQUAD{static_cast<BYTE>(255 - q.rgbBlue), static_cast<BYTE>(255 - q.rgbGreen),
                        static_cast<BYTE>(255 - q.rgbRed), 0};
        }
        return TRUE;
    }
    for (int y = 0; y < h; ++y) {
        BYTE* p = RowBits(y);
        if (bits == 32) {
            for (int x = 0; x < w; ++x)
                p[4 * x + 3] = static_cast<BYTE>(255 - p[4 * x + 3]);
        } else {
            // Counts the pixel bytes alone, so the padding at the row end is not altered.
            const int n = w * (bits / 8);
            for (int i = 0; i < n; ++i)
                p[i] = static_cast<BYTE>(255 - p[i]);
        }
    }
    return TRUE;
}

COLORREF CDib::GetPointColor(int x, int y) const
{
    // CLR_INVALID tells a point outside the picture apart from a real colour, black included.
    if (!IsValid() || x < 0 || y < 0 || x >= GetImgWidth() || y >= GetImgHeight())
        return CLR_INVALID;
    const RGBQUAD q = GetPixelQuad(x, GetImgHeight() - 1 - y);
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// Makes a 1-bit picture whose dots imitate the grey levels. The grey copy and the result are both
// local, so a failure leaves the picture unchanged.
BOOL CDib::ConvertToBW()
{
    if (!IsValid())
        return FALSE;
    CDib grey;
    if (!grey.CopyDib(this) || !grey.ConvertToGray(1))
        return FALSE;
    const int w = GetImgWidth();
    const int h = GetImgHeight();
    CDib out;
    if (!out.InitDibData(1, w, h, 0))
        return FALSE;
    // Entry 1 is white, so the zero-filled rows start black and the loop sets bits for white
    // pixels only.
    out.m_pBMI->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    out.m_pBMI->bmiColors[1] = RGBQUAD{255, 255, 255, 0};
    // Floyd-Steinberg error diffusion, top row first.
    std::vector<int> err(static_cast<std::size_t>(w) + 2, 0);
    // Errors are kept in sixteenths, and pixel x uses slot x + 1. The spare slot at each end takes
    // what the first and last pixel pass outwards, so the loop needs no edge test.
    std::vector<int> next(static_cast<std::size_t>(w) + 2, 0);
    for (int y = 0; y < h; ++y) {
        const BYTE* src = grey.RowBits(h - 1 - y);
        BYTE* dst = out.RowBits(h - 1 - y);
        // After the swap below, next holds the finished row's old errors and has to be cleared
        // before it collects new ones.
        std::fill(next.begin(), next.end(), 0);
        for (int x = 0; x < w; ++x) {
            // A grey of 100 with no carried error becomes black and passes on 100 * 7 = 700. If
            // the next pixel is also 100, it counts as 100 + 700 / 16 = 143 and turns white,
            // leaving an error of -112.
            const int v = src[x] + err[x + 1] / 16;
            const int q = v >= 128 ? 255 : 0;
            if (q)
                dst[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
            const int e = v - q;
            // The shares 7, 3, 5 and 1 add up to 16, so the error is handed on in full: to the
            // right neighbour, then to the three pixels of the row below.
            err[x + 2] += e * 7;
            next[x] += e * 3;
            next[x + 1] += e * 5;
            next[x + 2] += e;
        }
        err.swap(next);
    }
    Swap(out);
    return TRUE;
}
