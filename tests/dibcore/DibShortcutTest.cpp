// The quick paths of the picture library (plain BMPs read without the decoder, conversions and
// merges without per-pixel calls, 1:1 scaling as a copy) give the bytes the general paths give.
#include <gtest/gtest.h>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "dibcore/DibRegion.h"
#include "dibcore/PictureIo.h"
#include "platform/base/ReplaceFile.h"
#include "tests/common/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace dibshortcut {

std::vector<BYTE> Rows(const CDib& d)
{
    return std::vector<BYTE>(d.m_pBits, d.m_pBits + static_cast<std::size_t>(d.GetLineBytes()) * d.GetImgHeight());
}

void ExpectSame(const CDib& a, const CDib& b)
{
    ASSERT_TRUE(a.IsValid() && b.IsValid());
    EXPECT_EQ(a.GetImgWidth(), b.GetImgWidth());
    EXPECT_EQ(a.GetImgHeight(), b.GetImgHeight());
    EXPECT_EQ(a.GetBitCount(), b.GetBitCount());
    EXPECT_EQ(a.GetColorCount(), b.GetColorCount());
    EXPECT_EQ(0, std::memcmp(a.m_pBMI->bmiColors, b.m_pBMI->bmiColors, sizeof(RGBQUAD) * a.GetColorCount()));
    EXPECT_EQ(Rows(a), Rows(b));
}

// A picture of the depth with scattered bytes; paletted ones get a colour table of count entries
// that is not grey, so indexes past it occur.
void Scattered(CDib& d, int bits, int w, int h, int count)
{
    d.InitDibData(bits, w, h, 0);
    for (std::size_t i = 0, n = static_cast<std::size_t>(d.GetLineBytes()) * h; i < n; ++i)
        d.m_pBits[i] = static_cast<BYTE>((i * 131 + i / 7) % 251);
    if (bits <= 8) {
        for (int i = 0; i < (1 << bits); ++i)
            d.m_pBMI->bmiColors[i] = RGBQUAD{BYTE(i * 37), BYTE(255 - i), BYTE(i * 11 + 5), 0};
        d.m_pBMI->bmiHeader.biClrUsed = static_cast<DWORD>(count);
    }
}

struct ShortcutThreads {
    explicit ShortcutThreads(int n) { DibSetEffectThreads(n); }
    ~ShortcutThreads() { DibSetEffectThreads(0); }
};

TEST(DibShortcut, ConversionsGiveWhatEachPixelReadsAs)
{
    ShortcutThreads threads(4);
    const int w = 37, h = 70;
    for (int bits : {1, 4, 8, 24, 32}) {
        CDib src;
    Scattered(src, bits, w, h, bits == 8 ? 200 : bits == 4 ? 9 : 0);
        CDib to24, grey;
        ASSERT_TRUE(to24.CopyDib(&src) && to24.ConvertTo24Bit());
        ASSERT_TRUE(grey.CopyDib(&src) && grey.ConvertToGray(1));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const RGBQUAD q = src.GetPixelQuad(x, y);
                const BYTE* p = to24.RowBits(y) + 3 * x;
                ASSERT_TRUE(p[0] == q.rgbBlue && p[1] == q.rgbGreen && p[2] == q.rgbRed) << bits << " " << x << "," << y;
                ASSERT_EQ(dibcore_internal::Grey(q.rgbRed, q.rgbGreen, q.rgbBlue), grey.RowBits(y)[x]) << bits;
            }
        EXPECT_TRUE(dibcore_internal::IsGreyRamp(grey));
    }
    // A grey picture stays as it is.
    CDib levels;
    Scattered(levels, 8, w, h, 0);
    for (int i = 0; i < 256; ++i)
        levels.m_pBMI->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    CDib again;
    ASSERT_TRUE(again.CopyDib(&levels) && again.ConvertToGray(1));
    EXPECT_EQ(Rows(levels), Rows(again));
}

