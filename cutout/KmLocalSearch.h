// The k-means search driver: Lloyd steps grouped into short runs, restarting from random centres when
// a run has not lowered the distortion enough; the best centres of any stage are the result.
#pragma once

#include "cutout/KmData.h"

namespace cutout {

struct KmStopRule {
    double a = 0, b = 0, c = 0, d = 0; // stage bound a + (b * k + c * n)^d, or a when d is 0
    double firstLossThreshold = 0;     // not read by the Lloyd search
    double accumLossThreshold = 0;     // relative distortion loss that ends a run
    int maxRunStages = 0;              // stages after which a run ends
    double furtherA = 0;               // not read by the Lloyd search
    int furtherB = 0;
    double furtherC = 0;
};

// The stage bound; 2147483647 when it computes to 0 or less.
int MaxTotalStages(const KmStopRule& rule, int k, int n);

class KmLocalSearch {
public:
    KmLocalSearch(const KmCenterStats& start, const KmStopRule& rule);
    virtual ~KmLocalSearch() = default;

    // Runs the search until the stage bound; returns a copy of the best centres.
    virtual KmCenterStats Run();
    int Stage() const { return m_stage; }
    int TotalStageBound() const { return m_maxTotalStages; }

protected:
    virtual void ReportStage() {}
    virtual void Start() = 0;
    virtual bool AllStagesUsed() const { return m_stage >= m_maxTotalStages; }
    virtual void OpenRun() { m_runStart = m_stage; }
    virtual void OpenStage() {}
    virtual int ChooseStep() = 0;
    virtual void CloseStage() = 0;
    virtual bool RunFinished() = 0;
    virtual void CloseRun() = 0;
    virtual void KeepBest();

    static constexpr int kLloydStep = 0;
    static constexpr int kRandomStep = 4;

    int m_n;
    int m_k;
    int m_dim;
    KmStopRule m_rule;
    int m_maxTotalStages;
    int m_stage = 0;
    int m_runStart = 0;
    KmCenterStats m_curr;
    KmCenterStats m_best;
};

class KmLloydRestart : public KmLocalSearch {
public:
    KmLloydRestart(const KmCenterStats& start, const KmStopRule& rule) : KmLocalSearch(start, rule) {}

protected:
    void Start() override;
    int ChooseStep() override { return m_restartPending ? kRandomStep : kLloydStep; }
    void CloseStage() override;
    bool RunFinished() override;
    void CloseRun() override;
    virtual void ReportRestart() {}

private:
    // (run reference - current) / run reference; not a number when both are 0.
    double AccumulatedLoss();

    double m_runReference = 0.0;
    bool m_restartPending = false;
};

// The search of KmLloydRestart to the last bit, on up to `threads` threads: the stretches between
// random restarts depend only on the centres they start from, so they run at once from centres drawn
// in the same order, and their stages are then taken in sequence by the same rules, up to the same
// stage bound. The random generator is left where the plain search leaves it. A rule with runs of
// one stage, where a restart reads what the stretch before it left, runs the plain search.
KmCenterStats KmLloydRestartAtOnce(const KmCenterStats& start, const KmStopRule& rule, int threads);

} // namespace cutout
