// One cached thumbnail: the record file "<picture name>tb" in a folder's cache subfolder.
//
// A record file is exactly 29016 bytes, little-endian: width (int32, 1..98), height (int32,
// 1..98), then a 29008-byte block holding height rows of a 24-bit bottom-up picture (blue, green,
// red) at the stride (width x 24 + 31) / 32 x 4. The file's modification time is the last-write
// time of the picture it was made from; a record whose time differs belongs to another picture
// (a name reused after a delete or a rename) and counts as missing.
#pragma once

#include <cstdint>

#include "platform/Afx.h"

constexpr int kThumbMaxSide = 98;
constexpr int kThumbBlockBytes = 29008; // kThumbMaxSide rows of the stride of a 98-pixel row
constexpr int kThumbRecordBytes = 8 + kThumbBlockBytes;
constexpr LONG kThumbPelsPerMeter = 3937; // 100 dots per inch

// The last-write time of a picture, to the nanosecond.
struct ThumbStamp {
    long long seconds = 0;
    long nanoseconds = 0;
    bool operator==(const ThumbStamp&) const = default;
};

// Writes size bytes to a temporary file beside path, gives it the modification time stamp when one
// is given, and renames it over path (a link at path is replaced, never written through). FALSE
// when anything fails; the earlier file is then untouched and nothing is left behind.
BOOL ThWriteFileByRename(LPCTSTR path, const void* data, size_t size, const struct ThumbStamp* stamp);

// The picture's last-write time (links followed: the picture's contents count); FALSE when the
// path cannot be examined.
BOOL ThGetPictureStamp(LPCTSTR path, ThumbStamp& stamp);

struct ThumbRecord {
    int32_t width = 0;
    int32_t height = 0;
    BYTE block[kThumbBlockBytes] = {};

    static int Stride(int width) { return (width * 24 + 31) / 32 * 4; }
    static bool SizeAllowed(int width, int height)
    {
        return width >= 1 && width <= kThumbMaxSide && height >= 1 && height <= kThumbMaxSide;
    }
    // Stores the size and copies height x stride bytes of rows; FALSE (record unchanged) for a
    // size outside 1..98.
    BOOL Init(int w, int h, const BYTE* rows);
    // The header of the record's picture: 24-bit bottom-up, 100 dots per inch.
    void GetBitmapInfo(BITMAPINFOHEADER& header) const;

    // TRUE only for a regular file (a link is not followed) of exactly 29016 bytes whose size
    // fields lie in 1..98 and whose modification time equals stamp; anything else is a miss.
    BOOL ReadThumbCache(LPCTSTR path, const ThumbStamp& stamp);
    // Writes a temporary file beside the record, gives it stamp as its modification time and
    // renames it over the record, so readers and other writers only ever see whole records and
    // a link at the record's name is replaced, never written through. FALSE when anything fails
    // (nothing is left behind then).
    BOOL WriteThumbCache(LPCTSTR path, const ThumbStamp& stamp) const;
};
