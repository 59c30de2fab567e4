// GraphicsMagick lives only in this file (built outside the unity batches: its headers define
// many macros).
#include "dibcore/PictureIo.h"
#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"

#include "dibcore/Dib.h"
#include "dibcore/PhotoDecode.h"

#include <magick/api.h>

#include <lcms2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>

namespace dibcore_io {

namespace {

// The largest file any accepted picture could need (400 megapixels at 4 bytes, plus headers).
constexpr std::uintmax_t kMaxFileBytes = static_cast<std::uintmax_t>(DIB_MAX_PIXELS) * 4 + (1u << 20);

// A small file cannot hold a huge picture: no format here packs more than about 16384 pixels into
// one byte of a sound file, so a header promising more is not believed.
constexpr unsigned long long kPixelsPerByte = 16384;
constexpr unsigned long long kMinPixelBudget = 2048ULL * 2048;

bool SizeBelievable(unsigned long w, unsigned long h, std::size_t fileBytes)
{
    if (w == 0 || h == 0 || w > static_cast<unsigned long>(DIB_MAX_SIDE) ||
        h > static_cast<unsigned long>(DIB_MAX_SIDE))
        return false;
    const unsigned long long pixels = static_cast<unsigned long long>(w) * h;
    const unsigned long long budget =
        std::max(kMinPixelBudget, static_cast<unsigned long long>(fileBytes) * kPixelsPerByte);
    return pixels <= static_cast<unsigned long long>(DIB_MAX_PIXELS) && pixels <= budget;
}

// Decode memory: whatever the machine has free, no decode takes more than this.
constexpr unsigned long long kDecodeCapBytes = 4ULL << 30;
// The decoder keeps a pixel and a colour index at its own depth for every pixel; beside it we
// hold our frame and its palette indexes.
constexpr unsigned long long kDecoderBytesPerPixel = sizeof(PixelPacket) + sizeof(IndexPacket);
constexpr unsigned long long kFrameBytesPerPixel = 4 + 1;

// Headers are read in two steps: most pictures name their size in the first bytes, some only after
// large metadata blocks.
constexpr std::size_t kHeaderBytes = 256u << 10;
constexpr std::size_t kLongHeaderBytes = 16u << 20;
// A file holds at most its pixels uncompressed at 16 bytes each (four channels of 32 bits) plus
// this much metadata, profiles and previews; a larger one is not a picture of that size.
constexpr unsigned long long kFileBytesPerPixel = 16;
constexpr unsigned long long kFileSlackBytes = 256ULL << 20;

void SilentHandler(const ExceptionType, const char*, const char*) {}

void InitMagickOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InitializeMagick(nullptr);
        SetWarningHandler(SilentHandler);
        SetErrorHandler(SilentHandler);
        SetFatalErrorHandler(nullptr);
        // Refuse oversized pictures before their pixels are allocated.
        SetMagickResourceLimit(WidthResource, DIB_MAX_SIDE);
        SetMagickResourceLimit(HeightResource, DIB_MAX_SIDE);
        SetMagickResourceLimit(PixelsResource, DIB_MAX_PIXELS);
        // The decoder's pixels stay in memory within the cap: no mapped or disk cache that would
        // let it grow past the budget on its own.
        SetMagickResourceLimit(MemoryResource, static_cast<magick_int64_t>(kDecodeCapBytes));
        SetMagickResourceLimit(MapResource, 0);
        SetMagickResourceLimit(DiskResource, 0);
    });
}

struct FdCloser {
    int fd;
    ~FdCloser()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Reads bytes [from, to) of the file into bytes, which grows to hold them.
bool ReadRange(int fd, std::vector<BYTE>& bytes, std::size_t from, std::size_t to)
{
    try {
        bytes.resize(to);
    } catch (const std::bad_alloc&) {
        return false;
    }
    while (from < to) {
        const ssize_t n = ::pread(fd, bytes.data() + from, to - from, static_cast<off_t>(from));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // cut short while read
        from += static_cast<std::size_t>(n);
    }
    return true;
}

unsigned long long MemAvailableBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    unsigned long long kib = 0;
    std::string unit;
    while (in >> key >> kib >> unit)
        if (key == "MemAvailable:")
            return kib * 1024;
    return 0;
}

const char* MagickName(int type)
{
    switch (type) {
    case kTypeBmp:
        return "BMP";
    case kTypeGif:
        return "GIF";
    case kTypeJpeg:
        return "JPEG";
    case kTypePng:
        return "PNG";
    case kTypeIco:
        return "ICO";
    case kTypeTiff:
        return "TIFF";
    case kTypeTga:
        return "TGA";
    case kTypePcx:
        return "PCX";
    case kTypeWebp:
        return "WEBP";
    case kTypeHeif:
        return "HEIF";
    case kTypeAvif:
        return "AVIF";
    case kTypeJxl:
        return "JXL";
    default:
        return nullptr;
    }
}

// The types whose header only the decoder reads, from the whole file.
bool PingedWhole(int type)
{
    return type == kTypeWebp || type == kTypeHeif || type == kTypeAvif || type == kTypeJxl;
}

// Colour: pictures are shown, composed and written as sRGB. A picture with an embedded RGB profile
// has its pixels converted from it by the library's colour engine; one without is sRGB already.
const std::vector<unsigned char>& SrgbProfile()
{
    static const std::vector<unsigned char> bytes = [] {
        std::vector<unsigned char> out;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsUInt32Number length = 0;
        if (srgb != nullptr && cmsSaveProfileToMem(srgb, nullptr, &length) && length > 0) {
            out.resize(length);
            if (!cmsSaveProfileToMem(srgb, out.data(), &length))
                out.clear();
        }
        if (srgb != nullptr)
            cmsCloseProfile(srgb);
        return out;
    }();
    return bytes;
}

