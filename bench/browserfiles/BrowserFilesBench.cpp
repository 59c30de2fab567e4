// What a user of the browser's file commands waits on: a batch mirror of twenty 6-megapixel
// JPEGs written back with the checks and the durable replace, against mirroring each file
// directly; and a paste of 1,000 small files through their dropped-file block and the shell's
// operation, against plain copies. Both references are timed in the same run; the ratios count.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Aid.h"
#include "browser/BrowserFileOps.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/FileDib.h"
#include "platform/shell/FileOp.h"

namespace browserfilesbench {

namespace fs = std::filesystem;

constexpr int kPhotos = 20;
constexpr int kSmallFiles = 1000;

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process id in the name gives two runs at the same time separate folders. The folder is made
// on the first call, and main removes it with everything under it.
const fs::path& Root()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("mirovel-bench-browserfiles-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// One photo-like 3000 x 2000 JPEG; empty on failure.
std::string Photo()
{
    // Made once and kept for the whole run, so a failure is kept too: later calls return the same
    // empty string without trying again.
    static const std::string path = [] {
        const std::string jpg = (Root() / "photo.jpg").string(), bmp = jpg + ".bmp";
        CDib pic;
        if (!pic.InitDibData(24, 3000, 2000, 0))
            return std::string();
        for (int y = 0; y < 2000; ++y) {
            BYTE* row = pic.RowBits(y);
            // x counts bytes, three to a pixel, and the cast wraps the slow ramp at 256 while the
            // remainder adds fine grain. At y = 10, x = 100 gives 530 / 7 = 75 plus 830 % 23 = 2,
            // so 77; at y = 0, x = 8999 gives 6427 + 19 = 6446, stored as 46.
            for (int x = 0; x < 3000 * 3; ++x)
                row[x] = static_cast<BYTE>((x * 5 + y * 3) / 7 + (x * 7 + y * 13) % 23);
        }
        const bool ok = pic.SaveDibData(bmp.c_str()) && ThConvertFileToFile(bmp.c_str(), jpg.c_str(), 90) == 1;
        fs::remove(bmp);
        return ok ? jpg : std::string();
    }();
    return path;
}

// Each round times both ways on the same picture content; only the batch time becomes the
// iteration time, while the direct time shows in the counters.
void BM_BatchMirrorOf20Photos(benchmark::State& state)
{
    const std::string photo = Photo();
    if (photo.empty()) {
        state.SkipWithError("no photo");
        return;
    }
    const fs::path batch = Root() / "batch", direct = Root() / "direct";
    double ours = 0, plain = 0;
    bool ok = true;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::create_directories(batch);
        fs::create_directories(direct);
        // The batch overwrites its own inputs, so each round needs new copies; otherwise it would
        // mirror the previous round's output.
        std::vector<std::string> files;
        for (int i = 0; i < kPhotos; ++i) {
            files.push_back((batch / ("p" + std::to_string(i) + ".jpg")).string());
            fs::copy_file(photo, files.back(), fs::copy_options::overwrite_existing);
        }
        state.ResumeTiming();
        auto runOurs = [&] {
            const auto start = std::chrono::steady_clock::now();
            CTransformRequest request;
            request.mode = BROWSER_MIRROR_HORZ;
            for (const std::string& f : files) {
                CString reason;
                // The call stands before "&& ok", so a failure is remembered but the remaining
                // files are still processed and the timed work keeps its length.
                ok = CBrowserFileOps::TransformPicture(f.c_str(), f.c_str(), request, reason) && ok;
            }
            return Seconds(start);
        };
        // Reads the one source photo each time and writes to a separate name, so no input is
        // replaced here.
        auto runPlain = [&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kPhotos; ++i)
                ok = CFileDib::MirrorH(photo.c_str(), (direct / ("m" + std::to_string(i) + ".jpg")).c_str()) && ok;
            return Seconds(start);
        };
        // Turns about, so that neither always runs on the other's leftovers.
        double a = 0, b = 0;
        // With three iterations, rounds 0 and 2 start with the batch and round 1 with the direct
        // mirrors.
        if (round++ % 2) {
            b = runPlain();
            a = runOurs();
        } else {
            a = runOurs();
            b = runPlain();
        }
        ours += a;
        plain += b;
        state.SetIterationTime(a);
        state.PauseTiming();
        fs::remove_all(batch);
        fs::remove_all(direct);
        state.ResumeTiming();
    }
    if (!ok) {
        state.SkipWithError("a mirror failed");
        return;
    }
    // The mean for a whole round of twenty photos, not for one: 6 s over 3 rounds gives 2000 ms.
    state.counters["batch_ms"] = benchmark::Counter(1000.0 * ours / state.iterations());
    state.counters["direct_ms"] = benchmark::Counter(1000.0 * plain / state.iterations());
    state.counters["batch_per_direct"] = benchmark::Counter(ours / plain); // goal <= 2
}
BENCHMARK(BM_BatchMirrorOf20Photos)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PasteOf1000SmallFiles(benchmark::State& state)
{
    const fs::path src = Root() / "small";
    fs::create_directories(src);
    std::vector<CString> paths;
    // Each file holds 8192 equal letters under a .jpg name; it is there to be copied, not decoded.
    const std::string bytes(8 * 1024, 's');
    for (int i = 0; i < kSmallFiles; ++i) {
        const fs::path p = src / ("s" + std::to_string(i) + ".jpg");
        // The temporary stream closes at the end of the statement, so each file is written out
        // before any copy is timed.
        std::ofstream(p, std::ios::binary) << bytes;
        paths.emplace_back(p.c_str());
    }
    // The progress window is answered at once, as a person who waits does nothing.
    MvSetModalHook([](MvModalQuestion&) { return IDOK; });
    double ours = 0, plain = 0;
    bool ok = true;
    int round = 0;
    for (auto _ : state) {
        // New folders each round: copy_file without options throws when the target exists, so the
        // plain copies need an empty folder.
        const fs::path a = Root() / ("paste" + std::to_string(round)), b = Root() / ("copy" + std::to_string(round));
        fs::create_directories(a);
        fs::create_directories(b);
        auto runOurs = [&] {
            const auto start = std::chrono::steady_clock::now();
            // What the clipboard hands over, read back as the paste reads it.
            const HGLOBAL block = MvMakeDropFiles(paths);
            // The list holds its own strings, so the block can be unlocked and freed before the
            // shell operation starts.
            CStringList list;
            for (const CString& p : MvReadDropFiles(GlobalLock(block), GlobalSize(block)))
                list.AddTail(p);
            GlobalUnlock(block);
            GlobalFree(block);
            // All thousand paths go into one operation, while the plain side makes one call for
            // each file.
            ok = CAid::ShellFileOpList(list, a.c_str(), FO_COPY, FOF_ALLOWUNDO) && ok;
            return Seconds(start);
        };
        auto runPlain = [&] {
            const auto start = std::chrono::steady_clock::now();
            for (const CString& p : paths)
                fs::copy_file(p.GetString(), b / fs::path(p.GetString()).filename());
            return Seconds(start);
        };
        double x = 0, y = 0;
        if (round++ % 2) {
            y = runPlain();
            x = runOurs();
        } else {
            x = runOurs();
            y = runPlain();
        }
        ours += x;
        plain += y;
        state.SetIterationTime(x);
        state.PauseTiming();
        // Looks for the last name, s999.jpg, besides the returned result; this has to come before
        // the folders are removed.
        ok = ok && fs::exists(a / ("s" + std::to_string(kSmallFiles - 1) + ".jpg"));
        fs::remove_all(a);
        fs::remove_all(b);
        state.ResumeTiming();
    }
    // Cleared ahead of the failure check, so that both ways out leave no hook behind.
    MvSetModalHook(nullptr);
    if (!ok) {
        state.SkipWithError("a paste failed");
        return;
    }
    state.counters["paste_ms"] = benchmark::Counter(1000.0 * ours / state.iterations());
    state.counters["copies_ms"] = benchmark::Counter(1000.0 * plain / state.iterations());
    state.counters["paste_per_copies"] = benchmark::Counter(ours / plain); // goal <= 1.5
}
BENCHMARK(BM_PasteOf1000SmallFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace browserfilesbench

// Written out instead of BENCHMARK_MAIN because the working folder must go after the last
// benchmark. The error_code overload does not throw, so a failed removal leaves the exit code at
// 0.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(browserfilesbench::Root(), ec);
    return 0;
}
