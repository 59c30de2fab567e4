/*
 * Lets the user choose one picture file from two tab pages, each with its own browser. Both pages
 * register the dialog as their browser's owner, so a pick arrives in SetPickedPath, which stores
 * the path and enables OK. Enter and Escape in a page are passed on through Confirm and Dismiss.
 * OnInitDialog creates both pages at once and a tab change only shows one and hides the other, so
 * a chosen path survives it, and m_nTab holds the active page.
 */
#include "dialogs/InsertPictureDlg.h"

#include <cstdlib>

#include "browser/DirDialog.h"

BEGIN_MESSAGE_MAP(CImagePickPage, CDialog)
ON_BN_CLICKED(CPictureLibrary::IDC_BROWSE, &CImagePickPage::OnBrowse)
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CFramePickPage, CDialog)
ON_CBN_SELCHANGE(CPictureLibrary::IDC_CATEGORY, &CFramePickPage::OnCategoryChanged)
ON_BN_CLICKED(CPictureLibrary::IDC_BROWSE, &CFramePickPage::OnBrowse)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CInsertPictureDlg, CDialog)
ON_NOTIFY(TCN_SELCHANGE, CInsertPictureDlg::IDC_TAB, &CInsertPictureDlg::OnTabChanged)
END_MESSAGE_MAP()

namespace insert_picture_impl {

constexpr const char* kImagePathValue = "Image Path";

// Gives the control's rectangle in the dialog's client coordinates, ready for MoveWindow. A
// missing control leaves the rectangle as constructed.
CRect ControlRect(CWnd* dlg, int id)
{
    CRect r;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
    }
    return r;
}

// The user's home folder: where a first visit starts.
CString HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? CString(home) : CString("/");
}

} // namespace insert_picture_impl

// ---- the image page ----

CImagePickPage::CImagePickPage(CInsertPictureDlg* owner) : m_browser(this), m_pOwner(owner) {}

void CImagePickPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FOLDER, m_editFolder);
}

BOOL CImagePickPage::OnInitDialog()
{
    using namespace insert_picture_impl;
    // The base call runs DoDataExchange, which attaches the folder box; SetFolder below can then
    // write to it.
    CDialog::OnInitDialog();
    m_browser.m_pOwners[slotPicker] = m_pOwner;
    m_browser.Create(this);
    m_browser.ShowWindow(SW_SHOW);
    // File > Open keeps the picture it opened under the same name: its folder is meant.
    CString folder =
        MvFileDialogStartFolder(AfxGetApp()->GetProfileString(CPictureLibrary::kSection, kImagePathValue, ""));
    if (folder.IsEmpty())
        folder = HomeFolder();
    // This also stores the folder in the profile, so merely opening the dialog on a first visit
    // records the home folder.
    SetFolder(folder);
    const CRect edit = ControlRect(this, IDC_FOLDER);
    const CRect bottom = ControlRect(this, IDC_LIST_BOTTOM);
    // The list runs from just under the folder box to the lower right corner of the marker
    // control. With the box at left 10 and bottom 30 and the marker ending at 300, 200, it is 10,
    // 33 to 300, 200, and after deflating 11, 34 to 299, 199.
    m_rectList = CRect(edit.left, edit.bottom + 3, bottom.right, bottom.bottom);
    m_rectList.DeflateRect(1, 1);
    m_browser.MoveWindow(&m_rectList);
    return TRUE;
}

// Every folder change of the page goes through here, which keeps member, folder box, browser and
// profile in step.
void CImagePickPage::SetFolder(const CString& folder)
{
    m_strFolder = folder;
    if (m_editFolder.m_hWnd)
        m_editFolder.SetWindowText(folder);
    m_browser.SetFolder(folder);
    AfxGetApp()->WriteProfileString(CPictureLibrary::kSection, insert_picture_impl::kImagePathValue, folder);
}

void CImagePickPage::OnBrowse()
{
    CDirDialog dlg(m_strFolder, 0, this);
    // Cancelling, or an empty path, leaves the current folder as it is.
    if (dlg.DoModal() == IDOK && !dlg.GetPath().IsEmpty())
        SetFolder(dlg.GetPath());
}

void CImagePickPage::OnPaint()
{
    // Nothing is drawn, but constructing the paint DC validates the window; without it WM_PAINT
    // would keep coming.
    CPaintDC dc(this);
}

// CDialog::OnOK is not called: it would end this child page alone and leave the surrounding dialog
// open.
void CImagePickPage::OnOK()
{
    if (m_pOwner)
        m_pOwner->Confirm();
}

