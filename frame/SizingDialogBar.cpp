/*
 * Makes a dialog bar into a pane that docks or floats, with a child dialog filling it and a
 * splitter band on the edge facing away from its dock side. Separate sizes are kept for docked and
 * floating, and CalcDynamicLayout picks between them by the mode the framework passes. A press on
 * the band goes through HitTestEdge to the dock context, which runs the resize. The dock context
 * also handles drops and toggling, and remembers the dock bar, rectangle and row so that a floated
 * pane can return to its place. EnableDocking has to run before these work, since it creates that
 * context.
 */
#include <algorithm>

#include "frame/SizingDialogBar.h"

namespace sizingbar {
namespace {

// Expects a single alignment flag, already masked with CBRS_ALIGN_ANY; zero, for a floating pane,
// gives false.
bool IsVertSide(DWORD side)
{
    return side == CBRS_ALIGN_LEFT || side == CBRS_ALIGN_RIGHT;
}

} // namespace
} // namespace sizingbar

// ---- CSizingDialogBar -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSizingDialogBar, CDialogBar)

BEGIN_MESSAGE_MAP(CSizingDialogBar, CDialogBar)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CSizingDialogBar::~CSizingDialogBar() = default;

BOOL CSizingDialogBar::Create(LPCTSTR lpszTitle, CWnd* pParentWnd, DWORD dwStyle, UINT nID, BOOL bHidden)
{
    // WS_CLIPCHILDREN keeps the strips and band painted by DrawFrame off the child dialog.
    if (!CDialogBar::Create(pParentWnd, IDD, dwStyle | WS_CLIPCHILDREN, nID))
        return FALSE;
    if (bHidden)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
    // The base Create has just filled m_sizeDefault from the dialog template, so both sizes start
    // from it and cannot be set earlier.
    m_szBreadth = m_sizeDefault;
    m_szFloat = m_sizeDefault;
    m_strTitle = lpszTitle ? lpszTitle : "";
    SetWindowText(m_strTitle);
    return TRUE;
}

void CSizingDialogBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    // Made before any base code could supply a plain CDockContext; Pane() and the overridden drag
    // and toggle steps depend on this type.
    if (!m_pDockContext)
        m_pDockContext = new CBarDockContext(this);
    // Without an explicit owner GetOwner follows the parent, which changes when the pane floats.
    // Setting it here pins it to the present parent.
    if (GetOwner() == nullptr || GetOwner() == GetParent())
        SetOwner(GetParent());
}

DWORD CSizingDialogBar::DockSide() const
{
    // Zero doubles as "no splitter band" for the callers.
    return IsFloating() ? 0 : (m_dwStyle & CBRS_ALIGN_ANY);
}

CSize CSizingDialogBar::CalcDynamicLayout(int nLength, DWORD nMode)
{
    // Docked, the breadth the user chose counts across the side and the full length along it. With
    // a breadth of 200 by 150 and a full length of 800 by 600, a pane at the left or right gets
    // 200 by 600, one at the top or bottom 800 by 150.
    if (nMode & LM_VERTDOCK)
        return CSize(m_szBreadth.cx, m_szFullLength.cy);
    if (nMode & LM_HORZDOCK)
        return CSize(m_szFullLength.cx, m_szBreadth.cy);
    if (nMode & LM_MRUWIDTH)
        return m_szFloat;
    // Nothing is left to commit: the branches below store each size as they compute it.
    if (nMode & LM_COMMIT)
        return CSize(0, 0);
    // With LM_LENGTHY nLength is a height; without it, further down, a width.
    if (nMode & LM_LENGTHY) {
        if (IsFloating()) {
            m_szFloat.cy = nLength;
            return m_szFloat;
        }
        m_szBreadth.cy = nLength;
        return m_szBreadth;
    }
    if (IsFloating()) {
        m_szFloat.cx = nLength;
        return m_szFloat;
    }
    m_szBreadth.cx = nLength;
    return CSize(m_szBreadth.cx, m_szFullLength.cy);
}

void CSizingDialogBar::SetFullScreenFloat()
{
    RECT desk;
    MvGetDesktopRect(&desk);
    m_szFloat = CSize(desk.right - desk.left - kFullScreenTrimX, desk.bottom - desk.top - kFullScreenTrimY);
    // The place where the next toggle floats the pane, so it has to be set before ToggleDocking
    // runs.
    if (m_pDockContext)
        m_pDockContext->m_ptMRUFloatPos = CPoint(desk.left, desk.top);
}

