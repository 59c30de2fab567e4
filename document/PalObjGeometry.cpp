// Geometry of page objects: bounds, regions, hit-testing, handles, drawing, drag feedback, resizing,
// rotation and the layout of group children.
#include <algorithm>
#include <cmath>
#include <vector>

#include "document/PalObj.h"
#include "document/PalDoc.h"
#include "document/PalPaper.h"
#include "view/PalView.h"

namespace PalObjGeometryImpl {

// Computes where page objects lie, draws them, tests hits and carries drags from first movement to
// commit. During a drag the tracked geometry changes while m_rect and m_dStartAngle keep the
// start, and InvalidateChange finally repaints the old place and adopts the new one. Outlines are
// drawn in XOR mode, so drawing one again at unchanged geometry erases it; drag methods therefore
// draw, change and draw. Groups go through TransformGroup, which passes a matrix down the tree,
// and TransformLeaf then fixes each leaf's corners. The same pass serves layout, painting and drag
// outlines, depending on its DC and commit arguments.
constexpr int kHandleHalf = 3; // handle squares reach 3 pixels from their centre
constexpr int kHandleFill = 5; // the filled block inside a handle square
constexpr int kGroupBoundsMargin = 2;
const COLORREF kSecondaryHandle = RGB(128, 128, 128);

void NormaliseRect(CRect& r)
{
    r = PalGeo::Normalised(r);
}

// Selects a pen and brush for the duration of a drawing step.
class SelectionScope {
public:
    // Declare the scope after the pens and brushes it selects: locals are destroyed in reverse
    // order, so the old objects are back in the DC before the new ones are deleted. GDI will not
    // properly delete an object that is still selected.
    explicit SelectionScope(CDC* pDC) : m_pDC(pDC) {}
    ~SelectionScope()
    {
        if (m_pOldPen)
            m_pDC->SelectObject(m_pOldPen);
        if (m_pOldBrush)
            m_pDC->SelectObject(m_pOldBrush);
    }
    void Pen(CPen* p)
    {
        CPen* old = m_pDC->SelectObject(p);
        // Only the first replaced pen is remembered, so after several selections the destructor
        // still puts back the one the DC came with. The brush methods work the same way.
        if (!m_pOldPen)
            m_pOldPen = old;
    }
    void StockPen(int index)
    {
        CGdiObject* old = m_pDC->SelectStockObject(index);
        if (!m_pOldPen)
            m_pOldPen = static_cast<CPen*>(old);
    }
    void Brush(CBrush* b)
    {
        CBrush* old = m_pDC->SelectObject(b);
        if (!m_pOldBrush)
            m_pOldBrush = old;
    }
    void StockBrush(int index)
    {
        CGdiObject* old = m_pDC->SelectStockObject(index);
        if (!m_pOldBrush)
            m_pOldBrush = static_cast<CBrush*>(old);
    }

private:
    CDC* m_pDC;
    CPen* m_pOldPen = nullptr;
    CBrush* m_pOldBrush = nullptr;
};

} // namespace PalObjGeometryImpl

// ---- helpers ---------------------------------------------------------------------------------

void CPalObj::ToDeviceLessOrigin(CDC* pDC, POINT* pts, int n)
{
    pDC->LPtoDP(pts, n);
    // Switching to MM_TEXT keeps the viewport origin, and GDI adds it again when drawing. A device
    // x of 130 with an origin of 30 becomes 100 here and lands on 130 again.
    const CPoint org = pDC->GetViewportOrg();
    for (int i = 0; i < n; ++i) {
        pts[i].x -= org.x;
        pts[i].y -= org.y;
    }
}

void CPalObj::GetShapeCorners(POINT pts[4], BOOL bCurrent) const
{
    // Corners set by a group's layout already include every enclosing turn, so bCurrent makes no
    // difference to them.
    if (m_bByCorners) {
        for (int i = 0; i < 4; ++i)
            pts[i] = m_ptCorners[i];
        return;
    }
    const CRect& r = bCurrent ? m_rect : m_rectTrack;
    // The angle is m_dAngle for both rectangles. A caller that wants the committed shape during a
    // rotation has to put the start angle there first, as InvalidateCommittedArea does.
    GetRotatedCorners(r, CentreOf(r), m_dAngle, pts, nullptr);
}

