// Status bars: panes as wide as their indicator strings, a stretching first pane for prompts.
#include "platform/window/ControlBar.h"

namespace mvbar {
namespace {

// Keeps a list of panes and derives their rectangles from it and the client area on each request,
// so nothing has to be updated when the bar is resized. SetIndicators builds the list and measures
// the strings, PaneRects turns widths into places, and DoPaint and GetItemRect both use the
// result. During command updates OnUpdateCmdUI walks the panes with a CStatusCmdUI, whose calls
// come back through SetPaneStyle and SetPaneText; these repaint just the pane that changed.
constexpr int kPaneGap = 2;    // between two panes
constexpr int kPaneMargin = 4; // inside a pane's border, both sides together
constexpr int kBarMargin = 2;  // around the panes

CFont* StatusFont()
{
    return CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// Measures in a memory context, so it works before the bar has a window. The old font goes back in
// before the context is destroyed.
int TextWidth(const CString& text)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(StatusFont());
    int cx = text.IsEmpty() ? 0 : dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return cx;
}

// An indicator's state as the command handlers set it: disabled panes show no text.
class CStatusCmdUI : public CCmdUI {
public:
    explicit CStatusCmdUI(CStatusBar* bar) : m_bar(bar) {}
    void Enable(BOOL bOn) override
    {
        // Tells CCmdUI's DoUpdate that a handler has set the state, so it does not apply its own
        // default.
        m_bEnableChanged = TRUE;
        int i = static_cast<int>(m_nIndex);
        UINT style = m_bar->GetPaneStyle(i);
        UINT now = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (now != style)
            m_bar->SetPaneStyle(i, now);
    }
    void SetCheck(int nCheck) override
    {
        int i = static_cast<int>(m_nIndex);
        UINT style = m_bar->GetPaneStyle(i);
        // A checked pane is drawn raised, an unchecked one sunken. No comparison is needed here,
        // as SetPaneStyle ignores an unchanged style.
        m_bar->SetPaneStyle(i, nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
    }
    void SetText(LPCTSTR text) override { m_bar->SetPaneText(static_cast<int>(m_nIndex), text); }

private:
    CStatusBar* m_bar;
};

} // namespace
} // namespace mvbar

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // The base class borders are cleared because PaneRects keeps its own margin around the panes.
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
    return CreateBar(nullptr, nullptr, dwStyle, CRect(0, 0, 100, 20), pParentWnd, nID);
}

// Replaces all panes. A null array gives separators only; a string that fails to load makes the
// result FALSE, but its pane is still added, so indexes match the caller's array.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    m_panes.clear();
    BOOL ok = TRUE;
    for (int i = 0; i < nIDCount; ++i) {
        Pane p;
        p.id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        if (p.id != ID_SEPARATOR) {
            if (!p.text.LoadString(p.id))
                ok = FALSE;
            p.cx = mvbar::TextWidth(p.text);
        }
        m_panes.push_back(p);
    }
    // The first pane, when a separator, stretches and carries the prompts; it starts with the idle one.
    if (!m_panes.empty() && m_panes[0].id == ID_SEPARATOR) {
        m_panes[0].style |= SBPS_STRETCH | SBPS_NOBORDERS;
        CString idle;
        if (idle.LoadString(AFX_IDS_IDLEMESSAGE))
            m_panes[0].text = idle;
    }
    if (m_hWnd)
        Invalidate();
    return ok;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].id : 0;
}

