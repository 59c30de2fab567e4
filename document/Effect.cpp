/*
 * Holds the drawing attributes of an object (fill, edge, shadow, pen and line ends) and copies,
 * swaps and archives them, and can also enlarge an outline by the stored outset. Flag bits in
 * m_nFlags decide which of the fill, edge and shadow groups go into the archive, and the fill type
 * and edge kind decide what follows inside a group. Copying builds a complete second object and
 * exchanges it with this one through Swap. A new member therefore has to be added to Swap and
 * CopyFrom alike, and to both halves of Serialize if it is to be stored.
 */
#include "document/Effect.h"

#include <utility>

#include "document/PalArchive.h"
#include "document/PalMatrix.h"

#include <cmath>

IMPLEMENT_SERIAL(CEffect, CObject, 0)

namespace PalEffectDefaults {
constexpr int kDefaultEdgeWidth = 8;
constexpr int kDefaultShadowKind = 1;
constexpr int kDefaultShadowOffset = 5;
constexpr int kDefaultLineEndSize = 4;
} // namespace PalEffectDefaults

// No group flag is set at first, so the fill, edge and shadow values here are not archived until
// their bit in m_nFlags is turned on.
CEffect::CEffect()
    : m_nReserved1(0), m_nFlags(0), m_nFillType(kNoFill), m_crFill(0), m_nTexture(0), m_nEdgeKind(0),
      m_nEdgeWidth(PalEffectDefaults::kDefaultEdgeWidth), m_crEdge(RGB(0, 255, 0)),
      m_nShadowKind(PalEffectDefaults::kDefaultShadowKind), m_crShadow(RGB(192, 192, 192)),
      m_sizeShadow(PalEffectDefaults::kDefaultShadowOffset, PalEffectDefaults::kDefaultShadowOffset),
      m_sizeOutset(0, 0), m_bPen(TRUE), m_nLineFlag(0), m_nLineStart(0), m_nLineEnd(0),
      m_sizeLineEnd(PalEffectDefaults::kDefaultLineEndSize, PalEffectDefaults::kDefaultLineEndSize),
      m_nReserved2(0)
{
    m_fillGradient.crBegin = RGB(255, 0, 0);
    m_fillGradient.crEnd = RGB(0, 0, 255);
    m_fillGradient.nFillMode = 0;
    m_fillGradient.nFillOrientation = 0;
    m_fillGradient.nFillStyle = 0;
    m_logPen.lopnStyle = PS_INSIDEFRAME;
    m_logPen.lopnWidth = POINT{1, 1};
    m_logPen.lopnColor = RGB(0, 0, 0);
}

CEffect::~CEffect() = default;

// Exchanges the two pictures through their own Swap and the remaining members one by one. A member
// left out would keep its old value after CopyFrom, although the copy had been filled correctly.
void CEffect::Swap(CEffect& o)
{
    std::swap(m_nReserved1, o.m_nReserved1);
    std::swap(m_nFlags, o.m_nFlags);
    std::swap(m_fillGradient, o.m_fillGradient);
    std::swap(m_nFillType, o.m_nFillType);
    std::swap(m_crFill, o.m_crFill);
    std::swap(m_nTexture, o.m_nTexture);
    m_dibTexture.Swap(o.m_dibTexture);
    std::swap(m_nEdgeKind, o.m_nEdgeKind);
    std::swap(m_nEdgeWidth, o.m_nEdgeWidth);
    std::swap(m_crEdge, o.m_crEdge);
    m_dibEdge.Swap(o.m_dibEdge);
    std::swap(m_nShadowKind, o.m_nShadowKind);
    std::swap(m_crShadow, o.m_crShadow);
    std::swap(m_sizeShadow, o.m_sizeShadow);
    std::swap(m_sizeOutset, o.m_sizeOutset);
    std::swap(m_bPen, o.m_bPen);
    std::swap(m_nLineFlag, o.m_nLineFlag);
    std::swap(m_logPen, o.m_logPen);
    std::swap(m_nLineStart, o.m_nLineStart);
    std::swap(m_nLineEnd, o.m_nLineEnd);
    std::swap(m_sizeLineEnd, o.m_sizeLineEnd);
    std::swap(m_nReserved2, o.m_nReserved2);
}

