// The ruler bars along the top and down the left of the page view: the page as a sunken band, the
// selection's span, ticks every 1/20 inch or centimetre at the view's zoom, labels counted from a
// zero point and a cursor mark drawn by inverting pixels.
#pragma once

#include "platform/Afx.h"

class CPalView;

constexpr UINT ID_RULER_HORZ = 20008;
constexpr UINT ID_RULER_VERT = 20009;
constexpr UINT ID_VIEW_RULERS = 20010;
constexpr UINT ID_RULER_UNITS_A = 20014; // inches
constexpr UINT ID_RULER_UNITS_B = 20015; // centimetres
constexpr UINT IDB_RULER_UNITS = 20002;
constexpr UINT IDS_RULER_INCHES = 20014;
constexpr UINT IDS_RULER_CENTIMETRES = 20015;

constexpr int RULER_CENTIMETRES = 0;
constexpr int RULER_INCHES = 1;

class CRulerBar : public CControlBar {
    DECLARE_DYNAMIC(CRulerBar)
public:
    static constexpr int kThickness = 18;
    // Below this many pixels per 1/20 unit no tick can be told apart: nothing is drawn.
    static constexpr double kMinStep = 0.01;

    CRulerBar();
    ~CRulerBar() override;

    virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID);
    virtual void SetMark(int x, int y);
    virtual void DrawBand(CDC* pDC, int nStart, int nSelStart, int nSelEnd, int nEnd);
    virtual void DrawTicks(CDC* pDC, int z);
    virtual void DrawLabel(CDC* pDC, int x, int y, int nValue);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void DoPaint(CDC* pDC) override;
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;

    // Takes the view's page, selection, zoom and scroll; invalidates on any change.
    void Update(CPalView* pView);
    void SetUnits(int nUnits);

    // Pixels per inch or centimetre on a display of nLogPixels per inch, unrounded: marks placed
    // from a rounded figure drift further off with every unit.
    static double PixelsPerUnit(int nLogPixels, int nUnits)
    {
        return nUnits == RULER_CENTIMETRES ? nLogPixels / 2.54 : nLogPixels;
    }
    // Pixels per 1/20 unit at a zoom; the label interval in whole units for that step.
    static double TickStep(double dPixelsPerUnit, float fZoom)
    {
        return dPixelsPerUnit * static_cast<double>(fZoom) / 2000.0;
    }
    static int LabelInterval(double dStep, int nUnits);
    // The tick length for index d (0: none) and whether it carries a label.
    static int TickLength(int d, int n, float fZoom, int nUnits, BOOL* pbLabel);

    float m_fRulerZoom;
    int m_nUnits;
    BOOL m_bSelection;
    CPoint m_ptOrigin;
    CSize m_sizeExtent;
    CRect m_rcMargins;
    CPoint m_ptMark;
    double m_dPixelsX, m_dPixelsY;
    int m_nScrollX, m_nScrollY;
    CPen m_penHighlight, m_penShadow, m_penText;
    CBrush m_brushWindow;
    CFont m_fontLabel;
    int m_nBandStart, m_nSelStart, m_nSelEnd, m_nBandEnd;

protected:
    // Pixels per unit from the display, when not yet measured.
    void MeasurePixels(CDC* pDC);
    void CreateTools();
    void FillBackground(CDC* pDC);
    // The band's four positions along the ruler; answers the zero point.
    int LayOutBand(int nStart, int nExtent, int nMarginStart, int nMarginEnd);
    // The ticks and labels of one ruler: along x (top) or y (left) at the given pixels per unit.
    void DrawTickRun(CDC* pDC, int z, double dPixels, BOOL bVert);
    // The inverted mark line at a position along the ruler, when it lies where marks show.
    virtual BOOL MarkShows(int pos) const { return m_nBandStart < pos && pos < m_nBandEnd; }
    virtual void InvertMark(CDC* pDC, int pos);
    static void InvertLine(CDC* pDC, CPoint from, CPoint to);
    // Erases the mark at the old position and draws it at the new one, where marks show.
    void MoveMark(int oldPos, int newPos);
    void DrawClippedLabel(CDC* pDC, int x, int y, int nValue, const CRect& clip);

    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSysColorChange();
    void OnMouseMove(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CVertRulerBar : public CRulerBar {
    DECLARE_DYNAMIC(CVertRulerBar)
public:
    CVertRulerBar();

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) override;
    void SetMark(int x, int y) override;
    void DrawBand(CDC* pDC, int nStart, int nSelStart, int nSelEnd, int nEnd) override;
    void DrawTicks(CDC* pDC, int z) override;
    void DrawLabel(CDC* pDC, int x, int y, int nValue) override;
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void DoPaint(CDC* pDC) override;

    void SetUnitsAndTip(int nUnits);

    CRect m_rcUnitBox;
    CToolTipCtrl m_toolTip;

protected:
    BOOL MarkShows(int pos) const override { return pos > kThickness && CRulerBar::MarkShows(pos); }
    void InvertMark(CDC* pDC, int pos) override;
    void DrawUnitBox(CDC* pDC);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
