#include "cutout/KmLocalSearch.h"

#include <climits>
#include <cmath>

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

} // namespace cutout