void CEffect::CopyFrom(const CEffect& other)
{
    // Copying onto itself would only duplicate the pictures for nothing.
    if (&other == this)
        return;
    // Built aside and swapped in, so a picture that cannot be copied leaves this one whole.
    CEffect copy;
    copy.m_nReserved1 = other.m_nReserved1;
    copy.m_nFlags = other.m_nFlags;
    copy.m_fillGradient = other.m_fillGradient;
    copy.m_nFillType = other.m_nFillType;
    copy.m_crFill = other.m_crFill;
    copy.m_nTexture = other.m_nTexture;
    // Without a valid source picture the fresh, empty one in the copy stays, so after the swap
    // this object does not keep its former texture.
    if (other.m_dibTexture.IsValid())
        copy.m_dibTexture.CopyDib(&other.m_dibTexture);
    copy.m_nEdgeKind = other.m_nEdgeKind;
    copy.m_nEdgeWidth = other.m_nEdgeWidth;
    copy.m_crEdge = other.m_crEdge;
    if (other.m_dibEdge.IsValid())
        copy.m_dibEdge.CopyDib(&other.m_dibEdge);
    copy.m_nShadowKind = other.m_nShadowKind;
    copy.m_crShadow = other.m_crShadow;
    copy.m_sizeShadow = other.m_sizeShadow;
    copy.m_sizeOutset = other.m_sizeOutset;
    copy.m_bPen = other.m_bPen;
    copy.m_nLineFlag = other.m_nLineFlag;
    copy.m_logPen = other.m_logPen;
    copy.m_nLineStart = other.m_nLineStart;
    copy.m_nLineEnd = other.m_nLineEnd;
    copy.m_sizeLineEnd = other.m_sizeLineEnd;
    copy.m_nReserved2 = other.m_nReserved2;
    // The former contents move into the local copy and are destroyed with it on return.
    Swap(copy);
}

// Writes or reads the values by position alone, with no tags between them, so both halves must
// keep the same order and the same conditions. Adding, dropping or moving a value on one side
// shifts everything read after it.
void CEffect::Serialize(CArchive& ar)
{
    using namespace PalArchive;
    if (ar.IsStoring()) {
        PutInt(ar, m_nReserved1);
        // Has to come before the groups, because the reader needs these bits to know which of them
        // follow.
        PutInt(ar, m_nFlags);
        PutInt(ar, m_sizeOutset.cx);
        PutInt(ar, m_sizeOutset.cy);
        PutInt(ar, m_logPen.lopnWidth.x);
        PutInt(ar, static_cast<int>(m_logPen.lopnColor));
        PutInt(ar, static_cast<int>(m_logPen.lopnStyle));
        PutInt(ar, m_nReserved2);
        PutInt(ar, m_nLineStart);
        PutInt(ar, m_nLineEnd);
        PutInt(ar, m_sizeLineEnd.cx);
        PutInt(ar, m_sizeLineEnd.cy);
        PutInt(ar, m_nLineFlag);
        PutInt(ar, m_bPen);
        if (m_nFlags & kFlagFill) {
            PutInt(ar, m_nFillType);
            // A type other than these three stores just the type number and no data.
            if (m_nFillType == kFillColour) {
                PutInt(ar, static_cast<int>(m_crFill));
            } else if (m_nFillType == kFillTexture) {
                PutInt(ar, m_nTexture);
                m_dibTexture.Serialize(ar);
            } else if (m_nFillType == kFillGradient) {
                // The same call serves both directions; it appears again in the loading half.
                SerializeFillPar(ar, &m_fillGradient);
            }
        }
        if (m_nFlags & kFlagEdge) {
            PutInt(ar, m_nEdgeKind);
            PutInt(ar, m_nEdgeWidth);
            PutInt(ar, static_cast<int>(m_crEdge));
            // The picture follows only for this kind; for any other the edge group ends after
            // three integers.
            if (m_nEdgeKind == kEdgePicture)
                m_dibEdge.Serialize(ar);
        }
        if (m_nFlags & kFlagShadow) {
            PutInt(ar, m_nShadowKind);
            PutInt(ar, m_sizeShadow.cx);
            PutInt(ar, m_sizeShadow.cy);
            PutInt(ar, static_cast<int>(m_crShadow));
        }
        return;
    }

    m_nReserved1 = GetInt(ar);
    m_nFlags = GetInt(ar);
    // The limits apply on loading only; storing writes the value as it is. GrowRegion later scales
    // by this outset.
    m_sizeOutset.cx = GetBoundedInt(ar, -kMaxPenWidth, kMaxPenWidth);
    m_sizeOutset.cy = GetBoundedInt(ar, -kMaxPenWidth, kMaxPenWidth);
    m_logPen.lopnWidth.x = GetBoundedInt(ar, -kMaxPenWidth, kMaxPenWidth);
    // Colours travel as signed integers, and the cast back restores the same 32 bits.
    m_logPen.lopnColor = static_cast<COLORREF>(GetInt(ar));
    m_logPen.lopnStyle = static_cast<UINT>(GetInt(ar));
    // The vertical pen width is not stored.
    m_logPen.lopnWidth.y = 1;
    m_nReserved2 = GetInt(ar);
    m_nLineStart = GetInt(ar);
    m_nLineEnd = GetInt(ar);
    m_sizeLineEnd.cx = GetInt(ar);
    m_sizeLineEnd.cy = GetInt(ar);
    m_nLineFlag = GetInt(ar);
    m_bPen = GetInt(ar);
    // A group whose bit is off has nothing in the archive, so its members keep the values they had
    // before loading; in a new object those are the constructor's defaults.
    if (m_nFlags & kFlagFill) {
        m_nFillType = GetInt(ar);
        if (m_nFillType == kFillColour) {
            m_crFill = static_cast<COLORREF>(GetInt(ar));
        } else if (m_nFillType == kFillTexture) {
            m_nTexture = GetInt(ar);
            m_dibTexture.Serialize(ar);
        } else if (m_nFillType == kFillGradient) {
            SerializeFillPar(ar, &m_fillGradient);
        }
    }
    if (m_nFlags & kFlagEdge) {
        m_nEdgeKind = GetInt(ar);
        m_nEdgeWidth = GetInt(ar);
        m_crEdge = static_cast<COLORREF>(GetInt(ar));
        if (m_nEdgeKind == kEdgePicture)
            m_dibEdge.Serialize(ar);
    }
    if (m_nFlags & kFlagShadow) {
        m_nShadowKind = GetInt(ar);
        m_sizeShadow.cx = GetCoord(ar);
        m_sizeShadow.cy = GetCoord(ar);
        m_crShadow = static_cast<COLORREF>(GetInt(ar));
    }
}

