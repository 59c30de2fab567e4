// Mini frames: tool windows whose caption, close box and sizing borders the layer draws itself, and
// the floating frame that holds a floating bar.
#include "platform/window/ControlBar.h"

// Draws the caption, close box and borders of tool windows inside their own client area, and turns
// mouse positions over those parts into actions. The rectangles, the hit test and the drawing
// share kBorder and kCaption, so a change to one must be matched in the others. The floating frame
// holds a dock bar and sizes itself to it, except when maximised with a bar that can take any
// size. Its mouse handlers take the first bar and pass drags, resizes and double-clicks to that
// bar's dock context. Closing it asks each bar's dock site to hide the bar.
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT)
{
    m_strTitle = lpWindowName ? lpWindowName : "";
    m_bAddToTitle = FALSE;
    // CS_DBLCLKS asks for double-click messages; the floating frame uses them on its caption to
    // toggle docking.
    if (!lpClassName)
        lpClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                          GetSysColorBrush(COLOR_BTNFACE));
    // The caption is ours: the toolkit gets a frameless tool window.
    DWORD style = (dwStyle & ~(WS_CAPTION | WS_CHILD)) | WS_POPUP;
    // CreateEx wants a size, not edges, so a rect of 10, 10, 50, 40 becomes position 10, 10 and
    // size 40 by 30.
    return CreateEx(WS_EX_TOOLWINDOW, lpClassName, lpWindowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

// Grows a content rectangle to the size of the whole frame, the reverse of InsideRect. A content
// of 100 by 50 becomes 100 + 2 * kBorder wide and 50 + 2 * kBorder + kCaption high.
void CMiniFrameWnd::CalcBorders(LPRECT lpClientRect)
{
    if (!lpClientRect)
        return;
    lpClientRect->left -= kBorder;
    lpClientRect->top -= kBorder + kCaption;
    lpClientRect->right += kBorder;
    lpClientRect->bottom += kBorder;
}

CRect CMiniFrameWnd::InsideRect() const
{
    CRect rc;
    GetClientRect(&rc);
    // The lower limits keep a window smaller than its own borders from giving an inverted
    // rectangle; the result then has zero width or height.
    return CRect(kBorder, kBorder + kCaption, mv_max<int>(kBorder, rc.right - kBorder),
                 mv_max<int>(kBorder + kCaption, rc.bottom - kBorder));
}

CRect CMiniFrameWnd::CloseBoxRect() const
{
    // The empty rectangle contains no point, so without WS_SYSMENU HitTestFrame cannot return
    // HTCLOSE and DrawCaption leaves the button out.
    if (!(GetStyle() & WS_SYSMENU))
        return CRect(0, 0, 0, 0);
    CRect rc;
    GetClientRect(&rc);
    // Two pixels in from the caption band on each side, which gives a square of kCaption - 4
    // pixels.
    return CRect(rc.right - kBorder - kCaption + 2, kBorder + 2, rc.right - kBorder - 2,
                 kBorder + kCaption - 2);
}

// Takes a point in client coordinates, and the order of the tests decides where parts overlap.
int CMiniFrameWnd::HitTestFrame(CPoint point) const
{
    CRect rc;
    GetClientRect(&rc);
    if (!rc.PtInRect(point))
        return HTNOWHERE;
    // Must come before the caption test, since the close box lies inside the caption.
    if (CloseBoxRect().PtInRect(point))
        return HTCLOSE;
    // The sides are tested before top and bottom, so a corner counts as a side: point 0, 0 gives
    // HTLEFT.
    if (point.x < kBorder)
        return HTLEFT;
    if (point.x >= rc.right - kBorder)
        return HTRIGHT;
    if (point.y < kBorder)
        return HTTOP;
    if (point.y >= rc.bottom - kBorder)
        return HTBOTTOM;
    // The top border is already ruled out here, so this is just the caption band.
    if (point.y < kBorder + kCaption)
        return HTCAPTION;
    return HTCLIENT;
}

void CMiniFrameWnd::RecalcLayout(BOOL bNotify)
{
    CFrameWnd::RecalcLayout(bNotify);
}

BOOL CMiniFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    // TRUE reports the background as erased; the caption and edges are drawn over it in OnPaint.
    return TRUE;
}

