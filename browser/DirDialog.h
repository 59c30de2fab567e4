// The folder picker used wherever the user chooses a folder: titled "Current Selection", it opens
// on the initial folder and keeps a status line with the folder chosen so far.
#pragma once

#include "platform/Afx.h"
#include "platform/window/FolderPicker.h"

class CDirDialog {
public:
    static constexpr int kStatusChars = 35;

    CDirDialog(LPCTSTR initialFolder = nullptr, UINT flags = 0, CWnd* owner = nullptr);
    virtual ~CDirDialog() = default;

    // IDOK with the chosen folder in GetPath, or IDCANCEL.
    virtual INT_PTR DoModal();
    CString GetPath() const { return m_strResult; }
    // The text last put on the picker's status line.
    CString GetStatusText() const { return m_strStatus; }

    // A text of more than 35 characters becomes its first 35 and "..."; a character is never cut
    // in two (a UTF-8 character counts as one).
    static CString ShortenText(const CString& text);

protected:
    virtual void OnInitialized();
    virtual void OnSelChanged(const CString& path);
    // The picker's messages to the dialog; the picker's window is remembered at each.
    virtual void OnBrowseMessage(UINT message, LPARAM lParam);
    void SetStatusText(const CString& text);

    BROWSEINFO m_bi;
    CString m_strInitial;
    CString m_strResult;
    CString m_strStatus;
    HWND m_hBrowseWnd = nullptr;

private:
    static int BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
};
