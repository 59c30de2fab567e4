// CAid's functions that act on files: attributes, deletion, the shell's file operation with
// each picture's alpha companion, dropped-file blocks and the prompts for a writable place.
#include <cstring>
#include <vector>

#include "app/Aid.h"
#include "dibcore/DibFile.h"

namespace aid_files {

constexpr UINT kStrNotWritableFolder = 16074;
constexpr DWORD kSaveAsFlags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST; // 0x802
constexpr FILEOP_FLAGS kCompanionFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
constexpr LPCTSTR kPictureFilter =
    "Image Files |*.awd;*.bmp;*.dib;*.gif;*.jpg;*.jif;*.jpeg;*.pcx;*.tga;*.tif;*.tiff|"
    "At Work Document (*.awd)|*.awd|Windows or OS/2 Bitmap (*.bmp)|*.bmp|"
    "Windows or OS/2 DIB (*.dib)|*.dib|CompuServe Graphics Interchange (*.gif)|*.gif|"
    "JPEG-JFIF Compliant (*.jpg;*.jif;*.jpeg)|*.jpg;*.jif;*.jpeg|ZSoft PaintBrush (*.pcx)|*.pcx|"
    "Truevision Targa (*.tga)|*.tga|Tagged Image File Format (*.tif;*.tiff)|*.tif;*.tiff||";

// The filter entry of a file's extension, 1 for any other.
DWORD FilterIndexOf(const CString& ext)
{
    static const struct {
        LPCTSTR ext;
        DWORD index;
    } kEntries[] = {{"awd", 2},  {"bmp", 3}, {"dib", 4}, {"gif", 5}, {"jpg", 6}, {"jif", 6},
                    {"jpeg", 6}, {"pcx", 7}, {"tga", 8}, {"tif", 9}, {"tiff", 9}};
    for (const auto& e : kEntries)
        if (ext.CompareNoCase(e.ext) == 0)
            return e.index;
    return 1;
}

// A one-entry double-zero list, or null for an empty path.
std::vector<char> OneEntry(const CString& path)
{
    std::vector<char> list;
    if (path.IsEmpty())
        return list;
    list.assign(path.GetString(), path.GetString() + path.GetLength());
    list.push_back(0);
    list.push_back(0);
    return list;
}

std::vector<char> ListOf(const std::vector<CString>& paths)
{
    std::vector<char> list;
    for (const CString& p : paths) {
        list.insert(list.end(), p.GetString(), p.GetString() + p.GetLength());
        list.push_back(0);
    }
    list.push_back(0);
    return list;
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

// Runs one operation; TRUE when it was done whole. With withCompanions, each picture done takes
// its alpha companion in the same pass, to the companion name of the picture's final name.
BOOL RunOperation(const char* from, const char* to, int operation, FILEOP_FLAGS flags, bool withCompanions)
{
    SHFILEOPSTRUCT op;
    op.hwnd = MainWindow();
    op.wFunc = static_cast<UINT>(operation);
    op.pFrom = from;
    op.pTo = to;
    op.fFlags = flags;
    const int rc = MvFileOperation(&op, withCompanions ? &ConRgnFileName : nullptr);
    return rc == 0 && !op.fAnyOperationsAborted;
}

} // namespace aid_files

BOOL CAid::SetFileReadOnly(const CString& path, int mode)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status))
        return FALSE;
    if (mode == 1)
        status.m_attribute &= static_cast<BYTE>(~CFile::readOnly);
    else
        status.m_attribute |= CFile::readOnly;
    try {
        CFile::SetStatus(path, status);
    } catch (CFileException* e) {
        e->Delete(); // callers test the result, none catches
        return FALSE;
    }
    return TRUE;
}

BOOL CAid::ForceDeleteFile(const CString& path)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status) || (status.m_attribute & CFile::directory))
        return FALSE;
    status.m_attribute &= static_cast<BYTE>(~CFile::readOnly);
    try {
        CFile::SetStatus(path, status);
    } catch (CFileException* e) {
        e->Delete();
        return FALSE;
    }
    return DeleteFile(path);
}

void CAid::DeleteFolderFiles(const CString& folder)
{
    if (folder.IsEmpty())
        return;
    CFileFind finder;
    BOOL more = finder.FindFile(folder + "/*.*");
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots() || finder.IsDirectory())
            continue;
        ForceDeleteFile(finder.GetFilePath());
    }
}

