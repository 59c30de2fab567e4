// The main window's work modes (marking, refining, composing), browse mode, the pane and toolbar
// switches, the road from an opened file to the cut-out pane, and the commands handed on to the
// panes that own them.
#include "frame/MainFrm.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "app/PalApp.h"
#include "browser/ImageBrowserDlg.h"
#include "dibcore/DibFile.h"
#include "document/PalDoc.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "imagectl/ImageCommands.h"
#include "platform/base/ReplaceFile.h"
#include "view/PalView.h"

namespace workmodes {
namespace {
constexpr UINT kQuestionLeaveRefine = 16076;
constexpr UINT kQuestionOpenPicture = 16077;

BOOL AskYes(UINT id)
{
    CString text;
    text.LoadString(id);
    return AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// TRUE when the path names a file that can be read; otherwise the user is told which file and
// why, and FALSE.
BOOL ReadableOrSaid(LPCTSTR path)
{
    const DWORD attrs = path && *path ? GetFileAttributes(path) : INVALID_FILE_ATTRIBUTES;
    int kind = -1;
    if (attrs == INVALID_FILE_ATTRIBUTES)
        kind = CPalApp::kFileMissing;
    else if ((attrs & FILE_ATTRIBUTE_DIRECTORY) || ::access(path, R_OK) != 0)
        kind = CPalApp::kFileUnreadable;
    if (kind < 0)
        return TRUE;
    if (CPalApp* app = PalGetApp())
        app->ShowFileError(path, kind);
    return FALSE;
}
} // namespace

// A copy of the picture and its alpha companion in the temporary folder, for an object that
// deletes them with itself. Empty, the reason shown, when the copy could not be made.
CString ComposeCopy(const CString& path)
{
    char folder[1024] = {};
    if (GetTempPath(sizeof folder, folder) == 0)
        return CString();
    static std::atomic<unsigned> counter{0};
    const int dot = path.ReverseFind('.');
    const CString ext = dot > path.ReverseFind('/') ? path.Mid(dot) : CString();
    CString copy;
    do {
        copy.Format("%smvcompose-%d-%u%s", folder, static_cast<int>(getpid()), counter.fetch_add(1), ext.GetString());
    } while (GetFileAttributes(copy) != INVALID_FILE_ATTRIBUTES);
    const CString alpha = ConRgnFileName(path);
    BOOL copied = MvCopyFileWhole(path, copy, CReplaceFile::newNameOnly, FALSE);
    if (copied && GetFileAttributes(alpha) != INVALID_FILE_ATTRIBUTES &&
        !MvCopyFileWhole(alpha, ConRgnFileName(copy), CReplaceFile::newNameOnly, FALSE)) {
        const int error = errno;
        DeleteFile(copy);
        errno = error;
        copied = FALSE;
    }
    if (!copied) {
        CFileException fe(CFileException::OsErrorToException(errno), errno, copy);
        fe.ReportError();
        return CString();
    }
    return copy;
}
} // namespace workmodes

BOOL CMainFrame::ComposePicture(const CString& path)
{
    m_strComposed.Empty();
    CPalView* view = GetPalView();
    if (!view)
        return FALSE;
    // No result: the insertion refuses the empty name with its own message.
    if (path.IsEmpty())
        return view->InsertImageFile(path, FALSE, FALSE, -1, -1, TRUE, TRUE);
    // The pane's history file goes at its next step: the page object gets a copy its control owns.
    const CString copy = workmodes::ComposeCopy(path);
    if (copy.IsEmpty())
        return FALSE;
    if (!view->InsertImageFile(copy, TRUE, FALSE, -1, -1, TRUE, TRUE)) {
        DeleteFile(copy);
        DeleteFile(ConRgnFileName(copy));
        return FALSE;
    }
    m_strComposed = copy;
    return TRUE;
}

CPalView* CMainFrame::GetPalView()
{
    return dynamic_cast<CPalView*>(GetActiveView());
}

BOOL CMainFrame::HasPictureEdit() const
{
    return m_dlgPictureEdit.GetSafeHwnd() != nullptr;
}

void CMainFrame::ShowBar(CControlBar& bar, BOOL bShow)
{
    if (!bar.GetSafeHwnd())
        return;
    const BOOL visible = bar.IsWindowVisible();
    if (bShow == visible)
        return;
    ShowControlBar(&bar, bShow, FALSE);
    // A hidden navigator follows nothing: it is drawn anew when it shows.
    if (bShow && &bar == &m_wndNavigatorPane)
        m_dlgNavigator.UpdateMap();
    // The panes fill what the bars leave; the update handlers that get here run inside the idle
    // pass, so the layout follows afterwards.
    PostLayoutPanes();
}

void CMainFrame::ShowPicturePane()
{
    m_bPicturePane = TRUE;
    if (HasPictureEdit())
        m_dlgPictureEdit.ShowWindow(SW_SHOW);
    ShowBar(m_wndPicturePane, TRUE);
}

// ---- opening a picture ------------------------------------------------------------------------------

BOOL CMainFrame::OpenPicture(LPCTSTR lpszPath, BOOL bPageOffered)
{
    // A file that is not there is named as such before anything is asked or changed.
    if (!workmodes::ReadableOrSaid(lpszPath))
        return FALSE;
    if ((m_nWorkMode == 1 || m_nWorkMode == 2) && !workmodes::AskYes(workmodes::kQuestionOpenPicture))
        return FALSE;
    if (!HasPictureEdit())
        return FALSE;
    BeginWaitCursor();
    // The picture loads first: one the control refuses (it says so) leaves the page and the mode.
    if (!m_dlgPictureEdit.LoadPicture(lpszPath)) {
        EndWaitCursor();
        return FALSE;
    }
    m_strOpenedPicture = lpszPath;
    if (CPalView* view = GetPalView()) {
        if (bPageOffered)
            view->StartNewPage();
        else
            view->OnFileNew();
    }
    m_nWorkMode = 0;
    if (!m_bPicturePane || !m_dlgPictureEdit.IsWindowVisible())
        ShowPicturePane();
    ShowModeButtons();
    EndWaitCursor();
    return TRUE;
}

// ---- the three work modes -----------------------------------------------------------------------------

void CMainFrame::OnModeMark()
{
    if (m_nWorkMode == 1 && HasPictureEdit() &&
        m_dlgPictureEdit.m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_HAS_SELECTION, 0, 0, 0) != 0 &&
        !workmodes::AskYes(workmodes::kQuestionLeaveRefine))
        return;
    m_nWorkMode = 0;
    ApplyModeBars();
    if (HasPictureEdit())
        for (UINT id : {34100u, 33050u, 32898u, 32927u})
            m_dlgPictureEdit.DoCommand(id);
    ShowModeButtons();
}

