#include "cutout/KmLocalSearch.h"

#include "dibcore/ParallelBands.h"

#include <climits>
#include <functional>
#include <memory>
#include <cmath>
#include <mutex>
#include <vector>

namespace cutout {

int MaxTotalStages(const KmStopRule& rule, int k, int n)
{
    double stages = rule.d != 0 ? rule.a + std::pow(rule.b * k + rule.c * n, rule.d) : rule.a;
    if (!(stages > 0) || stages >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(stages);
}

KmLocalSearch::KmLocalSearch(const KmCenterStats& start, const KmStopRule& rule)
    : m_n(start.Points().Count()), m_k(start.K()), m_dim(start.Dim()), m_rule(rule),
      m_maxTotalStages(MaxTotalStages(rule, start.K(), start.Points().Count())), m_curr(start), m_best(start)
{
}

KmCenterStats KmLocalSearch::Run()
{
    Start();
    while (!AllStagesUsed()) {
        OpenRun();
        do {
            OpenStage();
            const int step = ChooseStep();
            if (step == kLloydStep)
                m_curr.MoveToCentroids();
            else if (step == kRandomStep)
                m_curr.RandomCenters();
            CloseStage();
        } while (!RunFinished());
        CloseRun();
        KeepBest();
    }
    return m_best;
}

void KmLocalSearch::KeepBest()
{
    if (m_best.TotalDistortion(true) > m_curr.TotalDistortion(true))
        m_best = m_curr;
}

void KmLloydRestart::Start()
{
    m_stage = 0;
    m_runStart = 0;
    m_curr.RandomCenters();
    m_curr.ComputeDistortion();
    m_best = m_curr;
    m_restartPending = false;
    m_runReference = m_curr.TotalDistortion(true);
    ReportStage();
}

void KmLloydRestart::CloseStage()
{
    ++m_stage;
    if (m_best.AverageDistortion(true) > m_curr.AverageDistortion(true))
        m_best = m_curr;
    ReportStage();
}

double KmLloydRestart::AccumulatedLoss()
{
    return (m_runReference - m_curr.TotalDistortion(true)) / m_runReference;
}

bool KmLloydRestart::RunFinished()
{
    if (AllStagesUsed())
        return true;
    if (m_stage - m_runStart >= m_rule.maxRunStages)
        return true;
    if (m_restartPending) {
        m_restartPending = false;
        m_runReference = m_curr.TotalDistortion(true);
        return false;
    }
    // A run from a distortion of 0 cannot improve: 0 / 0 ends it at once.
    const double loss = AccumulatedLoss();
    return std::isnan(loss) || loss >= m_rule.accumLossThreshold;
}

void KmLloydRestart::CloseRun()
{
    const double loss = AccumulatedLoss();
    if (loss < m_rule.accumLossThreshold)
        m_restartPending = true;
    else
        m_runReference = m_curr.TotalDistortion(true);
    ReportRestart();
}

namespace kmsearch {

struct Stage {
    KmCenterStats state;
    double total;
    bool runEnd; // a run of the search ends with this stage
};

// One stretch of the search: from a random start (the search's first centres, or a restart) until a
// run ends without lowering the distortion enough, or until cut() says no more stages are needed.
// The first stretch starts from centres whose distortion is known, and that start is no stage; a
// restart is the first stage of its run.
void RunStretch(KmCenterStats& curr, const KmStopRule& rule, bool first, std::vector<Stage>& stages,
                const std::function<bool(int)>& cut)
{
    double reference = first ? curr.TotalDistortion(true) : 0.0;
    bool restartPending = !first;
    int done = 0;
    for (;;) {
        const int runStart = done;
        bool finished = false;
        do {
            if (cut(done))
                return;
            if (!restartPending)
                curr.MoveToCentroids();
            ++done;
            const double total = curr.TotalDistortion(true);
            stages.push_back(Stage{curr, total, false});
            if (done - runStart >= rule.maxRunStages) {
                finished = true;
            } else if (restartPending) {
                restartPending = false;
                reference = total;
            } else {
                const double loss = (reference - total) / reference;
                finished = std::isnan(loss) || loss >= rule.accumLossThreshold;
            }
        } while (!finished);
        stages.back().runEnd = true;
        const double total = stages.back().total;
        if ((reference - total) / reference < rule.accumLossThreshold)
            return;
        reference = total;
    }
}

} // namespace kmsearch

KmCenterStats KmLloydRestartAtOnce(const KmCenterStats& start, const KmStopRule& rule, int threads)
{
    const int bound = MaxTotalStages(rule, start.K(), start.Points().Count());
    if (rule.maxRunStages < 2 || threads < 2 || bound < 1) {
        KmLloydRestart search(start, rule);
        return search.Run();
    }
    const size_t centreValues = static_cast<size_t>(start.K()) * start.Dim();
    struct Stretch {
        std::vector<double> centres;
        KmRandomState randomAfter; // the generator once the centres are drawn
        std::vector<kmsearch::Stage> stages;
        bool ended = false;
    };
    std::vector<Stretch> stretches;
    std::unique_ptr<KmCenterStats> first; // the search's start
    std::mutex lock;
    // Where stretch j starts at the earliest: the stages of those before it that have ended, and at
    // least one of each of the others. Called under the lock.
    const auto earliestStart = [&](size_t j) {
        long long at = 0;
        for (size_t i = 0; i < j; ++i)
            at += stretches[i].ended ? static_cast<long long>(stretches[i].stages.size()) : 1;
        return at;
    };
    const auto work = [&]() {
        for (;;) {
            size_t j;
            std::vector<double> centres(centreValues);
            {
                std::lock_guard<std::mutex> hold(lock);
                j = stretches.size();
                if (earliestStart(j) >= bound)
                    return;
                // Drawn in the order of the stretches, as the plain search draws them.
                start.Points().SamplePoints(centres.data(), start.K(), false);
                stretches.push_back(Stretch{centres, KmGetRandomState(), {}, false});
            }
            // The stretches keep the threads busy: each pass runs whole on its stretch's thread.
            KmCenterStats curr = start;
            curr.SetSplitPoints(INT_MAX);
            curr.PlaceCenters(centres.data());
            if (j == 0) {
                curr.ComputeDistortion();
                std::lock_guard<std::mutex> hold(lock);
                first = std::make_unique<KmCenterStats>(curr);
            }
            std::vector<kmsearch::Stage> stages;
            // A stretch that reaches the bound from its earliest start has every stage it can use.
            kmsearch::RunStretch(curr, rule, j == 0, stages, [&](int done) {
                std::lock_guard<std::mutex> hold(lock);
                return earliestStart(j) + done >= bound;
            });
            std::lock_guard<std::mutex> hold(lock);
            stretches[j].stages = std::move(stages);
            stretches[j].ended = true;
        }
    };
    DibParallelBands(threads, 1, [&](int from, int to) {
        for (int band = from; band < to; ++band)
            work();
    });

    // The stages in the plain search's order, the best kept by its rules: after each stage the
    // lower mean distortion, after each run the lower total; the earlier wins ties.
    const int n = start.Points().Count();
    KmCenterStats best = *first;
    double bestTotal = best.TotalDistortion(true);
    long long stage = 0;
    size_t used = 0;
    for (; used < stretches.size() && stage < bound; ++used) {
        for (const kmsearch::Stage& s : stretches[used].stages) {
            if (stage >= bound)
                break;
            ++stage;
            const bool runEnd = s.runEnd || stage == bound;
            if (bestTotal / n > s.total / n || (runEnd && bestTotal > s.total)) {
                best = s.state;
                bestTotal = s.total;
            }
        }
    }
    KmRestoreRandomState(stretches[used - 1].randomAfter);
    best.SetSplitPoints(start.SplitPoints());
    return best;
}

} // namespace cutout
