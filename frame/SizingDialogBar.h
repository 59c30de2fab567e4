// The main window's docking panes: dialog bars that host one child dialog, dock at a side of the
// frame or float, keep a size for each place, and are resized by a splitter band on their inner edge.
#pragma once

#include "platform/Afx.h"

class CSizingDialogBar;

// Moving, floating, docking and resizing a pane in a mouse-tracking loop.
class CBarDockContext : public CDockContext {
public:
    explicit CBarDockContext(CControlBar* pBar) : CDockContext(pBar) {}

    void EndDrag() override;
    int MinStretchLength() const override;
    void OnStretched() override;
    // A docked pane remembers its place as it floats, a floating one goes back there.
    void ToggleDocking() override;

    // The row of the most recent dock bar the pane left by toggling, -1 for none.
    int m_nMRUDockRow = -1;

protected:
    CSizingDialogBar* Pane() const;
};

class CSizingDialogBar : public CDialogBar {
    DECLARE_DYNAMIC(CSizingDialogBar)
public:
    static constexpr UINT IDD = 17003;
    static constexpr UINT IDC_SPLIT_WE = 17001; // resize cursor of a pane docked left or right
    static constexpr UINT IDC_SPLIT_NS = 17002; // resize cursor of a pane docked top or bottom
    static constexpr int kEdge = 2;
    static constexpr int kSplitter = 7; // band depth: the 5-px splitter and the 2-px edge
    static constexpr int kMinLength = 15;
    static constexpr int kFullScreenTrimX = 3;
    static constexpr int kFullScreenTrimY = 20;

    CSizingDialogBar() = default;
    ~CSizingDialogBar() override;

    BOOL Create(LPCTSTR lpszTitle, CWnd* pParentWnd, DWORD dwStyle, UINT nID, BOOL bHidden);
    void EnableDocking(DWORD dwDockStyle);
    void SetFullLength(int cx, int cy) { m_szFullLength = CSize(cx, cy); }
    void SetDockBreadth(int cx, int cy) { m_szBreadth = CSize(cx, cy); }
    void SetFloatSize(int cx, int cy) { m_szFloat = CSize(cx, cy); }
    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
    void SetFullScreenFloat();
    void ToggleFullScreen();
    // The border code of the splitter band under a client point, -1 elsewhere and when floating.
    int HitTestEdge(CPoint point) const;
    // The side the pane is docked at (CBRS_ALIGN_), 0 when floating.
    DWORD DockSide() const;
    // The cursor of the band at the pane's side.
    HCURSOR SplitterCursor() const;

    CWnd* m_pChildDlg = nullptr;
    CRect m_rcSplitter;
    CString m_strTitle;
    CSize m_szFullLength;
    CSize m_szBreadth;
    CSize m_szFloat;

    // Places the child dialog and draws the edges and the splitter.
    void DrawFrame(CDC* pDC);

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};
