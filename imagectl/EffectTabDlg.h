// The effect tab dialog: a filter set and a deforming set of effects, each tab a page of six
// thumbnails of the effect at six settings, applied to the control's picture with Apply or OK.
#pragma once

#include "dibcore/Dib.h"
#include <vector>

#include "platform/Afx.h"

class CImageCtrl;
class CEffectTabDlg;
class CMaskDlg;

// The grid of six thumbnails beside the unchanged preview, shared by the effect pages.
class CEffectGridPage : public CDialog {
public:
    static constexpr int kFrames[6] = {319, 327, 328, 329, 330, 331};
    static constexpr int kLabels[6] = {306, 307, 308, 310, 311, 312};
    static constexpr int kSourceFrame = 332;
    static constexpr int kSourceLabel = 326;
    static constexpr int kNoHit = 8;

    // bGridFocusKeys: Tab first gives the grid the arrow keys, the next Tab leaves for OK.
    CEffectGridPage(UINT nIDTemplate, CEffectTabDlg* pTab, bool bGridFocusKeys);

    BOOL Create(CWnd* pParent) { return CDialog::Create(m_nIDTemplate, pParent); }
    void RenderThumbnails();
    // After an Apply: thumbnails again from the rebuilt preview.
    void Refresh();
    void SetPending(BOOL bPending);
    int HitTest(CPoint point) const;
    // Settles a selection the mouse or a key changed from previous.
    void SelectThumbnail(int previous);
    const CDib& Thumbnail(int q) const { return m_thumbs[q]; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;

    int m_nSelected = 0;
    BOOL m_bPending = TRUE;
    int m_nHover = 10;
    BOOL m_bGridFocus = FALSE;
    CEffectTabDlg* m_pTab;
    CDib* m_pSource;

protected:
    // The effect of thumbnail q on a copy of the preview.
    virtual void RenderOne(int q, CDib& dib) = 0;
    // Text under thumbnail q.
    virtual CString LabelText(int q) const = 0;
    // Whether the page writes the labels (else the template's texts stay).
    virtual bool OwnsLabels() const { return true; }
    // Drawn after the thumbnails, before the selection frame.
    virtual void PaintExtra(CDC&) {}
    void DrawLabels();
    CRect FrameRect(int id) const;

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);

    CDib m_thumbs[6];
    bool m_bGridFocusKeys;

    DECLARE_MESSAGE_MAP()
};

// Thumbnails of one effect: tone, emboss, filter and the deformations.
class CLens : public CEffectGridPage {
public:
    static constexpr UINT IDD = 227;
    enum Effect { Tone, Emboss, Filter, Spiral, Wave, Twist, Rotate2D, Rotate3D, Drop };

    explicit CLens(CEffectTabDlg* pTab) : CEffectGridPage(IDD, pTab, false) {}
    void SetEffect(int nEffect);
    int GetSelectedNumber() const { return m_nSelected + 1; }
    // The image-library call of thumbnail p of an effect, before any fitting into the box.
    static BOOL PreviewCall(int nEffect, int p, CDib& dib);

    int m_nEffect = Tone;

protected:
    void RenderOne(int q, CDib& dib) override;
    CString LabelText(int q) const override;
};

// The four colour adjustments, six settings each.
class CBalanaDlg : public CEffectGridPage {
public:
    static constexpr UINT IDD = 229;
    static constexpr int kBalanceButton = 333, kContrastButton = 277, kGammaButton = 278,
                         kBrightnessButton = 298;
    enum Mode { Contrast = 1, Gamma = 2, Balance = 3, Brightness = 4 };

    explicit CBalanaDlg(CEffectTabDlg* pTab);
    BOOL OnInitDialog() override;
    void SetMode(int nMode);
    void GetBalance(int* red, int* green, int* blue) const;
    int GetGamma() const { return 15 * m_nSelected + 15; }
    double GetContrast() const { return ContrastOf(m_nSelected); }
    static double ContrastOf(int q) { return q < 3 ? (q + 1) / 4.0 : (q + 1) / 2.0; }
    static void BalanceOf(int q, int* red, int* green, int* blue);
    static int BrightnessOf(int q) { return q < 3 ? -60 + 20 * q : 20 * (q - 2); }
    // The image-library call of thumbnail q in a mode.
    static BOOL PreviewCall(int nMode, int q, CDib& dib);

