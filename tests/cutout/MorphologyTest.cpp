/*
 * Tests the morphology passes on small pictures: dilation and erosion, their geodesic forms under
 * a mask, the multiscale gradient and the closing by reconstruction. Naive3x3 is the yardstick. It
 * computes one plain step into a new picture, while the tested passes change their buffer in
 * place, so each test works on copies and keeps the input for comparison. Where a formula is
 * known, flat pictures with a single peak or pit give expected values by hand.
 */
#include <gtest/gtest.h>

#include "cutout/Morphology.h"

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace morphtest {

// Plain 3 x 3 maximum or minimum with the border sample repeated, one full copy per step.
template <class T> std::vector<T> Naive3x3(const std::vector<T>& f, int w, int h, bool maximum)
{
    std::vector<T> out(f.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            T v = f[y * w + x];
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Clamping repeats the border sample. That sample is already in the window, so
                    // the maximum or minimum is the same as if outside neighbours were skipped.
                    const int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
                    const T s = f[yy * w + xx];
                    v = maximum ? std::max(v, s) : std::min(v, s);
                }
            // Written to a separate picture; in place, later samples would read neighbours that
            // are already filtered.
            out[y * w + x] = v;
        }
    return out;
}

// The same size and seed always give the same picture, so a failure can be repeated.
std::vector<std::uint8_t> RandomPicture(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> f(static_cast<size_t>(w) * h);
    for (auto& v : f)
        v = static_cast<std::uint8_t>(rng() & 0xFF);
    return f;
}

} // namespace morphtest

TEST(Morphology, PassesMatchAPlainSquareFilterOnEveryShape)
{
    // Shapes include single rows and columns, where a line of one sample stays as it is.
    const int shapes[][2] = {{7, 5}, {1, 9}, {9, 1}, {1, 1}, {2, 2}, {33, 17}};
    for (const auto& s : shapes) {
        const int w = s[0], h = s[1];
        const auto f = morphtest::RandomPicture(w, h, w * 100 + h);
        for (int times = 0; times <= 3; ++times) {
            // With times at 0 the reference loop does not run, so the passes must leave the
            // picture untouched.
            auto d = f, e = f, nd = f, ne = f;
            cutout::Dilate(d.data(), w, h, times);
            cutout::Erode(e.data(), w, h, times);
            for (int i = 0; i < times; ++i) {
                nd = morphtest::Naive3x3(nd, w, h, true);
                ne = morphtest::Naive3x3(ne, w, h, false);
            }
            EXPECT_EQ(d, nd) << w << "x" << h << " dilate " << times;
            EXPECT_EQ(e, ne) << w << "x" << h << " erode " << times;
        }
    }
}

TEST(Morphology, GeodesicPassesStayWithinTheMask)
{
    const int w = 12, h = 9;
    const auto f8 = morphtest::RandomPicture(w, h, 3), m8 = morphtest::RandomPicture(w, h, 4);
    // 16 bits, because the upper mask can reach 255 + 19 = 274.
    std::vector<std::uint16_t> f(f8.begin(), f8.end()), up(f.size()), down(f.size());
    for (size_t i = 0; i < f.size(); ++i) {
        up[i] = static_cast<std::uint16_t>(f[i] + m8[i] % 20);
        // Lowers by at most the sample's own value; otherwise the result would go below 0 and wrap
        // round to a large number.
        down[i] = static_cast<std::uint16_t>(f[i] - std::min<int>(f[i], m8[i] % 20));
    }
    auto gd = f, ge = f, nd = f, ne = f;
    cutout::GeodesicDilate(gd.data(), w, h, up.data(), 2);
    cutout::GeodesicErode(ge.data(), w, h, down.data(), 2);
    for (int i = 0; i < 2; ++i) {
        nd = morphtest::Naive3x3(nd, w, h, true);
        ne = morphtest::Naive3x3(ne, w, h, false);
        // The mask is applied after each step, not once at the end: a value cut back in the first
        // step must not spread further in the second.
        for (size_t p = 0; p < f.size(); ++p) {
            nd[p] = std::min(nd[p], up[p]);
            ne[p] = std::max(ne[p], down[p]);
        }
    }
    EXPECT_EQ(gd, nd);
    EXPECT_EQ(ge, ne);
}

