// Toolbars: flat buttons with images, separators of a given width, drop-down buttons and labels.
#include <cstring>

#include "platform/window/ControlBar.h"
#include "platform/window/ImageListImpl.h"
#include "platform/window/WndImpl.h"

namespace mvbar {
namespace {

// Draws and runs a toolbar from a list of buttons, with m_rects holding one rectangle per button.
// Layout rebuilds m_rects from the styles, labels and images, and painting, hit testing and
// GetItemRect call it first, so the two lists match. Mouse messages move m_nHot and m_nPressed,
// both indexes into the button list or -1, and end in a command or a drop-down notification to the
// owner. Command updates reach the buttons through CToolCmdUI and SetButtonStyle, and the usual
// toolbar control messages are answered in DefWindowProc.
constexpr int kSeparatorWidth = 8;
constexpr int kDropArrow = 13;     // the separate arrow part of a drop-down button
constexpr int kWholeDropArrow = 8; // the arrow drawn inside a whole-drop-down button
constexpr UINT_PTR kHotTimer = 0xE0F1;
// Mouse moves stop arriving once the pointer has left the bar, so OnTimer looks for it at this
// interval while a button is hot.
constexpr UINT kHotPollMs = 100;

// A button's command state as its update handler sets it.
class CToolCmdUI : public CCmdUI {
public:
    explicit CToolCmdUI(CToolBar* bar) : m_bar(bar) {}
    void Enable(BOOL bOn) override
    {
        // Keeps CCmdUI's DoUpdate from applying its own default after the handler has spoken.
        m_bEnableChanged = TRUE;
        UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
        UINT now = bOn ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        // A disabled button is not pressed.
        if (!bOn)
            now &= ~TBBS_PRESSED;
        if (now != style)
            m_bar->SetButtonStyle(static_cast<int>(m_nIndex), now);
    }
    void SetCheck(int nCheck) override
    {
        UINT style = m_bar->GetButtonStyle(static_cast<int>(m_nIndex));
        // Any nonzero check value, the indeterminate 2 included, shows as checked. When the state
        // changes the button also becomes a check box, so OnLButtonUp toggles it on later clicks.
        UINT now = (style & ~TBBS_CHECKED) | (nCheck ? TBBS_CHECKED : 0);
        if (!(style & TBBS_SEPARATOR) && now != style)
            m_bar->SetButtonStyle(static_cast<int>(m_nIndex), now | TBBS_CHECKBOX);
    }
    // A handler's text is meant for menu items and leaves the button's label alone.
    void SetText(LPCTSTR) override {}

private:
    CToolBar* m_bar;
};

} // namespace
} // namespace mvbar

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CToolBar::CToolBar()
{
    m_cxLeftBorder = 1;
    m_cxRightBorder = 1;
    m_cyTopBorder = 2;
    m_cyBottomBorder = 2;
}

CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders, UINT nID)
{
    // A rectangle of zeros, as Create passes it, means that the constructor's borders stay.
    if (rcBorders.left || rcBorders.top || rcBorders.right || rcBorders.bottom) {
        m_cxLeftBorder = rcBorders.left;
        m_cyTopBorder = rcBorders.top;
        m_cxRightBorder = rcBorders.right;
        m_cyBottomBorder = rcBorders.bottom;
    }
    m_dwCtrlStyle = dwCtrlStyle;
    if (!CreateBar(nullptr, nullptr, dwStyle, CRect(0, 0, 100, 30), pParentWnd, nID))
        return FALSE;
    // Tips are optional: if their window cannot be created the pointer goes back to null, which
    // the other methods test for, and the bar still counts as created.
    if (dwStyle & CBRS_TOOLTIPS) {
        m_pToolTip = std::make_unique<CToolTipCtrl>();
        if (!m_pToolTip->Create(this))
            m_pToolTip.reset();
    }
    return TRUE;
}

void CToolBar::OnDestroy()
{
    // The tip window goes with the bar, not later with the bar's object.
    if (m_pToolTip) {
        if (m_pToolTip->m_hWnd)
            m_pToolTip->DestroyWindow();
        m_pToolTip.reset();
    }
    // The list describes tools registered with the tip window, so it must not outlive it.
    m_tips.clear();
    CControlBar::OnDestroy();
}

