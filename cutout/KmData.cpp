/*
 * Supplies k-means with random numbers, points, a tree over the points and centres whose quality
 * can be measured and improved. A point set lends its coordinates to the tree it owns; the tree
 * sorts an index array rather than the points and caches count, coordinate sums and squared length
 * per node. Centres then ask the tree for a pass, which hands whole nodes to centres, and derive
 * distortions and centroids from the totals. A tree must be rebuilt after its points change,
 * because both its pointer and its cached sums go stale. Random draws share one process-wide
 * state, so callers must serialise them.
 */
#include "cutout/KmData.h"

#include "cutout/CutoutError.h"
#include "dibcore/ParallelBands.h"

#include <algorithm>
#include <cfloat>
#include <iostream>
#include <utility>

namespace cutout {
namespace kmdata {

// The classic linear congruential generator, so that results depend on no C library.
int NextLcg(unsigned int& state)
{
    // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. From state 1 the new
    // state is 2745024, and its bits from 16 up give 41.
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

constexpr int kTableSize = 97;
constexpr double kRandMax = 32767.0;
// Slot 0 is left unused so that the slots can be numbered from 1; hence one entry more than
// kTableSize.
static_assert(sizeof(KmRandomState::table) / sizeof(double) == kTableSize + 1);

KmRandomState& Random()
{
    static KmRandomState state;
    return state;
}

} // namespace kmdata

void KmReportError(const char* message, bool fatal)
{
    if (fatal)
        throw CCutoutError(message);
    std::cerr << "kmlocal: WARNING----->" << message << "<-------------WARNING" << std::endl;
    std::cout << "kmlocal: WARNING----->" << message << "<-------------WARNING" << std::endl;
}

std::mutex& KmProcessLock()
{
    static std::mutex lock;
    return lock;
}

// Only stores the seed; UniformRandom acts on it at the next draw. Once the table is filled, a
// seed of 0 or more changes no draw, because only a negative one triggers a new setup.
void KmSetRandomSeed(int seed)
{
    kmdata::Random().seed = seed;
}

KmRandomState KmGetRandomState()
{
    return kmdata::Random();
}

// Puts back table, last output and generator state together; restoring only some of them would
// give a different sequence. KmLloydRestartAtOnce uses this to drop draws made for stretches it
// did not need.
void KmRestoreRandomState(const KmRandomState& state)
{
    kmdata::Random() = state;
}

double UniformRandom()
{
    KmRandomState& r = kmdata::Random();
    // The first draw sets the generator up whatever the seed is. Storing 1 in the seed afterwards
    // keeps later draws from starting over.
    if (r.seed < 0 || !r.initialised) {
        r.initialised = true;
        r.lcg = static_cast<unsigned int>(r.seed);
        r.seed = 1;
        // The first 97 outputs are thrown away, the next 97 fill the table, and one more becomes
        // y, which picks the first slot.
        for (int i = 0; i < kmdata::kTableSize; ++i)
            kmdata::NextLcg(r.lcg);
        for (int i = 1; i <= kmdata::kTableSize; ++i)
            r.table[i] = kmdata::NextLcg(r.lcg);
        r.y = kmdata::NextLcg(r.lcg);
    }
    // The previous output chooses the slot, and that slot's value becomes the new output. With y =
    // 16384, 97 * 0.50002 is 48.5, so slot 49 is read and then refilled.
    int j = 1 + static_cast<int>(kmdata::kTableSize * (r.y / kmdata::kRandMax));
    // y = 32767 would pick slot 98, one past the table: the last slot serves it.
    if (j > kmdata::kTableSize)
        j = kmdata::kTableSize;
    r.y = r.table[j];
    r.table[j] = kmdata::NextLcg(r.lcg);
    return r.y / kmdata::kRandMax;
}

int RandomIndex(int n)
{
    const int i = static_cast<int>(UniformRandom() * n);
    // UniformRandom can return exactly 1, which would give n; the last index takes that case. n
    // must be positive, since 0 would yield -1.
    return i == n ? n - 1 : i;
}

// ---- point set ---------------------------------------------------------------------------------

KmPointSet::KmPointSet(int dim, int capacity)
    : m_dim(dim), m_capacity(capacity), m_count(capacity),
      m_points(static_cast<size_t>(dim) * static_cast<size_t>(capacity > 0 ? capacity : 0), 0.0)
{
}

KmPointSet::~KmPointSet()
{
    delete m_tree;
}

// An existing tree is not touched and still describes the earlier points, so BuildTree has to run
// before the next pass.
void KmPointSet::Reset(int capacity)
{
    m_capacity = capacity > 0 ? capacity : 0;
    m_count = m_capacity;
    m_points.assign(static_cast<size_t>(m_dim) * m_capacity, 0.0);
}

void KmPointSet::SetCount(int count)
{
    m_count = count < 0 ? 0 : (count > m_capacity ? m_capacity : count);
}

// The tree keeps a pointer into m_points instead of a copy, so the storage must stay in place
// while the tree is in use.
void KmPointSet::BuildTree()
{
    if (m_tree)
        m_tree->Rebuild(m_points.data(), m_count);
    else
        m_tree = new KcTree(m_points.data(), m_count, m_dim, m_count);
}

void KmPointSet::SamplePoints(double* out, int k, bool allowRepeats) const
{
    // With no points there is nothing to draw, and out keeps its contents.
    if (m_count <= 0)
        return;
    std::vector<int> drawn;
    drawn.reserve(k);
    for (int i = 0; i < k; ++i) {
        int idx = RandomIndex(m_count);
        // Distinct indices exist only when k does not exceed the count; otherwise the redraw loop
        // could never end, so repeats are let through. Points are told apart by index, so equal
        // coordinates may still come twice.
        if (!allowRepeats && k <= m_count) {
            for (size_t j = 0; j < drawn.size(); ++j) {
                if (drawn[j] == idx) {
                    idx = RandomIndex(m_count);
                    // The loop's ++j wraps this to 0. A redrawn index has to be compared with the
                    // entries already passed as well.
                    j = static_cast<size_t>(-1); // check again from the first
                }
            }
        }
        const double* p = PointAt(idx);
        for (int d = 0; d < m_dim; ++d)
            out[static_cast<size_t>(i) * m_dim + d] = p[d];
        drawn.push_back(idx);
    }
}

// ---- kc-tree -----------------------------------------------------------------------------------

// Working state of one filtering pass.
struct KcTree::Pass {
    KmCenterStats* stats;
    std::vector<int> cands; // candidate lists of the open nodes, one after another
    // Scratch for the cell midpoint in Prune, which is done with it before Filter descends, so one
    // buffer serves every depth.
    std::vector<double> mid;
};

KcTree::KcTree(const double* points, int count, int dim, int capacity, const double* lo, const double* hi)
    : m_dim(dim), m_count(count), m_points(points)
{
    Make(points, count, capacity, lo, hi);
}

void KcTree::Rebuild(const double* points, int count)
{
    Make(points, count, count, nullptr, nullptr);
}

void KcTree::Make(const double* points, int count, int capacity, const double* lo, const double* hi)
{
    // The test looks at the pointer and not at the count, so an empty set needs a non-null pointer
    // too.
    if (!points)
        KmReportError("Points must be supplied to construct tree.", true);
    const int dim = m_dim;
    m_count = count;
    m_points = points;
    m_nodes.clear();
    m_sums.clear();
    m_cellLo.clear();
    m_cellHi.clear();
    m_index.resize(static_cast<size_t>(count > capacity ? count : capacity));
    for (int i = 0; i < count; ++i)
        m_index[i] = i;
    m_lo.assign(dim, 0.0);
    m_hi.assign(dim, 0.0);
    // A single missing bound makes both be computed from the points. With no points the box stays
    // at 0.
    if (!lo || !hi) {
        if (count > 0) {
            for (int d = 0; d < dim; ++d)
                m_lo[d] = m_hi[d] = Coord(0)[d];
            for (int i = 0; i < count; ++i) {
                const double* p = Coord(i);
                for (int d = 0; d < dim; ++d) {
                    if (p[d] < m_lo[d])
                        m_lo[d] = p[d];
                    else if (p[d] > m_hi[d])
                        m_hi[d] = p[d];
                }
            }
        }
    } else {
        m_lo.assign(lo, lo + dim);
        m_hi.assign(hi, hi + dim);
    }
    // One point per leaf makes n leaves and n - 1 split nodes, so 4 points need 7 nodes and 8 are
    // reserved. An empty set still gets one leaf as its root.
    const size_t nodes = static_cast<size_t>(count > 0 ? 2 * count : 1);
    m_nodes.reserve(nodes);
    m_sums.reserve(nodes * dim);
    m_cellLo.reserve(nodes * dim);
    m_cellHi.reserve(nodes * dim);
    // Build narrows the box it is given while it descends, so it works on copies and m_lo and m_hi
    // keep the full box.
    std::vector<double> boxLo = m_lo, boxHi = m_hi;
    m_root = Build(0, count, boxLo, boxHi);
    CollectStats(m_root);
}

// Appends the node before its children, so a parent's id is lower than theirs, and records the
// cell that Prune will test. The node covers n entries of m_index from first on.
int KcTree::Build(int first, int n, std::vector<double>& lo, std::vector<double>& hi)
{
    const int id = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    m_sums.resize(m_sums.size() + m_dim, 0.0);
    m_cellLo.insert(m_cellLo.end(), lo.begin(), lo.end());
    m_cellHi.insert(m_cellHi.end(), hi.begin(), hi.end());
    if (n <= 1) {
        m_nodes[id].leaf = true;
        m_nodes[id].count = n;
        m_nodes[id].first = first;
        return id;
    }
    int cd = 0, nlo = 0;
    double cv = 0.0;
    Split(first, n, lo, hi, &cd, &cv, &nlo);
    // The same two vectors serve the whole recursion: one side is moved to the cut for a child and
    // put back after it, so the caller finds its box unchanged.
    const double keptLo = lo[cd], keptHi = hi[cd];
    hi[cd] = cv;
    const int low = Build(first, nlo, lo, hi);
    hi[cd] = keptHi;
    lo[cd] = cv;
    const int high = Build(first + nlo, n - nlo, lo, hi);
    lo[cd] = keptLo;
    // Taken only after both recursive calls, as they append to m_nodes and growth would invalidate
    // a reference.
    Node& node = m_nodes[id];
    node.leaf = false;
    node.cutDim = cd;
    node.cutVal = cv;
    node.cutLo = keptLo;
    node.cutHi = keptHi;
    node.low = low;
    node.high = high;
    return id;
}

// Picks the cut and reorders this node's part of m_index so that the first nlo entries belong to
// the low child. For n of 2 or more both children get at least one point, which is what ends the
// recursion.
void KcTree::Split(int first, int n, const std::vector<double>& lo, const std::vector<double>& hi, int* cdOut,
                   double* cvOut, int* nloOut)
{
    int* idx = m_index.data() + first;
    auto extent = [&](int d, double* mn, double* mx) {
        *mn = *mx = Coord(idx[0])[d];
        for (int i = 1; i < n; ++i) {
            const double c = Coord(idx[i])[d];
            if (c < *mn)
                *mn = c;
            else if (c > *mx)
                *mx = c;
        }
    };
    double longest = 0.0;
    for (int d = 0; d < m_dim; ++d)
        if (hi[d] - lo[d] > longest)
            longest = hi[d] - lo[d];
    // Among the nearly longest sides, the one along which the points spread most; the first wins ties.
    int cd = 0;
    double bestSpread = -1.0;
    for (int d = 0; d < m_dim; ++d) {
        // Sides within 0.1 % of the longest compete: of 10, 9.995 and 9 the first two do. In a box
        // of size 0 every side qualifies, and bestSpread starting at -1 still lets the first be
        // chosen.
        if (hi[d] - lo[d] >= (1.0 - 0.001) * longest) {
            double mn, mx;
            extent(d, &mn, &mx);
            if (mx - mn > bestSpread) {
                bestSpread = mx - mn;
                cd = d;
            }
        }
    }
    const double ideal = (lo[cd] + hi[cd]) / 2.0;
    double mn, mx;
    extent(cd, &mn, &mx);
    // The cut slides from the middle of the cell to the nearest point if all points lie on one
    // side. In a cell from 0 to 10 with points from 7 to 9 it moves from 5 to 7, and the low child
    // gets one point.
    const double cv = ideal < mn ? mn : (ideal > mx ? mx : ideal);

    // Points below cv, then those equal to it, then those above.
    int l = 0, r = n - 1;
    for (;;) {
        while (l < n && Coord(idx[l])[cd] < cv)
            ++l;
        while (r >= 0 && Coord(idx[r])[cd] >= cv)
            --r;
        if (l > r)
            break;
        std::swap(idx[l], idx[r]);
        ++l;
        --r;
    }
    // br1 is the number of points below cv. The second partition leaves those alone and, from
    // there on, separates points equal to cv from those above.
    const int br1 = l;
    r = n - 1;
    for (;;) {
        while (l < n && Coord(idx[l])[cd] <= cv)
            ++l;
        while (r >= br1 && Coord(idx[r])[cd] > cv)
            --r;
        if (l > r)
            break;
        std::swap(idx[l], idx[r]);
        ++l;
        --r;
    }
    const int br2 = l;

    // Points equal to cv may go to either child, which allows a more even split. Values 1, 5, 5,
    // 5, 9 cut at 5 give br1 = 1 and br2 = 4, so nlo is n / 2 = 2. Without such freedom, identical
    // points could not be divided at all.
    int nlo;
    if (ideal < mn)
        nlo = 1;
    else if (ideal > mx)
        nlo = n - 1;
    else if (br1 > n / 2)
        nlo = br1;
    else if (br2 < n / 2)
        nlo = br2;
    else
        nlo = n / 2;
    *cdOut = cd;
    *cvOut = cv;
    *nloOut = nlo;
}

// Adds up from the leaves. It relies on the zero counts and sums that Build leaves in split nodes,
// so it may run only once per build.
void KcTree::CollectStats(int id)
{
    Node& node = m_nodes[id];
    double* sums = SumsOf(id);
    if (node.leaf) {
        node.ssq = 0.0;
        for (int i = 0; i < node.count; ++i) {
            const double* p = Coord(m_index[node.first + i]);
            for (int d = 0; d < m_dim; ++d) {
                sums[d] += p[d];
                node.ssq += p[d] * p[d];
            }
        }
        return;
    }
    const int children[2] = {node.low, node.high};
    for (int child : children) {
        CollectStats(child);
        const Node& c = m_nodes[child];
        m_nodes[id].count += c.count;
        const double* cs = SumsOf(child);
        for (int d = 0; d < m_dim; ++d)
            sums[d] += cs[d];
        m_nodes[id].ssq += c.ssq;
    }
}

void KcTree::ComputeCenterStats(KmCenterStats& stats, int splitPoints) const
{
    const int k = stats.m_k;
    for (int j = 0; j < k; ++j) {
        stats.m_weights[j] = 0;
        stats.m_ssq[j] = 0.0;
        for (int d = 0; d < m_dim; ++d)
            stats.m_sums[static_cast<size_t>(j) * m_dim + d] = 0.0;
    }
    Pass pass{&stats, {}, std::vector<double>(m_dim)};
    pass.cands.reserve(static_cast<size_t>(k) * 32);
    for (int j = 0; j < k; ++j)
        pass.cands.push_back(j);
    // The statistics are already cleared here, so a pass without centres leaves zeros and not old
    // values.
    if (k <= 0 || m_root < 0)
        return;
    // A node's whole count goes to a centre: a leaf holds one point, whose sums are its coordinates.
    const auto credit = [&](int c, int id) {
        const double* s = SumsOf(id);
        double* cs = stats.m_sums.data() + static_cast<size_t>(c) * m_dim;
        for (int d = 0; d < m_dim; ++d)
            cs[d] += s[d];
        stats.m_ssq[c] += m_nodes[id].ssq;
        stats.m_weights[c] += m_nodes[id].count;
    };
    const Node& root = m_nodes[m_root];
    // One centre takes the root whole and a leaf has no halves, so neither gains from a split
    // search.
    if (m_dim != 3 || k == 1 || root.leaf || m_count < splitPoints) {
        m_dim == 3 ? Filter<3>(pass, m_root, 0, k, credit) : Filter<0>(pass, m_root, 0, k, credit);
        return;
    }
    // Many points: the root's two halves are searched at once, each noting which centre takes which
    // node, and the notes are added in the order of the plain search, so the sums are the same.
    const int first = Prune<3>(pass, m_root, 0, k);
    const int m = static_cast<int>(pass.cands.size()) - first;
    // Both halves start from the list pruned at the root, as in the plain search. Each gets its
    // own copy of the pass because Prune and Filter change the candidates and the midpoint.
    Pass halves[2] = {pass, pass};
    std::vector<std::pair<int, int>> notes[2];
    const int children[2] = {root.low, root.high};
    DibParallelBands(2, 1, [&](int lo, int hi) {
        for (int half = lo; half < hi; ++half) {
            const auto note = [&](int c, int id) { notes[half].emplace_back(c, id); };
            Filter<3>(halves[half], children[half], first, m, note);
        }
    });
    // Floating-point sums depend on the order of addition. Low half before high half repeats the
    // order in which Filter visits the nodes.
    for (const auto& half : notes)
        for (const auto& [c, id] : half)
            credit(c, id);
}

template <int D> int KcTree::Nearest(const Pass& pass, const double* p, int candFirst, int m) const
{
    const int dim = D > 0 ? D : m_dim;
    int best = pass.cands[candFirst];
    double bestDist = DBL_MAX;
    for (int j = 0; j < m; ++j) {
        const int c = pass.cands[candFirst + j];
        const double* z = pass.stats->CenterAt(c);
        double dist = 0.0;
        for (int d = 0; d < dim; ++d)
            dist += (p[d] - z[d]) * (p[d] - z[d]);
        // The strict comparison leaves a tie with the earlier candidate. That is the order of the
        // list and not of centre numbers, as Prune puts its chosen centre first. m must be at
        // least 1.
        if (dist < bestDist) {
            bestDist = dist;
            best = c;
        }
    }
    return best;
}

template <int D> int KcTree::Prune(Pass& pass, int id, int candFirst, int m) const
{
    KmCenterStats& st = *pass.stats;
    const int dim = D > 0 ? D : m_dim;
    const double* lo = m_cellLo.data() + static_cast<size_t>(id) * dim;
    const double* hi = m_cellHi.data() + static_cast<size_t>(id) * dim;
    for (int d = 0; d < dim; ++d)
        pass.mid[d] = (lo[d] + hi[d]) / 2.0;
    // The candidate nearest to the cell's midpoint.
    const int star = Nearest<D>(pass, pass.mid.data(), candFirst, m);
    // Keep z* and every candidate that may be nearer than z* to some point of the cell.
    const int newFirst = static_cast<int>(pass.cands.size());
    pass.cands.push_back(star);
    const double* zs = st.CenterAt(star);
    for (int j = 0; j < m; ++j) {
        // Read by index on each turn, because push_back below may move the list's storage.
        const int c = pass.cands[candFirst + j];
        if (c == star)
            continue;
        const double* z = st.CenterAt(c);
        double uu = 0.0, uv = 0.0;
        for (int d = 0; d < dim; ++d) {
            const double u = z[d] - zs[d];
            // v is the cell corner farthest in the direction from z* to z. If z is not nearer than
            // z* there, it is nearer nowhere in the cell.
            const double v = u > 0 ? hi[d] : lo[d];
            uu += u * u;
            uv += u * (v - zs[d]);
        }
        // At v, z is nearer exactly when 2uv > uu. In one dimension, with cell 0 to 4 and z* = 2,
        // a centre at 7 gives 20 against 25 and is dropped; one at 5 gives 12 against 9 and stays.
        // A centre coinciding with z* gives 0 against 0 and is dropped.
        if (!(2.0 * uv <= uu))
            pass.cands.push_back(c);
    }
    return newFirst;
}

template <int D, class Credit>
void KcTree::Filter(Pass& pass, int id, int candFirst, int m, const Credit& credit) const
{
    const Node& node = m_nodes[id];
    // With one candidate left the whole subtree is credited from its cached sums, without visiting
    // its points. This is where the pass saves its work.
    if (m == 1) {
        credit(pass.cands[candFirst], id);
        return;
    }
    if (node.leaf) {
        if (node.count == 0)
            return;
        credit(Nearest<D>(pass, Coord(m_index[node.first]), candFirst, m), id);
        return;
    }
    const int newFirst = Prune<D>(pass, id, candFirst, m);
    const int newM = static_cast<int>(pass.cands.size()) - newFirst;
    // Both children read the list pruned for this node and append their own behind it. Each call
    // cuts the list back to where it began, so the second child finds it as the first did.
    Filter<D>(pass, node.low, newFirst, newM, credit);
    Filter<D>(pass, node.high, newFirst, newM, credit);
    pass.cands.resize(newFirst);
}

// ---- centres -----------------------------------------------------------------------------------

KmCenterSet::KmCenterSet(int k, KmPointSet& points)
    : m_k(k), m_dim(points.Dim()), m_points(&points), m_centers(static_cast<size_t>(k) * points.Dim(), 0.0)
{
}

KmCenterStats::KmCenterStats(int k, KmPointSet& points, double damping)
    : KmCenterSet(k, points), m_sums(static_cast<size_t>(k) * m_dim, 0.0), m_ssq(k, 0.0), m_weights(k, 0),
      m_dists(k, 0.0), m_totalDist(DBL_MAX), m_damping(damping)
{
    // A tree already there is taken as it is, so it must match the current points.
    if (!points.Tree()) {
        KmReportError("Building kc-tree", false);
        points.BuildTree();
    }
}

void KmCenterStats::ComputeDistortion(int splitPoints)
{
    m_points->Tree()->ComputeCenterStats(*this, splitPoints);
    m_totalDist = 0.0;
    for (int j = 0; j < m_k; ++j) {
        const double* c = CenterAt(j);
        const double* s = m_sums.data() + static_cast<size_t>(j) * m_dim;
        double cc = 0.0, cs = 0.0;
        for (int d = 0; d < m_dim; ++d) {
            cc += c[d] * c[d];
            cs += c[d] * s[d];
        }
        // The sum of |p - c|^2 over a centre's points, expanded so that only totals are needed:
        // w|c|^2 + ssq - 2 c.s. Points 1 and 3 with centre 2 give 2 * 4 + (10 - 16) = 2.
        m_dists[j] = m_weights[j] * cc + (m_ssq[j] - 2 * cs);
        m_totalDist += m_dists[j];
    }
    m_valid = true;
}

void KmCenterStats::MoveToCentroids()
{
    if (!m_valid)
        ComputeDistortion();
    bool moved = false;
    for (int j = 0; j < m_k; ++j) {
        const int w = m_weights[j];
        // A centre that no point chose has no centroid; it stays in place, and the division by w
        // is avoided.
        if (w <= 0)
            continue;
        double* c = CenterAt(j);
        const double* s = m_sums.data() + static_cast<size_t>(j) * m_dim;
        for (int d = 0; d < m_dim; ++d) {
            // Damping 1 jumps to the centroid and 0 stays put. With damping 0.5, c = 2, s = 12 and
            // w = 3 the centre moves to 1 + 2 = 3.
            const double next = (1 - m_damping) * c[d] + m_damping * s[d] / w;
            moved = moved || next != c[d];
            c[d] = next;
        }
    }
    // Centres that stayed where they were keep their statistics: a new pass would give the same.
    m_valid = !moved;
}

// Only the centres change here; the distortions stay those of the old ones until the next
// validated query or ComputeDistortion. If k exceeds the point count, some points are drawn more
// than once.
void KmCenterStats::RandomCenters()
{
    m_points->SamplePoints(m_centers.data(), m_k, false);
    m_valid = false;
}

void KmCenterStats::PlaceCenters(const double* centres)
{
    std::copy_n(centres, m_centers.size(), m_centers.data());
    m_valid = false;
}

// Without validate the last computed total is returned even if the centres have moved since;
// before the first pass that is DBL_MAX.
double KmCenterStats::TotalDistortion(bool validate)
{
    if (validate && !m_valid)
        ComputeDistortion();
    return m_totalDist;
}

double KmCenterStats::AverageDistortion(bool validate)
{
    // Divides by the set's present count, which must not be 0 for a finite mean.
    return TotalDistortion(validate) / m_points->Count();
}

} // namespace cutout
