/*
 * Shows the page in a modal dialog at a zoom of its own, with a rectangle over it that the user
 * drags and then exports, prints or renders. The area view does not draw the page itself: it
 * borrows the active CPalView, saves its geometry on creation, overwrites its zoom and page origin
 * while open and restores them when destroyed. The rectangle is kept in page units, mouse points
 * and the rubber band in client pixels, and the borrowed view converts between them. A fit chooses
 * zoom, centre and rectangle, and ApplyZoom carries the zoom to the view, the scroll bars and the
 * combo box. The outer dialog creates the area view first, then connects the toolbar's combo and
 * label to it; laying it out brings the size message that starts a fit.
 */
#include "frame/ToolPane.h"

#include <algorithm>

#include "app/EditorMessages.h"
#include "app/PalApp.h"
#include "document/PalDoc.h"
#include "document/PalPaper.h"
#include "document/PageType.h"
#include "frame/MainFrm.h"
#include "frame/Navigator.h"
#include "platform/base/Folders.h"
#include "view/PalView.h"

namespace toolpane {
namespace {
// These limits hold for a zoom sent with WM_SETZOOM; the zoom FitToContents works out is not held
// to them.
constexpr int kMinPercent = 10;
constexpr int kMaxPercent = 400;
// The separators at indexes 2 and 4 are the entries that CToolPane::OnCreate hands to the zoom
// combo (kZoomEntry) and the size label (kLabelEntry).
constexpr UINT kButtons[CToolPane::kToolbarEntries] = {CToolPane::ID_EXPORT_AREA, CToolPane::ID_PRINT_AREA,
                                                       ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};

bool IsNone(const CRect& r)
{
    // All four sides at -1 is the initial value of m_rcArea and means no area yet: nothing is
    // drawn for it and no hit is found.
    return r == CRect(-1, -1, -1, -1);
}

// The eight handle points, clockwise from top-left.
void HandlePoints(const CRect& r, CPoint (&pts)[8])
{
    // HitTest returns the index plus one, so this order is tied to the cases in SetHitCursor and
    // RubberBand. For (0, 0, 100, 60), pts[3] is (100, 30), hit code 4, the middle of the right
    // edge.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    pts[0] = CPoint(r.left, r.top);
    pts[1] = CPoint(cx, r.top);
    pts[2] = CPoint(r.right, r.top);
    pts[3] = CPoint(r.right, cy);
    pts[4] = CPoint(r.right, r.bottom);
    pts[5] = CPoint(cx, r.bottom);
    pts[6] = CPoint(r.left, r.bottom);
    pts[7] = CPoint(r.left, cy);
}

CPalDoc* DocOf(CPalView* view)
{
    return view ? dynamic_cast<CPalDoc*>(view->GetDocument()) : nullptr;
}
} // namespace
} // namespace toolpane

// ---- CZoomPane ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CZoomPane, CDialog)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_MESSAGE(WM_SETZOOM, &CZoomPane::OnSetZoom)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CZoomPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // The geometry has to be saved before the first size message, whose fit already changes the
    // view's zoom and origin.
    m_pSavedView = MvActivePalView();
    if (m_pSavedView)
        m_pSavedView->SaveViewGeometry();
    return 0;
}

// The stored pointer is compared with the active view before it is used, so a view that is no
// longer active is not called.
void CZoomPane::OnDestroy()
{
    CDialog::OnDestroy();
    // The page view goes back to its own zoom and scroll position, however the dialog ended.
    if (m_pSavedView && m_pSavedView == MvActivePalView())
        m_pSavedView->RestoreViewGeometry();
    // Methods that need the view test this pointer or go through DocOf, so a message arriving
    // later does nothing with it.
    m_pSavedView = nullptr;
}

