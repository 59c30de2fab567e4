/*
 * Lets the user place a rectangle over a preview picture with the mouse, and mirrors or turns
 * bitmaps. LayoutArea has to run before the mouse and sizing methods, because their limits come
 * from m_rectArea. m_rectPicture and m_rectPlaced both lie in the window's client coordinates;
 * ToPicture and FromPicture convert between those and picture pixels. A drag goes from ButtonDown
 * through MouseMove to ButtonUp, which share m_bDragging, m_nDragCode and m_ptDrag, and it shows
 * as an inverted outline. Transform uses none of that state: it changes the CDib objects it is
 * given and leaves whole quarters to QuarterTurn.
 */
#include "dialogs/PicturePlacement.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "imagectl/RotateAngleDlg.h"

namespace picture_placement_impl {

constexpr double kPi = 3.1415927;

// HitTest and DrawHandles both build their squares here, so the handle that is drawn and the one
// that can be grabbed stay together.
CRect HandleAt(int x, int y)
{
    return CRect(x - CPicturePlacement::kHandle / 2, y - CPicturePlacement::kHandle / 2,
                 x + CPicturePlacement::kHandle / 2, y + CPicturePlacement::kHandle / 2);
}

// The eight handle centres in hit-code order.
void HandleCentres(const CRect& r, CPoint (&out)[8])
{
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    out[0] = CPoint(r.left, r.top);
    out[1] = CPoint(cx, r.top);
    out[2] = CPoint(r.right, r.top);
    out[3] = CPoint(r.right, cy);
    out[4] = CPoint(r.right, r.bottom);
    out[5] = CPoint(cx, r.bottom);
    out[6] = CPoint(r.left, r.bottom);
    out[7] = CPoint(r.left, cy);
}

} // namespace picture_placement_impl

int CPicturePlacement::HitTest(CPoint pt) const
{
    using namespace picture_placement_impl;
    if (m_rectPlaced.IsRectEmpty())
        return 0;
    CPoint c[8];
    HandleCentres(m_rectPlaced, c);
    // Handles are tried before the inside, so they win where they overlap it, and the lowest code
    // wins where two handles overlap. A centre at x = 100 answers for x from 97 to 102, since
    // PtInRect leaves out the right edge.
    for (int i = 0; i < 8; ++i) {
        CRect h = HandleAt(c[i].x, c[i].y);
        h.InflateRect(1, 1); // the handle's own pixels and the one around them
        if (h.PtInRect(pt))
            return i + 1;
    }
    return m_rectPlaced.PtInRect(pt) ? 9 : 0;
}

LPCTSTR CPicturePlacement::CursorFor(int code)
{
    // Opposite handles move along the same line and share a cursor; code 0 ends at the arrow.
    switch (code) {
    case 1:
    case 5: return IDC_SIZENWSE;
    case 2:
    case 6: return IDC_SIZENS;
    case 3:
    case 7: return IDC_SIZENESW;
    case 4:
    case 8: return IDC_SIZEWE;
    case 9: return IDC_SIZEALL;
    default: return IDC_ARROW;
    }
}

// The missing distance is taken off all four sides, so the picture keeps its centre: a left gap of
// 5 takes 10 off each side.
void CPicturePlacement::KeepInside()
{
    const int left = m_rectPicture.left - m_rectArea.left;
    const int top = m_rectPicture.top - m_rectArea.top;
    if (left < kInset)
        m_rectPicture.DeflateRect(kInset - left, kInset - left);
    else if (top < kInset)
        m_rectPicture.DeflateRect(kInset - top, kInset - top);
}

// Each step takes 20 off width and height. Nothing happens once either is below 40, so neither can
// fall below 20 here.
void CPicturePlacement::Shrink()
{
    if (m_rectPicture.Width() >= 40 && m_rectPicture.Height() >= 40)
        m_rectPicture.DeflateRect(10, 10);
}

