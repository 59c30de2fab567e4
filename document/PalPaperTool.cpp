// The pointer and drawing tools of the page: selecting, moving, resizing, rotating and drawing
// objects with the mouse, the right-button move, Tab and the arrow keys; one undo step per drag.
#include <cstdlib>

#include "document/PalDoc.h"
#include "document/PalEllipse.h"
#include "document/PalLine.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "document/PalUndo.h"
#include "view/PalView.h"

namespace PalPaperToolImpl {

constexpr int kGrid = 10;
// Only this value of m_nLock counts as locked; an object with another value can be dragged.
constexpr int kLockLocked = 1;
constexpr int kHandleNewObject = 5; // a new object grows by its bottom-right handle
constexpr UINT kShift = MK_SHIFT;
constexpr UINT kControl = MK_CONTROL;
constexpr int kBandInflate = 1;
constexpr UINT kKeyTab = 9;
constexpr UINT kKeyLeft = 37;
constexpr UINT kKeyUp = 38;
constexpr UINT kKeyRight = 39;
constexpr UINT kKeyDown = 40;

// The cursors come from LoadCursor, which hands out shared cursors, so callers don't destroy them.
// A resource that can't be loaded gives the system arrow instead of a null handle, which would
// make SetCursor hide the pointer.
HCURSOR Cursor(UINT nID)
{
    HCURSOR h = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
    return h ? h : ::LoadCursor(nullptr, IDC_ARROW);
}

bool IsLocked(const CPalObj* p)
{
    return p->m_nLock == kLockLocked;
}

} // namespace PalPaperToolImpl

// Rounds to the nearest multiple of 10, with the half going up: for 14 the remainder is 4 and the
// result 10, for 15 it is 5 and the result 20. A multiple of 10 comes back unchanged, so a point
// that is already snapped can be snapped again, as UpdateDragModifiers does.
int CPalPaper::SnapToGrid(int c)
{
    const int r = c % PalPaperToolImpl::kGrid;
    return r >= 5 ? c - r + PalPaperToolImpl::kGrid : c - r;
}

CPoint CPalPaper::SnapPoint(CPoint pt)
{
    return CPoint(SnapToGrid(pt.x), SnapToGrid(pt.y));
}

// Returns a new object that isn't in m_objects yet. OnLButtonDown keeps it in m_pDragObject until
// OnLButtonUp passes it to AddObject. A tool other than the ellipse and the line gives a
// rectangle.
CPalObj* CPalPaper::CreateToolObject(int nTool, CPoint pt)
{
    switch (nTool) {
    case TOOL_ELLIPSE:
        return new CPalEllipse(pt.x, pt.y, this);
    case TOOL_LINE:
        return new CPalLine(pt.x, pt.y, this);
    default:
        return new CPalRect(pt.x, pt.y, this);
    }
}

// Stores how far the selection reaches from the press point on each side, so that TrackMove can
// turn the desktop's edges into limits for the pointer. With bounds from 100 to 180 and a press at
// 130, the left gap is 30 and the right gap 50. An empty selection leaves the old gaps standing.
void CPalPaper::ComputeSelectionGaps(CPalView* pView, CPoint pt)
{
    if (pView->m_selection.IsEmpty())
        return;
    CRect b;
    GetListBounds(b, pView->m_selection);
    m_nGapLeft = pt.x - b.left;
    m_nGapRight = b.right - pt.x;
    m_nGapTop = pt.y - b.top;
    m_nGapBottom = b.bottom - pt.y;
}

