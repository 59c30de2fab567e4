// The child dialogs of the main window's panes and toolbox, each on its template. These hold the
// panes' places: they are empty and answer the frame's calls as panes without content.
#pragma once

#include "platform/Afx.h"


// A modeless child dialog made on its template inside a pane.
class CPaneDialog : public CDialog {
    DECLARE_DYNAMIC(CPaneDialog)
public:
    explicit CPaneDialog(UINT nIDTemplate) : m_nTemplate(nIDTemplate) {}
    BOOL Create(CWnd* pParentWnd) { return CDialog::Create(m_nTemplate, pParentWnd); }

protected:
    // A pane's dialog is not ended by Enter or Escape.
    void OnOK() override {}
    void OnCancel() override {}
    UINT m_nTemplate;
};