// An ICC profile's colour space field (bytes 16..19) and its size field, checked before the engine
// is asked to use it: a profile of another colour space than the pixels' is left alone.
constexpr std::size_t kIccHeaderBytes = 128;
constexpr std::size_t kIccColourSpace = 16;

void ConvertToSrgb(Image* image)
{
    size_t length = 0;
    const unsigned char* icc = GetImageProfile(image, "ICM", &length);
    if (icc == nullptr || length < kIccHeaderBytes || std::memcmp(icc + kIccColourSpace, "RGB ", 4) != 0 ||
        image->colorspace == CMYKColorspace)
        return;
    std::vector<unsigned char> target = SrgbProfile();
    if (target.empty())
        return;
    // A profile the engine refuses leaves the pixels as they are: they are taken as sRGB.
    (void)ProfileImage(image, "ICM", target.data(), target.size(), MagickTrue);
}

// A read counts as failed on any error. A JPEG decoder's warnings leave a usable picture (a file
// cut off comes back with its missing rows grey, as every viewer shows it). For other types a
// warning that says the data is damaged counts as failed; stray bytes between JPEG markers lose
// nothing.
bool ReadFailed(const ExceptionInfo& ex, int type)
{
    if (ex.severity >= ErrorException)
        return true;
    if (type == kTypeJpeg)
        return false;
    if (ex.severity != CorruptImageWarning)
        return false;
    return ex.reason == nullptr || std::strstr(ex.reason, "extraneous bytes before marker") == nullptr;
}

