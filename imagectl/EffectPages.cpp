/*
 * Runs the dialog pages for picture effects: a small source picture, a live result and the
 * controls that shape it. CEffectPage::OnInitDialog fetches the source; the derived page then
 * fills its controls and calls RenderResult, which copies the source afresh and runs the effect on
 * the copy. User input goes from OnCommand, OnNotify or OnHScroll into member values, then through
 * Update to RenderResult and ShowResult. OK leads to Apply, which passes those same members to the
 * owning control. A page is either a modal dialog of its own or embedded in a tab dialog, which
 * then handles its OK and Cancel.
 */
#include "imagectl/EffectPages.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "imagectl/EffectTabDlg.h"
#include "imagectl/ImageCtrl.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/CommonDlg.h"
#include "platform/window/CtrlDefs.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowDC.h"

// ---- drawing shared by the previews --------------------------------------------------------------

CRect EffectControlRect(const CWnd* pPage, int nControl)
{
    // Stays empty at the origin when the page or the control does not exist.
    CRect r(0, 0, 0, 0);
    if (CWnd* item = pPage ? pPage->GetDlgItem(nControl) : nullptr) {
        item->GetClientRect(&r);
        // There is no direct mapping between two windows' client areas here, so the rectangle goes
        // through screen coordinates. Using the client rectangle leaves the control's own border
        // out.
        item->ClientToScreen(&r);
        pPage->ScreenToClient(&r);
    }
    return r;
}

// An octagon with corners cut by 3 pixels, white on the left and top and black on the right and
// bottom, so that it looks raised.
void DrawBevelFrame(CDC* pDC, const CRect& box)
{
    const int x = box.left, y = box.top, r = box.Width(), b = box.Height();
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* old = pDC->SelectObject(&white);
    pDC->MoveTo(x, y + 3);
    pDC->LineTo(x, y + b - 3);
    pDC->LineTo(x + 3, y + b);
    pDC->MoveTo(x, y + 3);
    pDC->LineTo(x + 3, y);
    pDC->LineTo(x + r - 3, y);
    // Only the pen changes here. The current position stays where the white line ended, and the
    // black half goes on from it, so no drawing may come between.
    pDC->SelectStockObject(BLACK_PEN);
    pDC->LineTo(x + r, y + 3);
    pDC->LineTo(x + r, y + b - 3);
    pDC->LineTo(x + r - 3, y + b);
    pDC->LineTo(x + 3, y + b);
    // The white pen must be out of the device context before its destructor deletes it.
    pDC->SelectObject(old);
}

// Paints straight to the page, outside WM_PAINT. The frame is drawn even when there is no valid
// picture to put into it.
void BlitPreview(CWnd* pPage, int nControl, CDib* pDib)
{
    if (!pPage || !pPage->GetSafeHwnd() || !pPage->GetDlgItem(nControl))
        return;
    const CRect box = EffectControlRect(pPage, nControl);
    const int cw = box.Width(), ch = box.Height();
    CClientDC dc(pPage);
    DrawBevelFrame(&dc, box);
    if (!pDib || !pDib->IsValid())
        return;
    // Two pixels are kept back for the one-pixel sunken edge on each side. In a control 200 wide,
    // a picture 150 wide starts 25 in, while one 300 wide is cut to 198 and starts 1 in.
    const int w = std::min(pDib->GetImgWidth(), cw - 2), h = std::min(pDib->GetImgHeight(), ch - 2);
    if (w <= 0 || h <= 0)
        return;
    const int left = box.left + (cw - w) / 2, top = box.top + (ch - h) / 2;
    CRect sunken(left - 1, top - 1, left + w + 1, top + h + 1);
    dc.Draw3dRect(&sunken, RGB(0, 0, 0), RGB(255, 255, 255));
    // Never scaled: a larger picture is cut to the control.
    const CRect dest(left, top, left + w, top + h), src(0, 0, w, h);
    pDib->Paint(&dc, &dest, &src);
}

// Clears what an earlier, larger result left around a picture of w by h. The picture's own area is
// left out of the fill, so it is not blanked just before being drawn.
void FillAroundPreview(CWnd* pPage, int nControl, int w, int h)
{
    if (!pPage || !pPage->GetSafeHwnd() || !pPage->GetDlgItem(nControl))
        return;
    const CRect box = EffectControlRect(pPage, nControl);
    const int cw = box.Width(), ch = box.Height();
    // This is the centring BlitPreview uses, and the two must stay in step. The extra pixel on
    // each side below spares the sunken edge.
    const int left = box.left + (cw - w) / 2, top = box.top + (ch - h) / 2;
    CRgn all, inner, around;
    all.CreateRectRgnIndirect(&box);
    inner.CreateRectRgn(left - 1, top - 1, left + w + 1, top + h + 1);
    // CombineRgn needs a region that already exists as its destination, hence the empty one.
    around.CreateRectRgn(0, 0, 0, 0);
    around.CombineRgn(&all, &inner, RGN_DIFF);
    CBrush menu(GetSysColor(COLOR_MENU));
    CClientDC dc(pPage);
    dc.FillRgn(&around, &menu);
}

