/*
 * Carries two numbers and a check box between members and controls; callers set the numbers before
 * DoModal and read the box afterwards.
 */
#include "app/DiskSpaceDlg.h"

CDiskSpaceDlg::CDiskSpaceDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_bDoNotShow(FALSE), m_nFreeKB(0), m_nLimitKB(0)
{
}

void CDiskSpaceDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_DO_NOT_SHOW, m_bDoNotShow);
    DDX_Text(pDX, IDC_FREE_KB, m_nFreeKB);
    DDX_Text(pDX, IDC_LIMIT_KB, m_nLimitKB);
}