TEST(Morphology, GradientOfConstantAndSinglePeakPictures)
{
    const int w = 13, h = 11;
    std::vector<std::uint8_t> flat(w * h, 77);
    auto g = cutout::MultiscaleGradient(flat.data(), w, h, 3, false);
    ASSERT_TRUE(g);
    EXPECT_TRUE(std::all_of(g.get(), g.get() + w * h, [](std::uint16_t v) { return v == 0; }));

    // A pixel of value v at least 4 from every border: 3v on its 3 x 3 square, 0 elsewhere.
    std::vector<std::uint8_t> peak(w * h, 0);
    // The peak is at least 5 pixels from every border, so border handling has no part in the
    // result. The sum over three scales is 3 * 200 = 600, more than 8 bits can hold.
    const int px = 6, py = 5, v = 200;
    peak[py * w + px] = v;
    g = cutout::MultiscaleGradient(peak.data(), w, h, 3, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool near = std::abs(x - px) <= 1 && std::abs(y - py) <= 1;
            EXPECT_EQ(g[y * w + x], near ? 3 * v : 0) << x << "," << y;
        }

    // Three scales of a peak average to v.
    g = cutout::MultiscaleGradient(peak.data(), w, h, 3, true);
    EXPECT_EQ(g[py * w + px], v);
}

// With one scale the gradient is the 3 x 3 maximum minus the minimum, which is never negative, and
// averaging divides by 1.
TEST(Morphology, OneScaleIsThePlainGradientWithOrWithoutAveraging)
{
    const int w = 15, h = 10;
    const auto f = morphtest::RandomPicture(w, h, 9);
    const auto d = morphtest::Naive3x3(f, w, h, true), e = morphtest::Naive3x3(f, w, h, false);
    for (bool average : {false, true}) {
        const auto g = cutout::MultiscaleGradient(f.data(), w, h, 1, average);
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(g[i], d[i] - e[i]) << i;
    }
    // Fewer than one scale gives an empty result instead of a picture.
    EXPECT_FALSE(cutout::MultiscaleGradient(f.data(), w, h, 0, false));
    EXPECT_FALSE(cutout::MultiscaleGradient(f.data(), w, h, -2, false));
}

// A pit in a flat picture of 100 rises by 8 but not above its surroundings: depth 8 fills up to
// 100, depth 9 goes from 91 to 99, and depth 50 from 50 to 58.
TEST(Morphology, ClosingFillsShallowPitsAndRaisesDeepOnesByTheHeight)
{
    struct Case {
        int depth, expected;
    } cases[] = {{1, 100}, {8, 100}, {9, 99}, {50, 58}, {100, 8}};
    const int w = 9, h = 9;
    for (const Case& c : cases) {
        std::vector<std::uint16_t> f(w * h, 100);
        f[4 * w + 4] = static_cast<std::uint16_t>(100 - c.depth);
        cutout::GenericClosingByReconstruction(f.data(), w, h, 8, 8);
        EXPECT_EQ(f[4 * w + 4], c.expected) << "depth " << c.depth;
        // Puts the pit back to 100, so one check covers all the other pixels, which must not have
        // changed.
        f[4 * w + 4] = 100;
        EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](std::uint16_t v) { return v == 100; }));
    }
}

// On a random picture each sample may rise by 0 to 8. The highest sample has nothing above it to
// rise towards, so it must stay the same.
TEST(Morphology, ClosingNeverLowersAPictureAndKeepsItsPeaks)
{
    const int w = 20, h = 14;
    const auto f8 = morphtest::RandomPicture(w, h, 21);
    std::vector<std::uint16_t> f(f8.begin(), f8.end());
    auto c = f;
    cutout::GenericClosingByReconstruction(c.data(), w, h, 8, 8);
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_GE(c[i], f[i]);
        EXPECT_LE(c[i], f[i] + 8);
    }
    const auto maxAt = std::max_element(f.begin(), f.end()) - f.begin();
    EXPECT_EQ(c[maxAt], f[maxAt]);
}
