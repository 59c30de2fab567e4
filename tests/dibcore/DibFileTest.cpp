/*
 * Writes picture files into temporary folders and checks how CDib and the Th functions recognise,
 * load, convert, fit and save them. Inputs are either fixtures written by format name or byte
 * strings built by hand, which lets a test set single header fields. Expected pixels are kept as
 * four bytes each, top row first, while BMP and icon data run bottom row first, so the builders
 * flip rows. InitDibData on a path gives 1 or -1; InitFrameDib gives non-zero or 0 and may hand
 * back a separate alpha picture that the test deletes. Failed calls are also checked for what they
 * must leave untouched: the picture, the target file and the folder.
 */
#include <gtest/gtest.h>

#include "MagickFixtures.h"
#include "DibTestUtil.h"
#include "tests/common/TestSupport.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

// One file format with the result expected from loading it. With alpha set, InitFrameDib must
// produce an 8-bit alpha picture; without it the alpha pointer must stay null.
struct TypeCase {
    const char* format; // GraphicsMagick writer
    const char* ext;
    int type;
    int tolerance; // lossy formats may differ this much per channel
    bool alpha;    // the fixture keeps an alpha channel
};

// Drives both the reading test and the damaged-file test. The latter derives its expected file
// count from the size of this table, so a new row is accounted for there without further edits.
const TypeCase kReadable[] = {
    {"BMP3", "bmp", DIB_TYPE_BMP, 0, false},   {"GIF", "gif", DIB_TYPE_GIF, 0, false},
    {"JPEG", "jpg", DIB_TYPE_JPEG, 40, false}, {"PNG", "png", DIB_TYPE_PNG, 0, true},
    {"TIFF", "tif", DIB_TYPE_TIFF, 0, true},   {"TGA", "tga", DIB_TYPE_TGA, 0, true},
    {"PCX", "pcx", DIB_TYPE_PCX, 0, false},
};

std::string Join(const std::string& dir, const std::string& name)
{
    return dir + "/" + name;
}

// Overwrites two bytes in place, low byte first: 124 becomes 7C 00. The string must already reach
// past at + 1, because nothing here grows it.
void PutLe16(std::string& s, std::size_t at, unsigned v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
// Same contract as PutLe16 but for four bytes, so at + 3 must lie inside the string.
void PutLe32(std::string& s, std::size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A 24-bit BMP with a 124-byte header: w x h, every pixel (x, y) = (r, g, b) = (10x, 20y, 30).
std::string Bmp24WithLargeHeader(int w, int h)
{
    // Rows are rounded up to whole 32-bit words: w = 4 gives (96 + 31) / 32 = 3 words, 12 bytes,
    // and w = 5 gives 4 words, 16 bytes.
    const unsigned stride = ((w * 24 + 31) / 32) * 4;
    // Starting from zeros leaves every field not set below at 0, which for the compression field
    // means plain uncompressed rows.
    std::string s(14 + 124 + stride * h, '\0');
    s[0] = 'B';
    s[1] = 'M';
    PutLe32(s, 2, static_cast<unsigned>(s.size()));
    // Offset of the pixel data, 138: the 14-byte file header plus the 124-byte info header. No
    // colour table lies between them.
    PutLe32(s, 10, 14 + 124);
    PutLe32(s, 14, 124);
    PutLe32(s, 18, w);
    PutLe32(s, 22, h);
    PutLe16(s, 26, 1);
    PutLe16(s, 28, 24);
    // Channel masks with an alpha mask, as some writers fill them in for 24-bit files too: the
    // decoder then reports an alpha channel that the pixels do not have.
    PutLe32(s, 14 + 40, 0x00FF0000);
    PutLe32(s, 14 + 44, 0x0000FF00);
    PutLe32(s, 14 + 48, 0x000000FF);
    PutLe32(s, 14 + 52, 0xFF000000);
    PutLe32(s, 14 + 56, 0x73524742); // colour space "sRGB"
    // A positive height means bottom-up storage, so stored row 0 holds y = h - 1. With h = 3 the
    // stored order is y = 2, 1, 0.
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        for (int x = 0; x < w; ++x) {
            // Bytes within a pixel go blue, green, red. The formulas fit a byte only while 20 * y
            // and 10 * x stay below 256, so keep the pictures small.
            const std::size_t at = 14 + 124 + row * stride + 3 * x;
            s[at] = 30;
            s[at + 1] = static_cast<char>(20 * y);
            s[at + 2] = static_cast<char>(10 * x);
        }
    }
    return s;
}

// An icon whose only image is a 32-bit bitmap with real alpha: pixel (x, y) has alpha 40 + 60x.
std::string Icon32(int w, int h)
{
    // An icon image is its header, the 32-bit colour rows and a 1-bit mask padded to four bytes a
    // row. For 4 x 2 that is 40 + 32 + 8 = 80 bytes, and the file is 22 bytes longer.
    const unsigned xorBytes = w * 4 * h;
    const unsigned andStride = ((w + 31) / 32) * 4;
    const unsigned image = 40 + xorBytes + andStride * h;
    std::string s(6 + 16 + image, '\0');
    PutLe16(s, 2, 1);
    PutLe16(s, 4, 1);
    s[6] = static_cast<char>(w);
    s[7] = static_cast<char>(h);
    PutLe16(s, 6 + 4, 1);
    PutLe16(s, 6 + 6, 32);
    PutLe32(s, 6 + 8, image);
    // The image follows the 6-byte icon header and its single 16-byte directory entry, hence
    // offset 22.
    PutLe32(s, 6 + 12, 22);
    PutLe32(s, 22, 40);
    PutLe32(s, 26, w);
    // Icon headers give the height of the colour rows and the mask together, so the value is twice
    // the visible height.
    PutLe32(s, 30, 2 * h);
    PutLe16(s, 34, 1);
    PutLe16(s, 36, 32);
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        for (int x = 0; x < w; ++x) {
            // Pixels start at 62 = 6 + 16 + 40. The mask after them stays zero, leaving
            // transparency to the alpha bytes alone.
            const std::size_t at = 62 + (row * w + x) * 4;
            s[at] = static_cast<char>(200);
            s[at + 1] = static_cast<char>(20 * y);
            s[at + 2] = static_cast<char>(10 * x);
            // Stays within a byte up to x = 3, which gives 220; a fifth column would wrap.
            s[at + 3] = static_cast<char>(40 + 60 * x);
        }
    }
    return s;
}

} // namespace

