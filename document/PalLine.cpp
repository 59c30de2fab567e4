/*
 * Holds a straight line as one diagonal of the object's rectangle and draws it, drags it, measures
 * it and lays it out in a group. The live geometry (m_rectSeg, m_ptFirst, m_rectTrack) follows the
 * pointer, while the saved copies hold the last painted or committed state, from which moves are
 * measured and which is archived. A real paint in DrawShape writes the segment back and drops the
 * layout reference; an outline pass leaves both alone. Inside a group, Transform must run first,
 * because drawing then uses the ends it mapped. The first point decides which end gets the start
 * decoration, so dragging carries it along.
 */
#include "document/PalLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/PalArchive.h"

IMPLEMENT_SERIAL(CPalLine, CPalObj, 0)

namespace PalLineImpl {

constexpr int kHitWidth = 10;     // the hit test uses at least this pen width
constexpr int kThinEndsWidth = 3; // pens this narrow get square end areas
// Half the side of the square around an end is three pen widths plus this, so a pen of 1 reaches
// 18 units and a pen of 3 reaches 24.
constexpr int kEndAreaBase = 15;

// Squares are enough to tell which of two points is nearer, and the 64-bit products keep long
// distances from overflowing.
std::int64_t Dist2(POINT a, POINT b)
{
    const std::int64_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsFilled(int kind)
{
    return kind == CPalLine::kEndFilled || kind == CPalLine::kStartFilled;
}
bool IsOpen(int kind)
{
    return kind == CPalLine::kEndOpen || kind == CPalLine::kStartOpen;
}

// An end decoration: a head at tip with its two wings.
struct LineHead {
    int kind;
    int end; // 0 or 1, the end of the segment it sits on
    POINT tip, w1, w2;
};

// The decorations of the segment ends[0]-ends[1] whose first point is end startEnd; kinds that
// draw nothing are left out. Returns how many there are.
int LineHeads(const CEffect& e, const POINT ends[2], int startEnd, int penWidth, LineHead out[2])
{
    // Index 0 is the start decoration and index 1 the end decoration; m_sizeLineEnd carries their
    // size indices in cx and cy.
    const int kinds[2] = {e.m_nLineStart, e.m_nLineEnd};
    const int sizes[2] = {e.m_sizeLineEnd.cx, e.m_sizeLineEnd.cy};
    // With startEnd 1 the start decoration sits on ends[1] and the end decoration on ends[0].
    const int at[2] = {startEnd, 1 - startEnd};
    int n = 0;
    for (int i = 0; i < 2; ++i) {
        if (!IsOpen(kinds[i]) && !IsFilled(kinds[i]))
            continue;
        LineHead& h = out[n++];
        h.kind = kinds[i];
        h.end = at[i];
        h.tip = ends[at[i]];
        PalGeo::ArrowWings(h.tip, ends[1 - at[i]], sizes[i], penWidth, &h.w1, &h.w2);
    }
    return n;
}

// Twice the signed area of a polygon: its turning sense.
std::int64_t TwiceArea(const std::vector<POINT>& poly)
{
    std::int64_t a = 0;
    // The last point is joined to the first. The square (0,0), (10,0), (10,10), (0,10) gives 200,
    // twice its area; listed the other way round it gives -200.
    for (size_t i = 0, n = poly.size(); i < n; ++i) {
        const POINT p = poly[i], q = poly[(i + 1) % n];
        a += static_cast<std::int64_t>(p.x) * q.y - static_cast<std::int64_t>(q.x) * p.y;
    }
    return a;
}

// Convex pieces turned the same way, filled in one pass: where they overlap each pixel is painted
// once, so the cost follows what shows rather than how many pieces cover it.
class FillUnion {
public:
    void Add(std::vector<POINT> poly)
    {
        const std::int64_t area = TwiceArea(poly);
        if (area == 0)
            return; // covers no pixel
        // A winding fill adds up turning senses. Pieces turned opposite ways would cancel to zero
        // where they overlap and leave a hole, so each one is stored with a positive area.
        if (area < 0)
            std::reverse(poly.begin(), poly.end());
        m_counts.push_back(static_cast<INT>(poly.size()));
        m_points.insert(m_points.end(), poly.begin(), poly.end());
    }
    // The caller selects the brush, the null pen and the WINDING mode beforehand; in alternate
    // mode the overlap of two pieces would stay unpainted.
    void Fill(CDC* pDC) const
    {
        if (!m_counts.empty())
            pDC->PolyPolygon(m_points.data(), m_counts.data(), static_cast<int>(m_counts.size()));
    }

private:
    // The points of all pieces lie in one run and m_counts tells how many belong to each, which is
    // the form PolyPolygon takes.
    std::vector<POINT> m_points;
    std::vector<INT> m_counts;
};

} // namespace PalLineImpl

CPalLine::CPalLine()
{
    InitLine();
    m_strName = "Line";
}

CPalLine::CPalLine(int x, int y, CPalPaper* pPaper) : CPalObj(x, y, pPaper)
{
    InitLine();
    m_strName = "Line";
    // Live and saved point start out equal, because MoveBy measures its offset from the saved one.
    m_ptFirst = m_ptFirstSaved = CPoint(x, y);
    m_rectSeg = m_rectSegSaved = m_rectSegRef = m_rect;
    m_bFalling = IsFalling(m_rectSeg.TopLeft(), m_rectSeg.BottomRight());
}

void CPalLine::InitLine()
{
    m_ptFirst = m_ptGroupFirst = m_ptFirstSaved = m_ptAnchor = CPoint(0, 0);
    m_rectSeg = m_rectSegRef = m_rectSegSaved = CRect(0, 0, 0, 0);
    m_bHandleDrag = m_bLayoutRef = m_bSwapEnds = FALSE;
    // A segment without extent counts as falling, so this agrees with what IsFalling gives for the
    // empty rectangle above.
    m_bFalling = TRUE;
    for (CPoint& p : m_ptGroupEnds)
        p = CPoint(0, 0);
    for (CPoint& p : m_ptBand)
        p = CPoint(0, 0);
}

void CPalLine::Serialize(CArchive& ar)
{
    using namespace PalArchive;
    CPalObj::Serialize(ar);
    // Without the full archive the line's own fields are neither written nor read and keep their
    // values.
    if (!m_bFullArchive)
        return;
    if (ar.IsStoring()) {
        // The saved geometry is stored rather than the live one, so a drag in progress does not
        // reach the archive. Reading must keep the same order: rectangle, then point.
        PutRect(ar, m_rectSegSaved);
        PutPoint(ar, m_ptFirstSaved);
        return;
    }
    m_rectSegSaved = GetPageRect(ar);
    m_ptFirstSaved = GetPagePoint(ar);
    // Everything else follows from the two loaded values, so no drag or layout state survives a
    // load.
    m_rectSeg = m_rectSegRef = m_rectSegSaved;
    m_ptFirst = m_ptFirstSaved;
    m_bFalling = IsFalling(m_rectSeg.TopLeft(), m_rectSeg.BottomRight());
    m_bHandleDrag = m_bLayoutRef = m_bSwapEnds = FALSE;
}

void CPalLine::SetStyleIndex(int nIndex)
{
    UINT style = PS_SOLID;
    int width = 1;
    // Indices 0 to 4 are pen patterns of width 1; above them come solid pens, for example index 7
    // gives width 4.
    PalGeo::LineStyleFromIndex(nIndex, &style, &width);
    m_effect.m_logPen.lopnStyle = style;
    m_effect.m_logPen.lopnWidth.x = width;
    // GDI takes a LOGPEN's width from x alone; y is kept equal to it for the solid widths and left
    // untouched for the patterns.
    if (nIndex > PS_DASHDOTDOT)
        m_effect.m_logPen.lopnWidth.y = width;
}

void CPalLine::ScalePoints(SIZE oldSize, SIZE newSize)
{
    // The corners are scaled one by one and not put in order afterwards, so a segment that runs
    // right to left still does so.
    auto scaleRect = [&](CRect& r) {
        const CPoint a = PalGeo::ScalePoint(r.TopLeft(), oldSize, newSize);
        const CPoint b = PalGeo::ScalePoint(r.BottomRight(), oldSize, newSize);
        r = CRect(a.x, a.y, b.x, b.y);
    };
    m_ptFirst = PalGeo::ScalePoint(m_ptFirst, oldSize, newSize);
    m_ptFirstSaved = PalGeo::ScalePoint(m_ptFirstSaved, oldSize, newSize);
    scaleRect(m_rectSeg);
    scaleRect(m_rectSegSaved);
    scaleRect(m_rectSegRef);
}

// ---- handles and dragging ------------------------------------------------------------------------

void CPalLine::GetHandle(CPoint& pt, int& nHandle) const
{
    // The line's handles 1 and 2 become handle numbers of the rectangle: corners 1 and 5 on a
    // falling line, 3 and 7 on a rising one. nHandle returns the new number to the caller.
    if (nHandle == 1)
        nHandle = m_bFalling ? 1 : 3;
    else if (nHandle == 2)
        nHandle = m_bFalling ? 5 : 7;
    // The position is that of the upright rectangle; m_dAngle is not applied here.
    pt = PalGeo::HandlePosition(PalGeo::Normalised(m_rect), nHandle);
}

void CPalLine::SetStartRect(int x, int y)
{
    CPalObj::SetStartRect(x, y);
    m_ptFirst = m_ptFirstSaved = CPoint(x, y);
}

void CPalLine::MoveHandleTo(UINT nFlags, int x, int y, int nHandle, CPalView* pView)
{
    // This runs once per drag. The anchor is the end opposite the grabbed one, as it appears after
    // rotation, so it must be worked out before the angle is cleared.
    if (!m_bHandleDrag) {
        // A rotated line becomes an upright segment with the same ends.
        const CPoint c = CentreOf(m_rect);
        m_ptAnchor = RotatePoint(
            PalGeo::HandlePosition(PalGeo::Normalised(m_rect), GetOppositeHandle(nHandle)), m_dAngle, c);
        // Turned by the same call and centre as the anchor, so if both were the same corner they
        // are still exactly equal for the comparison further down.
        m_ptFirst = RotatePoint(m_ptFirst, m_dAngle, c);
        m_dAngle = 0.0;
        m_bHandleDrag = TRUE;
    }
    // The outline is drawn at its old place before the geometry changes and at the new place at
    // the end, so this has to stay ahead of the assignments to m_rectTrack.
    if (m_rectTrack != m_rect)
        DrawOutlineInView(pView);
    CPoint p(x, y);
    if (nFlags & PalGeo::kShift)
        p = SnapAngle(m_ptAnchor, p);
    // The segment runs from the anchor to the pointer and may have right less than left; only
    // m_rectTrack is put in order.
    m_rectSeg = CRect(m_ptAnchor.x, m_ptAnchor.y, p.x, p.y);
    m_rectTrack = PalGeo::Normalised(m_rectSeg);
    // If the first point is the anchored end it stays put; otherwise it is the dragged end and
    // follows the pointer.
    if (m_ptFirst != m_ptAnchor)
        m_ptFirst = p;
    FreeLayerPicture();
    DrawOutlineInView(pView);
}

void CPalLine::MoveBy(int dx, int dy, CPalView* pView)
{
    if (m_rectTrack != m_rect)
        DrawOutlineInView(pView);
    const CPoint d(dx, dy);
    // dx and dy count from the saved position, not from the last call: a move by 5 and then by 8
    // ends 8 units away, not 13.
    m_rectSeg = m_rectSegSaved + d;
    m_rectTrack = m_rect + d;
    m_ptFirst = m_ptFirstSaved + d;
    if (m_rectTrack != m_rect)
        DrawOutlineInView(pView);
}

void CPalLine::InvalidateChange(CPalView* pView)
{
    // The committed area is where the saved first point was.
    const CPoint first = m_ptFirst;
    m_ptFirst = m_ptFirstSaved;
    InvalidateCommittedArea(pView);
    // The live point goes back before the commit; only after that do the saved copies catch up,
    // and the next MoveBy starts from them.
    m_ptFirst = first;
    CommitTracking(pView);
    m_ptFirstSaved = m_ptFirst;
    m_rectSegSaved = m_rectSeg;
}

// ---- regions -------------------------------------------------------------------------------------

void CPalLine::GetEnds(BOOL bCurrent, POINT ends[2]) const
{
    const CRect& r = bCurrent ? m_rect : m_rectTrack;
    // Before any turning, ends[0] is the upper end of an ordered rectangle in both cases.
    if (m_bFalling) {
        ends[0] = POINT{r.left, r.top};
        ends[1] = POINT{r.right, r.bottom};
    } else {
        ends[0] = POINT{r.right, r.top};
        ends[1] = POINT{r.left, r.bottom};
    }
    if (m_dAngle != 0.0) {
        const CPoint c = CentreOf(r);
        ends[0] = RotatePoint(ends[0], m_dAngle, c);
        ends[1] = RotatePoint(ends[1], m_dAngle, c);
    }
}

int CPalLine::EndOfFirstPoint(POINT a, POINT b, POINT first)
{
    // The nearer end wins and a tie goes to a. Comparing distances instead of testing equality
    // tolerates the unit that rotation or mapping may round away.
    return PalLineImpl::Dist2(b, first) < PalLineImpl::Dist2(a, first) ? 1 : 0;
}

void CPalLine::GetLinePolygons(BOOL bCurrent, BOOL bFull, int nMinWidth,
                               std::vector<std::vector<POINT>>& polys)
{
    using namespace PalLineImpl;
    POINT ends[2];
    const CRect& r = bCurrent ? m_rect : m_rectTrack;
    // A full outline uses the group's mapped ends or the turned ends. Without bFull the plain
    // diagonal is taken, with neither rotation nor group mapping.
    if (bFull && m_bByCorners) {
        ends[0] = m_ptGroupEnds[0];
        ends[1] = m_ptGroupEnds[1];
    } else if (bFull) {
        GetEnds(bCurrent, ends);
    } else {
        ends[0] = m_bFalling ? POINT{r.left, r.top} : POINT{r.right, r.top};
        ends[1] = m_bFalling ? POINT{r.right, r.bottom} : POINT{r.left, r.bottom};
    }
    int width = std::abs(static_cast<int>(m_effect.m_logPen.lopnWidth.x));
    // BandCorners halves the width in whole units for a vertical line, so a width of 1 would give
    // a band without area.
    if (width == 1)
        width = 2;
    width = std::max(width, nMinWidth);
    POINT band[4];
    PalGeo::BandCorners(ends[0], ends[1], width, band);
    // The band is always the first polygon, and GetHitRgn relies on that.
    polys.emplace_back(band, band + 4);

    if (!bFull || !m_effect.m_nLineFlag)
        return;
    const int penWidth = m_effect.m_logPen.lopnWidth.x;
    // For narrow pens a square around each end stands in for the heads, whatever their kinds. A
    // pen of 2 reaches 3 * 2 + 15 = 21 units each way.
    if (penWidth <= kThinEndsWidth) {
        const int reach = 3 * penWidth + kEndAreaBase;
        for (const POINT& e : ends) {
            polys.push_back({{e.x - reach, e.y - reach},
                             {e.x + reach, e.y - reach},
                             {e.x + reach, e.y + reach},
                             {e.x - reach, e.y + reach}});
        }
        return;
    }
    const POINT first = bFull && m_bByCorners ? POINT(m_ptGroupFirst) : POINT(m_ptFirst);
    const int startEnd = EndOfFirstPoint(ends[0], ends[1], first);
    LineHead heads[2];
    const int nHeads = LineHeads(m_effect, ends, startEnd, penWidth, heads);
    for (int i = 0; i < nHeads; ++i) {
        const LineHead& h = heads[i];
        if (IsFilled(h.kind)) {
            polys.push_back({h.w1, h.tip, h.w2});
        } else {
            // An open head is two strokes from the tip, so each stroke becomes a band of the pen's
            // own width.
            POINT stroke[4];
            PalGeo::BandCorners(h.tip, h.w1, penWidth, stroke);
            polys.emplace_back(stroke, stroke + 4);
            PalGeo::BandCorners(h.tip, h.w2, penWidth, stroke);
            polys.emplace_back(stroke, stroke + 4);
        }
    }
}

void CPalLine::GetLineRgn(BOOL bCurrent, CRgn& rgn, BOOL bFull)
{
    std::vector<std::vector<POINT>> polys;
    GetLinePolygons(bCurrent, bFull, 0, polys);
    // The caller may pass a region already in use. It is replaced by an empty one, since
    // CombineRgn needs an existing region as its target.
    rgn.DeleteObject();
    rgn.CreateRectRgn(0, 0, 0, 0);
    for (const auto& poly : polys) {
        CRgn part;
        part.CreatePolygonRgn(poly.data(), static_cast<int>(poly.size()), WINDING);
        rgn.CombineRgn(&rgn, &part, RGN_OR);
    }
}

void CPalLine::GetBoundRect(CRect& rect, BOOL bCurrent)
{
    std::vector<std::vector<POINT>> polys;
    // The decorations are included, and because the band is always present BoundsOf never receives
    // an empty list.
    GetLinePolygons(bCurrent, TRUE, 0, polys);
    std::vector<POINT> all;
    for (const auto& poly : polys)
        all.insert(all.end(), poly.begin(), poly.end());
    rect = PalGeo::BoundsOf(all.data(), static_cast<int>(all.size()));
}

void CPalLine::GetHitRgn(CRgn& rgn)
{
    std::vector<std::vector<POINT>> polys;
    // Taken from m_rect without decorations. A pen of 3 is widened to 10 here, while one of 12
    // keeps its width.
    GetLinePolygons(TRUE, FALSE, PalLineImpl::kHitWidth, polys);
    rgn.DeleteObject();
    rgn.CreatePolygonRgn(polys[0].data(), static_cast<int>(polys[0].size()), WINDING);
}

void CPalLine::GetShapePoints(std::vector<CPoint>& pts, BOOL bCurrent)
{
    CRect b;
    GetBoundRect(b, bCurrent);
    pts = {b.TopLeft(), CPoint(b.right, b.top), b.BottomRight(), CPoint(b.left, b.bottom)};
}

// ---- drawing -------------------------------------------------------------------------------------

void CPalLine::DrawSegmentOutline(CDC* pDC, POINT e1, POINT e2)
{
    pDC->MoveTo(e1.x, e1.y);
    pDC->LineTo(e2.x, e2.y);
}

void CPalLine::DrawShape(CDC* pDC, const CRect& rect)
{
    // Restored on both ways out, so the caller's text and pattern drawing is not affected.
    const int oldBk = pDC->GetBkMode();
    if (!m_bOutlining)
        pDC->SetBkMode(TRANSPARENT);

    if (m_bByCorners) {
        if (!m_bOutlining) {
            DrawBody(pDC, m_ptGroupEnds[0], m_ptGroupEnds[1], m_ptGroupFirst);
        } else {
            // The group's drag outline: convert under the page mapping, then draw in pixels.
            if (m_nSavedDC)
                pDC->RestoreDC(m_nSavedDC);
            POINT dev[2] = {m_ptGroupEnds[0], m_ptGroupEnds[1]};
            ToDeviceLessOrigin(pDC, dev, 2);
            // Saved again before the switch to pixels, so m_nSavedDC once more names a state that
            // has the page mapping.
            m_nSavedDC = pDC->SaveDC();
            pDC->SetMapMode(MM_TEXT);
            // Under XOR a black pen leaves pixels as they are. What shows are the gaps between the
            // dots, which GDI fills with the background colour in opaque mode; that is why the
            // transparent mode is not set while outlining.
            pDC->SetROP2(R2_XORPEN);
            CPen pen;
            if (pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0))) {
                CPen* pOld = pDC->SelectObject(&pen);
                DrawSegmentOutline(pDC, dev[0], dev[1]);
                pDC->SelectObject(pOld);
            }
        }
        pDC->SetBkMode(oldBk);
        return;
    }

    // Drawing at the committed rectangle ends the handle drag, so the next MoveHandleTo takes a
    // fresh anchor.
    if (rect == m_rect)
        m_bHandleDrag = FALSE;
    m_bFalling = IsFalling(m_rectSeg.TopLeft(), m_rectSeg.BottomRight());
    // Only left and right are exchanged for a rising line: rectangle (10,20)-(110,70) gives the
    // segment (110,20) to (10,70).
    const CRect seg = m_bFalling ? CRect(rect.left, rect.top, rect.right, rect.bottom)
                                 : CRect(rect.right, rect.top, rect.left, rect.bottom);
    POINT e1{seg.left, seg.top}, e2{seg.right, seg.bottom};
    POINT first = m_ptFirst;
    // An outline pass must not write these back, because MoveBy still needs the position from
    // before the drag.
    if (!m_bOutlining) {
        m_rectSeg = seg;
        m_rectSegSaved = seg;
        m_ptFirstSaved = m_ptFirst;
    }
    if (m_dAngle != 0.0) {
        const CPoint c = CentreOf(PalGeo::Normalised(seg));
        e1 = RotatePoint(e1, m_dAngle, c);
        e2 = RotatePoint(e2, m_dAngle, c);
        // The first point is kept unturned, so it is turned here to be comparable with the turned
        // ends.
        first = RotatePoint(first, m_dAngle, c);
    }
    DrawBody(pDC, e1, e2, first);
    if (!m_bOutlining) {
        // The next Transform will take its reference from the segment just painted.
        m_rectSegRef = seg;
        m_bLayoutRef = FALSE;
    }
    pDC->SetBkMode(oldBk);
}

