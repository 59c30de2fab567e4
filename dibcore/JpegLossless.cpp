// Block-wise JPEG turns through the reference codec's transform interface, and the quality
// estimate and colour sampling read from the file's header. Built outside the unity batches: the codec's
// header defines macros.
#include "dibcore/JpegLossless.h"

#include "dibcore/DibFile.h"
#include "dibcore/PictureIo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <turbojpeg.h>

namespace dibcore_jpeg {

constexpr BYTE kMarker = 0xFF;
constexpr BYTE kSoi = 0xD8;
constexpr BYTE kSos = 0xDA;
constexpr BYTE kEoi = 0xD9;
constexpr BYTE kDqt = 0xDB;
// Frame headers: every marker from C0 to CF but these three, which are tables.
constexpr BYTE kSof0 = 0xC0;
constexpr BYTE kSof15 = 0xCF;
constexpr BYTE kDht = 0xC4;
constexpr BYTE kJpg = 0xC8;
constexpr BYTE kDac = 0xCC;
constexpr std::size_t kSofComponentsAt = 5; // precision, height, width, then the count
constexpr std::size_t kSofComponentBytes = 3;
constexpr int kMaxSampling = 4;
constexpr BYTE kTem = 0x01;
constexpr BYTE kRst0 = 0xD0;
constexpr BYTE kRst7 = 0xD7;
constexpr int kCoefficients = 64;
constexpr int kLuminance = 0;
constexpr int kChrominance = 1;
constexpr int kTables = 2;
constexpr int kBaselineMax = 255; // the writer forces baseline tables

// The reference codec's tables at quality 50, in zigzag order as files store them.
constexpr int kStandard[kTables][kCoefficients] = {
    {16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40, 26, 24, 22, 22, 24, 49,
     35, 37, 29, 40, 58, 51, 61, 60, 57, 51, 56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56,
     80, 109, 81, 87, 95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99},
    {17, 18, 18, 24, 21, 24, 47, 26, 26, 47, 99, 66, 56, 66, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
     99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
};

struct Tables {
    int values[kTables][kCoefficients] = {};
    bool present[kTables] = {};
};

// Walks the segments of a JPEG's header up to the scan; visit(code, body, bodyBytes) returns
// false when the segment's body does not read. False for no JPEG or a damaged header.
template <typename Visit> bool WalkHeader(const BYTE* p, std::size_t n, Visit visit)
{
    if (n < 4 || p[0] != kMarker || p[1] != kSoi)
        return false;
    std::size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != kMarker)
            return false;
        const BYTE code = p[i + 1];
        if (code == kMarker) { // fill byte
            ++i;
            continue;
        }
        if (code == kSoi || code == kTem || (code >= kRst0 && code <= kRst7)) {
            i += 2;
            continue;
        }
        if (code == kSos || code == kEoi)
            break;
        const std::size_t len = (static_cast<std::size_t>(p[i + 2]) << 8) | p[i + 3];
        if (len < 2 || i + 2 + len > n || !visit(code, i + 4, len - 2))
            return false;
        i += 2 + len;
    }
    return true;
}

// The first two quantisation tables of the file's header (every DQT segment before the scan).
bool ReadTables(const BYTE* p, std::size_t n, Tables& t)
{
    const bool read = WalkHeader(p, n, [&](BYTE code, std::size_t at, std::size_t bytes) {
        if (code != kDqt)
            return true;
        std::size_t j = at;
        const std::size_t end = at + bytes;
        while (j < end) {
            const int precision = p[j] >> 4, id = p[j] & 0x0F;
            const std::size_t size = precision ? 2 : 1;
            ++j;
            if (j + size * kCoefficients > end)
                return false;
            for (int k = 0; k < kCoefficients; ++k, j += size)
                if (id < kTables)
                    t.values[id][k] = precision ? (p[j] << 8) | p[j + 1] : p[j];
            if (id < kTables)
                t.present[id] = true;
        }
        return true;
    });
    return read && t.present[kLuminance];
}

