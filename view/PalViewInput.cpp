// The page view's mouse and key input: the hand and zoom tools, the hand-off of the pointer and
// drawing tools to the page, automatic scrolling during a drag, the status information and the
// keyboard shortcuts.
#include <cstdlib>

#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "document/PalObj.h"
#include "document/PalPaper.h"
#include "frame/MainFrm.h"
#include "view/PalView.h"

namespace PalViewInputImpl {

constexpr int kMarqueeClick = 8;         // a zoom drag this small in both directions is a click
constexpr int kAutoScrollMinProduct = 16; // |dx| * |dy| a drag must exceed to scroll by itself
constexpr int kMaxScrollLines = 2;        // n + 1 lines per step, n at most this
constexpr float kZoomPresets[] = {25, 33, 50, 66, 75, 100, 150, 200, 300};
constexpr UINT kOverlayPressCursor = 204;
constexpr UINT kOverlayReleaseCursor = 24155;

HCURSOR CursorOf(UINT nID)
{
    HCURSOR h = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(nID));
    return h ? h : ::LoadCursor(nullptr, IDC_ARROW);
}

} // namespace PalViewInputImpl

// ---- left button --------------------------------------------------------------------------------------

void CPalView::OnLButtonDown(UINT nFlags, CPoint point)
{
    using namespace PalViewInputImpl;
    m_bLButtonDown = TRUE;
    if (m_bMeasure) {
        if (m_nTool == TOOL_POINTER) {
            SetCapture();
            CClientDC dc(this);
            m_measureTool.OnLButtonDown(&dc, point.x, point.y, m_fZoom);
            return;
        }
        m_bMeasure = FALSE;
    }
    // The hand and zoom tools work over the ruler as anywhere else on the page.
    if (OverlayTakesMouse() && m_overlayRuler.OnLButtonDown(point)) {
        ::SetCursor(CursorOf(kOverlayPressCursor));
        return;
    }
    if (nFlags & MK_RBUTTON)
        return;
    m_ptDown = point;
    if (m_nTool == TOOL_HAND) {
        m_bPanning = TRUE;
        ::SetCursor(CursorOf(IDC_PAL_HAND));
        SetCapture();
        return;
    }
    if (m_nTool == TOOL_ZOOM) {
        if (m_fZoom < kMaxZoom) {
            m_bZoomMarquee = TRUE;
            ::SetCursor(CursorOf(IDC_PAL_ZOOM));
            SetCapture();
            m_ptLast = point;
            if (!m_hScreenDC)
                m_hScreenDC = ::GetDC(nullptr);
        }
        return;
    }
    CPalDoc* pDoc = GetDocument();
    if (pDoc && pDoc->GetInPlaceActiveItem(this)) {
        DeactivateInPlaceItem(TRUE);
        if (m_nTool == TOOL_POINTER)
            return;
    }
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    CPoint pt = point;
    ClientToPage(pt);
    pPaper->OnLButtonDown(nFlags, pt.x, pt.y, this);
    m_bHitObject = pPaper->ObjectAt(pt) != nullptr;
}

