/*
 * Lets the user lay a frame over a picture, move, flip and turn it, and gives the caller the
 * turned frame as bitmap files together with its rectangle in picture pixels. The handlers change
 * a flag, the angle or the placement and then call Rebuild, which discards the old preview and
 * draws a new one. UpdatePreview works in stages, from layout to scaled picture, decoded frame and
 * merged result, and reuses stages that still fit. The preview uses small copies, while
 * GetFrameFile starts again from the frame file. With m_bPageFrame set, the mouse does not move
 * the frame and no handles are drawn.
 */
#include "dialogs/FrameDlg.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "dibcore/DibFile.h"

BEGIN_MESSAGE_MAP(CFrameDlg, CDialog)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_KICKIDLE, &CFrameDlg::OnKickIdle)
ON_CBN_SELCHANGE(CPictureLibrary::IDC_CATEGORY, &CFrameDlg::OnCategoryChanged)
ON_BN_CLICKED(CPictureLibrary::IDC_BROWSE, &CFrameDlg::OnBrowse)
ON_BN_CLICKED(CFrameDlg::IDC_NO_FRAME, &CFrameDlg::OnNoFrame)
ON_COMMAND(CPicturePlacement::ID_SHRINK, &CFrameDlg::OnShrink)
ON_COMMAND(CPicturePlacement::ID_ENLARGE, &CFrameDlg::OnEnlarge)
ON_COMMAND(CPicturePlacement::ID_FLIP_H, &CFrameDlg::OnFlipH)
ON_COMMAND(CPicturePlacement::ID_FLIP_V, &CFrameDlg::OnFlipV)
ON_COMMAND(CPicturePlacement::ID_ROTATE_LEFT, &CFrameDlg::OnRotateLeft)
ON_COMMAND(CPicturePlacement::ID_ROTATE_RIGHT, &CFrameDlg::OnRotateRight)
ON_COMMAND(CPicturePlacement::ID_ROTATE_ANGLE, &CFrameDlg::OnRotateAngle)
ON_UPDATE_COMMAND_UI_RANGE(CPicturePlacement::ID_FLIP_H, CPicturePlacement::ID_ROTATE_ANGLE,
                           &CFrameDlg::OnUpdateNeedsFrame)
END_MESSAGE_MAP()

namespace frame_dlg_impl {

// The picture's proportions fitted into the area and centred.
CRect FitCentred(const CRect& area, int w, int h, float& scale)
{
    // An empty size would divide by zero below.
    w = std::max(w, 1);
    h = std::max(h, 1);
    const float sx = static_cast<float>(area.Width()) / w, sy = static_cast<float>(area.Height()) / h;
    // The smaller factor makes both sides fit. A 600 x 300 picture in a 300 x 200 area gives 0.5
    // and 0.67, so it becomes 300 x 150 with 25 free above and below.
    scale = std::min(sx, sy);
    // Rounding down keeps the result inside the area, but a very thin picture can end up with a
    // side of 0; UpdatePreview raises such sides to 1 before it scales.
    const int cw = static_cast<int>(w * scale), ch = static_cast<int>(h * scale);
    const int left = area.left + (area.Width() - cw) / 2, top = area.top + (area.Height() - ch) / 2;
    return CRect(left, top, left + cw, top + ch);
}

// Removes a file that is in the way; a file that cannot be removed stops the save.
bool ClearWay(const CString& path)
{
    // True if nothing is there or the removal worked.
    return ::access(path.GetString(), F_OK) != 0 || std::remove(path.GetString()) == 0;
}

} // namespace frame_dlg_impl

CFrameDlg::CFrameDlg(CWnd* pParent) : CDialog(IDD, pParent), m_browser(this) {}

CFrameDlg::~CFrameDlg() = default;

void CFrameDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, CPictureLibrary::IDC_CATEGORY, m_comboCategory);
}

int CFrameDlg::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    CPicturePlacement::CreateToolbar(this, m_toolbar);
    return 0;
}

LRESULT CFrameDlg::OnKickIdle(WPARAM, LPARAM)
{
    if (m_toolbar.m_hWnd)
        m_toolbar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    return 0;
}

