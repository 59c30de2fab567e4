// The work-mode switches as the user waits for them, on the editor's main window with the staged
// image control and a photograph in the cut-out pane: marking to refining, and refining with an
// ellipse selected to composing, each from the command until the idle pass has applied the new
// mode's bars and every window has been painted. A plain copy of the picture in the same run is
// the reference. And the editor at rest with the folder tree and the browser pane shown: its share
// of a core, against a busy loop's share in the same run, and its threads' wake-ups.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/PalApp.h"
#include "bench/common/CopyReference.h"
#include "bench/common/SyntheticPhoto.h"
#include "dibcore/DibFile.h"
#include "frame/MainFrm.h"
#include "imagectl/ImageCommands.h"
#include "platform/Afx.h"
#include "platform/window/Activity.h"

namespace modesbench {

// A folder of this run's own (settings, the installation, the photographs and the temporary
// files the editor writes on the way, on the disk a user's would be on), removed at exit.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path dir = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mirovel-bench-modes-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        const std::filesystem::path d = pattern;
        // Outlives the static that holds the name, whose destruction comes first at exit.
        static const std::string* const made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*made, ignored);
        });
        std::filesystem::create_directories(d / "install" / "bin");
        std::filesystem::create_directories(d / "tmp");
        setenv("XDG_CONFIG_HOME", d.c_str(), 1);
        setenv("XDG_DATA_HOME", d.c_str(), 1);
        setenv("TMPDIR", (d / "tmp").c_str(), 1);
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::filesystem::create_symlink(MIROVEL_STAGE_BIN "/vantrel.dll",
                                        d / "install" / "bin" / "vantrel.dll");
        AfxOleRegisterServerModule(MIROVEL_STAGE_BIN "/image.so", TRUE);
        // Opening over a composed page asks whether to go on (yes) and whether to save it (no).
        MvSetModalHook(
            [](MvModalQuestion& q) { return (q.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : IDYES; });
        return d;
    }();
    return dir;
}

// The editor installed in the benchmark's folder.
class CBenchApp : public CPalApp {
public:
    CString FindExecutableFolder() override
    {
        return (Folder() / "install" / "bin").string().c_str() + CString("/");
    }
};

// The photograph as a camera leaves it: a JPEG file, which the pane decodes again when it undoes.
std::string PhotoFile(int megapixels)
{
    const std::string base = (Folder() / ("photo" + std::to_string(megapixels))).string();
    const std::string path = base + ".jpg";
    if (!std::filesystem::exists(path)) {
        benchphoto::MakePhoto(megapixels)->SaveDibData((base + ".bmp").c_str());
        ThConvertFileToFile((base + ".bmp").c_str(), path.c_str(), 90);
        std::filesystem::remove(base + ".bmp");
    }
    return path;
}

