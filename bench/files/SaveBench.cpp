// Saving a 24-megapixel picture to BMP, PNG and JPEG: time as a ratio to a plain copy of the
// picture's bytes through the same replace step, and peak memory (measured in a child process that
// does only the save) as a ratio to the picture's size. Both references are measured in the run.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/common/PeakMemory.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibInternal.h"
#include "platform/base/ReplaceFile.h"

namespace savebench {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

std::filesystem::path Folder()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mirovel-bench-files";
    std::filesystem::create_directories(dir);
    return dir;
}

const CDib& Picture()
{
    static CDib* pic = [] {
        auto* p = new CDib;
        p->InitDibData(24, kWidth, kHeight, 0);
        for (int y = 0; y < kHeight; ++y) {
            BYTE* row = p->RowBits(y);
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<BYTE>(x * 255 / kWidth);
                row[3 * x + 1] = static_cast<BYTE>(y * 255 / kHeight);
                row[3 * x + 2] = static_cast<BYTE>((x ^ y) & 0xFF);
            }
        }
        return p;
    }();
    return *pic;
}

double PictureMb()
{
    return static_cast<double>(Picture().GetLineBytes()) * kHeight / (1024.0 * 1024.0);
}

using benchmem::StatusKib;

// Peak resident memory in MB that fn adds, measured in a child whose high-water mark is reset.
double PeakMb(const std::function<void()>& fn)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        {
            std::ofstream reset("/proc/self/clear_refs");
            reset << "5";
        }
        const long long before = StatusKib("VmRSS:");
        fn();
        const long long added = StatusKib("VmHWM:") - before;
        ::_exit(::write(fds[1], &added, sizeof added) == sizeof added ? 0 : 1);
    }
    ::close(fds[1]);
    long long added = -1;
    if (pid < 0 || ::read(fds[0], &added, sizeof added) != sizeof added)
        added = -1;
    ::close(fds[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return added / 1024.0;
}

void PlainCopy(const std::string& path)
{
    const CDib& pic = Picture();
    MvWriteFileReplacing(path.c_str(), pic.m_pBits, static_cast<std::size_t>(pic.GetLineBytes()) * kHeight);
}

// What the editor's saves and exports call for each type (a BMP through SaveDibData).
void WriteTyped(const std::string& path, int type)
{
    if (type == DIB_TYPE_BMP)
        Picture().SaveDibData(path.c_str());
    else
        dibcore_internal::WritePicture(path.c_str(), type, Picture(), nullptr, 90);
}

double Seconds(const std::function<void()>& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Save(benchmark::State& state, int type, const char* ext)
{
    const std::string target = (Folder() / (std::string("save.") + ext)).string();
    const std::string copy = (Folder() / "copy.raw").string();
    Picture();
    double saving = 0;
    double copying = 0;
    for (auto _ : state) {
        std::filesystem::remove(target);
        saving += Seconds([&] { WriteTyped(target, type); });
        copying += Seconds([&] { PlainCopy(copy); });
    }
    const double savePeak = PeakMb([&] { WriteTyped(target, type); });
    const double copyPeak = PeakMb([&] { PlainCopy(copy); });
    // Peaks count the picture itself, which both hold throughout.
    state.counters["picture_MB"] = PictureMb();
    state.counters["save_per_copy_time"] = saving / copying;
    state.counters["save_peak_per_picture"] = (PictureMb() + savePeak) / PictureMb();
    state.counters["save_peak_per_copy_peak"] = (PictureMb() + savePeak) / (PictureMb() + copyPeak);
    state.counters["file_MB"] = std::filesystem::file_size(target) / (1024.0 * 1024.0);
}

} // namespace savebench

using savebench::BM_Save;
BENCHMARK_CAPTURE(BM_Save, bmp, DIB_TYPE_BMP, "bmp")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BM_Save, png, DIB_TYPE_PNG, "png")->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_Save, jpeg, DIB_TYPE_JPEG, "jpg")->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
