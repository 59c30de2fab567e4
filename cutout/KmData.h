// Data side of the k-means that models each side's colours: point sets, the kc-tree (a k-d tree whose
// nodes carry point counts and sums), centres with per-centre statistics, the filtering pass, the
// Lloyd step, random centres and the shuffled uniform random generator.
#pragma once

#include <mutex>
#include <vector>

namespace cutout {

class KcTree;
class KmCenterStats;

// Reports a k-means error: a fatal one throws CCutoutError with the text, a warning is written to
// the standard error and output streams.
void KmReportError(const char* message, bool fatal);

// The process-wide random generator: a shuffle table of 97 entries over the classic linear
// congruential generator (state = state * 214013 + 2531011, output (state >> 16) & 0x7FFF).
// Results lie in 0..1; RandomIndex(n) in 0..n-1.
double UniformRandom();
int RandomIndex(int n);
// A negative seed makes the next draw set the generator up afresh from that seed.
void KmSetRandomSeed(int seed);
// The generator's whole state: taken and put back, it goes on with the same numbers.
struct KmRandomState {
    int seed = 0;
    bool initialised = false;
    double table[98] = {}; // slots 1..97
    double y = 0.0;
    unsigned int lcg = 1;
};
KmRandomState KmGetRandomState();
void KmRestoreRandomState(const KmRandomState& state);
// Held by whoever draws random numbers, so that one k-means search runs at a time in the process.
std::mutex& KmProcessLock();

class KmPointSet {
public:
    KmPointSet(int dim, int capacity);
    virtual ~KmPointSet();
    KmPointSet(const KmPointSet&) = delete;
    KmPointSet& operator=(const KmPointSet&) = delete;

    double* PointAt(int i) { return m_points.data() + static_cast<size_t>(i) * m_dim; }
    const double* PointAt(int i) const { return m_points.data() + static_cast<size_t>(i) * m_dim; }
    // Room for capacity points, Count() of them, all 0; the memory of earlier points is kept.
    void Reset(int capacity);
    void SetCount(int count);
    int Count() const { return m_count; }
    int Dim() const { return m_dim; }
    // Replaces the tree by one over the first Count() points, in the memory of the one there was.
    void BuildTree();
    const KcTree* Tree() const { return m_tree; }
    // Copies k randomly drawn points into out (k rows of Dim() values); without repeats unless allowed.
    virtual void SamplePoints(double* out, int k, bool allowRepeats) const;

private:
    int m_dim;
    int m_capacity;
    int m_count;
    std::vector<double> m_points;
    KcTree* m_tree = nullptr;
};

class KcTree {
public:
    // lo and hi bound the points when given; otherwise the enclosing box is computed.
    KcTree(const double* points, int count, int dim, int capacity, const double* lo = nullptr,
           const double* hi = nullptr);
    // Points from which the root's two halves are searched at once.
    static constexpr int kSplitPoints = 2048;
    // Becomes the tree over other points (bounded by their enclosing box), keeping its memory: a
    // tree made for every stroke touches no fresh pages.
    void Rebuild(const double* points, int count);
    // The filtering pass: assigns every point to its nearest centre and fills the statistics; the
    // same to the last bit whether or not the halves are searched at once (from splitPoints points).
    void ComputeCenterStats(KmCenterStats& stats, int splitPoints = kSplitPoints) const;

    int NodeCount() const { return static_cast<int>(m_nodes.size()); }
    const std::vector<int>& PointIndex() const { return m_index; }

private:
    struct Node {
        int count = 0;
        double ssq = 0.0;
        bool leaf = true;
        int cutDim = 0;
        double cutVal = 0.0, cutLo = 0.0, cutHi = 0.0;
        int low = -1, high = -1; // children of a split node
        int first = 0;           // a leaf's place in the point-index array
    };
    struct Pass;

    void Make(const double* points, int count, int capacity, const double* lo, const double* hi);
    int Build(int first, int n, std::vector<double>& lo, std::vector<double>& hi);
    void Split(int first, int n, const std::vector<double>& lo, const std::vector<double>& hi, int* cd,
               double* cv, int* nlo);
    void CollectStats(int node);
    // D is the dimension when known at compile time (3 for colours), 0 to read it from the tree.
    // credit(c, node) gives centre c the node's points.
    template <int D, class Credit> void Filter(Pass& pass, int node, int candFirst, int m, const Credit& credit) const;
    // The candidates that may be nearest to some point of the node's cell, after the given ones in
    // pass.cands; returns where they start.
    template <int D> int Prune(Pass& pass, int node, int candFirst, int m) const;
    // The candidate nearest to p; the first wins ties.
    template <int D> int Nearest(const Pass& pass, const double* p, int candFirst, int m) const;
    double* SumsOf(int node) { return m_sums.data() + static_cast<size_t>(node) * m_dim; }
    const double* SumsOf(int node) const { return m_sums.data() + static_cast<size_t>(node) * m_dim; }
    const double* Coord(int p) const { return m_points + static_cast<size_t>(p) * m_dim; }

    int m_dim;
    int m_count;
    const double* m_points;
    std::vector<int> m_index;
    std::vector<Node> m_nodes;
    std::vector<double> m_sums, m_cellLo, m_cellHi; // node * dim
    std::vector<double> m_lo, m_hi;                 // the bounding box
    int m_root = -1;
};

class KmCenterSet {
public:
    KmCenterSet(int k, KmPointSet& points);
    virtual ~KmCenterSet() = default;
    KmCenterSet(const KmCenterSet&) = default;
    KmCenterSet& operator=(const KmCenterSet&) = default;

    int K() const { return m_k; }
    int Dim() const { return m_dim; }
    double* CenterAt(int i) { return m_centers.data() + static_cast<size_t>(i) * m_dim; }
    const double* CenterAt(int i) const { return m_centers.data() + static_cast<size_t>(i) * m_dim; }
    KmPointSet& Points() const { return *m_points; }

protected:
    int m_k;
    int m_dim;
    KmPointSet* m_points;
    std::vector<double> m_centers;
};

class KmCenterStats : public KmCenterSet {
public:
    KmCenterStats(int k, KmPointSet& points, double damping);
    KmCenterStats(const KmCenterStats&) = default;
    KmCenterStats& operator=(const KmCenterStats&) = default;

    // The filtering pass; the tree's halves are searched at once from splitPoints points.
    void ComputeDistortion() { ComputeDistortion(m_splitPoints); }
    void ComputeDistortion(int splitPoints);
    // What the passes of MoveToCentroids and TotalDistortion take as splitPoints: INT_MAX where the
    // caller keeps the other threads busy already.
    void SetSplitPoints(int points) { m_splitPoints = points; }
    int SplitPoints() const { return m_splitPoints; }
    void MoveToCentroids();
    void RandomCenters();
    // Puts the centres at the k rows of dim values given, as RandomCenters would.
    void PlaceCenters(const double* centres);
    double TotalDistortion(bool validate);
    double AverageDistortion(bool validate);
    bool Valid() const { return m_valid; }
    int Weight(int i) const { return m_weights[i]; }
    double Distortion(int i) const { return m_dists[i]; }

private:
    friend class KcTree;
    std::vector<double> m_sums; // k rows of dim
    std::vector<double> m_ssq;
    std::vector<int> m_weights;
    std::vector<double> m_dists;
    double m_totalDist;
    bool m_valid = false;
    double m_damping;
    int m_splitPoints = KcTree::kSplitPoints;
};

} // namespace cutout