void CImagePickPage::OnCancel()
{
    if (m_pOwner)
        m_pOwner->Dismiss();
}

// ---- the frame page ----

CFramePickPage::CFramePickPage(CInsertPictureDlg* owner) : m_browser(this), m_pOwner(owner) {}

void CFramePickPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, CPictureLibrary::IDC_CATEGORY, m_comboCategory);
}

BOOL CFramePickPage::OnInitDialog()
{
    using insert_picture_impl::ControlRect;
    CDialog::OnInitDialog();
    m_browser.m_pOwners[slotPicker] = m_pOwner;
    m_browser.Create(this);
    m_browser.ShowWindow(SW_SHOW);
    // Needs the combo box attached by the base call and the browser window created above, as it is
    // handed both.
    m_library.Fill(m_comboCategory, m_browser);
    const CRect combo = ControlRect(this, CPictureLibrary::IDC_CATEGORY);
    const CRect bottom = ControlRect(this, IDC_LIST_BOTTOM);
    CRect list(combo.left, combo.bottom + 1, bottom.right, bottom.bottom);
    list.DeflateRect(1, 1);
    m_browser.MoveWindow(&list);
    return TRUE;
}

void CFramePickPage::OnCategoryChanged()
{
    m_library.OnSelChange(this, m_comboCategory, m_browser, GetDlgItem(CPictureLibrary::IDC_BROWSE));
}

void CFramePickPage::OnBrowse()
{
    m_library.OnBrowse(this, m_comboCategory, m_browser);
}

void CFramePickPage::OnOK()
{
    if (m_pOwner)
        m_pOwner->Confirm();
}

// Escape in the page closes the whole dialog, not just the page.
void CFramePickPage::OnCancel()
{
    if (m_pOwner)
        m_pOwner->Dismiss();
}

// ---- the dialog ----

CInsertPictureDlg::CInsertPictureDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

CInsertPictureDlg::~CInsertPictureDlg() = default;

void CInsertPictureDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAB, m_tab);
}

BOOL CInsertPictureDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CRect page = insert_picture_impl::ControlRect(this, IDC_PLACEHOLDER);
    CString text;
    text.LoadString(IDS_TAB_IMAGE);
    m_tab.InsertItem(0, text);
    text.LoadString(IDS_TAB_FRAME);
    m_tab.InsertItem(1, text);
    m_pImagePage = std::make_unique<CImagePickPage>(this);
    m_pImagePage->Create(this);
    m_pFramePage = std::make_unique<CFramePickPage>(this);
    m_pFramePage->Create(this);
    CRect client;
    // The placeholder gives only the upper left corner. Both pages take their size from the image
    // page, so they cover the same area.
    m_pImagePage->GetClientRect(&client);
    for (CDialog* p : {static_cast<CDialog*>(m_pImagePage.get()), static_cast<CDialog*>(m_pFramePage.get())})
        p->SetWindowPos(nullptr, page.left, page.top, client.Width(), client.Height(), SWP_NOZORDER);
    m_pImagePage->ShowWindow(SW_SHOW);
    m_pFramePage->ShowWindow(SW_HIDE);
    m_nTab = 0;
    UpdateOk();
    return TRUE;
}

void CInsertPictureDlg::SetPickedPath(const CString& path)
{
    m_strPath = path;
    UpdateOk();
}

// OK stays greyed until a picture is chosen: there is nothing to insert before.
void CInsertPictureDlg::UpdateOk()
{
    // The window test lets a path be set before the dialog exists; OnInitDialog calls this again
    // once the button is there.
    if (CWnd* ok = m_hWnd ? GetDlgItem(IDOK) : nullptr)
        ok->EnableWindow(!m_strPath.IsEmpty());
}

void CInsertPictureDlg::OnOK()
{
    // The greyed button is not enough, because Confirm and CloseWithOK call this directly from the
    // pages and browsers.
    if (!m_strPath.IsEmpty())
        CDialog::OnOK();
}

void CInsertPictureDlg::OnTabChanged(NMHDR*, LRESULT* pResult)
{
    m_nTab = m_tab.GetCurSel();
    // The indexes follow the order in which OnInitDialog inserted the tabs: 0 is the image page, 1
    // the frame page.
    m_pImagePage->ShowWindow(m_nTab == 0 ? SW_SHOW : SW_HIDE);
    m_pFramePage->ShowWindow(m_nTab == 1 ? SW_SHOW : SW_HIDE);
    // Moves the focus out of the page just hidden, where keys would otherwise still go.
    m_tab.SetFocus();
    *pResult = 0;
}
