// A measuring ruler floating over the page view: it can be moved, lengthened and turned, keeps its
// true length when the view zooms and follows the page when it scrolls.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Afx.h"

class CPalView;

constexpr UINT ID_VIEW_OVERLAY_TOOL = 20011;
constexpr UINT ID_OVERLAY_RESET = 20013;
constexpr UINT IDR_RULER_MENU = 20001;
constexpr UINT IDB_OVERLAY_ROTATE = 20000;
constexpr UINT IDS_OVERLAY_ROTATE_HINT = 20103;

class COverlayRuler : public CObject {
public:
    static constexpr double kPi = 3.1415926535;
    static constexpr double kFullTurn = 6.283185307;
    static constexpr double kQuarterTurn = 1.57079632675;
    static constexpr int kMinStrip = 22;

    COverlayRuler();
    ~COverlayRuler() override;

    void SetView(CPalView* pView) { m_pView = pView; }
    virtual void Draw(CDC* pDC, BOOL bPaint);
    BOOL OnMouseMove(CPoint point);
    BOOL OnLButtonDown(CPoint point);
    BOOL OnLButtonUp(CPoint point);
    BOOL HitTest(CPoint point) const;
    BOOL HitTestMenu(CPoint point);
    void SetUnits(int nUnits);
    void Invalidate();
    void Reset(BOOL bPaint);
    // Follows the view as a paint would, without painting: a ruler never laid out takes its
    // default place, so that its area is known before its first paint.
    void LayOut();
    // Moves a laid-out ruler back inside the view's client area, after the view changed size.
    void KeepInView();

    // An angle brought into (-pi, pi].
    static double Normalize(double a);
    // The committed angle after a turn ends, with its sine and cosine: near 0, a half turn and a
    // quarter turn snap to them exactly.
    static void Snap(double a, double* pAngle, double* pSin, double* pCos);
    // A view point turned back into ruler coordinates.
    CPoint ToRuler(CPoint p) const;
    CRect RotateZone() const;
    // The tick length and label of step d of the strip.
    static int TickLengthAt(int d, int n, float fZoom, int nUnits, BOOL* pbLabel);

    CPalView* m_pView;
    std::unique_ptr<CBitmap> m_pTipBackground;
    CSize m_sizeTip;
    double m_dLength;
    double m_dRotateDelta;
    double m_dAngle, m_dSin, m_dCos;
    CPoint m_ptPress;
    CPoint m_ptLineStart, m_ptLineEnd;
    CPoint m_ptRotateStart;
    CPoint m_ptPivot;
    CPoint m_ptLastOrigin;
    CRgn m_rgnArea;
    CRect m_rcRuler;
    CRect m_rcBand;
    CRect m_rcMoveGrip;
    CRect m_rcSizeGrip;
    int m_nLengthDelta;
    float m_fLastZoom;
    double m_dPixelsPerUnit;
    int m_nLastScrollX, m_nLastScrollY;
    int m_nUnitMode;
    BOOL m_bMoving, m_bRotating;
    BOOL m_bLinePending;
    BOOL m_bOutlinePending;
    std::uint8_t m_nTipKind;
    CFont m_fontTip;

private:
    void PlaceDefault(CDC* pDC);
    void RebuildRegion();
    void PlaceFromBand();
    // Shifts the ruler, its strip, area, pivot and position line together.
    void OffsetRuler(CSize d);
    void UpdateGrips();
    void RecomputeLength();
    double MeasurePixelsPerUnit(CDC* pDC) const;
    void DrawOutline(CDC* pDC);
    void DrawLine(CDC* pDC, CPoint a, CPoint b);
    void MoveLine(CDC* pDC, CPoint point);
    void ShowTip(CDC* pDC, std::uint8_t nKind);
    void Paint(CDC* pDC);
};
