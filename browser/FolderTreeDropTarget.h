// The folder tree as a place to drop files: pictures dragged from the browser panel, or files from
// the desktop's file manager, land in the folder under the pointer (moved, or copied with Ctrl).
// Registered on the folder dialog's window; it works on that dialog's tree.
#pragma once

#include "platform/Afx.h"
#include "platform/ole/DragDrop.h"

class CFolderTreeCtrl;

class CFolderTreeDropTarget : public COleDropTarget {
public:
    explicit CFolderTreeDropTarget(CFolderTreeCtrl& tree) : m_tree(tree) {}

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    // The drag carries a dropped-file list.
    BOOL m_bHasFiles = FALSE;

private:
    // The target item at a point of the registered window, or null.
    HTREEITEM TargetAt(CWnd* pWnd, CPoint point);
    DROPEFFECT EffectFor(HTREEITEM target, DWORD dwKeyState) const;

    CFolderTreeCtrl& m_tree;
};