// Without a view or a prepared DC nothing is drawn. The DC is handed back after the call, so fn
// must not keep it.
void CPalObj::WithViewDC(CPalView* pView, void (CPalObj::*fn)(CDC*))
{
    if (!pView)
        return;
    CDC* pDC = pView->GetPreparedDC();
    if (!pDC)
        return;
    (this->*fn)(pDC);
    pView->ReleasePreparedDC(pDC);
}

// ---- bounds and regions ------------------------------------------------------------------------

void CPalObj::GetBoundRect(CRect& rect, BOOL bCurrent)
{
    if (IsGroup()) {
        // The cache holds the bounds of the last committing layout. While the flag is set, a group
        // being dragged therefore still reports the area it covered before.
        rect = m_bUseBoundCache ? m_rectBound : GetGroupBounds();
        return;
    }
    if (m_bByCorners) {
        POINT pts[4];
        for (int i = 0; i < 4; ++i)
            pts[i] = m_ptCorners[i];
        rect = PalGeo::BoundsOf(pts, 4);
        return;
    }
    CRect r = bCurrent ? m_rect : m_rectTrack;
    if (GetEffectFlags() != 1)
        r.InflateRect(m_effect.GetOutset());
    if (!m_bOutlining) {
        // The pen reaches half its width beyond the shape: a width of 5 adds 2 on each side in
        // integer arithmetic. A drag outline ignores the object's own pen, so no margin is added
        // then. Growing before the turn keeps the margin even along slanted edges.
        const int half = m_effect.m_logPen.lopnWidth.x / 2;
        r.InflateRect(half, half);
    }
    POINT corners[4];
    RECT bounds;
    GetRotatedCorners(r, CentreOf(r), m_dAngle, corners, &bounds);
    rect = bounds;
}

// Walks the leaves of every depth, because nested frames say nothing about how far turned children
// stick out. The corners must already be laid out. With no leaves the result is just the margin
// around the origin, (-2, -2, 2, 2).
CRect CPalObj::GetGroupBounds()
{
    using namespace PalObjGeometryImpl;
    CObList leaves;
    CollectLeaves(leaves);
    bool any = false;
    RECT box{0, 0, 0, 0};
    for (POSITION pos = leaves.GetHeadPosition(); pos != nullptr;) {
        CPalObj* leaf = static_cast<CPalObj*>(leaves.GetNext(pos));
        std::vector<CPoint> pts;
        leaf->GetShapePoints(pts, FALSE);
        if (pts.empty())
            continue;
        std::vector<POINT> raw(pts.begin(), pts.end());
        if (leaf->GetEffectFlags() & (CEffect::kFlagEdge | CEffect::kFlagShadow))
            leaf->m_effect.GrowRegion(raw.data(), static_cast<int>(raw.size()));
        PalGeo::JoinBounds(box, any, PalGeo::BoundsOf(raw.data(), static_cast<int>(raw.size())));
    }
    CRect r(box);
    r.InflateRect(kGroupBoundsMargin, kGroupBoundsMargin);
    return r;
}

void CPalObj::GetShapePoints(std::vector<CPoint>& pts, BOOL bCurrent)
{
    POINT c[4];
    GetShapeCorners(c, bCurrent);
    pts.assign(c, c + 4);
}

void CPalObj::GetShapeRgn(CDC* pDC, CRgn& rgn, BOOL bCurrent)
{
    std::vector<CPoint> pts;
    GetShapePoints(pts, bCurrent);
    std::vector<POINT> raw(pts.begin(), pts.end());
    // With a DC the region comes out in device units, as clipping needs; without one it stays in
    // page units.
    if (pDC && !raw.empty())
        pDC->LPtoDP(raw.data(), static_cast<int>(raw.size()));
    rgn.DeleteObject();
    rgn.CreatePolygonRgn(raw.data(), static_cast<int>(raw.size()), WINDING);
}

// The region is built upright from the unturned tracked rectangle. That works because HitTest
// turns the point back instead of turning the shape.
void CPalObj::GetHitRgn(CRgn& rgn)
{
    using namespace PalObjGeometryImpl;
    CRect r = m_rectTrack;
    NormaliseRect(r);
    const int w = m_effect.m_logPen.lopnWidth.x, h = m_effect.m_logPen.lopnWidth.y;
    rgn.DeleteObject();
    if (m_effect.HasFill()) {
        // Anywhere inside a filled shape counts as a hit, with half the pen and one more unit
        // around it.
        CRect o = r;
        o.InflateRect(w / 2 + 1, h / 2 + 1);
        rgn.CreateRectRgnIndirect(&o);
        return;
    }
    GetRingRgn(rgn, r, w, h, &CRgn::CreateRectRgnIndirect);
}

