// The file manager's wait for a document's thumbnail: the staged thumbnailer run on a document of
// about 20 MB (a 6-megapixel photograph on an A4 page) at 256 pixels, from its start to its end,
// against decoding the photograph's file and fitting it into 256 pixels in this process, both in
// the same run; time and peak resident memory reported with their ratios.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/common/PageEditor.h"
#include "bench/common/PeakMemory.h"
#include "bench/common/SyntheticPhoto.h"
#include "dibcore/Dib.h"
#include "document/PalOleObj.h"

namespace thumbbench {

constexpr int kSize = 256;
const CRect kPage(0, 0, 827, 1169);

std::filesystem::path Folder()
{
    return benchpage::Folder("mirovel-bench-thumbnailer");
}

// The photograph's file and the saved document holding it.
struct Document {
    std::string photo;
    std::string path;
    Document()
    {
        const std::filesystem::path dir = Folder();
        benchpage::PageEditor editor(kPage);
        for (const char* module : {"/image.so", "/textctl.so"})
            AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE);
        photo = (dir / "photo.bmp").string();
        benchphoto::MakePhoto(6)->SaveDibData(photo.c_str());
        editor.view->InsertImageFile(photo.c_str(), FALSE, FALSE, 40, 40, FALSE, FALSE);
        if (auto* obj = dynamic_cast<CPalOleObj*>(editor.doc->m_pCurPaper->m_objects.GetTail()))
            obj->SetRect(50, 50, 777, 595);
        path = (dir / "page.orv").string();
        editor.doc->OnSaveDocument(path.c_str());
    }
};

const Document& TheDocument()
{
    static Document d;
    return d;
}

// Seconds and peak resident MB of one run of the thumbnailer (its worker process included).
bool RunThumbnailer(const std::string& doc, const std::string& out, double* seconds, double* peakMb)
{
    const std::string exe = std::string(MIROVEL_STAGE_BIN) + "/mirovel-thumbnailer";
    const std::string size = std::to_string(kSize);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(exe.c_str(), exe.c_str(), doc.c_str(), out.c_str(), size.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid)
        return false;
    *seconds = benchpage::SecondsSince(start);
    *peakMb = usage.ru_maxrss / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ThumbnailOf20MbDocument(benchmark::State& state)
{
    const Document& d = TheDocument();
    const std::string out = (Folder() / "thumb.png").string();
    double thumbS = 0, thumbMb = 0, decodeS = 0, decodeMb = 0;
    for (auto _ : state) {
        double s = 0, mb = 0;
        if (!RunThumbnailer(d.path, out, &s, &mb)) {
            state.SkipWithError("the thumbnailer failed");
            return;
        }
        thumbS += s;
        thumbMb = std::max(thumbMb, mb);
        double ds = 0;
        const double dmb = benchmem::PeakAddedMb([&] {
            const auto start = std::chrono::steady_clock::now();
            CDib pic;
            if (pic.InitDibData(d.photo.c_str()) == 1)
                pic.CreateThumbail(SIZE{kSize, kSize});
            ds = benchpage::SecondsSince(start);
        });
        decodeS += ds;
        decodeMb = std::max(decodeMb, dmb);
        state.SetIterationTime(s);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["document_MB"] = benchmark::Counter(std::filesystem::file_size(d.path) / 1048576.0);
    state.counters["thumb_ms"] = benchmark::Counter(1000.0 * thumbS / n);
    state.counters["decode_ms"] = benchmark::Counter(1000.0 * decodeS / n);
    state.counters["time_ratio"] = benchmark::Counter(thumbS / decodeS);
    state.counters["thumb_peak_MB"] = benchmark::Counter(thumbMb);
    state.counters["decode_peak_MB"] = benchmark::Counter(decodeMb);
    state.counters["memory_ratio"] = benchmark::Counter(thumbMb / decodeMb);
}

BENCHMARK(BM_ThumbnailOf20MbDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace thumbbench

BENCHMARK_MAIN();
