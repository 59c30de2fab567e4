// The types phones and the web make (WebP, JPEG XL, HEIC, AVIF), made at test time by the library:
// what a file is goes by its content, each type decodes as the library decodes it, what the library
// only reads is never written, colour profiles are converted to sRGB, and a file that does not open
// says why.
#include <gtest/gtest.h>

#include "DibTestUtil.h"
#include "tests/common/PictureTypes.h"
#include "tests/common/TestSupport.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/ImageCodec.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace picturetypes_test {

namespace fs = std::filesystem;
using picturetypes::kModernKinds;

constexpr int kW = 64;
constexpr int kH = 48;

int TypeOfFormat(const std::string& format)
{
    return format == "WEBP" ? DIB_TYPE_WEBP
           : format == "JXL" ? DIB_TYPE_JXL
           : format == "HEIC" ? DIB_TYPE_HEIF
           : format == "AVIF" ? DIB_TYPE_AVIF
           : format == "PNG"  ? DIB_TYPE_PNG
           : format == "JPEG" ? DIB_TYPE_JPEG
                              : DIB_TYPE_UNKNOWN;
}

// Largest channel difference between a picture and top-down RGB pixels; -1 on a size mismatch.
int MaxDifference(const CDib& dib, const std::vector<unsigned char>& rgb, int w, int h)
{
    std::vector<unsigned char> rgba;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return dibtest::MaxDifference(dib, rgba, w, h);
}

double Psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    const double mse = sum / static_cast<double>(a.size());
    return mse == 0 ? 999.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<unsigned char> RgbOf(const CDib& dib)
{
    std::vector<unsigned char> rgb;
    for (int y = 0; y < dib.GetImgHeight(); ++y)
        for (int x = 0; x < dib.GetImgWidth(); ++x) {
            const COLORREF c = dib.GetPointColor(x, y);
            rgb.insert(rgb.end(), {GetRValue(c), GetGValue(c), GetBValue(c)});
        }
    return rgb;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PictureTypes, EachTypeIsKnownByItsContentAndReadsAsTheLibraryReadsIt)
{
    const std::string dir = mvtest::MakeTempDir("types");
    const std::vector<unsigned char> rgb = picturetypes::TestRgb(kW, kH);
    for (const auto& kind : kModernKinds) {
        SCOPED_TRACE(kind.format);
        const std::string named = dir + "/photo." + kind.ext;
        ASSERT_TRUE(picturetypes::WritePicture(named, kind.format, kW, kH, rgb));
        int rw = 0, rh = 0;
        std::vector<unsigned char> reference;
        ASSERT_TRUE(picturetypes::ReferenceDecode(named, rw, rh, reference));
        // A copy under a name that says nothing is the same picture.
        const std::string unnamed = dir + "/photo-" + kind.ext + ".bin";
        fs::copy_file(named, unnamed, fs::copy_options::overwrite_existing);
        for (const std::string& path : {named, unnamed}) {
            SCOPED_TRACE(path);
            EXPECT_EQ(ThFindFileType(path.c_str()), TypeOfFormat(kind.format));
            EXPECT_TRUE(ThIsPictureFile(path.c_str()));
            EXPECT_TRUE(ThCanReadType(ThFindFileType(path.c_str())));
            CDib dib;
            ASSERT_EQ(dib.InitDibData(path.c_str()), 1);
            EXPECT_LE(MaxDifference(dib, reference, rw, rh), 1);
            // Its header and a thumbnail, as the browser and the file information read them.
            alignas(8) BYTE info[1064];
            ASSERT_EQ(ThReadBmpInfo(path.c_str(), reinterpret_cast<BITMAPINFO*>(info)), 0);
            EXPECT_EQ(reinterpret_cast<BITMAPINFO*>(info)->bmiHeader.biWidth, kW);
            alignas(8) BYTE fitted[1064];
            BYTE* bits = nullptr;
            ASSERT_NE(ThLoadFittedDib(reinterpret_cast<BITMAPINFO*>(fitted), &bits, nullptr, path.c_str(),
                                      SIZE{32, 32}, RECT{-1, -1, -1, -1}, 0, RGB(255, 255, 255)),
                      0);
            EXPECT_EQ(reinterpret_cast<BITMAPINFO*>(fitted)->bmiHeader.biWidth, 32);
            EXPECT_EQ(reinterpret_cast<BITMAPINFO*>(fitted)->bmiHeader.biHeight, 24);
            // The thumbnail's top left corner (last row bottom-up) has the picture's colour there.
            const BYTE* corner = bits + DibLineBytes(32, 24) * 23;
            EXPECT_NEAR(corner[2], reference[0], 12);
            EXPECT_NEAR(corner[1], reference[1], 12);
            ThFreeDibBits(bits);
        }
    }
}