void CPalObj::GetRingRgn(CRgn& rgn, const CRect& r, int w, int h, BOOL (CRgn::*create)(LPCRECT))
{
    CRect outer = r, inner = r;
    // With a pen width of 3 the ring reaches 1 + 10 = 11 units either way, so a 100 by 60 shape
    // gets a 78 by 38 hole. A shape 20 wide would need a hole of negative width, and the test
    // below leaves it solid.
    outer.InflateRect(w / 2 + kHitMargin, h / 2 + kHitMargin);
    inner.DeflateRect(w / 2 + kHitMargin, h / 2 + kHitMargin);
    (rgn.*create)(&outer);
    if (inner.left < inner.right && inner.top < inner.bottom) {
        CRgn hole;
        (hole.*create)(&inner);
        rgn.CombineRgn(&rgn, &hole, RGN_DIFF);
    }
}

// ---- hit-testing and handles ---------------------------------------------------------------------

int CPalObj::HitTest(int x, int y, CPalView* pView, BOOL bSelected)
{
    // Turning the point back by the object's angle lets all later tests work on upright
    // rectangles. In a group the turned point is passed on, and each child undoes its own angle in
    // turn.
    const CPoint p = RotatePoint(POINT{x, y}, -m_dAngle, CentreOf(m_rectTrack));
    if (bSelected) {
        if (!pView)
            return 0;
        for (int i = 1; i <= GetHandleCount(); ++i) {
            // GetHandle takes the number by reference, so an override can replace it; the number
            // it leaves is the one tested and returned. Where handles overlap, the lowest loop
            // index wins.
            int h = i;
            CPoint pt;
            GetHandle(pt, h);
            CRgn rgn;
            GetHandleRgn(h, pView, rgn);
            if (rgn.PtInRegion(p))
                return h;
        }
        return 0;
    }
    if (IsGroup()) {
        // Children are drawn from head to tail, so going backwards meets the topmost first. The
        // group only reports that something was hit, not which child.
        for (POSITION pos = m_pChildren->GetTailPosition(); pos != nullptr;) {
            CPalObj* c = static_cast<CPalObj*>(m_pChildren->GetPrev(pos));
            if (c->HitTest(p.x, p.y, nullptr, FALSE))
                return 1;
        }
        return 0;
    }
    CRgn rgn;
    GetHitRgn(rgn);
    return rgn.PtInRegion(p) ? 1 : 0;
}

void CPalObj::GetHandle(CPoint& pt, int& nHandle) const
{
    // Handles follow the committed rectangle, without rotation. Normalising first keeps handle
    // numbers tied to the same visual corners when the edges run backwards.
    pt = PalGeo::HandlePosition(PalGeo::Normalised(m_rect), nHandle);
}

void CPalObj::GetHandleRgn(int nHandle, CPalView* pView, CRgn& rgn)
{
    using namespace PalObjGeometryImpl;
    CPoint pt;
    GetHandle(pt, nHandle);
    pView->PageToClient(pt);
    // The square is built in client pixels and converted back to page units, so a handle is
    // equally large on the screen at any zoom. It is not turned, which suits the point already
    // turned back in HitTest. The view must not be null.
    CRect sq(pt.x - kHandleHalf, pt.y - kHandleHalf, pt.x + kHandleHalf, pt.y + kHandleHalf);
    pView->ClientToPage(sq);
    NormaliseRect(sq);
    rgn.DeleteObject();
    rgn.CreateRectRgnIndirect(&sq);
}

// Adds to whatever rgn already holds, so the handles of several objects can be collected in one
// region. Unlike GetHandleRgn, it works in client pixels and at the turned positions; the squares
// themselves stay upright.
void CPalObj::GetHandlesRgn(CPalView* pView, CRgn& rgn)
{
    using namespace PalObjGeometryImpl;
    if (rgn.GetSafeHandle() == nullptr)
        rgn.CreateRectRgn(0, 0, 0, 0);
    const CPoint c = CentreOf(m_rectTrack);
    for (int i = 1; i <= GetHandleCount(); ++i) {
        int h = i;
        CPoint pt;
        GetHandle(pt, h);
        pt = RotatePoint(pt, m_dAngle, c);
        pView->PageToClient(pt);
        CRgn sq;
        sq.CreateRectRgn(pt.x - kHandleHalf, pt.y - kHandleHalf, pt.x + kHandleHalf, pt.y + kHandleHalf);
        rgn.CombineRgn(&rgn, &sq, RGN_OR);
    }
}

