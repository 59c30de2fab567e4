// What a user of the browser waits on: the first screen of thumbnails of a folder of 10,000 small
// JPEGs, cold (no records) and warm (records made), each as a ratio to the reduced decodes of the
// same pictures alone; the UI thread's lateness while a whole pass runs; and one 24-megapixel
// photo's thumbnail against its reduced decode alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/FileItem.h"
#include "browser/ThumbWorker.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"

namespace browserbench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 10000;
constexpr int kFirstScreen = 40; // cells in view of a panel of usual size
constexpr SIZE kBox{98, 98};

const fs::path& WorkDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "mirovel-bench-browser";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// A photo-like picture of w x h as a JPEG.
bool MakeJpeg(const std::string& path, int w, int h)
{
    CDib pic;
    if (!pic.InitDibData(24, w, h, 0))
        return false;
    for (int y = 0; y < h; ++y) {
        BYTE* row = pic.RowBits(y);
        for (int x = 0; x < w * 3; ++x)
            row[x] = static_cast<BYTE>((x * 5 + y * 3) / 7 + (x * 7 + y * 13) % 23);
    }
    const std::string bmp = path + ".bmp";
    const bool ok = pic.SaveDibData(bmp.c_str()) && ThConvertFileToFile(bmp.c_str(), path.c_str(), 90) == 1;
    fs::remove(bmp);
    return ok;
}

// The folder of 10,000 small JPEGs (copies of one 640 x 480 photo) and their names in order.
const std::vector<CString>& Names()
{
    static const std::vector<CString> names = [] {
        std::vector<CString> n;
        const fs::path dir = WorkDir() / "many";
        fs::create_directories(dir);
        const std::string first = (dir / "img00000.jpg").string();
        if (!fs::exists(first) && !MakeJpeg(first, 640, 480))
            return n;
        char name[32];
        for (int i = 0; i < kFiles; ++i) {
            std::snprintf(name, sizeof name, "img%05d.jpg", i);
            const fs::path p = dir / name;
            if (!fs::exists(p))
                fs::copy_file(first, p);
            n.emplace_back(name);
        }
        return n;
    }();
    return names;
}

CString Folder()
{
    return (WorkDir() / "many").string().c_str();
}

std::string CacheRoot()
{
    return (WorkDir() / "ThumDB").string();
}

std::shared_ptr<const CThumbMaker> Maker()
{
    return std::make_shared<CThumbMaker>(CSize(103, 103), CSize(kBox.cx, kBox.cy), std::vector<BYTE>(),
                                         CacheRoot().c_str());
}

bool ReducedDecode(const std::string& path)
{
    alignas(8) BYTE info[1064];
    BYTE* bits = nullptr;
    const int ok = ThLoadFittedDib(reinterpret_cast<BITMAPINFO*>(info), &bits, nullptr, path.c_str(), kBox,
                                   RECT{-1, -1, -1, -1}, 0, kThumbBackground);
    ThFreeDibBits(bits);
    return ok != 0;
}

