#include "cutout/CutoutEngine.h"

#include "cutout/CutoutError.h"
#include "cutout/EdgeWeights.h"
#include "cutout/FlowGraph.h"
#include "cutout/KmLocalSearch.h"
#include "cutout/LargeArray.h"
#include "cutout/Morphology.h"
#include "cutout/RegionEdges.h"
#include "cutout/Watershed.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "dibcore/ParallelBands.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// The regions of one picture: 0-based labels at y * W + x and the touching pairs in order of discovery.
struct CCutoutEngine::LabelMap {
    int width = 0;
    int height = 0;
    int count = 0;
    cutout::LargeArray<std::int32_t> labels; // the first width x height entries
    std::vector<std::pair<int, int>> edges;
    // Regions renumbered in order of first appearance in storage order, so that regions near each
    // other in the picture are near each other in memory; the cut-outs work on these numbers.
    std::vector<int> rank, regionOfRank;
    std::vector<std::pair<int, int>> rankEdges; // edges, the same list by rank
    // Every row as runs of one region (by rank): what the passes of each cut-out read.
    struct Run {
        std::int32_t length;
        std::int32_t rank;
    };
    std::vector<Run> runs;
    std::vector<size_t> rowStart; // runs of row y: rowStart[y] .. rowStart[y + 1] - 1
    std::vector<int> ranksBefore; // regions first met above row y: ranks below ranksBefore[y]
};

// 24-bit pixels of the picture being worked on: its own rows, or a converted copy.
struct CCutoutEngine::Picture {
    const BYTE* bits = nullptr;
    size_t stride = 0;
    int width = 0;
    int height = 0;
    std::vector<BYTE> converted;
};

// Hot loops get a wide-vector variant chosen at load time where the compiler can make one.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define MV_CUTOUT_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MV_CUTOUT_VECTOR_CLONES
#endif

// Working memory of the cut-outs: the region sums (by rank), the graph, and the colours of the
// two sides' marked regions with their trees.
struct CCutoutEngine::Scratch {
    cutout::LargeArray<std::int64_t> sums; // count, Y, U, V, gray per region
    cutout::FlowGraph graph;
    cutout::KmPointSet forePoints{3, 0}, backPoints{3, 0};
    // The Keep side's last model: its points and centre count, its centres, and the random
    // generator's state after its search.
    bool foreModelKept = false;
    std::vector<double> foreModelPoints, foreModelCentres;
    int foreModelK = 0;
    cutout::KmRandomState randomAfterFore;
};

namespace cutout {
namespace engine {

// Segmentation parameters of the pre-segmentation.
constexpr int kGradientScales = 3;
constexpr int kClosingHeight = 8;
constexpr int kClosingIterations = 8;
constexpr int kConnectivity = 8;
// Terminal links of marked regions and of a region at distance 0 from a side.
constexpr int kHardLink = 1000;
constexpr double kFarDistance = 1000.0;
constexpr int kMaxCapacity = 32767;

// Reads any uncompressed depth into 24-bit rows; false for a picture without pixels.
bool ReadPicture(CDib* pDib, CCutoutEngine::Picture& pic)
{
    if (!pDib || !pDib->m_pBMI || !pDib->m_pBits)
        return false;
    const int w = pDib->GetImgWidth(), h = pDib->GetImgHeight(), bpp = pDib->GetBitCount();
    if (w <= 0 || h <= 0)
        return false;
    pic.width = w;
    pic.height = h;
    const size_t srcStride = static_cast<size_t>(pDib->GetLineBytes());
    const DWORD compression = pDib->m_pBMI->bmiHeader.biCompression;
    if (bpp == 24 && compression == BI_RGB) {
        pic.bits = pDib->m_pBits;
        pic.stride = srcStride;
        return true;
    }
    const bool fields = compression == BI_BITFIELDS;
    if ((compression != BI_RGB && !fields) || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 32))
        throw CCutoutError("CCutoutEngine => unsupported pixel format");
    pic.stride = ((static_cast<size_t>(w) * 24 + 31) / 32) * 4;
    pic.converted.assign(pic.stride * h, 0);
    pic.bits = pic.converted.data();
    const BITMAPINFOHEADER& hdr = pDib->m_pBMI->bmiHeader;
    int colours = bpp <= 8 ? static_cast<int>(hdr.biClrUsed ? hdr.biClrUsed : (1u << bpp)) : 0;
    colours = std::min(colours, 1 << (bpp <= 8 ? bpp : 0));
    const DWORD* masks = reinterpret_cast<const DWORD*>(pDib->m_pBMI->bmiColors);
    const bool green6 = bpp == 16 && fields && masks[1] == 0x07E0;
    for (int y = 0; y < h; ++y) {
        const BYTE* src = pDib->m_pBits + srcStride * y;
        BYTE* dst = pic.converted.data() + pic.stride * y;
        for (int x = 0; x < w; ++x, dst += 3) {
            if (bpp <= 8) {
                const int shift = 8 - bpp - (x * bpp) % 8;
                const int index = (src[x * bpp / 8] >> shift) & ((1 << bpp) - 1);
                if (index < colours) {
                    const RGBQUAD& q = pDib->m_pBMI->bmiColors[index];
                    dst[0] = q.rgbBlue;
                    dst[1] = q.rgbGreen;
                    dst[2] = q.rgbRed;
                }
            } else if (bpp == 16) {
                const unsigned v = src[2 * x] | (src[2 * x + 1] << 8);
                if (green6) {
                    dst[0] = static_cast<BYTE>((v & 0x1F) * 255 / 31);
                    dst[1] = static_cast<BYTE>(((v >> 5) & 0x3F) * 255 / 63);
                    dst[2] = static_cast<BYTE>(((v >> 11) & 0x1F) * 255 / 31);
                } else {
                    dst[0] = static_cast<BYTE>((v & 0x1F) * 255 / 31);
                    dst[1] = static_cast<BYTE>(((v >> 5) & 0x1F) * 255 / 31);
                    dst[2] = static_cast<BYTE>(((v >> 10) & 0x1F) * 255 / 31);
                }
            } else {
                dst[0] = src[4 * x];
                dst[1] = src[4 * x + 1];
                dst[2] = src[4 * x + 2];
            }
        }
    }
    return true;
}

// A stroke mask as far as it reaches; everything beyond it, or a missing mask, is unmarked.
struct Marker {
    const BYTE* bits = nullptr;
    size_t stride = 0;
    int width = 0;
    int height = 0;

