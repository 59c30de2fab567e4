// The main window's work modes (marking, refining, composing), browse mode, the pane and toolbar
// switches, the road from an opened file to the cut-out pane, and the commands handed on to the
// panes that own them.
#include "frame/MainFrm.h"

#include <unistd.h>

#include <algorithm>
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
constexpr UINT kQuestionDropMarks = 16079;
// How far inside the area below the toolbars a navigator opens floating.
constexpr int kNavigatorInset = 20;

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
    // No result: the pane has said why (a crop refused for want of space); a file error would name
    // no file.
    if (path.IsEmpty())
        return FALSE;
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

BOOL CMainFrame::PaneHasPicture()
{
    return HasPictureEdit() && m_dlgPictureEdit.m_wndViewer.HasPicture();
}

void CMainFrame::ForgetPicture()
{
    m_strOpenedPicture.Empty();
    if (HasPictureEdit())
        m_dlgPictureEdit.ClearPicture();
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
    if (((m_nWorkMode == 1 || m_nWorkMode == 2) && !workmodes::AskYes(workmodes::kQuestionOpenPicture)) ||
        !MayDropMarks()) {
        // Declined, not failed: a recent file stays in the list.
        if (CPalApp* app = PalGetApp())
            app->m_bKeepRecentEntry = FALSE;
        return FALSE;
    }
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
            view->StartNewPage(TRUE);
        else
            view->OfferNewPage();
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
    // Greyed without a picture; a key may still come.
    if (!PaneHasPicture())
        return;
    if (m_nWorkMode == 1 && HasPictureEdit() &&
        m_dlgPictureEdit.m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_HAS_SELECTION, 0, 0, 0) != 0 &&
        !workmodes::AskYes(workmodes::kQuestionLeaveRefine))
        return;
    m_nWorkMode = 0;
    ApplyModeBars();
    if (HasPictureEdit())
        // The kind of marks the user painted last (Keep or Remove) stays chosen.
        for (UINT id : {static_cast<UINT>(ID_MODE_MARK), m_dlgPictureEdit.MarkingCommand(), 32898u, 32927u})
            m_dlgPictureEdit.DoCommand(id);
    ShowModeButtons();
}

void CMainFrame::OnUpdateModeMark(CCmdUI* pCmdUI)
{
    pCmdUI->Enable((m_nWorkMode == 0 || m_nWorkMode == 1) && PaneHasPicture());
    pCmdUI->SetCheck(m_nWorkMode == 0);
}

void CMainFrame::OnModeRefine()
{
    // Nothing to refine (a reopened page came without a picture): the page stays what is shown.
    if (!PaneHasPicture())
        return;
    m_nWorkMode = 1;
    if (HasPictureEdit()) {
        m_dlgPictureEdit.ShowWindow(SW_SHOW);
        m_dlgPictureEdit.DoCommand(ID_MODE_REFINE);
    }
    ShowModeButtons();
}

void CMainFrame::OnUpdateModeRefine(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nWorkMode >= 0 && m_nWorkMode <= 2 && PaneHasPicture());
    pCmdUI->SetCheck(m_nWorkMode == 1);
}

void CMainFrame::OnModeCompose()
{
    ComposeNewPage();
}

BOOL CMainFrame::ComposeNewPage()
{
    if (!HasPictureEdit()) {
        m_nWorkMode = 2;
        ShowModeButtons();
        return TRUE;
    }
    // No picture to compose: the page comes back as it was, neither offered nor replaced.
    if (!PaneHasPicture()) {
        m_nWorkMode = 2;
        ShowPageBars();
        ShowModeButtons();
        return TRUE;
    }
    // Asked before the pane makes its result: a cancelled question leaves the mode, the page and
    // the pane's picture as they were.
    CPalView* view = GetPalView();
    if (view && !view->OfferNewPage())
        return FALSE;
    m_nWorkMode = 2;
    const CString path = m_dlgPictureEdit.GetResultFile();
    ComposePicture(path);
    ShowComposedPage();
    return TRUE;
}

void CMainFrame::ShowComposedPage()
{
    ShowPageBars();
    if (CPalView* view = GetPalView()) {
        view->SetZoom(100.0f, FALSE, CRect(-1, -1, -1, -1));
        view->ScrollByDelta(-1000, -1000);
    }
    ShowModeButtons();
}

