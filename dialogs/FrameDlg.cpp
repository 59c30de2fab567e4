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
ON_UPDATE_COMMAND_UI_RANGE(CPicturePlacement::ID_FLIP_H, CPicturePlacement::ID_ROTATE_ANGLE,
                           &CFrameDlg::OnUpdateNeedsFrame)
END_MESSAGE_MAP()

namespace frame_dlg_impl {

CRect ControlRect(CWnd* dlg, int id)
{
    CRect r;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
    }
    return r;
}

// The picture's proportions fitted into the area and centred.
CRect FitCentred(const CRect& area, int w, int h, float& scale)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    const float sx = static_cast<float>(area.Width()) / w, sy = static_cast<float>(area.Height()) / h;
    scale = std::min(sx, sy);
    const int cw = static_cast<int>(w * scale), ch = static_cast<int>(h * scale);
    const int left = area.left + (area.Width() - cw) / 2, top = area.top + (area.Height() - ch) / 2;
    return CRect(left, top, left + cw, top + ch);
}

// Removes a file that is in the way; a file that cannot be removed stops the save.
bool ClearWay(const CString& path)
{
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
    static const UINT buttons[] = {CPicturePlacement::ID_FLIP_H, CPicturePlacement::ID_FLIP_V,
                                   CPicturePlacement::ID_ROTATE_LEFT, CPicturePlacement::ID_ROTATE_RIGHT,
                                   CPicturePlacement::ID_ROTATE_ANGLE};
    if (m_toolbar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                           WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0),
                           AFX_IDW_TOOLBAR)) {
        m_toolbar.LoadBitmapId(CPicturePlacement::IDB_TOOLBAR);
        m_toolbar.SetButtons(buttons, 5);
        RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    }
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
    pCmdUI->Enable(!m_strFrameFile.IsEmpty());
}

BOOL CFrameDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_browser.m_pOwners[slotFrame] = this;
    m_browser.Create(this);
    m_browser.ShowWindow(SW_SHOW);
    m_library.Fill(m_comboCategory, m_browser);
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle);
    if (CWnd* noFrame = GetDlgItem(IDC_NO_FRAME))
        noFrame->ShowWindow(m_bPageFrame ? SW_SHOW : SW_HIDE);
    UpdatePreview();
    return TRUE;
}

void CFrameDlg::SetFrameFile(const CString& path)
{
    m_strFrameFile = path;
    m_bFlipH = m_bFlipV = FALSE;
    m_nAngle = 0;
    Rebuild();
}

void CFrameDlg::Rebuild()
{
    m_pMerged.reset();
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    DrawPreview(&dc);
}

