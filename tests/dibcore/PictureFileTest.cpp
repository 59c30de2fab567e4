// Picture files as cameras and other programs write them: the orientation tag of JPEG and TIFF,
// right-origin TGA rows, a GIF's logical screen and JPEG files cut off before their end. Every
// fixture is made here from a few lines of bytes.
#include <gtest/gtest.h>

#include "DibTestUtil.h"
#include "tests/common/TestSupport.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "dibcore/FileDib.h"
#include "dibcore/ImageCodec.h"
#include "dibcore/PictureIo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Named, not anonymous: the tests of this folder share one unity batch.
namespace picfiles_test {

std::string Join(const std::string& dir, const std::string& name)
{
    return dir + "/" + name;
}

void Put16(std::string& s, unsigned v, bool le = true)
{
    const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>((v >> 8) & 0xFF);
    s += le ? lo : hi;
    s += le ? hi : lo;
}

void Put32(std::string& s, unsigned v, bool le = true)
{
    Put16(s, le ? v & 0xFFFF : v >> 16, le);
    Put16(s, le ? v >> 16 : v & 0xFFFF, le);
}

// A picture with one colour per quarter, so that every turn and mirror is told apart.
enum QuarterIndex { kTopLeft, kTopRight, kBottomLeft, kBottomRight };
using Quarters = std::array<COLORREF, 4>;
constexpr Quarters kColours = {RGB(220, 30, 30), RGB(30, 200, 30), RGB(30, 30, 220), RGB(240, 240, 240)};
constexpr Quarters kGreys = {RGB(20, 20, 20), RGB(90, 90, 90), RGB(160, 160, 160), RGB(230, 230, 230)};

int QuarterAt(int x, int y, int w, int h)
{
    const bool right = x >= w / 2, bottom = y >= h / 2;
    return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

COLORREF Quarter(int x, int y, int w, int h)
{
    return kColours[QuarterAt(x, y, w, h)];
}

// The quarters an upright reader shows in the corners for each EXIF orientation of a stored
// quartered picture: top-left, top-right, bottom-left, bottom-right.
struct OrientationCase {
    int tag;
    std::array<int, 4> corners;
};
const OrientationCase kOrientations[] = {
    {1, {kTopLeft, kTopRight, kBottomLeft, kBottomRight}},
    {2, {kTopRight, kTopLeft, kBottomRight, kBottomLeft}},
    {3, {kBottomRight, kBottomLeft, kTopRight, kTopLeft}},
    {4, {kBottomLeft, kBottomRight, kTopLeft, kTopRight}},
    {5, {kTopLeft, kBottomLeft, kTopRight, kBottomRight}},
    {6, {kBottomLeft, kTopLeft, kBottomRight, kTopRight}},
    {7, {kBottomRight, kTopRight, kBottomLeft, kTopLeft}},
    {8, {kTopRight, kBottomRight, kTopLeft, kBottomLeft}},
};

int ChannelDistance(COLORREF a, COLORREF b)
{
    return std::max({std::abs(GetRValue(a) - GetRValue(b)), std::abs(GetGValue(a) - GetGValue(b)),
                     std::abs(GetBValue(a) - GetBValue(b))});
}

// Checks the four corners (a few pixels in, away from lossy edges) of a top-down colour lookup.
template <typename Pixel>
void ExpectCorners(Pixel pixel, int w, int h, const std::array<int, 4>& quarters, const Quarters& colours,
                   int tolerance, const std::string& what)
{
    const COLORREF expected[4] = {colours[quarters[0]], colours[quarters[1]], colours[quarters[2]],
                                  colours[quarters[3]]};
    const int in = std::max(1, std::min(w, h) / 10);
    const COLORREF got[4] = {pixel(in, in), pixel(w - 1 - in, in), pixel(in, h - 1 - in),
                             pixel(w - 1 - in, h - 1 - in)};
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(ChannelDistance(got[i], expected[i]), tolerance) << what << ", corner " << i;
}

// A quartered picture written as a JPEG by the library itself.
std::string LibraryJpeg(const std::string& dir, int w, int h)
{
    CDib pic;
    dibtest::Fill24(pic, w, h, [&](int x, int y) { return Quarter(x, y, w, h); });
    const std::string path = Join(dir, "plain.jpg");
    EXPECT_TRUE(dibcore_internal::WritePicture(path.c_str(), DIB_TYPE_JPEG, pic, nullptr, 95));
    return mvtest::ReadFile(path);
}

// The TIFF structure of an Exif block or file header: byte order, magic, first IFD at offset 8.
std::string TiffHeader(bool le)
{
    std::string s = le ? "II" : "MM";
    Put16(s, 42, le);
    Put32(s, 8, le);
    return s;
}

void PutEntry(std::string& s, unsigned tag, unsigned type, unsigned count, unsigned value, bool le = true)
{
    Put16(s, tag, le);
    Put16(s, type, le);
    Put32(s, count, le);
    if (type == 3 && count == 1) {
        Put16(s, value, le);
        Put16(s, 0, le);
    } else {
        Put32(s, value, le);
    }
}

// An APP1 Exif segment whose first IFD holds only the orientation.
std::string ExifSegment(unsigned orientation, bool le)
{
    std::string tiff = TiffHeader(le);
    Put16(tiff, 1, le);
    PutEntry(tiff, 0x0112, 3, 1, orientation, le);
    Put32(tiff, 0, le);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    std::string seg = "\xFF\xE1";
    Put16(seg, static_cast<unsigned>(body.size() + 2), false);
    return seg + body;
}

// The JPEG with an Exif segment right after its start marker.
std::string WithExif(const std::string& jpeg, const std::string& segment)
{
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

// An uncompressed TIFF of the quartered picture with an Orientation field: RGB in the colours,
// or luma and chroma subsampled 2 x 2 in the greys (w and h even). The decoder turns the latter
// partly itself.
std::string QuarteredTiff(int w, int h, unsigned orientation, bool ycbcr)
{
    const unsigned entries = ycbcr ? 11 : 10;
    const unsigned bitsAt = 8 + 2 + entries * 12 + 4;
    const unsigned pixelsAt = bitsAt + 6;
    const unsigned pixelBytes = static_cast<unsigned>(ycbcr ? w * h * 3 / 2 : w * h * 3);
    std::string s = TiffHeader(true);
    Put16(s, entries);
    PutEntry(s, 256, 3, 1, w);             // width
    PutEntry(s, 257, 3, 1, h);             // height
    PutEntry(s, 258, 3, 3, bitsAt);        // 8, 8, 8 bits per sample
    PutEntry(s, 259, 3, 1, 1);             // no compression
    PutEntry(s, 262, 3, 1, ycbcr ? 6 : 2); // YCbCr or RGB
    PutEntry(s, 273, 4, 1, pixelsAt);      // the one strip
    PutEntry(s, 274, 3, 1, orientation);   // orientation
    PutEntry(s, 277, 3, 1, 3);             // samples per pixel
    PutEntry(s, 278, 3, 1, h);             // rows per strip
    PutEntry(s, 279, 4, 1, pixelBytes);    // strip bytes
    if (ycbcr) {
        Put16(s, 530); // chroma subsampled 2 x 2
        Put16(s, 3);
        Put32(s, 2);
        Put16(s, 2);
        Put16(s, 2);
    }
    Put32(s, 0);
    for (int i = 0; i < 3; ++i)
        Put16(s, 8);
    if (ycbcr) {
        // Blocks of 2 x 2 luma values followed by neutral chroma.
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) {
                for (int k = 0; k < 4; ++k)
                    s += static_cast<char>(GetRValue(kGreys[QuarterAt(x + k % 2, y + k / 2, w, h)]));
                s += '\x80';
                s += '\x80';
            }
        return s;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = Quarter(x, y, w, h);
            s += static_cast<char>(GetRValue(c));
            s += static_cast<char>(GetGValue(c));
            s += static_cast<char>(GetBValue(c));
        }
    return s;
}

// Loads through the full reader, the header reader and the fitted (thumbnail) reader and checks
// each against the upright size and corners.
void ExpectUpright(const std::string& path, int storedW, int storedH, const OrientationCase& c, int tolerance,
                   const Quarters& colours = kColours)
{
    const bool swapped = c.tag >= 5;
    const int w = swapped ? storedH : storedW;
    const int h = swapped ? storedW : storedH;
    const std::string what = path + " orientation " + std::to_string(c.tag);

    CDib dib;
    ASSERT_EQ(dib.InitDibData(path.c_str()), 1) << what;
    ASSERT_EQ(dib.GetImgWidth(), w) << what;
    ASSERT_EQ(dib.GetImgHeight(), h) << what;
    ExpectCorners([&](int x, int y) { return dib.GetPointColor(x, y); }, w, h, c.corners, colours, tolerance,
                  what + " full");

    BITMAPINFO header[27];
    ASSERT_EQ(ThReadBmpInfo(path.c_str(), header), 0) << what;
    EXPECT_EQ(header->bmiHeader.biWidth, w) << what;
    EXPECT_EQ(header->bmiHeader.biHeight, h) << what;

    // A box an eighth of the picture, so a JPEG is decoded at a reduced size.
    const SIZE box{std::max(storedW, storedH) / 8, std::max(storedW, storedH) / 8};
    BITMAPINFO fitted[27];
    BITMAPINFO file[27];
    BYTE* bits = nullptr;
    ASSERT_NE(ThLoadFittedDib(fitted, &bits, file, path.c_str(), box, RECT{-1, -1, -1, -1}, 0, 0), 0) << what;
    CDib thumb;
    ASSERT_TRUE(thumb.InitDibData(fitted, bits));
    ThFreeDibBits(bits);
    EXPECT_EQ(file->bmiHeader.biWidth, w) << what;
    EXPECT_EQ(file->bmiHeader.biHeight, h) << what;
    EXPECT_EQ(thumb.GetImgWidth() > thumb.GetImgHeight(), w > h) << what;
    // Resampling may blend a little across the quarters' edges.
    ExpectCorners([&](int x, int y) { return thumb.GetPointColor(x, y); }, thumb.GetImgWidth(),
                  thumb.GetImgHeight(), c.corners, colours, tolerance + 8, what + " thumbnail");

    CImageCodec codec(path.c_str(), DIB_TYPE_UNKNOWN);
    ASSERT_TRUE(codec.IsValid()) << what;
    EXPECT_EQ(static_cast<int>(codec.GetWidth()), w) << what;
    ExpectCorners([&](int x, int y) { return codec.GetDib().GetPointColor(x, y); }, w, h, c.corners, colours,
                  tolerance, what + " codec");
}

constexpr int kJpegTolerance = 40;

// A camera photo of 640 x 428 tagged with each orientation opens as every viewer shows it, in
// either byte order of the Exif block.
TEST(PictureFiles, JpegOrientationTagTurnsEveryReadingRoad)
{
    const std::string dir = mvtest::MakeTempDir("exif");
    const std::string jpeg = LibraryJpeg(dir, 640, 428);
    ASSERT_GT(jpeg.size(), 100u);
    for (const OrientationCase& c : kOrientations)
        for (bool le : {true, false}) {
            const std::string path = Join(dir, "o" + std::to_string(c.tag) + (le ? "le" : "be") + ".jpg");
            ASSERT_TRUE(mvtest::WriteFile(path, WithExif(jpeg, ExifSegment(c.tag, le))));
            ExpectUpright(path, 640, 428, c, kJpegTolerance);
        }
}

TEST(PictureFiles, TiffOrientationFieldTurnsEveryReadingRoad)
{
    const std::string dir = mvtest::MakeTempDir("tifo");
    for (const OrientationCase& c : kOrientations)
        for (bool ycbcr : {false, true}) {
            const std::string path =
                Join(dir, "o" + std::to_string(c.tag) + (ycbcr ? "ycc" : "rgb") + ".tif");
            ASSERT_TRUE(mvtest::WriteFile(path, QuarteredTiff(96, 64, c.tag, ycbcr)));
            ExpectUpright(path, 96, 64, c, ycbcr ? 2 : 0, ycbcr ? kGreys : kColours);
        }
}

// Cameras store the orientation with other integer types too: every type of one value counts,
// its value left-aligned in the entry in either byte order.
TEST(PictureFiles, JpegOrientationOfAnyIntegerTypeTurns)
{
    const std::string dir = mvtest::MakeTempDir("exiftype");
    const std::string jpeg = LibraryJpeg(dir, 96, 64);
    struct FieldType {
        unsigned type;
        unsigned bytes;
    } const types[] = {{1, 1}, {3, 2}, {4, 4}, {6, 1}, {8, 2}, {9, 4}};
    const OrientationCase& turned = kOrientations[5]; // 6: stored a quarter turn anticlockwise
    for (const FieldType& t : types)
        for (bool le : {true, false}) {
            std::string tiff = TiffHeader(le);
            Put16(tiff, 1, le);
            Put16(tiff, 0x0112, le);
            Put16(tiff, t.type, le);
            Put32(tiff, 1, le);
            std::string value(4, '\0');
            value[le ? 0 : t.bytes - 1] = static_cast<char>(turned.tag);
            tiff += value;
            Put32(tiff, 0, le);
            const std::string body = std::string("Exif\0\0", 6) + tiff;
            std::string seg = "\xFF\xE1";
            Put16(seg, static_cast<unsigned>(body.size() + 2), false);
            const std::string path =
                Join(dir, "t" + std::to_string(t.type) + (le ? "le" : "be") + ".jpg");
            ASSERT_TRUE(mvtest::WriteFile(path, WithExif(jpeg, seg + body)));
            ExpectUpright(path, 96, 64, turned, kJpegTolerance);
        }
}

// Out-of-range values and an Exif block cut in the middle of its directory leave the picture as
// stored, without an error.
TEST(PictureFiles, DamagedOrientationTagsAreIgnored)
{
    const std::string dir = mvtest::MakeTempDir("badexif");
    const std::string jpeg = LibraryJpeg(dir, 64, 40);
    std::vector<std::string> segments;
    for (unsigned value : {0u, 9u, 65535u})
        segments.push_back(ExifSegment(value, true));
    {
        // Two entries promised, the orientation entry cut off by the end of the block.
        std::string tiff = TiffHeader(true);
        Put16(tiff, 2);
        PutEntry(tiff, 0x010F, 2, 4, 0); // maker
        PutEntry(tiff, 0x0112, 3, 1, 6);
        tiff.resize(tiff.size() - 7);
        const std::string body = std::string("Exif\0\0", 6) + tiff;
        std::string seg = "\xFF\xE1";
        Put16(seg, static_cast<unsigned>(body.size() + 2), false);
        segments.push_back(seg + body);
    }
    // A directory offset far past the block.
    std::string far = ExifSegment(6, true);
    far[4 + 6 + 4] = '\x7F';
    segments.push_back(far);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const std::string path = Join(dir, "bad" + std::to_string(i) + ".jpg");
        ASSERT_TRUE(mvtest::WriteFile(path, WithExif(jpeg, segments[i])));
        ExpectUpright(path, 64, 40, kOrientations[0], kJpegTolerance);
    }
}

// What the library writes from a tagged photo is upright and says nothing that would turn it again:
// it reopens upright here and another reader finds no orientation in it.
TEST(PictureFiles, PicturesWrittenFromTaggedPhotosAreUpright)
{
    const std::string dir = mvtest::MakeTempDir("upright");
    const std::string tagged = Join(dir, "tagged.jpg");
    ASSERT_TRUE(mvtest::WriteFile(tagged, WithExif(LibraryJpeg(dir, 80, 48), ExifSegment(6, true))));
    const OrientationCase& six = kOrientations[5];

    std::vector<std::string> written;
    for (const char* name : {"converted.jpg", "converted.png", "converted.tif"}) {
        written.push_back(Join(dir, name));
        ASSERT_EQ(ThConvertFileToFile(tagged.c_str(), written.back().c_str(), 90), 1) << name;
    }
    CImageCodec codec(tagged.c_str(), DIB_TYPE_JPEG);
    ASSERT_TRUE(codec.IsValid());
    written.push_back(Join(dir, "exported.jpg"));
    ASSERT_TRUE(codec.Save(written.back().c_str(), DIB_TYPE_JPEG));

    for (const std::string& path : written) {
        ExpectUpright(path, 48, 80, OrientationCase{1, six.corners}, kJpegTolerance);
        const std::string bytes = mvtest::ReadFile(path);
        const int type = dibcore_io::TypeFromName(path.c_str());
        EXPECT_EQ(
            dibcore_io::FileOrientation(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), type), 1)
            << path;
        // The independent reader's view of the file.
        const std::string command = "gm identify -verbose '" + path + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string report;
        char line[512];
        while (std::fgets(line, sizeof(line), pipe) != nullptr)
            report += line;
        ASSERT_EQ(pclose(pipe), 0) << report;
        EXPECT_NE(report.find("Geometry: 48x80"), std::string::npos) << report;
        const std::size_t at = report.find("  Orientation: ");
        if (at != std::string::npos) {
            const std::string value = report.substr(at + 15, report.find('\n', at) - at - 15);
            EXPECT_TRUE(value == "Unknown" || value == "Undefined" || value == "TopLeft")
                << path << ": " << value;
        }
        EXPECT_EQ(report.find("RightTop"), std::string::npos) << path;
    }
}

