// Copying a folder's worth of pictures with their alpha companions through the shell's file
// operation (as a paste into the browser does), against a plain copy of the same files timed
// in the same run, and reported as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Aid.h"
#include "dibcore/DibFile.h"

namespace shellopsbench {

namespace fs = std::filesystem;

constexpr int kPictures = 1000;
constexpr int kPictureBytes = 40 * 1024; // a small photo's thumbnail-sized picture
constexpr int kCompanionBytes = 4 * 1024;

struct Folder {
    fs::path root;
    std::vector<std::string> pictures;
};

const Folder& Source()
{
    static Folder f = [] {
        Folder out;
        out.root = fs::temp_directory_path() / ("mirovel-shellops-" + std::to_string(::getpid()));
        fs::create_directories(out.root / "src");
        const std::string picture(kPictureBytes, 'p'), companion(kCompanionBytes, 'a');
        for (int i = 0; i < kPictures; ++i) {
            const std::string path = (out.root / "src" / ("photo" + std::to_string(i) + ".jpg")).string();
            std::ofstream(path, std::ios::binary) << picture;
            std::ofstream(ConRgnFileName(path.c_str()).GetString(), std::ios::binary) << companion;
            out.pictures.push_back(path);
        }
        return out;
    }();
    return f;
}

double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CopyPicturesWithCompanions(benchmark::State& state)
{
    const Folder& src = Source();
    CStringList list;
    for (const std::string& p : src.pictures)
        list.AddTail(p.c_str());
    // The progress window is answered at once, as a person who waits does nothing.
    MvSetModalHook([](MvModalQuestion&) { return IDOK; });
    double shell = 0, plain = 0;
    bool ok = true;
    int round = 0;
    for (auto _ : state) {
        const fs::path a = src.root / ("shell" + std::to_string(round));
        const fs::path b = src.root / ("plain" + std::to_string(round));
        fs::create_directory(a);
        fs::create_directory(b);
        auto runShell = [&] {
            const auto start = std::chrono::steady_clock::now();
            ok = CAid::ShellFileOpList(list, a.string().c_str(), FO_COPY, FOF_ALLOWUNDO) && ok;
            return Seconds(start);
        };
        auto runPlain = [&] {
            const auto start = std::chrono::steady_clock::now();
            for (const std::string& p : src.pictures) {
                const fs::path from(p);
                fs::copy_file(from, b / from.filename());
                const fs::path companion(ConRgnFileName(p.c_str()).GetString());
                fs::copy_file(companion, b / companion.filename());
            }
            return Seconds(start);
        };
        // Turns about, so that neither always runs on the other's leftovers.
        double s = 0, r = 0;
        if (round % 2) {
            r = runPlain();
            s = runShell();
        } else {
            s = runShell();
            r = runPlain();
        }
        shell += s;
        plain += r;
        state.SetIterationTime(s);
        state.PauseTiming();
        ok = ok && fs::exists(a / "photo999.jpg.rgn");
        fs::remove_all(a);
        fs::remove_all(b);
        ++round;
        state.ResumeTiming();
    }
    MvSetModalHook(nullptr);
    fs::remove_all(src.root);
    if (!ok) {
        state.SkipWithError("a copy failed");
        return;
    }
    state.counters["shell_ms"] = benchmark::Counter(1000.0 * shell / state.iterations());
    state.counters["plain_ms"] = benchmark::Counter(1000.0 * plain / state.iterations());
    state.counters["ratio"] = benchmark::Counter(shell / plain);
}
BENCHMARK(BM_CopyPicturesWithCompanions)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace shellopsbench

BENCHMARK_MAIN();
