// The area dialog: the page shown at its own zoom with a rectangle (the output area) the user moves
// and resizes, exported, printed or rendered to a fixed temporary picture from a toolbar.
#pragma once

#include "frame/ComboToolBar.h"
#include "platform/Afx.h"

class CPalView;

// The area view. It borrows the page view for drawing and conversions: the view's geometry is saved
// when the area view is made and restored when it goes.
class CZoomPane : public CDialog {
public:
    static constexpr UINT IDD = 26577;
    static constexpr int kFitMargin = 10;
    static constexpr int kHandleHalf = 3; // drawn handles are 6 x 6
    static constexpr int kHitHalf = 2;    // handles are hit on 4 x 4
    static constexpr UINT IDS_SIZE_LABEL = 26382;
    static constexpr UINT IDS_PIXELS = 25144;

    void FitToContents(BOOL bLimit100);
    void ApplyZoom();
    void ScrollToCentre(int x, int y);
    void UpdateScrollBars();
    // 0 none, 1..8 the handles clockwise from top-left, 9 inside.
    int HitTest(int x, int y);
    void ClampPoint(POINT& pt);
    void DrawArea(CDC* pDC, CRect rect);
    void SetHitCursor();
    void UpdateSizeLabel(int cx, int cy);
    // m_rcArea in client pixels.
    CRect AreaToClient();
    // The rubber band for a mouse point while dragging handle m_nHit, normalised.
    CRect RubberBand(CPoint pt);
    // The label text for a size in page units.
    CString SizeLabelText(int cx, int cy);

    CPoint m_ptCentre{-1, -1};
    float m_fZoom = 100.0f;
    float m_fFitZoom = 100.0f;
    CRect m_rcArea{-1, -1, -1, -1};
    BOOL m_bDragging = FALSE;
    int m_nHit = 0;
    CPoint m_ptLast;
    CPoint m_ptStart;
    CSize m_sizeCanvas;
    CZoomCombo* m_pZoomCombo = nullptr;
    CWnd* m_pSizeLabel = nullptr;

protected:
    // The drawing area in page units, the paper's corner at (0, 0).
    CRect CanvasInPage();
    void OnOK() override {}
    void OnCancel() override {}
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void Scroll(int nBar, UINT nSBCode, UINT nPos);
    LRESULT OnSetZoom(WPARAM wParam, LPARAM lParam);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void DrawRubberBand(CPoint pt);
    DECLARE_MESSAGE_MAP()

    // The page view whose geometry was saved, so that the same one gets it back.
    CPalView* m_pSavedView = nullptr;
};

class CToolPane : public CDialog {
public:
    static constexpr UINT IDD = 26576;
    static constexpr UINT ID_EXPORT_AREA = 32971;
    static constexpr UINT ID_PRINT_AREA = 32972;
    static constexpr UINT ID_RENDER_AREA = 32973;
    static constexpr UINT IDB_TOOLBAR = 24206;
    static constexpr DWORD kReBarStyle = 0x56002800;
    static constexpr DWORD kToolBarStyle = 0x50002030;
    static constexpr DWORD kBandStyle = RBBS_FIXEDBMP | RBBS_GRIPPERALWAYS;
    static constexpr int kZoomEntry = 2;
    static constexpr int kLabelEntry = 4;
    static constexpr int kToolbarEntries = 5;
    static constexpr int kAreaTop = 4;
    static constexpr char kRenderName[] = "untitled.jpg";

    CToolPane();
    ~CToolPane() override;
    BOOL OnInitDialog() override;
    // Ends in-place editing with an undo step and runs the dialog modally.
    static INT_PTR Run();

    CZoomPane m_wndArea;
    CReBar m_wndReBar;
    CDialogToolBar m_wndToolBar;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    // The toolbar at the top, OK centred at the bottom, the area view between them.
    void LayoutChildren();
    LRESULT OnKickIdle(WPARAM wParam, LPARAM lParam);
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnExportArea();
    void OnPrintArea();
    void OnRenderArea();
    void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
