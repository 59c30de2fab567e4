/*
 * Shows one picture in a child control at a percentage zoom and keeps the scroll bars, the
 * backdrop and the small overview in step with it. A new zoom, size or picture goes through
 * UpdateLayout, which works out the zoomed size, then sets the scroll bars, then places the
 * control. Scrolling skips the first of these steps: it changes m_ptScroll, notes the share of the
 * overflow, and goes straight to PositionControl. The overview reads the pane's zoomed size and
 * scroll position for its outline, and sends drags back through ScrollBy. A picture counts as
 * fitted while m_fZoom equals m_fFitZoom exactly, and several methods branch on that comparison.
 */
#include "dialogs/ViewerPane.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/Aid.h"
#include "app/EditorMessages.h"
#include "dibcore/Dib.h"
#include "frame/MainFrm.h"
#include "frame/ZoomCombo.h"

namespace viewerpane {
namespace {
constexpr int kOverviewSide = 80;
constexpr int kOverviewOffset = 2;
constexpr float kMinSetZoom = 10.0f;
constexpr UINT kPanCursor = 204;
constexpr UINT kHandCursor = 24155;
constexpr char kTileName[] = "transparent.bmp";
constexpr int kDimmedTileShare = 4; // a dimmed tile keeps a quarter of its lightness

// The tile's squares dimmed, so that the pattern stays and no light patch shows.
void DimTile(CDib& tile)
{
    const int bytes = tile.GetLineBytes() * tile.GetImgHeight();
    // Below 24 bits a byte is not one colour channel, so dividing it would change colours instead
    // of darkening them.
    if (tile.GetBitCount() < 24 || !tile.m_pBits)
        return;
    for (int i = 0; i < bytes; ++i)
        tile.m_pBits[i] = static_cast<BYTE>(tile.m_pBits[i] / kDimmedTileShare);
}
} // namespace

// The browse mode's slide show waits while the picture is held for panning, and goes on after.
void HoldSlideShow(BOOL held)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    // The flag is read on release as well as on press, so the show goes on only if it is still set
    // then.
    if (!frame || !frame->m_bBrowseMode || !frame->m_dlgPreviewPane.m_bSlideShow)
        return;
    if (CImageBrowserDlg* browser = frame->m_dlgBrowserBar.GetBrowser()) {
        if (held)
            browser->StopSlideShow();
        else
            browser->StartSlideShow();
    }
}
} // namespace viewerpane

// ---- COverviewDlg ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COverviewDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

COverviewDlg::COverviewDlg() = default;

COverviewDlg::~COverviewDlg()
{
    delete m_pThumbnail;
}

void COverviewDlg::UpdateViewRect()
{
    if (!m_hWnd || !m_pOwner)
        return;
    CClientDC dc(this);
    int saved = dc.SaveDC();
    // R2_NOT inverts the pixels, so drawing the same rectangle twice restores them. m_rcView must
    // therefore hold exactly the outline last drawn.
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(NULL_BRUSH);
    // Four times -1 stands for no outline on the screen, hence nothing to erase.
    if (m_rcView.left != -1 || m_rcView.top != -1 || m_rcView.right != -1 || m_rcView.bottom != -1)
        dc.Rectangle(&m_rcView);
    // Without a picture the zoomed width is 0: no outline then.
    if (m_pOwner->m_sizeZoomed.cx <= 0) {
        m_rcView.SetRect(-1, -1, -1, -1);
        dc.RestoreDC(saved);
        return;
    }
    CRect client, view;
    GetClientRect(&client);
    m_pOwner->GetClientRect(&view);
    view.OffsetRect(m_pOwner->m_ptScroll);
    // One scale serves both axes, as the thumbnail keeps the picture's proportions. With 80 pixels
    // for a zoomed width of 1600 it is 0.05: a pane 800 wide, scrolled to 400, gives an outline
    // from 20 to 60.
    m_fScale = static_cast<float>(client.Width()) / static_cast<float>(m_pOwner->m_sizeZoomed.cx);
    m_rcView.SetRect(static_cast<int>(view.left * m_fScale), static_cast<int>(view.top * m_fScale),
                     static_cast<int>(view.right * m_fScale), static_cast<int>(view.bottom * m_fScale));
    dc.Rectangle(&m_rcView);
    dc.RestoreDC(saved);
}