    explicit Marker(const CDibRegion* r)
    {
        if (r && r->m_pBits && r->m_nWidth > 0 && r->m_nHeight > 0) {
            bits = r->m_pBits;
            stride = ((static_cast<size_t>(r->m_nWidth) + 31) / 32) * 4;
            width = r->m_nWidth;
            height = r->m_nHeight;
        }
    }
    bool IsStroke(int x, int y) const
    {
        return x < width && y < height && !(bits[stride * y + x / 8] & (0x80 >> (x % 8)));
    }
    // Calls f(x) for every stroke pixel of row y with x < w, skipping bytes without strokes.
    template <class F> void ForEachStroke(int y, int w, F&& f) const
    {
        if (y >= height)
            return;
        const BYTE* row = bits + stride * y;
        const int xmax = std::min(w, width);
        const int bytes = (xmax + 7) / 8;
        for (int bx = 0; bx < bytes; ++bx) {
            const BYTE b = row[bx];
            if (b == 0xFF)
                continue;
            for (int k = 0; k < 8; ++k) {
                const int x = bx * 8 + k;
                if (x < xmax && !(b & (0x80 >> k)))
                    f(x);
            }
        }
    }
};

std::shared_ptr<CCutoutEngine::LabelMap> SegmentRegions(const CCutoutEngine::Picture& pic)
{
    const int w = pic.width, h = pic.height;
    const size_t count = static_cast<size_t>(w) * h;
    LargeArray<std::uint16_t> g;
    {
        LargeArray<std::uint8_t> gray(count);
        if (!gray)
            throw CCutoutError("SegmentRegions => cannot allocate memory");
        for (int y = 0; y < h; ++y) {
            const BYTE* p = pic.bits + pic.stride * y;
            std::uint8_t* out = gray.get() + static_cast<size_t>(y) * w;
            for (int x = 0; x < w; ++x, p += 3)
                out[x] = static_cast<std::uint8_t>(CCutoutEngine::GrayLevel(p[2], p[1], p[0]));
        }
        g = MultiscaleGradient(gray.get(), w, h, kGradientScales, false);
    }
    GenericClosingByReconstruction(g.get(), w, h, kClosingHeight, kClosingIterations);
    auto map = std::make_shared<CCutoutEngine::LabelMap>();
    int n = 0;
    map->labels = Watershed(g.get(), w, h, kConnectivity, &n);
    g.reset();
    std::int32_t* labels = map->labels.get();
    for (size_t i = 0; i < count; ++i)
        --labels[i];
    map->width = w;
    map->height = h;
    map->count = n;
    map->edges = FindRegionEdges(labels, w, h);

    map->rank.assign(n, -1);
    map->regionOfRank.resize(n);
    map->rowStart.resize(static_cast<size_t>(h) + 1);
    map->ranksBefore.resize(static_cast<size_t>(h) + 1);
    int next = 0;
    for (int y = 0; y < h; ++y) {
        map->rowStart[y] = map->runs.size();
        map->ranksBefore[y] = next;
        const std::int32_t* lab = labels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w;) {
            const int r = lab[x];
            const int start = x;
            while (++x < w && lab[x] == r) {
            }
            if (map->rank[r] < 0) {
                map->regionOfRank[next] = r;
                map->rank[r] = next++;
            }
            map->runs.push_back({x - start, map->rank[r]});
        }
    }
    map->rowStart[h] = map->runs.size();
    map->ranksBefore[h] = next;
    map->rankEdges.reserve(map->edges.size());
    for (const auto& [a, b] : map->edges)
        map->rankEdges.emplace_back(map->rank[a], map->rank[b]);
    return map;
}

