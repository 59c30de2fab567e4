// The bar base, the dock bars and the frame's docking operations.
#include "platform/window/ControlBar.h"

#include <algorithm>

#include "platform/window/WndImpl.h"

namespace mvbar {
namespace {

// The frame's dock bars in the order they take their room: top and bottom span the whole width.
struct DockSide {
    DWORD align;
    UINT id;
};
// The order is also a ranking: CanDock returns the first side that the rectangle touches, and
// DockControlBar falls back on the first permitted side that has a dock bar.
constexpr DockSide kDockSides[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                                   {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                                   {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                                   {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
// Room kept before the first item of a docked bar. OnPaint draws the gripper from pixel 3 to 6 of
// it, so the two must change together.
constexpr int kGripper = 8;

// The edge that faces the frame's inner area: a bar docked at the top gets its line at the bottom.
// A value that is not exactly one side gives 0, no border.
DWORD BorderOfSide(DWORD align)
{
    switch (align) {
    case CBRS_ALIGN_TOP:
        return CBRS_BORDER_BOTTOM;
    case CBRS_ALIGN_BOTTOM:
        return CBRS_BORDER_TOP;
    case CBRS_ALIGN_LEFT:
        return CBRS_BORDER_RIGHT;
    case CBRS_ALIGN_RIGHT:
        return CBRS_BORDER_LEFT;
    default:
        return 0;
    }
}

// The size a bar takes inside a dock bar of the given orientation.
CSize BarSizeIn(CControlBar* bar, BOOL bHorz, BOOL bFloating)
{
    // A dynamic bar chooses its own size for the mode: its remembered width when floating, else
    // the docked shape of the row or column. A fixed bar is asked without stretch, as a stretched
    // length of 32767 would push its neighbours far along the row.
    if (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC) {
        if (bFloating)
            return bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
        return bar->CalcDynamicLayout(-1, bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK);
    }
    return bar->CalcFixedLayout(FALSE, bHorz);
}

// Tests the bar's own WS_VISIBLE bit, not whether it can be seen on screen, so a bar in a floating
// frame that is still hidden counts as shown. ShowControlBar and FloatControlBar rely on this to
// decide whether to show that frame. Null is accepted because the row lists of a dock bar contain
// null markers.
bool BarShown(const CControlBar* bar)
{
    return bar && bar->GetSafeHwnd() && (bar->GetStyle() & WS_VISIBLE);
}

} // namespace
} // namespace mvbar

// ---- CControlBar ---------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, &CControlBar::OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CControlBar::OnIdleUpdateCmdUI)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEACTIVATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CControlBar::~CControlBar()
{
    delete m_pDockContext;
    m_pDockContext = nullptr;
    // Reached with a live window when the object goes before its window. Overrides of derived
    // classes no longer run here, as their part of the object is already gone.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// Splits dwStyle in two: the CBRS_ bits go to m_dwStyle and the rest to the window. m_dwStyle is
// set before the window is created, so messages that arrive during creation already find it.
BOOL CControlBar::CreateBar(LPCTSTR lpszClass, LPCTSTR lpszText, DWORD dwStyle, const RECT& rect,
                            CWnd* pParent, UINT nID)
{
    m_dwStyle = dwStyle & CBRS_ALL;
    if (!lpszClass)
        lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                        GetSysColorBrush(COLOR_BTNFACE));
    if (!CWnd::CreateEx(0, lpszClass, lpszText, (dwStyle & ~CBRS_ALL) | WS_CHILD, rect, pParent, nID))
        return FALSE;
    // Only a bar whose direct parent is a frame enters the frame's list here; another one is
    // entered when it is docked or floated through the frame.
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        m_pDockSite = static_cast<CFrameWnd*>(pParent);
        m_pDockSite->AddControlBar(this);
    }
    return TRUE;
}

// Repaints but does not lay out again. A caller that changes alignment or borders must start the
// layout itself, as CDockBar::DockControlBar does with LayoutRows.
void CControlBar::SetBarStyle(DWORD dwStyle)
{
    if (m_dwStyle == dwStyle)
        return;
    m_dwStyle = dwStyle;
    if (m_hWnd)
        Invalidate();
}

// dwDockStyle names the sides the bar may use, which the frame consults when it has to choose one.
// The context is made once and stays until the destructor, even if docking is later disabled with
// 0.
void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    if (!m_pDockContext && dwDockStyle)
        m_pDockContext = new CDockContext(this);
    // Commands go to the frame unless an owner was given.
    if (auto rec = mvwin::FindWnd(m_hWnd); rec && !rec->owner && m_pDockSite)
        SetOwner(m_pDockSite);
}

// A bar that sits directly in the frame has no dock bar and so counts as not floating.
BOOL CControlBar::IsFloating() const
{
    return m_pDockBar && m_pDockBar->m_bFloating;
}

BOOL CControlBar::IsVisible() const
{
    return mvbar::BarShown(this);
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame : m_pDockSite;
}

// Shrinks rect in place by borders, gripper and margins. It may be given an empty rectangle: the
// result then has a negative width and height, which CalcFixedLayout turns into the room the
// decoration needs.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    if (m_dwStyle & CBRS_BORDER_LEFT)
        rect.left += 1;
    if (m_dwStyle & CBRS_BORDER_TOP)
        rect.top += 1;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= 1;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= 1;
    // The gripper of a docked bar lies before its first item.
    if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING)) {
        if (bHorz)
            rect.left += mvbar::kGripper;
        else
            rect.top += mvbar::kGripper;
    }
    if (bHorz) {
        rect.left += m_cxLeftBorder;
        rect.right -= m_cxRightBorder;
        rect.top += m_cyTopBorder;
        rect.bottom -= m_cyBottomBorder;
    } else {
        // The margins turn with the bar: what lies left and right of the items in a row lies above
        // and below them in a column, and the top and bottom margins move to the sides.
        rect.left += m_cyTopBorder;
        rect.right -= m_cyBottomBorder;
        rect.top += m_cxLeftBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize size;
    // 32767 stands for "as long as there is room"; OnSizeParent cuts it down to the rectangle that
    // is left.
    if (bStretch) {
        // Across the whole side it docks on.
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    // Measures the decoration alone. With a bottom border and top and bottom margins of 1, a
    // horizontal bar gets top 1 and bottom -2, so a height of -3, and cy becomes 3. Only the
    // thickness is added; the length stays 0 or 32767.
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, bHorz);
    size.cx += bHorz ? 0 : -inside.Width();
    size.cy += bHorz ? -inside.Height() : 0;
    return size;
}

