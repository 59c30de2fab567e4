// The control's temporary files: where they are made, the clean-up list each control keeps of
// them in the Windows folder, their deletion, and the two disk-space functions.
//
// Every temporary file lives in the user's private temporary folder. A list is live while its
// control holds it open with reads denied; the lock goes with the process, so the next start
// tells a live list from one left by a process that died.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "imagectl/ImageApp.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Folders.h"
#include "platform/base/Profile.h"

namespace imagectl_temp {

constexpr const char* kProfileSection = "TMP FILE";
constexpr const char* kProfileCount = "TMPFILE COUNT";
constexpr const char* kListPrefix = "systmp";
constexpr const char* kNamePrefix = "~orv";
// Room kept free on the file system of the Windows folder.
constexpr long long kWindowsReserve = 0x1E00000;
constexpr double kFreeSpaceCap = 2147483648.0;
constexpr int kNameAttempts = 10000;
constexpr int kUnreadableHeader = 0xFFFFFF;
constexpr int kDefaultNeed = 0x500000;
constexpr long long kScaledPixels = 0x200000;
constexpr int kInfoBytes = 1064;

ULONGLONG DiskFree(const CString& folder)
{
    return ThGetDiskFreeSpace(folder);
}

bool SameFileSystem(const CString& a, const CString& b)
{
    struct stat sa {};
    struct stat sb {};
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev;
}

// Free bytes as the control counts them: more than 32 bits' worth counts as 2^31.
double CountedFree(const CString& folder)
{
    const ULONGLONG n = CImageCtrl::s_freeSpace(folder);
    return n > 0xFFFFFFFFULL ? kFreeSpaceCap : static_cast<double>(n);
}

CProfile ModuleProfile()
{
    return CProfile(ImageProfilePath());
}

CString ListPath(int n)
{
    CString path = MvGetWindowsFolder();
    if (path.IsEmpty())
        return path;
    CString number;
    number.Format("%d", n);
    return path + kListPrefix + number;
}

// Reads a list's records; a record without its terminating NUL and a short last one are skipped,
// so a damaged list never names a file it did not hold.
std::vector<CString> ReadRecords(CFile& list)
{
    std::vector<CString> paths;
    char record[CImageCtrl::kCleanupRecordBytes];
    for (;;) {
        const UINT n = list.Read(record, sizeof record);
        if (n < sizeof record)
            break;
        const void* end = std::memchr(record, '\0', sizeof record);
        if (end && end != record)
            paths.emplace_back(record);
    }
    return paths;
}

void DeleteWithCompanion(const CString& path)
{
    DeleteFile(path);
    DeleteFile(ConRgnFileName(path));
}

// Deletes every file a list names, then the list; FALSE when the list is held by a live control.
bool DeleteList(const CString& listPath)
{
    CFile list;
    if (!list.Open(listPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        for (const CString& path : ReadRecords(list))
            DeleteWithCompanion(path);
    } catch (CFileException* e) {
        e->Delete();
    }
    list.Close();
    DeleteFile(listPath);
    return true;
}

} // namespace imagectl_temp

std::function<ULONGLONG(const CString&)> CImageCtrl::s_freeSpace = imagectl_temp::DiskFree;
std::function<bool(const CString&, const CString&)> CImageCtrl::s_sameFileSystem =
    imagectl_temp::SameFileSystem;

double CImageCtrl::FreeSwapSpace()
{
    return imagectl_temp::CountedFree(MvGetWindowsFolder());
}

int CImageCtrl::EstimateNeededSpace(const char* pszPath)
{
    long long w = 0, h = 0, b = 0;
    if (pszPath) {
        if (_access(pszPath, 0) == 0) {
            alignas(BITMAPINFO) BYTE info[imagectl_temp::kInfoBytes] = {};
            auto* bmi = reinterpret_cast<BITMAPINFO*>(info);
            if (ThReadBmpInfo(pszPath, bmi) == -1)
                return imagectl_temp::kUnreadableHeader;
            w = bmi->bmiHeader.biWidth;
            h = std::llabs(bmi->bmiHeader.biHeight);
            b = bmi->bmiHeader.biBitCount;
            if (w * h > imagectl_temp::kScaledPixels) {
                const float s =
                    std::sqrt(static_cast<float>(imagectl_temp::kScaledPixels) / static_cast<float>(w * h));
                w = static_cast<long long>(static_cast<float>(w) * s);
                h = static_cast<long long>(s * static_cast<float>(h));
            }
        }
    } else if (HasPicture()) {
        w = m_pDoc->m_pImage->GetImgWidth();
        h = m_pDoc->m_pImage->GetImgHeight();
        b = m_pDoc->m_pImage->GetBitCount();
    }
    // The turned picture's box and two copies at b bits, plus a 1-bit mask of the box; in 64 bits,
    // so a large photo cannot wrap round to a small need.
    const long long D = (w * w + h * h) / 2 + w * h;
    const long long need = ((D + 2 * w * h) * b) / 8 + D / 8;
    if (need == 0)
        return imagectl_temp::kDefaultNeed;
    return need > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(need);
}

CString CImageCtrl::MakeTempFileName(int nNeeded, BOOL bRecord, const char* pszSuffix)
{
    using namespace imagectl_temp;
    const CString folder = MvGetTempFolder();
    const CString windows = MvGetWindowsFolder();
    if (folder.IsEmpty())
        return CString();
    const double free = CountedFree(folder);
    bool room = nNeeded < free;
    // On the Windows folder's file system a reserve stays free for the system.
    if (room && !windows.IsEmpty() && s_sameFileSystem(folder, windows))
        room = static_cast<double>(static_cast<long long>(nNeeded) + kWindowsReserve) < free;
    if (!room)
        return CString();
    // The name is reserved by creating the file exclusively, so two processes never share one.
    CString name;
    bool reserved = false;
    for (int attempt = 0; attempt < kNameAttempts && !reserved; ++attempt) {
        name.Format("%s%s%d%s", folder.GetString(), kNamePrefix, std::rand(), pszSuffix ? pszSuffix : "");
        const int fd = ::open(name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            reserved = true;
        } else if (errno != EEXIST) {
            return CString();
        }
    }
    if (!reserved)
        return CString();
    if (bRecord) {
        try {
            RecordTempFile(name);
        } catch (CFileException* e) {
            e->Delete();
            DeleteFile(name);
            return CString();
        }
    }
    return name;
}

void CImageCtrl::RecordTempFile(const char* pszPath)
{
    using namespace imagectl_temp;
    const std::size_t length = pszPath ? std::strlen(pszPath) : 0;
    // A cut record could name another file later: a path that does not fit is refused.
    if (length == 0 || length >= static_cast<std::size_t>(kCleanupRecordBytes))
        AfxThrowFileException(CFileException::badPath, ENAMETOOLONG, pszPath);
    if (!m_cleanupList.IsOpen()) {
        // The list is taken by holding it locked; a number another process holds is passed over.
        CFileException error;
        int n = 1;
        for (;; ++n) {
            error.m_cause = CFileException::none;
            const CString path = ListPath(n);
            if (path.IsEmpty())
                AfxThrowFileException(CFileException::badPath, ENOENT, pszPath);
            if (_access(path, 0) == 0)
                continue;
            if (m_cleanupList.Open(path,
                                   CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite |
                                       CFile::shareDenyRead,
                                   &error) &&
                m_cleanupList.GetLength() == 0)
                break;
            m_cleanupList.Abort();
            if (error.m_cause != CFileException::sharingViolation && error.m_cause != CFileException::none)
                AfxThrowFileException(error.m_cause, error.m_lOsError, path);
        }
        m_strCleanupListPath = ListPath(n);
        const CProfile profile = ModuleProfile();
        if (static_cast<int>(profile.GetInt(kProfileSection, kProfileCount, 0)) < n)
            profile.WriteInt(kProfileSection, kProfileCount, n);
    }
    char record[kCleanupRecordBytes] = {};
    std::memcpy(record, pszPath, length);
    m_cleanupList.SeekToEnd();
    m_cleanupList.Write(record, sizeof record);
    m_cleanupList.Flush();
}

void CImageCtrl::DeleteCleanupList()
{
    m_cleanupList.Abort();
    if (m_strCleanupListPath.IsEmpty() || _access(m_strCleanupListPath, 0) != 0)
        return;
    // Our own lock is gone with Abort, so the list opens like a leftover.
    imagectl_temp::DeleteList(m_strCleanupListPath);
    m_strCleanupListPath.Empty();
}

void CImageCtrl::DeleteCrashLeftovers()
{
    using namespace imagectl_temp;
    const CProfile profile = ModuleProfile();
    const int count = static_cast<int>(profile.GetInt(kProfileSection, kProfileCount, 0));
    int kept = 0;
    for (int n = 1; n <= count; ++n) {
        const CString path = ListPath(n);
        if (path.IsEmpty() || _access(path, 0) != 0)
            continue;
        if (!DeleteList(path))
            kept = n;
    }
    profile.WriteInt(kProfileSection, kProfileCount, kept);
}
