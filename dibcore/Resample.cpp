/*
 * Scales a block of 1 to 4 channel pixels, or just a window of the scaled picture, in two
 * separable fixed-point passes. Resample first has BuildAxis work out, for columns and for rows,
 * which source pixels feed each output pixel and with what integer weights. Bands of output rows
 * then run in parallel: each source row needed is resampled horizontally into a small per-band
 * cache, and the cached rows are summed with the vertical weights into the output row. The bands
 * share only the two weight tables and the source, which they just read.
 */
#include "dibcore/Resample.h"
#include "dibcore/EffectsInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace dibcore_resample {

namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
// Keeps the sums inside 32 bits: a horizontal result is at most 255 * 128 = 32640, and 32640 *
// 16384 is about 535 million.
constexpr int kMidShift = 7; // fraction bits kept between the two passes

// Output pixel k takes count[k] source pixels from start[k] on; their weights lie in the shared
// weights array from offset[k].
struct Axis {
    std::vector<int> start;
    std::vector<int> count;
    std::vector<int> offset;
    std::vector<int> weights;
    int maxCount = 0;
};

// Weights of the source pixels that make each of dn output pixels from d0 on.
Axis BuildAxis(int srcN, int dstN, int d0, int dn, bool smooth)
{
    Axis a;
    a.start.resize(dn);
    a.count.resize(dn);
    a.offset.resize(dn);
    // Taken from the full sizes, not the window's, so a window gets the same pixels as that part
    // of the whole scaled picture.
    const double scale = static_cast<double>(srcN) / dstN;
    std::vector<double> w;
    for (int k = 0; k < dn; ++k) {
        const int i = d0 + k;
        w.clear();
        int first = 0;
        // Each output pixel covers the source span lo to hi, and a source pixel weighs as much as
        // its overlap. From 5 to 2 pixels, output 0 spans 0 to 2.5 and gets overlaps 1, 1 and 0.5.
        if (smooth && dstN < srcN) {
            const double lo = i * scale;
            const double hi = (i + 1) * scale;
            first = static_cast<int>(std::floor(lo));
            const int last = std::min(srcN - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int j = first; j <= last; ++j)
                w.push_back(std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j)));
        } else {
            // Pixel centres are mapped, then clamped to the outer source centres. From 2 to 4
            // pixels, output 0 lands at -0.25 and becomes 0, while output 1 lands at 0.25 and
            // mixes 0.75 and 0.25.
            double c = (i + 0.5) * scale - 0.5;
            c = std::max(0.0, std::min(c, srcN - 1.0));
            first = static_cast<int>(std::floor(c));
            const double f = c - first;
            w.push_back(1.0 - f);
            if (first + 1 < srcN && f > 0)
                w.push_back(f);
        }
        double sum = 0;
        for (double v : w)
            sum += v;
        a.start[k] = first;
        a.count[k] = static_cast<int>(w.size());
        a.offset[k] = static_cast<int>(a.weights.size());
        // Cumulative rounding: the weights add up to exactly one and no source pixel is favoured.
        double cum = 0;
        int given = 0;
        for (std::size_t n = 0; n < w.size(); ++n) {
            cum += w[n] / sum;
            const int upTo = static_cast<int>(std::lround(cum * kWeightOne));
            // The overlaps 1, 1, 0.5 give running totals 6554, 13107, 16384, hence weights 6554,
            // 6553, 3277.
            a.weights.push_back(upTo - given);
            given = upTo;
        }
        a.weights.back() += kWeightOne - given;
        a.maxCount = std::max(a.maxCount, a.count[k]);
    }
    return a;
}

} // namespace

bool Resample(const BYTE* src, int sw, int sh, std::size_t srcStride, int channels, BYTE* dst, int fullW,
              int fullH, int x0, int y0, int dw, int dh, std::size_t dstStride, bool smooth)
{
    // A window reaching past the scaled size would, when shrinking, start beyond the last source
    // pixel and leave BuildAxis without a weight to correct.
    if (src == nullptr || dst == nullptr || sw <= 0 || sh <= 0 || fullW <= 0 || fullH <= 0 || dw <= 0 ||
        dh <= 0 || x0 < 0 || y0 < 0 || x0 + dw > fullW || y0 + dh > fullH || channels < 1 || channels > 4)
        return false;
    const Axis ax = BuildAxis(sw, fullW, x0, dw, smooth);
    const Axis ay = BuildAxis(sh, fullH, y0, dh, smooth);
    // Each output row depends on its own weights only: bands of rows run on the effect threads.
    dibcore_fx::ParallelRows(dh, [&](int first, int last) {
        // Consecutive output rows share at most their boundary source rows, so two horizontally
        // resampled rows are kept, whatever the scale.
        const std::size_t rowInts = static_cast<std::size_t>(dw) * channels;
        std::vector<std::int32_t> cache(rowInts * 2);
        int slotRow[2] = {-1, -1};
        int newest = 0;
        std::vector<std::int32_t> acc(rowInts);
        for (int k = first; k < last; ++k) {
            std::fill(acc.begin(), acc.end(), 0);
            for (int n = 0; n < ay.count[k]; ++n) {
                const int j = ay.start[k] + n;
                int slot = slotRow[0] == j ? 0 : slotRow[1] == j ? 1 : -1;
                if (slot < 0) {
                    // Overwrites the row not used last, so the newer one survives for the next
                    // output row, which may start with it.
                    slot = 1 - newest;
                    std::int32_t* h = cache.data() + rowInts * slot;
                    // Horizontal pass of source row j.
                    const BYTE* row = src + srcStride * static_cast<std::size_t>(j);
                    for (int x = 0; x < dw; ++x) {
                        const int* wt = ax.weights.data() + ax.offset[x];
                        const BYTE* p = row + static_cast<std::size_t>(ax.start[x]) * channels;
                        for (int c = 0; c < channels; ++c) {
                            std::int32_t sum = 0;
                            for (int m = 0; m < ax.count[x]; ++m)
                                sum += wt[m] * p[m * channels + c];
                            h[x * channels + c] =
                                (sum + (1 << (kWeightBits - kMidShift - 1))) >> (kWeightBits - kMidShift);
                        }
                    }
                    slotRow[slot] = j;
                }
                newest = slot;
                const std::int32_t* h = cache.data() + rowInts * slot;
                const int wv = ay.weights[ay.offset[k] + n];
                for (std::size_t i = 0; i < rowInts; ++i)
                    acc[i] += wv * h[i];
            }
            BYTE* out = dst + dstStride * static_cast<std::size_t>(k);
            constexpr int shift = kWeightBits + kMidShift;
            for (std::size_t i = 0; i < rowInts; ++i) {
                // Adds half before shifting out both passes' fraction bits: an even 200 becomes
                // 25600 after the first pass and 200 again here.
                const std::int32_t v = (acc[i] + (1 << (shift - 1))) >> shift;
                out[i] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        }
    });
    return true;
}

} // namespace dibcore_resample
