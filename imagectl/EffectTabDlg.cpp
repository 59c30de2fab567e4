/*
 * Runs the tabbed effect dialog, where a tab shows six thumbnails of one small preview picture or
 * a detailed page with its own controls. The dialog owns the preview and one current page, held in
 * m_pPage for thumbnails and in m_pDetail otherwise; thumbnail pages only borrow the preview. A
 * new selection marks its page pending and enables Apply. Apply and OK both end in ApplyPage,
 * which reads the current page and calls the picture control. The formulas from thumbnail number
 * to arguments stand separately in previewing, opening the detailed page and applying, so they
 * must be changed together.
 */
#include "imagectl/EffectTabDlg.h"

#include <vector>

#include "dibcore/DibFile.h"
#include "imagectl/EffectPages.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/MaskPages.h"
#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowDC.h"

namespace imagectl_effecttab {

// The box for the source preview, and also the one that size-changing effects are fitted back
// into.
constexpr int kPreviewWidth = 100, kPreviewHeight = 110;
// Indexed by thumbnail number and shared by preview, detailed page and apply, so that all three
// use one angle. The values equal kSpiralAngles in EffectPresets.cpp.
constexpr int kSpiral[6] = {-120, -240, -360, 120, 240, 360};
// In degrees; PreviewCall converts them to radians.
constexpr int kTurn2D[6] = {20, 45, 60, -20, -45, -60};
// Paired with the variant q / 2: thumbnails 0 and 1 show variant 0 at 60 and 300, thumbnails 2 and
// 3 variant 1 at 300 and 60. The values equal kRotate3DAngles in EffectPresets.cpp.
constexpr int kTurn3D[6] = {60, 300, 300, 60, 120, 240};
constexpr UINT kOriginal = 25090;
constexpr UINT kFilterTitle = 25014;
constexpr UINT kDeformTitle = 25120;
constexpr UINT kBackLabel = 25116;
constexpr UINT kAdvanceLabel = 25117;

// Tabs of each set with the string naming them and the page type they show.
struct TabEntry {
    UINT text;
    int type;
};
// The order here is the order of the tabs, and the first entry is the page the dialog opens with.
constexpr TabEntry kFilterTabs[] = {{25104, CEffectTabDlg::AdjustPage}, {25105, CEffectTabDlg::TonePage},
                                    {25106, CEffectTabDlg::MaskPage},   {25107, CEffectTabDlg::EmbossPage},
                                    {25108, CEffectTabDlg::FuzzyPage},  {25109, CEffectTabDlg::FilterPage}};
constexpr TabEntry kDeformTabs[] = {{25110, CEffectTabDlg::WavingPage},
                                    {25111, CEffectTabDlg::WarpPage},
                                    {25112, CEffectTabDlg::WhirlPage},
                                    {25113, CEffectTabDlg::RipplePage},
                                    {25115, CEffectTabDlg::Rotate3DPage}};

// The thumbnail effect of each page type served by a thumbnail page (-1: another page).
constexpr int kLensOfType[12] = {CLens::Filter,   -1,
                                 CLens::Emboss,   -1,
                                 CLens::Tone,     -1,
                                 CLens::Twist,    CLens::Wave,
                                 CLens::Spiral,   CLens::Rotate3D,
                                 CLens::Rotate2D, CLens::Drop};

// A string that cannot be loaded comes back empty; the label code tests for that and substitutes
// its own text or keeps what the control shows.
CString Loaded(UINT id)
{
    CString s;
    if (!s.LoadString(id))
        s.Empty();
    return s;
}

} // namespace imagectl_effecttab

// ---- the grid shared by the pages ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEffectGridPage, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CEffectGridPage::CEffectGridPage(UINT nIDTemplate, CEffectTabDlg* pTab, bool bGridFocusKeys)
    : CDialog(nIDTemplate, pTab), m_pTab(pTab), m_pSource(pTab ? pTab->m_pPreview : nullptr),
      m_bGridFocusKeys(bGridFocusKeys)
{
}

BOOL CEffectGridPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    DrawLabels();
    return TRUE;
}

// Each thumbnail starts again from a fresh copy of the source, so effects never pile up from one
// rendering to the next. A copy without width is left as it is and not handed to the effect.
void CEffectGridPage::RenderThumbnails()
{
    for (int q = 0; q < 6; ++q) {
        m_thumbs[q].CopyDib(m_pSource);
        if (m_thumbs[q].GetImgWidth() > 0)
            RenderOne(q, m_thumbs[q]);
    }
}