void CFrameDlg::OnUpdateNeedsFrame(CCmdUI* pCmdUI)
{
    // The flip and turn handlers make the same test themselves, so they do nothing without a frame
    // even if called another way.
    pCmdUI->Enable(!m_strFrameFile.IsEmpty());
}

BOOL CFrameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Set before the panel is created and filled, so that it has its owner from the start.
    m_browser.m_pOwners[slotFrame] = this;
    m_browser.Create(this);
    m_browser.ShowWindow(SW_SHOW);
    m_library.Fill(m_comboCategory, m_browser);
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    // The check box that turns the frame off is offered for page frames only.
    if (CWnd* noFrame = GetDlgItem(IDC_NO_FRAME))
        noFrame->ShowWindow(m_bPageFrame ? SW_SHOW : SW_HIDE);
    UpdatePreview();
    return TRUE;
}

void CFrameDlg::SetFrameFile(const CString& path)
{
    m_strFrameFile = path;
    // A new frame starts unturned and unflipped; the rectangle it is placed in is not reset here.
    m_bFlipH = m_bFlipV = FALSE;
    m_nAngle = 0;
    Rebuild();
}

void CFrameDlg::Rebuild()
{
    DropPreview();
    // A frame may be set before the dialog is opened. The state is then kept, and the first
    // preview is made once the window exists.
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    DrawPreview(&dc);
}