// A scroll bar control does not move by itself: the new position is worked out here, set on the
// bar and returned. nPos counts only while the thumb is dragged. Codes not listed, such as the end
// of scrolling, keep the position the bar already has.
int ScrollBarStep(CWnd* pBar, UINT nSBCode, UINT nPos, int lowest)
{
    auto* bar = static_cast<CScrollBar*>(pBar);
    int pos = bar->GetScrollPos();
    switch (nSBCode) {
    case SB_LINELEFT:
        pos -= 1;
        break;
    case SB_LINERIGHT:
        pos += 1;
        break;
    case SB_PAGELEFT:
        pos -= 10;
        break;
    case SB_PAGERIGHT:
        pos += 10;
        break;
    case SB_THUMBTRACK:
        pos = static_cast<int>(nPos);
        break;
    default:
        break;
    }
    int lo = 0, hi = 0;
    bar->GetScrollRange(&lo, &hi);
    // The low limit comes from the caller, not from the bar's range. The inner max keeps the
    // bounds in order, which std::clamp requires, even if the bar's upper end lies below lowest.
    pos = std::clamp(pos, lowest, std::max(lowest, hi));
    bar->SetScrollPos(pos, TRUE);
    return pos;
}

// ---- the family's common part --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEffectPage, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

CEffectPage::CEffectPage(UINT nModal, UINT nEmbedded, CImageCtrl* pOwner, bool bWhole)
    : CDialog(nModal, pOwner), m_pOwner(pOwner), m_bWhole(bWhole), m_nEmbedded(nEmbedded)
{
}

BOOL CEffectPage::CreateEmbedded(CWnd* pTab)
{
    // Set before Create, because OnInitDialog runs inside that call and filling the edits there
    // already leads to Update, which looks at this flag.
    m_bEmbedded = true;
    return CDialog::Create(m_nEmbedded, pTab);
}

// Derived pages call this first, since their RenderResult needs m_source. If the owner cannot
// supply a preview, the source is freed and the pages skip the effect.
BOOL CEffectPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    CSize box(kPreviewWidth, kPreviewHeight);
    if (!m_pOwner || !m_pOwner->MakePreviewDib(&m_source, &box, m_bWhole))
        m_source.Free();
    return TRUE;
}

// Fetches the source again and draws both frames at once, without waiting for WM_PAINT. The
// effect's settings are kept.
void CEffectPage::RebuildPreview()
{
    CSize box(kPreviewWidth, kPreviewHeight);
    if (!m_pOwner || !m_pOwner->MakePreviewDib(&m_source, &box, m_bWhole))
        m_source.Free();
    BlitPreview(this, kSourceFrame, &m_source);
    RenderResult();
}

// In the modal case the dialog ends first, then the owner's FlushPaint runs, then Apply. Apply may
// come that late because it reads the page's members and not its controls.
void CEffectPage::OnOK()
{
    if (m_bEmbedded) {
        // Enter on a page is the tab dialog's OK, which applies.
        if (CWnd* tab = GetParent())
            tab->SendMessage(WM_COMMAND, IDOK, 0);
        // CDialog::OnOK must not run for an embedded page: EndDialog on a modeless dialog merely
        // hides it, and the tab would be left without its page.
        return;
    }
    CDialog::OnOK();
    if (m_pOwner) {
        m_pOwner->FlushPaint();
        Apply();
    }
}

void CEffectPage::OnCancel()
{
    if (m_bEmbedded) {
        // The cast relies on embedded pages being created with a dialog as their parent.
        if (CWnd* tab = GetParent())
            static_cast<CDialog*>(tab)->EndDialog(IDCANCEL);
        return;
    }
    CDialog::OnCancel();
}

bool CEffectPage::FocusIs(const CWnd* pFocus, int nControl) const
{
    // Window handles are compared, not CWnd pointers, because MFC may hand out different temporary
    // objects for one window.
    return pFocus && pFocus->GetSafeHwnd() && GetDlgItem(nControl) &&
           pFocus->GetSafeHwnd() == GetDlgItem(nControl)->GetSafeHwnd();
}

// Tells whether Tab on the focused control should go on to the tab dialog's OK button. By default
// it does not, and Tab moves within the page.
bool CEffectPage::TabLeaves(CWnd*) const
{
    return false;
}