// The type comes from the last extension of the final path part, in either letter case. So
// "x.jpg.rgn" counts as a BMP, and the dot in "dir.png/file" belongs to the folder and gives no
// type.
TEST(DibFile, FindsTypesByName)
{
    struct Case {
        const char* name;
        int type;
    } cases[] = {
        {"/a/b.BMP", DIB_TYPE_BMP},  {"x.dib", DIB_TYPE_BMP},
        {"x.jpeg", DIB_TYPE_JPEG},   {"x.JPG", DIB_TYPE_JPEG},
        {"x.gif", DIB_TYPE_GIF},     {"x.png", DIB_TYPE_PNG},
        {"x.ico", DIB_TYPE_ICO},     {"x.tiff", DIB_TYPE_TIFF},
        {"x.tga", DIB_TYPE_TGA},     {"x.pcx", DIB_TYPE_PCX},
        {"x.jpg.rgn", DIB_TYPE_BMP}, {"x.txt", DIB_TYPE_UNKNOWN},
        {"noext", DIB_TYPE_UNKNOWN}, {"dir.png/file", DIB_TYPE_UNKNOWN},
        {"", DIB_TYPE_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThFindType(c.name), c.type) << c.name;
    EXPECT_EQ(ThFindType(nullptr), DIB_TYPE_UNKNOWN);
}

// Loads each format twice, once as a plain picture and once as a 24-bit frame with separate alpha,
// and compares both with the pixels that went into the fixture.
TEST(DibFile, ReadsEveryTypeWithItsPixels)
{
    const std::string dir = mvtest::MakeTempDir("types");
    const int w = 5, h = 3;
    for (const TypeCase& c : kReadable) {
        const auto px = dibtest::TestPixels(w, h, c.alpha);
        const std::string path = Join(dir, std::string("fixture.") + c.ext);
        ASSERT_TRUE(dibtest::WriteFixture(path, c.format, w, h, px, c.alpha)) << c.format;
        EXPECT_EQ(ThFindType(path.c_str()), c.type);

        CDib dib;
        ASSERT_EQ(dib.InitDibData(path.c_str()), 1) << c.format;
        // The comparison needs 24-bit pixels, so a copy is converted and the picture as loaded
        // keeps its own depth.
        CDib colour;
        ASSERT_TRUE(colour.CopyDib(&dib));
        ASSERT_TRUE(colour.ConvertTo24Bit());
        EXPECT_LE(dibtest::MaxDifference(colour, px, w, h), c.tolerance) << c.format;
        // The upper bound alone would also accept a negative result, so this line makes sure one
        // fails the test.
        EXPECT_GE(dibtest::MaxDifference(colour, px, w, h), 0) << c.format;

        CDib frame;
        CDib* alpha = nullptr;
        ASSERT_NE(frame.InitFrameDib(alpha, path.c_str()), 0) << c.format;
        EXPECT_EQ(frame.GetBitCount(), 24);
        if (c.alpha) {
            ASSERT_NE(alpha, nullptr) << c.format;
            EXPECT_EQ(alpha->GetBitCount(), 8);
            // Checks row 1. Its alpha bytes start one row into px: for w = 5 and x = 0 the index
            // is (5 + 0) * 4 + 3 = 23.
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(GetRValue(alpha->GetPointColor(x, 1)), px[(w + x) * 4 + 3])
                    << c.format << " x " << x;
        } else {
            EXPECT_EQ(alpha, nullptr) << c.format;
        }
        delete alpha;
    }
}

TEST(DibFile, PalettedFilesKeepTheirDepth)
{
    const std::string dir = mvtest::MakeTempDir("pal");
    // Two colours in a GIF: a 1-bit picture as loaded.
    std::vector<unsigned char> px(4 * 4 * 4, 255);
    // Blackens pixels 0, 3, 6, 9, 12 and 15 of the white 4 x 4 picture. Pixel 0 is therefore black
    // and pixel 1 white, the two that are checked after loading.
    for (int i = 0; i < 16; i += 3)
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 0;
    const std::string path = Join(dir, "two.gif");
    ASSERT_TRUE(dibtest::WriteFixture(path, "GIF", 4, 4, px, false));
    CDib dib;
    ASSERT_EQ(dib.InitDibData(path.c_str()), 1);
    // Any paletted depth is accepted; what must not happen is an expansion to 24 bits on load.
    EXPECT_LE(dib.GetBitCount(), 8);
    EXPECT_EQ(dib.GetPointColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(dib.GetPointColor(1, 0), RGB(255, 255, 255));
}

// The header carries an alpha mask although 24-bit pixels have no room for alpha. Taking the mask
// at its word would yield an alpha picture, so the pointer must stay null.
TEST(DibFile, BmpWithLargeHeaderHasNoAlpha)
{
    const std::string path = Join(mvtest::MakeTempDir("v5"), "v5.bmp");
    ASSERT_TRUE(mvtest::WriteFile(path, Bmp24WithLargeHeader(4, 3)));
    CDib dib;
    CDib* alpha = nullptr;
    ASSERT_NE(dib.InitFrameDib(alpha, path.c_str()), 0);
    EXPECT_EQ(alpha, nullptr);
    // From the builder's formula for x = 3, y = 2: red 10 * 3, green 20 * 2, blue 30. A load that
    // forgot the row flip would show green 0 here.
    EXPECT_EQ(dib.GetPointColor(3, 2), RGB(30, 40, 30));
    CDib plain;
    ASSERT_EQ(plain.InitDibData(path.c_str()), 1);
    EXPECT_EQ(plain.GetBitCount(), 24);
    delete alpha;
}

// Alpha must come back with its graded values 40, 100, 160 and 220, not reduced to the on-or-off
// form of the icon's 1-bit mask.
TEST(DibFile, IconKeepsItsAlphaChannel)
{
    const std::string path = Join(mvtest::MakeTempDir("ico"), "a.ico");
    ASSERT_TRUE(mvtest::WriteFile(path, Icon32(4, 2)));
    EXPECT_EQ(ThFindType(path.c_str()), DIB_TYPE_ICO);
    CDib dib;
    CDib* alpha = nullptr;
    ASSERT_NE(dib.InitFrameDib(alpha, path.c_str()), 0);
    ASSERT_NE(alpha, nullptr);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetRValue(alpha->GetPointColor(x, 0)), 40 + 60 * x) << x;
        EXPECT_EQ(dib.GetPointColor(x, 1), RGB(10 * x, 20, 200));
    }
    delete alpha;
}

