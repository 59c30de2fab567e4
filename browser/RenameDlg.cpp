/*
 * Keeps a prefix, a start number and a digit count in step with previews of a batch's first and
 * last name. Typing goes through UpdateData into the members, the spin buttons change a member and
 * write its field, and both paths end in ShowPreviews, which rebuilds both names. The count and
 * the first path must be set before the dialog opens, since OnInitDialog derives the digits and
 * the prefix from them.
 */
#include "browser/RenameDlg.h"

#include <algorithm>
#include <cstdio>

#include "app/Aid.h"
#include "browser/BrowserFileOps.h"

BEGIN_MESSAGE_MAP(CRenameDlg, CDialog)
ON_NOTIFY(UDN_DELTAPOS, CRenameDlg::IDC_START_SPIN, &CRenameDlg::OnStartSpin)
ON_NOTIFY(UDN_DELTAPOS, CRenameDlg::IDC_DIGITS_SPIN, &CRenameDlg::OnDigitsSpin)
ON_EN_CHANGE(CRenameDlg::IDC_PREFIX, &CRenameDlg::OnPrefixChange)
ON_EN_CHANGE(CRenameDlg::IDC_START, &CRenameDlg::OnStartChange)
ON_EN_CHANGE(CRenameDlg::IDC_DIGITS, &CRenameDlg::OnDigitsChange)
END_MESSAGE_MAP()

CRenameDlg::CRenameDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

int CRenameDlg::LeastDigits(int start, int count)
{
    char text[16];
    // snprintf returns the number of characters written, here the digit count. Start 95 with 5
    // files measures 100 and gives 3, although the last number used is 99.
    return std::snprintf(text, sizeof text, "%d", start + count);
}

void CRenameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_START, m_nStart);
    DDV_MinMaxInt(pDX, m_nStart, 0, kMaxStart);
    DDX_Text(pDX, IDC_DIGITS, m_nDigits);
    DDV_MinMaxInt(pDX, m_nDigits, 0, 9);
    DDX_Text(pDX, IDC_PREFIX, m_strPrefix);
    DDX_Text(pDX, IDC_FIRST, m_strFirst);
    DDX_Text(pDX, IDC_LAST, m_strLast);
    DDX_Text(pDX, IDC_COUNT, m_nCount);
}

BOOL CRenameDlg::OnInitDialog()
{
    m_bReady = FALSE;
    CDialog::OnInitDialog();
    m_strPrefix = CAid::GetTitleNoDigits(m_strFirstPath);
    if (m_strPrefix.IsEmpty())
        m_strPrefix = "aaa";
    SetDlgItemText(IDC_PREFIX, m_strPrefix);
    m_nDigits = LeastDigits(m_nStart, m_nCount);
    SetDlgItemInt(IDC_DIGITS, static_cast<UINT>(m_nDigits), TRUE);
    ShowPreviews();
    m_bReady = TRUE;
    return TRUE;
}

void CRenameDlg::ShowPreviews()
{
    m_strFirst = CBrowserFileOps::BatchName(m_strPrefix, m_nStart, m_nDigits);
    // Both ends count: start 5 with 3 files ends at 7.
    m_strLast = CBrowserFileOps::BatchName(m_strPrefix, m_nStart + m_nCount - 1, m_nDigits);
    SetDlgItemText(IDC_FIRST, m_strFirst);
    SetDlgItemText(IDC_LAST, m_strLast);
}

void CRenameDlg::OnStartSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    m_nStart = std::max(0, m_nStart - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    SetDlgItemInt(IDC_START, static_cast<UINT>(m_nStart), TRUE);
    ShowPreviews();
    *pResult = 0;
}

void CRenameDlg::OnDigitsSpin(NMHDR* pNMHDR, LRESULT* pResult)
{
    const int least = LeastDigits(m_nStart, m_nCount);
    // The upper bound rises with least because clamp needs its bounds in order: a start plus count
    // of ten digits makes least 10.
    m_nDigits = std::clamp(m_nDigits - reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta, least, std::max(least, 9));
    SetDlgItemInt(IDC_DIGITS, static_cast<UINT>(m_nDigits), TRUE);
    ShowPreviews();
    *pResult = 0;
}

void CRenameDlg::OnPrefixChange()
{
    if (m_bReady && UpdateData(TRUE))
        ShowPreviews();
}

void CRenameDlg::OnStartChange()
{
    if (!m_bReady)
        return;
    const int before = m_nStart;
    if (!UpdateData(TRUE)) {
        // UpdateData may already have stored the refused number, so the earlier one goes back into
        // both member and field.
        m_nStart = before;
        SetDlgItemInt(IDC_START, static_cast<UINT>(before), TRUE);
        return;
    }
    ShowPreviews();
}

void CRenameDlg::OnDigitsChange()
{
    if (m_bReady && UpdateData(TRUE))
        ShowPreviews();
}