// Brings the tip window's tools in line with the current rectangles. It is called on mouse moves,
// so a change of layout is picked up when the pointer next moves over the bar.
void CToolBar::SyncToolTips()
{
    if (!m_pToolTip || !m_hWnd)
        return;
    std::vector<std::pair<UINT_PTR, CRect>> want;
    for (size_t i = 0; i < m_buttons.size() && i < m_rects.size(); ++i) {
        const Button& b = m_buttons[i];
        // Hidden buttons and plain separators with id 0 get no tip.
        if ((b.state & TBSTATE_HIDDEN) || b.id == 0 || m_rects[i].IsRectEmpty())
            continue;
        if (!(b.style & TBSTYLE_SEP))
            want.emplace_back(b.id, m_rects[i]);
        else if (CWnd* child = GetDlgItem(static_cast<int>(b.id)))
            // A child window over a separator is asked about by its handle.
            want.emplace_back(reinterpret_cast<UINT_PTR>(child->m_hWnd), m_rects[i]);
    }
    // The usual case on a mouse move: nothing has changed, and the tools stay registered.
    if (want == m_tips)
        return;
    // The old tools are removed before the new ones are added, because both lists may use the same
    // ids.
    for (const auto& [id, rect] : m_tips)
        m_pToolTip->DelTool(this, id);
    // With LPSTR_TEXTCALLBACK the tip window asks for the text when it is needed; that request
    // arrives in OnNotify.
    for (const auto& [id, rect] : want)
        m_pToolTip->AddTool(this, LPSTR_TEXTCALLBACK, &rect, id);
    m_tips = std::move(want);
}

BOOL CToolBar::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm && (nm->code == TTN_NEEDTEXTA || nm->code == TTN_NEEDTEXTW)) {
        auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(lParam);
        // The id may be a command id or a window handle. Only a handle of a window inside this bar
        // gets the flag, so that the owner reads the id correctly.
        if (::IsWindow(reinterpret_cast<HWND>(nm->idFrom)) &&
            ::IsChild(m_hWnd, reinterpret_cast<HWND>(nm->idFrom)))
            ttt->uFlags |= TTF_IDISHWND;
        // The owner answers.
        return FALSE;
    }
    return CControlBar::OnNotify(wParam, lParam, pResult);
}

// Does not lay out by itself: DoPaint and HitTest do so before they use the rectangles.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    if (m_hWnd)
        Invalidate();
}

void CToolBar::SetHeight(int cyHeight)
{
    // The given height includes the borders: 30 with the default borders of 2 and 2 leaves 26 for
    // a button.
    m_sizeButton.cy = cyHeight - m_cyTopBorder - m_cyBottomBorder;
}

BOOL CToolBar::LoadBitmap(LPCTSTR lpszResourceName)
{
    // The pointer's value is the resource id, so the argument has to come from MAKEINTRESOURCE or
    // an equal cast.
    UINT id = static_cast<UINT>(reinterpret_cast<UINT_PTR>(lpszResourceName));
    // Create needs an empty image list object, so images from an earlier call go first.
    m_ownImages.DeleteImageList();
    if (!m_ownImages.Create(id, m_sizeImage.cx, 0, RGB(192, 192, 192)))
        return FALSE;
    m_pImages = &m_ownImages;
    Invalidate();
    return TRUE;
}

// Builds a fresh list. Images are numbered over the real buttons alone: button, separator, button
// get image 0, width 8 and image 1. A null array gives separators only.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button b;
        b.id = lpIDArray ? lpIDArray[i] : 0;
        if (b.id == ID_SEPARATOR) {
            b.style = TBSTYLE_SEP;
            // A separator has no picture; its image field holds its width in pixels, which Layout
            // reads.
            b.image = mvbar::kSeparatorWidth;
        } else {
            b.image = image++;
        }
        m_buttons.push_back(b);
    }
    // Both indexes refer to the old list and would point at the wrong buttons now.
    m_nHot = m_nPressed = -1;
    Layout(m_bHorzLayout);
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Returns the first match. Plain separators have id 0, so looking for 0 finds the first of them.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CToolBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].id : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!lpRect)
        return;
    *lpRect = RECT{0, 0, 0, 0};
    // Earlier setters may have left the rectangles out of date, so they are rebuilt first. A
    // hidden button or a bad index gives an empty rectangle.
    const_cast<CToolBar*>(this)->Layout(m_bHorzLayout);
    if (nIndex >= 0 && static_cast<size_t>(nIndex) < m_rects.size())
        *lpRect = m_rects[static_cast<size_t>(nIndex)];
}

