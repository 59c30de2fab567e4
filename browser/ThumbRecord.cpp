#include "browser/ThumbRecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"

namespace thumb_record_impl {

void PutInt32(BYTE* p, int32_t v)
{
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<BYTE>(u);
    p[1] = static_cast<BYTE>(u >> 8);
    p[2] = static_cast<BYTE>(u >> 16);
    p[3] = static_cast<BYTE>(u >> 24);
}

int32_t GetInt32(const BYTE* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Moves all of n bytes through io (read or write), going on after interruptions and short
// transfers.
template <typename Io, typename Byte> bool TransferAll(Io io, int fd, Byte* p, size_t n)
{
    while (n > 0) {
        const ssize_t r = io(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

bool ReadAll(int fd, BYTE* p, size_t n)
{
    return TransferAll(::read, fd, p, n);
}

bool WriteAll(int fd, const BYTE* p, size_t n)
{
    return TransferAll(::write, fd, p, n);
}

} // namespace thumb_record_impl

BOOL ThGetPictureStamp(LPCTSTR path, ThumbStamp& stamp)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0)
        return FALSE;
    stamp.seconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    return TRUE;
}

BOOL ThumbRecord::Init(int w, int h, const BYTE* rows)
{
    if (!SizeAllowed(w, h) || !rows)
        return FALSE;
    width = w;
    height = h;
    std::memcpy(block, rows, static_cast<size_t>(h) * Stride(w));
    return TRUE;
}

void ThumbRecord::GetBitmapInfo(BITMAPINFOHEADER& header) const
{
    header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(height * Stride(width));
    header.biXPelsPerMeter = kThumbPelsPerMeter;
    header.biYPelsPerMeter = kThumbPelsPerMeter;
}

BOOL ThumbRecord::ReadThumbCache(LPCTSTR path, const ThumbStamp& stamp)
{
    using namespace thumb_record_impl;
    if (!path)
        return FALSE;
    // No link is followed and a FIFO or a device never blocks the open.
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FALSE;
    struct stat st {};
    BYTE bytes[kThumbRecordBytes];
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == kThumbRecordBytes &&
                    st.st_mtim.tv_sec == stamp.seconds && st.st_mtim.tv_nsec == stamp.nanoseconds &&
                    ReadAll(fd, bytes, sizeof bytes);
    ::close(fd);
    if (!ok)
        return FALSE;
    const int32_t w = GetInt32(bytes);
    const int32_t h = GetInt32(bytes + 4);
    if (!SizeAllowed(w, h))
        return FALSE;
    width = w;
    height = h;
    std::memcpy(block, bytes + 8, kThumbBlockBytes);
    return TRUE;
}

BOOL ThumbRecord::WriteThumbCache(LPCTSTR path, const ThumbStamp& stamp) const
{
    using namespace thumb_record_impl;
    if (!path || !SizeAllowed(width, height))
        return FALSE;
    BYTE bytes[kThumbRecordBytes];
    PutInt32(bytes, width);
    PutInt32(bytes + 4, height);
    std::memcpy(bytes + 8, block, kThumbBlockBytes);

    return ThWriteFileByRename(path, bytes, sizeof bytes, &stamp);
}

BOOL ThWriteFileByRename(LPCTSTR path, const void* data, size_t size, const ThumbStamp* stamp)
{
    using namespace thumb_record_impl;
    if (!path)
        return FALSE;
    // The shared replace step, unsynced: a record torn by a crash fails the strict read and is
    // made again, and a sync per thumbnail would cost more than the thumbnail. The file is
    // stamped before it takes the name, so it is whole and stamped the moment it appears; a
    // link planted at the record's name is replaced, not written through.
    CReplaceFile file;
    file.SetReplaceLinks(TRUE);
    CFileException error;
    if (!file.OpenReplacement(path, &error, FALSE)) {
        errno = error.m_lOsError;
        return FALSE;
    }
    bool ok = WriteAll(file.MvDescriptor(), static_cast<const BYTE*>(data), size);
    if (ok && stamp) {
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {static_cast<time_t>(stamp->seconds), stamp->nanoseconds}};
        ok = ::futimens(file.MvDescriptor(), times) == 0;
    }
    if (!ok) {
        const int err = errno;
        file.Abort();
        errno = err;
        return FALSE;
    }
    return file.Commit();
}
