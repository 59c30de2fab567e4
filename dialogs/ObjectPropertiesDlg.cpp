/*
 * Edits copies of one object's place, size, angle and look, held in the dialog's members.
 * OnInitDialog rounds the sizes and shows them, the data exchange brings the fields back with
 * their ranges checked when OK is pressed, and the colour handlers set their members directly, as
 * no field is read for a colour. While the aspect box is ticked, a side being typed rewrites the
 * other through m_dRatio, and m_bWriting keeps that rewrite from being taken for typing. Which
 * controls are live follows from m_bHasAppearance, m_bCanFill and the fill box.
 */
#include "dialogs/ObjectPropertiesDlg.h"

#include <cmath>

#include "dialogs/NumberText.h"

// The range covers the ids 6402 and 6403 and nothing else; OnSideChanged takes whatever is not
// IDC_WIDTH for the height, so the two must stay adjacent.
BEGIN_MESSAGE_MAP(CObjectPropertiesDlg, CDialog)
ON_CONTROL_RANGE(EN_CHANGE, CObjectPropertiesDlg::IDC_WIDTH, CObjectPropertiesDlg::IDC_HEIGHT,
                 &CObjectPropertiesDlg::OnSideChanged)
ON_BN_CLICKED(CObjectPropertiesDlg::IDC_LINE_COLOUR, &CObjectPropertiesDlg::OnLineColour)
ON_BN_CLICKED(CObjectPropertiesDlg::IDC_FILL_COLOUR, &CObjectPropertiesDlg::OnFillColour)
ON_BN_CLICKED(CObjectPropertiesDlg::IDC_FILL, &CObjectPropertiesDlg::OnFillClicked)
ON_BN_CLICKED(CObjectPropertiesDlg::IDC_KEEP_ASPECT, &CObjectPropertiesDlg::OnKeepAspect)
END_MESSAGE_MAP()

namespace object_props_impl {

// A COLORREF keeps red in its lowest byte, so the bytes are taken one by one to put red first:
// RGB(255, 128, 0) gives "#FF8000".
CString ColourText(COLORREF cr)
{
    CString s;
    s.Format("#%02X%02X%02X", GetRValue(cr), GetGValue(cr), GetBValue(cr));
    return s;
}

} // namespace object_props_impl

CObjectPropertiesDlg::CObjectPropertiesDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CObjectPropertiesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_LEFT, m_dLeft);
    // Each range check directly follows the exchange of its own field, because a failed check puts
    // the focus on the field exchanged last.
    DDV_MinMaxDouble(pDX, m_dLeft, -kMaxSide, kMaxSide);
    DDX_Text(pDX, IDC_TOP, m_dTop);
    DDV_MinMaxDouble(pDX, m_dTop, -kMaxSide, kMaxSide);
    DDX_Text(pDX, IDC_WIDTH, m_dWidth);
    DDV_MinMaxDouble(pDX, m_dWidth, 0.01, kMaxSide);
    DDX_Text(pDX, IDC_HEIGHT, m_dHeight);
    DDV_MinMaxDouble(pDX, m_dHeight, 0.01, kMaxSide);
    DDX_Check(pDX, IDC_KEEP_ASPECT, m_bKeepAspect);
    DDX_Text(pDX, IDC_ANGLE, m_nAngle);
    DDV_MinMaxInt(pDX, m_nAngle, -360, 360);
    // Fields that do not apply to the object are not exchanged at all, so the members behind them
    // keep the values the caller set.
    if (m_bHasAppearance) {
        DDX_Text(pDX, IDC_LINE_WIDTH, m_nLineWidth);
        DDV_MinMaxInt(pDX, m_nLineWidth, 1, kMaxLineWidth);
        if (m_bCanFill)
            DDX_Check(pDX, IDC_FILL, m_bFill);
    }
}