// A small picture of eight colours (every channel 0 or 255, so 16-bit files hold them exactly),
// different under every mirror, with runs for RLE to pack.
constexpr int kTgaW = 6, kTgaH = 3;
constexpr int kTgaPicture[kTgaH][kTgaW] = {{1, 1, 2, 3, 4, 4}, {5, 6, 6, 6, 7, 0}, {0, 0, 0, 0, 3, 5}};

COLORREF TgaColour(int index)
{
    return RGB((index & 1) ? 255 : 0, (index & 2) ? 255 : 0, (index & 4) ? 255 : 0);
}

// One pixel of a TGA at a depth: a colour-map index (8), A1R5G5B5 (16), BGR (24) or BGRA (32).
std::string TgaPixel(int index, int bits)
{
    const COLORREF c = TgaColour(index);
    std::string s;
    if (bits == 8) {
        s += static_cast<char>(index);
    } else if (bits == 16) {
        Put16(s, 0x8000u | ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3));
    } else {
        s += static_cast<char>(GetBValue(c));
        s += static_cast<char>(GetGValue(c));
        s += static_cast<char>(GetRValue(c));
        if (bits == 32)
            s += '\xFF';
    }
    return s;
}

// The picture as a TGA with its origin at the given corner; rows and pixels are stored in the
// order that origin says.
std::string Tga(int bits, bool rle, bool top, bool right)
{
    const bool mapped = bits == 8;
    std::string s;
    s += '\0';                                                // no id
    s += static_cast<char>(mapped ? 1 : 0);                   // colour map present
    s += static_cast<char>((mapped ? 1 : 2) + (rle ? 8 : 0)); // image type
    Put16(s, 0);
    Put16(s, mapped ? 8 : 0); // colour map length
    s += static_cast<char>(mapped ? 24 : 0);
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, kTgaW);
    Put16(s, kTgaH);
    s += static_cast<char>(bits);
    s += static_cast<char>((bits == 32 ? 8 : 0) | (top ? 0x20 : 0) | (right ? 0x10 : 0));
    for (int i = 0; mapped && i < 8; ++i)
        s += TgaPixel(i, 24);
    for (int r = 0; r < kTgaH; ++r) {
        const int y = top ? r : kTgaH - 1 - r;
        std::vector<int> row;
        for (int i = 0; i < kTgaW; ++i)
            row.push_back(kTgaPicture[y][right ? kTgaW - 1 - i : i]);
        if (!rle) {
            for (int v : row)
                s += TgaPixel(v, bits);
            continue;
        }
        // Runs of equal pixels as run packets, the rest as raw packets.
        for (std::size_t i = 0; i < row.size();) {
            std::size_t run = 1;
            while (i + run < row.size() && row[i + run] == row[i])
                ++run;
            if (run > 1) {
                s += static_cast<char>(0x80 | (run - 1));
                s += TgaPixel(row[i], bits);
                i += run;
            } else {
                std::size_t raw = 1;
                while (i + raw < row.size() &&
                       (i + raw + 1 >= row.size() || row[i + raw] != row[i + raw + 1]))
                    ++raw;
                s += static_cast<char>(raw - 1);
                for (std::size_t k = 0; k < raw; ++k)
                    s += TgaPixel(row[i + k], bits);
                i += raw;
            }
        }
    }
    return s;
}