// The sampling of the first frame header: one channel, or the first channel's factors over the
// second's.
bool ReadSampling(const BYTE* p, std::size_t n, JpegMake& make)
{
    bool found = false;
    const bool read = WalkHeader(p, n, [&](BYTE code, std::size_t at, std::size_t bytes) {
        if (found || code < kSof0 || code > kSof15 || code == kDht || code == kJpg || code == kDac)
            return true;
        if (bytes <= kSofComponentsAt)
            return false;
        const int count = p[at + kSofComponentsAt];
        if (count < 1 || bytes < kSofComponentsAt + 1 + count * kSofComponentBytes)
            return false;
        auto factor = [&](int component, bool vertical) {
            const BYTE hv = p[at + kSofComponentsAt + 1 + component * kSofComponentBytes + 1];
            return vertical ? hv & 0x0F : hv >> 4;
        };
        make.grey = count == 1;
        make.lumaH = make.lumaV = 1;
        if (count >= 3) {
            for (bool vertical : {false, true}) {
                const int luma = factor(0, vertical), chroma = factor(1, vertical);
                const int ratio = chroma > 0 && luma % chroma == 0 ? luma / chroma : luma;
                (vertical ? make.lumaV : make.lumaH) = std::clamp(ratio, 1, kMaxSampling);
            }
        }
        found = true;
        return true;
    });
    return read && found;
}

// The position in zigzag order of the value that a block's transposition brings to position k:
// a quarter turn transposes the tables, and a turned file is judged by the turned tables.
constexpr int kTransposedZigzag[kCoefficients] = {
    0,  2,  1,  5,  4,  3,  9,  8,  7,  6,  14, 13, 12, 11, 10, 20, 19, 18, 17, 16, 15, 27,
    26, 25, 24, 23, 22, 21, 35, 34, 33, 32, 31, 30, 29, 28, 42, 41, 40, 39, 38, 37, 36, 48,
    47, 46, 45, 44, 43, 53, 52, 51, 50, 49, 57, 56, 55, 54, 60, 59, 58, 62, 61, 63};

// The standard table of kind at quality q (transposed or not), scaled as the reference codec's
// writer scales it.
int Scaled(int kind, int k, int q, bool transposed)
{
    const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    const int v = (kStandard[kind][transposed ? kTransposedZigzag[k] : k] * scale + 50) / 100;
    return v < 1 ? 1 : v > kBaselineMax ? kBaselineMax : v;
}

// A turn or mirror as it moves a point (x, y) about the picture's centre, y downwards:
// x' = xx * x + xy * y, y' = yx * x + yy * y.
struct Motion {
    int xx, xy, yx, yy;
};

constexpr Motion Combined(const Motion& second, const Motion& first)
{
    return {second.xx * first.xx + second.xy * first.yx, second.xx * first.xy + second.xy * first.yy,
            second.yx * first.xx + second.yy * first.yx, second.yx * first.xy + second.yy * first.yy};
}

constexpr bool Same(const Motion& a, const Motion& b)
{
    return a.xx == b.xx && a.xy == b.xy && a.yx == b.yx && a.yy == b.yy;
}

struct BlockOp {
    Motion motion;
    int op; // the transform interface's operation
};
constexpr BlockOp kOps[] = {
    {{1, 0, 0, 1}, TJXOP_NONE},      {{-1, 0, 0, 1}, TJXOP_HFLIP},       {{1, 0, 0, -1}, TJXOP_VFLIP},
    {{0, 1, 1, 0}, TJXOP_TRANSPOSE}, {{0, -1, -1, 0}, TJXOP_TRANSVERSE}, {{0, -1, 1, 0}, TJXOP_ROT90},
    {{-1, 0, 0, -1}, TJXOP_ROT180},  {{0, 1, -1, 0}, TJXOP_ROT270},
};

// What an orientation tag 1..8 does to the stored picture to show it.
constexpr int kOrientationOp[] = {TJXOP_NONE,      TJXOP_HFLIP, TJXOP_ROT180,     TJXOP_VFLIP,
                                  TJXOP_TRANSPOSE, TJXOP_ROT90, TJXOP_TRANSVERSE, TJXOP_ROT270};

Motion MotionOf(int op)
{
    for (const BlockOp& b : kOps)
        if (b.op == op)
            return b.motion;
    return kOps[0].motion;
}