BOOL CEffectPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && static_cast<int>(pMsg->wParam) == VK_TAB && TabLeaves(CWnd::GetFocus())) {
        CWnd* parent = GetParent();
        // A parent without an OK button leaves the key to the normal dialog handling below.
        if (CWnd* ok = parent ? parent->GetDlgItem(IDOK) : nullptr) {
            ok->SetFocus();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CEffectPage::ShowResult(bool bFillAround)
{
    if (!GetSafeHwnd())
        return;
    // The fill comes first, so that the picture and its frame are drawn over it.
    if (bFillAround)
        FillAroundPreview(this, kResultFrame, m_result.GetImgWidth(), m_result.GetImgHeight());
    BlitPreview(this, kResultFrame, &m_result);
}

// Handlers of user input call this instead of RenderResult, so that the tab dialog's Apply button
// is enabled along with the new preview.
void CEffectPage::Update()
{
    // A change after an Apply is something for OK to apply again.
    if (m_bEmbedded)
        if (auto* tab = dynamic_cast<CEffectTabDlg*>(GetParent()))
            tab->SetApplyEnabled(TRUE);
    RenderResult();
}

// Shows the last computed result again without running the effect.
void CEffectPage::PaintResult()
{
    BlitPreview(this, kResultFrame, &m_result);
}

void CEffectPage::OnPaint()
{
    {
        // The paint DC is there for its BeginPaint and EndPaint, which mark the window as painted;
        // without them WM_PAINT would keep coming. It closes before the previews are drawn through
        // client DCs of their own.
        CPaintDC dc(this);
    }
    BlitPreview(this, kSourceFrame, &m_source);
    PaintResult();
}

int CEffectPage::EditNumber(int nEdit) const
{
    // An empty or unreadable field gives 0, which CorrectEdit then treats as too low.
    return static_cast<int>(GetDlgItemInt(nEdit, nullptr, TRUE));
}

void CEffectPage::SetNumber(int nEdit, int nValue)
{
    CString text;
    text.Format("%d", nValue);
    SetDlgItemText(nEdit, text);
}

// Puts a typed number back into range by rewriting the edit, and returns true if it did. The new
// text raises EN_CHANGE again, so the handler runs a second time, nested, and stores the corrected
// value; callers therefore call Update only on false.
bool CEffectPage::CorrectEdit(int nEdit, int nValue, int lo, int hi)
{
    if (nValue < lo) {
        // The text is fixed at 1, so lo has to be 1, as it is for the callers here.
        SetDlgItemText(nEdit, "1");
        return true;
    }
    if (nValue > hi) {
        // Dropping the last digit undoes a digit typed at the end: with a limit of 360, 3601
        // becomes 360 and 999 becomes 99. A number still too large is cut again in the nested
        // call.
        SetNumber(nEdit, nValue / 10);
        return true;
    }
    return false;
}

int CEffectPage::SpinDelta(NMHDR* pNotify) const
{
    // Valid only for UDN_DELTAPOS, which the callers check first through IsSpin.
    return reinterpret_cast<NMUPDOWN*>(pNotify)->iDelta;
}

namespace imagectl_effectpages {
bool IsChange(WPARAM wParam, int nControl)
{
    return LOWORD(wParam) == nControl && HIWORD(wParam) == EN_CHANGE;
}
bool IsClick(WPARAM wParam, int nControl)
{
    return LOWORD(wParam) == nControl && HIWORD(wParam) == BN_CLICKED;
}
bool IsSpin(LPARAM lParam, int nControl)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    return hdr && static_cast<int>(hdr->idFrom) == nControl && hdr->code == UDN_DELTAPOS;
}
int BarId(CScrollBar* pBar)
{
    // WM_HSCROLL carries no bar when it comes from the window itself; 0 then matches none of the
    // handled controls.
    return pBar ? reinterpret_cast<CWnd*>(pBar)->GetDlgCtrlID() : 0;
}
// The up arrow raises the number: the page subtracts the delta, so the spin counts downwards.
void InitSpins(CWnd* page, std::initializer_list<int> spins)
{
    // Spins that the current template does not have are passed over.
    for (int id : spins)
        if (auto* spin = static_cast<CSpinButtonCtrl*>(page->GetDlgItem(id)))
            spin->SetRange32(100, 0);
}
void SetBar(CWnd* page, int nBar, int lo, int hi, int pos)
{
    if (auto* bar = static_cast<CScrollBar*>(page->GetDlgItem(nBar))) {
        // The range goes first, since a position is held to the range in force. It is set without
        // redrawing because the next call draws both.
        bar->SetScrollRange(lo, hi, FALSE);
        bar->SetScrollPos(pos, TRUE);
    }
}
} // namespace imagectl_effectpages

// ---- 3-D rotation ---------------------------------------------------------------------------------

CRotate3DDlg::CRotate3DDlg(CImageCtrl* pOwner) : CEffectPage(IDD, IDD_PAGE, pOwner, true) {}

void CRotate3DDlg::SetParams(int angle, int value, int direction)
{
    m_nAngle = angle;
    m_nValue = value;
    // Folds any nonzero direction to 1, the value that stands for the front button.
    m_nDirection = direction ? 1 : 0;
}

BOOL CRotate3DDlg::OnInitDialog()
{
    CEffectPage::OnInitDialog();
    imagectl_effectpages::InitSpins(this, {kAngleSpin, kValueSpin});
    SetNumber(kAngle, m_nAngle);
    SetNumber(kValue, m_nValue);
    CheckRadioButton(kFront, kSide, m_nDirection ? kFront : kSide);
    RenderResult();
    return TRUE;
}

// Each run starts from a fresh copy of the source, so changing a number never piles one rotation
// on another.
void CRotate3DDlg::RenderResult()
{
    m_result.CopyDib(&m_source);
    if (m_result.IsValid())
        m_result.Rotate3D(m_nAngle, m_nValue, m_nDirection, 255);
    ShowResult(true);
}

void CRotate3DDlg::Apply()
{
    m_pOwner->ApplyRotate3D(m_nAngle, m_nValue, m_nDirection);
}

BOOL CRotate3DDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    using namespace imagectl_effectpages;
    // One branch serves both edits, which differ only in their upper limit: 360 for the angle, 100
    // for the value.
    if (IsChange(wParam, kAngle) || IsChange(wParam, kValue)) {
        const bool angle = LOWORD(wParam) == kAngle;
        int& member = angle ? m_nAngle : m_nValue;
        member = EditNumber(LOWORD(wParam));
        if (!CorrectEdit(LOWORD(wParam), member, 1, angle ? 360 : 100))
            Update();
        return TRUE;
    }
    if (IsClick(wParam, kFront) || IsClick(wParam, kSide)) {
        m_nDirection = LOWORD(wParam) == kFront ? 1 : 0;
        CheckRadioButton(kFront, kSide, LOWORD(wParam));
        Update();
        return TRUE;
    }
    return CEffectPage::OnCommand(wParam, lParam);
}