// Converts one PNG with alpha into several formats and loads each result again. Formats that keep
// alpha must return colours and alpha exactly; the others must show the picture blended over
// white.
TEST(DibFile, WrittenFilesReadBack)
{
    const std::string dir = mvtest::MakeTempDir("write");
    const int w = 6, h = 4;
    const auto px = dibtest::TestPixels(w, h, true);
    const std::string source = Join(dir, "source.png");
    ASSERT_TRUE(dibtest::WriteFixture(source, "PNG", w, h, px, true));
    struct Case {
        const char* ext;
        int tolerance;
        bool alphaKept;
    } cases[] = {{"bmp", 0, true}, {"png", 0, true}, {"tga", 0, true}, {"pcx", 0, false}, {"jpg", 40, false}};
    for (const Case& c : cases) {
        const std::string target = Join(dir, std::string("out.") + c.ext);
        ASSERT_EQ(ThConvertFileToFile(source.c_str(), target.c_str(), 95), 1) << c.ext;
        CDib dib;
        CDib* alpha = nullptr;
        ASSERT_NE(dib.InitFrameDib(alpha, target.c_str()), 0) << c.ext;
        if (c.alphaKept) {
            ASSERT_NE(alpha, nullptr) << c.ext;
            EXPECT_LE(dibtest::MaxDifference(dib, px, w, h), c.tolerance) << c.ext;
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(GetRValue(alpha->GetPointColor(x, 2)), px[(2 * w + x) * 4 + 3]) << c.ext;
        } else {
            // Without alpha the picture lies over white: the opaque left column is unchanged and
            // the fully transparent right column is white.
            EXPECT_EQ(alpha, nullptr) << c.ext;
            const COLORREF left = dib.GetPointColor(0, 1);
            // Index w * 4 is the red byte of the first pixel in row 1, matching the point read
            // above. The extra 1 leaves room for rounding in the blend, even for lossless formats.
            EXPECT_NEAR(GetRValue(left), px[(w + 0) * 4], c.tolerance + 1) << c.ext;
            EXPECT_NEAR(GetGValue(dib.GetPointColor(w - 1, 1)), 255, c.tolerance + 1) << c.ext;
        }
        delete alpha;
    }
}

