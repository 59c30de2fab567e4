// Context help of a dialog's controls: F1 over a control shows the help file's short pop-up text
// for it, topic kTopicBase + the control's ID.
#pragma once

#include "platform/Afx.h"

namespace contexthelp {

constexpr DWORD_PTR kTopicBase = 0x60000;

// Asks the application's help for the pop-up of topic kTopicBase + nID; TRUE when it was shown.
BOOL ShowPopup(CWnd* pCaller, UINT nID);
// F1 pressed while pDlg is active: the pop-up of pDlg's control under the pointer, else of the one
// with the focus, else of the dialog itself (ID 0). TRUE when pMsg was that key (it is used up).
BOOL HandleF1(CWnd* pDlg, const MSG* pMsg);

} // namespace contexthelp
