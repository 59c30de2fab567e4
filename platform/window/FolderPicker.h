// The folder picker with a browse callback: the picker tells the callback when it has opened and
// whenever its selection changes, and the callback may select a folder or write the picker's status
// line. Folders are named by their paths here, also where a selection is reported.
#pragma once

#include "platform/base/String.h"
#include "platform/window/Messages.h"

// The picker keeps a status line under its caption.
constexpr UINT BIF_STATUSTEXT = 0x00000004;

// From the picker to the callback (lParam).
constexpr UINT BFFM_INITIALIZED = 1; // 0
constexpr UINT BFFM_SELCHANGED = 2;  // the selected folder's path (LPCTSTR)

// From the callback (or anyone holding the picker's window) to the picker.
constexpr UINT BFFM_SETSTATUSTEXT = WM_USER + 100; // lParam: the status line's text (LPCTSTR)
constexpr UINT BFFM_SETSELECTION = WM_USER + 102;  // lParam: the path of the folder to select (LPCTSTR)

// The status line's control in the picker's window.
constexpr int IDC_BROWSE_STATUS = 0x3743;

// hwnd: the picker's window; lpData: BROWSEINFO::lParam. Returns 0.
using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFO {
    HWND hwndOwner = nullptr;
    LPCTSTR lpszTitle = nullptr; // the picker's caption
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
};

// Runs the picker: TRUE with the chosen folder in chosen, FALSE when cancelled or when what was
// chosen is no folder. The modal hook is asked with the picker made (MV_MODAL_FOLDERDIALOG,
// childDialog its window, fileName its selection); an answer of IDOK selects fileName there first.
BOOL MvBrowseForFolder(const BROWSEINFO& bi, CString& chosen);