TEST(PictureTypes, TheNameIsOnlyAHint)
{
    const std::string dir = mvtest::MakeTempDir("hint");
    const std::vector<unsigned char> rgb = picturetypes::TestRgb(kW, kH);
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/real.png", "PNG", kW, kH, rgb));
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/real.webp", "WEBP", kW, kH, rgb, 100));
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/real.jpg", "JPEG", kW, kH, rgb, 95));
    WriteAll(dir + "/notes.txt", "no picture here, only words\n");
    struct Case {
        const char* source;
        const char* name;
        int type;        // what ThFindFileType says
        bool listed;     // whether the browser lists it
    } const cases[] = {
        {"real.png", "png-named.jpg", DIB_TYPE_PNG, true},
        {"real.webp", "webp-named.png", DIB_TYPE_WEBP, true},
        {"real.jpg", "jpeg-named.heic", DIB_TYPE_JPEG, true},
        {"real.png", "png-named.txt", DIB_TYPE_PNG, true},
        {"notes.txt", "words.txt", DIB_TYPE_UNKNOWN, false},
        // A name of a picture type is listed so that opening it can say what is wrong with it.
        {"notes.txt", "words.jpg", DIB_TYPE_UNKNOWN, true},
        // Alpha companions hold bitmaps but are never pictures of their own.
        {"real.png", "x.png.rgn", DIB_TYPE_PNG, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        fs::copy_file(dir + "/" + c.source, path, fs::copy_options::overwrite_existing);
        EXPECT_EQ(ThFindFileType(path.c_str()), c.type);
        EXPECT_EQ(ThIsPictureFile(path.c_str()) != FALSE, c.listed);
        if (c.type == DIB_TYPE_UNKNOWN)
            continue;
        // It opens as what it is, and the codec takes it by that type.
        CImageCodec codec(path.c_str(), ThFindFileType(path.c_str()));
        ASSERT_TRUE(codec.IsValid());
        EXPECT_EQ(codec.GetWidth(), static_cast<DWORD>(kW));
    }
}

TEST(PictureTypes, WhatTheLibraryOnlyReadsIsNeverWritten)
{
    const std::string dir = mvtest::MakeTempDir("readonly");
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/a.png", "PNG", kW, kH, picturetypes::TestRgb(kW, kH)));
    struct Case {
        const char* target;
        int type;
        bool written;
    } const cases[] = {
        {"b.heic", DIB_TYPE_HEIF, false},
        {"b.avif", DIB_TYPE_AVIF, false},
        {"b.webp", DIB_TYPE_WEBP, true},
        {"b.jxl", DIB_TYPE_JXL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const std::string target = dir + "/" + c.target;
        EXPECT_TRUE(ThCanReadType(c.type));
        EXPECT_EQ(ThCanWriteType(c.type) != FALSE, c.written);
        EXPECT_EQ(ThConvertFileToFile((dir + "/a.png").c_str(), target.c_str(), 90), c.written ? 1 : 0);
        EXPECT_EQ(fs::exists(target), c.written);
        if (c.written) {
            EXPECT_EQ(ThFindFileType(target.c_str()), c.type);
        }
    }
}

// PSNR of a picture file read back against the pixels it was written from.
double PsnrOfFile(const std::string& path, const std::vector<unsigned char>& rgb)
{
    CDib again;
    return again.InitDibData(path.c_str()) == 1 ? Psnr(RgbOf(again), rgb) : 0.0;
}

TEST(PictureTypes, AWrittenWebpOrJpegXlOpensAgainEqualOrClose)
{
    // A camera photograph's detail, the hardest part of a page to keep.
    const std::string dir = mvtest::MakeTempDir("export");
    const std::string photo = MIROVEL_TEST_DATA "/LadyBirdCrop160x96.png";
    CDib original;
    ASSERT_EQ(original.InitDibData(photo.c_str()), 1);
    const std::vector<unsigned char> rgb = RgbOf(original);
    struct Case {
        const char* name;
        int type;
        int quality;
        double minPsnr; // 999: equal
        bool likeJpeg;  // at most 1.5 dB below a JPEG of the same quality
    } const cases[] = {
        {"lossless.webp", DIB_TYPE_WEBP, 100, 999.0, false},
        {"fine.webp", DIB_TYPE_WEBP, 95, 40.0, false},
        {"export.webp", DIB_TYPE_WEBP, 75, 30.0, true},
        // The writer's top quality is the one below lossless, which it cannot write.
        {"top.jxl", DIB_TYPE_JXL, 100, 40.0, false},
        {"export.jxl", DIB_TYPE_JXL, 75, 30.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageCodec page(photo.c_str(), DIB_TYPE_PNG);
        ASSERT_TRUE(page.IsValid());
        page.SetJpegQuality(static_cast<BYTE>(c.quality));
        const std::string out = dir + "/" + c.name;
        ASSERT_TRUE(page.Save(out.c_str(), c.type));
        EXPECT_EQ(ThFindFileType(out.c_str()), c.type);
        const double psnr = PsnrOfFile(out, rgb);
        EXPECT_GE(psnr, c.minPsnr);
        if (c.minPsnr < 999.0) {
            EXPECT_LT(psnr, 999.0) << "a lossy file came out equal";
        }
        if (c.likeJpeg) {
            const std::string jpeg = out + ".jpg";
            ASSERT_TRUE(page.Save(jpeg.c_str(), DIB_TYPE_JPEG));
            EXPECT_GE(psnr, PsnrOfFile(jpeg, rgb) - 1.5);
        }
    }
}

// A thumbnail of a picture file fitted into a square box, as the browser makes it; its pixel at
// (x, y) from the top left, and its size. Empty when none is made.
struct Thumb {
    int w = 0;
    int h = 0;
    std::vector<BYTE> rows; // bottom-up, 24-bit
    COLORREF At(int x, int y) const
    {
        const BYTE* p = rows.data() + DibLineBytes(w, 24) * static_cast<std::size_t>(h - 1 - y) + 3 * x;
        return RGB(p[2], p[1], p[0]);
    }
};
Thumb ThumbOf(const std::string& path, int box)
{
    Thumb t;
    alignas(8) BYTE fitted[1064];
    BYTE* bits = nullptr;
    if (!ThLoadFittedDib(reinterpret_cast<BITMAPINFO*>(fitted), &bits, nullptr, path.c_str(), SIZE{box, box},
                         RECT{-1, -1, -1, -1}, 0, RGB(255, 255, 255)) ||
        bits == nullptr)
        return t;
    t.w = reinterpret_cast<BITMAPINFO*>(fitted)->bmiHeader.biWidth;
    t.h = reinterpret_cast<BITMAPINFO*>(fitted)->bmiHeader.biHeight;
    t.rows.assign(bits, bits + DibLineBytes(t.w, 24) * t.h);
    ThFreeDibBits(bits);
    return t;
}

TEST(PictureTypes, ColourProfilesAreConvertedToSrgbAndNoneIsSrgb)
{
    const std::string dir = mvtest::MakeTempDir("icc");
    const unsigned char green[3] = {40, 170, 60};
    constexpr int kSide = 128;
    struct Case {
        const char* name;
        picturetypes::Gamut gamut;
        const char* format;
        int thumbnailBox; // a HEIC's embedded thumbnail, 0 none
    } const cases[] = {
        {"adobe.png", picturetypes::Gamut::AdobeRgb, "PNG", 0},
        {"adobe.jpg", picturetypes::Gamut::AdobeRgb, "JPEG", 0},
        {"p3.png", picturetypes::Gamut::DisplayP3, "PNG", 0},
        {"p3.jpg", picturetypes::Gamut::DisplayP3, "JPEG", 0},
        {"adobe.webp", picturetypes::Gamut::AdobeRgb, "WEBP", 0},
        {"p3.webp", picturetypes::Gamut::DisplayP3, "WEBP", 0},
        {"adobe.heic", picturetypes::Gamut::AdobeRgb, "HEIC", 0},
        {"p3.heic", picturetypes::Gamut::DisplayP3, "HEIC", 0},
        // The thumbnail carries no profile of its own: it has its picture's.
        {"p3-thumb.heic", picturetypes::Gamut::DisplayP3, "HEIC", kSide / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> profile = picturetypes::MakeProfile(c.gamut);
        ASSERT_FALSE(profile.empty());
        unsigned char want[3];
        picturetypes::ProfileToSrgb(profile, green, want);
        // The profile moves this colour well away from its numbers.
        EXPECT_GT(std::abs(int(want[0]) - green[0]) + std::abs(int(want[2]) - green[2]), 10);
        const std::string with = dir + "/" + c.name;
        const std::string without = dir + "/plain-" + c.name;
        ASSERT_TRUE(picturetypes::WriteFlatWithProfile(with, c.format, kSide, kSide, green, profile, c.thumbnailBox));
        ASSERT_TRUE(picturetypes::WriteFlatWithProfile(without, c.format, kSide, kSide, green, {}, c.thumbnailBox));
        struct Read {
            const std::string& path;
            const unsigned char* expected;
        } const reads[] = {{with, want}, {without, green}};
        for (const Read& r : reads) {
            SCOPED_TRACE(r.path);
            CDib dib;
            ASSERT_EQ(dib.InitDibData(r.path.c_str()), 1);
            // The opened picture and its thumbnail (the embedded one where the file has it).
            const Thumb thumb = ThumbOf(r.path, kSide / 2);
            ASSERT_EQ(thumb.w, kSide / 2);
            for (const COLORREF shown : {dib.GetPointColor(kSide / 2, kSide / 2), thumb.At(kSide / 4, kSide / 4)}) {
                EXPECT_NEAR(GetRValue(shown), r.expected[0], 2);
                EXPECT_NEAR(GetGValue(shown), r.expected[1], 2);
                EXPECT_NEAR(GetBValue(shown), r.expected[2], 2);
            }
            // Written as a PNG it keeps the converted colour, read back without any conversion.
            CImageCodec codec(r.path.c_str(), DIB_TYPE_UNKNOWN);
            ASSERT_TRUE(codec.IsValid());
            const std::string png = r.path + ".out.png";
            ASSERT_TRUE(codec.Save(png.c_str(), DIB_TYPE_PNG));
            int w = 0, h = 0;
            std::vector<unsigned char> back;
            ASSERT_TRUE(picturetypes::ReferenceDecode(png, w, h, back));
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(back[((kSide / 2) * w + kSide / 2) * 3 + k], r.expected[k], 2);
        }
    }
}

// A PNG chunk with its length and check.
std::string PngChunk(const char* type, const std::string& data)
{
    std::string chunk;
    const auto be32 = [&chunk](unsigned v) {
        for (int s = 24; s >= 0; s -= 8)
            chunk += static_cast<char>((v >> s) & 0xFF);
    };
    be32(static_cast<unsigned>(data.size()));
    const std::string body = std::string(type, 4) + data;
    chunk += body;
    be32(static_cast<unsigned>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return chunk;
}

TEST(PictureTypes, ExifOrientationOfAPngIsHonoured)
{
    const std::string dir = mvtest::MakeTempDir("orient");
    const std::vector<unsigned char> rgb = picturetypes::TestRgb(kW, kH);
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/upright.png", "PNG", kW, kH, rgb));
    // An Exif block (big-endian TIFF) whose one field says: stored a quarter turn anticlockwise.
    const std::string exif("MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    std::string png = ReadAll(dir + "/upright.png");
    const std::size_t afterHeader = 8 + 12 + 13; // signature and IHDR
    png.insert(afterHeader, PngChunk("eXIf", exif));
    WriteAll(dir + "/turned.png", png);
    CDib dib;
    ASSERT_EQ(dib.InitDibData((dir + "/turned.png").c_str()), 1);
    ASSERT_EQ(dib.GetImgWidth(), kH);
    ASSERT_EQ(dib.GetImgHeight(), kW);
    // Turned a quarter clockwise: the stored top left lands at the top right.
    const COLORREF c = dib.GetPointColor(kH - 1, 0);
    EXPECT_EQ(GetRValue(c), rgb[0]);
    EXPECT_EQ(GetGValue(c), rgb[1]);
    EXPECT_EQ(GetBValue(c), rgb[2]);
}

TEST(PictureTypes, ExifOrientationOfAWebpIsHonouredOpenedAndInItsThumbnail)
{
    const std::string dir = mvtest::MakeTempDir("webp-orient");
    const std::vector<unsigned char> rgb = picturetypes::TestRgb(kW, kH);
    // Where the stored picture's top left corner is seen, on the opened picture and on a thumbnail
    // of half its size.
    struct Case {
        int orientation;
        bool swapped;
        bool right;
        bool bottom;
    } const cases[] = {
        {1, false, false, false}, {2, false, true, false}, {3, false, true, true},
        {6, true, true, false},   {8, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const std::string path = dir + "/turned" + std::to_string(c.orientation) + ".webp";
        ASSERT_TRUE(picturetypes::WritePicture(path, "WEBP", kW, kH, rgb, 100));
        if (c.orientation != 1)
            ASSERT_TRUE(picturetypes::TagWebpOrientation(path, c.orientation));
        const int w = c.swapped ? kH : kW;
        const int h = c.swapped ? kW : kH;
        CDib dib;
        ASSERT_EQ(dib.InitDibData(path.c_str()), 1);
        ASSERT_EQ(dib.GetImgWidth(), w);
        ASSERT_EQ(dib.GetImgHeight(), h);
        const COLORREF opened = dib.GetPointColor(c.right ? w - 1 : 0, c.bottom ? h - 1 : 0);
        EXPECT_EQ(GetRValue(opened), rgb[0]);
        EXPECT_EQ(GetGValue(opened), rgb[1]);
        const Thumb thumb = ThumbOf(path, kW / 2);
        ASSERT_EQ(thumb.w, w / 2);
        ASSERT_EQ(thumb.h, h / 2);
        const COLORREF shown = thumb.At(c.right ? w / 2 - 1 : 0, c.bottom ? h / 2 - 1 : 0);
        EXPECT_NEAR(GetRValue(shown), rgb[0], 12);
        EXPECT_NEAR(GetGValue(shown), rgb[1], 12);
    }
}

TEST(PictureTypes, AHeicThumbnailIsTheEmbeddedOneWhenLargeEnough)
{
    const std::string dir = mvtest::MakeTempDir("heic-thumb");
    constexpr int kPhotoW = 256;
    constexpr int kPhotoH = 192;
    constexpr int kThumbW = 96; // 96 x 72 embedded
    const std::vector<unsigned char> picture(static_cast<std::size_t>(kPhotoW) * kPhotoH * 3, 40);
    std::vector<unsigned char> other = picture;
    for (std::size_t i = 0; i < other.size(); i += 3)
        other[i] = 220; // the embedded thumbnail is red, the picture dark grey
    const std::string path = dir + "/phone.heic";
    ASSERT_TRUE(picturetypes::WriteHeicWithOwnThumbnail(path, kPhotoW, kPhotoH, picture, other, kThumbW));
    struct Case {
        int box;
        int red; // what the thumbnail shows
    } const cases[] = {{kThumbW / 2, 220}, {kThumbW, 220}, {kThumbW + 8, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const Thumb thumb = ThumbOf(path, c.box);
        ASSERT_EQ(thumb.w, c.box);
        EXPECT_NEAR(GetRValue(thumb.At(thumb.w / 2, thumb.h / 2)), c.red, 6);
    }
    // Opened, it is the picture itself.
    CDib dib;
    ASSERT_EQ(dib.InitDibData(path.c_str()), 1);
    EXPECT_EQ(dib.GetImgWidth(), kPhotoW);
    EXPECT_NEAR(GetRValue(dib.GetPointColor(kPhotoW / 2, kPhotoH / 2)), 40, 6);
}

TEST(PictureTypes, AFileThatDoesNotOpenSaysWhich)
{
    const std::string dir = mvtest::MakeTempDir("why");
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/whole.webp", "WEBP", kW, kH, picturetypes::TestRgb(kW, kH), 90));
    ASSERT_TRUE(picturetypes::WritePicture(dir + "/whole.heic", "HEIC", kW, kH, picturetypes::TestRgb(kW, kH), 90));
    const std::string webp = ReadAll(dir + "/whole.webp");
    const std::string heic = ReadAll(dir + "/whole.heic");
    // A JPEG 2000 signature box and file type box: a picture type this library has no decoder for.
    const std::string jp2("\0\0\0\x0cjP  \r\n\x87\n\0\0\0\x14" "ftypjp2 \0\0\0\0jp2 ", 32);
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } const cases[] = {
        {"notes.jpg", "only words, no picture at all\n", "is not a picture"},
        {"scan.jp2", jp2 + std::string(64, '\0'), "is a JP2 file, a type of picture this system cannot read"},
        {"cut.webp", webp.substr(0, webp.size() / 2), "is a damaged WebP picture"},
        {"cut.heic", heic.substr(0, heic.size() * 2 / 3), "is a damaged HEIC/HEIF picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        WriteAll(path, c.bytes);
        CDib dib;
        EXPECT_NE(dib.InitDibData(path.c_str()), 1);
        EXPECT_EQ(ThWhyUnreadable(path.c_str()), CString(c.why));
    }
}

} // namespace picturetypes_test
