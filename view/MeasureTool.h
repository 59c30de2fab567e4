// The measuring tape of the page view: a line from the press point to the pointer with a tick
// every 1/20 unit, and a tip with its angle and its length on the page at true size. Everything is
// drawn by inverting pixels, and the screen under the tip is kept and put back, so the view is not
// repainted while measuring.
#pragma once

#include <algorithm>
#include <memory>

#include "platform/Afx.h"

constexpr UINT ID_VIEW_MEASURE = 20012;
constexpr UINT IDS_UNIT_INCHES = 20100;
constexpr UINT IDS_UNIT_CENTIMETRES = 20101;
constexpr UINT IDS_ANGLE_CAPTION = 20102;

class CMeasureTool : public CObject {
public:
    // The area saved under the tip at least; a larger tip saves what it covers.
    static constexpr int kTipSaveWidth = 180;
    static constexpr int kTipSaveHeight = 20;
    static constexpr int kTipOffset = 20; // below the end point
    static constexpr int kTickLength = 8;

    CMeasureTool();
    ~CMeasureTool() override;

    void OnLButtonDown(CDC* pDC, int x, int y, float fZoom);
    void OnMouseMove(CDC* pDC, int x, int y);
    void OnLButtonUp(CDC* pDC, int x, int y);
    void SetUnits(int nUnits) { m_nUnitMode = nUnits; }
    void DrawTape(CDC* pDC);
    void ShowTip(CDC* pDC, int x, int y, BOOL bShow);

    // The tip's text for the present line, and the width of its angle part.
    CString TipText(CDC* pDC, int* pAngleWidth) const;
    // Whether the tick k steps from the start is drawn at a zoom in a unit.
    static BOOL TickDrawn(int k, float fZoom, int nUnits);

    std::unique_ptr<CBitmap> m_pTipBackground;
    BOOL m_bActive;
    int m_nUnitMode;
    CPoint m_ptTapeStart;
    CPoint m_ptTapeEnd;
    double m_dPixelLength;
    CFont m_fontTip;
    float m_fTapeZoom;
    double m_dPixelsX, m_dPixelsY;
    // The size of the saved area: 180 x 20 or the tip's drawn size when that is larger.
    CSize m_sizeTipBackground;
};
