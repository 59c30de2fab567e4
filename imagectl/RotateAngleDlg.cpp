// One source for both deliverables: the control builds it as it stands and makes the preview from
// its own picture; the editor builds it with MIROVEL_ROTATE_DLG_EDITOR, its callers handing over the
// preview (dialogs/RotateAngleDlg.cpp).
#include "imagectl/RotateAngleDlg.h"

#include <cmath>
#include <cstdlib>

#include "dibcore/Dib.h"
#ifndef MIROVEL_ROTATE_DLG_EDITOR
#include "imagectl/ImageCtrl.h"
#endif
#include "platform/gdi/GdiDefs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/window/WindowDC.h"

namespace imagectl_rotatedlg {

constexpr double kPi = 3.14159265;
// The knob's centre runs on a circle of 94, so with its outer half-size of 5 it reaches 99 and
// stays inside the dial's radius of 100.
constexpr int kKnobRadius = 94;
constexpr int kKnobOuter = 5;
constexpr int kKnobInner = 3;
constexpr COLORREF kKnobColour = 0x0000FF;
constexpr COLORREF kKnobCentre = 0x00FFFF;
// The bitmap covers pixels 30 to 230, which puts its middle pixel at 130, the same as kCentre.
// Moving one means moving the other.
constexpr int kDialOrigin = 30;
constexpr int kDialSide = 201;
// A picture filling this box has a half-diagonal of about 71, so its corners stay clear of the
// knob at any angle.
constexpr int kPreviewBox = 100;

struct Placement {
    int id, x, y, cx, cy;
};
// Position and size are client pixels, not dialog units, because the dial is drawn and hit-tested
// at fixed pixel positions.
constexpr Placement kPlacements[] = {
    {CRotateAngleDlg::kDialFrame, 12, 12, 232, 260}, {CRotateAngleDlg::kAngleLabel, 65, 240, 50, 18},
    {CRotateAngleDlg::kAngleEdit, 120, 240, 60, 18}, {IDOK, 42, 288, 68, 21},
    {IDCANCEL, 148, 288, 68, 21},
};

} // namespace imagectl_rotatedlg

BEGIN_MESSAGE_MAP(CRotateAngleDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_RBUTTONUP()
ON_EN_CHANGE(CRotateAngleDlg::kAngleEdit, &CRotateAngleDlg::OnAngleChange)
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CRotateAngleDlg::CRotateAngleDlg(CWnd* pParent, CImageCtrl* pCtrl) : CDialog(IDD, pParent), m_pCtrl(pCtrl) {}

CRotateAngleDlg::~CRotateAngleDlg()
{
    delete m_pPreview;
}

void CRotateAngleDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kAngleEdit, m_nAngle);
}

BOOL CRotateAngleDlg::OnInitDialog()
{
    using namespace imagectl_rotatedlg;
    CDialog::OnInitDialog();
    CRect window;
    GetWindowRect(&window);
    const CPoint centre = window.CenterPoint();
    // The window is 345 high but starts 190 above the old centre, so it sits a little higher than
    // it did.
    MoveWindow(centre.x - 130, centre.y - 190, 260, 345);
    for (const Placement& p : kPlacements)
        if (CWnd* item = GetDlgItem(p.id))
            item->MoveWindow(p.x, p.y, p.cx, p.cy);
#ifndef MIROVEL_ROTATE_DLG_EDITOR
    if (m_pCtrl) {
        // A preview set earlier by the caller is replaced when there is a control to make one;
        // without a control it stays.
        delete m_pPreview;
        m_pPreview = new CDib;
        CSize box(kPreviewBox, kPreviewBox);
        // On failure the pointer goes back to null, which DrawDial takes as a dial without a
        // picture.
        if (!m_pCtrl->MakePreviewDib(m_pPreview, &box, TRUE)) {
            delete m_pPreview;
            m_pPreview = nullptr;
        }
    }
#endif
    return TRUE;
}

// Compares squares, so no root is needed: 100 pixels from the centre gives 10000 < 10001 and
// counts as on the dial. The wide type leaves room for squares of distant points.
bool CRotateAngleDlg::OnDial(CPoint pt)
{
    const long long dx = pt.x - kCentre, dy = pt.y - kCentre;
    return dx * dx + dy * dy < static_cast<long long>(kRadius) * kRadius + 1;
}

