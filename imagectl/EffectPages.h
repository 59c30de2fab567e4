// The detailed effect pages: one effect each with its own controls and a preview of the result.
// Each runs modally from DoEffect (its OK applies) or embedded in the effect tab dialog (the tab
// dialog applies what it reads from the page).
#pragma once

#include "dibcore/Dib.h"
#include "platform/Afx.h"

class CImageCtrl;
class CDibRegion;

// The previews' drawing: the bevel round a preview control, the picture centred in it (cut when
// larger, never scaled), and the clearing round a result smaller than an earlier one.
void DrawBevelFrame(CDC* pDC, const CRect& box);
void BlitPreview(CWnd* pPage, int nControl, CDib* pDib);
void FillAroundPreview(CWnd* pPage, int nControl, int w, int h);
// The client rectangle of a page's control, in the page's client coordinates.
CRect EffectControlRect(const CWnd* pPage, int nControl);
// A scroll bar's position after a WM_HSCROLL code: lines by 1, pages by 10, the thumb while it is
// tracked, other codes keep it; clamped to lowest..the bar's maximum and set.
int ScrollBarStep(CWnd* pBar, UINT nSBCode, UINT nPos, int lowest = 0);

class CEffectPage : public CDialog {
public:
    static constexpr int kSourceFrame = 289, kResultFrame = 290;
    static constexpr int kPreviewWidth = 165, kPreviewHeight = 143;

    // bWhole: the preview shows the whole picture even with a selection.
    CEffectPage(UINT nModal, UINT nEmbedded, CImageCtrl* pOwner, bool bWhole);
    // As a page of the effect tab dialog.
    BOOL CreateEmbedded(CWnd* pTab);
    bool IsEmbedded() const { return m_bEmbedded; }
    // The source preview again from the control's picture, and the result from it.
    virtual void RebuildPreview();
    virtual void RenderResult() = 0;
    // The control's effect entry with the page's values.
    virtual void Apply() = 0;

    CImageCtrl* m_pOwner;
    CDib m_source;
    CDib m_result;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Whether Tab from the focused control leaves for the tab dialog's OK.
    virtual bool TabLeaves(CWnd* pFocus) const;
    bool FocusIs(const CWnd* pFocus, int nControl) const;
    // The result drawn over its control, with the clearing round it first when asked.
    void ShowResult(bool bFillAround);
    // A value changed by the user: the result again.
    void Update();
    virtual void PaintResult();
    void OnPaint();
    int EditNumber(int nEdit) const;
    void SetNumber(int nEdit, int nValue);
    // Typing out of lo..hi: the text becomes "1" below, the number divided by 10 above (the new
    // text comes back through EN_CHANGE). TRUE when the text was corrected.
    bool CorrectEdit(int nEdit, int nValue, int lo, int hi);
    int SpinDelta(NMHDR* pNotify) const;

    bool m_bEmbedded = false;
    bool m_bWhole;
    UINT m_nEmbedded;

    DECLARE_MESSAGE_MAP()
};

class CRotate3DDlg : public CEffectPage {
public:
    static constexpr UINT IDD = 249, IDD_PAGE = 26012;
    static constexpr int kFront = 310, kSide = 311, kAngle = 334, kAngleSpin = 336, kValue = 288,
                         kValueSpin = 335;
    explicit CRotate3DDlg(CImageCtrl* pOwner);
    void SetParams(int angle, int value, int direction);
    void RenderResult() override;
    void Apply() override;