void COverviewDlg::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_pThumbnail && m_pThumbnail->IsValid()) {
        CRect src(0, 0, m_pThumbnail->GetImgWidth(), m_pThumbnail->GetImgHeight());
        m_pThumbnail->Paint(&dc, &client, &src);
    }
    if (m_pOwner) {
        // The old outline counts as gone after a repaint. Were it not forgotten here,
        // UpdateViewRect would invert it once more and so draw it back.
        m_rcView.SetRect(-1, -1, -1, -1);
        UpdateViewRect();
    }
}

void COverviewDlg::OnLButtonDown(UINT, CPoint point)
{
    if (!m_rcView.PtInRect(point))
        return;
    m_ptLast = point;
    SetCapture();
    ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    viewerpane::HoldSlideShow(TRUE);
}

void COverviewDlg::OnLButtonUp(UINT, CPoint)
{
    // The capture shows that the press began inside the outline; a release after any other press
    // must not restart the slide show.
    if (GetCapture() == this) {
        ReleaseCapture();
        viewerpane::HoldSlideShow(FALSE);
    }
}

void COverviewDlg::OnMouseMove(UINT, CPoint point)
{
    if (GetCapture() == this) {
        // Taken backwards, because ScrollBy moves the picture and the outline goes the other way.
        // At scale 0.05, dragging the outline 5 pixels right gives -5, ScrollBy gets -100, and the
        // scroll position grows by 100.
        CPoint delta = m_ptLast - point;
        m_ptLast = point;
        if (m_pOwner && m_fScale > 0.0f)
            m_pOwner->ScrollBy(static_cast<int>(delta.x / m_fScale), static_cast<int>(delta.y / m_fScale));
    } else if (m_rcView.PtInRect(point)) {
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
    }
}

void COverviewDlg::OnClose()
{
    // The window is hidden, not destroyed, so ShowOverview can bring it back. Clearing the owner's
    // flag keeps OnShowWindow from showing it again with the pane.
    ShowWindow(SW_HIDE);
    if (m_pOwner)
        m_pOwner->m_bShowOverview = FALSE;
}

// ---- CViewerPane -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CViewerPane, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_DESTROY()
ON_WM_SHOWWINDOW()
ON_MESSAGE(WM_SETZOOM, &CViewerPane::OnSetZoomMessage)
END_MESSAGE_MAP()

CViewerPane::CViewerPane(CWnd*) {}

CViewerPane::~CViewerPane()
{
    // The windows go while this object is still whole, since OnDestroy uses its members.
    if (m_dlgOverview.m_hWnd)
        m_dlgOverview.DestroyWindow();
    if (m_wndImage.m_hWnd)
        m_wndImage.DestroyWindow();
    if (m_hWnd)
        DestroyWindow();
    delete m_pTile;
}

BOOL CViewerPane::Create(CWnd* pParentWnd)
{
    return CDialog::Create(IDD, pParentWnd);
}

int CViewerPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_wndImage.Create(nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, kControlId);
    return 0;
}

BOOL CViewerPane::HasPicture()
{
    return m_wndImage.m_hWnd && m_wndImage.GetDibPointer() != 0;
}

void CViewerPane::ClearPicture()
{
    if (!m_hWnd)
        return;
    // Once pan mode is off, OnLButtonUp no longer releases the capture, so it has to be released
    // before the flag is cleared.
    if (GetCapture() == this)
        ReleaseCapture();
    m_bPanMode = FALSE;
    if (m_wndImage.m_hWnd) {
        m_wndImage.DestroyWindow();
        m_wndImage.Create(nullptr, WS_CHILD, CRect(0, 0, 0, 0), this, kControlId);
    }
    // The overview's thumbnail was the old picture's; the next load makes it anew.
    if (m_dlgOverview.m_hWnd)
        m_dlgOverview.DestroyWindow();
    delete m_dlgOverview.m_pThumbnail;
    m_dlgOverview.m_pThumbnail = nullptr;
    // A null pointer makes the next LoadPicture call CreateOverview again, and keeps
    // PositionControl from updating an outline meanwhile.
    m_pOverview = nullptr;
    // Equal zooms mean fitted, so the next picture is fitted even with m_bKeepZoom set.
    m_fZoom = m_fFitZoom = 100.0f;
    m_ptScroll = m_ptScrollMax = CPoint(0, 0);
    m_dScrollShare[0] = m_dScrollShare[1] = -1.0;
    UpdateLayout();
    // PositionControl returns before it paints when the picture has no size, so the backdrop is
    // asked for here.
    Invalidate();
}