void CMainFrame::OnUpdateModeMark(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nWorkMode == 0 || m_nWorkMode == 1);
    pCmdUI->SetCheck(m_nWorkMode == 0);
}

void CMainFrame::OnModeRefine()
{
    m_nWorkMode = 1;
    if (HasPictureEdit()) {
        m_dlgPictureEdit.ShowWindow(SW_SHOW);
        m_dlgPictureEdit.DoCommand(34101);
    }
    ShowModeButtons();
}

void CMainFrame::OnUpdateModeRefine(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nWorkMode >= 0 && m_nWorkMode <= 2);
    pCmdUI->SetCheck(m_nWorkMode == 1);
}

void CMainFrame::OnModeCompose()
{
    m_nWorkMode = 2;
    if (!HasPictureEdit()) {
        ShowModeButtons();
        return;
    }
    const CString path = m_dlgPictureEdit.GetResultFile();
    CPalView* view = GetPalView();
    if (view)
        view->OnFileNew();
    ComposePicture(path);
    ShowPageBars();
    if (view) {
        view->SetZoom(100.0f, FALSE, CRect(-1, -1, -1, -1));
        view->ScrollByDelta(-1000, -1000);
    }
    ShowModeButtons();
}

void CMainFrame::OnUpdateModeCompose(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_nWorkMode == 2);
    pCmdUI->Enable(CanCompose(m_nWorkMode));
    ApplyModeBars();
}

void CMainFrame::ShowPageBars()
{
    m_bPicturePane = FALSE;
    m_bObjectToolBar = TRUE;
    ShowBar(m_wndPicturePane, FALSE);
    ShowBar(m_wndObjectToolBar, TRUE);
    if (HasPictureEdit())
        m_dlgPictureEdit.ShowWindow(SW_HIDE);
    // Composing hides these at the next idle pass; with no picture opened nothing else would.
    ShowBar(m_wndImageToolBar, FALSE);
    ShowBar(m_wndMarkerToolBar, FALSE);
}

void CMainFrame::ShowModeButtons()
{
    // A press that arrived during the switch is handled before the next idle pass: the buttons
    // must already say what the new mode allows, or a button still disabled would drop it.
    if (m_wndModeToolBar.GetSafeHwnd())
        m_wndModeToolBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
}

