// The control's side of drag and drop: the source of a drag of its selection, and the target
// its window registers.
#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/ole/DragDrop.h"

class CImageCtrl;
class CImageDoc;

// The file named by m_strFile is written through m_pCtrl at the drop. A null m_pDoc cancels the
// drag at the next query, and a null m_pCtrl turns the drop into a cancel.
class CImageDropSource : public COleDropSource {
public:
    CImageDropSource(const CString& strFile, CImageDoc* pDoc, CImageCtrl* pCtrl)
        : m_strFile(strFile), m_pDoc(pDoc), m_pCtrl(pCtrl)
    {
    }

    SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) override;
    SCODE GiveFeedback(DROPEFFECT dropEffect) override;

    CString m_strFile;
    CImageDoc* m_pDoc;
    CImageCtrl* m_pCtrl;
    // Follows the last feedback: FALSE after DROPEFFECT_NONE. It starts TRUE, so a drop before any
    // feedback still writes the file.
    BOOL m_bEffectShown = TRUE;
};

class CImageDropTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    BOOL m_bAccept = FALSE;
    // While this is set, OnDrop returns FALSE before it touches the data object.
    BOOL m_bDraggingFromSelf = FALSE;
    CImageCtrl* m_pOwner = nullptr;
};
