/*
 * Draws, outlines and hit-tests an ellipse inscribed in the object's rectangle. While m_bByCorners
 * is clear, drawing and point requests rebuild m_ptOutline from a rectangle and the angle; once it
 * is set they use the stored points as they stand. Transform fills those points through a matrix.
 * Circles and quarter turns go to GDI as ellipses, other angles as a polygon.
 */
#include "document/PalEllipse.h"

#include <algorithm>

IMPLEMENT_SERIAL(CPalEllipse, CPalObj, 0)

namespace PalEllipseImpl {
constexpr int kPolygonPoints = 360; // the closing point repeats the first
} // namespace PalEllipseImpl

CPalEllipse::CPalEllipse()
{
    m_strName = "Ellipse";
    std::fill(std::begin(m_ptOutline), std::end(m_ptOutline), POINT{0, 0});
}

CPalEllipse::CPalEllipse(int x, int y, CPalPaper* pPaper) : CPalObj(x, y, pPaper)
{
    m_strName = "Ellipse";
    std::fill(std::begin(m_ptOutline), std::end(m_ptOutline), POINT{0, 0});
}

void CPalEllipse::Serialize(CArchive& ar)
{
    CPalObj::Serialize(ar);
}

void CPalEllipse::DrawShape(CDC* pDC, const CRect& rect)
{
    using namespace PalEllipseImpl;
    if (!m_bByCorners) {
        // Rebuilt before the shape is chosen, so m_ptOutline matches the drawn rectangle even when
        // GDI draws the ellipse itself.
        BuildOutline(m_ptOutline, rect, m_dAngle);
        if (rect.Width() == rect.Height()) {
            pDC->Ellipse(&rect);
            return;
        }
        switch (GetRightAngle(m_dAngle)) {
        case 0:
        case 180:
            pDC->Ellipse(&rect);
            break;
        case 90:
        case 270: {
            // A quarter turn swaps width and height about the same centre: a 100 by 40 rectangle
            // at (0, 0) gives l = 30 and t = -30, so the ellipse spans (30, -30) to (70, 70).
            const int l = rect.left + rect.Width() / 2 - rect.Height() / 2;
            const int t = rect.top + rect.Height() / 2 - rect.Width() / 2;
            const CRect turned(l, t, l + rect.Height(), t + rect.Width());
            pDC->Ellipse(&turned);
            break;
        }
        default:
            pDC->Polygon(m_ptOutline, kPolygonPoints);
            break;
        }
        return;
    }
    if (!m_bOutlining) {
        pDC->Polygon(m_ptOutline, kPolygonPoints);
        return;
    }
    // The group's drag outline: the outline is in page units, so convert it under the page mapping
    // that the outline drawing had saved, then draw it in pixels.
    if (m_nSavedDC)
        pDC->RestoreDC(m_nSavedDC);
    POINT dev[kPolygonPoints];
    std::copy(m_ptOutline, m_ptOutline + kPolygonPoints, dev);
    ToDeviceLessOrigin(pDC, dev, kPolygonPoints);
    // RestoreDC used up the saved level, so the state is saved again before the mapping and
    // drawing modes change.
    m_nSavedDC = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    pDC->SetROP2(R2_XORPEN);
    CPen pen;
    if (!pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0)))
        return;
    CPen* pOldPen = pDC->SelectObject(&pen);
    CGdiObject* pOldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Polygon(dev, kPolygonPoints);
    pDC->SelectObject(pOldPen);
    if (pOldBrush)
        pDC->SelectObject(pOldBrush);
}

void CPalEllipse::GetShapePoints(std::vector<CPoint>& pts, BOOL bCurrent)
{
    using namespace PalEllipseImpl;
    if (!m_bByCorners)
        BuildOutline(m_ptOutline, bCurrent ? m_rect : m_rectTrack, m_dAngle);
    pts.assign(m_ptOutline, m_ptOutline + kPolygonPoints);
}

void CPalEllipse::GetHitRgn(CRgn& rgn)
{
    const CRect r = PalGeo::Normalised(m_rectTrack);
    const int w = m_effect.m_logPen.lopnWidth.x, h = m_effect.m_logPen.lopnWidth.y;
    rgn.DeleteObject();
    // A filled ellipse is hit anywhere inside it, with one unit to spare; an unfilled one gets a
    // ring sized by the pen.
    if (m_effect.HasFill()) {
        CRect o = r;
        o.InflateRect(1, 1);
        rgn.CreateEllipticRgnIndirect(&o);
        return;
    }
    GetRingRgn(rgn, r, w, h, &CRgn::CreateEllipticRgnIndirect);
}

void CPalEllipse::Transform(const CPalMatrix& m, const CRect& rect)
{
    using namespace PalEllipseImpl;
    CPalObj::Transform(m, rect);
    POINT pts[kOutlinePoints];
    BuildOutline(pts, rect, 0.0);
    for (int i = 0; i < kPolygonPoints; ++i)
        m_ptOutline[i] = m.MapPoint(pts[i]);
    // Copied rather than mapped, so the outline closes exactly.
    m_ptOutline[kPolygonPoints] = m_ptOutline[0];
}
