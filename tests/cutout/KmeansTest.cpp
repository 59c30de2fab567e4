/*
 * Tests the k-means search from the bottom up: the tree over a point set, the statistics of a set
 * of centres, the stage bound, the random numbers and the whole search with restarts. Each test
 * fills a KmPointSet, builds its tree and then makes a KmCenterStats on it, in that order.
 * Expected values come from brute force, hand calculation or a second run that must agree exactly.
 * Searches draw from one random sequence shared by the process, so the tests that use it hold
 * KmProcessLock throughout.
 */
#include <gtest/gtest.h>

#include "cutout/CutoutError.h"
#include "cutout/KmLocalSearch.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kmtest {

// Draws each coordinate between 0 and spread. The caller's generator moves on, so successive calls
// give different points while a fixed seed repeats the whole test.
void Fill(cutout::KmPointSet& set, std::mt19937& rng, double spread)
{
    std::uniform_real_distribution<double> u(0.0, spread);
    for (int i = 0; i < set.Count(); ++i)
        for (int d = 0; d < set.Dim(); ++d)
            set.PointAt(i)[d] = u(rng);
}

// The squared distance, without a root: it ranks centres the same way, and it is the quantity that
// distortion adds up.
double Dist2(const double* a, const double* b, int dim)
{
    double s = 0;
    for (int d = 0; d < dim; ++d)
        s += (a[d] - b[d]) * (a[d] - b[d]);
    return s;
}

// Records the current distortion at every stage and counts the runs.
class RecordingSearch : public cutout::KmLloydRestart {
public:
    using KmLloydRestart::KmLloydRestart;
    // The first entry belongs to the start, before any stage, so a search of 100 stages leaves 101
    // entries.
    std::vector<double> stageDistortions;
    int runs = 0;

protected:
    // Passing true brings the total up to date first; after centres have moved, the stored one
    // still describes their old positions.
    void ReportStage() override { stageDistortions.push_back(m_curr.TotalDistortion(true)); }
    void OpenRun() override
    {
        // Only counts; the base call must stay, or the run would not be opened as in the plain
        // search.
        ++runs;
        KmLloydRestart::OpenRun();
    }
};

// The stopping rule the search tests share. a alone sets the bound of 100 stages these tests
// expect; b, c and d keep their defaults.
cutout::KmStopRule CutoutRule()
{
    cutout::KmStopRule rule;
    rule.a = 100;
    rule.firstLossThreshold = 0.1;
    rule.accumLossThreshold = 0.1;
    rule.maxRunStages = 3;
    rule.furtherA = 0.5;
    rule.furtherB = 10;
    rule.furtherC = 0.95;
    return rule;
}

} // namespace kmtest

// Compares the tree's pass with a brute-force search over all centres, for 1 to 300 points, 1 to
// 20 centres and one to three dimensions.
TEST(Kmeans, FilteringPassAssignsEveryPointToItsNearestCentre)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 30; ++round) {
        const int n = 1 + static_cast<int>(rng() % 300), k = 1 + static_cast<int>(rng() % 20);
        const int dim = 1 + round % 3;
        cutout::KmPointSet points(dim, n);
        // Even rounds squeeze the points into 0 to 3 while the centres range up to 255. Many
        // centres then own no point, and their weight must come out as 0.
        kmtest::Fill(points, rng, round % 2 ? 255.0 : 3.0);
        points.BuildTree();
        cutout::KmCenterStats stats(k, points, 1.0);
        std::uniform_real_distribution<double> u(0.0, 255.0);
        for (int j = 0; j < k; ++j)
            for (int d = 0; d < dim; ++d)
                stats.CenterAt(j)[d] = u(rng);
        stats.ComputeDistortion();

        std::vector<int> weights(k, 0);
        double total = 0;
        for (int i = 0; i < n; ++i) {
            int best = 0;
            for (int j = 1; j < k; ++j)
                if (kmtest::Dist2(points.PointAt(i), stats.CenterAt(j), dim) <
                    kmtest::Dist2(points.PointAt(i), stats.CenterAt(best), dim))
                    best = j;
            ++weights[best];
            total += kmtest::Dist2(points.PointAt(i), stats.CenterAt(best), dim);
        }
        for (int j = 0; j < k; ++j)
            EXPECT_EQ(stats.Weight(j), weights[j]) << "round " << round << " centre " << j;
        // The two totals add their terms in different orders, so they may differ in the last
        // digits. The tolerance grows with the total, and the 1 keeps it above zero when the total
        // is tiny.
        EXPECT_NEAR(stats.TotalDistortion(false), total, 1e-6 * (1 + total)) << "round " << round;
    }
}

