// Printing an A4 page of 500 shapes to the PDF printer at 300 dots per inch, against exporting
// the same page at 300 dots per inch in the same run, reported as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/common/PageEditor.h"
#include "document/PalEllipse.h"
#include "document/PalRect.h"
#include "platform/print/Print.h"
#include "platform/window/MessageBox.h"

namespace printbench {

constexpr float kExportZoom = 312.5f; // 300 dots per inch on a 96 dpi screen
const CRect kPage(0, 0, 827, 1169);
constexpr int kColumns = 20;
constexpr int kRows = 25;

std::filesystem::path Folder()
{
    return benchpage::Folder("mirovel-bench-print");
}

struct Editor : benchpage::PageEditor {
    Editor() : PageEditor((Folder(), kPage))
    {
        doc->m_pageType.m_nPaperType = DMPAPER_A4;
        doc->m_pageType.m_nOrientation = DMORIENT_PORTRAIT;
        CPalPaper& paper = *doc->m_pCurPaper;
        const int w = kPage.Width() / kColumns;
        const int h = kPage.Height() / kRows;
        for (int i = 0; i < kColumns * kRows; ++i) {
            const int x = i % kColumns * w, y = i / kColumns * h;
            CPalObj* p = i % 2 ? static_cast<CPalObj*>(new CPalEllipse(x, y, &paper))
                               : static_cast<CPalObj*>(new CPalRect(x, y, &paper));
            p->SetRect(x + 3, y + 3, x + w - 3, y + h - 3);
            p->m_effect.m_logPen.lopnColor = RGB(i * 37 % 256, i * 91 % 256, i * 53 % 256);
            p->m_effect.m_logPen.lopnWidth = POINT{3, 3};
            paper.AddObject(p, FALSE);
        }
        view->m_selection.RemoveAll();
        // The print dialog and the PDF printer's file question answered as a user would.
        MvSetModalHook([](MvModalQuestion& q) {
            if (MvAsCommonDialog(q))
                q.fileName = (Folder() / "page.pdf").c_str();
            return IDOK;
        });
    }
    ~Editor() { MvSetModalHook(nullptr); }
    // FALSE when no PDF came out.
    double Print(bool& ok)
    {
        const std::filesystem::path pdf = Folder() / "page.pdf";
        std::filesystem::remove(pdf);
        const auto start = std::chrono::steady_clock::now();
        view->DoFilePrint(nullptr);
        const double s = benchpage::SecondsSince(start);
        ok = std::filesystem::exists(pdf);
        return s;
    }
};

Editor& TheEditor()
{
    static Editor editor;
    return editor;
}

void BM_PrintA4Of500ShapesAt300Dpi(benchmark::State& state, const char* exportName)
{
    Editor& e = TheEditor();
    double printed = 0, exported = 0;
    for (auto _ : state) {
        bool ok = false;
        const double p = e.Print(ok);
        if (!ok) {
            state.SkipWithError("the PDF printer wrote nothing");
            return;
        }
        const double x = e.Export(Folder() / exportName, kExportZoom);
        printed += p;
        exported += x;
        state.SetIterationTime(p);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["print_ms"] = benchmark::Counter(1000.0 * printed / n);
    state.counters["export_ms"] = benchmark::Counter(1000.0 * exported / n);
    state.counters["ratio"] = benchmark::Counter(printed / exported);
    state.counters["pdf_bytes"] =
        benchmark::Counter(static_cast<double>(std::filesystem::file_size(Folder() / "page.pdf")));
}
BENCHMARK_CAPTURE(BM_PrintA4Of500ShapesAt300Dpi, vs_png, "page.png")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_PrintA4Of500ShapesAt300Dpi, vs_jpeg, "page.jpg")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace printbench

BENCHMARK_MAIN();
