// The straight line of the page: one diagonal of its rectangle, drawn thin or as a band, with
// optional arrow heads, two handles and 30-degree snapping.
#pragma once

#include <vector>

#include "document/PalObj.h"

class CPalLine : public CPalObj {
    DECLARE_SERIAL(CPalLine)
public:
    // Line-end kinds: 1 and 4 open arrows, 2 and 5 filled arrows (4 and 5 at the start).
    static constexpr int kEndOpen = 1;
    static constexpr int kEndFilled = 2;
    static constexpr int kStartOpen = 4;
    static constexpr int kStartFilled = 5;
    static constexpr int kBandWidth = 4; // pens at least this wide draw a filled band

    CPalLine();
    CPalLine(int x, int y, CPalPaper* pPaper);

    void Serialize(CArchive& ar) override;
    int GetKind() const override { return kKindLine; }
    void GetBoundRect(CRect& rect, BOOL bCurrent) override;
    void SetStartRect(int x, int y) override;
    void InvalidateChange(CPalView* pView) override;
    void MoveHandleTo(UINT nFlags, int x, int y, int nHandle, CPalView* pView) override;
    void MoveBy(int dx, int dy, CPalView* pView) override;
    void GetShapePoints(std::vector<CPoint>& pts, BOOL bCurrent) override;
    void DrawShape(CDC* pDC, const CRect& rect) override;
    void Transform(const CPalMatrix& m, const CRect& rect) override;
    int GetHandleCount() const override { return 2; }
    void GetHandle(CPoint& pt, int& nHandle) const override;
    void GetHitRgn(CRgn& rgn) override;

    static BOOL IsFalling(POINT p1, POINT p2) { return PalGeo::IsFalling(p1, p2) ? TRUE : FALSE; }
    static CPoint SnapAngle(POINT anchor, POINT p) { return PalGeo::SnapLineAngle(anchor, p); }
    void SetStyleIndex(int nIndex);
    // The region of the line's band, with its decorations when full.
    void GetLineRgn(BOOL bCurrent, CRgn& rgn, BOOL bFull);
    // Moves the first point and the segments with a paper-size change.
    void ScalePoints(SIZE oldSize, SIZE newSize);
    // The two ends the line is drawn between (start geometry, turned by the angle).
    void GetEnds(BOOL bCurrent, POINT ends[2]) const;

    CPoint m_ptFirst;
    CRect m_rectSeg;
    CPoint m_ptGroupFirst;
    CPoint m_ptFirstSaved;
    BOOL m_bHandleDrag;
    BOOL m_bLayoutRef;
    BOOL m_bFalling;
    CRect m_rectSegRef;
    CPoint m_ptGroupEnds[2];
    BOOL m_bSwapEnds;
    CRect m_rectSegSaved;
    CPoint m_ptBand[4];
    CPoint m_ptAnchor;

private:
    void InitLine();
    // The polygons whose union is the line's region.
    void GetLinePolygons(BOOL bCurrent, BOOL bFull, int nMinWidth, std::vector<std::vector<POINT>>& polys);
    void DrawBody(CDC* pDC, POINT e1, POINT e2, POINT first);
    void DrawSegmentOutline(CDC* pDC, POINT e1, POINT e2);
    // Which of the line's ends carries the start decoration: 0 for a, 1 for b.
    static int EndOfFirstPoint(POINT a, POINT b, POINT first);
};
