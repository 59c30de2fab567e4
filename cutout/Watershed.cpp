#include "cutout/Watershed.h"

#include "cutout/CutoutError.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace cutout {
namespace shed {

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

// Fixed-capacity FIFO without wrap-around; cleared before each level and each new basin.
class Queue {
public:
    explicit Queue(size_t capacity)
    {
        m_items.reset(new (std::nothrow) std::int32_t[std::max<size_t>(capacity, 1)]);
        if (!m_items)
            throw CCutoutError("Queue::Queue => cannot allocate memory");
    }
    void Clear() { m_read = m_write = 0; }
    void Push(std::int32_t p) { m_items[m_write++] = p; }
    std::int32_t Pop() { return m_items[m_read++]; }
    bool Empty() const { return m_read >= m_write; }

private:
    std::unique_ptr<std::int32_t[]> m_items;
    size_t m_read = 0, m_write = 0;
};

template <int N> void Flood(const std::uint16_t* G, std::int32_t* L, const std::int32_t* S, size_t total, int wp,
                            int* count)
{
    const Neighbor<N> nb(wp);
    Queue queue(total);
    int basins = 0;
    size_t p0 = 0;
    while (p0 < total) {
        const std::uint16_t h = G[S[p0]];
        queue.Clear();
        // Pixels of this level that touch a lower pixel take the label of the lowest one.
        size_t end = p0;
        for (; end < total && G[S[end]] == h; ++end) {
            const std::int32_t q = S[end];
            std::uint16_t best = h;
            std::int32_t lab = 0;
            for (int k = 0; k < N; ++k) {
                const std::int32_t n = q + nb.offset[k];
                if (G[n] < best) {
                    lab = L[n];
                    best = G[n];
                }
            }
            if (lab != 0) {
                L[q] = lab;
                queue.Push(q);
            }
        }
        // Breadth-first flood of the level from those pixels.
        while (!queue.Empty()) {
            const std::int32_t q = queue.Pop();
            for (int k = 0; k < N; ++k) {
                const std::int32_t n = q + nb.offset[k];
                if (G[n] == h && L[n] == 0) {
                    L[n] = L[q];
                    queue.Push(n);
                }
            }
        }
        // What is left of the level founds new basins, in sorted order.
        for (size_t p = p0; p < end; ++p) {
            const std::int32_t q = S[p];
            if (L[q] != 0)
                continue;
            L[q] = ++basins;
            queue.Clear();
            queue.Push(q);
            while (!queue.Empty()) {
                const std::int32_t r = queue.Pop();
                for (int k = 0; k < N; ++k) {
                    const std::int32_t n = r + nb.offset[k];
                    if (L[n] == 0 && G[n] == h) {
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

}  // namespace shed

std::uint16_t* MakeNewGradient(const std::uint16_t* gradient, int w, int h)
{
    const size_t wp = static_cast<size_t>(w) + 2, hp = static_cast<size_t>(h) + 2;
    std::uint16_t* g = new (std::nothrow) std::uint16_t[wp * hp];
    if (!g)
        throw CCutoutError("MakeNewGradient => cannot allocate memory");
    std::fill_n(g, wp, std::uint16_t(0xFFFF));
    for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
        std::uint16_t* row = g + (y + 1) * wp;
        row[0] = 0xFFFF;
        std::copy_n(gradient + y * w, w, row + 1);
        row[w + 1] = 0xFFFF;
    }
    std::fill_n(g + (hp - 1) * wp, wp, std::uint16_t(0xFFFF));
    return g;
}

std::int32_t* CountingSort(const std::uint16_t* padded, int w, int h)
{
    static const char* const kNoMemory = "CountingSort => cannot allocate memory";
    std::unique_ptr<size_t[]> pos(new (std::nothrow) size_t[65536]);
    std::int32_t* order = new (std::nothrow) std::int32_t[std::max<size_t>(static_cast<size_t>(w) * h, 1)];
    if (!pos || !order) {
        delete[] order;
        throw CCutoutError(kNoMemory);
    }
    std::fill_n(pos.get(), 65536, size_t(0));
    const int wp = w + 2;
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            ++pos[padded[static_cast<size_t>(y) * wp + x]];
    size_t run = 0;
    for (int v = 0; v < 65536; ++v) {
        const size_t c = pos[v];
        pos[v] = run;
        run += c;
    }
    for (int y = 1; y <= h; ++y) {
        const std::int32_t base = y * wp;
        for (int x = 1; x <= w; ++x)
            order[pos[padded[base + x]]++] = base + x;
    }
    return order;
}

std::int32_t* SortPixels(const std::uint16_t* padded, int w, int h)
{
    return CountingSort(padded, w, h);
}

std::int32_t* Watershed(const std::uint16_t* gradient, int w, int h, int connectivity, int* count)
{
    if (connectivity != 4 && connectivity != 8)
        throw CCutoutError("Watershed => invalid connectivity");
    w = std::max(w, 0);
    h = std::max(h, 0);
    const int wp = w + 2;
    const size_t total = static_cast<size_t>(w) * h;
    if (static_cast<size_t>(wp) * (static_cast<size_t>(h) + 2) > 0x7FFFFFFF)
        throw CCutoutError("GenericWatershed => cannot allocate memory");
    std::unique_ptr<std::uint16_t[]> G(MakeNewGradient(gradient, w, h));
    std::unique_ptr<std::int32_t[]> S(SortPixels(G.get(), w, h));
    const size_t padded = static_cast<size_t>(wp) * (static_cast<size_t>(h) + 2);
    std::int32_t* L = new (std::nothrow) std::int32_t[padded];
    if (!L)
        throw CCutoutError("GenericWatershed => cannot allocate memory");
    std::unique_ptr<std::int32_t[]> guard(L);
    std::fill_n(L, wp, -1);
    for (int y = 1; y <= h; ++y) {
        std::int32_t* row = L + static_cast<size_t>(y) * wp;
        row[0] = -1;
        std::fill_n(row + 1, w, 0);
        row[w + 1] = -1;
    }
    std::fill_n(L + static_cast<size_t>(h + 1) * wp, wp, -1);

    int basins = 0;
    if (connectivity == 8)
        shed::Flood<8>(G.get(), L, S.get(), total, wp, &basins);
    else
        shed::Flood<4>(G.get(), L, S.get(), total, wp, &basins);
    S.reset();
    G.reset();

    // Compact in place: each source row lies ahead of its destination.
    for (int y = 0; y < h; ++y)
        std::copy_n(L + static_cast<size_t>(y + 1) * wp + 1, w, L + static_cast<size_t>(y) * w);
    if (count)
        *count = basins;
    return guard.release();
}

}  // namespace cutout
