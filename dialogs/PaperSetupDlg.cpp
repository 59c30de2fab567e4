/*
 * Lets the user choose a paper, its orientation and its margins, with a small drawn preview. Sizes
 * are held in thousandths of an inch in m_sizes, portrait way round, while m_dWidth and m_dHeight
 * hold inches as the page is turned; ShowEntrySize goes from the first to the second and
 * OnSizeTyped goes back for Custom. PaperShown decides what the dialog opens on, and OnInitDialog
 * then keeps a snapshot that IsChanged compares with. A margin of -1 marks a refused entry, which
 * the preview shows by leaving out the margin frame, until the pair fits again or OK reads the
 * boxes anew.
 */
#include "dialogs/PaperSetupDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

BEGIN_MESSAGE_MAP(CPaperSetupDlg, CDialog)
ON_WM_PAINT()
ON_CBN_SELCHANGE(CPaperSetupDlg::IDC_PAPER, &CPaperSetupDlg::OnPaperChanged)
ON_BN_CLICKED(CPaperSetupDlg::IDC_PORTRAIT, &CPaperSetupDlg::OnPortrait)
ON_BN_CLICKED(CPaperSetupDlg::IDC_LANDSCAPE, &CPaperSetupDlg::OnLandscape)
ON_EN_CHANGE(CPaperSetupDlg::IDC_WIDTH, &CPaperSetupDlg::OnWidthChanged)
ON_EN_CHANGE(CPaperSetupDlg::IDC_HEIGHT, &CPaperSetupDlg::OnHeightChanged)
ON_CONTROL_RANGE(EN_CHANGE, CPaperSetupDlg::IDC_RIGHT, CPaperSetupDlg::IDC_BOTTOM, &CPaperSetupDlg::OnMarginChanged)
END_MESSAGE_MAP()

namespace paper_setup_impl {

// Sizes are in thousandths of an inch, short side first: 210 mm is 8.268 inches, so 8268. A row's
// place is also its combo index and must agree with kScreenShow and kCustom.
struct Paper {
    const char* label;
    short code;
    int width, height;
};
// C5 is 162 x 229 mm as its label says.
constexpr Paper kPapers[CPaperSetupDlg::kPapers] = {
    {"A4 210 x 297 mm", 9, 8268, 11693},
    {"Envelope #10 4 1/8 x 9 1/2 in", 20, 4125, 9500},
    {"Envelope B5 176 x 250 mm", 34, 6929, 9842},
    {"Envelope C5 162 x 229 mm", 28, 6378, 9016},
    {"Envelope DL 110 x 220 mm", 27, 4331, 8661},
    {"Envelope Monarch 3 7/8 x 7 1/2 in", 37, 3785, 7500},
    {"Executive 7 1/4 x 10 1/2 in", 7, 7250, 10500},
    {"Legal 8 1/2 x 14 in", 5, 8500, 14000},
    {"Letter 8 1/2 x 11 in", 1, 8500, 11000},
    {"On-Screen Show", 300, 8268, 0},
    {"Custom", 301, 8268, 11693},
};
constexpr int kMinMargin = 250;
constexpr int kUnitThousandths = 10; // a page unit (1/100 inch) in thousandths of an inch

// Inches to thousandths, without losing one to the binary fraction (8.268 is 8267.99...).
int Thousandths(double inches)
{
    return static_cast<int>(inches * 1000 + 1e-6);
}

// Two opposite margins leave room on a side of the given length (inches).
bool Fits(double a, double b, double side)
{
    // The comparison is strict, so at least a thousandth must remain: margins of 4 and 4.268 on a
    // side of 8.268 are refused. A margin marked -1 never fits.
    return a >= 0 && b >= 0 && Thousandths(side) > Thousandths(a + b);
}

// The tables of codes and portrait sizes, in combo order.
void FillTables(short codes[], CSize sizes[])
{
    for (int i = 0; i < CPaperSetupDlg::kPapers; ++i) {
        codes[i] = kPapers[i].code;
        sizes[i] = CSize(kPapers[i].width, kPapers[i].height);
    }
    // The long side of the screen entry follows the monitor, so that the page in landscape has the
    // screen's shape: 1920 x 1080 gives 8268 * 1920 / 1080 = 14698. The floor of 1 prevents a
    // division by zero when a metric comes back as 0.
    const int cx = std::max(GetSystemMetrics(SM_CXSCREEN), 1);
    const int cy = std::max(GetSystemMetrics(SM_CYSCREEN), 1);
    sizes[CPaperSetupDlg::kScreenShow].cy = static_cast<int>(8268LL * cx / cy);
}

// The entry a code and size open on; the orientation is set to the size's when the size tells it.
int SelectPaper(const short codes[], const CSize sizes[], short code, CSize given, int& orientation)
{
    const bool sized = given.cx > 0 && given.cy > 0;
    // The page keeps its size in whole units (1/100 inch): a paper's size is its own within one.
    auto same = [](int a, int b) { return std::abs(a - b) < kUnitThousandths; };
    for (int i = 0; i < CPaperSetupDlg::kPapers; ++i) {
        if (codes[i] != code)
            continue;
        // Without a size the code alone decides, and the caller's orientation stands.
        if (!sized)
            return i;
        // The entry of the page's code only when the page has that paper's size, either way
        // round: otherwise OK at once would put that paper's size on the page and scale it.
        const CSize s = sizes[i];
        // A4 kept in whole page units comes back as 8260 x 11690, which is 8 and 3 off the table
        // and still matches. Letter given as 11000 x 8500 matches turned.
        const bool upright = same(given.cx, s.cx) && same(given.cy, s.cy);
        const bool turned = same(given.cx, s.cy) && same(given.cy, s.cx);
        // When both ways match, as for a nearly square paper, the size does not tell the
        // orientation and the given one is kept.
        if (upright != turned)
            orientation = upright ? 0 : 1;
        if (upright || turned)
            return i;
        // A known code with a foreign size goes to Custom; other entries are not searched for that
        // size.
        break;
    }
    // With no match, a given size opens on Custom, and no size opens on the first entry.
    return sized ? CPaperSetupDlg::kCustom : 0;
}

} // namespace paper_setup_impl

