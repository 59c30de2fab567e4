// The modeless progress window of the picture scan: a message line and a cancel button.
#pragma once

#include "platform/Afx.h"

class CProgressCancelDlg : public CDialog {
public:
    static constexpr UINT IDD = 26595;
    static constexpr int IDC_MESSAGE = 6260;
    static constexpr int IDC_CANCEL_SCAN = 340;

    // Creates the window at once.
    explicit CProgressCancelDlg(CWnd* pParent = nullptr);
    ~CProgressCancelDlg() override;

    // Shows text on the message line unless it is empty, then handles the messages waiting for
    // the progress window and its controls, and only those: the rest of the program does not
    // react until the scan ends. TRUE once the user has cancelled.
    BOOL Step(const CString& text);
    BOOL IsCancelled() const { return m_bCancelled; }

    CEdit m_message;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Closing the window (Escape, the close box) cancels the scan as the button does; a modeless
    // window must not end itself as a modal dialog would.
    void OnCancel() override;
    void OnOK() override {}
    void OnCancelScan();
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_bCancelled = FALSE;
};
