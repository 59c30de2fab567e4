// Block-wise JPEG turns through the reference codec's transform interface, and the quality
// estimate from the quantisation tables. Built outside the unity batches: the codec's header
// defines macros.
#include "dibcore/JpegLossless.h"

#include "dibcore/DibFile.h"
#include "dibcore/PictureIo.h"

#include <cstdlib>
#include <limits>

#include <turbojpeg.h>

namespace dibcore_jpeg {

constexpr BYTE kMarker = 0xFF;
constexpr BYTE kSoi = 0xD8;
constexpr BYTE kSos = 0xDA;
constexpr BYTE kEoi = 0xD9;
constexpr BYTE kDqt = 0xDB;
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

// The first two quantisation tables of the file's header (every DQT segment before the scan).
bool ReadTables(const BYTE* p, std::size_t n, Tables& t)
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
        if (len < 2 || i + 2 + len > n)
            return false;
        if (code == kDqt) {
            std::size_t j = i + 4;
            const std::size_t end = i + 2 + len;
            while (j < end) {
                const int precision = p[j] >> 4, id = p[j] & 0x0F;
                const std::size_t bytes = precision ? 2 : 1;
                ++j;
                if (j + bytes * kCoefficients > end)
                    return false;
                for (int k = 0; k < kCoefficients; ++k, j += bytes)
                    if (id < kTables)
                        t.values[id][k] = precision ? (p[j] << 8) | p[j + 1] : p[j];
                if (id < kTables)
                    t.present[id] = true;
            }
        }
        i += 2 + len;
    }
    return t.present[kLuminance];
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
    // A turned picture under a tag that turns it again would stand wrong in every viewer.
    if (dibcore_io::FileOrientation(bytes.data(), bytes.size(), DIB_TYPE_JPEG) != dibcore_io::kOrientationUpright)
        return JPEG_LOSSLESS_NOT_POSSIBLE;
    TransformHandle handle;
    if (!handle.h)
        return JPEG_LOSSLESS_UNREADABLE;
    tjtransform xf {};
    switch (turn) {
    case jpegRotateRight: xf.op = TJXOP_ROT90; break;
    case jpegRotateLeft: xf.op = TJXOP_ROT270; break;
    case jpegMirrorH: xf.op = TJXOP_HFLIP; break;
    case jpegMirrorV: xf.op = TJXOP_VFLIP; break;
    }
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
    return JPEG_LOSSLESS_DONE;
}
