/*
 * Fills a combo box with the picture categories, which are subfolders of a root in the
 * installation folder, and ends it with an entry for the user's own folder. Fill comes first;
 * after that OnSelChange and OnBrowse update m_strFolder and hand it to the browser. m_nSelected
 * holds the last accepted entry, so a cancelled folder choice can be reverted. The own folder is
 * kept in the profile.
 */
#include "dialogs/PictureLibrary.h"

#include <filesystem>
#include <system_error>

#include "browser/DirDialog.h"
#include "browser/FileItem.h"
#include "browser/SortStringArray.h"
#include "browser/ThumbMaker.h"

namespace picture_library_impl {

namespace fs = std::filesystem;

// True when the folder holds an entry that is not a folder; unreadable folders hold nothing.
bool HoldsAFile(const fs::path& dir)
{
    std::error_code ec;
    // The error_code forms do not throw; a failed open or step ends the loop.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec))
            return true;
    }
    return false;
}

} // namespace picture_library_impl

CPictureLibrary::CPictureLibrary(const char* folderName, const char* profileValue)
    : m_strRoot(GetLibraryRoot(folderName)), m_strProfileValue(profileValue)
{
}

CString CPictureLibrary::GetLibraryRoot(const char* folderName)
{
    // The installation as the rest of the program knows it, case kept.
    return CThumbMaker::GetInstallFolder() + folderName;
}

void CPictureLibrary::ListCategories(const CString& root, CStringArray& names)
{
    namespace fs = std::filesystem;
    names.RemoveAll();
    CSortStringArray found;
    found.SetCompareFunc(&CSortStringArray::CompareNoCase);
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(root.GetString()), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec))
            found.Add(CString(it->path().filename().string().c_str()));
    }
    // Directory iteration has no guaranteed order, so the names are sorted here.
    if (found.GetSize() > 1)
        found.Sort();
    for (INT_PTR i = 0; i < found.GetSize(); ++i) {
        if (picture_library_impl::HoldsAFile(fs::path(BrJoinPath(root, found[i]).GetString())))
            names.Add(found[i]);
    }
}

void CPictureLibrary::Fill(CComboBox& combo, CImageBrowserDlg& browser)
{
    CStringArray names;
    ListCategories(m_strRoot, names);
    combo.ResetContent();
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
        combo.AddString(names[i]);
    CString own;
    own.LoadString(IDS_OWN_FOLDER);
    // Must stay last, because the handlers know it by its index: with four categories it is 4 of
    // 5. A combo box with CBS_SORT would break this.
    combo.AddString(own);
    m_nSelected = 0;
    combo.SetCurSel(0);
    CString first;
    combo.GetLBText(0, first);
    m_strFolder = BrJoinPath(m_strRoot, first);
    // SetCurSel sends no change notification, so the browser is told directly.
    browser.SetFolder(m_strFolder);
}

CString CPictureLibrary::GetRememberedFolder() const
{
    return AfxGetApp()->GetProfileString(kSection, m_strProfileValue, "");
}

BOOL CPictureLibrary::PickOwnFolder(CWnd* owner)
{
    const CString remembered = GetRememberedFolder();
    CDirDialog dlg(remembered, 0, owner);
    // Cancelling changes neither the folder nor the profile, which both callers rely on.
    if (dlg.DoModal() != IDOK || dlg.GetPath().IsEmpty())
        return FALSE;
    m_strFolder = dlg.GetPath();
    AfxGetApp()->WriteProfileString(kSection, m_strProfileValue, m_strFolder);
    return TRUE;
}

void CPictureLibrary::OnSelChange(CWnd* owner, CComboBox& combo, CImageBrowserDlg& browser, CWnd* browse)
{
    const int sel = combo.GetCurSel();
    // Choosing the current entry again does nothing, so another own folder is picked through
    // OnBrowse.
    if (sel == m_nSelected || sel < 0)
        return;
    if (sel == combo.GetCount() - 1) {
        if (!PickOwnFolder(owner)) {
            combo.SetCurSel(m_nSelected);
            return;
        }
        if (browse)
            browse->EnableWindow(TRUE);
    } else {
        CString name;
        combo.GetLBText(sel, name);
        m_strFolder = BrJoinPath(m_strRoot, name);
    }
    // Recorded only once a folder is settled, since a cancel above falls back on the old value.
    m_nSelected = sel;
    browser.SetFolder(m_strFolder);
}

void CPictureLibrary::OnBrowse(CWnd* owner, CComboBox& combo, CImageBrowserDlg& browser)
{
    if (!PickOwnFolder(owner))
        return;
    m_nSelected = combo.GetCount() - 1;
    combo.SetCurSel(m_nSelected);
    browser.SetFolder(m_strFolder);
}
