// The cut-out pane's waits on the staged image control, at 1, 6 and 24 megapixels: the release of a
// background stroke until the selection is shown (cut-out, region swap and the control's repaint in
// the pane; the outline thread's 75-ms period is not waited for), and the preparation of a loaded
// picture through the pane's worker, per megapixel. A plain copy of the same picture in the same run
// is the reference of both.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "bench/common/SyntheticPhoto.h"
#include "dialogs/PictureEditDlg.h"
#include "imagectl/ImageCommands.h"
#include "platform/Afx.h"

namespace mainroadbench {

namespace ic = imagectl;

struct Setup {
    std::string dir;
    HINSTANCE resources = nullptr;
    Setup()
    {
        const auto d = std::filesystem::temp_directory_path() / "mirovel-bench-mainroad";
        std::filesystem::create_directories(d);
        dir = d.string();
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        AfxOleRegisterServerModule(MIROVEL_STAGE_BIN "/image.so", TRUE);
        resources = LoadLibrary(MIROVEL_STAGE_BIN "/vantrel.dll");
        if (resources)
            AfxSetResourceHandle(resources);
    }
};

Setup& Env()
{
    static Setup setup;
    return setup;
}

const CDib& Photo(int megapixels)
{
    static std::map<int, std::unique_ptr<CDib>> photos;
    auto& p = photos[megapixels];
    if (!p)
        p = benchphoto::MakePhoto(megapixels);
    return *p;
}

// The photograph as a BMP file, as File Open would hand it to the pane.
std::string PhotoFile(int megapixels)
{
    const std::string path = Env().dir + "/photo" + std::to_string(megapixels) + ".bmp";
    if (!std::filesystem::exists(path))
        const_cast<CDib&>(Photo(megapixels)).SaveDibData(path.c_str());
    return path;
}

// The cut-out pane in a window of its own, as it sits in the main window.
struct Pane {
    CWnd host;
    CPictureEditDlg pane;
    Pane()
    {
        host.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 840, 640, nullptr, nullptr);
        pane.Create(&host);
        pane.MoveWindow(0, 0, 800, 600);
        pane.ShowWindow(SW_SHOW);
    }
    ~Pane()
    {
        pane.DestroyWindow();
        host.DestroyWindow();
    }
    Pane(const Pane&) = delete;
    Pane& operator=(const Pane&) = delete;
    CImageWnd& Control() { return pane.m_wndViewer.m_wndImage; }
    // Client point of the control for a point of the picture given in fractions of its size.
    LPARAM At(const CSize& size, double u, double v)
    {
        const float z = pane.m_wndViewer.m_fZoom / 100.0f;
        return MAKELPARAM(static_cast<int>(u * size.cx * z), static_cast<int>(v * size.cy * z));
    }
    // Press and moves of a stroke from (u0, v0) to (u1, v1); the release is the caller's.
    void Begin(const CSize& size, double u0, double v0, double u1, double v1)
    {
        Control().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(size, u0, v0));
        for (int i = 1; i <= 20; ++i)
            Control().SendMessage(WM_MOUSEMOVE, MK_LBUTTON,
                                  At(size, u0 + (u1 - u0) * i / 20, v0 + (v1 - v0) * i / 20));
    }
    void Stroke(const CSize& size, double u0, double v0, double u1, double v1)
    {
        Begin(size, u0, v0, u1, v1);
        Control().SendMessage(WM_LBUTTONUP, 0, At(size, u1, v1));
    }
};

std::map<int, double> g_copySeconds;

void BM_PictureCopy(benchmark::State& state)
{
    Env();
    const int mp = static_cast<int>(state.range(0));
    const CDib& photo = Photo(mp);
    double total = 0;
    for (auto _ : state) {
        CDib copy;
        const auto start = std::chrono::steady_clock::now();
        copy.CopyDib(const_cast<CDib*>(&photo));
        benchmark::DoNotOptimize(copy.m_pBits);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
    }
    g_copySeconds[mp] = total / static_cast<double>(state.iterations());
}

double Megapixels(int mp)
{
    const benchphoto::Size s = benchphoto::SizeOf(mp);
    return static_cast<double>(s.w) * s.h / 1e6;
}

// Loading into the pane and its worker's preparation (code 73), until the worker has ended.
void BM_PaneLoadAndPrepare(benchmark::State& state)
{
    Env();
    const int mp = static_cast<int>(state.range(0));
    const std::string path = PhotoFile(mp);
    Pane pane;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!pane.pane.LoadPicture(path.c_str()))
            state.SkipWithError("the pane refused the picture");
        pane.pane.WaitForWorker();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        total += s;
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["s_per_MP"] = mean / Megapixels(mp);
    if (g_copySeconds.count(mp))
        state.counters["x_copy"] = mean / g_copySeconds[mp];
}

void BM_StrokeReleaseToSelection(benchmark::State& state)
{
    Env();
    const int mp = static_cast<int>(state.range(0));
    const benchphoto::Size s = benchphoto::SizeOf(mp);
    const CSize size(s.w, s.h);
    Pane pane;
    pane.pane.LoadPicture(PhotoFile(mp).c_str());
    pane.pane.WaitForWorker();
    pane.Control().UpdateWindow();
    pane.pane.DoCommand(33050); // over the subject
    pane.Stroke(size, 0.45, 0.55, 0.55, 0.6);
    pane.pane.DoCommand(33051); // and across the sky
    pane.Stroke(size, 0.05, 0.1, 0.95, 0.15);
    double total = 0;
    for (auto _ : state) {
        pane.Control().CallMenuCom(ic::CMD_EDIT_BACKGROUND, 0, 0, 0);
        pane.Begin(size, 0.05, 0.9, 0.95, 0.92);
        // A hand's stroke lasts longer than twenty messages: what the press started is done by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        pane.Control().SendMessage(WM_LBUTTONUP, 0, pane.At(size, 0.95, 0.92));
        pane.Control().UpdateWindow();
        const double sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(sec);
        total += sec;
        if (pane.Control().CallMenuCom(ic::CMD_HAS_SELECTION, 0, 0, 0) == 0)
            state.SkipWithError("the stroke made no selection");
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["ms"] = mean * 1000;
    if (g_copySeconds.count(mp))
        state.counters["x_copy"] = mean / g_copySeconds[mp];
}

BENCHMARK(BM_PictureCopy)->Arg(1)->Arg(6)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaneLoadAndPrepare)->Arg(1)->Arg(6)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_StrokeReleaseToSelection)
    ->Arg(1)
    ->Arg(6)
    ->Arg(24)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace mainroadbench

BENCHMARK_MAIN();
