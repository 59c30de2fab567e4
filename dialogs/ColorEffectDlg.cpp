/*
 * Lets the user pick a gradient from nine pattern thumbnails, with swatches for its colours and a
 * larger preview. RenderPreviews writes the patterns as bitmaps into a folder that the embedded
 * browser displays, and the browser reports a pick through SelectPreview. Two styles are in play:
 * m_nStyle follows the combo box and drives thumbnails and swatches, while m_fillEffect holds the
 * effect last picked and drives the preview. Layout waits for the first paint. The dialog owns
 * m_pPicture and m_pMask and deletes them when its window is destroyed.
 */
#include "dialogs/ColorEffectDlg.h"

#include <algorithm>

#include "app/Aid.h"
#include "dialogs/PreviewFolders.h"
#include "dibcore/Dib.h"

namespace coloreffect {
namespace {
constexpr char kFolderName[] = "ColorEffect";
constexpr int kPanelInset = 1;
// Leaves room for the kFrames one-pixel frames that OnPaint draws outside the picture; the two
// values belong together.
constexpr int kPreviewInset = 3;
constexpr int kFrames = 3;

// Which swatches show a colour for a style: both, only the first, or none.
enum class Swatches { Both, First, None };
// Drawing and clicking both ask here, so a swatch left blank does not react. Style 0 uses both
// colours, style 1 neither, and style 2 the first alone.
Swatches SwatchesOf(int style)
{
    if (style == 0)
        return Swatches::Both;
    if (style == 1 || style == 3 || style == 4)
        return Swatches::None;
    return Swatches::First;
}

CRect ControlRect(CWnd* dlg, int id)
{
    CRect r;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
    }
    return r;
}
} // namespace
} // namespace coloreffect

// Patterns of one mode must stay adjacent with orientations counting up from 0, because
// SelectPreview derives the orientation from the position within the group.
const CColorEffectDlg::Pattern CColorEffectDlg::kPatternTable[kPatterns] = {
    {0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};

BEGIN_MESSAGE_MAP(CColorEffectDlg, CDialog)
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_CBN_SELCHANGE(CColorEffectDlg::IDC_STYLE, &CColorEffectDlg::OnStyleChanged)
ON_BN_CLICKED(CColorEffectDlg::IDC_UNCHANGED, &CColorEffectDlg::OnUnchanged)
END_MESSAGE_MAP()

CColorEffectDlg::CColorEffectDlg(CWnd* pParent) : CDialog(IDD, pParent), m_wndBrowser(this) {}

CColorEffectDlg::~CColorEffectDlg()
{
    // Destroying the window runs OnDestroy, which deletes both pictures and nulls the pointers, so
    // the deletes below then do nothing.
    if (m_hWnd)
        DestroyWindow();
    // Set but never shown: still the dialog's to delete.
    delete m_pPicture;
    delete m_pMask;
}

// The style is stored twice: in the effect itself and in m_nStyle, which selects the combo box
// entry.
void CColorEffectDlg::SetFillEffect(COLORREF crBegin, COLORREF crEnd, int nMode, int nOrientation, int nStyle)
{
    m_fillEffect.crBegin = crBegin;
    m_fillEffect.crEnd = crEnd;
    m_fillEffect.nFillMode = nMode;
    m_fillEffect.nFillOrientation = nOrientation;
    m_fillEffect.nFillStyle = nStyle;
    m_nStyle = nStyle;
}

void CColorEffectDlg::GetFillEffect(_FillEffect* pOut) const
{
    if (pOut)
        *pOut = m_fillEffect;
}

// File numbers start at 1, so pattern 0 is 1.bmp and pattern 8 is 9.bmp. With single digits, name
// order and table order agree.
CString CColorEffectDlg::PatternFile(int i) const
{
    CString name;
    name.Format("/%d.bmp", i + 1);
    return m_strFolder + name;
}

void CColorEffectDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_STYLE, m_comboStyle);
    DDX_CBIndex(pDX, IDC_STYLE, m_nStyle);
}

