/*
 * Joins the folder tree, the image browser panel and the preview viewer, which reach one another
 * through the main frame. A folder picked or typed in the bar is selected in the tree rather than
 * applied on the spot; SetFolder is what puts a folder into the path field and the panel. The
 * browser calls on its owner, the bar, which passes pictures and messages on to the preview, the
 * page or the status bar, while the preview's buttons go the other way, to the browser. Size
 * messages can come before the child windows exist, so the size handlers test for them first.
 */
#include "frame/BrowserPanes.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "browser/DirDialog.h"
#include "frame/MainFrm.h"
#include "platform/shell/Volumes.h"
#include "view/PalView.h"

namespace browserpanes {
namespace {
// Leaves room for the raised edge: in a client area 200 wide the tree runs from 3 to 197 and its
// edge from 2 to 198.
constexpr int kFolderInset = 3;
constexpr DWORD kToolBarCtrlStyle = 0x8800; // flat and transparent
constexpr DWORD kToolBarStyle = 0x50002030;
constexpr UINT kToolBarId = 59392;
// The last two zeros are positions 9 and 10, which the zoom list and the label field take over, so
// a button put in before them shifts kZoomButton and kLabelButton too. The command numbers appear
// again as literals in CPreviewPane's message map and must change together with it.
constexpr UINT kButtons[] = {33180, 0, 33181, 33182, 33183, 0, 33184, 0, 33185, 0, 0};
constexpr int kZoomButton = 9;
constexpr int kLabelButton = 10;
constexpr int kShortZoomList = 1;
constexpr UINT kViewBrowse = 32980;

CMainFrame* MainFrame()
{
    // Null when there is no main window or it is of another class, so callers test the result.
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

void LayoutMainPanes()
{
    if (CMainFrame* frame = MainFrame())
        frame->LayoutPanes();
}

// A one-pixel raised edge around a child window.
void DrawRaisedEdge(CWnd* parent, CWnd& child)
{
    if (!child.m_hWnd)
        return;
    // CPaintDC begins and ends a paint cycle on the parent, so this function belongs in a WM_PAINT
    // handler and nowhere else.
    CPaintDC dc(parent);
    CRect r;
    child.GetWindowRect(&r);
    parent->ScreenToClient(&r);
    // The edge lies one pixel outside the child, on the parent's own surface, where the child's
    // painting does not cover it.
    r.InflateRect(1, 1);
    dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
}

// A folder typed by hand: "~" is the home folder, a relative path starts at the folder shown, and
// "." and ".." steps are taken, as the tree names folders only by their parts.
CString TypedFolder(const CString& typed, const CString& shown)
{
    namespace fs = std::filesystem;
    std::string path = typed.GetString();
    // Only a lone "~" or a leading "~/" is expanded; a name such as "~x" stays an ordinary
    // relative path. Dropping one character keeps the slash, so with the home folder /home/u,
    // "~/pics" becomes /home/u/pics.
    if (path == "~" || path.rfind("~/", 0) == 0)
        path = std::string(MvGetHomeFolder().GetString()) + path.substr(1);
    fs::path p(path);
    // With /data/a shown, "../b" becomes /data/a/../b here and /data/b below. When no folder is
    // shown the path stays relative, and IsFolder then refuses it.
    if (p.is_relative())
        p = fs::path(shown.GetString()) / p;
    // Works on the text alone, without looking at the disk, so ".." after a symbolic link drops
    // the link's name. A path ending in ".." keeps a trailing slash, as /data/a/.. gives /data/,
    // which the loop below removes; its length test spares the root "/".
    std::string normal = p.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal.c_str();
}

bool IsFolder(const CString& path)
{
    // With the error code a path that cannot be examined gives false instead of throwing.
    std::error_code ec;
    return !path.IsEmpty() && path[0] == '/' && std::filesystem::is_directory(path.GetString(), ec);
}
} // namespace
} // namespace browserpanes

// ---- CFolderPaneDlg ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFolderPaneDlg, CDialog)
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CFolderPaneDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_dlgFolder.Create(this);
    return TRUE;
}

void CFolderPaneDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // The tree is created in OnInitDialog, and a size message may come before that.
    if (m_dlgFolder.m_hWnd) {
        CRect r;
        GetClientRect(&r);
        r.DeflateRect(browserpanes::kFolderInset, browserpanes::kFolderInset);
        m_dlgFolder.MoveWindow(&r);
    }
    browserpanes::LayoutMainPanes();
    // The raised edge is drawn on this dialog, not on the tree, so the old edge has to be erased
    // after the tree has moved.
    Invalidate(TRUE);
}

void CFolderPaneDlg::OnPaint()
{
    browserpanes::DrawRaisedEdge(this, m_dlgFolder);
}

// ---- CBrowserBarDlg -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBrowserBarDlg, CDialog)
ON_BN_CLICKED(CBrowserBarDlg::IDC_BROWSE, &CBrowserBarDlg::OnBrowse)
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

void CBrowserBarDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATH, m_strPath);
}

BOOL CBrowserBarDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Layout moves the button but takes its width, height and top from this rectangle, so the
    // rectangle is measured once, from the template's placing, and not updated later.
    if (CWnd* button = GetDlgItem(IDC_BROWSE)) {
        button->GetWindowRect(&m_rcButton);
        ScreenToClient(&m_rcButton);
    }
    // Set before the panel is created, so that the owner is already in place should the panel call
    // on it while starting up.
    m_wndBrowser.m_pOwners[slotBrowserPane] = this;
    // The panel's template leaves it hidden; a hidden panel lists nothing.
    if (m_wndBrowser.Create(this))
        m_wndBrowser.ShowWindow(SW_SHOW);
    return TRUE;
}

// m_strFolder is the folder last chosen and m_strPath the one shown. They part while the pane is
// off: choosing /b then leaves /a in m_strPath, and a later call with an empty string, once the
// pane is on, brings /b in.
void CBrowserBarDlg::SetFolder(const CString& folder)
{
    if (!folder.IsEmpty())
        m_strFolder = folder;
    CMainFrame* frame = browserpanes::MainFrame();
    // A folder chosen while the pane is off is only remembered.
    if (m_strFolder.IsEmpty() || !frame || !frame->m_bBrowserPane)
        return;
    m_strPath = m_strFolder;
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.SetFolder(m_strPath);
    if (m_hWnd)
        SetDlgItemText(IDC_PATH, m_strPath);
}

void CBrowserBarDlg::OnBrowse()
{
    CDirDialog picker(m_strPath, 0, this);
    if (picker.DoModal() != IDOK)
        return;
    // The choice goes to the folder tree and m_strPath is left alone here; without the tree's
    // window the choice has no effect.
    if (CMainFrame* frame = browserpanes::MainFrame())
        if (frame->m_dlgFolderPane.m_dlgFolder.m_hWnd)
            frame->m_dlgFolderPane.m_dlgFolder.SelectFolder(picker.GetPath());
}

