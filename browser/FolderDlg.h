// The child dialog of the folders pane: it hosts the folder tree and its drop target, loads the scan
// records when it starts and reports every change of the selected folder to the window that shows it.
#pragma once

#include <functional>

#include "browser/FolderTreeCtrl.h"
#include "browser/FolderTreeDropTarget.h"

class CFolderDlg : public CDialog {
public:
    static constexpr UINT IDD = 26572;
    static constexpr int IDC_FOLDER_TREE = 6191;

    explicit CFolderDlg(CWnd* pParent = nullptr);
    BOOL Create(CWnd* pParent);
    // Selects the folder's item, listing the folders on the way; FALSE when the tree has none.
    BOOL SelectFolder(const CString& path);

    // Told the selected folder at every change of the selection (the main window's browser).
    std::function<void(const CString& folder)> m_onFolderSelected;
    CFolderTreeCtrl m_tree;
    CFolderTreeDropTarget m_dropTarget{m_tree};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Drops on the tree reach the dialog's window: the drop target is registered there.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnOK() override {}
    void OnCancel() override {}
    void OnSize(UINT nType, int cx, int cy);
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
