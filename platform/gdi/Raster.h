// Internal: scan conversion of shapes into pixel spans, with the platform's pixel rules (pixel
// (x, y) covers the square from (x, y) to (x + 1, y + 1); a pixel belongs to a filled shape when its
// centre is inside; right and bottom edges are excluded; lines omit their last pixel).
#pragma once

#include <QPointF>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <functional>
#include <vector>

namespace mvgdi {

// Receives runs of pixels: row y, columns x0..x1 inclusive.
using SpanFn = std::function<void(int y, int x0, int x1)>;

// Rows are never produced outside this range, whatever the coordinates.
constexpr int kRowLimit = 1 << 22;
// Regions hold rows within this range only, and shapes are clamped to kCoordLimit: this bounds
// the work and memory of absurd coordinates.
constexpr int kRegionRowLimit = 1 << 18;
constexpr long long kCoordLimit = 1LL << 30;

// A convex shape given row by row (rectangle, ellipse, rounded rectangle), inclusive rows.
struct Convex {
    int top = 0, bottom = -1;
    std::function<bool(int y, long long& x0, long long& x1)> row;
};
Convex RectShape(long long l, long long t, long long r, long long b);
Convex EllipseShape(long long l, long long t, long long r, long long b);
Convex RoundRectShape(long long l, long long t, long long r, long long b, long long ew, long long eh);

void ConvexSpans(const Convex& c, int yMin, int yMax, const SpanFn& out);
// The one-pixel outline of a convex shape (pixels of the shape next to a pixel outside it).
void ConvexOutlineSpans(const Convex& c, int yMin, int yMax, const SpanFn& out);
// The outline pixels in order around the shape (for styled pens).
std::vector<QPoint> ConvexOutlineOrdered(const Convex& c, int yMin, int yMax);

void PolygonSpans(const std::vector<std::vector<QPointF>>& polys, bool winding, int yMin, int yMax,
                  const SpanFn& out);

// A region from spans, merging equal rows into bands.
class RegionBuilder {
public:
    void Add(int y, int x0, int x1);
    QRegion Finish();

private:
    void FlushRow();
    int rowY_ = 0;
    bool haveRow_ = false;
    std::vector<std::pair<int, int>> row_;
    std::vector<std::pair<int, int>> bandSpans_;
    int bandTop_ = 0, bandBottom_ = -1;
    std::vector<QRect> rects_;
    void FlushBand();
};

// Per-pixel plan of one drawing call inside a box: 0 untouched, else a class number.
struct Mask {
    QRect box;
    std::vector<uint8_t> px;
    explicit Mask(const QRect& b) : box(b), px(b.isEmpty() ? 0 : size_t(b.width()) * size_t(b.height()), 0) {}
    bool Empty() const { return box.isEmpty(); }
    void Set(int x, int y, uint8_t v)
    {
        if (box.contains(x, y))
            px[size_t(y - box.top()) * size_t(box.width()) + size_t(x - box.left())] = v;
    }
    uint8_t Get(int x, int y) const
    {
        return box.contains(x, y) ? px[size_t(y - box.top()) * size_t(box.width()) + size_t(x - box.left())]
                                  : 0;
    }
    void Span(int y, int x0, int x1, uint8_t v);
    SpanFn Painter(uint8_t v)
    {
        return [this, v](int y, int x0, int x1) { Span(y, x0, x1, v); };
    }
    // Clears pixels of class v where `other` has any class set.
    void Subtract(const Mask& other);
};

// Dash pattern of a pen style (on, off, on, off ... in pixels); empty for solid.
std::vector<int> DashPattern(int penStyle);
// Whether step pos of a styled line falls on a dash rather than in a gap; total is the sum of pattern.
bool DashOn(const std::vector<int>& pattern, long long total, long long pos);

// A one-pixel line from a to b without its last pixel. Pixels in "on" parts of the pattern get
// `on`, the gaps get `off` (0 leaves them alone). phase counts pixels along the pattern.
void ThinLine(Mask& m, QPoint a, QPoint b, const std::vector<int>& pattern, long long& phase, uint8_t on,
              uint8_t off);
// A line of width w (pixels) with round ends, centred on the pixel centres of a and b. Without
// startCap the round end at a is left out, for a segment that continues one drawn with the same
// value, whose end already put it there.
void WideLine(Mask& m, QPoint a, QPoint b, int w, uint8_t v, bool startCap = true);

} // namespace mvgdi