// Calls f(x, y) once for every pixel less than band pixels from the picture's edge.
template <class F> void ForEachBorderPixel(int w, int h, int band, F&& f)
{
    if (band <= 0)
        return;
    for (int y = 0; y < h; ++y) {
        if (y < band || y >= h - band) {
            for (int x = 0; x < w; ++x)
                f(x, y);
            continue;
        }
        for (int x = 0; x < std::min(band, w); ++x)
            f(x, y);
        for (int x = std::max(band, w - band); x < w; ++x)
            f(x, y);
    }
}

// Keep regions (mark 1) the stroke only grazes where the border is the background: those whose mean
// colour lies less than half as far from the nearest background region's (mark 0) as from the
// nearest other Keep region's. Such a region reaches out of the subject into what the border shows.
// None when that would take every Keep region.
std::vector<int> GrazedKeepRegions(const std::vector<int>& marks, const std::vector<double>& yuv)
{
    std::vector<int> keep, back;
    for (int r = 0; r < static_cast<int>(marks.size()); ++r) {
        if (marks[r] == 1)
            keep.push_back(r);
        else if (marks[r] == 0)
            back.push_back(r);
    }
    std::vector<int> grazed;
    if (keep.size() < 2 || back.empty())
        return grazed;
    const auto squared = [&](int a, int b) {
        const double* p = &yuv[3 * static_cast<size_t>(a)];
        const double* q = &yuv[3 * static_cast<size_t>(b)];
        return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
    };
    std::vector<std::uint8_t> isGrazed(keep.size(), 0);
    DibParallelBands(static_cast<int>(keep.size()), 64, [&](int first, int last) {
        for (int i = first; i < last; ++i) {
            double toBack = DBL_MAX;
            for (int o : back)
                toBack = std::min(toBack, squared(keep[i], o));
            // Grazed unless some other Keep region lies within twice that distance.
            isGrazed[i] = std::none_of(keep.begin(), keep.end(),
                                       [&](int o) { return o != keep[i] && squared(keep[i], o) <= 4 * toBack; });
        }
    });
    for (size_t i = 0; i < keep.size(); ++i)
        if (isGrazed[i])
            grazed.push_back(keep[i]);
    if (grazed.size() == keep.size())
        grazed.clear();
    return grazed;
}

// A 64-bit fingerprint of bytes, four words at a time in four lanes.
std::uint64_t BytesPrint(const BYTE* p, size_t n)
{
    constexpr std::uint64_t kMul = 0xFF51AFD7ED558CCDull;
    std::uint64_t lane[4] = {0x9E3779B97F4A7C15ull ^ n, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                             0x27D4EB2F165667C5ull};
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            std::uint64_t v;
            std::memcpy(&v, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ v) * kMul;
            lane[k] ^= lane[k] >> 29;
        }
    std::uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
    for (; i < n; ++i)
        h = (h ^ p[i]) * kMul;
    return h ^ (h >> 31);
}

// Rows a band of the per-stroke passes takes at least.
constexpr int kRowsPerBand = 64;
// Regions a band of the per-region passes takes at least.
constexpr int kRegionsPerBand = 4096;
// Threads on which a colour model's search runs the stretches between its restarts at once.
constexpr int kSearchThreads = 6;

// The fingerprint of a picture's pixels (not its row padding), the same however the rows are shared out.
std::uint64_t PicturePrint(const CCutoutEngine::Picture& pic)
{
    std::vector<std::uint64_t> rows(static_cast<size_t>(pic.height));
    DibParallelBands(pic.height, kRowsPerBand, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            rows[y] = BytesPrint(pic.bits + pic.stride * y, static_cast<size_t>(pic.width) * 3);
    });
    return BytesPrint(reinterpret_cast<const BYTE*>(rows.data()), rows.size() * sizeof(std::uint64_t)) ^
           (static_cast<std::uint64_t>(pic.width) << 32);
}

// Offsets that make U and V of a pixel non-negative.
constexpr int kUOffset = 765;
constexpr int kVOffset = 1530;

// The per-pixel values whose region sums the cut-out needs, for one row of 24-bit pixels, two to a
// 64-bit word: Y and gray in yg, U and V (offset) in uv, the second of each in the high half. Sums
// of such words over a run hold the two sums side by side while each stays below 2^32, that is for
// runs of up to 1.4 million pixels.
MV_CUTOUT_VECTOR_CLONES
void RowValues(const BYTE* __restrict p, int w, std::uint64_t* __restrict yg, std::uint64_t* __restrict uv)
{
    for (int x = 0; x < w; ++x) {
        const int B = p[3 * x], G = p[3 * x + 1], R = p[3 * x + 2];
        const std::uint64_t y = static_cast<std::uint32_t>((B + 3 * R + 6 * G) / 10);
        const std::uint64_t u = static_cast<std::uint32_t>(3 * B - R - 2 * G + kUOffset);
        const std::uint64_t v = static_cast<std::uint32_t>(6 * R - 5 * G - B + kVOffset);
        const std::uint64_t gray = static_cast<std::uint32_t>(CCutoutEngine::GrayLevel(R, G, B));
        yg[x] = y | (gray << 32);
        uv[x] = u | (v << 32);
    }
}

