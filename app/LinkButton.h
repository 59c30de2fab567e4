// A hyperlink drawn on an owner-drawn push button: blue text that turns red under the mouse, a hand
// cursor, and a click that opens a web or mail address through the shell or a help topic.
#pragma once

#include "platform/Afx.h"

class CLinkButton : public CButton {
    DECLARE_DYNAMIC(CLinkButton)
public:
    static constexpr UINT IDC_LINK_HAND = 2136;

    CLinkButton();
    void SetLink(LPCTSTR lpszText, LPCTSTR lpszTarget);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    COLORREF m_crHover;
    COLORREF m_crNormal;
    CString m_strTarget;
    CString m_strText;
    BOOL m_bHover;
    BOOL m_bShellLink; // TRUE: the shell opens the target; FALSE: it is a topic of the help file

protected:
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnKillFocus(CWnd* pNewWnd);
    void OnClicked();

    DECLARE_MESSAGE_MAP()
};