void CBrowserBarDlg::GoToTypedFolder()
{
    CString typed;
    GetDlgItemText(IDC_PATH, typed);
    typed.Trim();
    // An emptied field only shows the folder again.
    if (typed.IsEmpty()) {
        SetDlgItemText(IDC_PATH, m_strPath);
        return;
    }
    const CString folder = browserpanes::TypedFolder(typed, m_strPath);
    CMainFrame* frame = browserpanes::MainFrame();
    // Without a tree there is nothing to select the folder in, so even an existing folder is then
    // refused below.
    CFolderDlg* tree = frame && frame->m_dlgFolderPane.m_dlgFolder.m_hWnd ? &frame->m_dlgFolderPane.m_dlgFolder : nullptr;
    // The tree's selection brings the folder to the panel and the field, as the picker's does.
    const BOOL shown = browserpanes::IsFolder(folder) && tree && tree->SelectFolder(folder);
    if (!shown) {
        // The message quotes the text as it was typed, not the full path worked out from it.
        CString message;
        AfxFormatString1(message, IDS_NOT_A_FOLDER, typed);
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    // The folder already selected changes nothing in the tree: the field shows the folder shown.
    SetDlgItemText(IDC_PATH, m_strPath);
    if (!shown)
        if (CWnd* path = GetDlgItem(IDC_PATH)) {
            // Done after the field's text was reset, since setting the text drops the selection.
            // With the whole path selected, the next typing replaces it.
            path->SetFocus();
            path->SendMessage(EM_SETSEL, 0, -1);
        }
}

BOOL CBrowserBarDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && m_hWnd) {
        CWnd* path = GetDlgItem(IDC_PATH);
        // Enter in another control of the bar is left to the dialog's usual handling.
        if (path && pMsg->hwnd == path->m_hWnd) {
            GoToTypedFolder();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CBrowserBarDlg::Layout()
{
    CWnd* path = GetDlgItem(IDC_PATH);
    CWnd* button = GetDlgItem(IDC_BROWSE);
    if (!path || !button)
        return;
    CRect client;
    GetClientRect(&client);
    // With a client width of 203 and a button 30 wide, w is 200: the button spans 171 to 201 and
    // the field 1 to 169, two pixels apart.
    const int w = client.Width() - 3, bw = m_rcButton.Width(), bh = m_rcButton.Height(), top = m_rcButton.top;
    if (w > bw) {
        button->MoveWindow(w - bw + 1, top, bw, bh);
        path->MoveWindow(1, top, w - bw - 2, bh);
    } else {
        // Narrower than the button: the field goes and the button takes the width.
        path->MoveWindow(0, 0, 0, 0);
        button->MoveWindow(1, top, w, bh);
    }
    // The panel starts one pixel from the left, which is just the room OnPaint needs for the
    // raised edge.
    if (m_wndBrowser.m_hWnd)
        m_wndBrowser.MoveWindow(client.left + 1, client.top + bh + 3, client.Width() - 5, client.Height() - bh - 6);
}

void CBrowserBarDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Until the template's controls exist there is nothing to lay out, and the main window's panes
    // are not laid out again either.
    if (!GetDlgItem(IDC_PATH) || !GetDlgItem(IDC_BROWSE))
        return;
    Layout();
    browserpanes::LayoutMainPanes();
    Invalidate(TRUE);
}

void CBrowserBarDlg::OnPaint()
{
    browserpanes::DrawRaisedEdge(this, m_wndBrowser);
}

BOOL CBrowserBarDlg::IsBrowseMode()
{
    CMainFrame* frame = browserpanes::MainFrame();
    return frame && frame->m_bBrowseMode;
}

void CBrowserBarDlg::ShowPicture(const CString& path)
{
    if (CMainFrame* frame = browserpanes::MainFrame())
        frame->m_dlgPreviewPane.ShowPicture(path);
}

void CBrowserBarDlg::ClearPicture()
{
    if (CMainFrame* frame = browserpanes::MainFrame(); frame && frame->m_dlgPreviewPane.m_wndViewer.HasPicture())
        frame->m_dlgPreviewPane.m_wndViewer.ClearPicture();
}

void CBrowserBarDlg::InsertImageFile(const CString& path)
{
    if (CMainFrame* frame = browserpanes::MainFrame())
        frame->PlaceBrowsedPicture(path);
}

void CBrowserBarDlg::EditPicture(const CString& path)
{
    CMainFrame* frame = browserpanes::MainFrame();
    if (!frame)
        return;
    // The command is sent only while browse mode is on, and sent rather than posted, so that its
    // handler has finished before the picture is opened.
    if (frame->m_bBrowseMode)
        frame->SendMessage(WM_COMMAND, browserpanes::kViewBrowse, 0);
    // As File > Open: the page is offered for saving, then the picture opens in the cut-out pane.
    if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(path);
}

void CBrowserBarDlg::EndSlideShow()
{
    // Clearing the flag is enough: the update handlers read it to raise the button and to enable
    // the previous and next buttons again. The browser is not told to stop, as this call comes
    // from its side.
    if (CMainFrame* frame = browserpanes::MainFrame())
        frame->m_dlgPreviewPane.m_bSlideShow = FALSE;
}

void CBrowserBarDlg::ShowStatus(const CString& text)
{
    if (CMainFrame* frame = browserpanes::MainFrame(); frame && frame->m_wndStatusBar.GetSafeHwnd())
        frame->m_wndStatusBar.SetPaneText(0, text);
}

BOOL CMainFrame::PlaceBrowsedPicture(const CString& path)
{
    // A picture added to the page, as Insert > Picture adds one: where the page is hidden it is
    // composed first or nothing happens; before any picture was opened the page comes forward.
    if (!BringPageFor(ID_INSERT_PICTURE))
        return FALSE;
    // Fetched after BringPageFor, which may have changed what the frame shows.
    CPalView* view = GetPalView();
    if (!view)
        return FALSE;
    if (!view->GetPaper())
        view->StartNewPage(TRUE);
    // The view's client corner turned into page coordinates, so that on a scrolled page the
    // picture lands in the part being looked at. It is taken once a page is sure to have been
    // asked for.
    CPoint corner(0, 0);
    view->ClientToPage(corner);
    return view->InsertImageFile(path, FALSE, FALSE, corner.x, corner.y, TRUE, TRUE);
}

// ---- CPreviewPane --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewPane, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_PAINT()
ON_COMMAND(33180, &CPreviewPane::OnOverview)
ON_UPDATE_COMMAND_UI(33180, &CPreviewPane::OnUpdateOverview)
ON_COMMAND(33181, &CPreviewPane::OnSlideShow)
ON_UPDATE_COMMAND_UI(33181, &CPreviewPane::OnUpdateSlideShow)
ON_COMMAND(33182, &CPreviewPane::OnPrevious)
ON_UPDATE_COMMAND_UI(33182, &CPreviewPane::OnUpdateStep)
ON_COMMAND(33183, &CPreviewPane::OnNext)
ON_UPDATE_COMMAND_UI(33183, &CPreviewPane::OnUpdateStep)
ON_COMMAND(33184, &CPreviewPane::OnFullScreen)
ON_UPDATE_COMMAND_UI(33184, &CPreviewPane::OnUpdateFullScreen)
ON_COMMAND(33185, &CPreviewPane::OnKeepZoom)
ON_UPDATE_COMMAND_UI(33185, &CPreviewPane::OnUpdateKeepZoom)
END_MESSAGE_MAP()

int CPreviewPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The viewer comes before the toolbar, whose zoom list is given it as its target further down.
    // Returning -1 from this handler makes the creation of the window fail.
    m_wndViewer.Create(this);
    if (m_wndViewer.m_wndImage.m_hWnd)
        m_wndViewer.m_wndImage.SetViewStatus(1);
    m_wndViewer.m_bPanMode = TRUE;
    m_wndViewer.m_crBackdrop = RGB(252, 254, 241);
    using namespace browserpanes;
    if (!m_wndToolBar.CreateEx(this, kToolBarCtrlStyle, kToolBarStyle, CRect(0, 0, 0, 0), kToolBarId) ||
        !m_wndToolBar.LoadBitmapId(kToolBarBitmap))
        return -1;
    m_wndToolBar.SetOwnerWnd(this);
    // The buttons must be set first, since the zoom list and the label field are then placed by
    // button position.
    m_wndToolBar.SetButtons(kButtons, static_cast<int>(std::size(kButtons)));
    m_wndToolBar.AddComboBox(kZoomButton, kShortZoomList);
    m_wndToolBar.m_wndZoom.SetTargetWnd(&m_wndViewer);
    m_wndToolBar.AddEditDialog(kLabelButton);
    // The link runs both ways: the zoom list has the viewer as its target, and the viewer holds
    // pointers to the list and the label field.
    m_wndViewer.m_pZoomCombo = &m_wndToolBar.m_wndZoom;
    m_wndViewer.m_pLabelWnd = &m_wndToolBar.m_dlgEdit;
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    return 0;
}

