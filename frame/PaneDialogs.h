// The child dialogs of the main window's panes and toolbox, each on its template. These hold the
// panes' places: they are empty and answer the frame's calls as panes without content.
#pragma once

#include "platform/Afx.h"

class CImageBrowserDlg;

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

class CFolderPaneDlg : public CPaneDialog {
public:
    static constexpr UINT IDD = 26573;
    CFolderPaneDlg() : CPaneDialog(IDD) {}
};

class CBrowserBarDlg : public CPaneDialog {
public:
    static constexpr UINT IDD = 15001;
    CBrowserBarDlg() : CPaneDialog(IDD) {}
    // The folder the browser shows (none while it has no browser panel).
    CString GetFolder() const { return m_strFolder; }
    // TRUE when the browser panel has a window to show a folder in.
    BOOL HasBrowser() const { return FALSE; }
    void SetFolder(const CString& folder) { m_strFolder = folder; }
    CImageBrowserDlg* GetBrowser() { return nullptr; }

protected:
    CString m_strFolder;
};

class CPreviewPane : public CPaneDialog {
public:
    static constexpr UINT IDD = 26578;
    CPreviewPane() : CPaneDialog(IDD) {}
};

class CLayersDlg : public CPaneDialog {
public:
    static constexpr UINT IDD = 26612;
    CLayersDlg() : CPaneDialog(IDD) {}
};

class CToolBoxDlg : public CPaneDialog {
public:
    static constexpr UINT IDD = 26602;
    CToolBoxDlg() : CPaneDialog(IDD) {}
};
