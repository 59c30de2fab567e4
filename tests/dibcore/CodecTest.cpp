/*
 * Checks the picture codec, the file-to-file operations and the gradient fill against small
 * pictures whose pixel values can be worked out by hand. The first two tests work in temporary
 * directories: they write a source, run an operation into another file and read that file back
 * with CDib. Single pixels are enough because each source gives its pixels colours that depend on
 * their position. The gradient test needs no files and compares computed colours, then fills a
 * picture in memory. Refused operations are also checked for leaving no output file behind.
 */
#include <gtest/gtest.h>

#include "DibTestUtil.h"
#include "MagickFixtures.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/FileDib.h"
#include "dibcore/FillEffect.h"
#include "dibcore/ImageCodec.h"
#include "tests/common/TestSupport.h"

#include <filesystem>

TEST(ImageCodec, LoadsByTypeAndSavesWithAlpha)
{
    const std::string dir = mvtest::MakeTempDir("codec");
    const auto px = dibtest::TestPixels(6, 4, true);
    const std::string png = dir + "/a.png";
    ASSERT_TRUE(dibtest::WriteFixture(png, "PNG", 6, 4, px, true));

    // The type argument decides how the file is read: the same PNG opened as JPEG below is not
    // valid, and neither is a missing file.
    CImageCodec img(png.c_str(), DIB_TYPE_PNG);
    ASSERT_TRUE(img.IsValid());
    EXPECT_EQ(img.GetWidth(), 6u);
    EXPECT_EQ(img.GetHeight(), 4u);
    EXPECT_TRUE(img.AlphaIsValid());
    EXPECT_FALSE(CImageCodec(png.c_str(), DIB_TYPE_JPEG).IsValid());
    EXPECT_FALSE(CImageCodec((dir + "/missing.png").c_str(), DIB_TYPE_PNG).IsValid());

    // The export path: a colour picture, its alpha from a grey picture, saved by type.
    CDib colour;
    // Pixel (3, 2) is 120, 100, 90 here and 150 in the grey picture; these are the values looked
    // for after saving.
    dibtest::Fill24(colour, 6, 4, [](int x, int y) { return RGB(x * 40, y * 50, 90); });
    CDib grey;
    dibtest::Fill24(grey, 6, 4, [](int x, int) { return RGB(x * 50, x * 50, x * 50); });
    // The codec is built from a file name, so both pictures go through BMP files first.
    ASSERT_TRUE(colour.SaveDibData((dir + "/main.bmp").c_str()));
    ASSERT_TRUE(grey.SaveDibData((dir + "/alpha.bmp").c_str()));
    CImageCodec main((dir + "/main.bmp").c_str(), DIB_TYPE_BMP);
    CImageCodec alpha((dir + "/alpha.bmp").c_str(), DIB_TYPE_BMP);
    ASSERT_TRUE(main.IsValid() && alpha.IsValid());
    EXPECT_FALSE(main.AlphaIsValid());
    // Until this call the 24-bit picture has no alpha; the grey values of the second picture
    // become it.
    ASSERT_TRUE(main.AlphaSet(alpha));
    // Both formats carry alpha and store pixels without loss, so the comparison can be exact.
    for (int type : {DIB_TYPE_PNG, DIB_TYPE_TGA}) {
        const std::string out = dir + (type == DIB_TYPE_PNG ? "/out.png" : "/out.tga");
        ASSERT_TRUE(main.Save(out.c_str(), type));
        CDib back;
        // InitFrameDib returns the alpha as a separate picture through this pointer, and the
        // caller has to delete it.
        CDib* backAlpha = nullptr;
        ASSERT_NE(back.InitFrameDib(backAlpha, out.c_str()), 0);
        ASSERT_NE(backAlpha, nullptr);
        EXPECT_EQ(back.GetPointColor(3, 2), RGB(120, 100, 90));
        EXPECT_EQ(GetRValue(backAlpha->GetPointColor(3, 2)), 150);
        delete backAlpha;
    }
    // A type that cannot be saved gives false and must not leave an empty or partial file.
    EXPECT_FALSE(main.Save((dir + "/out.ico").c_str(), DIB_TYPE_ICO));
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.ico"));

    // The quality is held to at least 1, so 0 becomes 1.
    main.SetJpegQuality(0);
    EXPECT_EQ(main.GetJpegQuality(), 1);
    EXPECT_EQ(main.GetBpp(), 24);
    ASSERT_TRUE(main.DecreaseBpp(8));
    EXPECT_EQ(main.GetBpp(), 8);
    ASSERT_TRUE(main.IncreaseBpp(24));
    EXPECT_EQ(main.GetBpp(), 24);
    // From 24 bits the step down to 8 is accepted, but 16 is refused.
    EXPECT_FALSE(main.DecreaseBpp(16));
}