int CPalObj::GetHandleCursor(int nHandle) const
{
    return PalGeo::HandleCursor(m_dAngle, nHandle);
}

void CPalObj::DrawHandles(CDC* pDC, CPalView* pView)
{
    using namespace PalObjGeometryImpl;
    // Handles are drawn in pixels under MM_TEXT, and the saved state brings the page mapping back
    // afterwards. The early return below has to restore it too.
    const int saved = pDC->SaveDC();
    pDC->SetMapMode(MM_TEXT);
    CPen pen;
    CBrush grey;
    if (!pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0))) {
        pDC->RestoreDC(saved);
        return;
    }
    {
        SelectionScope sel(pDC);
        sel.Pen(&pen);
        if (m_bSecondary && grey.CreateSolidBrush(kSecondaryHandle))
            sel.Brush(&grey);
        const CPoint org = pDC->GetViewportOrg();
        const CPoint c = CentreOf(m_rect);
        for (int i = 1; i <= GetHandleCount(); ++i) {
            int h = i;
            CPoint pt;
            GetHandle(pt, h);
            pt = RotatePoint(pt, m_dAngle, c);
            pView->PageToClient(pt);
            const int x = pt.x - org.x, y = pt.y - org.y;
            // The fill covers x - 2 to x + 2. GDI leaves out a rectangle's right and bottom edge,
            // so the frame drawn next runs from x - 3 to x + 2.
            pDC->PatBlt(x - 2, y - 2, kHandleFill, kHandleFill, m_bSecondary ? PATCOPY : WHITENESS);
            pDC->Rectangle(x - kHandleHalf, y - kHandleHalf, x + kHandleHalf, y + kHandleHalf);
        }
    }
    pDC->RestoreDC(saved);
}

// ---- drawing -------------------------------------------------------------------------------------

void CPalObj::DrawShape(CDC* pDC, const CRect& rect)
{
    POINT pts[4];
    // For a child laid out by corners the rect argument has no effect, so a caller working in
    // other units must convert m_ptCorners as well.
    if (m_bByCorners) {
        for (int i = 0; i < 4; ++i)
            pts[i] = m_ptCorners[i];
    } else {
        GetRotatedCorners(rect, CentreOf(rect), m_dAngle, pts, nullptr);
    }
    pDC->Polygon(pts, 4);
}

void CPalObj::Draw(CDC* pDC)
{
    using namespace PalObjGeometryImpl;
    m_bOutlining = FALSE;
    if (IsGroup()) {
        // Painting a group also commits its layout: this call refreshes the children's rectangles,
        // the saved frame and the cached bounds while drawing each leaf.
        TransformGroup(pDC, CPalMatrix::Identity(), this, TRUE);
        return;
    }
    pDC->SetROP2(R2_COPYPEN);
    CPen pen;
    CBrush fill;
    // Declared after pen and fill so that it deselects them before they are destroyed, on the
    // early return as well.
    SelectionScope sel(pDC);
    if (m_effect.m_bPen) {
        if (!pen.CreatePenIndirect(&m_effect.m_logPen))
            return;
        sel.Pen(&pen);
    } else {
        sel.StockPen(NULL_PEN);
    }
    const int kind = GetKind();
    switch (kind) {
    case kKindLine:
    case kKindText:
    case kKindImage:
    case kKindOther8:
    case kKindEmbedded:
        DrawShape(pDC, m_rect);
        break;
    case kKindRect:
    case kKindEllipse:
        // A colour fill is the shape's own; other fills (pictures, gradients) belong to hosted objects.
        if (m_effect.m_nFillType == CEffect::kFillColour && fill.CreateSolidBrush(m_effect.m_crFill))
            sel.Brush(&fill);
        else
            sel.StockBrush(NULL_BRUSH);
        DrawShape(pDC, m_rect);
        break;
    // A plain object has no shape of its own to paint. A new kind code needs a case above before
    // it shows up.
    default:
        break;
    }
}