TEST(DibFile, JpegQualityIsHonoured)
{
    const std::string dir = mvtest::MakeTempDir("q");
    CDib noise;
    // Busy detail makes the JPEG size depend strongly on quality; a flat picture would compress
    // well at either setting. The blue term stays in range because x ^ y is at most 63, giving
    // 252.
    dibtest::Fill24(noise, 64, 64,
                    [](int x, int y) { return RGB((x * 37 + y * 91) % 256, (x * y) % 256, (x ^ y) * 4); });
    const std::string src = Join(dir, "noise.bmp");
    ASSERT_TRUE(noise.SaveDibData(src.c_str()));
    const std::string low = Join(dir, "low.jpg");
    const std::string high = Join(dir, "high.jpg");
    ASSERT_EQ(ThConvertFileToFile(src.c_str(), low.c_str(), 10), 1);
    ASSERT_EQ(ThConvertFileToFile(src.c_str(), high.c_str(), 95), 1);
    // A quality argument that was ignored would give files of equal size, so the factor of two
    // leaves a clear margin.
    EXPECT_LT(std::filesystem::file_size(low) * 2, std::filesystem::file_size(high));
}

TEST(DibFile, SaveDibDataKeepsEveryDepthExactly)
{
    const std::string dir = mvtest::MakeTempDir("bmp");
    for (int bits : {1, 4, 8, 24, 32}) {
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(bits, 7, 3, 0));
        // Fills whole stored rows, padding included, with a pattern that wraps at 256: byte 7 is
        // 270 - 256 = 14.
        const std::size_t n = std::size_t(dib.GetLineBytes()) * 3;
        for (std::size_t i = 0; i < n; ++i)
            dib.m_pBits[i] = static_cast<BYTE>(i * 37 + 11);
        // An unusual palette entry shows that the colour table is saved and loaded too, rather
        // than replaced by a default one.
        if (bits <= 8)
            dib.m_pBMI->bmiColors[1] = RGBQUAD{1, 2, 3, 0};
        const std::string path = Join(dir, "d" + std::to_string(bits) + ".bmp");
        ASSERT_TRUE(dib.SaveDibData(path.c_str()));
        CDib back;
        ASSERT_EQ(back.InitDibData(path.c_str()), 1) << bits;
        // Both sides are expanded to 24 bits, so the comparison covers visible colours at every
        // depth and ignores padding bytes.
        CDib a, b;
        ASSERT_TRUE(a.CopyDib(&dib) && a.ConvertTo24Bit());
        ASSERT_TRUE(b.CopyDib(&back) && b.ConvertTo24Bit());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(a.GetPointColor(x, y), b.GetPointColor(x, y))
                    << bits << " bits at " << x << "," << y;
    }
}

