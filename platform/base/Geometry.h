// Points, sizes and rectangles. A rectangle's right and bottom edges are exclusive: (0,0,2,2)
// covers the four points (0,0)..(1,1), is 2 wide and contains neither x == 2 nor y == 2.
#pragma once

#include "platform/base/WinTypes.h"

// The plain rectangle functions; CRect uses them, so both answer alike.
BOOL SetRect(LPRECT r, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT r);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL IsRectEmpty(const RECT* r);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* r, POINT pt);
BOOL OffsetRect(LPRECT r, int dx, int dy);
BOOL InflateRect(LPRECT r, int dx, int dy);
// Empty result (0,0,0,0) and FALSE when the rectangles do not overlap or one is empty.
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// Empty rectangles are ignored; FALSE (and an empty result) when both are empty.
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);

// CPoint's operators name these two types before they are complete, so the bodies of those
// operators come after CRect.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x_, int y_) : POINT{x_, y_} {}
    CPoint(POINT p) : POINT(p) {}
    CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    // Unpacks two signed 16-bit coordinates, x in the low word and y in the high one. The cast to
    // SHORT keeps negative positions: 0x0005FFFE gives (-2, 5), where unsigned words would give x
    // 65534.
    explicit CPoint(DWORD_PTR packed)
        : POINT{static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed))}
    {
    }

    // Assignment needs a real object: assigning to a temporary (rc.TopLeft() = pt) is refused.
    CPoint& operator=(const POINT& p) &
    {
        x = p.x;
        y = p.y;
        return *this;
    }
    // Declared with & as well, because the implicit copy assignment would accept a temporary, and
    // a POINT could convert to CPoint and reach it that way.
    CPoint& operator=(const CPoint& p) & = default;

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int x_, int y_)
    {
        x = x_;
        y = y_;
    }

    bool operator==(const POINT& p) const { return x == p.x && y == p.y; }
    bool operator!=(const POINT& p) const { return !(*this == p); }
    CPoint& operator+=(SIZE s) &
    {
        Offset(s);
        return *this;
    }
    CPoint& operator-=(SIZE s) &
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint& operator+=(POINT p) &
    {
        Offset(p);
        return *this;
    }
    CPoint& operator-=(POINT p) &
    {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    // Subtracting a size leaves a point, while subtracting a point yields a size, so the
    // argument's type picks the result's type.
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    // The difference of two points is a size.
    inline CSize operator-(POINT p) const;
    inline CRect operator+(const RECT& r) const;
    inline CRect operator-(const RECT& r) const;
};

