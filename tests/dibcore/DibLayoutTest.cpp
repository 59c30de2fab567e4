/*
 * Fixes the in-memory layout that code working directly on m_pBits relies on. CDib rows are padded
 * to four bytes with channels in blue, green, red order; CDibRegion packs one bit per pixel, where
 * a clear bit means selected. Further tests check that rejected sizes leave the existing picture
 * alone and that conversions between depths rebuild the rows to match.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

// The row length is the bit count rounded up to 32-bit words: 33 pixels of 1 bit need 2 words, 8
// bytes. The fill value must reach the padding as well, hence the loop over whole rows.
TEST(DibLayout, RowsArePaddedToFourBytes)
{
    struct Case {
        int bits, width, lineBytes;
    } cases[] = {
        {24, 3, 12}, {24, 4, 12}, {24, 1, 4}, {8, 5, 8}, {8, 4, 4}, {1, 33, 8}, {4, 9, 8}, {32, 3, 12},
    };
    for (const Case& c : cases) {
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(c.bits, c.width, 2, 0x5A)) << c.bits << "x" << c.width;
        EXPECT_EQ(dib.GetLineBytes(), c.lineBytes) << c.bits << " bits, width " << c.width;
        EXPECT_EQ(dib.GetImgWidth(), c.width);
        EXPECT_EQ(dib.GetImgHeight(), 2);
        EXPECT_EQ(dib.GetBitCount(), c.bits);
        EXPECT_EQ(dib.m_pBMI->bmiHeader.biSizeImage, static_cast<DWORD>(c.lineBytes * 2));
        for (int i = 0; i < c.lineBytes * 2; ++i)
            ASSERT_EQ(dib.m_pBits[i], 0x5A);
    }
}

TEST(DibLayout, TwentyFourBitBytesAreBlueGreenRed)
{
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, SIZE{3, 2}, 0));
    // Pixel (2, storage row 1).
    BYTE* p = dib.m_pBits + 1 * 12 + 3 * 2;
    p[0] = 10; // blue
    p[1] = 20; // green
    p[2] = 30; // red
    const RGBQUAD q = dib.GetPixelQuad(2, 1);
    EXPECT_EQ(q.rgbBlue, 10);
    EXPECT_EQ(q.rgbGreen, 20);
    EXPECT_EQ(q.rgbRed, 30);
}

// The last case has both sides within the limit of 30000 but would need 420,000,000 bytes, so the
// total size is checked separately.
TEST(DibLayout, RejectsBadDepthsAndSizesAndKeepsThePicture)
{
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 2, 2, 7));
    struct Case {
        int bits, width, height;
    } bad[] = {
        {16, 2, 2}, {0, 2, 2}, {24, 0, 2}, {24, 2, -1}, {24, 30001, 1}, {24, 1, 30001}, {8, 30000, 14000},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(dib.InitDibData(c.bits, c.width, c.height, 0))
            << c.bits << " " << c.width << "x" << c.height;
        EXPECT_EQ(dib.GetImgWidth(), 2);
        EXPECT_EQ(dib.m_pBits[0], 7);
    }
}

TEST(DibRegionLayout, RowsArePaddedTo32BitsMostSignificantBitFirst)
{
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(33, 3, 255));
    EXPECT_EQ(rgn.m_nWidth, 33);
    EXPECT_EQ(rgn.m_nHeight, 3);
    EXPECT_EQ(rgn.GetLineBytes(), 8);
    for (int i = 0; i < 8 * 3; ++i)
        ASSERT_EQ(rgn.m_pBits[i], 0xFF);
    rgn.SetSelected(0, 0, true);
    EXPECT_EQ(rgn.m_pBits[0], 0x7F); // a clear bit 0x80 selects pixel 0
    rgn.SetSelected(32, 2, true);
    // Pixel 32 is the top bit of byte 4 in its row. Row 2 starts at byte 16, so region rows are
    // stored from the top.
    EXPECT_EQ(rgn.m_pBits[2 * 8 + 4], 0x7F);
    EXPECT_TRUE(rgn.IsSelected(32, 2));
    EXPECT_FALSE(rgn.IsSelected(31, 2));

    CDibRegion all;
    ASSERT_TRUE(all.InitRegion(10, 10, 0));
    EXPECT_TRUE(all.IsSelected(9, 9));
    EXPECT_FALSE(all.InitRegion(0, 10, 0));
    EXPECT_EQ(all.m_nWidth, 10);
}

TEST(DibConvert, GreyAndTwentyFourBit)
{
    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 3, 1, 0));
    const BYTE colours[3][3] = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}}; // red, white, blue as B,G,R
    for (int x = 0; x < 3; ++x)
        std::copy(colours[x], colours[x] + 3, dib.m_pBits + 3 * x);

    CDib grey24;
    ASSERT_TRUE(grey24.InitDibData(24, 3, 1, 0));
    // Copies the padded row of 12 bytes, giving both conversions the same input.
    std::copy(dib.m_pBits, dib.m_pBits + 12, grey24.m_pBits);
    ASSERT_TRUE(grey24.ConvertToGray(0));
    EXPECT_EQ(grey24.GetBitCount(), 24);

    // Argument 1 changes to one byte per pixel, while 0 above keeps 24 bits.
    ASSERT_TRUE(dib.ConvertToGray(1));
    EXPECT_EQ(dib.GetBitCount(), 8);
    EXPECT_EQ(dib.GetLineBytes(), 4);
    // Red is darker than white and brighter than blue; white stays white.
    EXPECT_EQ(dib.m_pBits[1], 255);
    EXPECT_GT(dib.m_pBits[0], dib.m_pBits[2]);
    // The usual luma weights put pure red near 76 and pure blue near 29.
    EXPECT_NEAR(dib.m_pBits[0], 0.299 * 255, 1.0);
    EXPECT_NEAR(dib.m_pBits[2], 0.114 * 255, 1.0);
    for (int x = 0; x < 3; ++x) {
        // The 24-bit grey holds the same level in all three channels.
        EXPECT_EQ(grey24.m_pBits[3 * x], dib.m_pBits[x]);
        EXPECT_EQ(grey24.m_pBits[3 * x + 1], dib.m_pBits[x]);
        EXPECT_EQ(grey24.m_pBits[3 * x + 2], dib.m_pBits[x]);
    }

    ASSERT_TRUE(dib.ConvertTo24Bit());
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(dib.GetLineBytes(), 12);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(dib.m_pBits[3 * x + 1], grey24.m_pBits[3 * x + 1]);

    CDib mono;
    ASSERT_TRUE(mono.InitDibData(1, 9, 1, 0));
    // The top bit of byte 1 is the ninth pixel.
    mono.m_pBits[1] = 0x80; // pixel 8 uses colour 1 (white)
    ASSERT_TRUE(mono.ConvertTo24Bit());
    EXPECT_EQ(mono.m_pBits[3 * 8], 255);
    EXPECT_EQ(mono.m_pBits[3 * 7], 0);
}