void CMainFrame::ApplyModeBars()
{
    switch (m_nWorkMode) {
    case 0:
    case 1:
        ShowBar(m_wndImageToolBar, TRUE);
        ShowBar(m_wndMarkerToolBar, m_nWorkMode == 0);
        if (m_wndObjectToolBar.GetSafeHwnd() && m_wndObjectToolBar.IsWindowVisible()) {
            m_bObjectToolBar = FALSE;
            ShowBar(m_wndObjectToolBar, FALSE);
        }
        if (m_wndPicturePane.GetSafeHwnd() && !m_wndPicturePane.IsWindowVisible())
            ShowPicturePane();
        // The navigator's own flag stays: it comes back in composing mode.
        ShowBar(m_wndNavigatorPane, FALSE);
        break;
    case 2:
        ShowBar(m_wndImageToolBar, FALSE);
        ShowBar(m_wndMarkerToolBar, FALSE);
        if (m_bNavigatorPane && !m_bBrowseMode)
            ShowBar(m_wndNavigatorPane, TRUE);
        break;
    default:
        break;
    }
}

// ---- browse mode --------------------------------------------------------------------------------------

void CMainFrame::OnViewBrowse()
{
    m_bBrowseMode = !m_bBrowseMode;
    ShowBar(m_wndPreviewPane, m_bBrowseMode);
    // The bar set of browse mode at once: chosen from the menu, with the standard toolbar hidden,
    // no idle pass would apply it and the preview would stay empty.
    CCmdUI state;
    state.m_nID = 32980;
    OnUpdateViewBrowse(&state);
    if (m_bBrowseMode)
        if (CImageBrowserDlg* browser = m_dlgBrowserBar.GetBrowser())
            browser->ShowSelected();
}

void CMainFrame::OnUpdateViewBrowse(CCmdUI* pCmdUI)
{
    m_bBrowseMode = m_wndPreviewPane.GetSafeHwnd() && m_wndPreviewPane.IsWindowVisible();
    if (m_bBrowseMode) {
        ShowBar(m_wndObjectToolBar, FALSE);
        ShowBar(m_wndMainToolBar, FALSE);
        ShowBar(m_wndLayersPane, FALSE);
        ShowBar(m_wndNavigatorPane, FALSE);
        ShowBar(m_wndPictureToolBar, FALSE);
        ShowBar(m_wndToolBoxBar, FALSE);
        if (m_dlgPreviewPane.GetSafeHwnd())
            m_dlgPreviewPane.ShowWindow(SW_SHOW);
    } else {
        if (m_bObjectToolBar)
            ShowBar(m_wndObjectToolBar, TRUE);
        if (m_bMainToolBar)
            ShowBar(m_wndMainToolBar, TRUE);
        if (m_bLayersPane)
            ShowBar(m_wndLayersPane, TRUE);
        if (m_dlgPreviewPane.GetSafeHwnd() && m_dlgPreviewPane.IsWindowVisible())
            m_dlgPreviewPane.ShowWindow(SW_HIDE);
    }
    pCmdUI->Enable(m_bBrowserPane || m_bBrowseMode);
    pCmdUI->SetCheck(m_bBrowseMode);
    if (!m_bBrowseMode) {
        m_dlgPreviewPane.m_bSlideShow = FALSE;
        if (CImageBrowserDlg* browser = m_dlgBrowserBar.GetBrowser())
            browser->StopSlideShow();
        FollowSelectionBars();
    }
}

// ---- pane and toolbar switches -------------------------------------------------------------------------

void CMainFrame::FocusView()
{
    if (CView* view = GetActiveView())
        view->SetFocus();
}

void CMainFrame::OnViewFolders()
{
    m_bFoldersPane = !m_bFoldersPane;
    if (m_bFoldersPane && m_dlgFolderPane.GetSafeHwnd())
        m_dlgFolderPane.ShowWindow(SW_SHOW); // the folder tree shows with its pane
    ShowBar(m_wndFoldersPane, m_bFoldersPane);
    if (m_bFoldersPane)
        LayoutPanes();
    else
        FocusView();
}

void CMainFrame::OnUpdateViewFolders(CCmdUI* pCmdUI)
{
    m_bFoldersPane = m_wndFoldersPane.GetSafeHwnd() && m_wndFoldersPane.IsWindowVisible();
    pCmdUI->SetCheck(m_bFoldersPane);
}

void CMainFrame::OnViewBrowserBar()
{
    m_bBrowserPane = !m_bBrowserPane;
    if (m_dlgBrowserBar.GetSafeHwnd()) {
        if (m_bBrowserPane) {
            m_dlgBrowserBar.ShowWindow(SW_SHOW);
            m_wndBrowserPane.m_pChildDlg = &m_dlgBrowserBar;
            m_dlgBrowserBar.SetFolder("");
        } else {
            m_dlgBrowserBar.ShowWindow(SW_HIDE);
        }
    }
    ShowBar(m_wndBrowserPane, m_bBrowserPane);
    if (!m_bFoldersPane)
        FocusView();
    if (m_bBrowserPane)
        LayoutPanes();
}