// Removes every record, untimed: the next pass starts cold.
void ClearCache(benchmark::State& state)
{
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(CacheRoot(), ec);
    state.ResumeTiming();
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds from the request until the first screen of cells has arrived on this thread.
double FirstScreen(CThumbWorker& worker)
{
    const auto start = Clock::now();
    worker.RequestPass(Folder(), Names(), Maker());
    int got = 0;
    while (got < kFirstScreen) {
        got += static_cast<int>(worker.TakeCells().size());
        if (got < kFirstScreen)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double t = Since(start);
    worker.StopPass();
    return t;
}

double ReferenceDecodes()
{
    const auto start = Clock::now();
    for (int i = 0; i < kFirstScreen; ++i)
        ReducedDecode((fs::path(Folder().GetString()) / Names()[i].GetString()).string());
    return Since(start);
}

void PeakMemory(benchmark::State& state)
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = benchmark::Counter(usage.ru_maxrss / 1024.0);
}

void BM_FirstScreenOfThumbnails(benchmark::State& state)
{
    if (Names().size() != kFiles) {
        state.SkipWithError("cannot make the pictures");
        return;
    }
    CThumbWorker worker;
    worker.Start();
    double cold = 0, warm = 0, reference = 0;
    for (auto _ : state) {
        ClearCache(state);
        const double c = FirstScreen(worker);
        const double w = FirstScreen(worker);
        const double r = ReferenceDecodes();
        cold += c;
        warm += w;
        reference += r;
        state.SetIterationTime(c);
    }
    state.counters["cold_ms"] = benchmark::Counter(1000.0 * cold / state.iterations());
    state.counters["warm_ms"] = benchmark::Counter(1000.0 * warm / state.iterations());
    state.counters["decodes_ms"] = benchmark::Counter(1000.0 * reference / state.iterations());
    state.counters["cold_per_decodes"] = benchmark::Counter(cold / reference); // goal <= 1.5
    state.counters["warm_per_cold"] = benchmark::Counter(warm / cold);         // goal <= 0.3
    PeakMemory(state);
}
BENCHMARK(BM_FirstScreenOfThumbnails)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Listing a folder of 10,000 pictures for the panel (names, types, sizes, times, sorted by name)
// against a plain listing that looks at each entry's status.
void BM_ScanFolderOf10000(benchmark::State& state)
{
    if (Names().size() != kFiles) {
        state.SkipWithError("cannot make the pictures");
        return;
    }
    const std::string folder = Folder().GetString();
    double scan = 0, plain = 0;
    CBrowserFiles files;
    for (auto _ : state) {
        auto start = Clock::now();
        files.ScanFolder(Folder(), sortName, TRUE);
        const double s = Since(start);
        start = Clock::now();
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            struct stat st {};
            n += ::stat(e.path().c_str(), &st) == 0;
        }
        benchmark::DoNotOptimize(n);
        plain += Since(start);
        scan += s;
        state.SetIterationTime(s);
    }
    if (files.GetCount() != kFiles)
        state.SkipWithError("the scan missed pictures");
    state.counters["scan_ms"] = benchmark::Counter(1000.0 * scan / state.iterations());
    state.counters["listing_ms"] = benchmark::Counter(1000.0 * plain / state.iterations());
    state.counters["scan_per_listing"] = benchmark::Counter(scan / plain); // goal <= 5
}
BENCHMARK(BM_ScanFolderOf10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The first screen's cells made on the calling thread without the worker, cold, against the
// reduced decodes alone: what the record writes and the cells add per picture.
void BM_FirstScreenWithoutWorker(benchmark::State& state)
{
    if (Names().size() != kFiles) {
        state.SkipWithError("cannot make the pictures");
        return;
    }
    const auto maker = Maker();
    double made = 0, reference = 0;
    for (auto _ : state) {
        ClearCache(state);
        const auto start = Clock::now();
        const CString cache = maker->GetThumbCacheFolder(Folder());
        for (int i = 0; i < kFirstScreen; ++i) {
            ThumbCell cell;
            maker->LoadOrMakeCell((fs::path(Folder().GetString()) / Names()[i].GetString()).string().c_str(), cache,
                                  cell);
        }
        const double m = Since(start);
        made += m;
        reference += ReferenceDecodes();
        state.SetIterationTime(m);
    }
    state.counters["made_ms"] = benchmark::Counter(1000.0 * made / state.iterations());
    state.counters["made_per_decodes"] = benchmark::Counter(made / reference);
}
BENCHMARK(BM_FirstScreenWithoutWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A 10 ms timer on the thread that takes the cells, for a whole cold pass over the folder.
void BM_TimerLatenessDuringAPass(benchmark::State& state)
{
    if (Names().size() != kFiles) {
        state.SkipWithError("cannot make the pictures");
        return;
    }
    CThumbWorker worker;
    worker.Start();
    double worstLate = 0;
    double pass = 0;
    for (auto _ : state) {
        ClearCache(state);
        const auto start = Clock::now();
        worker.RequestPass(Folder(), Names(), Maker());
        auto due = start + std::chrono::milliseconds(10);
        size_t cells = 0;
        for (bool busy = true; busy;) {
            busy = worker.IsBusy() != FALSE; // read before the last take, so no cell is missed
            std::this_thread::sleep_until(due);
            worstLate = std::max(worstLate, std::chrono::duration<double>(Clock::now() - due).count());
            cells += worker.TakeCells().size();
            due += std::chrono::milliseconds(10);
        }
        if (cells != kFiles)
            state.SkipWithError("a pass missed pictures");
        pass += Since(start);
        state.SetIterationTime(Since(start));
    }
    state.counters["pass_ms"] = benchmark::Counter(1000.0 * pass / state.iterations());
    state.counters["worst_late_ms"] = benchmark::Counter(1000.0 * worstLate); // goal <= 50
    PeakMemory(state);
}
BENCHMARK(BM_TimerLatenessDuringAPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Thumbnail24MegapixelJpeg(benchmark::State& state)
{
    const std::string photo = (WorkDir() / "photo24mp.jpg").string();
    if (!fs::exists(photo) && !MakeJpeg(photo, 6000, 4000)) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    const auto maker = Maker();
    const CString cache = maker->GetThumbCacheFolder(WorkDir().string().c_str());
    double made = 0, decode = 0;
    bool ok = true;
    for (auto _ : state) {
        auto start = Clock::now();
        ThumbCell cell;
        ok = maker->MakeThumbnail(photo.c_str(), cache, cell) && ok;
        const double m = Since(start);
        start = Clock::now();
        ok = ReducedDecode(photo) && ok;
        decode += Since(start);
        made += m;
        state.SetIterationTime(m);
    }
    if (!ok) {
        state.SkipWithError("a thumbnail failed");
        return;
    }
    state.counters["make_ms"] = benchmark::Counter(1000.0 * made / state.iterations());
    state.counters["decode_ms"] = benchmark::Counter(1000.0 * decode / state.iterations());
    state.counters["make_per_decode"] = benchmark::Counter(made / decode); // goal <= 1.3
    PeakMemory(state);
}
BENCHMARK(BM_Thumbnail24MegapixelJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace browserbench

BENCHMARK_MAIN();
