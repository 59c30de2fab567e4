// The primitive fields of page-object records: 32-bit integers, doubles, rectangles and points,
// all little-endian through the archive.
#pragma once

#include "platform/Afx.h"

class CPalDoc;

namespace PalArchive {

inline void PutInt(CArchive& ar, int v)
{
    ar << static_cast<LONG>(v);
}
inline int GetInt(CArchive& ar)
{
    LONG v = 0;
    ar >> v;
    return v;
}
inline void PutDouble(CArchive& ar, double v)
{
    ar << v;
}
inline double GetDouble(CArchive& ar)
{
    double v = 0;
    ar >> v;
    return v;
}
inline void PutRect(CArchive& ar, const RECT& r)
{
    PutInt(ar, r.left);
    PutInt(ar, r.top);
    PutInt(ar, r.right);
    PutInt(ar, r.bottom);
}
inline CRect GetRect(CArchive& ar)
{
    CRect r;
    r.left = GetInt(ar);
    r.top = GetInt(ar);
    r.right = GetInt(ar);
    r.bottom = GetInt(ar);
    return r;
}
inline void PutPoint(CArchive& ar, const POINT& p)
{
    PutInt(ar, p.x);
    PutInt(ar, p.y);
}
inline CPoint GetPoint(CArchive& ar)
{
    CPoint p;
    p.x = GetInt(ar);
    p.y = GetInt(ar);
    return p;
}

// Records come from other programs too (the clipboard): geometry outside these bounds is refused
// as a damaged record, so that no later arithmetic on it can overflow.
constexpr int kMaxCoord = 1000000; // 10,000 inches either side of the page origin
constexpr int kMaxPenWidth = 10000;
constexpr double kMaxFraction = 100.0; // a child's edges relative to its group
constexpr double kMaxAngle = 1000.0;   // radians

[[noreturn]] inline void Refuse()
{
    AfxThrowArchiveException(CArchiveException::genericException);
}

inline int GetBoundedInt(CArchive& ar, int lo, int hi)
{
    const int v = GetInt(ar);
    if (v < lo || v > hi)
        Refuse();
    return v;
}
inline int GetCoord(CArchive& ar)
{
    return GetBoundedInt(ar, -kMaxCoord, kMaxCoord);
}
inline double GetBoundedDouble(CArchive& ar, double limit)
{
    const double v = GetDouble(ar);
    if (!(v >= -limit && v <= limit)) // also refuses NaN
        Refuse();
    return v;
}
inline CRect GetPageRect(CArchive& ar)
{
    CRect r;
    r.left = GetCoord(ar);
    r.top = GetCoord(ar);
    r.right = GetCoord(ar);
    r.bottom = GetCoord(ar);
    return r;
}
inline CPoint GetPagePoint(CArchive& ar)
{
    CPoint p;
    p.x = GetCoord(ar);
    p.y = GetCoord(ar);
    return p;
}

// The document whose current page objects read from an archive belong to, for as long as the
// scope lives.
class DocSiteScope {
public:
    DocSiteScope(CArchive& ar, CPalDoc* pSite);
    ~DocSiteScope();
    DocSiteScope(const DocSiteScope&) = delete;
    DocSiteScope& operator=(const DocSiteScope&) = delete;

private:
    CArchive* m_pArchive;
};
// The document of a loading archive: the one a scope gave it, else the archive's own document
// when that holds pages; null without either.
CPalDoc* DocSiteOf(CArchive& ar);

} // namespace PalArchive
