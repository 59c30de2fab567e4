// The rebar: a control bar whose bands each hold one child window, laid out left to right in rows.
// A band may have a gripper strip and a text before its child; the last band of a row takes what
// is left of the width.
#include <algorithm>

#include "platform/window/ControlBar.h"

namespace rebar {
namespace {
// Keeps child windows as bands in m_bands and works out their places afresh from that list
// whenever they are needed. AddBar takes over a window, appends a band and calls PlaceBands, and a
// size message calls PlaceBands too. LayoutBands is the one place where bands are split into rows;
// moving the children, painting the frames and reporting the height all go through it, so they
// agree. A band's number is its index in m_bands, and hidden bands keep theirs.
constexpr int kTextGap = 4;
} // namespace
} // namespace rebar

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

BEGIN_MESSAGE_MAP(CReBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    // Stored before the window is created, because a size message during creation already lays out
    // with the border flag.
    m_dwCtrlStyle = dwCtrlStyle;
    return CreateBar(nullptr, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR pszText, CBitmap*, DWORD dwStyle)
{
    if (!m_hWnd || !pBar || !pBar->m_hWnd)
        return FALSE;
    CWnd* oldParent = pBar->GetParent();
    // GetOwner falls back on the parent when no owner was set, so the owner is fixed here;
    // otherwise notifications would follow the new parent.
    if (oldParent && oldParent != this)
        pBar->SetOwner(pBar->GetOwner());
    // SetParent returns the previous parent, which may be null without a failure; the second test
    // tells the two cases apart.
    if (pBar->SetParent(this) == nullptr && pBar->GetParent() != this)
        return FALSE;
    // A bar in a band is laid out by the band, not by its old parent's bar layout.
    if (auto* bar = dynamic_cast<CControlBar*>(pBar))
        bar->SetBarStyle(bar->GetBarStyle() & ~CBRS_ALIGN_ANY & ~CBRS_BORDER_ANY);
    Band band;
    band.hwnd = pBar->m_hWnd;
    band.style = dwStyle;
    band.text = pszText ? pszText : "";
    m_bands.push_back(band);
    if (!(dwStyle & RBBS_HIDDEN))
        pBar->ShowWindow(SW_SHOW);
    PlaceBands();
    return TRUE;
}

DWORD CReBar::GetBandStyle(int nBand) const
{
    return nBand >= 0 && nBand < GetBandCount() ? m_bands[static_cast<size_t>(nBand)].style : 0;
}

CWnd* CReBar::GetBandChild(int nBand) const
{
    return nBand >= 0 && nBand < GetBandCount() ? CWnd::FromHandle(m_bands[static_cast<size_t>(nBand)].hwnd)
                                                : nullptr;
}

CRect CReBar::GetBandRect(int nBand) const
{
    if (!m_hWnd || nBand < 0 || nBand >= GetBandCount())
        return CRect(0, 0, 0, 0);
    CRect client;
    GetClientRect(&client);
    std::vector<CRect> rects;
    LayoutBands(client.Width(), &rects);
    return rects[static_cast<size_t>(nBand)];
}

// A control bar is asked for its horizontal layout size, while another window counts with its
// present window size. A destroyed child gives 0 by 0, so its band shrinks to the header.
CSize CReBar::ChildSize(const Band& band) const
{
    CWnd* child = CWnd::FromHandle(band.hwnd);
    if (!child || !::IsWindow(band.hwnd))
        return CSize(0, 0);
    if (auto* bar = dynamic_cast<CControlBar*>(child))
        return bar->CalcFixedLayout(FALSE, TRUE);
    CRect r;
    child->GetWindowRect(&r);
    return r.Size();
}

// The width before the child: with a gripper and a text 30 wide this is kGripper + 34. Without a
// window the text cannot be measured and adds nothing.
int CReBar::HeaderWidth(const Band& band) const
{
    int w = (band.style & RBBS_GRIPPERALWAYS) ? kGripper : 0;
    if (!band.text.IsEmpty() && m_hWnd) {
        CClientDC dc(const_cast<CReBar*>(this));
        w += dc.GetTextExtent(band.text).cx + rebar::kTextGap;
    }
    return w;
}

// Fills one rectangle per band, indexed like m_bands, and returns the total height. Hidden bands
// keep an empty rectangle, which is how the row code recognises them.
int CReBar::LayoutBands(int width, std::vector<CRect>* pRects) const
{
    const int border = (m_dwCtrlStyle & RBS_BANDBORDERS) ? kBandGap : 0;
    std::vector<CRect> rects(m_bands.size());
    int top = 0, rowHeight = 0;
    size_t rowStart = 0;
    int x = 0;
    auto endRow = [&](size_t end) {
        // The last visible band of the row reaches the right edge.
        for (size_t j = end; j-- > rowStart;)
            if (rects[j].Width() > 0) {
                // Widens but does not cut: a band already past the right edge keeps its width.
                rects[j].right = std::max<LONG>(rects[j].right, width);
                break;
            }
        for (size_t j = rowStart; j < end; ++j)
            if (rects[j].Width() > 0)
                rects[j].bottom = rects[j].top + rowHeight;
        // A row without visible bands has height 0 and adds neither height nor border.
        top += rowHeight + (rowHeight ? border : 0);
        rowHeight = 0;
        x = 0;
        rowStart = end;
    };
    for (size_t i = 0; i < m_bands.size(); ++i) {
        const Band& b = m_bands[i];
        if (b.style & RBBS_HIDDEN)
            continue;
        // A break on a row's first band is ignored, since the band already starts a row.
        if ((b.style & RBBS_BREAK) && i > rowStart)
            endRow(i);
        const CSize child = ChildSize(b);
        const int edge = (b.style & RBBS_CHILDEDGE) ? kChildEdge : 0;
        const int w = HeaderWidth(b) + child.cx;
        // At least 1 wide, because a width of 0 marks a hidden band in endRow.
        rects[i] = CRect(x, top, x + std::max(w, 1), top + child.cy + 2 * edge);
        rowHeight = std::max<int>(rowHeight, child.cy + 2 * edge);
        x += w + border;
    }
    endRow(m_bands.size());
    if (pRects)
        *pRects = rects;
    // Each row with height added a border below itself, so the last one is taken off: rows of 20
    // and 30 give 50 plus one border.
    return top > 0 && border ? top - border : top;
}

void CReBar::PlaceBands()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    std::vector<CRect> rects;
    LayoutBands(client.Width(), &rects);
    for (size_t i = 0; i < m_bands.size(); ++i) {
        const Band& b = m_bands[i];
        CWnd* child = CWnd::FromHandle(b.hwnd);
        if (!child || !::IsWindow(b.hwnd))
            continue;
        if (b.style & RBBS_HIDDEN) {
            child->ShowWindow(SW_HIDE);
            continue;
        }
        const CRect& r = rects[i];
        const CSize size = ChildSize(b);
        const int edge = (b.style & RBBS_CHILDEDGE) ? kChildEdge : 0;
        // The child starts after the gripper and the text; the same HeaderWidth went into the
        // band's width, so both must use it.
        const int left = r.left + HeaderWidth(b);
        // A fixed-size child keeps its width; others take the band's.
        const int w = (b.style & RBBS_FIXEDSIZE) ? size.cx : std::max<int>(size.cx, r.right - left);
        child->SetWindowPos(nullptr, left, r.top + edge, w, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Invalidate();
}

// The width is that of all visible bands side by side, even where a break would start a new row.
// The height comes from LayoutBands at that width or the client's, whichever is larger.
CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL)
{
    int width = 0;
    for (const Band& b : m_bands)
        if (!(b.style & RBBS_HIDDEN))
            width += HeaderWidth(b) + ChildSize(b).cx + ((m_dwCtrlStyle & RBS_BANDBORDERS) ? kBandGap : 0);
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    const int height = LayoutBands(bStretch ? 32767 : std::max<int>(width, client.Width()), nullptr);
    return CSize(bStretch ? 32767 : width, height);
}

void CReBar::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    PlaceBands();
}

void CReBar::DoPaint(CDC* pDC)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    for (int i = 0; i < GetBandCount(); ++i) {
        const Band& b = m_bands[static_cast<size_t>(i)];
        if (b.style & RBBS_HIDDEN)
            continue;
        const CRect r = GetBandRect(i);
        if (m_dwCtrlStyle & RBS_BANDBORDERS)
            pDC->Draw3dRect(r.left, r.top, r.Width(), r.Height(), light, shadow);
        int x = r.left;
        if (b.style & RBBS_GRIPPERALWAYS) {
            pDC->Draw3dRect(x + 2, r.top + 2, 3, std::max<int>(r.Height() - 4, 1), light, shadow);
            x += kGripper;
        }
        if (!b.text.IsEmpty()) {
            pDC->SetBkMode(TRANSPARENT);
            pDC->TextOut(x, r.top + 2, b.text);
        }
    }
}

void CReBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    // Child windows that are not control bars fail the cast and are passed over.
    for (const Band& b : m_bands)
        if (auto* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(b.hwnd)))
            bar->OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
}
