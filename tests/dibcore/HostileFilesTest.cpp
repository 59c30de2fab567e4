// Files made by other programs and by attackers: CMYK pictures, files that are not files, small
// files promising huge pictures and huge files promising small ones. Memory is measured as the
// peak resident size of a child process that does nothing else.
#include "DibTestUtil.h"
#include "tests/common/TestSupport.h"

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "dibcore/ImageCodec.h"
#include "dibcore/PictureIo.h"

#include <gtest/gtest.h>
#include <magick/api.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <zlib.h>

namespace hostiletest {

using Bytes = std::vector<unsigned char>;

// --- measuring -------------------------------------------------------------------------------

long long StatusKib(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == key) {
            long long kib = 0;
            in >> kib;
            return kib;
        }
    return -1;
}

struct Outcome {
    bool finished = false;  // the child returned (no hang, no crash)
    bool result = false;    // what the operation returned
    long long peakKib = -1; // resident memory it added at its peak
};

// Runs fn in a child whose peak resident size is reset first; a child still busy after a
// generous bound is stopped (an operation that waits on a FIFO never returns).
Outcome Measure(const std::function<bool()>& fn, unsigned boundSeconds = 120)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::alarm(boundSeconds);
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const long long before = StatusKib("VmRSS:");
        long long values[2] = {fn() ? 1 : 0, 0};
        values[1] = StatusKib("VmHWM:") - before;
        const ssize_t n = ::write(pipeFds[1], values, sizeof values);
        ::_exit(n == sizeof values ? 0 : 1);
    }
    ::close(pipeFds[1]);
    Outcome out;
    long long values[2] = {0, 0};
    const bool got = pid > 0 && ::read(pipeFds[0], values, sizeof values) == sizeof values;
    ::close(pipeFds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    if (got && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        out.finished = true;
        out.result = values[0] != 0;
        out.peakKib = values[1];
    }
    return out;
}

constexpr long long kMib = 1024;

// --- fixtures --------------------------------------------------------------------------------

void Put16Le(std::string& s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32Le(std::string& s, unsigned v)
{
    Put16Le(s, v & 0xFFFF);
    Put16Le(s, v >> 16);
}
void Put32Be(std::string& s, unsigned v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        s += static_cast<char>((v >> shift) & 0xFF);
}

// A smooth picture with areas of strong colour: top-down RGB.
Bytes Original(int w, int h)
{
    Bytes rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<unsigned char>(x * 255 / (w - 1));
            p[1] = static_cast<unsigned char>(y * 255 / (h - 1));
            p[2] = static_cast<unsigned char>(x < w / 2 ? 200 : 40);
        }
    return rgb;
}

// Inks of a colour as every writer without a colour profile computes them.
void Inks(const unsigned char* rgb, unsigned char* cmyk)
{
    const int k = 255 - std::max({rgb[0], rgb[1], rgb[2]});
    for (int c = 0; c < 3; ++c)
        cmyk[c] = static_cast<unsigned char>(k == 255 ? 0 : (255 - rgb[c] - k) * 255 / (255 - k));
    cmyk[3] = static_cast<unsigned char>(k);
}

// A four-component JPEG written by the reference codec as the programs that make most of them store
// it: inks inverted, with the Adobe segment (as CMYK or YCCK) or with only a JFIF segment.
bool WriteCmykJpeg(const std::string& path, const Bytes& rgb, int w, int h, bool adobe, bool ycck)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, ycck ? JCS_YCCK : JCS_CMYK);
    cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
    cinfo.write_JFIF_header = adobe ? FALSE : TRUE;
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Inks(&rgb[(static_cast<std::size_t>(y) * w + x) * 3], &row[x * 4]);
            for (int c = 0; c < 4; ++c)
                row[x * 4 + c] = static_cast<unsigned char>(255 - row[x * 4 + c]);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

