/*
 * Carries files in and out of the panel by OLE drag and drop, as CF_HDROP lists. For a drop,
 * OnDragEnter decides once whether the data is acceptable, OnDragOver and OnDrop rely on that
 * answer, and the panel's DropFiles does the work. For a drag out, OnBeginDrag lists the selected
 * paths, shows a thumbnail under the pointer and blocks the panel's own target until DoDragDrop
 * returns.
 */
#include "browser/FileDropTarget.h"

#include "browser/ImageBrowserDlg.h"
#include <memory>
#include <vector>

#include "platform/shell/FileOp.h"

BOOL CFileDropTarget::Register(CWnd* pWnd)
{
    if (!COleDropTarget::Register(pWnd))
        return FALSE;
    m_pWnd = pWnd;
    return TRUE;
}

DROPEFFECT CFileDropTarget::EffectFor(DWORD dwKeyState) const
{
    if (!m_bAccepted)
        return DROPEFFECT_NONE;
    // Moving is the default; Ctrl alone makes it a copy, whatever volume the files are on.
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DROPEFFECT CFileDropTarget::OnDragEnter(CWnd*, COleDataObject* pDataObject, DWORD dwKeyState, CPoint)
{
    m_bAccepted = m_bEnabled && pDataObject->IsDataAvailable(CF_HDROP);
    return EffectFor(dwKeyState);
}

DROPEFFECT CFileDropTarget::OnDragOver(CWnd* pWnd, COleDataObject*, DWORD dwKeyState, CPoint point)
{
    // Only a drag image some panel began follows the pointer here.
    if (CImageList::MvDragState(nullptr, nullptr)) {
        CPoint screen = point;
        if (pWnd)
            pWnd->ClientToScreen(&screen);
        CImageList::DragMove(screen);
    }
    return EffectFor(dwKeyState);
}

BOOL CFileDropTarget::OnDrop(CWnd*, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint)
{
    // Null when Register has not succeeded or was given another kind of window; the drop is then
    // refused.
    auto* pPanel = dynamic_cast<CImageBrowserDlg*>(m_pWnd);
    if (!m_bAccepted || !pPanel)
        return FALSE;
    return pPanel->DropFiles(pDataObject, dropEffect == DROPEFFECT_MOVE);
}

// ---- the panel's side --------------------------------------------------------------------------------
BOOL CImageBrowserDlg::BrowsesFiles() const
{
    // slotPicker and slotBrowserPane are left out on purpose of the test: a panel owned only by
    // those still drags files and takes them.
    for (int slot : {slotEffectGallery, slotFrame, slotBlend, slotBackground, slotColorEffect, slotLayers})
        if (m_pOwners[slot])
            return FALSE;
    return TRUE;
}

int CImageBrowserDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Asked once, at creation: an owner that fills its slot later does not undo the registration.
    if (BrowsesFiles())
        m_dropTarget.Register(this);
    return 0;
}

void CImageBrowserDlg::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (!BrowsesFiles())
        return;
    CStringList selected;
    GetSelectedPaths(selected);
    std::vector<CString> paths;
    for (POSITION pos = selected.GetHeadPosition(); pos;)
        paths.push_back(selected.GetNext(pos));
    HGLOBAL list = MvMakeDropFiles(paths);
    if (!list)
        return;
    // The item's thumbnail cell follows the pointer, held where it was taken (the cell is drawn
    // inset in its item in the thumbnail view).
    const auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    CPoint corner(0, 0);
    // This image only yields the corner and shows that the item can be dragged with a picture; the
    // one that follows the pointer comes from m_imlThumbs.
    std::unique_ptr<CImageList> listImage(nm && m_pCurList ? m_pCurList->CreateDragImage(nm->iItem, &corner) : nullptr);
    BOOL dragImage = FALSE;
    if (listImage) {
        if (m_pCurList == &m_listThumb)
            corner += CSize(8, 2);
        // The hot spot is the pointer's offset from the cell's corner: with the item at (100, 50),
        // moved to (108, 52) in the thumbnail view, a drag begun at (120, 60) holds the cell at
        // (12, 8).
        dragImage = m_imlThumbs.BeginDrag(nm->iItem, CPoint(nm->ptAction) - corner);
        CPoint screen = nm->ptAction;
        m_pCurList->ClientToScreen(&screen);
        if (dragImage)
            CImageList::DragEnter(nullptr, screen);
    }
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, list);
    CFileDropSource dropSource(this);
    m_dropTarget.m_bEnabled = FALSE;
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, nullptr, &dropSource);
    m_dropTarget.m_bEnabled = TRUE;
    if (dragImage) {
        CImageList::DragLeave(nullptr);
        CImageList::EndDrag();
    }
    // Moved away, the files leave the panel.
    if (effect == DROPEFFECT_MOVE)
        SetFolder(m_strFolder);
}
