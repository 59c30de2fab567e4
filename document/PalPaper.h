// The page: its objects in z-order (head = bottom), their drawing with culling of hidden pictures,
// z-order steps, grouping and the geometric questions the view asks.
#pragma once

#include "platform/Afx.h"
#include "document/PalObj.h"
#include "document/PalSite.h"

class CPalPaper : public CObject {
    DECLARE_SERIAL(CPalPaper)
public:
    // Drag modes of the pointer tool.
    static constexpr int kDragIdle = 0;
    static constexpr int kDragRubberBand = 1;
    static constexpr int kDragMove = 2;
    static constexpr int kDragResize = 3;
    static constexpr int kDragRotate = 4;

    CPalPaper();
    ~CPalPaper() override;
    CPalPaper(const CPalPaper&) = delete;
    CPalPaper& operator=(const CPalPaper&) = delete;

    IPalDocSite* GetDocument() const { return m_pDocument; }
    CObList& GetObjects() { return m_objects; }

    // ---- object list ----
    void AddObject(CPalObj* pObj, BOOL bUndo);
    void RemoveObject(CPalObj* pObj);
    void InsertAt(int nIndex, CPalObj* pObj);
    int IndexOf(const CPalObj* pObj) const;
    void ReplaceObject(CPalObj* pOld, CPalObj* pNew);
    void UpdateObject(CPalObj* pObj);

    // ---- geometry ----
    void GetListBounds(CRect& rect, CObList& list);
    CPalObj* ObjectAt(CPoint pt);
    void ScaleObjects(int nNewWidth, int nNewHeight);
    CPoint ScalePoint(CPoint pt, CSize oldSize, CSize newSize) const;

    // ---- z-order and groups ----
    void SendBackward(IPalViewSite* pView, BOOL bUndo);
    void BringForward(IPalViewSite* pView, BOOL bUndo);
    void SendToBack(IPalViewSite* pView, BOOL bUndo);
    void BringToFront(IPalViewSite* pView, BOOL bUndo);
    void Group(IPalViewSite* pView);
    void Ungroup(IPalViewSite* pView);

    // ---- painting ----
    // A null view draws without a view; a null stop object draws everything; an empty clip
    // rectangle means the DC's clip box.
    void Draw(CDC* pDC, IPalViewSite* pView, CPalObj* pStop, CRect rectClip);
    BOOL IsOpaque(CPalObj* pObj, BOOL bDragScroll) const;
    // The rubber band of the pointer tool, drawn by inversion: drawing it twice erases it.
    void DrawRubberBand(CDC* pDC, const CRect& rect);
    void DrawObject(CDC* pDC, CPalObj* pObj);

public:
    // Pointer-tool state, kept here for the select and draw tools.
    int m_nDragMode;
    IPalDocSite* m_pDocument;
    BOOL m_bRotateMode;
    BOOL m_bShiftDown;
    BOOL m_bCtrlDown;
    CRect m_rectPage;
    CPoint m_ptPress;
    CPoint m_ptLast;
    CObList m_objects;
    UINT m_nPressFlags;
    int m_nDragHandle;
    CPalObj* m_pDragObject;
    int m_nGapLeft, m_nGapRight, m_nGapTop, m_nGapBottom;
    BOOL m_bNewObject;
    BOOL m_bFirstMovePending;
    BOOL m_bDeselectOnRelease;

private:
    void ZOrderStep(IPalViewSite* pView, BOOL bUndo, int nKind);
    void MarkMoved(IPalViewSite* pView, CPalObj* pObj);
    void SetModified();
};