void CPalObj::DrawDragOutline(CDC* pDC)
{
    using namespace PalObjGeometryImpl;
    // Stays set until the next Draw, and GetBoundRect leaves out the pen margin as long as it is.
    m_bOutlining = TRUE;
    if (IsGroup()) {
        TransformGroup(pDC, CPalMatrix::Identity(), this, FALSE);
        return;
    }
    const CRect keptTrack = m_rectTrack;
    CPoint keptCorners[4];
    std::copy(std::begin(m_ptCorners), std::end(m_ptCorners), keptCorners);

    CRect dev = m_rectTrack;
    // A rectangle is laid out like two consecutive points, so both corners can be converted in one
    // call.
    ToDeviceLessOrigin(pDC, reinterpret_cast<POINT*>(&dev), 2);
    if (m_bByCorners) {
        POINT pts[4];
        for (int i = 0; i < 4; ++i)
            pts[i] = m_ptCorners[i];
        ToDeviceLessOrigin(pDC, pts, 4);
        // DrawShape reads the corners from the member, so they hold device units while the outline
        // is drawn. The page values are put back at the end, otherwise the next layout or hit-test
        // would use pixels as page units.
        for (int i = 0; i < 4; ++i)
            m_ptCorners[i] = pts[i];
    }
    CPen pen;
    if (pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0))) {
        m_nSavedDC = pDC->SaveDC();
        // The outline is drawn in pixels because a dotted pen needs a width of one device unit,
        // which a scaled mapping could widen.
        pDC->SetMapMode(MM_TEXT);
        pDC->SetROP2(R2_XORPEN);
        {
            SelectionScope sel(pDC);
            sel.Pen(&pen);
            sel.StockBrush(NULL_BRUSH);
            DrawShape(pDC, dev);
        }
        pDC->RestoreDC(m_nSavedDC);
        m_nSavedDC = 0;
    }
    m_rectTrack = keptTrack;
    std::copy(std::begin(keptCorners), std::end(keptCorners), m_ptCorners);
}

void CPalObj::DrawOutlineInView(CPalView* pView)
{
    WithViewDC(pView, &CPalObj::DrawDragOutline);
}

void CPalObj::DrawRotateLine(CPalView* pView, int x, int y)
{
    using namespace PalObjGeometryImpl;
    if (!pView)
        return;
    CDC* pDC = pView->GetPreparedDC();
    if (!pDC)
        return;
    CPen pen;
    if (pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0))) {
        // XOR again, so a second call with the same point removes the line. The point is in page
        // units and the other end is the committed centre.
        const int oldRop = pDC->SetROP2(R2_XORPEN);
        SelectionScope sel(pDC);
        sel.Pen(&pen);
        const CPoint c = CentreOf(m_rect);
        pDC->MoveTo(c.x, c.y);
        pDC->LineTo(x, y);
        pDC->SetROP2(oldRop);
    }
    pView->ReleasePreparedDC(pDC);
}

// ---- dragging ------------------------------------------------------------------------------------

void CPalObj::MoveBy(int dx, int dy, CPalView* pView)
{
    bool moved = false;
    if (IsGroup()) {
        // An outline is on the screen only if an earlier step moved the object, so only then is
        // there something to erase. The same comparison after the move skips drawing when the drag
        // is back at its start.
        if (m_rectFrame != m_rectFrameSaved)
            DrawOutlineInView(pView);
        m_rectFrame = m_rectFrameSaved + CPoint(dx, dy);
        moved = m_rectFrame != m_rectFrameSaved;
    } else {
        if (m_rectTrack != m_rect)
            DrawOutlineInView(pView);
        m_rectTrack = m_rect + CPoint(dx, dy);
        moved = m_rectTrack != m_rect;
    }
    if (moved)
        DrawOutlineInView(pView);
}

CRect CPalObj::ScaleRect(int nHandle, POINT anchor, double sx, double sy)
{
    bool mirrorH = false, mirrorV = false;
    CRect n = PalGeo::ScaleRect(m_rect, m_dAngle, nHandle, anchor, sx, sy, &mirrorH, &mirrorV);
    // Only groups express mirroring through reversed edges. Dragging an already mirrored frame
    // across its anchor swaps nothing and so gives a normal frame again.
    if (IsGroup()) {
        // A drag across the anchor mirrors the frame; a mirrored frame stays mirrored otherwise.
        if ((mirrorH && m_bFrameRight) || (!mirrorH && !m_bFrameRight))
            std::swap(n.left, n.right);
        if ((mirrorV && m_bFrameDown) || (!mirrorV && !m_bFrameDown))
            std::swap(n.top, n.bottom);
    }
    return n;
}

