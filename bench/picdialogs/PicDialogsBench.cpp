// The frame dialog's waits: the preview made when it opens on a 24-megapixel picture (the picture
// scaled to the preview, the staged frame loaded and merged), against a plain copy of that picture;
// and the merged preview rebuilt after a quarter turn, against decoding the frame file alone.
// Each pair runs in the same process; the ratio is what counts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/FrameDlg.h"
#include "dibcore/Dib.h"

namespace picdialogsbench {

const std::string kFrame = std::string(MIROVEL_STAGE_BIN) + "/../frames/Classic/Classic-wide.png";

void Isolate()
{
    static const bool done = [] {
        const auto dir = std::filesystem::temp_directory_path() / "mirovel-bench-picdialogs";
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }();
    (void)done;
}

// 6000 x 4000 with a gradient, so scaling has real work.
CDib& BigPicture()
{
    static CDib pic;
    if (!pic.IsValid()) {
        pic.InitDibData(24, 6000, 4000, 0);
        for (int y = 0; y < 4000; ++y) {
            BYTE* row = pic.RowBits(y);
            for (int x = 0; x < 6000; ++x) {
                row[3 * x] = static_cast<BYTE>(x);
                row[3 * x + 1] = static_cast<BYTE>(y);
                row[3 * x + 2] = static_cast<BYTE>(x + y);
            }
        }
    }
    return pic;
}

// A dialog laid out as on screen (a 420 x 300 preview area), without its window.
void LayOut(CFrameDlg& dlg, CDib& picture)
{
    dlg.m_pPicture = &picture;
    dlg.m_rectPictureRect = CRect(0, 0, picture.GetImgWidth(), picture.GetImgHeight());
    dlg.m_place.m_rectArea = CRect(0, 0, 420, 300);
    dlg.m_place.m_rectPicture = CRect(15, 10, 405, 270);
    dlg.m_strFrameFile = kFrame.c_str();
}

void BM_CopyPicture(benchmark::State& state)
{
    Isolate();
    CDib& big = BigPicture();
    for (auto _ : state) {
        CDib copy;
        benchmark::DoNotOptimize(copy.CopyDib(&big));
    }
}
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMillisecond);

void BM_OpenPreview(benchmark::State& state)
{
    Isolate();
    CDib& big = BigPicture();
    for (auto _ : state) {
        CFrameDlg dlg;
        LayOut(dlg, big);
        dlg.UpdatePreview();
        benchmark::DoNotOptimize(dlg.GetMergedPreview());
    }
}
BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond);

void BM_DecodeFrame(benchmark::State& state)
{
    Isolate();
    for (auto _ : state) {
        CDib frame;
        CDib* alpha = nullptr;
        benchmark::DoNotOptimize(frame.InitFrameDib(alpha, kFrame.c_str()));
        delete alpha;
    }
}
BENCHMARK(BM_DecodeFrame)->Unit(benchmark::kMillisecond);

void BM_RebuildQuarterTurn(benchmark::State& state)
{
    Isolate();
    CDib& big = BigPicture();
    CFrameDlg dlg;
    LayOut(dlg, big);
    dlg.UpdatePreview();
    for (auto _ : state) {
        state.PauseTiming();
        dlg.m_nAngle += 90;
        dlg.DropPreview();
        state.ResumeTiming();
        dlg.UpdatePreview();
        benchmark::DoNotOptimize(dlg.GetMergedPreview());
    }
}
BENCHMARK(BM_RebuildQuarterTurn)->Unit(benchmark::kMillisecond);

} // namespace picdialogsbench

BENCHMARK_MAIN();