// Enlarges the points by the outset on each side while keeping the shape's centre, or shrinks them
// for a negative outset. It scales about the origin first and then shifts the result back. Every
// FALSE return comes before the first point is changed, so the caller still has its original
// shape.
BOOL CEffect::GrowRegion(POINT* pts, int count) const
{
    if (count <= 0)
        return FALSE;
    const RECT b = PalGeo::BoundsOf(pts, count);
    const int bw = b.right - b.left, bh = b.bottom - b.top;
    // A shape without width or height cannot be scaled to a size; it keeps its geometry.
    if (bw == 0 || bh == 0)
        return FALSE;
    // The factor is (width + 2 * outset) / width. With bounds from 10 to 30 and an outset of 5 it
    // is 10 / 20 + 1 = 1.5; an outset of 0 gives 1 and leaves the points alone.
    const double sx = 2.0 * m_sizeOutset.cx / bw + 1;
    const double sy = 2.0 * m_sizeOutset.cy / bh + 1;
    constexpr double kLimit = 5e8; // results and their extents stay inside the integer range
    // Checks all points before any is written, so a shape that would grow too large is refused
    // whole rather than half scaled. Two coordinates within the limit differ by at most 1e9, which
    // still fits an int.
    for (int i = 0; i < count; ++i) {
        if (std::fabs(pts[i].x * sx) > kLimit || std::fabs(pts[i].y * sy) > kLimit)
            return FALSE;
    }
    // The casts cut fractions off towards zero, so an edge can end up a unit away from the exact
    // outset.
    for (int i = 0; i < count; ++i)
        pts[i] = POINT{static_cast<LONG>(pts[i].x * sx), static_cast<LONG>(pts[i].y * sy)};
    const RECT nb = PalGeo::BoundsOf(pts, count);
    const int nbw = nb.right - nb.left, nbh = nb.bottom - nb.top;
    // The distance the centre has moved, in whole units. In the example 10 and 30 became 15 and
    // 45, so dx = 15 + 15 - 10 - 10 = 10, and the shift gives 5 and 35: five more on each side.
    const int dx = nbw / 2 + nb.left - bw / 2 - b.left;
    const int dy = nbh / 2 + nb.top - bh / 2 - b.top;
    for (int i = 0; i < count; ++i)
        pts[i] = POINT{pts[i].x - dx, pts[i].y - dy};
    return TRUE;
}