void CPalLine::DrawBody(CDC* pDC, POINT e1, POINT e2, POINT first)
{
    using namespace PalLineImpl;
    if (m_bOutlining) {
        DrawSegmentOutline(pDC, e1, e2);
        return;
    }
    // The upper end comes first; a vertical segment keeps its order.
    POINT a = e1, b = e2;
    if (a.x != b.x) {
        const bool falling = PalGeo::IsFalling(a, b);
        // A level segment counts as falling, so its left end comes first. A rising one from
        // (10,70) to (110,20) is exchanged to begin at (110,20).
        if ((falling && b.x < a.x) || (!falling && b.x > a.x))
            std::swap(a, b);
    }
    const int penWidth = m_effect.m_logPen.lopnWidth.x;
    POINT band[4];
    PalGeo::BandCorners(a, b, penWidth, band);
    for (int i = 0; i < 4; ++i)
        m_ptBand[i] = band[i];
    const bool wide = std::abs(penWidth) >= kBandWidth;
    const COLORREF colour = m_effect.m_logPen.lopnColor;

    CBrush brush;
    if (!brush.CreateSolidBrush(colour))
        return;
    // The null pen keeps the fill from growing by an outline. The previous objects go back in
    // afterwards, because a brush still selected in the device context cannot be deleted when this
    // method ends.
    auto withBrush = [&](const auto& fill) {
        CGdiObject* pOldPen = pDC->SelectStockObject(NULL_PEN);
        CBrush* pOldBrush = pDC->SelectObject(&brush);
        pDC->SetPolyFillMode(WINDING);
        fill();
        pDC->SelectObject(pOldBrush);
        if (pOldPen)
            pDC->SelectObject(pOldPen);
    };
    // A thin body uses whatever pen the caller has selected, pattern included; a wide one is
    // filled and ignores that pen.
    auto drawBody = [&]() {
        if (wide)
            withBrush([&] { pDC->Polygon(band, 4); });
        else
            DrawSegmentOutline(pDC, a, b);
    };

    const bool endsOn = m_effect.m_nLineFlag != 0;
    const int startKind = m_effect.m_nLineStart, endKind = m_effect.m_nLineEnd;
    if (!endsOn || (!IsOpen(startKind) && !IsFilled(startKind) && !IsOpen(endKind) && !IsFilled(endKind))) {
        m_bSwapEnds = FALSE;
        drawBody();
        return;
    }
    // The start decoration sits at the first point whichever way the line runs.
    const int startEnd = EndOfFirstPoint(a, b, first);
    m_bSwapEnds = startEnd == 1;
    const POINT ends[2] = {a, b};
    LineHead heads[2];
    const int nHeads = LineHeads(m_effect, ends, startEnd, penWidth, heads);
    // A wide band and its filled heads: one fill of what they cover together. The band runs to
    // the tips; each head's triangle is wider than the band, so the band's ends lie inside it.
    bool merged[2] = {false, false};
    if (wide) {
        FillUnion together;
        together.Add(std::vector<POINT>(band, band + 4));
        // The assignment in the condition is intended: it marks the heads already filled with the
        // band so that the loop below skips them.
        for (int i = 0; i < nHeads; ++i)
            if ((merged[i] = IsFilled(heads[i].kind)))
                together.Add({heads[i].w1, heads[i].tip, heads[i].w2});
        withBrush([&] { together.Fill(pDC); });
    } else {
        drawBody();
    }
    for (int i = 0; i < nHeads; ++i) {
        const LineHead& h = heads[i];
        if (merged[i])
            continue;
        if (IsOpen(h.kind)) {
            pDC->MoveTo(h.tip.x, h.tip.y);
            pDC->LineTo(h.w1.x, h.w1.y);
            pDC->MoveTo(h.tip.x, h.tip.y);
            pDC->LineTo(h.w2.x, h.w2.y);
        } else {
            const POINT tri[3] = {h.w1, h.tip, h.w2};
            // A filled head on a thin line is also outlined by the caller's pen, unlike the heads
            // merged into a wide band.
            CBrush* pOldBrush = pDC->SelectObject(&brush);
            pDC->Polygon(tri, 3);
            pDC->SelectObject(pOldBrush);
        }
    }
}