BOOL CViewerPane::LoadPicture(LPCTSTR lpszPath, BOOL bFrame)
{
    if (!m_wndImage.m_hWnd || !m_wndImage.InitImageOcx(lpszPath, FALSE, bFrame))
        return FALSE;
    // Only a zoom that differs from the old fit is kept. At 100 with an old fit of 50, the new
    // picture is also shown at 100 and just the fit value is renewed; a fitted view is fitted
    // anew.
    if (m_bKeepZoom && m_fZoom != m_fFitZoom) {
        m_fFitZoom = GetFitZoom();
    } else {
        m_fFitZoom = GetFitZoom();
        m_fZoom = m_fFitZoom;
    }
    if (m_pLabelWnd && m_pLabelWnd->m_hWnd) {
        LONG w = 0, h = 0;
        m_wndImage.GetImageSize(&w, &h);
        CString label;
        label.LoadString(kSizeLabelText);
        CString size;
        size.Format("%d%s%d", static_cast<int>(w), ",", static_cast<int>(h));
        if (CWnd* item = m_pLabelWnd->GetDlgItem(kSizeLabel))
            item->SetWindowText(label + size);
    }
    UpdateLayout();
    // This comes after the layout, so a first load draws no outline there. It comes from the
    // overview's own OnPaint, once UpdateOverview has invalidated the window.
    if (!m_pOverview)
        CreateOverview();
    UpdateOverview();
    return TRUE;
}

float CViewerPane::GetFitZoom()
{
    if (!m_wndImage.m_hWnd)
        return 1.0f;
    LONG w = 0, h = 0;
    m_wndImage.GetImageSize(&w, &h);
    // Resizing an empty pane sets both zooms to this 0. They stay equal, so the next picture is
    // still fitted.
    if (w == 0 || h == 0)
        return 0.0f;
    CRect client;
    GetClientRect(&client);
    // The smaller of the two percentages lets both sides fit. A 1600 x 1000 picture in 800 x 600
    // gives 50 and 60, hence 50. A 100 x 100 picture would give 600 and is held at kMaxZoom.
    float zx = static_cast<float>(client.Width()) * 100.0f / static_cast<float>(w);
    float zy = static_cast<float>(client.Height()) * 100.0f / static_cast<float>(h);
    float fit = zx < zy ? zx : zy;
    return std::min(fit, kMaxZoom);
}

void CViewerPane::UpdateLayout()
{
    LONG w = 0, h = 0;
    if (m_wndImage.m_hWnd)
        m_wndImage.GetImageSize(&w, &h);
    // Adding 0.5 rounds to the nearest pixel: 333 at 50 % is 166.5 and becomes 167.
    m_sizeZoomed.cx = static_cast<int>(static_cast<double>(w) * m_fZoom / 100.0 + 0.5);
    m_sizeZoomed.cy = static_cast<int>(static_cast<double>(h) * m_fZoom / 100.0 + 0.5);
    // The bars come first: they settle the client size and m_ptScroll, from which PositionControl
    // takes the picture's origin.
    UpdateScrollBars();
    PositionControl();
    if (m_pZoomCombo)
        m_pZoomCombo->SetZoom(m_fZoom, m_fFitZoom, TRUE);
}

