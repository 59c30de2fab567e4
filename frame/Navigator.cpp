/*
 * Draws the page small by borrowing the active page view: its zoom and page origin are swapped for
 * the map's while its own drawing or conversion runs, then put back. The pane chooses the zoom
 * that fits the canvas into its client area and places the map child there; a zoom of zero turns
 * painting, outline and dragging off. The map inverts an outline over the picture, and dragging
 * that outline scrolls the view.
 */
#include "frame/Navigator.h"

#include "dibcore/Dib.h"
#include "document/PalDoc.h"
#include "view/PalView.h"

namespace navigator {
namespace {
// Pixels between the pane's edge and the map; the frame drawn in OnPaint reaches three pixels out
// and so still fits.
constexpr int kInset = 5;

// The view's zoom and page origin set for one drawing or conversion, restored afterwards.
class ViewGeometryScope {
public:
    // The initialisers save the old values before the body overwrites them. The view must outlive
    // the scope.
    ViewGeometryScope(CPalView* view, float zoom, CPoint origin)
        : m_view(view), m_zoom(view->m_fZoom), m_origin(view->m_ptPageOrigin)
    {
        view->m_fZoom = zoom;
        view->m_ptPageOrigin = origin;
    }
    ~ViewGeometryScope()
    {
        m_view->m_fZoom = m_zoom;
        m_view->m_ptPageOrigin = m_origin;
    }
    ViewGeometryScope(const ViewGeometryScope&) = delete;
    ViewGeometryScope& operator=(const ViewGeometryScope&) = delete;

private:
    CPalView* m_view;
    float m_zoom;
    CPoint m_origin;
};

// Half the margin of the drawing area around the paper, in page units.
CSize HalfMargin(CPalView* view)
{
    auto* doc = dynamic_cast<CPalDoc*>(view->GetDocument());
    if (!doc)
        return CSize(0, 0);
    const CSize canvas = doc->GetCanvasSize(), paper = doc->GetPaperSize();
    // A canvas of 1000 by 800 around a paper of 800 by 600 gives 100 by 100.
    return CSize((canvas.cx - paper.cx) / 2, (canvas.cy - paper.cy) / 2);
}

bool IsNone(const CRect& r)
{
    return r.left == -1 && r.top == -1 && r.right == -1 && r.bottom == -1;
}
} // namespace
} // namespace navigator

CPalView* MvActivePalView()
{
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    auto* view = frame ? dynamic_cast<CPalView*>(frame->GetActiveView()) : nullptr;
    return view && view->m_hWnd ? view : nullptr;
}

// ---- CMapview -----------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMapview, CDialog)

CMapview::~CMapview()
{
    FreeCache();
}

void CMapview::FreeCache()
{
    for (CDib** pp : {&m_pPaperDib, &m_pFrameDib, &m_pFrameAlpha, &m_pDesktopDib}) {
        delete *pp;
        *pp = nullptr;
    }
}

BEGIN_MESSAGE_MAP(CMapview, CDialog)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CMapview::OnPaint()
{
    CPaintDC dc(this);
    CPalView* view = MvActivePalView();
    if (!view || m_fZoom <= 0.0f)
        return;
    {
        navigator::ViewGeometryScope scope(view, m_fZoom, view->m_ptPageOrigin);
        CSize margin = navigator::HalfMargin(view);
        view->PageToClient(margin);
        view->m_ptPageOrigin = CPoint(margin.cx, margin.cy);
        view->DrawPageToWnd(&dc, this);
    }
    // The view has its own zoom and origin back here, which DrawViewRect needs. Marking the
    // outline as not drawn keeps the old one from being inverted onto the fresh picture.
    m_rcView.SetRect(-1, -1, -1, -1);
    DrawViewRect(&dc);
}

CRect CMapview::ViewRectInMap(CPalView* view)
{
    CRect r;
    view->GetClientRect(&r);
    // Needs the view's own zoom and origin, so it comes before the scope below. The half margin
    // then shifts the rectangle to count from the canvas's corner, where the map begins, instead
    // of the paper's.
    view->ClientToPage(r);
    r.OffsetRect(navigator::HalfMargin(view));
    navigator::ViewGeometryScope scope(view, m_fZoom, CPoint(0, 0));
    view->PageToClient(r);
    return r;
}