// Collects unreadable paths of several kinds and runs every loading entry point on each. A failure
// must leave the earlier picture, the null output pointers, the existing target file and the
// folder contents as they were.
TEST(DibFile, BadFilesFailAndChangeNothing)
{
    const std::string dir = mvtest::MakeTempDir("bad");
    const int w = 40, h = 30;
    const auto px = dibtest::TestPixels(w, h, false);
    std::vector<std::string> broken;
    for (const TypeCase& c : kReadable) {
        const std::string path = Join(dir, std::string("whole.") + c.ext);
        ASSERT_TRUE(dibtest::WriteFixture(path, c.format, w, h, px, false));
        const std::string bytes = mvtest::ReadFile(path);
        // Cut after the header, in the middle of the pixel data.
        const std::string cut = Join(dir, std::string("cut.") + c.ext);
        ASSERT_TRUE(mvtest::WriteFile(cut, bytes.substr(0, bytes.size() / 2)));
        // A JPEG cut in its pixel data shows the rows that arrived (PictureFiles tests).
        if (c.type != DIB_TYPE_JPEG)
            broken.push_back(cut);
    }
    std::string bmp = Bmp24WithLargeHeader(4, 3);
    PutLe32(bmp, 18, 30001); // wider than allowed
    broken.push_back(Join(dir, "wide.bmp"));
    ASSERT_TRUE(mvtest::WriteFile(broken.back(), bmp));
    bmp = Bmp24WithLargeHeader(4, 3);
    // At 24 bits this claims 60000 * 20000 = 1.2 billion bytes of pixels, while the file has 174
    // bytes in all. The sides are within the limit that wide.bmp breaks, so the missing data has
    // to be noticed.
    PutLe32(bmp, 18, 20000); // a header promising far more pixels than the file holds
    PutLe32(bmp, 22, 20000);
    broken.push_back(Join(dir, "short.bmp"));
    ASSERT_TRUE(mvtest::WriteFile(broken.back(), bmp));
    broken.push_back(Join(dir, "empty.png"));
    ASSERT_TRUE(mvtest::WriteFile(broken.back(), ""));
    broken.push_back(Join(dir, "text.jpg"));
    ASSERT_TRUE(mvtest::WriteFile(broken.back(), "this is not a picture at all"));
    broken.push_back(Join(dir, "missing.png"));
    broken.push_back(dir); // a folder

    // The target already exists, so a conversion that opened or truncated it before the source was
    // read would lose its text.
    const std::string target = Join(dir, "target.png");
    ASSERT_TRUE(mvtest::WriteFile(target, "keep me"));
    for (const std::string& path : broken) {
        CDib dib;
        // A known picture of 2 x 2 bytes of 77 makes any partial overwrite by the failing load
        // visible.
        ASSERT_TRUE(dib.InitDibData(24, 2, 2, 77));
        EXPECT_EQ(dib.InitDibData(path.c_str()), -1) << path;
        EXPECT_EQ(dib.GetImgWidth(), 2) << path;
        EXPECT_EQ(dib.m_pBits[0], 77) << path;
        CDib* alpha = nullptr;
        EXPECT_EQ(dib.InitFrameDib(alpha, path.c_str()), 0) << path;
        EXPECT_EQ(alpha, nullptr);
        EXPECT_EQ(ThConvertFileToFile(path.c_str(), target.c_str(), 75), 0) << path;
        // An array of 27 serves as one header with its colour table: 27 * 44 = 1188 bytes, enough
        // for the 40-byte header and 256 colours of 4 bytes.
        BITMAPINFO info[27];
        // A cut file may still have a whole header; the others have none worth reading.
        const bool headerMayBeWhole =
            path.find("cut.") != std::string::npos || path.find("short.") != std::string::npos;
        if (!headerMayBeWhole) {
            EXPECT_EQ(ThReadBmpInfo(path.c_str(), info), -1) << path;
        }
        BYTE* bits = nullptr;
        EXPECT_EQ(
            ThLoadFittedDib(info, &bits, nullptr, path.c_str(), SIZE{10, 10}, RECT{-1, -1, -1, -1}, 0, 0), 0)
            << path;
        EXPECT_EQ(bits, nullptr);
    }
    EXPECT_EQ(mvtest::ReadFile(target), "keep me");
    // Nothing but the files made above is left in the folder: no temporary pieces.
    std::size_t count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++count;
    }
    // For seven formats this is 19: a whole and a cut file each, the wide, short, empty and text
    // files, and the target. The cut JPEG counts although it is not in the broken list;
    // missing.png is never created.
    EXPECT_EQ(count, 2 * std::size(kReadable) + 4 + 1);
}

