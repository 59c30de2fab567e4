/*
 * Lets the user choose a background picture and shows on a small page how it will be placed.
 * Painting goes through DrawPreview, which first lets Layout measure the controls and Prepare load
 * and scale the picture, then draws the page and the picture. The scaled copy is kept in
 * m_pPrepared, so repaints are cheap. It depends on the picture and the placement mode, and
 * RefreshPreview must be called after a change of either to discard it.
 */
#include "dialogs/BackgroundDlg.h"

#include <algorithm>
#include <cmath>

#include <filesystem>
#include <system_error>

// The four placement buttons share one handler, which reads back from the radio group which of
// them is set.
BEGIN_MESSAGE_MAP(CBackgroundDlg, CDialog)
ON_WM_PAINT()
ON_CBN_SELCHANGE(CPictureLibrary::IDC_CATEGORY, &CBackgroundDlg::OnCategoryChanged)
ON_BN_CLICKED(CPictureLibrary::IDC_BROWSE, &CBackgroundDlg::OnBrowse)
ON_BN_CLICKED(CBackgroundDlg::IDC_TILE, &CBackgroundDlg::OnPlacement)
ON_BN_CLICKED(CBackgroundDlg::IDC_STRETCH, &CBackgroundDlg::OnPlacement)
ON_BN_CLICKED(CBackgroundDlg::IDC_CENTRE, &CBackgroundDlg::OnPlacement)
ON_BN_CLICKED(CBackgroundDlg::IDC_FIT, &CBackgroundDlg::OnPlacement)
END_MESSAGE_MAP()

namespace background_dlg_impl {

// The window rectangle of a control in the dialog's client coordinates; empty when it is missing.
CRect ControlRect(CWnd* dlg, int id)
{
    CRect r;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        // GetWindowRect answers in screen coordinates, while drawing and MoveWindow in this dialog
        // need client coordinates.
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
    }
    return r;
}

// Three bevelled rings from outside in around a rectangle grown by 3.
void DrawBevel(CDC* pDC, CRect r)
{
    // The rings lie 3, 2 and 1 pixels outside the given rectangle, so the bevel does not cover the
    // area it surrounds.
    r.InflateRect(3, 3);
    const int colours[3][2] = {{COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
                               {COLOR_BTNSHADOW, COLOR_3DLIGHT},
                               {COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT}};
    for (const auto& c : colours) {
        pDC->Draw3dRect(&r, GetSysColor(c[0]), GetSysColor(c[1]));
        r.DeflateRect(1, 1);
    }
}

} // namespace background_dlg_impl

CBackgroundDlg::CBackgroundDlg(CWnd* pParent) : CDialog(IDD, pParent), m_browser(this) {}

CBackgroundDlg::~CBackgroundDlg() = default;

// Finds the largest rectangle of proportion w : h inside area, centres it and reports the factor
// used. The tighter side decides: 100 x 100 in an area of 200 x 100 gets scale 1 and a spare 50 on
// the left and right.
CRect CBackgroundDlg::FitInto(const CRect& area, float w, float h, float& scale)
{
    // A zero or negative size would break the divisions below, so 1 is the least.
    w = std::max(w, 1.0f);
    h = std::max(h, 1.0f);
    const float W = static_cast<float>(area.Width());
    const float H = static_cast<float>(area.Height());
    const float sx = W / w;
    const float sy = H / h;
    if (sx >= sy) {
        scale = sy;
        const float spare = (W - w * scale) / 2;
        return CRect(static_cast<int>(area.left + spare), area.top, static_cast<int>(area.right - spare), area.bottom);
    }
    scale = sx;
    const float spare = (H - h * scale) / 2;
    return CRect(area.left, static_cast<int>(area.top + spare), area.right, static_cast<int>(area.bottom - spare));
}