BOOL CRotate3DDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    using namespace imagectl_effectpages;
    if (IsSpin(lParam, kAngleSpin) || IsSpin(lParam, kValueSpin)) {
        const bool angle = IsSpin(lParam, kAngleSpin);
        int& member = angle ? m_nAngle : m_nValue;
        // The delta is subtracted because of the reversed spin range: the up arrow sends -1, so 45
        // becomes 46. At 360 it stays 360.
        member = std::clamp(member - SpinDelta(reinterpret_cast<NMHDR*>(lParam)), 1, angle ? 360 : 100);
        // No Update is needed here. Writing the edit raises EN_CHANGE, and OnCommand reads the
        // number back and renders.
        SetNumber(angle ? kAngle : kValue, member);
        *pResult = 0;
        return TRUE;
    }
    return CEffectPage::OnNotify(wParam, lParam, pResult);
}

// ---- drop ripple ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDropDlg, CEffectPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CDropDlg::CDropDlg(CImageCtrl* pOwner) : CEffectPage(IDD, IDD_PAGE, pOwner, true) {}

// x and y are percentages, cut to whole numbers to fit the scroll bars. RenderResult and Apply
// divide them by 100, so 50 means 0.5.
void CDropDlg::SetParams(double x, double y, int angle, int first, int second)
{
    m_nX = static_cast<int>(x);
    m_nY = static_cast<int>(y);
    m_nAngle = angle;
    m_nFirst = first;
    m_nSecond = second;
}

BOOL CDropDlg::OnInitDialog()
{
    using namespace imagectl_effectpages;
    CEffectPage::OnInitDialog();
    imagectl_effectpages::InitSpins(this, {kFirstSpin, kSecondSpin});
    // The members must be set by now: filling an edit already raises EN_CHANGE, and OnCommand
    // renders from them.
    SetNumber(kFirst, m_nFirst);
    SetNumber(kSecond, m_nSecond);
    SetBar(this, kAngleBar, 0, 360, m_nAngle);
    SetBar(this, kXBar, 0, 100, m_nX);
    SetBar(this, kYBar, 0, 100, m_nY);
    SetNumber(kAngleText, m_nAngle);
    SetNumber(kXText, m_nX);
    SetNumber(kYText, m_nY);
    RenderResult();
    return TRUE;
}

void CDropDlg::RenderResult()
{
    m_result.CopyDib(&m_source);
    if (m_result.IsValid())
        m_result.Drop(m_nX / 100.0, m_nY / 100.0, m_nAngle, m_nFirst, m_nSecond);
    ShowResult(false);
}

// These arguments must match those in RenderResult, or the picture would differ from its preview.
void CDropDlg::Apply()
{
    m_pOwner->ApplyDrop(m_nX / 100.0, m_nY / 100.0, m_nAngle, m_nFirst, m_nSecond);
}