void CEffectGridPage::Refresh()
{
    RenderThumbnails();
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

// The flag decides whether OK still has something to apply, and the Apply button follows it. Code
// that wants to clear the flag but keep the button enabled has to set m_bPending directly, as
// OnApply does.
void CEffectGridPage::SetPending(BOOL bPending)
{
    m_bPending = bPending;
    if (m_pTab)
        m_pTab->SetApplyEnabled(bPending);
}

// A control's client rectangle starts at 0,0 of the control itself, so it goes through screen
// coordinates to reach those of the page. A control that is not there gives an empty rectangle,
// which no point hits.
CRect CEffectGridPage::FrameRect(int id) const
{
    CRect r(0, 0, 0, 0);
    if (CWnd* item = GetDlgItem(id)) {
        item->GetClientRect(&r);
        item->ClientToScreen(&r);
        ScreenToClient(&r);
    }
    return r;
}

int CEffectGridPage::HitTest(CPoint point) const
{
    for (int q = 0; q < 6; ++q)
        if (FrameRect(kFrames[q]).PtInRect(point))
            return q;
    return kNoHit;
}

// Completes a selection change: the caller has already stored the new number in m_nSelected and
// passes the old one. A number of 6 or more is refused here by going back to previous, which
// callers rely on for stepping off the grid. Choosing the same thumbnail again marks the page
// pending but draws nothing.
void CEffectGridPage::SelectThumbnail(int previous)
{
    if (m_nSelected < 6)
        SetPending(TRUE);
    else
        m_nSelected = previous;
    if (m_nSelected == previous || !GetSafeHwnd())
        return;
    CClientDC dc(this);
    dc.SetROP2(R2_COPYPEN);
    // The old frame is overdrawn in the dialog's face colour. It has to be inflated by the same
    // one pixel as when it was drawn, here and in OnPaint, or traces would remain.
    CRect old = FrameRect(kFrames[previous]);
    old.InflateRect(1, 1);
    dc.Draw3dRect(&old, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    CRect now = FrameRect(kFrames[m_nSelected]);
    now.InflateRect(1, 1);
    dc.Draw3dRect(&now, RGB(0, 0, 0), RGB(255, 255, 255));
    DrawLabels();
}

void CEffectGridPage::DrawLabels()
{
    using namespace imagectl_effecttab;
    CString original = Loaded(kOriginal);
    if (!original.IsEmpty())
        SetDlgItemText(kSourceLabel, original);
    // Pages that do not own the thumbnail labels keep whatever text those controls have.
    if (!OwnsLabels())
        return;
    for (int q = 0; q < 6; ++q)
        SetDlgItemText(kLabels[q], LabelText(q));
}

void CEffectGridPage::OnPaint()
{
    CPaintDC dc(this);
    // Fits a picture into a frame, centred and with its proportions kept.
    auto fit = [&](const CDib& dib, int frame) {
        const int pw = dib.GetImgWidth(), ph = dib.GetImgHeight();
        if (pw <= 0 || ph <= 0)
            return;
        CRect r = FrameRect(frame);
        const int w = r.Width(), h = r.Height();
        const CPoint c = r.CenterPoint();
        // Compares the proportions by cross-multiplying, in 64 bits so that the products cannot
        // overflow. A 100x50 picture in an 80x80 frame gives 4000 < 8000: it takes the full width,
        // and half = 80 * 50 / 100 / 2 = 20 makes it 40 high. Otherwise the height is filled and
        // the width computed.
        if (static_cast<long long>(ph) * w < static_cast<long long>(pw) * h) {
            const int half = std::min<int>(static_cast<int>(static_cast<long long>(w) * ph / pw / 2), h / 2);
            r.top = c.y - half;
            r.bottom = c.y + half;
        } else {
            const int half = std::min<int>(static_cast<int>(static_cast<long long>(h) * pw / ph / 2), w / 2);
            r.left = c.x - half;
            r.right = c.x + half;
        }
        const_cast<CDib&>(dib).Paint(&dc, &r, nullptr);
    };
    for (int q = 0; q < 6; ++q)
        fit(m_thumbs[q], kFrames[q]);
    if (m_pSource)
        fit(*m_pSource, kSourceFrame);
    PaintExtra(dc);
    // Drawn after the pictures, since a repaint would otherwise lose the selection frame that
    // SelectThumbnail draws directly.
    if (m_nSelected < 6) {
        CRect r = FrameRect(kFrames[m_nSelected]);
        r.InflateRect(1, 1);
        dc.Draw3dRect(&r, RGB(0, 0, 0), RGB(255, 255, 255));
    }
    DrawLabels();
}

void CEffectGridPage::OnLButtonDown(UINT, CPoint point)
{
    SetFocus();
    const int hit = HitTest(point);
    if (hit < 6) {
        const int previous = m_nSelected;
        m_nSelected = hit;
        SelectThumbnail(previous);
    }
}

void CEffectGridPage::OnMouseMove(UINT, CPoint point)
{
    // Nothing is drawn while the mouse stays over the same thumbnail, which avoids flicker.
    const int hit = HitTest(point);
    if (hit == m_nHover)
        return;
    CClientDC dc(this);
    dc.SetROP2(R2_COPYPEN);
    if (hit < 6) {
        // The hover frame lies two pixels out and the selection frame one, so clearing the hover
        // frame leaves the selection around the same thumbnail intact.
        CRect r = FrameRect(kFrames[hit]);
        r.InflateRect(2, 2);
        dc.Draw3dRect(&r, RGB(255, 255, 255), RGB(0, 0, 0));
    }
    if (m_nHover < 6) {
        CRect r = FrameRect(kFrames[m_nHover]);
        r.InflateRect(2, 2);
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
    }
    m_nHover = hit;
}

void CEffectGridPage::OnLButtonDblClk(UINT, CPoint point)
{
    // The first click of the pair has already arrived as a button-down and selected the thumbnail,
    // so OK applies the one that was double-clicked.
    if (HitTest(point) < 6)
        OnOK();
}

void CEffectGridPage::OnOK()
{
    // OK and Cancel on the page act on the whole tab dialog; the default handlers would end only
    // the embedded page.
    if (m_pTab)
        m_pTab->OnOK();
}

void CEffectGridPage::OnCancel()
{
    if (m_pTab)
        m_pTab->EndDialog(IDCANCEL);
}

BOOL CEffectGridPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CDialog::PreTranslateMessage(pMsg);
    const int key = static_cast<int>(pMsg->wParam);
    if (key == VK_TAB) {
        // On pages with controls of their own, the first Tab hands the arrow keys to the
        // thumbnails and the second goes on to the OK button. Other pages go to OK at once.
        if (m_bGridFocusKeys && !m_bGridFocus) {
            m_bGridFocus = TRUE;
            return TRUE;
        }
        m_bGridFocus = FALSE;
        if (m_pTab && m_pTab->GetDlgItem(IDOK))
            m_pTab->GetDlgItem(IDOK)->SetFocus();
        return TRUE;
    }
    if (key != VK_LEFT && key != VK_RIGHT && key != VK_UP && key != VK_DOWN)
        return CDialog::PreTranslateMessage(pMsg);
    // Until Tab has moved to the thumbnails, the arrows belong to the page's other controls.
    if (m_bGridFocusKeys && !m_bGridFocus)
        return CDialog::PreTranslateMessage(pMsg);
    if (m_bGridFocusKeys)
        SetFocus();
    const int previous = m_nSelected;
    // The six thumbnails form two rows, 0..2 and 3..5. Left and Right stay within their row, Up
    // and Down move by 3 between rows: Down from 1 gives 4. Right from 5 gives 6, which
    // SelectThumbnail refuses and turns back into 5.
    const bool top = m_nSelected < 3;
    if (key == VK_LEFT)
        m_nSelected = std::max(m_nSelected - 1, top ? 0 : 3);
    else if (key == VK_RIGHT)
        m_nSelected = top ? std::min(m_nSelected + 1, 2) : m_nSelected + 1;
    else if (key == VK_UP)
        m_nSelected = top ? m_nSelected : m_nSelected - 3;
    else
        m_nSelected = top ? m_nSelected + 3 : m_nSelected;
    SelectThumbnail(previous);
    return TRUE;
}

// ---- the thumbnail page -------------------------------------------------------------------------

void CLens::SetEffect(int nEffect)
{
    // A thumbnail number means something different for every effect, so the selection starts over.
    m_nSelected = 0;
    m_nEffect = nEffect;
    // Another effect is a choice not yet applied.
    m_bPending = TRUE;
    RenderThumbnails();
    // ShowLens calls this before the window is created; the labels are then written by
    // OnInitDialog.
    if (GetSafeHwnd())
        DrawLabels();
}

void CLens::RenderOne(int p, CDib& dib)
{
    // The effects that change the size are brought back into the preview's box.
    const SIZE box{imagectl_effecttab::kPreviewWidth, imagectl_effecttab::kPreviewHeight};
    // The refit happens only after the effect reported success, so a failed call leaves the plain
    // copy of the source.
    if (PreviewCall(m_nEffect, p, dib) &&
        (m_nEffect == Twist || m_nEffect == Rotate2D || m_nEffect == Rotate3D))
        dib.CreateThumbail(box);
}

BOOL CLens::PreviewCall(int nEffect, int p, CDib& dib)
{
    using namespace imagectl_effecttab;
    // Turns thumbnail p, 0..5, into the arguments of an effect. Kinds count from 1, hence p + 1.
    // The wave and twist show three strengths in each of two variants: p = 5 gives a wave with (5
    // % 3) * 2 + 2 = 6 in variant 1. An unknown effect leaves the picture alone and returns FALSE.
    switch (nEffect) {
    case Tone:
        return dib.LensEffect(p + 1, 1, 50);
    case Emboss:
        return dib.DoEmboss(p + 1, 3);
    case Filter:
        return dib.DoFilter(p + 1, 1);
    case Spiral:
        return dib.Spiral(kSpiral[p], 255);
    case Wave:
        return dib.Wave(90, (p % 3) * 2 + 2, 10, p / 3, 255);
    case Twist:
        return dib.Twist(270, p % 3 + 1, 4, p / 3, 255);
    case Rotate2D:
        return dib.Rotate(kTurn2D[p] * 3.1415927 / 180, 255);
    case Rotate3D:
        return dib.Rotate3D(kTurn3D[p], 10, p / 2, 255);
    case Drop:
        return dib.Drop(0.5, 0.5, 90, 4 * p + 1, 20);
    default:
        return FALSE;
    }
}

CString CLens::LabelText(int q) const
{
    if (m_nEffect == Tone || m_nEffect == Filter || m_nEffect == Spiral || m_nEffect == Rotate2D) {
        // Each effect has a block of six consecutive string ids, one per thumbnail. Renumbering
        // the effects would therefore shift their labels.
        const CString s = imagectl_effecttab::Loaded(25000 + 6 * m_nEffect + q);
        if (!s.IsEmpty())
            return s;
    }
    // Blanks overwrite the label of an earlier effect, as ShowLens reuses the page.
    return "  ";
}

// ---- the colour adjustment page -----------------------------------------------------------------

CBalanaDlg::CBalanaDlg(CEffectTabDlg* pTab) : CEffectGridPage(IDD, pTab, true)
{
    // Rendering calls the virtual RenderOne, so it has to happen in this constructor; during the
    // base constructor the call would not reach this class.
    RenderThumbnails();
}

BOOL CBalanaDlg::OnInitDialog()
{
    CEffectGridPage::OnInitDialog();
    CheckDlgButton(kBalanceButton, BST_CHECKED);
    return TRUE;
}

void CBalanaDlg::BalanceOf(int q, int* red, int* green, int* blue)
{
    // The bits of q + 1 choose +48 or -48 for red, green and blue. q = 0 gives 001, or (-48, -48,
    // 48); q = 5 gives 110, or (48, 48, -48). The values 1..6 leave out 000 and 111, where all
    // three are equal and only the brightness would change.
    const int bits = q + 1;
    *red = (bits & 4) ? 48 : -48;
    *green = (bits & 2) ? 48 : -48;
    *blue = (bits & 1) ? 48 : -48;
}

void CBalanaDlg::GetBalance(int* red, int* green, int* blue) const
{
    // Serves brightness too, as three equal amounts. In the contrast and gamma modes the outputs
    // are not written, so callers set them to 0 first.
    if (m_nMode == Balance) {
        BalanceOf(m_nSelected, red, green, blue);
    } else if (m_nMode == Brightness && m_nSelected < 6) {
        *red = *green = *blue = BrightnessOf(m_nSelected);
    }
}

void CBalanaDlg::SetMode(int nMode)
{
    // Choosing a mode gives the arrow keys back to the mode buttons. It also counts as a change to
    // apply, even when the mode is the one already shown.
    m_bGridFocus = FALSE;
    SetPending(TRUE);
    if (m_nMode == nMode)
        return;
    m_nMode = nMode;
    RenderThumbnails();
    if (GetSafeHwnd()) {
        DrawLabels();
        Invalidate(FALSE);
    }
}

BOOL CBalanaDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kBalanceButton:
        SetMode(Balance);
        return TRUE;
    case kContrastButton:
        SetMode(Contrast);
        return TRUE;
    case kGammaButton:
        SetMode(Gamma);
        return TRUE;
    case kBrightnessButton:
        SetMode(Brightness);
        return TRUE;
    default:
        return CEffectGridPage::OnCommand(wParam, lParam);
    }
}

