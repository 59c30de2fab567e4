/*
 * Hosts the folder tree, stretched over the whole dialog, and forwards folders to
 * m_onFolderSelected. Reports come by two ways: the tree's change of selection, and its
 * m_onBrowserFolder callback when a folder must be shown again without such a change.
 */
#include "browser/FolderDlg.h"

BEGIN_MESSAGE_MAP(CFolderDlg, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_NOTIFY(TVN_SELCHANGED, CFolderDlg::IDC_FOLDER_TREE, &CFolderDlg::OnSelChanged)
END_MESSAGE_MAP()

CFolderDlg::CFolderDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    // A folder renamed, or files arriving in the selected one: the browser shows it anew.
    m_tree.m_onBrowserFolder = [this](const CString& folder) {
        if (m_onFolderSelected)
            m_onFolderSelected(folder);
    };
}

int CFolderDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Registration needs the window, so it waits for the base class to succeed.
    m_dropTarget.Register(this);
    return 0;
}

BOOL CFolderDlg::Create(CWnd* pParent)
{
    return CDialog::Create(IDD, pParent);
}

void CFolderDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FOLDER_TREE, m_tree);
}

BOOL CFolderDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches m_tree to its control; the calls below
    // need that window.
    CDialog::OnInitDialog();
    m_tree.SetBkColor(RGB(252, 254, 241));
    m_tree.Initialize();
    m_tree.ShowWindow(SW_SHOW);
    m_tree.LoadScanRecords();
    return TRUE;
}

void CFolderDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // A size message can arrive before the tree is attached.
    if (m_tree.m_hWnd) {
        m_tree.MoveWindow(0, 0, cx, cy);
        m_tree.Invalidate();
    }
}

BOOL CFolderDlg::SelectFolder(const CString& path)
{
    return m_tree.SelectPath(path, FALSE) != nullptr;
}

void CFolderDlg::OnSelChanged(NMHDR*, LRESULT* pResult)
{
    if (m_onFolderSelected)
        m_onFolderSelected(m_tree.GetSelectedPath());
    *pResult = 0;
}