void CMainFrame::ShowOpenedPage()
{
    ForgetPicture();
    m_nWorkMode = 2;
    ShowComposedPage();
}

BOOL CMainFrame::MayDropMarks()
{
    if (m_nWorkMode != 0 || !HasPictureEdit() ||
        m_dlgPictureEdit.m_wndViewer.m_wndImage.CallMenuCom(imagectl::CMD_HAS_MARKER, 0, 0, 0) == 0)
        return TRUE;
    return workmodes::AskYes(workmodes::kQuestionDropMarks);
}

void CMainFrame::ShowNewPage()
{
    if (m_nWorkMode == -1)
        return;
    ForgetPicture();
    m_nWorkMode = 2;
    ShowPageBars();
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
    ShowPageRulers();
}

void CMainFrame::ShowPageRulers()
{
    if (CPalView* view = GetPalView()) {
        ShowBar(m_wndRuler, view->m_bShowRulers);
        ShowBar(m_wndVertRuler, view->m_bShowRulers);
    }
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
        // So do the page's rulers, which measure a page that is not on the screen, and the bars of
        // its selection, whose commands would act on it.
        ShowBar(m_wndRuler, FALSE);
        ShowBar(m_wndVertRuler, FALSE);
        ShowBar(m_wndPictureToolBar, FALSE);
        ShowBar(m_wndToolBoxBar, FALSE);
        break;
    case 2:
        ShowBar(m_wndImageToolBar, FALSE);
        ShowBar(m_wndMarkerToolBar, FALSE);
        if (m_bNavigatorPane && !m_bBrowseMode)
            ShowBar(m_wndNavigatorPane, TRUE);
        ShowPageRulers();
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
    state.m_nID = ID_VIEW_BROWSE;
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

CPoint CMainFrame::NavigatorFloatPoint()
{
    // Below the toolbars and rulers docked at the top, so that it covers none of them.
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    int top = client.top;
    if (CControlBar* pTop = GetControlBar(AFX_IDW_DOCKBAR_TOP); pTop && pTop->IsWindowVisible()) {
        CRect bars;
        pTop->GetWindowRect(&bars);
        top = std::max(top, static_cast<int>(bars.bottom));
    }
    return CPoint(client.left + workmodes::kNavigatorInset, top + workmodes::kNavigatorInset);
}

void CMainFrame::OnViewNavigator()
{
    m_bNavigatorPane = !m_bNavigatorPane;
    if (m_wndNavigatorPane.GetSafeHwnd() && !m_wndNavigatorPane.IsFloating())
        FloatControlBar(&m_wndNavigatorPane, NavigatorFloatPoint(), CBRS_ALIGN_TOP);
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

void CMainFrame::OnUpdateFollowingBar(CCmdUI* pCmdUI)
{
    // The work mode (or the page's selection) decides: a bar switched off by hand would come back at
    // the next idle pass.
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    pCmdUI->Enable(FALSE);
    pCmdUI->SetCheck(bar && bar->GetSafeHwnd() && bar->IsWindowVisible());
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    if (!bSysMenu) {
        ApplyModeBars();
        CCmdUI browse;
        browse.m_nID = ID_VIEW_BROWSE;
        OnUpdateViewBrowse(&browse);
    }
    CFrameWnd::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

std::pair<CControlBar*, BOOL*> CMainFrame::ToolBarOf(UINT nID)
{
    switch (nID) {
    case ID_VIEW_MAIN_TOOLBAR:
        return {&m_wndMainToolBar, &m_bMainToolBar};
    case ID_VIEW_STANDARD_TOOLBAR:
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
constexpr UINT kPaneUndo = 32935, kPaneRedo = 32936;

struct PageCommandRange {
    UINT first, last;
    // The command puts something new on the page: from refining it may compose a page to put it on.
    // The others look at, select or change what the page holds, and have nothing to act on while
    // the page is hidden.
    bool adds;
};
constexpr PageCommandRange kPageCommands[] = {
    // Edit: delete, copy and cut, select all, undo and redo; paste adds
    {ID_EDIT_CLEAR, ID_EDIT_CLEAR, false},
    {ID_EDIT_COPY, ID_EDIT_CUT, false},
    {ID_EDIT_PASTE, ID_EDIT_PASTE, true},
    {ID_EDIT_SELECT_ALL, ID_EDIT_SELECT_ALL, false},
    {ID_EDIT_UNDO, ID_EDIT_REDO, false},
    // editing a page picture or text in place, the object dialogs, the stacking order
    {CMainFrame::ID_EDIT_PICTURE_OBJECT, CMainFrame::ID_EDIT_PICTURE_OBJECT, false},
    {ID_COLOR_POPUP_9, ID_OBJECT_SEND_BACKWARD, false},
    {ID_OBJECT_PROPERTIES, ID_OBJECT_PROPERTIES, false},
    {ID_LINE_PROPERTIES, ID_LINE_PROPERTIES, false},
    {ID_COLOR_POPUP_10, ID_COLOR_POPUP_10, false},
    // the page view's tools and zooms; Insert's shapes add
    {ID_TOOL_HAND, ID_TOOL_POINTER, false},
    {ID_TOOL_LINE, ID_TOOL_RECTANGLE, true},
    {ID_TOOL_ZOOM, ID_TOOL_ZOOM, false},
    {ID_TOOL_ELLIPSE, ID_TOOL_ELLIPSE, true},
    {ID_TOOL_FREE_ROTATE, ID_TOOL_FREE_ROTATE, false},
    {ID_ZOOM_FIT, ID_ZOOM_OUT, false},
    // the object toolbar's zoom picker (the cut-out pane's picker shares its ID but follows no rule)
    {CComboToolBar::ID_ZOOM_COMBO, CComboToolBar::ID_ZOOM_COMBO, false},
    // the view's rulers (shown, overlay, measuring tape, units) and snapping to the grid
    {ID_VIEW_RULERS, ID_RULER_UNITS_B, false},
    {ID_VIEW_GRID_ALIGN, ID_VIEW_GRID_ALIGN, false},
    // Insert
    {ID_INSERT_PICTURE, ID_INSERT_TEXT, true},
    // Object: group, line styles and ends, align, spacing, size, rotation, nudge, rotate and flip
    {ID_OBJECT_GROUP, ID_OBJECT_UNGROUP, false},
    {CMainFrame::ID_LINE_STYLE_FIRST, CMainFrame::ID_LINE_ENDS_LAST, false},
    {ID_ALIGN_LEFT, ID_NUDGE_DOWN, false},
    {ID_OBJECT_ROTATE_LEFT, ID_OBJECT_ROTATE_ANGLE, false},
    // Page: the desktop (its drop-down holds the desktop picture), the paper, size, frame, area and
    // output, wallpaper from the selected picture; the desktop's and the paper's pictures add
    {ID_RESERVED_32975, ID_RESERVED_32975, true},
    {ID_BACKGROUND_COLOR, ID_BACKGROUND_COLOR, false},
    {ID_BACKGROUND_PICTURE, ID_BACKGROUND_PICTURE, true},
    {ID_BACKGROUND_TRANSPARENT, ID_BACKGROUND_TRANSPARENT, false},
    {CPalDoc::ID_PAPER_COLOR, CPalDoc::ID_PAPER_SHOW, false},
    {CPalDoc::ID_PAPER_PICTURE, CPalDoc::ID_PAPER_PICTURE, true},
    {CPalDoc::ID_PAPER_FILL_EFFECT, CPalDoc::ID_PAPER_FILL_EFFECT, false},
    {ID_PAGE_SIZE, ID_PAGE_SIZE, false},
    {ID_PAGE_FRAME, ID_PAGE_FRAME_TOGGLE, false},
    {ID_AREA_DIALOG, ID_AREA_DIALOG, false},
    {ID_AREA_DIALOG_2, ID_AREA_DIALOG_2, false},
    {ID_WALLPAPER_CENTER, ID_WALLPAPER_CENTER, false},
    {ID_WALLPAPER_TILE, ID_WALLPAPER_TILE, false},
    // the hosted object's verbs of the Edit menu
    {ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST, false},
    // File: export and print the page or its selection, the output area
    {ID_EXPORT_PAGE, ID_EXPORT_PAGE, false},
    {ID_EXPORT_SHEET, ID_EXPORT_SHEET, false},
    {ID_EXPORT_SELECTION, ID_EXPORT_SELECTION, false},
    {CMainFrame::ID_OUTPUT_AREA, CMainFrame::ID_OUTPUT_AREA, false},
    {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, false},
    {ID_PRINT_SHEET, ID_PRINT_SELECTION, false},
    // the selected page picture's or text's own commands
    {ID_PICTURE_FRAME_MERGE, ID_PICTURE_FRAME_MERGE, false},
    {ID_PICTURE_BLEND, ID_PICTURE_ALPHA_CLEAR, false},
    {ID_TEXT_SHADOW, ID_TEXT_SHADOW, false},
    {ID_TEXT_GRADIENT_FILL, ID_TEXT_COLOR_FILL, false},
    {ID_TEXT_CODE_2, ID_TEXT_CHOICE_2, false},
    {ID_TEXT_TO_PICTURE, ID_TEXT_TO_PICTURE, false},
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
    if (range->adds && CanCompose(nWorkMode))
        return PageRoute::ComposeFirst;
    return PageRoute::Greyed;
}

BOOL CMainFrame::IsPageShown() const
{
    if (m_nWorkMode == -1)
        return !(m_wndPicturePane.GetSafeHwnd() && m_wndPicturePane.IsWindowVisible());
    return m_nWorkMode == 2;
}

UINT CMainFrame::PaneStepOf(UINT nID) const
{
    if ((m_nWorkMode != 0 && m_nWorkMode != 1) || !HasPictureEdit())
        return 0;
    switch (nID) {
    case ID_EDIT_UNDO:
        return workmodes::kPaneUndo;
    case ID_EDIT_REDO:
        return workmodes::kPaneRedo;
    case ID_EDIT_CLEAR:
        return m_dlgPictureEdit.DeleteCommand();
    default:
        return 0;
    }
}

BOOL CMainFrame::RoutePaneStep(UINT nID, int nCode, void* pExtra)
{
    const UINT step = PaneStepOf(nID);
    if (step == 0)
        return FALSE;
    if (nCode == CN_COMMAND) {
        m_dlgPictureEdit.DoCommand(step);
        return TRUE;
    }
    // The pane decides whether its step can be taken; the item is named for that step.
    auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
    pCmdUI->m_nID = step;
    m_dlgPictureEdit.UpdateCommandUI(pCmdUI);
    pCmdUI->m_nID = nID;
    if (nID != ID_EDIT_CLEAR)
        CPalDoc::SetMenuItemText(nID, PaneStepLabel(nID, TRUE));
    return TRUE;
}

CString CMainFrame::PaneStepLabel(UINT nID, BOOL bMenu)
{
    const BOOL undo = nID == ID_EDIT_UNDO;
    CString label = undo ? "&Undo Picture Step" : "&Redo Picture Step";
    const char* key = undo ? "Ctrl+Z" : "Ctrl+Y";
    if (bMenu)
        return label + "\t" + key;
    label.Remove('&');
    return label + " (" + key + ")";
}

BOOL CMainFrame::BringPageFor(UINT nID)
{
    switch (PageRouteOf(nID, m_nWorkMode, IsPageShown())) {
    case PageRoute::Acts:
        return TRUE;
    case PageRoute::Greyed:
        return FALSE;
    case PageRoute::ComposeFirst:
        if (!ComposeNewPage())
            return FALSE;
        break;
    case PageRoute::ShowPageFirst:
        ShowPageBars();
        break;
    }
    // The view has its place before the command measures it.
    LayoutPanes();
    return TRUE;
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (!pHandlerInfo && (nCode == CN_COMMAND || nCode == CN_UPDATE_COMMAND_UI) && RoutePaneStep(nID, nCode, pExtra))
        return TRUE;
    if (pHandlerInfo || !ActsOnPage(nID) || (nCode != CN_COMMAND && nCode != CN_UPDATE_COMMAND_UI))
        return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (nCode == CN_UPDATE_COMMAND_UI) {
        // The command's own rule (checks, texts, whether it can be chosen), unless the page it
        // would act on is hidden.
        const BOOL handled = CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
        if (PageRouteOf(nID, m_nWorkMode, IsPageShown()) != PageRoute::Greyed)
            return handled;
        // Nothing of the page is on the screen: no check says that something of it is shown.
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        pCmdUI->Enable(FALSE);
        pCmdUI->SetCheck(0);
        return TRUE;
    }
    // Whatever road the command came by (a menu, a key, a bar, a pane).
    if (!BringPageFor(nID))
        return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
