// Printing an A4 page of 500 shapes to the PDF printer at 300 dots per inch, against exporting
// the same page at 300 dots per inch in the same run, reported as a ratio; and printing the default
// paper under a cut-out of 3200 x 2100 page units (beyond any picture's size at the printer's
// scale), against the same cut-out at 1600 x 1050, time and peak memory as ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/common/PageEditor.h"
#include "bench/common/PeakMemory.h"
#include "dibcore/DibFile.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "imagectl/ImageCommands.h"
#include "platform/ole/Module.h"
#include "document/PalEllipse.h"
#include "document/PalRect.h"
#include "platform/print/Print.h"
#include "platform/window/MessageBox.h"

namespace printbench {

// A percentage: 300 / 96 = 3.125, times 100.
constexpr float kExportZoom = 312.5f; // 300 dots per inch on a 96 dpi screen
const CRect kPage(0, 0, 827, 1169);
constexpr int kColumns = 20;
constexpr int kRows = 25;

std::filesystem::path Folder()
{
    return benchpage::Folder("mirovel-bench-print");
}

struct Editor : benchpage::PageEditor {
    // The comma operator calls Folder() before the base class is built, drops its result and
    // passes on kPage alone.
    Editor() : PageEditor((Folder(), kPage))
    {
        doc->m_pageType.m_nPaperType = DMPAPER_A4;
        doc->m_pageType.m_nOrientation = DMORIENT_PORTRAIT;
        CPalPaper& paper = *doc->m_pCurPaper;
        // Whole-number cells of 827 / 20 = 41 by 1169 / 25 = 46 units; the remainder stays blank
        // at the right and bottom edges.
        const int w = kPage.Width() / kColumns;
        const int h = kPage.Height() / kRows;
        for (int i = 0; i < kColumns * kRows; ++i) {
            // Row by row: i = 43 is column 3 of row 2, so x = 123 and y = 92.
            const int x = i % kColumns * w, y = i / kColumns * h;
            CPalObj* p = i % 2 ? static_cast<CPalObj*>(new CPalEllipse(x, y, &paper))
                               : static_cast<CPalObj*>(new CPalRect(x, y, &paper));
            // Three units in from each side of the cell, which keeps neighbouring shapes 6 units
            // apart.
            p->SetRect(x + 3, y + 3, x + w - 3, y + h - 3);
            p->m_effect.m_logPen.lopnColor = RGB(i * 37 % 256, i * 91 % 256, i * 53 % 256);
            p->m_effect.m_logPen.lopnWidth = POINT{3, 3};
            paper.AddObject(p, FALSE);
        }
        view->m_selection.RemoveAll();
        // The print dialog and the PDF printer's file question answered as a user would.
        MvSetModalHook([](MvModalQuestion& q) {
            // Only the question that takes a file name is given one; any other is simply accepted.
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
        // A PDF left by an earlier print would make the existence check below pass even if this
        // print wrote nothing.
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
    // Built on the first call and shared by the benchmarks below, so whatever one of them changes
    // in the document must be put back before it ends.
    static Editor editor;
    return editor;
}

void BM_PrintA4Of500ShapesAt300Dpi(benchmark::State& state, const char* exportName)
{
    Editor& e = TheEditor();
    double printed = 0, exported = 0;
    // Print and export take turns within each iteration, but only the print is given to the
    // library as the iteration's time.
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
    // A ratio of totals, not a mean of ratios: prints of 2 s and 4 s against exports of 1 s and 4
    // s give 6 / 5 = 1.2, where the mean of the ratios would be 1.5.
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

// The default paper alone on the page, under one cut-out (a 320 x 210 picture with its alpha)
// whose size the benchmark sets; the shapes wait aside.
void BM_PrintLargeCutOut(benchmark::State& state)
{
    Editor& e = TheEditor();
    CPalDoc& doc = *e.doc;
    CPalPaper& paper = *doc.m_pCurPaper;
    CPageType& pt = doc.m_pageType;
    const int paperW = pt.m_nPaperWidth, paperH = pt.m_nPaperHeight;
    CObList shapes;
    // The list holds pointers, so this copies them and the RemoveAll after it destroys no shape.
    // They must go back before this function returns, because the editor is shared.
    shapes.AddTail(&paper.m_objects);
    paper.m_objects.RemoveAll();
    pt.m_nPaperWidth = 640;
    pt.m_nPaperHeight = 480;

    // Registered before the lookup by ProgID below, which needs the module's class to be known.
    AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), TRUE);
    const std::string pic = (Folder() / "cutout.bmp").string();
    CDib dib, alpha;
    dib.InitDibData(24, 320, 210, 70);
    dib.SaveDibData(pic.c_str());
    alpha.InitDibData(8, 320, 210, 255);
    // The alpha lies beside the picture under the name ConRgnFileName derives from it. Both files
    // are written before the item is given the picture's path.
    alpha.SaveDibData(ConRgnFileName(pic.c_str()));
    CLSID image = GUID_NULL;
    CLSIDFromProgID(imagectl::kImageProgID, &image);
    // The 10 x 10 rectangle is only a start: sized() sets the real one before each print.
    auto* obj = new CPalOleObj(CRect(0, 0, 10, 10), &paper);
    obj->SetKind(CPalObj::kKindImage);
    auto* item = new CPalItem(e.doc, obj);
    obj->SetItem(item);
    paper.m_objects.AddTail(obj);
    // The picture is loaded only if the control could be created. A failure does not return here,
    // since the page has still to be restored below.
    const bool hosted = item->CreateNewItem(image) && item->InitImageOcx(pic.c_str(), FALSE, FALSE);
    // Centred on the paper.
    auto sized = [&](int w, int h) { obj->SetRect(320 - w / 2, 240 - h / 2, 320 + w / 2, 240 + h / 2); };

    double large = 0, reference = 0;
    bool ok = hosted;
    for (auto _ : state) {
        bool printed = false;
        // Around the centre (320, 240) this runs from -1280 to 1920 across and from -810 to 1290
        // down, far past the 640 x 480 paper on every side. The reference covers a quarter of that
        // area and also overlaps the paper on every side.
        sized(3200, 2100);
        const double l = e.Print(printed);
        // One failed print keeps ok false for good, and the loop runs on, so that the clean-up
        // after it is reached.
        ok = ok && printed;
        sized(1600, 1050);
        const double r = e.Print(printed);
        ok = ok && printed;
        large += l;
        reference += r;
        state.SetIterationTime(l);
    }
    double largePeak = 0, referencePeak = 0;
    // Peak memory is taken from prints of its own after the loop, so measuring it cannot disturb
    // the times.
    if (ok) {
        bool printed = false;
        sized(3200, 2100);
        largePeak = benchmem::PeakAddedMb([&] { e.Print(printed); });
        sized(1600, 1050);
        referencePeak = benchmem::PeakAddedMb([&] { e.Print(printed); });
    }

    // The list lets go of the object before it is deleted, so it never holds a dangling pointer;
    // then the shapes return in their old order.
    paper.m_objects.RemoveAll();
    delete obj;
    paper.m_objects.AddTail(&shapes);
    pt.m_nPaperWidth = paperW;
    pt.m_nPaperHeight = paperH;
    // Reported only now, with the shapes and the paper size back in place.
    if (!ok) {
        state.SkipWithError("the cut-out could not be hosted or the PDF printer wrote nothing");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["large_ms"] = benchmark::Counter(1000.0 * large / n);
    state.counters["reference_ms"] = benchmark::Counter(1000.0 * reference / n);
    state.counters["time_ratio"] = benchmark::Counter(large / reference);
    state.counters["large_peak_MB"] = benchmark::Counter(largePeak);
    state.counters["reference_peak_MB"] = benchmark::Counter(referencePeak);
    // Without the test, a reference print that added no measurable memory would divide by zero;
    // the counter shows 0 instead.
    state.counters["peak_ratio"] = benchmark::Counter(referencePeak > 0 ? largePeak / referencePeak : 0);
}
BENCHMARK(BM_PrintLargeCutOut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace printbench

BENCHMARK_MAIN();
