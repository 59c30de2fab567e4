/*
 * Turns an F1 key press into a control ID and that ID into a help topic: HandleF1 picks the
 * control, and ShowPopup adds the ID to the topic base, so control 0x67C0 asks for topic 0x667C0.
 */
#include "app/ContextHelp.h"

#include "platform/shell/HtmlHelp.h"

namespace contexthelp {

BOOL ShowPopup(CWnd* pCaller, UINT nID)
{
    CWinApp* pApp = AfxGetApp();
    return ::HtmlHelp(pCaller ? pCaller->GetSafeHwnd() : nullptr, pApp ? pApp->m_pszHelpFilePath : nullptr,
                      HH_CONTEXT_POPUP, kTopicBase + nID) != nullptr;
}

BOOL HandleF1(CWnd* pDlg, const MSG* pMsg)
{
    if (!pDlg || !pMsg || pMsg->message != WM_KEYDOWN || pMsg->wParam != VK_F1)
        return FALSE;
    CPoint pt = pMsg->pt;
    pDlg->ScreenToClient(&pt);
    CWnd* pCtrl = pDlg->ChildWindowFromPoint(pt);
    if (!pCtrl || pCtrl == pDlg)
        pCtrl = CWnd::GetFocus();
    // Only a direct child of the dialog supplies its ID.
    const int id = pCtrl && pCtrl != pDlg && pCtrl->GetParent() == pDlg ? pCtrl->GetDlgCtrlID() : 0;
    ShowPopup(pDlg, static_cast<UINT>(id));
    return TRUE;
}

} // namespace contexthelp
