// The viewer pane: one image control as a child window, shown at a zoom, centred when smaller than
// the pane and scrolled when larger, with a backdrop around it and a floating overview thumbnail.
#pragma once

#include "document/Image.h"
#include "platform/Afx.h"

class CDib;
class CZoomCombo;
class CViewerPane;

class COverviewDlg : public CDialog {
public:
    static constexpr UINT IDD = 505;
    COverviewDlg();
    ~COverviewDlg() override;
    // Erases the old outline of the visible part and draws the current one.
    void UpdateViewRect();

    CDib* m_pThumbnail = nullptr;
    CRect m_rcView{-1, -1, -1, -1};
    CViewerPane* m_pOwner = nullptr;
    CPoint m_ptLast;
    float m_fScale = 0.0f;

protected:
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnClose();
    DECLARE_MESSAGE_MAP()
};

class CViewerPane : public CDialog {
public:
    static constexpr UINT IDD = 26575;
    static constexpr UINT kControlId = 1002;
    static constexpr UINT kSizeLabel = 26051;
    static constexpr UINT kSizeLabelText = 26383;
    static constexpr float kMaxZoom = 400.0f;

    explicit CViewerPane(CWnd* pParent = nullptr);
    ~CViewerPane() override;

    BOOL Create(CWnd* pParentWnd);
    // FALSE when the control refuses the picture (it says so itself); the pane is unchanged then.
    BOOL LoadPicture(LPCTSTR lpszPath, BOOL bFrame);
    // The control holds a picture.
    BOOL HasPicture();
    // The picture and everything the control keeps of it (its states, its cut-out) given back: a
    // new control takes the old one's place, empty.
    void ClearPicture();
    float GetFitZoom();
    void UpdateLayout();
    void UpdateScrollBars();
    void PositionControl();
    LRESULT OnSetZoom(WPARAM wParam, LPARAM lParam);
    void ScrollBy(int dx, int dy);
    // How the picture is shown: its zoom, whether that fits it to the pane, and the scroll position.
    struct Place {
        float zoom = 100.0f;
        BOOL fitted = FALSE;
        CPoint scroll{0, 0};
        CPoint scrollMax{0, 0}; // the overflow the scroll position was a part of
    };
    Place GetPlace() const { return Place{m_fZoom, m_fZoom == m_fFitZoom, m_ptScroll, m_ptScrollMax}; }
    // Shows the picture as it was shown (a fitted one fitted to the pane as it is now).
    void SetPlace(const Place& place);
    void PaintBackdrop(CDC* pDC);
    void CreateOverview();
    // The overview at the pane's top-left corner, above the picture.
    void PlaceOverview();
    void ShowOverview();
    void UpdateOverview();
    // The overview's thumbnail size for a picture: 80 pixels along its longer side.
    static CSize OverviewSize(long width, long height);
    // One scroll-bar pass: the new position keeps its share of the overflow (64 bits: a wide
    // picture at 400 % overflows 32).
    static int ProportionalScroll(int pos, int overflow, int oldMax);

    CSize m_sizeZoomed{0, 0};
    CImageWnd m_wndImage;
    CZoomCombo* m_pZoomCombo = nullptr;
    CWnd* m_pLabelWnd = nullptr;
    float m_fZoom = 100.0f;
    float m_fFitZoom = 100.0f;
    BOOL m_bKeepZoom = TRUE;
    BOOL m_bShowOverview = TRUE;
    BOOL m_bPanMode = FALSE;
    CPoint m_ptLast;
    COLORREF m_crBackdrop = 0xF1FEFC;
    CPoint m_ptScroll{0, 0};
    CPoint m_ptScrollMax{0, 0};
    // The share of the overflow last scrolled to, along each axis (negative: none): the pane takes
    // it up at every new size or zoom, so that coming back to a size gives back the very position.
    double m_dScrollShare[2] = {-1.0, -1.0};
    COverviewDlg m_dlgOverview;
    COverviewDlg* m_pOverview = nullptr;
    CWnd* m_pOwnerMaskEditor = nullptr;

protected:
    // Enter and Escape would end the pane as a modeless dialog: there they do nothing.
    void OnOK() override {}
    void OnCancel() override {}
    void ScrollAxis(int nBar, UINT nSBCode, UINT nPos);
    // Notes the present scroll position as the share to keep.
    void KeepScrollShare();
    // The "transparent.bmp" tile beside the program, read once.
    CDib* Tile();

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    // A stroke may start on the backdrop beside the picture: the control takes the press there.
    void PassPressToPicture(UINT message, UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    // The wheel scrolls the picture (Shift: across); Ctrl+wheel zooms about the pointer.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Where the picture's top-left corner lies in the client area.
    CPoint ImageOrigin();
    void OnDestroy();
    void OnShowWindow(BOOL bShow, UINT nStatus);
    LRESULT OnSetZoomMessage(WPARAM wParam, LPARAM lParam) { return OnSetZoom(wParam, lParam); }
    DECLARE_MESSAGE_MAP()

    CDib* m_pTile = nullptr;
    BOOL m_bTileRead = FALSE;
    // A press handed to the control comes back when the control passes its presses on.
    BOOL m_bPassingPress = FALSE;
};
