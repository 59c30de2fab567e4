/*
 * Takes paths apart and puts them together as plain strings; the system is asked only for the
 * module's path, a folder's inode number and a type's name. GetFileName cuts at the last slash,
 * and the title, extension and joining functions build on it, so a dot in a folder's name is not
 * taken for an extension there. GetFolder has its own rule for telling a file from a folder.
 */
#include "app/Aid.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/shell/SysImageList.h"

IMPLEMENT_SERIAL(CAid, CObject, 0)

namespace aid_impl {

constexpr char kSep = '/';
constexpr int kModulePathChars = 4096; // the longest path the system accepts
constexpr int kTypeNameChars = 128;
constexpr int kThousandsChars = 16; // "4,294,967,295" and its terminator

// "pic012" becomes "pic"; a string of digits alone becomes empty.
CString StripTrailingDigits(CString s)
{
    int n = s.GetLength();
    while (n > 0 && s[n - 1] >= '0' && s[n - 1] <= '9')
        --n;
    return s.Left(n);
}

} // namespace aid_impl

void CAid::Serialize(CArchive& /*ar*/) {}

// A path counts as a file only when a dot follows its last slash: "/a/b.bmp" gives "/a", while
// "/a/b" and "/a.d/b" come back whole.
CString CAid::GetFolder(const CString& path)
{
    CString p = path;
    if (!p.IsEmpty() && p[p.GetLength() - 1] == aid_impl::kSep)
        p = p.Left(p.GetLength() - 1);
    const int slash = p.ReverseFind(aid_impl::kSep);
    const int dot = p.ReverseFind('.');
    if (slash < 0 || dot < 0)
        return p;
    if (slash < dot)
        return p.Left(slash);
    return p;
}

CString CAid::GetFolderWithSlash(const CString& path)
{
    return GetFolder(path) + aid_impl::kSep;
}

CString CAid::GetFileName(const CString& path)
{
    const int slash = path.ReverseFind(aid_impl::kSep);
    return slash < 0 ? path : path.Mid(slash + 1);
}

CString CAid::GetFileTitle(const CString& path)
{
    CString name = GetFileName(path);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? name : name.Left(dot);
}

