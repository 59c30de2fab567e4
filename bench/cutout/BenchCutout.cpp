// Pre-segmentation (paid once per picture, on a worker) and one cut-out (paid for every stroke, on the
// user-interface thread) on photo-like pictures made here: shaded backgrounds, textured shapes, noise.
#include <benchmark/benchmark.h>

#include "cutout/CutoutEngine.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

struct Size {
    int w, h;
};

Size SizeOf(int megapixels)
{
    switch (megapixels) {
    case 1:
        return {1200, 840};
    case 6:
        return {3000, 2000};
    default:
        return {6000, 4000};
    }
}

// Cheap per-pixel noise from a hash of the position.
int Noise(int x, int y, int amplitude)
{
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<int>(h % (2 * amplitude + 1)) - amplitude;
}

BYTE Clamp(int v)
{
    return static_cast<BYTE>(std::clamp(v, 0, 255));
}

// The subject: a large ellipse in the middle; further blobs add clutter to the background.
bool InSubject(double u, double v)
{
    const double dx = (u - 0.5) / 0.22, dy = (v - 0.55) / 0.3;
    return dx * dx + dy * dy <= 1.0;
}

std::unique_ptr<CDib> MakePhoto(int megapixels)
{
    const Size s = SizeOf(megapixels);
    auto dib = std::make_unique<CDib>();
    dib->InitDibData(24, s.w, s.h, 0);
    const int stride = dib->GetLineBytes();
    for (int y = 0; y < s.h; ++y) {
        BYTE* p = dib->m_pBits + static_cast<size_t>(y) * stride;
        const double v = static_cast<double>(y) / s.h;
        for (int x = 0; x < s.w; ++x, p += 3) {
            const double u = static_cast<double>(x) / s.w;
            const int n = Noise(x, y, 10);
            int r, g, b;
            if (InSubject(u, v)) {
                // Skin-like tones with a fine weave and soft shading.
                const int weave = static_cast<int>(16 * std::sin(x * 0.35) * std::sin(y * 0.29));
                const int shade = static_cast<int>(40 * (u - 0.5));
                r = 205 + weave + shade + n;
                g = 140 + weave / 2 + shade + n;
                b = 100 + shade + n;
            } else if (v < 0.45) {
                // Sky: a vertical gradient with slow clouds.
                const int cloud =
                    static_cast<int>(25 * std::sin(u * 13.0 + v * 7.0) * std::cos(u * 5.0 - v * 11.0));
                r = 90 + static_cast<int>(80 * v) + cloud + n;
                g = 150 + static_cast<int>(50 * v) + cloud + n;
                b = 230 - static_cast<int>(30 * v) + cloud + n;
            } else {
                // Ground: grass-like texture with blocks of stones.
                const bool stone = ((x / 37) * 7 + (y / 29) * 3) % 11 == 0;
                const int grain = Noise(x / 3, y / 3, 20);
                r = stone ? 120 + grain + n : 60 + grain + n;
                g = stone ? 115 + grain + n : 130 + grain + n;
                b = stone ? 110 + grain + n : 50 + grain / 2 + n;
            }
            p[0] = Clamp(b);
            p[1] = Clamp(g);
            p[2] = Clamp(r);
        }
    }
    return dib;
}

const CDib& Photo(int megapixels)
{
    static std::map<int, std::unique_ptr<CDib>> photos;
    auto& p = photos[megapixels];
    if (!p)
        p = MakePhoto(megapixels);
    return *p;
}

std::unique_ptr<CDib> Copy(const CDib& src)
{
    auto dib = std::make_unique<CDib>();
    dib->InitDibData(24, src.GetImgWidth(), src.GetImgHeight(), 0);
    std::memcpy(dib->m_pBits, src.m_pBits, static_cast<size_t>(src.GetLineBytes()) * src.GetImgHeight());
    return dib;
}