CRect CZoomPane::CanvasInPage()
{
    CPalDoc* doc = toolpane::DocOf(m_pSavedView);
    if (!doc)
        return CRect(0, 0, 0, 0);
    // The canvas is centred on the paper, whose corner is the origin. With a canvas of 1000 x 800
    // and paper of 600 x 400 the offset is -200 both ways, giving (-200, -200, 800, 600).
    const CSize canvas = doc->GetCanvasSize(), paper = doc->GetPaperSize();
    CRect r(0, 0, canvas.cx, canvas.cy);
    r.OffsetRect((paper.cx - canvas.cx) / 2, (paper.cy - canvas.cy) / 2);
    return r;
}

// Chooses zoom, centre and output area anew, replacing an area the user has dragged. bLimit100
// keeps small contents from being enlarged past 100 percent; resizing asks for that, the combo's
// fit choice does not.
void CZoomPane::FitToContents(BOOL bLimit100)
{
    CPalView* view = m_pSavedView;
    CPalDoc* doc = toolpane::DocOf(view);
    CRect client;
    GetClientRect(&client);
    if (!doc || client == CRect(0, 0, 0, 0))
        return;
    // The objects on the page decide the zoom; when they give no positive value, the paper does if
    // it is shown, otherwise the canvas.
    float fit = view->CalcObjectsFitZoom(this, kFitMargin);
    if (fit <= 0) {
        CRect r = client;
        r.DeflateRect(1, 1);
        if (doc->m_pageType.m_bShowPaper) {
            fit = view->CalcPageFitZoom(r);
        } else {
            CSize size = r.Size();
            fit = view->CalcCanvasFitZoom(size);
        }
    }
    // Equal values mark the view as fitted, which OnSize reads to decide whether to fit again, so
    // both must change together here.
    m_fFitZoom = m_fZoom = fit;
    if (bLimit100 && m_fZoom > 100.0f)
        m_fFitZoom = m_fZoom = 100.0f;

    CRect bounds(0, 0, 0, 0);
    if (CPalPaper* paper = view->GetPaper())
        paper->GetListBounds(bounds, paper->m_objects);
    bounds.NormalizeRect();
    const CSize paperSize = doc->GetPaperSize();
    // Empty bounds have their centre at (0, 0), which is taken to mean no objects: the middle of
    // the paper is used, (300, 200) for 600 x 400.
    m_ptCentre = bounds.CenterPoint();
    if (m_ptCentre == CPoint(0, 0))
        m_ptCentre = CPoint(paperSize.cx / 2, paperSize.cy / 2);
    ApplyZoom();

    CRect area;
    // The area is the part of the objects' bounds that lies on the canvas. Bounds of (-300, 50,
    // 200, 150) on a canvas starting at -200 give (-200, 50, 200, 150). If nothing is left, the
    // whole paper or canvas becomes the area.
    area.IntersectRect(&bounds, CanvasInPage());
    if (area.Width() <= 0 || area.Height() <= 0)
        area = doc->m_pageType.m_bShowPaper ? CRect(0, 0, paperSize.cx, paperSize.cy) : CanvasInPage();
    m_rcArea = area;
    UpdateSizeLabel(m_rcArea.Width(), m_rcArea.Height());
}

// Pushes m_fZoom to everything that depends on it, keeping m_ptCentre in the middle as far as the
// scroll range allows. The order matters: the canvas is measured in pixels at the new zoom, the
// scroll ranges follow from it, and positions are set only once the ranges are right.
void CZoomPane::ApplyZoom()
{
    CPalView* view = m_pSavedView;
    CPalDoc* doc = toolpane::DocOf(view);
    if (!doc)
        return;
    CRect client;
    GetClientRect(&client);
    view->SetZoom(m_fZoom, FALSE, client);
    m_sizeCanvas = doc->GetCanvasSize();
    view->PageToClient(m_sizeCanvas);
    UpdateScrollBars();
    ScrollToCentre(m_ptCentre.x, m_ptCentre.y);
    // The combo is connected after this window is created, so early calls may find no combo.
    if (m_pZoomCombo && m_pZoomCombo->m_hWnd)
        m_pZoomCombo->SetZoom(m_fZoom, m_fFitZoom, TRUE);
    doc->m_pageType.FreeCache();
    Invalidate(TRUE);
}