// Example: client width 300, a stretching pane with cx 0 and a pane with cx 40. Fixed is 6 + 46 =
// 52 and spare is 300 - 4 - 52 = 244, so the panes run from 2 to 250 and from 252 to 296.
std::vector<CRect> CStatusBar::PaneRects() const
{
    std::vector<CRect> rects(m_panes.size());
    CRect client;
    GetClientRect(&client);
    int top = client.top + mvbar::kBarMargin, bottom = client.bottom - mvbar::kBarMargin;
    int fixed = 0, stretch = 0;
    for (const Pane& p : m_panes) {
        fixed += p.cx + mvbar::kPaneMargin + mvbar::kPaneGap;
        if (p.style & SBPS_STRETCH)
            ++stretch;
    }
    // In a bar too narrow for its panes the spare is 0, and the last panes run past the right
    // edge.
    int spare = mv_max(0, client.Width() - 2 * mvbar::kBarMargin - fixed);
    int x = client.left + mvbar::kBarMargin;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        int w = m_panes[i].cx + mvbar::kPaneMargin;
        if ((m_panes[i].style & SBPS_STRETCH) && stretch) {
            // The first stretching pane takes the whole spare width; later ones find 0 left and
            // keep their own.
            w += spare;
            spare = 0;
        }
        rects[i] = CRect(x, top, x + w, bottom);
        x += w + mvbar::kPaneGap;
    }
    return rects;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    *lpRect = PaneRects()[static_cast<size_t>(nIndex)];
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    nID = GetItemID(nIndex);
    nStyle = GetPaneStyle(nIndex);
    cxWidth = nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].cx : 0;
}

// A negative width becomes 0. The whole bar is repainted, since a new width moves the neighbouring
// panes as well.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    p.id = nID;
    p.style = nStyle;
    p.cx = mv_max(0, cxWidth);
    if (m_hWnd)
        Invalidate();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].style : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    // Command updates set the same style again and again; leaving early avoids a repaint each
    // time.
    if (nIndex < 0 || nIndex >= GetCount() || m_panes[static_cast<size_t>(nIndex)].style == nStyle)
        return;
    m_panes[static_cast<size_t>(nIndex)].style = nStyle;
    if (m_hWnd) {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(&r);
    }
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].text : CString();
}

// FALSE means a bad index; an unchanged text is a success without a repaint. The pane's width
// stays as it was, and DoPaint ends a text that is too long with an ellipsis.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    CString text = lpszNewText ? lpszNewText : "";
    Pane& p = m_panes[static_cast<size_t>(nIndex)];
    if (p.text == text)
        return TRUE;
    p.text = text;
    if (m_hWnd && bUpdate) {
        CRect r;
        GetItemRect(nIndex, &r);
        InvalidateRect(&r);
    }
    return TRUE;
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(mvbar::StatusFont());
    // Text height plus 10: a font 13 high gives a bar 23 high. The base class supplies just the
    // width.
    int cy = dc.GetTextExtent("Ag", 2).cy + 6 + 2 * mvbar::kBarMargin;
    dc.SelectObject(old);
    CSize s = CControlBar::CalcFixedLayout(bStretch, bHorz);
    return CSize(s.cx, cy);
}

void CStatusBar::DoPaint(CDC* pDC)
{
    std::vector<CRect> rects = PaneRects();
    CFont* old = pDC->SelectObject(mvbar::StatusFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        CRect r = rects[i];
        if (!(p.style & SBPS_NOBORDERS)) {
            if (p.style & SBPS_POPOUT)
                pDC->Draw3dRect(&r, light, shadow);
            else
                pDC->Draw3dRect(&r, shadow, light);
        }
        // Skipped after the border is drawn, so a disabled pane still shows its empty frame.
        if (p.style & SBPS_DISABLED)
            continue;
        CRect text = r;
        text.DeflateRect(mvbar::kPaneMargin / 2, 1);
        // DT_NOPREFIX shows an ampersand in the text as it is instead of underlining the next
        // letter.
        pDC->DrawText(p.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    pDC->SelectObject(old);
}

void CStatusBar::OnSize(UINT, int, int)
{
    Invalidate();
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL)
{
    mvbar::CStatusCmdUI state(this);
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // m_nIndex is both the loop counter and the pane that CStatusCmdUI's methods change. DoUpdate
    // gets FALSE, so an indicator without a handler keeps its state.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = m_panes[state.m_nIndex].id;
        // Only indicators have handlers; the prompt pane is the frame's.
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(pTarget, FALSE);
    }
}
