#include "cutout/Watershed.h"

#include "cutout/CutoutError.h"

#include <algorithm>
#include <vector>

namespace cutout {
namespace shed {

// Per pixel: the direction (0..7) of its lowest lower neighbour, or one of these states.
constexpr std::uint8_t kNoLowerNeighbour = 0xFF;
constexpr std::uint8_t kPending = 0xFE; // of the current level, still without a label
constexpr std::uint8_t kFlooded = 0xFD; // labelled by a flood

// Neighbour offsets on the padded grid, in the order that decides ties.
template <int N> struct Neighbor {
    int offset[8];
    explicit Neighbor(int wp)
    {
        if constexpr (N == 8) {
            const int o[8] = {1, wp + 1, wp, wp - 1, -1, -wp - 1, -wp, -wp + 1};
            std::copy(o, o + 8, offset);
        } else if constexpr (N == 4) {
            const int o[4] = {1, wp, -1, -wp};
            std::copy(o, o + 4, offset);
        } else {
            throw CCutoutError("Neighbor::Neighbor => invalid value of the connectivity");
        }
    }
};

// FIFO without wrap-around, cleared before each level and each new basin. Within one level every
// pixel is pushed at most once, so the largest level bounds what it must hold.
class Queue {
public:
    explicit Queue(size_t capacity) : m_items(std::max<size_t>(capacity, 1))
    {
        if (!m_items)
            throw CCutoutError("Queue::Queue => cannot allocate memory");
    }
    void Clear() { m_read = m_write = 0; }
    void Push(std::int32_t p) { m_items[m_write++] = p; }
    std::int32_t Pop() { return m_items[m_read++]; }
    bool Empty() const { return m_read >= m_write; }

private:
    LargeArray<std::int32_t> m_items;
    size_t m_read = 0, m_write = 0;
};

// For every inner pixel, which neighbour is its lowest strictly lower one (the first in offset order
// among equals), read row by row so that the whole picture is scanned in storage order.
template <int N>
LargeArray<std::uint8_t> LowestNeighbours(const std::uint16_t* G, int w, int h, const Neighbor<N>& nb)
{
    const int wp = w + 2;
    LargeArray<std::uint8_t> low(static_cast<size_t>(wp) * (static_cast<size_t>(h) + 2));
    if (!low)
        throw CCutoutError("GenericWatershed => cannot allocate memory");
    std::vector<std::uint16_t> best(w);
    std::vector<std::uint8_t> dir(w);
    for (int y = 1; y <= h; ++y) {
        const std::uint16_t* c = G + static_cast<size_t>(y) * wp + 1;
        std::copy_n(c, w, best.data());
        std::fill(dir.begin(), dir.end(), kNoLowerNeighbour);
        for (int k = 0; k < N; ++k) {
            const std::uint16_t* n = c + nb.offset[k];
            std::uint16_t* b = best.data();
            std::uint8_t* d = dir.data();
            for (int x = 0; x < w; ++x) {
                const bool lower = n[x] < b[x];
                b[x] = lower ? n[x] : b[x];
                d[x] = lower ? static_cast<std::uint8_t>(k) : d[x];
            }
        }
        std::copy_n(dir.data(), w, low.get() + static_cast<size_t>(y) * wp + 1);
    }
    return low;
}

// Labels the pixels level by level; ends[v] is the end of value v's run in the sorted order S.
template <int N>
void Flood(std::int32_t* L, const std::int32_t* S, const size_t* ends, LargeArray<std::uint8_t>& state,
           int wp, size_t maxRun, int* count)
{
    const Neighbor<N> nb(wp);
    std::uint8_t* st = state.get();
    Queue queue(maxRun);
    int basins = 0;
    size_t p0 = 0;
    for (int level = 0; level < 65536; ++level) {
        const size_t end = ends[level];
        if (end == p0)
            continue;
        queue.Clear();
        // Pixels of this level that touch a lower pixel take the label of the lowest one.
        for (size_t p = p0; p < end; ++p) {
            const std::int32_t q = S[p];
            const std::uint8_t d = st[q];
            if (d != kNoLowerNeighbour) {
                L[q] = L[q + nb.offset[d]];
                queue.Push(q);
            } else {
                st[q] = kPending;
            }
        }
        // Breadth-first flood of the level from those pixels.
        while (!queue.Empty()) {
            const std::int32_t q = queue.Pop();
            const std::int32_t label = L[q];
            for (int k = 0; k < N; ++k) {
                const std::int32_t n = q + nb.offset[k];
                if (st[n] == kPending) {
                    st[n] = kFlooded;
                    L[n] = label;
                    queue.Push(n);
                }
            }
        }
        // What is left of the level founds new basins, in sorted order.
        for (size_t p = p0; p < end; ++p) {
            const std::int32_t q = S[p];
            if (st[q] != kPending)
                continue;
            st[q] = kFlooded;
            L[q] = ++basins;
            queue.Clear();
            queue.Push(q);
            while (!queue.Empty()) {
                const std::int32_t r = queue.Pop();
                for (int k = 0; k < N; ++k) {
                    const std::int32_t n = r + nb.offset[k];
                    if (st[n] == kPending) {
                        st[n] = kFlooded;
                        L[n] = basins;
                        queue.Push(n);
                    }
                }
            }
        }
        p0 = end;
    }
    *count = basins;
}

// Counting sort by value, stable in raster order; ends[v] becomes the end of value v's run.
LargeArray<std::int32_t> SortByValue(const std::uint16_t* padded, int w, int h, LargeArray<size_t>& ends,
                                     size_t* maxRun)
{
    static const char* const kNoMemory = "CountingSort => cannot allocate memory";
    ends = LargeArray<size_t>(65536);
    LargeArray<std::int32_t> order(static_cast<size_t>(w) * h);
    if (!ends || !order)
        throw CCutoutError(kNoMemory);
    size_t* pos = ends.get();
    const int wp = w + 2;
    for (int y = 1; y <= h; ++y) {
        const std::uint16_t* row = padded + static_cast<size_t>(y) * wp;
        for (int x = 1; x <= w; ++x)
            ++pos[row[x]];
    }
    size_t run = 0, longest = 0;
    for (int v = 0; v < 65536; ++v) {
        const size_t c = pos[v];
        longest = std::max(longest, c);
        pos[v] = run;
        run += c;
    }
    for (int y = 1; y <= h; ++y) {
        const std::int32_t base = y * wp;
        const std::uint16_t* row = padded + base;
        for (int x = 1; x <= w; ++x)
            order[pos[row[x]]++] = base + x;
    }
    if (maxRun)
        *maxRun = longest;
    return order;
}

} // namespace shed

LargeArray<std::uint16_t> MakeNewGradient(const std::uint16_t* gradient, int w, int h)
{
    const size_t wp = static_cast<size_t>(w) + 2, hp = static_cast<size_t>(h) + 2;
    LargeArray<std::uint16_t> g(wp * hp);
    if (!g)
        throw CCutoutError("MakeNewGradient => cannot allocate memory");
    std::fill_n(g.get(), wp, std::uint16_t(0xFFFF));
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        std::uint16_t* row = g.get() + (y + 1) * wp;
        row[0] = 0xFFFF;
        std::copy_n(gradient + y * w, w, row + 1);
        row[w + 1] = 0xFFFF;
    }
    std::fill_n(g.get() + (hp - 1) * wp, wp, std::uint16_t(0xFFFF));
    return g;
}

