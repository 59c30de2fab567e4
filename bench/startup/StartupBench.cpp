// Start-up as a user waits for it: the staged editor launched to the first complete paint of its
// main window, warm, against a program of the window layer showing one empty frame, both measured
// in the same run. Each program writes one byte to the descriptor MIROVEL_FIRST_PAINT_FD names once
// its main window is shown and nothing waits to be painted; the time is taken up to that byte.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kReportFd = 3;

// Seconds from the launch to the first paint; negative when the program never reported.
double LaunchToFirstPaint(const std::string& exe, const std::string& home)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The read end may itself be the descriptor the child reports on: dup2 then replaces it.
        if (fds[0] != kReportFd)
            ::close(fds[0]);
        if (fds[1] != kReportFd) {
            ::dup2(fds[1], kReportFd);
            ::close(fds[1]);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::setenv("MIROVEL_FIRST_PAINT_FD", "3", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // A profile of its own, so that runs start alike and the user's is left alone.
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    char byte = 0;
    const ssize_t got = pid > 0 ? ::read(fds[0], &byte, 1) : -1;
    const auto end = std::chrono::steady_clock::now();
    ::close(fds[0]);
    if (pid > 0) {
        // Killed rather than closed: nothing of the run is saved, and closing is not timed.
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    return got == 1 ? std::chrono::duration<double>(end - start).count() : -1;
}

void BM_EditorStartupToFirstPaint(benchmark::State& state)
{
    const std::string editor = MIROVEL_STAGE_BIN "/vantrel";
    const std::string home =
        std::filesystem::temp_directory_path() / ("mirovel-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    // Warm: both programs have run once before timing.
    if (LaunchToFirstPaint(editor, home) < 0 || LaunchToFirstPaint(MIROVEL_EMPTY_FRAME, home) < 0) {
        state.SkipWithError("a program did not report its first paint");
        return;
    }
    double editorTotal = 0, frameTotal = 0;
    for (auto _ : state) {
        const double e = LaunchToFirstPaint(editor, home);
        const double f = LaunchToFirstPaint(MIROVEL_EMPTY_FRAME, home);
        if (e < 0 || f < 0) {
            state.SkipWithError("a program did not report its first paint");
            break;
        }
        state.SetIterationTime(e);
        editorTotal += e;
        frameTotal += f;
    }
    std::filesystem::remove_all(home);
    if (state.iterations() > 0 && frameTotal > 0) {
        const double n = static_cast<double>(state.iterations());
        state.counters["editor_s"] = editorTotal / n;
        state.counters["empty_frame_s"] = frameTotal / n;
        state.counters["ratio"] = editorTotal / frameTotal;
    }
}
BENCHMARK(BM_EditorStartupToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