void CPreviewPane::ShowPicture(const CString& path)
{
    m_wndViewer.LoadPicture(path, FALSE);
}

void CPreviewPane::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Size messages sent before OnCreate has made the viewer are left to the base class.
    if (!m_wndViewer.m_hWnd)
        return;
    CRect client, bar;
    GetClientRect(&client);
    // The dialog has no size yet while it is being created: its toolbar takes its height here.
    if (m_wndToolBar.GetSafeHwnd() && !client.IsRectEmpty()) {
        m_wndToolBar.GetWindowRect(&bar);
        if (bar.Height() <= 0)
            RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    }
    // Measured again because RepositionBars may just have given the bar its height; with a height
    // of zero the viewer would be laid over the toolbar.
    m_wndToolBar.GetWindowRect(&bar);
    ScreenToClient(&bar);
    m_wndToolBar.MoveWindow(bar.left, bar.top, client.Width(), bar.Height());
    // The top is worked out from the bar's height, which counts on the bar lying at the top of the
    // client area. With a client area of 300 by 200 and a bar 28 high, the viewer is 292 by 167 at
    // (3, 30) and ends at (295, 197).
    m_wndViewer.MoveWindow(3, bar.Height() + 2, client.Width() - 8, client.Height() - bar.Height() - 5);
    Invalidate(TRUE);
}

