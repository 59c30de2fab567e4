/*
 * Gives three link buttons their texts and targets. The base OnInitDialog runs DoDataExchange,
 * which ties the buttons to their controls, and SetLink then fills them before the dialog is
 * shown. Each mail address is a string resource that serves as both caption and mailto target.
 */
#include "app/AboutDlg.h"

#include "app/ContextHelp.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_BN_CLICKED(CAboutDlg::IDC_LOGO, &CAboutDlg::OnLogo)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WEB_LINK, m_linkWeb);
    DDX_Control(pDX, IDC_MAIL_LINK2, m_linkMail2);
    DDX_Control(pDX, IDC_MAIL_LINK1, m_linkMail1);
}

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CString address;
    address.LoadString(IDS_MAIL_ADDRESS1);
    m_linkMail1.SetLink(address, "mailto:" + address + "?subject=");
    address.LoadString(IDS_MAIL_ADDRESS2);
    m_linkMail2.SetLink(address, "mailto:" + address + "?subject=");
    m_linkWeb.SetLink(kWebHost, CString("http://") + kWebHost);
    return TRUE;
}

BOOL CAboutDlg::PreTranslateMessage(MSG* pMsg)
{
    // Asked first, so that an F1 it has handled goes no further.
    if (contexthelp::HandleF1(this, pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// A click on the logo does nothing.
void CAboutDlg::OnLogo() {}