void CPalView::OnMouseMove(UINT nFlags, CPoint point)
{
    using namespace PalViewInputImpl;
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (m_bShowRulers && pFrame)
        pFrame->MoveRulerMarks(point.x, point.y);
    m_nMouseFlags = nFlags;
    if (pFrame && pFrame->m_bDragInterrupted) {
        // The frame ended the drag when the window lost activation; a held button starts it again.
        pFrame->m_bDragInterrupted = FALSE;
        if (nFlags & MK_LBUTTON)
            SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    }
    if (m_bPanning) {
        const CPoint delta = m_ptDown - point;
        m_ptDown = point;
        ScrollByDelta(delta.x, delta.y);
    }
    if (m_bZoomMarquee) {
        CRect rectOld(m_ptDown, m_ptLast);
        m_ptLast = point;
        CRect rectNew(m_ptDown, point);
        rectOld.NormalizeRect();
        rectNew.NormalizeRect();
        ClientToScreen(&rectOld);
        ClientToScreen(&rectNew);
        DrawMarquee(rectOld, rectNew);
    }
    UpdateStatusInfo(point, FALSE);
    if (m_nTool == TOOL_ZOOM) {
        ::SetCursor(CursorOf(IDC_PAL_ZOOM));
        return;
    }
    if (m_nTool == TOOL_HAND) {
        ::SetCursor(CursorOf(m_bPanning ? IDC_PAL_HAND : IDC_PAL_OPEN_HAND));
        return;
    }
    if (m_bMeasure) {
        CClientDC dc(this);
        m_measureTool.OnMouseMove(&dc, point.x, point.y);
        return;
    }
    CPalPaper* pPaper = GetPaper();
    // While the page drags, the ruler neither shows tips nor moves its line under the drag.
    if (m_bShowOverlay && (!pPaper || pPaper->m_nDragMode == CPalPaper::kDragIdle) &&
        m_overlayRuler.OnMouseMove(point))
        return;
    if (CPalApp* pApp = PalGetApp())
        pApp->m_bStatusRefreshPending = TRUE;
    if (!pPaper)
        return;
    pPaper->m_bRotateMode = m_bFreeRotate;
    CPoint pt = point;
    ClientToPage(pt);
    if (BeginDragOut(nFlags, point, pt))
        return;
    if (pPaper->m_nDragMode == CPalPaper::kDragIdle) {
        if (nFlags == MK_RBUTTON)
            pPaper->TrackMove(nFlags, pt.x, pt.y, this);
        else
            pPaper->OnMouseMove(nFlags, pt.x, pt.y, this);
        return;
    }
    CRect zone;
    // The product: a move along one axis only never starts automatic scrolling.
    const long long product = static_cast<long long>(std::abs(point.x - m_ptDown.x)) *
                              static_cast<long long>(std::abs(point.y - m_ptDown.y));
    if (product > kAutoScrollMinProduct && AutoScrollZone(point.x, point.y, &zone) &&
        pPaper->m_nDragMode != CPalPaper::kDragRotate) {
        m_nScrollFlags = nFlags;
        AutoScroll(point.x, point.y, zone);
        if (!m_bAutoScrollTimer) {
            // The drag keeps scrolling while the mouse rests in the zone.
            SetTimer(kAutoScrollTimer, kAutoScrollMs);
            m_bAutoScrollTimer = TRUE;
        }
        return;
    }
    StopAutoScroll();
    if (nFlags == MK_RBUTTON)
        pPaper->TrackMove(nFlags, pt.x, pt.y, this);
    else
        pPaper->OnMouseMove(nFlags, pt.x, pt.y, this);
}

void CPalView::OnLButtonUp(UINT nFlags, CPoint point)
{
    using namespace PalViewInputImpl;
    m_bLButtonDown = FALSE;
    StopAutoScroll();
    if (m_bDraggingOut)
        return;
    if (m_bPanning) {
        m_bPanning = FALSE;
        ReleaseCapture();
        return;
    }
    if (m_bZoomMarquee) {
        EndMarquee();
        CRect r(m_ptDown, point);
        r.NormalizeRect();
        m_ptZoomCentre = r.CenterPoint();
        ClientToPage(m_ptZoomCentre);
        float z = m_fZoom;
        if (r.Width() > kMarqueeClick || r.Height() > kMarqueeClick) {
            CRect client;
            GetClientRect(&client);
            const long long cw = client.Width(), ch = client.Height();
            if (cw * r.Height() < static_cast<long long>(r.Width()) * ch)
                z = z * static_cast<float>(cw) / static_cast<float>(mv_max(1, r.Width()));
            else
                z = z * static_cast<float>(ch) / static_cast<float>(mv_max(1, r.Height()));
            z = z > kMaxZoom ? kMaxZoom : (z < kMinZoom ? kMinZoom : z);
        } else {
            float next = kMaxZoom;
            for (float preset : kZoomPresets) {
                if (preset > z) {
                    next = preset;
                    break;
                }
            }
            z = next;
        }
        if (z != m_fZoom)
            SetZoom(z, TRUE, CRect(-1, -1, -1, -1));
        return;
    }
    m_bHitObject = FALSE;
    if (m_bMeasure) {
        CClientDC dc(this);
        // The tape gives back the pixels and the capture.
        m_measureTool.OnLButtonUp(&dc, point.x, point.y);
        m_bMeasure = FALSE;
        if (GetCapture() == this)
            ReleaseCapture();
        return;
    }
    if (m_bShowOverlay && m_overlayRuler.OnLButtonUp(point)) {
        ::SetCursor(CursorOf(kOverlayReleaseCursor));
        return;
    }
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    CPoint pt = point;
    ClientToPage(pt);
    pPaper->OnLButtonUp(nFlags, pt.x, pt.y, this);
    SyncLayersPane();
}

