// The control window's mouse and keys: gestures to the current tool with one region record each,
// the click trace, the drag-out, cursors, the clipboard keys, the mapping between client and
// picture pixels, and the re-sending of mouse messages to the container in a view status.
#include <algorithm>

#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/SelectTool.h"
#include "imagectl/UndoRecord.h"
#include "platform/window/Wnd.h"

namespace imagectl_mouse {

// Resource ids, loaded by UpdateCursor from m_hResource.
constexpr UINT kCursorArrowDrag = 11009;
constexpr UINT kCursorNew = 10004;
constexpr UINT kCursorTrace = 10005;
constexpr UINT kCursorAdd = 20312;
constexpr UINT kCursorSubtract = 20313;
// CursorId indexes this with the brush's sub-kind clamped to 0..7, so the table has to keep eight
// entries.
constexpr UINT kBrushCursors[8] = {273, 20305, 20306, 20307, 20308, 20309, 20310, 20311};

// GetKeyState sets the high bit while the key is held, which makes the SHORT negative. The toggle
// bit does not affect this test.
bool KeyDown(int vk)
{
    return GetKeyState(vk) < 0;
}

// Packs a point as mouse messages carry it, x in the low word and y in the high word. The mask
// keeps the sign bits of a negative x out of y: (-1, 2) becomes 0x0002FFFF.
LPARAM PointParam(CPoint pt)
{
    return static_cast<LPARAM>((pt.x & 0xFFFF) | (static_cast<DWORD>(pt.y) << 16));
}

bool IsViewStatus(int status)
{
    return status == 1 || status == 2;
}

} // namespace imagectl_mouse

// The cursor and key handlers ask for key states through this function object, so another source
// of key states can be put in its place.
std::function<bool(int vk)> CImageCtrl::s_keyDown = imagectl_mouse::KeyDown;

// ---- coordinates --------------------------------------------------------------------------------

void CImageCtrl::ClientToImagePoint(POINT* pt)
{
    if (!m_pDoc || !pt)
        return;
    CRect client;
    GetClientRect(&client);
    const CSize image = m_pDoc->GetImageSize();
    // MulDiv rounds to nearest and does not clamp: in a client 200 wide showing 800 pixels, x = 50
    // maps to 200 and x = 250 to 1000, beyond the picture. With a client width of zero MulDiv
    // returns -1.
    pt->x = MulDiv(pt->x, image.cx, client.Width());
    pt->y = MulDiv(pt->y, image.cy, client.Height());
}

// Each edge is scaled by itself, so two rectangles that share an edge still share it afterwards,
// while a width may differ by a pixel from the scaled width.
void CImageCtrl::ClientToImageRect(RECT* rc)
{
    if (!m_pDoc || !rc)
        return;
    CRect client;
    GetClientRect(&client);
    const CSize image = m_pDoc->GetImageSize();
    rc->left = MulDiv(rc->left, image.cx, client.Width());
    rc->right = MulDiv(rc->right, image.cx, client.Width());
    rc->top = MulDiv(rc->top, image.cy, client.Height());
    rc->bottom = MulDiv(rc->bottom, image.cy, client.Height());
}

void CImageCtrl::ImageToClientPoint(POINT* pt)
{
    if (!m_pDoc || !pt)
        return;
    CRect client;
    GetClientRect(&client);
    const CSize image = m_pDoc->GetImageSize();
    // This does not exactly undo ClientToImagePoint when the picture is shown smaller. With 800
    // pixels in a client of 200, x = 401 maps to 100, which maps back to 400.
    pt->x = MulDiv(pt->x, client.Width(), image.cx);
    pt->y = MulDiv(pt->y, client.Height(), image.cy);
}

void CImageCtrl::ImageToClientRect(RECT* rc)
{
    if (!m_pDoc || !rc)
        return;
    CRect client;
    GetClientRect(&client);
    const CSize image = m_pDoc->GetImageSize();
    rc->left = MulDiv(rc->left, client.Width(), image.cx);
    rc->right = MulDiv(rc->right, client.Width(), image.cx);
    rc->top = MulDiv(rc->top, client.Height(), image.cy);
    rc->bottom = MulDiv(rc->bottom, client.Height(), image.cy);
}

// ---- re-sending in a view status ----------------------------------------------------------------