void CFrameDlg::UpdatePreview()
{
    using namespace frame_dlg_impl;
    CPicturePlacement::LayoutBrowser(this, m_browser, m_rectBrowser);
    // The placement is worked out only while the picture rectangle is still empty. Running it
    // again would convert m_rectPlaced from picture pixels a second time.
    if (m_place.m_rectPicture.IsRectEmpty() && m_pPicture && m_pPicture->IsValid() &&
        m_place.LayoutArea(this, m_toolbar, m_rectPreviewFrame)) {
        const CRect& area = m_place.m_rectArea;
        const int w = m_rectPictureRect.IsRectEmpty() ? m_pPicture->GetImgWidth() : m_rectPictureRect.Width();
        const int h = m_rectPictureRect.IsRectEmpty() ? m_pPicture->GetImgHeight() : m_rectPictureRect.Height();
        // Kept because GetPictureRect needs the same size to convert back to picture pixels.
        if (m_rectPictureRect.IsRectEmpty())
            m_rectPictureRect = CRect(0, 0, w, h);
        m_place.m_rectPicture = FitCentred(area, w, h, m_fFitScale);
        if (!m_bPageFrame)
            m_place.KeepInside();
        // A frame rectangle the caller gave in picture pixels.
        if (!m_place.m_rectPlaced.IsRectEmpty())
            m_place.m_rectPlaced = m_place.FromPicture(m_place.m_rectPlaced, w, h);
    }
    if (m_place.m_rectArea.IsRectEmpty() || !m_pPicture || !m_pPicture->IsValid())
        return;
    // The scaled copy is good for one size only; after a change of the rectangle it is made anew.
    if (m_previewPicture.IsValid() && (m_previewPicture.GetImgWidth() != m_place.m_rectPicture.Width() ||
                                       m_previewPicture.GetImgHeight() != m_place.m_rectPicture.Height()))
        m_previewPicture.Free();
    if (!m_previewPicture.IsValid()) {
        // Scaled straight from the picture: a large one is never copied whole.
        m_pPicture->ScaleCrop(&m_previewPicture, std::max(m_place.m_rectPicture.Width(), 1), std::max(m_place.m_rectPicture.Height(), 1),
                              CRect(-1, -1, -1, -1));
        m_previewPicture.ConvertTo24Bit();
    }
    // A plain repaint ends here and reuses the merged picture. Any change to the frame therefore
    // has to go through Rebuild to become visible.
    if (m_pMerged)
        return;
    auto merged = std::make_unique<CDib>();
    // The merge writes into a copy, so m_previewPicture stays free of the frame and serves the
    // next merge.
    merged->CopyDib(&m_previewPicture);
    if (!m_strFrameFile.IsEmpty() && !m_bNoFrame) {
        // The decoded frame is kept while the same file stays chosen: turns and drags redo
        // only the small work.
        if (m_strCachedFrame != m_strFrameFile) {
            // Noted before the load, so a file that cannot be read is not tried again at each
            // repaint; the picture is then shown without a frame.
            m_strCachedFrame = m_strFrameFile;
            m_frameCache.Free();
            CDib* loaded = nullptr;
            if (m_frameCache.InitFrameDib(loaded, m_strFrameFile) == 0)
                m_frameCache.Free();
            // Takes ownership of the alpha picture, or clears the old one if the new frame has
            // none.
            m_pAlphaCache.reset(loaded);
        }
        CDib frame;
        // Scaling and turning change a picture in place, so they get copies of the frame and its
        // alpha.
        if (m_frameCache.IsValid() && frame.CopyDib(&m_frameCache)) {
            std::unique_ptr<CDib> alphaOwner;
            if (m_pAlphaCache) {
                alphaOwner = std::make_unique<CDib>();
                alphaOwner->CopyDib(m_pAlphaCache.get());
            }
            CDib* alpha = alphaOwner.get();
            // Without a rectangle from the caller the frame starts out covering the whole picture.
            if (m_place.m_rectPlaced.IsRectEmpty())
                m_place.m_rectPlaced = m_place.m_rectPicture;
            const CRect& fr = m_place.m_rectPlaced;
            const int fw = std::max(fr.Width(), 1), fh = std::max(fr.Height(), 1);
            if (m_nAngle % 90 == 0) {
                // Quarter turns: scaled first, so that only the preview's pixels are turned.
                const bool across = (m_nAngle / 90) % 2 != 0;
                // An odd quarter turn swaps the sides: for a 200 x 100 target the frame is scaled
                // to 100 x 200 and the turn makes it 200 x 100. This holds for -90 too, since -1 %
                // 2 is not 0.
                frame.Scale(across ? fh : fw, across ? fw : fh);
                if (alpha)
                    alpha->Scale(across ? fh : fw, across ? fw : fh);
                CPicturePlacement::Transform(frame, alpha, m_bFlipH, m_bFlipV, m_nAngle, true);
            } else {
                // At other angles the turn changes the proportions, so scaling comes last and fits
                // the turned result to the rectangle. The alpha takes the same steps to stay
                // aligned with the frame.
                CPicturePlacement::Transform(frame, alpha, m_bFlipH, m_bFlipV, m_nAngle, true);
                frame.Scale(fw, fh);
                if (alpha)
                    alpha->Scale(fw, fh);
            }
            frame.ConvertTo24Bit();
            const CDibRegion* region = nullptr;
            if (m_pPictureRegion) {
                // The caller's region keeps its size; a copy is scaled to the preview.
                m_previewRegion.CopyRegion(m_pPictureRegion);
                m_previewRegion.Scale(merged->GetImgWidth(), merged->GetImgHeight());
                region = &m_previewRegion;
            }
            // The placement is in dialog coordinates, the merged picture starts at 0,0. With the
            // picture at 170 and the frame at 160, the frame goes to -10.
            CRect where = fr;
            where.OffsetRect(-m_place.m_rectPicture.left, -m_place.m_rectPicture.top);
            merged->Merge(&frame, region, CRect(0, 0, merged->GetImgWidth(), merged->GetImgHeight()), where, alpha);
        }
    }
    m_pMerged = std::move(merged);
}

void CFrameDlg::DrawPreview(CDC* pDC)
{
    // Costs little when nothing has changed, so each paint can call it.
    UpdatePreview();
    m_place.DrawSurroundings(pDC, m_rectBrowser, m_rectPreviewFrame);
    if (m_place.m_rectArea.IsRectEmpty())
        return;
    const CRect& pic = m_place.m_rectPicture;
    if (m_pMerged)
        m_pMerged->Paint(pDC, &pic, nullptr);
    if (!m_bPageFrame)
        m_place.DrawHandles(pDC);
}

void CFrameDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawPreview(&dc);
}

void CFrameDlg::OnDestroy()
{
    CDialog::OnDestroy();
    m_pMerged.reset();
}

void CFrameDlg::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bPageFrame)
        m_place.ButtonDown(this, point);
}

void CFrameDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bPageFrame)
        m_place.MouseMove(this, point);
}