void CPalView::OnLButtonDblClk(UINT /*nFlags*/, CPoint point)
{
    // Double clicks on the overlay ruler are its own.
    if (OverlayTakesMouse() && m_overlayRuler.HitTest(point))
        return;
    // With the pointer a picture or text is opened as Edit Picture or Text opens it; shapes have
    // nothing to open, and the other tools open nothing.
    if (m_nTool != TOOL_POINTER || m_bMeasure)
        return;
    CPalPaper* pPaper = GetPaper();
    CPalDoc* pDoc = GetDocument();
    if (!pPaper || !pDoc || pDoc->GetInPlaceActiveItem(this))
        return;
    CPoint pt = point;
    ClientToPage(pt);
    CPalObj* pObj = pPaper->ObjectAt(pt);
    // The first press chose what is opened; one that left it unselected (Shift) opens nothing.
    if (pObj && pObj->m_bSelected)
        OpenHostedObject(pObj, TRUE);
}

void CPalView::EndMarquee()
{
    m_bZoomMarquee = FALSE;
    if (m_hScreenDC) {
        CRect rectOld(m_ptDown, m_ptLast);
        rectOld.NormalizeRect();
        ClientToScreen(&rectOld);
        DrawMarquee(rectOld, CRect(0, 0, 0, 0));
        ::ReleaseDC(nullptr, m_hScreenDC);
        m_hScreenDC = nullptr;
    }
    ReleaseCapture();
}

void CPalView::DrawMarquee(CRect rectOld, CRect rectNew)
{
    if (!m_hScreenDC)
        return;
    CDC* pDC = CDC::FromHandle(m_hScreenDC);
    CPen pen;
    if (!pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0)))
        return;
    const int saved = pDC->SaveDC();
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    pDC->SelectClipRgn(&clip, RGN_AND);
    CPen* pOldPen = pDC->SelectObject(&pen);
    CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
    const int oldRop = pDC->SetROP2(R2_XORPEN);
    if (!rectOld.IsRectEmpty())
        pDC->Rectangle(&rectOld);
    if (!rectNew.IsRectEmpty())
        pDC->Rectangle(&rectNew);
    pDC->SetROP2(oldRop);
    if (pOldBrush)
        pDC->SelectObject(pOldBrush);
    pDC->SelectObject(pOldPen);
    pDC->RestoreDC(saved);
}

// ---- right button -------------------------------------------------------------------------------------

void CPalView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_nTool == TOOL_ZOOM) {
        if (m_bZoomMarquee) {
            EndMarquee();
        } else if (m_fZoom != m_fFitZoom) {
            ZoomToFit();
        } else {
            SetPointerTool();
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        }
        return;
    }
    if (m_nTool == TOOL_HAND) {
        SetPointerTool();
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return;
    }
    if (DeactivateInPlaceItem(TRUE))
        return;
    // A right press on the ruler is for its menu at the release: the page takes no capture.
    if (GetCapture() == this || (m_bShowOverlay && m_overlayRuler.HitTest(point)) || m_bMeasure)
        return;
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    CPoint pt = point;
    ClientToPage(pt);
    m_ptRButtonDown = pt;
    m_bHitObject = pPaper->OnRButtonDown(nFlags, pt.x, pt.y, this);
}

void CPalView::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (m_nTool == TOOL_HAND || m_nTool == TOOL_ZOOM)
        return;
    if (m_bMeasure) {
        if (GetCapture() != this)
            m_bMeasure = FALSE;
        return;
    }
    // A drag of the view's own (it holds the capture) ends below, wherever it is released.
    if (GetCapture() != this && m_bShowOverlay && m_overlayRuler.HitTestMenu(point)) {
        CPoint screen = point;
        ClientToScreen(&screen);
        ShowRulerMenu(screen.x, screen.y);
        return;
    }
    if (nFlags & MK_LBUTTON)
        return;
    CPalPaper* pPaper = GetPaper();
    CPoint pt = point;
    ClientToPage(pt);
    m_ptRButtonUp = pt;
    // A right-button drag that moved the selection ends by the user's choice of a menu.
    const BOOL bMoved = pPaper && pPaper->m_nDragMode == CPalPaper::kDragMove && pPaper->m_ptLast != pPaper->m_ptPress;
    const CPoint ptDragged = pPaper ? pPaper->m_ptLast : CPoint(0, 0);
    if (pPaper)
        pPaper->OnRButtonUp(nFlags, pt.x, pt.y, this);
    m_bHitObject = FALSE;
    ReleaseCapture();
    if (bMoved) {
        pPaper->m_ptLast = ptDragged;
        FinishRightDrag(point);
    }
}