BOOL CColorEffectDlg::OnInitDialog()
{
    m_wndBrowser.m_pOwners[slotColorEffect] = this;
    CDialog::OnInitDialog();
    m_wndBrowser.Create(this);
    m_wndBrowser.ShowWindow(SW_SHOW);
    m_strFolder = MvPreviewFolder(coloreffect::kFolderName);
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    // The box offers to keep the picture as it is, which means nothing when only a fill is shown.
    if (CWnd* check = GetDlgItem(IDC_UNCHANGED))
        check->ShowWindow(m_pPicture ? SW_SHOW : SW_HIDE);
    if (m_comboStyle.m_hWnd) {
        m_comboStyle.ResetContent();
        for (int i = 0; i < kStyles; ++i) {
            CString s;
            s.LoadString(IDS_FIRST_STYLE + static_cast<UINT>(i));
            m_comboStyle.AddString(s);
        }
        // The data exchange in CDialog::OnInitDialog ran before the strings were added, so the
        // selection has to be set again here.
        m_comboStyle.SetCurSel(m_nStyle);
    }
    return TRUE;
}

// The tighter axis sets the scale and the other is trimmed equally on both sides. A 50 x 50 rect
// in a 200 x 100 area has ratios 4 and 2: the scale is 2, side is 50, and the result is the middle
// 100 x 100. An empty rect yields the whole area at scale 1. Truncating side can leave the result
// slightly larger than exact proportions.
CRect CColorEffectDlg::FitRect(const CRect& area, const CRect& rect, float* pScale)
{
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        if (pScale)
            *pScale = 1.0f;
        return area;
    }
    const float rw = static_cast<float>(area.Width()) / static_cast<float>(rect.Width());
    const float rh = static_cast<float>(area.Height()) / static_cast<float>(rect.Height());
    CRect out = area;
    if (rw >= rh) {
        const int side = static_cast<int>((area.Width() - rect.Width() * rh) / 2);
        out.left = area.left + side;
        out.right = area.right - side;
        if (pScale)
            *pScale = rh;
    } else {
        const int side = static_cast<int>((area.Height() - rect.Height() * rw) / 2);
        out.top = area.top + side;
        out.bottom = area.bottom - side;
        if (pScale)
            *pScale = rw;
    }
    return out;
}

void CColorEffectDlg::FirstPaint()
{
    using namespace coloreffect;
    // OnPaint can call this again if no panel or preview was found, so a swatch that already has a
    // window is not subclassed twice.
    if (CWnd* w = GetDlgItem(IDC_FIRST_SWATCH); w && !m_wndFirstSwatch.m_hWnd)
        MvSubclassWindow(&m_wndFirstSwatch, w->m_hWnd);
    if (CWnd* w = GetDlgItem(IDC_SECOND_SWATCH); w && !m_wndSecondSwatch.m_hWnd)
        MvSubclassWindow(&m_wndSecondSwatch, w->m_hWnd);
    m_rectFirstSwatch = ControlRect(this, IDC_FIRST_SWATCH);
    m_rectSecondSwatch = ControlRect(this, IDC_SECOND_SWATCH);
    if (GetDlgItem(IDC_PANEL_TOPLEFT) && GetDlgItem(IDC_PANEL_BOTTOMRIGHT)) {
        m_rectPanel = CRect(ControlRect(this, IDC_PANEL_TOPLEFT).TopLeft(),
                            ControlRect(this, IDC_PANEL_BOTTOMRIGHT).BottomRight());
        m_rectPanel.DeflateRect(kPanelInset, kPanelInset);
        m_wndBrowser.MoveWindow(&m_rectPanel);
        // The bitmaps must be on disk before the browser is pointed at the folder. The swatch
        // rectangles are set earlier because RenderPreviews draws the swatches too.
        RenderPreviews();
        m_wndBrowser.SetFolder(m_strFolder);
    }
    if (GetDlgItem(IDC_PREVIEW_TOPLEFT) && GetDlgItem(IDC_PREVIEW_BOTTOMRIGHT)) {
        m_rectPreview = CRect(ControlRect(this, IDC_PREVIEW_TOPLEFT).TopLeft(),
                              ControlRect(this, IDC_PREVIEW_BOTTOMRIGHT).BottomRight());
        m_rectPreview.DeflateRect(kPreviewInset, kPreviewInset);
        // Up to here m_rectPicture carries only the caller's size; from here on it is the placed
        // rectangle in dialog coordinates.
        if (m_rectPicture.IsRectEmpty())
            m_rectPicture = m_rectPreview;
        m_rectPicture = FitRect(m_rectPreview, m_rectPicture, &m_fScale);
    }
    if (m_pPicture && m_pPicture->IsValid()) {
        // The picture is cut, not scaled: a 300 x 80 picture in a 120 x 90 rectangle keeps its
        // top-left 120 x 80. The mask gets the same cut so that its pixels still line up.
        CRect cut(0, 0, std::min<int>(m_rectPicture.Width(), m_pPicture->GetImgWidth()),
                  std::min<int>(m_rectPicture.Height(), m_pPicture->GetImgHeight()));
        m_pPicture->Crop(cut);
        if (m_pMask && m_pMask->IsValid())
            m_pMask->Crop(cut);
    }
}

