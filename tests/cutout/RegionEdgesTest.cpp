/*
 * Checks cutout::FindRegionEdges, which lists the pairs of different labels that meet in a label
 * image, in the order they are first found. A slower reference built on a bit matrix makes the
 * same list for random images, and the two must agree in content, order and orientation. A table
 * of tiny images then fixes the rules at the borders by hand.
 */
#include <gtest/gtest.h>

#include "cutout/RegionEdges.h"

#include <random>
#include <vector>

namespace edgetest {

// The straightforward form: a bit per ordered pair, n x n bits.
std::vector<std::pair<int, int>> WithPairMatrix(const std::vector<int>& l, int w, int h, int n)
{
    std::vector<std::vector<bool>> seen(n, std::vector<bool>(n, false));
    std::vector<std::pair<int, int>> edges;
    for (int y = 0; y < h - 1; ++y)
        for (int x = 0; x < w - 1; ++x) {
            const int j = y * w + x, r = l[j];
            for (int o : {l[j + 1], l[j + w + 1], l[j + w]})
                if (o != r && !seen[r][o] && !seen[o][r]) {
                    edges.emplace_back(r, o);
                    // One orientation is marked, so the condition above asks for both: once (1, 0)
                    // is listed, a later (0, 1) is dropped.
                    seen[r][o] = true;
                }
        }
    return edges;
}

} // namespace edgetest

TEST(RegionEdges, SameListAndOrderAsAPairMatrix)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 60; ++round) {
        const int w = 1 + static_cast<int>(rng() % 30), h = 1 + static_cast<int>(rng() % 30);
        // Odd rounds draw from at most 6 labels, so the same pairs keep coming back; even rounds
        // allow up to 400, which gives many different pairs.
        const int n = 1 + static_cast<int>(rng() % (round % 2 ? 6 : 400));
        std::vector<int> l(static_cast<size_t>(w) * h);
        for (auto& v : l)
            v = static_cast<int>(rng() % n);
        EXPECT_EQ(cutout::FindRegionEdges(l.data(), w, h), edgetest::WithPairMatrix(l, w, h, n)) << round;
    }
}

TEST(RegionEdges, LastRowAndColumnPairsAreNotCompared)
{
    struct Case {
        const char* what;
        int w, h;
        std::vector<int> labels;
        std::vector<std::pair<int, int>> edges;
    } cases[] = {
        // Regions 1 and 2 touch only in the last row, or only in the last column: no edge.
        {"last row", 3, 2, {0, 0, 0, 1, 2, 2}, {{0, 2}, {0, 1}}},
        {"last column", 2, 2, {0, 1, 0, 2}, {{0, 1}, {0, 2}}},
        {"single row", 4, 1, {0, 1, 2, 3}, {}},
        {"first discovery keeps its orientation", 2, 2, {1, 0, 0, 0}, {{1, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cutout::FindRegionEdges(c.labels.data(), c.w, c.h), c.edges) << c.what;
}