int CRotateAngleDlg::AngleOf(CPoint pt)
{
    const int dx = pt.x - kCentre, dy = pt.y - kCentre;
    const double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    if (r == 0)
        return 0;
    // The arcsine gives the angle from the vertical, 0 to 90, rounded to whole degrees; the side
    // of the centre then picks the quadrant. The point (180, 180) is 50 right and 50 below, so t
    // is 45 and the result 135; (80, 180) gives -135.
    const int t = static_cast<int>(std::asin(std::abs(dx) / r) * 180 / imagectl_rotatedlg::kPi + 0.5);
    if (pt.y <= kCentre)
        return pt.x >= kCentre ? t : -t;
    return pt.x >= kCentre ? 180 - t : t - 180;
}

void CRotateAngleDlg::SetAngleFrom(CPoint point)
{
    // The centre has no direction: the angle stays as it was.
    if (point == CPoint(kCentre, kCentre))
        return;
    const int angle = AngleOf(point);
    if (angle == m_nAngle)
        return;
    // The new angle is stored first, then written to the edit field. The change notification this
    // raises runs OnAngleChange, which folds the angle and redraws, so there is no drawing here. A
    // drag to -90 shows -90 in the field and leaves m_nAngle at 270.
    m_nAngle = angle;
    SetDlgItemInt(kAngleEdit, static_cast<UINT>(angle), TRUE);
}

// Serves both mouse buttons. A press on the dial sets the angle at once, and the capture keeps the
// drag going when the mouse leaves the window.
void CRotateAngleDlg::Press(CPoint point)
{
    if (!OnDial(point))
        return;
    SetAngleFrom(point);
    SetCapture();
    m_bDragging = TRUE;
}

void CRotateAngleDlg::Release(CPoint point)
{
    if (!m_bDragging)
        return;
    ReleaseCapture();
    m_bDragging = FALSE;
    // OnMouseMove does not update m_bOverDial during a drag, so a release off the dial has to
    // clear it here.
    if (!OnDial(point))
        m_bOverDial = FALSE;
}

void CRotateAngleDlg::OnLButtonDown(UINT, CPoint point)
{
    Press(point);
}

void CRotateAngleDlg::OnRButtonDown(UINT, CPoint point)
{
    Press(point);
}

void CRotateAngleDlg::OnLButtonUp(UINT, CPoint point)
{
    Release(point);
}

void CRotateAngleDlg::OnRButtonUp(UINT, CPoint point)
{
    Release(point);
}

void CRotateAngleDlg::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging) {
        // During a drag the distance from the centre does not matter, only the direction, so the
        // dial test is left out.
        SetAngleFrom(point);
        return;
    }
    const bool on = OnDial(point);
    // The cursor is loaded only on entering the dial; after that OnSetCursor keeps it.
    if (on && !m_bOverDial) {
        if (HCURSOR cursor = LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kDialCursor)))
            SetCursor(cursor);
        m_bOverDial = TRUE;
    } else if (!on) {
        m_bOverDial = FALSE;
    }
}

BOOL CRotateAngleDlg::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Returning TRUE stops the default handling, which would put the ordinary cursor back.
    if (m_bOverDial)
        return TRUE;
    return CDialog::OnSetCursor(pWnd, nHitTest, message);
}

void CRotateAngleDlg::OnAngleChange()
{
    // An empty or unreadable field reads as 0. Then -90 becomes 270 and -725 becomes 355, while
    // 725 becomes 5. A value of 360 stays 360, and 720 also ends there.
    int angle = static_cast<int>(GetDlgItemInt(kAngleEdit, nullptr, TRUE));
    // Brought into 0..360 in whole turns (a typed number may be far out).
    if (angle < 0)
        angle += (-angle + 359) / 360 * 360;
    if (angle > 360)
        angle -= (angle - 1) / 360 * 360;
    m_nAngle = angle;
    if (!m_hWnd)
        return;
    CWindowDC dc(this);
    DrawDial(&dc);
}

