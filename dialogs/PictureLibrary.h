// A picture library beside the installation (frames, blend masks, backgrounds): its category
// folders in a combo box above a browser panel, with a last entry for a folder of the user's own
// that the profile remembers. One object serves each dialog that offers a library.
#pragma once

#include "browser/ImageBrowserDlg.h"
#include "platform/Afx.h"

class CPictureLibrary {
public:
    static constexpr UINT IDS_OWN_FOLDER = 16066;
    static constexpr int IDC_CATEGORY = 6212;
    static constexpr int IDC_BROWSE = 6189;
    static constexpr const char* kSection = "LastPaths";

    // folderName: "frames", "blend" or "Background"; profileValue: its "LastPaths" value.
    CPictureLibrary(const char* folderName, const char* profileValue);

    // The installation folder + the library's folder name.
    static CString GetLibraryRoot(const char* folderName);
    // Subfolders of root that hold at least one file, sorted ignoring case.
    static void ListCategories(const CString& root, CStringArray& names);

    // Fills the combo, selects the first entry and shows it in the browser.
    void Fill(CComboBox& combo, CImageBrowserDlg& browser);
    // CBN_SELCHANGE: the category or, for the last entry, a folder picked by the user. browse is
    // enabled when an own folder is confirmed (may be null).
    void OnSelChange(CWnd* owner, CComboBox& combo, CImageBrowserDlg& browser, CWnd* browse);
    // The browse button: an own folder, shown under the last entry.
    void OnBrowse(CWnd* owner, CComboBox& combo, CImageBrowserDlg& browser);

    CString GetRememberedFolder() const;
    CString m_strRoot;
    CString m_strFolder;
    int m_nSelected = 0;

private:
    // The picker on the remembered folder; TRUE with the chosen folder stored and remembered.
    BOOL PickOwnFolder(CWnd* owner);
    CString m_strProfileValue;
};