// Packs a button into one value: its style in the low byte, its state from bit 16 up. The enabled
// bit is turned round into TBBS_DISABLED, so an enabled, checked button adds just TBBS_CHECKED to
// its style.
UINT CToolBar::GetButtonStyle(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    const Button& b = m_buttons[static_cast<size_t>(nIndex)];
    UINT state = b.state;
    UINT style = b.style | (static_cast<UINT>(state & ~TBSTATE_ENABLED) << 16);
    if (!(state & TBSTATE_ENABLED))
        style |= TBBS_DISABLED;
    return style;
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Button& b = m_buttons[static_cast<size_t>(nIndex)];
    // The reverse of GetButtonStyle: checked, pressed and hidden are taken over, and enabled is
    // the absence of TBBS_DISABLED. Other state bits are dropped.
    BYTE state = static_cast<BYTE>((nStyle >> 16) & (TBSTATE_CHECKED | TBSTATE_PRESSED | TBSTATE_HIDDEN));
    if (!(nStyle & TBBS_DISABLED))
        state |= TBSTATE_ENABLED;
    // Becoming a separator or being hidden or shown moves the buttons after it; a check or enable
    // change moves nothing.
    bool relayout = (b.style & TBSTYLE_SEP) != (nStyle & TBSTYLE_SEP) ||
                    (b.state & TBSTATE_HIDDEN) != (state & TBSTATE_HIDDEN);
    // Command updates call this often with the same style, and leaving here saves a repaint each
    // time.
    if (b.style == static_cast<BYTE>(nStyle & 0xFF) && b.state == state)
        return;
    b.style = static_cast<BYTE>(nStyle & 0xFF);
    b.state = state;
    if (relayout)
        Layout(m_bHorzLayout);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CToolBar::GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const
{
    nID = GetItemID(nIndex);
    nStyle = GetButtonStyle(nIndex);
    iImage = nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].image : 0;
}

// Replaces everything but the label. For a separator iImage is its width in pixels, as in
// SetButtons, which is why the bar is laid out each time.
void CToolBar::SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Button& b = m_buttons[static_cast<size_t>(nIndex)];
    b.id = nID;
    b.image = iImage;
    b.style = static_cast<BYTE>(nStyle & 0xFF);
    BYTE state = static_cast<BYTE>((nStyle >> 16) & (TBSTATE_CHECKED | TBSTATE_PRESSED | TBSTATE_HIDDEN));
    if (!(nStyle & TBBS_DISABLED))
        state |= TBSTATE_ENABLED;
    b.state = state;
    Layout(m_bHorzLayout);
    if (m_hWnd)
        Invalidate();
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_buttons[static_cast<size_t>(nIndex)].text = lpszText ? lpszText : "";
    // One label can change every button, since Layout makes them all as wide as the widest label
    // and ButtonSize adds room for a text line.
    Layout(m_bHorzLayout);
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].text : CString();
}

// The height of a label line, or 0 when no button has a label. The first label found settles it,
// because all labels share one font.
int CToolBar::TextHeight() const
{
    for (const Button& b : m_buttons)
        if (!b.text.IsEmpty()) {
            CFont* font = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CFont* old = dc.SelectObject(font);
            int h = dc.GetTextExtent("Ag", 2).cy + 2;
            dc.SelectObject(old);
            return h;
        }
    return 0;
}

// The larger of the set size and the image with its surround, plus the label line. A 16 by 15
// image needs 23 by 21, a 24 by 24 image 31 by 30. The size of a loaded image list takes the place
// of m_sizeImage.
CSize CToolBar::ButtonSize() const
{
    SIZE image = m_sizeImage;
    if (m_pImages && m_pImages->GetSafeHandle())
        m_pImages->GetImageSize(&image);
    CSize s(mv_max<int>(m_sizeButton.cx, image.cx + 7), mv_max<int>(m_sizeButton.cy, image.cy + 6));
    s.cy += TextHeight();
    return s;
}

