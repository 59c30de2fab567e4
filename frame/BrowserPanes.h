// The main window's folder, browser and preview panes: the folder dialog with its tree, a path
// field and browse button above the image browser panel, and the browse-mode preview viewer.
#pragma once

#include "browser/FolderDlg.h"
#include "browser/ImageBrowserDlg.h"
#include "dialogs/ViewerPane.h"
#include "frame/ComboToolBar.h"

class CFolderPaneDlg : public CDialog {
public:
    static constexpr UINT IDD = 26573;
    CFolderDlg m_dlgFolder;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CBrowserBarDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 15001;
    static constexpr UINT IDC_BROWSE = 6189;
    static constexpr UINT IDC_PATH = 6190;
    static constexpr UINT IDS_NOT_A_FOLDER = 15002;

    // Remembers a folder (when not empty) and shows the remembered one while the pane is on.
    void SetFolder(const CString& folder);
    CString GetFolder() const { return m_strPath; }
    CImageBrowserDlg* GetBrowser() { return m_wndBrowser.m_hWnd ? &m_wndBrowser : nullptr; }
    // Lays the field, the button and the panel out in the client area.
    void Layout();
    // The path field's text taken as a folder: selected in the folder tree as the browse button's
    // choice is; anything else is refused with a message and the field shows the folder shown again.
    void GoToTypedFolder();
    // Enter in the path field goes to the folder typed; no button or frame command hears it.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The browser pane's owner slot: browse mode, its preview and the page.
    BOOL IsBrowseMode() override;
    void ShowPicture(const CString& path) override;
    void ClearPicture() override;
    // A double-clicked file onto the page at the view's top-left corner, with undo.
    void InsertImageFile(const CString& path) override;
    // The browser's Edit picture: opened for cutting out as File > Open opens it, out of browse
    // mode so that the cut-out pane shows it.
    void EditPicture(const CString& path) override;
    // The preview's slide-show button goes up with the show.
    void EndSlideShow() override;
    void ShowStatus(const CString& text) override;

    CRect m_rcButton;
    CImageBrowserDlg m_wndBrowser;
    CString m_strPath;
    CString m_strFolder;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnBrowse();
    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};

class CPreviewPane : public CDialog {
public:
    static constexpr UINT IDD = 26578;
    static constexpr UINT kToolBarBitmap = 24207;
    void ShowPicture(const CString& path);

    CViewerPane m_wndViewer;
    CDialogToolBar m_wndToolBar;
    BOOL m_bSlideShow = FALSE;

protected:
    void OnOK() override {}
    void OnCancel() override {}
    // With the preview in front, the keys that step through the browsed pictures step here too.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    CImageBrowserDlg* Browser();
    BOOL HasItems();
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnPaint() { CPaintDC dc(this); }
    void OnOverview();
    void OnUpdateOverview(CCmdUI* pCmdUI);
    void OnSlideShow();
    void OnUpdateSlideShow(CCmdUI* pCmdUI);
    void OnPrevious();
    void OnNext();
    void OnUpdateStep(CCmdUI* pCmdUI);
    void OnFullScreen();
    void OnUpdateFullScreen(CCmdUI* pCmdUI);
    void OnKeepZoom();
    void OnUpdateKeepZoom(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
