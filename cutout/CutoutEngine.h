// The stroke-guided cut-out: over-segments a picture once into small regions (gradient, closing,
// watershed), then for each pair of foreground and background strokes models both sides' colours by
// k-means centres and takes the minimum cut of the region graph. Stroke pixels keep their side;
// every other pixel takes the side of its region.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class CDib;
class CDibRegion;

class CCutoutEngine {
public:
    // At most this many k-means centres model one side.
    static constexpr int kMaxCenters = 64;
    // The parameters until the setters change them: sigma 50 (beta = 2 sigma^2) and weight 0.5.
    static constexpr double kDefaultEdgeScale = 5000.0;
    static constexpr float kDefaultDataWeight = 0.5f;
    // Pixels from the edge that count as the picture's border, until SetBorderBand changes it.
    static constexpr int kBorderBand = 4;
    // Where the colour models' random restarts start, for every cut-out.
    static constexpr int kRandomSeed = -1;

    CCutoutEngine();
    ~CCutoutEngine();
    CCutoutEngine(const CCutoutEngine&) = delete;
    CCutoutEngine& operator=(const CCutoutEngine&) = delete;

    // Builds the label map of the picture unless one of its size exists. One build at a time; a
    // picture that is not 24 bits is read through a 24-bit copy. Throws CCutoutError on failure.
    void Presegment(CDib* pDib);
    // Returns once no pre-segmentation is running.
    void WaitPresegment();
    // Turns pCopy into the 8-bit mask (0 foreground, 255 background) and returns true; returns false
    // and leaves pCopy unchanged when one side has no region or the picture is empty. Without a
    // background stroke the picture's border (kBorderBand pixels) is the background.
    bool Cutout(CDib* pCopy, CDibRegion* pFore, CDibRegion* pBack);

    void SetEdgeScale(double beta) { m_beta = beta; }
    void SetDataWeight(float lambda) { m_lambda = lambda; }
    // 0 leaves the border out: without a background stroke nothing is cut out.
    void SetBorderBand(int pixels) { m_borderBand = pixels > 0 ? pixels : 0; }
    int GetBorderBand() const { return m_borderBand; }
    double GetEdgeScale() const { return m_beta; }
    float GetDataWeight() const { return m_lambda; }

    // What the last pre-segmentation and cut-out left, for callers that inspect the regions.
    int GetRegionCount() const;
    int GetMapWidth() const;
    int GetMapHeight() const;
    const std::int32_t* GetLabelMap() const;
    const std::vector<std::pair<int, int>>& GetRegionEdges() const;
    // Per region, in region order: marks (-1 untouched, 0 background, 1 foreground, 2 both strokes
    // or a Keep region left to the cut) and the Y, U and V means.
    std::vector<int> GetMarks() const;
    std::vector<double> GetYMeans() const;
    std::vector<double> GetUMeans() const;
    std::vector<double> GetVMeans() const;
    int GetForegroundCount() const { return m_nFore; }
    int GetBackgroundCount() const { return m_nBack; }
    // The colour centres of the last cut-out's two sides, (Y, U, V) each.
    const std::vector<double>& GetForeCenters() const { return m_foreCenters; }
    const std::vector<double>& GetBackCenters() const { return m_backCenters; }

    // (217 R + 732 G + 73 B + 512) >> 10.
    static int GrayLevel(int r, int g, int b) { return (217 * r + 732 * g + 73 * b + 512) >> 10; }
    // trunc(100 exp(-d2 / beta)); 0 for every pair when beta is 0 or less.
    static int EdgeCapacity(double d2, double beta);
    // The terminal link towards the side at distance dNear (the other side at dOther): 1000 at
    // distance 0, else trunc(-K ln(dNear / (dNear + dOther))), kept within 0..32767.
    static std::int16_t TerminalCapacity(float k, double dNear, double dOther);

    struct LabelMap;
    struct Picture;
    struct Scratch;

private:
    // The map of a picture of this size: the one there is, or one built from picture() while others
    // wait. Whatever happens, no wait is left without end.
    std::shared_ptr<const LabelMap> AcquireLabelMap(int width, int height,
                                                    const std::function<const Picture&()>& picture);
    void SumRegionMeans(const Picture& pic, const LabelMap& map);
    void ComputeRegionStats(const Picture& pic, const LabelMap& map, const CDibRegion* pFore,
                            const CDibRegion* pBack);
    void ClusterMarkedRegions(const LabelMap& map, int kf, int kb);
    template <class T> std::vector<T> InRegionOrder(const std::vector<T>& byRank, int stride, int at) const;

    // Label map and its adjacency, replaced as a whole when a picture of another size comes.
    std::shared_ptr<const LabelMap> m_map;
    // Statistics of the last cut-out, by spatial rank of the region (see LabelMap): Y, U, V means
    // side by side, gray means, marks. m_statsMap is the map they belong to.
    std::shared_ptr<const LabelMap> m_statsMap;
    std::vector<double> m_yuv, m_gray;
    // The means depend only on the picture and its map: kept for the next stroke on the same pixels
    // (the map they were summed over and a fingerprint of the pixels).
    std::shared_ptr<const LabelMap> m_meansMap;
    std::uint64_t m_meansPrint = 0;
    std::vector<int> m_marks;
    // Per region: 1 when it lies on the border and its colours join the background's model.
    std::vector<std::uint8_t> m_borderModel;
    int m_nBorderModel = 0;
    std::vector<double> m_foreCenters, m_backCenters;
    int m_nFore = 0;
    int m_nBack = 0;

    mutable std::mutex m_mutex; // guards m_map and m_bBusy
    std::condition_variable m_ready;
    bool m_bBusy = false;
    std::mutex m_cutMutex; // one cut-out at a time on this engine
    // Working memory of the cut-outs, kept from one stroke to the next.
    std::unique_ptr<Scratch> m_scratch;

    double m_beta = kDefaultEdgeScale;
    float m_lambda = kDefaultDataWeight;
    int m_borderBand = kBorderBand;
};
