// The list of bars and panes that a right click on a toolbar or a docked pane shows, and the full
// screen command that the preview pane owns, reached from the main menu and its key.
#include "frame/MainFrm.h"

namespace framebarmenu {
namespace {
constexpr UINT kBarListMenu = 541;
constexpr UINT kPreviewFullScreen = 33184;
} // namespace
} // namespace framebarmenu

void CMainFrame::ShowBarListMenu(CPoint ptScreen)
{
    CMenu menu;
    if (!menu.LoadMenu(framebarmenu::kBarListMenu))
        return;
    CMenu* list = menu.GetSubMenu(0);
    if (!list)
        return;
    // The items' check marks come from the commands' update handlers as the menu opens.
    list->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, ptScreen.x, ptScreen.y, this);
}

BOOL CMainFrame::ShowsBarListFor(CWnd* pTarget)
{
    if (!pTarget || !pTarget->IsKindOf(RUNTIME_CLASS(CControlBar)))
        return FALSE;
    // The status bar and the toolbox have no place in the list; the rulers have their own menu.
    if (pTarget->IsKindOf(RUNTIME_CLASS(CStatusBar)) || pTarget == &m_wndToolBoxBar ||
        pTarget == &m_wndRuler || pTarget == &m_wndVertRuler)
        return FALSE;
    return TRUE;
}

void CMainFrame::OnPreviewFullScreen()
{
    if (m_bBrowseMode && m_dlgPreviewPane.GetSafeHwnd())
        m_dlgPreviewPane.SendMessage(WM_COMMAND, framebarmenu::kPreviewFullScreen, 0);
}

void CMainFrame::OnUpdatePreviewFullScreen(CCmdUI* pCmdUI)
{
    const BOOL ready = m_bBrowseMode && m_dlgPreviewPane.GetSafeHwnd();
    pCmdUI->Enable(ready);
    if (ready)
        pCmdUI->DoUpdate(&m_dlgPreviewPane, FALSE);
    else
        pCmdUI->SetCheck(FALSE);
}
