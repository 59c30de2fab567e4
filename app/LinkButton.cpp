#include "app/LinkButton.h"

IMPLEMENT_DYNAMIC(CLinkButton, CButton)

BEGIN_MESSAGE_MAP(CLinkButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_KILLFOCUS()
ON_CONTROL_REFLECT(BN_CLICKED, &CLinkButton::OnClicked)
END_MESSAGE_MAP()

CLinkButton::CLinkButton()
    : m_crHover(RGB(255, 0, 0)), m_crNormal(RGB(0, 0, 255)), m_bHover(FALSE), m_bShellLink(TRUE)
{
}

void CLinkButton::SetLink(LPCTSTR lpszText, LPCTSTR lpszTarget)
{
    m_strText = lpszText ? lpszText : "";
    m_strTarget = lpszTarget ? lpszTarget : "";
}

void CLinkButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (m_strText.IsEmpty())
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    // The face is cleared first so that a change of colour leaves no trace of the old text.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    pDC->FillSolidRect(&lpDrawItemStruct->rcItem, face);
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    // The link's colours are made for a light face; a dark one gets them lightened.
    const COLORREF oldColor = pDC->SetTextColor(MvLegibleText(m_bHover ? m_crHover : m_crNormal, face));
    pDC->TextOut(0, 0, m_strText);
    pDC->SetTextColor(oldColor);
    pDC->SetBkMode(oldMode);
}

void CLinkButton::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect rect;
    GetClientRect(&rect);
    if (rect.PtInRect(point)) {
        SetFocus();
        if (HCURSOR hand = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_LINK_HAND)))
            ::SetCursor(hand);
        // Repainted only when the look changes, not on every move over the link.
        if (!m_bHover) {
            m_bHover = TRUE;
            Invalidate();
        }
    }
    CButton::OnMouseMove(nFlags, point);
}

// The hover look lasts until another control takes the focus.
void CLinkButton::OnKillFocus(CWnd* pNewWnd)
{
    m_bHover = FALSE;
    Invalidate();
    CButton::OnKillFocus(pNewWnd);
}

void CLinkButton::OnClicked()
{
    if (m_strTarget.IsEmpty())
        return;
    if (m_bShellLink) {
        ::ShellExecute(nullptr, "open", m_strTarget, nullptr, nullptr, SW_SHOWNORMAL);
        return;
    }
    CWnd* pMain = AfxGetMainWnd();
    CWinApp* pApp = AfxGetApp();
    ::HtmlHelp(pMain ? pMain->GetSafeHwnd() : nullptr, pApp ? pApp->m_pszHelpFilePath : nullptr,
               HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(m_strTarget.GetString()));
}