void CPalObj::MoveHandleTo(UINT nFlags, int x, int y, int nHandle, CPalView* pView)
{
    POINT q;
    double sx = 0, sy = 0;
    // The factors come from the committed rectangle on every mouse move, so rounding does not add
    // up over a drag. If they cannot be computed, the geometry and the outline on the screen stay
    // as they were.
    if (!PalGeo::ResizeFactors(m_rect, m_dAngle, nFlags, x, y, nHandle, &q, &sx, &sy))
        return;
    const CRect n = ScaleRect(nHandle, q, sx, sy);
    FreeLayerPicture();
    // Erases the outline at the old geometry, so one must already be showing there, including
    // before the first step. The new rectangle may be stored only after this.
    DrawOutlineInView(pView);
    if (IsGroup())
        m_rectFrame = n;
    else
        m_rectTrack = n;
    DrawOutlineInView(pView);
}

void CPalObj::TrackRotate(UINT nFlags, int x0, int y0, int x1, int y1, CPalView* pView)
{
    double a = 0;
    // A press or point on the centre gives no direction: the angle stays.
    if (!PalGeo::AngleBetween(POINT{x0, y0}, CentreOf(m_rect), POINT{x1, y1}, &a))
        return;
    // The turn is measured from the press point and added to the angle at the start of the drag.
    // From 6.0, a turn of 0.5 gives 6.5, which wraps to about 0.217; snapping with Shift applies
    // to this final angle, not to the turn.
    a += m_dStartAngle;
    if (a < 0)
        a += PalGeo::kTurn;
    else if (a > PalGeo::kTurn)
        a -= PalGeo::kTurn;
    if (nFlags & PalGeo::kShift)
        a = PalGeo::SnapAngle15(a);
    FreeLayerPicture();
    DrawOutlineInView(pView);
    m_dAngleSaved = m_dAngle = a;
    DrawOutlineInView(pView);
}

// dAngle is the whole turn since the last commit, so repeated calls replace one another. From 0.5,
// a turn of -1.0 gives -0.5, stored as about 5.783. The single correction each way covers turns of
// up to one full circle. Nothing is redrawn here.
void CPalObj::RotateBy(double dAngle)
{
    double a = m_dStartAngle + dAngle;
    if (a >= 0 && a > PalGeo::kTurn)
        a -= PalGeo::kTurn;
    if (a < 0)
        a += PalGeo::kTurn;
    m_dAngleSaved = m_dAngle = a;
    FreeLayerPicture();
}

void CPalObj::GetFlip(BOOL& bH, BOOL& bV) const
{
    bH = m_bFlipH;
    bV = m_bFlipV;
}

// Only toggles the flags, so flipping twice along an axis cancels out. The rectangles and the
// angle do not change, but the cached layer picture would show the old orientation and is dropped.
void CPalObj::Flip(BOOL bH, BOOL bV)
{
    if (bH)
        m_bFlipH = !m_bFlipH;
    if (bV)
        m_bFlipV = !m_bFlipV;
    FreeLayerPicture();
}

void CPalObj::InvalidateChange(CPalView* pView)
{
    // The old area has to be invalidated before CommitTracking overwrites the committed geometry,
    // or the object's former image would remain on the screen.
    InvalidateCommittedArea(pView);
    CommitTracking(pView);
}

void CPalObj::InvalidateCommittedArea(CPalView* pView)
{
    const double keptAngle = m_dAngle;
    const CRect keptRect = m_rectTrack;
    // Puts the start geometry into the tracked fields for the length of the call, since bounds and
    // corners are computed with m_dAngle. A group uses its cached bounds instead, because its
    // children have already been moved by the tracking layout. The cache flag stays set until
    // CommitTracking clears it.
    m_dAngle = m_dStartAngle;
    m_rectTrack = m_rect;
    m_bUseBoundCache = TRUE;
    if (pView)
        pView->InvalidatePalObj(this, TRUE, FALSE);
    m_dAngle = keptAngle;
    m_rectTrack = keptRect;
}

void CPalObj::CommitTracking(CPalView* pView)
{
    m_dAngleSaved = m_dStartAngle = m_dAngle;
    m_rect = m_rectTrack;
    // Cleared before the second invalidation so that a group's new bounds are computed afresh. A
    // group's saved frame is not updated here but by the next committing TransformGroup, for
    // example in Draw.
    m_bUseBoundCache = FALSE;
    if (pView)
        pView->InvalidatePalObj(this, FALSE, FALSE);
    if (CPalDoc* pDoc = GetDocSite())
        pDoc->SetModifiedFlag(TRUE);
}

