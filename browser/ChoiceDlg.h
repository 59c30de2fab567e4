// The three-way question of a batch transform about a target it cannot write: write this file,
// write this and every later one, or skip it; closing the dialog stops the batch.
#pragma once

#include "platform/Afx.h"

// The question as the modal hook sees it: the answer is the button pressed (IDC_THIS, IDC_ALL,
// IDC_SKIP) or IDCANCEL.
constexpr int MV_MODAL_CHOICEDIALOG = 26591;

class CChoiceDlg : public CDialog {
public:
    static constexpr UINT IDD = 26591;
    static constexpr int IDC_THIS = 6255;
    static constexpr int IDC_ALL = 6257;
    static constexpr int IDC_SKIP = 6258;
    static constexpr int IDC_MESSAGE = 6259;

    explicit CChoiceDlg(CWnd* pParent = nullptr);
    INT_PTR DoModal() override;

    CString m_strMessage;
    int m_nChoice = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnThis() { Choose(0); }
    void OnAll() { Choose(1); }
    void OnSkip() { Choose(2); }
    DECLARE_MESSAGE_MAP()

private:
    void Choose(int choice);
};