    int m_nDirection = 0;
    int m_nAngle = 0;
    int m_nValue = 10;

protected:
    BOOL OnInitDialog() override;
    bool TabLeaves(CWnd* pFocus) const override { return FocusIs(pFocus, kValue); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CDropDlg : public CEffectPage {
public:
    static constexpr UINT IDD = 232, IDD_PAGE = 26014;
    static constexpr int kFirst = 240, kFirstSpin = 339, kSecond = 292, kSecondSpin = 340, kAngleBar = 304,
                         kAngleText = 330, kXBar = 301, kXText = 307, kYBar = 302, kYText = 308;
    explicit CDropDlg(CImageCtrl* pOwner);
    void SetParams(double x, double y, int angle, int first, int second);
    void RenderResult() override;
    void Apply() override;

    int m_nFirst = 1;
    int m_nSecond = 1;
    int m_nAngle = 0;
    int m_nX = 50;
    int m_nY = 50;

protected:
    BOOL OnInitDialog() override;
    bool TabLeaves(CWnd* pFocus) const override { return FocusIs(pFocus, kAngleBar); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
    DECLARE_MESSAGE_MAP()
};

class CAdjustDlg : public CEffectPage {
public:
    static constexpr UINT IDD = 237, IDD_PAGE = 26013;
    static constexpr int kMode = 250, kMainBar = 217, kRedBar = 311, kBlueBar = 312, kMainLabel = 334,
                         kRedLabel = 330, kBlueLabel = 335;
    enum Mode { Balance, Brightness, Contrast, Gamma };
    explicit CAdjustDlg(CImageCtrl* pOwner);
    void SetMode(int nMode) { m_nMode = nMode; }
    void SetContrast(double factor) { m_nContrast = static_cast<int>(factor * 100); }
    void SetGamma(int gamma) { m_nGamma = gamma; }
    void SetBalance(int red, int green, int blue);
    void SetBrightness(int value) { m_nBrightness = value; }
    void SetScrollPositions();
    void UpdateLabels();
    // Neutral values of the current mode after the tab dialog applied them.
    void ResetValues();
    void RenderResult() override;
    void Apply() override;
    // The text of the main label for a mode's value.
    CString MainLabel() const;

    int m_nMode = Balance;
    int m_nRed = 0, m_nBlue = 0, m_nGreen = 0;
    int m_nBrightness = 0;
    int m_nGamma = 50;
    int m_nContrast = 100;

protected:
    BOOL OnInitDialog() override;
    bool TabLeaves(CWnd* pFocus) const override;
    void PaintResult() override { RenderResult(); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
    DECLARE_MESSAGE_MAP()
};

class CFuzzyEffectDlg : public CEffectPage {
public:
    static constexpr UINT IDD = 235, IDD_PAGE = 26015;
    static constexpr int kColour = 206, kStrength = 204, kStrengthText = 205, kShape = 207;
    explicit CFuzzyEffectDlg(CImageCtrl* pOwner);
    void SetParams(const COLORREF* colour, const int* strength, const int* shape);
    void RenderResult() override;
    void Apply() override;

    COLORREF m_crColour = 0x00FFFF;
    int m_nStrength = 50;
    int m_nShape = 1;

protected:
    BOOL OnInitDialog() override;
    bool TabLeaves(CWnd* pFocus) const override { return FocusIs(pFocus, kShape); }
    void PaintResult() override { RenderResult(); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
    DECLARE_MESSAGE_MAP()
};

class CSpiralDlg : public CEffectPage {
public:
    static constexpr UINT IDD = 244, IDD_PAGE = 26016;
    static constexpr int kAngle = 332, kAngleSpin = 333;
    explicit CSpiralDlg(CImageCtrl* pOwner);
    void SetAngle(int angle) { m_nAngle = angle; }
    void RenderResult() override;
    void Apply() override;

    int m_nAngle = 0;

protected:
    BOOL OnInitDialog() override;
    bool TabLeaves(CWnd*) const override { return true; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Rows or columns shifted along a sine: the twist grows the picture, the wave keeps its size.
class CShiftDlg : public CEffectPage {
public:
    struct Ids {
        int amount, count, rows, columns, angleBar;
    };
    static constexpr int kAmountSpin = 305, kCountSpin = 306, kAngleText = 330;
    CShiftDlg(UINT nModal, UINT nEmbedded, CImageCtrl* pOwner, Ids ids, bool bTwist);
    void SetParams(int angle, int amount, int count, int direction);
    void RenderResult() override;
    void Apply() override;

    int m_nAmount = 1;
    int m_nCount = 1;
    int m_nDirection = 0;
    int m_nAngle = 0;
    const Ids m_ids;

protected:
    BOOL OnInitDialog() override;
    bool TabLeaves(CWnd* pFocus) const override { return FocusIs(pFocus, m_ids.angleBar); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
    bool m_bTwist;
    DECLARE_MESSAGE_MAP()
};

class CTwistDlg : public CShiftDlg {
public:
    static constexpr UINT IDD = 245, IDD_PAGE = 26017;
    explicit CTwistDlg(CImageCtrl* pOwner) : CShiftDlg(IDD, IDD_PAGE, pOwner, {327, 328, 325, 326, 329}, true) {}
};

class CWaveDlg : public CShiftDlg {
public:
    static constexpr UINT IDD = 247, IDD_PAGE = 26018;
    explicit CWaveDlg(CImageCtrl* pOwner) : CShiftDlg(IDD, IDD_PAGE, pOwner, {331, 293, 308, 309, 301}, false) {}
};
