/*
 * Edits the offset and colour of a shadow and shows the result at once. The spin buttons write
 * into the edit boxes, whose change messages lead to OnEditChanged, which reads the number and
 * redraws; a click on the swatch changes the colour. Redraw and OnPaint both end in DrawPreview,
 * which paints straight from the members. The caller sets picture, mask, offsets and colour before
 * the dialog opens, and the bitmaps are freed when its window is destroyed.
 */
#include "dialogs/ShadowDlg.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CShadowDlg, CDialog)
ON_NOTIFY(UDN_DELTAPOS, CShadowDlg::IDC_SPIN_X, &CShadowDlg::OnSpinX)
ON_NOTIFY(UDN_DELTAPOS, CShadowDlg::IDC_SPIN_Y, &CShadowDlg::OnSpinY)
ON_EN_CHANGE(CShadowDlg::IDC_EDIT_X, &CShadowDlg::OnEditX)
ON_EN_CHANGE(CShadowDlg::IDC_EDIT_Y, &CShadowDlg::OnEditY)
ON_WM_LBUTTONDOWN()
ON_WM_PAINT()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace shadow_dlg_impl {

CRect ControlRect(CWnd* dlg, int id)
{
    CRect r;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
    }
    return r;
}

// A sign with no digit yet, or nothing: a number still being typed.
bool StillTyping(const CString& text)
{
    CString t = text;
    t.Trim();
    return t.IsEmpty() || t == "-" || t == "+";
}

} // namespace shadow_dlg_impl

CShadowDlg::CShadowDlg(CWnd* pParent) : CDialog(IDD, pParent) {}

void CShadowDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SWATCH, m_swatch);
    DDX_Text(pDX, IDC_EDIT_X, m_nOffsetX);
    DDX_Text(pDX, IDC_EDIT_Y, m_nOffsetY);
}

BOOL CShadowDlg::OnInitDialog()
{
    using shadow_dlg_impl::ControlRect;
    // Filling the boxes in CDialog::OnInitDialog sends change messages too; while this is false
    // OnEditChanged ignores them.
    m_bReady = false;
    CDialog::OnInitDialog();
    // Taken from the two corner controls only while it is empty, so a rectangle set earlier is
    // kept.
    if (m_rectPreview.IsRectEmpty() && GetDlgItem(IDC_PREVIEW_TOPLEFT) && GetDlgItem(IDC_PREVIEW_BOTTOMRIGHT)) {
        m_rectPreview = CRect(ControlRect(this, IDC_PREVIEW_TOPLEFT).TopLeft(),
                              ControlRect(this, IDC_PREVIEW_BOTTOMRIGHT).BottomRight());
        m_rectPreview.DeflateRect(1, 1);
    }
    if (GetDlgItem(IDC_SWATCH)) {
        m_rectSwatch = ControlRect(this, IDC_SWATCH);
    }
    m_bReady = true;
    return TRUE;
}

void CShadowDlg::OnSpin(NMHDR* pNMHDR, LRESULT* pResult, int& offset, int editId)
{
    // The delta is subtracted: -1 turns 5 into 6. Setting the text then triggers OnEditChanged,
    // which does the redrawing.
    offset -= reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    CString text;
    text.Format("%d", offset);
    SetDlgItemText(editId, text);
    *pResult = 0;
}

void CShadowDlg::OnEditChanged(int editId, int& offset)
{
    if (!m_bReady)
        return; // the dialog filling its boxes
    CString text;
    GetDlgItemText(editId, text);
    // An empty box or a lone sign is a number on its way (so a negative offset can be typed);
    // OK reports it if it stays.
    if (shadow_dlg_impl::StillTyping(text))
        return;
    // Only the box that changed is read: the other may not be filled yet.
    const int old = offset;
    try {
        CDataExchange dx(this, TRUE);
        DDX_Text(&dx, editId, offset);
    } catch (const MvDataExchangeFailure&) {
        // Text that is no number puts the old offset back. Setting the box sends another change
        // message, and that call redraws, so this one just returns.
        offset = old;
        text.Format("%d", old);
        SetDlgItemText(editId, text);
        return;
    }
    Redraw();
}

void CShadowDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_rectSwatch.PtInRect(point))
        ChooseColour();
    else
        CDialog::OnLButtonDown(nFlags, point);
}

void CShadowDlg::ChooseColour()
{
    CColorDialog dlg(m_colour, 0, nullptr);
    if (dlg.DoModal() != IDOK)
        return;
    m_colour = dlg.GetColor();
    Redraw();
}

// Paints directly instead of invalidating, so the new values show without waiting for a paint
// message.
void CShadowDlg::Redraw()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    DrawPreview(&dc);
}

void CShadowDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawPreview(&dc);
}

// The offsets and colour stay for the caller to read, but the pictures are gone: opening the
// dialog again needs new ones.
void CShadowDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_pPicture.reset();
    m_pAlpha.reset();
}

void CShadowDlg::DrawPreview(CDC* pDC)
{
    if (!m_rectPreview.IsRectEmpty()) {
        CRect r = m_rectPreview;
        r.InflateRect(3, 3);
        const int colours[3][2] = {{COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
                                   {COLOR_BTNSHADOW, COLOR_3DLIGHT},
                                   {COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT}};
        for (const auto& c : colours) {
            pDC->Draw3dRect(&r, GetSysColor(c[0]), GetSysColor(c[1]));
            r.DeflateRect(1, 1);
        }
        pDC->FillSolidRect(&m_rectPreview, RGB(255, 255, 255));
        // Cropping changes the dialog's own bitmaps, so it is done on the first drawing and later
        // ones find them small enough. In a preview of 300 x 200, a picture of 500 x 80 becomes
        // 300 x 80.
        const CRect area(0, 0, m_rectPreview.Width(), m_rectPreview.Height());
        // Only what the preview can show is kept.
        if (m_pPicture && m_pPicture->IsValid() &&
            (m_pPicture->GetImgWidth() > area.right || m_pPicture->GetImgHeight() > area.bottom))
            m_pPicture->Crop(CRect(0, 0, std::min<int>(area.right, m_pPicture->GetImgWidth()),
                                   std::min<int>(area.bottom, m_pPicture->GetImgHeight())),
                             0, nullptr);
        if (m_pAlpha && m_pAlpha->IsValid() &&
            (m_pAlpha->GetImgWidth() > area.right || m_pAlpha->GetImgHeight() > area.bottom))
            m_pAlpha->Crop(CRect(0, 0, std::min<int>(area.right, m_pAlpha->GetImgWidth()),
                                 std::min<int>(area.bottom, m_pAlpha->GetImgHeight())),
                           0, nullptr);
        if (m_pPicture && m_pPicture->IsValid()) {
            const int pw = m_pPicture->GetImgWidth();
            const int ph = m_pPicture->GetImgHeight();
            CRect dest = m_rectPreview;
            // The picture is shown at its own size from the top-left corner, never stretched.
            dest.right = std::min<LONG>(dest.right, dest.left + pw);
            dest.bottom = std::min<LONG>(dest.bottom, dest.top + ph);
            const CRect src(0, 0, pw, ph);
            // A mask of another size does not match the picture pixel for pixel and is left out.
            const CDib* alpha = m_pAlpha && m_pAlpha->IsValid() && m_pAlpha->GetImgWidth() == pw &&
                                        m_pAlpha->GetImgHeight() == ph
                                    ? m_pAlpha.get()
                                    : nullptr;
            m_pPicture->PaintAlpha(pDC, &dest, &src, alpha, CPoint(m_nOffsetX, m_nOffsetY), m_colour);
        }
    }
    // The swatch is painted by the dialog itself, in the rectangle its control occupies.
    if (!m_rectSwatch.IsRectEmpty()) {
        CRect s = m_rectSwatch;
        pDC->FillSolidRect(&s, m_colour);
        pDC->Draw3dRect(&s, RGB(0, 0, 0), RGB(255, 255, 255));
        s.DeflateRect(1, 1);
        pDC->Draw3dRect(&s, RGB(0, 0, 0), RGB(0, 0, 0));
    }
}