BOOL CDropDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    using namespace imagectl_effectpages;
    if (IsChange(wParam, kFirst) || IsChange(wParam, kSecond)) {
        int& member = LOWORD(wParam) == kFirst ? m_nFirst : m_nSecond;
        member = EditNumber(LOWORD(wParam));
        if (!CorrectEdit(LOWORD(wParam), member, 1, 100))
            Update();
        return TRUE;
    }
    return CEffectPage::OnCommand(wParam, lParam);
}

BOOL CDropDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    using namespace imagectl_effectpages;
    if (IsSpin(lParam, kFirstSpin) || IsSpin(lParam, kSecondSpin)) {
        const bool first = IsSpin(lParam, kFirstSpin);
        int& member = first ? m_nFirst : m_nSecond;
        // As on the rotation page, the edit's EN_CHANGE brings about the new preview.
        member = std::clamp(member - SpinDelta(reinterpret_cast<NMHDR*>(lParam)), 1, 100);
        SetNumber(first ? kFirst : kSecond, member);
        *pResult = 0;
        return TRUE;
    }
    return CEffectPage::OnNotify(wParam, lParam, pResult);
}

void CDropDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
{
    const int id = imagectl_effectpages::BarId(pBar);
    if (id != kAngleBar && id != kXBar && id != kYBar)
        return;
    // The bar has to be moved before the positions are read back below.
    ScrollBarStep(reinterpret_cast<CWnd*>(pBar), nSBCode, nPos);
    // All three are read back, whichever moved.
    m_nAngle = static_cast<CScrollBar*>(GetDlgItem(kAngleBar))->GetScrollPos();
    m_nX = static_cast<CScrollBar*>(GetDlgItem(kXBar))->GetScrollPos();
    m_nY = static_cast<CScrollBar*>(GetDlgItem(kYBar))->GetScrollPos();
    SetNumber(kAngleText, m_nAngle);
    SetNumber(kXText, m_nX);
    SetNumber(kYText, m_nY);
    Update();
}

// ---- colour adjustments ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAdjustDlg, CEffectPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CAdjustDlg::CAdjustDlg(CImageCtrl* pOwner) : CEffectPage(IDD, IDD_PAGE, pOwner, false) {}

// Zero is neutral for each colour. The page's bars reach from -196 to 200 in steps of 4.
void CAdjustDlg::SetBalance(int red, int green, int blue)
{
    m_nRed = red;
    m_nGreen = green;
    m_nBlue = blue;
}

BOOL CAdjustDlg::OnInitDialog()
{
    CEffectPage::OnInitDialog();
    for (int bar : {kMainBar, kRedBar, kBlueBar})
        imagectl_effectpages::SetBar(this, bar, 1, 100, 50);
    CString title;
    // The string ids follow the order of the modes, so a mode number added to the first id gives
    // its title. The list below relies on the same order, as its index is used as the mode.
    if (title.LoadString(25133 + std::clamp(m_nMode, 0, 3)))
        SetWindowText(title);
    // The template's list holds no entries here: they are the four titles.
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kMode))) {
        if (combo->GetCount() == 0)
            for (UINT id = 25133; id <= 25136; ++id) {
                CString s;
                s.LoadString(id);
                combo->AddString(s);
            }
        combo->SetCurSel(m_nMode);
    }
    // Moving a bar from code raises no WM_HSCROLL, so the exact values survive. A red of 10 puts
    // its bar at 52, which would read back as 8.
    SetScrollPositions();
    RenderResult();
    UpdateLabels();
    Invalidate(FALSE);
    UpdateLabels();
    return TRUE;
}

// The reverse of the formulas in OnHScroll; the two must be changed together. The main bar serves
// every mode, and stands for green in the balance mode.
void CAdjustDlg::SetScrollPositions()
{
    if (!GetSafeHwnd())
        return;
    auto set = [this](int bar, int pos) {
        if (auto* b = static_cast<CScrollBar*>(GetDlgItem(bar)))
            b->SetScrollPos(pos, TRUE);
    };
    switch (m_nMode) {
    case Balance:
        set(kRedBar, m_nRed / 4 + 50);
        set(kMainBar, m_nGreen / 4 + 50);
        set(kBlueBar, m_nBlue / 4 + 50);
        break;
    case Brightness:
        set(kMainBar, m_nBrightness / 3 + 50);
        break;
    // Contrast is a percentage with two scales: 62 puts the bar at 30, and 220 puts it at 80. The
    // neutral 100 falls in the middle, at 50.
    case Contrast:
        set(kMainBar, m_nContrast < 100 ? (m_nContrast - 2) / 2 : (m_nContrast - 100) / 4 + 50);
        break;
    default:
        set(kMainBar, m_nGamma);
        break;
    }
}