// FF DA is the JPEG marker that starts the scan. Three bytes that belong to no segment are put in
// front of it, and the decoder has to skip them and give the same pixel.
TEST(DibFile, JpegWithStrayBytesBetweenMarkersStillLoads)
{
    const std::string dir = mvtest::MakeTempDir("stray");
    const auto px = dibtest::TestPixels(16, 8, false);
    const std::string clean = Join(dir, "clean.jpg");
    ASSERT_TRUE(dibtest::WriteFixture(clean, "JPEG", 16, 8, px, false));
    std::string bytes = mvtest::ReadFile(clean);
    const std::size_t sos = bytes.find("\xFF\xDA");
    ASSERT_NE(sos, std::string::npos);
    // The explicit length is needed because the first byte is zero; read as a C string the literal
    // would be empty.
    bytes.insert(sos, std::string("\x00\x01\x02", 3));
    const std::string stray = Join(dir, "stray.jpg");
    ASSERT_TRUE(mvtest::WriteFile(stray, bytes));
    CDib a, b;
    ASSERT_EQ(a.InitDibData(clean.c_str()), 1);
    ASSERT_EQ(b.InitDibData(stray.c_str()), 1);
    EXPECT_EQ(a.GetPointColor(5, 5), b.GetPointColor(5, 5));
}

// Neither saving nor converting may create the absent folder, and an extension with no known type
// must fail rather than fall back to some format.
TEST(DibFile, WritingIntoAMissingFolderFailsCleanly)
{
    const std::string dir = mvtest::MakeTempDir("nofolder");
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 3, 3, 1));
    const std::string path = Join(dir, "absent/x.bmp");
    EXPECT_FALSE(dib.SaveDibData(path.c_str()));
    const std::string src = Join(dir, "src.bmp");
    ASSERT_TRUE(dib.SaveDibData(src.c_str()));
    EXPECT_EQ(ThConvertFileToFile(src.c_str(), Join(dir, "absent/y.png").c_str(), 75), 0);
    EXPECT_EQ(ThConvertFileToFile(src.c_str(), Join(dir, "z.unknown").c_str(), 75), 0);
    EXPECT_FALSE(std::filesystem::exists(Join(dir, "absent")));
}

