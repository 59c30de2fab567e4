// What the history costs around a picture operation on a 12 MP picture: the step that reserves a
// state and writes the changed picture into it, and an undo that loads the state before. Their
// references, measured in the same run, are one plain save (SaveDibData) and one plain load
// (InitDibData) of the same picture; the counters give the ratios (target: at most 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "dibcore/Dib.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

double g_saveSeconds = 0;
double g_loadSeconds = 0;

std::string Folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/bench_history_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return folder;
}

// A 12 MP picture with a gradient and grain, so its file is no run of equal bytes.
const std::string& PicturePath()
{
    static std::string path = [] {
        CDib dib;
        dib.InitDibData(24, kWidth, kHeight, 0);
        for (int y = 0; y < kHeight; ++y) {
            BYTE* p = dib.RowBits(y);
            for (int x = 0; x < kWidth; ++x, p += 3) {
                const std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
                p[0] = static_cast<BYTE>(x * 255 / kWidth);
                p[1] = static_cast<BYTE>(y * 255 / kHeight);
                p[2] = static_cast<BYTE>(h >> 24);
            }
        }
        const std::string p = Folder() + "/picture.bmp";
        dib.SaveDibData(p.c_str());
        return p;
    }();
    return path;
}

template <class Fn>
double Seconds(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PlainSave(benchmark::State& state)
{
    CDib picture;
    picture.InitDibData(PicturePath().c_str());
    const std::string out = Folder() + "/saved.bmp";
    double total = 0;
    for (auto _ : state) {
        const double s = Seconds([&] { picture.SaveDibData(out.c_str()); });
        state.SetIterationTime(s);
        total += s;
    }
    g_saveSeconds = total / static_cast<double>(state.iterations());
}

void BM_PlainLoad(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        CDib picture;
        const double s = Seconds([&] { picture.InitDibData(PicturePath().c_str()); });
        state.SetIterationTime(s);
        total += s;
    }
    g_loadSeconds = total / static_cast<double>(state.iterations());
}

// The history step of an operation: reserve the next state, write the changed picture, record it.
void BM_HistoryStep(benchmark::State& state)
{
    auto* ctl = new CImageCtrl;
    ctl->InitImageOcx(PicturePath().c_str(), FALSE, FALSE);
    CImageDoc* doc = ctl->m_pDoc;
    doc->GetCurrentFile(); // the working file exists before the first operation
    double total = 0, reserve = 0, write = 0;
    for (auto _ : state) {
        double r = 0, w = 0;
        const double s = Seconds([&] {
            bool reserved = false;
            r = Seconds([&] { reserved = doc->PushTempState() != FALSE; });
            if (reserved) {
                w = Seconds([&] { doc->SaveState(); });
                ctl->PushUndo(nullptr);
            }
        });
        state.SetIterationTime(s);
        total += s;
        reserve += r;
        write += w;
    }
    const double n = static_cast<double>(state.iterations());
    const double mean = total / n;
    state.counters["ms"] = mean * 1000;
    state.counters["reserve_ms"] = reserve / n * 1000;
    state.counters["write_ms"] = write / n * 1000;
    if (g_saveSeconds > 0)
        state.counters["x_save"] = mean / g_saveSeconds;
    ctl->Release();
}

// One undo of a picture step: the state before is loaded as the picture shown.
void BM_HistoryUndo(benchmark::State& state)
{
    auto* ctl = new CImageCtrl;
    ctl->InitImageOcx(PicturePath().c_str(), FALSE, FALSE);
    CImageDoc* doc = ctl->m_pDoc;
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc->PushTempState();
        doc->SaveState();
        ctl->PushUndo(nullptr);
        state.ResumeTiming();
        const double s = Seconds([&] { ctl->CallMenuCom(imagectl::CMD_UNDO, 0, 0, 0); });
        state.SetIterationTime(s);
        total += s;
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ms"] = mean * 1000;
    if (g_loadSeconds > 0)
        state.counters["x_load"] = mean / g_loadSeconds;
    ctl->Release();
}

BENCHMARK(BM_PlainSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PlainLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HistoryStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HistoryUndo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The control is made without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