// For bars without a dynamic layout of their own: the requested length is ignored and the mode is
// reduced to stretch and orientation.
CSize CControlBar::CalcDynamicLayout(int, DWORD nMode)
{
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

void CControlBar::DoPaint(CDC*) {}

BOOL CControlBar::PreTranslateMessage(MSG* pMsg)
{
    return CWnd::PreTranslateMessage(pMsg);
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages of the bar's child controls go first through the bar's own message map, then to its
    // owner, whose answer is returned to the control. The test against this keeps a bar that is
    // its own owner from sending to itself without end.
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        LRESULT result = 0;
        if (OnWndMsg(message, wParam, lParam, &result))
            return result;
        CWnd* owner = GetOwner();
        if (owner && owner != this && owner->m_hWnd)
            return owner->SendMessage(message, wParam, lParam);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CControlBar::PostNcDestroy()
{
    // The object is gone after this line, so nothing may touch it afterwards. The dock bars made
    // by CFrameWnd::EnableDocking are freed this way.
    if (m_bAutoDelete)
        delete this;
}

// Cuts the bar's strip off the rectangle that the bars share and leaves the rest for the next one,
// so the order of the calls decides who gets the corners. From (0,0,800,600) a stretched top bar
// 28 high takes (0,0,800,28) and leaves (0,28,800,600).
LRESULT CControlBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    DWORD align = m_dwStyle & CBRS_ALIGN_ANY;
    // Hidden, unaligned and floating bars leave the rectangle as it is and so take no room.
    if (!(GetStyle() & WS_VISIBLE) || !align || (m_dwStyle & CBRS_FLOATING))
        return 0;
    CRect rect(layout->rect);
    BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // Dock bars are sent to CalcFixedLayout whatever their style says, because their override
    // there adds up the rows they hold.
    CSize need = (m_dwStyle & CBRS_SIZE_DYNAMIC) && !m_bDockBar
                     ? CalcDynamicLayout(-1, bHorz ? (LM_HORZ | LM_HORZDOCK) : LM_VERTDOCK)
                     : CalcFixedLayout(layout->bStretch, bHorz);
    // Limited to what is left, so a stretched length shrinks to the real side and a bar cannot
    // take more than remains.
    CSize size(mv_min<int>(rect.Width(), need.cx), mv_min<int>(rect.Height(), need.cy));
    switch (align & CBRS_ALIGN_ANY) {
    case CBRS_ALIGN_TOP:
        rect.bottom = rect.top + size.cy;
        layout->rect.top += size.cy;
        break;
    case CBRS_ALIGN_BOTTOM:
        rect.top = rect.bottom - size.cy;
        layout->rect.bottom -= size.cy;
        break;
    case CBRS_ALIGN_LEFT:
        rect.right = rect.left + size.cx;
        layout->rect.left += size.cx;
        break;
    case CBRS_ALIGN_RIGHT:
        rect.left = rect.right - size.cx;
        layout->rect.right -= size.cx;
        break;
    default:
        break;
    }
    // Thickness adds up from bar to bar, while the length is that of the longest.
    if (bHorz) {
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = mv_max<int>(layout->sizeTotal.cx, size.cx);
    } else {
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = mv_max<int>(layout->sizeTotal.cy, size.cy);
    }
    // A non-zero wParam only measures: the rectangle and the total are updated, but the window
    // stays where it is. An unchanged place is skipped to avoid a needless move and repaint.
    if (wParam == 0) {
        CRect old;
        GetWindowRect(&old);
        GetParent()->ScreenToClient(&old);
        if (old != rect) {
            MoveWindow(&rect, TRUE);
            Invalidate();
        }
    }
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Comes before the visibility test, so that a bar that has just been hidden can still bring
    // about the layout that closes its gap.
    if (m_pDockSite && m_pDockSite->IsLayoutDelayed())
        m_pDockSite->RecalcLayout();
    if (!(GetStyle() & WS_VISIBLE))
        return 0;
    // The owner's commands decide, when it is a frame; else the frame the bar lives in.
    CWnd* owner = GetOwner();
    CCmdTarget* target = nullptr;
    if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        target = owner;
    else if (m_pDockSite)
        target = m_pDockSite;
    else
        target = GetParentFrame();
    // wParam says whether items without a handler are to be disabled, and is handed on as it came.
    if (target)
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CControlBar::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // Dock bars draw no lines of their own; the bars inside them carry the border. The one-pixel
    // lines here match the pixel per border that CalcInsideRect takes off.
    if (!m_bDockBar) {
        // Borders on the sides the style names, and the gripper of a docked bar.
        COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
        if (m_dwStyle & CBRS_BORDER_TOP)
            dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, shadow);
        if (m_dwStyle & CBRS_BORDER_BOTTOM)
            dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, shadow);
        if (m_dwStyle & CBRS_BORDER_LEFT)
            dc.FillSolidRect(rc.left, rc.top, 1, rc.Height(), shadow);
        if (m_dwStyle & CBRS_BORDER_RIGHT)
            dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), shadow);
        if ((m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING)) {
            BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
            // Three pixels thick, with three pixels free around it: on a horizontal bar 26 high it
            // is (3,3,6,23).
            CRect g = bHorz ? CRect(rc.left + 3, rc.top + 3, rc.left + 6, rc.bottom - 3)
                            : CRect(rc.left + 3, rc.top + 3, rc.right - 3, rc.top + 6);
            dc.Draw3dRect(&g, light, shadow);
        }
    }
    // The bar's contents come last and go over the borders and the gripper, in the same paint
    // context.
    DoPaint(&dc);
}

void CControlBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    // A docked bar is moved by its gripper (or its empty parts).
    if (m_pDockContext && m_pDockBar && !m_pDockBar->m_bFloating) {
        // StartDrag is given screen coordinates, while the message brings client ones.
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        return;
    }
    CWnd::OnLButtonDown(nFlags, point);
}

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // Works both ways, unlike the drag above: a docked bar floats and a floating bar docks again.
    if (m_pDockContext && m_pDockBar) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

int CControlBar::OnMouseActivate(CWnd*, UINT, UINT)
{
    // A click on a bar must not take the activation from the window the user works in; the click
    // itself is still delivered.
    return MA_NOACTIVATE;
}

void CControlBar::OnDestroy()
{
    // The dock bar and the frame hold plain pointers to this bar, so both must forget it while it
    // still exists. m_pDockBar is cleared first; RemoveControlBar takes the bar out of its rows
    // and lays out the remaining ones.
    if (m_pDockBar) {
        CDockBar* dock = m_pDockBar;
        m_pDockBar = nullptr;
        dock->RemoveControlBar(this);
    }
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    m_pDockSite = nullptr;
    CWnd::OnDestroy();
}

// ---- CDockBar --------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, &CDockBar::OnSizeParent)
ON_WM_SIZE()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating)
{
    // Makes the base class skip borders and gripper, size the bar by its rows, and keeps the frame
    // from treating it as a bar the user can switch on and off.
    m_bDockBar = TRUE;
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The side must be known before the window exists, since the WM_SIZE of its creation can
    // already lead to LayoutRows, which reads the orientation.
    m_dwStyle = dwStyle & CBRS_ALL;
    LPCTSTR cls =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    if (!CWnd::CreateEx(0, cls, nullptr, (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPCHILDREN,
                        CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    // Dock bars belong to the frame that made them, not to a floating frame's list.
    if (!m_bFloating && pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        m_pDockSite = static_cast<CFrameWnd*>(pParentWnd);
        m_pDockSite->AddControlBar(this);
    }
    return TRUE;
}

int CDockBar::GetDockedCount() const
{
    // m_arrBars holds the bars row after row, each row closed by a null entry; m_pos runs parallel
    // to it with the wished place along the row. The markers are therefore left out of the count.
    return static_cast<int>(
        std::count_if(m_arrBars.begin(), m_arrBars.end(), [](CControlBar* b) { return b; }));
}

int CDockBar::GetDockedVisibleCount() const
{
    return static_cast<int>(
        std::count_if(m_arrBars.begin(), m_arrBars.end(), [](CControlBar* b) { return mvbar::BarShown(b); }));
}

BOOL CDockBar::HasBar(const CControlBar* pBar) const
{
    return std::find(m_arrBars.begin(), m_arrBars.end(), pBar) != m_arrBars.end();
}

// The row number is the number of end markers before the bar: in {A, B, null, C, null} one marker
// precedes C, so C is in row 1. Null is refused because it would match a marker. -1 means the bar
// is not here.
int CDockBar::GetBarRow(const CControlBar* pBar) const
{
    auto it = std::find(m_arrBars.begin(), m_arrBars.end(), pBar);
    if (!pBar || it == m_arrBars.end())
        return -1;
    return static_cast<int>(std::count(m_arrBars.begin(), it, nullptr));
}

// Takes over the bar's window, gives it the style of this side and enters it in a row. lpRect is
// in screen coordinates; nNewRow from 0 up asks for a new row at that index. The bar must not be
// listed here already, or it would appear twice: CFrameWnd::DockControlBar removes it first.
void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect, int nNewRow)
{
    BOOL bHorz = IsHorz();
    // Where the bar goes: the row under the rectangle's start across the rows, at its place along.
    int along = -1, across = -1;
    if (lpRect) {
        CRect r(lpRect);
        ScreenToClient(&r);
        along = mv_max(0, static_cast<int>(bHorz ? r.left : r.top));
        across = bHorz ? r.top : r.left;
    }
    // Done before the layout, because LayoutRows gives positions relative to this window.
    pBar->SetParent(this);
    pBar->m_pDockBar = this;
    // Only side, borders and the floating mark are replaced; the bar's other style bits survive
    // the move. A floating bar takes the orientation of its dock bar but no border line.
    DWORD style = pBar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_BORDER_ANY | CBRS_FLOATING);
    if (m_bFloating)
        style |= CBRS_FLOATING | (m_dwStyle & CBRS_ALIGN_ANY);
    else
        style |= (m_dwStyle & CBRS_ALIGN_ANY) | mvbar::BorderOfSide(m_dwStyle & CBRS_ALIGN_ANY);
    pBar->SetBarStyle(style);

    // Rows by their place across the dock bar.
    size_t insertAt = m_arrBars.size();
    bool newRow = true;
    if (nNewRow >= 0) {
        // Where row nNewRow begins: after as many row ends.
        insertAt = 0;
        // With {A, null, B, null} and nNewRow 1 the loop passes A and the first marker and stops
        // at 2, in front of B. A number beyond the last row ends at the end of the list.
        for (int rows = 0; insertAt < m_arrBars.size() && rows < nNewRow; ++insertAt)
            if (!m_arrBars[insertAt])
                ++rows;
    } else if (across >= 0 && !m_bFloating) {
        int rowStart = 0;
        size_t rowBegin = 0;
        // Runs one step past the end, so that the end of the list closes a row just as a marker
        // does. Each pass without a bar at i handles the row from rowBegin up to i.
        for (size_t i = 0; i <= m_arrBars.size(); ++i) {
            if (i < m_arrBars.size() && m_arrBars[i])
                continue;
            // Row from rowBegin to i: its thickness from its visible bars.
            int thick = 0;
            for (size_t k = rowBegin; k < i; ++k)
                if (mvbar::BarShown(m_arrBars[k])) {
                    CSize s = mvbar::BarSizeIn(m_arrBars[k], bHorz, FALSE);
                    thick = mv_max<int>(thick, bHorz ? s.cy : s.cx);
                }
            // With rows 26 and 30 thick, a drop at 40 misses the first (40 is not below 26) and
            // joins the second (40 is below 56). A row with only hidden bars has thickness 0 and
            // cannot be hit.
            if (i > rowBegin && across < rowStart + thick) {
                // Into this row, before the first bar that starts there or further along.
                insertAt = i;
                for (size_t k = rowBegin; k < i; ++k)
                    if (m_pos[k] >= along) {
                        insertAt = k;
                        break;
                    }
                newRow = false;
                break;
            }
            if (i > rowBegin && across < rowStart) {
                insertAt = rowBegin;
                break;
            }
            rowStart += thick;
            rowBegin = i + 1;
        }
    }
    // Without a place along the row the bar wishes for 0, and LayoutRows sets it directly behind
    // its predecessor.
    if (m_bFloating || lpRect == nullptr)
        along = -1;
    if (newRow) {
        if (insertAt > m_arrBars.size())
            insertAt = m_arrBars.size();
        // The marker goes in first and the bar then at the same index, so the bar ends up in front
        // of the marker that closes its row. m_pos gets a 0 for the marker to keep the two lists
        // in step.
        m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(insertAt), nullptr);
        m_pos.insert(m_pos.begin() + static_cast<std::ptrdiff_t>(insertAt), 0);
    }
    m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(insertAt), pBar);
    m_pos.insert(m_pos.begin() + static_cast<std::ptrdiff_t>(insertAt), mv_max(0, along));
    LayoutRows(TRUE, -1);
    // The bar hears of its new place also when its rectangle stayed the same.
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Forgets the bar without touching its window or its parent. FALSE means it was not here.
BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int, int)
{
    auto it = std::find(m_arrBars.begin(), m_arrBars.end(), pBar);
    if (it == m_arrBars.end())
        return FALSE;
    size_t i = static_cast<size_t>(it - m_arrBars.begin());
    m_arrBars.erase(it);
    m_pos.erase(m_pos.begin() + static_cast<std::ptrdiff_t>(i));
    // A row left empty goes with its end marker.
    bool rowEmpty = (i == 0 || !m_arrBars[i - 1]) && (i < m_arrBars.size() && !m_arrBars[i]);
    // Index i now holds what followed the bar. From {A, null, B, null} without B remains {A, null,
    // null}: markers on both sides of the gap mean an empty row, and the second marker is removed.
    if (rowEmpty) {
        m_arrBars.erase(m_arrBars.begin() + static_cast<std::ptrdiff_t>(i));
        m_pos.erase(m_pos.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The bar may have cleared this already, as OnDestroy does, or belong to another dock bar by
    // now.
    if (pBar->m_pDockBar == this)
        pBar->m_pDockBar = nullptr;
    // Without a window there is nothing to lay out, as when the dock bar itself is already gone.
    if (m_hWnd)
        LayoutRows(TRUE, -1);
    return TRUE;
}

// Computes the place of each shown bar, row by row, and moves the windows only if bApply is set;
// CalcFixedLayout uses the same pass just to measure. The result is the longest row by the sum of
// the row thicknesses; an nLength from 0 up replaces the longest row.
CSize CDockBar::LayoutRows(BOOL bApply, int nLength)
{
    BOOL bHorz = IsHorz();
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    // A side's panes share its length: none is pushed past its end, under another or out of sight.
    const int length = !m_bFloating && !bHorz && m_hWnd ? client.Height() : 0;
    int across = 0, longest = 0;
    size_t rowBegin = 0;
    for (size_t i = 0; i <= m_arrBars.size(); ++i) {
        if (i < m_arrBars.size() && m_arrBars[i])
            continue;
        struct Placed {
            CControlBar* bar;
            CSize size;
            int start;
        };
        std::vector<Placed> row;
        int thick = 0, pos = 0, total = 0;
        for (size_t k = rowBegin; k < i; ++k) {
            CControlBar* bar = m_arrBars[k];
            if (!mvbar::BarShown(bar))
                continue;
            CSize s = mvbar::BarSizeIn(bar, bHorz, m_bFloating);
            // A bar starts at its wished place, but never before the end of the one in front. With
            // wishes 0 and 50 and a first bar 80 long, the second starts at 80. m_pos keeps the
            // 50, so the bar returns there when room allows.
            int start = mv_max(pos, m_pos[k]);
            row.push_back({bar, s, start});
            pos = start + (bHorz ? s.cx : s.cy);
            total += bHorz ? s.cx : s.cy;
            thick = mv_max<int>(thick, bHorz ? s.cy : s.cx);
        }
        // length is 0 where no limit applies: in floating and horizontal dock bars and before the
        // window exists.
        if (length > 0 && pos > length) {
            // The panes fit and only the gaps are too wide. On a side of 100, two panes of 40
            // wishing for 0 and 70 would end at 110; from the back, the second moves to 60 and the
            // first stays at 0. Since the sum fits, no start falls below 0.
            if (total <= length) {
                // Moved back from the end, each ending where the next begins at the latest.
                int limit = length;
                for (auto it = row.rbegin(); it != row.rend(); ++it) {
                    it->start = mv_min(it->start, limit - static_cast<int>(it->size.cy));
                    limit = it->start;
                }
            } else {
                // Too long together: each gets its share of the side, one after the other.
                int at = 0;
                // Shares follow the wished heights: 120 and 80 on a side of 100 become 60 and 40.
                // The last pane takes the remainder, so rounding leaves no gap at the end, and the
                // product is formed in 64 bits so that it does not overflow.
                for (size_t n = 0; n < row.size(); ++n) {
                    const int share =
                        n + 1 == row.size()
                            ? length - at
                            : static_cast<int>(static_cast<long long>(row[n].size.cy) * length / total);
                    row[n].start = at;
                    row[n].size.cy = mv_max(share, 1);
                    at += share;
                }
            }
            // The row now ends within the side, so the measured length must not exceed it either.
            pos = length;
        }
        if (bApply)
            for (const Placed& p : row) {
                CRect r = bHorz ? CRect(p.start, across, p.start + p.size.cx, across + p.size.cy)
                                : CRect(across, p.start, across + p.size.cx, p.start + p.size.cy);
                // Compared in client coordinates; a bar already in place is not moved, which keeps
                // repeated layouts from causing repaints. Hidden bars are not in row and keep
                // their old rectangle.
                CRect old;
                p.bar->GetWindowRect(&old);
                ScreenToClient(&old);
                if (old != r)
                    p.bar->MoveWindow(&r, TRUE);
            }
        longest = mv_max(longest, pos);
        across += thick;
        rowBegin = i + 1;
    }
    if (nLength < 0)
        nLength = longest;
    return bHorz ? CSize(nLength, across) : CSize(across, nLength);
}

// Measures without moving anything. A docked side asks for the full length, which OnSizeParent
// cuts to the room left; a floating one reports its real length.
CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    CSize s = LayoutRows(FALSE, -1);
    if (bStretch && !m_bFloating) {
        if (IsHorz())
            s.cx = 32767;
        else
            s.cy = 32767;
    }
    return s;
}

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    // A dock bar always takes its place, empty or not: its thickness then is 0.
    if (!(GetStyle() & WS_VISIBLE))
        ShowWindow(SW_SHOWNA);
    LRESULT r = CControlBar::OnSizeParent(wParam, lParam);
    // Needed even when the dock bar's own rectangle has not changed: no WM_SIZE comes then, but a
    // bar inside may have been shown, hidden or resized.
    if (wParam == 0)
        LayoutRows(TRUE, -1);
    return r;
}

