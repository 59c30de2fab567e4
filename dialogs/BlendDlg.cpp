/*
 * Previews a picture blended over the page beneath it through a grey mask and an opacity, and lets
 * the user place, mirror and turn that mask. Handlers change a setting and call Rebuild, which
 * drops the merged image and repaints; painting goes through UpdatePreview, which recomputes only
 * what is missing. The blend rectangle arrives in picture pixels, is held in dialog coordinates
 * after the first layout, and GetBlendRect turns it back. m_pPicture and m_pPictureRegion stay the
 * caller's: the dialog reads them and never deletes them.
 */
#include "dialogs/BlendDlg.h"

#include <algorithm>

#include "dibcore/BlendMerge.h"

BEGIN_MESSAGE_MAP(CBlendDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_HSCROLL()
ON_NOTIFY(NM_RELEASEDCAPTURE, CBlendDlg::IDC_OPACITY, &CBlendDlg::OnReleasedCapture)
ON_MESSAGE(WM_KICKIDLE, &CBlendDlg::OnKickIdle)
ON_CBN_SELCHANGE(CPictureLibrary::IDC_CATEGORY, &CBlendDlg::OnCategoryChanged)
ON_BN_CLICKED(CPictureLibrary::IDC_BROWSE, &CBlendDlg::OnBrowse)
ON_BN_CLICKED(CBlendDlg::IDC_NO_MASK, &CBlendDlg::OnNoMask)
ON_COMMAND(CPicturePlacement::ID_SHRINK, &CBlendDlg::OnShrink)
ON_COMMAND(CPicturePlacement::ID_ENLARGE, &CBlendDlg::OnEnlarge)
ON_COMMAND(CPicturePlacement::ID_FLIP_H, &CBlendDlg::OnFlipH)
ON_COMMAND(CPicturePlacement::ID_FLIP_V, &CBlendDlg::OnFlipV)
ON_COMMAND(CPicturePlacement::ID_ROTATE_LEFT, &CBlendDlg::OnRotateLeft)
ON_COMMAND(CPicturePlacement::ID_ROTATE_RIGHT, &CBlendDlg::OnRotateRight)
ON_COMMAND(CPicturePlacement::ID_ROTATE_ANGLE, &CBlendDlg::OnRotateAngle)
ON_UPDATE_COMMAND_UI_RANGE(CPicturePlacement::ID_FLIP_H, CPicturePlacement::ID_ROTATE_ANGLE,
                           &CBlendDlg::OnUpdateNeedsMask)
END_MESSAGE_MAP()

CBlendDlg::CBlendDlg(CWnd* pParent) : CDialog(IDD, pParent), m_browser(this) {}

CBlendDlg::~CBlendDlg() = default;

void CBlendDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_OPACITY, m_slider);
    DDX_Control(pDX, CPictureLibrary::IDC_CATEGORY, m_comboCategory);
}

// The toolbar is made here so that it already exists when OnInitDialog runs the first layout,
// which takes it into account.
int CBlendDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    CPicturePlacement::CreateToolbar(this, m_toolbar);
    return 0;
}

// MFC's modal loop sends this message when idle. The toolbar's buttons are refreshed from here,
// and returning 0 ends the idle round.
LRESULT CBlendDlg::OnKickIdle(WPARAM, LPARAM)
{
    if (m_toolbar.m_hWnd)
        m_toolbar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    return 0;
}

void CBlendDlg::OnUpdateNeedsMask(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!m_strMaskFile.IsEmpty());
}

BOOL CBlendDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_browser.m_pOwners[slotBlend] = this;
    m_browser.Create(this);
    m_browser.ShowWindow(SW_SHOW);
    m_library.Fill(m_comboCategory, m_browser);
    // The range goes before the position: a trackbar starts out at 0 to 100 and would cut an
    // opacity of 255 down to 100.
    m_slider.SetRange(0, 255);
    m_slider.SetPageSize(16);
    m_slider.SetTicFreq(16);
    m_slider.SetPos(m_nOpacity);
    UpdatePreview();
    return TRUE;
}

// Works out the union of picture and blend rectangle, widened evenly so that the picture stays
// centred. For a 200 x 100 area, a 100 x 100 picture, a blend rectangle from x 50 to 150 and no
// object size, overX is 50, the union 200 x 100 and the fit 1. The picture gets 100 x 100 starting
// 50 pixels in, and the blend rectangle ends exactly at the area's right edge.
CRect CBlendDlg::LayoutPicture(const CRect& area, const CRect& blend, CSize picture, CSize object)
{
    const int pw = std::max<LONG>(picture.cx, 1), ph = std::max<LONG>(picture.cy, 1);
    CRect all(0, 0, pw, ph);
    if (!blend.IsRectEmpty())
        all.UnionRect(&all, &blend);
    // Equal overhangs: the smaller side grows to the larger.
    const int left = -all.left, right = all.right - pw, top = -all.top, bottom = all.bottom - ph;
    const int overX = std::max(left, right), overY = std::max(top, bottom);
    const double objW = object.cx > 0 ? object.cx : pw, objH = object.cy > 0 ? object.cy : ph;
    // The object may have other proportions than the picture; the larger ratio is used so that the
    // overhang is not underestimated on either axis.
    const double k = std::max(objW / pw, objH / ph);
    const double unionW = (pw + 2.0 * overX) * k, unionH = (ph + 2.0 * overY) * k;
    const double fit = std::min(area.Width() / unionW, area.Height() / unionH);
    const int w = static_cast<int>(objW * fit), h = static_cast<int>(objH * fit);
    const int l = area.left + (area.Width() - w) / 2, t = area.top + (area.Height() - h) / 2;
    return CRect(l, t, l + w, t + h);
}

