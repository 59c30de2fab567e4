/*
 * Keeps a width and a height in inches and in pixels at once, converting through the page view at
 * 100 % zoom, or through the view class's static mapping when there is no view. OnInitDialog saves
 * the view's geometry before changing its zoom, and OnDestroy puts it back however the dialog
 * ends. For each direction one unit's field is enabled; typing there goes through OnFieldChanged,
 * which updates both members and rewrites the disabled field. m_bWriting marks the dialog's own
 * writes so that they are not handled as typing.
 */
#include "dialogs/PageSizeDlg.h"

#include "dialogs/NumberText.h"
#include "view/PalView.h"

BEGIN_MESSAGE_MAP(CPageSizeDlg, CDialog)
ON_CONTROL_RANGE(EN_CHANGE, CPageSizeDlg::IDC_WIDTH_INCHES, CPageSizeDlg::IDC_HEIGHT_PIXELS,
                 &CPageSizeDlg::OnFieldChanged)
ON_CONTROL_RANGE(BN_CLICKED, CPageSizeDlg::IDC_WIDTH_UNIT_INCHES, CPageSizeDlg::IDC_HEIGHT_UNIT_PIXELS,
                 &CPageSizeDlg::OnUnit)
ON_WM_DESTROY()
END_MESSAGE_MAP()


CPageSizeDlg::CPageSizeDlg(CWnd* pParent, CPalView* view) : CDialog(IDD, pParent), m_pView(view) {}

void CPageSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    // No ranges are checked here: reading fails only on text that is no number, and OnOK tests the
    // lower bound itself.
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_HEIGHT_PIXELS, m_nHeightPixels);
    DDX_Text(pDX, IDC_WIDTH_PIXELS, m_nWidthPixels);
    DDX_Text(pDX, IDC_HEIGHT_INCHES, m_dHeight);
    DDX_Text(pDX, IDC_WIDTH_INCHES, m_dWidth);
    DDX_Radio(pDX, IDC_HEIGHT_UNIT_INCHES, m_nHeightUnit);
    DDX_Radio(pDX, IDC_WIDTH_UNIT_INCHES, m_nWidthUnit);
}

int CPageSizeDlg::InchesToPixels(double inches, bool horizontal)
{
    // The mapping works in whole hundredths of an inch and the rest is cut off: 8.5 becomes 850,
    // and 8.509 does too. Only the wanted direction is filled in; the other stays 0.
    const int units = static_cast<int>(inches * 100);
    CSize s(horizontal ? units : 0, horizontal ? 0 : units);
    if (m_pView)
        m_pView->PageToClient(s);
    else
        CPalView::HundredthsToPixels(s);
    return horizontal ? s.cx : s.cy;
}

double CPageSizeDlg::PixelsToInches(int pixels, bool horizontal)
{
    CSize s(horizontal ? pixels : 0, horizontal ? 0 : pixels);
    if (m_pView) {
        m_pView->ClientToPage(s);
    } else {
        // One inch, 100 hundredths, is mapped to learn the pixels per inch, and the pixels are
        // then scaled back. At 96 pixels per inch, 48 pixels give MulDiv(48, 100, 96) = 50, or 0.5
        // inch. A direction that maps to 0 pixels gives 0 instead of a division by zero.
        CSize one(100, 100);
        CPalView::HundredthsToPixels(one);
        s = CSize(one.cx ? MulDiv(s.cx, 100, one.cx) : 0, one.cy ? MulDiv(s.cy, 100, one.cy) : 0);
    }
    return (horizontal ? s.cx : s.cy) / 100.0;
}

BOOL CPageSizeDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_pView) {
        if (CFrameWnd* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
            m_pView = dynamic_cast<CPalView*>(frame->GetActiveView());
    }
    if (m_pView) {
        // The geometry must be saved before the zoom changes, and the zoom must be 100 before the
        // first conversion below, or the pixel counts would follow the user's zoom.
        m_pView->SaveViewGeometry();
        m_pView->SetZoomValue(100.0f);
        m_bSaved = true;
    }
    // The caller gives inches; whatever it left in the pixel members is replaced.
    m_nWidthPixels = InchesToPixels(m_dWidth, true);
    m_nHeightPixels = InchesToPixels(m_dHeight, false);
    m_nWidthUnit = 0;
    m_nHeightUnit = 0;
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
    UpdateEnables();
    return TRUE;
}

