/*
 * Runs the system's folder picker and follows it through a callback. DoModal hands over the
 * BROWSEINFO the constructor filled; the picker's messages reach the static callback, which finds
 * the object through its data argument and passes them to the virtual handlers. These select the
 * initial folder, record later selections and write the shortened path on the status line.
 */
#include "browser/DirDialog.h"

namespace dir_dialog_impl {
constexpr const char* kTitle = "Current Selection";
} // namespace dir_dialog_impl

CDirDialog::CDirDialog(LPCTSTR initialFolder, UINT flags, CWnd* owner)
    : m_strInitial(initialFolder ? initialFolder : "")
{
    m_bi.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    m_bi.lpszTitle = dir_dialog_impl::kTitle;
    m_bi.ulFlags = flags | BIF_STATUSTEXT;
    m_bi.lpfn = &CDirDialog::BrowseCallback;
    // The object's own address is stored, so a copied CDirDialog would call back into the one it
    // was copied from.
    m_bi.lParam = reinterpret_cast<LPARAM>(this);
}

INT_PTR CDirDialog::DoModal()
{
    m_strResult = m_strInitial;
    CString chosen;
    const BOOL ok = MvBrowseForFolder(m_bi, chosen);
    m_hBrowseWnd = nullptr;
    if (!ok)
        return IDCANCEL;
    // OnSelChanged writes m_strResult while the user browses, so after IDCANCEL GetPath may hold a
    // folder that was only looked at.
    m_strResult = chosen;
    return IDOK;
}

int CDirDialog::BrowseCallback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data)
{
    auto* self = reinterpret_cast<CDirDialog*>(data);
    self->m_hBrowseWnd = hwnd;
    self->OnBrowseMessage(message, lParam);
    return 0;
}

void CDirDialog::OnBrowseMessage(UINT message, LPARAM lParam)
{
    if (message == BFFM_INITIALIZED)
        OnInitialized();
    else if (message == BFFM_SELCHANGED && lParam)
        OnSelChanged(reinterpret_cast<LPCTSTR>(lParam));
}

void CDirDialog::OnInitialized()
{
    ::SendMessage(m_hBrowseWnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(m_strInitial.GetString()));
    SetStatusText(ShortenText(m_strInitial));
}

void CDirDialog::OnSelChanged(const CString& path)
{
    m_strResult = path;
    SetStatusText(ShortenText(path));
}

void CDirDialog::SetStatusText(const CString& text)
{
    m_strStatus = text;
    ::SendMessage(m_hBrowseWnd, BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>(m_strStatus.GetString()));
}

CString CDirDialog::ShortenText(const CString& text)
{
    // Count characters, not bytes: a continuation byte (10xxxxxx) belongs to the one before it.
    int chars = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            continue;
        // Reached at the start of a 36th character: i is then the offset just past the 35th, 70
        // for 35 two-byte characters. A text of exactly 35 comes back whole.
        if (chars == kStatusChars)
            return text.Left(i) + "...";
        ++chars;
    }
    return text;
}
