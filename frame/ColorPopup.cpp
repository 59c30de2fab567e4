/*
 * Runs a modeless palette of colour swatches between two buttons and draws the hover and selection
 * frames straight onto the window. LayOut measures the template's controls once, and the drawing
 * and hit testing work from those rectangles. HitTest leaves the kind and colour of what it found
 * in m_nHitKind and m_crCurrent, which the mouse handlers read right after calling it. The arrow
 * keys, Return and Space are turned into mouse messages, so keyboard and pointer share one path,
 * and a click is reported to the owner with WM_COLOR_POPUP_NOTIFY.
 */
#include "frame/ColorPopup.h"

IMPLEMENT_DYNAMIC(CColorPopup, CDialog)

BEGIN_MESSAGE_MAP(CColorPopup, CDialog)
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace ColorPopupImpl {

// Listed in display order, eight to a row: index 8, RGB(255, 0, 255), begins the second row. The
// first entry is the selection the palette starts with.
constexpr COLORREF kPresets[CColorPopup::kColorCount] = {
    RGB(0, 194, 144),   RGB(0, 255, 0),     RGB(255, 255, 255), RGB(255, 255, 128),
    RGB(255, 0, 0),     RGB(255, 128, 64),  RGB(191, 156, 226), RGB(255, 128, 255),
    RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(128, 128, 255), RGB(128, 0, 255),
    RGB(0, 0, 255),     RGB(0, 128, 192),   RGB(0, 0, 160),     RGB(0, 0, 0),
};
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kEtch = RGB(127, 127, 127);
constexpr int kRowLength = 8;
// A swatch is one eleventh of the swatch control's width although a row holds eight; the rest is
// left for the gaps.
constexpr int kSwatchesPerWidth = 11;

} // namespace ColorPopupImpl

CColorPopup::CColorPopup(CWnd* pOwner)
    : m_pOwner(pOwner), m_crCurrent(0), m_rcSwatches(0, 0, 0, 0), m_rcButtonTop(0, 0, 0, 0),
      m_rcButtonBottom(0, 0, 0, 0), m_rcHover(0, 0, 0, 0), m_rcSelected(0, 0, 0, 0), m_crHover(0), m_crSelected(0),
      m_nHoverKind(0), m_nHitKind(0), m_nSelectedKind(0), m_crColors{}, m_nLastColor(0)
{
    m_nIDTemplate = IDD;
}

BOOL CColorPopup::Create()
{
    // The owner is not passed as the parent; it is reached through m_pOwner, whose window is
    // checked before use.
    return CDialog::Create(IDD, nullptr);
}

void CColorPopup::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_COLOR_BUTTON_BOTTOM, m_wndButtonBottom);
    DDX_Control(pDX, IDC_COLOR_BUTTON_TOP, m_wndButtonTop);
    DDX_Control(pDX, IDC_COLOR_SWATCHES, m_wndSwatches);
}

BOOL CColorPopup::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Runs after the base class, whose data exchange attaches the control members used below. A
    // string that cannot be loaded leaves the template's text standing.
    LayOut();
    CString text;
    if (text.LoadString(IDS_BUTTON_TOP))
        m_wndButtonTop.SetWindowText(text);
    if (text.LoadString(IDS_BUTTON_BOTTOM))
        m_wndButtonBottom.SetWindowText(text);
    return TRUE;
}

