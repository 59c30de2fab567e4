// Thumbnail of a 24-megapixel photo: the fitted loader (reduced JPEG decode) against a full decode
// and scale, timed in the same run and reported as a ratio.
#include <benchmark/benchmark.h>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/FillEffect.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace thumbsbench {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;
// The photo is 3:2 and the box 4:3, so the width decides the fit: 6000 / 160 = 37.5, and 4000 /
// 37.5 gives a height of about 107. Both checks below therefore compare the width with kBox.cx.
constexpr SIZE kBox{160, 120};

// A photo-like 24-megapixel JPEG: gradients with fine detail, made once per run.
const std::string& Photo()
{
    // The lambda runs on the first call only; an empty path tells the caller that the picture
    // could not be made.
    static const std::string path = [] {
        const std::string dir = (std::filesystem::temp_directory_path() / "mirovel-bench-thumbs").string();
        std::filesystem::create_directories(dir);
        const std::string jpg = dir + "/photo24mp.jpg";
        CDib pic;
        if (!pic.InitDibData(24, kPhotoWidth, kPhotoHeight, 0))
            return std::string();
        const RECT all{0, 0, kPhotoWidth, kPhotoHeight};
        FillGradientPixels(pic, _FillEffect{RGB(30, 90, 200), RGB(250, 200, 60), 1, 0, 0}, all, all);
        for (int y = 0; y < kPhotoHeight; ++y) {
            BYTE* row = pic.RowBits(y);
            // Adds 0 to 22 to every colour byte, not every pixel: at x = 10, y = 5 it is 135 % 23
            // = 20. The cast wraps past 255, so 250 + 22 becomes 16.
            for (int x = 0; x < kPhotoWidth * 3; ++x)
                row[x] = static_cast<BYTE>(row[x] + ((x * 7 + y * 13) % 23));
        }
        const std::string bmp = dir + "/photo24mp.bmp";
        pic.SaveDibData(bmp.c_str());
        ThConvertFileToFile(bmp.c_str(), jpg.c_str(), 90);
        std::filesystem::remove(bmp);
        return jpg;
    }();
    return path;
}

bool Fitted(const std::string& path)
{
    // Used as one buffer, not as 27 headers: 27 x 44 = 1188 bytes, enough for a 40-byte header and
    // 256 colour entries.
    BITMAPINFO info[27];
    BYTE* bits = nullptr;
    const int ok =
        ThLoadFittedDib(info, &bits, nullptr, path.c_str(), kBox, RECT{-1, -1, -1, -1}, 0, RGB(255, 0, 255));
    // Only the pixels are freed; the header is in the local array, so its width can still be read
    // below.
    ThFreeDibBits(bits);
    return ok != 0 && info->bmiHeader.biWidth == kBox.cx;
}

bool FullDecodeAndScale(const std::string& path)
{
    CDib pic;
    // The thumbnail replaces the picture inside pic, so the width read last is the scaled one.
    return pic.InitDibData(path.c_str()) == 1 && pic.CreateThumbail(kBox) && pic.GetImgWidth() == kBox.cx;
}

double Seconds(bool (*f)(const std::string&), const std::string& path, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    // f(path) stands first so that it runs even after an earlier failure; the other way round, &&
    // would skip it and time nothing.
    ok = f(path) && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Thumbnail24MegapixelJpeg(benchmark::State& state)
{
    // Made before the loop, so neither loader's time includes it.
    const std::string& path = Photo();
    if (path.empty()) {
        state.SkipWithError("cannot make the photo");
        return;
    }
    double fitted = 0;
    double full = 0;
    bool ok = true;
    for (auto _ : state) {
        const double f = Seconds(Fitted, path, ok);
        const double r = Seconds(FullDecodeAndScale, path, ok);
        fitted += f;
        full += r;
        state.SetIterationTime(f);
    }
    if (!ok) {
        state.SkipWithError("a thumbnail failed");
        return;
    }
    state.counters["fitted_ms"] = benchmark::Counter(1000.0 * fitted / state.iterations());
    state.counters["full_ms"] = benchmark::Counter(1000.0 * full / state.iterations());
    // Full over fitted, so above 1 the fitted loader is faster: 400 ms against 50 ms gives 8.
    state.counters["speedup"] = benchmark::Counter(full / fitted);
}
BENCHMARK(BM_Thumbnail24MegapixelJpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace thumbsbench

BENCHMARK_MAIN();