// Works out pos * overflow / oldMax, rounded by adding half the divisor with both parts doubled to
// stay in whole numbers. Position 1 of 3 with a new overflow of 5 gives (10 + 3) / 6 = 2, for an
// exact 1.67.
int CViewerPane::ProportionalScroll(int pos, int overflow, int oldMax)
{
    // Nothing overflowed before, so there is no share to carry over and the view starts in the
    // middle.
    if (oldMax == 0)
        return overflow / 2;
    // To the nearest pixel: the bars shown and hidden again (a tool bar that comes and goes) bring
    // the picture back to the very place it had.
    const int64_t scaled =
        (2 * static_cast<int64_t>(pos) * overflow + oldMax) / (2 * static_cast<int64_t>(oldMax));
    return static_cast<int>(std::clamp<int64_t>(scaled, 0, std::max(overflow, 0)));
}

void CViewerPane::UpdateScrollBars()
{
    if (!m_hWnd)
        return;
    // Showing or hiding one bar changes the other's client extent: horizontal, vertical, horizontal.
    for (int pass = 0; pass < 3; ++pass) {
        const bool horizontal = pass != 1;
        CRect client;
        GetClientRect(&client);
        const int zoomed = horizontal ? m_sizeZoomed.cx : m_sizeZoomed.cy;
        const int extent = horizontal ? client.Width() : client.Height();
        LONG& pos = horizontal ? m_ptScroll.x : m_ptScroll.y;
        LONG& max = horizontal ? m_ptScrollMax.x : m_ptScrollMax.y;
        const int overflow = std::max(zoomed - extent, 0);
        double& share = m_dScrollShare[horizontal ? 0 : 1];
        if (overflow == 0)
            share = -1.0; // shown whole: a later overflow starts in the middle
        // A noted share goes before the present position: it is not rounded, so repeated size
        // changes do not let the position drift.
        if (share >= 0.0)
            pos = static_cast<LONG>(std::clamp<long long>(std::llround(share * overflow), 0, overflow));
        else
            pos = ProportionalScroll(pos, overflow, max);
        max = overflow;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        GetScrollInfo(horizontal ? SB_HORZ : SB_VERT, &si, SIF_ALL);
        // The position is left out of the mask, because a later pass may still change it. Both
        // positions are set after the loop.
        si.fMask = SIF_RANGE | SIF_PAGE;
        si.nMin = 0;
        // With this range and page, the furthest position a bar allows is nMax - nPage + 1, which
        // equals the overflow. A zoomed width of 1000 in 800 gives 999 and 800, hence 200.
        si.nMax = std::max(zoomed - 1, 0);
        si.nPage = static_cast<UINT>(std::max(extent, 0));
        SetScrollInfo(horizontal ? SB_HORZ : SB_VERT, &si, TRUE);
    }
    SetScrollPos(SB_HORZ, m_ptScroll.x);
    SetScrollPos(SB_VERT, m_ptScroll.y);
}

void CViewerPane::PositionControl()
{
    if (!m_wndImage.m_hWnd || !m_hWnd)
        return;
    LONG w = 0, h = 0;
    m_wndImage.GetImageSize(&w, &h);
    if (w == 0 || h == 0)
        return;
    const CPoint origin = ImageOrigin();
    const int x = origin.x, y = origin.y;
    m_wndImage.MovePosition(x, y, x + m_sizeZoomed.cx, y + m_sizeZoomed.cy);
    // Created hidden; it shows from its first placement on.
    if (!m_wndImage.IsWindowVisible())
        m_wndImage.ShowWindow(SW_SHOWNOACTIVATE);
    if (m_dlgOverview.m_hWnd)
        PlaceOverview(); // above the picture
    // Painted at once through a client DC, since OnPaint draws nothing: the strips the picture has
    // just uncovered get their backdrop here.
    CClientDC dc(this);
    PaintBackdrop(&dc);
    if (m_pOverview)
        m_pOverview->UpdateViewRect();
}

