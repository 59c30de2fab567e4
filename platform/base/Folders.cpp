/*
 * Works out where the program, its data and its temporary files live, and offers the results both
 * as CString and through Win32-style buffer calls. The install folder is derived from the
 * executable's path; the per-user folders come from XDG variables or HOME and are created on
 * demand. The CString folder functions return a path ending in '/', or an empty string on failure,
 * which the buffer calls turn into 0.
 */
#include "platform/base/Folders.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>

#include "platform/base/Resource.h"

namespace mvfolders {

// Covers the plain name and the suffixes -1 to -99.
constexpr int kTempFolderTries = 100;

CString WithSlash(CString s)
{
    if (s.IsEmpty() || s[s.GetLength() - 1] != '/')
        s += '/';
    return s;
}

// "/opt/app/bin/" gives "/opt/app/"; "/" is trimmed to nothing and gives an empty string.
CString Parent(const CString& folderWithSlash)
{
    CString s = folderWithSlash;
    s.TrimRight('/');
    int slash = s.ReverseFind('/');
    return slash >= 0 ? s.Left(slash + 1) : CString();
}

// Copies s into buf the way the platform's folder functions do.
DWORD CopyOut(const CString& s, LPTSTR buf, DWORD size)
{
    // An empty string means the folder could not be found, so it must not be reported as a size of
    // 1.
    if (s.IsEmpty())
        return 0;
    DWORD len = static_cast<DWORD>(s.GetLength());
    if (!buf || size <= len)
        return len + 1;
    std::memcpy(buf, s.GetString(), len + 1);
    return len;
}

// A folder that is ours alone: a real folder (no link), owned by us, closed to others.
bool IsPrivateFolder(const char* path)
{
    struct stat st {};
    // lstat looks at the link itself, so a link to a folder fails S_ISDIR.
    if (::lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Our own folder with looser permissions is tightened, not refused: 0755 & 077 leaves 055, so
    // it is set to 0700.
    if ((st.st_mode & 077) != 0 && ::chmod(path, 0700) != 0)
        return false;
    return true;
}

// base/sub, where base is the variable's absolute path or home + fallback; made when missing.
CString UserFolder(const char* variable, const char* homeFallback, const char* sub)
{
    const char* xdg = std::getenv(variable);
    CString base;
    // A relative value is ignored as if the variable were unset.
    if (xdg && *xdg == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home)
            return CString();
        base = CString(home) + "/" + homeFallback;
    }
    // With XDG_CACHE_HOME unset and HOME=/home/u this is /home/u/.cache/mirovel/. The closing '/'
    // comes from sub, so callers must include it.
    CString folder = WithSlash(base) + sub;
    std::error_code ec;
    std::filesystem::create_directories(folder.GetString(), ec);
    // This test alone decides, whether the folder was just made or existed before.
    return std::filesystem::is_directory(folder.GetString(), ec) ? folder : CString();
}

} // namespace mvfolders

CString MvGetExecutablePath()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? CString() : CString(p.string());
}

CString MvGetExecutableFolder()
{
    CString exe = MvGetExecutablePath();
    int slash = exe.ReverseFind('/');
    return slash >= 0 ? exe.Left(slash + 1) : CString();
}

CString MvInstallFolderOf(const CString& programFolder)
{
    // An installed program keeps its libraries in <prefix>/lib/mirovel and its data in
    // <prefix>/share/mirovel; the staged one has both around its bin/.
    const CString installedIn = "/lib/mirovel/";
    CString folder = mvfolders::WithSlash(programFolder);
    // "/usr/lib/mirovel/" has 17 characters and the suffix 13, leaving "/usr" and so
    // "/usr/share/mirovel/". Without that data folder, the parent is used as for a staged program.
    if (folder.GetLength() > installedIn.GetLength() && folder.Right(installedIn.GetLength()) == installedIn) {
        CString data = folder.Left(folder.GetLength() - installedIn.GetLength()) + "/share/mirovel/";
        std::error_code ec;
        if (std::filesystem::is_directory(data.GetString(), ec))
            return data;
    }
    return mvfolders::Parent(folder);
}

CString MvGetInstallFolder()
{
    // If the executable is unknown, the empty folder becomes "/" and its parent is empty again, so
    // the failure carries through.
    return MvInstallFolderOf(MvGetExecutableFolder());
}

CString MvGetDataFolder()
{
    return mvfolders::UserFolder("XDG_DATA_HOME", ".local/share", "mirovel/");
}

CString MvGetCacheFolder()
{
    return mvfolders::UserFolder("XDG_CACHE_HOME", ".cache", "mirovel/");
}

CString MvGetWindowsFolder()
{
    // A subfolder of the data folder takes the role of the Windows directory.
    return mvfolders::UserFolder("XDG_DATA_HOME", ".local/share", "mirovel/system/");
}

CString MvGetTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    CString base = mvfolders::WithSlash(CString(tmp && *tmp == '/' ? tmp : "/tmp"));
    CString name;
    name.Format("mirovel-%u", static_cast<unsigned>(::getuid()));
    for (int i = 0; i < mvfolders::kTempFolderTries; ++i) {
        CString folder = base + name;
        if (i > 0)
            folder.AppendFormat("-%d", i);
        // EEXIST is no failure: the folder may be ours from an earlier run, and the check below
        // decides. For uid 1000 the names tried are mirovel-1000, mirovel-1000-1 and so on.
        if (::mkdir(folder, 0700) != 0 && errno != EEXIST)
            return CString();
        // A folder of that name made by someone else is passed over, never used.
        if (mvfolders::IsPrivateFolder(folder))
            return folder + "/";
    }
    return CString();
}

DWORD GetModuleFileName(HMODULE module, LPTSTR buf, DWORD size)
{
    CString path = module ? MvModuleFilePath(module) : MvGetExecutablePath();
    if (path.IsEmpty() || !buf || size == 0)
        return 0;
    // Unlike CopyOut, a long path is cut and still terminated: 20 characters with size 10 copy 9
    // and return 9.
    DWORD n = std::min<DWORD>(static_cast<DWORD>(path.GetLength()), size - 1);
    std::memcpy(buf, path.GetString(), n);
    buf[n] = 0;
    return n;
}

UINT GetWindowsDirectory(LPTSTR buf, UINT size)
{
    CString folder = MvGetWindowsFolder();
    // The trailing '/' is dropped here, while GetTempPath keeps it.
    folder.TrimRight('/');
    return mvfolders::CopyOut(folder, buf, size);
}

DWORD GetTempPath(DWORD size, LPTSTR buf)
{
    return mvfolders::CopyOut(MvGetTempFolder(), buf, size);
}

BOOL GetDiskFreeSpaceEx(LPCTSTR path, ULONGLONG* freeBytesAvailable, ULONGLONG* totalBytes,
                        ULONGLONG* totalFreeBytes)
{
    struct statvfs vfs {};
    if (!path || ::statvfs(path, &vfs) != 0)
        return FALSE;
    // statvfs counts blocks in f_frsize units; f_bsize serves only when that is 0.
    ULONGLONG unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    // f_bavail leaves out blocks reserved for the superuser, which f_bfree below includes. The
    // cast makes the product 64 bits wide.
    if (freeBytesAvailable)
        *freeBytesAvailable = static_cast<ULONGLONG>(vfs.f_bavail) * unit;
    if (totalBytes)
        *totalBytes = static_cast<ULONGLONG>(vfs.f_blocks) * unit;
    if (totalFreeBytes)
        *totalFreeBytes = static_cast<ULONGLONG>(vfs.f_bfree) * unit;
    return TRUE;
}
