// The frame dialog: a frame from the frame library merged over the picture it is meant for,
// placed with handles, mirrored and turned, and handed back as a temporary picture with its
// alpha companion. In page-frame mode the frame covers the whole page and cannot be moved.
#pragma once

#include <memory>

#include "browser/ImageBrowserDlg.h"
#include "dialogs/PictureLibrary.h"
#include "dialogs/PicturePlacement.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "frame/ComboToolBar.h"
#include "platform/Afx.h"

class CFrameDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 496;
    static constexpr int IDC_NO_FRAME = 6323;

    explicit CFrameDlg(CWnd* pParent = nullptr);
    ~CFrameDlg() override;

    void SetFrameFile(const CString& path) override;
    void UpdatePreview();
    void DrawPreview(CDC* pDC);
    // The transformed frame as a temporary file with its alpha companion; "" unless both were
    // written.
    CString GetFrameFile();
    void GetPictureRect(CRect& rect) const;
    const CDib* GetMergedPreview() const { return m_pMerged.get(); }
    // The merged preview is made again at the next drawing.
    void DropPreview() { m_pMerged.reset(); }

    CComboBox m_comboCategory;
    CDib* m_pPicture = nullptr;          // set by the caller, not owned
    CDibRegion* m_pPictureRegion = nullptr; // set by the caller, not owned
    CRect m_rectPictureRect;             // 0, 0, picture width, height; set by the caller
    CDib m_previewPicture;
    CDibRegion m_previewRegion;
    CPicturePlacement m_place;           // preview area, preview picture and frame rectangles
    CRect m_rectPreviewFrame;
    CImageBrowserDlg m_browser;
    CRect m_rectBrowser;
    CString m_strFrameFile;
    CPictureLibrary m_library{"frames", "Frames Path"};
    BOOL m_bFlipV = FALSE;
    BOOL m_bFlipH = FALSE;
    int m_nAngle = 0;
    float m_fFitScale = 1.0f;
    CDialogToolBar m_toolbar;
    BOOL m_bPageFrame = FALSE;
    CString m_strTitle;
    BOOL m_bNoFrame = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnPaint();
    void OnDestroy();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    LRESULT OnKickIdle(WPARAM, LPARAM);
    void OnCategoryChanged();
    void OnBrowse();
    void OnNoFrame();
    void OnShrink();
    void OnEnlarge();
    void OnFlipH();
    void OnFlipV();
    void OnRotateLeft();
    void OnRotateRight();
    void OnRotateAngle();
    void OnUpdateNeedsFrame(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void Rebuild();
    std::unique_ptr<CDib> m_pMerged;
    CString m_strCachedFrame; // the file m_frameCache was read from
    CDib m_frameCache;
    std::unique_ptr<CDib> m_pAlphaCache;
};