// ---- keys ---------------------------------------------------------------------------------------------

void CPalView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CPalPaper* pPaper = GetPaper();
    if (pPaper) {
        if (GetCapture() == this) {
            BOOL changed = FALSE;
            if (nChar == VK_SHIFT && !pPaper->m_bShiftDown)
                changed = pPaper->m_bShiftDown = TRUE;
            if (nChar == VK_CONTROL && !pPaper->m_bCtrlDown)
                changed = pPaper->m_bCtrlDown = TRUE;
            if (changed)
                pPaper->UpdateDragModifiers(this);
        } else if (nChar == VK_RETURN && IsDrawingTool()) {
            InsertToolShape();
            return;
        } else {
            pPaper->OnKeyDown(nChar, nRepCnt, nFlags, this);
            if (nChar == VK_CONTROL && !pPaper->m_bCtrlDown) {
                pPaper->m_bCtrlDown = TRUE;
                pPaper->UpdateDragModifiers(this);
            }
        }
    }
    Default();
}

void CPalView::OnKeyUp(UINT nChar, UINT /*nRepCnt*/, UINT /*nFlags*/)
{
    CPalPaper* pPaper = GetPaper();
    if (pPaper) {
        BOOL changed = FALSE;
        if (nChar == VK_CONTROL && pPaper->m_bCtrlDown) {
            pPaper->m_bCtrlDown = FALSE;
            changed = TRUE;
        }
        if (GetCapture() == this && nChar == VK_SHIFT && pPaper->m_bShiftDown) {
            pPaper->m_bShiftDown = FALSE;
            changed = TRUE;
        }
        if (changed)
            pPaper->UpdateDragModifiers(this);
    }
    Default();
}

BOOL CPalView::PreTranslateMessage(MSG* pMsg)
{
    // The Escape that ends editing in place is spent: the control it was meant for is closed.
    CPalDoc* pDoc = GetDocument();
    const BOOL bEndsEditing = pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && pDoc &&
                              pDoc->GetInPlaceActiveItem(this) != nullptr;
    if (HandleShortcutKeys(pMsg) && bEndsEditing)
        return TRUE;
    return CScrollView::PreTranslateMessage(pMsg);
}

BOOL CPalView::HandleShortcutKeys(MSG* pMsg)
{
    if (!pMsg || pMsg->message != WM_KEYDOWN)
        return FALSE;
    CPalDoc* pDoc = GetDocument();
    if (!pDoc)
        return FALSE;
    const BOOL ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const BOOL inPlace = pDoc->GetInPlaceActiveItem(this) != nullptr;
    const BOOL textActive = IsTextControlActive();
    const UINT key = static_cast<UINT>(pMsg->wParam);
    if (key == VK_ESCAPE) {
        // Escape ends editing in place as a click beside the control does, with its undo record.
        if (inPlace) {
            // The keys stay on the page, not with the closed control.
            if (DeactivateInPlaceItem(TRUE) && IsWindowVisible())
                SetFocus();
            return TRUE;
        }
        return LeaveDragOrTool();
    }
    if (key == VK_DELETE) {
        // While the cut-out pane is what the user sees, the key is its own (the main window hands
        // Edit's Delete on to it), whatever the hidden page has selected.
        auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        const BOOL pane = pFrame && pFrame->PaneStepOf(ID_EDIT_CLEAR) != 0;
        if ((!m_selection.IsEmpty() || pane) && !inPlace)
            KeyCommand(ID_EDIT_CLEAR);
        return FALSE;
    }
    if (!ctrl)
        return FALSE;
    switch (key) {
    case 'X':
        if (!m_selection.IsEmpty() && !inPlace)
            KeyCommand(ID_EDIT_CUT);
        break;
    case 'C':
        if (!m_selection.IsEmpty() && !inPlace)
            KeyCommand(ID_EDIT_COPY);
        break;
    case 'V':
        // The key itself asks the clipboard: with nothing to take it sends no command at all.
        if (!textActive && ClipboardOffersPaste())
            KeyCommand(ID_EDIT_PASTE);
        break;
    // A text's editor keeps the undo keys while it has typing to undo or redo; those it passes on
    // step through the page's history.
    case 'Z':
        // Ctrl+Shift+Z redoes, as Ctrl+Y does.
        KeyCommand((::GetKeyState(VK_SHIFT) & 0x8000) ? ID_EDIT_REDO : ID_EDIT_UNDO);
        break;
    case 'Y':
        KeyCommand(ID_EDIT_REDO);
        break;
    case 'A':
        KeyCommand(ID_EDIT_SELECT_ALL);
        break;
    default:
        break;
    }
    return FALSE;
}