// Picks the drag mode by trying targets in a fixed order: a drawing tool, then the handles of a
// single selected object, then the topmost object under the pointer, and last the rubber band. The
// later steps run only while the mode is still idle, so the previous drag must have reset it, as
// CancelDrag and OnRButtonUp do.
void CPalPaper::OnLButtonDown(UINT nFlags, int x, int y, CPalView* pView)
{
    using namespace PalPaperToolImpl;
    const CPoint raw(x, y);
    const CPoint p = pView->m_bGrid ? SnapPoint(raw) : raw;
    // The press is snapped like the later motions, so their difference is a multiple of the grid:
    // a press at 103 counts as 100, a move to 117 as 120, and the offset is 20. The hit tests
    // below take the raw point, because the snapped one may lie beside the handle or object that
    // was pressed.
    m_ptPress = m_ptLast = p;
    m_nPressFlags = nFlags;
    m_bNewObject = FALSE;

    if (pView->IsDrawingTool()) {
        m_pDragObject = CreateToolObject(pView->m_nTool, p);
        m_nDragMode = kDragResize;
        m_nDragHandle = kHandleNewObject;
        m_bNewObject = TRUE;
        pView->SetCapture();
        return;
    }

    if (pView->m_selection.GetCount() == 1) {
        auto* pSel = static_cast<CPalObj*>(pView->m_selection.GetHead());
        const int h = pSel->HitTest(raw.x, raw.y, pView, TRUE);
        if (h != 0) {
            // Leaves before the mode is set and the mouse captured, so no drag begins and the
            // later release finds the page idle.
            if (IsLocked(pSel))
                return;
            m_pDragObject = pSel;
            // The outline drawn here belongs to a drag that may not happen; when the button comes
            // up without one, OnLButtonUp calls DrawOutlineInView a second time.
            pSel->DrawOutlineInView(pView);
            if (m_bRotateMode) {
                m_nDragMode = kDragRotate;
                pSel->DrawRotateLine(pView, m_ptPress.x, m_ptPress.y);
                ::SetCursor(Cursor(IDC_PAL_ROTATE));
            } else {
                m_nDragMode = kDragResize;
                m_nDragHandle = h;
                // MakeDragRecord needs the frame from before the resize for the snapshot of a
                // group, and by then m_rectFrame has changed.
                pSel->m_rectFramePress = pSel->m_rectFrame;
                ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
            }
        }
    }

    if (m_nDragMode == kDragIdle) {
        CPalObj* pHit = nullptr;
        // The tail is the top of the z-order, so walking backwards finds the object the user sees
        // at this point first.
        for (POSITION pos = m_objects.GetTailPosition(); pos;) {
            auto* p2 = static_cast<CPalObj*>(m_objects.GetPrev(pos));
            if (p2->HitTest(raw.x, raw.y, nullptr, FALSE)) {
                pHit = p2;
                break;
            }
        }
        if (pHit) {
            // A click selects a locked object but starts no drag and takes no capture.
            if (IsLocked(pHit)) {
                pView->SelectPalObj(pHit, FALSE, FALSE);
                return;
            }
            // A drag moves every object in the selection without a lock test in this code. A
            // locked object selected by an earlier click is therefore dropped here, before Shift
            // can add the new object beside it.
            if (!pView->m_selection.IsEmpty()) {
                auto* pFirst = static_cast<CPalObj*>(pView->m_selection.GetHead());
                if (IsLocked(pFirst))
                    pView->DeselectPalObj(pFirst, FALSE);
            }
            m_nDragMode = kDragMove;
            m_pDragObject = pHit;
            m_bDeselectOnRelease = FALSE;
            // Shift on an object that is already selected may mean either deselecting it or
            // dragging the selection with Shift held. The choice waits for OnLButtonUp, which
            // deselects only if nothing was dragged.
            if (nFlags & kShift) {
                if (!pHit->m_bSelected)
                    pView->SelectPalObj(pHit, TRUE, FALSE);
                else
                    m_bDeselectOnRelease = TRUE;
            } else if (!pHit->m_bSelected) {
                pView->SelectPalObj(pHit, FALSE, FALSE);
            }
            ::SetCursor(Cursor((nFlags & kControl) ? IDC_PAL_COPY : IDC_PAL_MOVE));
            // A press beside the handles ends free rotation, whether it lands on an object or,
            // further down, on the empty page.
            if (pView->m_bFreeRotate) {
                pView->m_bFreeRotate = FALSE;
                m_bRotateMode = FALSE;
            }
            ComputeSelectionGaps(pView, raw);
        }
    }

    if (m_nDragMode == kDragIdle) {
        // The band works with raw points, since OnMouseMove handles it before its snapping step;
        // the snapped press from above is replaced to match.
        m_ptPress = m_ptLast = raw;
        if (pView->m_bFreeRotate) {
            pView->m_bFreeRotate = FALSE;
            m_bRotateMode = FALSE;
        }
        m_nDragMode = kDragRubberBand;
    }
    pView->SetCapture();
}