TEST(DibFile, HeaderReaderAndHeaderCopies)
{
    const std::string dir = mvtest::MakeTempDir("hdr");
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(8, 9, 5, 3));
    const std::string path = Join(dir, "h.bmp");
    ASSERT_TRUE(dib.SaveDibData(path.c_str()));
    BITMAPINFO info[27];
    ASSERT_EQ(ThReadBmpInfo(path.c_str(), info), 0);
    EXPECT_EQ(info->bmiHeader.biWidth, 9);
    EXPECT_EQ(info->bmiHeader.biHeight, 5);
    EXPECT_EQ(info->bmiHeader.biBitCount, 8);

    // A top-down header is turned into bottom-up rows.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD c[1];
    } top{};
    top.h.biSize = sizeof(BITMAPINFOHEADER);
    top.h.biWidth = 1;
    top.h.biHeight = -2;
    top.h.biPlanes = 1;
    top.h.biBitCount = 24;
    // One pixel of three bytes plus one of padding per row. The first row is blue 1, green 2, red
    // 3, so it must read back as RGB(3, 2, 1) at y = 0.
    const BYTE rows[8] = {1, 2, 3, 0, 4, 5, 6, 0}; // top row first
    CDib copy;
    ASSERT_TRUE(copy.InitDibData(reinterpret_cast<BITMAPINFO*>(&top), rows));
    EXPECT_EQ(copy.GetImgHeight(), 2);
    EXPECT_EQ(copy.GetPointColor(0, 0), RGB(3, 2, 1));
    EXPECT_EQ(copy.GetPointColor(0, 1), RGB(6, 5, 4));

    struct BadCase {
        int bits, width, height;
        DWORD compression;
    } bad[] = {{16, 1, 1, BI_RGB},
               {24, 0, 1, BI_RGB},
               {24, 1, 0, BI_RGB},
               {8, 1, 1, BI_RLE8},
               {24, 40000, 1, BI_RGB}};
    for (const BadCase& b : bad) {
        // All four fields are set in every round, so no case inherits a fault from the one before.
        // The refusal has to come from the header alone, since rows holds just 8 bytes whatever
        // size is claimed.
        top.h.biBitCount = static_cast<WORD>(b.bits);
        top.h.biWidth = b.width;
        top.h.biHeight = b.height;
        top.h.biCompression = b.compression;
        EXPECT_FALSE(copy.InitDibData(reinterpret_cast<BITMAPINFO*>(&top), rows)) << b.bits;
        EXPECT_EQ(copy.GetImgHeight(), 2);
    }

    // Blocks handed over from outside are checked and normalised, or freed.
    CDib handed;
    // 1064 bytes are the 40-byte header plus a full table of 256 four-byte colours.
    handed.m_pBMI = static_cast<BITMAPINFO*>(std::calloc(1, 1064));
    handed.m_pBMI->bmiHeader = BITMAPINFOHEADER{40, 2, -1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    handed.m_pBits = static_cast<BYTE*>(std::calloc(8, 1));
    handed.m_pBits[3] = 200;
    ASSERT_TRUE(handed.PrepareTrueImg());
    EXPECT_EQ(handed.GetImgHeight(), 1);
    EXPECT_EQ(handed.GetPointColor(1, 0), RGB(0, 0, 200));
    // A depth of 7 cannot be normalised. The call then also drops the block, which the null
    // pointer below confirms.
    handed.m_pBMI->bmiHeader.biBitCount = 7;
    EXPECT_FALSE(handed.PrepareTrueImg());
    EXPECT_EQ(handed.m_pBMI, nullptr);
}

TEST(DibFile, HandedOverPicturesComeOutInTheLibrarysOwnForm)
{
    // A 2x2 picture of 8 bits: index 1 at the bottom left, index 2 at the top right.
    const BITMAPINFOHEADER normal{40, 2, 2, 1, 8, BI_RGB, 8, 0, 0, 256, 0};
    const struct {
        const char* what;
        DWORD clrUsed;
        DWORD sizeImage;
        bool topDown;
    } cases[] = {
        {"already in the library's form", 256, 8, false},
        {"a short colour table", 3, 8, false},
        {"no image size given", 256, 0, false},
        {"rows from the top", 256, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDib handed;
        handed.m_pBMI = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
        handed.m_pBMI->bmiHeader = normal;
        handed.m_pBMI->bmiHeader.biClrUsed = c.clrUsed;
        handed.m_pBMI->bmiHeader.biSizeImage = c.sizeImage;
        handed.m_pBMI->bmiHeader.biHeight = c.topDown ? -2 : 2;
        // Each entry's blue equals its index, so a colour read back tells which index the pixel
        // used.
        for (int i = 0; i < 256; ++i)
            handed.m_pBMI->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), 7, 9, 0};
        handed.m_pBits = static_cast<BYTE*>(std::calloc(8, 1));
        // Rows are 4 bytes each. Stored from the top, the bottom row begins at byte 4; stored from
        // the bottom, it begins at byte 0.
        const int bottom = c.topDown ? 4 : 0, top = c.topDown ? 0 : 4;
        handed.m_pBits[bottom] = 1;
        handed.m_pBits[top + 1] = 2;
        ASSERT_TRUE(handed.PrepareTrueImg());
        // Every case must end with the identical header: positive height, image size 8 and 256
        // colours, whatever was handed over.
        EXPECT_EQ(0, std::memcmp(&handed.m_pBMI->bmiHeader, &normal, sizeof normal));
        EXPECT_EQ(handed.GetPointColor(0, 1), RGB(9, 7, 1));
        EXPECT_EQ(handed.GetPointColor(1, 0), RGB(9, 7, 2));
        // Colours past a short table are black, not whatever the block held.
        EXPECT_EQ(handed.m_pBMI->bmiColors[200].rgbBlue, c.clrUsed < 256 ? 0 : 200);
    }
}