void CPalView::KeyCommand(UINT nID)
{
    // The key takes the menu item's road: through the main window, which keeps a page command to
    // where the page is shown whichever window had the key (this view or the layers pane), and
    // past the command's own rule.
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    CWnd* target = pFrame && pFrame->GetActiveView() == this ? static_cast<CWnd*>(pFrame) : this;
    target->SendMessage(WM_COMMAND, nID, 0);
}

BOOL CPalView::LeaveDragOrTool()
{
    CPalPaper* pPaper = GetPaper();
    if (pPaper && GetCapture() == this && pPaper->m_nDragMode != CPalPaper::kDragIdle) {
        StopAutoScroll();
        CPalObj* pDragged = pPaper->m_pDragObject;
        if (pPaper->m_nDragMode == CPalPaper::kDragRubberBand) {
            if (CDC* pDC = GetPreparedDC()) {
                pPaper->DrawRubberBand(pDC, CRect(pPaper->m_ptPress, pPaper->m_ptLast));
                ReleasePreparedDC(pDC);
            }
        } else if (IsDrawingTool() && pDragged && !pPaper->m_objects.Find(pDragged)) {
            // The object being drawn was never placed on the page.
            pPaper->m_pDragObject = nullptr;
            delete pDragged;
        } else if (pPaper->m_nDragMode == CPalPaper::kDragRotate && pDragged) {
            pDragged->RotateBy(0.0); // back to the angle it had at the press
            pDragged->InvalidateChange(this);
        } else {
            pPaper->OnDragEndCancel(this);
        }
        m_bLButtonDown = FALSE;
        pPaper->CancelDrag();
        m_nTool = TOOL_POINTER;
        Invalidate(FALSE);
        return TRUE;
    }
    if (m_bPanning || m_bZoomMarquee || GetCapture() == this)
        return FALSE;
    if (m_nTool == TOOL_POINTER && !m_bFreeRotate)
        return FALSE;
    OnToolPointer();
    return TRUE;
}

// ---- automatic scrolling ------------------------------------------------------------------------------

BOOL CPalView::AutoScrollZone(int x, int y, CRect* pZone)
{
    CRect client;
    GetClientRect(&client);
    CRect zone = client;
    zone.DeflateRect(kAutoScrollMargin, kAutoScrollMargin);
    if (pZone)
        *pZone = zone;
    const CPoint pt(x, y);
    CPalPaper* pPaper = GetPaper();
    if (pPaper && pPaper->m_nDragMode == CPalPaper::kDragRubberBand)
        return !zone.PtInRect(pt) && client.PtInRect(pt);
    return !zone.PtInRect(pt);
}