// A stroke of the given thickness along a segment in picture fractions.
void Stroke(CDibRegion& r, double u0, double v0, double u1, double v1, int thickness)
{
    const int steps = static_cast<int>(std::hypot((u1 - u0) * r.m_nWidth, (v1 - v0) * r.m_nHeight)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const int cx = static_cast<int>((u0 + (u1 - u0) * i / steps) * r.m_nWidth);
        const int cy = static_cast<int>((v0 + (v1 - v0) * i / steps) * r.m_nHeight);
        for (int dy = -thickness / 2; dy <= thickness / 2; ++dy)
            for (int dx = -thickness / 2; dx <= thickness / 2; ++dx) {
                const int x = cx + dx, y = cy + dy;
                if (x >= 0 && y >= 0 && x < r.m_nWidth && y < r.m_nHeight)
                    r.SetSelected(x, y, true);
            }
    }
}

// Resident memory now and its peak since the last reset, in bytes.
long long StatusValue(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key))) * 1024;
    return 0;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_Presegment(benchmark::State& state)
{
    const int mp = static_cast<int>(state.range(0));
    const CDib& photo = Photo(mp);
    const double pixels = static_cast<double>(photo.GetImgWidth()) * photo.GetImgHeight();
    long long peak = 0;
    int regions = 0;
    for (auto _ : state) {
        CCutoutEngine engine;
        const long long before = StatusValue("VmRSS:");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        engine.Presegment(const_cast<CDib*>(&photo));
        state.SetIterationTime(Seconds(start));
        peak = std::max(peak, StatusValue("VmHWM:") - before);
        regions = engine.GetRegionCount();
    }
    state.counters["s_per_MP"] = benchmark::Counter(
        pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["regions"] = regions;
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

void BM_Cutout(benchmark::State& state)
{
    const int mp = static_cast<int>(state.range(0));
    const CDib& photo = Photo(mp);
    const int w = photo.GetImgWidth(), h = photo.GetImgHeight();
    CCutoutEngine engine;
    engine.Presegment(const_cast<CDib*>(&photo));
    CDibRegion fore, back;
    fore.InitRegion(w, h, 255);
    back.InitRegion(w, h, 255);
    const int thick = std::max(3, w / 300);
    Stroke(fore, 0.42, 0.5, 0.58, 0.62, thick);
    Stroke(back, 0.1, 0.2, 0.2, 0.8, thick);
    Stroke(back, 0.3, 0.1, 0.7, 0.12, thick);
    long long peak = 0;
    bool made = true;
    for (auto _ : state) {
        auto copy = Copy(photo);
        const long long before = StatusValue("VmRSS:");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        made = engine.Cutout(copy.get(), &fore, &back) && made;
        state.SetIterationTime(Seconds(start));
        peak = std::max(peak, StatusValue("VmHWM:") - before);
    }
    if (!made)
        state.SkipWithError("no mask was made");
    state.counters["regions"] = engine.GetRegionCount();
    state.counters["fore_regions"] = engine.GetForegroundCount();
    state.counters["back_regions"] = engine.GetBackgroundCount();
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

// A yardstick measured in the same run: copying the picture's pixels once, as the host does for
// every cut-out. Shared machines vary; the ratios of the figures above to this one vary less.
void BM_PictureCopy(benchmark::State& state)
{
    const CDib& photo = Photo(static_cast<int>(state.range(0)));
    const size_t bytes = static_cast<size_t>(photo.GetLineBytes()) * photo.GetImgHeight();
    std::unique_ptr<BYTE[]> target(new BYTE[bytes]);
    std::memset(target.get(), 0, bytes);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.get(), photo.m_pBits, bytes);
        benchmark::ClobberMemory();
        state.SetIterationTime(Seconds(start));
    }
}

} // namespace

BENCHMARK(BM_PictureCopy)
    ->Arg(1)
    ->Arg(6)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Presegment)
    ->Arg(1)
    ->Arg(6)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Cutout)->Arg(1)->Arg(6)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