// Many points: the halves searched at once give the statistics of the plain search bit for bit, so
// the centres, and the cut-out's outline, do not depend on it.
TEST(Kmeans, HalvesSearchedAtOnceGiveThePlainStatistics)
{
    std::mt19937 rng(11);
    // Three times the split size, so the default call does divide the work.
    const int n = 3 * cutout::KcTree::kSplitPoints, k = 64;
    cutout::KmPointSet points(3, n);
    kmtest::Fill(points, rng, 255.0);
    points.BuildTree();
    cutout::KmCenterStats split(k, points, 1.0);
    std::uniform_real_distribution<double> u(0.0, 255.0);
    for (int j = 0; j < k; ++j)
        for (int d = 0; d < 3; ++d)
            split.CenterAt(j)[d] = u(rng);
    // Copied after the centres are set and before any statistics, so both passes start from
    // identical values.
    cutout::KmCenterStats plain = split;
    split.ComputeDistortion();
    // No point count exceeds INT_MAX, so this pass never splits.
    plain.ComputeDistortion(INT_MAX);
    split.MoveToCentroids();
    plain.MoveToCentroids();
    // Compared with EXPECT_EQ and no tolerance, because even a last-digit difference in a sum
    // would move a centroid.
    for (int j = 0; j < k; ++j) {
        EXPECT_EQ(split.Weight(j), plain.Weight(j)) << j;
        EXPECT_EQ(split.Distortion(j), plain.Distortion(j)) << j;
        for (int d = 0; d < 3; ++d)
            EXPECT_EQ(split.CenterAt(j)[d], plain.CenterAt(j)[d]) << j << ' ' << d;
    }
}

// A point set used again for other points (as the cut-out does stroke after stroke) gives the tree
// and the statistics of a fresh set of those points, whether there are fewer or more of them.
TEST(Kmeans, APointSetUsedAgainIsAFreshSetOfItsNewPoints)
{
    std::mt19937 rng(5);
    // Starts with no points, so the first Reset already has to grow it. The later sizes shrink to
    // 40 and 1, then grow past the first size.
    cutout::KmPointSet reused(3, 0);
    for (int n : {3000, 40, 1, 700, 5000}) {
        reused.Reset(n);
        cutout::KmPointSet fresh(3, n);
        kmtest::Fill(fresh, rng, 255.0);
        // Reset only sets the size here; the points are written afterwards, and the tree must be
        // built again from them.
        for (int i = 0; i < n; ++i)
            std::copy_n(fresh.PointAt(i), 3, reused.PointAt(i));
        fresh.BuildTree();
        reused.BuildTree();
        ASSERT_EQ(reused.Count(), n);
        EXPECT_EQ(reused.Tree()->NodeCount(), fresh.Tree()->NodeCount()) << n;
        // The order of the point indices must match too, not just the node count, since it shows
        // that both trees split the points alike.
        EXPECT_EQ(reused.Tree()->PointIndex(), fresh.Tree()->PointIndex()) << n;
        cutout::KmCenterStats a(8, reused, 1.0), b(8, fresh, 1.0);
        std::uniform_real_distribution<double> u(0.0, 255.0);
        for (int j = 0; j < 8; ++j)
            for (int d = 0; d < 3; ++d)
                a.CenterAt(j)[d] = b.CenterAt(j)[d] = u(rng);
        a.ComputeDistortion();
        b.ComputeDistortion();
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(a.Weight(j), b.Weight(j)) << n << " centre " << j;
            EXPECT_EQ(a.Distortion(j), b.Distortion(j)) << n << " centre " << j;
        }
    }
}

