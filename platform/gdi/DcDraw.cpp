// Lines, shapes, fills and pixels. Every call plans its pixels in a mask first and then touches
// each pixel once with the drawing mode, so that inverting modes drawn twice restore the image.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <cstring>
#include <optional>

#include "platform/gdi/Dc.h"
#include "platform/gdi/GdiImpl.h"
#include "platform/gdi/Raster.h"

namespace mvgdi {

// Prepares direct access to the surface's pixels. An early return leaves ok_ false, which callers
// must test through Ok() before asking for rows.
Drawing::Drawing(MvDc* d) : d_(d)
{
    if (!d || !d->surface || !d->surface->image || d->surface->image->isNull())
        return;
    // Held for the life of the object. The mutex is recursive, so the same thread may open a
    // second Drawing on the surface.
    if (d->surface->lock)
        lock_ = std::unique_lock<std::recursive_mutex>(*d->surface->lock);
    img_ = d->surface->image;
    // The pixel code treats a row as an array of QRgb, so formats other than these 32-bit ones are
    // refused.
    if (img_->format() != QImage::Format_RGB32 && img_->format() != QImage::Format_ARGB32 &&
        img_->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    // Added to a device coordinate, this gives the coordinate in the image.
    org_ = d->surface->Origin();
    scaled_ = img_->devicePixelRatio() != 1.0;
    bits_ = img_->bits();
    stride_ = img_->bytesPerLine();
    region_ = Drawable(d);
    box_ = region_.boundingRect();
    // With an empty region there is nothing to draw, and the destructor then neither writes back
    // nor reports a change.
    ok_ = !region_.isEmpty();
}

Drawing::~Drawing()
{
    if (!ok_)
        return;
    // Written back before the change is reported, so a listener finds the finished pixels. The
    // lock is a member and is released after this body, so the callback runs while it is still
    // held.
    if (scaled_)
        WriteBack();
    if (!touched_.isEmpty() && d_->surface->changed)
        d_->surface->changed(touched_.intersected(box_).translated(org_));
}

// Gives access to a row of an image whose scale is not 1, through a buffer with one entry per
// point. Points are loaded when first asked for, and WriteBack later spreads the written ones over
// the pixels they cover.
QRgb* Drawing::ScaledRow(int x, int y, int n)
{
    if (rows_.empty())
        rows_.resize(size_t(box_.height()));
    PointRow& row = rows_[size_t(y - box_.top())];
    // One entry per column of box_, left uninitialised: only the columns lo .. hi hold valid
    // values.
    if (!row.px)
        row.px.reset(new QRgb[size_t(box_.width())]);
    const qreal s = img_->devicePixelRatio();
    const int iy = std::min(MvImageColumn(s, y + org_.y()), img_->height() - 1);
    const QRgb* in = reinterpret_cast<const QRgb*>(bits_ + iy * stride_);
    // Each point reads as its first pixel, without alpha: alpha marks what the drawing wrote.
    auto take = [&](int from, int to) {
        for (int c = from; c <= to; ++c)
            row.px[size_t(c - box_.left())] =
                in[std::min(MvImageColumn(s, c + org_.x()), img_->width() - 1)] & 0x00FFFFFFu;
    };
    // Only columns inside box_ have a place in the buffer.
    const int a = std::max(x, box_.left()), b = std::min(x + n - 1, box_.right());
    // lo > hi marks a row from which nothing has been loaded yet.
    if (row.lo > row.hi) {
        take(a, b);
        row.lo = a;
        row.hi = b;
    } else {
        // Loads just the columns that are missing, so points already drawn keep their new values.
        // Any gap is filled too, keeping lo .. hi unbroken: with 10 .. 20 loaded, a request for 30
        // .. 35 loads 21 .. 35.
        if (a < row.lo)
            take(a, row.lo - 1);
        if (b > row.hi)
            take(row.hi + 1, b);
        row.lo = std::min(row.lo, a);
        row.hi = std::max(row.hi, b);
    }
    return row.px.get() + (x - box_.left());
}

// Copies the points that were written from the row buffers to the image. A point covers the pixels
// from its own start up to the start of the next point, cut at the image's edge.
void Drawing::WriteBack()
{
    const qreal s = img_->devicePixelRatio();
    for (size_t r = 0; r < rows_.size(); ++r) {
        const PointRow& row = rows_[r];
        if (!row.px)
            continue;
        const int y = box_.top() + int(r);
        const int y0 = MvImageColumn(s, y + org_.y()), y1 = std::min(MvImageColumn(s, y + org_.y() + 1), img_->height());
        for (int c = row.lo; c <= row.hi; ++c) {
            const QRgb v = row.px[size_t(c - box_.left())];
            // Loading clears alpha and the drawing code sets it to 255, so a zero alpha means the
            // point was loaded but not changed.
            if (!(v >> 24))
                continue; // read, not written
            const int x0 = MvImageColumn(s, c + org_.x()),
                      x1 = std::min(MvImageColumn(s, c + org_.x() + 1), img_->width());
            // A point can cover no pixel at all, for example at the edge of the image.
            if (x0 >= x1 || y0 >= y1)
                continue;
            // The bits that drawing changed, relative to the pixel the point was read from. It has
            // to be taken before the loop below, which overwrites that pixel.
            const QRgb turn = (v ^ reinterpret_cast<const QRgb*>(bits_ + y0 * stride_)[x0]) & 0x00FFFFFFu;
            for (int iy = y0; iy < y1; ++iy) {
                QRgb* out = reinterpret_cast<QRgb*>(bits_ + iy * stride_);
                // Flipping the same bits in each covered pixel keeps detail finer than a point,
                // and a second identical inversion restores it. Other modes give the covered
                // pixels one colour.
                for (int ix = x0; ix < x1; ++ix)
                    out[ix] = inverting_ ? out[ix] ^ turn : (0xFF000000u | v);
            }
        }
    }
}

// True when, for either pen bit, the result changes with the screen bit, so that drawing twice
// restores the image. R2_NOT (table 0101) and R2_XORPEN (0110) qualify; R2_COPYPEN (1100) does
// not.
bool Rop2Inverts(int rop)
{
    // Bit (pen * 2 + screen) of the table gives the result for one pen and screen bit.
    const unsigned t = unsigned(rop - 1) & 15;
    return ((t & 1) != 0) != ((t & 2) != 0) && ((t & 4) != 0) != ((t & 8) != 0);
}

bool Rop3Inverts(DWORD rop)
{
    // Bit (pattern * 4 + source * 2 + screen) of the table.
    const unsigned t = (rop >> 16) & 0xFF;
    // Neighbouring entries differ just in the screen bit, and must differ in their result for all
    // four pairs. DSTINVERT (0x55) and SRCINVERT (0x66) pass; SRCCOPY (0xCC) fails at the first
    // pair, 0 and 0.
    for (unsigned i = 0; i < 8; i += 2)
        if (((t >> i) & 1) == ((t >> (i + 1)) & 1))
            return false;
    return true;
}

// Works on 24-bit colours without alpha. The common modes are answered directly; the rest are put
// together from the truth table.
DWORD Rop2(int rop, DWORD p, DWORD dst)
{
    switch (rop) {
    case R2_COPYPEN:
        return p;
    case R2_NOT:
        return ~dst & 0xFFFFFF;
    case R2_XORPEN:
        return p ^ dst;
    default:
        break;
    }
    // Each table bit adds one combination of pen and screen. R2_MERGEPEN is 15, so t = 14 = 1110,
    // and the three terms add up to p | dst.
    unsigned t = unsigned(rop - 1) & 15;
    DWORD r = 0;
    if (t & 1)
        r |= ~p & ~dst;
    if (t & 2)
        r |= ~p & dst;
    if (t & 4)
        r |= p & ~dst;
    if (t & 8)
        r |= p & dst;
    // The complements set the upper eight bits as well; they are cleared so the caller can add
    // alpha.
    return r & 0xFFFFFF;
}

DWORD Rop3(DWORD rop, DWORD pat, DWORD src, DWORD dst)
{
    switch (rop) {
    case SRCCOPY:
        return src;
    case PATCOPY:
        return pat;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    case DSTINVERT:
        return ~dst & 0xFFFFFF;
    case SRCINVERT:
        return src ^ dst;
    case SRCAND:
        return src & dst;
    case SRCPAINT:
        return src | dst;
    case PATINVERT:
        return pat ^ dst;
    case 0x00B8074A: // PSDPxax: the brush where the source is black, the screen where it is white
        return ((dst ^ pat) & src) ^ pat;
    default:
        break;
    }
    // Builds the other operations from their eight table bits. For 0xC0, bits 6 and 7 are set:
    // pattern and source one, screen either, which is pat & src.
    unsigned table = (rop >> 16) & 0xFF;
    DWORD r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i)))
            continue;
        DWORD term = ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
        r |= term;
    }
    return r & 0xFFFFFF;
}