CPaperSetupDlg::Shown CPaperSetupDlg::PaperShown(short nCode, CSize sizeGiven, int nOrientation)
{
    using namespace paper_setup_impl;
    short codes[kPapers];
    CSize sizes[kPapers];
    FillTables(codes, sizes);
    Shown shown;
    shown.orientation = nOrientation;
    shown.entry = SelectPaper(codes, sizes, nCode, sizeGiven, shown.orientation);
    // The code comes from the chosen entry, so a page that landed on Custom gets Custom's code and
    // not the one it was given.
    shown.code = codes[shown.entry];
    shown.portrait = sizes[shown.entry];
    // For Custom the sides decide the orientation and are then stored short side first: 11000 x
    // 5000 becomes landscape with 5000 x 11000. A square counts as landscape, which changes
    // neither side.
    if (shown.entry == kCustom && sizeGiven.cx > 0 && sizeGiven.cy > 0) {
        shown.orientation = sizeGiven.cx < sizeGiven.cy ? 0 : 1;
        shown.portrait = CSize(std::min(sizeGiven.cx, sizeGiven.cy), std::max(sizeGiven.cx, sizeGiven.cy));
    }
    return shown;
}

CPaperSetupDlg::CPaperSetupDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CPaperSetupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PAPER, m_comboPaper);
    DDX_Radio(pDX, IDC_PORTRAIT, m_nOrientation);
    // The references let one loop fill the members. Margins may run from 0 to 50 inches and sides
    // from 1 to 50.
    const struct {
        int id;
        double& value;
        double lo;
    } boxes[] = {{IDC_BOTTOM, m_dBottom, 0}, {IDC_LEFT, m_dLeft, 0},  {IDC_RIGHT, m_dRight, 0},
                 {IDC_TOP, m_dTop, 0},       {IDC_HEIGHT, m_dHeight, 1}, {IDC_WIDTH, m_dWidth, 1}};
    for (const auto& b : boxes) {
        DDX_Text(pDX, b.id, b.value);
        DDV_MinMaxDouble(pDX, b.value, b.lo, 50.0);
    }
}

