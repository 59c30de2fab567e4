/*
 * Turns rectangles, ellipses, rounded rectangles, polygons and lines into runs of whole pixels.
 * The shape functions build a Convex whose row callback gives the column range of one row, and
 * ConvexSpans and the outline functions walk those rows within the caller's limits. Polygons and
 * slanted wide lines are instead cut by finding where their edges cross the centre of each row.
 * Shapes hand their runs to a SpanFn, which can feed a RegionBuilder or a Mask, while lines write
 * into a Mask directly. Span columns are computed in wide types and clamped before they are
 * narrowed to int.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace mvgdi {

namespace {

// Bounds span columns to plus or minus 2^30, so that narrowing them to int cannot overflow and a
// receiver can still add 1 to an end.
constexpr long long kColLimit = 1LL << 30;

// Pixel x of row (2y+1) inside the ellipse with doubled centre (cx2, cy2) and doubled radii (a2, b2).
bool InEllipse(long long x, long long dy, long long cx2, long long a2, long long b2)
{
    // Tests (dx/a2)^2 + (dy/b2)^2 <= 1 with both sides multiplied out, which keeps it exact and
    // free of division. Coordinates up to 2^30 make a2 up to 2^31 and a product up to 2^124, hence
    // the 128 bits.
    __int128 dx = 2 * x + 1 - cx2;
    __int128 lhs = dx * dx * (__int128(b2) * b2) + __int128(dy) * dy * (__int128(a2) * a2);
    return lhs <= __int128(a2) * a2 * (__int128(b2) * b2);
}

// Finds the first and last pixel of row y whose centres lie in the ellipse that fills the box, or
// returns false. Values are doubled so that centres at half pixels stay whole numbers. For the box
// 0, 0, 4, 4 and y = 0, dy is -3, q is 7 and half about 2.65, so lo = ceil(0.18) = 1 and hi =
// floor(2.82) = 2; row 1 gives 0..3.
bool EllipseRow(long long l, long long t, long long r, long long b, long long y, long long& x0, long long& x1)
{
    long long a2 = r - l, b2 = b - t;
    if (a2 <= 0 || b2 <= 0)
        return false;
    long long cx2 = l + r, cy2 = t + b;
    long long dy = 2 * y + 1 - cy2;
    if (dy > b2 || dy < -b2)
        return false;
    long double q =
        (long double)a2 * a2 * ((long double)b2 * b2 - (long double)dy * dy) / ((long double)b2 * b2);
    long double half = std::sqrt(std::max<long double>(q, 0));
    long long lo = (long long)std::ceil((cx2 - half - 1) / 2.0L);
    long long hi = (long long)std::floor((cx2 + half - 1) / 2.0L);
    // Settle rounding of the square root exactly.
    while (lo > l && InEllipse(lo - 1, dy, cx2, a2, b2))
        --lo;
    while (lo <= hi && !InEllipse(lo, dy, cx2, a2, b2))
        ++lo;
    while (hi < r - 1 && InEllipse(hi + 1, dy, cx2, a2, b2))
        ++hi;
    while (hi >= lo && !InEllipse(hi, dy, cx2, a2, b2))
        --hi;
    // Near the tip of a narrow ellipse the row can pass between two pixel centres and hold none.
    if (lo > hi)
        return false;
    x0 = lo;
    x1 = hi;
    return true;
}

int ClampRow(long long v)
{
    return int(std::clamp<long long>(v, -kRowLimit, kRowLimit));
}

// Columns a to b, both included.
struct Interval {
    long long a, b;
};

// Emits a row's intervals left to right, joining those that overlap or adjoin, so that each pixel
// is reported once: {5, 7} and {2, 4} come out as 2..7. The intervals may arrive in any order.
void EmitMerged(std::vector<Interval>& v, int y, const SpanFn& out)
{
    std::sort(v.begin(), v.end(), [](const Interval& p, const Interval& q) { return p.a < q.a; });
    size_t i = 0;
    while (i < v.size()) {
        long long a = v[i].a, b = v[i].b;
        size_t j = i + 1;
        while (j < v.size() && v[j].a <= b + 1) {
            b = std::max(b, v[j].b);
            ++j;
        }
        if (a <= b)
            out(y, int(std::clamp(a, -kColLimit, kColLimit)), int(std::clamp(b, -kColLimit, kColLimit)));
        i = j;
    }
}

} // namespace

// An empty or inverted rectangle returns the default Convex, whose bottom of -1 is less than its
// top of 0, so the span functions visit no row and do not call the unset callback. Only rows are
// clamped here; columns are clamped when spans are emitted.
Convex RectShape(long long l, long long t, long long r, long long b)
{
    Convex c;
    if (r <= l || b <= t)
        return c;
    c.top = ClampRow(t);
    c.bottom = ClampRow(b - 1);
    c.row = [l, r](int, long long& x0, long long& x1) {
        x0 = l;
        x1 = r - 1;
        return true;
    };
    return c;
}

Convex EllipseShape(long long l, long long t, long long r, long long b)
{
    Convex c;
    if (r <= l || b <= t)
        return c;
    c.top = ClampRow(t);
    c.bottom = ClampRow(b - 1);
    c.row = [l, t, r, b](int y, long long& x0, long long& x1) { return EllipseRow(l, t, r, b, y, x0, x1); };
    return c;
}

// ew and eh are the full size of the corner ellipses; their signs are dropped and they are limited
// to the box. For the box 0, 0, 10, 10 with both at 4, rows 0 and 1 use corner boxes over rows 0
// to 4, rows 8 and 9 use 6 to 10, and the rest run full width. Row 0 starts at 1 from the left
// ellipse and ends at 8 from the right one.
Convex RoundRectShape(long long l, long long t, long long r, long long b, long long ew, long long eh)
{
    Convex c;
    if (r <= l || b <= t)
        return c;
    ew = std::clamp<long long>(std::llabs(ew), 0, r - l);
    eh = std::clamp<long long>(std::llabs(eh), 0, b - t);
    if (ew < 2 || eh < 2)
        return RectShape(l, t, r, b);
    c.top = ClampRow(t);
    c.bottom = ClampRow(b - 1);
    c.row = [l, t, r, b, ew, eh](int y, long long& x0, long long& x1) {
        long long yy = y;
        long long ct, cb; // corner ellipse box rows
        // Compares the doubled row centre with the doubled centre line of the upper corner
        // ellipses, so odd heights need no rounding.
        if (2 * yy + 1 < 2 * t + eh) {
            ct = t;
            cb = t + eh;
        } else if (2 * yy + 1 > 2 * b - eh) {
            ct = b - eh;
            cb = b;
        } else {
            x0 = l;
            x1 = r - 1;
            return true;
        }
        long long a0, a1, b0, b1;
        if (!EllipseRow(l, ct, l + ew, cb, yy, a0, a1) || !EllipseRow(r - ew, ct, r, cb, yy, b0, b1))
            return false;
        x0 = a0;
        x1 = b1;
        return true;
    };
    return c;
}

void ConvexSpans(const Convex& c, int yMin, int yMax, const SpanFn& out)
{
    for (int y = std::max(c.top, yMin); y <= std::min(c.bottom, yMax); ++y) {
        long long x0, x1;
        if (c.row(y, x0, x1) && x0 <= x1)
            out(y, int(std::clamp(x0, -kColLimit, kColLimit)), int(std::clamp(x1, -kColLimit, kColLimit)));
    }
}

// Keeps the two end pixels of a row plus whatever the row above or below does not cover. With row
// 0 at 1..2 and rows 1 and 2 at 0..3, row 1 keeps only columns 0 and 3, while row 0 has nothing
// above it and is kept whole. Neighbours are checked against the shape's own top and bottom, not
// yMin and yMax; otherwise clipping would draw a false edge along the limit.
void ConvexOutlineSpans(const Convex& c, int yMin, int yMax, const SpanFn& out)
{
    auto rowOf = [&](int y, long long& a, long long& b) {
        if (y < c.top || y > c.bottom)
            return false;
        return c.row(y, a, b) && a <= b;
    };
    std::vector<Interval> v;
    for (int y = std::max(c.top, yMin); y <= std::min(c.bottom, yMax); ++y) {
        long long a, b;
        if (!rowOf(y, a, b))
            continue;
        v.clear();
        v.push_back({a, a});
        v.push_back({b, b});
        for (int ny : {y - 1, y + 1}) {
            long long pa, pb;
            if (!rowOf(ny, pa, pb)) {
                v.push_back({a, b});
                continue;
            }
            // The neighbour starts further right, so a to pa - 1 is exposed; the min with b
            // handles a neighbour lying wholly to the right.
            if (pa > a)
                v.push_back({a, std::min(b, pa - 1)});
            if (pb < b)
                v.push_back({std::max(a, pb + 1), b});
        }
        EmitMerged(v, y, out);
    }
}

// Sorts the outline pixels by the angle of their centres about the shape's centre. With y pointing
// down, the order starts just above the left side and runs clockwise over the top.
std::vector<QPoint> ConvexOutlineOrdered(const Convex& c, int yMin, int yMax)
{
    std::vector<QPoint> pts;
    ConvexOutlineSpans(c, yMin, yMax, [&](int y, int x0, int x1) {
        for (int x = x0; x <= x1; ++x)
            pts.emplace_back(x, y);
    });
    // This also catches an empty shape, whose row callback is unset and must not be called below.
    if (pts.empty())
        return pts;
    // Order around the centre of the whole shape, so the order does not depend on clipping.
    long long l = 0, r = 0;
    // The middle row supplies the horizontal centre: columns 0..3 give cx = (0 + 3 + 1) / 2 = 2,
    // the border between pixels 1 and 2.
    c.row((c.top + c.bottom) / 2, l, r);
    double cx = (l + r + 1) / 2.0, cy = (c.top + c.bottom + 1) / 2.0;
    std::vector<std::pair<double, QPoint>> keyed;
    keyed.reserve(pts.size());
    for (const QPoint& p : pts)
        keyed.emplace_back(std::atan2(p.y() + 0.5 - cy, p.x() + 0.5 - cx), p);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& p, const auto& q) {
        if (p.first != q.first)
            return p.first < q.first;
        return p.second.y() != q.second.y() ? p.second.y() < q.second.y() : p.second.x() < q.second.x();
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        pts[i] = keyed[i].second;
    return pts;
}

// Closes each polygon from its last point to its first, then sorts the edge crossings of every row
// by x. The gap between two neighbouring crossings is filled when the running count is nonzero
// (winding) or odd (otherwise).
void PolygonSpans(const std::vector<std::vector<QPointF>>& polys, bool winding, int yMin, int yMax,
                  const SpanFn& out)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    // Scratch kept by the thread: shapes are scanned by the thousand per paint.
    struct Scratch {
        std::vector<Edge> edges;
        std::vector<const Edge*> active;
        std::vector<std::pair<double, int>> xs;
        std::vector<Interval> v;
    };
    // The vectors are still in use while out runs, so out must not call PolygonSpans on the same
    // thread.
    thread_local Scratch scratch;
    auto& [edges, active, xs, v] = scratch;
    edges.clear();
    active.clear();
    double minY = 1e300, maxY = -1e300;
    for (const auto& poly : polys) {
        size_t n = poly.size();
        if (n < 2)
            continue;
        for (size_t i = 0; i < n; ++i) {
            QPointF p = poly[i], q = poly[(i + 1) % n];
            // A horizontal edge has no single crossing with a row and would divide by zero in the
            // formula below.
            if (p.y() == q.y())
                continue;
            edges.push_back({p.x(), p.y(), q.x(), q.y(), q.y() > p.y() ? 1 : -1});
            minY = std::min({minY, p.y(), q.y()});
            maxY = std::max({maxY, p.y(), q.y()});
        }
    }
    if (edges.empty())
        return;
    int y0 = std::max<long long>(yMin, ClampRow((long long)std::floor(minY) - 1));
    int y1 = std::min<long long>(yMax, ClampRow((long long)std::ceil(maxY) + 1));
    // Edges by their upper end; the active list holds those that the current row may cross.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& p, const Edge& q) { return std::min(p.y0, p.y1) < std::min(q.y0, q.y1); });
    // active holds pointers into edges, so edges must not grow or be reordered from here on.
    size_t next = 0;
    for (int y = y0; y <= y1; ++y) {
        double yc = y + 0.5;
        while (next < edges.size() && std::min(edges[next].y0, edges[next].y1) <= yc)
            active.push_back(&edges[next++]);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [yc](const Edge* e) { return std::max(e->y0, e->y1) <= yc; }),
                     active.end());
        xs.clear();
        for (const Edge* e : active) {
            double lo = std::min(e->y0, e->y1), hi = std::max(e->y0, e->y1);
            // An edge includes its upper end but not its lower one, so where one edge continues
            // another at a row centre, the shared point is counted once.
            if (yc < lo || yc >= hi)
                continue;
            xs.emplace_back(e->x0 + (yc - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0), e->dir);
        }
        if (xs.empty())
            continue;
        std::sort(xs.begin(), xs.end(), [](const auto& p, const auto& q) { return p.first < q.first; });
        v.clear();
        int count = 0;
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            count += winding ? xs[i].second : 1;
            bool inside = winding ? count != 0 : (count & 1) != 0;
            if (!inside)
                continue;
            // A pixel is in when its centre is at or after the left crossing and before the right
            // one: crossings at 1.0 and 3.5 give a = 1 and b = 3 - 1 = 2. The clamp comes first
            // because converting a double beyond the range of long long is undefined.
            long long a = (long long)std::ceil(std::clamp(xs[i].first - 0.5, -1e12, 1e12));
            long long b = (long long)std::ceil(std::clamp(xs[i + 1].first - 0.5, -1e12, 1e12)) - 1;
            if (a <= b)
                v.push_back({a, b});
        }
        EmitMerged(v, y, out);
    }
}

// Rows must arrive in ascending order and spans left to right within a row, because Finish passes
// the rectangles on in the sorted form that QRegion::setRects requires.
void RegionBuilder::Add(int y, int x0, int x1)
{
    if (haveRow_ && y != rowY_)
        FlushRow();
    if (!haveRow_) {
        haveRow_ = true;
        rowY_ = y;
        row_.clear();
    }
    if (!row_.empty() && x0 <= row_.back().second + 1)
        row_.back().second = std::max(row_.back().second, x1);
    else
        row_.emplace_back(x0, x1);
}

// A row directly below the open band with the same spans only lengthens it: rows 3, 4 and 5 with
// 2..9 end as one rectangle 8 wide and 3 high. Any other row closes that band and opens a new one.
void RegionBuilder::FlushRow()
{
    if (!haveRow_)
        return;
    haveRow_ = false;
    if (bandBottom_ >= bandTop_ && bandBottom_ == rowY_ - 1 && bandSpans_ == row_) {
        bandBottom_ = rowY_;
        return;
    }
    FlushBand();
    bandSpans_ = row_;
    bandTop_ = bandBottom_ = rowY_;
}

void RegionBuilder::FlushBand()
{
    // A bottom less than the top marks that no band is open.
    if (bandBottom_ < bandTop_)
        return;
    for (const auto& s : bandSpans_)
        rects_.emplace_back(QPoint(s.first, bandTop_), QPoint(s.second, bandBottom_));
    bandSpans_.clear();
    bandBottom_ = bandTop_ - 1;
}

QRegion RegionBuilder::Finish()
{
    // The last row goes first, since it may still lengthen the open band or replace it.
    FlushRow();
    FlushBand();
    QRegion r;
    if (!rects_.empty())
        r.setRects(rects_.data(), int(rects_.size()));
    rects_.clear();
    return r;
}

// Clips the run to the box, so callers may pass any row and columns; an empty box accepts nothing.
void Mask::Span(int y, int x0, int x1, uint8_t v)
{
    if (y < box.top() || y > box.bottom())
        return;
    x0 = std::max(x0, box.left());
    x1 = std::min(x1, box.right());
    if (x0 > x1)
        return;
    uint8_t* row = px.data() + size_t(y - box.top()) * size_t(box.width());
    std::fill(row + (x0 - box.left()), row + (x1 - box.left()) + 1, v);
}

// The two boxes may differ, as Get answers 0 outside the other mask's box.
void Mask::Subtract(const Mask& other)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (other.Get(x, y))
                Set(x, y, 0);
}

// Each pattern has an even number of entries, so a repeat starts with a dash again. Other styles
// give an empty pattern, which ThinLine draws solid.
std::vector<int> DashPattern(int penStyle)
{
    switch (penStyle) {
    case 1: // PS_DASH
        return {18, 6};
    case 2: // PS_DOT
        return {3, 3};
    case 3: // PS_DASHDOT
        return {9, 6, 3, 6};
    case 4: // PS_DASHDOTDOT
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Needs pos >= 0 and total equal to the positive sum of the pattern, or the loop would run past
// its end. With {9, 6, 3, 6} and pos 40, the remainder by 24 is 16; taking off 9 and 6 leaves 1 in
// entry 2, an even index, so it is a dash.
bool DashOn(const std::vector<int>& pattern, long long total, long long pos)
{
    pos %= total;
    size_t i = 0;
    while (pos >= pattern[i]) {
        pos -= pattern[i];
        ++i;
    }
    return i % 2 == 0;
}

// Steps one pixel at a time along the longer axis and rounds the other coordinate. From (0, 0) to
// (4, 2) it sets (0, 0), (1, 1), (2, 1) and (3, 2).
void ThinLine(Mask& m, QPoint a, QPoint b, const std::vector<int>& pattern, long long& phase, uint8_t on,
              uint8_t off)
{
    long long dx = (long long)b.x() - a.x(), dy = (long long)b.y() - a.y();
    long long n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0)
        return;
    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    long long s = xMajor ? (dx > 0 ? 1 : -1) : (dy > 0 ? 1 : -1);
    long long start = xMajor ? a.x() : a.y();
    long long lo = xMajor ? m.box.left() : m.box.top();
    long long hi = xMajor ? m.box.right() : m.box.bottom();
    long long kmin, kmax;
    // Solves for the steps k that fall inside the box along the longer axis, so a very long line
    // costs no more than the box's side.
    if (s > 0) {
        kmin = lo - start;
        kmax = hi - start;
    } else {
        kmin = start - hi;
        kmax = start - lo;
    }
    kmin = std::max<long long>(kmin, 0);
    // Stopping at n - 1 leaves out the pixel at b.
    kmax = std::min<long long>(kmax, n - 1);
    long long total = pattern.empty() ? 0 : std::accumulate(pattern.begin(), pattern.end(), 0LL);
    long long minorD = xMajor ? dy : dx;
    long long minor0 = xMajor ? a.y() : a.x();
    for (long long k = kmin; k <= kmax; ++k) {
        long long major = start + s * k;
        __int128 num = __int128(2) * k * minorD + n, den = __int128(2) * n;
        __int128 q = num / den;
        // Division truncates towards zero; this makes it a floor, so halves round the same way for
        // rising and falling lines.
        if (num % den != 0 && num < 0)
            --q;
        long long minor = minor0 + (long long)q;
        uint8_t v = on;
        if (total > 0)
            v = DashOn(pattern, total, phase + k) ? on : off;
        if (v == 0)
            continue;
        if (xMajor)
            m.Set(int(major), int(minor), v);
        else
            m.Set(int(minor), int(major), v);
    }
    // Counts the whole length, clipped steps included, so the dashes of the next segment do not
    // shift with the box.
    phase += n;
}

namespace {

// The band of a wide segment, a convex quadrilateral, scanned as PolygonSpans scans it (the same
// crossings, rounding and winding, row by row) without its general bookkeeping: every segment of
// every outline of a page goes through here.
void BandSpans(const std::array<QPointF, 4>& quad, Mask& m, uint8_t v)
{
    struct Edge {
        double x0, y0, x1, y1, lo, hi;
        int dir;
    };
    // Four corners give at most four edges, hence at most four crossings in a row and three gaps
    // between them, which sizes xs and spans.
    Edge edges[4];
    int count = 0;
    double minY = 1e300, maxY = -1e300;
    for (int i = 0; i < 4; ++i) {
        const QPointF p = quad[i], q = quad[(i + 1) % 4];
        if (p.y() == q.y())
            continue;
        edges[count++] = {p.x(), p.y(), q.x(), q.y(), std::min(p.y(), q.y()), std::max(p.y(), q.y()),
                          q.y() > p.y() ? 1 : -1};
        minY = std::min({minY, p.y(), q.y()});
        maxY = std::max({maxY, p.y(), q.y()});
    }
    if (count == 0)
        return;
    const int y0 = std::max<long long>(m.box.top(), ClampRow((long long)std::floor(minY) - 1));
    const int y1 = std::min<long long>(m.box.bottom(), ClampRow((long long)std::ceil(maxY) + 1));
    for (int y = y0; y <= y1; ++y) {
        const double yc = y + 0.5;
        std::pair<double, int> xs[4];
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const Edge& e = edges[i];
            if (yc < e.lo || yc >= e.hi)
                continue;
            // Inserted in order of x.
            const std::pair<double, int> x(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
            int k = n++;
            for (; k > 0 && x.first < xs[k - 1].first; --k)
                xs[k] = xs[k - 1];
            xs[k] = x;
        }
        // Left to right and merged where they touch, as EmitMerged gives them.
        Interval spans[3];
        int ns = 0, winding = 0;
        for (int i = 0; i + 1 < n; ++i) {
            winding += xs[i].second;
            if (winding == 0)
                continue;
            const long long a = (long long)std::ceil(std::clamp(xs[i].first - 0.5, -1e12, 1e12));
            const long long b = (long long)std::ceil(std::clamp(xs[i + 1].first - 0.5, -1e12, 1e12)) - 1;
            if (a > b)
                continue;
            int k = ns++;
            for (; k > 0 && a < spans[k - 1].a; --k)
                spans[k] = spans[k - 1];
            spans[k] = {a, b};
        }
        for (int i = 0; i < ns;) {
            long long a = spans[i].a, b = spans[i].b;
            int j = i + 1;
            for (; j < ns && spans[j].a <= b + 1; ++j)
                b = std::max(b, spans[j].b);
            m.Span(y, int(std::clamp(a, -kColLimit, kColLimit)), int(std::clamp(b, -kColLimit, kColLimit)), v);
            i = j;
        }
    }
}

} // namespace

// Draws a disk at the ends and a band of width w between them.
void WideLine(Mask& m, QPoint a, QPoint b, int w, uint8_t v, bool startCap)
{
    double r = w / 2.0;
    QPointF A(a.x() + 0.5, a.y() + 0.5), B(b.x() + 0.5, b.y() + 0.5);
    // Fills the pixels whose centres are within r of c, border included. With w = 3 around pixel
    // (0, 0), rows -1 to 1 each get columns -1..1.
    auto disk = [&](QPointF c) {
        int y0 = std::max<long long>(m.box.top(), (long long)std::floor(c.y() - r));
        int y1 = std::min<long long>(m.box.bottom(), (long long)std::ceil(c.y() + r));
        for (int y = y0; y <= y1; ++y) {
            double dy = y + 0.5 - c.y();
            if (std::fabs(dy) > r)
                continue;
            double half = std::sqrt(r * r - dy * dy);
            long long x0 = (long long)std::ceil(c.x() - half - 0.5);
            long long x1 = (long long)std::floor(c.x() + half - 0.5);
            if (x0 <= x1)
                m.Span(y, int(std::clamp(x0, -kColLimit, kColLimit)),
                       int(std::clamp(x1, -kColLimit, kColLimit)), v);
        }
    };
    if (startCap)
        disk(A);
    disk(B);
    double dx = B.x() - A.x(), dy = B.y() - A.y();
    double len = std::hypot(dx, dy);
    // Both ends coincide, so the disk is the whole line, and the division by len below must be
    // avoided.
    if (len == 0)
        return;
    if (dx == 0 || dy == 0) {
        // Along an axis the band is a rectangle whose sides are crossed exactly where they stand:
        // the same rows and spans as scanning its polygon, without the scan.
        double lo = std::min(A.y(), B.y()), hi = std::max(A.y(), B.y());
        // From (2, 5) to (6, 5) with w = 3, the columns are 2..5, and lo = 4 and hi = 7 select
        // rows 4 to 6. The disk at b fills in the far end.
        long long x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x()) - 1;
        if (dy == 0) {
            lo = A.y() - r;
            hi = A.y() + r;
        } else {
            x0 = (long long)std::ceil(A.x() - r - 0.5);
            x1 = (long long)std::ceil(A.x() + r - 0.5) - 1;
        }
        if (x0 > x1)
            return;
        const int top = std::max<long long>(m.box.top(), ClampRow((long long)std::floor(lo) - 1));
        const int bottom = std::min<long long>(m.box.bottom(), ClampRow((long long)std::ceil(hi) + 1));
        for (int y = top; y <= bottom; ++y)
            if (y + 0.5 >= lo && y + 0.5 < hi)
                m.Span(y, int(std::clamp(x0, -kColLimit, kColLimit)), int(std::clamp(x1, -kColLimit, kColLimit)), v);
        return;
    }
    // n is at right angles to the line and r long; going A + n, B + n, B - n, A - n keeps the
    // quadrilateral from crossing itself.
    QPointF n(-dy / len * r, dx / len * r);
    BandSpans({A + n, B + n, B - n, A - n}, m, v);
}

} // namespace mvgdi