// Carries on the drag that OnLButtonDown began, or passes to HoverAt when there is none. Each
// motion is worked out from the press point or the last point, so m_ptLast may change only after
// the drawing that still needs the old value.
void CPalPaper::OnMouseMove(UINT nFlags, int x, int y, CPalView* pView)
{
    using namespace PalPaperToolImpl;
    CPoint p(x, y);
    switch (m_nDragMode) {
    case kDragIdle:
        HoverAt(nFlags, p, pView);
        return;
    case kDragRubberBand: {
        if (CDC* pDC = pView->GetPreparedDC()) {
            // The first call erases the band of the previous motion by inverting it again, the
            // second draws the new one. Both rely on m_ptLast being exactly the corner that was
            // drawn last.
            DrawRubberBand(pDC, CRect(m_ptPress, m_ptLast));
            DrawRubberBand(pDC, CRect(m_ptPress, p));
            pView->ReleasePreparedDC(pDC);
        }
        m_ptLast = p;
        return;
    }
    default:
        break;
    }
    if (pView->m_bGrid)
        p = SnapPoint(p);
    if (m_nDragMode == kDragMove) {
        ::SetCursor(Cursor((nFlags & kControl) ? IDC_PAL_COPY : IDC_PAL_MOVE));
        // Every move counts, the first too: a busy program gets a quick drag's motions merged, and
        // its one move may be the end.
        if (p != m_ptLast || m_bReplayingDrag) {
            // The distance runs from the press, not from the last motion, so MoveBy gets the whole
            // offset each time and merged or skipped motions add no error.
            CSize d(p.x - m_ptPress.x, p.y - m_ptPress.y);
            // Shift keeps the move on the axis with the larger distance: an offset of (12, -7)
            // becomes (12, 0). Equal distances keep the horizontal one.
            if (nFlags & kShift) {
                if (std::abs(d.cx) >= std::abs(d.cy))
                    d.cy = 0;
                else
                    d.cx = 0;
            }
            for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;)
                static_cast<CPalObj*>(pView->m_selection.GetNext(pos))->MoveBy(d.cx, d.cy, pView);
        }
    } else if (m_nDragMode == kDragResize && m_pDragObject) {
        UINT flags = nFlags;
        const int kind = m_pDragObject->GetKind();
        if (kind == CPalObj::kKindText || kind == CPalObj::kKindImage || kind == CPalObj::kKindEmbedded)
            flags ^= kShift; // a hosted control keeps its proportions unless Shift is held
        // An existing object had its outline drawn at the press; a new one gets it here, once,
        // before its handle moves for the first time.
        if (m_bNewObject) {
            if (CDC* pDC = pView->GetPreparedDC()) {
                m_pDragObject->DrawDragOutline(pDC);
                pView->ReleasePreparedDC(pDC);
            }
            m_bNewObject = FALSE;
        }
        m_pDragObject->MoveHandleTo(flags, p.x, p.y, m_nDragHandle, pView);
    } else if (m_nDragMode == kDragRotate && m_pDragObject) {
        // The line is drawn again at the last point before the object turns and then at the new
        // point, so each motion pairs with the line of the one before. The first of them was drawn
        // at the press.
        m_pDragObject->DrawRotateLine(pView, m_ptLast.x, m_ptLast.y);
        m_pDragObject->TrackRotate(nFlags, m_ptPress.x, m_ptPress.y, p.x, p.y, pView);
        m_pDragObject->DrawRotateLine(pView, p.x, p.y);
    }
    m_ptLast = p;
}

// Tests the selected objects' handles before the objects themselves, because a handle can lie over
// another object. Each way out reports to the view through SetHoverCursor, so what an earlier
// hover set there doesn't linger.
void CPalPaper::HoverAt(UINT nFlags, CPoint p, CPalView* pView)
{
    using namespace PalPaperToolImpl;
    for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(pView->m_selection.GetNext(pos));
        if (!pObj->m_bSelected || pObj->m_bSecondary)
            continue;
        const int h = pObj->HitTest(p.x, p.y, pView, TRUE);
        if (h == 0)
            continue;
        if (IsLocked(pObj)) {
            pView->SetHoverCursor(0, FALSE, FALSE, nullptr);
            return;
        }
        if (m_bRotateMode) {
            ::SetCursor(Cursor(IDC_PAL_ROTATE));
            pView->SetHoverCursor(0, FALSE, TRUE, nullptr);
        } else {
            LPCTSTR cursor = MAKEINTRESOURCE(pObj->GetHandleCursor(h));
            ::SetCursor(::LoadCursor(nullptr, cursor));
            pView->SetHoverCursor(0, TRUE, FALSE, cursor);
        }
        m_ptLast = p;
        return;
    }
    for (POSITION pos = m_objects.GetTailPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(m_objects.GetPrev(pos));
        if (!pObj->HitTest(p.x, p.y, nullptr, FALSE))
            continue;
        // The search stops at a locked object, so an object beneath it isn't offered for dragging.
        if (IsLocked(pObj)) {
            pView->SetHoverCursor(0, FALSE, FALSE, nullptr);
            return;
        }
        pView->SetHoverCursor((nFlags & kControl) ? 2 : 1, FALSE, FALSE, nullptr);
        m_ptLast = p;
        return;
    }
    pView->SetHoverCursor(0, FALSE, FALSE, nullptr);
    m_ptLast = p;
}