// Squared distance from each of m points to its nearest centre. The centres are the outer loop so
// that the inner one runs over the points and vectorises; min over the same values is exact.
MV_CUTOUT_VECTOR_CLONES
void NearestSquared(const std::vector<double>& centres, const double* __restrict ys,
                    const double* __restrict us, const double* __restrict vs, double* __restrict best,
                    size_t m)
{
    std::fill(best, best + m, DBL_MAX);
    for (size_t c = 0; c + 2 < centres.size(); c += 3) {
        const double cy = centres[c], cu = centres[c + 1], cv = centres[c + 2];
        for (size_t i = 0; i < m; ++i) {
            const double dy = ys[i] - cy, du = us[i] - cu, dv = vs[i] - cv;
            const double d = dy * dy + du * du + dv * dv;
            best[i] = d < best[i] ? d : best[i];
        }
    }
}

// The distance to the nearest centre, at most kFarDistance.
double CappedDistance(double squared)
{
    const double d = std::sqrt(squared);
    return d < kFarDistance ? d : kFarDistance;
}

// The graph of the regions with an edge per touching pair, its capacity from the pair's mean colours,
// laid out for the search; returns the strongest capacity. The nodes are the regions by spatial
// rank, which keeps the walks of the search trees local in memory; the sides of the minimum cut
// (what the source reaches in the end) do not depend on how the nodes are numbered.
int AddRegionEdges(FlowGraph& graph, const CCutoutEngine::LabelMap& map, const std::vector<double>& yuv,
                   double beta)
{
    graph.Clear();
    graph.Reserve(map.count, static_cast<int>(map.rankEdges.size()));
    for (int r = 0; r < map.count; ++r)
        graph.AddNode();
    // Capacities, each a function of its own pair, are worked out in bands at once; the graph
    // takes them in its own order afterwards.
    const EdgeWeights weights(beta);
    const std::vector<std::pair<int, int>>& edges = map.rankEdges;
    std::vector<std::int16_t> caps(edges.size());
    DibParallelBands(static_cast<int>(edges.size()), kRegionsPerBand, [&](int first, int last) {
        for (int e = first; e < last; ++e) {
            const double* pa = &yuv[3 * static_cast<size_t>(edges[e].first)];
            const double* pb = &yuv[3 * static_cast<size_t>(edges[e].second)];
            const double d2 = (pa[0] - pb[0]) * (pa[0] - pb[0]) + (pa[1] - pb[1]) * (pa[1] - pb[1]) +
                              (pa[2] - pb[2]) * (pa[2] - pb[2]);
            caps[e] = static_cast<std::int16_t>(weights(d2));
        }
    });
    int strongest = 0;
    for (size_t e = 0; e < edges.size(); ++e) {
        graph.AddEdge(edges[e].first, edges[e].second, caps[e], caps[e]);
        strongest = std::max<int>(strongest, caps[e]);
    }
    graph.Compact();
    return strongest;
}

// Makes the picture an 8-bit grey picture of its size and returns its row stride. Rows of 24 or 32
// bits are wide enough to hold the 8-bit rows in place, which spares a fresh picture per stroke; the
// buffer is then shrunk. Other pictures get new pixels. The rows' contents are left to the caller.
size_t BecomeMask(CDib* pDib, int w, int h)
{
    static const char* const kFailure = "Cutout => cannot make the mask";
    const size_t stride = ((static_cast<size_t>(w) * 8 + 31) / 32) * 4;
    if (pDib->GetBitCount() < 24 || static_cast<size_t>(pDib->GetLineBytes()) < stride) {
        if (!pDib->InitDibData(8, w, h, 255) || pDib->GetBitCount() != 8 || pDib->GetImgWidth() != w ||
            pDib->GetImgHeight() != h)
            throw CCutoutError(kFailure);
        return static_cast<size_t>(pDib->GetLineBytes());
    }
    constexpr int kGreys = 256;
    auto* bmi = static_cast<BITMAPINFO*>(std::calloc(1, sizeof(BITMAPINFOHEADER) + kGreys * sizeof(RGBQUAD)));
    if (!bmi)
        throw CCutoutError(kFailure);
    BITMAPINFOHEADER& hdr = bmi->bmiHeader;
    hdr.biSize = sizeof(BITMAPINFOHEADER);
    hdr.biWidth = w;
    hdr.biHeight = pDib->m_pBMI->bmiHeader.biHeight;
    hdr.biPlanes = 1;
    hdr.biBitCount = 8;
    hdr.biCompression = BI_RGB;
    hdr.biSizeImage = static_cast<DWORD>(stride * h);
    hdr.biClrUsed = kGreys;
    for (int i = 0; i < kGreys; ++i)
        bmi->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    std::free(pDib->m_pBMI);
    pDib->m_pBMI = bmi;
    if (void* fewer = std::realloc(pDib->m_pBits, stride * h))
        pDib->m_pBits = static_cast<BYTE*>(fewer);
    return stride;
}

} // namespace engine
} // namespace cutout

