// The base of everything that lies on the page: its rectangles and angle, flips, lock, group
// children, handles, hit-testing, drawing and its archive record.
#pragma once

#include <vector>

#include "platform/Afx.h"
#include "dibcore/Dib.h"
#include "document/Effect.h"
#include "document/PalMatrix.h"
class CPalView;
class CPalDoc;

class CPalPaper;

class CPalObj : public CObject {
    DECLARE_SERIAL(CPalObj)
public:
    // Kind codes.
    static constexpr int kKindPlain = 2;
    static constexpr int kKindRect = 3;
    static constexpr int kKindEllipse = 4;
    static constexpr int kKindLine = 5;
    static constexpr int kKindText = 6;
    static constexpr int kKindImage = 7;
    static constexpr int kKindOther8 = 8;
    static constexpr int kKindEmbedded = 9;

    CPalObj();
    CPalObj(int x, int y, CPalPaper* pPaper);
    ~CPalObj() override;
    CPalObj(const CPalObj&) = delete;
    CPalObj& operator=(const CPalObj&) = delete;

    void Serialize(CArchive& ar) override;

    // ---- virtual operations ----
    virtual int GetKind() const { return kKindPlain; }
    virtual void GetBoundRect(CRect& rect, BOOL bCurrent);
    virtual void DrawHandles(CDC* pDC, CPalView* pView);
    virtual void GetHandleRgn(int nHandle, CPalView* pView, CRgn& rgn);
    virtual void SetStartRect(int x, int y);
    virtual int HitTest(int x, int y, CPalView* pView, BOOL bSelected);
    virtual void InvalidateChange(CPalView* pView);
    virtual void MoveHandleTo(UINT nFlags, int x, int y, int nHandle, CPalView* pView);
    virtual void RotateBy(double dAngle);
    virtual void TrackRotate(UINT nFlags, int x0, int y0, int x1, int y1, CPalView* pView);
    virtual void GetFlip(BOOL& bH, BOOL& bV) const;
    virtual void Flip(BOOL bH, BOOL bV);
    virtual void MoveBy(int dx, int dy, CPalView* pView);
    virtual int GetHandleCursor(int nHandle) const;
    virtual int ShowProperties() { return 1; }
    virtual void GetShapeRgn(CDC* pDC, CRgn& rgn, BOOL bCurrent);
    virtual void DrawShape(CDC* pDC, const CRect& rect);
    virtual void Transform(const CPalMatrix& m, const CRect& rect);
    virtual int GetHandleCount() const { return PalGeo::kHandleCount; }
    virtual void GetHandle(CPoint& pt, int& nHandle) const;
    virtual void GetHitRgn(CRgn& rgn);
    // The polygon of the shape in page units (start or tracked geometry); GetShapeRgn fills it.
    virtual void GetShapePoints(std::vector<CPoint>& pts, BOOL bCurrent);

    // Answered by objects that host a control: the picture covers its whole rectangle (neither
    // transparent nor outlined), and the control is being edited in place.
    virtual BOOL IsOpaqueContent() const { return FALSE; }
    virtual BOOL IsInPlaceActive() const { return FALSE; }

    // ---- construction of groups ----
    void InitGroup(int left, int top, int right, int bottom, CPalPaper* pPaper);
    void RecordChildPositions();
    void RelayoutChildren();
    void BakeGroupIntoChildren();
    void RestoreChildrenSaved();
    void CollectLeaves(CObList& list);
    void SetPaperDeep(CPalPaper* pPaper);

    // ---- accessors ----
    BOOL IsGroup() const { return m_pChildren != nullptr; }
    CRect GetGroupRect() const { return m_rectFrame; }
    void SetGroupRect(int l, int t, int r, int b) { m_rectFrame = CRect(l, t, r, b); }
    CRect GetSavedFrame() const { return m_rectFrameSaved; }
    CRect& FramePressRef() { return m_rectFramePress; }
    BOOL& BoundCacheFlagRef() { return m_bUseBoundCache; }
    int GetLockState() const { return m_nLock; }
    void SetLockState(int n) { m_nLock = n; }
    double& StartAngleRef() { return m_dStartAngle; }
    BOOL& SecondarySelectedRef() { return m_bSecondary; }
    CString GetName() const { return m_strName; }
    void SetName(const CString& s) { m_strName = s; }
    int GetEffectFlags() const { return m_effect.GetFlags(); }
    CObList*& ChildListRef() { return m_pChildren; }
    CRect& TrackRectRef() { return m_rectTrack; }
    void ApplyEffect(CPalView* pView, int nPage);