int OpOf(const Motion& m)
{
    for (const BlockOp& b : kOps)
        if (Same(b.motion, m))
            return b.op;
    return TJXOP_NONE;
}

int TurnOp(JpegQuarterTurn turn)
{
    switch (turn) {
    case jpegRotateRight:
        return TJXOP_ROT90;
    case jpegRotateLeft:
        return TJXOP_ROT270;
    case jpegMirrorH:
        return TJXOP_HFLIP;
    case jpegMirrorV:
        return TJXOP_VFLIP;
    case jpegRotateHalf:
        return TJXOP_ROT180;
    }
    return TJXOP_NONE;
}

struct TransformHandle {
    tjhandle h = tjInitTransform();
    ~TransformHandle()
    {
        if (h)
            tjDestroy(h);
    }
};

} // namespace dibcore_jpeg

int ThJpegQualityOf(const BYTE* data, std::size_t size)
{
    using namespace dibcore_jpeg;
    Tables t;
    if (!data || !ReadTables(data, size, t))
        return 0;
    int best = 0;
    long long bestError = std::numeric_limits<long long>::max();
    for (int q = 1; q <= 100; ++q)
        for (bool transposed : {false, true}) {
            long long error = 0;
            for (int kind = 0; kind < kTables; ++kind)
                if (t.present[kind])
                    for (int k = 0; k < kCoefficients; ++k)
                        error += std::abs(t.values[kind][k] - Scaled(kind, k, q, transposed));
            // Ties go to the higher quality: a rewrite never loses more than the file did.
            if (error <= bestError) {
                bestError = error;
                best = q;
            }
        }
    return best;
}

