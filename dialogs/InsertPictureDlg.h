// The insert-picture dialog: a picture file from any folder (the image page) or from the frame
// library (the frame page), each page a thumbnail browser; the active tab at OK decides whether
// the picture goes on the page as a picture or as a frame.
#pragma once

#include <memory>

#include "browser/ImageBrowserDlg.h"
#include "dialogs/PictureLibrary.h"
#include "platform/Afx.h"

class CInsertPictureDlg;

class CImagePickPage : public CDialog {
public:
    static constexpr UINT IDD = 26583;
    static constexpr int IDC_FOLDER = 6190;
    static constexpr int IDC_LIST_BOTTOM = 6210;

    explicit CImagePickPage(CInsertPictureDlg* owner);
    BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }
    void SetFolder(const CString& folder);
    CString GetFolder() const { return m_strFolder; }

    CEdit m_editFolder;
    CString m_strFolder;
    CImageBrowserDlg m_browser;
    CRect m_rectList;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter in the page confirms the dialog with the path chosen so far.
    void OnOK() override;
    void OnCancel() override;
    void OnBrowse();
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CInsertPictureDlg* m_pOwner;
};

class CFramePickPage : public CDialog {
public:
    static constexpr UINT IDD = 26607;
    static constexpr int IDC_LIST_BOTTOM = 6211;

    explicit CFramePickPage(CInsertPictureDlg* owner);
    BOOL Create(CWnd* parent) { return CDialog::Create(IDD, parent); }

    CComboBox m_comboCategory;
    CImageBrowserDlg m_browser;
    CPictureLibrary m_library{"frames", "Frames Path"};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnCategoryChanged();
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    CInsertPictureDlg* m_pOwner;
};

class CInsertPictureDlg : public CDialog, public CBrowserOwner {
public:
    static constexpr UINT IDD = 26608;
    static constexpr int IDC_TAB = 6324;
    static constexpr int IDC_PLACEHOLDER = 343;
    static constexpr UINT IDS_TAB_IMAGE = 20110;
    static constexpr UINT IDS_TAB_FRAME = 20111;

    explicit CInsertPictureDlg(CWnd* pParent = nullptr);
    ~CInsertPictureDlg() override;

    // The browser pages: a click chooses, a double click chooses and confirms.
    void SetPickedPath(const CString& path) override;
    void CloseWithOK() override { OnOK(); }
    void Confirm() { OnOK(); }
    void Dismiss() { OnCancel(); }

    CTabCtrl m_tab;
    CString m_strPath;
    int m_nTab = 0;
    std::unique_ptr<CImagePickPage> m_pImagePage;
    std::unique_ptr<CFramePickPage> m_pFramePage;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter (in the dialog or a page) and OK confirm only a chosen picture.
    void OnOK() override;
    void UpdateOk();
    void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