CRect CColorPopup::ControlRect(UINT nID)
{
    CRect r(0, 0, 0, 0);
    if (CWnd* pCtrl = GetDlgItem(nID)) {
        pCtrl->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void CColorPopup::LayOut()
{
    for (int i = 0; i < kColorCount; ++i)
        m_crColors[i] = ColorPopupImpl::kPresets[i];
    m_nLastColor = kColorCount - 1;
    m_rcSwatches = ControlRect(IDC_COLOR_SWATCHES);
    // The buttons' frames lie just outside their texts.
    m_rcButtonTop = ControlRect(IDC_COLOR_BUTTON_TOP);
    // A control spanning 10 to 60 grows to 8 to 62 and then shifts to 7 to 61, so the frame stands
    // three pixels off at the left and top and one at the right and bottom.
    m_rcButtonTop.InflateRect(2, 2);
    m_rcButtonTop.OffsetRect(-1, -1);
    m_rcButtonBottom = ControlRect(IDC_COLOR_BUTTON_BOTTOM);
    m_rcButtonBottom.InflateRect(2, 2);
    m_rcButtonBottom.OffsetRect(-1, -1);
    // The first swatch counts as both hovered and selected, so the first Restore has a real swatch
    // to repaint.
    m_rcHover = m_rcSelected = SwatchRect(0);
    m_crCurrent = m_crHover = m_crSelected = m_crColors[0];
    m_nHoverKind = m_nHitKind = m_nSelectedKind = kSwatch;
    m_nKeyElement = 0;
}

CRect CColorPopup::ElementRect(int nElement) const
{
    if (nElement == kElementTop)
        return m_rcButtonTop;
    if (nElement == kElementBottom)
        return m_rcButtonBottom;
    return SwatchRect(nElement);
}

int CColorPopup::StepElement(int nElement, int nKey) const
{
    using ColorPopupImpl::kRowLength;
    // With sixteen colours last is 15: Down from 3 gives 11, Down from 11 would be 19 and so goes
    // to the bottom button, and Up from 3 goes to the top button. Left and Right run on across the
    // row end, from 8 back to 7.
    const int last = m_nLastColor >= kRowLength ? m_nLastColor : kRowLength - 1;
    if (nElement == kElementTop)
        return nKey == VK_DOWN || nKey == VK_RIGHT ? 0 : nElement;
    // Going back from the bottom button lands on the first swatch of the second row, or on swatch
    // 0 if there is just one row.
    if (nElement == kElementBottom)
        return nKey == VK_UP || nKey == VK_LEFT ? (last >= kRowLength ? kRowLength : 0) : nElement;
    switch (nKey) {
    case VK_LEFT:
        return nElement > 0 ? nElement - 1 : kElementTop;
    case VK_RIGHT:
        return nElement < last ? nElement + 1 : kElementBottom;
    case VK_UP:
        return nElement >= kRowLength ? nElement - kRowLength : kElementTop;
    case VK_DOWN:
        return nElement + kRowLength <= last ? nElement + kRowLength : kElementBottom;
    default:
        return nElement;
    }
}

CRect CColorPopup::SwatchRect(int nIndex) const
{
    // The swatch control gives the place and height of the first row. If it is 220 wide, w is 20,
    // and index 9 (row 1, column 1) starts 20 plus kSwatchGap from the left, one kRowStep down.
    const int w = m_rcSwatches.Width() / ColorPopupImpl::kSwatchesPerWidth;
    const int row = nIndex / ColorPopupImpl::kRowLength;
    const int i = nIndex % ColorPopupImpl::kRowLength;
    const CRect& a = m_rcSwatches;
    return CRect(a.left + i * (w + kSwatchGap), a.top + row * kRowStep, a.left + (i + 1) * w + kSwatchGap * i,
                 a.bottom + row * kRowStep);
}

CRect CColorPopup::HitTest(CPoint point)
{
    CRect hit(0, 0, 0, 0);
    // Callers tell a miss by kNone and an empty rectangle. m_crCurrent changes on a swatch hit
    // alone, so over a button it still holds an earlier colour.
    m_nHitKind = kNone;
    const int count = m_nLastColor >= ColorPopupImpl::kRowLength ? m_nLastColor + 1 : ColorPopupImpl::kRowLength;
    for (int i = 0; i < count; ++i) {
        const CRect r = SwatchRect(i);
        if (r.PtInRect(point)) {
            hit = r;
            m_nHitKind = kSwatch;
            m_crCurrent = m_crColors[i];
        }
    }
    if (m_rcButtonTop.PtInRect(point)) {
        hit = m_rcButtonTop;
        m_nHitKind = kTopButton;
    }
    if (m_rcButtonBottom.PtInRect(point)) {
        hit = m_rcButtonBottom;
        m_nHitKind = kBottomButton;
    }
    return hit;
}

void CColorPopup::DrawRaised(CDC* pDC, const CRect& rect)
{
    pDC->Draw3dRect(&rect, ColorPopupImpl::kWhite, ColorPopupImpl::kBlack);
}

void CColorPopup::DrawSunken(CDC* pDC, const CRect& rect)
{
    pDC->Draw3dRect(&rect, ColorPopupImpl::kBlack, ColorPopupImpl::kWhite);
}

void CColorPopup::Restore(CDC* pDC, int nKind, const CRect& rect, COLORREF cr)
{
    // Filling a swatch covers the frame drawn inside its rectangle. A button gets just its black
    // frame back, since its text lies within, and the colour is ignored.
    if (nKind == kSwatch)
        pDC->FillSolidRect(&rect, cr);
    else if (nKind == kTopButton || nKind == kBottomButton)
        pDC->Draw3dRect(&rect, ColorPopupImpl::kBlack, ColorPopupImpl::kBlack);
}

void CColorPopup::OnPaint()
{
    using namespace ColorPopupImpl;
    CPaintDC dc(this);
    dc.Draw3dRect(&m_rcButtonTop, kBlack, kBlack);
    dc.Draw3dRect(&m_rcButtonBottom, kBlack, kBlack);
    // Etched lines under the top button and over the bottom one.
    const auto etch = [&dc](const CRect& r, int yGrey, int yWhite) {
        // The etched look comes from a grey line directly above a white one, both reaching two
        // pixels past the button's frame on either side.
        dc.FillSolidRect(r.left - 2, yGrey, r.Width() + 4, 1, kEtch);
        dc.FillSolidRect(r.left - 2, yWhite, r.Width() + 4, 1, kWhite);
    };
    etch(m_rcButtonTop, m_rcButtonTop.bottom + 3, m_rcButtonTop.bottom + 4);
    etch(m_rcButtonBottom, m_rcButtonBottom.top - 7, m_rcButtonBottom.top - 6);
    const int count = m_nLastColor >= kRowLength ? m_nLastColor + 1 : kRowLength;
    for (int i = 0; i < count; ++i) {
        const CRect r = SwatchRect(i);
        dc.FillSolidRect(&r, m_crColors[i]);
    }
}

void CColorPopup::OnMouseMove(UINT nFlags, CPoint point)
{
    const CRect hit = HitTest(point);
    // Nothing is redrawn while the pointer stays on the hovered element. Over a gap nothing is
    // redrawn either, so the last element stays raised until another is reached.
    if (hit == m_rcHover)
        return;
    CClientDC dc(this);
    if (hit == m_rcSelected && m_nHitKind == kSwatch) {
        DrawSunken(&dc, m_rcSelected);
    } else if (m_nHitKind != kNone) {
        DrawRaised(&dc, hit);
        Restore(&dc, m_nHoverKind, m_rcHover, m_crHover);
        m_rcHover = hit;
        m_nHoverKind = m_nHitKind;
        m_crHover = m_crCurrent;
    }
    CDialog::OnMouseMove(nFlags, point);
}

void CColorPopup::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CRect hit = HitTest(point);
    if (m_nHitKind == kNone) {
        CDialog::OnLButtonDown(nFlags, point);
        return;
    }
    CClientDC dc(this);
    // The old selection is made the hovered element and wiped before the new frame is drawn; in
    // this order a second click on the same element still ends with it sunken.
    m_nHoverKind = m_nSelectedKind;
    m_rcHover = m_rcSelected;
    m_crHover = m_crSelected;
    Restore(&dc, m_nHoverKind, m_rcHover, m_crHover);
    DrawSunken(&dc, hit);
    // Keeps the keyboard position in step, so that the arrows go on from the element clicked.
    for (int e = kElementTop; e <= kElementBottom; ++e)
        if (ElementRect(e) == hit)
            m_nKeyElement = e;
    const WPARAM code = m_nHitKind == kSwatch ? 0 : (m_nHitKind == kTopButton ? 5 : 4);
    // SendMessage returns after the owner has handled the click, and a mouse message handled
    // meanwhile would run HitTest and overwrite both members. The m_...Selected fields are set
    // after the call, so during it they still describe the previous selection.
    const int hitKind = m_nHitKind;
    const COLORREF crHit = m_crCurrent;
    if (m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->SendMessage(WM_COLOR_POPUP_NOTIFY, code, 0);
    m_crSelected = crHit;
    m_nSelectedKind = hitKind;
    m_rcSelected = hit;
    CDialog::OnLButtonDown(nFlags, point);
}

BOOL CColorPopup::ShowHelpPopup(UINT nID)
{
    return contexthelp::ShowPopup(this, nID);
}

BOOL CColorPopup::PreTranslateMessage(MSG* pMsg)
{
    if (contexthelp::HandleF1(this, pMsg))
        return TRUE;
    // The arrows walk the swatches and buttons as the pointer would; Return or Space clicks.
    if (pMsg->message == WM_KEYDOWN && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        const int key = static_cast<int>(pMsg->wParam);
        if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
            // At an end StepElement gives the same element back; the mouse move sent for it then
            // changes nothing, but the key still counts as used.
            m_nKeyElement = StepElement(m_nKeyElement, key);
            SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ElementRect(m_nKeyElement).CenterPoint().x,
                                                    ElementRect(m_nKeyElement).CenterPoint().y));
            return TRUE;
        }
        if (key == VK_RETURN || key == VK_SPACE) {
            const CPoint c = ElementRect(m_nKeyElement).CenterPoint();
            SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(c.x, c.y));
            return TRUE;
        }
    }
    // The palette types nothing: but for Escape, which closes it, its keys are the page's (Ctrl+Z
    // undoes while it is open).
    const BOOL bKey = pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN;
    if (bKey && pMsg->wParam != VK_ESCAPE && m_pOwner && m_pOwner->GetSafeHwnd() &&
        m_pOwner->PreTranslateMessage(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CColorPopup::OnCancel()
{
    // The base class is not called, as its EndDialog is meant for modal dialogs. The window is
    // hidden, not destroyed, so the selection is kept for the next showing.
    ShowWindow(SW_HIDE);
    // The keys go back to the page it was opened from.
    if (m_pOwner && m_pOwner->GetSafeHwnd() && m_pOwner->IsWindowVisible())
        m_pOwner->SetFocus();
}
