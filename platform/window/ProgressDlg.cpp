/*
 * Runs a progress window beside a long loop: Start makes it, the loop then calls SetPos and
 * PumpMessages in turn, and Finish takes it down. Pressing Cancel only sets m_bCancel, which
 * PumpMessages hands back, so the loop itself decides when to stop. SetPos and Finish do nothing
 * without a live window.
 */
#include "platform/window/ProgressDlg.h"

#include <cstdio>

#include "platform/window/CtrlDefs.h"
#include "platform/window/DataExchange.h"

namespace mvprogress {
constexpr int kStartLabel = 1; // the label shows 1 percent while the bar still stands at 0
constexpr int kComplete = 100;
constexpr const char* kCompleteCaption = "Complete...";
} // namespace mvprogress

IMPLEMENT_DYNAMIC(CProgressDlg, CDialog)

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
ON_BN_CLICKED(CProgressDlg::IDC_CANCEL_BUTTON, &CProgressDlg::OnCancelButton)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS, m_bar);
    DDX_Control(pDX, IDC_PERCENT, m_percent);
}

BOOL CProgressDlg::Start(LPCTSTR lpszCaption, CWnd* pParent)
{
    if (!Create(IDD, pParent))
        return FALSE;
    ShowWindow(SW_SHOW);
    if (pParent)
        CenterWindow();
    m_bar.SendMessage(PBM_SETPOS, 0);
    ShowPercent(mvprogress::kStartLabel);
    SetWindowText(lpszCaption);
    return TRUE;
}

void CProgressDlg::ShowPercent(int nPercent)
{
    // Room for the longest int, a percent sign and the end mark; 7 gives "  7%" and 100 gives
    // "100%".
    char text[16];
    std::snprintf(text, sizeof text, "%3d%%", nPercent);
    m_percent.SetWindowText(text);
    // The pump takes only the dialog's own messages, not the label's paint.
    m_percent.UpdateWindow();
}

void CProgressDlg::SetPos(int nPercent)
{
    if (!::IsWindow(m_hWnd))
        return;
    m_bar.SendMessage(PBM_SETPOS, static_cast<WPARAM>(nPercent));
    ShowPercent(nPercent);
}

int CProgressDlg::PumpMessages()
{
    MSG msg;
    // IsWindow is asked again each round, because a dispatched message may destroy the window, and
    // a null handle would make PeekMessage take messages of other windows.
    while (::IsWindow(m_hWnd) && PeekMessage(&msg, m_hWnd, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return m_bCancel;
}

void CProgressDlg::Finish()
{
    if (!::IsWindow(m_hWnd))
        return;
    SetPos(mvprogress::kComplete);
    SetWindowText(mvprogress::kCompleteCaption);
    DestroyWindow();
}

void CProgressDlg::OnCancelButton()
{
    m_bCancel = 1;
}

void CProgressDlg::OnOK() {}

void CProgressDlg::OnCancel()
{
    m_bCancel = 1;
}
