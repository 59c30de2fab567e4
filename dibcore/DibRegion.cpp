/*
 * Edits a one-bit selection mask and answers questions about it, with a clear bit meaning
 * selected. Rectangles, ellipses and polylines are painted through a per-pixel test, polygons by
 * scan line, and another region is combined byte by byte. Storage row 0 is the bottom row, so code
 * given picture coordinates flips y, while steps that are symmetric in y, such as growing or
 * mirroring, use storage rows directly. Operations that change the size build a local region and
 * swap it in at the end, so a failure leaves the old mask in place. Turning, saving and loading go
 * through a CDib.
 */
#include "dibcore/DibRegion.h"

#include "dibcore/Dib.h"
#include "dibcore/DibInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dibcore_region {

// A selection of the same size marked by a predicate over picture coordinates.
template <typename Inside>
void Mark(CDibRegion& r, int x0, int y0, int x1, int y1, bool select, Inside inside)
{
    // SetSelectedAt has no bounds check, so the box is cut to the region here. A box wholly
    // outside ends with its start at or past its end, and the loops do not run.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, r.m_nWidth);
    y1 = std::min(y1, r.m_nHeight);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (inside(x, y))
                r.SetSelectedAt(x, y, select);
}

// Corners may come in either order; right and bottom are exclusive once sorted. An unknown shape
// is refused, but a rectangle that covers no pixel succeeds and changes nothing.
bool JoinRect(CDibRegion& r, const RECT& rc, int shape, bool select)
{
    if (!r.IsValid() || (shape != RGN_SHAPE_RECT && shape != RGN_SHAPE_ELLIPSE))
        return false;
    // Held as long long so that the sums and differences below cannot overflow for extreme
    // coordinates.
    const long long l = std::min(rc.left, rc.right);
    const long long rt = std::max(rc.left, rc.right);
    const long long t = std::min(rc.top, rc.bottom);
    const long long b = std::max(rc.top, rc.bottom);
    // Brings a coordinate into int range without moving an edge that matters: one step outside the
    // largest allowed side is kept, and Mark cuts to the real size.
    auto clampInt = [](long long v) {
        return static_cast<int>(std::max<long long>(-1, std::min<long long>(v, DIB_MAX_SIDE + 1)));
    };
    if (shape == RGN_SHAPE_RECT) {
        Mark(r, clampInt(l), clampInt(t), clampInt(rt), clampInt(b), select, [](int, int) { return true; });
        return true;
    }
    const double cx = (l + rt) / 2.0;
    const double cy = (t + b) / 2.0;
    const double rx = (rt - l) / 2.0;
    const double ry = (b - t) / 2.0;
    // A flat ellipse covers no area, and its zero radius would be a divisor in the test below.
    if (rx <= 0 || ry <= 0)
        return true;
    // A pixel belongs to the ellipse when its centre does. For the box (0,0)-(4,4) centre and
    // radius are both 2: pixel (0,0) gives 0.5625 + 0.5625 = 1.125 and stays out, pixel (1,0)
    // gives 0.0625 + 0.5625 = 0.625 and is taken.
    Mark(r, clampInt(l), clampInt(t), clampInt(rt), clampInt(b), select, [=](int x, int y) {
        const double dx = (x + 0.5 - cx) / rx;
        const double dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    });
    return true;
}