// Every origin, depth and packing gives the same picture.
TEST(PictureFiles, TgaOfEveryOriginReadsTheSamePicture)
{
    const std::string dir = mvtest::MakeTempDir("tga");
    int checked = 0;
    for (int bits : {8, 16, 24, 32})
        for (bool rle : {false, true})
            for (bool top : {false, true})
                for (bool right : {false, true}) {
                    const std::string name = std::to_string(bits) + (rle ? "rle" : "raw") +
                                             (top ? "-top" : "-bottom") + (right ? "-right" : "-left") +
                                             ".tga";
                    const std::string path = Join(dir, name);
                    ASSERT_TRUE(mvtest::WriteFile(path, Tga(bits, rle, top, right)));
                    CDib dib;
                    ASSERT_EQ(dib.InitDibData(path.c_str()), 1) << name;
                    ASSERT_EQ(dib.GetImgWidth(), kTgaW) << name;
                    ASSERT_EQ(dib.GetImgHeight(), kTgaH) << name;
                    for (int y = 0; y < kTgaH; ++y)
                        for (int x = 0; x < kTgaW; ++x)
                            EXPECT_EQ(dib.GetPointColor(x, y), TgaColour(kTgaPicture[y][x]))
                                << name << " at " << x << "," << y;
                    ++checked;
                }
    EXPECT_EQ(checked, 32);
}

