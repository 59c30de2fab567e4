// Where a decoded file's pixels belong: EXIF orientation, right-origin TGA rows and a GIF's logical
// screen. Plain byte work, kept apart from the decoder.
#include "dibcore/PictureIo.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace dibcore_io {

namespace orient_detail {

constexpr WORD kTiffMagic = 42;
constexpr WORD kOrientationTag = 0x0112;
// Integer field types; an orientation of any of them with one value is read.
constexpr WORD kTiffByte = 1;
constexpr WORD kTiffShort = 3;
constexpr WORD kTiffLong = 4;
constexpr WORD kTiffSByte = 6;
constexpr WORD kTiffSShort = 8;
constexpr WORD kTiffSLong = 9;
constexpr std::size_t kTiffHeaderBytes = 8;
constexpr std::size_t kIfdEntryBytes = 12;
constexpr BYTE kJpegSoi = 0xD8;
constexpr BYTE kJpegEoi = 0xD9;
constexpr BYTE kJpegSos = 0xDA;
constexpr BYTE kJpegApp1 = 0xE1;
constexpr BYTE kJpegTem = 0x01;
constexpr BYTE kJpegRst0 = 0xD0;
constexpr BYTE kJpegRst7 = 0xD7;
constexpr char kExifHeader[] = "Exif\0"; // "Exif" and two zero bytes
constexpr std::size_t kExifHeaderBytes = 6;
// A TGA's descriptor byte; this bit says its rows run from right to left.
constexpr std::size_t kTgaDescriptor = 17;
constexpr BYTE kTgaRightBit = 0x10;
// Rows stored right to left are the upright picture mirrored.
constexpr int kOrientationMirrored = 2;

WORD Read16(const BYTE* p, bool le)
{
    return static_cast<WORD>(le ? p[0] | (p[1] << 8) : (p[0] << 8) | p[1]);
}

DWORD Read32(const BYTE* p, bool le)
{
    return le ? p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24)
              : (static_cast<DWORD>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Where a file keeps its orientation: the value and the bytes of the file that hold it.
struct Tag {
    int orientation = kOrientationUpright;
    std::size_t at = 0;    // offset of the value in the file
    std::size_t bytes = 0; // 1, 2 or 4; 0 for a TGA's descriptor bit
    bool le = true;
};

// The Orientation field of the first IFD of a TIFF structure (a TIFF file or an Exif block) that
// starts at offset base of the file p.
Tag TiffTag(const BYTE* p, std::size_t n, std::size_t base)
{
    Tag tag;
    const BYTE* tiff = p + base;
    n -= base;
    if (n < kTiffHeaderBytes)
        return tag;
    bool le = false;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        le = true;
    else if (!(tiff[0] == 'M' && tiff[1] == 'M'))
        return tag;
    if (Read16(tiff + 2, le) != kTiffMagic)
        return tag;
    const std::size_t ifd = Read32(tiff + 4, le);
    if (ifd < kTiffHeaderBytes || ifd > n || n - ifd < 2)
        return tag;
    const std::size_t count = Read16(tiff + ifd, le);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = ifd + 2 + i * kIfdEntryBytes;
        if (at > n || n - at < kIfdEntryBytes)
            break; // a cut-off directory: what is missing counts as absent
        const BYTE* entry = tiff + at;
        if (Read16(entry, le) != kOrientationTag)
            continue;
        const WORD type = Read16(entry + 2, le);
        std::size_t bytes = 0;
        if (type == kTiffByte || type == kTiffSByte)
            bytes = 1;
        else if (type == kTiffShort || type == kTiffSShort)
            bytes = 2;
        else if (type == kTiffLong || type == kTiffSLong)
            bytes = 4;
        if (Read32(entry + 4, le) != 1 || bytes == 0)
            return tag;
        // One value sits left-aligned in the entry's value field.
        const DWORD value = bytes == 1 ? entry[8] : bytes == 2 ? Read16(entry + 8, le) : Read32(entry + 8, le);
        if (value >= 1 && value <= 8) {
            tag.orientation = static_cast<int>(value);
            tag.at = base + at + 8;
            tag.bytes = bytes;
            tag.le = le;
        }
        return tag;
    }
    return tag;
}

// Walks a JPEG's markers up to the image data; visit(marker, body, bodyBytes) returns true to stop.
template <typename Visit> void WalkJpeg(const BYTE* p, std::size_t n, Visit visit)
{
    if (n < 4 || p[0] != 0xFF || p[1] != kJpegSoi)
        return;
    std::size_t at = 2;
    while (at < n) {
        // Stray bytes between segments are skipped, as decoders do.
        while (at < n && p[at] != 0xFF)
            ++at;
        while (at < n && p[at] == 0xFF)
            ++at;
        if (at >= n)
            break;
        const BYTE marker = p[at++];
        if (marker == kJpegSoi || marker == kJpegTem || (marker >= kJpegRst0 && marker <= kJpegRst7))
            continue;
        if (marker == kJpegSos || marker == kJpegEoi || n - at < 2)
            break;
        const std::size_t length = (static_cast<std::size_t>(p[at]) << 8) | p[at + 1];
        if (length < 2 || length > n - at)
            break; // a segment cut off by the end of the file
        if (visit(marker, at + 2, length - 2))
            return;
        at += length;
    }
}

// The orientation in a JPEG's first Exif block.
Tag JpegTag(const BYTE* p, std::size_t n)
{
    Tag tag;
    WalkJpeg(p, n, [&](BYTE marker, std::size_t body, std::size_t bodyBytes) {
        if (marker != kJpegApp1 || bodyBytes < kExifHeaderBytes ||
            std::memcmp(p + body, kExifHeader, kExifHeaderBytes) != 0)
            return false;
        tag = TiffTag(p, body + bodyBytes, body + kExifHeaderBytes);
        return true;
    });
    return tag;
}

// The orientation in the Exif block a PNG (its eXIf chunk) or a WebP (its EXIF chunk) carries.
// Some writers put "Exif" and two zero bytes before its TIFF structure.
Tag ExifInChunk(const BYTE* p, std::size_t body, std::size_t bodyBytes)
{
    const std::size_t end = body + bodyBytes;
    if (bodyBytes >= kExifHeaderBytes && std::memcmp(p + body, kExifHeader, kExifHeaderBytes) == 0)
        body += kExifHeaderBytes;
    return TiffTag(p, end, body);
}

Tag PngTag(const BYTE* p, std::size_t n)
{
    constexpr std::size_t kSignature = 8;
    constexpr std::size_t kChunkFrame = 12; // length, type, check
    for (std::size_t at = kSignature; at < n && n - at >= kChunkFrame;) {
        const std::size_t length = Read32(p + at, false);
        if (length > n - at - kChunkFrame)
            break;
        if (std::memcmp(p + at + 4, "eXIf", 4) == 0)
            return ExifInChunk(p, at + 8, length);
        if (std::memcmp(p + at + 4, "IDAT", 4) == 0)
            break; // Exif after the pixels is not read for orientation
        at += kChunkFrame + length;
    }
    return Tag{};
}

Tag WebpTag(const BYTE* p, std::size_t n)
{
    constexpr std::size_t kRiffHeader = 12; // "RIFF", size, "WEBP"
    constexpr std::size_t kChunkHeader = 8;
    if (n < kRiffHeader || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WEBP", 4) != 0)
        return Tag{};
    for (std::size_t at = kRiffHeader; at < n && n - at >= kChunkHeader;) {
        const std::size_t length = Read32(p + at + 4, true);
        if (length > n - at - kChunkHeader)
            break;
        if (std::memcmp(p + at, "EXIF", 4) == 0)
            return ExifInChunk(p, at + kChunkHeader, length);
        at += kChunkHeader + length + (length & 1); // chunks are padded to even sizes
    }
    return Tag{};
}

Tag FindTag(const BYTE* data, std::size_t size, int type)
{
    if (data != nullptr && type == kTypePng)
        return PngTag(data, size);
    if (data != nullptr && type == kTypeWebp)
        return WebpTag(data, size);
    if (data == nullptr)
        return Tag{};
    if (type == kTypeJpeg)
        return JpegTag(data, size);
    if (type == kTypeTiff)
        return TiffTag(data, size, 0);
    if (type == kTypeTga && size > kTgaDescriptor && (data[kTgaDescriptor] & kTgaRightBit) != 0)
        return Tag{kOrientationMirrored, kTgaDescriptor, 0, true};
    return Tag{};
}

// Where upright row y starts in the stored picture (in pixels) and how far apart, in stored pixels,
// its pixels lie.
void RowWalk(int orientation, int w, int h, int y, std::ptrdiff_t& start, std::ptrdiff_t& step)
{
    const std::ptrdiff_t sw = w;
    step = 1;
    switch (orientation) {
    case 2: // mirrored left to right
        start = y * sw + sw - 1, step = -1;
        break;
    case 3: // turned half round
        start = (h - 1 - y) * sw + sw - 1, step = -1;
        break;
    case 4: // mirrored top to bottom
        start = (h - 1 - y) * sw;
        break;
    case 5: // mirrored along the main diagonal
        start = y, step = sw;
        break;
    case 6: // stored a quarter turn anticlockwise
        start = (h - 1) * sw + y, step = -sw;
        break;
    case 7: // mirrored along the other diagonal
        start = (h - 1) * sw + (sw - 1 - y), step = -sw;
        break;
    case 8: // stored a quarter turn clockwise
        start = sw - 1 - y, step = sw;
        break;
    default:
        start = y * sw;
        break;
    }
}

// Square tiles keep both the rows read and the rows written in the cache when a turn reads the
// stored picture down its columns.
constexpr int kTile = 64;

// Copies pixels of Per bytes from stored to upright order.
template <std::size_t Per> void Reorient(std::vector<BYTE>& px, int w, int h, int orientation)
{
    if (px.size() != static_cast<std::size_t>(w) * h * Per)
        return; // nothing of this kind in the frame
    const bool swap = OrientationSwapsSides(orientation);
    const int dw = swap ? h : w;
    const int dh = swap ? w : h;
    std::vector<BYTE> out(px.size());
    for (int ty = 0; ty < dh; ty += kTile)
        for (int tx = 0; tx < dw; tx += kTile) {
            const int yEnd = std::min(dh, ty + kTile);
            const int xEnd = std::min(dw, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                std::ptrdiff_t start = 0;
                std::ptrdiff_t step = 1;
                RowWalk(orientation, w, h, y, start, step);
                BYTE* dst = out.data() + (static_cast<std::size_t>(y) * dw + tx) * Per;
                for (int x = tx; x < xEnd; ++x, dst += Per)
                    std::memcpy(dst, px.data() + static_cast<std::size_t>(start + x * step) * Per, Per);
            }
        }
    px.swap(out);
}

} // namespace orient_detail

int FileOrientation(const BYTE* data, std::size_t size, int type)
{
    return orient_detail::FindTag(data, size, type).orientation;
}

bool UprightTaggedCopy(const BYTE* data, std::size_t size, int type, std::vector<BYTE>& copy)
{
    const orient_detail::Tag tag = orient_detail::FindTag(data, size, type);
    if (tag.orientation == kOrientationUpright)
        return false;
    try {
        copy.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        copy.clear();
        return false;
    }
    BYTE* value = copy.data() + tag.at;
    if (tag.bytes == 0) {
        *value = static_cast<BYTE>(*value & ~orient_detail::kTgaRightBit);
        return true;
    }
    std::memset(value, 0, tag.bytes);
    value[tag.le ? 0 : tag.bytes - 1] = kOrientationUpright;
    return true;
}

bool ApplyOrientation(Decoded& frame, int orientation)
{
    if (orientation < 2 || orientation > 8)
        return true;
    try {
        orient_detail::Reorient<4>(frame.bgra, frame.width, frame.height, orientation);
        orient_detail::Reorient<1>(frame.indexes, frame.width, frame.height, orientation);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (OrientationSwapsSides(orientation))
        std::swap(frame.width, frame.height);
    return true;
}

bool PlaceOnScreen(Decoded& frame, int screenWidth, int screenHeight, long left, long top)
{
    if (screenWidth <= 0 || screenHeight <= 0)
        return false;
    if (screenWidth == frame.width && screenHeight == frame.height && left == 0 && top == 0)
        return true;
    // The part of the screen the frame covers.
    const long x0 = std::max(0L, left);
    const long y0 = std::max(0L, top);
    const long x1 = std::min<long>(screenWidth, left + frame.width);
    const long y1 = std::min<long>(screenHeight, top + frame.height);
    const bool covers = x0 == 0 && y0 == 0 && x1 == screenWidth && y1 == screenHeight;
    const std::size_t pixels = static_cast<std::size_t>(screenWidth) * screenHeight;
    std::vector<BYTE> bgra;
    std::vector<BYTE> indexes;
    try {
        bgra.assign(pixels * 4, 0);
        if (covers && !frame.indexes.empty())
            indexes.assign(pixels, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (long y = y0; x1 > x0 && y < y1; ++y) {
        const std::size_t from = static_cast<std::size_t>(y - top) * frame.width + (x0 - left);
        const std::size_t to = static_cast<std::size_t>(y) * screenWidth + x0;
        const std::size_t n = static_cast<std::size_t>(x1 - x0);
        std::memcpy(bgra.data() + to * 4, frame.bgra.data() + from * 4, n * 4);
        if (!indexes.empty())
            std::memcpy(indexes.data() + to, frame.indexes.data() + from, n);
    }
    frame.width = screenWidth;
    frame.height = screenHeight;
    frame.bgra.swap(bgra);
    frame.indexes.swap(indexes);
    if (!covers) {
        // Screen not covered by the frame stays transparent, as a transparent index does.
        frame.hasAlpha = true;
        frame.palette.clear();
        frame.transparent = -1;
    }
    return true;
}

} // namespace dibcore_io