void CDockBar::OnSize(UINT, int, int)
{
    // The height of the side decides how its panes share it, so a new size needs a new layout.
    LayoutRows(TRUE, -1);
}

void CDockBar::DoPaint(CDC*) {}

// ---- the frame's docking
// -------------------------------------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // Docking and floating enter the bar each time, so a second entry must do nothing. The list
    // does not own the bars; they take themselves out in OnDestroy.
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    m_listControlBars.erase(std::remove(m_listControlBars.begin(), m_listControlBars.end(), pBar),
                            m_listControlBars.end());
    // Also dropped here, or MvHideInPlaceBars would later try to show a bar that no longer exists.
    m_hiddenInPlace.erase(std::remove(m_hiddenInPlace.begin(), m_hiddenInPlace.end(), pBar),
                          m_hiddenInPlace.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    for (CControlBar* bar : m_listControlBars)
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == nID)
            return bar;
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    for (const auto& side : mvbar::kDockSides) {
        // A side that already has its dock bar is skipped, so a further call only adds the missing
        // sides.
        if (!(dwDockStyle & side.align) || GetControlBar(side.id))
            continue;
        auto* dock = new CDockBar(FALSE);
        dock->m_bAutoDelete = TRUE;
        if (!dock->Create(this, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | side.align, side.id)) {
            delete dock;
            continue;
        }
    }
}