// Sets the tracked and committed rectangles together, so no drag is pending afterwards. A group's
// frame, from which its children are placed, is not touched.
void CPalObj::SetRect(int l, int t, int r, int b)
{
    m_rectTrack = m_rect = CRect(l, t, r, b);
    FreeLayerPicture();
}

void CPalObj::SetAngle(double dAngle)
{
    // All three copies change together, so a later RotateBy or commit starts from this angle.
    m_dAngle = m_dStartAngle = m_dAngleSaved = dAngle;
}

void CPalObj::SetStartRect(int x, int y)
{
    constexpr int kClickSize = 100;
    m_rectTrack = m_rect = CRect(x, y, x + kClickSize, y + kClickSize);
}

// Recovers the upright rectangle from corners laid out by a group, by turning two opposite corners
// back about their midpoint. Corners (95, 60) and (105, 40) at a quarter turn give back (90, 45)
// and (110, 55), up to rounding.
CRect CPalObj::GetCornerFrame() const
{
    const CPoint c1 = m_ptCorners[0], c3 = m_ptCorners[2];
    const CPoint mid(c1.x + (c3.x - c1.x) / 2, c1.y + (c3.y - c1.y) / 2);
    return CRect(RotatePoint(c1, -m_dEdgeAngle, mid), RotatePoint(c3, -m_dEdgeAngle, mid));
}

// ---- group layout --------------------------------------------------------------------------------