// Fills by the even-odd rule: for each row the crossings with the closed outline are sorted, and
// pixels between the first and second, third and fourth and so on are marked. Fewer than three
// points enclose nothing and count as success.
bool JoinPolygon(CDibRegion& r, int n, const POINT* pts, bool select)
{
    if (!r.IsValid() || n < 0 || (n > 0 && pts == nullptr))
        return false;
    if (n < 3)
        return true;
    long long minY = pts[0].y;
    long long maxY = pts[0].y;
    for (int i = 1; i < n; ++i) {
        minY = std::min<long long>(minY, pts[i].y);
        maxY = std::max<long long>(maxY, pts[i].y);
    }
    // Rows are limited to the part of the polygon inside the region. maxY is exclusive because row
    // y is tested at y + 0.5, so a polygon from 2 to 5 touches rows 2, 3 and 4.
    const int y0 = static_cast<int>(std::max<long long>(minY, 0));
    const int y1 = static_cast<int>(std::min<long long>(maxY, r.m_nHeight));
    std::vector<double> xs;
    for (int y = y0; y < y1; ++y) {
        // Crossings of the scan line through the pixel centres, filled between pairs.
        const double sy = y + 0.5;
        xs.clear();
        for (int i = 0; i < n; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % n];
            // Takes an edge only if its ends lie on different sides of the scan line. Horizontal
            // edges drop out here, which keeps the division below from having a zero divisor.
            // Vertices are whole numbers and sy is a half, so no vertex lies on the line and a
            // closed outline gives an even number of crossings.
            if ((a.y <= sy) == (b.y <= sy))
                continue;
            xs.push_back(a.x +
                         (sy - a.y) * (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double w = r.m_nWidth;
            // Finds the first pixel whose centre is at or right of the crossing. Crossings at 2.3
            // and 5.5 give ceil(1.8) = 2 and ceil(5.0) = 5, so pixels 2, 3 and 4 are marked. The
            // clamp is done on doubles because a distant crossing may not fit an int.
            const int xa = static_cast<int>(std::clamp(std::ceil(xs[k] - 0.5), 0.0, w));
            const int xb = static_cast<int>(std::clamp(std::ceil(xs[k + 1] - 0.5), 0.0, w));
            for (int x = xa; x < xb; ++x)
                r.SetSelectedAt(x, y, select);
        }
    }
    return true;
}

// Marks the pixels within half the pen width of any segment, which gives round ends and joints.
// Unlike the polygon, distances run from whole pixel coordinates, not centres: width 3 has radius
// 1.5, so a single point marks a 3 x 3 block, since its corners lie at squared distance 2, under
// 2.25.
bool JoinPolyline(CDibRegion& r, int n, const POINT* pts, int width, bool select)
{
    if (!r.IsValid() || n < 0 || (n > 0 && pts == nullptr) || width < 0)
        return false;
    // The floor of 0.5 lets widths 0 and 1 still mark the pixel under each point.
    const double radius = std::max(width / 2.0, 0.5);
    for (int i = 0; i < n; ++i) {
        const POINT& a = pts[i];
        // The last point is paired with itself, so a list of one point still leaves a dot.
        const POINT& b = pts[i + 1 < n ? i + 1 : i];
        const double ax = a.x;
        const double ay = a.y;
        const double dx = static_cast<double>(b.x) - a.x;
        const double dy = static_cast<double>(b.y) - a.y;
        const double len2 = dx * dx + dy * dy;
        // Bounds of the stroke, kept within the region before they become integers.
        auto clampX = [&](double v) { return static_cast<int>(std::clamp(v, -1.0, r.m_nWidth + 1.0)); };
        auto clampY = [&](double v) { return static_cast<int>(std::clamp(v, -1.0, r.m_nHeight + 1.0)); };
        const int x0 = clampX(std::floor(std::min(ax, ax + dx) - radius));
        // Mark excludes its upper bound, hence the extra 1 after rounding up.
        const int x1 = clampX(std::ceil(std::max(ax, ax + dx) + radius) + 1);
        const int y0 = clampY(std::floor(std::min(ay, ay + dy) - radius));
        const int y1 = clampY(std::ceil(std::max(ay, ay + dy) + radius) + 1);
        Mark(r, x0, y0, x1, y1, select, [=](int x, int y) {
            // t is the place of the nearest point on the segment, 0 at a and 1 at b; limiting it
            // to that range rounds the ends. A segment of zero length would divide by zero, so t
            // is 0 and the distance is taken from a.
            double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0.0;
            t = std::max(0.0, std::min(1.0, t));
            const double ex = x - (ax + t * dx);
            const double ey = y - (ay + t * dy);
            return ex * ex + ey * ey <= radius * radius;
        });
    }
    return true;
}

// Combines whole bytes, which needs equal sizes and therefore equal row layouts. With r = 1011 and
// other = 1101, adding gives 1001 (both pixels selected); subtracting other from 1001 gives 1001 |
// 0010 = 1011 again.
bool JoinRegion(CDibRegion& r, const CDibRegion* other, bool select)
{
    if (!r.IsValid() || other == nullptr || !other->IsValid() || other->m_nWidth != r.m_nWidth ||
        other->m_nHeight != r.m_nHeight)
        return false;
    const std::size_t n = static_cast<std::size_t>(r.GetLineBytes()) * r.m_nHeight;
    for (std::size_t i = 0; i < n; ++i) {
        // A clear bit selects: adding keeps the clear bits of both, subtracting sets those of other.
        r.m_pBits[i] = select ? static_cast<BYTE>(r.m_pBits[i] & other->m_pBits[i])
                              : static_cast<BYTE>(r.m_pBits[i] | static_cast<BYTE>(~other->m_pBits[i]));
    }
    return true;
}

// One morphological step: selected pixels spread (grow) or unselected ones do (shrink).
bool Morph(CDibRegion& r, bool grow, bool eightWay)
{
    if (!r.IsValid())
        return false;
    // Neighbours are read from a snapshot. Reading r itself would let a pixel changed earlier in
    // the scan spread further, moving the border by more than one pixel in a single step.
    CDibRegion src;
    if (!src.CopyRegion(&r))
        return false;
    const int w = r.m_nWidth;
    const int h = r.m_nHeight;
    static const int kDx[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
    static const int kDy[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    // The first four table entries are the side neighbours and the last four the diagonals, so the
    // count alone picks the neighbourhood.
    const int k = eightWay ? 8 : 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool sel = src.IsSelected(x, y);
            // Pixels already in the spreading state cannot change: when growing these are the
            // selected ones, when shrinking the unselected ones.
            if (sel == grow)
                continue;
            for (int i = 0; i < k; ++i) {
                const int nx = x + kDx[i];
                const int ny = y + kDy[i];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                    continue; // outside the picture counts as neither
                if (src.IsSelected(nx, ny) == grow) {
                    r.SetSelected(x, y, grow);
                    break;
                }
            }
        }
    }
    return true;
}

// Calls f(u, v, x, y) for each pixel (u, v) of an nw x nh part whose place (x, y) = (left + u,
// top + v) lies inside the region.
template <typename F>
void ForEachInside(const CDibRegion& r, const RECT& part, long long nw, long long nh, F f)
{
    for (int v = 0; v < nh; ++v) {
        // Widened before adding, since part may lie far outside the region and its coordinates
        // near the int limit.
        const long long y = part.top + static_cast<long long>(v);
        if (y < 0 || y >= r.m_nHeight)
            continue;
        for (int u = 0; u < nw; ++u) {
            const long long x = part.left + static_cast<long long>(u);
            if (x >= 0 && x < r.m_nWidth)
                f(u, v, static_cast<int>(x), static_cast<int>(y));
        }
    }
}

} // namespace dibcore_region