// Places the buttons one after another, starting at pos and moving along the bar, and returns the
// size the bar needs. Hidden buttons keep an empty rectangle, so m_rects stays indexed like
// m_buttons.
CSize CToolBar::Layout(BOOL bHorz)
{
    m_rects.assign(m_buttons.size(), CRect(0, 0, 0, 0));
    CRect inside(0, 0, 0, 0);
    // Started from an empty rectangle, so left and top come back as the offsets of the first
    // button.
    CalcInsideRect(inside, bHorz);
    CSize button = ButtonSize();
    int pos = bHorz ? inside.left : inside.top;
    int across = bHorz ? inside.top : inside.left;
    int textWidth = 0;
    for (const Button& b : m_buttons)
        if (!b.text.IsEmpty()) {
            CDC dc;
            dc.CreateCompatibleDC(nullptr);
            CFont* old =
                dc.SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
            // The widest label plus 6 sets the least width of all buttons in a row: a label 40
            // wide makes each at least 46.
            textWidth = mv_max<int>(textWidth, dc.GetTextExtent(b.text).cx + 6);
            dc.SelectObject(old);
        }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        if (b.state & TBSTATE_HIDDEN)
            continue;
        int length;
        if (b.style & TBSTYLE_SEP) {
            // A width of 0 or less falls back to the default separator width.
            length = b.image > 0 ? b.image : mvbar::kSeparatorWidth;
        } else {
            length = mv_max<int>(button.cx, textWidth);
            // Tested first, so a button with both drop-down styles gets the 8 of the inner arrow
            // and not the 13 of the separate one.
            if ((b.style & BTNS_WHOLEDROPDOWN) == BTNS_WHOLEDROPDOWN)
                length += mvbar::kWholeDropArrow;
            else if ((b.style & TBSTYLE_DROPDOWN) && (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS))
                length += mvbar::kDropArrow;
        }
        // A column's separators keep their width across; buttons stack.
        if (bHorz)
            m_rects[i] = CRect(pos, across, pos + length, across + button.cy);
        else
            m_rects[i] = (b.style & TBSTYLE_SEP)
                             ? CRect(across, pos, across + button.cx, pos + mvbar::kSeparatorWidth)
                             : CRect(across, pos, across + button.cx, pos + button.cy);
        pos = bHorz ? m_rects[i].right : m_rects[i].bottom;
    }
    // The trailing borders: the bar's inner margin and its border line.
    int along =
        pos + m_cxRightBorder + ((m_dwStyle & (bHorz ? CBRS_BORDER_RIGHT : CBRS_BORDER_BOTTOM)) ? 1 : 0);
    int thick = (bHorz ? button.cy : button.cx) + across + m_cyBottomBorder +
                ((m_dwStyle & (bHorz ? CBRS_BORDER_BOTTOM : CBRS_BORDER_RIGHT)) ? 1 : 0);
    // Remembered so that later calls with m_bHorzLayout repeat the last direction asked for.
    m_bHorzLayout = bHorz;
    // along runs in the direction of the buttons, so it is the width of a row but the height of a
    // column.
    return bHorz ? CSize(along, thick) : CSize(thick, along);
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize s = Layout(bHorz);
    // A stretched bar asks for as much length as it can get; its thickness still comes from the
    // layout.
    if (bStretch) {
        if (bHorz)
            s.cx = 32767;
        else
            s.cy = 32767;
    }
    return s;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD nMode)
{
    // LM_VERTDOCK wins over the other modes, and with none of these modes set the bar is
    // horizontal. The length argument is not used, as buttons are not wrapped into several rows.
    BOOL bHorz = (nMode & (LM_HORZ | LM_HORZDOCK)) != 0 || !(nMode & LM_VERTDOCK);
    if (nMode & LM_VERTDOCK)
        bHorz = FALSE;
    return Layout(bHorz);
}

void CToolBar::OnSize(UINT, int, int)
{
    Layout(m_bHorzLayout);
    Invalidate(FALSE);
}