// A CMYK picture of those inks written by the decoder library itself in a format ("JPEG" with
// the Adobe segment, "TIFF").
bool WriteMagickCmyk(const std::string& path, const char* format, const Bytes& rgb, int w, int h)
{
    Bytes inks(static_cast<std::size_t>(w) * h * 4);
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        Inks(&rgb[i * 3], &inks[i * 4]);
    ExceptionInfo ex;
    GetExceptionInfo(&ex);
    Image* image = ConstituteImage(static_cast<unsigned long>(w), static_cast<unsigned long>(h), "CMYK",
                                   CharPixel, inks.data(), &ex);
    bool ok = image != nullptr && ex.severity < ErrorException;
    if (ok) {
        image->colorspace = CMYKColorspace;
        ImageInfo* info = CloneImageInfo(nullptr);
        info->quality = 100;
        std::snprintf(image->filename, sizeof(image->filename), "%s:%s", format, path.c_str());
        ok = WriteImage(info, image) != MagickFalse;
        DestroyImageInfo(info);
    }
    if (image)
        DestroyImage(image);
    DestroyExceptionInfo(&ex);
    return ok;
}

// How far a picture's levels lie from top-down RGB pixels: on average and at worst, over every
// channel of every pixel.
struct LevelErrors {
    double mean = 0;
    int worst = 0;
};
LevelErrors Errors(const CDib& pic, const Bytes& rgb, int w, int h)
{
    LevelErrors e;
    long long sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = pic.GetPointColor(x, y);
            const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            for (const int d : {GetRValue(c) - p[0], GetGValue(c) - p[1], GetBValue(c) - p[2]}) {
                sum += std::abs(d);
                e.worst = std::max(e.worst, std::abs(d));
            }
        }
    e.mean = static_cast<double>(sum) / (3.0 * w * h);
    return e;
}

// The picture as the decoder library's own converter shows it: top-down RGB of w x h pixels, empty
// when the converter failed or gave another size. It is converted to PNG as a user would; the PNG is
// then unpacked (the converter's PPM writer would keep the inks of a CMYK picture as they are).
Bytes ConverterPixels(const std::string& path, int w, int h)
{
    const std::string ppm = path + ".ppm";
    const std::string cmd = "gm convert '" + path + "' png:- | gm convert png:- -depth 8 'ppm:" + ppm + "'";
    if (std::system(cmd.c_str()) != 0)
        return {};
    const std::string bytes = mvtest::ReadFile(ppm);
    const std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    const std::size_t size = static_cast<std::size_t>(w) * h * 3;
    if (bytes.compare(0, header.size(), header) != 0 || bytes.size() != header.size() + size)
        return {};
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(header.size()), bytes.end());
}

// --- bombs: 20000 x 20000 pixels of one bit in a few kilobytes ---------------------------------

constexpr unsigned kBombSide = 20000;

std::string PngChunk(const char* type, const std::string& data)
{
    std::string chunk;
    Put32Be(chunk, static_cast<unsigned>(data.size()));
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    Put32Be(chunk, static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                static_cast<uInt>(body.size()))));
    return chunk;
}

std::string PngBomb(unsigned side = kBombSide)
{
    std::string ihdr;
    Put32Be(ihdr, side);
    Put32Be(ihdr, side);
    ihdr += std::string("\x01\x00\x00\x00\x00", 5); // 1 bit grey, no interlace
    const std::size_t raw = static_cast<std::size_t>(side) * (1 + side / 8);
    const std::vector<Bytef> zeros(raw, 0);
    uLongf packed = compressBound(static_cast<uLong>(raw));
    std::vector<Bytef> idat(packed);
    compress2(idat.data(), &packed, zeros.data(), static_cast<uLong>(raw), 9);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
           PngChunk("IDAT", std::string(reinterpret_cast<const char*>(idat.data()), packed)) +
           PngChunk("IEND", "");
}