// Grows by 20 each way, then takes half the excess off every side. In an area 300 wide, a picture
// of 290 becomes 310 and is cut back by 5 a side to 300; its height loses the same 10.
void CPicturePlacement::Enlarge()
{
    m_rectPicture.InflateRect(10, 10);
    if (m_rectPicture.Width() > m_rectArea.Width()) {
        const int excess = (m_rectPicture.Width() - m_rectArea.Width()) / 2;
        m_rectPicture.DeflateRect(excess, excess);
    }
    if (m_rectPicture.Height() > m_rectArea.Height()) {
        const int excess = (m_rectPicture.Height() - m_rectArea.Height()) / 2;
        m_rectPicture.DeflateRect(excess, excess);
    }
}

// Measures from the picture's corner, then scales. With the picture shown 200 wide from x = 20 and
// w = 800, a left side at 70 gives 50 * 800 / 200 = 200. Multiplying first keeps the precision
// that integer division would drop.
CRect CPicturePlacement::ToPicture(int w, int h) const
{
    CRect r = m_rectPlaced;
    r.OffsetRect(-m_rectPicture.left, -m_rectPicture.top);
    // An empty picture rectangle would otherwise divide by zero.
    const int pw = std::max(m_rectPicture.Width(), 1), ph = std::max(m_rectPicture.Height(), 1);
    return CRect(r.left * w / pw, r.top * h / ph, r.right * w / pw, r.bottom * h / ph);
}

// The reverse of ToPicture: scales first, then adds the picture's corner. Both divisions truncate,
// so a rectangle sent there and back can come out a pixel off.
CRect CPicturePlacement::FromPicture(const CRect& r, int w, int h) const
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    CRect out(r.left * m_rectPicture.Width() / w, r.top * m_rectPicture.Height() / h,
              r.right * m_rectPicture.Width() / w, r.bottom * m_rectPicture.Height() / h);
    out.OffsetRect(m_rectPicture.left, m_rectPicture.top);
    return out;
}

// R2_NOT inverts the pixels under the pen, so drawing the same rectangle a second time wipes it
// out. MouseMove relies on this and must pass exactly the rectangle drawn before.
void CPicturePlacement::DrawOutline(CWnd* wnd, const CRect& r) const
{
    CClientDC dc(wnd);
    const int old = dc.SetROP2(R2_NOT);
    CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(&r);
    dc.SelectObject(oldBrush);
    dc.SetROP2(old);
}

BOOL CPicturePlacement::ButtonDown(CWnd* wnd, CPoint pt)
{
    const int code = HitTest(pt);
    if (code == 0)
        return FALSE;
    m_nDragCode = code;
    m_bDragging = TRUE;
    m_ptDrag = pt;
    // The grabbed side or corner jumps to the pointer at once; code 9 leaves the rectangle as it
    // is, since a move needs a distance from m_ptDrag.
    CRect& r = m_rectPlaced;
    switch (code) {
    case 1: r.left = pt.x; r.top = pt.y; break;
    case 2: r.top = pt.y; break;
    case 3: r.right = pt.x; r.top = pt.y; break;
    case 4: r.right = pt.x; break;
    case 5: r.right = pt.x; r.bottom = pt.y; break;
    case 6: r.bottom = pt.y; break;
    case 7: r.left = pt.x; r.bottom = pt.y; break;
    case 8: r.left = pt.x; break;
    default: break;
    }
    // This first outline is the one the first MouseMove erases; without it that call would draw a
    // stray one.
    DrawOutline(wnd, r);
    // With the capture, moves and the button's release still arrive when the pointer leaves the
    // window.
    wnd->SetCapture();
    ::SetCursor(::LoadCursor(nullptr, CursorFor(code)));
    return TRUE;
}

