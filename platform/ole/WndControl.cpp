// CWnd's side of control hosting: the object stands for the control's window, which belongs to the
// control's own window object, and reaches the control through its site.
#include <cstdarg>

#include "platform/ole/ControlSite.h"
#include "platform/ole/Module.h"

BOOL CWnd::CreateControl(const GUID& clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID)
{
    if (m_hWnd || m_pCtrlSite || !pParentWnd || !pParentWnd->GetSafeHwnd())
        return FALSE;
    auto* site = new COleControlSite(pParentWnd);
    if (FAILED(site->CreateControl(clsid, lpszWindowName, dwStyle, rect, nID)) || !site->GetControlWnd()) {
        delete site;
        return FALSE;
    }
    m_pCtrlSite = site;
    m_hWnd = site->GetControlWnd()->GetSafeHwnd();
    return TRUE;
}

BOOL CWnd::CreateControl(LPCTSTR pszProgID, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID)
{
    CLSID clsid = GUID_NULL;
    if (!pszProgID || FAILED(CLSIDFromProgID(pszProgID, &clsid)))
        return FALSE;
    return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CWnd::InvokeHelper(LONG dwDispID, WORD wFlags, USHORT vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    if (!m_pCtrlSite)
        AfxThrowOleException(E_UNEXPECTED);
    va_list args;
    va_start(args, pbParamInfo);
    MvArgListEnd end{args};
    m_pCtrlSite->InvokeHelperV(dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
}

void MvReleaseControlSite(CWnd* pWnd)
{
    COleControlSite* site = pWnd->m_pCtrlSite;
    if (!site)
        return;
    // The window belongs to the control's own object; this one only forgets it.
    pWnd->m_pCtrlSite = nullptr;
    pWnd->m_hWnd = nullptr;
    site->DestroyControl();
    delete site;
}
