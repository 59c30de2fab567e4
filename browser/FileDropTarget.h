// The browser panel's side of drag and drop: the source of its selected files dragged out, and the
// target that takes files dropped on it into its folder.
#pragma once

#include "platform/Afx.h"
#include "platform/ole/DragDrop.h"

class CImageBrowserDlg;

class CFileDropSource : public COleDropSource {
public:
    explicit CFileDropSource(CImageBrowserDlg* pOwner) : m_pOwner(pOwner) {}
    CImageBrowserDlg* m_pOwner;
};

class CFileDropTarget : public COleDropTarget {
public:
    // Stores the window with the registration.
    BOOL Register(CWnd* pWnd);

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

    CWnd* m_pWnd = nullptr;
    // FALSE while the panel drags its own files, so it never takes them back.
    BOOL m_bEnabled = TRUE;
    BOOL m_bAccepted = FALSE;

private:
    DROPEFFECT EffectFor(DWORD dwKeyState) const;
};
