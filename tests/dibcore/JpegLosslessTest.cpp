// Quarter turns and mirrors of JPEG files on their blocks, checked by decoding with a decoder whose
// inverse transform and upsampling are the same in every direction, so that a turn of the coded
// blocks must give exactly the turned pixels; and the quality read back from the tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "dibcore/DibFile.h"
#include "dibcore/JpegLossless.h"
#include "dibcore/PictureIo.h"
#include "tests/common/JpegTestSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/dibcore/DibTestUtil.h"
#include "tests/dibcore/MagickFixtures.h"

namespace jpeglosslesstest {

using jpegtest::DecodeSymmetric;
using jpegtest::Rgb;

// The source pixel that lands at (x, y) of the result, for a source w wide and h high.
void SourceOf(JpegQuarterTurn turn, int w, int h, int x, int y, int& sx, int& sy)
{
    switch (turn) {
    case jpegRotateRight:
        sx = y, sy = h - 1 - x;
        break;
    case jpegRotateLeft:
        sx = w - 1 - y, sy = x;
        break;
    case jpegMirrorH:
        sx = w - 1 - x, sy = y;
        break;
    case jpegMirrorV:
        sx = x, sy = h - 1 - y;
        break;
    case jpegRotateHalf:
        sx = w - 1 - x, sy = h - 1 - y;
        break;
    }
}

// Pixels of the result that differ from the turned source; -1 when the sizes do not fit.
long Mismatches(const Rgb& src, const Rgb& out, JpegQuarterTurn turn)
{
    const bool swaps = turn == jpegRotateRight || turn == jpegRotateLeft;
    if (src.w == 0 || out.w != (swaps ? src.h : src.w) || out.h != (swaps ? src.w : src.h))
        return -1;
    long bad = 0;
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            int sx = 0, sy = 0;
            SourceOf(turn, src.w, src.h, x, y, sx, sy);
            for (int ch = 0; ch < 3; ++ch)
                bad += out.px[(static_cast<size_t>(y) * out.w + x) * 3 + ch] !=
                       src.px[(static_cast<size_t>(sy) * src.w + sx) * 3 + ch];
        }
    return bad;
}

// Where the k-th value of a table, as files store it, sits in the 8 x 8 block (row * 8 + column).
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

using Table = std::vector<int>; // 64 values, row by row

// The 8-bit quantisation tables of the file's header by number.
std::map<int, Table> Tables(const std::string& b)
{
    std::map<int, Table> out;
    for (size_t i = 2; i + 4 <= b.size() && static_cast<unsigned char>(b[i]) == 0xFF;) {
        const auto code = static_cast<unsigned char>(b[i + 1]);
        if (code == 0xDA)
            break;
        const size_t len = (static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]);
        for (size_t j = i + 4; code == 0xDB && j + 65 <= i + 2 + len; j += 65) {
            Table t(64);
            for (int k = 0; k < 64; ++k)
                t[kZigzag[k]] = static_cast<unsigned char>(b[j + 1 + k]);
            out[b[j] & 0x0F] = t;
        }
        i += 2 + len;
    }
    return out;
}

// A quarter turn exchanges a block's rows and columns, and so its table's.
std::map<int, Table> Transposed(std::map<int, Table> tables)
{
    for (auto& [id, t] : tables) {
        Table turned(64);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                turned[c * 8 + r] = t[r * 8 + c];
        t = turned;
    }
    return tables;
}

std::string Photo(const char* name)
{
    return std::string(MIROVEL_TEST_DATA) + "/" + name;
}

std::string MadeJpeg(const std::string& dir, const char* name, int w, int h, int quality)
{
    const std::string path = dir + "/" + name;
    return dibtest::WriteFixture(path, "JPEG", w, h, dibtest::TestPixels(w, h, false), false, quality) ? path
                                                                                                          : std::string();
}

constexpr JpegQuarterTurn kTurns[] = {jpegRotateRight, jpegRotateLeft, jpegMirrorH, jpegMirrorV};