// LZW of all-zero pixels: each code a run of zeros one longer than the one before (the code the
// decoder is about to add), the decoder's table and code width followed step by step.
std::string GifBomb(unsigned side = kBombSide)
{
    std::string s = "GIF89a";
    Put16Le(s, side);
    Put16Le(s, side);
    s += std::string("\x80\x00\x00", 3); // a global table of two colours
    s += std::string("\x00\x00\x00\xff\xff\xff", 6);
    s += ',';
    Put16Le(s, 0);
    Put16Le(s, 0);
    Put16Le(s, side);
    Put16Le(s, side);
    s += '\0';
    s += '\x02'; // minimum code size
    std::string data;
    unsigned long long acc = 0;
    int bits = 0;
    int width = 3;
    auto emit = [&](unsigned code) {
        acc |= static_cast<unsigned long long>(code) << bits;
        bits += width;
        while (bits >= 8) {
            data += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            bits -= 8;
        }
    };
    constexpr unsigned kClear = 4;
    constexpr unsigned kEnd = 5;
    constexpr unsigned kTableSize = 4096;
    std::vector<unsigned> codeOfRun; // by run length
    unsigned next = 0;
    unsigned previousRun = 0;
    auto clear = [&] {
        emit(kClear);
        width = 3;
        next = 6;
        previousRun = 0;
        codeOfRun.assign(2, 0); // code 0 is one zero
    };
    clear();
    unsigned long long left = static_cast<unsigned long long>(side) * side;
    while (left > 0) {
        unsigned run = previousRun + 1;
        if (previousRun > 0 && run <= left) {
            emit(next);
        } else {
            run = static_cast<unsigned>(std::min<unsigned long long>(left, codeOfRun.size() - 1));
            emit(codeOfRun[run]);
        }
        left -= run;
        // The decoder adds the previous run plus one zero, and widens its codes when full.
        if (previousRun > 0) {
            if (previousRun + 1 >= codeOfRun.size())
                codeOfRun.resize(previousRun + 2);
            codeOfRun[previousRun + 1] = next++;
            if (next == (1u << width) && width < 12)
                ++width;
        }
        previousRun = run;
        if (next >= kTableSize)
            clear();
    }
    emit(kEnd);
    if (bits > 0)
        data += static_cast<char>(acc & 0xFF);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        s += static_cast<char>(n);
        s += data.substr(at, n);
    }
    s += '\0';
    s += ';';
    return s;
}

// A TIFF whose 200 strips all point at one small block of packed bits; optionally turned.
std::string TiffBomb(bool withOrientation, unsigned side = kBombSide)
{
    constexpr unsigned kStrips = 200;
    const unsigned rows = side / kStrips;
    const unsigned rowBytes = side / 8;
    // One packed strip: each row as runs of 128 zero bytes and the rest.
    std::string strip;
    for (unsigned r = 0; r < rows; ++r)
        for (unsigned left = rowBytes; left > 0;) {
            const unsigned n = std::min(128u, left);
            strip += static_cast<char>(static_cast<signed char>(1 - static_cast<int>(n)));
            strip += '\0';
            left -= n;
        }
    const unsigned entries = withOrientation ? 10 : 9;
    const unsigned offsetsAt = 8 + 2 + entries * 12 + 4;
    const unsigned countsAt = offsetsAt + kStrips * 4;
    const unsigned stripAt = countsAt + kStrips * 4;
    std::string s = "II*";
    s += '\0';
    Put32Le(s, 8);
    Put16Le(s, entries);
    auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
        Put16Le(s, tag);
        Put16Le(s, type);
        Put32Le(s, count);
        Put32Le(s, value);
    };
    entry(256, 4, 1, side);
    entry(257, 4, 1, side);
    entry(258, 3, 1, 1);
    entry(259, 3, 1, 32773); // packed bits
    entry(262, 3, 1, 1);     // black is zero
    entry(273, 4, kStrips, offsetsAt);
    if (withOrientation)
        entry(274, 3, 1, 6);
    entry(277, 3, 1, 1);
    entry(278, 4, 1, rows);
    entry(279, 4, kStrips, countsAt);
    Put32Le(s, 0);
    for (unsigned i = 0; i < kStrips; ++i)
        Put32Le(s, stripAt);
    for (unsigned i = 0; i < kStrips; ++i)
        Put32Le(s, static_cast<unsigned>(strip.size()));
    return s + strip;
}

