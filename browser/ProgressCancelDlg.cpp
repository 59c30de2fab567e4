/*
 * Keeps a progress window responsive during a long job by handling messages from inside Step. A
 * call gathers the handles of the window and its descendants, dispatches what waits for them, and
 * returns the flag that a handler may have set meanwhile. The flag is never cleared, so later
 * calls go on reporting the cancel.
 */
#include "browser/ProgressCancelDlg.h"

#include <vector>

BEGIN_MESSAGE_MAP(CProgressCancelDlg, CDialog)
ON_COMMAND(CProgressCancelDlg::IDC_CANCEL_SCAN, &CProgressCancelDlg::OnCancelScan)
END_MESSAGE_MAP()

namespace progress_cancel_impl {

// The window and all its descendants.
void CollectWindows(CWnd* wnd, std::vector<HWND>& out)
{
    out.push_back(wnd->m_hWnd);
    for (CWnd* child = wnd->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        CollectWindows(child, out);
}

} // namespace progress_cancel_impl

CProgressCancelDlg::CProgressCancelDlg(CWnd* pParent)
{
    Create(IDD, pParent);
}

CProgressCancelDlg::~CProgressCancelDlg()
{
    if (m_hWnd)
        DestroyWindow();
}

void CProgressCancelDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MESSAGE, m_message);
}

void CProgressCancelDlg::OnCancelScan()
{
    m_bCancelled = TRUE;
}

void CProgressCancelDlg::OnCancel()
{
    OnCancelScan();
}

BOOL CProgressCancelDlg::Step(const CString& text)
{
    if (!m_hWnd)
        return m_bCancelled;
    if (!text.IsEmpty() && m_message.m_hWnd)
        m_message.SetWindowText(text);
    // The handles are gathered before anything is dispatched. A handler may destroy a window in
    // the list, so IsWindow is asked again before each peek.
    std::vector<HWND> windows;
    progress_cancel_impl::CollectWindows(this, windows);
    MSG msg;
    for (HWND h : windows)
        while (::IsWindow(h) && ::PeekMessage(&msg, h, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    return m_bCancelled;
}