BOOL CImageCtrl::ResendInViewStatus(UINT message, UINT nFlags, CPoint point, bool bAlwaysGrandparent)
{
    // FALSE tells the calling handler to go on with the message itself. TRUE tells it to stop, and
    // is returned even when there is no window to send to.
    if (!imagectl_mouse::IsViewStatus(m_nViewStatus))
        return FALSE;
    CWnd* parent = GetParent();
    if (!parent)
        return TRUE;
    // With no transform message set, the parent gets the point in its own client coordinates.
    // Otherwise, or when the caller insists, the message skips the parent and goes to the
    // grandparent.
    if (m_nTransformID == -1 && !bAlwaysGrandparent) {
        ClientToScreen(&point);
        parent->ScreenToClient(&point);
        parent->SendMessage(message, nFlags, imagectl_mouse::PointParam(point));
        return TRUE;
    }
    CWnd* grandparent = parent->GetParent();
    CRect rect;
    GetRectInContainer(&rect);
    // The control's place in the container turns the point into container coordinates: a click at
    // (5, 6) in a control placed at (30, 40) is sent as (35, 46).
    point.Offset(rect.left, rect.top);
    if (grandparent)
        grandparent->SendMessage(message, nFlags, imagectl_mouse::PointParam(point));
    return TRUE;
}

BOOL CImageCtrl::ResendNonClient(UINT message, WPARAM wParam, CPoint screenPoint)
{
    if (!imagectl_mouse::IsViewStatus(m_nViewStatus))
        return FALSE;
    CWnd* parent = GetParent();
    CWnd* grandparent = parent ? parent->GetParent() : nullptr;
    // Non-client messages carry screen coordinates, so the point is first made relative to this
    // window and then shifted by the control's place in the container.
    ScreenToClient(&screenPoint);
    CRect rect;
    GetRectInContainer(&rect);
    screenPoint.Offset(rect.left, rect.top);
    if (grandparent)
        grandparent->SendMessage(message, wParam, imagectl_mouse::PointParam(screenPoint));
    return TRUE;
}

// ---- gestures -----------------------------------------------------------------------------------

void CImageCtrl::RecordGestureStart(UINT nFlags)
{
    // Runs before the tool sees the press, so that what is recorded is the region as it stood
    // before the gesture.
    const int mode = m_pDoc->m_nRegionMode;
    if (mode == imagectl::REGION_SELECTION) {
        if (m_pDoc->HasSelection()) {
            RecordSelectionUndo();
            // A plain press in the new-selection mode starts afresh, so the old selection goes,
            // but only after its undo step is recorded. With Shift or Ctrl, or in an adding or
            // subtracting mode, it stays to be combined with the new one.
            if (m_nCombineMode == imagectl::COMBINE_NEW && !(nFlags & (MK_SHIFT | MK_CONTROL))) {
                ResetTrace();
                InvalidateAll();
            }
        } else {
            m_pPendingRegions = nullptr;
        }
        return;
    }
    // With the other marker there, the stroke ends in a cut-out: its copy of the picture starts now.
    const int type = m_pTool ? m_pTool->GetType() : TOOL_RECT;
    // These are the same three tools that OnLButtonUp does not finish at the release, so no copy
    // is begun for them here.
    const bool endsAtRelease = type != TOOL_POLYGON && type != TOOL_TRACE && type != TOOL_OUTLINE_DRAW;
    if (endsAtRelease && (mode == imagectl::REGION_FOREGROUND || m_pDoc->HasForeground()))
        m_pDoc->BeginCutoutCopy();
    CDibRegion* marker = m_pDoc->GetCurrentRegion();
    if (!marker) {
        m_pPendingRegions = nullptr;
        return;
    }
    // The pair goes into the undo record with only its before half set, and m_pPendingRegions
    // keeps pointing at the same object while the gesture runs.
    auto* pair = new RegionPair;
    pair->SetBefore(marker);
    PushMarkerUndo(
        new UndoRecord(mode == imagectl::REGION_FOREGROUND ? IMGUNDO_FG_MARKER : IMGUNDO_BG_MARKER, pair));
    m_pPendingRegions = pair;
}

bool CImageCtrl::OutlineToolActive() const
{
    return m_pTool && (m_pTool->GetType() == TOOL_OUTLINE_EDIT || m_pTool->GetType() == TOOL_OUTLINE_DRAW);
}

void CImageCtrl::FinishGesture()
{
    // The region's undo step is committed before the cut-out runs. When no cut-out follows, the
    // picture copy that RecordGestureStart may have begun is dropped instead.
    CommitRegionUndo();
    if (m_pDoc->m_nRegionMode != imagectl::REGION_SELECTION && m_pDoc->HasForeground())
        m_pDoc->RunCutout(true);
    else
        m_pDoc->DropCutoutCopy();
}

