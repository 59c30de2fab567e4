// Affine matrices and the angle and handle arithmetic shared by every page object.
// Angles are radians, counter-clockwise on the screen (y grows downwards), kept in [0, turn).
#pragma once

#include "platform/base/WinTypes.h"

// A 2×3 affine matrix mapping (x, y) to (a·x + b·y + c, d·x + e·y + f).
class CPalMatrix {
public:
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;

    CPalMatrix() = default;
    CPalMatrix(double a_, double b_, double c_, double d_, double e_, double f_)
        : a(a_), b(b_), c(c_), d(d_), e(e_), f(f_)
    {
    }

    static CPalMatrix Identity() { return CPalMatrix(); }
    // Rotation about (cx, cy) given by its cosine and sine.
    static CPalMatrix Rotation(double cosA, double sinA, double cx, double cy);
    static CPalMatrix Rotation(double angle, double cx, double cy);

    // Both results truncated toward zero.
    POINT MapPoint(POINT p) const;
    // This := m after this.
    void Multiply(const CPalMatrix& m);
};

namespace PalGeo {

// The turn constants are single-precision values, as the stored angles were computed with them.
constexpr double kTurn = 6.2831854820251465;
constexpr double kHalfTurn = 3.1415927410125732;
constexpr double kQuarterTurn = 1.5707963705062866;
constexpr double kThreeQuarterTurn = 4.71238911151886;
constexpr double kTwoTurns = 12.566370964050293;
constexpr double kDegree = 0.017453293005625408;
constexpr double kSnapStep = 0.2617993950843811; // 15 degrees

constexpr int kMinSize = 4; // smallest width or height a resize leaves
constexpr int kHandleCount = 8;

// Mouse key flags.
constexpr UINT kShift = 4;
constexpr UINT kCtrl = 8;

// System cursor ids of the resize handles.
constexpr int kCursorSizeNWSE = 32642;
constexpr int kCursorSizeNESW = 32643;
constexpr int kCursorSizeWE = 32644;
constexpr int kCursorSizeNS = 32645;

// Centre with truncating halves of the extents (not the mean of the edges).
POINT Centre(const RECT& r);
RECT Normalised(const RECT& r);
inline int Width(const RECT& r)
{
    return r.right - r.left;
}
inline int Height(const RECT& r)
{
    return r.bottom - r.top;
}
inline bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool SamePoint(POINT a, POINT b)
{
    return a.x == b.x && a.y == b.y;
}

// p turned by angle about c; a positive angle turns counter-clockwise on the screen.
POINT RotatePoint(POINT p, double angle, POINT c);
// The corners top-left, top-right, bottom-right, bottom-left turned about c; optional bounds.
void GetRotatedCorners(const RECT& r, POINT c, double angle, POINT corners[4], RECT* pBounds);
RECT BoundsOf(const POINT* pts, int n);
// Widens acc to take in b, coordinate by coordinate so that a box of no width or height still
// counts; the first box (any false) replaces acc.
inline void JoinBounds(RECT& acc, bool& any, const RECT& b)
{
    if (!any) {
        acc = b;
        any = true;
        return;
    }
    acc.left = b.left < acc.left ? b.left : acc.left;
    acc.top = b.top < acc.top ? b.top : acc.top;
    acc.right = b.right > acc.right ? b.right : acc.right;
    acc.bottom = b.bottom > acc.bottom ? b.bottom : acc.bottom;
}
// Direction of the vector from (x0, y0) to (x1, y1), in [0, turn).
double VectorAngle(int x0, int y0, int x1, int y1);
// Angle from p0 to p1 seen from c; false when either point lies on c.
bool AngleBetween(POINT p0, POINT c, POINT p1, double* pAngle);
// 0, 90, 180 or 270 within a degree, else -1.
int GetRightAngle(double angle);
// The nearer multiple of 15 degrees.
double SnapAngle15(double angle);

// Handles 1..8 of a normalised rectangle; any other number gives handle 1.
POINT HandlePosition(const RECT& r, int handle);
int OppositeHandle(int handle);
int HandleCursor(double angle, int handle);

// Resize factors of a handle drag. Returns false for a degenerate start rectangle, which
// then keeps its geometry.
bool ResizeFactors(const RECT& start, double angle, UINT flags, int x, int y, int handle, POINT* pAnchor,
                   double* pSx, double* pSy);
// The start rectangle scaled about an anchor; reports whether the drag mirrored it.
RECT ScaleRect(const RECT& start, double angle, int handle, POINT anchor, double sx, double sy,
               bool* pMirrorH, bool* pMirrorV);

// k degrees (0..360) from the octant table.
void DegreeCosSin(int k, double* pCos, double* pSin);
// The 361 points of the ellipse inscribed in r, turned by angle about its centre.
void BuildEllipseOutline(POINT out[361], const RECT& r, double angle);

// A point mapped by a paper-size change, or unchanged when the old size is degenerate.
POINT ScalePoint(POINT p, SIZE oldSize, SIZE newSize);

// ---- lines ----
// The segment runs from top-left to bottom-right (or back); a degenerate one counts as falling.
bool IsFalling(POINT p1, POINT p2);
// With Shift a line drag snaps to multiples of 30 degrees about its anchor.
POINT SnapLineAngle(POINT anchor, POINT p);
// Pen style and width of a line-style index.
void LineStyleFromIndex(int index, UINT* pStyle, int* pWidth);
// The four corners of the band of a wide line, end 1 on both sides then end 2.
void BandCorners(POINT e1, POINT e2, int width, POINT out[4]);
// Crossing of the line through a1, a2 with the line through b1, b2.
POINT IntersectLines(POINT a1, POINT a2, POINT b1, POINT b2);
// Half-angle (radians) and wing length of an arrow head.
void ArrowHeadSize(int sizeIndex, int penWidth, double* pHalfAngle, int* pLength);
// The two wing points of an arrow head at tip pointing away from other.
void ArrowWings(POINT tip, POINT other, int sizeIndex, int penWidth, POINT* pWing1, POINT* pWing2);

} // namespace PalGeo