CCutoutEngine::CCutoutEngine() : m_scratch(std::make_unique<Scratch>()) {}

CCutoutEngine::~CCutoutEngine()
{
    WaitPresegment();
}

int CCutoutEngine::EdgeCapacity(double d2, double beta)
{
    return cutout::EdgeWeights::Formula(d2, beta);
}

std::int16_t CCutoutEngine::TerminalCapacity(float k, double dNear, double dOther)
{
    if (dNear == 0)
        return cutout::engine::kHardLink;
    const double v = -k * std::log(dNear / (dNear + dOther));
    if (!(v > 0))
        return 0;
    if (v >= cutout::engine::kMaxCapacity)
        return cutout::engine::kMaxCapacity;
    return static_cast<std::int16_t>(v);
}

std::shared_ptr<const CCutoutEngine::LabelMap>
CCutoutEngine::AcquireLabelMap(int width, int height, const std::function<const Picture&()>& picture)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_bBusy; });
    // Regions of another size belong to an earlier picture (before a crop or a rotation).
    if (m_map && m_map->width == width && m_map->height == height)
        return m_map;
    m_bBusy = true;
    lock.unlock();
    try {
        std::shared_ptr<const LabelMap> map = cutout::engine::SegmentRegions(picture());
        lock.lock();
        m_map = map;
        m_bBusy = false;
        m_ready.notify_all();
        return map;
    } catch (...) {
        if (!lock.owns_lock())
            lock.lock();
        m_bBusy = false;
        m_ready.notify_all();
        throw;
    }
}

void CCutoutEngine::Presegment(CDib* pDib)
{
    if (!pDib || !pDib->m_pBMI || !pDib->m_pBits || pDib->GetImgWidth() <= 0 || pDib->GetImgHeight() <= 0)
        return;
    // The pixels are read, and converted when they are not 24 bits, only when the map is to be built.
    Picture pic;
    AcquireLabelMap(pDib->GetImgWidth(), pDib->GetImgHeight(), [&]() -> const Picture& {
        cutout::engine::ReadPicture(pDib, pic);
        return pic;
    });
}

void CCutoutEngine::WaitPresegment()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_bBusy; });
}

int CCutoutEngine::GetRegionCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map ? m_map->count : 0;
}

int CCutoutEngine::GetMapWidth() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map ? m_map->width : 0;
}

int CCutoutEngine::GetMapHeight() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map ? m_map->height : 0;
}

const std::int32_t* CCutoutEngine::GetLabelMap() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map ? m_map->labels.get() : nullptr;
}

const std::vector<std::pair<int, int>>& CCutoutEngine::GetRegionEdges() const
{
    static const std::vector<std::pair<int, int>> kNoEdges;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_map ? m_map->edges : kNoEdges;
}

template <class T>
std::vector<T> CCutoutEngine::InRegionOrder(const std::vector<T>& byRank, int stride, int at) const
{
    std::vector<T> out;
    if (!m_statsMap || byRank.size() < static_cast<size_t>(stride) * m_statsMap->count)
        return out;
    out.resize(m_statsMap->count);
    for (int i = 0; i < m_statsMap->count; ++i)
        out[i] = byRank[static_cast<size_t>(stride) * m_statsMap->rank[i] + at];
    return out;
}

std::vector<int> CCutoutEngine::GetMarks() const
{
    return InRegionOrder(m_marks, 1, 0);
}

std::vector<double> CCutoutEngine::GetYMeans() const
{
    return InRegionOrder(m_yuv, 3, 0);
}

std::vector<double> CCutoutEngine::GetUMeans() const
{
    return InRegionOrder(m_yuv, 3, 1);
}

std::vector<double> CCutoutEngine::GetVMeans() const
{
    return InRegionOrder(m_yuv, 3, 2);
}

