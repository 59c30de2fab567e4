/*
 * Win32-style file calls carried out with POSIX and std::filesystem, plus a folder search. The
 * attribute calls go through CFile::GetStatus and SetStatus, while copying, and moving between
 * file systems, rest on MvCopyFileWhole. CFileFind reads the whole folder in FindFile and keeps a
 * sorted snapshot; FindNextFile then only advances an index, and the getters look up the entry
 * before that index. FindNextFile must therefore run once before the getters give anything for the
 * first match.
 */
#include "platform/base/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/base/File.h"
#include "platform/base/ReplaceFile.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace mvfs {

// The result tells the two cases apart: "/tmp" with size 5 is copied with its terminator and gives
// 4, while size 4 leaves buf untouched and gives 5, the size needed.
DWORD CopyOut(const std::string& s, LPTSTR buf, DWORD size)
{
    DWORD len = static_cast<DWORD>(s.size());
    if (!buf || size <= len)
        return len + 1;
    std::memcpy(buf, s.c_str(), len + 1);
    return len;
}

// Writes at most max bytes, terminator included, so max must be at least 1. The cut counts bytes,
// not characters.
void CopyCut(char* out, const std::string& s, int max)
{
    if (!out)
        return;
    size_t n = std::min(s.size(), static_cast<size_t>(max - 1));
    std::memcpy(out, s.data(), n);
    out[n] = 0;
}

// FILE_ATTRIBUTE_NORMAL stands alone, only when no other bit is left. The system and archive bits
// are masked out here, so entries listed by CFileFind never carry them.
DWORD AttributesOf(const CFileStatus& st)
{
    DWORD a = st.m_attribute & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

} // namespace mvfs

// For a symbolic link, unlink removes the link itself and leaves its target.
BOOL DeleteFile(LPCTSTR path)
{
    return path && ::unlink(path) == 0;
}

// The process umask narrows 0777. Missing parent folders are not made.
BOOL CreateDirectory(LPCTSTR path, void*)
{
    return path && ::mkdir(path, 0777) == 0;
}

BOOL RemoveDirectory(LPCTSTR path)
{
    return path && ::rmdir(path) == 0;
}

BOOL MoveFile(LPCTSTR from, LPCTSTR to)
{
    if (!from || !to)
        return FALSE;
    // The test for an existing target and the rename are one atomic step, so a file that appears
    // meanwhile is not overwritten.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return TRUE;
    int err = errno;
    std::error_code ec;
    if (err == EINVAL || err == ENOSYS) { // file system without the no-replace rename
        if (std::filesystem::exists(to, ec))
            return FALSE;
        return ::rename(from, to) == 0;
    }
    // Only regular files are copied across; a folder on another file system ends in FALSE.
    if (err == EXDEV && std::filesystem::is_regular_file(from, ec)) {
        // Another file system: the copy is whole and on disk before the source goes; a failure
        // leaves no part of it and the source as it was.
        if (!MvCopyFileWhole(from, to, CReplaceFile::newNameOnly, TRUE))
            return FALSE;
        if (::unlink(from) != 0) {
            const int unlinkErr = errno;
            ::unlink(to); // keep one copy, the original
            // Removing the copy may have changed errno; the caller gets the cause of the first
            // failure.
            errno = unlinkErr;
            return FALSE;
        }
        MvSyncFolderOf(from);
        return TRUE;
    }
    return FALSE;
}

// A path that is no link, or does not exist, comes back as it was.
CString MvReplacementTarget(LPCTSTR path)
{
    if (!path)
        return CString();
    std::filesystem::path p(path);
    std::error_code ec;
    // A bounded walk: a loop of links ends where it stands.
    for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(p, ec)); ++hops) {
        std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec)
            break;
        // A relative link counts from the folder that holds it: /a/link pointing to ../b/f becomes
        // /a/../b/f.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return CString(p.string().c_str());
}