// A GIF with a four-colour global table (red, blue, green, white), a logical screen and one frame
// of palette indexes at an offset.
std::string Gif(int screenW, int screenH, int left, int top, int frameW, int frameH,
                const std::vector<int>& indexes, int transparent = -1)
{
    return dibtest::GifFile({255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255}, screenW, screenH, left, top,
                            frameW, frameH, indexes, transparent);
}

constexpr COLORREF kGifColours[4] = {RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 255, 255)};
constexpr int kClearPixel = -1;

// The first frame is shown on the logical screen at its offset; the screen around it is
// transparent and what lies outside the screen is cut away.
TEST(PictureFiles, GifFrameLiesOnItsLogicalScreen)
{
    const std::string dir = mvtest::MakeTempDir("gif");
    std::vector<int> tile(16 * 16);
    for (int i = 0; i < 256; ++i)
        tile[i] = (i / 16 + i % 16) % 4;
    struct Case {
        const char* name;
        std::string bytes;
        int w, h;
        std::vector<int> expected; // colour index per screen pixel, kClearPixel for transparent
    } cases[] = {
        {"pixel-at-1-1", Gif(2, 2, 1, 1, 1, 1, {0}), 2, 2, {kClearPixel, kClearPixel, kClearPixel, 0}},
        {"larger-than-screen", Gif(2, 2, 0, 0, 3, 3, {0, 1, 2, 3, 0, 1, 2, 3, 0}), 2, 2, {0, 1, 3, 0}},
        {"sticking-out",
         Gif(3, 2, 2, 1, 2, 2, {1, 2, 3, 0}),
         3,
         2,
         {kClearPixel, kClearPixel, kClearPixel, kClearPixel, kClearPixel, 1}},
        {"transparent-index", Gif(3, 1, 0, 0, 3, 1, {2, 1, 3}, 1), 3, 1, {2, kClearPixel, 3}},
        {"whole-screen", Gif(2, 2, 0, 0, 2, 2, {3, 2, 1, 0}), 2, 2, {3, 2, 1, 0}},
        {"first-of-tiles", Gif(32, 32, 16, 0, 16, 16, tile), 32, 32, {}},
    };
    for (const Case& c : cases) {
        const std::string path = Join(dir, std::string(c.name) + ".gif");
        ASSERT_TRUE(mvtest::WriteFile(path, c.bytes));
        BITMAPINFO header[27];
        ASSERT_EQ(ThReadBmpInfo(path.c_str(), header), 0) << c.name;
        EXPECT_EQ(header->bmiHeader.biWidth, c.w) << c.name;
        EXPECT_EQ(header->bmiHeader.biHeight, c.h) << c.name;

        CImageCodec codec(path.c_str(), DIB_TYPE_GIF);
        ASSERT_TRUE(codec.IsValid()) << c.name;
        ASSERT_EQ(static_cast<int>(codec.GetWidth()), c.w) << c.name;
        ASSERT_EQ(static_cast<int>(codec.GetHeight()), c.h) << c.name;
        std::vector<int> expected = c.expected;
        if (expected.empty()) // the tile in the top-right quarter of the screen
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    expected.push_back(x >= 16 && y < 16 ? tile[y * 16 + x - 16] : kClearPixel);
        const bool anyClear = std::count(expected.begin(), expected.end(), kClearPixel) > 0;
        EXPECT_EQ(codec.AlphaIsValid(), anyClear) << c.name;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int want = expected[y * c.w + x];
                const BYTE alpha = anyClear ? GetRValue(codec.GetAlpha().GetPointColor(x, y)) : 255;
                EXPECT_EQ(alpha, want == kClearPixel ? 0 : 255) << c.name << " at " << x << "," << y;
                if (want != kClearPixel) {
                    EXPECT_EQ(codec.GetDib().GetPointColor(x, y), kGifColours[want])
                        << c.name << " at " << x << "," << y;
                }
            }

        // The fitted reader shows the same screen, transparent parts over the background.
        BITMAPINFO fitted[27];
        BYTE* bits = nullptr;
        ASSERT_NE(ThLoadFittedDib(fitted, &bits, nullptr, path.c_str(), SIZE{64, 64}, RECT{-1, -1, -1, -1}, 0,
                                  RGB(1, 2, 3)),
                  0);
        CDib thumb;
        ASSERT_TRUE(thumb.InitDibData(fitted, bits));
        ThFreeDibBits(bits);
        ASSERT_EQ(thumb.GetImgWidth(), c.w) << c.name;
        ASSERT_EQ(thumb.GetImgHeight(), c.h) << c.name;
        const int last = c.w * c.h - 1;
        const COLORREF want = expected[last] == kClearPixel ? RGB(1, 2, 3) : kGifColours[expected[last]];
        EXPECT_EQ(thumb.GetPointColor(c.w - 1, c.h - 1), want) << c.name;
    }
}

