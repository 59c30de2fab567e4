// The folder tree's drag and drop: a folder dragged inside the tree onto another, and the pointer
// tracking and autoscroll that drags coming from elsewhere (the browser, the desktop) share.
#include "browser/FolderTreeCtrl.h"

namespace folder_tree_drag {

enum DragCursor { kCopy, kCopyRefused, kMove, kMoveRefused };

// The item count steps down from an item, or null when the tree ends first.
HTREEITEM VisibleAfter(const CTreeCtrl& tree, HTREEITEM item, int count)
{
    for (; item && count > 0; --count)
        item = tree.GetNextVisibleItem(item);
    return item;
}

} // namespace folder_tree_drag

void CFolderTreeCtrl::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    const HTREEITEM item = nm->itemNew.hItem;
    if (!item || !m_bDragEnabled || IsDragging() || IsDriveItem(item))
        return;
    // The roots and the user's own folders stay where they are, as they cannot be renamed or
    // deleted either.
    int kind, state, high;
    GetItemInfo(item, kind, state, high);
    if (kind == kindDesktop || kind == kindMyDocuments || kind == kindComputer || kind == kindFavoritesRoot)
        return;
    CPoint corner(0, 0);
    m_pDragImage = CreateDragImage(item, &corner);
    if (!m_pDragImage)
        return;
    if (!m_hDragCursors[0]) {
        using namespace folder_tree_drag;
        m_hDragCursors[kCopy] = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_DRAG_COPY));
        m_hDragCursors[kCopyRefused] = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_DRAG_COPY_NONE));
        m_hDragCursors[kMove] = LoadCursor(nullptr, IDC_ARROW);
        m_hDragCursors[kMoveRefused] = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_DRAG_NONE));
    }
    const CPoint drag(nm->ptDrag);
    m_hDragSource = item;
    m_hDropTarget = nullptr;
    m_pDragImage->BeginDrag(0, drag - corner);
    m_ptLastDrag = drag;
    m_nDragKeys = 0;
    CPoint screen = drag;
    ClientToScreen(&screen);
    CImageList::DragEnter(nullptr, screen);
    SetCapture();
    m_nScrollTimer = SetTimer(TIMER_AUTOSCROLL, kAutoScrollMs, nullptr);
}

void CFolderTreeCtrl::HighlightDropTarget(HTREEITEM item)
{
    CImageList::DragShowNolock(FALSE);
    SelectDropTarget(item);
    m_hDropTarget = item;
    CImageList::DragShowNolock(TRUE);
}

void CFolderTreeCtrl::TrackDragPoint(CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // The target is the item under the pointer: over blank space below the last row, or off the
    // tree, there is none, so that a release there drops nothing on the folder passed last.
    const HTREEITEM hit = client.PtInRect(point) ? HitTest(point) : nullptr;
    const BOOL changed = hit != m_hDropTarget;
    if (changed)
        HighlightDropTarget(hit);
    m_ptLastDrag = point;
}

void CFolderTreeCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!IsDragging()) {
        CTreeCtrl::OnMouseMove(nFlags, point);
        return;
    }
    using namespace folder_tree_drag;
    m_nDragKeys = nFlags;
    CPoint screen = point;
    ClientToScreen(&screen);
    CImageList::DragMove(screen);
    TrackDragPoint(point);
    CRect client;
    GetClientRect(&client);
    const BOOL valid = client.PtInRect(point) && ValidateDropTarget(m_hDragSource, m_hDropTarget);
    const BOOL copy = (nFlags & MK_CONTROL) != 0;
    ::SetCursor(m_hDragCursors[copy ? (valid ? kCopy : kCopyRefused) : (valid ? kMove : kMoveRefused)]);
}

void CFolderTreeCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (IsDragging()) {
        m_nDragKeys = nFlags;
        CRect client;
        GetClientRect(&client);
        EndDrag(!client.PtInRect(point));
    }
    CTreeCtrl::OnLButtonUp(nFlags, point);
}