// --- tests -----------------------------------------------------------------------------------

// CMYK files of every convention open within 3 grey levels of the RGB picture they were made from,
// and within 3 levels of every pixel of what the decoder library's own converter shows.
TEST(HostileFiles, CmykPicturesOpenInTheirColours)
{
    const std::string dir = mvtest::MakeTempDir("cmyk");
    constexpr int w = 64;
    constexpr int h = 48;
    const Bytes rgb = Original(w, h);
    struct Case {
        const char* name;
        std::function<bool(const std::string&)> make;
    } const cases[] = {
        {"adobe.jpg", [&](const std::string& p) { return WriteCmykJpeg(p, rgb, w, h, true, false); }},
        {"ycck.jpg", [&](const std::string& p) { return WriteCmykJpeg(p, rgb, w, h, true, true); }},
        {"jfif.jpg", [&](const std::string& p) { return WriteCmykJpeg(p, rgb, w, h, false, false); }},
        {"magick.jpg", [&](const std::string& p) { return WriteMagickCmyk(p, "JPEG", rgb, w, h); }},
        {"magick.tif", [&](const std::string& p) { return WriteMagickCmyk(p, "TIFF", rgb, w, h); }},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        ASSERT_TRUE(c.make(path)) << c.name;
        const std::string bytes = mvtest::ReadFile(path);
        const bool adobe = bytes.find("Adobe") != std::string::npos;
        EXPECT_EQ(adobe, std::string(c.name) != "jfif.jpg" && std::string(c.name) != "magick.tif") << c.name;
        const Bytes shown = ConverterPixels(path, w, h);
        ASSERT_FALSE(shown.empty()) << c.name;
        CDib pic;
        ASSERT_EQ(pic.InitDibData(path.c_str()), 1) << c.name;
        ASSERT_EQ(pic.GetImgWidth(), w);
        CImageCodec codec(path.c_str(), DIB_TYPE_UNKNOWN);
        ASSERT_TRUE(codec.IsValid()) << c.name;
        for (const CDib* loaded : {static_cast<const CDib*>(&pic), &codec.GetDib()}) {
            EXPECT_LE(Errors(*loaded, rgb, w, h).mean, 3.0) << c.name;
            EXPECT_LE(Errors(*loaded, shown, w, h).worst, 3) << c.name;
        }
    }
}

// A FIFO named like a picture (or like a picture's companion) is refused at once by every reading
// road; without a writer an open for reading would wait for good.
TEST(HostileFiles, FifosAreRefusedWithoutWaiting)
{
    const std::string dir = mvtest::MakeTempDir("fifo");
    const std::string fifo = dir + "/pipe.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string frame = dir + "/frame.bmp";
    CDib sample;
    ASSERT_TRUE(sample.InitDibData(24, 8, 6, 0x80));
    ASSERT_TRUE(sample.SaveDibData(frame.c_str()));
    ASSERT_EQ(::mkfifo(ConAphpaFileName(frame.c_str()).GetString(), 0600), 0);
    const char* fifoPath = fifo.c_str();
    const char* framePath = frame.c_str();
    struct Road {
        const char* name;
        bool expected; // the road's result: only the frame with a FIFO companion loads (without it)
        std::function<bool()> run;
    } const roads[] = {
        {"InitDibData", false, [&] { CDib d; return d.InitDibData(fifoPath) == 1; }},
        {"InitFrameDib", false, [&] { CDib d; CDib* a = nullptr; const bool ok = d.InitFrameDib(a, fifoPath) == 1; delete a; return ok; }},
        {"InitRgnDib", false, [&] { CDib d; return d.InitRgnDib(fifoPath) == 1; }},
        {"InitFrameDib companion", true, [&] {
             CDib d;
             CDib* a = nullptr;
             const bool ok = d.InitFrameDib(a, framePath) == 1 && a == nullptr;
             delete a;
             return ok;
         }},
        {"ThReadBmpInfo", false, [&] { BITMAPINFO info[27]; return ThReadBmpInfo(fifoPath, info) == 0; }},
        {"ThLoadFittedDib", false, [&] {
             BITMAPINFO info[27];
             BYTE* bits = nullptr;
             const bool ok = ThLoadFittedDib(info, &bits, nullptr, fifoPath, SIZE{32, 32}, RECT{-1, -1, -1, -1}, 0, 0) != 0;
             ThFreeDibBits(bits);
             return ok;
         }},
        {"CImageCodec", false, [&] { CImageCodec c(fifoPath, DIB_TYPE_UNKNOWN); return c.IsValid(); }},
        {"ThConvertFileToFile", false, [&] { return ThConvertFileToFile(fifoPath, (dir + "/out.bmp").c_str(), 90) == 1; }},
    };
    for (const Road& road : roads) {
        const Outcome out = Measure(road.run, 60);
        EXPECT_TRUE(out.finished) << road.name << " waited on the FIFO";
        EXPECT_EQ(out.result, road.expected) << road.name;
    }
}