BOOL CObjectPropertiesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Two decimals are what the fields show; the typed text is read whole.
    m_dLeft = std::round(m_dLeft * 100) / 100;
    m_dTop = std::round(m_dTop * 100) / 100;
    m_dWidth = std::round(m_dWidth * 100) / 100;
    m_dHeight = std::round(m_dHeight * 100) / 100;
    // Taken from the rounded sides, so it agrees with the fields: 4.00 by 3.00 gives 0.75. A width
    // that rounds to 0 gives 1 instead of a division by zero.
    m_dRatio = m_dWidth > 0 ? m_dHeight / m_dWidth : 1;
    CString caption;
    if (caption.LoadString(m_bCentimetres ? IDS_PLACE_CENTIMETRES : IDS_PLACE_INCHES))
        SetDlgItemText(IDC_PLACE_GROUP, caption);
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
    ShowColours();
    UpdateEnables();
    return TRUE;
}

// The fill box is read from the control, since a click does not reach m_bFill before OK; at
// opening this must therefore run after UpdateData has set the box.
void CObjectPropertiesDlg::UpdateEnables()
{
    const int appearance[] = {IDC_LINE_WIDTH, IDC_LINE_COLOUR, IDC_LINE_COLOUR_TEXT, IDC_APPEARANCE_GROUP};
    for (int id : appearance)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(m_bHasAppearance);
    if (CWnd* w = GetDlgItem(IDC_FILL))
        w->EnableWindow(m_bHasAppearance && m_bCanFill);
    const BOOL fill = m_bHasAppearance && m_bCanFill && IsDlgButtonChecked(IDC_FILL);
    for (int id : {IDC_FILL_COLOUR, IDC_FILL_COLOUR_TEXT})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(fill);
}

void CObjectPropertiesDlg::ShowColours()
{
    SetDlgItemText(IDC_LINE_COLOUR_TEXT, m_bHasAppearance ? object_props_impl::ColourText(m_crLine) : CString());
    SetDlgItemText(IDC_FILL_COLOUR_TEXT,
                   m_bHasAppearance && m_bCanFill ? object_props_impl::ColourText(m_crFill) : CString());
}

void CObjectPropertiesDlg::OnSideChanged(UINT id)
{
    // Only the other side is written, and only from a number the user finished typing.
    if (m_bWriting || !IsDlgButtonChecked(IDC_KEEP_ASPECT))
        return;
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    double value = 0;
    if (!dialognumbers::ParseNumber(text, value) || value <= 0)
        return;
    const bool width = id == static_cast<UINT>(IDC_WIDTH);
    // With a ratio of 0.75 a width of 8 writes "6.00" as the height, and a height of 6 writes
    // "8.00" as the width. The ratio itself is left alone, so rounding does not add up over many
    // edits.
    const double other = width ? value * m_dRatio : (m_dRatio > 0 ? value / m_dRatio : value);
    CString s;
    s.Format("%.2f", other);
    m_bWriting = true;
    SetDlgItemText(width ? IDC_HEIGHT : IDC_WIDTH, s);
    m_bWriting = false;
}

void CObjectPropertiesDlg::OnLineColour()
{
    CColorDialog dlg(m_crLine, 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The member changes before OK is pressed, so the caller may use it only when the dialog ended
    // with IDOK.
    m_crLine = dlg.GetColor();
    ShowColours();
}

void CObjectPropertiesDlg::OnFillColour()
{
    CColorDialog dlg(m_crFill, 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_crFill = dlg.GetColor();
    ShowColours();
}

void CObjectPropertiesDlg::OnFillClicked()
{
    UpdateEnables();
}

void CObjectPropertiesDlg::OnKeepAspect()
{
    // The ratio kept is the one the fields show when the box is ticked.
    CString w, h;
    GetDlgItemText(IDC_WIDTH, w);
    GetDlgItemText(IDC_HEIGHT, h);
    double dw = 0, dh = 0;
    // Fields of 5.00 and 2.50 give 0.5; if either is no positive number, the earlier ratio stays.
    if (dialognumbers::ParseNumber(w, dw) && dialognumbers::ParseNumber(h, dh) && dw > 0 && dh > 0)
        m_dRatio = dh / dw;
}