// Messages handled, the idle pass run, and whatever is invalid painted.
void Settle(CWinApp& app)
{
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        for (LONG n = 0; app.OnIdle(n); ++n) {
        }
        app.GetMainWnd()->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

// The editor started, its main window shown at a size of its own; null (the benchmark skipped)
// when it did not start.
CMainFrame* StartEditor(CBenchApp& app, benchmark::State& state)
{
    if (!app.InitInstance()) {
        state.SkipWithError("the editor did not start");
        return nullptr;
    }
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    frame->MoveWindow(0, 0, 1200, 850);
    frame->ShowWindow(SW_SHOW);
    return frame;
}

// One switch per iteration: Refine from a fresh marking, or Compose from refining.
void ModeSwitch(benchmark::State& state, UINT command)
{
    Folder();
    const int mp = static_cast<int>(state.range(0));
    const std::string path = PhotoFile(mp);
    CBenchApp app;
    CMainFrame* frame = StartEditor(app, state);
    if (!frame)
        return;
    benchref::MeanTime time;
    for (auto _ : state) {
        state.PauseTiming();
        frame->OpenPicture(path.c_str());
        CPictureEditDlg& pane = frame->m_dlgPictureEdit;
        pane.WaitForWorker();
        Settle(app);
        CImageWnd& ctl = pane.m_wndViewer.m_wndImage;
        LONG w = 0, h = 0;
        ctl.GetImageSize(&w, &h);
        const float z = pane.m_wndViewer.m_fZoom / 100.0f;
        auto at = [&](double u, double v) {
            return MAKELPARAM(static_cast<int>(u * w * z), static_cast<int>(v * h * z));
        };
        frame->SendMessage(WM_COMMAND, 34100, 0);
        Settle(app);
        if (command == 34102) {
            // An ellipse, drawn with the ellipse tool on the selection.
            frame->SendMessage(WM_COMMAND, 34101, 0);
            pane.DoCommand(32931);
            Settle(app);
            ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(0.1, 0.1));
            ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(0.3, 0.3));
            ctl.SendMessage(WM_LBUTTONUP, 0, at(0.4, 0.35));
            Settle(app);
            if (ctl.CallMenuCom(imagectl::CMD_HAS_SELECTION, 0, 0, 0) == 0)
                state.SkipWithError("the ellipse selected nothing");
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        frame->SendMessage(WM_COMMAND, command, 0);
        Settle(app);
        time.Add(state, benchref::SecondsSince(start));
        if (frame->m_nWorkMode != (command == 34101 ? 1 : 2))
            state.SkipWithError("the mode did not change");
    }
    time.Report(state, mp);
    app.ExitInstance();
}

void BM_MarkToRefine(benchmark::State& state)
{
    ModeSwitch(state, 34101);
}

void BM_RefineToCompose(benchmark::State& state)
{
    ModeSwitch(state, 34102);
}

// CPU seconds of the whole process (every thread) or of the calling thread.
double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// How often each thread of the process went to sleep, by the kernel's count, by thread id (with
// its name): every wake-up ends in one more. The counting thread is left out.
std::map<long, std::pair<std::string, long long>> KernelSleeps(long except)
{
    std::map<long, std::pair<std::string, long long>> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
         it.increment(ec)) {
        const long tid = std::strtol(it->path().filename().c_str(), nullptr, 10);
        if (tid == except)
            continue;
        std::ifstream in(it->path() / "status");
        std::string name;
        long long sleeps = 0;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Name:", 0) == 0)
                name = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                sleeps = std::strtoll(line.c_str() + line.find(':') + 1, nullptr, 10);
        }
        out[tid] = {name, sleeps};
    }
    return out;
}