// Builds the undo record after the drag, when the objects have already changed, so the copies are
// set back from the values saved at the press. It must run before InvalidateChange is called on
// the objects, while m_rect still holds the old place. Without a document it returns null and the
// drag goes unrecorded.
CPalUndo* CPalPaper::MakeDragRecord(int nKind, CPalView* pView)
{
    if (!m_pDocument)
        return nullptr;
    CPalUndo* pUndo = NewRecord(nKind);
    pUndo->m_pSnapshots = m_pDocument->CopyObjects(&pView->m_selection);
    const CSize dragged(m_ptLast.x - m_ptPress.x, m_ptLast.y - m_ptPress.y);
    // The two lists are walked in step, so CopyObjects must return the copies in the order of the
    // selection; otherwise an object would be paired with another's old state.
    POSITION s = pUndo->m_pSnapshots->GetHeadPosition();
    for (POSITION pos = pView->m_selection.GetHeadPosition(); pos && s;) {
        auto* pObj = static_cast<CPalObj*>(pView->m_selection.GetNext(pos));
        auto* pSnap = static_cast<CPalObj*>(pUndo->m_pSnapshots->GetNext(s));
        pUndo->m_objects.AddTail(pObj);
        // The snapshot holds the state from before the drag.
        if (nKind == UNDO_ROTATE) {
            // A rotation changes the angle alone, so the rectangles of the copy are left as they
            // are.
            pSnap->m_dAngle = pObj->m_dStartAngle;
            continue;
        }
        if (pSnap->IsGroup()) {
            if (nKind == UNDO_MOVE)
                pSnap->m_rectFrame = pObj->m_rectFrame - CPoint(dragged.cx, dragged.cy);
            else
                pSnap->m_rectFrame = pObj->m_rectFramePress;
        }
        pSnap->SetRect(pObj->m_rect.left, pObj->m_rect.top, pObj->m_rect.right, pObj->m_rect.bottom);
        // A line keeps its first point and segment rectangle apart from m_rect, so SetRect alone
        // wouldn't bring back its old direction.
        if (pObj->GetKind() == CPalObj::kKindLine && pSnap->GetKind() == CPalObj::kKindLine) {
            auto* pLine = static_cast<CPalLine*>(pObj);
            auto* pSnapLine = static_cast<CPalLine*>(pSnap);
            pSnapLine->m_ptFirst = pLine->m_ptFirstSaved;
            pSnapLine->m_rectSeg = pLine->m_rectSegSaved;
            pSnapLine->m_dAngle = pLine->m_dStartAngle;
        }
    }
    return pUndo;
}