void CFolderTreeCtrl::EndDrag(BOOL cancel)
{
    if (!IsDragging())
        return;
    KillTimer(m_nScrollTimer);
    m_nScrollTimer = 0;
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    if (GetCapture() == this)
        ReleaseCapture();
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    delete m_pDragImage;
    m_pDragImage = nullptr;
    SelectDropTarget(nullptr);
    const HTREEITEM source = m_hDragSource;
    // A folder removed while it was shown still takes the drop, to say that it is gone.
    const HTREEITEM target =
        IsGoneFolder(m_hDropTarget) ? m_hDropTarget : ValidateDropTarget(source, m_hDropTarget);
    m_hDragSource = m_hDropTarget = nullptr;
    if (cancel || !target)
        return;
    // The keys held as the button came up: Ctrl copies, Shift bypasses the trash's undo.
    const BOOL copy = (m_nDragKeys & MK_CONTROL) != 0;
    const BOOL withUndo = (m_nDragKeys & MK_SHIFT) == 0;
    DropFolder(source, target, copy, withUndo);
}

void CFolderTreeCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != TIMER_AUTOSCROLL || !m_nScrollTimer) {
        CTreeCtrl::OnTimer(nIDEvent);
        return;
    }
    CPoint screen;
    GetCursorPos(&screen);
    AutoScrollStep(screen);
}

void CFolderTreeCtrl::AutoScrollStep(CPoint screen)
{
    using namespace folder_tree_drag;
    CImageList::DragMove(screen);
    const HTREEITEM first = GetFirstVisibleItem();
    CRect row;
    if (!first || !GetItemRect(first, &row, FALSE))
        return;
    const int h = row.Height();
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    const int y = screen.y;
    // Near the top a line up, near the bottom a line down; the row the pointer is on (the edge
    // row, or the one inside it) takes the highlight.
    if (y > client.top && y < client.top + 2 * h) {
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        const HTREEITEM top = GetFirstVisibleItem();
        if (const HTREEITEM target = y < client.top + h ? top : VisibleAfter(*this, top, 1))
            HighlightDropTarget(target);
    } else if (y > client.bottom - 2 * h && y < client.bottom) {
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        const int rows = static_cast<int>(GetVisibleCount());
        const HTREEITEM top = GetFirstVisibleItem();
        if (const HTREEITEM target = VisibleAfter(*this, top, y > client.bottom - h ? rows - 1 : rows - 2))
            HighlightDropTarget(target);
    }
    // Only up and down: scrolled across, the folder names would leave the view for the rest of
    // the drag and after it.
}

void CFolderTreeCtrl::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CImageList::DragShowNolock(FALSE);
    CTreeCtrl::OnVScroll(nSBCode, nPos, pScrollBar);
    CImageList::DragShowNolock(TRUE);
}

void CFolderTreeCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CImageList::DragShowNolock(FALSE);
    CTreeCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
    CImageList::DragShowNolock(TRUE);
}

HTREEITEM CFolderTreeCtrl::DragOverPoint(CPoint point)
{
    if (point != m_ptLastDrag) {
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
    }
    CRect client;
    GetClientRect(&client);
    TrackDragPoint(point);
    if (!client.PtInRect(point))
        return nullptr;
    return ValidateDropTarget(nullptr, HitTest(point));
}

void CFolderTreeCtrl::StartAutoScroll()
{
    m_hDropTarget = nullptr;
    CPoint cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    m_ptLastDrag = cursor;
    m_nScrollTimer = SetTimer(TIMER_AUTOSCROLL, kAutoScrollMs, nullptr);
}

void CFolderTreeCtrl::StopAutoScroll()
{
    if (m_nScrollTimer)
        KillTimer(m_nScrollTimer);
    m_nScrollTimer = 0;
    HighlightDropTarget(nullptr);
}
