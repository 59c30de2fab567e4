// The small edit field that sits over a toolbar button: a modeless child dialog.
#pragma once

#include "platform/Afx.h"

class CBarEditDlg : public CDialog {
    DECLARE_DYNAMIC(CBarEditDlg)
public:
    static constexpr UINT IDD = 494;
    static constexpr UINT IDC_BAR_EDIT_TEXT = 26051;

    CBarEditDlg() = default;
    BOOL Create(CWnd* pParentWnd);

    CString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};