// rect is in screen coordinates. Returns the alignment of the first permitted side it overlaps, or
// 0; ppDockBar may be null and is left untouched when no side is hit.
DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar)
{
    for (const auto& side : mvbar::kDockSides) {
        if (!(dwDockStyle & side.align))
            continue;
        auto* dock = dynamic_cast<CDockBar*>(GetControlBar(side.id));
        if (!dock)
            continue;
        CRect bar;
        dock->GetWindowRect(&bar);
        // An empty side still counts along its edge.
        if (bar.Width() == 0)
            bar.right++;
        if (bar.Height() == 0)
            bar.bottom++;
        CRect hit;
        if (hit.IntersectRect(&bar, &rect)) {
            if (ppDockBar)
                *ppDockBar = dock;
            return side.align;
        }
    }
    return 0;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    CDockBar* dock = nullptr;
    // 0, or an id without a dock bar, leaves the choice of the side to the overload below.
    if (nDockBarID)
        dock = dynamic_cast<CDockBar*>(GetControlBar(nDockBarID));
    DockControlBar(pBar, dock, lpRect);
}

// Moves the bar from wherever it is to a dock bar: choose the target, leave the old place, enter
// the new one, remember it and lay out the frame. Without a usable dock bar it returns before
// anything has changed.
void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect, int nNewRow)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    if (!pDockBar) {
        // The side the bar is aligned to, else the first side it may use.
        for (const auto& side : mvbar::kDockSides)
            if ((pBar->m_dwStyle & CBRS_ALIGN_ANY) == side.align)
                if ((pDockBar = dynamic_cast<CDockBar*>(GetControlBar(side.id))) != nullptr)
                    break;
        // The test of pDockBar inside the loop keeps the first side found, so a bar permitted on
        // all sides goes to the top if that exists.
        for (const auto& side : mvbar::kDockSides)
            if (!pDockBar && (pBar->m_dwDockStyle & side.align))
                pDockBar = dynamic_cast<CDockBar*>(GetControlBar(side.id));
    }
    if (!pDockBar)
        return;
    pBar->m_pDockSite = this;
    AddControlBar(pBar);
    CDockBar* old = pBar->m_pDockBar;
    // The floating frame is noted now but destroyed only after the bar has its new parent;
    // destroyed earlier, it would take the bar's window with it as a child.
    CMiniDockFrameWnd* oldFrame = nullptr;
    if (old && old != pDockBar) {
        if (old->m_bFloating)
            oldFrame = dynamic_cast<CMiniDockFrameWnd*>(old->GetParent());
        old->RemoveControlBar(pBar);
    } else if (old == pDockBar) {
        // Moving within the same dock bar also removes the bar first, so that it is not listed
        // twice.
        pDockBar->RemoveControlBar(pBar);
    }
    pDockBar->DockControlBar(pBar, lpRect, nNewRow);
    // Where it went is where toggling the docking brings it back.
    if (CDockContext* ctx = pBar->m_pDockContext; ctx && !pDockBar->m_bFloating) {
        // Read after docking, so it is the place the layout really gave, and kept in the dock
        // bar's client coordinates, which stay valid when the frame moves.
        ctx->m_uMRUDockID = static_cast<UINT>(pDockBar->GetDlgCtrlID());
        pBar->GetWindowRect(&ctx->m_rectMRUDockPos);
        pDockBar->ScreenToClient(&ctx->m_rectMRUDockPos);
    }
    // The floating frame it leaves empty goes.
    if (oldFrame && oldFrame->m_wndDockBar.GetDockedCount() == 0)
        oldFrame->DestroyWindow();
    RecalcLayout();
}

void CFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    DockControlBar(pBar, pDockBar, lpRect);
}

// Puts the bar into a new floating frame with its corner at point, in screen coordinates. dwStyle
// gives the orientation through its alignment bits.
void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    CDockBar* old = pBar->m_pDockBar;
    // Alone in its floating frame already with that orientation: the frame only moves.
    if (old && old->m_bFloating && old->GetDockedCount() == 1 &&
        (dwStyle & old->m_dwStyle & CBRS_ALIGN_ANY)) {
        if (CWnd* frame = old->GetParent()) {
            frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            static_cast<CFrameWnd*>(frame)->RecalcLayout();
        }
        return;
    }
    auto* frame = new CMiniDockFrameWnd;
    // Created before the bar leaves its old place, so a failure leaves the bar where it was.
    if (!frame->Create(this, dwStyle)) {
        delete frame;
        return;
    }
    pBar->m_pDockSite = this;
    AddControlBar(pBar);
    CMiniDockFrameWnd* oldFrame = nullptr;
    if (old) {
        if (old->m_bFloating)
            oldFrame = dynamic_cast<CMiniDockFrameWnd*>(old->GetParent());
        old->RemoveControlBar(pBar);
    }
    frame->m_wndDockBar.DockControlBar(pBar, nullptr);
    frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    frame->RecalcLayout();
    // A hidden bar keeps its new frame hidden; ShowControlBar shows both later.
    if (mvbar::BarShown(pBar))
        frame->ShowWindow(SW_SHOWNA);
    if (oldFrame && oldFrame->m_wndDockBar.GetDockedCount() == 0)
        oldFrame->DestroyWindow();
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    // While the in-place bars are hidden, a request to show one of them is only noted, and is
    // carried out by MvHideInPlaceBars(FALSE). A request to hide one withdraws the note, so it
    // stays hidden afterwards.
    if (m_bBarsHiddenInPlace && (pBar->m_dwStyle & CBRS_HIDE_INPLACE) && !pBar->IsDockBar()) {
        auto held = std::find(m_hiddenInPlace.begin(), m_hiddenInPlace.end(), pBar);
        if (bShow && held == m_hiddenInPlace.end())
            m_hiddenInPlace.push_back(pBar);
        else if (!bShow && held != m_hiddenInPlace.end())
            m_hiddenInPlace.erase(held);
        if (bShow)
            return;
    }
    // Changes the bar's own WS_VISIBLE, which the count of visible bars and the layout below read,
    // so it must come first.
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (pBar->IsFloating()) {
        // The floating frame shows while it holds a visible bar.
        if (auto* frame = dynamic_cast<CMiniDockFrameWnd*>(pBar->m_pDockBar->GetParent())) {
            frame->ShowWindow(frame->m_wndDockBar.GetDockedVisibleCount() > 0 ? SW_SHOWNA : SW_HIDE);
            frame->RecalcLayout();
        }
    }
    // A delayed layout waits for the next idle update, so several bars can be switched at the cost
    // of one layout.
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