LargeArray<std::int32_t> CountingSort(const std::uint16_t* padded, int w, int h, size_t* maxRun)
{
    LargeArray<size_t> ends;
    return shed::SortByValue(padded, w, h, ends, maxRun);
}

LargeArray<std::int32_t> SortPixels(const std::uint16_t* padded, int w, int h, size_t* maxRun)
{
    return CountingSort(padded, w, h, maxRun);
}

LargeArray<std::int32_t> Watershed(const std::uint16_t* gradient, int w, int h, int connectivity, int* count)
{
    if (connectivity != 4 && connectivity != 8)
        throw CCutoutError("Watershed => invalid connectivity");
    w = std::max(w, 0);
    h = std::max(h, 0);
    const int wp = w + 2;
    const size_t padded = static_cast<size_t>(wp) * (static_cast<size_t>(h) + 2);
    if (padded > 0x7FFFFFFF)
        throw CCutoutError("GenericWatershed => cannot allocate memory");
    LargeArray<std::uint16_t> G = MakeNewGradient(gradient, w, h);
    size_t maxRun = 0;
    LargeArray<size_t> ends;
    LargeArray<std::int32_t> S = shed::SortByValue(G.get(), w, h, ends, &maxRun);
    // The flooding needs only the order, the level runs and each pixel's lowest lower neighbour.
    LargeArray<std::uint8_t> state = connectivity == 8
                                         ? shed::LowestNeighbours<8>(G.get(), w, h, shed::Neighbor<8>(wp))
                                         : shed::LowestNeighbours<4>(G.get(), w, h, shed::Neighbor<4>(wp));
    G.reset();
    LargeArray<std::int32_t> L(padded); // inner pixels start at 0, unlabelled
    if (!L)
        throw CCutoutError("GenericWatershed => cannot allocate memory");
    std::fill_n(L.get(), wp, -1);
    for (int y = 1; y <= h; ++y) {
        L[static_cast<size_t>(y) * wp] = -1;
        L[static_cast<size_t>(y) * wp + w + 1] = -1;
    }
    std::fill_n(L.get() + static_cast<size_t>(h + 1) * wp, wp, -1);

    int basins = 0;
    if (connectivity == 8)
        shed::Flood<8>(L.get(), S.get(), ends.get(), state, wp, maxRun, &basins);
    else
        shed::Flood<4>(L.get(), S.get(), ends.get(), state, wp, maxRun, &basins);
    S.reset();
    state.reset();

    // Compact in place: each source row lies ahead of its destination.
    for (int y = 0; y < h; ++y)
        std::copy_n(L.get() + static_cast<size_t>(y + 1) * wp + 1, w, L.get() + static_cast<size_t>(y) * w);
    if (count)
        *count = basins;
    return L;
}

} // namespace cutout