void CMiniFrameWnd::DrawCaption(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->Draw3dRect(&rc, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    CRect inner = rc;
    // A second bevel one pixel further in gives the raised edge its two-pixel look.
    inner.DeflateRect(1, 1);
    pDC->Draw3dRect(&inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    CRect caption(kBorder, kBorder, rc.right - kBorder, kBorder + kCaption);
    pDC->FillSolidRect(&caption, GetSysColor(COLOR_ACTIVECAPTION));
    CString title;
    GetWindowText(title);
    CFont* old = pDC->SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetSysColor(COLOR_CAPTIONTEXT));
    CRect text = caption;
    text.left += 3;
    // With a close box the title ends two pixels before it, and a longer title is cut with an
    // ellipsis.
    CRect box = CloseBoxRect();
    if (!box.IsRectEmpty())
        text.right = box.left - 2;
    pDC->DrawText(title, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // The stock font must not stay selected when the caller gets its context back.
    pDC->SelectObject(old);
    if (!box.IsRectEmpty()) {
        // A button with a cross.
        pDC->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
        pDC->Draw3dRect(&box, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        COLORREF ink = GetSysColor(COLOR_BTNTEXT);
        // Both diagonals keep three pixels from the box edges. For a box 12 wide n is 6: one runs
        // from x offset 3 to 8, the other from 8 to 3, over rows 3 to 8.
        int n = box.Width() - 6;
        for (int k = 0; k < n; ++k) {
            pDC->SetPixel(box.left + 3 + k, box.top + 3 + k, ink);
            pDC->SetPixel(box.right - 4 - k, box.top + 3 + k, ink);
        }
    }
}

void CMiniFrameWnd::OnPaint()
{
    CPaintDC dc(this);
    DrawCaption(&dc);
}

void CMiniFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // Caption width and close box place depend on the window's width, so a repaint of just the
    // newly shown part would leave the old close box behind.
    Invalidate();
}

// ---- the floating frame of bars ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_SETCURSOR()
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace mvbar {
constexpr UINT kFloatDockBarId = 0xE81F;
}

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    // The 40 by 40 size is a mere start; RecalcLayout fits the frame to its bar.
    if (!CMiniFrameWnd::Create(nullptr, nullptr, WS_POPUP | WS_SYSMENU | WS_THICKFRAME, CRect(0, 0, 40, 40),
                               pParent))
        return FALSE;
    if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | (dwBarStyle & CBRS_ALIGN_ANY),
                             mvbar::kFloatDockBarId))
        return FALSE;
    // With any other kind of parent the dock site is not set here, which is why
    // PreTranslateMessage tests it.
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        m_wndDockBar.m_pDockSite = static_cast<CFrameWnd*>(pParent);
    return TRUE;
}

BOOL CMiniDockFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The dock site sees the message first, so its keyboard shortcuts work while the floating
    // frame has the focus. A disabled site, as during a modal dialog, is passed over. The
    // qualified call runs CFrameWnd's own version, not an override.
    if (CFrameWnd* site = m_wndDockBar.m_pDockSite; site && site->m_hWnd && ::IsWindowEnabled(site->m_hWnd))
        if (site->CFrameWnd::PreTranslateMessage(pMsg))
            return TRUE;
    return CMiniFrameWnd::PreTranslateMessage(pMsg);
}