void CColorEffectDlg::DrawSwatch(CDC* pDC, const CRect& rect, const COLORREF* pColour)
{
    if (rect.IsRectEmpty())
        return;
    // Painting the button face wipes a colour left from the previous style.
    if (!pColour) {
        pDC->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
        return;
    }
    CRect r = rect;
    pDC->FillSolidRect(&r, *pColour);
    pDC->Draw3dRect(&r, RGB(0, 0, 0), RGB(255, 255, 255));
    r.DeflateRect(1, 1);
    pDC->Draw3dRect(&r, RGB(0, 0, 0), RGB(0, 0, 0));
}

void CColorEffectDlg::DrawSwatches(CDC* pDC)
{
    using namespace coloreffect;
    const Swatches kind = SwatchesOf(m_nStyle);
    DrawSwatch(pDC, m_rectFirstSwatch, kind == Swatches::None ? nullptr : &m_fillEffect.crBegin);
    DrawSwatch(pDC, m_rectSecondSwatch, kind == Swatches::Both ? &m_fillEffect.crEnd : nullptr);
}

void CColorEffectDlg::RenderPreviews()
{
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    DrawSwatches(&dc);
    if (m_strFolder.IsEmpty())
        return;
    CAid::DeleteFolderFiles(m_strFolder);
    CDib dib;
    if (!dib.InitDibData(24, CSize(kPatternSide, kPatternSide), 0))
        return;
    // A copy takes the combo's style and each pattern in turn, so the user's current choice in
    // m_fillEffect is untouched.
    _FillEffect fill = m_fillEffect;
    fill.nFillStyle = m_nStyle;
    for (int i = 0; i < kPatterns; ++i) {
        fill.nFillMode = kPatternTable[i].mode;
        fill.nFillOrientation = kPatternTable[i].orientation;
        dib.FillGradient(&dc, &fill, CRect(0, 0, 0, 0));
        dib.SaveDibData(PatternFile(i));
    }
}

void CColorEffectDlg::DrawPreview(CDC* pDC)
{
    if (m_rectPicture.IsRectEmpty())
        return;
    if (m_pPicture && m_pPicture->IsValid()) {
        // The gradient goes onto a copy; on m_pPicture itself, each new choice would be laid over
        // the one before.
        CDib copy;
        if (!copy.CopyDib(m_pPicture))
            return;
        if (!m_bUnchanged)
            copy.FillGradient(pDC, &m_fillEffect, CRect(0, 0, 0, 0));
        const CRect dest(m_rectPicture.TopLeft(), CSize(copy.GetImgWidth(), copy.GetImgHeight()));
        const CRect src(0, 0, copy.GetImgWidth(), copy.GetImgHeight());
        const CDib* mask = m_pMask && m_pMask->IsValid() ? m_pMask : nullptr;
        copy.PaintAlpha(pDC, &dest, &src, mask, m_ptOffset, m_crBackground);
        return;
    }
    DrawFillEffect(pDC, m_rectPicture, m_rectPicture, &m_fillEffect);
}