void CZoomPane::UpdateScrollBars()
{
    CRect client;
    GetClientRect(&client);
    for (int bar : {SB_HORZ, SB_VERT}) {
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // SIF_DISABLENOSCROLL greys a bar that is not needed instead of hiding it. Hiding would
        // change the client size and bring another size message in the middle of a zoom.
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        si.nMax = bar == SB_HORZ ? m_sizeCanvas.cx : m_sizeCanvas.cy;
        si.nPage = static_cast<UINT>(std::max(0, bar == SB_HORZ ? client.Width() : client.Height()));
        SetScrollInfo(bar, &si, TRUE);
    }
}

void CZoomPane::ScrollToCentre(int x, int y)
{
    CPalView* view = m_pSavedView;
    CPalDoc* doc = toolpane::DocOf(view);
    if (!doc)
        return;
    const CSize canvas = doc->GetCanvasSize(), paper = doc->GetPaperSize();
    // Scroll positions count from the canvas corner, page points from the paper corner, so the
    // offset of CanvasInPage is taken back. With the 1000 x 800 canvas and 600 x 400 paper, (300,
    // 200) becomes (500, 400), the canvas middle.
    CSize pt(x + (canvas.cx - paper.cx) / 2, y + (canvas.cy - paper.cy) / 2);
    view->PageToClient(pt);
    CRect client;
    GetClientRect(&client);
    const CPoint mid = client.CenterPoint();
    SetScrollPos(SB_HORZ, pt.cx - mid.x, TRUE);
    SetScrollPos(SB_VERT, pt.cy - mid.y, TRUE);
    // The positions are read back because the bars hold them within their range, and the values
    // asked for can lie outside it near an edge or when the canvas fits the window.
    view->m_ptPageOrigin = view->m_ptPageOrigin0 - CSize(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

void CZoomPane::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // A zoom the user chose is kept with its centre; a fitted one is fitted to the new size. Both
    // values start at 100, so the first size message fits.
    if (m_fFitZoom != m_fZoom)
        ApplyZoom();
    else
        FitToContents(TRUE);
}

LRESULT CZoomPane::OnSetZoom(WPARAM wParam, LPARAM)
{
    const int percent = static_cast<int>(wParam);
    // Zero is the request to fit; other values are percentages held to the limits, so 5 becomes
    // 10.
    if (percent == 0) {
        FitToContents(FALSE);
    } else {
        const float zoom = static_cast<float>(std::clamp(percent, toolpane::kMinPercent, toolpane::kMaxPercent));
        if (zoom != m_fZoom) {
            m_fZoom = zoom;
            ApplyZoom();
        }
    }
    if (GetActiveWindow() != this)
        SetActiveWindow();
    return 0;
}

void CZoomPane::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    Scroll(SB_HORZ, nSBCode, nPos);
}

void CZoomPane::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    Scroll(SB_VERT, nSBCode, nPos);
}

// Serves both bars, since the horizontal scroll codes have the same values as the vertical ones.
// Line and page steps both move by a full page.
void CZoomPane::Scroll(int nBar, UINT nSBCode, UINT nPos)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    if (!GetScrollInfo(nBar, &si, SIF_ALL))
        return;
    const int page = static_cast<int>(si.nPage);
    int pos = si.nPos;
    switch (nSBCode) {
    case SB_LINEUP:
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_TOP:
        pos = si.nMin;
        break;
    case SB_BOTTOM:
        pos = si.nMax;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = static_cast<int>(nPos);
        break;
    default:
        break;
    }
    // The last position still shows a full page: with nMax 1000 and a page of 400 it is 1000 - 399
    // = 601. When the page is larger than the range the inner max gives nMin, so the bounds never
    // cross.
    pos = std::clamp(pos, si.nMin, std::max(si.nMin, si.nMax - std::max(page - 1, 0)));
    if (pos == si.nPos)
        return;
    SetScrollPos(nBar, pos, TRUE);
    Invalidate(TRUE);
    if (CPalView* view = m_pSavedView) {
        // The origin must be set before the conversion below, which depends on it. The page point
        // now in the middle is stored so that a later zoom or resize stays there.
        view->m_ptPageOrigin = view->m_ptPageOrigin0 - CSize(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
        CRect client;
        GetClientRect(&client);
        m_ptCentre = client.CenterPoint();
        view->ClientToPage(m_ptCentre);
    }
}