void CRotateAngleDlg::OnPaint()
{
    CPaintDC dc(this);
    DrawDial(&dc);
}

void CRotateAngleDlg::DrawDial(CDC* pDC)
{
    using namespace imagectl_rotatedlg;
    double s = 0, c = 1;
    // Quarter turns get exact values, so no rounding from kPi reaches the corner arithmetic below.
    switch (m_nAngle) {
    case 90:
        s = 1, c = 0;
        break;
    case 180:
        s = 0, c = -1;
        break;
    case 270:
        s = -1, c = 0;
        break;
    default:
        s = std::sin(m_nAngle * kPi / 180);
        c = std::cos(m_nAngle * kPi / 180);
        break;
    }
    CBitmap dial;
    // The dial comes first because it paints over the knob and the picture of the previous angle.
    if (dial.LoadBitmap(kDialBitmap)) {
        CDC mem;
        mem.CreateCompatibleDC(pDC);
        CBitmap* old = mem.SelectObject(&dial);
        pDC->BitBlt(kDialOrigin, kDialOrigin, kDialSide, kDialSide, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }
    // At 0 degrees the knob's centre is (130, 36), at 90 degrees (224, 130). Both coordinates stay
    // positive, so adding 0.5 before the cast rounds to the nearest pixel.
    const int kx = static_cast<int>(kKnobRadius * s + kCentre + 0.5);
    const int ky = static_cast<int>(kCentre - kKnobRadius * c + 0.5);
    m_rectKnob.SetRect(kx - kKnobOuter, ky - kKnobOuter, kx + kKnobOuter, ky + kKnobOuter);
    // The larger disc is drawn first and the smaller one on top, leaving a ring of kKnobColour.
    for (const auto& [half, colour] : {std::pair{kKnobOuter, kKnobColour}, std::pair{kKnobInner, kKnobCentre}}) {
        CPen pen(PS_SOLID, 1, colour);
        CBrush brush(colour);
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        pDC->Ellipse(kx - half, ky - half, kx + half, ky + half);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    // A paint before the preview exists shows the dial only.
    if (!m_pPreview || !m_pPreview->IsValid())
        return;
    // The turn is made on a copy, so every redraw starts from the unturned preview and losses do
    // not add up.
    CDib work;
    if (!work.CopyDib(m_pPreview))
        return;
    // Taken before Rotate, as the clip needs the corners of the original picture. A 100 by 60
    // preview at 90 degrees gives x from 100 to 160 and y from 80 to 180.
    const double w = work.GetImgWidth(), h = work.GetImgHeight();
    const auto A = static_cast<LONG>(w * c / 2), B = static_cast<LONG>(h * s / 2);
    const auto C = static_cast<LONG>(w * s / 2), D = static_cast<LONG>(h * c / 2);
    const POINT corners[4] = {{A - B + kCentre, C + D + kCentre},
                              {A + B + kCentre, C - D + kCentre},
                              {B - A + kCentre, -C - D + kCentre},
                              {-A - B + kCentre, D - C + kCentre}};
    CRgn clip;
    clip.CreatePolygonRgn(corners, 4, WINDING);
    // Turned into a picture grown to hold it whole; the clip then cuts the corners the turn added.
    // Kept at its own size instead, the turned picture would lose all but a band across its middle.
    if (m_nAngle != 0 && !work.Rotate(m_nAngle * kPi / 180, 255))
        return;
    // Read again because the turn changes the size; the larger picture is centred on the dial.
    const int ww = work.GetImgWidth(), wh = work.GetImgHeight();
    const int saved = pDC->SaveDC();
    // RGN_AND narrows whatever clip the DC already has instead of replacing it, and RestoreDC
    // removes the restriction afterwards.
    pDC->SelectClipRgn(&clip, RGN_AND);
    ::StretchDIBits(pDC->GetSafeHdc(), kCentre - ww / 2, kCentre - wh / 2, ww, wh, 0, 0, ww, wh, work.m_pBits,
                    work.m_pBMI, DIB_RGB_COLORS, SRCCOPY);
    pDC->RestoreDC(saved);
}