class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int cx_, int cy_) : SIZE{cx_, cy_} {}
    CSize(SIZE s) : SIZE(s) {}
    CSize(POINT p) : SIZE{p.x, p.y} {}

    CSize& operator=(const SIZE& s) &
    {
        cx = s.cx;
        cy = s.cy;
        return *this;
    }
    // Ref-qualified as in CPoint: rc.Size() = s must not compile, as it would change a temporary
    // and leave rc alone.
    CSize& operator=(const CSize& s) & = default;

    void SetSize(int cx_, int cy_)
    {
        cx = cx_;
        cy = cy_;
    }
    bool operator==(const SIZE& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const SIZE& s) const { return !(*this == s); }
    CSize& operator+=(SIZE s) &
    {
        cx += s.cx;
        cy += s.cy;
        return *this;
    }
    CSize& operator-=(SIZE s) &
    {
        cx -= s.cx;
        cy -= s.cy;
        return *this;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    CPoint operator+(POINT p) const { return CPoint(cx + p.x, cy + p.y); }
    // Unlike CPoint minus a point, this gives a point: size (5,5) minus point (2,1) is point
    // (3,4).
    CPoint operator-(POINT p) const { return CPoint(cx - p.x, cy - p.y); }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    // A null pointer gives (0,0,0,0) instead of being dereferenced.
    CRect(const RECT* r) : RECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // The size is added to the corner, which gives exclusive edges: (10,20) with size (5,6)
    // becomes (10,20,15,26).
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    // The corners are stored as given. If the second lies above or left of the first, the
    // rectangle counts as empty until NormalizeRect is called.
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    CRect& operator=(const RECT& r) &
    {
        ::CopyRect(this, &r);
        return *this;
    }
    CRect& operator=(const CRect& r) & = default;

    // Hands out the object itself, so a function that takes LPRECT writes straight into this
    // rectangle.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Negative when the edges run backwards.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, while -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty: (5,5,5,5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    // Compares edges, not the area covered, so two empty rectangles at different positions are
    // unequal.
    BOOL EqualRect(const RECT* r) const { return ::EqualRect(this, r); }

    // Without the :: the name would find CRect's own members, which hide the global functions of
    // the same name.
    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRect(POINT topLeft, POINT bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(const RECT* r) { ::CopyRect(this, r); }

    // Each side moves out by the amount, so the width grows by twice dx: (10,10,20,20) inflated by
    // 2 and 3 becomes (8,7,22,23).
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // The fields of r are amounts for the four sides, not a position; r must not be null.
    void InflateRect(const RECT* r) { InflateRect(r->left, r->top, r->right, r->bottom); }
    void InflateRect(int l, int t, int r, int b);
    // Shrinking does not stop at zero: (0,0,10,10) deflated by 6 becomes (6,6,4,4), which is empty
    // and has a Width of -2.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const RECT* r) { DeflateRect(r->left, r->top, r->right, r->bottom); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // Both edges shift by the same offset, so the width stays: edges 10 and 30 moved to 5 become 5
    // and 25.
    void MoveToX(int x) { OffsetRect(x - left, 0); }
    void MoveToY(int y) { OffsetRect(0, y - top); }
    void MoveToXY(int x, int y) { OffsetRect(x - left, y - top); }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }

    // Swaps left/right and top/bottom where they run backwards.
    void NormalizeRect();

    // Either argument may be this rectangle, as the result is worked out before it is stored.
    BOOL IntersectRect(const RECT* a, const RECT* b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(const RECT* a, const RECT* b) { return ::UnionRect(this, a, b); }

    bool operator==(const RECT& r) const { return ::EqualRect(this, &r) != 0; }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    CRect& operator+=(POINT p) &
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator+=(SIZE s) &
    {
        OffsetRect(s);
        return *this;
    }
    CRect& operator-=(POINT p) &
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator-=(SIZE s) &
    {
        OffsetRect(-s.cx, -s.cy);
        return *this;
    }
    // Without an overlap the rectangle loses its position and becomes (0,0,0,0).
    CRect& operator&=(const RECT& r) &
    {
        CRect a(*this);
        IntersectRect(&a, &r);
        return *this;
    }
    // An empty side adds nothing, so a bounding box can start as CRect() and gather rectangles;
    // the first non-empty one replaces it.
    CRect& operator|=(const RECT& r) &
    {
        CRect a(*this);
        UnionRect(&a, &r);
        return *this;
    }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator+(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(s);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator-(SIZE s) const
    {
        CRect r(*this);
        r.OffsetRect(-s.cx, -s.cy);
        return r;
    }
    // The BOOL of IntersectRect is dropped here; IsRectEmpty on the result tells whether there was
    // an overlap.
    CRect operator&(const RECT& r) const
    {
        CRect out;
        out.IntersectRect(this, &r);
        return out;
    }
    CRect operator|(const RECT& r) const
    {
        CRect out;
        out.UnionRect(this, &r);
        return out;
    }
};

inline CSize CPoint::operator-(POINT p) const
{
    return CSize(x - p.x, y - p.y);
}
inline CRect CPoint::operator+(const RECT& r) const
{
    return CRect(r) + *this;
}
// The rectangle is what moves: point (10,10) minus (15,15,20,20) gives (5,5,10,10), the same as
// the rectangle minus the point.
inline CRect CPoint::operator-(const RECT& r) const
{
    return CRect(r) - *this;
}