void CPageSizeDlg::UpdateEnables()
{
    const struct {
        int id;
        bool on;
    } fields[] = {{IDC_HEIGHT_INCHES, m_nHeightUnit == 0},
                  {IDC_HEIGHT_PIXELS, m_nHeightUnit == 1},
                  {IDC_WIDTH_INCHES, m_nWidthUnit == 0},
                  {IDC_WIDTH_PIXELS, m_nWidthUnit == 1}};
    for (const auto& f : fields)
        if (CWnd* w = GetDlgItem(f.id))
            w->EnableWindow(f.on);
}

// Sets the unit before UpdateData(FALSE), which writes the radio buttons from these members and
// would otherwise undo the click. All four fields are rewritten too, so unfinished text gives way
// to the last number that could be read.
void CPageSizeDlg::OnUnit(UINT id)
{
    switch (id) {
    case IDC_HEIGHT_UNIT_INCHES: m_nHeightUnit = 0; break;
    case IDC_HEIGHT_UNIT_PIXELS: m_nHeightUnit = 1; break;
    case IDC_WIDTH_UNIT_INCHES: m_nWidthUnit = 0; break;
    case IDC_WIDTH_UNIT_PIXELS: m_nWidthUnit = 1; break;
    default: return;
    }
    m_bWriting = true;
    UpdateData(FALSE);
    m_bWriting = false;
    UpdateEnables();
}

void CPageSizeDlg::OnFieldChanged(UINT id)
{
    // Only the user's field is read, and only the other unit's field is written: the field being
    // typed keeps its text ("8." stays "8."), and a number still being typed is no error until OK.
    if (m_bWriting)
        return;
    const bool horizontal = id == IDC_WIDTH_INCHES || id == IDC_WIDTH_PIXELS;
    const bool inches = id == IDC_WIDTH_INCHES || id == IDC_HEIGHT_INCHES;
    const int unit = horizontal ? m_nWidthUnit : m_nHeightUnit;
    if (unit != (inches ? 0 : 1))
        return; // the disabled field, written by the dialog
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    double value = 0;
    if (!dialognumbers::ParseNumber(text, value))
        return;
    CString other;
    int otherId = 0;
    if (inches) {
        (horizontal ? m_dWidth : m_dHeight) = value;
        int& pixels = horizontal ? m_nWidthPixels : m_nHeightPixels;
        pixels = InchesToPixels(value, horizontal);
        other.Format("%d", pixels);
        otherId = horizontal ? IDC_WIDTH_PIXELS : IDC_HEIGHT_PIXELS;
    } else {
        // Text such as "12.5" leaves both members and the inches field as they were.
        if (value != static_cast<int>(value))
            return; // pixels are whole; OK reports the rest
        (horizontal ? m_nWidthPixels : m_nHeightPixels) = static_cast<int>(value);
        double& in = horizontal ? m_dWidth : m_dHeight;
        in = PixelsToInches(static_cast<int>(value), horizontal);
        // DDX_Text is used here so that the inches are formatted just as UpdateData formats them.
        m_bWriting = true;
        CDataExchange dx(this, FALSE);
        DDX_Text(&dx, horizontal ? IDC_WIDTH_INCHES : IDC_HEIGHT_INCHES, in);
        m_bWriting = false;
        return;
    }
    m_bWriting = true;
    SetDlgItemText(otherId, other);
    m_bWriting = false;
}

void CPageSizeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // All four fields have been read by now, the disabled ones included, so a size typed in inches
    // that comes to no whole pixel is refused here as well.
    if (m_nWidthPixels < 1 || m_nHeightPixels < 1) {
        AfxMessageBox(IDS_TOO_SMALL, MB_OK | MB_ICONSTOP);
        return;
    }
    // Ends the dialog directly, because CDialog::OnOK would read the fields a second time.
    EndDialog(IDOK);
}

void CPageSizeDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // The flag is set only after a save, so a dialog that found no view restores nothing.
    if (m_bSaved && m_pView) {
        m_pView->RestoreViewGeometry();
        m_bSaved = false;
    }
}