TEST(JpegLossless, TurnsOfWholeBlocksGiveExactlyTheTurnedPixelsUnderTheSameTables)
{
    const std::string dir = mvtest::MakeTempDir("jpeg-exact");
    // A camera photo's own blocks (4:2:0, quality 85) and made pictures of whole blocks.
    const std::vector<std::string> files = {Photo("LadyBirdCrop160x96.jpg"), MadeJpeg(dir, "m92.jpg", 64, 48, 92),
                                            MadeJpeg(dir, "m60.jpg", 48, 32, 60)};
    for (const std::string& file : files) {
        ASSERT_FALSE(file.empty());
        const std::string original = mvtest::ReadFile(file);
        const Rgb src = DecodeSymmetric(original);
        ASSERT_GT(src.w, 0) << file;
        for (JpegQuarterTurn turn : kTurns) {
            std::vector<BYTE> out;
            ASSERT_EQ(ThJpegLosslessTransform(file.c_str(), turn, out), JPEG_LOSSLESS_DONE) << file << " " << turn;
            const std::string turned(out.begin(), out.end());
            EXPECT_EQ(Mismatches(src, DecodeSymmetric(turned), turn), 0) << file << " " << turn;
            const bool quarter = turn == jpegRotateRight || turn == jpegRotateLeft;
            ASSERT_FALSE(Tables(original).empty());
            EXPECT_EQ(Tables(turned), quarter ? Transposed(Tables(original)) : Tables(original)) << file << " " << turn;
            EXPECT_EQ(ThJpegQualityOf(out.data(), out.size()), ThJpegQuality(file.c_str())) << file << " " << turn;
        }
    }
}

TEST(JpegLossless, PartialEdgeBlocksAllowOnlyTheTurnsThatLeaveThemAtTheEdge)
{
    const std::string dir = mvtest::MakeTempDir("jpeg-edge");
    // Partial blocks on the right and at the bottom: no turn can keep them at an edge.
    for (JpegQuarterTurn turn : kTurns) {
        std::vector<BYTE> out{1, 2, 3};
        EXPECT_EQ(ThJpegLosslessTransform(Photo("LadyBirdCrop150x90.jpg").c_str(), turn, out),
                  JPEG_LOSSLESS_NOT_POSSIBLE)
            << turn;
        EXPECT_TRUE(out.empty());
    }
    // Partial blocks at the bottom only: a left-right mirror keeps them at the bottom and a left
    // turn takes them to the left edge, where they stay whole; a right turn or an upside-down
    // mirror would move them inside.
    const std::string bottom = MadeJpeg(dir, "b.jpg", 64, 44, 90);
    ASSERT_FALSE(bottom.empty());
    std::vector<BYTE> out;
    for (JpegQuarterTurn turn : {jpegMirrorH, jpegRotateLeft}) {
        ASSERT_EQ(ThJpegLosslessTransform(bottom.c_str(), turn, out), JPEG_LOSSLESS_DONE) << turn;
        EXPECT_EQ(Mismatches(DecodeSymmetric(mvtest::ReadFile(bottom)),
                             DecodeSymmetric(std::string(out.begin(), out.end())), turn),
                  0)
            << turn;
    }
    for (JpegQuarterTurn turn : {jpegRotateRight, jpegMirrorV})
        EXPECT_EQ(ThJpegLosslessTransform(bottom.c_str(), turn, out), JPEG_LOSSLESS_NOT_POSSIBLE) << turn;

    // A picture that is no JPEG, and one that is gone.
    ASSERT_TRUE(mvtest::WriteFile(dir + "/junk.jpg", "no picture here"));
    EXPECT_EQ(ThJpegLosslessTransform((dir + "/junk.jpg").c_str(), jpegRotateRight, out), JPEG_LOSSLESS_UNREADABLE);
    EXPECT_EQ(ThJpegLosslessTransform((dir + "/gone.jpg").c_str(), jpegRotateRight, out), JPEG_LOSSLESS_UNREADABLE);
}

TEST(JpegLossless, ATaggedFileTurnsAsItIsShownAndIsThenTaggedUpright)
{
    // Whole blocks of 16 x 16: every tag with every turn moves blocks only, and the picture shown
    // afterwards is the one shown before, turned.
    const std::string whole = jpegtest::Encode(jpegtest::Pattern(64, 48), 90, 2, 2);
    const Rgb stored = DecodeSymmetric(whole);
    ASSERT_EQ(stored.w, 64);
    const std::string dir = mvtest::MakeTempDir("jpeg-orient");
    for (int tag = 1; tag <= 8; ++tag)
        for (JpegQuarterTurn turn :
             {jpegRotateRight, jpegRotateLeft, jpegMirrorH, jpegMirrorV, jpegRotateHalf}) {
            SCOPED_TRACE("tag " + std::to_string(tag) + ", turn " + std::to_string(turn));
            const std::string file = dir + "/t.jpg";
            ASSERT_TRUE(mvtest::WriteFile(file, jpegtest::WithOrientation(whole, tag)));
            std::vector<BYTE> out;
            ASSERT_EQ(ThJpegLosslessTransform(file.c_str(), turn, out), JPEG_LOSSLESS_DONE);
            EXPECT_EQ(dibcore_io::FileOrientation(out.data(), out.size(), DIB_TYPE_JPEG), 1);
            EXPECT_EQ(Mismatches(jpegtest::Shown(stored, tag),
                                 DecodeSymmetric(std::string(out.begin(), out.end())), turn),
                      0);
        }

    // Partial blocks at the bottom of the stored picture: the tag's turn and the asked one together
    // decide. Tagged "turn right to show", a left-right mirror of the shown picture exchanges the
    // stored rows and columns, which keeps every block whole; a right turn would take the partial
    // row inside.
    const std::string bottom =
        jpegtest::WithOrientation(jpegtest::Encode(jpegtest::Pattern(64, 44), 90, 2, 2), 6);
    const std::string file = dir + "/b.jpg";
    ASSERT_TRUE(mvtest::WriteFile(file, bottom));
    std::vector<BYTE> out;
    EXPECT_EQ(ThJpegLosslessTransform(file.c_str(), jpegMirrorH, out), JPEG_LOSSLESS_DONE);
    EXPECT_EQ(ThJpegLosslessTransform(file.c_str(), jpegRotateRight, out), JPEG_LOSSLESS_NOT_POSSIBLE);
    EXPECT_TRUE(out.empty());
}

