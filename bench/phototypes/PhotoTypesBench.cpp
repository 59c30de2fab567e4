// What a user of phone and web pictures waits on: the browser's first screen of thumbnails of a
// folder of 200 HEIC and of 200 WebP pictures, each as a ratio to the same folder of 200 JPEGs of
// the same size and content (goals: WebP <= 1.5, HEIC <= 3); and opening a 12-megapixel HEIC
// against opening a 12-megapixel JPEG of the same picture. The HEIC files hold a thumbnail as
// phones write them; a folder of HEIC files without one is measured beside them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/ThumbMaker.h"
#include "browser/ThumbWorker.h"
#include "dibcore/Dib.h"
#include "tests/common/PictureTypes.h"

namespace phototypesbench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 200;
constexpr int kFirstScreen = 40; // cells in view of a panel of usual size
// A folder's pictures: the size of a phone's shared (resized) photo.
constexpr int kFolderW = 1600;
constexpr int kFolderH = 1200;
// An opened photo: 12 megapixels, as a phone's camera takes it.
constexpr int kPhotoW = 4000;
constexpr int kPhotoH = 3000;
// The box of the thumbnail a phone stores in its HEIC photos.
constexpr int kPhoneThumbBox = 320;

const fs::path& WorkDir()
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / "mirovel-bench-phototypes";
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Photo-like pixels: smooth gradients with fine texture.
std::vector<unsigned char> PhotoRgb(int w, int h)
{
    std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            rgb[static_cast<std::size_t>(y) * w * 3 + x] =
                static_cast<unsigned char>((x * 5 + y * 3) / 7 / 4 + (x * 7 + y * 13) % 23);
    return rgb;
}

// A file of the format, made once and kept between runs.
std::string Picture(const std::string& name, const char* format, int w, int h, int thumbnailBox = 0)
{
    const std::string path = (WorkDir() / name).string();
    if (!fs::exists(path) && !picturetypes::WritePicture(path, format, w, h, PhotoRgb(w, h), 85, thumbnailBox))
        return {};
    return path;
}

// A folder of 200 copies of one picture of the format, and their names.
struct Folder {
    CString path;
    std::vector<CString> names;
};
Folder MakeFolder(const char* format, const char* ext, const char* folder, int thumbnailBox = 0)
{
    Folder f;
    const std::string one = Picture(std::string(folder) + "." + ext, format, kFolderW, kFolderH, thumbnailBox);
    if (one.empty())
        return f;
    const fs::path dir = WorkDir() / folder;
    fs::create_directories(dir);
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "img" + std::to_string(1000 + i) + "." + ext;
        if (!fs::exists(dir / name))
            fs::copy_file(one, dir / name);
        f.names.emplace_back(name.c_str());
    }
    f.path = dir.string().c_str();
    return f;
}

std::shared_ptr<const CThumbMaker> Maker()
{
    return std::make_shared<CThumbMaker>(CSize(103, 103), CSize(98, 98), std::vector<BYTE>(),
                                         (WorkDir() / "ThumDB").string().c_str());
}

// Seconds from the request until the first screen of cells has arrived, with no records kept.
double FirstScreen(CThumbWorker& worker, const Folder& folder)
{
    std::error_code ec;
    fs::remove_all(WorkDir() / "ThumDB", ec);
    const auto start = Clock::now();
    worker.RequestPass(folder.path, folder.names, Maker());
    int got = 0;
    while (got < kFirstScreen) {
        got += static_cast<int>(worker.TakeCells().size());
        if (got < kFirstScreen)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    worker.StopPass();
    return t;
}

void BM_FirstScreenOfPhoneAndWebPictures(benchmark::State& state)
{
    const Folder jpeg = MakeFolder("JPEG", "jpg", "jpg");
    const Folder webp = MakeFolder("WEBP", "webp", "webp");
    const Folder heic = MakeFolder("HEIC", "heic", "heic-phone", kPhoneThumbBox);
    const Folder bare = MakeFolder("HEIC", "heic", "heic-bare");
    if (jpeg.names.empty() || webp.names.empty() || heic.names.empty() || bare.names.empty()) {
        state.SkipWithError("cannot make the pictures");
        return;
    }
    CThumbWorker worker;
    worker.Start();
    double tJpeg = 0, tWebp = 0, tHeic = 0, tBare = 0;
    for (auto _ : state) {
        tJpeg += FirstScreen(worker, jpeg);
        tWebp += FirstScreen(worker, webp);
        const double h = FirstScreen(worker, heic);
        tHeic += h;
        tBare += FirstScreen(worker, bare);
        state.SetIterationTime(h);
    }
    state.counters["jpeg_ms"] = benchmark::Counter(1000.0 * tJpeg / state.iterations());
    state.counters["webp_ms"] = benchmark::Counter(1000.0 * tWebp / state.iterations());
    state.counters["heic_ms"] = benchmark::Counter(1000.0 * tHeic / state.iterations());
    state.counters["webp_per_jpeg"] = benchmark::Counter(tWebp / tJpeg); // goal <= 1.5
    state.counters["heic_per_jpeg"] = benchmark::Counter(tHeic / tJpeg); // goal <= 3
    state.counters["heic_nothumb_per_jpeg"] = benchmark::Counter(tBare / tJpeg);
}
BENCHMARK(BM_FirstScreenOfPhoneAndWebPictures)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Opening a photo as the editor does: the whole picture read into memory.
double Open(const std::string& path)
{
    const auto start = Clock::now();
    CDib dib;
    const bool ok = dib.InitDibData(path.c_str()) == 1;
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    return ok ? t : -1;
}

void BM_Open12MegapixelHeic(benchmark::State& state)
{
    const std::string jpeg = Picture("photo12.jpg", "JPEG", kPhotoW, kPhotoH);
    const std::string heic = Picture("photo12.heic", "HEIC", kPhotoW, kPhotoH);
    if (jpeg.empty() || heic.empty()) {
        state.SkipWithError("cannot make the pictures");
        return;
    }
    double tJpeg = 0, tHeic = 0;
    for (auto _ : state) {
        const double j = Open(jpeg);
        const double h = Open(heic);
        if (j < 0 || h < 0) {
            state.SkipWithError("a photo did not open");
            return;
        }
        tJpeg += j;
        tHeic += h;
        state.SetIterationTime(h);
    }
    state.counters["jpeg_ms"] = benchmark::Counter(1000.0 * tJpeg / state.iterations());
    state.counters["heic_ms"] = benchmark::Counter(1000.0 * tHeic / state.iterations());
    state.counters["heic_per_jpeg"] = benchmark::Counter(tHeic / tJpeg);
}
BENCHMARK(BM_Open12MegapixelHeic)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace phototypesbench

BENCHMARK_MAIN();
