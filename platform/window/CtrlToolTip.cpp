// Tooltips shown with the toolkit's tip window.
#include <QToolTip>

#include "platform/base/Resource.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/ControlBar.h"
#include "platform/window/CtrlToolTip.h"
#include "platform/window/DocView.h"
#include "platform/window/MenuImpl.h"

// Matches the mouse messages handed to RelayEvent against a list of tools and puts the text of the
// tool under the pointer into QToolTip. A move runs from the hit test through TextOf, which may
// ask the tool's window, to Show. m_current points into m_tools, so adding or removing a tool
// clears it; m_shown tells whether this control has a tip to hide. Create must come before
// AddTool, which refuses to work without the control's own window.
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::~CToolTipCtrl()
{
    if (!m_shown.IsEmpty())
        QToolTip::hideText();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    // A hidden window of its own, so that its notifications name it.
    return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | (dwStyle & ~WS_VISIBLE), 0, 0, 0, 0,
                    pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr, nullptr);
}

CToolTipCtrl::Tool* CToolTipCtrl::FindTool(HWND hwnd, UINT_PTR id)
{
    for (Tool& t : m_tools)
        if (t.hwnd == hwnd && t.id == id)
            return &t;
    return nullptr;
}

const CToolTipCtrl::Tool* CToolTipCtrl::FindTool(HWND hwnd, UINT_PTR id) const
{
    return const_cast<CToolTipCtrl*>(this)->FindTool(hwnd, id);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    Tool t;
    t.hwnd = pWnd->m_hWnd;
    t.id = nIDTool;
    // A null rectangle with a nonzero id is not a whole-window tool; SetToolRect has to give it
    // its area.
    t.wholeWindow = !lpRectTool && nIDTool == 0;
    if (lpRectTool)
        t.rect = *lpRectTool;
    t.callback = lpszText == LPSTR_TEXTCALLBACK;
    if (!t.callback && lpszText)
        t.text = lpszText;
    // One entry for each window and id: adding the pair again replaces the old tool in its place
    // in the list.
    if (Tool* old = FindTool(t.hwnd, t.id))
        *old = t;
    else
        m_tools.push_back(t);
    m_current = nullptr;
    return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    CString text;
    text.LoadString(nIDText);
    return AddTool(pWnd, text, lpRectTool, nIDTool);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    // Pop comes before the erase, which shifts the elements m_current may point at.
    Pop();
    std::erase_if(m_tools, [&](const Tool& t) { return t.hwnd == h && t.id == nIDTool; });
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    if (Tool* t = FindTool(pWnd ? pWnd->GetSafeHwnd() : nullptr, nIDTool); t && lpRect) {
        t->rect = *lpRect;
        t->wholeWindow = false;
    }
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    Tool* t = FindTool(pWnd ? pWnd->GetSafeHwnd() : nullptr, nIDTool);
    if (!t)
        return;
    t->callback = lpszText == LPSTR_TEXTCALLBACK;
    t->text = t->callback || !lpszText ? "" : lpszText;
    if (m_current == t && !m_shown.IsEmpty()) {
        POINT pt;
        ::GetCursorPos(&pt);
        Show(TextOf(*t), pt);
    }
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const
{
    const Tool* t = FindTool(pWnd ? pWnd->GetSafeHwnd() : nullptr, nIDTool);
    // A callback tool gives an empty string here, as its window is not asked.
    str = t ? t->text : CString();
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(m_tools.size());
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_active = bActivate;
    if (!bActivate)
        Pop();
}

CString CToolTipCtrl::TextOf(const Tool& tool)
{
    if (!tool.callback)
        return tool.text;
    TOOLTIPTEXT ttt{};
    ttt.hdr.hwndFrom = m_hWnd;
    // A whole-window tool is named by its window handle, and TTF_IDISHWND tells the handler so.
    ttt.hdr.idFrom = tool.wholeWindow ? reinterpret_cast<UINT_PTR>(tool.hwnd) : tool.id;
    ttt.hdr.code = TTN_NEEDTEXT;
    ttt.uFlags = tool.wholeWindow ? TTF_IDISHWND : 0;
    // The handler may fill szText or point lpszText at a text of its own.
    ttt.lpszText = ttt.szText;
    ::SendMessage(tool.hwnd, WM_NOTIFY, ttt.hdr.idFrom, reinterpret_cast<LPARAM>(&ttt));
    if (!ttt.lpszText)
        return CString();
    // A small number is a string of the module the answer names.
    if (IS_INTRESOURCE(ttt.lpszText)) {
        CString s;
        const CString* found = MvFindString(ttt.hinst ? ttt.hinst : AfxGetResourceHandle(),
                                            static_cast<UINT>(reinterpret_cast<UINT_PTR>(ttt.lpszText)));
        if (found)
            s = *found;
        return s;
    }
    // A text that fills all 80 bytes may lack its end, so byte 79 is set to zero.
    if (ttt.lpszText == ttt.szText)
        ttt.szText[sizeof ttt.szText - 1] = '\0';
    return WithKey(tool, CString(ttt.lpszText));
}

CString CToolTipCtrl::WithKey(const Tool& tool, const CString& text)
{
    // A toolbar button of a frame names the key its frame gives the command.
    auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(tool.hwnd));
    if (text.IsEmpty() || tool.wholeWindow || !bar)
        return text;
    CWnd* top = bar;
    while (top && (top->GetStyle() & WS_CHILD) && top->GetParent())
        top = top->GetParent();
    // The nearest frame with an accelerator table decides, even when it has no key for the
    // command. With the key text "Ctrl+S", "Save" becomes "Save (Ctrl+S)", while a text already
    // holding the key stays as it is.
    for (auto* frame = dynamic_cast<CFrameWnd*>(top); frame; frame = frame->GetParentFrame()) {
        if (!frame->m_hAccelTable)
            continue;
        const CString key = mvwin::AcceleratorText(frame->m_hAccelTable, static_cast<UINT>(tool.id));
        return key.IsEmpty() || text.Find(key) >= 0 ? text : text + " (" + key + ")";
    }
    return text;
}