TEST(FileDib, FileToFileOperations)
{
    const std::string dir = mvtest::MakeTempDir("filedib");
    CDib dib;
    // Three wide and two high, with red giving the column and green the row, so a pixel's colour
    // tells where it came from.
    dibtest::Fill24(dib, 3, 2, [](int x, int y) { return RGB(x * 100, y * 100, 5); });
    const std::string src = dir + "/src.bmp";
    ASSERT_TRUE(dib.SaveDibData(src.c_str()));
    const std::string dst = dir + "/dst.bmp";

    ASSERT_TRUE(CFileDib::MirrorH(src.c_str(), dst.c_str()));
    CDib out;
    ASSERT_EQ(out.InitDibData(dst.c_str()), 1);
    // Mirrored left to right, column 0 shows the former column 2: red 2 * 100 = 200, and the row
    // is unchanged.
    EXPECT_EQ(out.GetPointColor(0, 1), RGB(200, 100, 5));

    ASSERT_TRUE(CFileDib::MirrorV(src.c_str(), dst.c_str()));
    ASSERT_EQ(out.InitDibData(dst.c_str()), 1);
    // Mirrored top to bottom, row 0 shows the former row 1, hence green 100.
    EXPECT_EQ(out.GetPointColor(0, 0), RGB(0, 100, 5));

    // A quarter turn in radians. The 3 by 2 picture becomes 2 wide, and its former bottom-left
    // pixel lands at the top left, so the turn is clockwise.
    ASSERT_TRUE(CFileDib::RotateFree(src.c_str(), dst.c_str(), 1.5707963705062866));
    ASSERT_EQ(out.InitDibData(dst.c_str()), 1);
    EXPECT_EQ(out.GetImgWidth(), 2);
    EXPECT_EQ(out.GetPointColor(0, 0), RGB(0, 100, 5));

    // The thumbnail keeps the proportions inside the box and may grow: 3 by 2 in 30 by 30 gives 30
    // by 20.
    ASSERT_TRUE(CFileDib::CreateThumbnail(src.c_str(), dst.c_str(), SIZE{30, 30}));
    ASSERT_EQ(out.InitDibData(dst.c_str()), 1);
    EXPECT_EQ(out.GetImgWidth(), 30);
    EXPECT_EQ(out.GetImgHeight(), 20);

    // Unlike the thumbnail, Scale takes the given size as it is, here 6 by 6 from a 3 by 2 source.
    ASSERT_TRUE(CFileDib::Scale(src.c_str(), (dir + "/s.png").c_str(), 6, 6, DIB_SCALE_SMOOTH));
    ASSERT_EQ(out.InitDibData((dir + "/s.png").c_str()), 1);
    EXPECT_EQ(out.GetImgHeight(), 6);

    ASSERT_TRUE(CFileDib::ConvertToBW(src.c_str(), dst.c_str()));
    ASSERT_EQ(out.InitDibData(dst.c_str()), 1);
    EXPECT_EQ(out.GetBitCount(), 1);

    // The file starts like a bitmap but ends before a full header, so the check has to go further
    // than the first two letters.
    ASSERT_TRUE(mvtest::WriteFile(dir + "/broken.bmp", "BM broken"));
    const std::string never = dir + "/never.bmp";
    EXPECT_FALSE(CFileDib::MirrorH((dir + "/broken.bmp").c_str(), never.c_str()));
    // A width of zero is refused before any file appears.
    EXPECT_FALSE(CFileDib::Scale(src.c_str(), never.c_str(), 0, 5, 0));
    EXPECT_FALSE(std::filesystem::exists(never));
    ASSERT_EQ(ThConvertTo8BitGray(src.c_str(), (dir + "/g.jpg").c_str()), 1);
    ASSERT_EQ(out.InitDibData((dir + "/g.jpg").c_str()), 1);
    // JPEG changes values slightly, so only the equality of the three channels is checked, not
    // their level.
    const COLORREF c = out.GetPointColor(2, 1);
    EXPECT_EQ(GetRValue(c), GetGValue(c));
    EXPECT_EQ(GetGValue(c), GetBValue(c));
}

