// Pre-segmentation (paid once per picture, on a worker) and one cut-out (paid for every stroke, on the
// user-interface thread) on photo-like pictures made here: shaded backgrounds, textured shapes, noise.
#include <benchmark/benchmark.h>

#include "cutout/CutoutEngine.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "bench/common/SyntheticPhoto.h"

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

using benchphoto::MakePhoto;
using benchphoto::Size;
using benchphoto::SizeOf;

// Each size is made on its first request and kept until the process ends. The map holds pointers,
// so a returned reference stays valid when other sizes are added later.
const CDib& Photo(int megapixels)
{
    static std::map<int, std::unique_ptr<CDib>> photos;
    auto& p = photos[megapixels];
    if (!p)
        p = MakePhoto(megapixels);
    return *p;
}

// Gives the caller a separate picture with the same pixels. The new picture is always 24-bit while
// the byte count comes from the source, so the source must be 24-bit too for the line lengths to
// agree.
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
    // The length in pixels is cut to a whole number and one is added, so neighbouring stamps lie
    // less than a pixel apart and the divisor is at least 1, even when both ends coincide.
    const int steps = static_cast<int>(std::hypot((u1 - u0) * r.m_nWidth, (v1 - v0) * r.m_nHeight)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const int cx = static_cast<int>((u0 + (u1 - u0) * i / steps) * r.m_nWidth);
        const int cy = static_cast<int>((v0 + (v1 - v0) * i / steps) * r.m_nHeight);
        // Division drops the fraction on both sides: thickness 3 covers -1 to 1, three pixels,
        // while thickness 4 covers -2 to 2, five pixels.
        for (int dy = -thickness / 2; dy <= thickness / 2; ++dy)
            for (int dx = -thickness / 2; dx <= thickness / 2; ++dx) {
                const int x = cx + dx, y = cy + dy;
                // Stamps near the border reach outside the picture, so each pixel is tested before
                // it is selected.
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
    // The key has to start the line and include its colon, because the number is read from just
    // behind it. A line "VmRSS:   2048 kB" gives 2048 * 1024 = 2097152.
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::stoll(line.substr(std::strlen(key))) * 1024;
    // Reached when the status file can't be read or has no such key, so the memory counters then
    // show 0.
    return 0;
}

// Sets the kernel's high-water mark back to the present resident size. The temporary stream closes
// at the end of the statement, so the reset has taken place before the caller starts its work.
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
        // Read after the engine exists and just before the reset, so that the later peak minus
        // this value is what the pre-segmentation itself added.
        const long long before = StatusValue("VmRSS:");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        // The cached picture is passed without a copy and is shared with the other benchmarks, so
        // any change to its pixels would carry over to them.
        engine.Presegment(const_cast<CDib*>(&photo));
        state.SetIterationTime(Seconds(start));
        peak = std::max(peak, StatusValue("VmHWM:") - before);
        regions = engine.GetRegionCount();
    }
    // The rate counter gives megapixels per second and the inversion turns it into seconds per
    // megapixel: 6 megapixels in 3 iterations taking 9 seconds is 18 / 9 = 2, shown as 0.5.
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
    // Done once and outside the timed loop; every cut-out below works on this one result.
    engine.Presegment(const_cast<CDib*>(&photo));
    CDibRegion fore, back;
    fore.InitRegion(w, h, 255);
    back.InitRegion(w, h, 255);
    // Strokes grow with the picture: a width of 3000 gives 10 pixels, and narrow pictures stay at
    // 3.
    const int thick = std::max(3, w / 300);
    Stroke(fore, 0.42, 0.5, 0.58, 0.62, thick);
    Stroke(back, 0.1, 0.2, 0.2, 0.8, thick);
    Stroke(back, 0.3, 0.1, 0.7, 0.12, thick);
    long long peak = 0;
    bool made = true;
    for (auto _ : state) {
        // Each cut-out gets its own copy of the picture. It is made before the baseline and the
        // clock, so neither its memory nor its time is counted.
        auto copy = Copy(photo);
        const long long before = StatusValue("VmRSS:");
        ResetPeak();
        const auto start = std::chrono::steady_clock::now();
        // The call stands left of the && so that it still runs after an earlier failure; one
        // failure keeps the flag false to the end.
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
    // Writing to the buffer first makes the system back its pages with memory, so the first timed
    // copy doesn't pay for that.
    std::memset(target.get(), 0, bytes);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.get(), photo.m_pBits, bytes);
        // Keeps the compiler from dropping a copy whose result is not read.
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