LRESULT CViewerPane::OnSetZoom(WPARAM wParam, LPARAM)
{
    // A whole percentage, with 0 asking for the fit. 5 becomes 10 and 1000 becomes 400; a negative
    // number turns into a huge unsigned one and also ends at 400.
    const UINT asked = static_cast<UINT>(wParam);
    float zoom;
    // The fit value is renewed along with the zoom, so that the two compare equal and the picture
    // then follows the pane's size.
    if (asked == 0)
        zoom = m_fFitZoom = GetFitZoom();
    else if (asked < 10)
        zoom = viewerpane::kMinSetZoom;
    else if (asked <= 400)
        zoom = static_cast<float>(asked);
    else
        zoom = kMaxZoom;
    if (zoom != m_fZoom) {
        m_fZoom = zoom;
        UpdateLayout();
    } else if (m_pZoomCombo) {
        // The layout still stands, but the combo is set again so that it shows the zoom in force.
        m_pZoomCombo->SetZoom(m_fZoom, m_fFitZoom, TRUE);
    }
    return 0;
}

void CViewerPane::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // A size message can come while the pane is being made, before OnCreate has created the
    // control.
    if (!m_wndImage.m_hWnd)
        return;
    if (m_dlgOverview.m_hWnd)
        PlaceOverview();
    // A fitted picture stays fitted.
    if (m_fZoom == m_fFitZoom) {
        // Both zooms take the very same value, because the test for a fitted picture compares the
        // floats exactly. Any other zoom stays as it is.
        m_fFitZoom = GetFitZoom();
        m_fZoom = m_fFitZoom;
    }
    UpdateLayout();
}

void CViewerPane::ScrollAxis(int nBar, UINT nSBCode, UINT nPos)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    GetScrollInfo(nBar, &si, SIF_ALL);
    const int page = static_cast<int>(si.nPage);
    int pos = si.nPos;
    // The LEFT and RIGHT codes have the same values as UP and DOWN, so one switch serves both
    // bars.
    switch (nSBCode) {
    // A line step moves as far as a page step.
    case SB_LINELEFT:
    case SB_PAGELEFT:
        pos -= page;
        break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT:
        pos += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = static_cast<int>(nPos);
        break;
    case SB_LEFT:
        pos = si.nMin;
        break;
    case SB_RIGHT:
        pos = si.nMax;
        break;
    default:
        break;
    }
    // The last position is nMax + 1 - page: with 999 and 800 it is 200, so SB_RIGHT, which asks
    // for 999, lands there. The lower bound is applied last and wins when the page is larger than
    // the range.
    pos = std::max(std::min(pos, si.nMax + 1 - page), si.nMin);
    // Codes that move nothing, such as the end of a scroll, stop here without a repaint.
    if (pos == si.nPos)
        return;
    SetScrollPos(nBar, pos);
    (nBar == SB_HORZ ? m_ptScroll.x : m_ptScroll.y) = pos;
    KeepScrollShare();
    PositionControl();
}

// Must follow a change of m_ptScroll, while m_ptScrollMax still belongs to the same layout.
// Position 50 of 200 is noted as 0.25, and an overflow of 600 later turns it into 150.
void CViewerPane::KeepScrollShare()
{
    const LONG pos[2] = {m_ptScroll.x, m_ptScroll.y}, max[2] = {m_ptScrollMax.x, m_ptScrollMax.y};
    for (int axis = 0; axis < 2; ++axis)
        m_dScrollShare[axis] = max[axis] > 0 ? static_cast<double>(pos[axis]) / max[axis] : -1.0;
}

void CViewerPane::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    ScrollAxis(SB_HORZ, nSBCode, nPos);
}

void CViewerPane::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    ScrollAxis(SB_VERT, nSBCode, nPos);
}

CPoint CViewerPane::ImageOrigin()
{
    CRect client;
    GetClientRect(&client);
    // Each axis is decided by itself. A width of 300 in 800 is centred at 250; a width of 1000
    // scrolled to 120 starts at -120.
    return CPoint(m_sizeZoomed.cx < client.Width() ? (client.Width() - m_sizeZoomed.cx) / 2 : -m_ptScroll.x,
                  m_sizeZoomed.cy < client.Height() ? (client.Height() - m_sizeZoomed.cy) / 2 : -m_ptScroll.y);
}

