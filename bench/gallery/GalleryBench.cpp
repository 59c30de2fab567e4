// The effect gallery's wait on a category switch: the folder emptied, the 24 colour-balance
// variants of a 12-megapixel picture made as files and the folder listed again, against a plain
// copy of that picture. Both run in the same process; the ratio is what counts.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/Aid.h"
#include "browser/FileItem.h"
#include "dialogs/EffectGalleryDlg.h"
#include "dibcore/Dib.h"

namespace gallerybench {

const CString& Folder()
{
    static const CString folder = [] {
        const auto dir = std::filesystem::temp_directory_path() / "mirovel-bench-gallery";
        std::filesystem::create_directories(dir / "Effects");
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        return CString((dir / "Effects").c_str());
    }();
    return folder;
}

// 4000 x 3000 with a gradient, so the thumbnail's scaling has real work.
CDib& Picture()
{
    static CDib pic;
    if (!pic.IsValid()) {
        pic.InitDibData(24, 4000, 3000, 0);
        for (int y = 0; y < 3000; ++y) {
            BYTE* row = pic.RowBits(y);
            for (int x = 0; x < 4000; ++x) {
                row[3 * x] = static_cast<BYTE>(x);
                row[3 * x + 1] = static_cast<BYTE>(y);
                row[3 * x + 2] = static_cast<BYTE>(x + y);
            }
        }
    }
    return pic;
}

void BM_CopyPicture(benchmark::State& state)
{
    CDib& pic = Picture();
    for (auto _ : state) {
        CDib copy;
        benchmark::DoNotOptimize(copy.CopyDib(&pic));
    }
}
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMillisecond);

void BM_CategorySwitch(benchmark::State& state)
{
    CDib& pic = Picture();
    const CString& folder = Folder();
    for (auto _ : state) {
        CAid::DeleteFolderFiles(folder);
        const int made =
            CEffectGalleryDlg::MakeVariantFiles(pic, effectColorBalance, 0, SIZE{98, 98}, folder);
        CBrowserFiles files;
        files.ScanFolder(folder, 0, TRUE);
        if (made != 24 || files.GetCount() != 24)
            state.SkipWithError("the variants were not made");
        benchmark::DoNotOptimize(files.GetCount());
    }
}
BENCHMARK(BM_CategorySwitch)->Unit(benchmark::kMillisecond);

} // namespace gallerybench

BENCHMARK_MAIN();
