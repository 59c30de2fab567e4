// The navigator: the whole drawing area of the page drawn small by the page view's own drawing,
// with the view's visible part outlined; dragging the outline scrolls the view.
#pragma once

#include "platform/Afx.h"

class CPalView;
class CDib;

class CMapview : public CDialog {
    DECLARE_DYNCREATE(CMapview)
public:
    static constexpr UINT IDD = 26586;
    CMapview() = default;
    ~CMapview() override;
    CMapview(const CMapview&) = delete;
    CMapview& operator=(const CMapview&) = delete;
    // The pictures scaled for the overview go; the next paint makes them again.
    void FreeCache();
    // Erases the last outline of the view's visible part and draws the present one.
    void DrawViewRect(CDC* pDC = nullptr);
    // The view's client rectangle as overview pixels at m_fZoom; empty without a view.
    CRect ViewRectInMap(CPalView* view);

    float m_fZoom = 100.0f;
    CRect m_rcView{-1, -1, -1, -1};
    CPoint m_ptLast;
    // The paper, frame, frame alpha and desktop pictures at the overview's scale; the page
    // view's own are never shared with these.
    CDib* m_pPaperDib = nullptr;
    CDib* m_pFrameDib = nullptr;
    CDib* m_pFrameAlpha = nullptr;
    CDib* m_pDesktopDib = nullptr;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CNavigatorPane : public CDialog {
public:
    static constexpr UINT IDD = 26585;
    void FitToPage();
    void UpdateMap();
    void UpdateViewRect();

    CMapview m_wndMap;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

// The page view of the main window, when it has one with a window.
CPalView* MvActivePalView();