// Pictures of 20000 x 20000 one-bit pixels packed into a few kilobytes: refused before decoding, or
// loaded within twice the picture's size; the fitted (thumbnail) loader stays far below 512 MB.
TEST(HostileFiles, DecompressionBombsStayWithinTheBudget)
{
    const std::string dir = mvtest::MakeTempDir("bombs");
    const struct Bomb {
        const char* name;
        std::string bytes;
    } bombs[] = {
        {"bomb.png", PngBomb()},
        {"bomb.gif", GifBomb()},
        {"bomb.tif", TiffBomb(false)},
        {"turned.tif", TiffBomb(true)},
    };
    // The same files at 400 x 400 are sound pictures of one colour: the bombs are what they claim
    // (the GIF at 3000 x 3000 also restarts its code table).
    const struct Small {
        const char* name;
        std::string bytes;
        bool turned;
    } smalls[] = {{"small.png", PngBomb(400), false},
                  {"small.gif", GifBomb(3000), false},
                  {"small.tif", TiffBomb(false, 400), false},
                  {"small-turned.tif", TiffBomb(true, 400), true}};
    for (const Small& s : smalls) {
        const std::string path = dir + "/" + s.name;
        ASSERT_TRUE(mvtest::WriteFile(path, s.bytes)) << s.name;
        CDib d;
        ASSERT_EQ(d.InitDibData(path.c_str()), 1) << s.name;
        EXPECT_EQ(d.GetImgWidth(), d.GetImgHeight()) << s.name;
        EXPECT_GE(d.GetImgWidth(), 400) << s.name;
        EXPECT_EQ(d.GetPointColor(0, 0), RGB(0, 0, 0)) << s.name;
        EXPECT_EQ(d.GetPointColor(399, 399), RGB(0, 0, 0)) << s.name;
        EXPECT_EQ(d.GetPointColor(123, 321), RGB(0, 0, 0)) << s.name;
    }
    // The final picture a load would make: one bit a pixel.
    constexpr long long kPictureKib = static_cast<long long>(kBombSide) * (kBombSide / 8) / 1024;
    for (const Bomb& b : bombs) {
        const std::string path = dir + "/" + b.name;
        ASSERT_TRUE(mvtest::WriteFile(path, b.bytes)) << b.name;
        EXPECT_LT(b.bytes.size(), 400u * 1024) << b.name;
        const char* p = path.c_str();

        const Outcome full = Measure([p] { CDib d; return d.InitDibData(p) == 1; });
        ASSERT_TRUE(full.finished) << b.name;
        EXPECT_LE(full.peakKib, (full.result ? 2 * kPictureKib : 64 * kMib)) << b.name;

        const Outcome thumb = Measure([p] {
            BITMAPINFO info[27];
            BYTE* bits = nullptr;
            const bool ok =
                ThLoadFittedDib(info, &bits, nullptr, p, SIZE{96, 96}, RECT{-1, -1, -1, -1}, 0, 0) != 0;
            ThFreeDibBits(bits);
            return ok;
        });
        ASSERT_TRUE(thumb.finished) << b.name;
        EXPECT_LT(thumb.peakKib, 512 * kMib) << b.name;
    }
}