BOOL CPalView::AutoScroll(int x, int y, CRect zone)
{
    using namespace PalViewInputImpl;
    CRect client;
    GetClientRect(&client);
    int mode;
    SIZE total, page, line;
    GetDeviceScrollSizes(mode, total, page, line);
    BYTE h = 0xFF, v = 0xFF;
    CSize amount(0, 0);
    const auto lines = [](int distance, int step) {
        return mv_min(kMaxScrollLines, step > 0 ? std::abs(distance) / step : 0) + 1;
    };
    if (x < zone.left) {
        h = SB_LINEUP;
        amount.cx = lines(x - client.left, m_sizeLine.cx) * line.cx;
    } else if (x >= zone.right) {
        h = SB_LINEDOWN;
        amount.cx = lines(x - client.right, m_sizeLine.cx) * line.cx;
    }
    if (y < zone.top) {
        v = SB_LINEUP;
        amount.cy = lines(y - client.top, m_sizeLine.cy) * line.cy;
    } else if (y >= zone.bottom) {
        v = SB_LINEDOWN;
        amount.cy = lines(y - client.bottom, m_sizeLine.cy) * line.cy;
    }
    m_ptLast = CPoint(x, y);
    const UINT code = MAKEWORD(h, v);
    if (OnScroll(code, 0, FALSE)) {
        m_bAutoScrolling = TRUE;
        m_lineDev = amount;
        OnScroll(code, 0, TRUE);
        m_lineDev = m_sizeLine;
    } else {
        m_bAutoScrolling = FALSE;
        CPoint pt(x, y);
        ClientToPage(pt);
        ReplayDragMove(pt);
    }
    return m_bAutoScrolling;
}

void CPalView::ReplayDragMove(CPoint ptPage)
{
    CPalPaper* pPaper = GetPaper();
    if (!pPaper)
        return;
    // A right-button move keeps to the page however it is replayed.
    if (m_nScrollFlags == MK_RBUTTON)
        pPaper->TrackMove(m_nScrollFlags, ptPage.x, ptPage.y, this);
    else
        pPaper->OnMouseMove(m_nScrollFlags, ptPage.x, ptPage.y, this);
}

void CPalView::StopAutoScroll()
{
    if (m_bAutoScrollTimer) {
        KillTimer(kAutoScrollTimer);
        m_bAutoScrollTimer = FALSE;
    }
}

void CPalView::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kAutoScrollTimer) {
        Default();
        return;
    }
    CPalPaper* pPaper = GetPaper();
    if (GetCapture() != this || !pPaper || pPaper->m_nDragMode == CPalPaper::kDragIdle) {
        StopAutoScroll();
        return;
    }
    // The drag goes on with the last real key flags while the mouse rests in the zone.
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect zone;
    const long long product = static_cast<long long>(std::abs(pt.x - m_ptDown.x)) *
                              static_cast<long long>(std::abs(pt.y - m_ptDown.y));
    if (product > PalViewInputImpl::kAutoScrollMinProduct && AutoScrollZone(pt.x, pt.y, &zone) &&
        pPaper->m_nDragMode != CPalPaper::kDragRotate)
        AutoScroll(pt.x, pt.y, zone);
    else
        StopAutoScroll();
}

// ---- status -------------------------------------------------------------------------------------------

void CPalView::UpdateStatusInfo(CPoint point, BOOL bPickColour)
{
    using namespace PalViewInputImpl;
    if (bPickColour && m_hWnd) {
        CClientDC dc(this);
        m_crPicked = dc.GetPixel(point);
    }
    StatusInfo info;
    SelectionStatus(info);
    CRect client;
    GetClientRect(&client);
    info.bOutside = !client.PtInRect(point);
    if (!info.bOutside)
        ClientToPage(point);
    info.ptCursor = point;
    info.crPicked = m_crPicked;
    WriteStatus(info);
}

void CPalView::FollowSelectionStatus()
{
    StatusInfo info = m_status;
    SelectionStatus(info);
    if (info.bSingleObject == m_status.bSingleObject && info.rectObject == m_status.rectObject &&
        info.nAngle == m_status.nAngle)
        return;
    WriteStatus(info);
}

void CPalView::SelectionStatus(StatusInfo& info) const
{
    info.rectObject = CRect(0, 0, 0, 0);
    info.nAngle = 0;
    info.bSingleObject = m_selection.GetCount() == 1;
    if (!info.bSingleObject)
        return;
    auto* pObj = static_cast<CPalObj*>(m_selection.GetHead());
    info.rectObject = pObj->m_rect;
    // The frame shows the negated angle; from the dialog's degrees the two read alike.
    info.nAngle = (360 - DialogDegrees(pObj->m_dAngle)) % 360;
}

void CPalView::WriteStatus(const StatusInfo& info)
{
    m_status = info;
    if (auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        pFrame->UpdateStatusInfo(info.rectObject.left, info.rectObject.top, info.rectObject.Width(),
                                 info.rectObject.Height(), info.nAngle, info.ptCursor.x, info.ptCursor.y,
                                 info.bSingleObject, info.bOutside, info.crPicked);
}