namespace dibcore_jpeg {

constexpr BYTE kApp0 = 0xE0;
constexpr BYTE kApp1 = 0xE1;
constexpr BYTE kApp14 = 0xEE; // Adobe: how the pixels' channels are coded
constexpr BYTE kApp15 = 0xEF;
constexpr BYTE kCom = 0xFE;
constexpr std::size_t kExifHead = 6; // "Exif\0\0", then the TIFF header
constexpr std::size_t kIfdEntryBytes = 12;

unsigned ReadTiff(const BYTE* p, bool le, int bytes)
{
    unsigned v = 0;
    for (int k = 0; k < bytes; ++k)
        v |= static_cast<unsigned>(p[le ? k : bytes - 1 - k]) << (8 * k);
    return v;
}

// An EXIF block without the link from its first directory to the second, which holds the
// thumbnail: nothing names the thumbnail any more.
void DropExifThumbnail(BYTE* body, std::size_t bytes)
{
    if (bytes < kExifHead + 8 || std::memcmp(body, "Exif\0\0", kExifHead) != 0)
        return;
    BYTE* tiff = body + kExifHead;
    const std::size_t size = bytes - kExifHead;
    const bool le = tiff[0] == 'I' && tiff[1] == 'I';
    if (!le && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return;
    const std::size_t ifd = ReadTiff(tiff + 4, le, 4);
    if (ifd + 2 > size)
        return;
    const std::size_t next = ifd + 2 + ReadTiff(tiff + ifd, le, 2) * kIfdEntryBytes;
    if (next + 4 <= size)
        std::memset(tiff + next, 0, 4);
}

} // namespace dibcore_jpeg

bool ThJpegCarryDescriptions(const BYTE* from, std::size_t fromSize, std::vector<BYTE>& to)
{
    using namespace dibcore_jpeg;
    std::vector<BYTE> blocks;
    const bool readFrom = from && WalkHeader(from, fromSize, [&](BYTE code, std::size_t at, std::size_t bytes) {
        if ((code > kApp0 && code <= kApp15 && code != kApp14) || code == kCom) {
            const std::size_t start = blocks.size();
            blocks.insert(blocks.end(), from + at - 4, from + at + bytes);
            if (code == kApp1)
                DropExifThumbnail(blocks.data() + start + 4, bytes);
        }
        return true;
    });
    // After the new file's own JFIF header, where readers look for the descriptions.
    std::size_t insertAt = 2;
    bool afterHeader = true;
    const bool readTo = WalkHeader(to.data(), to.size(), [&](BYTE code, std::size_t at, std::size_t bytes) {
        afterHeader = afterHeader && code == kApp0;
        if (afterHeader)
            insertAt = at + bytes;
        return true;
    });
    if (!readFrom || !readTo)
        return false;
    if (blocks.empty())
        return true;
    std::vector<BYTE> out;
    out.reserve(to.size() + blocks.size());
    out.insert(out.end(), to.begin(), to.begin() + static_cast<std::ptrdiff_t>(insertAt));
    out.insert(out.end(), blocks.begin(), blocks.end());
    out.insert(out.end(), to.begin() + static_cast<std::ptrdiff_t>(insertAt), to.end());
    std::vector<BYTE> upright;
    if (dibcore_io::UprightTaggedCopy(out.data(), out.size(), DIB_TYPE_JPEG, upright))
        out.swap(upright);
    to.swap(out);
    return true;
}

int ThJpegQuality(LPCTSTR path)
{
    std::vector<BYTE> bytes;
    if (!path || !dibcore_io::ReadWholeFile(path, bytes))
        return 0;
    return ThJpegQualityOf(bytes.data(), bytes.size());
}

int ThJpegLosslessTransform(LPCTSTR path, JpegQuarterTurn turn, std::vector<BYTE>& out)
{
    using namespace dibcore_jpeg;
    out.clear();
    std::vector<BYTE> bytes;
    if (!path || !dibcore_io::ReadWholeFile(path, bytes) || bytes.size() < 4 || bytes[0] != kMarker ||
        bytes[1] != kSoi || bytes.size() > std::numeric_limits<unsigned long>::max())
        return JPEG_LOSSLESS_UNREADABLE;
    // The blocks take the tag's turn and the asked one together; the tag then says upright.
    const int orientation = dibcore_io::FileOrientation(bytes.data(), bytes.size(), DIB_TYPE_JPEG);
    TransformHandle handle;
    if (!handle.h)
        return JPEG_LOSSLESS_UNREADABLE;
    tjtransform xf{};
    xf.op = OpOf(Combined(MotionOf(TurnOp(turn)), MotionOf(kOrientationOp[orientation - 1])));
    // Perfect or nothing: trimming the partial edge blocks would cut pixels off the picture.
    xf.options = TJXOPT_PERFECT;
    unsigned char* result = nullptr;
    unsigned long resultSize = 0;
    if (tjTransform(handle.h, bytes.data(), static_cast<unsigned long>(bytes.size()), 1, &result, &resultSize, &xf,
                    0) != 0) {
        if (result)
            tjFree(result);
        // Only a header that reads tells an imperfect turn from a damaged file.
        int w = 0, h = 0, sub = 0, space = 0;
        const bool readable = tjDecompressHeader3(handle.h, bytes.data(), static_cast<unsigned long>(bytes.size()),
                                                  &w, &h, &sub, &space) == 0;
        return readable ? JPEG_LOSSLESS_NOT_POSSIBLE : JPEG_LOSSLESS_UNREADABLE;
    }
    out.assign(result, result + resultSize);
    tjFree(result);
    std::vector<BYTE> upright;
    if (orientation != dibcore_io::kOrientationUpright) {
        if (!dibcore_io::UprightTaggedCopy(out.data(), out.size(), DIB_TYPE_JPEG, upright)) {
            out.clear();
            return JPEG_LOSSLESS_UNREADABLE;
        }
        out.swap(upright);
    }
    return JPEG_LOSSLESS_DONE;
}

bool ThJpegMakeOfBytes(const BYTE* data, std::size_t size, JpegMake& make)
{
    JpegMake read;
    if (!data || !dibcore_jpeg::ReadSampling(data, size, read))
        return false;
    read.quality = ThJpegQualityOf(data, size);
    if (read.quality <= 0)
        return false;
    make = read;
    return true;
}

bool ThJpegMakeOf(LPCTSTR path, JpegMake& make)
{
    std::vector<BYTE> bytes;
    return path && dibcore_io::ReadWholeFile(path, bytes) &&
           ThJpegMakeOfBytes(bytes.data(), bytes.size(), make);
}