void CFrameWnd::DelayRecalcLayout(BOOL)
{
    // Taken up by the WM_IDLEUPDATECMDUI handlers of the frame and of its bars.
    m_bDelayLayout = TRUE;
}

void CFrameWnd::MvHideInPlaceBars(BOOL bHide)
{
    if (bHide) {
        // Walks a copy, so a change to the frame's list during ShowControlBar does not disturb the
        // loop. Only bars visible now are noted, so those the user had hidden stay hidden later.
        for (CControlBar* bar : std::vector<CControlBar*>(m_listControlBars))
            if ((bar->m_dwStyle & CBRS_HIDE_INPLACE) && !bar->IsDockBar() && bar->IsVisible()) {
                ShowControlBar(bar, FALSE, TRUE);
                m_hiddenInPlace.push_back(bar);
            }
        m_bBarsHiddenInPlace = TRUE;
    } else {
        // Cleared before the bars are shown, because ShowControlBar would otherwise only note them
        // again. The list is swapped out for the same reason: it must be empty while the bars come
        // back.
        m_bBarsHiddenInPlace = FALSE;
        std::vector<CControlBar*> back;
        back.swap(m_hiddenInPlace);
        for (CControlBar* bar : back)
            ShowControlBar(bar, TRUE, TRUE);
    }
    RecalcLayout();
}