// Finds the brush's colour at a device pixel. False means that the brush leaves the pixel alone,
// and rgb is then not set, so callers must skip the pixel or have a value of their own.
bool BrushPixel(const MvDc* d, const Obj* brush, int x, int y, DWORD& rgb)
{
    auto* b = static_cast<const BrushObj*>(brush);
    if (!b || b->lb.lbStyle == BS_NULL)
        return false;
    // Position in the 8 by 8 hatch cell, measured from the brush origin. The mask also works left
    // of the origin: -1 & 7 is 7.
    int i = (x - d->st.brushOrg.x()) & 7, j = (y - d->st.brushOrg.y()) & 7;
    switch (b->lb.lbStyle) {
    case BS_SOLID:
        rgb = ToRgb(b->lb.lbColor);
        return true;
    case BS_PATTERN: {
        int w = b->pattern.width(), h = b->pattern.height();
        // The remainder is negative left of or above the origin, so the width is added and the
        // remainder taken again: -3 with width 8 gives 5.
        int px = ((x - d->st.brushOrg.x()) % w + w) % w, py = ((y - d->st.brushOrg.y()) % h + h) % h;
        rgb = b->pattern.pixel(px, py) & 0xFFFFFF;
        return true;
    }
    case BS_HATCHED: {
        bool on = false;
        switch (int(b->lb.lbHatch)) {
        case HS_HORIZONTAL:
            on = j == 0;
            break;
        case HS_VERTICAL:
            on = i == 0;
            break;
        case HS_FDIAGONAL:
            // i and j grow to the right and downwards, so equality runs from top left to bottom
            // right; the other diagonal has i + j == 7.
            on = i == j;
            break;
        case HS_BDIAGONAL:
            on = i + j == 7;
            break;
        case HS_CROSS:
            on = i == 0 || j == 0;
            break;
        case HS_DIAGCROSS:
            on = i == j || i + j == 7;
            break;
        }
        if (on) {
            rgb = ToRgb(b->lb.lbColor);
            return true;
        }
        // The space between hatch lines is painted only in opaque background mode.
        if (d->st.bkMode != OPAQUE)
            return false;
        rgb = ToRgb(d->st.bkColor);
        return true;
    }
    default:
        return false;
    }
}

} // namespace mvgdi

namespace {

using mvgdi::Mask;

// Mask classes.
constexpr uint8_t kDrawBrush = 1;
// Classes written later replace earlier ones in the mask, so an outline put over a fill wins.
// Class 0 leaves the screen pixel untouched.
constexpr uint8_t kDrawPen = 2;
// The spaces of a dashed line, used when the background mode is opaque.
constexpr uint8_t kDrawGap = 3;
// Two free colours for drawing without pen or brush, as in Draw3dRect.
constexpr uint8_t kDrawColorA = 4;
constexpr uint8_t kDrawColorB = 5;

struct DrawColors {
    const mvgdi::Obj* brush = nullptr; // for kDrawBrush
    // Colours in the pixel's own channel order, already passed through ToRgb where they come from
    // a COLORREF.
    DWORD pen = 0, gap = 0, a = 0, b = 0;
    // A solid brush's colour: its runs are filled at once in plain copy mode.
    bool solid = false;
    // Meaningful only while solid is true.
    DWORD solidRgb = 0;
};

// Eight mask bytes from p all hold the class k.
inline bool DrawAllOfEight(const uint8_t* p, uint8_t k)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    // Multiplying by k repeats it in the eight bytes: class 2 compares with 0x0202020202020202.
    // The value was read with memcpy because p need not be aligned.
    return v == 0x0101010101010101ull * k;
}

// Eight mask bytes from p are all zero.
inline bool DrawNoneOfEight(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v == 0;
}