void CMainFrame::OnUpdateViewBrowserBar(CCmdUI* pCmdUI)
{
    m_bBrowserPane = m_wndBrowserPane.GetSafeHwnd() && m_wndBrowserPane.IsWindowVisible();
    pCmdUI->SetCheck(m_bBrowserPane);
}

void CMainFrame::OnViewLayers()
{
    m_bLayersPane = !m_bLayersPane;
    if (m_dlgLayers.GetSafeHwnd()) {
        m_dlgLayers.ShowWindow(m_bLayersPane ? SW_SHOW : SW_HIDE);
        if (m_bLayersPane)
            m_wndLayersPane.m_pChildDlg = &m_dlgLayers;
    }
    ShowBar(m_wndLayersPane, m_bLayersPane);
}

void CMainFrame::OnUpdateViewLayers(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_wndLayersPane.GetSafeHwnd() && m_wndLayersPane.IsWindowVisible());
}

void CMainFrame::OnViewNavigator()
{
    m_bNavigatorPane = !m_bNavigatorPane;
    if (m_wndNavigatorPane.GetSafeHwnd() && !m_wndNavigatorPane.IsFloating())
        FloatControlBar(&m_wndNavigatorPane, CPoint(100, 100), CBRS_ALIGN_TOP);
    ShowBar(m_wndNavigatorPane, m_bNavigatorPane);
    if (!m_bNavigatorPane)
        FocusView();
}

void CMainFrame::OnUpdateViewNavigator(CCmdUI* pCmdUI)
{
    m_bNavigatorPane = m_wndNavigatorPane.GetSafeHwnd() && m_wndNavigatorPane.IsWindowVisible();
    pCmdUI->SetCheck(m_bNavigatorPane);
    pCmdUI->Enable(!m_bBrowseMode);
}

void CMainFrame::OnViewToolBar(UINT nID)
{
    auto [bar, flag] = ToolBarOf(nID);
    *flag = !(bar->GetSafeHwnd() && bar->IsWindowVisible());
    ShowControlBar(bar, *flag, FALSE);
}

void CMainFrame::OnUpdateViewToolBar(CCmdUI* pCmdUI)
{
    CControlBar* bar = ToolBarOf(pCmdUI->m_nID).first;
    pCmdUI->SetCheck(bar->GetSafeHwnd() && bar->IsWindowVisible());
}

std::pair<CControlBar*, BOOL*> CMainFrame::ToolBarOf(UINT nID)
{
    switch (nID) {
    case 32999:
        return {&m_wndMainToolBar, &m_bMainToolBar};
    case 33000:
        return {&m_wndStandardToolBar, &m_bStandardToolBar};
    default:
        return {&m_wndObjectToolBar, &m_bObjectToolBar};
    }
}

// ---- commands handed on ----------------------------------------------------------------------------------

CPalItem* CMainFrame::ToolBoxTarget(UINT nID)
{
    // The toolbox shows while a page picture is active in place and the cut-out pane is hidden:
    // its buttons must change the picture the user sees.
    if (!CToolBoxDlg::HasButton(nID))
        return nullptr;
    CPalView* view = GetPalView();
    CPalObj* obj = view ? view->GetActiveItemObject() : nullptr;
    auto* ole = obj && obj->GetKind() == CPalObj::kKindImage ? dynamic_cast<CPalOleObj*>(obj) : nullptr;
    return ole ? ole->GetItem() : nullptr;
}

void CMainFrame::OnPictureEditCommand(UINT nID)
{
    if (CPalItem* item = ToolBoxTarget(nID)) {
        if (const LONG code = CPictureEditDlg::CodeOf(nID); code >= 0)
            item->CallMenuCom(code, 0, 0, 0);
        return;
    }
    if (HasPictureEdit())
        m_dlgPictureEdit.DoCommand(nID);
}

void CMainFrame::OnUpdatePictureEditCommand(CCmdUI* pCmdUI)
{
    if (CPalItem* item = ToolBoxTarget(pCmdUI->m_nID)) {
        CPictureEditDlg::UpdateFromControl(pCmdUI, [item](LONG code) { return item->CallMenuCom(code, 0, 0, 0); });
        return;
    }
    if (HasPictureEdit())
        m_dlgPictureEdit.UpdateCommandUI(pCmdUI);
}