void CPreviewPane::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (m_wndViewer.m_hWnd)
        m_wndViewer.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

BOOL CPreviewPane::PreTranslateMessage(MSG* pMsg)
{
    // Keys the viewer does not use itself go to the browser, which steps the preview; it takes
    // only browse mode's own keys.
    if (pMsg->message == WM_KEYDOWN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        if (CImageBrowserDlg* browser = Browser(); browser && browser->BrowseModeKey(pMsg))
            return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

CImageBrowserDlg* CPreviewPane::Browser()
{
    CMainFrame* frame = browserpanes::MainFrame();
    // Also null while the browser panel has no window; the toolbar commands then have no browser
    // to act on.
    return frame ? frame->m_dlgBrowserBar.GetBrowser() : nullptr;
}

BOOL CPreviewPane::HasItems()
{
    CImageBrowserDlg* browser = Browser();
    CListCtrl* list = browser ? browser->GetActiveList() : nullptr;
    return list && list->m_hWnd && list->GetItemCount() > 0;
}

void CPreviewPane::OnOverview()
{
    // ShowOverview takes no argument, so the flag is turned over before the call.
    m_wndViewer.m_bShowOverview = !m_wndViewer.m_bShowOverview;
    m_wndViewer.ShowOverview();
}

void CPreviewPane::OnUpdateOverview(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_wndViewer.m_bShowOverview);
}

void CPreviewPane::OnSlideShow()
{
    // Turned over before the browser is called: should the show end while it is being started,
    // EndSlideShow clears the flag and nothing here sets it again.
    m_bSlideShow = !m_bSlideShow;
    if (CImageBrowserDlg* browser = Browser()) {
        if (m_bSlideShow)
            browser->StartSlideShow();
        else
            browser->StopSlideShow();
    }
}

void CPreviewPane::OnUpdateSlideShow(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasItems());
    pCmdUI->SetCheck(m_bSlideShow);
}

void CPreviewPane::OnPrevious()
{
    if (CImageBrowserDlg* browser = Browser())
        browser->ShowPrevious();
}

void CPreviewPane::OnNext()
{
    if (CImageBrowserDlg* browser = Browser())
        browser->ShowNext();
}

void CPreviewPane::OnUpdateStep(CCmdUI* pCmdUI)
{
    // Serves both the previous and the next button; stepping by hand is off while the slide show
    // runs.
    pCmdUI->Enable(!m_bSlideShow && HasItems());
}

void CPreviewPane::OnFullScreen()
{
    // The frame's m_wndPreviewPane is a different object from m_dlgPreviewPane, which is this
    // dialog; full screen is a matter for the former.
    if (CMainFrame* frame = browserpanes::MainFrame())
        frame->m_wndPreviewPane.ToggleFullScreen();
}

void CPreviewPane::OnUpdateFullScreen(CCmdUI* pCmdUI)
{
    CMainFrame* frame = browserpanes::MainFrame();
    // No full-screen flag is kept here: the button shows as pressed whenever the pane floats.
    pCmdUI->SetCheck(frame && frame->m_wndPreviewPane.GetSafeHwnd() && frame->m_wndPreviewPane.IsFloating());
}

void CPreviewPane::OnKeepZoom()
{
    m_wndViewer.m_bKeepZoom = !m_wndViewer.m_bKeepZoom;
}

void CPreviewPane::OnUpdateKeepZoom(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_wndViewer.m_bKeepZoom);
}