// Finishes each kind of drag and then always calls CancelDrag. A release while the page is idle,
// such as after a press on a locked object, matches no branch and only goes through that reset.
void CPalPaper::OnLButtonUp(UINT nFlags, int x, int y, CPalView* pView)
{
    using namespace PalPaperToolImpl;
    const CPoint raw(x, y);
    CPoint r = raw;
    CPoint press = m_ptPress;
    if (pView->m_bGrid) {
        r = SnapPoint(r);
        press = SnapPoint(press);
    }
    // The last motion must also equal the press, so a drag that went away isn't taken for a click.
    // With the grid on, a press at 103 and a release at 104 both snap to 100 and count as no drag.
    const BOOL noDrag = r == press && r == m_ptLast;

    if (pView->IsDrawingTool() && m_nDragMode == kDragResize && m_pDragObject) {
        CPalObj* pObj = m_pDragObject;
        // Without a drag no handle move has given the new object its size, so SetStartRect sets
        // its rectangle from the raw point.
        if (noDrag)
            pObj->SetStartRect(raw.x, raw.y);
        AddObject(pObj, TRUE);
        pView->SelectPalObj(pObj, FALSE, TRUE);
        pObj->InvalidateChange(pView);
        // A drawing tool serves for one object; the next press selects again.
        pView->m_nTool = TOOL_POINTER;
    } else if (m_nDragMode == kDragRubberBand) {
        if (CDC* pDC = pView->GetPreparedDC()) {
            DrawRubberBand(pDC, CRect(m_ptPress, m_ptLast));
            pView->ReleasePreparedDC(pDC);
        }
        if (r != m_ptPress) {
            CRect band(m_ptPress, m_ptLast);
            // A drag up or to the left gives swapped corners: from (200, 150) to (80, 60) the band
            // becomes 80, 60, 200, 150. SelectInRect compares edge by edge and would find nothing
            // inside a swapped band.
            band.NormalizeRect();
            SelectInRect(band, (m_nPressFlags & kShift) != 0, pView);
        }
    } else if (m_nDragMode >= kDragMove && noDrag) {
        for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;) {
            auto* pObj = static_cast<CPalObj*>(pView->m_selection.GetNext(pos));
            if (m_nDragMode == kDragRotate)
                pObj->DrawRotateLine(pView, r.x, r.y);
            // Resize and rotate start only with a single selected object, so the first pass takes
            // back the outline and ends the loop. For a move without distance the loop has nothing
            // to do.
            if (m_nDragMode != kDragMove) {
                pObj->DrawOutlineInView(pView);
                break;
            }
        }
        if (m_nDragMode == kDragMove && (nFlags & kShift) && m_pDragObject && m_bDeselectOnRelease)
            pView->DeselectPalObj(m_pDragObject, FALSE);
    } else if (m_nDragMode >= kDragMove) {
        // Control counts at the release, not at the press, so the user can still choose between
        // moving and copying during the drag.
        const BOOL copy = m_nDragMode == kDragMove && (nFlags & kControl);
        if (!copy) {
            const int kind = m_nDragMode == kDragMove ? UNDO_MOVE : m_nDragMode == kDragResize ? UNDO_RESIZE : UNDO_ROTATE;
            if (CPalUndo* pUndo = MakeDragRecord(kind, pView))
                m_pDocument->RecordUndo(pUndo);
            for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;) {
                auto* pObj = static_cast<CPalObj*>(pView->m_selection.GetNext(pos));
                if (m_nDragMode == kDragRotate)
                    pObj->DrawRotateLine(pView, r.x, r.y);
                if (!(m_nDragMode == kDragMove && r == press))
                    pObj->InvalidateChange(pView);
                if (m_nDragMode != kDragMove)
                    break;
            }
        } else {
            MoveSelectionToPage(pView, nullptr, -1, TRUE, -1);
            if (m_pDocument)
                m_pDocument->SetModifiedFlag(TRUE);
        }
    }
    CancelDrag();
}

// The state is reset before the capture goes, because ReleaseCapture sends WM_CAPTURECHANGED at
// once and a handler of that message should find the page idle.
void CPalPaper::CancelDrag()
{
    m_nDragMode = kDragIdle;
    m_pDragObject = nullptr;
    ::ReleaseCapture();
}

// Selects the objects that lie wholly within the band; touching it isn't enough. With Shift,
// objects inside switch their state, while selected objects outside are deselected with or without
// Shift. Locked objects end up unselected when inside. The band must be normalized.
void CPalPaper::SelectInRect(CRect band, BOOL bShift, CPalView* pView)
{
    using namespace PalPaperToolImpl;
    for (POSITION pos = m_objects.GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(m_objects.GetNext(pos));
        CRect b;
        pObj->GetBoundRect(b, TRUE);
        b.NormalizeRect();
        // A level or upright line can have bounds without height or width. They grow by one unit
        // on each side, so 50, 40, 150, 40 becomes 49, 39, 151, 41, and the band must enclose
        // that.
        if (b.IsRectEmpty())
            b.InflateRect(kBandInflate, kBandInflate);
        const bool inside = b.left >= band.left && b.top >= band.top && b.right <= band.right &&
                            b.bottom <= band.bottom;
        if (inside && IsLocked(pObj)) {
            if (pObj->m_bSelected)
                pView->DeselectPalObj(pObj, FALSE);
        } else if (inside) {
            if (bShift && pObj->m_bSelected)
                pView->DeselectPalObj(pObj, FALSE);
            else
                pView->SelectPalObj(pObj, TRUE, FALSE);
        } else if (pObj->m_bSelected) {
            pView->DeselectPalObj(pObj, FALSE);
        }
    }
}

// ---- right button -------------------------------------------------------------------------------------

