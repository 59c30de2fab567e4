// Two pages of the effect tab dialog with their own previews: the advanced mask (a colour or a
// second picture laid over the picture) and the feathered edge of a selection.
#pragma once

#include "dibcore/Dib.h"
#include "platform/Afx.h"

class CImageCtrl;
class CEffectTabDlg;
class CDibRegion;

class CMaskDlg : public CDialog {
public:
    static constexpr UINT IDD = 252;
    static constexpr int kPictureFrame = 289, kResultFrame = 290, kMaskFrame = 291, kOperation = 322,
                         kStrength = 325, kStrengthText = 271, kColourMode = 331, kPictureMode = 321,
                         kChoose = 341, kOriginal = 326;
    static constexpr int kStrengthControls[4] = {323, 324, 271, 342};
    enum Target { PictureRect = 0, SourceRect = 2 };

    explicit CMaskDlg(CEffectTabDlg* pTab);
    ~CMaskDlg() override;
    BOOL Create(CWnd* pParent) { return CDialog::Create(IDD, pParent); }

    void GetColorMask(COLORREF* colour, int* strength, int* operation) const;
    // FALSE while no second picture is chosen; the rectangles in the pixels of the picture and of
    // the second picture's file.
    BOOL GetImageMask(CString* path, int* operation, int* strength, CRect* picture, CRect* source) const;
    // After the tab dialog applied the mask and rebuilt its preview.
    void Refresh();
    // 1 when the file became the second picture, -1 when it cannot be read (nothing changes then).
    int LoadOtherImage(LPCTSTR pszPath);
    void BuildPreview();
    // A picture fitted into a frame of the page, centred.
    CRect FittedRect(const CDib* pDib, int nFrame) const;
    // The handle of a point: sets the target; -2 without a hit.
    int HitTest(CPoint point, int* pTarget) const;
    void SetModified(BOOL bModified);

    int m_nOperation = 0;
    int m_nStrength = 50;
    int m_nMode = 0;
    COLORREF m_crMask = 0xFF00FF;
    CRect m_rectPicture;
    CRect m_rectSource;
    CRect m_savedPicture;
    CRect m_savedSource;
    CPoint m_ptStart;
    CPoint m_ptLast;
    BOOL m_bDragging = FALSE;
    BOOL m_bModified = FALSE;
    int m_nTarget = PictureRect;
    int m_nHandle = -1;
    CString m_strPath;
    CDib* m_pPicture;
    CDib* m_pOther = nullptr;
    CDib* m_pResult;
    int m_nFullWidth = 0, m_nFullHeight = 0;
    int m_nOtherWidth = 0, m_nOtherHeight = 0;
    CEffectTabDlg* m_pTab;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override {}
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ChooseOperation();
    void ChooseMode(int nMode);
    void OnChoose();
    void SetTrackCursor(int nHandle);
    void DrawTracker(CDC& dc, const CRect& r) const;

    void OnPaint();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    DECLARE_MESSAGE_MAP()
};

class CFuzzySelect : public CDialog {
public:
    static constexpr UINT IDD = 253;
    static constexpr int kBefore = 289, kAfter = 290, kWidth = 204, kWidthText = 205, kColour = 206,
                         kCheck = 344;

    explicit CFuzzySelect(CImageCtrl* pCtrl);
    ~CFuzzySelect() override;
    BOOL Create(CWnd* pTab) { return CDialog::Create(IDD, pTab); }
    // The preview and the region again from the control.
    void Prepare();
    void DrawResult();

    CDib m_preview;
    CDib m_result;
    COLORREF m_crColour = 0x00FFFF;
    CImageCtrl* m_pCtrl;
    CDibRegion* m_pRegion = nullptr;
    int m_nWidth = 50;
    BOOL m_bCheck = FALSE;
    BOOL m_bModified = FALSE;

protected:
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CEffectTabDlg* Tab() const;

    void OnPaint();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar);
    void OnLButtonDown(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