// Tiled and centred pictures shrink by the page's own scale, so they appear in true proportion to
// it: 800 x 600 at 0.25 becomes 200 x 150. The other modes take the page less one pixel on each
// side as their box.
CSize CBackgroundDlg::PreparedSize(int mode, int picW, int picH, float scale, const CRect& page)
{
    CSize size;
    if (mode == stretchTile || mode == stretchCentre) {
        size = CSize(static_cast<int>(picW * scale), static_cast<int>(picH * scale));
    } else {
        CRect inner = page;
        inner.DeflateRect(1, 1);
        size = inner.Size();
    }
    // A tiny picture must not vanish: tiling divides by its size.
    return CSize(std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
}

void CBackgroundDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, CPictureLibrary::IDC_CATEGORY, m_comboCategory);
    // Transfers the position of the chosen button in the group starting at IDC_TILE. The stretch
    // constants are compared with this number, so they and the buttons must keep the same order.
    DDX_Radio(pDX, IDC_TILE, m_nStretchMode);
}

BOOL CBackgroundDlg::OnInitDialog()
{
    // Has to come first: the base class runs the data exchange that attaches m_comboCategory,
    // which Fill uses below.
    CDialog::OnInitDialog();
    m_browser.m_pOwners[slotBackground] = this;
    m_browser.Create(this);
    m_browser.ShowWindow(SW_SHOW);
    m_library.Fill(m_comboCategory, m_browser);
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    return TRUE;
}

void CBackgroundDlg::OnCategoryChanged()
{
    m_library.OnSelChange(this, m_comboCategory, m_browser, nullptr);
}

void CBackgroundDlg::OnBrowse()
{
    m_library.OnBrowse(this, m_comboCategory, m_browser);
}

void CBackgroundDlg::OnPlacement()
{
    // Brings the newly chosen button into m_nStretchMode; without it the preview would be redrawn
    // in the old mode.
    UpdateData(TRUE);
    RefreshPreview();
}

// Drops the prepared copy and draws at once instead of waiting for a paint message. Before the
// window exists just the copy is dropped, and the first paint makes a new one.
void CBackgroundDlg::RefreshPreview()
{
    m_pPrepared.reset();
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    DrawPreview(&dc);
}

void CBackgroundDlg::OnPaint()
{
    // CPaintDC also marks the window as painted; without it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    DrawPreview(&dc);
}

// Measures the panel and the preview once; the empty rectangles serve as the "not done yet" marks.
// If a control is still missing, that part is tried again at the next draw.
void CBackgroundDlg::Layout()
{
    using background_dlg_impl::ControlRect;
    if (m_rectPanel.IsRectEmpty() && GetDlgItem(CPictureLibrary::IDC_CATEGORY) &&
        GetDlgItem(CPictureLibrary::IDC_BROWSE) && GetDlgItem(IDC_PANEL_BOTTOM)) {
        const CRect combo = ControlRect(this, CPictureLibrary::IDC_CATEGORY);
        const CRect browse = ControlRect(this, CPictureLibrary::IDC_BROWSE);
        const CRect bottom = ControlRect(this, IDC_PANEL_BOTTOM);
        m_rectPanel = CRect(combo.left, combo.bottom + 3, browse.right, bottom.bottom);
        m_rectPanel.DeflateRect(1, 1);
        if (m_browser.m_hWnd)
            m_browser.MoveWindow(&m_rectPanel);
    }
    if (m_rectPreview.IsRectEmpty() && GetDlgItem(IDC_PREVIEW_TOPLEFT) && GetDlgItem(IDC_PREVIEW_BOTTOMRIGHT)) {
        const CRect a = ControlRect(this, IDC_PREVIEW_TOPLEFT);
        const CRect b = ControlRect(this, IDC_PREVIEW_BOTTOMRIGHT);
        m_rectPreview = CRect(a.TopLeft(), b.BottomRight());
        // Leaves room for the three rings that DrawBevel puts around the page.
        m_rectPreview.DeflateRect(3, 3);
        // m_rectPage changes its meaning here: it comes in carrying the size of the real page and
        // leaves as the page's place in the preview, with m_fScale as the ratio between them. A
        // second pass would lose the real size, which the check on m_rectPreview prevents.
        m_rectPage = FitInto(m_rectPreview, static_cast<float>(m_rectPage.Width()),
                             static_cast<float>(m_rectPage.Height()), m_fScale);
    }
}