// A null m_pBits marks an empty region; IsValid tests nothing else.
CDibRegion::CDibRegion() : m_pBits(nullptr), m_nWidth(0), m_nHeight(0) {}

CDibRegion::~CDibRegion()
{
    Free();
}

// Works on an empty region and may be called twice, as free accepts null and the pointer is
// cleared afterwards.
void CDibRegion::Free()
{
    std::free(m_pBits);
    m_pBits = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

// Exchanges ownership of the buffers without allocating, so it cannot fail. Methods that build a
// result in a local region finish with it, and the local's destructor then releases the old bits.
void CDibRegion::Swap(CDibRegion& other)
{
    std::swap(m_pBits, other.m_pBits);
    std::swap(m_nWidth, other.m_nWidth);
    std::swap(m_nHeight, other.m_nHeight);
}

BOOL CDibRegion::InitRegion(int nWidth, int nHeight, BYTE fill)
{
    if (!DibSizeAllowed(nWidth, nHeight))
        return FALSE;
    // The row length must agree with GetLineBytes, which the accessors use for addressing. Rows
    // are padded to four bytes: 32 pixels take 4 bytes, 33 take 8.
    const std::size_t n = DibLineBytes(nWidth, 1) * static_cast<std::size_t>(nHeight);
    BYTE* p = static_cast<BYTE*>(std::malloc(n));
    if (p == nullptr)
        return FALSE;
    std::memset(p, fill, n);
    // The old mask is released only after the new buffer exists, so a refused size or failed
    // allocation changes nothing.
    Free();
    m_pBits = p;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    return TRUE;
}

// Picture and region share the bottom-up row order, so y is used for both without flipping. The
// result is swapped in last.
BOOL CDibRegion::InitRgnData(const CDib* pMask, int threshold)
{
    if (pMask == nullptr || !pMask->IsValid())
        return FALSE;
    const int w = pMask->GetImgWidth();
    const int h = pMask->GetImgHeight();
    CDibRegion r;
    if (!r.InitRegion(w, h, 255))
        return FALSE;
    const bool grey8 = dibcore_internal::IsGreyRamp(*pMask);
    for (int y = 0; y < h; ++y) {
        const BYTE* row = pMask->RowBits(y);
        for (int x = 0; x < w; ++x) {
            int level;
            // In an 8-bit grey ramp the stored byte already is the level; other formats need the
            // pixel's colour turned into grey.
            if (grey8) {
                level = row[x];
            } else {
                const RGBQUAD q = pMask->GetPixelQuad(x, y);
                level = dibcore_internal::Grey(q.rgbRed, q.rgbGreen, q.rgbBlue);
            }
            if (level >= threshold)
                r.SetSelected(x, y, true);
        }
    }
    Swap(r);
    return TRUE;
}

BOOL CDibRegion::InitRgnData(LPCTSTR pszPath)
{
    CDib pic;
    // Any result but 1 counts as failure, so a plain test for non-zero would not do.
    if (pic.InitDibData(pszPath) != 1)
        return FALSE;
    return InitRgnData(&pic, 128);
}

BOOL CDibRegion::CopyRegion(const CDibRegion* pSrc)
{
    if (pSrc == nullptr || !pSrc->IsValid())
        return FALSE;
    // Copying onto itself is a success with nothing to do.
    if (pSrc == this)
        return TRUE;
    CDibRegion r;
    if (!r.InitRegion(pSrc->m_nWidth, pSrc->m_nHeight, 255))
        return FALSE;
    std::memcpy(r.m_pBits, pSrc->m_pBits, static_cast<std::size_t>(pSrc->GetLineBytes()) * pSrc->m_nHeight);
    Swap(r);
    return TRUE;
}

// The Add and Sub overloads share one routine per kind of shape; the last argument says whether
// matching pixels become selected or unselected. Pixels outside the shape keep their state.
BOOL CDibRegion::AddSelect(const RECT& rect, int nShape)
{
    return dibcore_region::JoinRect(*this, rect, nShape, true);
}
BOOL CDibRegion::SubSelect(const RECT& rect, int nShape)
{
    return dibcore_region::JoinRect(*this, rect, nShape, false);
}
BOOL CDibRegion::AddSelect(int n, const POINT* p)
{
    return dibcore_region::JoinPolygon(*this, n, p, true);
}
BOOL CDibRegion::SubSelect(int n, const POINT* p)
{
    return dibcore_region::JoinPolygon(*this, n, p, false);
}
BOOL CDibRegion::AddSelect(int n, const POINT* p, int w)
{
    return dibcore_region::JoinPolyline(*this, n, p, w, true);
}
BOOL CDibRegion::SubSelect(int n, const POINT* p, int w)
{
    return dibcore_region::JoinPolyline(*this, n, p, w, false);
}
BOOL CDibRegion::AddSelect(const CDibRegion* o)
{
    return dibcore_region::JoinRegion(*this, o, true);
}
BOOL CDibRegion::SubSelect(const CDibRegion* o)
{
    return dibcore_region::JoinRegion(*this, o, false);
}

// Flips the padding bits at the row ends as well. They mean nothing, but code that scans whole
// bytes has to mask them out.
BOOL CDibRegion::InvertSelect()
{
    if (!IsValid())
        return FALSE;
    const std::size_t n = static_cast<std::size_t>(GetLineBytes()) * m_nHeight;
    for (std::size_t i = 0; i < n; ++i)
        m_pBits[i] = static_cast<BYTE>(~m_pBits[i]);
    return TRUE;
}

CRect CDibRegion::GetBouder(int nSelected) const
{
    CRect r(0, 0, 0, 0);
    if (!IsValid())
        return r;
    const bool wanted = nSelected != 0;
    const int stride = GetLineBytes();
    const int fullBytes = m_nWidth / 8;
    const int rest = m_nWidth % 8;
    // Keeps the bits of the last, partly used byte that are real pixels: width 19 leaves rest = 3,
    // giving 0xE0, the top three bits. With rest = 0 the mask is 0, but then that byte is not
    // examined.
    const BYTE lastMask = static_cast<BYTE>(0xFF << (8 - rest));
    int minX = m_nWidth, minY = m_nHeight, maxX = -1, maxY = -1;
    for (int sy = 0; sy < m_nHeight; ++sy) {
        const BYTE* row = m_pBits + static_cast<std::size_t>(sy) * stride;
        // Bits of interest are set in v: clear bits when looking for selected pixels.
        for (int i = 0; i <= fullBytes; ++i) {
            // When the width is a multiple of 8 there is no partial byte, and for 32 pixels index
            // 4 would already be past the row.
            if (i == fullBytes && rest == 0)
                break;
            BYTE v = wanted ? static_cast<BYTE>(~row[i]) : row[i];
            if (i == fullBytes)
                v &= lastMask;
            if (v == 0)
                continue;
            // v is not zero here, so both searches end. For v = 0x28 in byte 1, first is 2 and
            // last is 4, which stand for columns 10 and 12.
            int first = 0;
            while (!(v & (0x80 >> first)))
                ++first;
            int last = 7;
            while (!(v & (0x80 >> last)))
                --last;
            // The scan runs over storage rows, but the result is in picture coordinates.
            const int y = m_nHeight - 1 - sy;
            minX = std::min(minX, i * 8 + first);
            maxX = std::max(maxX, i * 8 + last);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // maxX still at -1 means nothing matched and the zero rectangle stands. Otherwise 1 is added
    // because right and bottom are exclusive.
    if (maxX >= 0)
        r = CRect(minX, minY, maxX + 1, maxY + 1);
    return r;
}

// Tests bytes against 0xFF, the value of eight unselected pixels, and stops at the first other
// one. The last byte is masked because padding can be clear: inverting an unselected region and
// then subtracting its full rectangle leaves just the padding bits clear.
bool CDibRegion::AnySelected() const
{
    if (!IsValid())
        return false;
    const int stride = GetLineBytes();
    const int fullBytes = m_nWidth / 8;
    const int rest = m_nWidth % 8;
    const BYTE lastMask = static_cast<BYTE>(0xFF << (8 - rest));
    for (int sy = 0; sy < m_nHeight; ++sy) {
        const BYTE* row = m_pBits + static_cast<std::size_t>(sy) * stride;
        for (int i = 0; i < fullBytes; ++i)
            if (row[i] != 0xFF)
                return true;
        if (rest != 0 && (static_cast<BYTE>(~row[fullBytes]) & lastMask) != 0)
            return true;
    }
    return false;
}

BOOL CDibRegion::IsPtInSelArea(POINT pt) const
{
    // The accessors do not check their arguments, so points outside are answered here as not
    // selected.
    if (!IsValid() || pt.x < 0 || pt.y < 0 || pt.x >= m_nWidth || pt.y >= m_nHeight)
        return FALSE;
    return IsSelectedAt(pt.x, pt.y) ? TRUE : FALSE;
}

BOOL CDibRegion::Erosion()
{
    return dibcore_region::Morph(*this, false, false);
}
BOOL CDibRegion::Dilation()
{
    return dibcore_region::Morph(*this, true, false);
}
// From one selected pixel this makes a 3 x 3 block, where Dilation makes a cross of five pixels.
BOOL CDibRegion::InflateRegion()
{
    return dibcore_region::Morph(*this, true, true);
}

// r is the kept window in scaled coordinates, so just that window is allocated and computed. pOut
// is replaced at the very end and stays as it was on failure.
BOOL CDibRegion::ScaleCrop(CDibRegion* pOut, int nWidth, int nHeight, const RECT& clip) const
{
    if (pOut == nullptr || !IsValid() || !DibSizeAllowed(nWidth, nHeight))
        return FALSE;
    RECT r;
    if (!dibcore_internal::ClipPart(clip, nWidth, nHeight, r))
        return FALSE;
    CDibRegion out;
    if (!out.InitRegion(r.right - r.left, r.bottom - r.top, 255))
        return FALSE;
    // Nearest pixel, sampled at the centres.
    std::vector<int> mapX(static_cast<std::size_t>(out.m_nWidth));
    // Integer form of floor((u + 0.5) * m_nWidth / nWidth), doubled to avoid the half. Going from
    // 4 columns to 2 it picks 4 / 4 = 1 and 12 / 4 = 3. The result stays below m_nWidth, so the
    // unchecked read is in range.
    for (int u = 0; u < out.m_nWidth; ++u)
        mapX[u] = static_cast<int>(((2LL * (u + r.left) + 1) * m_nWidth) / (2LL * nWidth));
    for (int v = 0; v < out.m_nHeight; ++v) {
        const int sy = static_cast<int>(((2LL * (v + r.top) + 1) * m_nHeight) / (2LL * nHeight));
        for (int u = 0; u < out.m_nWidth; ++u)
            if (IsSelectedAt(mapX[u], sy))
                out.SetSelectedAt(u, v, true);
    }
    pOut->Swap(out);
    return TRUE;
}

namespace dibcore_region {

// The source span [first, last) a scaled pixel covers: the pixels under it when shrinking,
// the one under its centre otherwise.
inline void CoverSpan(int scaled, int scaledSize, int size, int& first, int& last)
{
    if (scaledSize >= size) {
        first = static_cast<int>(((2LL * scaled + 1) * size) / (2LL * scaledSize));
        last = first + 1;
        return;
    }
    // Neighbouring spans meet without gap or overlap: 10 pixels shrunk to 4 give [0,2), [2,5),
    // [5,7) and [7,10).
    first = static_cast<int>((static_cast<long long>(scaled) * size) / scaledSize);
    last = std::max(first + 1, static_cast<int>((static_cast<long long>(scaled + 1) * size) / scaledSize));
}

} // namespace dibcore_region

BOOL CDibRegion::ScaleCropCover(CDibRegion* pOut, int nWidth, int nHeight, const RECT& clip) const
{
    if (pOut == nullptr || !IsValid() || !DibSizeAllowed(nWidth, nHeight))
        return FALSE;
    RECT r;
    if (!dibcore_internal::ClipPart(clip, nWidth, nHeight, r))
        return FALSE;
    CDibRegion out;
    if (!out.InitRegion(r.right - r.left, r.bottom - r.top, 255))
        return FALSE;
    const std::size_t line = static_cast<std::size_t>(GetLineBytes());
    std::vector<BYTE> rows(line);
    std::vector<int> firstX(static_cast<std::size_t>(out.m_nWidth)), lastX(firstX.size());
    // Column spans are the same for each output row, so they are worked out once.
    for (int u = 0; u < out.m_nWidth; ++u)
        dibcore_region::CoverSpan(u + r.left, nWidth, m_nWidth, firstX[u], lastX[u]);
    for (int v = 0; v < out.m_nHeight; ++v) {
        int y0 = 0, y1 = 0;
        dibcore_region::CoverSpan(v + r.top, nHeight, m_nHeight, y0, y1);
        // A clear bit is selected: the AND of the covered rows is clear where any of them is.
        std::fill(rows.begin(), rows.end(), BYTE{0xFF});
        for (int y = y0; y < y1; ++y) {
            // y counts from the top here while m_pBits starts with the bottom row.
            const BYTE* src = m_pBits + static_cast<std::size_t>(m_nHeight - 1 - y) * line;
            for (std::size_t i = 0; i < line; ++i)
                rows[i] &= src[i];
        }
        // The first selected column in the span settles the pixel. Spans end at m_nWidth at the
        // latest, so padding bits are not consulted.
        for (int u = 0; u < out.m_nWidth; ++u)
            for (int x = firstX[u]; x < lastX[u]; ++x)
                if ((rows[static_cast<std::size_t>(x) / 8] & (0x80 >> (x % 8))) == 0) {
                    out.SetSelectedAt(u, v, true);
                    break;
                }
    }
    pOut->Swap(out);
    return TRUE;
}

BOOL CDibRegion::Scale(int nWidth, int nHeight)
{
    // An invalid region does not take this shortcut; ScaleCrop then refuses it.
    if (IsValid() && nWidth == m_nWidth && nHeight == m_nHeight)
        return TRUE;
    CDibRegion out;
    if (!ScaleCrop(&out, nWidth, nHeight, RECT{-1, -1, -1, -1}))
        return FALSE;
    Swap(out);
    return TRUE;
}

BOOL CDibRegion::Crop(const RECT& rect, CDibRegion* pOut)
{
    // Widened so that the difference of two extreme coordinates cannot overflow before it is
    // checked.
    const long long nw = static_cast<long long>(rect.right) - rect.left;
    const long long nh = static_cast<long long>(rect.bottom) - rect.top;
    if (!IsValid() || nw <= 0 || nh <= 0 || nw > DIB_MAX_SIDE || nh > DIB_MAX_SIDE)
        return FALSE;
    CDibRegion out;
    // Starts unselected, which is what parts of rect outside this region keep.
    if (!out.InitRegion(static_cast<int>(nw), static_cast<int>(nh), 255))
        return FALSE;
    dibcore_region::ForEachInside(*this, rect, nw, nh, [&](int u, int v, int x, int y) {
        if (IsSelectedAt(x, y))
            out.SetSelectedAt(u, v, true);
    });
    (pOut != nullptr ? *pOut : *this).Swap(out);
    return TRUE;
}

BOOL CDibRegion::Rotate(double angle)
{
    // Turned through the picture code: as an 8-bit picture, then thresholded back.
    CDib* pic = Convert2Dib();
    if (pic == nullptr)
        return FALSE;
    const int special = ThIsSpecialAngle(angle);
    BOOL ok = pic->Rotate(angle, 0);
    CDibRegion out;
    // A quarter turn moves pixels unchanged, so the levels remain 0 or 255 and 255 finds the
    // selected ones. Other angles blend neighbours, and 128 keeps pixels that are at least about
    // half covered.
    if (ok)
        ok = out.InitRgnData(pic, special >= 0 ? 255 : 128);
    delete pic;
    if (!ok)
        return FALSE;
    Swap(out);
    return TRUE;
}

BOOL CDibRegion::Mirror(int nMode)
{
    if (!IsValid() || (nMode != DIB_MIRROR_HORZ && nMode != DIB_MIRROR_VERT))
        return FALSE;
    // Reads come from a copy, because the second half of the pass would otherwise read pixels
    // already overwritten by the first.
    CDibRegion src;
    if (!src.CopyRegion(this))
        return FALSE;
    for (int y = 0; y < m_nHeight; ++y)
        for (int x = 0; x < m_nWidth; ++x) {
            const bool s = nMode == DIB_MIRROR_HORZ ? src.IsSelected(m_nWidth - 1 - x, y)
                                                    : src.IsSelected(x, m_nHeight - 1 - y);
            SetSelected(x, y, s);
        }
    return TRUE;
}

BOOL CDibRegion::Paste(const CDibRegion* pSrc, const RECT& rect)
{
    const long long nw = static_cast<long long>(rect.right) - rect.left;
    const long long nh = static_cast<long long>(rect.bottom) - rect.top;
    if (!IsValid() || pSrc == nullptr || !pSrc->IsValid() || nw <= 0 || nh <= 0 || nw > DIB_MAX_SIDE ||
        nh > DIB_MAX_SIDE)
        return FALSE;
    // Scaling is done on a copy, so pSrc stays as it is and may even be this region. Both states
    // are then written: unselected source pixels clear the selection under them.
    CDibRegion src;
    if (!src.CopyRegion(pSrc) || !src.Scale(static_cast<int>(nw), static_cast<int>(nh)))
        return FALSE;
    dibcore_region::ForEachInside(*this, rect, nw, nh,
                                  [&](int u, int v, int x, int y) { SetSelectedAt(x, y, src.IsSelectedAt(u, v)); });
    return TRUE;
}

// The caller owns the returned picture and must delete it. It starts out filled with 0, so just
// the selected pixels are written.
CDib* CDibRegion::Convert2Dib() const
{
    if (!IsValid())
        return nullptr;
    CDib* pic = new CDib;
    if (!pic->InitDibData(8, m_nWidth, m_nHeight, 0)) {
        delete pic;
        return nullptr;
    }
    for (int y = 0; y < m_nHeight; ++y) {
        BYTE* row = pic->RowBits(y);
        for (int x = 0; x < m_nWidth; ++x)
            if (IsSelected(x, y))
                row[x] = 255;
    }
    return pic;
}

BOOL CDibRegion::CreateBord(BOOL bLeft, BOOL bTop, BOOL bRight, BOOL bBottom)
{
    if (!IsValid())
        return FALSE;
    // Takes a snapshot, then resets this region to unselected so that only outline pixels have to
    // be set.
    CDibRegion src;
    if (!src.CopyRegion(this) || !InitRegion(src.m_nWidth, src.m_nHeight, 255))
        return FALSE;
    const int w = m_nWidth;
    const int h = m_nHeight;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!src.IsSelectedAt(x, y))
                continue;
            const bool edge =
                (x == 0 && bLeft) || (y == 0 && bTop) || (x == w - 1 && bRight) || (y == h - 1 && bBottom);
            // Each neighbour is read only after its position is known to be inside. A fully
            // selected 5 x 5 region has no open pixel: with four TRUE flags it keeps its 16 rim
            // pixels, with four FALSE ones it keeps none.
            const bool open =
                (x > 0 && !src.IsSelectedAt(x - 1, y)) || (x < w - 1 && !src.IsSelectedAt(x + 1, y)) ||
                (y > 0 && !src.IsSelectedAt(x, y - 1)) || (y < h - 1 && !src.IsSelectedAt(x, y + 1));
            if (edge || open)
                SetSelectedAt(x, y, true);
        }
    }
    return TRUE;
}

BOOL CDibRegion::SaveRgnData(LPCTSTR pszPath) const
{
    CDib* pic = Convert2Dib();
    if (pic == nullptr)
        return FALSE;
    // The result is held in ok so that the temporary picture can be released before returning.
    const BOOL ok = pic->SaveDibData(pszPath);
    delete pic;
    return ok;
}