void CFrameDlg::UpdatePreview()
{
    using namespace frame_dlg_impl;
    if (m_rectBrowser.IsRectEmpty() && GetDlgItem(CPicturePlacement::IDC_BROWSER_BOTTOM)) {
        const CRect combo = ControlRect(this, CPictureLibrary::IDC_CATEGORY);
        const CRect browse = ControlRect(this, CPictureLibrary::IDC_BROWSE);
        const CRect bottom = ControlRect(this, CPicturePlacement::IDC_BROWSER_BOTTOM);
        m_rectBrowser = CRect(combo.left, std::max(combo.bottom, browse.bottom) + 3, browse.right, bottom.bottom);
        if (m_browser.m_hWnd)
            m_browser.MoveWindow(&m_rectBrowser);
    }
    if (m_place.m_rectArea.IsRectEmpty() && GetDlgItem(CPicturePlacement::IDC_PREVIEW_TOPLEFT) &&
        GetDlgItem(CPicturePlacement::IDC_PREVIEW_BOTTOMRIGHT) && m_pPicture && m_pPicture->IsValid()) {
        m_rectPreviewFrame = CRect(ControlRect(this, CPicturePlacement::IDC_PREVIEW_TOPLEFT).TopLeft(),
                                   ControlRect(this, CPicturePlacement::IDC_PREVIEW_BOTTOMRIGHT).BottomRight());
        int toolbarHeight = 0;
        if (m_toolbar.m_hWnd) {
            CRect bar;
            m_toolbar.GetWindowRect(&bar);
            toolbarHeight = bar.Height();
            constexpr int kButtonWidth = 23; // a 16-pixel picture with the toolbar's padding
            m_toolbar.SetWindowPos(nullptr, m_rectPreviewFrame.left, m_rectPreviewFrame.top, kButtonWidth * 5 + 8,
                                   toolbarHeight, SWP_NOZORDER);
        }
        CRect area = m_rectPreviewFrame;
        area.top += toolbarHeight;
        area.DeflateRect(3, 3);
        m_place.m_rectArea = area;
        const int w = m_rectPictureRect.IsRectEmpty() ? m_pPicture->GetImgWidth() : m_rectPictureRect.Width();
        const int h = m_rectPictureRect.IsRectEmpty() ? m_pPicture->GetImgHeight() : m_rectPictureRect.Height();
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
    if (m_previewPicture.IsValid() && (m_previewPicture.GetImgWidth() != m_place.m_rectPicture.Width() ||
                                       m_previewPicture.GetImgHeight() != m_place.m_rectPicture.Height()))
        m_previewPicture.Free();
    if (!m_previewPicture.IsValid()) {
        m_previewPicture.CopyDib(m_pPicture);
        m_previewPicture.Scale(m_place.m_rectPicture.Width(), m_place.m_rectPicture.Height());
        m_previewPicture.ConvertTo24Bit();
    }
    if (m_pMerged)
        return;
    auto merged = std::make_unique<CDib>();
    merged->CopyDib(&m_previewPicture);
    if (!m_strFrameFile.IsEmpty() && !m_bNoFrame) {
        CDib frame;
        CDib* alpha = nullptr;
        if (frame.InitFrameDib(alpha, m_strFrameFile) != 0) {
            std::unique_ptr<CDib> alphaOwner(alpha);
            CPicturePlacement::Transform(frame, alpha, m_bFlipH, m_bFlipV, m_nAngle, true);
            if (m_place.m_rectPlaced.IsRectEmpty())
                m_place.m_rectPlaced = m_place.m_rectPicture;
            const CRect& fr = m_place.m_rectPlaced;
            frame.Scale(std::max(fr.Width(), 1), std::max(fr.Height(), 1));
            frame.ConvertTo24Bit();
            if (alpha)
                alpha->Scale(std::max(fr.Width(), 1), std::max(fr.Height(), 1));
            const CDibRegion* region = nullptr;
            if (m_pPictureRegion) {
                m_previewRegion.CopyRegion(m_pPictureRegion);
                m_previewRegion.Scale(merged->GetImgWidth(), merged->GetImgHeight());
                region = &m_previewRegion;
            }
            CRect where = fr;
            where.OffsetRect(-m_place.m_rectPicture.left, -m_place.m_rectPicture.top);
            merged->Merge(&frame, region, CRect(0, 0, merged->GetImgWidth(), merged->GetImgHeight()), where, alpha);
        }
    }
    m_pMerged = std::move(merged);
}

void CFrameDlg::DrawPreview(CDC* pDC)
{
    UpdatePreview();
    if (!m_rectBrowser.IsRectEmpty()) {
        CRect r = m_rectBrowser;
        r.InflateRect(1, 1);
        pDC->Draw3dRect(&r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    }
    if (m_place.m_rectArea.IsRectEmpty())
        return;
    CRect bevel = m_rectPreviewFrame;
    const int colours[3][2] = {{COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
                               {COLOR_BTNSHADOW, COLOR_3DLIGHT},
                               {COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT}};
    for (const auto& c : colours) {
        pDC->Draw3dRect(&bevel, GetSysColor(c[0]), GetSysColor(c[1]));
        bevel.DeflateRect(1, 1);
    }
    // Around the picture: the menu colour, over the area grown by 2.
    CRect around = m_place.m_rectArea;
    around.InflateRect(2, 2);
    const CRect& pic = m_place.m_rectPicture;
    const COLORREF menu = GetSysColor(COLOR_MENU);
    pDC->FillSolidRect(around.left, around.top, around.Width(), pic.top - around.top, menu);
    pDC->FillSolidRect(around.left, pic.bottom, around.Width(), around.bottom - pic.bottom, menu);
    pDC->FillSolidRect(around.left, pic.top, pic.left - around.left, pic.Height(), menu);
    pDC->FillSolidRect(pic.right, pic.top, around.right - pic.right, pic.Height(), menu);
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
    m_bNoFrame = IsDlgButtonChecked(IDC_NO_FRAME);
    Rebuild();
}

void CFrameDlg::OnShrink()
{
    m_place.Shrink();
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

CString CFrameDlg::GetFrameFile()
{
    using frame_dlg_impl::ClearWay;
    CDib frame;
    CDib* alpha = nullptr;
    if (m_strFrameFile.IsEmpty() || frame.InitFrameDib(alpha, m_strFrameFile) == 0)
        return "";
    std::unique_ptr<CDib> alphaOwner(alpha);
    if (!CPicturePlacement::Transform(frame, alpha, m_bFlipH, m_bFlipV, m_nAngle, true))
        return "";
    char temp[MAX_PATH] = {};
    if (GetTempPath(MAX_PATH, temp) == 0)
        return "";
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
    rect = m_place.ToPicture(m_rectPictureRect.Width(), m_rectPictureRect.Height());
}
