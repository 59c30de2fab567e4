// A small modeless palette: two rows of eight colour swatches between two text buttons. It
// highlights the element under the pointer, shows the clicked one pressed and tells its owner
// which kind of element was clicked.
#pragma once

#include "app/ContextHelp.h"
#include "platform/Afx.h"

class CColorPopup : public CDialog {
    DECLARE_DYNAMIC(CColorPopup)
public:
    static constexpr UINT IDD = 5270;
    static constexpr UINT IDC_COLOR_SWATCHES = 5271;
    static constexpr UINT IDC_COLOR_BUTTON_TOP = 5272;
    static constexpr UINT IDC_COLOR_BUTTON_BOTTOM = 5273;
    static constexpr UINT IDS_BUTTON_TOP = 24500;
    static constexpr UINT IDS_BUTTON_BOTTOM = 24501;
    // Element kinds.
    static constexpr int kNone = 95;
    static constexpr int kBottomButton = 96;
    static constexpr int kSwatch = 97;
    static constexpr int kTopButton = 98;
    // The notification sent to the owner: wParam 0 swatch, 5 top button, 4 bottom button.
    static constexpr UINT WM_COLOR_POPUP_NOTIFY = WM_USER + 2;
    static constexpr int kColorCount = 16;
    static constexpr int kSwatchGap = 5;
    static constexpr int kRowStep = 20;
    // Help topics of the popup's controls are this base plus the control's ID.
    static constexpr DWORD_PTR kHelpTopicBase = contexthelp::kTopicBase;

    explicit CColorPopup(CWnd* pOwner);

    BOOL Create();
    // Reads the controls' places and resets highlight and selection to the first swatch.
    void LayOut();
    // The swatch's rectangle, first row 0..7, second row 8..15 (client coordinates).
    CRect SwatchRect(int nIndex) const;
    // The element under a client point: its rectangle; sets m_nHitKind (and m_crCurrent for a
    // swatch). The last match wins.
    CRect HitTest(CPoint point);
    // Keyboard elements: kElementTop, the swatches 0..15, kElementBottom.
    static constexpr int kElementTop = -1;
    static constexpr int kElementBottom = kColorCount;
    // The element's rectangle (client coordinates).
    CRect ElementRect(int nElement) const;
    // The element an arrow key leads to from nElement (VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN).
    int StepElement(int nElement, int nKey) const;
    // Asks the application's help for the topic kHelpTopicBase + nID as a context pop-up.
    BOOL ShowHelpPopup(UINT nID);

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Escape hides it.
    void OnCancel() override;

public:
    CStatic m_wndButtonBottom;
    CStatic m_wndButtonTop;
    CStatic m_wndSwatches;
    CWnd* m_pOwner;
    COLORREF m_crCurrent;
    CRect m_rcSwatches;
    CRect m_rcButtonTop;
    CRect m_rcButtonBottom;
    CRect m_rcHover;
    CRect m_rcSelected;
    COLORREF m_crHover;
    COLORREF m_crSelected;
    int m_nHoverKind;
    int m_nHitKind;
    int m_nSelectedKind;
    COLORREF m_crColors[kColorCount];
    int m_nLastColor;
    // The element the arrow keys are on; Return or Space clicks it.
    int m_nKeyElement = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    CRect ControlRect(UINT nID);
    void DrawRaised(CDC* pDC, const CRect& rect);
    void DrawSunken(CDC* pDC, const CRect& rect);
    // A swatch refilled with its colour, a button framed black.
    void Restore(CDC* pDC, int nKind, const CRect& rect, COLORREF cr);
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