void CCutoutEngine::SumRegionMeans(const Picture& pic, const LabelMap& map)
{
    const int n = map.count, w = pic.width, h = pic.height;
    // Integer sums are exact, so the means do not depend on the order of the pixels.
    constexpr size_t kSums = 5; // count, Y, U, V, gray
    cutout::LargeArray<std::int64_t>& sums = m_scratch->sums;
    if (sums.size() < kSums * n) {
        sums.reset();
        sums = cutout::LargeArray<std::int64_t>(kSums * n);
        if (!sums)
            throw CCutoutError("ComputeRegionStats => cannot allocate memory");
    } else {
        std::fill_n(sums.get(), kSums * n, 0);
    }
    // Bands of rows at once. The regions first met in a band (ranks from ranksBefore of its first
    // row on) are summed by that band alone, straight into place; the runs of regions met above it
    // are kept aside and added once every band is done.
    struct Carried {
        int rank;
        std::int64_t s[kSums];
    };
    std::vector<std::vector<Carried>> carried(static_cast<size_t>(h));
    DibParallelBands(h, cutout::engine::kRowsPerBand, [&](int y0, int y1) {
        const int own = map.ranksBefore[y0];
        std::vector<Carried>& aside = carried[y0];
        // Per row: the pixel values in one pass that vectorises, then their running sums (modulo
        // 2^64), so that a run of one region costs two reads per pair of values.
        std::vector<std::uint64_t> rowYG(w + 1), rowUV(w + 1);
        constexpr std::uint64_t kLow = 0xFFFFFFFFu;
        for (int y = y0; y < y1; ++y) {
            cutout::engine::RowValues(pic.bits + pic.stride * y, w, rowYG.data() + 1, rowUV.data() + 1);
            for (int x = 1; x <= w; ++x) {
                rowYG[x] += rowYG[x - 1];
                rowUV[x] += rowUV[x - 1];
            }
            int x = 0;
            for (size_t i = map.rowStart[y]; i < map.rowStart[y + 1]; ++i) {
                const LabelMap::Run run = map.runs[i];
                const int end = x + run.length;
                const std::uint64_t yg = rowYG[end] - rowYG[x], uv = rowUV[end] - rowUV[x];
                std::int64_t* s = sums.get() + kSums * run.rank;
                if (run.rank < own) {
                    if (aside.empty() || aside.back().rank != run.rank)
                        aside.push_back(Carried{run.rank, {0, 0, 0, 0, 0}});
                    s = aside.back().s;
                }
                s[0] += run.length;
                s[1] += static_cast<std::int64_t>(yg & kLow);
                s[2] += static_cast<std::int64_t>(uv & kLow) -
                        std::int64_t(cutout::engine::kUOffset) * run.length;
                s[3] +=
                    static_cast<std::int64_t>(uv >> 32) - std::int64_t(cutout::engine::kVOffset) * run.length;
                s[4] += static_cast<std::int64_t>(yg >> 32);
                x = end;
            }
        }
    });
    for (const std::vector<Carried>& band : carried)
        for (const Carried& c : band)
            for (size_t k = 0; k < kSums; ++k)
                sums[kSums * c.rank + k] += c.s[k];
    m_yuv.assign(3 * static_cast<size_t>(n), 0.0);
    m_gray.assign(n, 0.0);
    for (int r = 0; r < n; ++r) {
        const std::int64_t* t = sums.get() + kSums * r;
        if (t[0] == 0)
            continue;
        const double c = static_cast<double>(t[0]);
        m_yuv[3 * r] = t[1] / c;
        m_yuv[3 * r + 1] = t[2] / c;
        m_yuv[3 * r + 2] = t[3] / c;
        m_gray[r] = t[4] / c;
    }
}

