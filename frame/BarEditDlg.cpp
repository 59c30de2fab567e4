/*
 * Creates the edit field's dialog from its template and exchanges its text with m_strText through
 * DDX.
 */
#include "frame/BarEditDlg.h"

IMPLEMENT_DYNAMIC(CBarEditDlg, CDialog)

BEGIN_MESSAGE_MAP(CBarEditDlg, CDialog)
END_MESSAGE_MAP()

BOOL CBarEditDlg::Create(CWnd* pParentWnd)
{
    return CDialog::Create(IDD, pParentWnd);
}

void CBarEditDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_BAR_EDIT_TEXT, m_strText);
}
