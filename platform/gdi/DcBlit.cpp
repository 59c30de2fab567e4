// Block transfers between contexts and from and to device-independent pictures.
#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiImpl.h"

namespace {

// A source of pixel rows (top-down), converted on demand: row(y, x0, x1) gives a row whose
// columns x0 .. x1 - 1 are valid (a shown part of a wide picture needs no more).
struct BlitSource {
    // Size in pixels of the area that row() serves. BlitCore reads pixels only where 0 <= x <
    // width and 0 <= y < height, so a source need not check those bounds itself.
    int width = 0, height = 0;
    // May return null for a row that is not available. BlitCore then leaves the target row as it
    // is, or black in the averaged copy. The pointer is indexed from column 0 even when x0 is
    // larger.
    std::function<const QRgb*(int y, int x0, int x1)> row;
};

// The operation's table has one result bit per pattern*4 + source*2 + screen. Mask 0xCC picks the
// entries with source 1 and 0x33 those with source 0; if both halves agree, the source has no
// influence. SRCCOPY (0xCC) compares 0x33 with 0 and needs one; PATCOPY (0xF0) compares 0x30 with
// 0x30 and does not.
bool BlitNeedsSource(DWORD rop)
{
    unsigned t = (rop >> 16) & 0xFF;
    return ((t & 0xCC) >> 2) != (t & 0x33);
}

// Copies source pixels (sx, sy, sw, sh) onto device rectangle (dx, dy, dw, dh) of d; negative sizes mirror.
void BlitCore(MvDc* d, long long dx, long long dy, long long dw, long long dh, const BlitSource& src,
              long long sx, long long sy, long long sw, long long sh, DWORD rop)
{
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;
    // Must be worked out before the sizes are made positive below, which loses the signs.
    // Mirroring both target and source along one axis cancels out.
    bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
    // A negative size extends to the left of or above the start: dx = 10 with dw = -4 becomes dx =
    // 6 with dw = 4, covering columns 6 to 9. The source is normalised the same way.
    if (dw < 0) {
        dx += dw;
        dw = -dw;
    }
    if (dh < 0) {
        dy += dh;
        dh = -dh;
    }
    if (sw < 0) {
        sx += sw;
        sw = -sw;
    }
    if (sh < 0) {
        sy += sh;
        sh = -sh;
    }
    // Holds the surface's lock, if it has one, until this function returns; its destructor then
    // writes back scaled rows and reports the touched area.
    mvgdi::Drawing dr(d);
    if (!dr.Ok())
        return;
    // Limits the values before they are narrowed to int. With both start and size at most 2^29,
    // the right and bottom edges still fit in an int.
    QRect dest(QPoint(int(std::clamp<long long>(dx, -(1 << 29), 1 << 29)),
                      int(std::clamp<long long>(dy, -(1 << 29), 1 << 29))),
               QSize(int(std::min<long long>(dw, 1 << 29)), int(std::min<long long>(dh, 1 << 29))));
    QRegion area = QRegion(dest) & dr.Region();
    const mvgdi::Obj* brush = d->st.brush.get();
    // Averaging applies only when the size changes. A one-to-one copy goes through direct
    // sampling, even in HALFTONE mode.
    bool halftone = d->st.stretchMode == HALFTONE && (sw != dw || sh != dh);
    QImage smooth;
    if (halftone) {
        // Average the source when it shrinks or grows, by way of a scaled copy.
        QImage part(int(sw), int(sh), QImage::Format_RGB32);
        // Parts of the requested source rectangle that lie outside the source, and rows the source
        // cannot supply, stay black and are averaged in as black.
        part.fill(0xFF000000u);
        const int x0 = int(std::clamp<long long>(sx, 0, src.width));
        const int x1 = int(std::clamp<long long>(sx + sw, 0, src.width));
        for (long long y = 0; y < sh && x0 < x1; ++y) {
            if (sy + y < 0 || sy + y >= src.height)
                continue;
            const QRgb* s = src.row(int(sy + y), x0, x1);
            if (!s)
                continue;
            QRgb* o = reinterpret_cast<QRgb*>(part.scanLine(int(y)));
            for (long long x = 0; x < sw; ++x)
                if (sx + x >= 0 && sx + x < src.width)
                    o[x] = s[sx + x];
        }
        // The scaled copy has exactly the target's size, so from here on halftone mode indexes it
        // by target offset and not by source coordinate.
        smooth = part.scaled(int(dw), int(dh), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    std::vector<long long> cols;
    const bool usesPattern = mvgdi::RopUsesPattern(rop);
    // A solid brush is the same at every pixel, and an operation without one needs none: looked
    // up once rather than per pixel.
    const bool patternFixed =
        !usesPattern || (brush && static_cast<const mvgdi::BrushObj*>(brush)->lb.lbStyle == BS_SOLID);
    DWORD fixedPattern = 0;
    if (usesPattern && patternFixed)
        mvgdi::BrushPixel(d, brush, 0, 0, fixedPattern);
    // Tells the Drawing how to carry the result to an image of finer scale: for an inverting
    // operation it flips bits in the pixels, for others it overwrites them. It takes effect when
    // dr is destroyed.
    dr.SetInverting(mvgdi::Rop3Inverts(rop));
    for (const QRect& q : area) {
        // Source column of every destination column of this rectangle (-1: outside the source),
        // and the span of source columns they read.
        cols.resize(size_t(q.width()));
        long long colLo = LLONG_MAX, colHi = -1;
        for (int x = q.left(); x <= q.right(); ++x) {
            long long rx = x - dest.left();
            // Mirroring is done on the target offset before sampling: with dw = 10, offset 0 reads
            // where offset 9 would.
            if (flipX)
                rx = dw - 1 - rx;
            // Samples at the centre of the target pixel. Shrinking 4 columns to 2 gives 1*4/4 = 1
            // and 3*4/4 = 3; growing 2 to 4 gives 0, 0, 1, 1. With sw == dw it reduces to sx + rx.
            long long srcX = halftone ? rx : sx + (rx * 2 + 1) * sw / (2 * dw);
            if (!halftone && (srcX < 0 || srcX >= src.width))
                srcX = -1;
            cols[size_t(x - q.left())] = srcX;
            if (srcX >= 0) {
                colLo = std::min(colLo, srcX);
                colHi = std::max(colHi, srcX);
            }
        }
        // No column of this rectangle meets the source, so nothing is written and the rectangle is
        // not reported as touched.
        if (colHi < 0)
            continue;
        for (int y = q.top(); y <= q.bottom(); ++y) {
            long long ry = y - dest.top();
            if (flipY)
                ry = dh - 1 - ry;
            long long srcY = halftone ? ry : sy + (ry * 2 + 1) * sh / (2 * dh);
            const QRgb* srow = nullptr;
            if (halftone)
                srow = reinterpret_cast<const QRgb*>(smooth.constScanLine(int(srcY)));
            else if (srcY >= 0 && srcY < src.height)
                srow = src.row(int(srcY), int(colLo), int(colHi + 1));
            // The source has no such row, for instance a scan line that was not supplied; the
            // target keeps its pixels there.
            if (!srow)
                continue;
            // Points at the pixel of column q.left(), not at column 0, so px advances together
            // with col.
            QRgb* px = dr.Row(q.left(), y, q.width());
            if (!halftone && !flipX && sw == dw && rop == SRCCOPY) {
                // Unscaled copy: whole runs at once.
                long long from = sx + (q.left() - dest.left()), to = from + q.width();
                // Clips the run to the source. With from = -2, to = 8 and a source 5 wide, a = 0
                // and b = 5: five pixels are copied, starting two pixels into the target row.
                long long a = std::max<long long>(from, 0), b = std::min<long long>(to, src.width);
                if (a < b)
                    std::memcpy(px + (a - from), srow + a, size_t(b - a) * 4);
                for (long long i = a; i < b; ++i)
                    px[i - from] |= 0xFF000000u; // written, whatever alpha the source holds
                continue;
            }
            const long long* col = cols.data();
            if (rop == SRCCOPY) {
                for (int x = q.left(); x <= q.right(); ++x, ++px, ++col)
                    if (*col >= 0)
                        *px = 0xFF000000u | srow[*col];
                continue;
            }
            for (int x = q.left(); x <= q.right(); ++x, ++px, ++col) {
                if (*col < 0)
                    continue;
                // The operation works on 24 colour bits. Alpha is masked off both operands and set
                // again on the result.
                DWORD s = srow[*col] & 0xFFFFFF;
                DWORD pat = fixedPattern;
                if (!patternFixed && !mvgdi::BrushPixel(d, brush, x, y, pat) && usesPattern)
                    continue; // between the lines of a hatch with a transparent background
                *px = 0xFF000000u | mvgdi::Rop3(rop, pat, s, *px & 0xFFFFFF);
            }
        }
        dr.Touched(q);
    }
}

// The pixels of a context's device rectangle, copied under its lock.
QImage BlitGrab(MvDc* s, const QRect& devRect)
{
    // The lock is released when this function returns, so StretchBlt does not hold the source's
    // lock while BlitCore takes the target's.
    mvgdi::Drawing sd(s);
    if (!sd.Ok())
        return QImage();
    // Each point's colour, also from an image of a finer scale; outside the image reads black.
    QImage out = MvImagePointsCopy(*sd.Image(), devRect.translated(sd.Origin()));
    for (int y = 0; y < out.height(); ++y) {
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Points outside the image come back as zero, alpha included; this turns them into opaque
        // black.
        for (int x = 0; x < out.width(); ++x)
            o[x] |= 0xFF000000u;
    }
    return out;
}

// ---- device-independent pictures ------------------------------------------------------------------

struct DibInfo {
    // Size in pixels. The sign of the header's height is moved into topDown, so row arithmetic can
    // use height directly.
    int width = 0, height = 0; // height > 0
    bool topDown = false;
    int bpp = 0;
    // Bytes from one stored row to the next, including the padding to a multiple of four.
    size_t stride = 0;
    // Holds 2^bpp entries for 1, 4 and 8 bits per pixel and is empty for 24 and 32.
    std::vector<QRgb> colors;
};

// Largest accepted width or height. At 32 bits per pixel a row is then at most 2^21 bits, which
// fits the DWORD used for the stride.
constexpr int kDibMaxSide = 1 << 16;

// Accepts uncompressed pictures of 1, 4, 8, 24 or 32 bits per pixel whose colour table holds RGB
// values. On failure info may be partly untouched, so callers must use it only after a true
// result.
bool DibParse(const BITMAPINFO* bmi, UINT colorUse, DibInfo& info)
{
    if (!bmi || colorUse != DIB_RGB_COLORS)
        return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    // The height is checked in both directions before it is negated below, so the negation cannot
    // overflow.
    if (h.biWidth <= 0 || h.biWidth > kDibMaxSide || h.biHeight == 0 || h.biHeight < -kDibMaxSide ||
        h.biHeight > kDibMaxSide)
        return false;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 &&
        h.biBitCount != 32)
        return false;
    info.width = h.biWidth;
    info.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    info.topDown = h.biHeight < 0;
    info.bpp = h.biBitCount;
    // Rows are padded to 32 bits: 5 pixels of 24 bits are 120 bits, rounded up to 128, so 16
    // bytes.
    info.stride = WIDTHBYTES(DWORD(h.biWidth) * h.biBitCount);
    if (info.bpp <= 8) {
        // A biClrUsed of 0 means a full table. A larger count than the depth can address is cut to
        // 2^bpp, so 300 colours at 8 bits are read as 256.
        size_t n = h.biClrUsed ? std::min<size_t>(h.biClrUsed, size_t(1) << info.bpp) : size_t(1) << info.bpp;
        // The table follows the header's own stated size, so headers longer than BITMAPINFOHEADER
        // work too.
        const RGBQUAD* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(bmi) + h.biSize);
        // Sized for the depth rather than for the number of colours given: whatever index a pixel
        // holds finds an entry, and missing ones read as black.
        info.colors.resize(size_t(1) << info.bpp, qRgb(0, 0, 0));
        for (size_t i = 0; i < n; ++i)
            info.colors[i] = qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
    }
    return true;
}

// Decodes columns x0 .. x1 - 1 of a stored row into out[x0 .. x1 - 1].
void DibDecodeRow(const DibInfo& info, const BYTE* in, QRgb* out, int x0, int x1)
{
    for (int x = x0; x < x1; ++x) {
        switch (info.bpp) {
        case 1:
            // The leftmost pixel is in the highest bit: pixel 10 is in byte 1, shifted right by 7
            // - 2 = 5.
            out[x] = info.colors[(in[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            // Even columns sit in the high half of the byte, odd ones in the low half.
            out[x] = info.colors[(in[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            out[x] = info.colors[in[x]];
            break;
        case 24:
            // Stored order is blue, green, red. The 32-bit case ignores the fourth byte; qRgb
            // makes the result opaque.
            out[x] = qRgb(in[x * 3 + 2], in[x * 3 + 1], in[x * 3]);
            break;
        default:
            out[x] = qRgb(in[x * 4 + 2], in[x * 4 + 1], in[x * 4]);
            break;
        }
    }
}

// Rows firstScan .. firstScan + scans - 1 (counted in storage order) are present in bits.
BlitSource DibSource(const DibInfo& info, const BYTE* bits, long long firstScan, long long scans,
                     std::vector<QRgb>& buffer)
{
    // The returned source refers to info and buffer instead of copying them, so both must outlive
    // it. It has a single row of buffer: a call to row() overwrites what the previous call
    // returned.
    BlitSource s;
    s.width = info.width;
    s.height = info.height;
    buffer.resize(size_t(info.width));
    s.row = [&info, bits, firstScan, scans, &buffer](int yTop, int x0, int x1) -> const QRgb* {
        // Callers count rows from the top, while bottom-up pictures store the bottom row first.
        // With height 10, row 0 at the top is stored row 9.
        long long stored = info.topDown ? yTop : (info.height - 1 - yTop);
        if (stored < firstScan || stored >= firstScan + scans)
            return nullptr;
        // bits points at stored row firstScan, not at row 0, so the offset is taken relative to
        // it.
        DibDecodeRow(info, bits + size_t(stored - firstScan) * info.stride, buffer.data(), std::max(x0, 0),
                     std::min(x1, info.width));
        return buffer.data();
    };
    return s;
}

// A recording's own copy of a picture's header with its colours, and of its rows.
struct DibCopy {
    // Owned bytes, because the caller's buffers need not exist any more when the recording is
    // replayed.
    std::vector<BYTE> header, rows;
    DibCopy(const BITMAPINFO* bmi, const DibInfo& info, const void* bits, size_t rowCount)
        : header(reinterpret_cast<const BYTE*>(bmi), reinterpret_cast<const BYTE*>(bmi) +
                                                         bmi->bmiHeader.biSize +
                                                         info.colors.size() * sizeof(RGBQUAD)),
          rows(static_cast<const BYTE*>(bits), static_cast<const BYTE*>(bits) + rowCount * info.stride)
    {
    }
    // Derived from header at the time of the call, so a copy of this struct, as made when a lambda
    // is stored, points into its own bytes.
    const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(header.data()); }
};

// Colours GetDIBits writes for pictures with a colour table.
std::vector<QRgb> DibTable(int bpp)
{
    static const QRgb vga[16] = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    std::vector<QRgb> t;
    if (bpp == 1)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    t.assign(vga, vga + 16);
    if (bpp == 4)
        return t;
    // Adds a cube of 6 levels per channel in steps of 51 (0, 51 ... 255): 216 colours after the
    // first 16, which makes 232.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                t.push_back(qRgb(r * 51, g * 51, b * 51));
    // The remaining 24 places become greys from 8 to 238.
    for (int i = 0; t.size() < 256; ++i)
        t.push_back(qRgb(8 + i * 10, 8 + i * 10, 8 + i * 10));
    return t;
}

// Returns the index with the smallest squared RGB distance. Ties go to the lower index, because a
// later entry must be strictly closer to replace it.
int DibNearest(const std::vector<QRgb>& table, QRgb c)
{
    int best = 0;
    long long bestD = -1;
    for (size_t i = 0; i < table.size(); ++i) {
        long long dr = qRed(table[i]) - qRed(c), dg = qGreen(table[i]) - qGreen(c),
                  db = qBlue(table[i]) - qBlue(c);
        long long dd = dr * dr + dg * dg + db * db;
        if (bestD < 0 || dd < bestD) {
            bestD = dd;
            best = int(i);
        }
    }
    return best;
}

} // namespace

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, DWORD rop)
{
    // The logical sizes are equal, but the two contexts map them separately, so the device sizes
    // can still differ and the picture be scaled.
    return StretchBlt(x, y, width, height, srcDC, xSrc, ySrc, width, height, rop);
}

// Takes one of three ways: an operation without a source becomes a PatBlt, a suitable memory image
// is read in place, and anything else goes through a private copy of the source pixels that is
// either recorded or drawn at once.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* srcDC, int xSrc, int ySrc, int srcWidth,
                     int srcHeight, DWORD rop)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    // Comes before the check of srcDC, so pattern and screen operations work without a source
    // context. PatBlt does its own recording.
    if (!BlitNeedsSource(rop)) {
        PatBlt(x, y, width, height, rop);
        return TRUE;
    }
    MvDc* s = srcDC ? srcDC->Impl() : nullptr;
    if (!s)
        return FALSE;
    // Two opposite corners are mapped, so a mirrored mapping or a negative size shows up as a
    // negative difference. srcDev is the upright rectangle; sw and sh keep the sign.
    QPoint sa = s->ToDevice(xSrc, ySrc), sb = s->ToDevice(xSrc + srcWidth, ySrc + srcHeight);
    QRect srcDev(QPoint(std::min(sa.x(), sb.x()), std::min(sa.y(), sb.y())),
                 QSize(std::abs(sb.x() - sa.x()), std::abs(sb.y() - sa.y())));
    if (srcDev.isEmpty() || srcDev.width() > (1 << 15) || srcDev.height() > (1 << 15))
        return FALSE;
    long long sw = (sb.x() - sa.x()), sh = (sb.y() - sa.y());
    // A source without a lock (a memory context) that is not the target is read in place.
    const MvSurface* ss = s->surface.get();
    // Reading in place needs several things: a recording must keep its own pixels, a shared image
    // would be read after being partly overwritten, other scales need MvImagePointsCopy, and the
    // row lambda does no bounds checks, so srcDev has to lie wholly inside the image.
    if (!d->recording && ss && ss->image && !ss->lock && (!d->surface || d->surface->image != ss->image) &&
        ss->image->devicePixelRatio() == 1.0 && QRect(-ss->Origin(), ss->image->size()).contains(srcDev)) {
        const QImage* img = ss->image;
        QPoint at = srcDev.topLeft() + ss->Origin();
        QPoint da = d->ToDevice(x, y), db = d->ToDevice(x + width, y + height);
        BlitSource src;
        src.width = srcDev.width();
        src.height = srcDev.height();
        src.row = [img, at](int yy, int, int) {
            return reinterpret_cast<const QRgb*>(img->constScanLine(at.y() + yy)) + at.x();
        };
        // A mirrored source starts at its far edge: with sw = -20 the start is 20, which BlitCore
        // normalises to start 0, width 20 and a flip.
        BlitCore(d, da.x(), da.y(), (long long)db.x() - da.x(), (long long)db.y() - da.y(), src,
                 sw < 0 ? srcDev.width() : 0, sh < 0 ? srcDev.height() : 0, sw, sh, rop);
        return TRUE;
    }
    // Taken now even for a recording, so later drawing in the source does not change what is
    // replayed.
    QImage pixels = BlitGrab(s, srcDev);
    if (pixels.isNull())
        return FALSE;
    if (mvgdi::Record(d, [=](CDC& t) {
            CBitmap bm;
            bm.m_hObject = MvCreateBitmap(pixels);
            // Declared after bm and therefore destroyed before it, so the bitmap outlives the
            // context it is selected into.
            CDC mem;
            mem.CreateCompatibleDC(&t);
            mem.SelectObject(&bm);
            // The bitmap holds just the source rectangle, so coordinates restart at 0, or at the
            // far edge with a negative size when the source was mirrored.
            t.StretchBlt(x, y, width, height, &mem, sw < 0 ? int(-sw) : 0, sh < 0 ? int(-sh) : 0,
                         sw < 0 ? -srcDev.width() : srcDev.width(),
                         sh < 0 ? -srcDev.height() : srcDev.height(), rop);
        }))
        return TRUE;
    QPoint da = d->ToDevice(x, y), db = d->ToDevice(x + width, y + height);
    BlitSource src;
    src.width = pixels.width();
    src.height = pixels.height();
    src.row = [&pixels](int yy, int, int) { return reinterpret_cast<const QRgb*>(pixels.constScanLine(yy)); };
    long long srcX = sw < 0 ? srcDev.width() : 0, srcY = sh < 0 ? srcDev.height() : 0;
    BlitCore(d, da.x(), da.y(), (long long)db.x() - da.x(), (long long)db.y() - da.y(), src, srcX, srcY, sw,
             sh, rop);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int xSrc, int ySrc, DWORD rop)
{
    CDC* d = CDC::FromHandle(dest);
    return d ? d->BitBlt(x, y, width, height, CDC::FromHandle(src), xSrc, ySrc, rop) : FALSE;
}

int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                      UINT startScan, UINT scanLines, const void* bits, const BITMAPINFO* bmi, UINT colorUse)
{
    MvDc* d = MvDc::From(hdc);
    DibInfo info;
    if (!d || !bits || !DibParse(bmi, colorUse, info) || width > DWORD(kDibMaxSide) ||
        height > DWORD(kDibMaxSide))
        return 0;
    // Cuts the band to the rows the picture has: with height 100, startScan 90 and 20 lines, 10
    // remain. A start beyond the picture gives zero or less and is refused.
    long long scans = std::min<long long>(scanLines, (long long)info.height - startScan);
    if (scans <= 0)
        return 0;
    if (d->recording) {
        // Copies just the rows that were supplied. The replay passes the same startScan with the
        // reduced count, so the band keeps its place in the picture.
        DibCopy copy(bmi, info, bits, size_t(scans));
        d->commands.push_back([=](CDC& t) {
            SetDIBitsToDevice(t.GetSafeHdc(), xDest, yDest, width, height, xSrc, ySrc, startScan, UINT(scans),
                              copy.rows.data(), copy.Info(), colorUse);
        });
        return int(scans);
    }
    std::vector<QRgb> buffer;
    BlitSource src = DibSource(info, static_cast<const BYTE*>(bits), startScan, scans, buffer);
    // Source rows are counted from the bottom for bottom-up pictures.
    long long top = info.topDown ? ySrc : (long long)info.height - ySrc - (long long)height;
    // The position is mapped like other coordinates, unlike the size below.
    QPoint da = d->ToDevice(xDest, yDest);
    // Sizes are device pixels; only a replayed recording scales them.
    long long dw = d->playing ? std::llround(width * d->playSx) : (long long)width;
    long long dh = d->playing ? std::llround(height * d->playSy) : (long long)height;
    // Rows of the requested area that lie outside the supplied band come back as null from the
    // source and leave the target alone, so a picture can be delivered band by band.
    BlitCore(d, da.x(), da.y(), dw, dh, src, xSrc, top, width, height, SRCCOPY);
    return int(scans);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* bmi, UINT colorUse,
                  DWORD rop)
{
    MvDc* d = MvDc::From(hdc);
    DibInfo info;
    if (!d || !bits || !DibParse(bmi, colorUse, info))
        return 0;
    if (d->recording) {
        // Copies the whole picture, also when a smaller part of it is drawn, because the replay
        // repeats the call with its original source rectangle.
        DibCopy copy(bmi, info, bits, size_t(info.height));
        d->commands.push_back([=](CDC& t) {
            StretchDIBits(t.GetSafeHdc(), xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                          srcHeight, copy.rows.data(), copy.Info(), colorUse, rop);
        });
        return info.height;
    }
    std::vector<QRgb> buffer;
    BlitSource src = DibSource(info, static_cast<const BYTE*>(bits), 0, info.height, buffer);
    // Turns a position counted from the bottom into one from the top: height 100, ySrc 10 and
    // srcHeight 30 give 60. A negative srcHeight passes through and BlitCore treats it as
    // mirroring.
    long long top = info.topDown ? ySrc : (long long)info.height - ySrc - (long long)srcHeight;
    QPoint da = d->ToDevice(xDest, yDest), db = d->ToDevice(xDest + destWidth, yDest + destHeight);
    BlitCore(d, da.x(), da.y(), (long long)db.x() - da.x(), (long long)db.y() - da.y(), src, xSrc, top,
             srcWidth, srcHeight, rop);
    return info.height;
}

int GetDIBits(HDC hdc, HBITMAP hbm, UINT startScan, UINT scanLines, LPVOID bits, BITMAPINFO* bmi,
              UINT colorUse)
{
    auto* bm = mvgdi::LookupAs<mvgdi::BitmapObj>(hbm, OBJ_BITMAP);
    if (!MvDc::From(hdc) || !bm || !bmi || colorUse != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    const QImage& img = bm->image;
    int w = img.width(), hgt = img.height();
    // Query form: no buffer and no depth. The header is filled in to describe the bitmap as
    // 32-bit, bottom-up, and no pixels or colours are written.
    if (!bits && h.biBitCount == 0) {
        h.biWidth = w;
        h.biHeight = hgt;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = WIDTHBYTES(DWORD(w) * 32) * DWORD(hgt);
        return 1;
    }
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return 0;
    if (h.biCompression != BI_RGB)
        return 0;
    // The sign of the caller's height is the one part of the size that is used: it selects the row
    // order. The size itself is replaced by the bitmap's.
    bool topDown = h.biHeight < 0;
    h.biWidth = w;
    h.biHeight = topDown ? -hgt : hgt;
    h.biPlanes = 1;
    DWORD stride = WIDTHBYTES(DWORD(w) * DWORD(bpp));
    h.biSizeImage = stride * DWORD(hgt);
    std::vector<QRgb> table;
    // The caller must provide room for 2, 16 or 256 colours behind the header, also when bits is
    // null.
    if (bpp <= 8) {
        table = DibTable(bpp);
        h.biClrUsed = 0;
        RGBQUAD* out = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(bmi) + h.biSize);
        for (size_t i = 0; i < table.size(); ++i)
            out[i] = RGBQUAD{BYTE(qBlue(table[i])), BYTE(qGreen(table[i])), BYTE(qRed(table[i])), 0};
    }
    if (!bits)
        return hgt;
    if (startScan >= UINT(hgt))
        return 0;
    // startScan is below the height here, so the unsigned subtraction cannot wrap.
    UINT lines = std::min<UINT>(scanLines, UINT(hgt) - startScan);
    std::vector<int> cache;
    // Remembers the nearest table index by colour reduced to 5 bits per channel; -1 marks a colour
    // not looked up yet.
    if (bpp <= 8)
        cache.assign(32 * 32 * 32, -1);
    for (UINT i = 0; i < lines; ++i) {
        UINT stored = startScan + i;
        int yTop = topDown ? int(stored) : hgt - 1 - int(stored);
        const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(yTop));
        // Output rows are packed from the start of bits; the first one holds row startScan.
        BYTE* out = static_cast<BYTE*>(bits) + size_t(i) * stride;
        // Clears the padding, and is required for 1 and 4 bits per pixel, where pixels are merged
        // into their byte with OR.
        std::memset(out, 0, stride);
        for (int x = 0; x < w; ++x) {
            QRgb c = in[x];
            if (bpp == 24) {
                out[x * 3] = BYTE(qBlue(c));
                out[x * 3 + 1] = BYTE(qGreen(c));
                out[x * 3 + 2] = BYTE(qRed(c));
            } else if (bpp == 32) {
                out[x * 4] = BYTE(qBlue(c));
                out[x * 4 + 1] = BYTE(qGreen(c));
                out[x * 4 + 2] = BYTE(qRed(c));
                out[x * 4 + 3] = 0;
            } else {
                int key = ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3);
                // Two-colour output compares the exact colour. Deeper tables share one answer
                // among colours with equal top five bits per channel, taken from the first such
                // colour met.
                int idx = bpp == 1 ? DibNearest(table, c) : cache[size_t(key)];
                if (idx < 0)
                    idx = cache[size_t(key)] = DibNearest(table, c);
                if (bpp == 1)
                    out[x >> 3] |= BYTE(idx << (7 - (x & 7)));
                else if (bpp == 4)
                    out[x >> 1] |= BYTE(idx << ((x & 1) ? 0 : 4));
                else
                    out[x] = BYTE(idx);
            }
        }
    }
    return int(lines);
}