void CBalanaDlg::RenderOne(int q, CDib& dib)
{
    PreviewCall(m_nMode, q, dib);
}

BOOL CBalanaDlg::PreviewCall(int nMode, int q, CDib& dib)
{
    int r = 0, g = 0, b = 0;
    // Gamma runs from 15 to 90 in steps of 15. Any mode not listed is treated as brightness, the
    // same amount added to all three components.
    switch (nMode) {
    case Contrast:
        return dib.Contrast(ContrastOf(q), 0.0, 0.0, 0x808080);
    case Gamma:
        return dib.Gramma(15 * q + 15, 0, 0);
    case Balance:
        BalanceOf(q, &r, &g, &b);
        return dib.ColorBalana(r, g, b);
    default:
        r = BrightnessOf(q);
        return dib.ColorBalana(r, r, r);
    }
}

CString CBalanaDlg::LabelText(int q) const
{
    return m_nMode == Balance ? imagectl_effecttab::Loaded(25066 + q) : CString();
}

// ---- the colour mask and fuzzy page ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFuzzyDlg, CEffectGridPage)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CFuzzyDlg::OnInitDialog()
{
    // Rendered here and not at construction, because the caller sets the mask mode between
    // creating the object and creating its window.
    RenderThumbnails();
    return CEffectGridPage::OnInitDialog();
}