void CBackgroundDlg::Prepare()
{
    std::error_code ec;
    // Returns at once when a copy is ready. The error code version of is_regular_file returns
    // false for an unreadable path instead of throwing.
    if (m_pPrepared || m_strPicture.IsEmpty() || !std::filesystem::is_regular_file(m_strPicture.GetString(), ec))
        return;
    auto pic = std::make_unique<CDib>();
    // A file the library cannot read leaves the page white.
    if (pic->InitDibData(m_strPicture.GetString()) <= 0 || !pic->IsValid())
        return;
    const CSize size = PreparedSize(m_nStretchMode, pic->GetImgWidth(), pic->GetImgHeight(), m_fScale, m_rectPage);
    // Stretching sets exactly the given width and height; the other modes hand the size to
    // CreateThumbail. m_pPrepared is set after success, so a failure is tried again at the next
    // draw.
    const BOOL ok = m_nStretchMode == stretchStretch ? pic->Scale(size.cx, size.cy, 0) : pic->CreateThumbail(size);
    if (ok && pic->IsValid())
        m_pPrepared = std::move(pic);
}

void CBackgroundDlg::DrawPreview(CDC* pDC)
{
    Layout();
    Prepare();
    if (!m_rectPanel.IsRectEmpty()) {
        CRect r = m_rectPanel;
        r.InflateRect(1, 1);
        pDC->Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    }
    if (m_rectPreview.IsRectEmpty())
        return;
    background_dlg_impl::DrawBevel(pDC, m_rectPage);
    pDC->FillSolidRect(&m_rectPage, RGB(255, 255, 255));
    if (!m_pPrepared)
        return;
    CDib& pic = *m_pPrepared;
    const int pw = pic.GetImgWidth();
    const int ph = pic.GetImgHeight();
    CRect R = m_rectPage;
    // Keeps a white margin of one pixel around the picture and matches the box used in
    // PreparedSize.
    R.DeflateRect(1, 1);
    const CRect whole(0, 0, pw, ph);
    CRgn clip;
    clip.CreateRectRgn(R.left, R.top, R.right, R.bottom);
    switch (m_nStretchMode) {
    case stretchTile: {
        pDC->SelectClipRgn(&clip);
        // Rounds up so that the last column covers the remainder: width 198 with tiles of 50 needs
        // 4. The clip region cuts off what sticks out.
        const int cols = (R.Width() + pw - 1) / pw;
        const int rows = (R.Height() + ph - 1) / ph;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                SetDIBitsToDevice(pDC->GetSafeHdc(), R.left + x * pw, R.top + y * ph, pw, ph, 0, 0, 0, ph,
                                  pic.m_pBits, pic.m_pBMI, DIB_RGB_COLORS);
        // Lifts the clipping again, so that later drawing on this device context is not confined
        // to the page.
        pDC->SelectClipRgn(nullptr);
        break;
    }
    case stretchStretch:
        pic.Paint(pDC, &R, &whole);
        break;
    case stretchCentre: {
        pDC->SelectClipRgn(&clip);
        CRect dest = R;
        // A picture larger than the page makes these values negative, and the rectangle grows
        // instead: 300 in a page of 200 extends 50 to either side, and the clip region hides the
        // excess. An odd difference leaves the target one pixel larger than the picture.
        dest.DeflateRect((R.Width() - pw) / 2, (R.Height() - ph) / 2);
        pic.Paint(pDC, &dest, &whole);
        pDC->SelectClipRgn(nullptr);
        break;
    }
    // Fits the whole picture inside the page in its own proportions. The copy is already scaled,
    // so just the rectangle is needed and the factor is ignored.
    default: {
        float unused = 0;
        const CRect dest = FitInto(R, static_cast<float>(pw), static_cast<float>(ph), unused);
        pic.Paint(pDC, &dest, &whole);
        break;
    }
    }
}