// A real photo: Garden.jpg, 2560 x 1600 (see tests/data/README.md for its licence).
const std::string kPhoto = std::string(MIROVEL_TEST_DATA) + "/Garden.jpg";

// A photo cut off half way opens at its full size with the rows that arrived intact and the rest
// grey, as other viewers show it.
TEST(PictureFiles, CutOffJpegShowsWhatArrived)
{
    const std::string dir = mvtest::MakeTempDir("cutjpg");
    const std::string whole = mvtest::ReadFile(kPhoto);
    ASSERT_GT(whole.size(), 100000u);
    const std::string cut = Join(dir, "cut.jpg");
    ASSERT_TRUE(mvtest::WriteFile(cut, whole.substr(0, whole.size() / 2)));

    CDib full, part;
    ASSERT_EQ(full.InitDibData(kPhoto.c_str()), 1);
    ASSERT_EQ(part.InitDibData(cut.c_str()), 1);
    ASSERT_EQ(part.GetImgWidth(), 2560);
    ASSERT_EQ(part.GetImgHeight(), 1600);
    // The upper rows are decoded exactly as in the whole file.
    int differing = 0;
    for (int y = 0; y < 1600 / 4; y += 7)
        for (int x = 0; x < 2560; x += 5)
            differing += full.GetPointColor(x, y) != part.GetPointColor(x, y);
    EXPECT_EQ(differing, 0);
    // The last row never arrived: one flat grey.
    const COLORREF grey = part.GetPointColor(0, 1599);
    EXPECT_EQ(GetRValue(grey), GetGValue(grey));
    EXPECT_EQ(GetGValue(grey), GetBValue(grey));
    for (int x = 0; x < 2560; x += 97)
        EXPECT_EQ(part.GetPointColor(x, 1599), grey) << x;

    BITMAPINFO fitted[27];
    BYTE* bits = nullptr;
    ASSERT_NE(
        ThLoadFittedDib(fitted, &bits, nullptr, cut.c_str(), SIZE{160, 160}, RECT{-1, -1, -1, -1}, 0, 0), 0);
    EXPECT_EQ(fitted->bmiHeader.biWidth, 160);
    EXPECT_EQ(fitted->bmiHeader.biHeight, 100);
    ThFreeDibBits(bits);
    const std::string converted = Join(dir, "converted.png");
    EXPECT_EQ(ThConvertFileToFile(cut.c_str(), converted.c_str(), 90), 1);
}