void CToolBar::DoPaint(CDC* pDC)
{
    // Makes m_rects as long as m_buttons before the loop below indexes both.
    Layout(m_bHorzLayout);
    CImageList* normal = m_pImages;
    // Without a hot list the normal pictures serve for the button under the mouse too.
    CImageList* hot = m_pHotImages ? m_pHotImages : m_pImages;
    SIZE image = m_sizeImage;
    if (normal && normal->GetSafeHandle())
        normal->GetImageSize(&image);
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF faceColour = GetSysColor(COLOR_BTNFACE);
    CFont* oldFont =
        pDC->SelectObject(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    pDC->SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& b = m_buttons[i];
        CRect r = m_rects[i];
        if ((b.state & TBSTATE_HIDDEN) || r.IsRectEmpty())
            continue;
        if (b.style & TBSTYLE_SEP) {
            // A plain separator shows an etched line; one that carries a child window shows nothing.
            if (b.id == 0) {
                if (m_bHorzLayout)
                    pDC->Draw3dRect(r.left + r.Width() / 2 - 1, r.top + 2, 2, r.Height() - 4, shadow, light);
                else
                    pDC->Draw3dRect(r.left + 2, r.top + r.Height() / 2 - 1, r.Width() - 4, 2, shadow, light);
            }
            continue;
        }
        // State changes repaint without erasing: the face is laid down again, so a frame or a label
        // of the previous state does not stay under the new one.
        pDC->FillSolidRect(&r, faceColour);
        bool enabled = (b.state & TBSTATE_ENABLED) != 0;
        // A button held with the mouse looks pressed just while the pointer is on it; one with the
        // pressed or checked state looks so regardless.
        bool down = (b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0 ||
                    (static_cast<int>(i) == m_nPressed && static_cast<int>(i) == m_nHot);
        bool isHot = static_cast<int>(i) == m_nHot && enabled;
        if (down)
            pDC->Draw3dRect(&r, shadow, light);
        else if (isHot)
            pDC->Draw3dRect(&r, light, shadow);
        CRect face = r;
        bool split = (b.style & BTNS_WHOLEDROPDOWN) != BTNS_WHOLEDROPDOWN && (b.style & TBSTYLE_DROPDOWN) &&
                     (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS);
        bool whole = (b.style & BTNS_WHOLEDROPDOWN) == BTNS_WHOLEDROPDOWN;
        int arrow = split ? mvbar::kDropArrow : (whole ? mvbar::kWholeDropArrow : 0);
        // The picture and the label are centred in what the arrow leaves: a split button 36 wide
        // has a face of 23, and a 16 wide image starts 3 from its left.
        face.right -= arrow;
        // The picture of a pressed button shifts by one pixel right and down.
        int x = face.left + (face.Width() - image.cx) / 2 + (down ? 1 : 0);
        int y = face.top + 3 + (down ? 1 : 0);
        CImageList* list = isHot ? hot : normal;
        // A button whose number lies outside the list is drawn without a picture but keeps its
        // frame and label.
        if (list && list->GetSafeHandle() && b.image >= 0 && b.image < list->GetImageCount())
            mvimg::DrawButtonPicture(list, pDC, b.image, CPoint(x, y), enabled);
        if (!b.text.IsEmpty()) {
            pDC->SetTextColor(GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            CRect tr(face.left, y + image.cy + 1, face.right, face.bottom);
            pDC->DrawText(b.text, &tr, DT_CENTER | DT_SINGLELINE | DT_TOP);
        }
        if (arrow) {
            // A small downward triangle in the arrow part.
            int ax = r.right - arrow + (arrow - 5) / 2, ay = r.top + r.Height() / 2 - 1;
            COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
            // Three lines, 5, 3 and 1 pixels wide, each starting one pixel further right.
            for (int k = 0; k < 3; ++k)
                pDC->FillSolidRect(ax + k, ay + k, 5 - 2 * k, 1, c);
            // The line between face and arrow of a split button, shown while the button is hot or
            // down.
            if (split && (isHot || down))
                pDC->Draw3dRect(r.right - arrow, r.top, 1, r.Height(), shadow, shadow);
        }
    }
    pDC->SelectObject(oldFont);
}

// Returns the index of the button at the point, or -1. Separators and hidden buttons are passed
// over, but disabled ones are found, so a caller that acts on the button has to test its state.
int CToolBar::HitTest(CPoint point) const
{
    const_cast<CToolBar*>(this)->Layout(m_bHorzLayout);
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (!(m_buttons[i].style & TBSTYLE_SEP) && !(m_buttons[i].state & TBSTATE_HIDDEN) &&
            m_rects[i].PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

void CToolBar::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_pToolTip) {
        // Done before the message is relayed, so the tip window tests the point against the
        // current rectangles.
        SyncToolTips();
        MSG msg{m_hWnd, WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y), 0, {}};
        m_pToolTip->RelayEvent(&msg);
    }
    int hot = HitTest(point);
    // Painting, the prompt and the timer follow a change of button, not each move inside the same
    // one.
    if (hot != m_nHot) {
        m_nHot = hot;
        Invalidate(FALSE);
        // The fly-by prompt of the button under the mouse, or the idle prompt.
        if (m_dwStyle & CBRS_FLYBY) {
            // A docked bar reports to its dock site, another one to the top-level frame.
            CWnd* frame = m_pDockSite ? static_cast<CWnd*>(m_pDockSite) : GetTopLevelFrame();
            if (frame)
                frame->SendMessage(WM_SETMESSAGESTRING, hot >= 0 ? GetItemID(hot) : AFX_IDS_IDLEMESSAGE, 0);
        }
        if (hot >= 0)
            SetTimer(mvbar::kHotTimer, mvbar::kHotPollMs);
    }
    CControlBar::OnMouseMove(nFlags, point);
}

void CToolBar::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != mvbar::kHotTimer) {
        CControlBar::OnTimer(nIDEvent);
        return;
    }
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    // While the bar has the capture it still gets mouse moves, so the timer just keeps running.
    // Otherwise, once the pointer is off the buttons, the timer stops and a move to that point is
    // replayed, which clears the hot button and restores the idle prompt.
    if (GetCapture() != this && HitTest(pt) < 0) {
        KillTimer(mvbar::kHotTimer);
        OnMouseMove(0, pt);
    }
}