void CCutoutEngine::ComputeRegionStats(const Picture& pic, const LabelMap& map, const CDibRegion* pFore,
                                       const CDibRegion* pBack)
{
    const int n = map.count, w = pic.width, h = pic.height;
    const std::int32_t* labels = map.labels.get();
    const std::uint64_t print = cutout::engine::PicturePrint(pic);
    if (m_meansMap.get() != &map || m_meansPrint != print || m_yuv.size() != 3 * static_cast<size_t>(n))
        SumRegionMeans(pic, map);
    m_meansMap = m_statsMap;
    m_meansPrint = print;

    // A pixel under both strokes counts for the foreground only.
    const cutout::engine::Marker fore(pFore), back(pBack);
    std::vector<std::uint8_t> touched(n, 0); // bit 0 foreground, bit 1 background
    for (int y = 0; y < h; ++y) {
        const std::int32_t* lab = labels + static_cast<size_t>(y) * w;
        fore.ForEachStroke(y, w, [&](int x) { touched[map.rank[lab[x]]] |= 1; });
        back.ForEachStroke(y, w, [&](int x) {
            if (!fore.IsStroke(x, y))
                touched[map.rank[lab[x]]] |= 2;
        });
    }
    // Without a background mark of the user's the picture's border stands in for one, as a Remove
    // stroke round the edge would, where the user's Keep strokes leave it. With one, the border's
    // colours still join the background's model (its regions keep their free links) unless a Keep
    // stroke reaches the border, where the subject may lie across the edge.
    m_borderModel.assign(n, 0);
    m_nBorderModel = 0;
    const bool userBack = std::any_of(touched.begin(), touched.end(), [](std::uint8_t t) { return t & 2; });
    bool keepAtBorder = false;
    cutout::engine::ForEachBorderPixel(w, h, m_borderBand, [&](int x, int y) {
        const int r = map.rank[labels[static_cast<size_t>(y) * w + x]];
        if (fore.IsStroke(x, y))
            keepAtBorder = true;
        else if (!userBack)
            touched[r] |= 2;
        else
            m_borderModel[r] = 1;
    });
    if (!userBack || keepAtBorder)
        std::fill(m_borderModel.begin(), m_borderModel.end(), 0);
    static const int kMarkOf[4] = {-1, 1, 0, 2};
    m_marks.assign(n, -1);
    m_nFore = m_nBack = 0;
    for (int i = 0; i < n; ++i) {
        m_marks[i] = kMarkOf[touched[i]];
        m_nFore += m_marks[i] == 1;
        m_nBack += m_marks[i] == 0;
    }
    // Regions under both strokes go to a side that has none of its own, the foreground first.
    if (m_nFore == 0) {
        for (int& m : m_marks)
            if (m == 2) {
                m = 1;
                ++m_nFore;
            }
    }
    if (m_nBack == 0) {
        for (int& m : m_marks)
            if (m == 2) {
                m = 0;
                ++m_nBack;
            }
    }
    // The border is a guess, not a mark of the user's: a Keep region that looks like it rather than
    // like the rest of the stroke is left to the cut, as a region under both kinds of stroke is. Its
    // stroke pixels stay foreground all the same.
    if (!userBack)
        for (int r : cutout::engine::GrazedKeepRegions(m_marks, m_yuv)) {
            m_marks[r] = 2;
            --m_nFore;
        }
    // Only border regions that no stroke touched add their colours to the model.
    for (int i = 0; i < n; ++i) {
        if (m_marks[i] != -1)
            m_borderModel[i] = 0;
        m_nBorderModel += m_borderModel[i];
    }
}

void CCutoutEngine::ClusterMarkedRegions(const LabelMap& map, int kf, int kb)
{
    // The points go in in region order: the random centres are drawn by position in the set.
    std::vector<int> marked;
    for (int r = 0; r < static_cast<int>(m_marks.size()); ++r)
        if (m_marks[r] == 0 || m_marks[r] == 1 || m_borderModel[r])
            marked.push_back(map.regionOfRank[r]);
    std::sort(marked.begin(), marked.end());

    std::lock_guard<std::mutex> lock(cutout::KmProcessLock());
    // Every cut-out draws the same numbers: the same marks give the same outline each time.
    cutout::KmSetRandomSeed(kRandomSeed);
    const int backPoints = m_nBack + m_nBorderModel;
    cutout::KmPointSet& fore = m_scratch->forePoints;
    cutout::KmPointSet& back = m_scratch->backPoints;
    fore.Reset(m_nFore);
    back.Reset(backPoints);
    int nf = 0, nb = 0;
    for (int i : marked) {
        const int r = map.rank[i];
        double* p = nullptr;
        if (m_marks[r] == 1 && nf < m_nFore)
            p = fore.PointAt(nf++);
        else if ((m_marks[r] == 0 || m_borderModel[r]) && nb < backPoints)
            p = back.PointAt(nb++);
        if (p)
            std::copy_n(&m_yuv[3 * static_cast<size_t>(r)], 3, p);
    }
    fore.SetCount(nf);
    back.SetCount(nb);
    fore.BuildTree();
    back.BuildTree();

    cutout::KmStopRule rule;
    rule.a = 100;
    rule.b = rule.c = rule.d = 0;
    rule.firstLossThreshold = 0.1;
    rule.accumLossThreshold = 0.1;
    rule.maxRunStages = 3;
    rule.furtherA = 0.5;
    rule.furtherB = 10;
    rule.furtherC = 0.95;

    const auto model = [&rule](int k, cutout::KmPointSet& points, std::vector<double>& centres) {
        cutout::KmCenterStats stats(k, points, 1.0);
        stats = cutout::KmLloydRestartAtOnce(stats, rule, cutout::engine::kSearchThreads);
        centres.assign(static_cast<size_t>(k) * 3, 0.0);
        for (int j = 0; j < k; ++j)
            std::copy_n(stats.CenterAt(j), 3, centres.data() + 3 * j);
    };
    // The Keep side is modelled first, from the seed: the same points give the same centres and
    // leave the generator where they left it. A Remove stroke mostly leaves them as they were.
    Scratch& kept = *m_scratch;
    const size_t foreValues = static_cast<size_t>(nf) * 3;
    if (foreValues > 0 && kept.foreModelKept && kept.foreModelK == kf &&
        kept.foreModelPoints.size() == foreValues &&
        std::memcmp(kept.foreModelPoints.data(), fore.PointAt(0), foreValues * sizeof(double)) == 0) {
        m_foreCenters = kept.foreModelCentres;
        cutout::KmRestoreRandomState(kept.randomAfterFore);
    } else {
        kept.foreModelKept = false;
        model(kf, fore, m_foreCenters);
        kept.foreModelPoints.assign(fore.PointAt(0), fore.PointAt(0) + foreValues);
        kept.foreModelCentres = m_foreCenters;
        kept.foreModelK = kf;
        kept.randomAfterFore = cutout::KmGetRandomState();
        kept.foreModelKept = true;
    }
    model(kb, back, m_backCenters);
}