// The command id is also the bar's window id, so one handler switches each bar. FALSE lets a
// command that names no such bar go on to other handlers.
BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (!bar || bar->IsDockBar())
        return FALSE;
    ShowControlBar(bar, (bar->GetStyle() & WS_VISIBLE) == 0, FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    // An id that is not a switchable bar is passed on, so another handler can still update the
    // item.
    if (!bar || bar->IsDockBar()) {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck((bar->GetStyle() & WS_VISIBLE) != 0);
}

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    CString s;
    rMessage.Empty();
    if (!s.LoadString(nID))
        return;
    // Only the part before the first line break is the status text: "Opens a file\nOpen" gives
    // "Opens a file". Without a break the whole string is used, and a missing string leaves
    // rMessage empty.
    std::string all(s.GetString());
    rMessage = CString(all.substr(0, all.find('\n')));
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    UINT last = m_nIDLastMessage;
    auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR));
    // A text in lParam wins over the string id in wParam; with both 0 the first pane is cleared.
    // Without a status bar the ids below are still recorded.
    if (bar && bar->GetCount() > 0) {
        CString text;
        if (lParam)
            text = reinterpret_cast<LPCTSTR>(lParam);
        else if (wParam)
            GetMessageString(static_cast<UINT>(wParam), text);
        bar->SetPaneText(0, text);
    }
    // The id shown before is returned, so the sender can put it back.
    m_nIDLastMessage = static_cast<UINT>(wParam);
    m_nIDTracking = static_cast<UINT>(wParam);
    return last;
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    // Id 0 stands for the idle message here, whereas OnSetMessageString would clear the pane.
    return OnSetMessageString(wParam ? wParam : AFX_IDS_IDLEMESSAGE, lParam);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Laid out first, so that the bars are updated in their final places.
    if (m_bDelayLayout)
        RecalcLayout();
    // Floating frames are windows of their own, outside this frame's descendants.
    std::vector<CWnd*> frames;
    // The frames are collected before any message is sent, since a handler may change the list of
    // bars. A frame with several bars is entered once, or its bars would be updated several times.
    for (CControlBar* bar : m_listControlBars)
        if (bar->IsFloating())
            if (CWnd* frame = bar->m_pDockBar->GetParent();
                frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
    for (CWnd* frame : frames)
        if (frame->IsWindowVisible())
            frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, wParam, 0, TRUE, TRUE);
    return 0;
}

LRESULT CFrameWnd::OnMenuSelectMessage(WPARAM wParam, LPARAM lParam)
{
    constexpr UINT kMenuClosed = 0xFFFF;
    UINT id = LOWORD(wParam), flags = HIWORD(wParam);
    // Flags of 0xFFFF with no menu handle mean the menu has closed, which brings back the idle
    // text. For a popup the low word is a position and not a command id, so popups and separators
    // send 0 and clear the pane.
    if (flags == kMenuClosed && lParam == 0)
        id = AFX_IDS_IDLEMESSAGE;
    else if (flags & (MF_POPUP | MF_SEPARATOR))
        id = 0;
    SendMessage(WM_SETMESSAGESTRING, id, 0);
    return 0;
}