COLORREF CFuzzyDlg::GetPaletteColor(int index)
{
    // COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0xFF0000 blue. An index
    // outside 0..19 yields white.
    static constexpr COLORREF kPalette[20] = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0xC0DCC0,
        0xF0CAA6, 0xF0FBFF, 0xA4A0A0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    return index >= 0 && index < 20 ? kPalette[index] : 0xFFFFFF;
}

void CFuzzyDlg::GetFuzzyParams(COLORREF* colour, int* strength, int* selected) const
{
    *colour = m_crColour;
    *strength = m_nStrength;
    *selected = m_nSelected;
}

void CFuzzyDlg::GetMaskParams(COLORREF* colour, int* amount) const
{
    *colour = m_crColour;
    *amount = MaskAmountOf(m_nSelected);
}

void CFuzzyDlg::RenderOne(int q, CDib& dib)
{
    // One page serves two tabs. In mask mode the thumbnails differ in amount, otherwise in shape
    // at one fixed strength.
    if (m_bMaskMode)
        dib.ColorMask(m_crColour, MaskAmountOf(q), 0);
    else
        dib.Fuzzy(m_crColour, m_nStrength, q);
}

CString CFuzzyDlg::LabelText(int q) const
{
    const CString s = imagectl_effecttab::Loaded(25078 + q);
    return s.IsEmpty() ? CString("  ") : s;
}

CRect CFuzzyDlg::CellRect(int cell) const
{
    const CRect grid = FrameRect(kPalette);
    // Five columns and four rows, each row a fifth of the frame's height, so the cells fill the
    // upper four fifths. Cell 7 is column 2 of row 1. PaletteCellAt uses the same division and
    // must stay in step.
    const int cw = grid.Width() / 5, ch = grid.Height() / 5;
    const int left = grid.left + (cell % 5) * cw, top = grid.top + (cell / 5) * ch;
    return CRect(left, top, left + cw, top + ch);
}

int CFuzzyDlg::PaletteCellAt(CPoint point) const
{
    const CRect grid = FrameRect(kPalette);
    const int cw = grid.Width() / 5, ch = grid.Height() / 5;
    // A frame smaller than five pixels either way would make the division below divide by zero.
    // Pixels left over at the right by the rounding belong to no cell.
    if (cw <= 0 || ch <= 0 || point.x < grid.left || point.x >= grid.left + 5 * cw || point.y < grid.top ||
        point.y >= grid.top + 4 * ch)
        return kNoCell;
    // With cells of 20x20, a point 45 right of and 25 below the corner gives 25 / 20 * 5 + 45 / 20
    // = 7.
    return (point.y - grid.top) / ch * 5 + (point.x - grid.left) / cw;
}

void CFuzzyDlg::PaintExtra(CDC& dc)
{
    for (int cell = 0; cell < 20; ++cell) {
        CRect r = CellRect(cell);
        r.DeflateRect(1, 1);
        dc.Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
        r.DeflateRect(1, 1);
        dc.FillSolidRect(&r, GetPaletteColor(cell));
    }
}