    int m_nMode = Balance;

protected:
    void RenderOne(int q, CDib& dib) override;
    CString LabelText(int q) const override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// A palette of twenty colours and six thumbnails: a colour mask at six amounts, or a fuzzy edge
// in six shapes.
class CFuzzyDlg : public CEffectGridPage {
public:
    static constexpr UINT IDD = 211;
    static constexpr int kPalette = 336;
    static constexpr int kNoCell = 20;

    explicit CFuzzyDlg(CEffectTabDlg* pTab) : CEffectGridPage(IDD, pTab, true) {}
    void SetMaskMode(BOOL bMask) { m_bMaskMode = bMask; }
    BOOL OnInitDialog() override;
    static COLORREF GetPaletteColor(int index);
    static int MaskAmountOf(int q) { return 85 - 15 * q; }
    void GetFuzzyParams(COLORREF* colour, int* strength, int* selected) const;
    void GetMaskParams(COLORREF* colour, int* amount) const;
    // Takes the colour of the palette cursor's cell.
    void SelectPaletteCell();
    // The palette cell at a point of the page, kNoCell outside the grid.
    int PaletteCellAt(CPoint point) const;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_nStrength = 50;
    BOOL m_bMaskMode = FALSE;
    COLORREF m_crColour = 0xFFFFFF;
    int m_nCursor = kNoCell;

protected:
    void RenderOne(int q, CDib& dib) override;
    CString LabelText(int q) const override;
    bool OwnsLabels() const override { return !m_bMaskMode; }
    void PaintExtra(CDC& dc) override;
    CRect CellRect(int cell) const;

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};

class CEffectTabDlg : public CDialog {
public:
    static constexpr UINT IDD = 230;
    static constexpr int kTab = 281, kPageFrame = 343, kApply = 219, kAdvance = 297;
    enum PageType {
        FilterPage,
        FuzzyPage,
        EmbossPage,
        MaskPage,
        TonePage,
        AdjustPage,
        WavingPage,
        WarpPage,
        WhirlPage,
        Rotate3DPage,
        Rotate2DPage,
        RipplePage
    };

    explicit CEffectTabDlg(CImageCtrl* pOwner);
    ~CEffectTabDlg() override;

    void SetEffectSet(int nSet) { m_nEffectSet = nSet; }
    BOOL OnInitDialog() override;
    void OnOK() override;
    void ApplyPage(BOOL bRefreshPage);
    void RefreshPreview();
    void SetApplyEnabled(BOOL bEnable);
    void EnableAdvance(BOOL bEnable);
    // Shows the page of a tab index of the set now open.
    void ShowTab(int nTab);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CDib* m_pPreview;
    CTabCtrl m_tab;
    int m_nEffectSet = 1;
    int m_nPageType = FilterPage;
    BOOL m_bApply = FALSE;
    CString m_strAdvance;
    CString m_strBack;
    CString m_strAdvanceLabel;
    CEffectGridPage* m_pPage = nullptr;
    // The page shown when it is not a grid of thumbnails: a detailed page, the advanced mask or
    // the feathered selection.
    CDialog* m_pDetail = nullptr;
    CImageCtrl* m_pOwner;
    CRect m_rectFrame;
    // The page type of each tab shown.
    std::vector<int> m_tabTypes;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelChangeTab(NMHDR* pNotify, LRESULT* pResult);
    void OnApply();
    void OnAdvance();
    BOOL PlacePage(CEffectGridPage* pPage);
    // Shows a page that is not a grid; created is whether its window exists.
    BOOL PlaceDetail(CDialog* pPage, BOOL bCreated);
    // The detailed page of the shown page type, from the simple page's choice.
    BOOL ShowAdvanced();
    void ApplyImageMask(CMaskDlg& page);
    void ShowLens(int nEffect);
    void DestroyPage();

    DECLARE_MESSAGE_MAP()
};