TEST(DibShortcut, MergesReadSameSizedAndSinglePixelSourcesAsScaledOnes)
{
    const int w = 90, h = 64;
    CDib colour24;
    Scattered(colour24, 24, w, h, 0);
    CDib colour32;
    colour32.InitDibData(32, w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(colour32.RowBits(y) + 4 * x, colour24.RowBits(y) + 3 * x, 3);
    CDib alphaGrey;
    Scattered(alphaGrey, 8, w, h, 0);
    for (int i = 0; i < 256; ++i)
        alphaGrey.m_pBMI->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    alphaGrey.m_pBMI->bmiHeader.biClrUsed = 256;
    CDib alpha24; // the same levels, read through the general path
    ASSERT_TRUE(alpha24.CopyDib(&alphaGrey) && alpha24.ConvertTo24Bit());
    CDib one, two;
    one.InitDibData(24, 1, 1, 0);
    one.m_pBits[0] = 12, one.m_pBits[1] = 200, one.m_pBits[2] = 77;
    two.InitDibData(24, 2, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            std::memcpy(two.RowBits(y) + 3 * x, one.m_pBits, 3);
    CDibRegion region;
    ASSERT_TRUE(region.InitRgnData(&alphaGrey, 120));
    const RECT all{0, 0, w, h};
    const RECT moved{7, -5, w + 7, h - 5};
    ShortcutThreads threads(3);
    for (int bits : {24, 8})
        for (const CDibRegion* pRegion : {static_cast<const CDibRegion*>(nullptr), static_cast<const CDibRegion*>(&region)}) {
            CDib base;
    Scattered(base, bits, w, h, 0);
            if (bits == 8)
                for (int i = 0; i < 256; ++i)
                    base.m_pBMI->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
            CDib quick, general;
            ASSERT_TRUE(quick.CopyDib(&base) && general.CopyDib(&base));
            ASSERT_TRUE(quick.Merge(&colour24, pRegion, all, moved, &alphaGrey));
            ASSERT_TRUE(general.Merge(&colour32, pRegion, all, moved, &alpha24));
            ExpectSame(quick, general);
            ASSERT_TRUE(quick.Merge(&one, pRegion, all, moved, &alphaGrey));
            ASSERT_TRUE(general.Merge(&two, pRegion, all, moved, &alpha24));
            ExpectSame(quick, general);
        }
}

TEST(DibShortcut, ScalingToTheSameSizeCopiesTheWindow)
{
    for (int bits : {24, 32}) {
        CDib pic;
    Scattered(pic, bits, 41, 29, 0);
        const RECT window{3, 5, 40, 21};
        CDib scaled, part;
        ASSERT_TRUE(pic.ScaleCrop(&scaled, 41, 29, window));
        ASSERT_TRUE(pic.CopyPart(window, 0, &part));
        ExpectSame(scaled, part);
    }
}

TEST(DibShortcut, ScalingGivesTheSameBytesOnOneThreadAndOnMany)
{
    CDib pic;
    Scattered(pic, 24, 173, 131, 0);
    const RECT window{7, 9, 260, 190};
    struct Case {
        int w, h, mode;
    } cases[] = {{401, 297, DIB_SCALE_SMOOTH}, {401, 297, DIB_SCALE_FAST}, {61, 40, DIB_SCALE_SMOOTH}, {61, 40, DIB_SCALE_FAST}};
    for (const Case& c : cases) {
        CDib one, many, oneCrop, manyCrop;
        {
            ShortcutThreads threads(1);
            ASSERT_TRUE(one.CopyDib(&pic) && one.Scale(c.w, c.h, c.mode));
            ASSERT_TRUE(pic.ScaleCrop(&oneCrop, 300, 200, window));
        }
        {
            ShortcutThreads threads(4);
            ASSERT_TRUE(many.CopyDib(&pic) && many.Scale(c.w, c.h, c.mode));
            ASSERT_TRUE(pic.ScaleCrop(&manyCrop, 300, 200, window));
        }
        ExpectSame(one, many);
        ExpectSame(oneCrop, manyCrop);
    }
}

TEST(DibShortcut, CroppingCopiesWhatEachPixelReadsAs)
{
    ShortcutThreads threads(4);
    // Partly outside the picture: what lies outside is the fill.
    const RECT part{-3, 4, 30, 90};
    for (int bits : {1, 4, 8, 24, 32}) {
        CDib pic, out;
        Scattered(pic, bits, 27, 70, 1 << (bits < 8 ? bits : 8));
        ASSERT_TRUE(pic.CopyPart(part, 0, &out));
        ASSERT_EQ(33, out.GetImgWidth());
        ASSERT_EQ(86, out.GetImgHeight());
        for (int y = 0; y < 86; ++y)
            for (int x = 0; x < 33; ++x) {
                const int sx = x + part.left, sy = y + part.top;
                const bool inside = sx >= 0 && sx < 27 && sy < 70;
                const COLORREF want = inside ? pic.GetPointColor(sx, sy) : out.GetPointColor(0, 85);
                ASSERT_EQ(want, out.GetPointColor(x, y)) << bits << " bits at " << x << ", " << y;
            }
    }
}

TEST(DibShortcut, FlatteningOnWhiteGivesTheMergesOverAWhitePicture)
{
    ShortcutThreads threads(4);
    const int w = 52, h = 38; // rows without padding: the bytes compared are pixels only
    CDib pic, shape;
    Scattered(pic, 24, w, h, 0);
    Scattered(shape, 8, w, h, 256);
    for (int i = 0; i < 256; ++i)
        shape.m_pBMI->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    const COLORREF shade = RGB(200, 30, 90);
    const CRect all(0, 0, w, h);
    const POINT offsets[] = {{5, 3}, {-4, -7}, {60, 0}};
    for (const POINT* offset : {static_cast<const POINT*>(nullptr), &offsets[0], &offsets[1], &offsets[2]}) {
        CDib canvas, colour, flat;
        ASSERT_TRUE(canvas.InitDibData(24, w, h, 255) && colour.InitDibData(24, 1, 1, 0) && flat.CopyDib(&pic));
        colour.m_pBits[0] = GetBValue(shade);
        colour.m_pBits[1] = GetGValue(shade);
        colour.m_pBits[2] = GetRValue(shade);
        if (offset)
            ASSERT_TRUE(canvas.Merge(&colour, nullptr, all, all + CPoint(*offset), &shape));
        ASSERT_TRUE(canvas.Merge(&pic, nullptr, all, all, &shape));
        ASSERT_TRUE(flat.FlattenOnWhite(&shape, offset, shade));
        ExpectSame(canvas, flat);
    }
    // A shape of another size is refused and changes nothing.
    CDib small, before;
    Scattered(small, 8, w - 1, h, 256);
    ASSERT_TRUE(before.CopyDib(&pic));
    EXPECT_FALSE(pic.FlattenOnWhite(&small, nullptr, shade));
    ExpectSame(before, pic);
}

// What the decoder makes of a file, for comparison.
bool Decoded(const std::string& path, CDib& pic, CDib* alpha)
{
    dibcore_io::Decoded d;
    return dibcore_io::DecodeFile(path.c_str(), d) && dibcore_internal::DibFromDecoded(d, pic, alpha);
}

TEST(DibShortcut, PlainBmpsReadAsTheDecoderReadsThem)
{
    const std::string dir = mvtest::MakeTempDir("plainbmp");
    const std::string pic24 = dir + "/p24.bmp", grey = dir + "/grey.bmp", tinted = dir + "/tinted.bmp";
    const std::string cut = dir + "/cut.bmp";
    CDib colour;
    Scattered(colour, 24, 53, 31, 0);
    colour.m_pBMI->bmiHeader.biXPelsPerMeter = 3780;
    ASSERT_TRUE(colour.SaveDibData(pic24.c_str()));
    CDib levels;
    Scattered(levels, 8, 53, 31, 0);
    for (int i = 0; i < 256; ++i)
        levels.m_pBMI->bmiColors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    levels.m_pBMI->bmiHeader.biClrUsed = 256;
    ASSERT_TRUE(levels.SaveDibData(grey.c_str()));
    CDib palette;
    Scattered(palette, 8, 53, 31, 256);
    ASSERT_TRUE(palette.SaveDibData(tinted.c_str()));

    // A picture with its alpha in the companion file.
    std::filesystem::copy_file(grey, ConAphpaFileName(pic24.c_str()).GetString());
    CDib* alpha = nullptr;
    CDib frame;
    ASSERT_EQ(1, frame.InitFrameDib(alpha, pic24.c_str()));
    CDib ref, refAlpha;
    ASSERT_TRUE(Decoded(pic24, ref, &refAlpha));
    ExpectSame(frame, ref);
    EXPECT_EQ(ref.m_pBMI->bmiHeader.biXPelsPerMeter, frame.m_pBMI->bmiHeader.biXPelsPerMeter);
    ASSERT_NE(nullptr, alpha);
    CDib greyRef;
    ASSERT_EQ(1, greyRef.InitDibData(grey.c_str()));
    ASSERT_TRUE(greyRef.ConvertToGray(1));
    ExpectSame(*alpha, greyRef);
    delete alpha;

    for (const std::string& path : {pic24, grey, tinted}) {
        CDib quick, general;
        ASSERT_EQ(1, quick.InitRgnDib(path.c_str())) << path;
        ASSERT_EQ(1, general.InitDibData(path.c_str()));
        ASSERT_TRUE(general.ConvertToGray(1));
        ExpectSame(quick, general);
    }

    // A file cut short is left to the decoder, which refuses it as before.
    std::filesystem::copy_file(pic24, cut);
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 200);
    CDib* noAlpha = nullptr;
    CDib shortPic, shortRef;
    EXPECT_EQ(Decoded(cut, shortRef, nullptr) ? 1 : 0, shortPic.InitFrameDib(noAlpha, cut.c_str()));
    delete noAlpha;
    std::filesystem::remove_all(dir);
}

TEST(DibShortcut, ACompanionHoldingTheSameBytesIsNotWrittenAgain)
{
    const std::string dir = mvtest::MakeTempDir("unlesssame");
    const std::string path = dir + "/a.bmp.rgn";
    CDib levels;
    Scattered(levels, 8, 19, 11, 0);
    ASSERT_TRUE(ThSaveDibDataUnlessSame(levels, path.c_str()));
    CDib back;
    ASSERT_EQ(1, back.InitRgnDib(path.c_str()));
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::filesystem::last_write_time(path, old);
    ASSERT_TRUE(ThSaveDibDataUnlessSame(levels, path.c_str()));
    EXPECT_EQ(old, std::filesystem::last_write_time(path));
    levels.m_pBits[0] ^= 0xFF;
    ASSERT_TRUE(ThSaveDibDataUnlessSame(levels, path.c_str()));
    EXPECT_NE(old, std::filesystem::last_write_time(path));
    CDib changed;
    ASSERT_EQ(1, changed.InitDibData(path.c_str()));
    EXPECT_EQ(levels.m_pBits[0], changed.m_pBits[0]);
    std::filesystem::remove_all(dir);
}

// A scratch picture (a history state) goes through the replace step like any other file and holds
// the bytes SaveDibData writes; only the wait for the disk is left out.
TEST(DibShortcut, AScratchPictureIsWrittenWholeThroughTheReplaceStep)
{
    const std::string dir = mvtest::MakeTempDir("scratch");
    CDib pic;
    Scattered(pic, 24, 33, 17, 40);
    const std::string saved = dir + "/saved.bmp", scratch = dir + "/scratch.bmp";
    ASSERT_TRUE(pic.SaveDibData(saved.c_str()));
    static std::vector<MvReplaceStep> steps;
    steps.clear();
    MvSetReplaceStepHook([](MvReplaceStep step) { steps.push_back(step); });
    ASSERT_TRUE(mvtest::WriteFile(scratch, "an earlier state"));
    const BOOL written = ThSaveScratchDib(pic, scratch.c_str());
    const BOOL refused = ThSaveScratchDib(pic, (dir + "/missing/state.bmp").c_str());
    MvSetReplaceStepHook(nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(mvtest::ReadFile(saved), mvtest::ReadFile(scratch));
    ASSERT_GE(steps.size(), 2u);
    EXPECT_EQ(mvReplaceOpened, steps[0]);
    EXPECT_EQ(mvReplaceWritten, steps[1]);
    EXPECT_FALSE(refused);
    EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"saved.bmp", "scratch.bmp"}), left);
    std::filesystem::remove_all(dir);
}

} // namespace dibshortcut