void CMapview::DrawViewRect(CDC*)
{
    CPalView* view = MvActivePalView();
    // A box of no size gives no zoom: nothing is drawn then.
    if (!view || !m_hWnd || m_fZoom <= 0.0f)
        return;
    const CRect next = ViewRectInMap(view);
    CClientDC dc(this);
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_TEXT);
    dc.SetViewportOrg(0, 0);
    // Inverting twice restores the pixels, so drawing the old rectangle again erases it. This
    // relies on m_rcView holding exactly what was last drawn.
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(NULL_BRUSH);
    if (!navigator::IsNone(m_rcView))
        dc.Rectangle(&m_rcView);
    m_rcView = next;
    dc.Rectangle(&m_rcView);
    dc.RestoreDC(saved);
}

BOOL CMapview::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void CMapview::OnLButtonDown(UINT, CPoint point)
{
    if (!m_rcView.PtInRect(point))
        return;
    m_ptLast = point;
    // Capture keeps the moves coming outside the map and is also the sign of a drag that the other
    // mouse handlers test.
    SetCapture();
    ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
}

void CMapview::OnMouseMove(UINT, CPoint point)
{
    if (GetCapture() != this) {
        if (m_rcView.PtInRect(point))
            ::SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
        return;
    }
    CPalView* view = MvActivePalView();
    if (!view || m_fZoom <= 0.0f)
        return;
    CSize delta = point - m_ptLast;
    m_ptLast = point;
    {
        // Map pixels become page units at the map's zoom, then view pixels once the scope has
        // ended. With the view at ten times the map's zoom, 3 pixels here scroll about 30.
        navigator::ViewGeometryScope scope(view, m_fZoom, view->m_ptPageOrigin);
        view->ClientToPage(delta);
    }
    view->PageToClient(delta);
    view->ScrollByDelta(delta.cx, delta.cy);
}

void CMapview::OnLButtonUp(UINT, CPoint)
{
    if (GetCapture() == this)
        ReleaseCapture();
}

// ---- CNavigatorPane -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CNavigatorPane, CDialog)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

int CNavigatorPane::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CDialog::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_wndMap.Create(CMapview::IDD, this);
    m_wndMap.ShowWindow(SW_SHOW);
    return 0;
}

void CNavigatorPane::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    FitToPage();
}

void CNavigatorPane::FitToPage()
{
    CPalView* view = MvActivePalView();
    if (!m_wndMap.m_hWnd || !view)
        return;
    CRect box;
    GetClientRect(&box);
    box.DeflateRect(navigator::kInset, navigator::kInset);
    CSize size = box.Size();
    if (size.cx <= 0 || size.cy <= 0) {
        // A pane 10 pixels wide or high, or less, leaves no box once inset on both sides.
        m_wndMap.m_fZoom = 0.0f;
        return;
    }
    const float zoom = view->CalcCanvasFitZoom(size);
    // Pictures scaled for another zoom no longer fit; an equal zoom keeps them.
    if (zoom != m_wndMap.m_fZoom)
        m_wndMap.FreeCache();
    m_wndMap.m_fZoom = zoom;
    m_wndMap.MoveWindow(box.left, box.top, size.cx, size.cy);
    Invalidate(TRUE);
}

void CNavigatorPane::UpdateMap()
{
    // The page's background may have changed: its pictures are made again, also while hidden.
    m_wndMap.FreeCache();
    if (m_wndMap.m_hWnd && IsWindowVisible())
        m_wndMap.Invalidate(TRUE);
}

void CNavigatorPane::UpdateViewRect()
{
    if (m_wndMap.m_hWnd && IsWindowVisible())
        m_wndMap.DrawViewRect();
}

void CNavigatorPane::OnPaint()
{
    CPaintDC dc(this);
    if (!m_wndMap.m_hWnd)
        return;
    CRect r;
    m_wndMap.GetWindowRect(&r);
    ScreenToClient(&r);
    // In a pane 100 pixels wide the map spans 5 to 95 and the outer rectangle 2 to 98; two more
    // follow inside it, each a pixel further in.
    r.InflateRect(3, 3);
    dc.Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
    r.DeflateRect(1, 1);
    dc.Draw3dRect(&r, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
}