// A sparse file of 1.5 GB that starts like a small picture is refused from its header, reading
// little of it.
TEST(HostileFiles, HugeFilesStartingLikeSmallPicturesAreRefusedFromTheHeader)
{
    const std::string dir = mvtest::MakeTempDir("sparse");
    const std::string png = dir + "/small.png";
    CDib small;
    ASSERT_TRUE(small.InitDibData(24, 16, 16, 0x40));
    ASSERT_TRUE(dibcore_internal::WritePicture(png.c_str(), DIB_TYPE_PNG, small, nullptr, 90));
    struct Start {
        const char* name;
        std::string bytes;
    } const starts[] = {{"png.png", mvtest::ReadFile(png)}, {"bm.bmp", "BM"}, {"bm.png", "BM"}};
    constexpr off_t kSize = 1536LL << 20;
    for (const Start& s : starts) {
        const std::string path = dir + "/" + s.name;
        ASSERT_TRUE(mvtest::WriteFile(path, s.bytes));
        ASSERT_EQ(::truncate(path.c_str(), kSize), 0);
        const char* p = path.c_str();
        const std::function<bool()> roads[] = {
            [p] { CDib d; return d.InitDibData(p) == 1; },
            [p] { CDib d; CDib* a = nullptr; const bool ok = d.InitFrameDib(a, p) == 1; delete a; return ok; },
            [p] { CImageCodec c(p, DIB_TYPE_UNKNOWN); return c.IsValid(); },
            [p] {
                BITMAPINFO info[27];
                BYTE* bits = nullptr;
                const bool ok = ThLoadFittedDib(info, &bits, nullptr, p, SIZE{64, 64}, RECT{-1, -1, -1, -1}, 0, 0);
                ThFreeDibBits(bits);
                return ok;
            },
        };
        for (std::size_t i = 0; i < std::size(roads); ++i) {
            const Outcome out = Measure(roads[i]);
            ASSERT_TRUE(out.finished) << s.name << " road " << i;
            EXPECT_FALSE(out.result) << s.name << " road " << i;
            EXPECT_LT(out.peakKib, 64 * kMib) << s.name << " road " << i;
        }
    }
}

// A PNG with hundreds of text chunks of one key makes the decoder warn once per chunk; nothing of
// it reaches the error stream.
TEST(HostileFiles, DecoderMessagesStayOffTheErrorStream)
{
    const std::string dir = mvtest::MakeTempDir("noise");
    const std::string png = dir + "/base.png";
    CDib small;
    ASSERT_TRUE(small.InitDibData(24, 4, 4, 0x40));
    ASSERT_TRUE(dibcore_internal::WritePicture(png.c_str(), DIB_TYPE_PNG, small, nullptr, 90));
    std::string bytes = mvtest::ReadFile(png);
    const std::size_t iend = bytes.size() - 12;
    std::string texts;
    for (int i = 0; i < 300; ++i)
        texts += PngChunk("tEXt", std::string("Comment\0line ", 13) + std::to_string(i));
    const std::string noisy = dir + "/noisy.png";
    ASSERT_TRUE(mvtest::WriteFile(noisy, bytes.substr(0, iend) + texts + bytes.substr(iend)));
    // The same for a JPEG with many comments.
    const std::string jpg = dir + "/base.jpg";
    ASSERT_TRUE(dibcore_internal::WritePicture(jpg.c_str(), DIB_TYPE_JPEG, small, nullptr, 90));
    const std::string jpeg = mvtest::ReadFile(jpg);
    std::string comments;
    for (int i = 0; i < 300; ++i) {
        const std::string text = "line " + std::to_string(i);
        comments += std::string("\xFF\xFE", 2) + static_cast<char>(0) + static_cast<char>(text.size() + 2) + text;
    }
    const std::string noisyJpeg = dir + "/noisy.jpg";
    ASSERT_TRUE(mvtest::WriteFile(noisyJpeg, jpeg.substr(0, 2) + comments + jpeg.substr(2)));
    for (const std::string& path : {noisy, noisyJpeg}) {
        const std::string errors = dir + "/stderr.txt";
        const Outcome out = Measure([&] {
            const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 2);
            CDib d;
            const bool ok = d.InitDibData(path.c_str()) == 1;
            std::fflush(stderr);
            return ok;
        });
        ASSERT_TRUE(out.finished) << path;
        EXPECT_TRUE(out.result) << path;
        EXPECT_EQ(mvtest::ReadFile(errors), "") << path;
    }
}