void CFuzzyDlg::SelectPaletteCell()
{
    // Compares colours, not cells: picking the current colour again neither renders the thumbnails
    // nor marks the page pending.
    if (m_nCursor >= kNoCell || GetPaletteColor(m_nCursor) == m_crColour)
        return;
    m_crColour = GetPaletteColor(m_nCursor);
    RenderThumbnails();
    if (GetSafeHwnd())
        Invalidate(FALSE);
    SetPending(TRUE);
}

void CFuzzyDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    const int cell = PaletteCellAt(point);
    if (cell < kNoCell) {
        m_nCursor = cell;
        SelectPaletteCell();
    }
    // The base handler still runs, because the same click may have landed on a thumbnail.
    CEffectGridPage::OnLButtonDown(nFlags, point);
}

void CFuzzyDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    const int cell = PaletteCellAt(point);
    if (cell != m_nCursor) {
        // Drawn twice with R2_NOT a frame disappears again.
        CClientDC dc(this);
        dc.SetROP2(R2_NOT);
        if (cell < kNoCell) {
            const CRect r = CellRect(cell);
            dc.Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
        }
        if (m_nCursor < kNoCell) {
            const CRect r = CellRect(m_nCursor);
            dc.Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
        }
        // The cursor is shared with the keyboard, so the arrow keys go on from where the mouse
        // left it.
        m_nCursor = cell;
    }
    CEffectGridPage::OnMouseMove(nFlags, point);
}

BOOL CFuzzyDlg::PreTranslateMessage(MSG* pMsg)
{
    const int key = pMsg->message == WM_KEYDOWN ? static_cast<int>(pMsg->wParam) : 0;
    const bool arrow = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
    // While the thumbnails have the keys, the grid page handles the arrows; before that they walk
    // through the palette. Tab switches between the two in the base class.
    if (!arrow || m_bGridFocus)
        return CEffectGridPage::PreTranslateMessage(pMsg);
    // Up and Left both step back one cell, Down and Right one forward, wrapping between cells 0
    // and 19.
    if (key == VK_LEFT || key == VK_UP)
        m_nCursor = m_nCursor == 0 ? 19 : m_nCursor - 1;
    else
        m_nCursor = (m_nCursor + 1) % 20;
    SelectPaletteCell();
    return CDialog::PreTranslateMessage(pMsg);
}

// ---- the tab dialog -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEffectTabDlg, CDialog)
ON_NOTIFY(TCN_SELCHANGE, CEffectTabDlg::kTab, &CEffectTabDlg::OnSelChangeTab)
ON_BN_CLICKED(CEffectTabDlg::kApply, &CEffectTabDlg::OnApply)
ON_BN_CLICKED(CEffectTabDlg::kAdvance, &CEffectTabDlg::OnAdvance)
END_MESSAGE_MAP()

CEffectTabDlg::CEffectTabDlg(CImageCtrl* pOwner)
    : CDialog(IDD, pOwner), m_pPreview(new CDib), m_pOwner(pOwner)
{
    m_strBack = imagectl_effecttab::Loaded(imagectl_effecttab::kBackLabel);
    m_strAdvanceLabel = imagectl_effecttab::Loaded(imagectl_effecttab::kAdvanceLabel);
}

CEffectTabDlg::~CEffectTabDlg()
{
    // The pages go first, since thumbnail pages hold a plain pointer to the preview deleted next.
    DestroyPage();
    delete m_pPreview;
}

void CEffectTabDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kTab, m_tab);
}

void CEffectTabDlg::DestroyPage()
{
    // Clears both kinds of page, although one at most is set. The window is destroyed before its
    // object, while the derived class can still handle the messages this sends. Deleting a null
    // pointer does nothing.
    for (CDialog* page : {static_cast<CDialog*>(m_pPage), m_pDetail}) {
        if (page && page->GetSafeHwnd())
            page->DestroyWindow();
        delete page;
    }
    m_pPage = nullptr;
    m_pDetail = nullptr;
}

// Takes ownership of the page in either case. The caller creates the window first and passes the
// outcome: after a failure the new page is deleted and the current one stays.
BOOL CEffectTabDlg::PlaceDetail(CDialog* pPage, BOOL bCreated)
{
    if (!bCreated) {
        delete pPage;
        return FALSE;
    }
    // Must come before the assignment, as DestroyPage deletes whatever m_pDetail points to.
    DestroyPage();
    m_pDetail = pPage;
    CRect client;
    pPage->GetClientRect(&client);
    // The page keeps its own size; only its top left corner comes from the frame control.
    pPage->MoveWindow(m_rectFrame.left, m_rectFrame.top, client.Width(), client.Height());
    pPage->ShowWindow(SW_SHOW);
    return TRUE;
}

BOOL CEffectTabDlg::PlacePage(CEffectGridPage* pPage)
{
    // Created before the old page is destroyed, so a failure leaves the dialog with the page it
    // had.
    if (!pPage->Create(this)) {
        delete pPage;
        return FALSE;
    }
    DestroyPage();
    m_pPage = pPage;
    CRect client;
    pPage->GetClientRect(&client);
    pPage->MoveWindow(m_rectFrame.left, m_rectFrame.top, client.Width(), client.Height());
    pPage->ShowWindow(SW_SHOW);
    return TRUE;
}