void CZoomPane::OnPaint()
{
    CPaintDC dc(this);
    CPalView* view = m_pSavedView;
    if (!view)
        return;
    // The origin belongs to the borrowed view, so it is set from this window's bars before each
    // paint; AreaToClient below relies on it too.
    view->m_ptPageOrigin = view->m_ptPageOrigin0 - CSize(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
    view->DrawPageToWnd(&dc, this);
    DrawArea(&dc, AreaToClient());
}

BOOL CZoomPane::OnEraseBkgnd(CDC*)
{
    // Reporting the background as erased avoids a blank flash before OnPaint draws the page.
    return TRUE;
}

CRect CZoomPane::AreaToClient()
{
    CRect r = m_rcArea;
    if (m_pSavedView)
        m_pSavedView->PageToClient(r);
    return r;
}

void CZoomPane::DrawArea(CDC* pDC, CRect rect)
{
    if (toolpane::IsNone(m_rcArea))
        return;
    const int saved = pDC->SaveDC();
    // The rectangle is in client pixels, so any mapping left in the DC by the page drawing is put
    // aside. RestoreDC at the end also deselects the local pens and brush before they are
    // destroyed.
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    pDC->SelectObject(&dotted);
    pDC->SelectStockObject(NULL_BRUSH);
    pDC->Rectangle(&rect);
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush blue(RGB(0, 0, 255));
    pDC->SelectObject(&red);
    pDC->SelectObject(&blue);
    CPoint pts[8];
    toolpane::HandlePoints(rect, pts);
    for (const CPoint& p : pts) {
        CRect h(p, p);
        h.InflateRect(kHandleHalf, kHandleHalf);
        pDC->Rectangle(&h);
    }
    pDC->RestoreDC(saved);
}

int CZoomPane::HitTest(int x, int y)
{
    if (toolpane::IsNone(m_rcArea))
        return 0;
    const CRect r = AreaToClient();
    CPoint pts[8];
    toolpane::HandlePoints(r, pts);
    // Handles are tried before the inside because they overlap it, and the lowest number wins
    // where they overlap each other. PtInRect leaves out the right and bottom edges, so a handle
    // at x = 100 is hit from 98 to 101.
    for (int i = 0; i < 8; ++i) {
        CRect h(pts[i], pts[i]);
        h.InflateRect(kHitHalf, kHitHalf);
        if (h.PtInRect(CPoint(x, y)))
            return i + 1;
    }
    return r.PtInRect(CPoint(x, y)) ? 9 : 0;
}

void CZoomPane::SetHitCursor()
{
    LPCTSTR cursor = nullptr;
    switch (m_nHit) {
    case 1:
    case 5:
        cursor = IDC_SIZENWSE;
        break;
    case 2:
    case 6:
        cursor = IDC_SIZENS;
        break;
    case 3:
    case 7:
        cursor = IDC_SIZENESW;
        break;
    case 4:
    case 8:
        cursor = IDC_SIZEWE;
        break;
    case 9:
        cursor = IDC_SIZEALL;
        break;
    default:
        // Outside the area the cursor stays as it is.
        return;
    }
    ::SetCursor(::LoadCursor(nullptr, cursor));
}

// Keeps a drag on the canvas, working in page units. A handle may go anywhere on the canvas; a
// move is limited so that the whole area stays on it.
void CZoomPane::ClampPoint(POINT& pt)
{
    CPalView* view = m_pSavedView;
    if (!view)
        return;
    CRect allowed = CanvasInPage();
    if (m_nHit == 9) {
        CPoint s = m_ptStart;
        view->ClientToPage(s);
        const CRect& a = m_rcArea;
        // The limits shrink by the distance from the grabbed point to each side. On the canvas
        // (-200, -200, 800, 600), an area (0, 0, 600, 400) grabbed at (100, 50) lets x run from
        // -100 to 300; at 300 the area has moved by 200 and its right side touches 800.
        allowed.left += s.x - a.left;
        allowed.right -= a.right - s.x;
        allowed.top += s.y - a.top;
        allowed.bottom -= a.bottom - s.y;
    }
    CPoint p(pt);
    view->ClientToPage(p);
    // An area larger than the canvas makes the limits cross. This form then settles on the left or
    // top limit, where std::clamp would be undefined.
    p.x = std::max(allowed.left, std::min(p.x, allowed.right));
    p.y = std::max(allowed.top, std::min(p.y, allowed.bottom));
    view->PageToClient(p);
    pt = p;
}

// Builds the band from the unchanged m_rcArea on every call, moving just the sides that belong to
// the handle, so errors do not add up over a drag.
CRect CZoomPane::RubberBand(CPoint p)
{
    const CRect r = AreaToClient();
    CRect b;
    switch (m_nHit) {
    case 1:
        b.SetRect(p.x, p.y, r.right, r.bottom);
        break;
    case 2:
        b.SetRect(r.left, p.y, r.right, r.bottom);
        break;
    case 3:
        b.SetRect(r.left, p.y, p.x, r.bottom);
        break;
    case 4:
        b.SetRect(r.left, r.top, p.x, r.bottom);
        break;
    case 5:
        b.SetRect(r.left, r.top, p.x, p.y);
        break;
    case 6:
        b.SetRect(r.left, r.top, r.right, p.y);
        break;
    case 7:
        b.SetRect(p.x, r.top, r.right, p.y);
        break;
    case 8:
        b.SetRect(p.x, r.top, r.right, r.bottom);
        break;
    default:
        b = r;
        b.OffsetRect(p - m_ptStart);
        break;
    }
    // Dragging a side past its opposite swaps them: handle 4 of (10, 10, 110, 60) taken to x = 0
    // gives (10, 10, 0, 60), turned here into (0, 10, 10, 60).
    b.NormalizeRect();
    return b;
}

void CZoomPane::DrawRubberBand(CPoint pt)
{
    CClientDC dc(this);
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    // R2_NOT inverts the pixels, so drawing the same band again erases it. m_nHit, m_ptStart and
    // m_rcArea must therefore stay the same between the two calls.
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(NULL_BRUSH);
    CRect band = RubberBand(pt);
    dc.Rectangle(&band);
    dc.RestoreDC(saved);
}

void CZoomPane::OnLButtonDown(UINT, CPoint point)
{
    const int hit = HitTest(point.x, point.y);
    if (!hit)
        return;
    {
        CClientDC dc(this);
        DrawArea(&dc, AreaToClient());
    }
    // The hit code and start point have to be set before the first band is drawn, as RubberBand
    // reads both.
    m_nHit = hit;
    m_bDragging = TRUE;
    m_ptLast = m_ptStart = point;
    DrawRubberBand(point);
    // With the mouse captured, moves and the release arrive even when the pointer leaves the
    // window.
    SetCapture();
    SetHitCursor();
}

void CZoomPane::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging) {
        m_nHit = HitTest(point.x, point.y);
        SetHitCursor();
        return;
    }
    ClampPoint(point);
    // The first call erases the band at the last point, the second draws it at the new one;
    // m_ptLast must hold exactly the point last drawn.
    DrawRubberBand(m_ptLast);
    DrawRubberBand(point);
    m_ptLast = point;
    // Moving does not change the size, so the stored one is shown rather than one rounded through
    // pixels and back.
    if (m_nHit == 9) {
        UpdateSizeLabel(m_rcArea.Width(), m_rcArea.Height());
    } else {
        CRect band = RubberBand(point);
        if (m_pSavedView)
            m_pSavedView->ClientToPage(band);
        band.NormalizeRect();
        UpdateSizeLabel(band.Width(), band.Height());
    }
}

