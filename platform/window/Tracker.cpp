// The rectangle tracker, drawn with the device-context layer and tracked in a local message loop.
#include "platform/window/Tracker.h"

#include <cstdlib>

#include "platform/window/WindowDC.h"

namespace mvtrk {

// Corner and side handles: which side of the rectangle each one moves (x: -1 left, 1 right).
struct HandleInfo {
    int dx;
    // The same for the vertical: -1 moves the top, 1 the bottom. A 0 in either field leaves that
    // direction alone.
    int dy;
};
// PATAND: keeps the picture where the hatch has no line.
constexpr DWORD kPatAnd = 0x00A000C9;

// The order must match the TrackerHit values 0 to 7, since a hit is used directly as the index:
// hitRight is 5, and entry 5 is {1, 0}, which moves the right side only.
constexpr HandleInfo kHandles[8] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};

} // namespace mvtrk

// lpSrcRect is dereferenced here, so it must not be null; handle size and minimum size keep their
// defaults of 4.
CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_rect(*lpSrcRect), m_nStyle(nStyle) {}

// Bit i stands for handle i: 0x0F is the four corners, 0x50 the top and bottom handles (4 and 6),
// 0xA0 the right and left ones (5 and 7). With a handle size of 4, a width of 13 gets top and
// bottom handles and a width of 12 does not.
UINT CRectTracker::GetHandleMask() const
{
    // Side handles only where the side is long enough to hold them apart from the corners.
    UINT mask = 0x0F;
    CRect r = m_rect;
    r.NormalizeRect();
    int size = m_nHandleSize * 3;
    if (r.Width() > size)
        mask |= 0x50;
    if (r.Height() > size)
        mask |= 0xA0;
    return mask;
}

// nHandle must be 0 to 7, as it indexes the table unchecked; hitMiddle has no handle.
void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    int size = m_nHandleSize;
    // Inside handles sit within the rectangle's corners, outside ones just beyond them.
    bool outside = (m_nStyle & resizeOutside) != 0;
    const mvtrk::HandleInfo& h = mvtrk::kHandles[nHandle];
    // Gives the handle's near edge along one axis. For a rectangle from 10 to 50 and size 4, the
    // low side gives 10 inside or 6 outside, the high side 46 or 50, and the middle 28 in both
    // cases.
    auto place = [&](int d, int lo, int hi) {
        if (d < 0)
            return outside ? lo - size : lo;
        if (d > 0)
            return outside ? hi : hi - size;
        return (lo + hi - size) / 2;
    };
    int x = place(h.dx, r.left, r.right), y = place(h.dy, r.top, r.bottom);
    pHandleRect->SetRect(x, y, x + size, y + size);
}

void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    // One handle size is added on each side, even when both styles are set.
    int grow = (m_nStyle & (resizeOutside | hatchedBorder)) ? m_nHandleSize : 0;
    r.InflateRect(grow, grow);
    *lpTrueRect = r;
}

void CRectTracker::Draw(CDC* pDC) const
{
    if (!pDC)
        return;
    int saved = pDC->SaveDC();
    CRect r = m_rect;
    r.NormalizeRect();
    if (m_nStyle & (solidLine | dottedLine)) {
        CPen pen(m_nStyle & dottedLine ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
        CPen* oldPen = pDC->SelectObject(&pen);
        CBrush* oldBrush = static_cast<CBrush*>(pDC->SelectStockObject(NULL_BRUSH));
        pDC->SetBkMode(OPAQUE);
        pDC->SetBkColor(RGB(255, 255, 255));
        pDC->Rectangle(&r);
        // The pen and the brush go back before the local pen is destroyed at the end of this
        // block; a pen must not be deleted while it is selected.
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
    }
    CBrush hatch;
    hatch.CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    pDC->SetBkMode(TRANSPARENT);
    if (m_nStyle & hatchInside) {
        CBrush* old = pDC->SelectObject(&hatch);
        // One pixel in from each side keeps the hatch off the outline: 10 to 50 is hatched from 11
        // through 48.
        pDC->PatBlt(r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2, mvtrk::kPatAnd);
        pDC->SelectObject(old);
    }
    if (m_nStyle & hatchedBorder) {
        CRect outer;
        GetTrueRect(&outer);
        CBrush* old = pDC->SelectObject(&hatch);
        int s = m_nHandleSize;
        pDC->PatBlt(outer.left, outer.top, outer.Width(), s, PATCOPY);
        pDC->PatBlt(outer.left, outer.bottom - s, outer.Width(), s, PATCOPY);
        // The side strips run between the top and bottom ones, so no corner is painted twice: with
        // an outer height of 48 and a strip of 4, they are 40 high.
        pDC->PatBlt(outer.left, outer.top + s, s, outer.Height() - 2 * s, PATCOPY);
        pDC->PatBlt(outer.right - s, outer.top + s, s, outer.Height() - 2 * s, PATCOPY);
        pDC->SelectObject(old);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i)
            if (mask & (1u << i)) {
                CRect h;
                GetHandleRect(i, &h);
                pDC->FillSolidRect(&h, RGB(0, 0, 0));
            }
    }
    pDC->RestoreDC(saved);
}

