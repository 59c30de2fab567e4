// One pass of the outline thread on a UI-active control showing a 6-megapixel picture: the pass
// itself runs on a thread of its own, as the outline thread does, and what it leaves the
// user-interface thread to do (showing what was drawn) is timed until that thread's queue is
// empty. A selection of speckles, whose border covers much of the window, is set against a simple
// one (an ellipse); the simple one in the same run is the reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "bench/common/SyntheticPhoto.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"
#include "tests/imagectl/FrameSite.h"

namespace outlinebench {

// A control active in place in a window of 1000 x 700, showing the photograph with a selection.
struct Scene {
    CWnd top;
    CImageCtrl* ctl = nullptr;
    std::unique_ptr<imagetest::FrameSite> site;
    Scene(int megapixels, bool speckled)
    {
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        top.CreateEx(0, nullptr, "bench", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 1000, 700, nullptr, nullptr);
        ctl = new CImageCtrl;
        site = std::make_unique<imagetest::FrameSite>(&top, CRect(0, 0, 960, 640));
        ctl->m_pDoc = new CImageDoc(ctl);
        ctl->m_pDoc->m_pImage = benchphoto::MakePhoto(megapixels).release();
        site->Activate(ctl, true);
        ctl->StopOutlineThread();
        const int w = ctl->m_pDoc->m_pImage->GetImgWidth();
        const int h = ctl->m_pDoc->m_pImage->GetImgHeight();
        CDibRegion sel;
        sel.InitRegion(w, h, 255);
        if (speckled) {
            // Cells of 6 pixels, either in or out at random: about two display pixels each.
            std::mt19937 random(5);
            constexpr int kCell = 6;
            for (int y = 0; y < h; y += kCell)
                for (int x = 0; x < w; x += kCell)
                    if (random() & 1)
                        sel.AddSelect(RECT{x, y, std::min(x + kCell, w), std::min(y + kCell, h)},
                                      RGN_SHAPE_RECT);
        } else {
            sel.AddSelect(RECT{w / 8, h / 8, w - w / 8, h - h / 8}, RGN_SHAPE_ELLIPSE);
        }
        ctl->m_pDoc->SetSelection(&sel);
        ctl->UpdateWindow();
        Drain();
    }
    ~Scene()
    {
        ctl->Close(OLECLOSE_NOSAVE);
        ctl->SetClientSite(nullptr);
        ctl->Release();
        top.DestroyWindow();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Everything waiting for the user-interface thread, handled.
    static void Drain()
    {
        MSG msg;
        int quiet = 0;
        while (quiet < 2) {
            if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }
};

std::map<int, double> g_simpleSeconds;

void BM_OutlinePassUserInterface(benchmark::State& state)
{
    const bool speckled = state.range(0) != 0;
    Scene scene(6, speckled);
    double total = 0, pass = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::thread worker([&] { scene.ctl->DrawOutline(); });
        worker.join();
        pass += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        Scene::Drain();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ui_ms"] = total / n * 1000;
    state.counters["pass_ms"] = pass / n * 1000;
    if (!speckled)
        g_simpleSeconds[0] = total / n;
    else if (g_simpleSeconds.count(0))
        state.counters["x_simple"] = total / n / g_simpleSeconds[0];
}

BENCHMARK(BM_OutlinePassUserInterface)
    ->ArgName("speckled")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

} // namespace outlinebench

BENCHMARK_MAIN();