// Mirroring and angle belong to the previous mask, so a new one starts upright.
void CBlendDlg::SetMaskFile(const CString& path)
{
    m_strMaskFile = path;
    m_bFlipH = m_bFlipV = FALSE;
    m_nAngle = 0;
    Rebuild();
}

void CBlendDlg::Rebuild()
{
    m_pMerged.reset();
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    DrawPreview(&dc);
}

// Works in stages, each kept until its input changes: the layout while m_rectPicture is empty, the
// scaled picture while its size matches, the merged image until Rebuild drops it.
void CBlendDlg::UpdatePreview()
{
    CPicturePlacement::LayoutBrowser(this, m_browser, m_rectBrowser);
    if (!m_pPicture || !m_pPicture->IsValid())
        return;
    if (m_sizePicture.cx <= 0 || m_sizePicture.cy <= 0)
        m_sizePicture = CSize(m_pPicture->GetImgWidth(), m_pPicture->GetImgHeight());
    // Runs once, as it fills m_rectPicture. Until then m_rectPlaced is in picture pixels;
    // FromPicture converts it, so a rectangle set later must already be in dialog coordinates.
    if (m_place.m_rectPicture.IsRectEmpty() && m_place.LayoutArea(this, m_toolbar, m_rectPreviewFrame)) {
        m_place.m_rectPicture = LayoutPicture(m_place.m_rectArea, m_place.m_rectPlaced, m_sizePicture,
                                              m_rectObject.Size());
        m_place.KeepInside();
        if (!m_place.m_rectPlaced.IsRectEmpty())
            m_place.m_rectPlaced = m_place.FromPicture(m_place.m_rectPlaced, m_sizePicture.cx, m_sizePicture.cy);
    }
    if (m_place.m_rectArea.IsRectEmpty())
        return;
    const CRect& pic = m_place.m_rectPicture;
    if (m_previewPicture.IsValid() &&
        (m_previewPicture.GetImgWidth() != pic.Width() || m_previewPicture.GetImgHeight() != pic.Height()))
        m_previewPicture.Free();
    if (!m_previewPicture.IsValid()) {
        // Scaled straight from the picture: a large one is never copied whole.
        m_pPicture->ScaleCrop(&m_previewPicture, std::max(pic.Width(), 1), std::max(pic.Height(), 1),
                              CRect(-1, -1, -1, -1));
        m_previewPicture.ConvertTo24Bit();
    }
    // Plain repaints stop here. A change to mask, opacity or placement shows only after Rebuild
    // has reset m_pMerged.
    if (m_pMerged)
        return;
    auto merged = std::make_unique<CDib>();
    if (m_background.IsValid()) {
        merged->CopyDib(&m_background);
        merged->Scale(pic.Width(), pic.Height());
        merged->ConvertTo24Bit();
    } else {
        merged->InitDibData(24, pic.Width(), pic.Height(), 255);
    }
    // Without a blend rectangle the mask covers the whole picture. This follows the conversion
    // above because pic is already in dialog coordinates.
    if (m_place.m_rectPlaced.IsRectEmpty())
        m_place.m_rectPlaced = pic;
    if (m_pPictureRegion) {
        m_previewRegion.CopyRegion(m_pPictureRegion);
        m_previewRegion.Scale(merged->GetImgWidth(), merged->GetImgHeight());
    } else {
        m_previewRegion.InitRegion(merged->GetImgWidth(), merged->GetImgHeight(), 0); // all selected
    }
    // The merged image begins at the picture's corner, so the rectangle is shifted: with pic.left
    // 40, a left of 60 becomes 20. An overhang to the left gives a negative value.
    CRect where = m_place.m_rectPlaced;
    where.OffsetRect(-pic.left, -pic.top);
    std::unique_ptr<CDib> mask;
    if (!m_strMaskFile.IsEmpty() && !m_bNoMask) {
        mask.reset(LoadMask());
        // A mask that cannot be read shows the picture without one.
        if (mask) {
            mask->Scale(std::max(where.Width(), 1), std::max(where.Height(), 1));
            mask->ConvertToGray(1);
        }
    }
    MergeMaskandAlpha(*merged, m_previewPicture, &m_previewRegion, mask.get(), m_nOpacity, where);
    m_pMerged = std::move(merged);
}

