/*
 * Checks the watershed in cutout: its labels on small landscapes worked out by hand, its region
 * count on random ones, both connectivities, the error for an unknown one, and the pixel sort over
 * a padded gradient. The count is compared with an independent flood fill that finds plateaus
 * without a lower neighbour, since each of these must found one region. Labels run from 1 to the
 * count, and ties between neighbours follow a fixed order, which the tables pin down.
 */
#include <gtest/gtest.h>

#include "cutout/CutoutError.h"
#include "cutout/Watershed.h"

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace shedtest {

std::vector<int> Labels(const std::vector<std::uint16_t>& g, int w, int h, int connectivity, int* count)
{
    // The result owns its buffer and lays the pixels out without padding, so w * h values are
    // copied before it goes out of scope.
    const auto l = cutout::Watershed(g.data(), w, h, connectivity, count);
    return std::vector<int>(l.get(), l.get() + static_cast<size_t>(w) * h);
}

// Plateaus (8-connected pixels of one value) that touch no lower pixel.
int RegionalMinima(const std::vector<std::uint16_t>& g, int w, int h)
{
    std::vector<int> seen(g.size(), 0);
    int minima = 0;
    for (int start = 0; start < w * h; ++start) {
        if (seen[start])
            continue;
        bool lowest = true;
        std::vector<int> stack{start};
        seen[start] = 1;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % w, y = p / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if ((dx == 0 && dy == 0) || xx < 0 || yy < 0 || xx >= w || yy >= h)
                        continue;
                    const int q = yy * w + xx;
                    // Finding a lower neighbour does not stop the fill: the rest of the plateau
                    // must still be marked as seen, or a later start on it could count it as a
                    // minimum of its own.
                    if (g[q] < g[p])
                        lowest = false;
                    else if (g[q] == g[p] && !seen[q]) {
                        seen[q] = 1;
                        stack.push_back(q);
                    }
                }
        }
        minima += lowest;
    }
    return minima;
}

} // namespace shedtest

TEST(Watershed, SmallLandscapesGiveTheirExactLabels)
{
    struct Case {
        const char* what;
        int w, h;
        std::vector<std::uint16_t> g;
        std::vector<int> labels;
    } cases[] = {
        {"constant", 3, 2, {4, 4, 4, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
        // The ridge pixel's two lower neighbours are equal: right comes before left.
        {"two minima", 5, 1, {0, 5, 9, 5, 0}, {1, 1, 2, 2, 2}},
        // A flat ridge is flooded breadth-first from the pixels that touch a lower one.
        {"flat ridge", 7, 1, {0, 5, 9, 9, 9, 5, 0}, {1, 1, 1, 1, 2, 2, 2}},
        // Basins are founded by ascending level, then in raster order.
        {"founding order", 5, 1, {3, 9, 1, 9, 3}, {2, 1, 1, 1, 3}},
        // Lower right comes before upper left among equally low neighbours.
        {"diagonal tie", 3, 3, {0, 9, 9, 9, 9, 9, 9, 9, 0}, {1, 1, 1, 1, 2, 2, 1, 2, 2}},
    };
    // In the flat ridge the middle 9 is one step from both outer 9s, which join regions 1 and 2;
    // it falls to region 1. In the founding order case the level 1 pixel comes first and gets
    // label 1, then the two 3s get 2 and 3 from left to right.
    for (const Case& c : cases) {
        int count = -1;
        const auto labels = shedtest::Labels(c.g, c.w, c.h, 8, &count);
        EXPECT_EQ(labels, c.labels) << c.what;
        EXPECT_EQ(count, *std::max_element(c.labels.begin(), c.labels.end())) << c.what;
    }
}

TEST(Watershed, CountsTheRegionalMinimaAndLabelsEveryPixel)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + static_cast<int>(rng() % 20), h = 1 + static_cast<int>(rng() % 20);
        // With 2 to 7 grey levels equal neighbours are common, so many minima are plateaus rather
        // than single pixels.
        const int levels = 2 + static_cast<int>(rng() % 6);
        std::vector<std::uint16_t> g(static_cast<size_t>(w) * h);
        for (auto& v : g)
            v = static_cast<std::uint16_t>(rng() % levels);
        int count = 0;
        const auto labels = shedtest::Labels(g, w, h, 8, &count);
        EXPECT_EQ(count, shedtest::RegionalMinima(g, w, h)) << "round " << round;
        // As many distinct labels as regions, the smallest 1 and the largest the count: together
        // these leave no gap in the numbering and no pixel unlabelled.
        std::set<int> used(labels.begin(), labels.end());
        EXPECT_EQ(static_cast<int>(used.size()), count);
        EXPECT_EQ(*used.begin(), 1);
        EXPECT_EQ(*used.rbegin(), count);
    }
}

TEST(Watershed, FourConnectedFloodingStaysWithinFourNeighbours)
{
    // Two minima touching only diagonally are one plateau with eight neighbours, two with four.
    const std::vector<std::uint16_t> g{0, 5, 5, 0};
    // With four neighbours each 5 touches both minima. Right and below win over left and above, so
    // both go to region 2.
    int count = 0;
    EXPECT_EQ(shedtest::Labels(g, 2, 2, 4, &count), (std::vector<int>{1, 2, 2, 2}));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(shedtest::Labels(g, 2, 2, 8, &count), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(count, 1);
}

TEST(Watershed, RejectsAnUnknownConnectivity)
{
    const std::vector<std::uint16_t> g{1, 2, 3, 4};
    int count = 0;
    try {
        cutout::Watershed(g.data(), 2, 2, 6, &count);
        FAIL() << "no error";
    } catch (const CCutoutError& e) {
        EXPECT_EQ(std::string(e.what()), "Watershed => invalid connectivity");
    }
}

TEST(Watershed, SortIsStableByValue)
{
    const int w = 4, h = 2;
    const std::vector<std::uint16_t> g{3, 1, 3, 1, 0, 3, 1, 0};
    const auto padded = cutout::MakeNewGradient(g.data(), w, h);
    // Receives the size of the largest group of equal values: 3 and 1 occur three times each here,
    // 0 twice.
    size_t longest = 0;
    const auto order = cutout::SortPixels(padded.get(), w, h, &longest);
    EXPECT_EQ(longest, 3u);
    // Padded index of (x, y) is (y + 1) * (w + 2) + x + 1.
    auto at = [&](int x, int y) { return (y + 1) * (w + 2) + x + 1; };
    // Ascending by value, and in raster order within a value: the two 0s, the three 1s, then the
    // three 3s. For example at(0, 1) is 2 * 6 + 0 + 1 = 13.
    const std::vector<int> expected{at(0, 1), at(3, 1), at(1, 0), at(3, 0),
                                    at(2, 1), at(0, 0), at(2, 0), at(1, 1)};
    EXPECT_EQ(std::vector<int>(order.get(), order.get() + w * h), expected);
    // The border around the image holds the highest 16-bit value; the first corner and the cell
    // right of the last pixel stand for it.
    EXPECT_EQ(padded[0], 0xFFFF);
    EXPECT_EQ(padded[at(3, 1) + 1], 0xFFFF);
}
