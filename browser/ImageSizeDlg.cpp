/*
 * Takes a width and a height from 1 to 10000 and, while the ratio box is checked and both source
 * sizes are positive, recomputes one from the other. An edit arrives as a change notification,
 * UpdateData reads it into the members, and the partner field is written back. That write raises a
 * change notification of its own, so m_bLinked is cleared around it to keep the two handlers from
 * answering each other.
 */
#include "browser/ImageSizeDlg.h"

BEGIN_MESSAGE_MAP(CImageSizeDlg, CDialog)
ON_BN_CLICKED(CImageSizeDlg::IDC_KEEP_RATIO, &CImageSizeDlg::OnKeepRatio)
ON_EN_CHANGE(CImageSizeDlg::IDC_HEIGHT, &CImageSizeDlg::OnHeightChange)
ON_EN_CHANGE(CImageSizeDlg::IDC_WIDTH, &CImageSizeDlg::OnWidthChange)
END_MESSAGE_MAP()

CImageSizeDlg::CImageSizeDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CImageSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_KEEP_RATIO, m_bKeepRatio);
    DDX_Text(pDX, IDC_HEIGHT, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 1, 10000);
    DDX_Text(pDX, IDC_WIDTH, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, 1, 10000);
}

BOOL CImageSizeDlg::IsCoupled() const
{
    return m_bKeepRatio == 1 && m_nSourceWidth > 0 && m_nSourceHeight > 0;
}

// The height that keeps the source's proportions at the width; written without writing back.
void CImageSizeDlg::CoupleHeight()
{
    // Multiplied before dividing, in 64 bits, so the product fits and the fraction is cut only
    // once: width 200 with a 400 x 300 source gives 200 * 300 / 400 = 150.
    m_nHeight = static_cast<int>(static_cast<long long>(m_nWidth) * m_nSourceHeight / m_nSourceWidth);
    m_bLinked = FALSE;
    SetDlgItemInt(IDC_HEIGHT, static_cast<UINT>(m_nHeight), TRUE);
    m_bLinked = TRUE;
}

BOOL CImageSizeDlg::OnInitDialog()
{
    m_bLinked = FALSE; // the fields' first values are the caller's
    CDialog::OnInitDialog();
    m_bLinked = TRUE;
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    if (IsCoupled())
        CoupleHeight();
    return TRUE;
}

void CImageSizeDlg::OnKeepRatio()
{
    if (UpdateData(TRUE) && IsCoupled())
        CoupleHeight();
}

void CImageSizeDlg::OnHeightChange()
{
    if (!m_bLinked || !UpdateData(TRUE))
        return;
    if (IsCoupled()) {
        m_nWidth = static_cast<int>(static_cast<long long>(m_nHeight) * m_nSourceWidth / m_nSourceHeight);
        m_bLinked = FALSE;
        SetDlgItemInt(IDC_WIDTH, static_cast<UINT>(m_nWidth), TRUE);
    }
    m_bLinked = TRUE;
}

void CImageSizeDlg::OnWidthChange()
{
    if (!m_bLinked || !UpdateData(TRUE))
        return;
    if (IsCoupled())
        CoupleHeight();
    m_bLinked = TRUE;
}