// Turns a finished mask into pixels: looks up the colour for each pixel's class and combines it
// with the screen by rop. A pixel lies in one rectangle of the region at most, so it is changed
// once, which inverting modes rely on.
void DrawApply(MvDc* d, mvgdi::Drawing& dr, const Mask& m, const DrawColors& c, int rop)
{
    if (m.Empty())
        return;
    dr.SetInverting(mvgdi::Rop2Inverts(rop));
    for (const QRect& r : dr.Region()) {
        QRect q = r.intersected(m.box);
        if (q.isEmpty())
            continue;
        for (int y = q.top(); y <= q.bottom(); ++y) {
            // The mask's row from q's left edge.
            const uint8_t* mrow = m.px.data() + size_t(y - m.box.top()) * size_t(m.box.width()) +
                                  size_t(q.left() - m.box.left());
            // Advances together with x, so each skip below has to move both by the same amount.
            QRgb* px = dr.Row(q.left(), y, q.width());
            for (int x = q.left(); x <= q.right(); ++x, ++px) {
                uint8_t k = mrow[x - q.left()];
                if (!k) {
                    // Outlines leave most of their box empty: untouched pixels are passed eight at a time.
                    int skip = 1;
                    // The test keeps the eight bytes inside this row of q; the byte loop after it
                    // finishes the remainder.
                    while (x + skip + 8 <= q.right() + 1 && DrawNoneOfEight(mrow + (x + skip - q.left())))
                        skip += 8;
                    while (x + skip <= q.right() && !mrow[x + skip - q.left()])
                        ++skip;
                    // One less than the run, because the loop's own step adds the last: at x = 10
                    // with skip = 16, x becomes 25 and the step makes it 26.
                    x += skip - 1;
                    px += skip - 1;
                    continue;
                }
                // Other modes depend on the screen pixel, and a hatch or pattern on the position,
                // so they cannot be filled as a run.
                if (rop == R2_COPYPEN && (k == kDrawPen || (k == kDrawBrush && c.solid))) {
                    // A run of the pen or of a solid brush in plain copy mode is one fill: a wide
                    // shape costs little more than its outline.
                    int run = 1;
                    while (x + run + 8 <= q.right() + 1 && DrawAllOfEight(mrow + (x + run - q.left()), k))
                        run += 8;
                    while (x + run <= q.right() && mrow[x + run - q.left()] == k)
                        ++run;
                    std::fill(px, px + run, 0xFF000000u | (k == kDrawPen ? c.pen : c.solidRgb));
                    x += run - 1;
                    px += run - 1;
                    continue;
                }
                DWORD src;
                switch (k) {
                case kDrawBrush:
                    // A transparent spot of the brush. The loop's step still advances px, so the
                    // pixels after it stay aligned.
                    if (!mvgdi::BrushPixel(d, c.brush, x, y, src))
                        continue;
                    break;
                case kDrawPen:
                    src = c.pen;
                    break;
                case kDrawGap:
                    src = c.gap;
                    break;
                case kDrawColorA:
                    src = c.a;
                    break;
                default:
                    src = c.b;
                    break;
                }
                *px = 0xFF000000u | mvgdi::Rop2(rop, src, *px & 0xFFFFFF);
            }
        }
        // Reports the whole clipped box, including pixels that the mask skipped.
        dr.Touched(q);
    }
}

struct DrawPen {
    // Stays true when no pen object is selected or its style is PS_NULL; the other fields then
    // have no meaning for drawing.
    bool null = true;
    int width = 1; // device pixels
    int style = PS_SOLID;
    // The outline lies wholly within the figure's rectangle instead of straddling its edge.
    bool inside = false;
    // Dash lengths; empty means an unbroken line. Filled in only for pens one pixel wide, so wider
    // pens draw solid whatever their style.
    std::vector<int> pattern;
    DWORD color = 0;
};

DrawPen DrawPenOf(const MvDc* d)
{
    DrawPen p;
    auto* po = d->st.pen.as<mvgdi::PenObj>();
    if (!po)
        return p;
    p.style = int(po->lp.lopnStyle & PS_STYLE_MASK);
    if (p.style == PS_NULL)
        return p;
    p.null = false;
    // A pen of width 0, or one that scales to less than a pixel, still draws one pixel wide.
    p.width = std::max(1, d->WidthToDevice(po->lp.lopnWidth.x));
    p.inside = p.style == PS_INSIDEFRAME;
    if (p.width <= 1)
        p.pattern = mvgdi::DashPattern(p.style);
    p.color = mvgdi::ToRgb(po->lp.lopnColor);
    return p;
}

bool DrawHasBrush(const MvDc* d)
{
    auto* b = d->st.brush.as<mvgdi::BrushObj>();
    return b && b->lb.lbStyle != BS_NULL;
}

// Collects the colours that DrawApply looks up by mask class. The brush pointer is borrowed from
// the context, so the context's brush must stay selected while the result is in use.
DrawColors DrawColorsOf(const MvDc* d, const DrawPen& pen)
{
    DrawColors c;
    c.brush = d->st.brush.get();
    c.pen = pen.color;
    c.gap = mvgdi::ToRgb(d->st.bkColor);
    if (auto* b = d->st.brush.as<mvgdi::BrushObj>(); b && b->lb.lbStyle == BS_SOLID) {
        c.solid = true;
        c.solidRgb = mvgdi::ToRgb(b->lb.lbColor);
    }
    return c;
}

// Class 0 in transparent mode means that the spaces of a dashed line are not put into the mask.
uint8_t DrawGapClass(const MvDc* d)
{
    return d->st.bkMode == OPAQUE ? kDrawGap : 0;
}

// Smallest rectangle around the points, grown on each side by margin to make room for the pen's
// width. Without points it is a null rectangle, which leads to an empty mask.
QRect DrawBounds(const std::vector<QPoint>& pts, int margin)
{
    if (pts.empty())
        return QRect();
    long long l = pts[0].x(), r = l, t = pts[0].y(), b = t;
    for (const QPoint& p : pts) {
        l = std::min<long long>(l, p.x());
        r = std::max<long long>(r, p.x());
        t = std::min<long long>(t, p.y());
        b = std::max<long long>(b, p.y());
    }
    return QRect(QPoint(int(l - margin), int(t - margin)), QPoint(int(r + margin), int(b + margin)));
}

// Outline of a closed convex shape into the mask with the pen.
void DrawConvexOutline(Mask& m, const mvgdi::Convex& c, const DrawPen& pen, uint8_t gap)
{
    // An unbroken outline can be painted as spans in whatever order they come; a dashed one needs
    // its pixels in order along the edge.
    if (pen.pattern.empty()) {
        mvgdi::ConvexOutlineSpans(c, m.box.top(), m.box.bottom(), m.Painter(kDrawPen));
        return;
    }
    std::vector<QPoint> pts = mvgdi::ConvexOutlineOrdered(c, m.box.top(), m.box.bottom());
    long long total = std::accumulate(pen.pattern.begin(), pen.pattern.end(), 0LL);
    for (size_t k = 0; k < pts.size(); ++k) {
        // The index along the outline is the position in the dash pattern, and total is the length
        // after which it repeats.
        uint8_t v = mvgdi::DashOn(pen.pattern, total, (long long)k) ? kDrawPen : gap;
        if (v)
            m.Set(pts[k].x(), pts[k].y(), v);
    }
}

enum class DrawShapeKind { Rect, Ellipse, RoundRect };

mvgdi::Convex DrawShapeOf(DrawShapeKind k, long long l, long long t, long long r, long long b, int ew, int eh)
{
    switch (k) {
    case DrawShapeKind::Rect:
        return mvgdi::RectShape(l, t, r, b);
    case DrawShapeKind::Ellipse:
        return mvgdi::EllipseShape(l, t, r, b);
    default:
        return mvgdi::RoundRectShape(l, t, r, b, ew, eh);
    }
}