void CFrameDlg::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The merge waits for the button to be released; moves during a drag do not redo it.
    if (!m_bPageFrame && m_place.ButtonUp(this))
        Rebuild();
}

void CFrameDlg::OnCategoryChanged()
{
    m_library.OnSelChange(this, m_comboCategory, m_browser, GetDlgItem(CPictureLibrary::IDC_BROWSE));
}

void CFrameDlg::OnBrowse()
{
    m_library.OnBrowse(this, m_comboCategory, m_browser);
}

void CFrameDlg::OnNoFrame()
{
    // Only hides the frame in the preview: file, flips and angle stay, and clearing the box brings
    // them back.
    m_bNoFrame = IsDlgButtonChecked(IDC_NO_FRAME);
    Rebuild();
}

void CFrameDlg::OnShrink()
{
    m_place.Shrink();
    // The scaled picture was made for the old size.
    m_previewPicture.Free();
    Rebuild();
}

void CFrameDlg::OnEnlarge()
{
    m_place.Enlarge();
    m_previewPicture.Free();
    Rebuild();
}

void CFrameDlg::OnFlipH()
{
    if (m_strFrameFile.IsEmpty())
        return;
    // The flags belong to the frame's own axes. When it lies on its side, a flip that looks
    // horizontal concerns its other axis, so the angle decides which flag is toggled.
    BOOL& flag = CPicturePlacement::FlipsHorizontalFlag(m_nAngle, true) ? m_bFlipH : m_bFlipV;
    flag = !flag;
    Rebuild();
}

void CFrameDlg::OnFlipV()
{
    if (m_strFrameFile.IsEmpty())
        return;
    BOOL& flag = CPicturePlacement::FlipsHorizontalFlag(m_nAngle, false) ? m_bFlipH : m_bFlipV;
    flag = !flag;
    Rebuild();
}

void CFrameDlg::OnRotateLeft()
{
    if (m_strFrameFile.IsEmpty())
        return;
    // The angle is not wrapped: four left turns give -360, which UpdatePreview still treats as an
    // even number of quarter turns.
    m_nAngle -= 90;
    Rebuild();
}

void CFrameDlg::OnRotateRight()
{
    if (m_strFrameFile.IsEmpty())
        return;
    m_nAngle += 90;
    Rebuild();
}

void CFrameDlg::OnRotateAngle()
{
    if (m_strFrameFile.IsEmpty() ||
        !CPicturePlacement::AskAngle(this, m_strFrameFile, m_bFlipH, m_bFlipV, m_nAngle))
        return;
    Rebuild();
}

CString CFrameDlg::GetFrameFile()
{
    using frame_dlg_impl::ClearWay;
    CDib frame;
    CDib* alpha = nullptr;
    // Decoded from the file again, because the preview holds only a reduced frame. Every failure
    // in this method returns an empty path.
    if (m_strFrameFile.IsEmpty() || frame.InitFrameDib(alpha, m_strFrameFile) == 0)
        return "";
    // Owned from here on, so the early returns below free the alpha picture.
    std::unique_ptr<CDib> alphaOwner(alpha);
    if (!CPicturePlacement::Transform(frame, alpha, m_bFlipH, m_bFlipV, m_nAngle, true))
        return "";
    char temp[MAX_PATH] = {};
    if (GetTempPath(MAX_PATH, temp) == 0)
        return "";
    // The name is fixed for each mode, so a later call replaces the files of an earlier one.
    const CString path = CString(temp) + (m_bPageFrame ? "frame.bmp" : "imgframe.bmp");
    const CString companion = ConAphpaFileName(path);
    // The caller reads both files: a frame without its alpha, or an old alpha beside a new frame,
    // would be a different frame.
    if (!ClearWay(path) || !ClearWay(companion) || !frame.SaveDibData(path))
        return "";
    if (alpha && !alpha->SaveDibData(companion)) {
        std::remove(path.GetString());
        return "";
    }
    return path;
}

void CFrameDlg::GetPictureRect(CRect& rect) const
{
    // Relies on the size UpdatePreview stored, so the dialog must have laid out its picture first.
    rect = m_place.ToPicture(m_rectPictureRect.Width(), m_rectPictureRect.Height());
}