// nIndex must be a valid button with a current rectangle; OnLButtonDown gets it from HitTest,
// which lays out first. SendMessage returns after the owner has handled the notification, so the
// structure can live on the stack.
void CToolBar::SendDropDown(int nIndex)
{
    NMTOOLBAR nm{};
    nm.hdr.hwndFrom = m_hWnd;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.hdr.code = TBN_DROPDOWN;
    nm.iItem = static_cast<int>(GetItemID(nIndex));
    const Button& b = m_buttons[static_cast<size_t>(nIndex)];
    nm.tbButton = TBBUTTON{b.image, static_cast<int>(b.id), b.state, b.style, 0, 0};
    nm.rcButton = m_rects[static_cast<size_t>(nIndex)];
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

void CToolBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_pToolTip)
        m_pToolTip->Pop();
    int i = HitTest(point);
    if (i < 0) {
        // Not on a button: the bar's own (gripper) handling.
        CControlBar::OnLButtonDown(nFlags, point);
        return;
    }
    const Button& b = m_buttons[static_cast<size_t>(i)];
    // The click on a disabled button ends here and does not reach the base class, so it does not
    // start the gripper handling.
    if (!(b.state & TBSTATE_ENABLED))
        return;
    // A whole drop-down button, or the arrow part of a split one, opens its menu at once.
    bool whole = (b.style & BTNS_WHOLEDROPDOWN) == BTNS_WHOLEDROPDOWN ||
                 ((b.style & TBSTYLE_DROPDOWN) && !(m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS));
    // The arrow part is the last 13 pixels: with a right edge of 100 it begins at x 87.
    bool onArrow = (b.style & TBSTYLE_DROPDOWN) && (m_dwExStyle & TBSTYLE_EX_DRAWDDARROWS) &&
                   point.x >= m_rects[static_cast<size_t>(i)].right - mvbar::kDropArrow;
    if (whole || onArrow) {
        m_nPressed = m_nHot = i;
        m_buttons[static_cast<size_t>(i)].state |= TBSTATE_PRESSED;
        UpdateWindow();
        // The owner may destroy the bar or change its buttons while it handles the drop-down. The
        // handle is kept in a local, and window and index are tested before the button is touched
        // again.
        HWND self = m_hWnd;
        SendDropDown(i);
        if (::IsWindow(self) && i < GetCount()) {
            m_buttons[static_cast<size_t>(i)].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
            m_nPressed = -1;
            Invalidate(FALSE);
        }
        return;
    }
    m_nPressed = m_nHot = i;
    // With the capture the bar also gets the button release outside its window, where OnLButtonUp
    // can cancel the press.
    SetCapture();
    Invalidate(FALSE);
}