// Shared by Rectangle, Ellipse and RoundRect: fills the interior and draws the outline into one
// mask, then applies it once. Degenerate or fully clipped figures count as success.
BOOL DrawClosedShape(MvDc* d, DrawShapeKind kind, int x1, int y1, int x2, int y2, int ex, int ey)
{
    QPoint a = d->ToDevice(x1, y1), b = d->ToDevice(x2, y2);
    // The corners may come in either order, and a mirrored mapping can swap them too.
    long long L = std::min(a.x(), b.x()), R = std::max(a.x(), b.x());
    long long T = std::min(a.y(), b.y()), B = std::max(a.y(), b.y());
    int ew = 0, eh = 0;
    if (kind == DrawShapeKind::RoundRect) {
        // The corner size is a length, not a position. Subtracting the mapped origin removes the
        // mapping's offset and leaves the scale.
        QPoint o = d->ToDevice(0, 0), e = d->ToDevice(ex, ey);
        ew = std::abs(e.x() - o.x());
        eh = std::abs(e.y() - o.y());
    }
    mvgdi::Drawing dr(d);
    if (!dr.Ok() || R <= L || B <= T)
        return TRUE;
    DrawPen pen = DrawPenOf(d);
    bool brush = DrawHasBrush(d);
    int w = pen.null ? 0 : pen.width;
    // The outline can reach up to w pixels beyond the figure. Clipping to the drawable box limits
    // the mask to what can be seen.
    QRect box = QRect(QPoint(int(L - w), int(T - w)), QPoint(int(R + w), int(B + w))).intersected(dr.Box());
    Mask m(box);
    if (m.Empty())
        return TRUE;
    if (pen.null) {
        // Without a pen the figure is one pixel smaller at the right and bottom.
        if (brush)
            mvgdi::ConvexSpans(DrawShapeOf(kind, L, T, R - 1, B - 1, ew, eh), box.top(), box.bottom(),
                               m.Painter(kDrawBrush));
    } else if (w <= 1) {
        mvgdi::Convex c = DrawShapeOf(kind, L, T, R, B, ew, eh);
        if (brush)
            mvgdi::ConvexSpans(c, box.top(), box.bottom(), m.Painter(kDrawBrush));
        // Takes the brush away beneath the dashed outline, so that the gaps show the screen in
        // transparent mode rather than the fill.
        if (!pen.pattern.empty())
            mvgdi::ConvexOutlineSpans(c, box.top(), box.bottom(), m.Painter(0));
        DrawConvexOutline(m, c, pen, DrawGapClass(d));
    } else {
        // Splits the pen's width around the edge: w = 5 gives lo = 2 and hi = 3, so an edge at 10
        // has its band from 8 to 13. With an inside pen the band runs from 10 to 15.
        long long lo = pen.inside ? 0 : w / 2, hi = pen.inside ? w : w - w / 2;
        mvgdi::Convex outer = DrawShapeOf(kind, L - lo, T - lo, R + lo, B + lo, ew, eh);
        mvgdi::Convex inner = DrawShapeOf(kind, L + hi, T + hi, R - hi, B - hi, std::max(0, ew - 2 * w),
                                          std::max(0, eh - 2 * w));
        // The outer shape is filled with the pen and the inner one then replaces its middle, which
        // leaves a ring. Without a brush the middle is reset to 0. The order matters, because
        // later classes win.
        mvgdi::ConvexSpans(outer, box.top(), box.bottom(), m.Painter(kDrawPen));
        mvgdi::ConvexSpans(inner, box.top(), box.bottom(), m.Painter(brush ? kDrawBrush : 0));
    }
    DrawApply(d, dr, m, DrawColorsOf(d, pen), d->st.rop2);
    return TRUE;
}

// Open or closed polyline of device points with the pen into the mask.
void DrawPolyOutline(Mask& m, const std::vector<QPoint>& pts, bool closed, const DrawPen& pen, uint8_t gap)
{
    size_t n = pts.size();
    if (n == 0)
        return;
    // A closed figure has one segment more, from the last point back to the first; the modulo
    // below provides its end.
    size_t segs = closed ? n : n - 1;
    if (pen.width > 1) {
        // Each segment starts where the one before ended: that round end is drawn once. The first
        // segment of a closed figure starts where the last one ends.
        for (size_t i = 0; i < segs; ++i)
            mvgdi::WideLine(m, pts[i], pts[(i + 1) % n], pen.width, kDrawPen,
                            i == 0 && (!closed || segs < 2));
        // An open line of a single point has no segments but still shows the pen's round dot.
        if (segs == 0)
            mvgdi::WideLine(m, pts[0], pts[0], pen.width, kDrawPen);
        return;
    }
    // One counter for the whole figure, handed to the segments in turn instead of restarting at
    // each corner.
    long long phase = 0;
    bool any = false;
    for (size_t i = 0; i < segs; ++i) {
        const QPoint &a = pts[i], &b = pts[(i + 1) % n];
        if (a != b)
            any = true;
        mvgdi::ThinLine(m, a, b, pen.pattern, phase, kDrawPen, gap);
    }
    // A closed figure that collapsed to one point still shows that pixel.
    if (closed && !any)
        m.Set(pts[0].x(), pts[0].y(), kDrawPen);
}

// Common path for lines and polygons, taking device points. Fill and outlines go into one mask,
// outlines last, so they cover the fill, and a pixel crossed several times is still changed once.
BOOL DrawPoly(MvDc* d, const std::vector<std::vector<QPoint>>& polys, bool closed, bool fill)
{
    mvgdi::Drawing dr(d);
    if (!dr.Ok())
        return TRUE;
    DrawPen pen = DrawPenOf(d);
    std::vector<QPoint> all;
    for (const auto& p : polys)
        all.insert(all.end(), p.begin(), p.end());
    // The margin leaves room for the pen's width and one pixel more.
    QRect box = DrawBounds(all, pen.width + 1).intersected(dr.Box());
    Mask m(box);
    if (m.Empty())
        return TRUE;
    if (fill && DrawHasBrush(d)) {
        std::vector<std::vector<QPointF>> fp;
        for (const auto& p : polys) {
            std::vector<QPointF> q;
            for (const QPoint& v : p)
                q.emplace_back(v);
            fp.push_back(std::move(q));
        }
        // The polygons are filled in one call, so the fill mode applies to their overlaps as well:
        // in alternate mode a polygon inside another cuts a hole.
        mvgdi::PolygonSpans(fp, d->st.polyFillMode == WINDING, box.top(), box.bottom(),
                            m.Painter(kDrawBrush));
    }
    if (!pen.null)
        for (const auto& p : polys)
            DrawPolyOutline(m, p, closed, pen, DrawGapClass(d));
    DrawApply(d, dr, m, DrawColorsOf(d, pen), d->st.rop2);
    return TRUE;
}

