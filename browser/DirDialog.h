// The folder picker used wherever the user chooses a folder: titled "Current Selection", it opens
// on the initial folder and keeps a status line with the folder chosen so far.
#pragma once

#include "platform/Afx.h"

class CDirDialog {
public:
    static constexpr int kStatusChars = 35;

    CDirDialog(LPCTSTR initialFolder = nullptr, UINT flags = 0, CWnd* owner = nullptr);
    virtual ~CDirDialog() = default;

    // IDOK with the chosen folder in GetPath, or IDCANCEL.
    virtual INT_PTR DoModal();
    CString GetPath() const { return m_strResult; }
    CString GetStatusText() const { return m_strStatus; }

    // A text of more than 35 characters becomes its first 35 and "..."; a character is never cut
    // in two (a UTF-8 character counts as one).
    static CString ShortenText(const CString& text);

protected:
    virtual void OnInitialized();
    virtual void OnSelChanged(const CString& path);

    CWnd* m_pOwner;
    UINT m_nFlags;
    CString m_strInitial;
    CString m_strResult;
    CString m_strStatus;
};