// Stores the effect even without a window; only the redraw needs one. Index 7 has mode 3, whose
// group starts at 5, so its orientation is 2.
void CColorEffectDlg::SelectPreview(int index)
{
    if (index < 0 || index >= kPatterns)
        return;
    m_fillEffect.nFillStyle = m_nStyle;
    m_fillEffect.nFillMode = kPatternTable[index].mode;
    // Orientation counts from the first pattern of its mode.
    int first = index;
    while (first > 0 && kPatternTable[first - 1].mode == kPatternTable[index].mode)
        --first;
    m_fillEffect.nFillOrientation = index - first;
    if (m_hWnd) {
        CClientDC dc(this);
        DrawPreview(&dc);
    }
}

BOOL CColorEffectDlg::ChooseColour(COLORREF& colour)
{
    CColorDialog dlg(colour, 0, nullptr);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    colour = dlg.GetColor();
    return TRUE;
}

// The files are rewritten first, since the thumbnails are rebuilt from them.
void CColorEffectDlg::AfterColour()
{
    RenderPreviews();
    m_wndBrowser.RebuildThumbnails();
    CClientDC dc(this);
    DrawPreview(&dc);
}

void CColorEffectDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    using namespace coloreffect;
    const Swatches kind = SwatchesOf(m_nStyle);
    BOOL stored = FALSE;
    if (kind != Swatches::None && m_rectFirstSwatch.PtInRect(point))
        stored = ChooseColour(m_fillEffect.crBegin);
    else if (kind == Swatches::Both && m_rectSecondSwatch.PtInRect(point))
        stored = ChooseColour(m_fillEffect.crEnd);
    if (stored)
        AfterColour();
    CDialog::OnLButtonDown(nFlags, point);
}

// Only m_nStyle changes here. The preview and GetFillEffect keep the earlier style until a pattern
// is picked.
void CColorEffectDlg::OnStyleChanged()
{
    UpdateData(TRUE);
    RenderPreviews();
    m_wndBrowser.RebuildThumbnails();
}

void CColorEffectDlg::OnUnchanged()
{
    if (CWnd* check = GetDlgItem(IDC_UNCHANGED))
        m_bUnchanged = check->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
    CClientDC dc(this);
    DrawPreview(&dc);
}

void CColorEffectDlg::OnPaint()
{
    CPaintDC dc(this);
    if (m_rectPanel.IsRectEmpty() && m_rectPreview.IsRectEmpty())
        FirstPaint();
    if (!m_rectPanel.IsRectEmpty()) {
        CRect r = m_rectPanel;
        r.InflateRect(1, 1);
        dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    }
    if (!m_rectPicture.IsRectEmpty()) {
        static const int kColours[coloreffect::kFrames][2] = {{COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
                                                              {COLOR_BTNSHADOW, COLOR_3DLIGHT},
                                                              {COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT}};
        CRect r = m_rectPicture;
        // Starts three pixels out and moves in by one after each frame, ending exactly on the
        // picture rectangle.
        r.InflateRect(coloreffect::kFrames, coloreffect::kFrames);
        for (const auto& c : kColours) {
            dc.Draw3dRect(&r, GetSysColor(c[0]), GetSysColor(c[1]));
            r.DeflateRect(1, 1);
        }
        // A picture smaller than the rectangle leaves this white visible around it.
        dc.FillSolidRect(&m_rectPicture, RGB(255, 255, 255));
    }
    DrawSwatches(&dc);
    DrawPreview(&dc);
}

void CColorEffectDlg::OnDestroy()
{
    CDialog::OnDestroy();
    if (!m_strFolder.IsEmpty()) {
        // The files go first because RemoveDirectory fails on a folder that is not empty.
        CAid::DeleteFolderFiles(m_strFolder);
        RemoveDirectory(m_strFolder);
    }
    delete m_pPicture;
    m_pPicture = nullptr;
    delete m_pMask;
    m_pMask = nullptr;
}