std::vector<QPoint> DrawToDevice(const MvDc* d, const POINT* pts, int count)
{
    std::vector<QPoint> v;
    v.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        v.push_back(d->ToDevice(pts[i].x, pts[i].y));
    return v;
}

// A region given in logical units, in device units.
QRegion DrawRegionToDevice(const MvDc* d, const QRegion& r)
{
    QRegion out;
    // QRect's right and bottom are the last pixels inside, while DeviceRect is given edges one
    // past them, as with a RECT.
    for (const QRect& q : r)
        out |= mvgdi::DeviceRect(d, q.left(), q.top(), q.right() + 1, q.bottom() + 1);
    return out;
}

// Fills device rectangles with a ternary raster operation and the selected brush.
void DrawPatRegion(MvDc* d, const QRegion& area, DWORD rop, const mvgdi::Obj* brush)
{
    // Also accepts a null brush, which suits operations that need no pattern, such as DSTINVERT.
    mvgdi::Drawing dr(d);
    if (!dr.Ok())
        return;
    // The parts are disjoint rectangles, so even an area assembled from overlapping pieces is
    // inverted once per pixel.
    QRegion todo = area & dr.Region();
    auto* solid = static_cast<const mvgdi::BrushObj*>(brush);
    const bool usesPattern = mvgdi::RopUsesPattern(rop);
    // These cases give one colour that depends neither on the position nor on the screen, so whole
    // rows can be filled.
    bool fill =
        (rop == PATCOPY && solid && solid->lb.lbStyle == BS_SOLID) || rop == BLACKNESS || rop == WHITENESS;
    QRgb fillColor = 0xFF000000u | (rop == WHITENESS   ? 0xFFFFFFu
                                    : rop == BLACKNESS ? 0u
                                                       : (solid ? mvgdi::ToRgb(solid->lb.lbColor) : 0u));
    dr.SetInverting(mvgdi::Rop3Inverts(rop));
    for (const QRect& q : todo) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            QRgb* px = dr.Row(q.left(), y, q.width());
            if (fill) {
                std::fill(px, px + q.width(), fillColor);
                continue;
            }
            for (int x = q.left(); x <= q.right(); ++x, ++px) {
                // Stays 0 when the brush gives no colour. That is used only if the operation
                // ignores the pattern; otherwise the pixel is skipped.
                DWORD pat = 0;
                if (!mvgdi::BrushPixel(d, brush, x, y, pat) && usesPattern)
                    continue; // between the lines of a hatch with a transparent background
                *px = 0xFF000000u | mvgdi::Rop3(rop, pat, 0, *px & 0xFFFFFF);
            }
        }
        dr.Touched(q);
    }
}

// The brush object of a wrapper, or null when it holds no live brush.
mvgdi::Obj* DrawBrushOf(const CBrush* brush)
{
    return brush ? mvgdi::LookupAs<mvgdi::BrushObj>(brush->m_hObject, OBJ_BRUSH) : nullptr;
}

} // namespace

// ---- lines ------------------------------------------------------------------------------------------

CPoint CDC::MoveTo(int x, int y)
{
    MvDc* d = Impl();
    if (!d)
        return CPoint{0, 0};
    // Unlike the drawing calls, this goes on after recording: the current position is kept up to
    // date here as well, since LineTo, GetCurrentPosition and the return value read it.
    mvgdi::Record(d, [x, y](CDC& t) { t.MoveTo(x, y); });
    QPoint old = d->st.cur;
    d->st.cur = QPoint(x, y);
    return CPoint{old.x(), old.y()};
}

CPoint CDC::GetCurrentPosition() const
{
    MvDc* d = Impl();
    return d ? CPoint{d->st.cur.x(), d->st.cur.y()} : CPoint{0, 0};
}

BOOL CDC::LineTo(int x, int y)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    // The old position is the line's start, so it has to be saved before the new one is stored.
    // The position moves whether the line is recorded or drawn.
    QPoint from = d->st.cur;
    d->st.cur = QPoint(x, y);
    if (mvgdi::Record(d, [x, y](CDC& t) { t.LineTo(x, y); }))
        return TRUE;
    std::vector<QPoint> pts{d->ToDevice(from.x(), from.y()), d->ToDevice(x, y)};
    return DrawPoly(d, {pts}, false, false);
}

BOOL CDC::Polyline(const POINT* pts, int count)
{
    MvDc* d = Impl();
    if (!d || !pts || count < 2)
        return FALSE;
    // The recorded command needs its own points, as the caller's array need not outlive this call.
    std::vector<POINT> copy(pts, pts + count);
    if (mvgdi::Record(d, [copy](CDC& t) { t.Polyline(copy.data(), int(copy.size())); }))
        return TRUE;
    return DrawPoly(d, {DrawToDevice(d, pts, count)}, false, false);
}

BOOL CDC::Polygon(const POINT* pts, int count)
{
    MvDc* d = Impl();
    if (!d || !pts || count < 2)
        return FALSE;
    std::vector<POINT> copy(pts, pts + count);
    if (mvgdi::Record(d, [copy](CDC& t) { t.Polygon(copy.data(), int(copy.size())); }))
        return TRUE;
    // Closed and filled: the last point is joined to the first and the selected brush fills the
    // inside.
    return DrawPoly(d, {DrawToDevice(d, pts, count)}, true, true);
}

BOOL CDC::PolyPolygon(const POINT* pts, const INT* counts, int polyCount)
{
    MvDc* d = Impl();
    if (!d || !pts || !counts || polyCount < 1)
        return FALSE;
    std::vector<std::vector<QPoint>> polys;
    std::vector<POINT> copyPts;
    std::vector<INT> copyCounts(counts, counts + polyCount);
    size_t k = 0;
    // The points of the polygons follow each other in one array, and k is the start of the current
    // one: counts 3 and 4 use points 0 .. 2 and 3 .. 6. A count below 2 fails the call before
    // anything is recorded or drawn.
    for (int i = 0; i < polyCount; ++i) {
        if (counts[i] < 2)
            return FALSE;
        polys.push_back(DrawToDevice(d, pts + k, counts[i]));
        copyPts.insert(copyPts.end(), pts + k, pts + k + counts[i]);
        k += size_t(counts[i]);
    }
    if (mvgdi::Record(d, [copyPts, copyCounts](CDC& t) {
            t.PolyPolygon(copyPts.data(), copyCounts.data(), int(copyCounts.size()));
        }))
        return TRUE;
    // Passed together instead of one by one, so that the fill mode works across the polygons and
    // shared pixels change once.
    return DrawPoly(d, polys, true, true);
}