CString CAid::GetFileExt(const CString& path)
{
    // The last dot of the file name part, as the run-time path splitter finds it.
    CString name = GetFileName(path);
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

void CAid::SplitPathEx(const CString& path, CString& folder, CString& title, CString& ext)
{
    folder = GetFolder(path);
    title = GetFileTitle(path);
    ext = GetFileExt(path);
}

// Any folder in name is dropped. defExt is appended as it stands, so it must bring its own dot:
// "a" with ".bmp" ends in "a.bmp".
CString CAid::MakeFilePath(const CString& folder, const CString& name, const CString& defExt)
{
    CString result = GetFolderWithSlash(folder) + GetFileName(name);
    if (GetFileExt(name).IsEmpty() && !defExt.IsEmpty())
        result += defExt;
    return result;
}

// Only the path's extension is lowered, so the list must hold lower-case entries without dots or
// spaces: "a.JPG" matches "bmp;jpg". A '*' anywhere in the list accepts every path, even one
// without an extension.
BOOL CAid::MatchExtList(const CString& path, const CString& extList)
{
    if (extList.Find('*') >= 0)
        return TRUE;
    CString ext = GetFileExt(path);
    ext.MakeLower();
    if (ext.IsEmpty())
        return FALSE;
    CString rest = extList;
    while (!rest.IsEmpty()) {
        const int semi = rest.Find(';');
        const CString entry = semi < 0 ? rest : rest.Left(semi);
        if (entry == ext)
            return TRUE;
        rest = semi < 0 ? CString() : rest.Mid(semi + 1);
    }
    return FALSE;
}

CString CAid::GetModuleFolder()
{
    std::vector<char> buf(aid_impl::kModulePathChars, '\0');
    // A cut path would name a wrong folder: none then.
    const DWORD n = GetModuleFileName(nullptr, buf.data(), aid_impl::kModulePathChars);
    if (n == 0 || n >= aid_impl::kModulePathChars - 1)
        return CString();
    CString path(buf.data());
    const int slash = path.ReverseFind(aid_impl::kSep);
    // The slash is kept, so a file name can be appended directly.
    return slash < 0 ? CString() : path.Left(slash + 1);
}

// The folder is taken as given, not passed through GetFolder, so one with a dot survives: "/a/b.c"
// and "/x/y.bmp" give "/a/b.c/y.bmp".
CString CAid::CombinePath(const CString& folder, const CString& path)
{
    if (folder.IsEmpty())
        return CString();
    CString f = folder;
    if (f[f.GetLength() - 1] == aid_impl::kSep)
        f = f.Left(f.GetLength() - 1);
    return f + aid_impl::kSep + GetFileName(path);
}

CString CAid::GetTitleNoDigits(const CString& path)
{
    return aid_impl::StripTrailingDigits(GetFileTitle(path));
}

// "/p/A.BMP" gives ".bmp", dot included; a path without any dot comes back whole in lower case.
CString CAid::GetDotExtLower(const CString& path)
{
    const int dot = path.ReverseFind('.');
    CString s = dot < 0 ? path : path.Mid(dot);
    s.MakeLower();
    return s;
}

CString CAid::GetPathNoExtNoDigits(const CString& path)
{
    const int dot = path.ReverseFind('.');
    return aid_impl::StripTrailingDigits(dot < 0 ? path : path.Left(dot));
}

CString CAid::GetFolderKey(const CString& folder)
{
    // The folder's inode number tells a folder made again under the same name from the one that
    // was there before; unlike the change time it stays while files come and go.
    struct stat st {};
    unsigned long long serial = 0; // a folder that cannot be examined gets 0
    if (!folder.IsEmpty() && ::stat(folder, &st) == 0)
        serial = static_cast<unsigned long long>(st.st_ino);
    CString number;
    number.Format("%llu", serial);
    CString f = folder;
    // With a trailing slash left on, GetFileName would return an empty name.
    if (!f.IsEmpty() && f[f.GetLength() - 1] == aid_impl::kSep)
        f = f.Left(f.GetLength() - 1);
    // The root has no name of its own; like a drive it is keyed by a name alone.
    if (f.IsEmpty())
        return CString("root");
    // "/data/pics" with inode number 812 gives "pics812".
    return GetFileName(f) + number;
}

LPCTSTR CAid::GetFileTypeName(const CString& path)
{
    static char s_typeName[aid_impl::kTypeNameChars];
    SHFILEINFO info{};
    CString name;
    if (SHGetFileInfo(path, 0, &info, sizeof info, SHGFI_TYPENAME))
        name = info.szTypeName;
    // The desktop has no name for the type: it is named after the extension.
    if (name.IsEmpty()) {
        const int dot = path.ReverseFind('.');
        const int slash = path.ReverseFind(aid_impl::kSep);
        // The dot must lie in the file name: "/a/x.abc" becomes "ABC File", but "/a.d/x" just
        // "File".
        if (dot >= 0 && dot > slash) {
            name = path.Mid(dot + 1);
            name.MakeUpper();
            name += " ";
        }
        name += "File";
    }
    // A name too long for the buffer is cut and still terminated.
    std::snprintf(s_typeName, sizeof s_typeName, "%s", name.GetString());
    return s_typeName;
}

LPCTSTR CAid::FormatThousandsU(DWORD value)
{
    static char s_number[aid_impl::kThousandsChars];
    // Digits come out lowest first, so the text is built backwards from the buffer's end and p
    // finishes on its first character.
    char* p = s_number + sizeof s_number - 1;
    *p = '\0';
    int digits = 0;
    // The test comes last so that 0 still yields one digit. For 1234 the comma is written after 4,
    // 3 and 2, just before the 1.
    do {
        if (digits > 0 && digits % 3 == 0)
            *--p = ',';
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
        ++digits;
    } while (value != 0);
    return p;
}

// Pads with zeros to the given width: 7 with 3 digits gives "007", and a longer number is not cut.
// A width outside 1 to 9 gives an empty string.
CString CAid::FormatNumberPadded(int value, int digits)
{
    CString s;
    if (digits == 1)
        s.Format("%d", value);
    else if (digits >= 2 && digits <= 9)
        s.Format("%0*d", digits, value);
    return s;
}