// Handles are tested before the body they may overlap, and the lowest index wins, so a corner
// beats a side. Only handles in the mask count, which keeps hits in step with what Draw shows.
int CRectTracker::HitTest(CPoint point) const
{
    CRect truer;
    GetTrueRect(&truer);
    if (m_nStyle & (resizeInside | resizeOutside)) {
        UINT mask = GetHandleMask();
        for (int i = 0; i < 8; ++i) {
            if (!(mask & (1u << i)))
                continue;
            CRect h;
            GetHandleRect(i, &h);
            if (h.PtInRect(point))
                return i;
        }
    }
    // The hatched border belongs to the tracker: grabbing it moves the rectangle.
    CRect r = m_rect;
    r.NormalizeRect();
    if (m_nStyle & hatchedBorder)
        r = truer;
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const
{
    if (!pWnd || nHitTest != HTCLIENT)
        return FALSE;
    POINT pt;
    ::GetCursorPos(&pt);
    // HitTest compares with m_rect, which is in client coordinates here.
    pWnd->ScreenToClient(&pt);
    int hit = HitTest(CPoint(pt));
    if (hit < 0)
        return FALSE;
    static LPCTSTR const cursors[9] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENS,
                                       IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEALL};
    ::SetCursor(::LoadCursor(nullptr, cursors[hit]));
    return TRUE;
}

// Hook for subclasses: Track calls it for moves (hitMiddle) as well as resizes, after the minimum
// size is applied, so what it leaves in the rectangle is not checked again.
void CRectTracker::AdjustRect(int, LPRECT) {}

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd*, CDC* pDC, CWnd*)
{
    // Drawn twice, a focus rectangle leaves the pixels as they were.
    CRect r(lpRect);
    // An inverting drag can put left beyond right, so the copy is put in order before drawing.
    r.NormalizeRect();
    pDC->DrawFocusRect(&r);
}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo)
{
    int hit = HitTest(point);
    if (!pWnd || hit < 0 || ::GetCapture())
        return FALSE;
    // Each motion is worked out from this rectangle and the press point, not from the previous
    // motion, so clamping never adds up.
    CRect start = m_rect;
    CRect shown; // the feedback drawn now (empty: none)
    bool moved = false;
    pWnd->SetCapture();
    BOOL result = FALSE;
    // Erases the last feedback by drawing it again, then draws the new one; shown must therefore
    // hold exactly what is on the screen.
    auto feedback = [&](const CRect& r) {
        CClientDC dc(pWnd);
        if (!shown.IsRectNull())
            DrawTrackerRect(&shown, pWndClipTo, &dc, pWnd);
        shown = r;
        if (!shown.IsRectNull())
            DrawTrackerRect(&shown, pWndClipTo, &dc, pWnd);
    };
    for (;;) {
        MSG msg;
        if (!::GetMessage(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Losing the capture ends the drag as a cancel, because result is still FALSE.
        if (::GetCapture() != pWnd->m_hWnd)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            CPoint pt(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            if (msg.hwnd != pWnd->m_hWnd)
                ::MapWindowPoints(msg.hwnd, pWnd->m_hWnd, &pt, 1);
            int dx = pt.x - point.x, dy = pt.y - point.y;
            CRect r = start;
            if (hit == hitMiddle) {
                r.OffsetRect(dx, dy);
            } else {
                const mvtrk::HandleInfo& h = mvtrk::kHandles[hit];
                if (h.dx < 0)
                    r.left += dx;
                if (h.dx > 0)
                    r.right += dx;
                if (h.dy < 0)
                    r.top += dy;
                if (h.dy > 0)
                    r.bottom += dy;
                // With left 10, right 50 and a minimum of 4, dragging the left handle by 60 gives
                // 70, which is pulled back to 46; the opposite side stays put.
                if (!bAllowInvert) {
                    // The moved side stops at the minimum size instead of crossing over.
                    if (h.dx < 0 && r.left > r.right - m_sizeMin.cx)
                        r.left = r.right - m_sizeMin.cx;
                    if (h.dx > 0 && r.right < r.left + m_sizeMin.cx)
                        r.right = r.left + m_sizeMin.cx;
                    if (h.dy < 0 && r.top > r.bottom - m_sizeMin.cy)
                        r.top = r.bottom - m_sizeMin.cy;
                    if (h.dy > 0 && r.bottom < r.top + m_sizeMin.cy)
                        r.bottom = r.top + m_sizeMin.cy;
                }
            }
            AdjustRect(hit, &r);
            // Nothing is drawn until the rectangle first changes; after that, a return to the
            // start must be drawn too.
            if (r != start || moved) {
                moved = true;
                m_rect = r;
                feedback(r);
            }
            if (msg.message == WM_LBUTTONUP) {
                // A release back at the starting rectangle counts as no change and returns FALSE.
                result = moved && m_rect != start;
                break;
            }
        } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            m_rect = start;
            break;
        } else {
            ::DispatchMessage(&msg);
        }
    }
    // The null rectangle erases the last feedback and draws nothing new.
    feedback(CRect(0, 0, 0, 0));
    if (::GetCapture() == pWnd->m_hWnd)
        ::ReleaseCapture();
    // Covers each way out without a change: quit, lost capture, cancel and a release at the start.
    if (!result)
        m_rect = start;
    return result;
}
