/*
 * Fills toolbars with masked images, lays a zoom combo or an edit dialog over one of their
 * buttons, and keeps the combo's enabled state in step with its command. A child window takes its
 * place from a button's rectangle, and that button then becomes a separator wide enough for it, so
 * the buttons must be set first. The toolbar control only borrows the image lists held by the bar
 * object. The dialog variant runs the same state update against a window of its caller's choice,
 * on the framework's idle message.
 */
#include "frame/ComboToolBar.h"

namespace combotoolbar {
namespace {

// The stock dialog font, or the variable-pitch one where that is missing.
HFONT BarFont()
{
    auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return font ? font : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT));
}

} // namespace
} // namespace combotoolbar

// ---- CComboToolBar -------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CComboToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CComboToolBar, CToolBar)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CComboToolBar::~CComboToolBar()
{
    // The control lets go of the lists before they go.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        SendMessage(TB_SETHOTIMAGELIST, 0, 0);
        SendMessage(TB_SETIMAGELIST, 0, 0);
    }
}

BOOL CComboToolBar::LoadImageList(CImageList& list, UINT bitmapId, UINT colourFlags)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(static_cast<UINT>(static_cast<WORD>(bitmapId))))
        return FALSE;
    // Create needs an empty list object, so a repeated load drops the old one first. The bitmap is
    // loaded before that, so a missing resource leaves the old list as it was.
    list.DeleteImageList();
    if (!list.Create(kImageSize, kImageSize, ILC_MASK | colourFlags, 0, kImageGrow))
        return FALSE;
    // Add cuts the strip into images of the list's width: 160 pixels give ten of 16. Pixels in the
    // mask colour become transparent, and the result is -1 on failure.
    return list.Add(&bitmap, m_crMask) >= 0;
}

BOOL CComboToolBar::LoadImages(UINT hotBitmapId, UINT bitmapId, UINT colourFlags)
{
    if (!LoadImageList(m_imgHot, hotBitmapId, colourFlags))
        return FALSE;
    SendMessage(TB_SETHOTIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imgHot.GetSafeHandle()));
    if (!LoadImageList(m_imgNormal, bitmapId, colourFlags))
        return FALSE;
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_imgNormal.GetSafeHandle()));
    return TRUE;
}

BOOL CComboToolBar::LoadBitmapId(UINT bitmapId)
{
    return LoadBitmap(bitmapId);
}

BOOL CComboToolBar::AddComboBox(int buttonIndex, int listKind)
{
    if (buttonIndex < 0 || buttonIndex >= GetCount())
        return FALSE;
    CRect rect;
    GetItemRect(buttonIndex, &rect);
    // A drop-down combo's height at creation includes its opened list, hence 220 rather than the
    // button's height.
    rect.right = rect.left + kComboWidth;
    rect.bottom = rect.top + kComboListHeight;
    m_wndZoom.m_nListKind = listKind;
    if (!m_wndZoom.Create(WS_CHILD | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_HASSTRINGS, rect, this,
                          ID_ZOOM_COMBO))
        return FALSE;
    m_wndZoom.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(combotoolbar::BarFont()), FALSE);
    // For a separator the last argument is its width in pixels, here 85 + 2 = 87, so the next
    // button starts beside the combo.
    SetButtonInfo(buttonIndex, ID_ZOOM_COMBO, TBBS_SEPARATOR, kComboWidth + kChildGap);
    m_wndZoom.ShowWindow(SW_SHOW);
    return TRUE;
}

namespace combotoolbar {
// The zoom picker as its command's update rule sets it: it can only be greyed or not. The rule
// may say one thing and then the other (the page's route greys what the view enabled), so the
// picker takes only the last word, once.
class CPickerCmdUI : public CCmdUI {
public:
    // Only records the wish. The base version would enable or grey m_pOther, which is the whole
    // toolbar here.
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        m_bOn = bOn;
    }
    void SetCheck(int) override {}
    void SetText(LPCTSTR) override {}
    void ApplyTo(CWnd& picker) const
    {
        // The negations turn both sides into plain truth values before they are compared, and a
        // picker already in the wanted state is not touched. If no handler called Enable, it stays
        // as it is.
        if (m_bEnableChanged && !picker.IsWindowEnabled() != !m_bOn)
            picker.EnableWindow(m_bOn);
    }

private:
    BOOL m_bOn = TRUE;
};
} // namespace combotoolbar

void CComboToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CToolBar::OnUpdateCmdUI(pTarget, bDisableIfNoHndler);
    if (!m_bZoomFollowsCommand || !m_wndZoom.GetSafeHwnd())
        return;
    combotoolbar::CPickerCmdUI state;
    state.m_nID = ID_ZOOM_COMBO;
    state.m_pOther = this;
    state.DoUpdate(pTarget, FALSE);
    state.ApplyTo(m_wndZoom);
}

BOOL CComboToolBar::AddEditDialog(int buttonIndex)
{
    if (buttonIndex < 0 || buttonIndex >= GetCount())
        return FALSE;
    CRect rect;
    GetItemRect(buttonIndex, &rect);
    rect.right = rect.left + kEditWidth;
    if (!m_dlgEdit.Create(this))
        return FALSE;
    m_dlgEdit.MoveWindow(&rect);
    m_dlgEdit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(combotoolbar::BarFont()), FALSE);
    SetButtonInfo(buttonIndex, ID_BAR_EDIT, TBBS_SEPARATOR, kEditWidth + kChildGap);
    m_dlgEdit.ShowWindow(SW_SHOW);
    return TRUE;
}

void CComboToolBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    CToolBar::OnWindowPosChanged(lpwndpos);
    if (!m_bNoSysMenu)
        return;
    if (IsFloating()) {
        // Each floating frame is a new window: it loses its close box once.
        if (!m_bSysMenuRemoved) {
            // A floating bar sits in a dock bar whose parent is the mini frame.
            CWnd* frame = m_pDockBar->GetParent();
            if (frame && frame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) {
                frame->ModifyStyle(WS_SYSMENU, 0, 0);
                m_bSysMenuRemoved = TRUE;
            }
        }
    } else {
        m_bSysMenuRemoved = FALSE;
    }
}

// ---- CDialogToolBar --------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDialogToolBar, CComboToolBar)

BEGIN_MESSAGE_MAP(CDialogToolBar, CComboToolBar)
ON_MESSAGE(WM_IDLEUPDATECMDUI, &CDialogToolBar::OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

void CDialogToolBar::SetOwnerWnd(CWnd* pOwnerWnd)
{
    // The window is needed twice: the framework sends the buttons' commands to the owner, and
    // OnIdleUpdateCmdUI asks m_pOwnerWnd for their states.
    m_pOwnerWnd = pOwnerWnd;
    SetOwner(pOwnerWnd);
}

LRESULT CDialogToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!IsWindowVisible())
        return 0;
    CWnd* target = m_pOwnerWnd ? m_pOwnerWnd : GetParent();
    if (target)
        OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

IMPLEMENT_DYNAMIC(CNoCloseDialogBar, CDialogBar)