    // ---- geometry ----
    void Draw(CDC* pDC);
    void DrawDragOutline(CDC* pDC);
    void DrawOutlineInView(CPalView* pView);
    void DrawRotateLine(CPalView* pView, int x, int y);
    void GetHandlesRgn(CPalView* pView, CRgn& rgn);
    void SetRect(int l, int t, int r, int b);
    void SetAngle(double dAngle);
    static int GetRightAngle(double dAngle) { return PalGeo::GetRightAngle(dAngle); }
    CRect GetCornerFrame() const;
    static CPoint RotatePoint(POINT p, double dAngle, POINT c) { return PalGeo::RotatePoint(p, dAngle, c); }
    static void GetRotatedCorners(const RECT& r, POINT c, double dAngle, POINT corners[4], RECT* pBounds)
    {
        PalGeo::GetRotatedCorners(r, c, dAngle, corners, pBounds);
    }
    static double VectorAngle(int x0, int y0, int x1, int y1) { return PalGeo::VectorAngle(x0, y0, x1, y1); }
    static int GetOppositeHandle(int nHandle) { return PalGeo::OppositeHandle(nHandle); }
    CRect ScaleRect(int nHandle, POINT anchor, double sx, double sy);
    void TransformGroup(CDC* pDC, const CPalMatrix& m, CPalObj* pContext, BOOL bCommit);
    void TransformLeaf(CPalObj* pChild, CDC* pDC, const CPalMatrix& m, CPalObj* pContext, BOOL bCommit);
    static CRect GetLeafRect(const CPalObj* pChild, const CPalObj* pParent);
    static CRect GetLeafFrame(const CPalObj* pChild, const CPalObj* pParent);
    static CRect GetChildFrame(const CPalObj* pChild, const CPalObj* pParent);
    CRect GetGroupBounds();

    void SerializeGeometry(CArchive& ar);
    // Copies one archivable object's state into another through an archive of this object's document.
    void CopyThroughArchive(CObject* pSource, CObject* pTarget);

    // The centre of a rectangle by truncating halves.
    static CPoint CentreOf(const RECT& r) { return PalGeo::Centre(r); }

public:
    CPalPaper* m_pPaper;
    BOOL m_bVisible;
    CRgn m_rgnVisible;
    int m_nLock;
    CPoint m_ptCorners[4];
    CRect m_rectFrame;
    BOOL m_bFrameRight;
    BOOL m_bFrameDown;
    CRect m_rectFramePress;
    CRect m_rectBound;
    BOOL m_bOutlining;
    CRect m_rectTrack;
    CRect m_rect;
    double m_dAngle;
    double m_dStartAngle;
    double m_dEdgeAngle;
    BOOL m_bFlipH;
    BOOL m_bFlipV;
    CObList* m_pChildren;
    BOOL m_bSelected;
    BOOL m_bSecondary;
    BOOL m_bByCorners;
    CString m_strName;
    BOOL m_bUseBoundCache;
    BOOL m_bFullArchive;
    double m_dRelLeft;
    double m_dRelTop;
    double m_dRelRight;
    double m_dRelBottom;
    CRect m_rectFrameSaved;
    CRect m_rectSaved;
    double m_dAngleSaved;
    CString m_strExtra1;
    CString m_strExtra2;
    CEffect m_effect;
    CDib* m_pLayerPicture;
    BOOL m_bMirrorH;
    BOOL m_bMirrorV;

    // Drops what was drawn of the object (the layers pane's picture, a hosted object's rendering)
    // after its appearance changed.
    virtual void DropRendering() { FreeLayerPicture(); }

protected:
    void InitDefaults();
    void FreeLayerPicture();
    // The two halves of the commit: invalidate where the object was committed, then make the
    // tracked geometry the committed one and invalidate it there.
    void InvalidateCommittedArea(CPalView* pView);
    void CommitTracking(CPalView* pView);
    // The document of the owning page, if any.
    CPalDoc* GetDocSite() const;
    // Draws the drag outline into a prepared DC of the view.
    void WithViewDC(CPalView* pView, void (CPalObj::*fn)(CDC*));
    // The corners of the start (current) or tracked shape.
    void GetShapeCorners(POINT pts[4], BOOL bCurrent) const;
    // Page units to device units in the DC, less its viewport origin.
    static void ToDeviceLessOrigin(CDC* pDC, POINT* pts, int n);
    // An unfilled shape is hit this far either side of its outline.
    static constexpr int kHitMargin = 10;
    // The hit ring of an unfilled shape with outline r and a w x h pen; create makes the shape's
    // region from its rectangle. A shape narrower than the ring is hit anywhere inside.
    static void GetRingRgn(CRgn& rgn, const CRect& r, int w, int h, BOOL (CRgn::*create)(LPCRECT));

    int m_nSavedDC; // DC state saved by DrawDragOutline, restored early by subclasses
};
