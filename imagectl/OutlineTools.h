// The two tools that work on the selection's outline polylines: one drags single vertices, the
// other redraws a piece of the border between two points where a drawn line meets it.
#pragma once

#include <vector>

#include "imagectl/SelectTool.h"

class CImageDoc;

class COutlineEditTool : public CSelectTool {
public:
    // Sub-kinds 1 to 3 show the cross over vertices but move none.
    explicit COutlineEditTool(int nSubKind) : CSelectTool(TOOL_OUTLINE_EDIT), m_nSubKind(nSubKind) {}
    void OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    int GetSubKind() const override { return m_nSubKind; }
    // Whether the pick still names a vertex of the outlines as they are now.
    bool PickValid(const CImageDoc* pDoc) const;

    int m_nSubKind;
    int m_nLine = -1;
    int m_nPrevious = -1;
    int m_nNext = -1;
    int m_nPicked = -1;
    CPoint m_ptPrevious{0, 0};
    CPoint m_ptNext{0, 0};
    CPoint m_ptPicked{0, 0};

private:
    void DrawFeedback(CImageCtrl* pCtrl, CPoint pt) const;
    const CImageDoc* m_pPickDoc = nullptr;
    unsigned m_nPickGeneration = 0;
};

class COutlineDrawTool : public CSelectTool {
public:
    COutlineDrawTool() : CSelectTool(TOOL_OUTLINE_DRAW) {}
    void OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonDblClk(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;

    // Points in picture pixels joined so that no step is wider than one pixel.
    static std::vector<POINT> Densify(const std::vector<POINT>& points);
    // Replaces the arc of polyline between the two places where path meets it by path's section
    // between them; a path meeting it fewer than twice leaves it as it is.
    static void Splice(std::vector<POINT>& polyline, const std::vector<POINT>& path);

    BOOL m_bFirstSegment = TRUE;
    CPoint m_ptFirst{0, 0};
    CPoint m_ptLast{0, 0};
    std::vector<POINT> m_points;
};