// The dock bar's list can hold null entries, which are skipped; null means that the frame holds no
// bar.
CControlBar* CMiniDockFrameWnd::FirstBar() const
{
    for (CControlBar* bar : m_wndDockBar.Bars())
        if (bar)
            return bar;
    return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL)
{
    // SetWindowPos below can lead back here through a size message, so the flag stops a nested
    // run.
    if (!m_wndDockBar.m_hWnd || m_bInRecalcLayout)
        return;
    m_bInRecalcLayout = TRUE;
    m_bDelayLayout = FALSE;
    // The frame fits the bar it holds; the caption shows the bar's title. Maximised, the frame has
    // the size the window manager gave it, and a bar that can take any size fills it.
    CRect inside = InsideRect();
    CControlBar* first = FirstBar();
    if (IsZoomed() && first && (first->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
        // Width is passed first, then height; LM_LENGTHY marks the second length as a height.
        first->CalcDynamicLayout(inside.Width(), LM_HORZ);
        first->CalcDynamicLayout(inside.Height(), LM_HORZ | LM_LENGTHY);
    } else {
        CSize need = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
        int cx = need.cx + 2 * kBorder, cy = need.cy + 2 * kBorder + kCaption;
        CRect wr;
        GetWindowRect(&wr);
        // An unchanged size skips the call and the size messages it would cause.
        if (wr.Width() != cx || wr.Height() != cy)
            SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The client area may have changed with the resize, so the inside is measured again.
        inside = InsideRect();
    }
    m_wndDockBar.MoveWindow(&inside, TRUE);
    // Sent explicitly so that the dock bar handles a size message even when MoveWindow left its
    // size as it was.
    m_wndDockBar.SendMessage(WM_SIZE, 0, MAKELPARAM(inside.Width(), inside.Height()));
    if (CControlBar* bar = FirstBar()) {
        CString title;
        bar->GetWindowText(title);
        CString now;
        GetWindowText(now);
        if (now != title)
            SetWindowText(title);
    }
    // The caption is part of the client area, so a new title shows only after a repaint.
    Invalidate();
    m_bInRecalcLayout = FALSE;
}

void CMiniDockFrameWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    CControlBar* bar = FirstBar();
    int hit = HitTestFrame(point);
    if (hit == HTCLOSE) {
        SendMessage(WM_CLOSE);
        // OnClose may have destroyed the window, so nothing may be touched after the message.
        return;
    }
    if (!bar || !bar->m_pDockContext) {
        CMiniFrameWnd::OnLButtonDown(nFlags, point);
        return;
    }
    // The dock context gets screen coordinates, while the hit test above needed the client point.
    CPoint screen = point;
    ClientToScreen(&screen);
    if (hit == HTCAPTION)
        bar->m_pDockContext->StartDrag(screen);
    else if ((hit == HTLEFT || hit == HTRIGHT || hit == HTTOP || hit == HTBOTTOM) &&
             (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC))
        bar->m_pDockContext->StartResize(hit, screen);
}

void CMiniDockFrameWnd::OnLButtonDblClk(UINT, CPoint point)
{
    CControlBar* bar = FirstBar();
    // The close box is hit-tested as HTCLOSE, so a double-click on it does not toggle docking.
    if (bar && bar->m_pDockContext && HitTestFrame(point) == HTCAPTION)
        bar->m_pDockContext->ToggleDocking();
}

BOOL CMiniDockFrameWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    CPoint pt;
    ::GetCursorPos(&pt);
    // The borders belong to the client area, so the place is worked out from the cursor position
    // and not taken from nHitTest.
    ScreenToClient(&pt);
    CControlBar* bar = FirstBar();
    // The same condition as for StartResize in OnLButtonDown, so a sizing cursor appears just
    // where a drag would resize.
    bool sizing = bar && (bar->GetBarStyle() & CBRS_SIZE_DYNAMIC);
    switch (HitTestFrame(pt)) {
    case HTLEFT:
    case HTRIGHT:
        if (sizing) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
            return TRUE;
        }
        break;
    case HTTOP:
    case HTBOTTOM:
        if (sizing) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CMiniFrameWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CMiniDockFrameWnd::OnClose()
{
    // Closing the floating frame hides its bars; the frame goes when it holds none.
    std::vector<CControlBar*> bars;
    // The bars are copied first, so the loop below does not depend on the dock bar's list staying
    // unchanged while ShowControlBar runs.
    for (CControlBar* bar : m_wndDockBar.Bars())
        if (bar)
            bars.push_back(bar);
    for (CControlBar* bar : bars)
        if (CFrameWnd* site = bar->m_pDockSite)
            site->ShowControlBar(bar, FALSE, FALSE);
    if (bars.empty())
        DestroyWindow();
}