void CMainFrame::OnBrowserViewCommand(UINT nID)
{
    if (CImageBrowserDlg* browser = m_dlgBrowserBar.GetBrowser())
        browser->SendMessage(WM_COMMAND, nID, 0);
}

void CMainFrame::OnUpdateBrowserViewCommand(CCmdUI* pCmdUI)
{
    if (CImageBrowserDlg* browser = m_dlgBrowserBar.GetBrowser())
        pCmdUI->SetRadio(browser->m_nViewMode == static_cast<int>(pCmdUI->m_nID) - 33010);
}

// ---- commands on the page ----------------------------------------------------------------------------

namespace workmodes {
namespace {
struct PageCommandRange {
    UINT first, last;
    // Undo and redo walk the page's own history: on a page composed for them there is nothing to
    // redo, and undo would only take the composition back.
    bool history;
};
constexpr PageCommandRange kPageCommands[] = {
    // the page's Edit commands: delete, copy and cut, paste, select all, undo and redo
    {57632, 57632, false},
    {57634, 57635, false},
    {57637, 57637, false},
    {57642, 57642, false},
    {57643, 57644, true},
    // editing a page picture or text in place, the object dialogs, the stacking order
    {32962, 32962, false},
    {32775, 32780, false},
    {32785, 32785, false},
    {32834, 32834, false},
    {32837, 32837, false},
    // the page view's tools (Insert's shapes among them) and zooms
    {32769, 32774, false},
    {10000, 10000, false},
    {32812, 32818, false},
    // Insert
    {33042, 33043, false},
    // Object: group, line styles and ends, align, spacing, size, rotation, nudge, rotate and flip
    {32809, 32810, false},
    {24042, 24055, false},
    {24720, 24738, false},
    {33990, 33994, false},
    // Page: desktop, paper, size, frame, area and output, wallpaper from the selected picture
    {32975, 32976, false},
    {35774, 35774, false},
    {33102, 33102, false},
    {33079, 33080, false},
    {26190, 26190, false},
    {33089, 33089, false},
    {33047, 33047, false},
    {33082, 33083, false},
    {33085, 33085, false},
    {33088, 33088, false},
    {26210, 26210, false},
    {32823, 32823, false},
    // the hosted object's verbs of the Edit menu
    {57872, 57887, false},
    // File: export and print the page or its selection, the output area
    {33077, 33077, false},
    {33081, 33081, false},
    {33084, 33084, false},
    {32967, 32967, false},
    {57607, 57609, false},
    {33086, 33087, false},
    // the selected page picture's or text's own commands
    {32965, 32965, false},
    {33095, 33097, false},
    {33090, 33090, false},
    {33092, 33094, false},
    {33103, 33110, false},
    {10001, 10001, false},
};

const PageCommandRange* FindPageCommand(UINT nID)
{
    for (const PageCommandRange& r : kPageCommands)
        if (nID >= r.first && nID <= r.last)
            return &r;
    return nullptr;
}
} // namespace
} // namespace workmodes

BOOL CMainFrame::ActsOnPage(UINT nID)
{
    return workmodes::FindPageCommand(nID) != nullptr;
}

CMainFrame::PageRoute CMainFrame::PageRouteOf(UINT nID, int nWorkMode, BOOL bPageShown)
{
    const workmodes::PageCommandRange* range = workmodes::FindPageCommand(nID);
    if (!range || bPageShown)
        return PageRoute::Acts;
    // No picture yet: the page is all there is to work on.
    if (nWorkMode == -1)
        return PageRoute::ShowPageFirst;
    if (CanCompose(nWorkMode) && !range->history)
        return PageRoute::ComposeFirst;
    return PageRoute::Greyed;
}

BOOL CMainFrame::IsPageShown() const
{
    if (m_nWorkMode == -1)
        return !(m_wndPicturePane.GetSafeHwnd() && m_wndPicturePane.IsWindowVisible());
    return m_nWorkMode == 2;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const PageRoute route = PageRouteOf(nID, m_nWorkMode, IsPageShown());
    if (route == PageRoute::Acts || pHandlerInfo || (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI))
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (nCode == CN_UPDATE_COMMAND_UI) {
        // Checks and texts as the page has them; whether the item can be chosen is the route's.
        CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (route == PageRoute::Greyed)
            pCmdUI->Enable(FALSE);
        else if (route == PageRoute::ComposeFirst)
            pCmdUI->Enable(TRUE);
        return TRUE;
    }
    if (route == PageRoute::Greyed)
        return TRUE;
    if (route == PageRoute::ComposeFirst)
        OnModeCompose();
    else
        ShowPageBars();
    // The view has its place before the command measures it.
    LayoutPanes();
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