BOOL CPaperSetupDlg::OnInitDialog()
{
    using namespace paper_setup_impl;
    // Cleared before the base call, which fills the margin boxes and could otherwise set off
    // OnMarginChanged with only some of them written. The base call also attaches m_comboPaper, so
    // the entries can only be added after it.
    m_bReady = false;
    CDialog::OnInitDialog();
    for (int i = 0; i < kPapers; ++i)
        m_comboPaper.AddString(paper_setup_impl::kPapers[i].label);
    FillTables(m_nCodes, m_sizes);

    // What the dialog opens on is what a print goes out on (PaperShown).
    const Shown shown = PaperShown(m_nGivenCode, m_sizeGiven, m_nOrientation);
    m_nSelected = shown.entry;
    m_nOrientation = shown.orientation;
    // True when the page came with another entry's code but a size that is not that paper's;
    // choosing a paper or typing a size clears it.
    m_bOwnSize = m_nSelected == kCustom && m_nGivenCode != m_nCodes[kCustom] && m_sizeGiven.cx > 0 &&
                 m_sizeGiven.cy > 0;
    m_comboPaper.SetCurSel(m_nSelected);
    // Must come before ShowEntrySize, which reads the entry's size from this table.
    if (m_nSelected == kCustom)
        m_sizes[kCustom] = shown.portrait;
    ShowEntrySize();
    UpdateData(FALSE);
    // UpdateData has just written the sizes in its own format; this writes them again with three
    // decimals.
    WriteSizeBoxes();
    const CString once = "How do you do ? \r\n I want to go to zoo park tomorrow . Do you want to go \r\n with me ? "
                         "\r\n Fine.\r\n \r\n";
    m_strSample = once + once + once + once;
    // Taken after the size and orientation have been settled, so a page of 8260 that opens as 8268
    // does not count as changed by the user.
    m_opened = Current();
    m_bReady = true;
    return TRUE;
}

void CPaperSetupDlg::ShowEntrySize()
{
    // The table is portrait, so landscape swaps the sides: A4 shows as 11.693 by 8.268.
    const CSize s = m_sizes[m_nSelected];
    m_dWidth = (m_nOrientation == 1 ? s.cy : s.cx) / 1000.0;
    m_dHeight = (m_nOrientation == 1 ? s.cx : s.cy) / 1000.0;
}

void CPaperSetupDlg::WriteSizeBoxes()
{
    CString text;
    text.Format("%.3f", m_dWidth);
    SetDlgItemText(IDC_WIDTH, text);
    text.Format("%.3f", m_dHeight);
    SetDlgItemText(IDC_HEIGHT, text);
}

void CPaperSetupDlg::OnPaperChanged()
{
    const int sel = m_comboPaper.GetCurSel();
    // GetCurSel gives -1 when nothing is selected, which must not become a table index.
    if (sel < 0 || sel >= kPapers)
        return;
    m_nSelected = sel;
    m_bOwnSize = false;
    ShowEntrySize();
    InvalidatePreview(TRUE);
    WriteSizeBoxes();
}

void CPaperSetupDlg::SetOrientation(int orientation)
{
    // The sides are swapped only on a real change, so a click on the orientation already chosen
    // does not turn the page. m_sizes stays portrait either way.
    if (orientation != m_nOrientation) {
        m_nOrientation = orientation;
        std::swap(m_dWidth, m_dHeight);
    }
    InvalidatePreview(TRUE);
    WriteSizeBoxes();
}

double CPaperSetupDlg::BoxValue(int id)
{
    char text[51] = {};
    GetDlgItemText(id, text, sizeof text);
    // atof reads the leading number and gives 0 for empty or other text, so half-typed input
    // raises no message; the strict reading waits for OK.
    return std::atof(text);
}

void CPaperSetupDlg::OnSizeTyped(int id)
{
    // Only the user's typing makes the paper custom; the dialog's own rewrites do not.
    CWnd* box = GetDlgItem(id);
    // Writing a box from code raises the same change notice as typing, but the focus is then
    // usually elsewhere, on the combo or an orientation button.
    if (!box || GetFocus() != box)
        return;
    m_nSelected = kCustom;
    m_bOwnSize = false;
    m_comboPaper.SetCurSel(kCustom);
    double value = BoxValue(id);
    // Written as a negation so that a value that is not a number also becomes 1. The box keeps its
    // text, and OK checks that text against the same minimum.
    if (!(value >= 1))
        value = 1.0;
    // The member follows the box, so OK gives what was typed; Custom keeps portrait sides.
    (id == IDC_WIDTH ? m_dWidth : m_dHeight) = value;
    const int w = paper_setup_impl::Thousandths(m_dWidth);
    const int h = paper_setup_impl::Thousandths(m_dHeight);
    // In landscape, a width of 11 and a height of 8.5 are stored as 8500 x 11000, which
    // ShowEntrySize turns back to 11 by 8.5.
    m_sizes[kCustom] = m_nOrientation == 1 ? CSize(h, w) : CSize(w, h);
    InvalidatePreview(TRUE);
}