void CPicturePlacement::MouseMove(CWnd* wnd, CPoint pt)
{
    if (!m_bDragging) {
        ::SetCursor(::LoadCursor(nullptr, CursorFor(HitTest(pt))));
        return;
    }
    // Holding the pointer inside the area also holds every dragged side inside it.
    pt.x = std::clamp<LONG>(pt.x, m_rectArea.left, m_rectArea.right);
    pt.y = std::clamp<LONG>(pt.y, m_rectArea.top, m_rectArea.bottom);
    CRect r = m_rectPlaced;
    switch (m_nDragCode) {
    case 1: r.left = pt.x; r.top = pt.y; break;
    case 2: r.top = pt.y; break;
    case 3: r.right = pt.x; r.top = pt.y; break;
    case 4: r.right = pt.x; break;
    case 5: r.right = pt.x; r.bottom = pt.y; break;
    case 6: r.bottom = pt.y; break;
    case 7: r.left = pt.x; r.bottom = pt.y; break;
    case 8: r.left = pt.x; break;
    case 9: {
        // Moves by the step since the last call, then pushes the rectangle back without resizing
        // it: a right side at 305 in an area ending at 300 shifts the whole by -5.
        r.OffsetRect(pt.x - m_ptDrag.x, pt.y - m_ptDrag.y);
        if (r.left < m_rectArea.left)
            r.OffsetRect(m_rectArea.left - r.left, 0);
        if (r.right > m_rectArea.right)
            r.OffsetRect(m_rectArea.right - r.right, 0);
        if (r.top < m_rectArea.top)
            r.OffsetRect(0, m_rectArea.top - r.top);
        if (r.bottom > m_rectArea.bottom)
            r.OffsetRect(0, m_rectArea.bottom - r.bottom);
        break;
    }
    default: break;
    }
    // HitTest and IsRectEmpty need left <= right and top <= bottom, which a side dragged past its
    // opposite would break.
    r.NormalizeRect();
    // The old outline goes before the new one is drawn, and m_rectPlaced is replaced only
    // afterwards, because it still holds what is on the screen.
    DrawOutline(wnd, m_rectPlaced);
    DrawOutline(wnd, r);
    m_rectPlaced = r;
    m_ptDrag = pt;
}

// Returns FALSE for a release that ends no drag, so the caller has nothing to rebuild.
BOOL CPicturePlacement::ButtonUp(CWnd* wnd)
{
    if (!m_bDragging)
        return FALSE;
    m_bDragging = FALSE;
    ReleaseCapture();
    m_rectPlaced.NormalizeRect();
    return TRUE;
}

void CPicturePlacement::DrawHandles(CDC* pDC) const
{
    using namespace picture_placement_impl;
    if (m_rectPlaced.IsRectEmpty())
        return;
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* oldPen = pDC->SelectObject(&red);
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&m_rectPlaced);
    CPoint c[8];
    HandleCentres(m_rectPlaced, c);
    for (const CPoint& p : c) {
        const CRect h = HandleAt(p.x, p.y);
        pDC->Rectangle(&h);
    }
    // The pen must leave the device context before the local CPen is destroyed.
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
}

// The remainder keeps the sign of the angle, so both ends need a correction: 270 becomes -90, -190
// becomes 170, and -180 becomes 180.
int CPicturePlacement::NormalAngle(int angle)
{
    int n = angle % 360;
    if (n > 180)
        n -= 360;
    if (n <= -180)
        n += 360;
    return n;
}

// Transform mirrors before it turns, so on a picture lying on its side a mirroring seen as
// horizontal is the vertical one of the unturned picture. At 90 the horizontal button returns
// false and the vertical one true; 45 and 135 count as lying on the side.
bool CPicturePlacement::FlipsHorizontalFlag(int angle, bool horizontalButton)
{
    const int n = std::abs(NormalAngle(angle));
    const bool upright = n < 45 || n > 135;
    return horizontalButton ? upright : !upright;
}