// Turns the stored value into the number shown, roughly -100 to 100 with 0 as neutral. A
// brightness of 150 reads 100, and a contrast of 300 reads 100 as well.
CString CAdjustDlg::MainLabel() const
{
    CString s;
    switch (m_nMode) {
    case Balance:
        s.Format("Green:%3d", m_nGreen / 2);
        break;
    case Brightness:
        s.Format("Brightness:%3d", m_nBrightness * 2 / 3);
        break;
    case Contrast:
        s.Format("Contrast:%3d", m_nContrast <= 100 ? m_nContrast - 100 : (m_nContrast - 100) / 2);
        break;
    default:
        // Gamma is shown on a logarithmic scale: position 50 gives 10 to the power 0, or 1.00, and
        // position 100 gives 10.00.
        s.Format("Gamma:%1.2f", std::pow(10.0, m_nGamma / 50.0 - 1));
        break;
    }
    return s;
}

void CAdjustDlg::UpdateLabels()
{
    if (!GetSafeHwnd())
        return;
    const bool balance = m_nMode == Balance;
    // The red and blue controls belong to the balance mode alone; the other modes use just the
    // main bar and its label.
    for (int id : {kRedLabel, kBlueLabel, kRedBar, kBlueBar})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(balance ? SW_SHOW : SW_HIDE);
    SetDlgItemText(kMainLabel, MainLabel());
    if (balance) {
        CString s;
        s.Format("Red:  %3d", m_nRed / 2);
        SetDlgItemText(kRedLabel, s);
        s.Format("Blue: %3d", m_nBlue / 2);
        SetDlgItemText(kBlueLabel, s);
    }
}

// Resets the current mode only, and moves its bars. Labels and preview stay as they were until the
// caller refreshes them.
void CAdjustDlg::ResetValues()
{
    switch (m_nMode) {
    case Balance:
        m_nRed = m_nGreen = m_nBlue = 0;
        break;
    case Brightness:
        m_nBrightness = 0;
        break;
    case Contrast:
        m_nContrast = 100;
        break;
    default:
        m_nGamma = 50;
        break;
    }
    SetScrollPositions();
}

void CAdjustDlg::RenderResult()
{
    m_result.CopyDib(&m_source);
    if (m_result.IsValid()) {
        switch (m_nMode) {
        case Balance:
            m_result.ColorBalana(m_nRed, m_nGreen, m_nBlue);
            break;
        case Brightness:
            m_result.Brightness(m_nBrightness);
            break;
        case Contrast:
            // The stored percentage becomes a factor, so 100 passes 1.0. Apply has to pass the
            // same arguments.
            m_result.Contrast(m_nContrast / 100.0, 0.0, 0.0, 0x808080);
            break;
        default:
            m_result.Gramma(m_nGamma, 0, 0);
            break;
        }
    }
    ShowResult(false);
}

void CAdjustDlg::Apply()
{
    switch (m_nMode) {
    case Balance:
        m_pOwner->ApplyColorBalance(m_nRed, m_nGreen, m_nBlue);
        break;
    case Brightness:
        m_pOwner->ApplyBrightness(m_nBrightness);
        break;
    case Contrast:
        m_pOwner->ApplyContrast(m_nContrast / 100.0, 0.0, 0.0, 0x808080);
        break;
    default:
        m_pOwner->ApplyGamma(m_nGamma, 0, 0);
        break;
    }
}

// The last bar in use depends on the mode: the blue one for balance, otherwise the main one,
// because the blue bar is hidden then.
bool CAdjustDlg::TabLeaves(CWnd* pFocus) const
{
    return FocusIs(pFocus, m_nMode != Balance ? kMainBar : kBlueBar);
}

BOOL CAdjustDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kMode && HIWORD(wParam) == CBN_SELCHANGE) {
        const int sel = static_cast<int>(static_cast<CComboBox*>(GetDlgItem(kMode))->GetCurSel());
        // No selection gives -1 and leaves the mode alone. Each mode has values of its own, so
        // going back to one finds its earlier setting.
        if (sel >= 0 && sel <= 3)
            m_nMode = sel;
        SetScrollPositions();
        UpdateLabels();
        Update();
        return TRUE;
    }
    return CEffectPage::OnCommand(wParam, lParam);
}

void CAdjustDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
{
    const int id = imagectl_effectpages::BarId(pBar);
    if (id != kMainBar && id != kRedBar && id != kBlueBar)
        return;
    const int pos = ScrollBarStep(reinterpret_cast<CWnd*>(pBar), nSBCode, nPos);
    // Turns a bar position from 1 to 100 into the mode's value. For balance, 50 gives 0 and 100
    // gives 200; for brightness, 50 gives 0 and 100 gives 150.
    switch (m_nMode) {
    case Balance:
        (id == kRedBar ? m_nRed : id == kBlueBar ? m_nBlue : m_nGreen) = pos * 4 - 200;
        break;
    case Brightness:
        m_nBrightness = pos * 3 - 150;
        break;
    case Contrast:
        // Steps of 2 in the lower half and 4 in the upper: position 30 gives 62, position 80 gives
        // 220.
        m_nContrast = pos <= 50 ? pos * 2 + 2 : pos * 4 - 100;
        break;
    default:
        m_nGamma = pos;
        break;
    }
    UpdateLabels();
    Update();
}

