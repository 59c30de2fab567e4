/*
 * Turns an OLE drag over the folder dialog into a drop on one tree item. OnDragEnter asks once
 * whether the drag carries files, and OnDragOver and OnDrop reuse that answer while TargetAt finds
 * the item afresh for the current point. Without a tree window TargetAt yields null, which
 * EffectFor turns into a refusal.
 */
#include "browser/FolderTreeDropTarget.h"

#include "browser/FolderTreeCtrl.h"

HTREEITEM CFolderTreeDropTarget::TargetAt(CWnd* pWnd, CPoint point)
{
    if (!m_tree.GetSafeHwnd())
        return nullptr;
    // The point is the dialog's; the tree covers it.
    if (pWnd && pWnd != &m_tree)
        pWnd->MapWindowPoints(&m_tree, &point, 1);
    if (const HTREEITEM target = m_tree.DragOverPoint(point))
        return target;
    // A folder removed while it was shown takes the drop only to say that it is gone.
    const HTREEITEM hit = m_tree.HitTest(point);
    return m_tree.IsGoneFolder(hit) ? hit : nullptr;
}

DROPEFFECT CFolderTreeDropTarget::EffectFor(HTREEITEM target, DWORD dwKeyState) const
{
    if (!target || !m_bHasFiles)
        return DROPEFFECT_NONE;
    // Depends only on the Ctrl key, so pressing or releasing it during the drag changes the effect
    // at the next OnDragOver.
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CFolderTreeDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    m_bHasFiles = pDataObject->IsDataAvailable(CF_HDROP);
    const HTREEITEM target = TargetAt(pWnd, point);
    if (m_tree.GetSafeHwnd())
        m_tree.StartAutoScroll();
    return EffectFor(target, dwKeyState);
}

DROPEFFECT CFolderTreeDropTarget::OnDragOver(CWnd* pWnd, COleDataObject*, DWORD dwKeyState, CPoint point)
{
    return EffectFor(TargetAt(pWnd, point), dwKeyState);
}

void CFolderTreeDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (m_tree.GetSafeHwnd())
        m_tree.StopAutoScroll();
    COleDropTarget::OnDragLeave(pWnd);
}

BOOL CFolderTreeDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    if (!m_tree.GetSafeHwnd())
        return FALSE;
    const HTREEITEM target = TargetAt(pWnd, point);
    // A drop ends the drag without OnDragLeave, so the scrolling begun in OnDragEnter has to be
    // stopped here too.
    m_tree.StopAutoScroll();
    if (!target || !m_bHasFiles)
        return FALSE;
    return m_tree.DropFiles(pDataObject, target, dropEffect == DROPEFFECT_MOVE);
}
