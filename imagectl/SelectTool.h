// The control's mouse tools. Each gets the gesture in client pixels and hands one shape, in
// picture pixels, to the document, which joins it into the region of the region mode.
#pragma once

#include <vector>

#include "platform/base/Geometry.h"
#include "platform/base/String.h"
#include "platform/base/WinTypes.h"

class CImageCtrl;

// Tool numbers, as CMD_GET_TOOL_TYPE reports them; also the shape kind the tools hand on.
enum ToolType : int {
    TOOL_RECT = 0,
    TOOL_CIRCLE = 1,
    TOOL_ELLIPSE = 2,
    TOOL_POLYGON = 4,
    TOOL_STROKE = 5,
    TOOL_TRACE = 6,
    TOOL_SHAPE_8 = 7,
    TOOL_SHAPE_32 = 10,
    TOOL_BRUSH = 11,
    TOOL_OUTLINE_EDIT = 12,
    TOOL_OUTLINE_DRAW = 13,
};

class CSelectTool {
public:
    explicit CSelectTool(int nType) : m_nType(nType) {}
    virtual ~CSelectTool() = default;
    CSelectTool(const CSelectTool&) = delete;
    CSelectTool& operator=(const CSelectTool&) = delete;

    virtual void OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y);
    virtual void OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y);
    virtual void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y);
    // The gestures that span several clicks (polygon, outline draw) end with a double-click.
    virtual void Finish(CImageCtrl* pCtrl, UINT nFlags, int x, int y)
    {
        OnLButtonDblClk(pCtrl, nFlags, x, y);
    }
    virtual void OnLButtonDblClk(CImageCtrl*, UINT, int, int) {}

    int GetType() const { return m_nType; }
    // The brush's size and shape (0..7); 0 for every other tool.
    virtual int GetSubKind() const { return 0; }

    // The combine rule: Shift or subtract mode subtracts, anything else adds.
    static int CombineMode(const CImageCtrl* pCtrl, UINT nFlags);
    static bool HasCapture(const CImageCtrl* pCtrl);

    CPoint m_ptAnchor{0, 0};
    CPoint m_ptCurrent{0, 0};
    int m_nType;
    BOOL m_bButtonDown = FALSE;
};

class CRectSelectTool : public CSelectTool {
public:
    explicit CRectSelectTool(int nType) : CSelectTool(nType) {}
    void OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;

protected:
    // The rubber band from the anchor to a point, normalised.
    virtual CRect BandTo(CPoint pt) const;
    virtual void DrawBand(CImageCtrl* pCtrl, const CRect& band) const;
    // The shape the release joins (client pixels); empty: nothing.
    virtual bool ReleaseShape(CPoint pt, CRect* pShape) const;
};

class CCircleSelectTool : public CRectSelectTool {
public:
    CCircleSelectTool() : CRectSelectTool(TOOL_CIRCLE) {}

protected:
    CRect BandTo(CPoint pt) const override;
    void DrawBand(CImageCtrl* pCtrl, const CRect& band) const override;
};

class CPolygonSelectTool : public CSelectTool {
public:
    CPolygonSelectTool() : CSelectTool(TOOL_POLYGON) {}
    void OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonDblClk(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;

    BOOL m_bFirstSegment = TRUE;
    CPoint m_ptFirst{0, 0};
    CPoint m_ptLast{0, 0};
    std::vector<POINT> m_points;
};

class CStrokeSelectTool : public CSelectTool {
public:
    CStrokeSelectTool() : CSelectTool(TOOL_STROKE) {}
    void OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void Finish(CImageCtrl*, UINT, int, int) override {}

    CPoint m_ptFirst{0, 0};
    CPoint m_ptLast{0, 0};
    std::vector<POINT> m_points;
};

class CShapeSelectTool : public CRectSelectTool {
public:
    explicit CShapeSelectTool(int nType);
    void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    // The shape files beside the control: the folder above the module's, "shape/", the name.
    static CString ShapePath(int nType);

    CString m_strShapePath;

protected:
    void DrawBand(CImageCtrl* pCtrl, const CRect& band) const override;
};

class CMarkerBrushTool : public CSelectTool {
public:
    explicit CMarkerBrushTool(int nSubKind) : CSelectTool(TOOL_BRUSH), m_nSubKind(nSubKind) {}
    void OnLButtonDown(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnMouseMove(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    void OnLButtonUp(CImageCtrl* pCtrl, UINT nFlags, int x, int y) override;
    int GetSubKind() const override { return m_nSubKind; }
    // The dab's side in client pixels.
    int DabSize() const;

    int m_nSubKind;

private:
    // Joins one dab at the client point; its client rectangle.
    CRect JoinDab(CImageCtrl* pCtrl, UINT nFlags, CPoint at) const;
    void Refresh(CImageCtrl* pCtrl, const CRect& client) const;

    CPoint m_ptLast;
};

// The boundary trace: the control's press handler does its work.
class CTraceTool : public CSelectTool {
public:
    CTraceTool() : CSelectTool(TOOL_TRACE) {}
    void OnLButtonDown(CImageCtrl*, UINT, int, int) override {}
    void OnMouseMove(CImageCtrl*, UINT, int, int) override {}
    void OnLButtonUp(CImageCtrl*, UINT, int, int) override {}
};