// Saves write rows as they are produced: a BMP needs a few megabytes beyond the picture, the
// other types at most half the picture more; each saved file reads back as the picture.
TEST(HostileFiles, SavesStayNearThePicturesSize)
{
    const std::string dir = mvtest::MakeTempDir("savemem");
    constexpr int w = 3000;
    constexpr int h = 2000;
    CDib pic;
    ASSERT_TRUE(pic.InitDibData(24, w, h, 0));
    for (int y = 0; y < h; ++y) {
        BYTE* row = pic.RowBits(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<BYTE>(x);
            row[3 * x + 1] = static_cast<BYTE>(y);
            row[3 * x + 2] = static_cast<BYTE>((x + y) / 32);
        }
    }
    CDib alpha;
    ASSERT_TRUE(alpha.InitDibData(8, w, h, 200));
    const long long pictureKib = static_cast<long long>(pic.GetLineBytes()) * h / 1024;
    struct Case {
        const char* name;
        int type;
        bool withAlpha;
        long long extraKib;
    } const cases[] = {
        {"plain.bmp", DIB_TYPE_BMP, false, 8 * kMib},
        {"alpha.bmp", DIB_TYPE_BMP, true, 8 * kMib},
        {"plain.png", DIB_TYPE_PNG, false, pictureKib / 2},
        {"alpha.png", DIB_TYPE_PNG, true, pictureKib / 2},
        {"plain.jpg", DIB_TYPE_JPEG, false, pictureKib / 2},
        {"plain.tga", DIB_TYPE_TGA, false, pictureKib / 2},
        {"plain.pcx", DIB_TYPE_PCX, false, pictureKib / 2},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.name;
        const Outcome out = Measure([&] {
            return dibcore_internal::WritePicture(path.c_str(), c.type, pic, c.withAlpha ? &alpha : nullptr, 90);
        });
        ASSERT_TRUE(out.finished) << c.name;
        EXPECT_TRUE(out.result) << c.name;
        EXPECT_LE(out.peakKib, c.extraKib) << c.name;
        CDib back;
        ASSERT_EQ(back.InitDibData(path.c_str()), 1) << c.name;
        ASSERT_EQ(back.GetImgWidth(), w) << c.name;
        ASSERT_EQ(back.GetImgHeight(), h) << c.name;
        const int tolerance = c.type == DIB_TYPE_JPEG ? 12 : 0;
        for (const POINT p : {POINT{0, 0}, POINT{w - 1, 0}, POINT{1234, 1789}, POINT{w - 1, h - 1}}) {
            const COLORREF got = back.GetPointColor(p.x, p.y);
            const COLORREF want = pic.GetPointColor(p.x, p.y);
            EXPECT_LE(std::abs(GetRValue(got) - GetRValue(want)), tolerance) << c.name;
            EXPECT_LE(std::abs(GetGValue(got) - GetGValue(want)), tolerance) << c.name;
            EXPECT_LE(std::abs(GetBValue(got) - GetBValue(want)), tolerance) << c.name;
        }
    }
    // The BMP holds the picture's rows byte for byte after the headers.
    const std::string bmp = mvtest::ReadFile(dir + "/plain.bmp");
    const std::size_t rows = static_cast<std::size_t>(pic.GetLineBytes()) * h;
    ASSERT_EQ(bmp.size(), 54 + rows);
    EXPECT_EQ(std::memcmp(bmp.data() + 54, pic.m_pBits, rows), 0);
}

} // namespace hostiletest