BOOL CImageCtrl::PressEndsGesture(UINT message, UINT nFlags, CPoint point)
{
    // A gesture of several clicks keeps the mouse between them. A press beyond the picture's own
    // window (its container's bars and buttons) is meant for what lies there: the gesture ends as a
    // change of tool ends it, and the press goes on.
    if (!CSelectTool::HasCapture(this))
        return FALSE;
    // The area that still belongs to the gesture is the whole parent window, not just this
    // control, so a press beside the picture can add to the gesture.
    CWnd* area = GetParent() ? GetParent() : this;
    CRect shown;
    area->GetWindowRect(&shown);
    CPoint screen = point;
    ClientToScreen(&screen);
    if (shown.PtInRect(screen))
        return FALSE;
    EndGestureForToolChange();
    InvalidateAll(); // wipes the gesture's lines
    const HWND target = ::WindowFromPoint(screen);
    // The press is passed on only to a window outside this control. Sending it to the control or
    // one of its children would bring it back into the gesture that has just ended.
    if (target && target != m_hWnd && !::IsChild(m_hWnd, target)) {
        ::ScreenToClient(target, &screen);
        ::SendMessage(target, message, nFlags, imagectl_mouse::PointParam(screen));
    }
    return TRUE;
}

void CImageCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The order matters: a press that was re-sent in a view status is never tested for ending a
    // gesture, and without a picture nothing further runs.
    if (ResendInViewStatus(WM_LBUTTONDOWN, nFlags, point, false) || !HasPicture() ||
        PressEndsGesture(WM_LBUTTONDOWN, nFlags, point))
        return;
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        // A press beside the picture, handed on by the container: a drag may start there, but it
        // is over no selection and leaves no point to trace from.
        m_bOverSelection = FALSE;
        if (m_pTool && m_pTool->GetType() == TOOL_TRACE)
            return;
    }
    // Begin and end are paired by hand here, so each return below has to call EndWaitCursor first.
    BeginWaitCursor();
    const bool modifiers = (nFlags & (MK_SHIFT | MK_CONTROL)) != 0;
    // A press that would subtract from nothing is ignored.
    if (!m_pDoc->HasSelection() && !m_pDoc->HasForeground() && !m_pDoc->HasBackground() &&
        (m_nCombineMode == imagectl::COMBINE_SUBTRACT || (nFlags & MK_SHIFT))) {
        EndWaitCursor();
        return;
    }
    // Marks the press as accepted. OnLButtonUp ignores a release that finds this flag clear, such
    // as one after a press turned away above.
    m_bButtonDown = TRUE;
    // The outline tools' vertices lie on the border: a press there edits it rather than dragging.
    if (m_pDoc->m_nRegionMode == imagectl::REGION_SELECTION && m_bOverSelection &&
        m_nCombineMode == imagectl::COMBINE_NEW && !modifiers && !OutlineToolActive()) {
        // The test relies on m_bOverSelection as the last mouse move left it; it is not worked out
        // again from the pressed point.
        BeginDragOut();
        // The drag takes the rest of the gesture, its release included.
        m_bButtonDown = FALSE;
        EndWaitCursor();
        return;
    }
    // The outline tools reshape the region they find, and their region command records the step.
    if (!CSelectTool::HasCapture(this) && !OutlineToolActive())
        RecordGestureStart(nFlags);
    // The trace works in picture pixels and finishes within the press, so it is handled here. The
    // other tools are given the point in client coordinates.
    if (m_pTool && m_pTool->GetType() == TOOL_TRACE) {
        CPoint image = point;
        ClientToImagePoint(&image);
        m_pDoc->TraceBoundary(nFlags, image.x, image.y, this, m_nTraceTolerance, m_nTraceMode);
        // Point and flags are kept so that EditRegion can repeat the trace from the same click
        // when the tolerance or the trace mode changes.
        m_ptTrace = image;
        m_nTraceKeyFlags = nFlags;
        // The combine mode is folded into the stored flags as the matching key: a press without
        // keys in the adding mode is kept as if Ctrl had been held.
        if (m_nCombineMode == imagectl::COMBINE_ADD)
            m_nTraceKeyFlags |= MK_CONTROL;
        else if (m_nCombineMode == imagectl::COMBINE_SUBTRACT)
            m_nTraceKeyFlags |= MK_SHIFT;
        m_nTraceUndoOffset = 0;
        // A trace has no later step to wait for, so its undo step is committed at the press.
        if (m_pDoc->HasSelection()) {
            InvalidateAll();
            CommitRegionUndo();
        }
    } else if (m_pTool) {
        m_pTool->OnLButtonDown(this, nFlags, point.x, point.y);
    }
    UpdateCursor();
    EndWaitCursor();
}

void CImageCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (ResendInViewStatus(WM_LBUTTONUP, nFlags, point, false) || !m_bButtonDown)
        return;
    // Cleared before the picture is checked, so the flag cannot stay set when the picture has gone
    // since the press.
    m_bButtonDown = FALSE;
    if (!HasPicture())
        return;
    if (m_pTool) {
        m_pTool->OnLButtonUp(this, nFlags, point.x, point.y);
        const int type = m_pTool->GetType();
        // A polygon or outline being drawn goes on over several clicks, and a trace was already
        // committed at the press.
        if (type != TOOL_POLYGON && type != TOOL_TRACE && type != TOOL_OUTLINE_DRAW) {
            InvalidateAll();
            if (type != TOOL_OUTLINE_EDIT)
                FinishGesture();
        }
    }
    // Puts back the mode that a right press replaced. While a tool still holds the mouse the
    // gesture is unfinished, so its marker mode has to last.
    if (!CSelectTool::HasCapture(this))
        m_pDoc->m_nRegionMode = m_pDoc->m_nSavedRegionMode;
}

void CImageCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (ResendInViewStatus(WM_LBUTTONDBLCLK, nFlags, point, true) || !HasPicture())
        return;
    if (m_pTool && (m_pTool->GetType() == TOOL_POLYGON || m_pTool->GetType() == TOOL_OUTLINE_DRAW)) {
        m_pTool->OnLButtonDblClk(this, nFlags, point.x, point.y);
        // Only the polygon is finished here. An outline gets no pending pair at the press, because
        // its region command records the step.
        if (m_pTool->GetType() == TOOL_POLYGON)
            FinishGesture();
    }
    m_pDoc->m_nRegionMode = m_pDoc->m_nSavedRegionMode;
    if (m_pDoc->HasSelection())
        InvalidateAll();
}

void CImageCtrl::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    OnLButtonDblClk(nFlags, point);
    Default();
}

void CImageCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (ResendInViewStatus(WM_RBUTTONDOWN, nFlags, point, true))
        return;
    if (HasPicture()) {
        // Moves the stored trace point off the picture, so the earlier click is no longer the one
        // a retrace would start from.
        m_ptTrace = CPoint(-1, -1);
        // During a gesture of several clicks the right button acts as one more left click, in the
        // mode the gesture already has.
        if (CSelectTool::HasCapture(this)) {
            OnLButtonDown(nFlags, point);
        } else if (m_pDoc->m_nRegionMode != imagectl::REGION_SELECTION) {
            // The right button paints the background marker until the release.
            m_pDoc->m_nSavedRegionMode = m_pDoc->m_nRegionMode;
            // The old mode has to be saved before this line overwrites it. A user painting
            // foreground gets background for this stroke, and foreground again when OnLButtonUp
            // restores the saved mode.
            m_pDoc->m_nRegionMode = imagectl::REGION_BACKGROUND;
            OnLButtonDown(nFlags, point);
        }
    }
    Default();
}

void CImageCtrl::OnRButtonUp(UINT nFlags, CPoint point)
{
    OnLButtonUp(nFlags, point);
    // The system's default handling of a right release is what sends WM_CONTEXTMENU, so it runs
    // after the gesture has ended.
    Default();
}

void CImageCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (ResendInViewStatus(WM_MOUSEMOVE, nFlags, point, false) || !HasPicture())
        return;
    // Tested only while the left button is up, so the answer stays as it was during a drag. The
    // next press and the cursor both depend on it.
    if (!(nFlags & MK_LBUTTON) && !m_bFeatherView && m_pDoc->m_nRegionMode == imagectl::REGION_SELECTION) {
        CPoint image = point;
        ClientToImagePoint(&image);
        m_bOverSelection = m_pDoc->IsPointInSelection(image.x, image.y);
    }
    if (m_pTool)
        m_pTool->OnMouseMove(this, nFlags, point.x, point.y);
    UpdateCursor();
}

// ---- non-client ---------------------------------------------------------------------------------

