// Dialogs made from the templates of the resource module: modal, modeless or as a child window.
#pragma once

#include "platform/window/Ctrl.h"

class CDataExchange;

// The text and numbers of a dialog's items, by the dialog's handle (hook procedures).
// GetDlgItemInt answers 0, with *lpTrans FALSE, for text that is not a whole number in range.
BOOL SetDlgItemText(HWND hDlg, int nID, LPCTSTR lpszString);
UINT GetDlgItemText(HWND hDlg, int nID, LPTSTR lpStr, int nMaxCount);
BOOL SetDlgItemInt(HWND hDlg, int nID, UINT nValue, BOOL bSigned);
UINT GetDlgItemInt(HWND hDlg, int nID, BOOL* lpTrans, BOOL bSigned);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; IDOK, IDCANCEL, what EndDialog was given, or -1 when the template
    // is missing.
    virtual INT_PTR DoModal();
    // Makes a modeless dialog (or a child dialog when the template has WS_CHILD).
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Moves values between the members and the controls; FALSE when a validation failed (the
    // failing control then has the focus and the user was told).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const;
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    // Makes the template's control nID belong to pWnd (its class then handles its messages).
    BOOL SubclassDlgItem(UINT nID, CWnd* pWnd);
    // Dialog units to pixels with the dialog's font.
    void MapDialogRect(LPRECT lpRect) const;

    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void OnClose();

    DECLARE_MESSAGE_MAP()

private:
    BOOL CreateFromTemplate(UINT nIDTemplate, CWnd* pParentWnd, bool modal);
    bool m_modal = false;
};

// Makes pWnd's window a child of the parent from a dialog template, with its controls (a dialog bar).
BOOL MvCreateDialogWindow(CWnd* pWnd, UINT nIDTemplate, CWnd* pParentWnd, DWORD dwStyle, UINT nID,
                          SIZE* pSize = nullptr);
// Gives a window the control object of the class its template named, unless it has one already.
BOOL MvSubclassWindow(CWnd* pWnd, HWND hWnd);