DWORD Le32(const BYTE* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24);
}
WORD Le16(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

// Bits per pixel a BMP header states, 0 when it cannot be read.
int BmpBitCount(const BYTE* data, std::size_t size)
{
    if (size < 14 + 16)
        return 0;
    const DWORD headerSize = Le32(data + 14);
    if (headerSize == 12)
        return Le16(data + 14 + 10);
    if (headerSize < 16)
        return 0;
    return Le16(data + 14 + 14);
}

bool AllAlphaZero(const std::vector<BYTE>& bgra)
{
    for (std::size_t i = 3; i < bgra.size(); i += 4)
        if (bgra[i] != 0)
            return false;
    return true;
}

void MakeOpaque(Decoded& out)
{
    for (std::size_t i = 3; i < out.bgra.size(); i += 4)
        out.bgra[i] = 255;
    out.hasAlpha = false;
}

// A 32-bit icon whose first image is a bitmap: take the alpha from its pixels, not the 1-bit mask.
void FixIconAlpha(const BYTE* data, std::size_t size, Decoded& out)
{
    if (size < 6 + 16 || Le16(data) != 0 || Le16(data + 2) != 1 || Le16(data + 4) == 0)
        return;
    const DWORD offset = Le32(data + 6 + 12);
    if (offset > size || size - offset < 40)
        return;
    const BYTE* bih = data + offset;
    if (Le32(bih) < 40 || Le16(bih + 14) != 32 || Le32(bih + 16) != BI_RGB)
        return;
    const long long w = static_cast<LONG>(Le32(bih + 4));
    const long long h2 = static_cast<LONG>(Le32(bih + 8));
    if (w != out.width || h2 != 2LL * out.height)
        return;
    const std::size_t stride = static_cast<std::size_t>(w) * 4;
    const std::size_t need = stride * static_cast<std::size_t>(out.height);
    const std::size_t start = offset + Le32(bih);
    if (start > size || size - start < need)
        return;
    const BYTE* px = data + start;
    bool anyAlpha = false;
    for (std::size_t i = 3; i < need && !anyAlpha; i += 4)
        anyAlpha = px[i] != 0;
    if (!anyAlpha)
        return; // an icon without alpha bytes uses its mask, which the decoder already applied
    for (int y = 0; y < out.height; ++y) {
        const BYTE* row = px + stride * static_cast<std::size_t>(out.height - 1 - y);
        BYTE* dst = out.bgra.data() + static_cast<std::size_t>(y) * out.width * 4;
        for (int x = 0; x < out.width; ++x)
            dst[4 * x + 3] = row[4 * x + 3];
    }
    out.hasAlpha = true;
}

struct ImageInfoHolder {
    ImageInfo* info = CloneImageInfo(nullptr);
    ~ImageInfoHolder() { DestroyImageInfo(info); }
};
struct ExceptionHolder {
    ExceptionInfo ex;
    ExceptionHolder() { GetExceptionInfo(&ex); }
    ~ExceptionHolder() { DestroyExceptionInfo(&ex); }
};
struct ImageHolder {
    Image* image = nullptr;
    ~ImageHolder()
    {
        if (image)
            DestroyImageList(image);
    }
};

// The type a buffer is read as: its signature, or TGA when the name says so (TGA has none).
int ContentType(const BYTE* data, std::size_t size, int typeHint)
{
    const int found = TypeFromContent(data, size);
    if (found != kTypeUnknown)
        return found;
    return typeHint == kTypeTga ? kTypeTga : kTypeUnknown;
}

// The size a viewer shows the first frame at: a GIF's logical screen when the file names a
// believable one, else the frame's own. False when the frame or that size is not believable.
bool ShownSize(const Image* image, int type, std::size_t fileBytes, unsigned long& w, unsigned long& h)
{
    w = image->columns;
    h = image->rows;
    if (!SizeBelievable(w, h, fileBytes))
        return false;
    if (type == kTypeGif && SizeBelievable(image->page.width, image->page.height, fileBytes)) {
        w = image->page.width;
        h = image->page.height;
    }
    return true;
}

bool PrepareInfo(ImageInfo* info, int type)
{
    const char* name = MagickName(type);
    if (name == nullptr)
        return false;
    std::snprintf(info->magick, sizeof(info->magick), "%s", name);
    std::snprintf(info->filename, sizeof(info->filename), "%s:", name);
    info->affirm = MagickTrue;
    info->subimage = 0;
    info->subrange = 1;
    return true;
}

// Lets a JPEG decode at a reduced size no smaller than the hint for the upright picture.
void SetSizeHint(ImageInfo* info, int hintWidth, int hintHeight, int orientation)
{
    // The decoder works on the stored picture.
    if (OrientationSwapsSides(orientation))
        std::swap(hintWidth, hintHeight);
    char geometry[64];
    std::snprintf(geometry, sizeof(geometry), "%dx%d", hintWidth, hintHeight);
    CloneString(&info->size, geometry);
}

bool WithoutText(const BYTE* data, std::size_t size, int type, std::vector<BYTE>& copy);

// What decoding a file would take, from its header alone.
struct DecodePlan {
    unsigned long width = 0;  // the picture's size in the file
    unsigned long height = 0;
    unsigned long long bytes = 0; // peak memory of the decode
};

// False when the header cannot be read or names no believable picture for a file of fileBytes.
bool PlanDecode(const BYTE* data, std::size_t size, std::size_t fileBytes, int type, int hintWidth,
                int hintHeight, DecodePlan& plan)
{
    ImageInfoHolder info;
    ExceptionHolder ex;
    if (info.info == nullptr || !PrepareInfo(info.info, type))
        return false;
    std::vector<BYTE> textless;
    if (WithoutText(data, size, type, textless)) {
        data = textless.data();
        size = textless.size();
    }
    unsigned long shownW = 0;
    unsigned long shownH = 0;
    bool alpha = false;
    if (DecodedDirectly(type)) {
        // Their own codecs read the header without the image library's whole-file ping.
        if (!DirectPing(data, size, type, plan.width, plan.height, alpha) ||
            !SizeBelievable(plan.width, plan.height, fileBytes))
            return false;
    } else {
        ImageHolder pinged;
        pinged.image = PingBlob(info.info, data, size, &ex.ex);
        if (pinged.image == nullptr || ex.ex.severity >= ErrorException ||
            !ShownSize(pinged.image, type, fileBytes, shownW, shownH))
            return false;
        plan.width = pinged.image->columns;
        plan.height = pinged.image->rows;
    }
    unsigned long long w = plan.width;
    unsigned long long h = plan.height;
    const int orientation = FileOrientation(data, size, type);
    if (type == kTypeJpeg && hintWidth > 0 && hintHeight > 0) {
        SetSizeHint(info.info, hintWidth, hintHeight, orientation);
        ImageHolder reduced;
        reduced.image = PingBlob(info.info, data, size, &ex.ex);
        if (reduced.image != nullptr && ex.ex.severity < ErrorException) {
            w = std::min<unsigned long long>(w, reduced.image->columns);
            h = std::min<unsigned long long>(h, reduced.image->rows);
        }
    }
    // The file is held while it is decoded, and copied once when it must be tagged upright; a
    // GIF's frame is placed on its logical screen.
    plan.bytes = DecodeBytes(w, h) + fileBytes * (orientation != kOrientationUpright ? 2 : 1);
    if (type == kTypeGif)
        plan.bytes += static_cast<unsigned long long>(shownW) * shownH * kFrameBytesPerPixel;
    return true;
}

DWORD Be32(const BYTE* p)
{
    return (static_cast<DWORD>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Text the library never shows: PNG text chunks and JPEG comments. The decoder writes a line to
// the error stream for every repeated one, past any handler, so they are dropped before it reads.
bool IsTextChunk(const BYTE* type)
{
    return std::memcmp(type, "tEXt", 4) == 0 || std::memcmp(type, "zTXt", 4) == 0 ||
           std::memcmp(type, "iTXt", 4) == 0;
}

// The parts [start, end) of a file that are kept, or nothing when all of it is.
using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// The parts of a file outside the pieces that step marks: step(at, drop) gives the end of the
// piece at `at` (0 where the walk stops) and sets drop for a piece to leave out.
template <typename Step> Spans Without(std::size_t n, std::size_t start, Step step)
{
    Spans keep;
    std::size_t from = 0;
    for (std::size_t at = start; at < n;) {
        bool drop = false;
        const std::size_t end = step(at, drop);
        if (end == 0)
            break;
        if (drop) {
            keep.emplace_back(from, at);
            from = end;
        }
        at = end;
    }
    if (keep.empty())
        return keep;
    keep.emplace_back(from, n);
    return keep;
}

// PNG chunks: length, type, data, check.
Spans PngWithoutText(const BYTE* p, std::size_t n)
{
    return Without(n, 8, [&](std::size_t at, bool& drop) -> std::size_t {
        if (n - at < 12 || Be32(p + at) > n - at - 12)
            return 0;
        drop = IsTextChunk(p + at + 4);
        return at + 12 + Be32(p + at);
    });
}

// JPEG segments up to the image data: marker, two length bytes, body.
Spans JpegWithoutComments(const BYTE* p, std::size_t n)
{
    return Without(n, 2, [&](std::size_t at, bool& drop) -> std::size_t {
        if (n - at < 4 || p[at] != 0xFF || p[at + 1] == 0xDA || p[at + 1] == 0xD9)
            return 0;
        const std::size_t end = at + 2 + ((static_cast<std::size_t>(p[at + 2]) << 8) | p[at + 3]);
        if (end > n || end <= at + 2)
            return 0;
        drop = p[at + 1] == 0xFE;
        return end;
    });
}

// A copy without the text the library does not use; false (copy empty) when there is none.
bool WithoutText(const BYTE* data, std::size_t size, int type, std::vector<BYTE>& copy)
{
    copy.clear();
    const Spans keep = type == kTypePng    ? PngWithoutText(data, size)
                       : type == kTypeJpeg ? JpegWithoutComments(data, size)
                                           : Spans{};
    if (keep.empty())
        return false;
    try {
        for (const auto& [from, to] : keep)
            copy.insert(copy.end(), data + from, data + to);
    } catch (const std::bad_alloc&) {
        copy.clear();
        return false;
    }
    return true;
}

// The largest picture a TIFF's first directory names (width 256, length 257), read from the file
// wherever the directory lies.
bool TiffHeaderSize(int fd, const BYTE* head, std::size_t n, unsigned long& w, unsigned long& h)
{
    if (n < 8)
        return false;
    const bool le = head[0] == 'I';
    auto rd16 = [le](const BYTE* p) { return le ? Le16(p) : static_cast<WORD>((p[0] << 8) | p[1]); };
    auto rd32 = [le](const BYTE* p) { return le ? Le32(p) : Be32(p); };
    const DWORD ifd = rd32(head + 4);
    BYTE countBytes[2];
    if (::pread(fd, countBytes, 2, ifd) != 2)
        return false;
    const std::size_t count = rd16(countBytes);
    std::vector<BYTE> entries(count * 12);
    if (count == 0 || ::pread(fd, entries.data(), entries.size(), static_cast<off_t>(ifd) + 2) !=
                          static_cast<ssize_t>(entries.size()))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const BYTE* e = entries.data() + i * 12;
        const WORD tag = rd16(e);
        const WORD fieldType = rd16(e + 2);
        if (tag != 256 && tag != 257)
            continue;
        const unsigned long v = fieldType == 3 ? rd16(e + 8) : rd32(e + 8);
        (tag == 256 ? w : h) = v;
    }
    return w > 0 && h > 0;
}

// A picture's size from its header for the types whose decoder needs the whole file to ping.
bool HeaderSize(int fd, const BYTE* p, std::size_t n, int type, unsigned long& w, unsigned long& h)
{
    w = h = 0;
    switch (type) {
    case kTypeBmp: {
        if (n < 26)
            return false;
        if (Le32(p + 14) == 12) {
            w = Le16(p + 18);
            h = Le16(p + 20);
        } else {
            const long sw = static_cast<LONG>(Le32(p + 18));
            const long sh = static_cast<LONG>(Le32(p + 22));
            w = static_cast<unsigned long>(sw < 0 ? -sw : sw);
            h = static_cast<unsigned long>(sh < 0 ? -sh : sh);
        }
        break;
    }
    case kTypeGif:
        // The logical screen, or the first frame's own size when that is larger.
        if (n < 10)
            return false;
        w = Le16(p + 6);
        h = Le16(p + 8);
        for (std::size_t at = 13 + ((p[10] & 0x80) ? 3u << ((p[10] & 7) + 1) : 0); at + 10 <= n;) {
            if (p[at] == 0x2C) {
                w = std::max<unsigned long>(w, Le16(p + at + 1) + Le16(p + at + 5));
                h = std::max<unsigned long>(h, Le16(p + at + 3) + Le16(p + at + 7));
                break;
            }
            if (p[at] != 0x21)
                break;
            // An extension: its sub-blocks up to the empty one.
            at += 2;
            while (at < n && p[at] != 0)
                at += p[at] + 1u;
            ++at;
        }
        break;
    case kTypeTiff:
        return TiffHeaderSize(fd, p, n, w, h);
    case kTypeIco:
        w = h = 256; // entries name at most 256 pixels a side
        break;
    case kTypeTga:
        if (n < 18)
            return false;
        w = Le16(p + 12);
        h = Le16(p + 14);
        break;
    case kTypePcx:
        if (n < 12)
            return false;
        w = Le16(p + 8) - Le16(p + 4) + 1u;
        h = Le16(p + 10) - Le16(p + 6) + 1u;
        break;
    default:
        return false;
    }
    return w > 0 && h > 0;
}

} // namespace

namespace {

// Every picture type the program knows: its name for people, its extensions (the usual first)
// and the names the image library gives what it detects as that type.
struct TypeEntry {
    int type;
    const char* label;
    const char* extensions;
    const char* formats[3];
};
const TypeEntry kTypeTable[] = {
    {kTypeBmp, "BMP", "bmp;dib", {"BMP"}},
    {kTypeGif, "GIF", "gif", {"GIF"}},
    {kTypeJpeg, "JPEG", "jpg;jpeg;jpe", {"JPEG"}},
    {kTypePng, "PNG", "png", {"PNG"}},
    {kTypeIco, "ICO", "ico", {"ICO"}},
    {kTypeTiff, "TIFF", "tif;tiff", {"TIFF"}},
    {kTypeTga, "TGA", "tga", {"TGA"}},
    {kTypePcx, "PCX", "pcx", {"PCX"}},
    {kTypeWebp, "WebP", "webp", {"WEBP"}},
    {kTypeHeif, "HEIC/HEIF", "heic;heif;hif", {"HEIC", "HEIF"}},
    {kTypeAvif, "AVIF", "avif", {"AVIF"}},
    {kTypeJxl, "JPEG XL", "jxl", {"JXL"}},
};

const TypeEntry* EntryOf(int type)
{
    for (const TypeEntry& e : kTypeTable)
        if (e.type == type)
            return &e;
    return nullptr;
}

// The signatures of the older types, checked first so that they are read as they always were.
int SignatureType(const BYTE* p, std::size_t n)
{
    if (n >= 2 && p[0] == 'B' && p[1] == 'M')
        return kTypeBmp;
    if (n >= 6 && std::memcmp(p, "GIF8", 4) == 0)
        return kTypeGif;
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF)
        return kTypeJpeg;
    if (n >= 8 && std::memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return kTypePng;
    if (n >= 4 && ((p[0] == 'I' && p[1] == 'I' && p[2] == 42 && p[3] == 0) ||
                   (p[0] == 'M' && p[1] == 'M' && p[2] == 0 && p[3] == 42)))
        return kTypeTiff;
    if (n >= 6 && p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0 && (p[4] | p[5]) != 0)
        return kTypeIco;
    if (n >= 128 && p[0] == 0x0A && p[1] <= 5 && p[2] == 1)
        return kTypePcx;
    return kTypeUnknown;
}

} // namespace

int TypeFromName(const char* path)
{
    if (path == nullptr)
        return kTypeUnknown;
    const std::string s(path);
    const std::size_t slash = s.find_last_of('/');
    const std::size_t dot = s.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return kTypeUnknown;
    std::string ext = s.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // Companion files of the program's own are bitmaps.
    if (ext == "rgn" || ext == "aph" || ext == "layer")
        return kTypeBmp;
    for (const TypeEntry& e : kTypeTable) {
        const std::string list = std::string(";") + e.extensions + ";";
        if (list.find(";" + ext + ";") != std::string::npos)
            return e.type;
    }
    return kTypeUnknown;
}

std::string FormatFromContent(const BYTE* p, std::size_t n)
{
    if (p == nullptr || n == 0)
        return std::string();
    InitMagickOnce();
    char format[MaxTextExtent] = "";
    ExceptionHolder ex;
    if (GetMagickFileFormat(p, n, format, sizeof(format), &ex.ex) == MagickFail)
        return std::string();
    return format;
}

int TypeFromContent(const BYTE* p, std::size_t n)
{
    if (p == nullptr)
        return kTypeUnknown;
    const int signature = SignatureType(p, n);
    if (signature != kTypeUnknown)
        return signature;
    const std::string format = FormatFromContent(p, n);
    for (const TypeEntry& e : kTypeTable)
        for (const char* name : e.formats)
            if (name != nullptr && format == name)
                return e.type;
    return kTypeUnknown;
}

bool CanDecode(int type)
{
    const char* name = MagickName(type);
    if (name == nullptr)
        return false;
    InitMagickOnce();
    ExceptionHolder ex;
    const MagickInfo* info = GetMagickInfo(name, &ex.ex);
    return info != nullptr && info->decoder != nullptr;
}

bool CanEncode(int type)
{
    // ICO is read only; BMP, PNG, JPEG, TGA and PCX are also written by the library's own writer.
    const char* name = MagickName(type);
    if (name == nullptr || type == kTypeIco)
        return false;
    InitMagickOnce();
    ExceptionHolder ex;
    const MagickInfo* info = GetMagickInfo(name, &ex.ex);
    return info != nullptr && info->encoder != nullptr;
}

const char* TypeLabel(int type)
{
    const TypeEntry* e = EntryOf(type);
    return e ? e->label : "";
}

const char* TypeExtensions(int type)
{
    const TypeEntry* e = EntryOf(type);
    return e ? e->extensions : "";
}

bool ReadWholeFile(const char* path, std::vector<BYTE>& bytes)
{
    bytes.clear();
    unsigned long long size = 0;
    const FdCloser file{MvOpenRegularFile(path, &size)};
    if (file.fd < 0 || size == 0 || size > kMaxFileBytes)
        return false;
    if (!ReadRange(file.fd, bytes, 0, static_cast<std::size_t>(size))) {
        bytes = std::vector<BYTE>();
        return false;
    }
    return true;
}

unsigned long long DecodeBytes(unsigned long long width, unsigned long long height)
{
    return width * height * (kDecoderBytesPerPixel + kFrameBytesPerPixel);
}

unsigned long long DecodeBudget()
{
    const unsigned long long available = MemAvailableBytes();
    return available == 0 ? kDecodeCapBytes : std::min(kDecodeCapBytes, available / 2);
}

bool ReadPictureFile(const char* path, int typeHint, std::vector<BYTE>& bytes, int hintWidth, int hintHeight,
                     unsigned long long budget)
{
    bytes.clear();
    unsigned long long size = 0;
    const FdCloser file{MvOpenRegularFile(path, &size)};
    if (file.fd < 0 || size == 0 || size > kMaxFileBytes)
        return false;
    InitMagickOnce();
    // The header, and for a JPEG or PNG whose size comes after large metadata blocks a longer part.
    std::size_t have = static_cast<std::size_t>(std::min<unsigned long long>(size, kHeaderBytes));
    if (!ReadRange(file.fd, bytes, 0, have))
        return false;
    const int type = ContentType(bytes.data(), have, typeHint);
    DecodePlan plan;
    bool planned = false;
    if (type == kTypeJpeg || type == kTypePng) {
        planned = PlanDecode(bytes.data(), have, static_cast<std::size_t>(size), type, hintWidth, hintHeight, plan);
        const std::size_t more = static_cast<std::size_t>(std::min<unsigned long long>(size, kLongHeaderBytes));
        if (!planned && more > have && ReadRange(file.fd, bytes, have, more)) {
            have = more;
            planned = PlanDecode(bytes.data(), have, static_cast<std::size_t>(size), type, hintWidth, hintHeight, plan);
        }
    } else if (PingedWhole(type)) {
        // These headers are read by the decoder, which needs the whole file for them.
        if (ReadRange(file.fd, bytes, have, static_cast<std::size_t>(size))) {
            have = static_cast<std::size_t>(size);
            planned = PlanDecode(bytes.data(), have, have, type, hintWidth, hintHeight, plan);
        }
    } else {
        // The other decoders need the whole file even for the header: it is read from the file.
        unsigned long w = 0;
        unsigned long h = 0;
        planned = HeaderSize(file.fd, bytes.data(), have, type, w, h) &&
                  SizeBelievable(w, h, static_cast<std::size_t>(size));
        plan.width = w;
        plan.height = h;
        plan.bytes = DecodeBytes(w, h) + 2 * size;
    }
    const unsigned long long pixels = static_cast<unsigned long long>(plan.width) * plan.height;
    if (!planned || plan.bytes > (budget ? budget : DecodeBudget()) ||
        size > pixels * kFileBytesPerPixel + kFileSlackBytes || !ReadRange(file.fd, bytes, have, size)) {
        bytes = std::vector<BYTE>();
        return false;
    }
    return true;
}

bool WriteFileAtomic(const char* requested, const void* data, std::size_t size)
{
    if (requested == nullptr || *requested == '\0')
        return false;
    // The shared replace step: exclusive temporary file, synced, renamed, folder synced.
    return MvWriteFileReplacing(requested, data, size) != FALSE;
}

bool DecodeBuffer(const BYTE* data, std::size_t size, int typeHint, Decoded& out, int hintWidth,
                  int hintHeight, unsigned long long budget)
{
    out = Decoded{};
    if (data == nullptr || size == 0)
        return false;
    InitMagickOnce();
    ImageInfoHolder info;
    ExceptionHolder ex;
    const int type = ContentType(data, size, typeHint);
    if (info.info == nullptr || !PrepareInfo(info.info, type))
        return false;
    std::vector<BYTE> textless;
    if (WithoutText(data, size, type, textless)) {
        data = textless.data();
        size = textless.size();
    }
    {
        // The header's size against the budget before any pixel is allocated.
        DecodePlan plan;
        if (!PlanDecode(data, size, size, type, hintWidth, hintHeight, plan) ||
            plan.bytes > (budget ? budget : DecodeBudget()))
            return false;
    }
    const DirectResult direct = DecodeDirect(data, size, type, out, hintWidth, hintHeight);
    if (direct != DirectResult::NotHandled)
        return direct == DirectResult::Done;
    // The decoder reads a copy tagged upright and the library turns the result, so that a decoder
    // which turns some files itself (libtiff does for some TIFFs) cannot turn them twice.
    const int orientation = FileOrientation(data, size, type);
    std::vector<BYTE> uprightCopy;
    // PNG and WebP decoders never turn: their Exif is left as it is (a PNG's chunk check stays right).
    if (orientation != kOrientationUpright && type != kTypePng && type != kTypeWebp) {
        if (!UprightTaggedCopy(data, size, type, uprightCopy))
            return false;
        data = uprightCopy.data();
        size = uprightCopy.size();
    }
    if (type == kTypeJpeg && hintWidth > 0 && hintHeight > 0)
        SetSizeHint(info.info, hintWidth, hintHeight, orientation);
    ImageHolder img;
    img.image = BlobToImage(info.info, data, size, &ex.ex);
    if (img.image == nullptr || ReadFailed(ex.ex, type) || img.image->exception.severity >= ErrorException)
        return false;
    Image* image = img.image;
    // Shown as other viewers show it: inks turned to RGB without a colour profile. The decoder takes
    // every four-component JPEG as inverted inks, with or without the Adobe segment, as the programs
    // that write most of them store them; other readers show them the same way.
    if (image->colorspace == CMYKColorspace && !TransformColorspace(image, RGBColorspace))
        return false;
    ConvertToSrgb(image);
    const unsigned long w = image->columns;
    const unsigned long h = image->rows;
    if (!SizeBelievable(w, h, size))
        return false;
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    try {
        out.bgra.resize(static_cast<std::size_t>(w) * h * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!DispatchImage(image, 0, 0, w, h, "BGRA", CharPixel, out.bgra.data(), &ex.ex) ||
        ex.ex.severity >= ErrorException)
        return false;
    out.hasAlpha = image->matte != MagickFalse;

    if (type == kTypeBmp) {
        // Only a 32-bit bitmap can carry alpha; some headers make the decoder report an alpha
        // channel of undefined values for 24-bit files.
        const int bits = BmpBitCount(data, size);
        out.fileBitCount = bits > 0 ? bits : 24;
        if (bits != 32 || AllAlphaZero(out.bgra))
            MakeOpaque(out);
    } else if (type == kTypeIco) {
        FixIconAlpha(data, size, out);
    }
    if (!out.hasAlpha)
        MakeOpaque(out);

    // Pictures of 256 colours or fewer keep their palette, also with one entry shown transparent.
    int keyed = -1;
    bool keyedOnly = out.hasAlpha && image->storage_class == PseudoClass && image->colormap != nullptr;
    for (unsigned long i = 0; keyedOnly && i < image->colors; ++i) {
        if (image->colormap[i].opacity == TransparentOpacity && keyed < 0)
            keyed = static_cast<int>(i);
        else if (image->colormap[i].opacity != OpaqueOpacity)
            keyedOnly = false;
    }
    keyedOnly = keyedOnly && keyed >= 0;
    if ((!out.hasAlpha || keyedOnly) && image->storage_class == PseudoClass && image->colormap != nullptr &&
        image->colors > 0 && image->colors <= 256) {
        const unsigned long colors = image->colors;
        out.transparent = keyedOnly ? keyed : -1;
        out.palette.resize(colors);
        for (unsigned long i = 0; i < colors; ++i) {
            const PixelPacket& c = image->colormap[i];
            out.palette[i] = RGBQUAD{ScaleQuantumToChar(c.blue), ScaleQuantumToChar(c.green),
                                     ScaleQuantumToChar(c.red), 0};
        }
        out.indexes.resize(static_cast<std::size_t>(w) * h);
        bool ok = true;
        for (unsigned long y = 0; y < h && ok; ++y) {
            const PixelPacket* px = AcquireImagePixels(image, 0, static_cast<long>(y), w, 1, &ex.ex);
            const IndexPacket* idx = px ? AccessImmutableIndexes(image) : nullptr;
            if (idx == nullptr) {
                ok = false;
                break;
            }
            for (unsigned long x = 0; x < w; ++x) {
                const unsigned long v = idx[x];
                if (v >= colors) {
                    ok = false;
                    break;
                }
                out.indexes[static_cast<std::size_t>(y) * w + x] = static_cast<BYTE>(v);
            }
        }
        if (!ok) {
            out.palette.clear();
            out.indexes.clear();
            out.transparent = -1;
        } else if (type != kTypeBmp && !out.hasAlpha) {
            out.fileBitCount = colors <= 2 ? 1 : colors <= 16 ? 4 : 8;
        }
    }
    // Viewers show a GIF's first frame on its logical screen.
    unsigned long screenW = 0;
    unsigned long screenH = 0;
    const long left = image->page.x;
    const long top = image->page.y;
    if (type == kTypeGif && !ShownSize(image, type, size, screenW, screenH))
        return false;
    // The decoder's pixels go before the frame is placed or turned.
    DestroyImageList(img.image);
    img.image = nullptr;
    uprightCopy = std::vector<BYTE>();
    textless = std::vector<BYTE>();
    if (type == kTypeGif && !PlaceOnScreen(out, static_cast<int>(screenW), static_cast<int>(screenH), left, top))
        return false;
    if (!ApplyOrientation(out, orientation))
        return false;
    if (type != kTypeBmp && (out.palette.empty() || out.hasAlpha))
        out.fileBitCount = out.hasAlpha ? 32 : 24;
    return true;
}

bool DecodeFile(const char* path, Decoded& out, int hintWidth, int hintHeight)
{
    std::vector<BYTE> bytes;
    if (!ReadPictureFile(path, TypeFromName(path), bytes, hintWidth, hintHeight))
        return false;
    return DecodeBuffer(bytes.data(), bytes.size(), TypeFromName(path), out, hintWidth, hintHeight);
}

bool PingFile(const char* path, int& width, int& height, int& bitCount)
{
    std::vector<BYTE> bytes;
    return ReadPictureFile(path, TypeFromName(path), bytes) &&
           PingBuffer(bytes.data(), bytes.size(), TypeFromName(path), width, height, bitCount);
}

bool PingBuffer(const BYTE* data, std::size_t size, int typeHint, int& width, int& height, int& bitCount)
{
    if (data == nullptr || size == 0)
        return false;
    InitMagickOnce();
    ImageInfoHolder info;
    ExceptionHolder ex;
    const int type = ContentType(data, size, typeHint);
    if (info.info == nullptr || !PrepareInfo(info.info, type))
        return false;
    std::vector<BYTE> textless;
    if (WithoutText(data, size, type, textless)) {
        data = textless.data();
        size = textless.size();
    }
    unsigned long w = 0;
    unsigned long h = 0;
    bool alpha = false;
    if (DecodedDirectly(type)) {
        if (!DirectPing(data, size, type, w, h, alpha) || !SizeBelievable(w, h, size))
            return false;
        if (OrientationSwapsSides(FileOrientation(data, size, type)))
            std::swap(w, h);
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        bitCount = alpha ? 32 : 24;
        return true;
    }
    ImageHolder img;
    img.image = PingBlob(info.info, data, size, &ex.ex);
    if (img.image == nullptr || ex.ex.severity >= ErrorException || !ShownSize(img.image, type, size, w, h))
        return false;
    if (OrientationSwapsSides(FileOrientation(data, size, type)))
        std::swap(w, h);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    const int bmpBits = type == kTypeBmp ? BmpBitCount(data, size) : 0;
    if (bmpBits > 0)
        bitCount = bmpBits;
    else if (img.image->storage_class == PseudoClass && img.image->colors > 0 && img.image->colors <= 256)
        bitCount = img.image->colors <= 2 ? 1 : img.image->colors <= 16 ? 4 : 8;
    else
        bitCount = img.image->matte ? 32 : 24;
    return true;
}

namespace {

// The image written as a file of the type's name, JPEG at quality.
bool ImageToBytes(Image* image, const char* name, int quality, ExceptionHolder& ex, std::vector<BYTE>& out)
{
    ImageInfoHolder info;
    if (info.info == nullptr)
        return false;
    std::snprintf(info.info->magick, sizeof(info.info->magick), "%s", name);
    std::snprintf(image->magick, sizeof(image->magick), "%s", name);
    std::snprintf(info.info->filename, sizeof(info.info->filename), "%s:", name);
    std::snprintf(image->filename, sizeof(image->filename), "%s:", name);
    info.info->affirm = MagickTrue;
    quality = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    // A WebP at the top quality is written lossless. The library's JPEG XL writer cannot write
    // lossless (it fails at 100), so its top quality is the one below.
    if (std::strcmp(name, "WEBP") == 0 && quality == kLosslessQuality)
        (void)AddDefinition(info.info, "webp", "lossless", "true", &ex.ex);
    if (std::strcmp(name, "JXL") == 0)
        quality = std::min(quality, kLosslessQuality - 1);
    info.info->quality = static_cast<unsigned long>(quality);
    size_t length = 0;
    void* blob = ImageToBlob(info.info, image, &length, &ex.ex);
    if (blob == nullptr || length == 0 || ex.ex.severity >= ErrorException) {
        MagickFree(blob);
        return false;
    }
    out.assign(static_cast<BYTE*>(blob), static_cast<BYTE*>(blob) + length);
    MagickFree(blob);
    return true;
}

} // namespace

bool EncodeBuffer(int type, int width, int height, const BYTE* bgra, bool withAlpha, int quality,
                  std::vector<BYTE>& out)
{
    out.clear();
    const char* name = MagickName(type);
    if (name == nullptr || !CanEncode(type) || bgra == nullptr || !DibSizeAllowed(width, height))
        return false;
    InitMagickOnce();
    // The library's JPEG XL writer fails on an alpha channel: such a picture goes over white.
    const bool keepAlpha = withAlpha && (type == kTypePng || type == kTypeTga || type == kTypeWebp);
    std::vector<BYTE> pixels;
    const BYTE* src = bgra;
    if (withAlpha && !keepAlpha) {
        // Types without alpha get the picture over white.
        pixels.assign(bgra, bgra + static_cast<std::size_t>(width) * height * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const int a = pixels[i + 3];
            for (int c = 0; c < 3; ++c)
                pixels[i + c] = static_cast<BYTE>((pixels[i + c] * a + 255 * (255 - a) + 127) / 255);
            pixels[i + 3] = 255;
        }
        src = pixels.data();
    }
    ExceptionHolder ex;
    ImageHolder img;
    img.image = ConstituteImage(static_cast<unsigned long>(width), static_cast<unsigned long>(height), "BGRA",
                                CharPixel, src, &ex.ex);
    if (img.image == nullptr || ex.ex.severity >= ErrorException)
        return false;
    img.image->matte = keepAlpha ? MagickTrue : MagickFalse;
    return ImageToBytes(img.image, name, quality, ex, out);
}

bool EncodeIndexed(int type, int width, int height, const std::vector<RGBQUAD>& palette,
                   const std::vector<BYTE>& indexes, int transparent, std::vector<BYTE>& out)
{
    out.clear();
    const char* name = MagickName(type);
    if (name == nullptr || (type != kTypeGif && type != kTypeTiff) || palette.empty() ||
        palette.size() > 256 || !DibSizeAllowed(width, height) ||
        indexes.size() != static_cast<std::size_t>(width) * height)
        return false;
    InitMagickOnce();
    ImageInfoHolder info;
    ExceptionHolder ex;
    ImageHolder img;
    if (info.info == nullptr || (img.image = AllocateImage(info.info)) == nullptr)
        return false;
    Image* image = img.image;
    image->columns = static_cast<unsigned long>(width);
    image->rows = static_cast<unsigned long>(height);
    if (!AllocateImageColormap(image, static_cast<unsigned long>(palette.size())))
        return false;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        PixelPacket& c = image->colormap[i];
        c.red = ScaleCharToQuantum(palette[i].rgbRed);
        c.green = ScaleCharToQuantum(palette[i].rgbGreen);
        c.blue = ScaleCharToQuantum(palette[i].rgbBlue);
        c.opacity = OpaqueOpacity;
    }
    // The writer takes the colour map as it stands and the index of a transparent pixel as the
    // transparent one.
    image->matte = transparent >= 0 ? MagickTrue : MagickFalse;
    for (int y = 0; y < height; ++y) {
        PixelPacket* q = SetImagePixels(image, 0, y, image->columns, 1);
        IndexPacket* ix = q ? AccessMutableIndexes(image) : nullptr;
        if (ix == nullptr)
            return false;
        const BYTE* row = indexes.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::size_t k = row[x] < palette.size() ? row[x] : 0;
            ix[x] = static_cast<IndexPacket>(k);
            q[x] = image->colormap[k];
            if (static_cast<int>(k) == transparent)
                q[x].opacity = TransparentOpacity;
        }
        if (!SyncImagePixels(image))
            return false;
    }
    return ImageToBytes(image, name, 100, ex, out);
}

} // namespace dibcore_io