void CEffectTabDlg::ShowLens(int nEffect)
{
    // Going from one thumbnail effect to another keeps the window and changes only the effect.
    // With no page, or one of another class, the cast gives null and a new page is made.
    if (CLens* lens = dynamic_cast<CLens*>(m_pPage)) {
        lens->SetEffect(nEffect);
        lens->Invalidate(TRUE);
        return;
    }
    auto* lens = new CLens(this);
    lens->SetEffect(nEffect);
    PlacePage(lens);
}

BOOL CEffectTabDlg::OnInitDialog()
{
    using namespace imagectl_effecttab;
    // The base call runs the data exchange that binds m_tab to its control, so no tab can be
    // inserted before it.
    CDialog::OnInitDialog();
    // The preview and the frame rectangle have to be ready before ShowTab, which renders
    // thumbnails from the one and places the page by the other.
    CSize box(kPreviewWidth, kPreviewHeight);
    if (m_pOwner)
        m_pOwner->MakePreviewDib(m_pPreview, &box, m_nEffectSet == 0);
    if (CWnd* frame = GetDlgItem(kPageFrame)) {
        frame->GetClientRect(&m_rectFrame);
        frame->ClientToScreen(&m_rectFrame);
        ScreenToClient(&m_rectFrame);
    }
    SetWindowText(Loaded(m_nEffectSet == 1 ? kFilterTitle : kDeformTitle));
    m_tabTypes.clear();
    auto add = [&](const TabEntry& t) {
        // Caption and type are added together, so that a tab's index is also its index in
        // m_tabTypes.
        m_tab.InsertItem(static_cast<int>(m_tabTypes.size()), Loaded(t.text));
        m_tabTypes.push_back(t.type);
    };
    if (m_nEffectSet == 1)
        for (const TabEntry& t : kFilterTabs)
            add(t);
    else
        for (const TabEntry& t : kDeformTabs)
            add(t);
    m_tab.SetCurSel(0);
    ShowTab(0);
    SetApplyEnabled(TRUE);
    m_strAdvance = m_strAdvanceLabel;
    SetDlgItemText(kAdvance, m_strAdvance);
    return TRUE;
}

void CEffectTabDlg::ShowTab(int nTab)
{
    using namespace imagectl_effecttab;
    if (nTab < 0 || nTab >= static_cast<int>(m_tabTypes.size()))
        return;
    const int type = m_tabTypes[nTab];
    const bool selection = m_pOwner && m_pOwner->m_pDoc && m_pOwner->m_pDoc->HasSelection();
    if (type == AdjustPage) {
        // On a failed placement the function leaves early, so m_nPageType keeps describing the
        // page that is still shown. Other code casts m_pPage by that type.
        if (!PlacePage(new CBalanaDlg(this)))
            return;
    } else if (type == FuzzyPage && selection) {
        // A selection's edge is feathered on a page of its own.
        auto* page = new CFuzzySelect(m_pOwner);
        if (!PlaceDetail(page, page->Create(this)))
            return;
    } else if (type == MaskPage || type == FuzzyPage) {
        auto* page = new CFuzzyDlg(this);
        page->SetMaskMode(type == MaskPage);
        if (!PlacePage(page))
            return;
    } else {
        ShowLens(kLensOfType[type]);
    }
    m_nPageType = type;
    // The tone, emboss and filter thumbnails and the feathered selection have no detailed page.
    EnableAdvance(!(type == TonePage || type == EmbossPage || type == FilterPage || type == Rotate2DPage ||
                    (type == FuzzyPage && selection)));
    m_strAdvance = m_strAdvanceLabel;
    SetDlgItemText(kAdvance, m_strAdvance);
    SetApplyEnabled(TRUE);
}

void CEffectTabDlg::OnSelChangeTab(NMHDR*, LRESULT* pResult)
{
    ShowTab(m_tab.GetCurSel());
    if (pResult)
        *pResult = 0;
    m_tab.SetFocus();
}

void CEffectTabDlg::SetApplyEnabled(BOOL bEnable)
{
    m_bApply = bEnable;
    if (CWnd* button = GetSafeHwnd() ? GetDlgItem(kApply) : nullptr)
        button->EnableWindow(bEnable);
}

void CEffectTabDlg::EnableAdvance(BOOL bEnable)
{
    if (CWnd* button = GetSafeHwnd() ? GetDlgItem(kAdvance) : nullptr)
        button->EnableWindow(bEnable);
}

void CEffectTabDlg::OnAdvance()
{
    using namespace imagectl_effecttab;
    // The caption doubles as the state: it reads as Back while a detailed page is shown.
    if (m_strAdvance == m_strBack) {
        // Back: the simple page of the type, fresh.
        m_strAdvance = m_strAdvanceLabel;
        if (m_nPageType == AdjustPage) {
            PlacePage(new CBalanaDlg(this));
        } else if (m_nPageType == MaskPage || m_nPageType == FuzzyPage) {
            auto* page = new CFuzzyDlg(this);
            page->SetMaskMode(m_nPageType == MaskPage);
            PlacePage(page);
        } else if (kLensOfType[m_nPageType] >= 0) {
            ShowLens(kLensOfType[m_nPageType]);
        }
    } else if (ShowAdvanced()) {
        // The caption changes only if the detailed page was really placed; otherwise the simple
        // page and its button text remain.
        m_strAdvance = m_strBack;
    }
    SetDlgItemText(kAdvance, m_strAdvance);
    SetApplyEnabled(TRUE);
    EnableAdvance(TRUE);
}