HGLOBAL CAid::MakeDropFiles(const CStringList& paths)
{
    if (paths.IsEmpty())
        return nullptr;
    SIZE_T size = sizeof(DROPFILES) + 2;
    for (POSITION pos = paths.GetHeadPosition(); pos;)
        size += static_cast<SIZE_T>(paths.GetNext(pos).GetLength()) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    DROPFILES head{};
    head.pFiles = sizeof(DROPFILES);
    std::memcpy(bytes, &head, sizeof head);
    char* p = bytes + sizeof(DROPFILES);
    for (POSITION pos = paths.GetHeadPosition(); pos;) {
        const CString& s = paths.GetNext(pos);
        std::memcpy(p, s.GetString(), static_cast<size_t>(s.GetLength()));
        p += s.GetLength() + 1; // the block is zeroed: each path ends with its zero
    }
    GlobalUnlock(block);
    return block;
}

LPTSTR CAid::MakeDoubleNulList(const CStringList& paths)
{
    std::vector<CString> all;
    for (POSITION pos = paths.GetHeadPosition(); pos;)
        all.push_back(paths.GetNext(pos));
    std::vector<char> list = aid_files::ListOf(all);
    if (all.empty())
        list.push_back(0); // two zero bytes for an empty list
    auto* buf = new TCHAR[list.size()];
    std::memcpy(buf, list.data(), list.size());
    return buf;
}

BOOL CAid::ShellOpRegionFile(const CString& source, const CString& target, int operation, int flags)
{
    const CString companion = ConRgnFileName(source);
    if (_access(companion, 0) != 0)
        return TRUE;
    CFileStatus status;
    FILEOP_FLAGS f = static_cast<FILEOP_FLAGS>(flags | aid_files::kCompanionFlags);
    CString to;
    if (!target.IsEmpty() && CFile::GetStatus(target, status) && (status.m_attribute & CFile::directory)) {
        to = target; // into the folder, under its own name
        f |= FOF_RENAMEONCOLLISION;
    } else if (!target.IsEmpty()) {
        to = ConRgnFileName(target); // the companion name of the picture's name
        f &= static_cast<FILEOP_FLAGS>(~FOF_RENAMEONCOLLISION);
    }
    std::vector<char> from = aid_files::OneEntry(companion), toList = aid_files::OneEntry(to);
    aid_files::RunOperation(from.data(), toList.empty() ? nullptr : toList.data(), operation, f, false);
    return TRUE;
}

BOOL CAid::ShellFileOp(const CString& source, const CString& target, int operation, int flags)
{
    // The companion follows the picture's final name (a new one after a collision).
    std::vector<char> from = aid_files::OneEntry(source), to = aid_files::OneEntry(target);
    BOOL ok =
        aid_files::RunOperation(from.empty() ? nullptr : from.data(), to.empty() ? nullptr : to.data(),
                                operation, static_cast<FILEOP_FLAGS>(flags | FOF_RENAMEONCOLLISION), true);
    if (source == target)
        ok = FALSE;
    return ok;
}

BOOL CAid::ShellFileOpList(const CStringList& paths, const CString& target, int operation, int flags)
{
    // Each picture takes its companion as it goes, so none is parted from its picture, also when
    // the user stopped the operation or it failed part way.
    LPTSTR from = MakeDoubleNulList(paths);
    std::vector<char> to = aid_files::OneEntry(target);
    const BOOL ok = aid_files::RunOperation(from, to.empty() ? nullptr : to.data(), operation,
                                            static_cast<FILEOP_FLAGS>(flags | FOF_RENAMEONCOLLISION), true);
    delete[] from;
    return ok;
}

CString CAid::GetWritablePath(const CString& path)
{
    const CString result = AskWritablePath(path);
    CFileStatus status;
    if (!result.IsEmpty() && CFile::GetStatus(result, status)) {
        CFileStatus cleared; // attributes 0, times unchanged
        try {
            CFile::SetStatus(result, cleared);
        } catch (CFileException* e) {
            e->Delete(); // the write that follows reports what stands in its way
        }
    }
    return result;
}

CString CAid::AskWritablePath(const CString& path)
{
    CString result = path;
    CFileStatus status;
    if (CFile::GetStatus(path, status) && (status.m_attribute & CFile::readOnly)) {
        CString folder, title, ext;
        SplitPathEx(path, folder, title, ext);
        CFileDialog dlg(FALSE, "bmp", title, aid_files::kSaveAsFlags, aid_files::kPictureFilter, nullptr);
        dlg.m_ofn.lpstrInitialDir = folder;
        dlg.m_ofn.nFilterIndex = aid_files::FilterIndexOf(ext);
        if (dlg.DoModal() != IDOK)
            return CString();
        result = dlg.GetPathName();
    }
    return result;
}

CString CAid::GetWritableFolder(const CString& folder)
{
    CString current = folder;
    while (_access(current, 2) != 0) {
        CString question;
        AfxFormatString1(question, aid_files::kStrNotWritableFolder, current);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return CString();
        CString chosen;
        // A cancelled picker leaves no folder to write to.
        if (!MvBrowseForFolder(nullptr, nullptr, current, chosen))
            return CString();
        current = chosen;
    }
    return current;
}
