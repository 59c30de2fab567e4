// The rectangle tracker: a rectangle drawn with a border style and resize handles, hit-tested by
// handle, and moved or resized with the mouse.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/window/Wnd.h"

class CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
    virtual ~CRectTracker() = default;

    CRect m_rect;
    UINT m_nStyle = 0;
    int m_nHandleSize = 4;
    CSize m_sizeMin{4, 4};

    void Draw(CDC* pDC) const;
    // The rectangle with what is drawn around it (hatched border, outside handles).
    void GetTrueRect(LPRECT lpTrueRect) const;
    int HitTest(CPoint point) const;
    // Sets the cursor for the hit at the mouse; FALSE when the mouse is not on the tracker.
    BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
    // Follows the mouse from point until the button is released (TRUE, m_rect changed) or the move
    // is cancelled with Esc or the right button (FALSE, m_rect as before).
    BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = nullptr);

protected:
    virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);
    virtual void AdjustRect(int nHandle, LPRECT lpRect);
    virtual UINT GetHandleMask() const;
    void GetHandleRect(int nHandle, CRect* pHandleRect) const;
};