BOOL CEffectTabDlg::ShowAdvanced()
{
    using namespace imagectl_effecttab;
    // Without a thumbnail page there is nothing to take starting values from. That is so while a
    // detailed page or the selection's feather page is shown.
    if (!m_pPage)
        return FALSE;
    const int i = m_pPage->m_nSelected;
    // Placing the new page destroys the simple one, so every case reads its values before calling
    // this.
    auto place = [this](CEffectPage* page) { return PlaceDetail(page, page->CreateEmbedded(this)); };
    switch (m_nPageType) {
    case FuzzyPage: {
        COLORREF colour = 0;
        int strength = 0, shape = 0;
        static_cast<CFuzzyDlg*>(m_pPage)->GetFuzzyParams(&colour, &strength, &shape);
        auto* page = new CFuzzyEffectDlg(m_pOwner);
        page->SetParams(&colour, &strength, &shape);
        return place(page);
    }
    case MaskPage: {
        auto* page = new CMaskDlg(this);
        page->m_crMask = static_cast<CFuzzyDlg*>(m_pPage)->m_crColour;
        // The mask page counts the strength the other way round from the thumbnails: an amount of
        // 30 opens it at 70.
        page->m_nStrength = 100 - CFuzzyDlg::MaskAmountOf(i);
        return PlaceDetail(page, page->Create(this));
    }
    case AdjustPage: {
        auto* simple = static_cast<CBalanaDlg*>(m_pPage);
        auto* page = new CAdjustDlg(m_pOwner);
        int r = 0, g = 0, b = 0;
        switch (simple->m_nMode) {
        case CBalanaDlg::Contrast:
            page->SetMode(CAdjustDlg::Contrast);
            page->SetContrast(simple->GetContrast());
            break;
        case CBalanaDlg::Gamma:
            page->SetMode(CAdjustDlg::Gamma);
            page->SetGamma(simple->GetGamma());
            break;
        case CBalanaDlg::Balance:
            page->SetMode(CAdjustDlg::Balance);
            simple->GetBalance(&r, &g, &b);
            page->SetBalance(r, g, b);
            break;
        default:
            page->SetMode(CAdjustDlg::Brightness);
            page->SetBrightness(CBalanaDlg::BrightnessOf(i));
            break;
        }
        return place(page);
    }
    case WavingPage:
    case WarpPage: {
        // The waving tab is the twist effect and the warp tab the wave effect; previewing and
        // applying pair them the same way.
        CShiftDlg* page = m_nPageType == WavingPage ? static_cast<CShiftDlg*>(new CTwistDlg(m_pOwner))
                                                    : static_cast<CShiftDlg*>(new CWaveDlg(m_pOwner));
        if (m_nPageType == WavingPage)
            page->SetParams(270, i % 3 + 1, 4, i / 3);
        else
            page->SetParams(90, (i % 3) * 2 + 2, 10, i / 3);
        return place(page);
    }
    case WhirlPage: {
        auto* page = new CSpiralDlg(m_pOwner);
        page->SetAngle(kSpiral[i]);
        return place(page);
    }
    case Rotate3DPage: {
        auto* page = new CRotate3DDlg(m_pOwner);
        page->SetParams(kTurn3D[i], 10, i / 2);
        return place(page);
    }
    case RipplePage: {
        auto* page = new CDropDlg(m_pOwner);
        page->SetParams(50, 50, 90, 4 * i + 1, 20);
        return place(page);
    }
    default:
        return FALSE;
    }
}

// Lays the picture chosen on the mask page over the control's picture. It uses m_pOwner unchecked;
// ApplyPage has already tested it.
void CEffectTabDlg::ApplyImageMask(CMaskDlg& page)
{
    CString path;
    int operation = 0, strength = 0;
    CRect target, source;
    // No second picture chosen: nothing to lay over.
    if (!page.GetImageMask(&path, &operation, &strength, &target, &source) || target.Width() <= 0 ||
        target.Height() <= 0)
        return;
    // BITMAPINFO itself declares just one colour entry, so it lies in a larger buffer: 1064 bytes
    // have room for a 40-byte header and 256 entries of 4 bytes.
    std::vector<BYTE> info(1064);
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    BYTE* bits = nullptr;
    if (!ThLoadFittedDib(bmi, &bits, nullptr, path, SIZE{target.Width(), target.Height()}, source, DIB_FIT_ENLARGE,
                         0xFF00FF))
        return;
    CDib mask;
    BOOL built = mask.InitDibData(bmi, bits);
    // The loader's bits are released whether or not the mask could be built; the header goes with
    // the vector.
    ThFreeDibBits(bits);
    // The loader keeps the file's proportions; the page previews the part stretched over the
    // whole rectangle, and that is what is laid on the picture.
    if (built && (mask.GetImgWidth() != target.Width() || mask.GetImgHeight() != target.Height()))
        built = mask.Scale(target.Width(), target.Height(), 0);
    if (built)
        m_pOwner->ApplyImageMask(&mask, operation, strength, target.left, target.top, 0, 0, target.Width(),
                                 target.Height());
}