// ---- shapes
// ------------------------------------------------------------------------------------------------

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    // A recorded call stores logical coordinates; they are mapped to device units when the command
    // is replayed into another context.
    if (mvgdi::Record(d, [=](CDC& t) { t.Rectangle(x1, y1, x2, y2); }))
        return TRUE;
    return DrawClosedShape(d, DrawShapeKind::Rect, x1, y1, x2, y2, 0, 0);
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    if (mvgdi::Record(d, [=](CDC& t) { t.Ellipse(x1, y1, x2, y2); }))
        return TRUE;
    return DrawClosedShape(d, DrawShapeKind::Ellipse, x1, y1, x2, y2, 0, 0);
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    if (mvgdi::Record(d, [=](CDC& t) { t.RoundRect(x1, y1, x2, y2, x3, y3); }))
        return TRUE;
    // x3 and y3 are the width and height of the corner ellipse in logical units; the shape code
    // converts them to device lengths.
    return DrawClosedShape(d, DrawShapeKind::RoundRect, x1, y1, x2, y2, x3, y3);
}

// ---- rectangles without pen ----------------------------------------------------------------------------

void CDC::FillRect(LPCRECT r, CBrush* brush)
{
    MvDc* d = Impl();
    mvgdi::Obj* b = DrawBrushOf(brush);
    if (!d || !r || !b)
        return;
    RECT rc = *r;
    // The command captures this reference by value, so the recording has its own hold on the brush
    // object and does not depend on the caller's wrapper.
    mvgdi::Ref keep(b);
    if (mvgdi::Record(d, [rc, keep](CDC& t) { t.FillRect(&rc, CBrush::FromHandle(HBRUSH(keep.get()))); }))
        return;
    DrawPatRegion(d, QRegion(mvgdi::DeviceRect(d, rc.left, rc.top, rc.right, rc.bottom)), PATCOPY, b);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF color)
{
    MvDc* d = Impl();
    if (!d || !r)
        return;
    RECT rc = *r;
    // Like the platform's, this leaves the background colour set to the fill colour.
    d->st.bkColor = color & 0xFFFFFF;
    if (mvgdi::Record(d, [rc, color](CDC& t) { t.FillSolidRect(&rc, color); }))
        return;
    // A brush object on the stack, used only for this call. Being solid, it takes the whole-row
    // fill in DrawPatRegion.
    mvgdi::BrushObj solid;
    solid.lb = LOGBRUSH{BS_SOLID, color, 0};
    DrawPatRegion(d, QRegion(mvgdi::DeviceRect(d, rc.left, rc.top, rc.right, rc.bottom)), PATCOPY, &solid);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::FrameRect(LPCRECT r, CBrush* brush)
{
    MvDc* d = Impl();
    mvgdi::Obj* b = DrawBrushOf(brush);
    if (!d || !r || !b)
        return;
    RECT rc = *r;
    mvgdi::Ref keep(b);
    if (mvgdi::Record(d, [rc, keep](CDC& t) { t.FrameRect(&rc, CBrush::FromHandle(HBRUSH(keep.get()))); }))
        return;
    QRect q = mvgdi::DeviceRect(d, rc.left, rc.top, rc.right, rc.bottom);
    if (q.isEmpty())
        return;
    // The border is one device pixel wide whatever the mapping. A rectangle up to two pixels wide
    // or high has no interior, so it is filled completely.
    QRegion frame = QRegion(q) - QRegion(q.adjusted(1, 1, -1, -1));
    DrawPatRegion(d, frame, PATCOPY, b);
}

void CDC::InvertRect(LPCRECT r)
{
    MvDc* d = Impl();
    if (!d || !r)
        return;
    RECT rc = *r;
    if (mvgdi::Record(d, [rc](CDC& t) { t.InvertRect(&rc); }))
        return;
    // DSTINVERT uses neither pattern nor source, so no brush is passed. Inverting the same
    // rectangle again restores it.
    DrawPatRegion(d, QRegion(mvgdi::DeviceRect(d, rc.left, rc.top, rc.right, rc.bottom)), DSTINVERT, nullptr);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r)
        Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    MvDc* d = Impl();
    if (!d)
        return;
    // Set before recording, so the context's state is the same whether the call is recorded or
    // drawn.
    d->st.bkColor = bottomRight & 0xFFFFFF;
    if (mvgdi::Record(d, [=](CDC& t) { t.Draw3dRect(x, y, cx, cy, topLeft, bottomRight); }))
        return;
    mvgdi::Drawing dr(d);
    QRect q = mvgdi::DeviceRect(d, x, y, x + cx, y + cy);
    if (!dr.Ok() || q.isEmpty())
        return;
    Mask m(q.intersected(dr.Box()));
    if (m.Empty())
        return;
    // Top and left edges without the far corners; right and bottom edges complete.
    m.Span(q.top(), q.left(), q.right() - 1, kDrawColorA);
    for (int yy = q.top(); yy < q.bottom(); ++yy)
        m.Set(q.left(), yy, kDrawColorA);
    // Written after the first colour and along the full edge, so the top right and bottom left
    // corners take the second colour.
    for (int yy = q.top(); yy <= q.bottom(); ++yy)
        m.Set(q.right(), yy, kDrawColorB);
    m.Span(q.bottom(), q.left(), q.right(), kDrawColorB);
    DrawColors c;
    c.a = mvgdi::ToRgb(topLeft);
    c.b = mvgdi::ToRgb(bottomRight);
    // Uses the context's drawing mode, unlike FillSolidRect, which replaces the pixels.
    DrawApply(d, dr, m, c, d->st.rop2);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    if (mvgdi::Record(d, [=](CDC& t) { t.PatBlt(x, y, width, height, rop); }))
        return TRUE;
    // Uses the brush selected at this moment. A recorded call instead uses the one selected in the
    // context it is replayed into.
    DrawPatRegion(d, QRegion(mvgdi::DeviceRect(d, x, y, x + width, y + height)), rop, d->st.brush.get());
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->PatBlt(x, y, width, height, rop) : FALSE;
}

// ---- pixels
// -------------------------------------------------------------------------------------------------

COLORREF CDC::GetPixel(int x, int y) const
{
    MvDc* d = Impl();
    if (!d)
        return CLR_INVALID;
    mvgdi::Drawing dr(d);
    QPoint p = d->ToDevice(x, y);
    // Points outside the drawable region, clipping included, have no colour to report.
    if (!dr.Ok() || !dr.Region().contains(p))
        return CLR_INVALID;
    // Nothing is marked as touched, so a read causes no change notification.
    return mvgdi::FromRgb(*dr.Row(p.x(), p.y(), 1) & 0xFFFFFF);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    // Returns the colour that was asked for, not one read back, and CLR_INVALID if the point could
    // not be set.
    return SetPixelV(x, y, color) ? COLORREF(color & 0xFFFFFF) : CLR_INVALID;
}

