/*
 * Computes 3 x 3 maxima and minima in place, splitting the square into a row pass and a column
 * pass. The dilations and erosions differ only in the operator and clamp they hand to one shared
 * template, which repeats the pass. The gradient adds up differences of ever wider dilations and
 * erosions; the closing dilates under a raised copy of the picture, then erodes above the
 * original.
 */
#include "cutout/Morphology.h"

#include "cutout/CutoutError.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace cutout {
namespace morph {

struct MaxOp {
    template <class T> static T Apply(T a, T b) { return a > b ? a : b; }
};
struct MinOp {
    template <class T> static T Apply(T a, T b) { return a < b ? a : b; }
};

// How the result of a 3 x 3 step is bounded by a mask: not at all, from above or from below.
enum class Clamp { None, Below, Above };

// Scratch rows for the separable passes: one padded row for the row pass, two for the column pass.
// The border sample is repeated, so the filter never looks outside a line; a line of one sample
// is left as it is.
template <class T> class Square3 {
public:
    explicit Square3(int w) : m_w(w), m_row(static_cast<size_t>(w) + 2), m_prev(w), m_cur(w) {}

    // The maximum over the square is the column maximum of the row maxima, and likewise for the
    // minimum. The mask is applied in the column pass only, once the full 3 x 3 result is known.
    template <class Op, Clamp C> void Pass(T* f, int h, const T* mask)
    {
        const int w = m_w;
        // Row pass: every output from the input values only.
        T* r = m_row.data();
        for (int y = 0; y < h; ++y) {
            T* line = f + static_cast<size_t>(y) * w;
            std::memcpy(r + 1, line, sizeof(T) * w);
            // With MaxOp the row 3 1 5 is padded to 3 3 1 5 5 and becomes 3 5 5.
            r[0] = r[1];
            r[w + 1] = r[w];
            for (int x = 0; x < w; ++x)
                line[x] = Op::Apply(Op::Apply(r[x], r[x + 1]), r[x + 2]);
        }
        // Column pass, row by row, keeping the previous and current input rows aside.
        T* prev = m_prev.data();
        T* cur = m_cur.data();
        std::memcpy(prev, f, sizeof(T) * w);
        for (int y = 0; y < h; ++y) {
            T* line = f + static_cast<size_t>(y) * w;
            std::memcpy(cur, line, sizeof(T) * w);
            // Rows are written from the top, so the one below still holds row-pass values, while
            // the one above is already overwritten and must come from prev. The last row stands in
            // for its missing neighbour.
            const T* next = y + 1 < h ? line + w : cur;
            const T* m = mask ? mask + static_cast<size_t>(y) * w : nullptr;
            for (int x = 0; x < w; ++x) {
                T v = Op::Apply(Op::Apply(prev[x], cur[x]), next[x]);
                if constexpr (C == Clamp::Below)
                    v = v < m[x] ? v : m[x];
                else if constexpr (C == Clamp::Above)
                    v = v > m[x] ? v : m[x];
                line[x] = v;
            }
            std::swap(prev, cur);
        }
    }

private:
    int m_w;
    std::vector<T> m_row, m_prev, m_cur;
};

template <class Op, Clamp C, class T> void Repeat(T* f, int w, int h, const T* mask, int times)
{
    if (times <= 0 || w <= 0 || h <= 0)
        return;
    Square3<T> sq(w);
    for (int i = 0; i < times; ++i)
        sq.template Pass<Op, C>(f, h, mask);
}

template <class T> LargeArray<T> NewBuffer(size_t n, const char* failure)
{
    // A count of 0 still yields memory, so an empty picture does not throw.
    LargeArray<T> a(n);
    if (!a)
        throw CCutoutError(failure);
    return a;
}

} // namespace morph

void Dilate(std::uint8_t* f, int w, int h, int times)
{
    morph::Repeat<morph::MaxOp, morph::Clamp::None>(f, w, h, static_cast<const std::uint8_t*>(nullptr),
                                                    times);
}

void Erode(std::uint8_t* f, int w, int h, int times)
{
    morph::Repeat<morph::MinOp, morph::Clamp::None>(f, w, h, static_cast<const std::uint8_t*>(nullptr),
                                                    times);
}

void GeodesicDilate(std::uint16_t* f, int w, int h, const std::uint16_t* mask, int times)
{
    morph::Repeat<morph::MaxOp, morph::Clamp::Below>(f, w, h, mask, times);
}

void GeodesicErode(std::uint16_t* f, int w, int h, const std::uint16_t* mask, int times)
{
    morph::Repeat<morph::MinOp, morph::Clamp::Above>(f, w, h, mask, times);
}

LargeArray<std::uint16_t> MultiscaleGradient(const std::uint8_t* f, int w, int h, int n, bool average)
{
    if (n <= 0)
        return {};
    static const char* const kNoMemory = "MultiscaleGradient => cannot allocate memory";
    const size_t count = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    LargeArray<std::uint16_t> g = morph::NewBuffer<std::uint16_t>(count, kNoMemory); // zeros
    LargeArray<std::uint8_t> d = morph::NewBuffer<std::uint8_t>(count, kNoMemory);
    LargeArray<std::uint8_t> e = morph::NewBuffer<std::uint8_t>(count, kNoMemory);
    LargeArray<std::uint8_t> t = morph::NewBuffer<std::uint8_t>(count, kNoMemory);
    std::memcpy(d.get(), f, count);
    std::memcpy(e.get(), f, count);
    for (int i = 1; i <= n; ++i) {
        // d and e carry on from the previous scale, so one more step makes i in all; d >= f >= e
        // keeps the difference within 8 bits.
        Dilate(d.get(), w, h, 1);
        Erode(e.get(), w, h, 1);
        for (size_t p = 0; p < count; ++p)
            t[p] = static_cast<std::uint8_t>(d[p] - e[p]);
        // Narrows the band around a lone step edge from 2 * i pixels back to two: a step from 0 to
        // 100 adds 100 there at each scale, so n = 3 sums to 300 and averages to 100.
        Erode(t.get(), w, h, i - 1);
        for (size_t p = 0; p < count; ++p)
            g[p] = static_cast<std::uint16_t>(g[p] + t[p]);
    }
    if (average && n > 1) {
        for (size_t p = 0; p < count; ++p)
            g[p] = static_cast<std::uint16_t>(g[p] / n);
    }
    return g;
}

void GenericClosingByReconstruction(std::uint16_t* f, int w, int h, int height, int iterations)
{
    const size_t count = static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0));
    LargeArray<std::uint16_t> m =
        morph::NewBuffer<std::uint16_t>(count, "GenericClosingByReconstruction => cannot allocate memory");
    for (size_t p = 0; p < count; ++p)
        m[p] = static_cast<std::uint16_t>(f[p] + height);
    // A one-pixel pit of 10 in a plain of 14 rises to min(14, 10 + 6) = 14 with height 6, but only
    // to 13 with height 3.
    GeodesicDilate(f, w, h, m.get(), iterations);
    // Taking the height off again gives back the input, which f no longer holds.
    for (size_t p = 0; p < count; ++p)
        m[p] = static_cast<std::uint16_t>(m[p] - height);
    GeodesicErode(f, w, h, m.get(), iterations);
}

} // namespace cutout