void CEffectTabDlg::ApplyPage(BOOL bRefreshPage)
{
    using namespace imagectl_effecttab;
    // Either kind of page will do, but without the control there is nothing to apply to.
    if (!m_pOwner || (!m_pPage && !m_pDetail))
        return;
    if (m_pOwner->m_pDoc) {
        m_pOwner->m_pDoc->m_bRenderDirty = TRUE;
        m_pOwner->m_pDoc->m_bDisplayDirty = TRUE;
    }
    if (m_pDetail) {
        // m_pDetail is only known as a CDialog, so the casts find out which of the three detailed
        // kinds it is.
        if (auto* page = dynamic_cast<CEffectPage*>(m_pDetail)) {
            page->Apply();
            // Set by Apply, where the dialog stays open and the page must show the changed
            // picture; OK passes FALSE because the dialog is closing.
            if (bRefreshPage) {
                if (auto* adjust = dynamic_cast<CAdjustDlg*>(page)) {
                    // Without neutral values the rebuilt preview would show the same adjustment a
                    // second time on top of the applied one.
                    adjust->ResetValues();
                    adjust->UpdateLabels();
                }
                page->RebuildPreview();
                page->Invalidate(FALSE);
            }
        } else if (auto* mask = dynamic_cast<CMaskDlg*>(m_pDetail)) {
            if (mask->m_nMode == 0) {
                COLORREF colour = 0;
                int strength = 0, operation = 0;
                mask->GetColorMask(&colour, &strength, &operation);
                m_pOwner->ApplyColorMask(colour, strength, operation);
            } else {
                ApplyImageMask(*mask);
            }
        } else if (auto* feather = dynamic_cast<CFuzzySelect*>(m_pDetail)) {
            m_pOwner->ApplyFuzzy(feather->m_bCheck ? 0 : 1, feather->m_crColour, feather->m_nWidth);
            if (bRefreshPage) {
                feather->Prepare();
                feather->DrawResult();
            }
        }
        return;
    }
    const int i = m_pPage->m_nSelected;
    // m_nPageType was set when the page was placed, which is what makes the static casts below
    // valid. Kinds count from 1, so thumbnail 0 applies filter or emboss kind 1.
    switch (m_nPageType) {
    case FilterPage:
        m_pOwner->ApplyFilter(i + 1);
        break;
    case EmbossPage:
        m_pOwner->ApplyEmboss(i + 1);
        break;
    case TonePage:
        m_pOwner->ApplyLensEffect(i + 1, 0, 0);
        break;
    case MaskPage: {
        // Applied as previewed: the amount kept, then the operation.
        COLORREF colour = 0;
        int amount = 0;
        static_cast<CFuzzyDlg*>(m_pPage)->GetMaskParams(&colour, &amount);
        m_pOwner->ApplyColorMask(colour, amount, 0);
        break;
    }
    case FuzzyPage: {
        COLORREF colour = 0;
        int strength = 0, shape = 0;
        static_cast<CFuzzyDlg*>(m_pPage)->GetFuzzyParams(&colour, &strength, &shape);
        m_pOwner->ApplyFuzzy(shape, colour, strength);
        break;
    }
    case AdjustPage: {
        auto* page = static_cast<CBalanaDlg*>(m_pPage);
        if (page->m_nMode == CBalanaDlg::Contrast) {
            m_pOwner->ApplyContrast(page->GetContrast(), 0.0, 0.0, 0x808080);
        } else if (page->m_nMode == CBalanaDlg::Gamma) {
            m_pOwner->ApplyGamma(page->GetGamma(), 0, 0);
        } else {
            int r = 0, g = 0, b = 0;
            // Covers both balance and brightness, as GetBalance returns three equal amounts for
            // the latter.
            page->GetBalance(&r, &g, &b);
            m_pOwner->ApplyColorBalance(r, g, b);
        }
        break;
    }
    case WavingPage:
        m_pOwner->ApplyTwist(270, i % 3 + 1, 4, i / 3);
        break;
    case WarpPage:
        m_pOwner->ApplyWave(90, (i % 3) * 2 + 2, 10, i / 3);
        break;
    case WhirlPage:
        m_pOwner->ApplySpiral(kSpiral[i]);
        break;
    case Rotate3DPage:
        m_pOwner->ApplyRotate3D(kTurn3D[i], 10, i / 2);
        break;
    case RipplePage:
        m_pOwner->ApplyDrop(0.5, 0.5, 90, 4 * i + 1, 20);
        break;
    default:
        break;
    }
}

void CEffectTabDlg::RefreshPreview()
{
    // The same CDib is filled again, so the source pointer held by a thumbnail page stays valid.
    CSize box(imagectl_effecttab::kPreviewWidth, imagectl_effecttab::kPreviewHeight);
    if (m_pOwner)
        m_pOwner->MakePreviewDib(m_pPreview, &box, FALSE);
    // Other detailed pages have already been brought up to date by ApplyPage; only the mask page
    // is left to refresh here.
    if (m_pPage)
        m_pPage->Refresh();
    else if (auto* mask = dynamic_cast<CMaskDlg*>(m_pDetail))
        mask->Refresh();
}

void CEffectTabDlg::OnApply()
{
    ApplyPage(TRUE);
    // What was applied is not applied again by OK unless the page changes.
    if (m_pPage)
        m_pPage->m_bPending = FALSE;
    else
        SetApplyEnabled(FALSE);
    RefreshPreview();
}

void CEffectTabDlg::OnOK()
{
    // The dialog closes first and the control is repainted before the effect is computed. The
    // current page is deleted later by DestroyPage, so its values can still be read here.
    CDialog::OnOK();
    if (m_pOwner)
        m_pOwner->FlushPaint();
    if (m_pPage ? m_pPage->m_bPending : m_bApply)
        ApplyPage(FALSE);
}

BOOL CEffectTabDlg::PreTranslateMessage(MSG* pMsg)
{
    // Tab on the tab control moves into the page. A thumbnail page in turn sends Tab on to the OK
    // button.
    CDialog* page = m_pPage ? static_cast<CDialog*>(m_pPage) : m_pDetail;
    if (pMsg->message == WM_KEYDOWN && static_cast<int>(pMsg->wParam) == VK_TAB && page &&
        CWnd::GetFocus() == &m_tab) {
        page->SetFocus();
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