BOOL CDC::SetPixelV(int x, int y, COLORREF color)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    if (mvgdi::Record(d, [=](CDC& t) { t.SetPixelV(x, y, color); }))
        return TRUE;
    mvgdi::Drawing dr(d);
    QPoint p = d->ToDevice(x, y);
    if (!dr.Ok() || !dr.Region().contains(p))
        return FALSE;
    *dr.Row(p.x(), p.y(), 1) = 0xFF000000u | mvgdi::ToRgb(color);
    // Without this the pixel would be stored but the surface's change callback not called for it.
    dr.Touched(QRect(p, QSize(1, 1)));
    return TRUE;
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon)
{
    MvDc* d = Impl();
    QImage icon = MvIconImage(hIcon);
    if (!d || icon.isNull())
        return FALSE;
    // The image is captured rather than the handle, because the caller may destroy the icon before
    // the replay. The replay makes a temporary handle and destroys it again.
    if (mvgdi::Record(d, [x, y, icon](CDC& t) {
            HICON h = MvCreateIcon(icon);
            t.DrawIcon(x, y, h);
            DestroyIcon(h);
        }))
        return TRUE;
    mvgdi::Drawing dr(d);
    if (!dr.Ok())
        return TRUE;
    // Only the position is mapped; the icon is drawn at its own size in device pixels.
    QPoint p = d->ToDevice(x, y);
    QRegion area = QRegion(QRect(p, icon.size())) & dr.Region();
    for (const QRect& q : area) {
        for (int yy = q.top(); yy <= q.bottom(); ++yy) {
            const QRgb* src =
                reinterpret_cast<const QRgb*>(icon.constScanLine(yy - p.y())) + (q.left() - p.x());
            QRgb* px = dr.Row(q.left(), yy, q.width());
            for (int xx = q.left(); xx <= q.right(); ++xx, ++px, ++src) {
                int a = qAlpha(*src);
                // Left alone completely, so on a scaled surface the point also stays marked as
                // unwritten.
                if (a == 0)
                    continue;
                // Weights icon and screen by alpha and rounds: alpha 255 gives the icon's value
                // exactly, and alpha 128 with 255 over 0 gives 32767 / 255 = 128. The result is
                // stored opaque.
                auto mix = [a](int s, int t) { return (s * a + t * (255 - a) + 127) / 255; };
                *px = qRgb(mix(qRed(*src), qRed(*px)), mix(qGreen(*src), qGreen(*px)),
                           mix(qBlue(*src), qBlue(*px)));
            }
        }
        dr.Touched(q);
    }
    return TRUE;
}

// ---- regions
// ------------------------------------------------------------------------------------------------

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    MvDc* d = Impl();
    auto* ro = rgn ? mvgdi::LookupAs<mvgdi::RgnObj>(rgn->m_hObject, OBJ_REGION) : nullptr;
    mvgdi::Obj* b = DrawBrushOf(brush);
    if (!d || !ro || !b)
        return FALSE;
    // The recorded command gets its own region, so the caller may change or delete the CRgn
    // afterwards. Replay wraps it in a temporary one.
    QRegion r = ro->rgn;
    mvgdi::Ref keep(b);
    if (mvgdi::Record(d, [r, keep](CDC& t) {
            CRgn tmp;
            tmp.m_hObject = MvCreateRgn(r);
            t.FillRgn(&tmp, CBrush::FromHandle(HBRUSH(keep.get())));
        }))
        return TRUE;
    DrawPatRegion(d, DrawRegionToDevice(d, r), PATCOPY, b);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* rgn)
{
    MvDc* d = Impl();
    if (!d)
        return FALSE;
    // FillRgn checks the region and does the recording, which then holds on to the brush selected
    // now.
    return FillRgn(rgn, CBrush::FromHandle(HBRUSH(d->st.brush.get())));
}

BOOL CDC::InvertRgn(CRgn* rgn)
{
    MvDc* d = Impl();
    auto* ro = rgn ? mvgdi::LookupAs<mvgdi::RgnObj>(rgn->m_hObject, OBJ_REGION) : nullptr;
    if (!d || !ro)
        return FALSE;
    QRegion r = ro->rgn;
    if (mvgdi::Record(d, [r](CDC& t) {
            CRgn tmp;
            tmp.m_hObject = MvCreateRgn(r);
            t.InvertRgn(&tmp);
        }))
        return TRUE;
    DrawPatRegion(d, DrawRegionToDevice(d, r), DSTINVERT, nullptr);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* rgn, CBrush* brush, int width, int height)
{
    MvDc* d = Impl();
    auto* ro = rgn ? mvgdi::LookupAs<mvgdi::RgnObj>(rgn->m_hObject, OBJ_REGION) : nullptr;
    mvgdi::Obj* b = DrawBrushOf(brush);
    if (!d || !ro || !b || width < 1 || height < 1)
        return FALSE;
    QRegion r = ro->rgn;
    mvgdi::Ref keep(b);
    if (mvgdi::Record(d, [r, keep, width, height](CDC& t) {
            CRgn tmp;
            tmp.m_hObject = MvCreateRgn(r);
            t.FrameRgn(&tmp, CBrush::FromHandle(HBRUSH(keep.get())), width, height);
        }))
        return TRUE;
    // The frame is what an erosion by the frame's size takes away.
    QRegion inner = r;
    // Keeps the points whose neighbours up to width away on both sides are in the region. Columns
    // 0 .. 9 with width 2 leave 2 .. 7, so the frame is 0, 1, 8 and 9. The step count is limited
    // to 256, which also limits the frame's width.
    for (int dx = 1; dx <= std::min(width, 256); ++dx)
        inner &= r.translated(dx, 0) & r.translated(-dx, 0);
    for (int dy = 1; dy <= std::min(height, 256); ++dy)
        inner &= r.translated(0, dy) & r.translated(0, -dy);
    // The frame is computed in logical units and converted afterwards, so its thickness follows
    // the mapping.
    DrawPatRegion(d, DrawRegionToDevice(d, r - inner), PATCOPY, b);
    return TRUE;
}

// ---- dragged frames and focus ----------------------------------------------------------------------

namespace {
// Black and white pixels alternating: PATINVERT with it inverts every other pixel.
void DrawHalftone(mvgdi::BrushObj& b)
{
    b.lb = LOGBRUSH{BS_PATTERN, 0, 0};
    b.pattern = QImage(2, 2, QImage::Format_RGB32);
    // Equal colours lie on the diagonal, which gives a checkerboard when the 2 by 2 tile repeats.
    b.pattern.setPixel(0, 0, 0xFFFFFFFFu);
    b.pattern.setPixel(1, 1, 0xFFFFFFFFu);
    b.pattern.setPixel(1, 0, 0xFF000000u);
    b.pattern.setPixel(0, 1, 0xFF000000u);
}

QRegion DrawFrameRegion(const MvDc* d, LPCRECT r, SIZE size)
{
    // A missing rectangle gives an empty region, so DrawDragRect can pass an absent old or new
    // frame without a special case.
    if (!r)
        return QRegion();
    QRect outer = mvgdi::DeviceRect(d, r->left, r->top, r->right, r->bottom);
    // The thickness is in logical units and is mapped along with the corners.
    QRect inner =
        mvgdi::DeviceRect(d, r->left + size.cx, r->top + size.cy, r->right - size.cx, r->bottom - size.cy);
    return QRegion(outer) - QRegion(inner);
}
} // namespace