TEST(FillEffect, GradientsRunFromBeginToEnd)
{
    // Eleven pixels, so the last one has index 10 and the middle one index 5. At 5 the mix is
    // half: 255 / 2 = 127.5, rounded to 128.
    const RECT ref{0, 0, 11, 11};
    const COLORREF red = RGB(255, 0, 0);
    const COLORREF blue = RGB(0, 0, 255);
    // The orientation picks where the first colour lies. The diagonal with 1 starts at the top
    // right, the corner mode with 2 at the bottom right, and the radial mode always at the centre.
    struct Case {
        int mode, orientation, style;
        double x, y;
        COLORREF expected;
    } cases[] = {
        {FILL_MODE_LINEAR, 0, FILL_STYLE_TWO_COLOURS, 0, 5, red},
        {FILL_MODE_LINEAR, 0, FILL_STYLE_TWO_COLOURS, 10, 5, blue},
        {FILL_MODE_LINEAR, 0, FILL_STYLE_TWO_COLOURS, 5, 0, RGB(128, 0, 128)},
        {FILL_MODE_LINEAR, 1, FILL_STYLE_TWO_COLOURS, 5, 10, blue},
        {FILL_MODE_DIAGONAL, 0, FILL_STYLE_TWO_COLOURS, 10, 10, blue},
        {FILL_MODE_DIAGONAL, 1, FILL_STYLE_TWO_COLOURS, 10, 0, red},
        {FILL_MODE_RADIAL, 0, FILL_STYLE_TWO_COLOURS, 5, 5, red},
        {FILL_MODE_RADIAL, 0, FILL_STYLE_TWO_COLOURS, 0, 0, blue},
        {FILL_MODE_CORNER, 2, FILL_STYLE_TWO_COLOURS, 10, 10, red},
        {FILL_MODE_CORNER, 2, FILL_STYLE_TWO_COLOURS, 0, 0, blue},
        {FILL_MODE_LINEAR, 0, FILL_STYLE_TO_WHITE, 10, 0, RGB(255, 255, 255)},
        {FILL_MODE_LINEAR, 0, FILL_STYLE_TO_BLACK, 10, 0, RGB(0, 0, 0)},
        {FILL_MODE_LINEAR, 0, FILL_STYLE_WHITE_PEAK, 5, 0, red},
        {FILL_MODE_LINEAR, 0, FILL_STYLE_WHITE_PEAK, 0, 0, RGB(255, 255, 255)},
        {FILL_MODE_LINEAR, 0, FILL_STYLE_RAINBOW, 0, 0, red},
    };
    for (const Case& c : cases) {
        const _FillEffect fill{red, blue, c.mode, c.orientation, c.style};
        EXPECT_EQ(GradientColorAt(fill, ref, c.x, c.y), c.expected)
            << "mode " << c.mode << " orientation " << c.orientation << " style " << c.style << " at " << c.x
            << "," << c.y;
    }

    CDib pic;
    ASSERT_TRUE(pic.InitDibData(24, 4, 3, 0));
    const _FillEffect fill{red, blue, FILL_MODE_LINEAR, 0, FILL_STYLE_TWO_COLOURS};
    // The first rectangle limits what is painted and reaches past the 4 by 3 picture, so it must
    // be cut to it; the second one sets the run of the colours. Pixel (0, 0) lies outside the
    // first and stays black, while column 3 is the last of the second and is fully blue.
    ASSERT_TRUE(FillGradientPixels(pic, fill, RECT{1, 1, 40, 40}, RECT{0, 0, 4, 3}));
    EXPECT_EQ(pic.GetPointColor(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(pic.GetPointColor(3, 2), blue);
}