// The editor at rest with the folder tree and the browser pane shown on a folder of 40 photographs
// whose thumbnails are made and no picture open: the share of one core its process takes during
// three seconds of its own message loop, against the share a busy loop on this thread gets in the
// same run (about 1 on a quiet machine), and how often its threads woke after the first of those
// seconds (by the layer's count and by the kernel's).
void BM_IdleBrowserCpuShare(benchmark::State& state)
{
    constexpr int kPhotos = 40;
    const std::filesystem::path photos = Folder() / "browsed";
    if (!std::filesystem::exists(photos / "photo39.jpg")) {
        std::filesystem::create_directories(photos);
        const std::string first = PhotoFile(1);
        for (int i = 0; i < kPhotos; ++i)
            std::filesystem::copy_file(first, photos / ("photo" + std::to_string(i) + ".jpg"),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    CBenchApp app;
    CMainFrame* frame = StartEditor(app, state);
    if (!frame)
        return;
    frame->SendMessage(WM_COMMAND, 10100, 0); // the folders pane
    frame->SendMessage(WM_COMMAND, 32961, 0); // the browser pane
    CImageBrowserDlg* browser = frame->m_dlgBrowserBar.GetBrowser();
    frame->m_dlgFolderPane.m_dlgFolder.m_tree.SelectPath(photos.c_str(), TRUE);
    if (!browser || browser->GetActiveList()->GetItemCount() != kPhotos) {
        state.SkipWithError("the photographs are not listed");
        return;
    }
    for (int guard = 0; browser->IsMakingThumbnails() && guard < 60000; ++guard) {
        Settle(app);
        Sleep(1);
    }
    Settle(app);
    const DWORD loop = GetCurrentThreadId();
    double idleShare = 0, spinShare = 0;
    long long wakeUps = 0, quietWork = 0, kernelWakeUps = 0;
    std::string wokeBy;
    for (auto _ : state) {
        // The editor's own loop for three seconds, ended from another thread, which counts the
        // wake-ups and the process's time of the last two, once the loop has settled (its own
        // sleeps are not the layer's and count for nothing).
        const auto start = std::chrono::steady_clock::now();
        double quietCpu = 0, quietWall = 0;
        std::thread quit([loop, &wakeUps, &quietCpu, &quietWall, &quietWork, &kernelWakeUps, &wokeBy] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long self = static_cast<long>(::gettid());
            const auto sleeps0 = KernelSleeps(self);
            const long long first = MvThreadWakeUps();
            const MvActivityCounts work0 = MvGetActivityCounts();
            const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const auto quietStart = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            wakeUps = MvThreadWakeUps() - first;
            // Every thread of the process, the layer's or not (the toolkit's, the libraries').
            kernelWakeUps = 0;
            wokeBy.clear();
            for (const auto& [tid, now] : KernelSleeps(self)) {
                const auto before = sleeps0.find(tid);
                const long long woke = now.second - (before == sleeps0.end() ? 0 : before->second.second);
                if (woke <= 0)
                    continue;
                kernelWakeUps += woke;
                wokeBy += (wokeBy.empty() ? "" : " ") + now.first + ":" + std::to_string(woke);
            }
            const MvActivityCounts work1 = MvGetActivityCounts();
            quietWork = (work1.paints - work0.paints) + (work1.timers - work0.timers) +
                        (work1.idlePasses - work0.idlePasses);
            quietCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
            quietWall = benchref::SecondsSince(quietStart);
            PostThreadMessage(loop, WM_QUIT, 0, 0);
        });
        app.Run();
        quit.join();
        idleShare = quietWall > 0 ? quietCpu / quietWall : 0;
        state.SetIterationTime(benchref::SecondsSince(start));
        // The reference: a busy loop on this thread for half a second.
        const double spin0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto spinStart = std::chrono::steady_clock::now();
        volatile unsigned sink = 0;
        while (benchref::SecondsSince(spinStart) < 0.5)
            sink = sink + 1;
        spinShare = (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - spin0) / benchref::SecondsSince(spinStart);
    }
    state.counters["idle_cpu_percent"] = benchmark::Counter(100.0 * idleShare); // goal < 0.2
    state.counters["busy_cpu_percent"] = benchmark::Counter(100.0 * spinShare);
    state.counters["idle_per_busy"] = benchmark::Counter(spinShare > 0 ? idleShare / spinShare : 0); // goal < 0.01
    state.counters["thread_wakeups_after_1s"] = benchmark::Counter(static_cast<double>(wakeUps));    // goal 0
    // The same by the kernel's count, for every thread; the threads that woke, by name.
    state.counters["kernel_wakeups_after_1s"] =
        benchmark::Counter(static_cast<double>(kernelWakeUps)); // goal 0
    state.SetLabel(wokeBy.empty() ? "no thread woke" : "woke: " + wokeBy);
    // Paints, timer ticks and idle passes of the last two seconds.
    state.counters["loop_work_after_1s"] = benchmark::Counter(static_cast<double>(quietWork));
}
BENCHMARK(BM_IdleBrowserCpuShare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

const auto* const g_copy = benchref::RegisterPictureCopy({6, 24});
BENCHMARK(BM_MarkToRefine)->Arg(6)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefineToCompose)->Arg(6)->Arg(24)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace modesbench

BENCHMARK_MAIN();
