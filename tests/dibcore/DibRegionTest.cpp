#include <gtest/gtest.h>

#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

#include <cmath>
#include <string>

namespace {

// The region as rows of '#' (selected) and '.', top row first.
std::string Picture(const CDibRegion& r)
{
    std::string s;
    for (int y = 0; y < r.m_nHeight; ++y) {
        for (int x = 0; x < r.m_nWidth; ++x)
            s += r.IsSelectedAt(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

} // namespace

TEST(DibRegion, EllipseThenInvertAndBounds)
{
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(8, 6, 255));
    EXPECT_EQ(rgn.GetBouder(1), CRect(0, 0, 0, 0));
    ASSERT_TRUE(rgn.AddSelect(RECT{1, 1, 7, 5}, RGN_SHAPE_ELLIPSE));
    EXPECT_EQ(Picture(rgn), "........\n"
                            "..####..\n"
                            ".######.\n"
                            ".######.\n"
                            "..####..\n"
                            "........\n");
    EXPECT_EQ(rgn.GetBouder(1), CRect(1, 1, 7, 5));
    EXPECT_EQ(rgn.GetBouder(0), CRect(0, 0, 8, 6));
    ASSERT_TRUE(rgn.InvertSelect());
    EXPECT_EQ(Picture(rgn), "########\n"
                            "##....##\n"
                            "#......#\n"
                            "#......#\n"
                            "##....##\n"
                            "########\n");
    EXPECT_EQ(rgn.GetBouder(0), CRect(1, 1, 7, 5));
    EXPECT_TRUE(rgn.IsPtInSelArea(POINT{0, 0}));
    EXPECT_FALSE(rgn.IsPtInSelArea(POINT{3, 3}));
    EXPECT_FALSE(rgn.IsPtInSelArea(POINT{8, 0}));
    EXPECT_FALSE(rgn.IsPtInSelArea(POINT{-1, 0}));
}

TEST(DibRegion, BoundsIgnoreRowPadding)
{
    // 33 pixels use one bit of the fifth byte; the rest of the row is padding.
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(33, 2, 0));
    EXPECT_EQ(rgn.GetBouder(1), CRect(0, 0, 33, 2));
    ASSERT_TRUE(rgn.SubSelect(RECT{0, 0, 33, 2}, RGN_SHAPE_RECT));
    EXPECT_EQ(rgn.GetBouder(1), CRect(0, 0, 0, 0));
    rgn.SetSelectedAt(32, 1, true);
    EXPECT_EQ(rgn.GetBouder(1), CRect(32, 1, 33, 2));
    EXPECT_EQ(rgn.GetBouder(0), CRect(0, 0, 33, 2));
}

TEST(DibRegion, ShapesJoinAndSubtract)
{
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(6, 5, 255));
    const POINT triangle[] = {{0, 0}, {6, 0}, {0, 5}};
    ASSERT_TRUE(rgn.AddSelect(3, triangle));
    EXPECT_EQ(Picture(rgn), "#####.\n"
                            "####..\n"
                            "###...\n"
                            "##....\n"
                            "#.....\n");
    ASSERT_TRUE(rgn.SubSelect(RECT{0, 0, 2, 2}, RGN_SHAPE_RECT));
    EXPECT_EQ(Picture(rgn), "..###.\n"
                            "..##..\n"
                            "###...\n"
                            "##....\n"
                            "#.....\n");
    const POINT line[] = {{0, 4}, {5, 4}};
    ASSERT_TRUE(rgn.AddSelect(2, line, 1));
    EXPECT_EQ(Picture(rgn).substr(28), "######\n");

