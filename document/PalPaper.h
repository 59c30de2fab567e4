// The page: its objects in z-order (head = bottom), their drawing with culling of hidden pictures,
// z-order steps, grouping and the geometric questions the view asks.
#pragma once

#include "platform/Afx.h"
#include "document/PalObj.h"
class CPalView;
class CPalDoc;
class CPalUndo;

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

    CPalDoc* GetDocument() const { return m_pDocument; }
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
    void SendBackward(CPalView* pView, BOOL bUndo);
    void BringForward(CPalView* pView, BOOL bUndo);
    void SendToBack(CPalView* pView, BOOL bUndo);
    void BringToFront(CPalView* pView, BOOL bUndo);
    void Group(CPalView* pView);
    void Ungroup(CPalView* pView);

    // ---- painting ----
    // A null view draws without a view; a null stop object draws everything; an empty clip
    // rectangle means the DC's clip box.
    void Draw(CDC* pDC, CPalView* pView, CPalObj* pStop, CRect rectClip);
    BOOL IsOpaque(CPalObj* pObj, BOOL bDragScroll) const;
    // Where the selection may be moved to: the document's desktop, or the page without one.
    CRect DesktopRect() const;
    // The rubber band of the pointer tool, drawn by inversion: drawing it twice erases it.
    void DrawRubberBand(CDC* pDC, const CRect& rect);
    void DrawObject(CDC* pDC, CPalObj* pObj);

public:
    // Pointer-tool state, kept here for the select and draw tools.
    int m_nDragMode;
    CPalDoc* m_pDocument;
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
    BOOL m_bDeselectOnRelease;

    // ---- the pointer and drawing tools (positions in page units) ----
    void OnLButtonDown(UINT nFlags, int x, int y, CPalView* pView);
    void OnMouseMove(UINT nFlags, int x, int y, CPalView* pView);
    void OnLButtonUp(UINT nFlags, int x, int y, CPalView* pView);
    BOOL OnRButtonDown(UINT nFlags, int x, int y, CPalView* pView);
    void TrackMove(UINT nFlags, int x, int y, CPalView* pView);
    void OnRButtonUp(UINT nFlags, int x, int y, CPalView* pView);
    void OnDragEndMove(CPalView* pView);
    void MoveSelectionToPage(CPalView* pView, CPalPaper* pTarget, int nPage, BOOL bCopy, int nIndex);
    void OnDragEndCancel(CPalView* pView);
    void UpdateDragModifiers(CPalView* pView);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CPalView* pView);
    BOOL CanMoveSelectionBy(CPalView* pView, int dx, int dy);
    void MoveSelectionBy(CPalView* pView, int dx, int dy);
    void CancelDrag();
    void SelectInRect(CRect band, BOOL bShift, CPalView* pView);
    static int SnapToGrid(int c);
    static CPoint SnapPoint(CPoint pt);
    CPalObj* CreateToolObject(int nTool, CPoint pt);

    // The index of this page in its document.
    int PageIndex() const;
    // A record of the kind for this page of its document.
    CPalUndo* NewRecord(int nKind);

private:
    BOOL m_bReplayingDrag = FALSE; // a changed modifier replays the drag at its last point
    void HoverAt(UINT nFlags, CPoint p, CPalView* pView);
    void ComputeSelectionGaps(CPalView* pView, CPoint pt);
    // A move, resize or rotate record of the selection, its snapshots set back to before the drag.
    CPalUndo* MakeDragRecord(int nKind, CPalView* pView);
    void ZOrderStep(CPalView* pView, BOOL bUndo, int nKind);
    void MarkMoved(CPalView* pView, CPalObj* pObj);
    void SetModified();
};
