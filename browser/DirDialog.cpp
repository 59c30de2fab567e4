#include "browser/DirDialog.h"

namespace dir_dialog_impl {
constexpr const char* kTitle = "Current Selection";
} // namespace dir_dialog_impl

CDirDialog::CDirDialog(LPCTSTR initialFolder, UINT flags, CWnd* owner)
    : m_pOwner(owner), m_nFlags(flags), m_strInitial(initialFolder ? initialFolder : "")
{
}

INT_PTR CDirDialog::DoModal()
{
    m_strResult = m_strInitial;
    OnInitialized();
    CString chosen;
    if (!MvBrowseForFolder(m_pOwner, dir_dialog_impl::kTitle, m_strInitial, chosen))
        return IDCANCEL;
    OnSelChanged(chosen);
    return IDOK;
}

void CDirDialog::OnInitialized()
{
    m_strStatus = ShortenText(m_strInitial);
}

void CDirDialog::OnSelChanged(const CString& path)
{
    m_strResult = path;
    m_strStatus = ShortenText(path);
}

CString CDirDialog::ShortenText(const CString& text)
{
    // Count characters, not bytes: a continuation byte (10xxxxxx) belongs to the one before it.
    int chars = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        if (chars == kStatusChars)
            return text.Left(i) + "...";
        ++chars;
    }
    return text;
}