void CToolTipCtrl::Show(const CString& text, POINT screen)
{
    m_shown = text;
    if (text.IsEmpty()) {
        QToolTip::hideText();
        return;
    }
    // Below and right of the pointer, as tips stand.
    constexpr int kOffset = 16;
    // A pointer at (100, 200) puts the tip at (108, 216).
    QToolTip::showText(QPoint(screen.x + kOffset / 2, screen.y + kOffset), mvctl::ToQ(text));
}

CString CToolTipCtrl::MvTipOnScreen()
{
    return QToolTip::isVisible() ? mvctl::FromQ(QToolTip::text()) : CString();
}

void CToolTipCtrl::Pop()
{
    m_current = nullptr;
    // QToolTip is shared by the whole program, so it is left alone when this control has put up
    // nothing.
    if (!m_shown.IsEmpty()) {
        m_shown.Empty();
        QToolTip::hideText();
    }
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (!lpMsg || !m_active)
        return;
    UINT msg = lpMsg->message;
    if (msg != WM_MOUSEMOVE) {
        // A press or a key ends the tip.
        if ((msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) || msg == WM_KEYDOWN)
            Pop();
        return;
    }
    POINT pt{GET_X_LPARAM(lpMsg->lParam), GET_Y_LPARAM(lpMsg->lParam)};
    const Tool* hit = nullptr;
    // The first match in the order of adding wins where tools overlap.
    for (const Tool& t : m_tools) {
        if (t.hwnd != lpMsg->hwnd)
            continue;
        RECT r = t.rect;
        if (t.wholeWindow)
            ::GetClientRect(t.hwnd, &r);
        if (PtInRect(&r, pt)) {
            hit = &t;
            break;
        }
    }
    // Moves inside the same tool end here, so its text is asked for on entry and not at every
    // move. Pop clears m_current, so the next move counts as an entry again.
    if (hit == m_current)
        return;
    m_current = hit;
    if (!hit) {
        Show(CString(), pt);
        return;
    }
    POINT screen = pt;
    ::ClientToScreen(lpMsg->hwnd, &screen);
    Show(TextOf(*hit), screen);
}
