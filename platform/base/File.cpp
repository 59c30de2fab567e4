/*
 * Implements files on the disk over a POSIX descriptor and files in memory over a growing buffer,
 * behind the same read, write and seek calls. A disk file is usable while m_fd is not negative:
 * Open sets it after its checks have passed, and Close and Abort reset it. A memory file tracks
 * its content in m_size, its allocation in m_capacity and its place in m_pos, and writing passes
 * through GrowTo to make room. The shared variant exchanges its content with global memory blocks
 * by copying. Open and GetStatus answer FALSE on failure, while a failed write or seek throws.
 */
#include "platform/base/File.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CSharedFile, CMemFile)

namespace mvfile {

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

CString BaseName(const CString& path)
{
    int slash = path.ReverseFind('/');
    return path.Mid(slash + 1);
}

} // namespace mvfile

CFile::CFile(LPCTSTR fileName, UINT openFlags)
{
    CFileException error;
    if (!Open(fileName, openFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // Abort rather than Close, because Close can throw and a destructor must not.
    if (m_fd >= 0)
        Abort();
}

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    auto fail = [&](int err) {
        if (error) {
            error->m_cause = CFileException::OsErrorToException(err);
            error->m_lOsError = err;
            error->m_strFileName = fileName;
        }
        return FALSE;
    };
    if (m_fd >= 0)
        Abort();
    if (!fileName || !*fileName)
        return fail(ENOENT);

    int flags = O_CLOEXEC;
    switch (openFlags & mvfile::kAccessMask) {
    case modeWrite:
        flags |= O_WRONLY;
        break;
    case modeReadWrite:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_RDONLY;
        break;
    }
    if (openFlags & modeCreate)
        flags |= O_CREAT;
    int fd = ::open(fileName, flags, 0666);
    if (fd < 0)
        return fail(errno);

    // Opening a folder read-only succeeds on Linux, so folders have to be turned away here.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return fail(EISDIR);
    }
    // The share lock comes before truncation, so that a file another open denies is not emptied.
    UINT share = openFlags & mvfile::kShareMask;
    // Each open takes a flock lock. Modes that deny reading ask for it alone and the others share
    // it, so even an open that denies nothing makes a later exclusive one fail. LOCK_NB refuses at
    // once instead of waiting.
    int lock = (share == shareExclusive || share == shareDenyRead) ? LOCK_EX : LOCK_SH;
    if (::flock(fd, lock | LOCK_NB) != 0) {
        // errno is saved because close may change it.
        int err = errno;
        ::close(fd);
        return fail(err == EWOULDBLOCK ? EBUSY : err);
    }
    if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        return fail(err);
    }
    m_fd = fd;
    m_strFileName = fileName;
    return TRUE;
}

void CFile::ThrowErrno(int err) const
{
    AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strFileName);
}

UINT CFile::Read(void* buf, UINT count)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    // A single read may return less than asked, so this repeats until count bytes are there or the
    // file ends: asked for 100, reads of 60 and 0 return 60.
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buf) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* buf, UINT count)
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    UINT done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(buf) + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        // Counted as a full disk; otherwise a write that makes no progress would loop for ever.
        if (n == 0)
            ThrowErrno(ENOSPC);
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    int whence = from == current ? SEEK_CUR : (from == end ? SEEK_END : SEEK_SET);
    off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG newLength)
{
    if (::ftruncate(m_fd, static_cast<off_t>(newLength)) != 0)
        ThrowErrno(errno);
}

ULONGLONG CFile::GetPosition() const
{
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno(errno);
    return static_cast<ULONGLONG>(pos);
}