void CPaperSetupDlg::OnMarginChanged(UINT id)
{
    // Both margins of the pair come from their boxes, checked against the page as shown (in
    // landscape the width is the paper's long side): mending one margin clears the other's refusal.
    // The dialog's own filling of the boxes is no typing.
    if (!m_bReady)
        return;
    const bool vertical = id == IDC_TOP || id == IDC_BOTTOM;
    const int firstId = vertical ? IDC_TOP : IDC_LEFT;
    const int secondId = vertical ? IDC_BOTTOM : IDC_RIGHT;
    double& first = vertical ? m_dTop : m_dLeft;
    double& second = vertical ? m_dBottom : m_dRight;
    const double a = BoxValue(firstId);
    const double b = BoxValue(secondId);
    // On a width of 8.268, a left of 5 typed against a right of 4 is refused and m_dLeft becomes
    // -1. Changing the right to 2 makes the pair fit, and both 5 and 2 are stored.
    if (paper_setup_impl::Fits(a, b, vertical ? m_dHeight : m_dWidth)) {
        first = a;
        second = b;
    } else if (static_cast<int>(id) == firstId) {
        first = -1.0;
    } else {
        second = -1.0;
    }
    InvalidatePreview(FALSE);
}

void CPaperSetupDlg::OnOK()
{
    using namespace paper_setup_impl;
    // The boxes hold what the user sees: read them (the framework reports a bad number).
    if (!UpdateData(TRUE))
        return;
    // Needed although margins are checked while typed, because a later change of paper, size or
    // orientation does not check them again.
    if (!Fits(m_dLeft, m_dRight, m_dWidth) || !Fits(m_dTop, m_dBottom, m_dHeight)) {
        AfxMessageBox(IDS_NO_ROOM, MB_OK);
        return;
    }
    BeginWaitCursor();
    double* margins[] = {&m_dLeft, &m_dTop, &m_dRight, &m_dBottom};
    const bool small = std::any_of(std::begin(margins), std::end(margins),
                                   [](double* m) { return Thousandths(*m) < kMinMargin; });
    EndWaitCursor();
    // Yes raises each margin below 0.25 inch to that value and keeps the dialog open with the new
    // numbers showing; the next OK checks them for room. No accepts the small margins and closes.
    if (small && AfxMessageBox(IDS_SMALL_MARGINS, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        for (double* m : margins)
            if (Thousandths(*m) < kMinMargin)
                *m = kMinMargin / 1000.0;
        UpdateData(FALSE);
        return;
    }
    EndDialog(IDOK);
}

CSize CPaperSetupDlg::GetPaperSize() const
{
    // The sides are given as the page is turned, so in landscape the width is the long one.
    return CSize(paper_setup_impl::Thousandths(m_dWidth), paper_setup_impl::Thousandths(m_dHeight));
}

void CPaperSetupDlg::GetMargins(RECT* margins) const
{
    using paper_setup_impl::Thousandths;
    margins->left = Thousandths(m_dLeft);
    margins->top = Thousandths(m_dTop);
    margins->right = Thousandths(m_dRight);
    margins->bottom = Thousandths(m_dBottom);
}

CPaperSetupDlg::Choice CPaperSetupDlg::Current() const
{
    Choice c;
    c.size = GetPaperSize();
    GetMargins(&c.margins);
    c.code = GetPaperCode();
    c.orientation = m_nOrientation;
    return c;
}

bool CPaperSetupDlg::Choice::operator==(const Choice& o) const
{
    // RECT has no comparison of its own, so its sides are compared one by one.
    return size == o.size && margins.left == o.margins.left && margins.top == o.margins.top &&
           margins.right == o.margins.right && margins.bottom == o.margins.bottom && code == o.code &&
           orientation == o.orientation;
}

BOOL CPaperSetupDlg::IsChanged() const
{
    // Both sides are in whole thousandths, so a smaller difference is no change.
    return Current() == m_opened ? FALSE : TRUE;
}

// Callers ask for erasing when the page's shape may have changed and not for a margin, where the
// page outline stays put.
void CPaperSetupDlg::InvalidatePreview(BOOL erase)
{
    CWnd* preview = GetDlgItem(IDC_PREVIEW);
    if (!preview)
        return;
    CRect r;
    preview->GetWindowRect(&r);
    // The control's rectangle comes in screen coordinates, while InvalidateRect wants the dialog's
    // own. The 10 pixels added match the shadow's offset in DrawPreview.
    ScreenToClient(&r);
    r.InflateRect(10, 10);
    InvalidateRect(&r, erase);
}

void CPaperSetupDlg::OnPaint()
{
    // Needed even though nothing is drawn with it: it validates the dialog's update region,
    // without which WM_PAINT would keep coming.
    CPaintDC dc(this);
    CWnd* preview = GetDlgItem(IDC_PREVIEW);
    if (!preview)
        return;
    // Lets the control paint itself first, so that its own painting does not cover the preview.
    preview->UpdateWindow();
    CClientDC pdc(preview);
    CRect client;
    preview->GetClientRect(&client);
    DrawPreview(&pdc, client);
}

void CPaperSetupDlg::DrawPreview(CDC* pDC, const CRect& R)
{
    // Both sides are divisors below, and so are the rectangle's sides through the scale.
    if (m_dWidth <= 0 || m_dHeight <= 0 || R.IsRectEmpty())
        return;
    const CPoint C = R.CenterPoint();
    CRect P;
    // The long side fills the area and the short one is centred: Letter in 200 x 200 has k =
    // 1.294, so half is 77 and the page is 154 wide and 200 high.
    if (m_dHeight > m_dWidth) {
        const double k = m_dHeight / m_dWidth;
        const int half = static_cast<int>(R.Width() / k / 2);
        P = CRect(C.x - half, R.top, C.x + half, R.bottom);
    } else {
        const double k = m_dWidth / m_dHeight;
        const int half = static_cast<int>(R.Height() / k / 2);
        P = CRect(R.left, C.y - half, R.right, C.y + half);
    }
    pDC->FillSolidRect(&R, GetSysColor(COLOR_BTNFACE));
    CRect shadow = P;
    shadow.OffsetRect(10, 10);
    pDC->FillSolidRect(&shadow, GetSysColor(COLOR_BTNSHADOW));
    CBrush white(RGB(255, 255, 255));
    CBrush* oldBrush = pDC->SelectObject(&white);
    pDC->Rectangle(&P);
    // The brush is local and must leave the device context before it is destroyed; the pen and the
    // font below are put back for the same reason.
    pDC->SelectObject(oldBrush);
    // With a refused margin the page stays blank, without frame or text.
    if (m_dLeft < 0 || m_dTop < 0 || m_dRight < 0 || m_dBottom < 0)
        return;
    // Inches per pixel along the long side: 11 inches on 200 pixels is 0.055, so a margin of 1
    // inch moves the frame in by about 18 pixels.
    const double g = m_dHeight > m_dWidth ? m_dHeight / R.Height() : m_dWidth / R.Width();
    CRect M(static_cast<int>(P.left + m_dLeft / g), static_cast<int>(P.top + m_dTop / g),
            static_cast<int>(P.right - m_dRight / g), static_cast<int>(P.bottom - m_dBottom / g));
    // Dotted pens work only at a width of 1.
    CPen dotted(PS_DOT, 1, RGB(50, 50, 50));
    CPen* oldPen = pDC->SelectObject(&dotted);
    CGdiObject* oldHollow = pDC->SelectStockObject(HOLLOW_BRUSH);
    pDC->Rectangle(&M);
    pDC->SelectObject(oldHollow);
    pDC->SelectObject(oldPen);
    CRect T = M;
    T.DeflateRect(2, 2);
    CFont font;
    // The size is in tenths of a point, so this is 5 point.
    font.CreatePointFont(50, "Arial", pDC);
    CFont* oldFont = pDC->SelectObject(&font);
    pDC->SetBkMode(TRANSPARENT);
    // The text wraps at the frame's width, and what does not fit in its height is clipped.
    pDC->DrawText(m_strSample, &T, DT_WORDBREAK);
    pDC->SelectObject(oldFont);
}