void CToolBar::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Copied and then cleared before ReleaseCapture, which brings a call of OnCaptureChanged; that
    // finds -1 and does nothing.
    int pressed = m_nPressed;
    if (pressed < 0) {
        CControlBar::OnLButtonUp(nFlags, point);
        return;
    }
    m_nPressed = -1;
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate(FALSE);
    // Releasing the mouse anywhere but on the pressed button cancels the click.
    if (HitTest(point) != pressed || pressed >= GetCount())
        return;
    Button& b = m_buttons[static_cast<size_t>(pressed)];
    // Toggled before the command is sent, so the handler sees the new state.
    if (b.style & TBSTYLE_CHECK)
        b.state ^= TBSTATE_CHECKED;
    if (CWnd* owner = GetOwner())
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(b.id, 0), 0);
}

void CToolBar::OnCaptureChanged(CWnd* pWnd)
{
    // Another window has taken the capture, so the release will not arrive here; the press is
    // dropped without a command.
    if (m_nPressed >= 0 && pWnd != this) {
        m_nPressed = -1;
        Invalidate(FALSE);
    }
    CControlBar::OnCaptureChanged(pWnd);
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    mvbar::CToolCmdUI state(this);
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // m_nIndex drives the loop and also tells CToolCmdUI which button to change. Separators are
    // skipped, including those that carry a child window.
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        const Button& b = m_buttons[state.m_nIndex];
        if (b.style & TBSTYLE_SEP)
            continue;
        state.m_nID = b.id;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

LRESULT CToolBar::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TB_SETIMAGELIST:
    case TB_SETHOTIMAGELIST: {
        // A reference to the pointer, so both messages share the code that reads the old list and
        // stores the new one.
        CImageList*& slot = message == TB_SETIMAGELIST ? m_pImages : m_pHotImages;
        HIMAGELIST old = slot ? slot->GetSafeHandle() : nullptr;
        auto h = reinterpret_cast<HIMAGELIST>(lParam);
        // A null handle takes the list away; for the hot list this means that DoPaint goes back to
        // the normal pictures.
        slot = h ? CImageList::FromHandle(h) : nullptr;
        // Images of another size can change the size of every button.
        Layout(m_bHorzLayout);
        Invalidate();
        return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(m_pImages ? m_pImages->GetSafeHandle() : nullptr);
    case TB_GETHOTIMAGELIST:
        return reinterpret_cast<LRESULT>(m_pHotImages ? m_pHotImages->GetSafeHandle() : nullptr);
    case TB_SETEXTENDEDSTYLE: {
        DWORD old = m_dwExStyle;
        // The whole extended style is replaced and the old one returned. TBSTYLE_EX_DRAWDDARROWS
        // changes button widths, hence the new layout.
        m_dwExStyle = static_cast<DWORD>(lParam);
        Layout(m_bHorzLayout);
        Invalidate();
        return static_cast<LRESULT>(old);
    }
    case TB_GETEXTENDEDSTYLE:
        return static_cast<LRESULT>(m_dwExStyle);
    // Here wParam is an index, whereas TB_GETRECT below takes a command id. The result is false
    // for a bad index or a hidden button, as both give an empty rectangle.
    case TB_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        GetItemRect(static_cast<int>(wParam), r);
        return r && (r->right > r->left);
    }
    case TB_GETRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        int i = CommandToIndex(static_cast<UINT>(wParam));
        if (!r || i < 0)
            return FALSE;
        GetItemRect(i, r);
        return TRUE;
    }
    default:
        return CControlBar::DefWindowProc(message, wParam, lParam);
    }
}