// Writes go straight to the system; flushing makes them reach the disk.
void CFile::Flush()
{
    if (m_fd < 0)
        AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFileName);
    if (::fsync(m_fd) != 0 && errno != EINVAL) // EINVAL: a pipe or device that cannot be synced
        ThrowErrno(errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    // Cleared before the result is checked: the descriptor is gone on Linux even when close
    // reports an error, and the destructor must not close the number again.
    m_fd = -1;
    if (::close(fd) != 0)
        ThrowErrno(errno);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const
{
    return mvfile::BaseName(m_strFileName);
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // A dot in first place does not start an extension: ".profile" stays whole, while "a.tar.gz"
    // gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& status) const
{
    return m_fd >= 0 && GetStatus(m_strFileName, status);
}

BOOL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status)
{
    if (!fileName || !*fileName)
        return FALSE;
    struct statx sx {};
    if (::statx(AT_FDCWD, fileName, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return FALSE;
    status = CFileStatus{};
    // Not every file system records a birth time; the time of the last status change stands in for
    // it.
    bool hasBirth = (sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec != 0;
    status.m_ctime = CTime(static_cast<std::time_t>(hasBirth ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec));
    status.m_mtime = CTime(static_cast<std::time_t>(sx.stx_mtime.tv_sec));
    status.m_atime = CTime(static_cast<std::time_t>(sx.stx_atime.tv_sec));
    status.m_size = sx.stx_size;
    if (S_ISDIR(sx.stx_mode))
        status.m_attribute |= directory;
    if (!(sx.stx_mode & S_IWUSR))
        status.m_attribute |= readOnly;
    CString name = mvfile::BaseName(fileName);
    if (name.GetLength() > 1 && name[0] == '.' && name != "..")
        status.m_attribute |= hidden;
    char full[PATH_MAX];
    const char* shown = ::realpath(fileName, full) ? full : fileName;
    // A longer path is cut, as the fixed-size field demands.
    size_t n = std::min(std::strlen(shown), sizeof status.m_szFullName - 1);
    std::memcpy(status.m_szFullName, shown, n);
    status.m_szFullName[n] = 0;
    return TRUE;
}

void CFile::SetStatus(LPCTSTR fileName, const CFileStatus& status)
{
    struct stat st {};
    if (!fileName || ::stat(fileName, &st) != 0)
        AfxThrowFileException(CFileException::OsErrorToException(errno), errno, fileName);
    mode_t mode = st.st_mode & 07777;
    // Read-only takes the write bit from everyone, but clearing it gives it back to the owner
    // alone: 0664 becomes 0444 and then 0644.
    mode_t wanted =
        (status.m_attribute & readOnly) ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (wanted != mode && ::chmod(fileName, wanted) != 0)
        AfxThrowFileException(CFileException::OsErrorToException(errno), errno, fileName);
    if (status.m_mtime.GetTime() != 0 || status.m_atime.GetTime() != 0) {
        struct timespec times[2];
        times[0].tv_sec = status.m_atime.GetTime();
        // A zero time means "leave as it is", which UTIME_OMIT tells the system.
        times[0].tv_nsec = status.m_atime.GetTime() ? 0 : UTIME_OMIT;
        times[1].tv_sec = status.m_mtime.GetTime();
        times[1].tv_nsec = status.m_mtime.GetTime() ? 0 : UTIME_OMIT;
        if (::utimensat(AT_FDCWD, fileName, times, 0) != 0)
            AfxThrowFileException(CFileException::OsErrorToException(errno), errno, fileName);
    }
}

// Like the desktop platform, a rename never replaces an existing file.
void CFile::Rename(LPCTSTR oldName, LPCTSTR newName)
{
    if (!oldName || !newName)
        AfxThrowFileException(CFileException::badPath, EINVAL, oldName);
    // The system checks for the target and renames in one step; an existing one yields EEXIST,
    // reported as accessDenied like in the fallback below.
    if (::renameat2(AT_FDCWD, oldName, AT_FDCWD, newName, RENAME_NOREPLACE) == 0)
        return;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) { // file system without the no-replace rename
        if (::access(newName, F_OK) == 0)
            AfxThrowFileException(CFileException::accessDenied, EEXIST, oldName);
        if (::rename(oldName, newName) == 0)
            return;
        err = errno;
    }
    AfxThrowFileException(CFileException::OsErrorToException(err), err, oldName);
}

void CFile::Remove(LPCTSTR fileName)
{
    if (!fileName || ::unlink(fileName) != 0)
        AfxThrowFileException(CFileException::OsErrorToException(errno), errno, fileName);
}

// ---- CMemFile -----------------------------------------------------------------------------

CMemFile::CMemFile(UINT growBytes) : m_growBytes(growBytes) {}

CMemFile::CMemFile(BYTE* buffer, UINT size, UINT growBytes)
{
    Attach(buffer, size, growBytes);
}

CMemFile::~CMemFile()
{
    Close();
}

// With growBytes 0 the buffer is a fixed file whose size bytes are its content; otherwise those
// bytes are only room to write into. The caller keeps ownership and must keep the buffer alive
// while it is attached.
void CMemFile::Attach(BYTE* buffer, UINT size, UINT growBytes)
{
    Close();
    m_buffer = buffer;
    m_size = growBytes == 0 ? size : 0; // a growing attached buffer starts empty
    m_capacity = size;
    m_pos = 0;
    m_growBytes = growBytes;
    m_owned = false;
}

// Hands the buffer over without its length, so ask GetLength first. A buffer the file had
// allocated itself must then be released with free.
BYTE* CMemFile::Detach()
{
    BYTE* b = m_buffer;
    m_buffer = nullptr;
    m_size = m_capacity = m_pos = 0;
    m_owned = true;
    return b;
}

void CMemFile::GrowTo(size_t needed)
{
    if (needed <= m_capacity)
        return;
    if (m_growBytes == 0)
        AfxThrowMemoryException();
    // Rounds up to a whole multiple of m_growBytes: 4097 bytes in steps of 4096 need 8192.
    size_t cap = ((needed + m_growBytes - 1) / m_growBytes) * m_growBytes;
    // A caller's buffer stays the caller's: it is copied, never reallocated or freed.
    void* p = m_owned ? std::realloc(m_buffer, cap) : std::malloc(cap);
    // After a failed realloc the old block is still valid and still in m_buffer, so the content
    // survives the exception.
    if (!p)
        AfxThrowMemoryException();
    if (!m_owned && m_size)
        std::memcpy(p, m_buffer, m_size);
    m_buffer = static_cast<BYTE*>(p);
    m_capacity = cap;
    m_owned = true;
}

UINT CMemFile::Read(void* buf, UINT count)
{
    if (m_pos >= m_size)
        return 0;
    size_t n = std::min<size_t>(count, m_size - m_pos);
    std::memcpy(buf, m_buffer + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* buf, UINT count)
{
    if (count == 0)
        return;
    GrowTo(m_pos + count);
    // Seek may go past the end, and the gap is filled with zeros: size 10, position 15 and 5 bytes
    // give a size of 20 with zeros at 10 to 14.
    if (m_pos > m_size)
        std::memset(m_buffer + m_size, 0, m_pos - m_size);
    std::memcpy(m_buffer + m_pos, buf, count);
    m_pos += count;
    m_size = std::max(m_size, m_pos);
}

ULONGLONG CMemFile::Seek(LONGLONG offset, UINT from)
{
    LONGLONG base =
        from == current ? static_cast<LONGLONG>(m_pos) : (from == end ? static_cast<LONGLONG>(m_size) : 0);
    LONGLONG pos = base + offset;
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek, EINVAL);
    m_pos = static_cast<size_t>(pos);
    return m_pos;
}

void CMemFile::SetLength(ULONGLONG newLength)
{
    GrowTo(static_cast<size_t>(newLength));
    // Bytes beyond m_size may be left from longer content, so they are cleared when the file grows
    // again.
    if (newLength > m_size)
        std::memset(m_buffer + m_size, 0, static_cast<size_t>(newLength) - m_size);
    m_size = static_cast<size_t>(newLength);
    if (m_pos > m_size)
        m_pos = m_size;
}

void CMemFile::Close()
{
    if (m_owned)
        std::free(m_buffer);
    m_buffer = nullptr;
    m_size = m_capacity = m_pos = 0;
}

// ---- CSharedFile --------------------------------------------------------------------------

CSharedFile::CSharedFile(UINT allocFlags, UINT growBytes)
    : CMemFile(growBytes ? growBytes : 4096), m_allocFlags(allocFlags)
{
}

// The content is copied because the file's own buffer is not a global block. Reading starts at
// m_pos, hence the seek. When the allocation fails the file keeps its content; on success it is
// emptied and the caller owns the handle.
HGLOBAL CSharedFile::Detach()
{
    size_t n = static_cast<size_t>(GetLength());
    HGLOBAL h = GlobalAlloc(m_allocFlags, n);
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    SeekToBegin();
    Read(p, static_cast<UINT>(n));
    GlobalUnlock(h);
    Close();
    return h;
}

// Replaces the content with a copy of the block, which stays the caller's; when it cannot be
// locked the file is left empty.
void CSharedFile::SetHandle(HGLOBAL mem, BOOL)
{
    Close();
    const void* p = GlobalLock(mem);
    if (!p)
        return;
    Write(p, static_cast<UINT>(GlobalSize(mem)));
    GlobalUnlock(mem);
    SeekToBegin();
}