// No cutting plane can separate equal points, so the split must go by count or it would never end.
// Eight points halve to 4, 2 and 1, which makes 1 + 2 + 4 + 8 = 15 nodes.
TEST(Kmeans, IdenticalPointsAreHalvedIntoSinglePointLeaves)
{
    cutout::KmPointSet points(3, 8);
    for (int i = 0; i < 8; ++i)
        std::fill_n(points.PointAt(i), 3, 42.0);
    points.BuildTree();
    EXPECT_EQ(points.Tree()->NodeCount(), 15);
    // Sorts a copy, so the tree keeps its own order. Each point must turn up exactly once.
    auto index = points.Tree()->PointIndex();
    std::sort(index.begin(), index.end());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(index[i], i);
}

// One Lloyd step on four points on a line, worked out by hand. A centre without points has no
// centroid and must stay where it is.
TEST(Kmeans, LloydStepMovesCentresToCentroidsAndLeavesEmptyOnes)
{
    cutout::KmPointSet points(1, 4);
    const double xs[] = {0, 2, 10, 14};
    for (int i = 0; i < 4; ++i)
        points.PointAt(i)[0] = xs[i];
    points.BuildTree();
    cutout::KmCenterStats stats(3, points, 1.0);
    stats.CenterAt(0)[0] = 1;
    stats.CenterAt(1)[0] = 11;
    stats.CenterAt(2)[0] = 1000; // nearest to nothing
    // Points 0 and 2 go to the first centre, whose mean is already 1; 10 and 14 go to the second,
    // which moves from 11 to 12.
    stats.MoveToCentroids();
    // A centre moved, so the stored statistics no longer fit the centres.
    EXPECT_FALSE(stats.Valid());
    EXPECT_DOUBLE_EQ(stats.CenterAt(0)[0], 1);
    EXPECT_DOUBLE_EQ(stats.CenterAt(1)[0], 12);
    EXPECT_DOUBLE_EQ(stats.CenterAt(2)[0], 1000);
    // The total for the new positions. With the second centre still at 11 it would be 1 + 1 + 1 +
    // 9 = 12.
    EXPECT_DOUBLE_EQ(stats.TotalDistortion(true), 1 + 1 + 4 + 4);

    // At the centroids nothing moves, and the statistics stay those of a fresh pass.
    stats.MoveToCentroids();
    EXPECT_TRUE(stats.Valid());
    const double kept = stats.TotalDistortion(false);
    stats.ComputeDistortion();
    EXPECT_EQ(stats.TotalDistortion(false), kept);
    EXPECT_EQ(stats.Weight(0), 2);
    EXPECT_EQ(stats.Weight(1), 2);
}

// The fourth row gives 10 + 2 * 3 + 1 * 4 = 20, the fifth 5 squared, and the sixth 1 + sqrt(10) =
// 4.16, cut to 4. A bound of zero or less, or one too large for an int, becomes INT_MAX, which
// means no practical limit.
TEST(Kmeans, StageBoundFollowsTheRule)
{
    struct Case {
        double a, b, c, d;
        int k, n, expected;
    } cases[] = {
        {100, 0, 0, 0, 64, 500, 100},   {0, 0, 0, 0, 5, 5, INT_MAX}, {-3, 0, 0, 0, 5, 5, INT_MAX},
        {10, 2, 1, 1, 3, 4, 20},        {0, 1, 0, 2, 5, 9, 25},      {1, 0, 1, 0.5, 2, 10, 4},
        {1e12, 0, 0, 0, 1, 1, INT_MAX},
    };
    for (const Case& c : cases) {
        cutout::KmStopRule rule;
        rule.a = c.a;
        rule.b = c.b;
        rule.c = c.c;
        rule.d = c.d;
        EXPECT_EQ(cutout::MaxTotalStages(rule, c.k, c.n), c.expected) << c.a << " " << c.b << " " << c.d;
    }
}

