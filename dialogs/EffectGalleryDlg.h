// The effect gallery: one picture in a viewer pane and, in a thumbnail panel on its left, the
// variants of that picture for one effect category. A click on a variant applies it through the
// image control; OK writes the result back into the page object or the picture file it came from.
#pragma once

#include "browser/ImageBrowserDlg.h"
#include "dialogs/EffectCategory.h"
#include "dialogs/ViewerPane.h"
#include "frame/ComboToolBar.h"
#include "platform/Afx.h"

class CEffectGalleryDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 469;
    static constexpr UINT IDR_TOOLBAR = 59415;
    static constexpr UINT IDB_TOOLBAR = 24201;
    static constexpr UINT IDR_FUZZY_MENU = 26238;
    static constexpr UINT IDS_VARIANT_PREFIX = 17109;
    static constexpr UINT IDS_SAVE_FAILED = 17120;
    static constexpr UINT ID_CATEGORY_FIRST = 32850; // + category, for the categories with a button
    static constexpr UINT ID_CATEGORY_LAST = 32862;
    static constexpr UINT ID_OVERVIEW = 33985;
    static constexpr UINT ID_UNDO = 33986;
    static constexpr UINT ID_REDO = 33987;
    static constexpr UINT ID_FUZZY_COLOUR = 33988;
    static constexpr UINT ID_FUZZY_DIALOG = 33989;
    static constexpr DWORD kReBarStyle = 0x56002800;
    static constexpr DWORD kBandStyle = 160;
    static constexpr int kToolbarEntries = 21;
    static constexpr int kZoomEntry = 20;
    static constexpr double kGoldenSection = 0.382;
    static constexpr int kPanelWidth = 142;
    static constexpr int kViewerLeft = 148;

    explicit CEffectGalleryDlg(CWnd* pParent = nullptr);
    ~CEffectGalleryDlg() override;

    void GenerateVariants();
    void ApplyVariant(int index) override;
    // The file of variant p (from 0) in the effects folder.
    CString VariantFile(int p) const { return VariantPath(m_strEffectsFolder, p); }
    static CString VariantPath(const CString& folder, int p);
    // The category's variants of a picture's thumbnail (in the box) as files of the folder; how
    // many were written.
    static int MakeVariantFiles(const CDib& picture, int category, COLORREF fuzzyColour, SIZE box,
                                const CString& folder);
    // The category a toolbar command stands for; -1 for none.
    static int CategoryOfCommand(UINT nID);

    CViewerPane m_wndViewer;
    CImageBrowserDlg m_wndBrowser;
    int m_nCategory = effectContrast;
    CReBar m_wndReBar;
    CDialogToolBar m_wndToolBar;
    CZoomCombo* m_pZoomCombo = nullptr;
    BOOL m_bModified = FALSE;
    CString m_strPicture;
    BOOL m_bFrame = FALSE;
    int m_nResultMode = 0;
    CString m_strEffectsFolder;

protected:
    // The control's DoEffect: every effect the gallery asks for passes here.
    virtual SHORT RunEffect(SHORT nCategory, SHORT nIndex, SHORT nAction);
    BOOL HasControl() const { return m_wndViewer.m_wndImage.m_hWnd != nullptr; }
    int FirstSelectedVariant() const;
    void AfterEffect();
    void ApplyDropDown(UINT nID);
    void LayoutChildren();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    void OnDestroy();
    LRESULT OnKickIdle(WPARAM, LPARAM);
    void OnCategory(UINT nID);
    void OnUpdateCategory(CCmdUI* pCmdUI);
    void OnOverview();
    void OnUpdateOverview(CCmdUI* pCmdUI);
    void OnUndo();
    void OnUpdateUndo(CCmdUI* pCmdUI);
    void OnRedo();
    void OnUpdateRedo(CCmdUI* pCmdUI);
    void OnFuzzyColour();
    void OnFuzzyDialog();
    void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void UndoRedo(LONG code);
};