TEST(JpegLossless, RewritesAreMadeWithTheQualitySamplingAndChannelsAskedFor)
{
    const std::string dir = mvtest::MakeTempDir("jpeg-make");
    const std::string source = dir + "/source.bmp";
    ASSERT_TRUE(dibtest::WriteFixture(source, "BMP3", 61, 45, dibtest::TestPixels(61, 45, false), false));
    const struct {
        int quality, lumaH, lumaV;
        bool grey;
    } makes[] = {
        {92, 1, 1, false}, {80, 2, 1, false}, {70, 2, 2, false}, {85, 1, 2, false}, {60, 2, 2, true}};
    for (const auto& m : makes) {
        SCOPED_TRACE(std::to_string(m.quality));
        JpegMake make;
        make.quality = m.quality, make.lumaH = m.lumaH, make.lumaV = m.lumaV, make.grey = m.grey;
        const std::string out = dir + "/out.jpg";
        ASSERT_EQ(ThConvertFileToJpeg(source.c_str(), out.c_str(), make), 1);
        const jpegtest::Sampling written = jpegtest::ReadSampling(mvtest::ReadFile(out));
        EXPECT_EQ(written, (jpegtest::Sampling{m.grey ? 1 : 3, m.grey ? 1 : m.lumaH, m.grey ? 1 : m.lumaV}));
        EXPECT_EQ(ThJpegQuality(out.c_str()), m.quality);
        JpegMake read;
        ASSERT_TRUE(ThJpegMakeOf(out.c_str(), read));
        EXPECT_EQ(read.quality, m.quality);
        EXPECT_EQ(read.grey, m.grey);
        if (!m.grey) {
            EXPECT_EQ(read.lumaH, m.lumaH);
            EXPECT_EQ(read.lumaV, m.lumaV);
        }
    }
    // A grey picture becomes a JPEG of one channel, however it is written.
    const std::string grey = dir + "/grey.jpg";
    ASSERT_EQ(ThConvertTo8BitGray(source.c_str(), grey.c_str(), 80), 1);
    EXPECT_EQ(jpegtest::ReadSampling(mvtest::ReadFile(grey)).components, 1);
    const std::string again = dir + "/again.jpg";
    ASSERT_EQ(ThConvertFileToFile(grey.c_str(), again.c_str(), 80), 1);
    EXPECT_EQ(jpegtest::ReadSampling(mvtest::ReadFile(again)).components, 1);
    JpegMake none;
    EXPECT_FALSE(ThJpegMakeOf(source.c_str(), none));
    EXPECT_FALSE(ThJpegMakeOf((dir + "/gone.jpg").c_str(), none));
}

TEST(JpegLossless, TheQualityIsReadFromTheTables)
{
    const std::string dir = mvtest::MakeTempDir("jpeg-quality");
    for (int q : {20, 50, 75, 92, 100}) {
        const std::string made = MadeJpeg(dir, ("q" + std::to_string(q) + ".jpg").c_str(), 40, 24, q);
        ASSERT_FALSE(made.empty());
        EXPECT_EQ(ThJpegQuality(made.c_str()), q);
        // Our own writer's tables read back the same.
        const std::string ours = dir + "/ours" + std::to_string(q) + ".jpg";
        ASSERT_EQ(ThConvertFileToFile(made.c_str(), ours.c_str(), q), 1);
        EXPECT_EQ(ThJpegQuality(ours.c_str()), q);
    }
    EXPECT_EQ(ThJpegQuality(Photo("LadyBirdCrop160x96.jpg").c_str()), 85);
    ASSERT_TRUE(mvtest::WriteFile(dir + "/junk.jpg", "no picture here"));
    EXPECT_EQ(ThJpegQuality((dir + "/junk.jpg").c_str()), 0);
    EXPECT_EQ(ThJpegQuality((dir + "/gone.jpg").c_str()), 0);
}

} // namespace jpeglosslesstest