// A JPEG that is damaged before any row can be decoded is refused, and the picture already open
// stays as it was.
TEST(PictureFiles, JpegBrokenBeforeItsRowsIsRefused)
{
    const std::string dir = mvtest::MakeTempDir("badjpg");
    const std::string whole = mvtest::ReadFile(kPhoto);
    const std::size_t sof = whole.find("\xFF\xC0");
    const std::size_t dht = whole.find("\xFF\xC4");
    const std::size_t sos = whole.find("\xFF\xDA");
    ASSERT_NE(sof, std::string::npos);
    ASSERT_NE(dht, std::string::npos);
    ASSERT_NE(sos, std::string::npos);
    const std::size_t sofLength =
        (static_cast<BYTE>(whole[sof + 2]) << 8) | static_cast<BYTE>(whole[sof + 3]);

    std::string noFrame = whole;
    noFrame.erase(sof, sofLength + 2);
    std::string badTable = whole;
    for (int i = 0; i < 16; ++i)
        badTable[dht + 5 + i] = '\xFF'; // code counts adding up to far more than 256
    std::string tooWide = whole;
    tooWide[sof + 7] = static_cast<char>(40000 >> 8); // width in the frame header
    tooWide[sof + 8] = static_cast<char>(40000 & 0xFF);
    const std::pair<const char*, std::string> cases[] = {
        {"in-headers.jpg", whole.substr(0, sos / 2)},
        {"no-frame-header.jpg", noFrame},
        {"bad-huffman-table.jpg", badTable},
        {"too-wide.jpg", tooWide},
    };
    for (const auto& [name, bytes] : cases) {
        const std::string path = Join(dir, name);
        ASSERT_TRUE(mvtest::WriteFile(path, bytes));
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(24, 3, 2, 99));
        EXPECT_EQ(dib.InitDibData(path.c_str()), -1) << name;
        EXPECT_EQ(dib.GetImgWidth(), 3) << name;
        EXPECT_EQ(dib.m_pBits[0], 99) << name;
        CImageCodec codec;
        EXPECT_FALSE(codec.Load(path.c_str(), DIB_TYPE_JPEG)) << name;
        BITMAPINFO fitted[27];
        BYTE* bits = nullptr;
        EXPECT_EQ(
            ThLoadFittedDib(fitted, &bits, nullptr, path.c_str(), SIZE{50, 50}, RECT{-1, -1, -1, -1}, 0, 0),
            0)
            << name;
        EXPECT_EQ(bits, nullptr);
    }
}

