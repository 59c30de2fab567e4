// The end of a stroke in the control, as the user waits for it: the release runs the cut-out into a
// new selection and the control repaints. The picture copy the cut-out needs is made while the
// stroke is painted. The picture is prepared (code 73) and a foreground stroke painted beforehand,
// untimed; a background stroke is then timed, or a foreground stroke alone where the picture's
// border is the background. A plain copy of the picture in the same run is the reference.
#include <benchmark/benchmark.h>

#include "bench/common/CopyReference.h"
#include "dibcore/Dib.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

namespace ic = imagectl;

using benchphoto::MakePhoto;

// A control showing the picture in a 600 x 400 window, prepared, with a foreground stroke; with
// Remove marks too unless told otherwise, when the picture's border is the background.
struct Scene {
    CWnd top;
    CImageCtrl* ctl = nullptr;
    explicit Scene(int megapixels, bool removeMarks = true)
    {
        top.CreateEx(0, nullptr, "bench", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 640, 440, nullptr, nullptr);
        ctl = new CImageCtrl;
        ctl->Create(nullptr, "image", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), &top, 1);
        ctl->m_pDoc = new CImageDoc(ctl);
        ctl->m_pDoc->m_pImage = MakePhoto(megapixels).release();
        ctl->CallMenuCom(ic::CMD_PREPARE_CUTOUT, 0, 0, 0);
        ctl->CallMenuCom(ic::CMD_BRUSH_ROUND_20, 0, 0, 0);
        ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0);
        Stroke(280, 200, 320, 260);
        if (removeMarks) {
            ctl->CallMenuCom(ic::CMD_EDIT_BACKGROUND, 0, 0, 0);
            // The engine's first cut-out after preparing sets up what later ones reuse: one stroke first.
            Stroke(40, 300, 560, 320);
        }
        ctl->UpdateWindow();
    }
    ~Scene()
    {
        ctl->DestroyWindow();
        ctl->Release();
        top.DestroyWindow();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    void Send(UINT message, UINT flags, int x, int y) { ctl->SendMessage(message, flags, MAKELPARAM(x, y)); }
    // Press and moves; the release is left to the caller.
    void Begin(int x0, int y0, int x1, int y1)
    {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, x0, y0);
        for (int i = 1; i <= 20; ++i)
            Send(WM_MOUSEMOVE, MK_LBUTTON, x0 + (x1 - x0) * i / 20, y0 + (y1 - y0) * i / 20);
    }
    void Stroke(int x0, int y0, int x1, int y1)
    {
        Begin(x0, y0, x1, y1);
        Send(WM_LBUTTONUP, 0, x1, y1);
    }
};

std::map<int, double>& g_copySeconds = benchref::CopySeconds();

// The release of a stroke of the scene's marker kind, from (x0, y0) to (x1, y1), over the marks
// of that kind being taken away first.
void StrokeRelease(benchmark::State& state, bool removeMarks, int x0, int y0, int x1, int y1)
{
    const int mp = static_cast<int>(state.range(0));
    Scene scene(mp, removeMarks);
    double total = 0;
    for (auto _ : state) {
        if (removeMarks)
            scene.ctl->m_pDoc->SetBackgroundMarker(nullptr);
        else
            scene.ctl->m_pDoc->SetForegroundMarker(nullptr);
        scene.Begin(x0, y0, x1, y1);
        // A hand's stroke lasts longer than these twenty messages: the copy the press started is done.
        if (scene.ctl->m_pDoc->m_cutoutCopy.valid())
            scene.ctl->m_pDoc->m_cutoutCopy.wait();
        const auto start = std::chrono::steady_clock::now();
        scene.Send(WM_LBUTTONUP, 0, x1, y1);
        scene.ctl->UpdateWindow();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
        if (!scene.ctl->m_pDoc->HasSelection())
            state.SkipWithError("the stroke made no selection");
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ms"] = mean * 1000;
    if (g_copySeconds.count(mp))
        state.counters["x_copy"] = mean / g_copySeconds[mp];
}

void BM_BackgroundStrokeRelease(benchmark::State& state)
{
    StrokeRelease(state, true, 40, 40, 560, 60);
}

// One Keep stroke and no Remove marks: the picture's border is the background.
void BM_KeepStrokeRelease(benchmark::State& state)
{
    StrokeRelease(state, false, 280, 200, 320, 260);
}

// The engine's own share: the cut-out on a copy with the scene's markers.
void BM_EngineCutout(benchmark::State& state)
{
    const int mp = static_cast<int>(state.range(0));
    Scene scene(mp);
    scene.Begin(40, 40, 560, 60);
    scene.Send(WM_LBUTTONUP, 0, 560, 60);
    CImageDoc* doc = scene.ctl->m_pDoc;
    for (auto _ : state) {
        CDib copy;
        copy.CopyDib(doc->m_pImage);
        const auto start = std::chrono::steady_clock::now();
        doc->m_engine.Cutout(&copy, doc->GetForegroundMarker(), doc->GetBackgroundMarker());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

const auto* const g_copy = benchref::RegisterPictureCopy({6, 24});
BENCHMARK(BM_EngineCutout)->Arg(6)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BackgroundStrokeRelease)
    ->Arg(6)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_KeepStrokeRelease)->Arg(6)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // The control's window is made without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
