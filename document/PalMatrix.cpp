/*
 * Does the plane geometry for page objects: affine maps, rotation, handles, resizing, snapping,
 * ellipses, line bands and arrow heads. Angles are in radians and turn counter-clockwise on a page
 * whose y grows downwards. Results are mostly cut to whole units towards zero, so turning a point
 * there and back can miss by a unit. A resize takes two steps: ResizeFactors turns the pointer
 * into an anchor and two signed factors, and ScaleRect makes the new rectangle from them with the
 * same start rectangle, angle and handle. The only shared state is a table of whole-degree cosines
 * and sines, built on first use.
 */
#include "document/PalMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

CPalMatrix CPalMatrix::Rotation(double cosA, double sinA, double cx, double cy)
{
    // The constant terms keep the centre in place. For a quarter turn about (10,20) they are -10
    // and 30, and (10,20) maps to (20 - 10, -10 + 30), which is itself.
    return CPalMatrix(cosA, sinA, -cx * cosA - cy * sinA + cx, -sinA, cosA, cx * sinA - cy * cosA + cy);
}

CPalMatrix CPalMatrix::Rotation(double angle, double cx, double cy)
{
    return Rotation(std::cos(angle), std::sin(angle), cx, cy);
}

POINT CPalMatrix::MapPoint(POINT p) const
{
    const double x = p.x, y = p.y;
    // The casts cut towards zero rather than round, so 9.9 becomes 9 and -0.9 becomes 0.
    return POINT{static_cast<LONG>(a * x + b * y + c), static_cast<LONG>(d * x + e * y + f)};
}

void CPalMatrix::Multiply(const CPalMatrix& m)
{
    // The result applies the old map first and m second. The copy is needed because later lines
    // still read coefficients that earlier ones have overwritten.
    const CPalMatrix t = *this;
    a = m.a * t.a + m.b * t.d;
    b = m.a * t.b + m.b * t.e;
    c = m.a * t.c + m.b * t.f + m.c;
    d = m.d * t.a + m.e * t.d;
    e = m.d * t.b + m.e * t.e;
    f = m.d * t.c + m.e * t.f + m.f;
}