BOOL CViewerPane::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    constexpr int kPixelsPerNotch = 60;
    if (!HasPicture() || zDelta == 0)
        return FALSE;
    // Wheel messages carry screen coordinates, while ImageOrigin works in client ones.
    ScreenToClient(&pt);
    if (nFlags & MK_CONTROL) {
        // The picture point under the pointer is brought back under it after the zoom.
        const CPoint before = ImageOrigin();
        const float oldZoom = m_fZoom;
        // OnSetZoom lays the picture out by its scroll share, which need not keep the point under
        // the pointer. The origin is therefore read again below and the difference scrolled.
        OnSetZoom(static_cast<WPARAM>(CZoomCombo::StepZoom(m_fZoom, zDelta > 0)), 0);
        if (m_fZoom == oldZoom)
            return TRUE;
        const double scale = static_cast<double>(m_fZoom) / static_cast<double>(oldZoom);
        // The distance from the origin to the pointer grows with the zoom. With the pointer at
        // 400, the origin at -100 and the zoom doubled, the new origin has to be 400 - 500 * 2 =
        // -600.
        const CPoint want(pt.x - static_cast<int>(std::lround((pt.x - before.x) * scale)),
                          pt.y - static_cast<int>(std::lround((pt.y - before.y) * scale)));
        const CPoint now = ImageOrigin();
        ScrollBy(want.x - now.x, want.y - now.y);
        return TRUE;
    }
    // Multiplying before dividing keeps the small deltas of fine wheels: 120 gives 60 pixels, and
    // 30 still gives 15.
    const int step = zDelta * kPixelsPerNotch / WHEEL_DELTA;
    if (nFlags & MK_SHIFT)
        ScrollBy(step, 0);
    else
        ScrollBy(0, step);
    return TRUE;
}

void CViewerPane::ScrollBy(int dx, int dy)
{
    // A fitted picture has no hidden part to scroll to.
    if (m_fZoom == m_fFitZoom)
        return;
    // dx and dy say how far the picture moves, so they are subtracted: moved 30 to the right from
    // position 100, it stands at 70, and from 10 it stops at 0.
    m_ptScroll.x = std::clamp<LONG>(m_ptScroll.x - dx, 0, std::max<LONG>(m_ptScrollMax.x, 0));
    m_ptScroll.y = std::clamp<LONG>(m_ptScroll.y - dy, 0, std::max<LONG>(m_ptScrollMax.y, 0));
    KeepScrollShare();
    PositionControl();
    SetScrollPos(SB_HORZ, m_ptScroll.x);
    SetScrollPos(SB_VERT, m_ptScroll.y);
}

void CViewerPane::SetPlace(const Place& place)
{
    if (place.fitted) {
        // The zoom noted in the place is not used here, as the pane may have another size by now.
        OnSetZoom(0, 0);
        return;
    }
    // Set directly, because OnSetZoom would lay out before the shares are known and would cut a
    // zoom of 66.7 to 66.
    m_fZoom = place.zoom;
    // The place is a share of the overflow it had: the pane may not be back at its size yet (the
    // bars of the mode come afterwards), and once it is, the position is the very one it was.
    const LONG pos[2] = {place.scroll.x, place.scroll.y}, max[2] = {place.scrollMax.x, place.scrollMax.y};
    for (int axis = 0; axis < 2; ++axis)
        m_dScrollShare[axis] = max[axis] > 0 ? static_cast<double>(pos[axis]) / max[axis] : -1.0;
    UpdateLayout();
}

CDib* CViewerPane::Tile()
{
    if (!m_bTileRead) {
        // Set before the attempt, so a missing or unreadable tile is not looked for at each
        // repaint. Tile then keeps returning null and the plain colour is used.
        m_bTileRead = TRUE;
        auto* tile = new CDib;
        if (tile->InitDibData(CAid::GetModuleFolder() + viewerpane::kTileName) == 1 && tile->IsValid())
            m_pTile = tile;
        else
            delete tile;
    }
    return m_pTile;
}

