#include "platform/base/ReplaceFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/FileSystem.h"

IMPLEMENT_DYNAMIC(CReplaceFile, CFile)

namespace mvreplace {

constexpr int kNameAttempts = 64; // names taken by others before the write gives up
constexpr mode_t kPrivateMode = 0600;
constexpr int kTitleBytes = 200; // of a temporary name's at most 255: the dots, tag and mark fit
constexpr int kTagDigits = 16;
// A temporary file this old with no writer holding it was left by a killed process; a live
// writer holds its lock from the moment the file exists, the age covers a file just created.
constexpr time_t kStaleSeconds = 60;
// How often one folder is searched for such files.
constexpr time_t kScanIntervalSeconds = 60;

std::atomic<MvReplaceStepHook> g_stepHook{nullptr};
std::atomic<bool> g_namedOnly{false};

void Step(MvReplaceStep step)
{
    if (MvReplaceStepHook hook = g_stepHook.load())
        hook(step);
}

std::mutex g_nameMutex;
bool g_seeded = false;
unsigned long long g_nameState = 0;

// One step of splitmix64: a full-period sequence that a seed fixes.
unsigned long long NextTag()
{
    std::lock_guard<std::mutex> lock(g_nameMutex);
    if (!g_seeded) {
        std::random_device rd;
        g_nameState = (static_cast<unsigned long long>(rd()) << 32) ^ rd();
        g_seeded = true;
    }
    unsigned long long z = (g_nameState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    if (slash < 0)
        return CString(".");
    return slash == 0 ? CString("/") : path.Left(slash);
}

// The mode the new file takes: the replaced file's, or that of a newly created file.
mode_t ModeFor(const CString& target)
{
    struct stat st {};
    if (::stat(target, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Gives an unnamed file a name; fails with EEXIST when anything, a link included, has it.
int LinkUnnamed(int fd, const CString& name)
{
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    return ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH); // without /proc
}

// Renames without replacing what has the name; file systems without that rename link instead.
int RenameNoReplace(const CString& from, const CString& to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

// Searches a folder for stale temporary files, at most once per interval per folder.
void RemoveStaleOnce(const CString& folder)
{
    static std::mutex mutex;
    static std::map<std::string, time_t> lastScan;
    const time_t now = ::time(nullptr);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = lastScan.find(folder.GetString());
        if (it != lastScan.end() && now - it->second < kScanIntervalSeconds && now >= it->second)
            return;
        lastScan[folder.GetString()] = now;
    }
    MvRemoveStaleReplacements(folder);
}

} // namespace mvreplace

BOOL MvIsReplacementName(LPCTSTR name)
{
    if (!name)
        return FALSE;
    const std::size_t n = std::strlen(name);
    // "." title "." 16 hex "~", the title not empty.
    if (n < static_cast<std::size_t>(mvreplace::kTagDigits) + 4 || name[0] != '.' || name[n - 1] != '~' ||
        name[n - 2 - mvreplace::kTagDigits] != '.')
        return FALSE;
    for (std::size_t i = n - 1 - mvreplace::kTagDigits; i < n - 1; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'a' && name[i] <= 'f')))
            return FALSE;
    return TRUE;
}

int MvRemoveStaleReplacements(LPCTSTR folder)
{
    const int dir = ::open(folder && *folder ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    DIR* list = ::fdopendir(dir);
    if (!list) {
        ::close(dir);
        return 0;
    }
    int removed = 0;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(list)) {
        if (!MvIsReplacementName(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            now - st.st_mtim.tv_sec < mvreplace::kStaleSeconds)
            continue;
        const int fd = ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A writer still alive holds the lock; the name must still be the file that was locked.
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev && ::unlinkat(dir, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(list);
    return removed;
}

void MvSetReplaceStepHook(MvReplaceStepHook hook)
{
    mvreplace::g_stepHook.store(hook);
}

void MvUseNamedReplacements(BOOL named)
{
    mvreplace::g_namedOnly.store(named != FALSE);
}

CString MvNextReplacementName(LPCTSTR target)
{
    const CString path(target ? target : "");
    const int slash = path.ReverseFind('/');
    CString name;
    // Hidden, so that a folder listing never shows a file being written; a long name is cut so
    // that the temporary one still fits the file system's limit.
    name.Format("%s.%s.%016llx~", slash >= 0 ? path.Left(slash + 1).GetString() : "",
                path.Mid(slash + 1).Left(mvreplace::kTitleBytes).GetString(), mvreplace::NextTag());
    return name;
}

void MvSeedReplacementNames(unsigned long long seed)
{
    std::lock_guard<std::mutex> lock(mvreplace::g_nameMutex);
    mvreplace::g_nameState = seed;
    mvreplace::g_seeded = true;
}

BOOL MvSyncFolderOf(LPCTSTR path)
{
    int dir = ::open(mvreplace::FolderOf(path ? path : ""), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return FALSE;
    const bool ok = ::fsync(dir) == 0 || errno == EINVAL;
    ::close(dir);
    return ok;
}

CReplaceFile::~CReplaceFile()
{
    Abort();
}

BOOL CReplaceFile::OpenReplacement(LPCTSTR path, CFileException* error, BOOL sync)
{
    Abort();
    auto fail = [&](int err) {
        if (error) {
            error->m_cause = CFileException::OsErrorToException(err);
            error->m_lOsError = err;
            error->m_strFileName = path;
        }
        return FALSE;
    };
    if (!path || !*path)
        return fail(ENOENT);
    m_bSync = sync;
    m_mode = -1;
    // One look answers for a path that is no link, and for one where nothing is yet (a new copy).
    struct stat st {};
    const bool found = ::lstat(path, &st) == 0;
    if (found && S_ISLNK(st.st_mode)) {
        m_strTarget = m_bReplaceLinks ? CString(path) : MvReplacementTarget(path);
        if (::stat(m_strTarget, &st) == 0 && S_ISDIR(st.st_mode))
            return fail(EISDIR);
        if (::lstat(m_strTarget, &st) != 0)
            st.st_mode = 0;
    } else {
        m_strTarget = path;
        if (!found)
            st.st_mode = 0;
        else if (S_ISDIR(st.st_mode))
            return fail(EISDIR);
    }
    // A read-only file is not replaced behind the user's back: the caller asks for another name
    // or makes it writable (CAid::GetWritablePath).
    if (S_ISREG(st.st_mode) && _access(m_strTarget, 2) != 0)
        return fail(EACCES);

    // An unnamed file cannot be seen, planted on or left behind; it is named only at commit.
    const CString folder = mvreplace::FolderOf(m_strTarget);
    mvreplace::RemoveStaleOnce(folder);
    int fd = -1;
    if (mvreplace::g_namedOnly.load())
        errno = EOPNOTSUPP;
    else
        fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mvreplace::kPrivateMode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a fresh name that nothing may already hold.
        for (int i = 0; i < mvreplace::kNameAttempts && fd < 0; ++i) {
            CString name = MvNextReplacementName(m_strTarget);
            fd = ::open(name, O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, mvreplace::kPrivateMode);
            if (fd >= 0)
                m_strTempName = name;
            else if (errno != EEXIST)
                break;
        }
    }
    if (fd < 0)
        return fail(errno);
    // A file with a name holds its lock until it is renamed or dropped: a later save never takes
    // it for a leftover. An unnamed one takes the lock when it is given a temporary name.
    if (!m_strTempName.IsEmpty())
        ::flock(fd, LOCK_EX | LOCK_NB);
    m_fd = fd;
    m_strFileName = m_strTarget;
    mvreplace::Step(mvReplaceOpened);
    return TRUE;
}

BOOL CReplaceFile::Fail(int err)
{
    Abort();
    errno = err;
    return FALSE;
}

BOOL CReplaceFile::Commit(CommitMode mode)
{
    if (m_fd < 0)
        return Fail(EBADF);
    mvreplace::Step(mvReplaceWritten);
    if (m_bSync && ::fsync(m_fd) != 0)
        return Fail(errno);
    const mode_t wanted = m_mode >= 0 ? static_cast<mode_t>(m_mode) : mvreplace::ModeFor(m_strTarget);
    if (::fchmod(m_fd, wanted) != 0)
        return Fail(errno);

    bool named = false; // the file already holds the target's name
    if (m_strTempName.IsEmpty()) {
        if (mode == newNameOnly) {
            if (mvreplace::LinkUnnamed(m_fd, m_strTarget) != 0)
                return Fail(errno);
            named = true;
        } else {
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            for (int i = 0; i < mvreplace::kNameAttempts && m_strTempName.IsEmpty(); ++i) {
                CString name = MvNextReplacementName(m_strTarget);
                if (mvreplace::LinkUnnamed(m_fd, name) == 0)
                    m_strTempName = name;
                else if (errno != EEXIST)
                    return Fail(errno);
            }
            if (m_strTempName.IsEmpty())
                return Fail(EEXIST);
        }
    }
    if (!named)
        mvreplace::Step(mvReplaceNamed);
    // The file is closed before it takes the name (a late write error keeps the earlier file),
    // while a second descriptor keeps the lock of a temporary name until the rename is done.
    const int fd = m_fd;
    const int lockHolder = named ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        const int err = errno;
        if (lockHolder >= 0)
            ::close(lockHolder);
        if (named)
            ::unlink(m_strTarget);
        return Fail(err);
    }
    if (!named) {
        const int rc = mode == newNameOnly ? mvreplace::RenameNoReplace(m_strTempName, m_strTarget)
                                           : ::rename(m_strTempName, m_strTarget);
        const int err = errno;
        if (lockHolder >= 0)
            ::close(lockHolder);
        if (rc != 0)
            return Fail(err);
        m_strTempName.Empty();
    }
    if (m_bSync)
        MvSyncFolderOf(m_strTarget);
    return TRUE;
}

void CReplaceFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_strTempName.IsEmpty()) {
        const int err = errno;
        ::unlink(m_strTempName);
        errno = err;
        m_strTempName.Empty();
    }
}

BOOL MvWriteFileReplacing(LPCTSTR path, const void* data, std::size_t size)
{
    CReplaceFile file;
    CFileException fe;
    if (!file.OpenReplacement(path, &fe)) {
        errno = fe.m_lOsError;
        return FALSE;
    }
    const char* p = static_cast<const char*>(data);
    try {
        // CFile writes in pieces of at most 4 GiB.
        while (size > 0) {
            const UINT n = static_cast<UINT>(std::min<std::size_t>(size, 0x40000000));
            file.Write(p, n);
            p += n;
            size -= n;
        }
    } catch (CFileException* e) {
        const int err = e->m_lOsError;
        e->Delete();
        file.Abort();
        errno = err;
        return FALSE;
    }
    return file.Commit();
}

BOOL MvCopyFileWhole(LPCTSTR from, LPCTSTR to, CReplaceFile::CommitMode mode, BOOL sync)
{
    if (!from || !to) {
        errno = EINVAL;
        return FALSE;
    }
    int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FALSE;
    struct stat st {};
    if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(in);
        errno = err;
        return FALSE;
    }
    CReplaceFile out;
    CFileException fe;
    if (!out.OpenReplacement(to, &fe, sync)) {
        ::close(in);
        errno = fe.m_lOsError;
        return FALSE;
    }
    const int fd = out.MvDescriptor();
    bool ok = true;
    bool kernelCopy = true; // the system copies within itself where it can
    for (off_t left = st.st_size; ok && left > 0;) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, fd, nullptr, static_cast<size_t>(left), 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernelCopy = false;
                continue;
            }
        } else {
            char buf[1 << 16];
            n = ::read(in, buf, std::min<size_t>(sizeof buf, static_cast<size_t>(left)));
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(fd, buf + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0) {
                    if (w == 0)
                        errno = ENOSPC;
                    n = -1;
                    break;
                }
                done += w;
            }
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = n == 0; // the file got shorter while it was copied: what there was
        else
            left -= n;
    }
    const int err = errno;
    ::close(in);
    if (!ok) {
        out.Abort();
        errno = err;
        return FALSE;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(fd, times);
    out.SetPermissions(st.st_mode & 07777);
    return out.Commit(mode);
}