void CSizingDialogBar::ToggleFullScreen()
{
    SetFullScreenFloat();
    if (m_pDockContext)
        m_pDockContext->ToggleDocking();
    // Floating, its frame takes the screen's work area as the window manager gives it (title and
    // panels left out), whatever size it floated at.
    if (!IsFloating())
        return;
    // While the pane floats this is the small frame around it, not the main window.
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    // Before the manager maximises it the frame already fits the screen, so that a size it asked
    // for while floating and that the manager applies late still leaves it whole on the screen.
    RECT desk;
    MvGetDesktopRect(&desk);
    CRect wr;
    frame->GetWindowRect(&wr);
    const int deskW = desk.right - desk.left, deskH = desk.bottom - desk.top;
    // On a work area of 1920 by 1040, a frame of 2000 by 1000 is cut to 1920 by 1000 and moved to
    // the area's corner; one that fits is left alone.
    if (wr.Width() > deskW || wr.Height() > deskH)
        frame->SetWindowPos(nullptr, desk.left, desk.top, std::min(wr.Width(), deskW), std::min(wr.Height(), deskH),
                            SWP_NOZORDER | SWP_NOACTIVATE);
    frame->ShowWindow(SW_SHOWMAXIMIZED);
}

int CSizingDialogBar::HitTestEdge(CPoint point) const
{
    DWORD side = DockSide();
    if (!side)
        return -1;
    CRect band;
    GetClientRect(&band);
    int code = -1;
    // The band lies opposite the dock side, and the code names the edge it lies on. For a pane
    // docked left and 200 wide, a kSplitter of 6 would make x from 194 to 199 hit, as PtInRect
    // leaves out the right edge.
    switch (side) {
    case CBRS_ALIGN_TOP:
        band.top = band.bottom - kSplitter;
        code = HTBOTTOM;
        break;
    case CBRS_ALIGN_BOTTOM:
        band.bottom = band.top + kSplitter;
        code = HTTOP;
        break;
    case CBRS_ALIGN_LEFT:
        band.left = band.right - kSplitter;
        code = HTRIGHT;
        break;
    case CBRS_ALIGN_RIGHT:
        band.right = band.left + kSplitter;
        code = HTLEFT;
        break;
    default:
        return -1;
    }
    return band.PtInRect(point) ? code : -1;
}

HCURSOR CSizingDialogBar::SplitterCursor() const
{
    // Means something only for a docked pane; the callers here make sure of that first.
    UINT id = sizingbar::IsVertSide(m_dwStyle & CBRS_ALIGN_ANY) ? IDC_SPLIT_WE : IDC_SPLIT_NS;
    return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
}

void CSizingDialogBar::DrawFrame(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    int w = rc.Width(), h = rc.Height();
    DWORD side = DockSide();
    CRect child;
    // The child gets what is left beside the band, so the band's mouse messages reach this window
    // and not the dialog.
    switch (side) {
    case CBRS_ALIGN_TOP:
        child.SetRect(kEdge, kEdge, w, h - kSplitter);
        break;
    case CBRS_ALIGN_BOTTOM:
        child.SetRect(kEdge, kSplitter, w, h - kEdge);
        break;
    case CBRS_ALIGN_LEFT:
        child.SetRect(kEdge, kEdge, w - kSplitter, h - kEdge);
        break;
    case CBRS_ALIGN_RIGHT:
        child.SetRect(kSplitter, kEdge, w - kEdge, h - kEdge);
        break;
    default:
        child.SetRect(kEdge, kEdge, w - 1, h - 1);
        break;
    }
    if (m_pChildDlg && m_pChildDlg->GetSafeHwnd()) {
        CRect now;
        m_pChildDlg->GetWindowRect(&now);
        ScreenToClient(&now);
        // Moved only when its place differs, but repainted in either case.
        if (now != child)
            m_pChildDlg->MoveWindow(&child, TRUE);
        m_pChildDlg->Invalidate();
    }
    // A floating pane has no band, and without a device context only the child is laid out.
    if (!side || !pDC)
        return;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    CRect splitter;
    if (!sizingbar::IsVertSide(side)) {
        pDC->FillSolidRect(0, 0, kEdge, h, face);
        pDC->FillSolidRect(w - kEdge, 0, kEdge, h, face);
        splitter =
            side == CBRS_ALIGN_TOP ? CRect(0, h - kSplitter, w, h - kEdge) : CRect(0, kEdge, w, kSplitter);
    } else {
        pDC->FillSolidRect(0, 0, w, kEdge, face);
        pDC->FillSolidRect(0, h - kEdge, w, kEdge, face);
        splitter =
            side == CBRS_ALIGN_LEFT ? CRect(w - kSplitter, 0, w - kEdge, h) : CRect(kEdge, 0, kSplitter, h);
    }
    // The old band's frame is painted out before the new one is raised.
    if (!m_rcSplitter.IsRectEmpty())
        pDC->Draw3dRect(&m_rcSplitter, face, face);
    pDC->Draw3dRect(&splitter, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    // Kept so that the next call, perhaps at another size, can paint this band's frame out.
    m_rcSplitter = splitter;
}

void CSizingDialogBar::OnSize(UINT nType, int cx, int cy)
{
    CDialogBar::OnSize(nType, cx, cy);
    // Drawn at once and not left to the next paint, so child and band follow each step of a
    // resize.
    CClientDC dc(this);
    DrawFrame(&dc);
}

void CSizingDialogBar::OnPaint()
{
    CPaintDC dc(this);
    DrawFrame(&dc);
}

void CSizingDialogBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (HitTestEdge(point) != -1)
        ::SetCursor(SplitterCursor());
    CDialogBar::OnMouseMove(nFlags, point);
}

