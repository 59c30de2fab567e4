#include "cutout/RegionEdges.h"

#include <algorithm>
#include <cstddef>

namespace cutout {
namespace regionedges {

// No pair: two equal regions never make one.
constexpr std::uint64_t kNoPair = ~std::uint64_t(0);

// Set of unordered region pairs by open addressing: memory in proportion to the pairs found.
class PairSet {
public:
    PairSet() : m_slots(1024, kEmpty), m_mask(1023) {}
    static std::uint64_t Key(int a, int b)
    {
        const std::uint32_t lo = static_cast<std::uint32_t>(std::min(a, b));
        const std::uint32_t hi = static_cast<std::uint32_t>(std::max(a, b));
        return (std::uint64_t(lo) << 32) | hi;
    }
    // True when the pair was not there before.
    bool Insert(std::uint64_t key)
    {
        size_t i = Hash(key);
        for (;; i = (i + 1) & m_mask) {
            if (m_slots[i] == key)
                return false;
            if (m_slots[i] == kEmpty)
                break;
        }
        m_slots[i] = key;
        if (++m_used * 2 > m_slots.size())
            Grow();
        return true;
    }

private:
    static constexpr std::uint64_t kEmpty = kNoPair;
    size_t Hash(std::uint64_t key) const
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & m_mask;
    }
    void Grow()
    {
        std::vector<std::uint64_t> old(m_slots.size() * 2, kEmpty);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (std::uint64_t key : old) {
            if (key == kEmpty)
                continue;
            size_t i = Hash(key);
            while (m_slots[i] != kEmpty)
                i = (i + 1) & m_mask;
            m_slots[i] = key;
        }
    }

    std::vector<std::uint64_t> m_slots;
    size_t m_mask;
    size_t m_used = 0;
};

} // namespace regionedges

std::vector<std::pair<int, int>> FindRegionEdges(const std::int32_t* labels, int w, int h)
{
    std::vector<std::pair<int, int>> edges;
    regionedges::PairSet seen;
    // The pairs met at each place of the previous row and of the row so far: a pair that borders
    // two rows, or runs along a row, is known without asking the set again.
    std::vector<std::uint64_t> above(3 * static_cast<size_t>(std::max(w, 0)), regionedges::kNoPair);
    std::vector<std::uint64_t> here(above.size(), regionedges::kNoPair);
    for (int y = 0; y + 1 < h; ++y) {
        const std::int32_t* row = labels + static_cast<size_t>(y) * w;
        const std::int32_t* below = row + w;
        for (int x = 0; x + 1 < w; ++x) {
            const int r = row[x];
            const int others[3] = {row[x + 1], below[x + 1], below[x]};
            if (others[0] == r && others[1] == r && others[2] == r)
                continue;
            for (int k = 0; k < 3; ++k) {
                const int o = others[k];
                if (o == r)
                    continue;
                const std::uint64_t key = regionedges::PairSet::Key(r, o);
                const size_t at = 3 * static_cast<size_t>(x) + k;
                const bool known = key == above[at] || (x > 0 && key == here[at - 3]);
                here[at] = key;
                if (!known && seen.Insert(key))
                    edges.emplace_back(r, o);
            }
        }
        above.swap(here);
    }
    return edges;
}

} // namespace cutout
