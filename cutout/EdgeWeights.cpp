#include "cutout/EdgeWeights.h"

#include <cmath>

namespace cutout {

EdgeWeights::EdgeWeights(double beta) : m_beta(beta), m_margin(1e-9 * (beta > 0 ? beta : 0)), m_bound{}
{
    for (int c = 1; c <= kMax; ++c)
        m_bound[c] = beta > 0 ? beta * std::log(static_cast<double>(kMax) / c) : 0.0;
}

int EdgeWeights::Formula(double d2, double beta)
{
    if (!(beta > 0))
        return 0;
    const double v = kMax * std::exp(-d2 / beta);
    return v >= 0 && v < kMax + 1 ? static_cast<int>(v) : 0;
}

int EdgeWeights::operator()(double d2) const
{
    if (!(m_beta > 0))
        return 0;
    if (!(d2 >= 0))
        return Formula(d2, m_beta);
    if (d2 > m_bound[1] + m_margin)
        return 0;
    // Largest c with d2 <= bound[c]; bound[1] >= d2 here, bound falls with c.
    int lo = 1, hi = kMax;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (d2 <= m_bound[mid])
            lo = mid;
        else
            hi = mid - 1;
    }
    const bool nearLower = std::fabs(d2 - m_bound[lo]) <= m_margin;
    const bool nearUpper = lo < kMax && std::fabs(d2 - m_bound[lo + 1]) <= m_margin;
    if (nearLower || nearUpper)
        return Formula(d2, m_beta);
    return lo;
}

} // namespace cutout