    CDibRegion other;
    ASSERT_TRUE(other.InitRegion(6, 5, 0)); // everything
    ASSERT_TRUE(rgn.SubSelect(&other));
    EXPECT_EQ(rgn.GetBouder(1), CRect(0, 0, 0, 0));
    ASSERT_TRUE(rgn.AddSelect(&other));
    EXPECT_EQ(rgn.GetBouder(1), CRect(0, 0, 6, 5));
    CDibRegion smaller;
    ASSERT_TRUE(smaller.InitRegion(5, 5, 0));
    EXPECT_FALSE(rgn.AddSelect(&smaller));
    // Shapes far outside the region change nothing and do not fail.
    CDibRegion empty;
    ASSERT_TRUE(empty.InitRegion(6, 5, 255));
    EXPECT_TRUE(empty.AddSelect(RECT{-100000, -5, -50000, 2000000000}, RGN_SHAPE_ELLIPSE));
    const POINT far[] = {{-2000000000, 1}, {2000000000, 2}, {2000000000, 3}};
    EXPECT_TRUE(empty.AddSelect(3, far)); // a sliver through the middle rows
    EXPECT_TRUE(empty.SubSelect(3, far));
    EXPECT_TRUE(empty.AddSelect(2, far, 2000000000));
    EXPECT_EQ(empty.GetBouder(1), CRect(0, 0, 6, 5));
    EXPECT_TRUE(empty.SubSelect(2, far, 2000000000));
    EXPECT_EQ(empty.GetBouder(1), CRect(0, 0, 0, 0));
}

TEST(DibRegion, OpeningRemovesSpecksAndKeepsAreas)
{
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(40, 30, 255));
    ASSERT_TRUE(rgn.AddSelect(RECT{5, 5, 25, 25}, RGN_SHAPE_RECT));
    rgn.SetSelectedAt(33, 3, true);
    rgn.SetSelectedAt(35, 20, true);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rgn.Erosion());
    EXPECT_EQ(rgn.GetBouder(1), CRect(10, 10, 20, 20));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(rgn.Dilation());
    EXPECT_EQ(rgn.GetBouder(1), CRect(5, 5, 25, 25));
    EXPECT_FALSE(rgn.IsSelectedAt(33, 3));
    EXPECT_TRUE(rgn.IsSelectedAt(5, 15));
    EXPECT_FALSE(rgn.IsSelectedAt(5, 5)); // the four-neighbour steps round the corners

    ASSERT_TRUE(rgn.InflateRegion());
    EXPECT_EQ(rgn.GetBouder(1), CRect(4, 4, 26, 26));

    CDibRegion all;
    ASSERT_TRUE(all.InitRegion(5, 5, 0));
    ASSERT_TRUE(all.Erosion());
    EXPECT_EQ(all.GetBouder(1), CRect(0, 0, 5, 5)); // the picture's edge does not eat in
}

TEST(DibRegion, GeometryFollowsThePicture)
{
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRegion(3, 2, 255));
    rgn.SetSelectedAt(0, 0, true);
    rgn.SetSelectedAt(2, 1, true);

    CDibRegion m;
    ASSERT_TRUE(m.CopyRegion(&rgn));
    ASSERT_TRUE(m.Mirror(DIB_MIRROR_HORZ));
    EXPECT_EQ(Picture(m), "..#\n#..\n");
    ASSERT_TRUE(m.CopyRegion(&rgn));
    ASSERT_TRUE(m.Mirror(DIB_MIRROR_VERT));
    EXPECT_EQ(Picture(m), "..#\n#..\n");

    ASSERT_TRUE(m.CopyRegion(&rgn));
    ASSERT_TRUE(m.Rotate(std::acos(-1.0) / 2));
    EXPECT_EQ(Picture(m), ".#\n..\n#.\n");

    ASSERT_TRUE(m.CopyRegion(&rgn));
    ASSERT_TRUE(m.Scale(6, 4));
    EXPECT_EQ(Picture(m), "##....\n##....\n....##\n....##\n");

    CDibRegion part;
    ASSERT_TRUE(m.ScaleCrop(&part, 3, 2, RECT{1, 0, 3, 2}));
    EXPECT_EQ(Picture(part), "..\n.#\n");

    ASSERT_TRUE(m.Crop(RECT{3, 1, 7, 3}));
    EXPECT_EQ(Picture(m), "....\n.##.\n");

    CDibRegion big;
    ASSERT_TRUE(big.InitRegion(5, 3, 255));
    ASSERT_TRUE(big.Paste(&rgn, RECT{1, 1, 4, 3}));
    EXPECT_EQ(Picture(big), ".....\n.#...\n...#.\n");
    // Pasted across the edges: only what lands inside is written.
    ASSERT_TRUE(big.InitRegion(5, 3, 255));
    ASSERT_TRUE(big.Paste(&rgn, RECT{-2, -1, 1, 1}));
    ASSERT_TRUE(big.Paste(&rgn, RECT{3, 2, 6, 4}));
    EXPECT_EQ(Picture(big), "#....\n.....\n...#.\n");
}