void CZoomPane::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDragging || !m_pSavedView)
        return;
    ClampPoint(point);
    // The band is taken while m_nHit and m_rcArea still describe the drag; the full repaint
    // requested below also removes the inverted outline.
    CRect r = RubberBand(point);
    m_bDragging = FALSE;
    ReleaseCapture();
    Invalidate(TRUE);
    m_pSavedView->ClientToPage(r);
    r.NormalizeRect();
    // A release on the opposite edge would leave an area with nothing to export or print. Set
    // field by field: GCC 12 takes the copy for a use of a dangling pointer, though no call
    // given r's address keeps it past the call.
    if (r.Width() > 0 && r.Height() > 0)
        m_rcArea.SetRect(r.left, r.top, r.right, r.bottom);
    UpdateSizeLabel(m_rcArea.Width(), m_rcArea.Height());
}

CString CZoomPane::SizeLabelText(int cx, int cy)
{
    CSize size(cx, cy);
    if (CPalView* view = m_pSavedView) {
        // The size is converted at 100 percent and the view's zoom value put back, so the label
        // gives the same numbers at every zoom.
        const float zoom = view->GetZoom();
        view->SetZoomValue(100.0f);
        view->PageToClient(size);
        view->SetZoomValue(zoom);
    }
    CString label, pixels, numbers;
    label.LoadString(IDS_SIZE_LABEL);
    pixels.LoadString(IDS_PIXELS);
    pixels.MakeLower();
    numbers.Format("%d%s%d", static_cast<int>(size.cx), ",", static_cast<int>(size.cy));
    return label + numbers + " " + pixels;
}

