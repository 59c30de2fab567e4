// The page view's side of drag and drop: the target registered on the view, and the source of a
// picture or text object dragged out of it as a file.
#pragma once

#include "platform/Afx.h"

class CPalView;
class CPalObj;

// Formats a drop may bring besides the files, text and the program's own objects.
extern const CLIPFORMAT cfObjectDescriptor;
extern const CLIPFORMAT cfStringList;
extern const CLIPFORMAT cfRichText;

class CPalDropTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) override;

    BOOL m_bOwnDragPending = FALSE;
    BOOL m_bOwnDragBack = FALSE;
    CPoint m_ptDescriptorOffset{0, 0};
    DROPEFFECT m_nLastEffect = DROPEFFECT_NONE;
    BOOL m_bAcceptable = FALSE;
    CPoint m_ptLast{0, 0};
    CSize m_sizeDescriptor{0, 0};
    CPalView* m_pView = nullptr;

private:
    BOOL DropFiles(COleDataObject* pDataObject, CPoint point);
    BOOL DropPathList(COleDataObject* pDataObject, CPoint point);
    // The embedded object's outline at a client point, drawn by inversion.
    void DrawFeedback(CPoint point);
    // A dropped picture is inserted at the point, which then moves on for the next one; a text
    // file only moves it. FALSE for any other kind of file.
    BOOL PlaceDroppedPath(const CString& path, CPoint& point);
};

class CPalDropSource : public COleDropSource {
public:
    CPalDropSource(CPalView* pView, CPalObj* pObj, const CString& strFile, int nFormat)
        : m_pObj(pObj), m_strFile(strFile), m_nFormat(nFormat), m_pView(pView)
    {
    }

    SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) override;

    BOOL m_bCancelled = FALSE;
    CPalObj* m_pObj;
    CString m_strFile;
    int m_nFormat;
    CPalView* m_pView;
};