void CViewerPane::PaintBackdrop(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty() || !IsWindowVisible())
        return;
    CRgn area, picture;
    area.CreateRectRgnIndirect(&client);
    if (m_wndImage.m_hWnd && m_wndImage.IsWindowVisible()) {
        CRect control;
        m_wndImage.GetWindowRect(&control);
        ScreenToClient(&control);
        picture.CreateRectRgnIndirect(&control);
        // Taking the control's rectangle out keeps the backdrop from being drawn over the picture.
        area.CombineRgn(&area, &picture, RGN_DIFF);
    }
    // The backdrop is made for a light face: under a dark palette the palette's own shows, and
    // the tile is dimmed.
    const COLORREF backdrop = MvLegibleBackground(m_crBackdrop);
    CDib* tile = Tile();
    if (tile && HasPicture()) {
        // The squares grow and shrink with the picture. A tile of 8 pixels at 10 % comes to 0, and
        // then the plain brush below fills the area.
        int tw = static_cast<int>(tile->GetImgWidth() * m_fZoom / 100.0f);
        int th = static_cast<int>(tile->GetImgHeight() * m_fZoom / 100.0f);
        CDib scaled;
        if (tw > 0 && th > 0 && tile->ScaleCrop(&scaled, tw, th, CRect(-1, -1, -1, -1)) && scaled.IsValid()) {
            // The colours differ only when MvLegibleBackground has replaced the backdrop. The
            // scaled copy is dimmed, not m_pTile, so the dimming does not add up from one painting
            // to the next.
            if (backdrop != m_crBackdrop)
                viewerpane::DimTile(scaled);
            int saved = pDC->SaveDC();
            pDC->SelectClipRgn(&area);
            // Rounded up so that a part tile covers the edge: 800 pixels with tiles of 64 take 13
            // columns. The tiles start at the client corner, so the pattern stands still while the
            // picture scrolls.
            const int columns = (client.Width() + tw - 1) / tw, rows = (client.Height() + th - 1) / th;
            for (int row = 0; row < rows; ++row)
                for (int col = 0; col < columns; ++col)
                    SetDIBitsToDevice(pDC->GetSafeHdc(), col * tw, row * th, static_cast<DWORD>(tw),
                                      static_cast<DWORD>(th), 0, 0, 0, static_cast<UINT>(th), scaled.m_pBits,
                                      scaled.m_pBMI, DIB_RGB_COLORS);
            pDC->RestoreDC(saved);
            return;
        }
    }
    CBrush brush(backdrop);
    pDC->FillRgn(&area, &brush);
}

BOOL CViewerPane::OnEraseBkgnd(CDC* pDC)
{
    if (m_wndImage.m_hWnd)
        PaintBackdrop(pDC);
    // Claiming the erase as done keeps the default background from being painted.
    return TRUE;
}

void CViewerPane::OnPaint()
{
    // The control and the backdrop draw everything: painting only validates.
    CPaintDC dc(this);
}

void CViewerPane::PassPressToPicture(UINT message, UINT nFlags, CPoint point)
{
    // The control takes the press (and with it the drag), so the part of the stroke over the
    // picture is painted, whichever button paints it.
    if (m_bPassingPress || !m_wndImage.m_hWnd || !m_wndImage.IsWindowVisible())
        return;
    // SendMessage returns once the control has handled the press, so a press sent back in the
    // meantime finds the flag set and is dropped instead of going round again.
    m_bPassingPress = TRUE;
    // The control expects its own coordinates, and these may be negative: with the control at x
    // 250, a press at 200 becomes -50.
    MapWindowPoints(&m_wndImage, &point, 1);
    m_wndImage.SendMessage(message, nFlags, MAKELPARAM(point.x, point.y));
    m_bPassingPress = FALSE;
}

void CViewerPane::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bPanMode)
        PassPressToPicture(WM_RBUTTONDOWN, nFlags, point);
}

void CViewerPane::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bPanMode) {
        PassPressToPicture(WM_LBUTTONDOWN, nFlags, point);
        return;
    }
    m_ptLast = point;
    ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(viewerpane::kPanCursor)));
    // With the capture the drag goes on beyond the pane's edge, and OnMouseMove can tell it from
    // mere hovering.
    SetCapture();
    viewerpane::HoldSlideShow(TRUE);
}