BOOL CPalPaper::OnRButtonDown(UINT nFlags, int x, int y, CPalView* pView)
{
    using namespace PalPaperToolImpl;
    m_ptPress = m_ptLast = CPoint(x, y);
    m_nPressFlags = nFlags;
    BOOL moving = FALSE;
    for (POSITION pos = m_objects.GetTailPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(m_objects.GetPrev(pos));
        if (!pObj->HitTest(x, y, nullptr, FALSE))
            continue;
        // A locked object on top ends the search, so the right button doesn't pick up what lies
        // beneath it.
        if (IsLocked(pObj))
            break;
        moving = TRUE;
        m_nDragMode = kDragMove;
        m_pDragObject = pObj;
        if (!pObj->m_bSelected)
            pView->SelectPalObj(pObj, FALSE, FALSE);
        ::SetCursor(Cursor(IDC_PAL_MOVE));
        break;
    }
    // Must follow the selection change above, since the gaps describe the selection that will be
    // moved.
    ComputeSelectionGaps(pView, CPoint(x, y));
    pView->SetCapture();
    return moving;
}

void CPalPaper::TrackMove(UINT /*nFlags*/, int x, int y, CPalView* pView)
{
    if (m_nDragMode != kDragMove)
        return;
    CPoint p(x, y);
    // Anchored at the press, as a left drag is; the first move counts as any other, since a busy
    // program gets a quick drag's motions merged into one.
    if (pView->m_bGrid)
        p = SnapPoint(p);
    if (p == m_ptLast)
        return;
    // The selection stays on the desktop the user sees (the paper is only a part of it, and is
    // hidden at times). Where it already reaches beyond an edge it may stay where it was; where it
    // is larger than the desktop no limit holds.
    const CRect area = DesktopRect();
    // Holds a coordinate between lo and hi, widened to take in the press point so that a selection
    // already over an edge doesn't jump. On a desktop from 0 to 1000 with gaps of 30 and 50 the
    // pointer stays within 30 to 950, so 10 becomes 30; with a press at 20 the lower limit drops
    // to 20. Gaps of 700 and 500 give lo 700 above hi 500, and the value passes unchanged.
    const auto limit = [](int v, int lo, int hi, int start) {
        if (lo > hi)
            return v;
        lo = mv_min(lo, start);
        hi = mv_max(hi, start);
        return v < lo ? lo : (v > hi ? hi : v);
    };
    p.x = limit(p.x, area.left + m_nGapLeft, area.right - m_nGapRight, m_ptPress.x);
    p.y = limit(p.y, area.top + m_nGapTop, area.bottom - m_nGapBottom, m_ptPress.y);
    const CSize d(p.x - m_ptPress.x, p.y - m_ptPress.y);
    for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;)
        static_cast<CPalObj*>(pView->m_selection.GetNext(pos))->MoveBy(d.cx, d.cy, pView);
    // The limited point is kept, not the pointer's own, because MakeDragRecord takes the dragged
    // distance from m_ptLast and the objects moved only that far.
    m_ptLast = p;
}

// Ends the drag mode only. The objects stay where they were tracked to until OnDragEndMove keeps
// the move or OnDragEndCancel takes it back.
void CPalPaper::OnRButtonUp(UINT /*nFlags*/, int x, int y, CPalView* /*pView*/)
{
    m_nDragMode = kDragIdle;
    m_pDragObject = nullptr;
    m_ptLast = CPoint(x, y);
}

void CPalPaper::OnDragEndMove(CPalView* pView)
{
    // The record comes first, since MakeDragRecord reads the old places from the objects before
    // InvalidateChange is called on them.
    if (CPalUndo* pUndo = MakeDragRecord(UNDO_MOVE, pView))
        m_pDocument->RecordUndo(pUndo);
    for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;)
        static_cast<CPalObj*>(pView->m_selection.GetNext(pos))->InvalidateChange(pView);
}

// Puts the tracked positions back from m_rect, which a drag leaves untouched, and records no undo
// step.
void CPalPaper::OnDragEndCancel(CPalView* pView)
{
    CDC* pDC = pView->GetPreparedDC();
    for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(pView->m_selection.GetNext(pos));
        if (m_ptLast != m_ptPress && pDC)
            pObj->DrawDragOutline(pDC);
        if (pObj->IsGroup()) {
            // The tracked rectangle's lead over m_rect is the distance moved: with m_rect at 100
            // and m_rectTrack at 130, a frame now at 230 goes back to 200. It must be taken before
            // m_rectTrack is reset.
            const CPoint back = pObj->m_rectTrack.TopLeft() - pObj->m_rect.TopLeft();
            pObj->m_rectFrame -= back;
            pObj->m_rectTrack = pObj->m_rect;
        } else {
            pObj->SetRect(pObj->m_rect.left, pObj->m_rect.top, pObj->m_rect.right, pObj->m_rect.bottom);
            if (pObj->GetKind() == CPalObj::kKindLine) {
                auto* pLine = static_cast<CPalLine*>(pObj);
                pLine->m_ptFirst = pLine->m_ptFirstSaved;
                pLine->m_rectSeg = pLine->m_rectSegSaved;
            }
        }
        pView->InvalidatePalObj(pObj, FALSE, FALSE);
    }
    pView->ReleasePreparedDC(pDC);
}

