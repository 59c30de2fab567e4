// The colour effect dialog: a gradient fill chosen by its colours, a style and one of nine patterns
// shown as thumbnails; the preview shows the fill over a picture (through its alpha) or alone.
#pragma once

#include "browser/ImageBrowserDlg.h"
#include "dibcore/FillEffect.h"
#include "platform/Afx.h"

class CDib;

class CColorEffectDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 26599;
    static constexpr int IDC_PANEL_TOPLEFT = 6209;
    static constexpr int IDC_PANEL_BOTTOMRIGHT = 6210;
    static constexpr int IDC_PREVIEW_TOPLEFT = 6211;
    static constexpr int IDC_STYLE = 6212;
    static constexpr int IDC_PREVIEW_BOTTOMRIGHT = 6213;
    static constexpr int IDC_FIRST_SWATCH = 6301;
    static constexpr int IDC_SECOND_SWATCH = 6302;
    static constexpr int IDC_UNCHANGED = 6321;
    static constexpr UINT IDS_TITLE = 10147;
    static constexpr UINT IDS_FIRST_STYLE = 10148;
    static constexpr int kStyles = 9;
    static constexpr int kPatterns = 9;
    static constexpr int kPatternSide = 98;
    static constexpr COLORREF kDefaultBackground = 0xC0C0C0;

    // The mode and orientation of each pattern, in file order.
    struct Pattern {
        int mode;
        int orientation;
    };
    static const Pattern kPatternTable[kPatterns];

    explicit CColorEffectDlg(CWnd* pParent = nullptr);
    ~CColorEffectDlg() override;

    void SetFillEffect(COLORREF crBegin, COLORREF crEnd, int nMode, int nOrientation, int nStyle);
    void GetFillEffect(_FillEffect* pOut) const;
    void SelectPreview(int index) override;
    void CloseWithOK() override { OnOK(); }
    void RenderPreviews();
    void DrawPreview(CDC* pDC);
    // The file of pattern i (from 0) in the folder.
    CString PatternFile(int i) const;
    // The picture rectangle fitted into the area keeping its aspect; the scale it took.
    static CRect FitRect(const CRect& area, const CRect& rect, float* pScale);

    int m_nStyle = 0;
    CImageBrowserDlg m_wndBrowser;
    CRect m_rectPanel;
    CRect m_rectFirstSwatch;
    CRect m_rectSecondSwatch;
    CRect m_rectPreview;
    CRect m_rectPicture;
    CStatic m_wndFirstSwatch;
    CStatic m_wndSecondSwatch;
    CString m_strFolder;
    CString m_strTitle;
    COLORREF m_crBackground = kDefaultBackground;
    CPoint m_ptOffset{0, 0};
    _FillEffect m_fillEffect{};
    CDib* m_pPicture = nullptr;
    CDib* m_pMask = nullptr;
    BOOL m_bUnchanged = FALSE;
    float m_fScale = 1.0f;
    CComboBox m_comboStyle;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void FirstPaint();
    void DrawSwatches(CDC* pDC);
    void DrawSwatch(CDC* pDC, const CRect& rect, const COLORREF* pColour);
    // A colour dialog on colour; TRUE when a colour was chosen.
    BOOL ChooseColour(COLORREF& colour);
    void AfterColour();

    void OnPaint();
    void OnDestroy();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnStyleChanged();
    void OnUnchanged();
    DECLARE_MESSAGE_MAP()
};
