/*
 * Turns squared distances into integer capacities. The constructor tabulates the distance bounds
 * and coarse guesses for one beta; a lookup starts from a guess, walks to the right bound and
 * falls back to the exponential close to a bound.
 */
#include "cutout/EdgeWeights.h"

#include <cmath>

namespace cutout {

EdgeWeights::EdgeWeights(double beta) : m_beta(beta), m_margin(1e-9 * (beta > 0 ? beta : 0)), m_bound{}
{
    for (int c = 1; c <= kMax; ++c)
        m_bound[c] = beta > 0 ? beta * std::log(static_cast<double>(kMax) / c) : 0.0;
    if (!(beta > 0) || !std::isfinite(beta))
        return;
    m_cellsPerD2 = kCellsPerUnit / beta;
    const int cells = static_cast<int>(std::log(static_cast<double>(kMax)) * kCellsPerUnit) + 2;
    m_guess.resize(cells);
    for (int i = 0; i < cells; ++i)
        m_guess[i] = static_cast<std::uint8_t>(kMax * std::exp(-static_cast<double>(i) / kCellsPerUnit));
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
    // Negative and NaN distances are left to the formula, where NaN fails the range test and gives
    // 0.
    if (!(d2 >= 0))
        return Formula(d2, m_beta);
    if (d2 > m_bound[1] + m_margin)
        return 0;
    // Largest c with d2 <= bound[c] (bound[1] >= d2 here, the bounds fall with c), from the guess.
    int lo = kMax;
    if (!m_guess.empty()) {
        const double cell = d2 * m_cellsPerD2;
        lo = cell < static_cast<double>(m_guess.size()) ? m_guess[static_cast<size_t>(cell)] : 0;
    }
    // With beta 5000 and d2 1000, cell 51 guesses 81; bound 82 is about 992 and bound 81 about
    // 1054, so 81 stays.
    while (lo < kMax && d2 <= m_bound[lo + 1])
        ++lo;
    while (lo > 1 && d2 > m_bound[lo])
        --lo;
    const bool nearLower = std::fabs(d2 - m_bound[lo]) <= m_margin;
    const bool nearUpper = lo < kMax && std::fabs(d2 - m_bound[lo + 1]) <= m_margin;
    if (nearLower || nearUpper)
        return Formula(d2, m_beta);
    return lo;
}

} // namespace cutout