void CPalPaper::MoveSelectionToPage(CPalView* pView, CPalPaper* /*pTarget*/, int /*nPage*/, BOOL /*bCopy*/,
                                    int /*nIndex*/)
{
    if (pView->m_selection.IsEmpty() || !m_pDocument)
        return;
    auto* pFirst = static_cast<CPalObj*>(pView->m_selection.GetHead());
    // A move shifts the whole selection by one distance, so the offset of the first object serves
    // for all of them.
    const CPoint offset = pFirst->m_rectTrack.TopLeft() - pFirst->m_rect.TopLeft();
    // The copies are made where the objects were dragged to; the objects go back.
    CObList* pCopies = m_pDocument->CopyObjectList(&pView->m_selectionOrder);
    for (POSITION pos = pCopies->GetHeadPosition(); pos;) {
        auto* pCopy = static_cast<CPalObj*>(pCopies->GetNext(pos));
        pCopy->SetPaperDeep(this);
        // The tail is the top of the z-order, so the copies lie above everything else on the page.
        m_objects.AddTail(pCopy);
    }
    POSITION c = pCopies->GetHeadPosition();
    for (POSITION pos = pView->m_selectionOrder.GetHeadPosition(); pos && c;) {
        auto* pObj = static_cast<CPalObj*>(pView->m_selectionOrder.GetNext(pos));
        auto* pCopy = static_cast<CPalObj*>(pCopies->GetNext(c));
        // The dragged place becomes the copy's settled one, while the original returns to its own
        // m_rect below.
        pCopy->m_rect = pCopy->m_rectTrack;
        if (pObj->GetKind() == CPalObj::kKindLine) {
            auto* pLine = static_cast<CPalLine*>(pObj);
            auto* pCopyLine = static_cast<CPalLine*>(pCopy);
            // The copy must take the line's dragged points before the original's are reset in the
            // next statements.
            pCopyLine->m_ptFirst = pCopyLine->m_ptFirstSaved = pLine->m_ptFirst;
            pCopyLine->m_rectSegSaved = pCopyLine->m_rectSeg = pLine->m_rectSeg;
            pLine->m_ptFirst = pLine->m_ptFirstSaved;
            pLine->m_rectSeg = pLine->m_rectSegSaved;
        }
        if (pObj->IsGroup()) {
            pObj->m_rectFrame -= offset;
            pObj->RelayoutChildren();
        }
        const CRect back = pObj->m_rectTrack - offset;
        pObj->SetRect(back.left, back.top, back.right, back.bottom);
        pView->InvalidatePalObj(pObj, TRUE, FALSE);
    }
    CPalUndo* pUndo = NewRecord(UNDO_PASTE);
    for (POSITION pos = pCopies->GetHeadPosition(); pos;) {
        auto* pCopy = static_cast<CPalObj*>(pCopies->GetNext(pos));
        if (pCopy->IsGroup())
            pCopy->RelayoutChildren();
        pView->SelectPalObj(pCopy, TRUE, TRUE);
        pUndo->m_objects.AddTail(pCopy);
        // The indexes are read after all copies were added, so they are the final places in the
        // z-order.
        pUndo->m_indexes.push_back(IndexOf(pCopy));
    }
    // Deleting a CObList frees the list but not the objects it points to; the copies live on in
    // m_objects and are referred to by the undo record.
    delete pCopies;
    m_pDocument->RecordUndo(pUndo);
}

// Makes a Shift or Control pressed while the mouse rests take effect at once, by sending the last
// point through OnMouseMove again. m_bShiftDown and m_bCtrlDown must be up to date before the
// call. In idle mode this refreshes the hover cursor.
void CPalPaper::UpdateDragModifiers(CPalView* pView)
{
    if (m_nDragMode == kDragRubberBand)
        return;
    UINT flags = 0;
    if (m_bShiftDown)
        flags |= MK_SHIFT;
    if (m_bCtrlDown)
        flags |= MK_CONTROL;
    // The mouse rests, so the move at the same point must still be taken.
    m_bReplayingDrag = TRUE;
    OnMouseMove(flags, m_ptLast.x, m_ptLast.y, pView);
    m_bReplayingDrag = FALSE;
}