void CViewerPane::OnMouseMove(UINT, CPoint point)
{
    if (!m_bPanMode)
        return;
    if (GetCapture() != this) {
        ::SetCursor(LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(viewerpane::kHandCursor)));
        return;
    }
    if (m_fZoom == m_fFitZoom)
        return;
    // Taken forwards, unlike in the overview: here the picture itself follows the pointer.
    CPoint delta = point - m_ptLast;
    m_ptLast = point;
    ScrollBy(delta.x, delta.y);
}

void CViewerPane::OnLButtonUp(UINT, CPoint)
{
    if (m_bPanMode && GetCapture() == this) {
        ReleaseCapture();
        viewerpane::HoldSlideShow(FALSE);
    }
}

void CViewerPane::OnDestroy()
{
    if (m_dlgOverview.m_hWnd)
        m_dlgOverview.DestroyWindow();
    // The member dialog outlives its window, so the pointer is cleared to keep PositionControl
    // from using it; CreateOverview can make the window again.
    m_pOverview = nullptr;
    CDialog::OnDestroy();
}

void CViewerPane::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (!m_dlgOverview.m_hWnd)
        return;
    m_dlgOverview.ShowWindow(bShow && m_bShowOverview ? SW_SHOWNOACTIVATE : SW_HIDE);
}

CSize CViewerPane::OverviewSize(long width, long height)
{
    if (width <= 0 || height <= 0)
        return CSize(0, 0);
    const int side = viewerpane::kOverviewSide;
    // 1600 x 1000 gives 80 x 50. A very flat picture can come to 0 on its short side, as 2000 x 10
    // does, and UpdateOverview then stops before resizing.
    if (height < width)
        return CSize(side, static_cast<int>(height * side / width));
    return CSize(static_cast<int>(width * side / height), side);
}

void CViewerPane::CreateOverview()
{
    // A child of the pane, not a window of its own: it moves, hides and goes with the pane, and
    // a window manager never frames it or places it elsewhere.
    if (!m_dlgOverview.m_hWnd && !m_dlgOverview.Create(COverviewDlg::IDD, this))
        return;
    m_dlgOverview.m_pOwner = this;
    m_pOverview = &m_dlgOverview;
    PlaceOverview();
    // In a hidden pane the overview stays hidden too; OnShowWindow shows it when the pane appears.
    m_dlgOverview.ShowWindow(m_bShowOverview && IsWindowVisible() ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CViewerPane::PlaceOverview()
{
    m_dlgOverview.SetWindowPos(&CWnd::wndTop, viewerpane::kOverviewOffset, viewerpane::kOverviewOffset, 0, 0,
                               SWP_NOSIZE | SWP_NOACTIVATE);
}

void CViewerPane::ShowOverview()
{
    if (!m_dlgOverview.m_hWnd)
        CreateOverview();
    if (m_dlgOverview.m_hWnd)
        m_dlgOverview.ShowWindow(m_bShowOverview ? SW_SHOWNOACTIVATE : SW_HIDE);
}

void CViewerPane::UpdateOverview()
{
    if (!m_dlgOverview.m_hWnd || !HasPicture())
        return;
    delete m_dlgOverview.m_pThumbnail;
    // Starts empty: if no scaled picture follows, OnPaint finds it invalid and draws no thumbnail.
    m_dlgOverview.m_pThumbnail = new CDib;
    LONG w = 0, h = 0;
    m_wndImage.GetImageSize(&w, &h);
    const CSize size = OverviewSize(w, h);
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // The client area takes the thumbnail's size; the borders stay.
    CRect window, client;
    m_dlgOverview.GetWindowRect(&window);
    m_dlgOverview.GetClientRect(&client);
    // Window size less client size is the width of the borders: a window of 86 around a client
    // area of 80 becomes 56 high for a thumbnail of 50.
    m_dlgOverview.SetWindowPos(nullptr, 0, 0, window.Width() - client.Width() + size.cx,
                               window.Height() - client.Height() + size.cy,
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The control hands out its picture's address as a number. The picture stays the control's and
    // must not be deleted here.
    auto* dib = reinterpret_cast<CDib*>(m_wndImage.GetDibPointer());
    if (dib)
        dib->ScaleCrop(m_dlgOverview.m_pThumbnail, size.cx, size.cy, CRect(-1, -1, -1, -1));
    m_dlgOverview.Invalidate();
}