// Mirrors and quarter turns of GIF pictures: every pixel keeps its colour, or stays transparent,
// where the turn takes it; the 256 colours of a full palette all stay.
TEST(PictureFiles, GifTurnsAndMirrorsKeepEveryColourAndTheTransparency)
{
    const std::string dir = mvtest::MakeTempDir("gif-turns");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"full", dibtest::FullPaletteGif()},
        {"clear", Gif(5, 3, 0, 0, 5, 3, {0, 1, 2, 3, 1, 2, 2, 1, 0, 3, 3, 0, 1, 1, 2}, 1)},
    };
    const double quarter = static_cast<float>(3.14159265358979323846 / 2);
    const struct {
        const char* name;
        std::function<BOOL(const char*, const char*)> op;
        bool swaps;
        // Where the pixel at (x, y) of the result comes from in a w x h source.
        std::function<POINT(int x, int y, int w, int h)> from;
    } ops[] = {
        {"mirror left-right", CFileDib::MirrorH, false,
         [](int x, int y, int w, int) {
             return POINT{w - 1 - x, y};
         }},
        {"mirror top-bottom", CFileDib::MirrorV, false,
         [](int x, int y, int, int h) {
             return POINT{x, h - 1 - y};
         }},
        {"turn right", [&](const char* s, const char* t) { return CFileDib::RotateFree(s, t, quarter); },
         true,
         [](int x, int y, int, int h) {
             return POINT{y, h - 1 - x};
         }},
        {"turn left", [&](const char* s, const char* t) { return CFileDib::RotateFree(s, t, -quarter); },
         true,
         [](int x, int y, int w, int) {
             return POINT{w - 1 - y, x};
         }},
    };
    for (const auto& c : cases) {
        const std::string source = Join(dir, std::string(c.name) + ".gif");
        ASSERT_TRUE(mvtest::WriteFile(source, c.bytes));
        CImageCodec before(source.c_str(), DIB_TYPE_GIF);
        ASSERT_TRUE(before.IsValid()) << c.name;
        const int w = static_cast<int>(before.GetWidth()), h = static_cast<int>(before.GetHeight());
        for (const auto& o : ops) {
            SCOPED_TRACE(std::string(c.name) + ", " + o.name);
            // As the browser turns a file: through two bitmaps, then back into the file's type.
            const std::string first = Join(dir, "first.bmp"), second = Join(dir, "second.bmp");
            const std::string target = Join(dir, "out.gif");
            ASSERT_EQ(ThConvertFileToFile(source.c_str(), first.c_str(), 75), 1);
            ASSERT_TRUE(o.op(first.c_str(), second.c_str()));
            ASSERT_EQ(ThConvertFileToFile(second.c_str(), target.c_str(), 75), 1);
            CImageCodec after(target.c_str(), DIB_TYPE_GIF);
            ASSERT_TRUE(after.IsValid());
            ASSERT_EQ(static_cast<int>(after.GetWidth()), o.swaps ? h : w);
            ASSERT_EQ(after.AlphaIsValid(), before.AlphaIsValid());
            int wrong = 0;
            for (int y = 0; y < static_cast<int>(after.GetHeight()); ++y)
                for (int x = 0; x < static_cast<int>(after.GetWidth()); ++x) {
                    const POINT p = o.from(x, y, w, h);
                    const bool clear =
                        before.AlphaIsValid() && GetRValue(before.GetAlpha().GetPointColor(p.x, p.y)) == 0;
                    if (after.AlphaIsValid() &&
                        (GetRValue(after.GetAlpha().GetPointColor(x, y)) == 0) != clear)
                        ++wrong;
                    else if (!clear &&
                             after.GetDib().GetPointColor(x, y) != before.GetDib().GetPointColor(p.x, p.y))
                        ++wrong;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

} // namespace picfiles_test