TEST(Kmeans, SearchRunsEveryStageAndKeepsTheBestOfAll)
{
    // Held to the end of the test, so no other holder can draw random numbers in between. A
    // std::mutex must not be locked twice by one thread, so nothing called below may take it
    // again.
    std::lock_guard<std::mutex> lock(cutout::KmProcessLock());
    std::mt19937 rng(11);
    cutout::KmPointSet points(3, 400);
    kmtest::Fill(points, rng, 255.0);
    points.BuildTree();
    cutout::KmCenterStats start(16, points, 1.0);
    kmtest::RecordingSearch search(start, kmtest::CutoutRule());
    cutout::KmCenterStats best = search.Run();
    EXPECT_EQ(search.Stage(), 100);
    ASSERT_EQ(search.stageDistortions.size(), 101u); // the start and every stage
    // The last stage need not be the best one, because a restart can make the distortion worse.
    // The result must be the lowest value seen anywhere, the start included.
    const double lowest = *std::min_element(search.stageDistortions.begin(), search.stageDistortions.end());
    EXPECT_DOUBLE_EQ(best.TotalDistortion(true), lowest);
    EXPECT_GT(search.runs, 1);
}

// With one centre on each of the 40 points the distortion is exactly 0, and the centroid of a
// single point is that point, so exact comparison works.
TEST(Kmeans, AsManyCentresAsPointsGiveThePointsThemselvesInOneStageRuns)
{
    std::lock_guard<std::mutex> lock(cutout::KmProcessLock());
    std::mt19937 rng(12);
    const int n = 40;
    cutout::KmPointSet points(3, n);
    kmtest::Fill(points, rng, 255.0);
    points.BuildTree();
    cutout::KmCenterStats start(n, points, 1.0);
    kmtest::RecordingSearch search(start, kmtest::CutoutRule());
    cutout::KmCenterStats best = search.Run();
    EXPECT_EQ(best.TotalDistortion(true), 0.0);
    // 0 / 0 loss: every run ends after its first stage without a restart.
    EXPECT_EQ(search.runs, 100);
    // The centres may come out in any order, so both lists are sorted before they are compared.
    std::vector<std::vector<double>> got, want;
    for (int i = 0; i < n; ++i) {
        got.emplace_back(best.CenterAt(i), best.CenterAt(i) + 3);
        want.emplace_back(points.PointAt(i), points.PointAt(i) + 3);
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST(Kmeans, RandomNumbersStayInRangeAndSpreadEvenly)
{
    std::lock_guard<std::mutex> lock(cutout::KmProcessLock());
    int buckets[10] = {};
    for (int i = 0; i < 20000; ++i) {
        const double u = cutout::UniformRandom();
        ASSERT_GE(u, 0.0);
        ASSERT_LE(u, 1.0);
        // The number may be exactly 1.0, which would give bucket 10; std::min puts it in the last
        // one.
        ++buckets[std::min(9, static_cast<int>(u * 10))];
        ASSERT_EQ(cutout::RandomIndex(1), 0);
        const int r = cutout::RandomIndex(7);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
    }
    // 2000 hits are expected in each bucket, with a standard deviation of about 42. The wide
    // margin matters because no seed is set before the loop, so the draws depend on what ran
    // earlier.
    for (int b : buckets) {
        EXPECT_GT(b, 1700);
        EXPECT_LT(b, 2300);
    }
    // The same negative seed starts the same sequence again.
    cutout::KmSetRandomSeed(-3);
    std::vector<double> first, second;
    for (int i = 0; i < 50; ++i)
        first.push_back(cutout::UniformRandom());
    cutout::KmSetRandomSeed(-3);
    for (int i = 0; i < 50; ++i)
        second.push_back(cutout::UniformRandom());
    EXPECT_EQ(first, second);
}

// The null point array must raise CCutoutError itself; any other exception type passes this
// handler and fails the test.
TEST(Kmeans, ATreeWithoutPointsIsATypedError)
{
    try {
        cutout::KcTree tree(nullptr, 3, 3, 3);
        FAIL() << "no error";
    } catch (const CCutoutError& e) {
        // Compared as std::string, since EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_EQ(std::string(e.what()), "Points must be supplied to construct tree.");
    }
}

// The stretches between restarts taken on several threads give the plain search's centres and
// distortion bit for bit, and leave the random numbers where it leaves them: clustered points, points
// that one centre each covers exactly (no restarts at all), more centres than points, and stage bounds
// that end the search inside a stretch.
TEST(Kmeans, SearchOnSeveralThreadsIsThePlainSearch)
{
    // clusters is the number of colours the points gather around; 0 leaves them spread evenly.
    struct Case {
        int n, k, clusters;
        double a; // stage bound
        int maxRunStages;
    } cases[] = {
        {3000, 64, 12, 100, 3}, {500, 16, 0, 100, 3}, {40, 40, 0, 100, 3}, {6, 9, 0, 30, 3},
        {800, 24, 5, 7, 3},     {800, 24, 5, 13, 2},  {300, 8, 3, 100, 5}, {2500, 64, 0, 41, 3},
        {200, 8, 4, 0.5, 3}, // a bound of no stage: the start is the result
    };
    std::lock_guard<std::mutex> lock(cutout::KmProcessLock());
    for (const Case& c : cases) {
        std::mt19937 rng(c.n * 31 + c.k);
        cutout::KmPointSet points(3, c.n);
        // For clustered sets the loop below divides these values by 32, so each colour spreads
        // less than 8 while neighbouring colours lie 40 apart in every coordinate.
        kmtest::Fill(points, rng, 255.0);
        // Clustered sets: each point pulled close to one of a few colours.
        for (int i = 0; c.clusters > 0 && i < c.n; ++i)
            for (int d = 0; d < 3; ++d)
                points.PointAt(i)[d] = 40.0 * (i % c.clusters) + points.PointAt(i)[d] / 32.0;
        points.BuildTree();
        cutout::KmStopRule rule = kmtest::CutoutRule();
        rule.a = c.a;
        rule.maxRunStages = c.maxRunStages;
        const cutout::KmCenterStats start(c.k, points, 1.0);
        for (int threads : {2, 3, 8}) {
            const std::string what = "n " + std::to_string(c.n) + " k " + std::to_string(c.k) + " bound " +
                                     std::to_string(c.a) + " threads " + std::to_string(threads);
            cutout::KmSetRandomSeed(-1);
            cutout::KmLloydRestart plainSearch(start, rule);
            cutout::KmCenterStats plain = plainSearch.Run();
            // The draw right after the search shows how far it advanced the sequence. Nothing else
            // may draw before it.
            const double plainNext = cutout::UniformRandom();
            // Both searches must start from the same seed, or they would restart from different
            // centres.
            cutout::KmSetRandomSeed(-1);
            cutout::KmCenterStats atOnce = cutout::KmLloydRestartAtOnce(start, rule, threads);
            EXPECT_EQ(cutout::UniformRandom(), plainNext) << what;
            EXPECT_EQ(atOnce.TotalDistortion(false), plain.TotalDistortion(false)) << what;
            for (int j = 0; j < c.k; ++j)
                for (int d = 0; d < 3; ++d)
                    ASSERT_EQ(atOnce.CenterAt(j)[d], plain.CenterAt(j)[d]) << what << " centre " << j;
        }
    }
}