void CPalObj::Transform(const CPalMatrix& m, const CRect& rect)
{
    const POINT raw[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    // The corners keep the order top-left, top-right, bottom-right, bottom-left even when turned.
    // The edge angle is taken from the first two, so it contains the child's own turn and that of
    // every enclosing group.
    for (int i = 0; i < 4; ++i)
        m_ptCorners[i] = m.MapPoint(raw[i]);
    m_dEdgeAngle = VectorAngle(m_ptCorners[0].x, m_ptCorners[0].y, m_ptCorners[1].x, m_ptCorners[1].y);
}

CRect CPalObj::GetLeafRect(const CPalObj* pChild, const CPalObj* pParent)
{
    return PalGeo::Normalised(GetLeafFrame(pChild, pParent));
}

// Turns the stored fractions into page units within the parent's frame. If the frame runs
// backwards, they count from the opposite side: with left 300 and right 100, fractions 0.25 and
// 0.5 give left 250 and right 200. The reversed order shows the mirroring, and GetLeafRect removes
// it. Truncation happens before the offset is added, so for fractions from 0 to 1 a child's size
// does not depend on where the group lies.
CRect CPalObj::GetLeafFrame(const CPalObj* pChild, const CPalObj* pParent)
{
    const CRect& g = pParent->m_rectFrame;
    const CRect n = PalGeo::Normalised(g);
    const double W = n.Width(), H = n.Height();
    CRect r;
    if (g.bottom < g.top) {
        r.top = static_cast<int>(H * (1 - pChild->m_dRelTop)) + n.top;
        r.bottom = static_cast<int>(H * (1 - pChild->m_dRelBottom)) + n.top;
    } else {
        r.top = static_cast<int>(H * pChild->m_dRelTop) + n.top;
        r.bottom = static_cast<int>(H * pChild->m_dRelBottom) + n.top;
    }
    if (g.right < g.left) {
        r.left = static_cast<int>(W * (1 - pChild->m_dRelLeft)) + n.left;
        r.right = static_cast<int>(W * (1 - pChild->m_dRelRight)) + n.left;
    } else {
        r.left = static_cast<int>(W * pChild->m_dRelLeft) + n.left;
        r.right = static_cast<int>(W * pChild->m_dRelRight) + n.left;
    }
    return r;
}

CRect CPalObj::GetChildFrame(const CPalObj* pChild, const CPalObj* pParent)
{
    CRect r = GetLeafRect(pChild, pParent);
    // The edges are reversed when exactly one of two things holds: the child already ran
    // backwards, or the parent is being mirrored. A backwards child in a mirrored parent therefore
    // comes out the normal way round.
    if ((pParent->m_bMirrorV != 0) == (pChild->m_bFrameDown != 0))
        std::swap(r.top, r.bottom);
    if ((pParent->m_bMirrorH != 0) == (pChild->m_bFrameRight != 0))
        std::swap(r.left, r.right);
    return r;
}

// Lays out, and with a DC also draws, everything below this group. m is the combined matrix of the
// enclosing groups, the identity at the top. With bCommit the result becomes the committed state;
// without it only the tracked state and the children's working and saved fields change.
void CPalObj::TransformGroup(CDC* pDC, const CPalMatrix& m, CPalObj* pContext, BOOL bCommit)
{
    const CRect& f = m_rectFrame;
    if (bCommit) {
        m_bFrameRight = f.right >= f.left;
        m_bFrameDown = f.bottom >= f.top;
    } else {
        // While tracking, the mirror flags tell whether the frame now runs the other way than at
        // the last commit. Nested groups read them in GetChildFrame.
        m_bMirrorH = (m_bFrameRight != 0) != (f.right >= f.left);
        m_bMirrorV = (m_bFrameDown != 0) != (f.bottom >= f.top);
    }
    // Halving the sum of the edges gives the same centre whichever way the frame runs: 4 and 1
    // give 2, just as 1 and 4 do.
    const double cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
    CPalMatrix r = CPalMatrix::Rotation(m_dAngle, cx, cy);
    // The group's own turn is applied first and the enclosing matrix after it. The other order
    // would turn a nested group about a centre that has already moved.
    r.Multiply(m);
    if (m_pChildren) {
        for (POSITION pos = m_pChildren->GetHeadPosition(); pos != nullptr;) {
            CPalObj* c = static_cast<CPalObj*>(m_pChildren->GetNext(pos));
            if (c->IsGroup()) {
                // The nested frame must be set before the recursion, which reads it to find its
                // centre and to place the next level.
                c->m_rectFrame = c->m_rectFrameSaved = GetChildFrame(c, this);
                c->TransformGroup(pDC, r, pContext, bCommit);
            } else {
                TransformLeaf(c, pDC, r, pContext, bCommit);
                c->m_rectSaved = c->m_rectTrack;
            }
            // The saved state is the one laid out now: a redo of the group gives back this angle,
            // not one the child had before an undone turn.
            c->m_dAngleSaved = c->m_dAngle;
        }
    }
    const CRect n = PalGeo::Normalised(f);
    if (!bCommit) {
        m_rectTrack = n;
    } else {
        m_rectFrameSaved = m_rectFrame;
        m_rect = n;
        // Comes after the loop because the bounds are gathered from the corners the leaves have
        // just received. InvalidateCommittedArea later uses this value as the old area.
        m_rectBound = GetGroupBounds();
    }
}

// Turns the child about the centre of its new rectangle and then applies the matrix of the groups
// around it. The child's angle itself stays as it is, relative to its parent.
void CPalObj::TransformLeaf(CPalObj* pChild, CDC* pDC, const CPalMatrix& m, CPalObj* /*pContext*/,
                            BOOL bCommit)
{
    const CRect r = GetLeafRect(pChild, this);
    const CPoint c = CentreOf(r);
    // The mapped corners are truncated, so a cosine just off zero could turn 100 into 99. Angles
    // within a degree of a quarter turn are treated as exact, so a child at 0.01 radians gets
    // upright corners.
    double co = std::cos(pChild->m_dAngle), si = std::sin(pChild->m_dAngle);
    // Quarter turns use exact values so that children keep integer coordinates.
    switch (GetRightAngle(pChild->m_dAngle)) {
    case 0:
        co = 1, si = 0;
        break;
    case 90:
        co = 0, si = 1;
        break;
    case 180:
        co = -1, si = 0;
        break;
    case 270:
        co = 0, si = -1;
        break;
    default:
        break;
    }
    CPalMatrix rot = CPalMatrix::Rotation(co, si, c.x, c.y);
    rot.Multiply(m);
    // Must run before the drawing below, as DrawShape takes a child's position from the corners
    // set here.
    pChild->Transform(rot, r);
    if (bCommit) {
        pChild->m_rectTrack = pChild->m_rect = r;
        if (pDC)
            pChild->Draw(pDC);
    } else {
        // m_rect keeps the committed place during tracking, so the start of the drag is not lost.
        pChild->m_rectTrack = r;
        if (pDC)
            pChild->DrawDragOutline(pDC);
    }
}