// UpdatePreview comes first because it sets the rectangles used below; the handles come last so
// that the picture does not cover them.
void CBlendDlg::DrawPreview(CDC* pDC)
{
    UpdatePreview();
    m_place.DrawSurroundings(pDC, m_rectBrowser, m_rectPreviewFrame);
    if (m_place.m_rectArea.IsRectEmpty())
        return;
    if (m_pMerged)
        m_pMerged->Paint(pDC, &m_place.m_rectPicture, nullptr);
    m_place.DrawHandles(pDC);
}

// Reads the file afresh at each call and applies the total mirroring and angle once, so repeated
// turns do not degrade the mask.
CDib* CBlendDlg::LoadMask() const
{
    if (m_bNoMask || m_strMaskFile.IsEmpty())
        return nullptr;
    auto mask = std::make_unique<CDib>();
    if (mask->InitDibData(m_strMaskFile) != 1 ||
        !CPicturePlacement::Transform(*mask, nullptr, m_bFlipH, m_bFlipV, m_nAngle, false))
        return nullptr;
    return mask.release();
}

CRect CBlendDlg::GetBlendRect(CRect& rect) const
{
    rect = m_place.ToPicture(m_sizePicture.cx, m_sizePicture.cy);
    return rect;
}

// The end of one drag can arrive both as TB_ENDTRACK and as a released capture; comparing
// positions keeps the second from merging again.
void CBlendDlg::ApplySlider()
{
    if (!m_slider.m_hWnd)
        return;
    const int pos = m_slider.GetPos();
    if (pos == m_nOpacity)
        return;
    m_nOpacity = pos;
    Rebuild();
}

void CBlendDlg::OnHScroll(UINT nSBCode, UINT, CScrollBar* pScrollBar)
{
    // A move ends with TB_ENDTRACK whether made by the mouse or by keys; the thumb being dragged
    // changes nothing until then.
    if (nSBCode == TB_ENDTRACK && reinterpret_cast<CWnd*>(pScrollBar) != nullptr &&
        reinterpret_cast<CWnd*>(pScrollBar)->GetDlgCtrlID() == IDC_OPACITY)
        ApplySlider();
}

void CBlendDlg::OnReleasedCapture(NMHDR*, LRESULT* pResult)
{
    ApplySlider();
    *pResult = 0;
}

void CBlendDlg::OnOK()
{
    // The opacity is the one the slider shows.
    if (m_slider.m_hWnd)
        m_nOpacity = m_slider.GetPos();
    CDialog::OnOK();
}

void CBlendDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawPreview(&dc);
}

// Only the merged image goes. Placement, mask file, angle and opacity remain for the caller to
// read after the dialog closes.
void CBlendDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_pMerged.reset();
}

void CBlendDlg::OnLButtonDown(UINT, CPoint point)
{
    m_place.ButtonDown(this, point);
}

void CBlendDlg::OnMouseMove(UINT, CPoint point)
{
    m_place.MouseMove(this, point);
}

void CBlendDlg::OnLButtonUp(UINT, CPoint)
{
    if (m_place.ButtonUp(this))
        Rebuild();
}

void CBlendDlg::OnCategoryChanged()
{
    m_library.OnSelChange(this, m_comboCategory, m_browser, GetDlgItem(CPictureLibrary::IDC_BROWSE));
}

void CBlendDlg::OnBrowse()
{
    m_library.OnBrowse(this, m_comboCategory, m_browser);
}

// The mask file is kept, so clearing the box brings the same mask back.
void CBlendDlg::OnNoMask()
{
    m_bNoMask = IsDlgButtonChecked(IDC_NO_MASK);
    Rebuild();
}

void CBlendDlg::OnShrink()
{
    m_place.Shrink();
    Rebuild();
}

void CBlendDlg::OnEnlarge()
{
    m_place.Enlarge();
    Rebuild();
}

void CBlendDlg::OnFlipH()
{
    if (m_strMaskFile.IsEmpty())
        return;
    // On a turned mask, left-right on screen may be up-down in the file, so the angle decides
    // which flag is toggled.
    BOOL& flag = CPicturePlacement::FlipsHorizontalFlag(m_nAngle, true) ? m_bFlipH : m_bFlipV;
    flag = !flag;
    Rebuild();
}

void CBlendDlg::OnFlipV()
{
    if (m_strMaskFile.IsEmpty())
        return;
    BOOL& flag = CPicturePlacement::FlipsHorizontalFlag(m_nAngle, false) ? m_bFlipH : m_bFlipV;
    flag = !flag;
    Rebuild();
}

void CBlendDlg::OnRotateLeft()
{
    if (m_strMaskFile.IsEmpty())
        return;
    // The angle accumulates without wrapping: four left turns from 0 give -360.
    m_nAngle -= 90;
    Rebuild();
}

void CBlendDlg::OnRotateRight()
{
    if (m_strMaskFile.IsEmpty())
        return;
    m_nAngle += 90;
    Rebuild();
}

void CBlendDlg::OnRotateAngle()
{
    if (m_strMaskFile.IsEmpty() ||
        !CPicturePlacement::AskAngle(this, m_strMaskFile, m_bFlipH, m_bFlipV, m_nAngle))
        return;
    Rebuild();
}