TEST(DibFile, CompanionFilesAndFrames)
{
    const std::string dir = mvtest::MakeTempDir("comp");
    const std::string pic = Join(dir, "frame.jpg");
    EXPECT_EQ(std::string(ConRgnFileName(pic.c_str())), pic + ".rgn");
    EXPECT_EQ(ConAphpaFileName(pic.c_str()), ConRgnFileName(pic.c_str()));

    CDib dib;
    dibtest::Fill24(dib, 8, 6, [](int x, int) { return RGB(x * 30, 0, 0); });
    ASSERT_TRUE(dib.SaveDibData(pic.c_str())); // a BMP under a JPEG name still reads
    CDib* alpha = nullptr;
    CDib frame;
    ASSERT_NE(frame.InitFrameDib(alpha, pic.c_str()), 0);
    EXPECT_EQ(alpha, nullptr);

    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(8, 6, 255));
    ASSERT_TRUE(rgn.AddSelect(RECT{2, 1, 5, 4}, RGN_SHAPE_RECT));
    ASSERT_TRUE(rgn.SaveRgnData(ConAphpaFileName(pic.c_str())));
    // The same call found no alpha before the region file existed; now it picks up the companion
    // by name. Selected pixels become white in the alpha picture and the rest black.
    ASSERT_NE(frame.InitFrameDib(alpha, pic.c_str()), 0);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetPointColor(2, 1), RGB(255, 255, 255));
    EXPECT_EQ(alpha->GetPointColor(1, 1), RGB(0, 0, 0));
    CDibRegion back;
    ASSERT_TRUE(back.InitRgnData(ConRgnFileName(pic.c_str())));
    EXPECT_EQ(back.GetBouder(1).left, 2);
    EXPECT_EQ(back.GetBouder(1).bottom, 4);
    delete alpha;
}

// The result is the largest size that keeps the proportions inside the box: 400 x 300 in 100 x 100
// gives 100 x 75. A crop sets the proportions itself, so 100 x 300 in 98 x 98 gives 98 / 3,
// rounded to 33, by 98. With enlarging allowed, 20 x 40 grows to 49 x 98.
TEST(DibFile, FittedLoaderFitsKeepsProportionsAndShowsBackground)
{
    const std::string dir = mvtest::MakeTempDir("fit");
    const std::string jpg = Join(dir, "wide.jpg");
    ASSERT_TRUE(
        dibtest::WriteFixture(jpg, "JPEG", 400, 300, std::vector<unsigned char>(400 * 300 * 4, 200), false));
    const std::string png = Join(dir, "clear.png");
    std::vector<unsigned char> clear(20 * 40 * 4, 0); // fully transparent
    ASSERT_TRUE(dibtest::WriteFixture(png, "PNG", 20, 40, clear, true));

    struct Case {
        const std::string* path;
        SIZE box;
        RECT crop;
        int flags;
        int width, height;
    } cases[] = {
        {&jpg, {160, 120}, {-1, -1, -1, -1}, 0, 160, 120},
        {&jpg, {100, 100}, {-1, -1, -1, -1}, 0, 100, 75},
        {&jpg, {98, 98}, {0, 0, 100, 300}, 0, 33, 98},
        {&png, {98, 98}, {-1, -1, -1, -1}, 0, 20, 40}, // never enlarged by default
        {&png, {98, 98}, {-1, -1, -1, -1}, DIB_FIT_ENLARGE, 49, 98},
    };
    for (const Case& c : cases) {
        BITMAPINFO fitted[27];
        BITMAPINFO file[27];
        BYTE* bits = nullptr;
        ASSERT_NE(
            ThLoadFittedDib(fitted, &bits, file, c.path->c_str(), c.box, c.crop, c.flags, RGB(255, 0, 255)),
            0);
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(fitted->bmiHeader.biWidth, c.width);
        EXPECT_EQ(fitted->bmiHeader.biHeight, c.height);
        EXPECT_EQ(fitted->bmiHeader.biBitCount, 24);
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(fitted, bits));
        // The picture is read after this release, so the call above must have made its own copy of
        // the bits.
        ThFreeDibBits(bits);
        if (c.path == &png) {
            // The third argument receives the size stored in the file, not the fitted or cropped
            // one.
            EXPECT_EQ(file->bmiHeader.biWidth, 20);
            EXPECT_EQ(dib.GetPointColor(c.width / 2, c.height / 2), RGB(255, 0, 255));
        } else {
            EXPECT_EQ(file->bmiHeader.biWidth, 400);
            EXPECT_NEAR(GetGValue(dib.GetPointColor(c.width / 2, c.height / 2)), 200, 3);
        }
    }
}