void CZoomPane::UpdateSizeLabel(int cx, int cy)
{
    const CString text = SizeLabelText(cx, cy);
    if (m_pSizeLabel && m_pSizeLabel->m_hWnd)
        m_pSizeLabel->SetWindowText(text);
}

// ---- CToolPane ------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CToolPane, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_MESSAGE(WM_KICKIDLE, &CToolPane::OnKickIdle)
ON_COMMAND(CToolPane::ID_EXPORT_AREA, &CToolPane::OnExportArea)
ON_COMMAND(CToolPane::ID_PRINT_AREA, &CToolPane::OnPrintArea)
ON_COMMAND(CToolPane::ID_RENDER_AREA, &CToolPane::OnRenderArea)
ON_UPDATE_COMMAND_UI(CToolPane::ID_EXPORT_AREA, &CToolPane::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CToolPane::ID_PRINT_AREA, &CToolPane::OnUpdateAlways)
ON_UPDATE_COMMAND_UI(CToolPane::ID_RENDER_AREA, &CToolPane::OnUpdateAlways)
END_MESSAGE_MAP()

CToolPane::CToolPane() : CDialog(IDD, nullptr) {}

CToolPane::~CToolPane()
{
    // The window must go while the member windows still exist; they are destroyed before the base
    // class destructor runs.
    if (m_hWnd)
        DestroyWindow();
}

INT_PTR CToolPane::Run()
{
    if (CPalView* view = MvActivePalView())
        view->DeactivateInPlaceItem(TRUE);
    CToolPane dlg;
    return dlg.DoModal();
}

int CToolPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    // A failure here does not stop the creation: OnInitDialog tests the handle and ends early.
    m_wndArea.Create(CZoomPane::IDD, this);
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS, kReBarStyle, AFX_IDW_REBAR))
        return -1;
    m_wndReBar.SetBarStyle(m_wndReBar.GetBarStyle() | CBRS_HIDE_INPLACE);
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, kToolBarStyle, CRect(0, 0, 0, 0),
                               AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadBitmapId(IDB_TOOLBAR))
        return -1;
    // With this dialog as owner, the buttons' commands reach the handlers in its own message map.
    m_wndToolBar.SetOwnerWnd(this);
    m_wndToolBar.SetButtons(toolpane::kButtons, kToolbarEntries);
    m_wndToolBar.AddComboBox(kZoomEntry, CZoomCombo::kFullList);
    m_wndToolBar.m_wndZoom.SetTargetWnd(&m_wndArea);
    m_wndToolBar.AddEditDialog(kLabelEntry);
    // Connected once both controls exist; until then the area view finds null pointers and skips
    // them.
    m_wndArea.m_pZoomCombo = &m_wndToolBar.m_wndZoom;
    m_wndArea.m_pSizeLabel = m_wndToolBar.m_dlgEdit.GetDlgItem(CBarEditDlg::IDC_BAR_EDIT_TEXT);
    m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, kBandStyle);
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    return 0;
}