void CSizingDialogBar::OnLButtonDown(UINT, CPoint point)
{
    // Only the band starts anything: a docked pane is not moved by its body.
    int code = HitTestEdge(point);
    if (code == -1 || !m_pDockContext)
        return;
    // StartResize is given the point in screen coordinates, along with the edge being pulled.
    ClientToScreen(&point);
    m_pDockContext->StartResize(code, point);
}

// Left empty so that the base class does not toggle docking on a double click.
void CSizingDialogBar::OnLButtonDblClk(UINT, CPoint) {}

// ---- CBarDockContext --------------------------------------------------------------------------------------

CSizingDialogBar* CBarDockContext::Pane() const
{
    // The cast holds because EnableDocking creates this context with its own pane as the bar.
    return static_cast<CSizingDialogBar*>(m_pBar);
}

void CBarDockContext::EndDrag()
{
    // Zero means the pane was dropped where it floats, which the base class handles.
    if (m_dwOverDockStyle == 0) {
        CDockContext::EndDrag();
        return;
    }
    // Ends the drag's mouse capture before anything else, so the early return below leaves none
    // behind.
    CancelLoop();
    CDockBar* dock = GetDockBar(m_dwOverDockStyle);
    if (!dock || !m_pDockSite)
        return;
    bool vert = (m_dwOverDockStyle & CBRS_ORIENT_VERT) != 0;
    CRect rect = vert ? m_rectDragVert : m_rectDragHorz;
    UINT id = static_cast<UINT>(dock->GetDlgCtrlID());
    if (id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM) {
        m_uMRUDockID = id;
        m_rectMRUDockPos = rect;
        dock->ScreenToClient(&m_rectMRUDockPos);
        // No row is known yet. ToggleDocking records one when it floats the pane, and with -1 it
        // leaves docking again to the base class.
        m_nMRUDockRow = -1;
    }
    // A pane docks at the start of the side, wherever along it it was dropped.
    CRect side;
    dock->GetWindowRect(&side);
    // With the side's top at 80 and the drop at 300, the rectangle moves up by 220 and keeps its
    // size.
    if (vert)
        rect.OffsetRect(0, side.top - rect.top);
    else
        rect.OffsetRect(side.left - rect.left, 0);
    m_pDockSite->DockControlBar(m_pBar, dock, &rect);
    m_pDockSite->RecalcLayout();
}

void CBarDockContext::ToggleDocking()
{
    CDockBar* dock = m_pBar->m_pDockBar;
    if (!m_pBar->IsFloating()) {
        // Taken now, while the pane is shown and laid out: the place recorded when it was docked
        // hidden is no place at all, and rectangles alone cannot open a column between two others.
        if (dock && m_pDockSite) {
            m_uMRUDockID = static_cast<UINT>(dock->GetDlgCtrlID());
            m_pBar->GetWindowRect(&m_rectMRUDockPos);
            // Stored relative to the dock bar, so the place stays right when the main window
            // moves; docking again turns it back into screen coordinates.
            dock->ScreenToClient(&m_rectMRUDockPos);
            m_nMRUDockRow = dock->GetBarRow(m_pBar);
        }
        CDockContext::ToggleDocking();
        return;
    }
    // Going back to the exact row needs a recorded row, a dock site and a pane that may dock;
    // otherwise dock stays null and the base class decides.
    dock = m_nMRUDockRow >= 0 && m_pDockSite && (m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY)
               ? dynamic_cast<CDockBar*>(m_pDockSite->GetControlBar(m_uMRUDockID))
               : nullptr;
    if (!dock) {
        CDockContext::ToggleDocking();
        return;
    }
    CRect rect = m_rectMRUDockPos;
    dock->ClientToScreen(&rect);
    m_pDockSite->DockControlBar(m_pBar, dock, &rect, m_nMRUDockRow);
    m_pDockSite->RecalcLayout();
}

int CBarDockContext::MinStretchLength() const
{
    return CSizingDialogBar::kMinLength;
}

void CBarDockContext::OnStretched()
{
    // A floating pane has no band, so its cursor is left as it is.
    if (Pane()->DockSide())
        ::SetCursor(Pane()->SplitterCursor());
}