int MvOpenRegularFile(LPCTSTR path, unsigned long long* size)
{
    if (!path || !*path) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = err;
        return -1;
    }
    // Reads of a regular file never wait anyway; blocking mode keeps them whole.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size)
        *size = static_cast<unsigned long long>(st.st_size);
    return fd;
}

BOOL MvReplaceFile(LPCTSTR tempPath, LPCTSTR target)
{
    if (!tempPath || !target)
        return FALSE;
    struct stat st {};
    mode_t mode;
    if (::stat(target, &st) == 0) {
        // 07777 carries over the set-uid, set-gid and sticky bits along with the permissions.
        mode = st.st_mode & 07777;
    } else {
        // umask() returns the mask only by setting another, so it is put back at once. A mask of
        // 022 gives a new file 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The bytes reach the disk before the name does; a link in the temporary file's place is
    // never followed.
    int fd = ::open(tempPath, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // The mode is set through the descriptor before the rename, so the target never shows up with
    // the temporary file's own permissions.
    bool ok = fd >= 0 && ::fsync(fd) == 0 && ::fchmod(fd, mode) == 0;
    int err = errno;
    if (fd >= 0)
        ::close(fd);
    if (ok && ::rename(tempPath, target) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tempPath);
        errno = err;
        return FALSE;
    }
    MvSyncFolderOf(target);
    return TRUE;
}

BOOL CopyFile(LPCTSTR from, LPCTSTR to, BOOL failIfExists)
{
    // A replaced file reaches the disk first; a new one never shows half its bytes.
    return MvCopyFileWhole(from, to, failIfExists ? CReplaceFile::newNameOnly : CReplaceFile::replaceTarget,
                           !failIfExists);
}

BOOL SetCurrentDirectory(LPCTSTR path)
{
    return path && ::chdir(path) == 0;
}

DWORD GetCurrentDirectory(DWORD size, LPTSTR buf)
{
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? 0 : mvfs::CopyOut(p.string(), buf, size);
}

DWORD GetFullPathName(LPCTSTR name, DWORD size, LPTSTR buf, LPTSTR* filePart)
{
    if (!name || !*name)
        return 0;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    if (ec)
        return 0;
    // Lexical only: /a/b/../c becomes /a/c even when b is a link to somewhere else.
    std::string full = p.lexically_normal().string();
    DWORD n = mvfs::CopyOut(full, buf, size);
    // Equality holds only when the text was copied, since a short or null buf yields size() + 1;
    // buf is not searched otherwise, and *filePart stays unset. A path ending in '/' has no name
    // part and gives null.
    if (filePart && n == full.size()) {
        char* slash = std::strrchr(buf, '/');
        *filePart = (slash && slash[1]) ? slash + 1 : nullptr;
    }
    return n;
}

DWORD GetFileAttributes(LPCTSTR path)
{
    CFileStatus st;
    if (!CFile::GetStatus(path, st))
        return INVALID_FILE_ATTRIBUTES;
    return mvfs::AttributesOf(st);
}

BOOL SetFileAttributes(LPCTSTR path, DWORD attributes)
{
    CFileStatus st;
    // Only tests that the path can be examined; the status read is not used further.
    if (!CFile::GetStatus(path, st))
        return FALSE;
    CFileStatus wanted; // times left at 0: unchanged
    wanted.m_attribute = static_cast<BYTE>(attributes & FILE_ATTRIBUTE_READONLY);
    try {
        CFile::SetStatus(path, wanted);
    } catch (CFileException* e) {
        // The exception is caught by pointer, so the handler has to dispose of it.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

int _access(const char* path, int mode)
{
    int how = F_OK;
    if (mode & 2)
        how |= W_OK;
    if (mode & 4)
        how |= R_OK;
    if (!path || ::access(path, how) != 0)
        return -1;
    // A file without write bits is read-only for every user, the superuser included.
    struct stat st {};
    // access() grants the superuser writing whatever the bits say. A file with mode 0444 passes
    // above, but has none of the three write bits and is refused here; folders are left to
    // access() alone.
    if ((mode & 2) && ::stat(path, &st) == 0 && !S_ISDIR(st.st_mode) &&
        !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
        errno = EACCES;
        return -1;
    }
    return 0;
}

// "/a/b.tar.gz" splits into "/a/", "b.tar" and ".gz". In ".profile" the only dot comes first, so
// the name is empty and the extension is ".profile".
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    std::string p(path ? path : "");
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = name.rfind('.');
    std::string title = dot == std::string::npos ? name : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    mvfs::CopyCut(drive, std::string(), _MAX_DRIVE);
    mvfs::CopyCut(dir, folder, _MAX_DIR);
    mvfs::CopyCut(fname, title, _MAX_FNAME);
    mvfs::CopyCut(ext, extension, _MAX_EXT);
}

// ---- CFileFind ----------------------------------------------------------------------------

BOOL CFileFind::FindFile(LPCTSTR pattern, DWORD)
{
    // Drops the previous search, so one object can be used for several in turn.
    Close();
    CString full(pattern && *pattern ? pattern : "*.*");
    int slash = full.ReverseFind('/');
    m_strRoot = slash >= 0 ? full.Left(slash + 1) : CString();
    CString mask = full.Mid(slash + 1);
    // fnmatch would take the dot literally and miss names without one.
    if (mask == "*.*")
        mask = "*";
    DIR* d = ::opendir(m_strRoot.IsEmpty() ? "." : m_strRoot.GetString());
    if (!d)
        return FALSE;
    while (dirent* e = ::readdir(d)) {
        CString name(e->d_name);
        // Without FNM_PERIOD a '*' also matches a leading dot, which lets hidden names, "." and
        // ".." through.
        if (::fnmatch(mask, name, FNM_CASEFOLD) != 0)
            continue;
        CFileStatus st;
        if (!CFile::GetStatus(m_strRoot + name, st))
            continue; // vanished meanwhile
        m_entries.push_back(Entry{name, mvfs::AttributesOf(st), st.m_size, st.m_mtime, st.m_ctime});
    }
    ::closedir(d);
    // readdir promises no order.
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return !m_entries.empty();
}

// With three entries m_next runs 1, 2, 3 and the results are TRUE, TRUE, FALSE. Callers must use
// the entry before acting on FALSE, or they lose the last one. Further calls stay on it.
BOOL CFileFind::FindNextFile()
{
    if (m_next < m_entries.size())
        ++m_next;
    return m_next < m_entries.size();
}

void CFileFind::Close()
{
    m_entries.clear();
    m_next = 0;
    m_strRoot.Empty();
}

// The pointer is into m_entries and lasts only until the next FindFile or Close.
const CFileFind::Entry* CFileFind::Current() const
{
    // The entry FindNextFile moved to last (the first after FindFile alone).
    size_t i = m_next == 0 ? 0 : m_next - 1;
    // While m_next is 0 there is no current entry, and the getters return empty values or FALSE.
    if (m_next == 0 || i >= m_entries.size())
        return nullptr;
    return &m_entries[i];
}

CString CFileFind::GetFileName() const
{
    const Entry* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* e = Current();
    return e ? m_strRoot + e->name : CString();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // A dot in first place does not count: ".profile" stays whole, unlike in _splitpath.
    return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const
{
    const Entry* e = Current();
    return e ? e->size : 0;
}

// When there is no current entry, time is left unchanged.
BOOL CFileFind::GetLastWriteTime(CTime& time) const
{
    const Entry* e = Current();
    if (e)
        time = e->written;
    return e != nullptr;
}

BOOL CFileFind::GetCreationTime(CTime& time) const
{
    const Entry* e = Current();
    if (e)
        time = e->created;
    return e != nullptr;
}

BOOL CFileFind::IsDots() const
{
    CString name = GetFileName();
    return name == "." || name == "..";
}

// One shared bit is enough; mask need not match in full.
BOOL CFileFind::MatchesMask(DWORD mask) const
{
    const Entry* e = Current();
    return e && (e->attributes & mask) != 0;
}