namespace PalGeo {

POINT Centre(const RECT& r)
{
    return POINT{r.left + Width(r) / 2, r.top + Height(r) / 2};
}

RECT Normalised(const RECT& r)
{
    return RECT{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                std::max(r.top, r.bottom)};
}

POINT RotatePoint(POINT p, double angle, POINT c)
{
    const double x = p.x - c.x, y = p.y - c.y;
    const double s = std::sin(angle), co = std::cos(angle);
    // A quarter turn takes (10,0) about the origin to (0,-10), which is up on the page. The offset
    // is cut before the centre is added, so the loss does not depend on where the centre lies.
    return POINT{static_cast<LONG>(y * s + x * co) + c.x, static_cast<LONG>(y * co - x * s) + c.y};
}

RECT BoundsOf(const POINT* pts, int n)
{
    // At least one point is required, as the first one seeds the result. Right and bottom are the
    // extreme points themselves, not one past them.
    RECT b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (int i = 1; i < n; ++i) {
        b.left = std::min(b.left, pts[i].x);
        b.top = std::min(b.top, pts[i].y);
        b.right = std::max(b.right, pts[i].x);
        b.bottom = std::max(b.bottom, pts[i].y);
    }
    return b;
}

void GetRotatedCorners(const RECT& r, POINT c, double angle, POINT corners[4], RECT* pBounds)
{
    const POINT raw[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    // The corners stay in the order top left, top right, bottom right, bottom left of the upright
    // rectangle, wherever the turn puts them.
    for (int i = 0; i < 4; ++i)
        corners[i] = RotatePoint(raw[i], angle, c);
    if (pBounds)
        *pBounds = BoundsOf(corners, 4);
}

double VectorAngle(int x0, int y0, int x1, int y1)
{
    // The same x means straight up or straight down; two equal points count as down.
    if (x0 == x1)
        return y1 < y0 ? kQuarterTurn : kThreeQuarterTurn;
    // The sign is turned because y grows downwards: from (0,0) to (10,-10) gives 45 degrees, and
    // to (10,10) gives -45, which becomes 315.
    double a = -std::atan2(static_cast<double>(y1 - y0), static_cast<double>(x1 - x0));
    if (a < 0)
        a += kTurn;
    return a;
}

bool AngleBetween(POINT p0, POINT c, POINT p1, double* pAngle)
{
    auto direction = [&](POINT p, double* pDir) {
        const double vx = p.x - c.x, vy = p.y - c.y;
        const double len = std::sqrt(vx * vx + vy * vy);
        // A point on the centre has no direction, which makes the whole call fail and leaves
        // *pAngle untouched.
        if (len == 0)
            return false;
        // Rounding can push the quotient just past 1, where acos has no result; the clamp prevents
        // that.
        double dir = std::acos(std::clamp(vx / len, -1.0, 1.0));
        // acos cannot tell up from down, so directions above the centre get a negative sign. From
        // a point on the right to one straight above, 0 - (-90) gives 90 degrees, the same sense
        // as RotatePoint.
        if (vy <= 0)
            dir = -dir;
        *pDir = dir;
        return true;
    };
    double d0 = 0, d1 = 0;
    if (!direction(p0, &d0) || !direction(p1, &d1))
        return false;
    *pAngle = d0 - d1;
    return true;
}

int GetRightAngle(double angle)
{
    // The remainder comes first so that the loops below run only a few times even for a huge
    // angle; -90 degrees ends up as 270.
    double a = std::fmod(angle, kTwoTurns);
    while (a < 0)
        a += kTurn;
    while (a >= kTurn)
        a -= kTurn;
    const double tol = kDegree;
    // Angles near zero lie at both ends of the range, so this case needs two tests. An angle near
    // no right angle gives -1.
    if (a <= tol || a >= kTurn - tol)
        return 0;
    if (a >= kHalfTurn - tol && a <= kHalfTurn + tol)
        return 180;
    if (a >= kQuarterTurn - tol && a <= kQuarterTurn + tol)
        return 90;
    if (a >= kThreeQuarterTurn - tol && a <= kThreeQuarterTurn + tol)
        return 270;
    return -1;
}

double SnapAngle15(double angle)
{
    // Whole steps of 15 degrees below the angle: 20 degrees gives one step, so low is 15 and high
    // is 30, and 15 is the nearer. An angle exactly halfway goes to high.
    const int k = static_cast<int>(angle * 12 / kHalfTurn);
    const double low = k * kHalfTurn / 12;
    const double high = low + kSnapStep;
    double a = (high - angle) > (angle - low) ? low : high;
    if (a > kTurn)
        a -= kTurn;
    return a;
}

POINT HandlePosition(const RECT& r, int handle)
{
    // Handles run counter-clockwise from the top left: odd numbers are corners, even ones the
    // middles of sides. Other numbers fall back to the top left.
    const POINT c = Centre(r);
    switch (handle) {
    case 2:
        return POINT{r.left, c.y};
    case 3:
        return POINT{r.left, r.bottom};
    case 4:
        return POINT{c.x, r.bottom};
    case 5:
        return POINT{r.right, r.bottom};
    case 6:
        return POINT{r.right, c.y};
    case 7:
        return POINT{r.right, r.top};
    case 8:
        return POINT{c.x, r.top};
    default:
        return POINT{r.left, r.top};
    }
}

int OppositeHandle(int handle)
{
    // Opposite handles are four apart on the ring of eight: 1 and 5, 2 and 6, 3 and 7, 4 and 8.
    return handle + 4 <= 8 ? handle + 4 : handle - 4;
}

int HandleCursor(double angle, int handle)
{
    constexpr double kSector = 0.39269909262657166; // 22.5 degrees
    constexpr double k7of8 = 2.7488936483860016;
    constexpr double k15of8 = 5.890486389398575;
    double a = angle;
    // The cursors have two heads, so half a turn looks the same. The angle is folded into -22.5 to
    // 157.5 degrees, which leaves four sectors of 45 degrees.
    if (a >= k7of8 && a < k15of8)
        a -= kHalfTurn;
    else if (a >= k15of8)
        a -= kTurn;
    int sector = 0;
    if (a >= kSector && a < 1.178097277879715)
        sector = 1;
    else if (a >= 1.178097277879715 && a < 1.9634954631328583)
        sector = 2;
    else if (a >= 1.9634954631328583 && a < k7of8)
        sector = 3;
    // Handles 1 to 4 start at NWSE, WE, NESW and NS, and each sector moves one cursor on. Handle 2
    // turned by 45 degrees gets NESW.
    const int m = handle % 4;
    const int base = m == 0 ? 3 : m - 1;
    static const int kCursors[4] = {kCursorSizeNWSE, kCursorSizeWE, kCursorSizeNESW, kCursorSizeNS};
    return kCursors[((base + sector) % 4 + 4) % 4];
}

bool ResizeFactors(const RECT& start, double angle, UINT flags, int x, int y, int handle, POINT* pAnchor,
                   double* pSx, double* pSy)
{
    // A rectangle without width or height cannot be expressed by factors, as both divisions below
    // need them.
    const int w = Width(start), h = Height(start);
    if (w == 0 || h == 0)
        return false;
    const POINT c = Centre(start);
    // The pointer is turned back into the upright frame, where the handles and factors are
    // measured.
    const POINT p = RotatePoint(POINT{x, y}, -angle, c);
    const POINT q = (flags & kCtrl) ? c : HandlePosition(start, OppositeHandle(handle));
    // The factors are signed distances from the anchor. With Ctrl the anchor is the centre, so a
    // pointer resting on the right edge gives 0.5, and ScaleRect doubles the size again.
    double sx = static_cast<double>(p.x - q.x) / w;
    double sy = static_cast<double>(p.y - q.y) / h;
    // A handle on a side changes one direction only; the other factor is fixed at 1.
    if (handle == 2 || handle == 6)
        sy = 1.0;
    if (handle == 4 || handle == 8)
        sx = 1.0;
    // The size is held at kMinSize while the sign is kept, so a line of drag past the anchor still
    // counts as mirrored.
    if (static_cast<int>(std::fabs(sx) * w) < kMinSize)
        sx = sx > 0 ? static_cast<double>(kMinSize) / w : -static_cast<double>(kMinSize) / w;
    if (static_cast<int>(std::fabs(sy) * h) < kMinSize)
        sy = sy > 0 ? static_cast<double>(kMinSize) / h : -static_cast<double>(kMinSize) / h;
    // Corners keep the proportions by taking the larger magnitude for both factors, each with its
    // own sign: 1.5 and -0.8 become 1.5 and -1.5.
    if ((flags & kShift) && (handle % 2) == 1) {
        if (std::fabs(sy) > std::fabs(sx))
            sx = sx < 0 ? -std::fabs(sy) : std::fabs(sy);
        else
            sy = sy < 0 ? -std::fabs(sx) : std::fabs(sx);
    }
    *pAnchor = q;
    *pSx = sx;
    *pSy = sy;
    return true;
}

RECT ScaleRect(const RECT& start, double angle, int handle, POINT anchor, double sx, double sy,
               bool* pMirrorH, bool* pMirrorV)
{
    const POINT c = Centre(start);
    int w = static_cast<int>(Width(start) * std::fabs(sx));
    int h = static_cast<int>(Height(start) * std::fabs(sy));
    POINT centre = c;
    bool mirrorH = false, mirrorV = false;
    // Scaling about the centre: factors were measured over half the size, so 100 wide at 0.75
    // becomes 150. The direction a side handle leaves fixed has factor 1 and is not doubled.
    if (SamePoint(anchor, c)) {
        if (handle != 4 && handle != 8)
            w *= 2;
        if (handle != 2 && handle != 6)
            h *= 2;
    } else {
        const int oldX = c.x - anchor.x, oldY = c.y - anchor.y;
        double vx = oldX, vy = oldY;
        // The vector from anchor to centre is made to point the way the factor says. With the
        // anchor at 0, the centre at 50 and a factor of -0.4 the new centre lies at -20, and the
        // change of sign reports a mirror.
        if (vx * sx < 0)
            vx = -vx;
        if (vy * sy < 0)
            vy = -vy;
        const int newX = static_cast<int>(std::fabs(sx) * vx);
        const int newY = static_cast<int>(std::fabs(sy) * vy);
        mirrorH = static_cast<std::int64_t>(oldX) * newX < 0;
        mirrorV = static_cast<std::int64_t>(oldY) * newY < 0;
        // The new centre was found in the upright frame and is turned about the old centre, which
        // keeps the anchor in place on the page.
        centre = RotatePoint(POINT{anchor.x + newX, anchor.y + newY}, angle, c);
    }
    w = std::max(w, kMinSize);
    h = std::max(h, kMinSize);
    // The full size is added to the left and top edges, so odd sizes are not shortened: width 5
    // about 10 gives 8 to 13.
    const RECT n{centre.x - w / 2, centre.y - h / 2, centre.x - w / 2 + w, centre.y - h / 2 + h};
    if (pMirrorH)
        *pMirrorH = mirrorH;
    if (pMirrorV)
        *pMirrorV = mirrorV;
    return Normalised(n);
}

void DegreeCosSin(int k, double* pCos, double* pSin)
{
    constexpr double kPi = 3.1415927410125732;
    // Odd multiples of 45 lie between two octants and are computed directly, which also keeps i
    // below 45 in the odd octants.
    if (k % 45 == 0 && (k / 45) % 2 == 1) {
        const double r = k * kPi / 180.0;
        *pCos = std::cos(r);
        *pSin = std::sin(r);
        return;
    }
    // The octant and the offset i (0..44) inside it, and how the table values map.
    const int oct = k / 45;
    const int rem = k % 45;
    // Odd octants count back from their far end: 50 degrees gives i = 40, and the cosine of 50 is
    // the sine of 40. Mirrored angles thus share exactly the same values.
    const int i = (oct % 2 == 0) ? rem : 45 - rem;
    const double ci = std::cos(i * kPi / 180.0), si = std::sin(i * kPi / 180.0);
    switch (oct) {
    case 0:
        *pCos = ci, *pSin = si;
        break; // k = i
    case 1:
        *pCos = si, *pSin = ci;
        break; // k = 90 - i
    case 2:
        *pCos = -si, *pSin = ci;
        break; // k = 90 + i
    case 3:
        *pCos = -ci, *pSin = si;
        break; // k = 180 - i
    case 4:
        *pCos = -ci, *pSin = -si;
        break; // k = 180 + i
    case 5:
        *pCos = -si, *pSin = -ci;
        break; // k = 270 - i
    case 6:
        *pCos = si, *pSin = -ci;
        break; // k = 270 + i
    case 7:
        *pCos = ci, *pSin = -si;
        break; // k = 360 - i
    default:
        *pCos = ci, *pSin = -si;
        break; // k = 360
    }
}

namespace DegreeCache {

// The 361 whole-degree cosines and sines, worked out once: every ellipse of every paint uses them.
struct DegreeTable {
    double c[361], s[361];
    DegreeTable()
    {
        for (int k = 0; k <= 360; ++k)
            DegreeCosSin(k, &c[k], &s[k]);
    }
};

const DegreeTable& Degrees()
{
    // Built by the first call and shared by all later ones.
    static const DegreeTable table;
    return table;
}

} // namespace DegreeCache

void BuildEllipseOutline(POINT out[361], const RECT& r, double angle)
{
    const DegreeCache::DegreeTable& deg = DegreeCache::Degrees();
    const int w = Width(r), h = Height(r);
    // Half sizes are whole units, in step with the centre below, so an odd width loses one unit.
    const double a = static_cast<double>(w / 2), b = static_cast<double>(h / 2);
    const int cx = r.left + w / 2, cy = r.top + h / 2;
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    // The outline starts at the right end and runs counter-clockwise; point 360 repeats point 0
    // and closes it, hence the 361 places the caller must provide.
    for (int k = 0; k <= 360; ++k) {
        const double x = a * deg.c[k], y = b * deg.s[k];
        const double X = x * cosA - y * sinA;
        const double Y = x * sinA + y * cosA;
        out[k] = POINT{static_cast<LONG>(cx + X + 0.5), static_cast<LONG>(cy - Y + 0.5)};
    }
}

POINT ScalePoint(POINT p, SIZE oldSize, SIZE newSize)
{
    // A page of no extent cannot be scaled from; 64-bit products keep large pages exact.
    if (oldSize.cx == 0 || oldSize.cy == 0)
        return p;
    // Multiplying comes before dividing, since the ratio alone would be cut: 101 scaled from 200
    // to 300 gives 151, but 300 / 200 taken first would be 1.
    return POINT{static_cast<LONG>(static_cast<std::int64_t>(p.x) * newSize.cx / oldSize.cx),
                 static_cast<LONG>(static_cast<std::int64_t>(p.y) * newSize.cy / oldSize.cy)};
}

bool IsFalling(POINT p1, POINT p2)
{
    // The order of the points does not matter. Level, vertical and empty segments give a product
    // of 0 and count as falling.
    return static_cast<std::int64_t>(p2.y - p1.y) * (p2.x - p1.x) >= 0;
}

POINT SnapLineAngle(POINT anchor, POINT p)
{
    // A line within one unit of upright is set upright, which also keeps the division below away
    // from zero.
    if (std::abs(p.x - anchor.x) <= 1)
        return POINT{anchor.x, p.y};
    const double a = std::atan(static_cast<double>(p.y - anchor.y) / (anchor.x - p.x));
    const double d = std::fabs(a);
    // The steepness d goes to 0, 30, 60 or 90 degrees, with the limits halfway at 15, 45 and 75.
    double target = 1.5707964;
    if (d <= 0.2617994)
        target = 0;
    else if (d <= 0.7853982)
        target = 0.5235988;
    else if (d <= 1.3089970)
        target = 1.0471976;
    // The point is turned about the anchor by what is missing, so the length is kept. From (0,0),
    // (100,-20) is 11.3 degrees steep and lands on (101,0).
    return RotatePoint(p, a > 0 ? target - d : d - target, anchor);
}

void LineStyleFromIndex(int index, UINT* pStyle, int* pWidth)
{
    constexpr int kLastPatternStyle = 4;
    if (index >= 0 && index <= kLastPatternStyle) {
        *pStyle = static_cast<UINT>(index);
        *pWidth = 1;
    } else {
        *pStyle = 0; // solid
        *pWidth = 2 * index - 10;
    }
}

void BandCorners(POINT e1, POINT e2, int width, POINT out[4])
{
    const int w = std::abs(width);
    // An upright line has no slope to work with. The whole-unit half means a width of 1 gives no
    // area here.
    if (e1.x == e2.x) {
        out[0] = POINT{e1.x - w / 2, e1.y};
        out[1] = POINT{e1.x + w / 2, e1.y};
        out[2] = POINT{e1.x + w / 2, e2.y};
        out[3] = POINT{e1.x - w / 2, e2.y};
        return;
    }
    const double k = static_cast<double>(e2.y - e1.y) / (e2.x - e1.x);
    // The line is shifted vertically, so the shift must be longer than half the width when it
    // slopes: at slope 0.75 and width 10 it is 6.25, which is 5 measured across the line.
    const double off = std::sqrt(k * k + 1) * w * 0.5;
    const double m = std::tan(std::atan(k) + 3.14159265358979323846 / 2);
    // Line y = k·x + b crossed with the perpendicular through end e.
    auto cross = [&](double b, POINT e) {
        const double x = (e.y - m * e.x - b) / (k - m);
        return POINT{static_cast<LONG>(x), static_cast<LONG>(k * x + b)};
    };
    const double b0 = e1.y - k * e1.x;
    // Two corners at e1 and then two at e2, in the order that walks round the band without
    // crossing it.
    out[0] = cross(b0 + off, e1);
    out[1] = cross(b0 - off, e1);
    out[2] = cross(b0 - off, e2);
    out[3] = cross(b0 + off, e2);
}

POINT IntersectLines(POINT a1, POINT a2, POINT b1, POINT b2)
{
    constexpr int kNearVertical = 4;
    // The first line counts as vertical when its ends differ by up to 4 units in x, and its mean x
    // is used; the second only when they are equal.
    const bool aVertical = std::abs(a1.x - a2.x) <= kNearVertical;
    const bool bVertical = b1.x == b2.x;
    const double kb = bVertical ? 0 : static_cast<double>(b2.y - b1.y) / (b2.x - b1.x);
    if (aVertical) {
        const double x = (a1.x + a2.x) / 2.0;
        if (bVertical)
            return POINT{static_cast<LONG>(x), a1.y};
        return POINT{static_cast<LONG>(x), static_cast<LONG>(b1.y + kb * (x - b1.x))};
    }
    const double ka = static_cast<double>(a2.y - a1.y) / (a2.x - a1.x);
    if (bVertical)
        return POINT{b1.x, static_cast<LONG>(a1.y + ka * (b1.x - a1.x))};
    if (ka == kb)
        return a2; // parallel: no crossing, the end of the first line stands in
    const double x = (b1.y - a1.y + ka * a1.x - kb * b1.x) / (ka - kb);
    return POINT{static_cast<LONG>(x), static_cast<LONG>(a1.y + ka * (x - a1.x))};
}

void ArrowHeadSize(int sizeIndex, int penWidth, double* pHalfAngle, int* pLength)
{
    // Each group of three shares the lengths 6, 12 and 18 before three pen widths are added. Index
    // 4 with a pen of 2 has a half angle of 20 degrees and a length of 18.
    static const int kHalfAngleDeg[9] = {20, 15, 10, 30, 20, 15, 45, 30, 20};
    constexpr int kDefaultIndex = 4;
    // Sizes outside the table can only come from a damaged record: draw them at the default size.
    const int i = (sizeIndex < 0 || sizeIndex > 8) ? kDefaultIndex : sizeIndex;
    *pHalfAngle = kHalfAngleDeg[i] * 3.14159265358979323846 / 180.0;
    *pLength = 6 * (i % 3 + 1) + 3 * penWidth;
}

void ArrowWings(POINT tip, POINT other, int sizeIndex, int penWidth, POINT* pWing1, POINT* pWing2)
{
    double f = 0;
    int len = 0;
    ArrowHeadSize(sizeIndex, penWidth, &f, &len);
    // The direction points from the tip back along the line. For a tip at (100,0), the other end
    // at (0,0), size 4 and pen 2, the wings are (84,-6) and (84,6).
    const double dir = std::atan2(static_cast<double>(other.y - tip.y), static_cast<double>(other.x - tip.x));
    *pWing1 = POINT{tip.x + static_cast<LONG>(len * std::cos(dir + f)),
                    tip.y + static_cast<LONG>(len * std::sin(dir + f))};
    *pWing2 = POINT{tip.x + static_cast<LONG>(len * std::cos(dir - f)),
                    tip.y + static_cast<LONG>(len * std::sin(dir - f))};
}

} // namespace PalGeo
