#include "cutout/CutoutEngine.h"

#include "cutout/CutoutError.h"
#include "cutout/FlowGraph.h"
#include "cutout/KmLocalSearch.h"
#include "cutout/LargeArray.h"
#include "cutout/Morphology.h"
#include "cutout/RegionEdges.h"
#include "cutout/Watershed.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

// The regions of one picture: 0-based labels at y * W + x and the touching pairs in order of discovery.
struct CCutoutEngine::LabelMap {
    int width = 0;
    int height = 0;
    int count = 0;
    cutout::LargeArray<std::int32_t> labels; // the first width x height entries
    std::vector<std::pair<int, int>> edges;
};

// 24-bit pixels of the picture being worked on: its own rows, or a converted copy.
struct CCutoutEngine::Picture {
    const BYTE* bits = nullptr;
    size_t stride = 0;
    int width = 0;
    int height = 0;
    std::vector<BYTE> converted;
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
    return map;
}

double SquaredDistance(const double* c, double y, double u, double v)
{
    return (y - c[0]) * (y - c[0]) + (u - c[1]) * (u - c[1]) + (v - c[2]) * (v - c[2]);
}

// Distance from (y, u, v) to the nearest centre, at most kFarDistance.
double NearestCentre(const std::vector<double>& centres, double y, double u, double v)
{
    double best = DBL_MAX;
    for (size_t c = 0; c + 2 < centres.size(); c += 3)
        best = std::min(best, SquaredDistance(&centres[c], y, u, v));
    const double d = std::sqrt(best);
    return d < kFarDistance ? d : kFarDistance;
}

} // namespace engine
} // namespace cutout

CCutoutEngine::CCutoutEngine() = default;

CCutoutEngine::~CCutoutEngine()
{
    WaitPresegment();
}

int CCutoutEngine::EdgeCapacity(double d2, double beta)
{
    if (!(beta > 0))
        return 0;
    return static_cast<int>(100.0 * std::exp(-d2 / beta));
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

std::shared_ptr<const CCutoutEngine::LabelMap> CCutoutEngine::AcquireLabelMap(const Picture& pic)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_bBusy; });
    // Regions of another size belong to an earlier picture (before a crop or a rotation).
    if (m_map && m_map->width == pic.width && m_map->height == pic.height)
        return m_map;
    m_bBusy = true;
    lock.unlock();
    try {
        std::shared_ptr<const LabelMap> map = cutout::engine::SegmentRegions(pic);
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
    Picture pic;
    if (cutout::engine::ReadPicture(pDib, pic))
        AcquireLabelMap(pic);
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

void CCutoutEngine::ComputeRegionStats(const Picture& pic, const LabelMap& map, const CDibRegion* pFore,
                                       const CDibRegion* pBack)
{
    const int n = map.count, w = pic.width, h = pic.height;
    const std::int32_t* labels = map.labels.get();
    // Integer sums are exact, so the means do not depend on the order of the pixels.
    struct Sums {
        std::int64_t count, y, u, v, gray;
    };
    std::vector<Sums> sums(n, Sums{0, 0, 0, 0, 0});
    for (int y = 0; y < h; ++y) {
        const BYTE* p = pic.bits + pic.stride * y;
        const std::int32_t* lab = labels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x, p += 3) {
            const int B = p[0], G = p[1], R = p[2];
            Sums& s = sums[lab[x]];
            ++s.count;
            s.y += (B + 3 * R + 6 * G) / 10;
            s.u += 3 * B - R - 2 * G;
            s.v += 6 * R - 5 * G - B;
            s.gray += GrayLevel(R, G, B);
        }
    }
    m_Y.assign(n, 0.0);
    m_U.assign(n, 0.0);
    m_V.assign(n, 0.0);
    m_gray.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        if (sums[i].count == 0)
            continue;
        const double c = static_cast<double>(sums[i].count);
        m_Y[i] = sums[i].y / c;
        m_U[i] = sums[i].u / c;
        m_V[i] = sums[i].v / c;
        m_gray[i] = sums[i].gray / c;
    }

    // A pixel under both strokes counts for the foreground only.
    const cutout::engine::Marker fore(pFore), back(pBack);
    std::vector<std::uint8_t> touched(n, 0); // bit 0 foreground, bit 1 background
    for (int y = 0; y < h; ++y) {
        const std::int32_t* lab = labels + static_cast<size_t>(y) * w;
        fore.ForEachStroke(y, w, [&](int x) { touched[lab[x]] |= 1; });
        back.ForEachStroke(y, w, [&](int x) {
            if (!fore.IsStroke(x, y))
                touched[lab[x]] |= 2;
        });
    }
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
}