namespace mvgdi {

QImage DibToImage(const BITMAPINFO* bmi, const void* bits, size_t bitsSize)
{
    DibInfo info;
    if (!bits || !DibParse(bmi, DIB_RGB_COLORS, info))
        return QImage();
    // Dividing instead of multiplying avoids an overflow of stride * height. The stride is not
    // zero, since DibParse requires a positive width.
    if (bitsSize / info.stride < size_t(info.height))
        return QImage(); // rows missing: a truncated picture
    QImage img(info.width, info.height, QImage::Format_RGB32);
    if (img.isNull())
        return img;
    std::vector<QRgb> buffer;
    BlitSource src = DibSource(info, static_cast<const BYTE*>(bits), 0, info.height, buffer);
    // src.row counts from the top whatever the storage order, so the image comes out upright. All
    // rows are present, so it does not return null here.
    for (int y = 0; y < info.height; ++y)
        std::memcpy(img.scanLine(y), src.row(y, 0, info.width), size_t(info.width) * 4);
    return img;
}

QImage BmpFileToImage(const BYTE* data, size_t size)
{
    if (!data || size < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))
        return QImage();
    BITMAPFILEHEADER fh;
    // Copied out rather than cast, since data need not be aligned for the structure. The same
    // holds for the header size below.
    std::memcpy(&fh, data, sizeof fh);
    // The pixel offset must lie inside the file and leave room for both headers; this also keeps
    // the subtractions below from wrapping.
    if (fh.bfType != DIB_HEADER_MARKER || fh.bfOffBits >= size ||
        fh.bfOffBits < sizeof fh + sizeof(BITMAPINFOHEADER))
        return QImage();
    // The header and its colours must lie before the pixels; missing colours read as black.
    DWORD headerSize;
    std::memcpy(&headerSize, data + sizeof fh, sizeof headerSize);
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > fh.bfOffBits - sizeof fh)
        return QImage();
    std::vector<BYTE> header(data + sizeof fh, data + fh.bfOffBits);
    // Padded with zeros to the header plus 256 colours (1064 bytes for a 40-byte header), so
    // DibParse can read a full table from this buffer even if the file has a shorter one.
    header.resize(std::max(header.size(), size_t(headerSize) + 256 * sizeof(RGBQUAD)), 0);
    auto* bmi = reinterpret_cast<const BITMAPINFO*>(header.data());
    return DibToImage(bmi, data + fh.bfOffBits, size - fh.bfOffBits);
}

} // namespace mvgdi