void CImageCtrl::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    // The hit-test code means nothing to the receiver of a client message, so a key flag is sent
    // in its place: 1 is MK_LBUTTON.
    if (!ResendNonClient(WM_LBUTTONDOWN, 1, point))
        TrackFrameDown(nHitTest, point);
}

void CImageCtrl::OnNcMouseMove(UINT nHitTest, CPoint point)
{
    if (!ResendNonClient(WM_MOUSEMOVE, 0, point))
        TrackFrameMove(nHitTest, point);
}

void CImageCtrl::OnNcLButtonUp(UINT, CPoint point)
{
    if (!ResendNonClient(WM_LBUTTONUP, 1, point))
        Default();
}

void CImageCtrl::OnNcLButtonDblClk(UINT, CPoint point)
{
    if (!ResendNonClient(WM_LBUTTONDBLCLK, 1, point))
        Default();
}

void CImageCtrl::OnNcRButtonDown(UINT, CPoint point)
{
    if (!ResendNonClient(WM_RBUTTONDOWN, 1, point))
        Default();
}

// ---- cursor and keys ----------------------------------------------------------------------------

UINT CImageCtrl::CursorId() const
{
    using namespace imagectl_mouse;
    if (!m_pDoc || !m_pTool)
        return 0;
    // The keys are asked for directly because OnDeselect also needs the cursor, and there no mouse
    // message supplies flags.
    const bool modifiers = s_keyDown(VK_SHIFT) || s_keyDown(VK_CONTROL);
    if (m_bOverSelection && m_nCombineMode == imagectl::COMBINE_NEW && !modifiers)
        return kCursorArrowDrag;
    switch (m_pTool->GetType()) {
    case TOOL_TRACE:
        return kCursorTrace;
    case TOOL_BRUSH:
        // A sub-kind outside the table takes the nearest end: 9 shows the last brush cursor, -1
        // the first.
        return kBrushCursors[std::clamp(m_pTool->GetSubKind(), 0, 7)];
    case TOOL_OUTLINE_EDIT:
        return 0;
    case TOOL_OUTLINE_DRAW:
        return kCursorNew;
    default:
        return m_nCombineMode == imagectl::COMBINE_ADD        ? kCursorAdd
               : m_nCombineMode == imagectl::COMBINE_SUBTRACT ? kCursorSubtract
                                                              : kCursorNew;
    }
}

void CImageCtrl::UpdateCursor()
{
    const UINT id = CursorId();
    // Id 0 leaves the present cursor alone, as does a missing resource module or a cursor that
    // fails to load.
    if (id == 0)
        return;
    HCURSOR cursor = m_hResource ? LoadCursor(m_hResource, MAKEINTRESOURCE(id)) : nullptr;
    if (cursor)
        SetCursor(cursor);
}

BOOL CImageCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    // TRUE stops the default handling, which would put the class cursor back over the one
    // UpdateCursor chose.
    return TRUE;
}

void CImageCtrl::HandleKey(UINT nChar)
{
    if (!HasPicture())
        return;
    const bool ctrl = s_keyDown(VK_CONTROL);
    if (ctrl && nChar == 'C') {
        CopySelection();
    } else if (ctrl && nChar == 'X') {
        CutSelection();
        m_ptTrace = CPoint(-1, -1);
        // Set at once, since no mouse move need follow a key press.
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    } else if (!ctrl && nChar == VK_DELETE) {
        ClearSelection();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    }
}

void CImageCtrl::OnKeyDown(UINT nChar, UINT, UINT)
{
    HandleKey(nChar);
    Default();
}

// ---- commands -----------------------------------------------------------------------------------

LRESULT CImageCtrl::OnToolCommand(WPARAM, LPARAM)
{
    return 0; // the control's toolbar window never exists
}

void CImageCtrl::OnDeselect()
{
    // Without a document there is nothing to take away.
    if (!HasPicture())
        return;
    // Cleared before the cursor is updated, or CursorId could still answer with the drag arrow.
    m_bOverSelection = FALSE;
    UpdateCursor();
    RecordSelectionUndo();
    m_pPendingRegions = nullptr;
    ResetTrace();
    // With nothing selected there is nothing to subtract from, and OnLButtonDown may then ignore
    // every press. The mode therefore returns to new, and the container is notified.
    if (m_nCombineMode == imagectl::COMBINE_SUBTRACT) {
        m_nCombineMode = imagectl::COMBINE_NEW;
        FireResetViewStatus();
    }
    InvalidateAll();
}

void CImageCtrl::OnUpdateSelectionCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc && m_pDoc->HasSelection());
}