// The alpha goes through the same steps as the picture so that the two keep matching. A step that
// fails stops those after it, but the ones already done are not taken back.
BOOL CPicturePlacement::Transform(CDib& pic, CDib* alpha, BOOL flipH, BOOL flipV, int angle, bool greyBackground)
{
    using picture_placement_impl::kPi;
    BOOL ok = TRUE;
    if (flipH) {
        ok = ok && pic.Mirror(0);
        if (alpha)
            ok = ok && alpha->Mirror(0);
    }
    if (flipV) {
        ok = ok && pic.Mirror(1);
        if (alpha)
            ok = ok && alpha->Mirror(1);
    }
    if (angle != 0 && ok) {
        BYTE fill = 0;
        if (greyBackground) {
            const COLORREF c = pic.GetPointColor(pic.GetImgWidth() / 2, pic.GetImgHeight() / 2);
            // The weights add up to 100, so the result fits a BYTE: (200, 100, 50) gives 12450 /
            // 100 = 124.
            fill = static_cast<BYTE>((GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100);
        }
        if (angle % 90 == 0) {
            // Whole quarters lose nothing and need no background.
            const int quarters = ((angle / 90) % 4 + 4) % 4;
            // Negative and large angles have been brought into 0..3 by now: -90 arrives as 3 and
            // 450 as 1.
            ok = QuarterTurn(pic, quarters) && (!alpha || QuarterTurn(*alpha, quarters));
            return ok;
        }
        const double radians = angle * kPi / 180;
        ok = pic.Rotate(radians, fill);
        // The mask is filled with 0 whatever grey the picture gets.
        if (alpha)
            ok = ok && alpha->Rotate(radians, 0);
    }
    return ok;
}

// A missing control gives an empty rectangle at the origin, not an error.
CRect CPicturePlacement::ControlRect(CWnd* dlg, int id)
{
    CRect r;
    if (CWnd* w = dlg->GetDlgItem(id)) {
        w->GetWindowRect(&r);
        dlg->ScreenToClient(&r);
    }
    return r;
}

BOOL CPicturePlacement::AskAngle(CWnd* dlg, const CString& file, BOOL flipH, BOOL flipV, int& angle)
{
    constexpr int kThumbnail = 100;
    CRotateAngleDlg rotate(dlg);
    rotate.m_nAngle = NormalAngle(angle);
    // The dialog gets the preview only when loading, mirroring and shrinking have all worked;
    // until release() the picture is freed here. It is mirrored but not turned, as the angle goes
    // to the dial separately.
    auto preview = std::make_unique<CDib>();
    // A frame or mask that does not load leaves the dial without a picture; the angle still counts.
    if (preview->InitDibData(file) == 1 && Transform(*preview, nullptr, flipH, flipV, 0, false) &&
        preview->CreateThumbail(SIZE{kThumbnail, kThumbnail}))
        rotate.m_pPreview = preview.release();
    if (rotate.DoModal() != IDOK)
        return FALSE;
    angle = rotate.m_nAngle;
    return TRUE;
}

BOOL CPicturePlacement::CreateToolbar(CWnd* dlg, CDialogToolBar& toolbar)
{
    static const UINT buttons[] = {ID_FLIP_H, ID_FLIP_V, ID_ROTATE_LEFT, ID_ROTATE_RIGHT, ID_ROTATE_ANGLE};
    if (!toolbar.CreateEx(dlg, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT,
                          WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0),
                          AFX_IDW_TOOLBAR))
        return FALSE;
    toolbar.LoadBitmapId(IDB_TOOLBAR);
    // The count has to match the array above.
    toolbar.SetButtons(buttons, 5);
    dlg->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    return TRUE;
}

void CPicturePlacement::LayoutBrowser(CWnd* dlg, CImageBrowserDlg& browser, CRect& browserRect)
{
    // A filled browserRect marks the layout as done. It is stored even when the browser has no
    // window yet, and later calls then return here without moving it.
    if (!browserRect.IsRectEmpty() || !dlg->GetDlgItem(IDC_BROWSER_BOTTOM))
        return;
    // 6212 and 6189 are the category combo and browse button of CPictureLibrary.
    const CRect combo = ControlRect(dlg, 6212);
    const CRect browse = ControlRect(dlg, 6189);
    const CRect bottom = ControlRect(dlg, IDC_BROWSER_BOTTOM);
    browserRect = CRect(combo.left, std::max(combo.bottom, browse.bottom) + 3, browse.right, bottom.bottom);
    if (browser.m_hWnd)
        browser.MoveWindow(&browserRect);
}

