// The modeless progress window that a long loop on the user-interface thread drives: a caption, a
// bar, a percent label and a Cancel button. Both deliverables show it from template 204 of their
// own resource module.
#pragma once

#include "platform/window/Ctrl.h"
#include "platform/window/Dialog.h"

class CProgressDlg : public CDialog {
    DECLARE_DYNAMIC(CProgressDlg)
public:
    static constexpr UINT IDD = 204;
    static constexpr int IDC_PROGRESS = 202;
    static constexpr int IDC_PERCENT = 203;
    static constexpr int IDC_CANCEL_BUTTON = 340;

    explicit CProgressDlg(CWnd* pParent = nullptr);

    // Shows the window with the bar at 0 and the label at 1 percent; FALSE when the template is
    // missing (the loop then runs without a window).
    BOOL Start(LPCTSTR lpszCaption, CWnd* pParent = nullptr);
    void SetPos(int nPercent);
    // Dispatches the window's pending messages without waiting; non-zero once Cancel was pressed.
    int PumpMessages();
    // Shows 100 percent and "Complete...", then destroys the window.
    void Finish();

    int m_bCancel = 0;
    CProgressCtrl m_bar;
    CStatic m_percent;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter does not close the window; Escape and the close box ask to cancel, like the button.
    void OnOK() override;
    void OnCancel() override;
    void OnCancelButton();
    void ShowPercent(int nPercent);

    DECLARE_MESSAGE_MAP()
};