// ---- fuzzy edge in a shape ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFuzzyEffectDlg, CEffectPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CFuzzyEffectDlg::CFuzzyEffectDlg(CImageCtrl* pOwner) : CEffectPage(IDD, IDD_PAGE, pOwner, false) {}

// None of the pointers may be null; the values are copied, so the caller's variables need not
// outlive the call.
void CFuzzyEffectDlg::SetParams(const COLORREF* colour, const int* strength, const int* shape)
{
    m_crColour = *colour;
    m_nStrength = *strength;
    m_nShape = *shape;
}

BOOL CFuzzyEffectDlg::OnInitDialog()
{
    CEffectPage::OnInitDialog();
    // The bar always opens in the middle.
    imagectl_effectpages::SetBar(this, kStrength, 0, 100, 50);
    // The shape number is also the index in the list of six names, so an unknown one falls back to
    // the first.
    if (m_nShape < 0 || m_nShape > 5)
        m_nShape = 0;
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(kShape))) {
        // Entries from the template would shift the indexes away from the shape numbers.
        combo->ResetContent();
        for (UINT id = 25137; id <= 25142; ++id) {
            CString s;
            s.LoadString(id);
            combo->AddString(s);
        }
        combo->SetCurSel(m_nShape);
    }
    SetNumber(kStrengthText, m_nStrength);
    RenderResult();
    return TRUE;
}

void CFuzzyEffectDlg::RenderResult()
{
    m_result.CopyDib(&m_source);
    if (m_result.IsValid())
        m_result.Fuzzy(m_crColour, m_nStrength, m_nShape);
    ShowResult(false);
}

// The owner takes the shape first, while the preview's Fuzzy takes it last.
void CFuzzyEffectDlg::Apply()
{
    m_pOwner->ApplyFuzzy(m_nShape, m_crColour, m_nStrength);
}

BOOL CFuzzyEffectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (imagectl_effectpages::IsClick(wParam, kColour)) {
        CColorDialog dlg(m_crColour, CC_FULLOPEN, this);
        if (dlg.DoModal() == IDOK)
            m_crColour = dlg.GetColor();
        Invalidate(FALSE);
        return TRUE;
    }
    // Both the change of selection and the closing of the list read the shape again, and each
    // renders.
    if (LOWORD(wParam) == kShape && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_CLOSEUP)) {
        const int sel = static_cast<int>(static_cast<CComboBox*>(GetDlgItem(kShape))->GetCurSel());
        if (sel >= 0)
            m_nShape = sel;
        Update();
        return TRUE;
    }
    return CEffectPage::OnCommand(wParam, lParam);
}

void CFuzzyEffectDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
{
    if (imagectl_effectpages::BarId(pBar) != kStrength)
        return;
    // The bar's position is the strength itself, with no conversion.
    m_nStrength = ScrollBarStep(reinterpret_cast<CWnd*>(pBar), nSBCode, nPos);
    SetNumber(kStrengthText, m_nStrength);
    Update();
}

// ---- spiral -----------------------------------------------------------------------------------------

CSpiralDlg::CSpiralDlg(CImageCtrl* pOwner) : CEffectPage(IDD, IDD_PAGE, pOwner, true) {}

BOOL CSpiralDlg::OnInitDialog()
{
    CEffectPage::OnInitDialog();
    imagectl_effectpages::InitSpins(this, {kAngleSpin});
    SetNumber(kAngle, m_nAngle);
    RenderResult();
    return TRUE;
}

void CSpiralDlg::RenderResult()
{
    m_result.CopyDib(&m_source);
    if (m_result.IsValid())
        m_result.Spiral(m_nAngle, 255);
    ShowResult(false);
}

void CSpiralDlg::Apply()
{
    m_pOwner->ApplySpiral(m_nAngle);
}

BOOL CSpiralDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (imagectl_effectpages::IsChange(wParam, kAngle)) {
        // There is no range to correct here: negative numbers are accepted, and an empty field
        // counts as 0.
        m_nAngle = EditNumber(kAngle);
        Update();
        return TRUE;
    }
    return CEffectPage::OnCommand(wParam, lParam);
}