void CDC::DrawFocusRect(LPCRECT r)
{
    MvDc* d = Impl();
    if (!d || !r)
        return;
    RECT rc = *r;
    if (mvgdi::Record(d, [rc](CDC& t) { t.DrawFocusRect(&rc); }))
        return;
    mvgdi::BrushObj halftone;
    DrawHalftone(halftone);
    // The checkerboard is aligned to device position 0, 0 for this call, so a second call inverts
    // the same pixels and removes the frame even if the brush origin has moved in between. The
    // context's own origin is put back afterwards.
    QPoint org = d->st.brushOrg;
    d->st.brushOrg = QPoint(0, 0);
    DrawPatRegion(d, DrawFrameRegion(d, &rc, SIZE{1, 1}), PATINVERT, &halftone);
    d->st.brushOrg = org;
}

void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT rectLast, SIZE sizeLast, CBrush* brush,
                       CBrush* brushLast)
{
    MvDc* d = Impl();
    if (!d)
        return;
    mvgdi::BrushObj halftone;
    DrawHalftone(halftone);
    // A null brush means the checkerboard, and a missing old brush means the same brush as the new
    // one. A wrapper without a live brush gives null, and the call then draws nothing.
    const mvgdi::Obj* b = brush ? DrawBrushOf(brush) : &halftone;
    const mvgdi::Obj* bl = brushLast ? DrawBrushOf(brushLast) : b;
    if (!b || !bl)
        return;
    if (d->recording) {
        // Copies the rectangles, since the pointers belong to the caller; an empty optional
        // becomes a null pointer again on replay.
        std::optional<RECT> r = rect ? std::optional<RECT>(*rect) : std::nullopt;
        std::optional<RECT> rl = rectLast ? std::optional<RECT>(*rectLast) : std::nullopt;
        // The checkerboard lives on this stack frame and cannot be kept, so an empty reference
        // stands for it and the replay builds its own.
        mvgdi::Ref kb(brush ? const_cast<mvgdi::Obj*>(b) : nullptr),
            kbl(brushLast ? const_cast<mvgdi::Obj*>(bl) : nullptr);
        d->commands.push_back([=](CDC& t) {
            t.DrawDragRect(r ? &*r : nullptr, size, rl ? &*rl : nullptr, sizeLast,
                           kb ? CBrush::FromHandle(HBRUSH(kb.get())) : nullptr,
                           kbl ? CBrush::FromHandle(HBRUSH(kbl.get())) : nullptr);
        });
        return;
    }
    QRegion now = DrawFrameRegion(d, rect, size), last = DrawFrameRegion(d, rectLast, sizeLast);
    if (b == bl) {
        // Where the frames overlap the two inversions cancel: invert the difference once.
        DrawPatRegion(d, now ^ last, PATINVERT, b);
    } else {
        // With different brushes the overlap does not cancel. The old frame is removed with the
        // brush it was drawn with, then the new one is drawn.
        DrawPatRegion(d, last, PATINVERT, bl);
        DrawPatRegion(d, now, PATINVERT, b);
    }
}

BOOL CDC::DrawEdge(LPRECT rect, UINT edge, UINT flags)
{
    MvDc* d = Impl();
    if (!d || !rect)
        return FALSE;
    // The borders shrink this copy; the caller's rectangle changes only when BF_ADJUST is given.
    RECT r = *rect;
    // Outer then inner border: top-left and bottom-right colours of each.
    struct Ring {
        // Bits of edge that select this border. If both are given, raised wins.
        UINT raised, sunken;
        int tlRaised, brRaised, tlSunken, brSunken;
    } rings[] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW,
                  COLOR_3DHIGHLIGHT},
                 {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW,
                  COLOR_3DLIGHT}};
    // Kept because each FillSolidRect below changes the background colour.
    COLORREF bk = d->st.bkColor;
    for (const Ring& ring : rings) {
        if (!(edge & (ring.raised | ring.sunken)))
            continue;
        bool raised = (edge & ring.raised) != 0;
        COLORREF tl = GetSysColor(raised ? ring.tlRaised : ring.tlSunken);
        COLORREF br = GetSysColor(raised ? ring.brRaised : ring.brSunken);
        if (flags & BF_MONO)
            tl = br = GetSysColor(COLOR_WINDOWFRAME);
        else if (flags & BF_FLAT)
            tl = br = GetSysColor(COLOR_3DSHADOW);
        int w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0)
            break;
        // The order settles the corners: the bottom edge covers the left one and the right edge is
        // drawn last, so the top right and bottom left corners take the bottom-right colour.
        if (flags & BF_TOP)
            FillSolidRect(r.left, r.top, w, 1, tl);
        if (flags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, h, tl);
        if (flags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, w, 1, br);
        if (flags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, h, br);
        // Moves in only on the sides that were drawn, so the inner border and the middle reach the
        // rectangle's edge where a side is left out.
        r.left += (flags & BF_LEFT) ? 1 : 0;
        r.top += (flags & BF_TOP) ? 1 : 0;
        r.right -= (flags & BF_RIGHT) ? 1 : 0;
        r.bottom -= (flags & BF_BOTTOM) ? 1 : 0;
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        FillSolidRect(&r, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE));
    SetBkColor(bk); // unlike FillSolidRect, the edges leave the background colour alone
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// Returns an image with one pixel per point of the requested rectangle, whatever the scale of the
// source, so callers can index it in points.
QImage MvImagePointsCopy(const QImage& image, const QRect& points)
{
    const qreal s = image.devicePixelRatio();
    if (s == 1.0)
        return image.copy(points);
    QImage out(points.size(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    // Points outside the image stay zero, alpha included.
    out.fill(0u);
    // If the rectangles do not meet, this is empty and the loops do not run.
    const QRect inside = points.intersected(QRect(QPoint(0, 0), MvImagePoints(image)));
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // Takes the first pixel of each point, the same choice ScaledRow makes, and the limit
        // keeps the last point inside the image.
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(std::min(MvImageColumn(s, y), image.height() - 1)));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y - points.top()));
        for (int x = inside.left(); x <= inside.right(); ++x)
            o[x - points.left()] = in[std::min(MvImageColumn(s, x), image.width() - 1)];
    }
    return out;
}