void CCutoutEngine::ClusterMarkedRegions(int kf, int kb)
{
    std::lock_guard<std::mutex> lock(cutout::KmProcessLock());
    cutout::KmPointSet fore(3, m_nFore), back(3, m_nBack);
    int nf = 0, nb = 0;
    for (size_t i = 0; i < m_marks.size(); ++i) {
        double* p = nullptr;
        if (m_marks[i] == 1 && nf < m_nFore)
            p = fore.PointAt(nf++);
        else if (m_marks[i] == 0 && nb < m_nBack)
            p = back.PointAt(nb++);
        if (p) {
            p[0] = m_Y[i];
            p[1] = m_U[i];
            p[2] = m_V[i];
        }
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

    cutout::KmPointSet* sets[2] = {&fore, &back};
    const int ks[2] = {kf, kb};
    std::vector<double>* outs[2] = {&m_foreCenters, &m_backCenters};
    for (int side = 0; side < 2; ++side) {
        cutout::KmCenterStats stats(ks[side], *sets[side], 1.0);
        {
            cutout::KmLloydRestart search(stats, rule);
            stats = search.Run();
        }
        outs[side]->assign(static_cast<size_t>(ks[side]) * 3, 0.0);
        for (int j = 0; j < ks[side]; ++j)
            std::copy_n(stats.CenterAt(j), 3, outs[side]->data() + 3 * j);
    }
}

bool CCutoutEngine::Cutout(CDib* pCopy, CDibRegion* pFore, CDibRegion* pBack)
{
    std::lock_guard<std::mutex> cut(m_cutMutex);
    Picture pic;
    if (!cutout::engine::ReadPicture(pCopy, pic))
        return false;
    const std::shared_ptr<const LabelMap> map = AcquireLabelMap(pic);
    ComputeRegionStats(pic, *map, pFore, pBack);
    if (m_nFore == 0 || m_nBack == 0)
        return false;
    ClusterMarkedRegions(std::min(m_nFore, kMaxCenters), std::min(m_nBack, kMaxCenters));

    const int n = map->count;
    cutout::FlowGraph graph;
    graph.Reserve(n, static_cast<int>(map->edges.size()));
    for (int i = 0; i < n; ++i)
        graph.AddNode();
    int strongest = 0;
    for (const auto& [a, b] : map->edges) {
        const double d2 = (m_Y[a] - m_Y[b]) * (m_Y[a] - m_Y[b]) + (m_U[a] - m_U[b]) * (m_U[a] - m_U[b]) +
                          (m_V[a] - m_V[b]) * (m_V[a] - m_V[b]);
        const int cap = EdgeCapacity(d2, m_beta);
        graph.AddEdge(a, b, static_cast<std::int16_t>(cap), static_cast<std::int16_t>(cap));
        strongest = std::max(strongest, cap);
    }
    const float k = static_cast<float>((strongest + 1) * m_lambda);
    for (int i = 0; i < n; ++i) {
        std::int16_t source = 0, sink = 0;
        if (m_marks[i] == 1) {
            source = cutout::engine::kHardLink;
        } else if (m_marks[i] == 0) {
            sink = cutout::engine::kHardLink;
        } else {
            const double y = std::trunc(m_Y[i]), u = std::trunc(m_U[i]), v = std::trunc(m_V[i]);
            const double df = cutout::engine::NearestCentre(m_foreCenters, y, u, v);
            const double db = cutout::engine::NearestCentre(m_backCenters, y, u, v);
            source = TerminalCapacity(k, df, db);
            sink = TerminalCapacity(k, db, df);
        }
        graph.SetTerminalCaps(i, source, sink);
    }
    graph.MaxFlow();
    for (int i = 0; i < n; ++i)
        if (m_marks[i] != 0 && m_marks[i] != 1)
            m_marks[i] = graph.IsSinkSide(i) ? 0 : 1;

    // The copy becomes an 8-bit grey picture of the same size holding the mask.
    const int w = pic.width, h = pic.height;
    const cutout::engine::Marker fore(pFore), back(pBack);
    std::vector<BYTE> side(n);
    for (int i = 0; i < n; ++i)
        side[i] = m_marks[i] == 1 ? 0 : 255;
    pic.bits = nullptr;
    pic.converted.clear();
    if (!pCopy->InitDibData(8, w, h, 255) || pCopy->GetBitCount() != 8 || pCopy->GetImgWidth() != w ||
        pCopy->GetImgHeight() != h)
        throw CCutoutError("Cutout => cannot make the mask");
    const size_t stride = static_cast<size_t>(pCopy->GetLineBytes());
    const std::int32_t* labels = map->labels.get();
    for (int y = 0; y < h; ++y) {
        BYTE* out = pCopy->m_pBits + stride * y;
        const std::int32_t* lab = labels + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = side[lab[x]];
        back.ForEachStroke(y, w, [&](int x) { out[x] = 255; });
        fore.ForEachStroke(y, w, [&](int x) { out[x] = 0; });
    }
    return true;
}
