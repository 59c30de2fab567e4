// The blend dialog: a grey mask from the blend library placed over a picture object as a blend
// rectangle, mirrored, turned and given an opacity, previewed over the page under the object.
#pragma once

#include <memory>

#include "browser/ImageBrowserDlg.h"
#include "dialogs/PictureLibrary.h"
#include "dialogs/PicturePlacement.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "frame/ComboToolBar.h"
#include "platform/Afx.h"

class CBlendDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 26579;
    static constexpr int IDC_OPACITY = 6219;
    static constexpr int IDC_NO_MASK = 6261;

    explicit CBlendDlg(CWnd* pParent = nullptr);
    ~CBlendDlg() override;

    void SetBlendRect(int left, int top, int right, int bottom) { m_place.m_rectPlaced = CRect(left, top, right, bottom); }
    void SetMaskFile(const CString& path) override;
    void UpdatePreview();
    void DrawPreview(CDC* pDC);
    CRect GetBlendRect(CRect& rect) const;
    // The chosen mask mirrored and turned, not scaled; null without a mask. The caller owns it.
    CDib* LoadMask() const;
    const CDib* GetMergedPreview() const { return m_pMerged.get(); }
    // The layout of the first preview: the picture and the blend rectangle (picture pixels) seen
    // together, equal overhangs on each axis, in the area.
    static CRect LayoutPicture(const CRect& area, const CRect& blend, CSize picture, CSize object);

    CSliderCtrl m_slider;
    CComboBox m_comboCategory;
    CDib* m_pPicture = nullptr;
    CDibRegion* m_pPictureRegion = nullptr;
    CRect m_rectObject;
    CDib m_previewPicture;
    CDibRegion m_previewRegion;
    CDib m_background; // the page under the object; loaded by the caller
    CPicturePlacement m_place;
    CRect m_rectPreviewFrame;
    CImageBrowserDlg m_browser;
    CRect m_rectBrowser;
    CString m_strMaskFile;
    BOOL m_bFlipV = FALSE;
    BOOL m_bFlipH = FALSE;
    int m_nAngle = 0;
    CPictureLibrary m_library{"blend", "Blend Path"};
    int m_nOpacity = 255;
    CDialogToolBar m_toolbar;
    BOOL m_bNoMask = FALSE;
    CSize m_sizePicture;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnDestroy();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnReleasedCapture(NMHDR* pNMHDR, LRESULT* pResult);
    LRESULT OnKickIdle(WPARAM, LPARAM);
    void OnCategoryChanged();
    void OnBrowse();
    void OnNoMask();
    void OnShrink();
    void OnEnlarge();
    void OnFlipH();
    void OnFlipV();
    void OnRotateLeft();
    void OnRotateRight();
    void OnRotateAngle();
    void OnUpdateNeedsMask(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void ApplySlider();
    void Rebuild();
    std::unique_ptr<CDib> m_pMerged;
};