bool CCutoutEngine::Cutout(CDib* pCopy, CDibRegion* pFore, CDibRegion* pBack)
{
    std::lock_guard<std::mutex> cut(m_cutMutex);
    Picture pic;
    if (!cutout::engine::ReadPicture(pCopy, pic))
        return false;
    const std::shared_ptr<const LabelMap> map =
        AcquireLabelMap(pic.width, pic.height, [&]() -> const Picture& { return pic; });
    m_statsMap = map;
    ComputeRegionStats(pic, *map, pFore, pBack);
    if (m_nFore == 0 || m_nBack == 0)
        return false;
    // The colour models and the graph's edges need only the region means: both are made at once.
    const int n = map->count;
    cutout::FlowGraph& graph = m_scratch->graph;
    int strongest = 0;
    DibParallelBands(2, 1, [&](int first, int last) {
        for (int part = first; part < last; ++part) {
            if (part == 0)
                ClusterMarkedRegions(*map, std::min(m_nFore, kMaxCenters),
                                     std::min(m_nBack + m_nBorderModel, kMaxCenters));
            else
                strongest = cutout::engine::AddRegionEdges(graph, *map, m_yuv, m_beta);
        }
    });
    const float k = static_cast<float>((strongest + 1) * m_lambda);
    // Marked regions hold to their side; the others are linked by their distances to both models,
    // taken from their means truncated to integers, a block of regions at a time.
    std::vector<int> open;
    for (int r = 0; r < n; ++r) {
        if (m_marks[r] == 1)
            graph.SetTerminalCaps(r, cutout::engine::kHardLink, 0);
        else if (m_marks[r] == 0)
            graph.SetTerminalCaps(r, 0, cutout::engine::kHardLink);
        else
            open.push_back(r);
    }
    std::vector<std::int16_t> toSource(open.size()), toSink(open.size());
    const auto link = [&](int first, int last) {
        constexpr int kBlock = 512;
        double ys[kBlock], us[kBlock], vs[kBlock], foreBest[kBlock], backBest[kBlock];
        for (int b = first; b < last; b += kBlock) {
            const int m = std::min(kBlock, last - b);
            for (int j = 0; j < m; ++j) {
                const double* yuv = &m_yuv[3 * static_cast<size_t>(open[b + j])];
                ys[j] = std::trunc(yuv[0]);
                us[j] = std::trunc(yuv[1]);
                vs[j] = std::trunc(yuv[2]);
            }
            cutout::engine::NearestSquared(m_foreCenters, ys, us, vs, foreBest, m);
            cutout::engine::NearestSquared(m_backCenters, ys, us, vs, backBest, m);
            for (int j = 0; j < m; ++j) {
                const double df = cutout::engine::CappedDistance(foreBest[j]);
                const double db = cutout::engine::CappedDistance(backBest[j]);
                toSource[b + j] = TerminalCapacity(k, df, db);
                toSink[b + j] = TerminalCapacity(k, db, df);
            }
        }
    };
    DibParallelBands(static_cast<int>(open.size()), cutout::engine::kRegionsPerBand, link);
    for (size_t j = 0; j < open.size(); ++j)
        graph.SetTerminalCaps(open[j], toSource[j], toSink[j]);
    graph.MaxFlow();
    for (int r = 0; r < n; ++r)
        if (m_marks[r] != 0 && m_marks[r] != 1)
            m_marks[r] = graph.IsSinkSide(r) ? 0 : 1;

    // The copy becomes an 8-bit grey picture of the same size holding the mask.
    const int w = pic.width, h = pic.height;
    const cutout::engine::Marker fore(pFore), back(pBack);
    std::vector<BYTE> side(n);
    for (int r = 0; r < n; ++r)
        side[r] = m_marks[r] == 1 ? 0 : 255;
    pic.bits = nullptr;
    pic.converted.clear();
    const size_t stride = cutout::engine::BecomeMask(pCopy, w, h);
    DibParallelBands(h, cutout::engine::kRowsPerBand, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            BYTE* out = pCopy->m_pBits + stride * y;
            int x = 0;
            for (size_t i = map->rowStart[y]; i < map->rowStart[y + 1]; ++i) {
                std::fill_n(out + x, map->runs[i].length, side[map->runs[i].rank]);
                x += map->runs[i].length;
            }
            std::memset(out + w, 0, stride - w);
            back.ForEachStroke(y, w, [&](int x) { out[x] = 255; });
            fore.ForEachStroke(y, w, [&](int x) { out[x] = 0; });
        }
    });
    return true;
}

#undef MV_CUTOUT_VECTOR_CLONES