BOOL CSpiralDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The subtraction is done in long long, so an angle at the end of the int range cannot
    // overflow in it.
    if (imagectl_effectpages::IsSpin(lParam, kAngleSpin)) {
        // Any whole number: the library turns it into a whirl of its own.
        m_nAngle = static_cast<int>(static_cast<long long>(m_nAngle) - SpinDelta(reinterpret_cast<NMHDR*>(lParam)));
        SetNumber(kAngle, m_nAngle);
        *pResult = 0;
        return TRUE;
    }
    return CEffectPage::OnNotify(wParam, lParam, pResult);
}

// ---- twist and wave ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CShiftDlg, CEffectPage)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

CShiftDlg::CShiftDlg(UINT nModal, UINT nEmbedded, CImageCtrl* pOwner, Ids ids, bool bTwist)
    : CEffectPage(nModal, nEmbedded, pOwner, true), m_ids(ids), m_bTwist(bTwist)
{
}

// Direction 1 selects the rows button, and any other value shows as columns.
void CShiftDlg::SetParams(int angle, int amount, int count, int direction)
{
    m_nAngle = angle;
    m_nAmount = amount;
    m_nCount = count;
    m_nDirection = direction;
}

BOOL CShiftDlg::OnInitDialog()
{
    CEffectPage::OnInitDialog();
    imagectl_effectpages::InitSpins(this, {kAmountSpin, kCountSpin});
    // Amount, count, angle bar and radio buttons have ids that differ between the twist and wave
    // templates, so they come from m_ids. The spins and the angle text share theirs.
    SetNumber(m_ids.amount, m_nAmount);
    SetNumber(m_ids.count, m_nCount);
    imagectl_effectpages::SetBar(this, m_ids.angleBar, 0, 360, m_nAngle);
    SetNumber(kAngleText, m_nAngle);
    RenderResult();
    CheckRadioButton(m_ids.rows, m_ids.columns, m_nDirection == 1 ? m_ids.rows : m_ids.columns);
    return TRUE;
}

// m_bTwist picks the library call here and the owner's call in Apply; the settings and their order
// are the same for both effects.
void CShiftDlg::RenderResult()
{
    m_result.CopyDib(&m_source);
    if (m_result.IsValid()) {
        if (m_bTwist)
            m_result.Twist(m_nAngle, m_nAmount, m_nCount, m_nDirection, 255);
        else
            m_result.Wave(m_nAngle, m_nAmount, m_nCount, m_nDirection, 255);
    }
    // The twist's result changes size: what a larger one left is cleared first.
    ShowResult(m_bTwist);
}

void CShiftDlg::Apply()
{
    if (m_bTwist)
        m_pOwner->ApplyTwist(m_nAngle, m_nAmount, m_nCount, m_nDirection);
    else
        m_pOwner->ApplyWave(m_nAngle, m_nAmount, m_nCount, m_nDirection);
}

BOOL CShiftDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    using namespace imagectl_effectpages;
    if (IsChange(wParam, m_ids.amount) || IsChange(wParam, m_ids.count)) {
        int& member = LOWORD(wParam) == m_ids.amount ? m_nAmount : m_nCount;
        member = EditNumber(LOWORD(wParam));
        // With a limit of 10, typing 12 leaves 1 and typing 100 leaves 10.
        if (!CorrectEdit(LOWORD(wParam), member, 1, 10))
            Update();
        return TRUE;
    }
    if (IsClick(wParam, m_ids.rows) || IsClick(wParam, m_ids.columns)) {
        m_nDirection = LOWORD(wParam) == m_ids.rows ? 1 : 0;
        CheckRadioButton(m_ids.rows, m_ids.columns, LOWORD(wParam));
        Update();
        return TRUE;
    }
    return CEffectPage::OnCommand(wParam, lParam);
}

BOOL CShiftDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    using namespace imagectl_effectpages;
    if (IsSpin(lParam, kAmountSpin) || IsSpin(lParam, kCountSpin)) {
        // For the amount, 1 less 1 writes 0 into the edit; OnCommand then finds it below 1 and has
        // CorrectEdit write 1.
        const bool amount = IsSpin(lParam, kAmountSpin);
        int& member = amount ? m_nAmount : m_nCount;
        // The amount's 0 comes back as 1 through its edit.
        member = std::clamp(member - SpinDelta(reinterpret_cast<NMHDR*>(lParam)), amount ? 0 : 1, 10);
        SetNumber(amount ? m_ids.amount : m_ids.count, member);
        *pResult = 0;
        return TRUE;
    }
    return CEffectPage::OnNotify(wParam, lParam, pResult);
}

void CShiftDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pBar)
{
    if (imagectl_effectpages::BarId(pBar) != m_ids.angleBar)
        return;
    // The angle runs from 0 to 360, the range OnInitDialog gave the bar, and is used in degrees as
    // it stands.
    m_nAngle = ScrollBarStep(reinterpret_cast<CWnd*>(pBar), nSBCode, nPos);
    SetNumber(kAngleText, m_nAngle);
    Update();
}
