// Edge capacities trunc(100 exp(-d2 / beta)) without an exponential per edge: the capacity is the
// largest c with d2 <= beta ln(100 / c). Where d2 lies too near such a bound for the comparison to be
// sure of matching the formula's rounding, the formula itself decides.
#pragma once

#include <cstdint>
#include <vector>

namespace cutout {

class EdgeWeights {
public:
    static constexpr int kMax = 100;

    explicit EdgeWeights(double beta);
    // The formula; 0 for every pair when beta is 0 or less.
    static int Formula(double d2, double beta);
    int operator()(double d2) const;

private:
    double m_beta;
    double m_margin;
    double m_bound[kMax + 1]; // m_bound[c] = beta ln(100 / c), falling with c; m_bound[0] unused
    // A first guess of the capacity by d2 / beta in steps of 1 / kCellsPerUnit, so that finding
    // the right bound takes a step or two instead of a search.
    static constexpr int kCellsPerUnit = 256;
    double m_cellsPerD2 = 0;
    std::vector<std::uint8_t> m_guess;
};

} // namespace cutout