// ---- keys ---------------------------------------------------------------------------------------------

void CPalPaper::OnKeyDown(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/, CPalView* pView)
{
    using namespace PalPaperToolImpl;
    const int step = pView->m_bGrid ? kGrid : 1;
    CObList& sel = pView->m_selection;
    if (nChar == kKeyTab) {
        if (!sel.IsEmpty()) {
            if (m_objects.GetCount() < 2)
                return;
            POSITION at = m_objects.Find(sel.GetHead());
            if (!at)
                return;
            // GetNext moves the position on and leaves it null after the tail, so Tab steps
            // upwards in the z-order and wraps: with three objects, the third is followed by the
            // first.
            m_objects.GetNext(at);
            auto* pNext = static_cast<CPalObj*>(at ? m_objects.GetAt(at) : m_objects.GetHead());
            pView->SelectPalObj(pNext, FALSE, TRUE);
        } else if (!m_objects.IsEmpty()) {
            pView->SelectPalObj(static_cast<CPalObj*>(m_objects.GetHead()), FALSE, TRUE);
        }
        pView->SyncLayersPane();
        return;
    }
    CSize d(0, 0);
    switch (nChar) {
    case kKeyLeft:
        d.cx = -step;
        break;
    case kKeyUp:
        d.cy = -step;
        break;
    case kKeyRight:
        d.cx = step;
        break;
    case kKeyDown:
        d.cy = step;
        break;
    default:
        return;
    }
    if (CanMoveSelectionBy(pView, d.cx, d.cy)) {
        MoveSelectionBy(pView, d.cx, d.cy);
        return;
    }
    // Nothing can move: the mouse cursor moves instead, within the view window.
    CPoint cur;
    ::GetCursorPos(&cur);
    CRect win;
    pView->GetWindowRect(&win);
    const CPoint to = cur + d;
    // Only one of the two distances is nonzero, so only the edge in the direction of travel is
    // tested. With the left edge at 200, a step of 1 from 201 would reach 200 and isn't taken.
    const bool inside = (d.cx < 0 && to.x > win.left) || (d.cy < 0 && to.y > win.top) ||
                        (d.cx > 0 && to.x < win.right) || (d.cy > 0 && to.y < win.bottom);
    if (inside)
        ::SetCursorPos(to.x, to.y);
}

// PtInRect leaves out the right and bottom edges, so on a desktop from 0 to 1000 a right bound of
// 989 may move by 10 to 999, but one of 990 may not move to 1000. An empty selection can't move,
// which lets OnKeyDown move the mouse cursor instead.
BOOL CPalPaper::CanMoveSelectionBy(CPalView* pView, int dx, int dy)
{
    if (pView->m_selection.IsEmpty())
        return FALSE;
    CRect b;
    GetListBounds(b, pView->m_selection);
    b.OffsetRect(dx, dy);
    const CRect area = DesktopRect();
    return area.PtInRect(b.TopLeft()) && area.PtInRect(b.BottomRight());
}

CRect CPalPaper::DesktopRect() const
{
    return m_pDocument ? m_pDocument->GetDesktopRect() : m_rectPage;
}

void CPalPaper::MoveSelectionBy(CPalView* pView, int dx, int dy)
{
    CPalUndo* pUndo = m_pDocument ? NewRecord(UNDO_MOVE) : nullptr;
    // The copies are made before anything moves, so unlike those in MakeDragRecord they need no
    // setting back.
    if (pUndo)
        pUndo->m_pSnapshots = m_pDocument->CopyObjects(&pView->m_selection);
    for (POSITION pos = pView->m_selection.GetHeadPosition(); pos;) {
        auto* pObj = static_cast<CPalObj*>(pView->m_selection.GetNext(pos));
        if (pObj->IsGroup()) {
            pObj->m_rectFrame = pObj->m_rectFrameSaved + CPoint(dx, dy);
        } else {
            pObj->m_rectTrack = pObj->m_rect + CPoint(dx, dy);
            if (pObj->GetKind() == CPalObj::kKindLine) {
                auto* pLine = static_cast<CPalLine*>(pObj);
                pLine->m_ptFirst += CPoint(dx, dy);
                pLine->m_rectSeg = pLine->m_rectSegSaved + CPoint(dx, dy);
            }
        }
        pObj->InvalidateChange(pView);
        if (pUndo)
            pUndo->m_objects.AddTail(pObj);
    }
    // Recorded once the loop has filled in the objects, so one key press gives a single record for
    // the whole selection.
    if (pUndo)
        m_pDocument->RecordUndo(pUndo);
}
