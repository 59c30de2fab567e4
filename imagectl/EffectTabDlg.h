// The effect tab dialog: a filter set and a deforming set of effects, each tab a page of six
// thumbnails of the effect at six settings, applied to the control's picture with Apply or OK.
#pragma once

#include "dibcore/Dib.h"
#include "platform/Afx.h"

class CImageCtrl;
class CEffectTabDlg;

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
    CImageCtrl* m_pOwner;
    CRect m_rectFrame;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnSelChangeTab(NMHDR* pNotify, LRESULT* pResult);
    void OnApply();
    BOOL PlacePage(CEffectGridPage* pPage);
    void ShowLens(int nEffect);
    void DestroyPage();

    DECLARE_MESSAGE_MAP()
};