// Works once: a filled m_rectArea makes later calls return TRUE straight away.
BOOL CPicturePlacement::LayoutArea(CWnd* dlg, CDialogToolBar& toolbar, CRect& previewFrame)
{
    if (!m_rectArea.IsRectEmpty())
        return TRUE;
    if (!dlg->GetDlgItem(IDC_PREVIEW_TOPLEFT) || !dlg->GetDlgItem(IDC_PREVIEW_BOTTOMRIGHT))
        return FALSE;
    previewFrame = CRect(ControlRect(dlg, IDC_PREVIEW_TOPLEFT).TopLeft(),
                         ControlRect(dlg, IDC_PREVIEW_BOTTOMRIGHT).BottomRight());
    int toolbarHeight = 0;
    if (toolbar.m_hWnd) {
        // The bar's own size for its five buttons, placed at the frame's top-left.
        const CSize size = toolbar.CalcFixedLayout(FALSE, TRUE);
        toolbarHeight = size.cy;
        toolbar.SetWindowPos(nullptr, previewFrame.left, previewFrame.top, size.cx, size.cy, SWP_NOZORDER);
    }
    // The toolbar's height comes off the top, then 3 off each side. A frame of (0, 0, 300, 250)
    // with a bar 26 high leaves (3, 29, 297, 247).
    m_rectArea = previewFrame;
    m_rectArea.top += toolbarHeight;
    m_rectArea.DeflateRect(3, 3);
    return TRUE;
}

void CPicturePlacement::DrawSurroundings(CDC* pDC, const CRect& browserRect, const CRect& previewFrame) const
{
    if (!browserRect.IsRectEmpty()) {
        CRect r = browserRect;
        r.InflateRect(1, 1);
        pDC->Draw3dRect(&r, GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    }
    if (m_rectArea.IsRectEmpty())
        return;
    CRect bevel = previewFrame;
    const int colours[3][2] = {{COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW},
                               {COLOR_BTNSHADOW, COLOR_3DLIGHT},
                               {COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT}};
    for (const auto& c : colours) {
        pDC->Draw3dRect(&bevel, GetSysColor(c[0]), GetSysColor(c[1]));
        bevel.DeflateRect(1, 1);
    }
    // Around the picture: the menu colour, over the area grown by 2.
    CRect around = m_rectArea;
    around.InflateRect(2, 2);
    const CRect& pic = m_rectPicture;
    const COLORREF menu = GetSysColor(COLOR_MENU);
    // Four strips surround the picture without touching its pixels, which avoids flicker: above
    // and below at full width, left and right only at the picture's height.
    pDC->FillSolidRect(around.left, around.top, around.Width(), pic.top - around.top, menu);
    pDC->FillSolidRect(around.left, pic.bottom, around.Width(), around.bottom - pic.bottom, menu);
    pDC->FillSolidRect(around.left, pic.top, pic.left - around.left, pic.Height(), menu);
    pDC->FillSolidRect(pic.right, pic.top, around.right - pic.right, pic.Height(), menu);
}

// Builds the result in a second bitmap and swaps it in at the end, so a return of FALSE leaves pic
// as it was.
BOOL CPicturePlacement::QuarterTurn(CDib& pic, int quarters)
{
    quarters = ((quarters % 4) + 4) % 4;
    if (quarters == 0)
        return TRUE;
    const int bits = pic.GetBitCount();
    if (!pic.IsValid() || (bits != 8 && bits != 24 && bits != 32))
        return FALSE;
    const int w = pic.GetImgWidth(), h = pic.GetImgHeight();
    const int bpp = bits / 8;
    const int nw = quarters == 2 ? w : h, nh = quarters == 2 ? h : w;
    CDib out;
    if (!out.InitDibData(bits, nw, nh, 0))
        return FALSE;
    // Pixels of 8 bits are indices, which mean nothing without the source's colour table.
    if (bits == 8)
        std::copy_n(pic.m_pBMI->bmiColors, 256, out.m_pBMI->bmiColors);
    // Rows are stored bottom-up: storage row r holds picture row h - 1 - r.
    for (int y = 0; y < nh; ++y) {
        BYTE* d = out.RowBits(nh - 1 - y);
        for (int x = 0; x < nw; ++x) {
            // For a 3 x 2 picture turned clockwise, the new (0, 0) takes sx = 0, sy = 1: the
            // bottom-left pixel moves to the top-left.
            int sx, sy; // the source pixel of (x, y), top-down
            switch (quarters) {
            case 1: sx = y; sy = h - 1 - x; break;        // clockwise
            case 2: sx = w - 1 - x; sy = h - 1 - y; break;
            default: sx = w - 1 - y; sy = x; break;        // anticlockwise
            }
            std::copy_n(pic.RowBits(h - 1 - sy) + sx * bpp, bpp, d + x * bpp);
        }
    }
    pic.Swap(out);
    return TRUE;
}