TEST(DibRegion, ShrinkingByCoverKeepsThinLinesWholeWhereNearestSamplesBreakThem)
{
    // A one-pixel diagonal in 12 x 12 shrunk three times.
    CDibRegion line;
    ASSERT_TRUE(line.InitRegion(12, 12, 255));
    for (int i = 0; i < 12; ++i)
        line.SetSelectedAt(i, i, true);
    CDibRegion nearest, cover;
    ASSERT_TRUE(line.ScaleCrop(&nearest, 4, 4, RECT{-1, -1, -1, -1}));
    ASSERT_TRUE(line.ScaleCropCover(&cover, 4, 4, RECT{-1, -1, -1, -1}));
    EXPECT_EQ(Picture(nearest), "#...\n.#..\n..#.\n...#\n"); // centres hit the diagonal
    EXPECT_EQ(Picture(cover), "#...\n.#..\n..#.\n...#\n");
    // Moved off the sampled centres by one pixel, the nearest samples lose it all; cover keeps it.
    ASSERT_TRUE(line.InitRegion(12, 12, 255));
    for (int i = 0; i < 11; ++i)
        line.SetSelectedAt(i + 1, i, true);
    ASSERT_TRUE(line.ScaleCrop(&nearest, 4, 4, RECT{-1, -1, -1, -1}));
    ASSERT_TRUE(line.ScaleCropCover(&cover, 4, 4, RECT{-1, -1, -1, -1}));
    EXPECT_EQ(Picture(nearest), "....\n....\n....\n....\n");
    EXPECT_EQ(Picture(cover), "##..\n.##.\n..##\n...#\n");
    // A clipped part covers the same pixels as the whole; growing samples the centres as ScaleCrop.
    CDibRegion part;
    ASSERT_TRUE(line.ScaleCropCover(&part, 4, 4, RECT{1, 1, 3, 4}));
    EXPECT_EQ(Picture(part), "##\n.#\n..\n");
    ASSERT_TRUE(line.ScaleCropCover(&cover, 24, 24, RECT{-1, -1, -1, -1}));
    ASSERT_TRUE(line.ScaleCrop(&nearest, 24, 24, RECT{-1, -1, -1, -1}));
    EXPECT_EQ(Picture(nearest), Picture(cover));
    EXPECT_FALSE(line.ScaleCropCover(&part, 4, 4, RECT{5, 5, 9, 9}));
}

TEST(DibRegion, PicturesAndThresholds)
{
    CDib grey;
    ASSERT_TRUE(grey.InitDibData(8, 4, 1, 0));
    const BYTE levels[4] = {0, 127, 128, 255};
    for (int x = 0; x < 4; ++x)
        grey.m_pBits[x] = levels[x];
    CDibRegion rgn;
    ASSERT_TRUE(rgn.InitRgnData(&grey, 128));
    EXPECT_EQ(Picture(rgn), "..##\n");
    ASSERT_TRUE(rgn.InitRgnData(&grey, 250));
    EXPECT_EQ(Picture(rgn), "...#\n");

    CDib* pic = rgn.Convert2Dib();
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->GetBitCount(), 8);
    EXPECT_EQ(pic->GetPointColor(3, 0), RGB(255, 255, 255));
    EXPECT_EQ(pic->GetPointColor(2, 0), RGB(0, 0, 0));
    delete pic;

    CDibRegion square;
    ASSERT_TRUE(square.InitRegion(5, 5, 255));
    ASSERT_TRUE(square.AddSelect(RECT{0, 0, 4, 4}, RGN_SHAPE_RECT));
    CDibRegion cut;
    ASSERT_TRUE(cut.CopyRegion(&square));
    ASSERT_TRUE(square.CreateBord(FALSE, FALSE, FALSE, FALSE));
    EXPECT_EQ(Picture(square), "...#.\n...#.\n...#.\n####.\n.....\n");
    ASSERT_TRUE(cut.CreateBord(TRUE, TRUE, TRUE, TRUE));
    EXPECT_EQ(Picture(cut), "####.\n#..#.\n#..#.\n####.\n.....\n");
}