BOOL CToolPane::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_wndArea.m_hWnd)
        return FALSE;
    // The whole screen as the window manager gives it, its title bar and panels left out; the
    // children follow every size it gives (OnSize).
    ShowWindow(SW_SHOWMAXIMIZED);
    LayoutChildren();
    m_wndArea.ShowWindow(SW_SHOW);
    return TRUE;
}

void CToolPane::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    if (m_wndArea.m_hWnd)
        LayoutChildren();
}

void CToolPane::LayoutChildren()
{
    // The bars are placed first because the rebar's resulting height decides where the area view
    // begins.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    CRect client;
    GetClientRect(&client);
    int toolbarHeight = 0;
    if (m_wndReBar.m_hWnd) {
        CRect bar;
        m_wndReBar.GetWindowRect(&bar);
        toolbarHeight = bar.Height();
    }
    int buttonHeight = 0;
    if (CWnd* ok = GetDlgItem(IDOK)) {
        CRect r;
        ok->GetWindowRect(&r);
        buttonHeight = r.Height();
        ok->MoveWindow(client.left + client.Width() / 2 - r.Width() / 2, client.bottom - r.Height(), r.Width(),
                       r.Height());
    }
    // In a 1000 x 700 client with a 30 pixel rebar and a 25 pixel button, the view starts at 34
    // and is 641 high, ending at 675 where OK begins. The move sends the size message that fits or
    // re-applies the zoom.
    m_wndArea.MoveWindow(client.left, client.top + toolbarHeight + kAreaTop, client.Width(),
                         client.Height() - toolbarHeight - buttonHeight - kAreaTop);
}

LRESULT CToolPane::OnKickIdle(WPARAM, LPARAM)
{
    // A modal dialog's loop sends this message when idle, and the toolbar is updated from here.
    // TRUE disables buttons whose command has no handler.
    if (m_wndToolBar.m_hWnd)
        m_wndToolBar.OnUpdateCmdUI(this, TRUE);
    return 0;
}

BOOL CToolPane::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && (nm->code == TTN_NEEDTEXTA || nm->code == TTN_NEEDTEXTW)) {
        // The main window supplies the tooltip texts; if it is of another class, the notification
        // takes the usual path.
        if (auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
            return main->GetToolTipText(nm, pResult);
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// Leaves the state alone: the commands stay enabled because each has an ON_COMMAND handler in the
// map.
void CToolPane::OnUpdateAlways(CCmdUI*) {}

void CToolPane::OnExportArea()
{
    if (CPalView* view = MvActivePalView())
        view->ExportWithDialog(m_wndArea.m_rcArea, &m_wndArea);
}

void CToolPane::OnPrintArea()
{
    if (CPalView* view = MvActivePalView()) {
        // The area travels to printing in the view's m_rectPrint, in page units, so it is set
        // before the call.
        view->m_rectPrint = m_wndArea.m_rcArea;
        view->DoFilePrint(&m_wndArea);
    }
}

void CToolPane::OnRenderArea()
{
    CPalView* view = MvActivePalView();
    if (!view)
        return;
    if (auto* app = dynamic_cast<CPalApp*>(AfxGetApp()))
        app->PumpPaintMessages(this);
    const CString folder = MvGetTempFolder();
    if (folder.IsEmpty())
        return;
    // The path is joined without a separator, so the folder has to end in one. The name is fixed
    // and the zoom is 100 percent whatever this dialog shows.
    view->ExportPageToFile(folder + kRenderName, 100.0f, m_wndArea.m_rcArea, nullptr);
}