void CPalLine::Transform(const CPalMatrix& m, const CRect& rect)
{
    CPalObj::Transform(m, rect);
    // The reference is taken once and kept until the next real paint, so repeated layouts all
    // measure from the same segment.
    if (!m_bLayoutRef) {
        m_bLayoutRef = TRUE;
        m_rectSegRef = m_rectSeg;
    }
    // The segment runs along the same diagonal of the laid-out rectangle as the reference did.
    const bool falling = PalGeo::IsFalling(m_rectSegRef.TopLeft(), m_rectSegRef.BottomRight());
    const bool refDown = m_rectSegRef.left <= m_rectSegRef.right;
    POINT e1, e2;
    if (falling) {
        e1 = POINT{rect.left, rect.top};
        e2 = POINT{rect.right, rect.bottom};
    } else {
        e1 = POINT{rect.right, rect.top};
        e2 = POINT{rect.left, rect.bottom};
    }
    // Keep the reference's direction, so that the first point's end is found again.
    const POINT refA = m_rectSegRef.TopLeft(), refB = m_rectSegRef.BottomRight();
    // The upper end is e1. A falling reference starts there when it runs left to right, a rising
    // one when it runs right to left; (10,70) to (110,20) starts at the lower end, so the ends are
    // exchanged.
    const bool refStartsAtE1 = falling ? refDown : !refDown;
    if (!refStartsAtE1)
        std::swap(e1, e2);
    m_ptGroupEnds[0] = m.MapPoint(e1);
    m_ptGroupEnds[1] = m.MapPoint(e2);
    // The first point is matched against the reference, where both use page coordinates, and the
    // index found is then valid for the mapped ends because they keep the same order.
    m_ptGroupFirst = m_ptGroupEnds[EndOfFirstPoint(refA, refB, m_ptFirst)];
}
