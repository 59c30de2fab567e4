// Exporting an A4 page (827 x 1169 units: a 12-megapixel picture, a text and shapes) at 300 dots
// per inch (zoom 312.5) to JPEG and PNG, against one rendering of the same page into a picture in
// the same run, reported as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dibcore/Dib.h"
#include "document/PalDoc.h"
#include "document/PalEllipse.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "imagectl/ImageCommands.h"
#include "textctl/TextCommands.h"
#include "view/PalView.h"
#include "bench/common/PageEditor.h"

namespace exportbench {

// A percentage: 300 dots per inch over the 96 of zoom 100 is 3.125.
constexpr float kZoom = 312.5f;
const CRect kPage(0, 0, 827, 1169);

std::filesystem::path Folder()
{
    return benchpage::Folder("mirovel-bench-export");
}

// Sets the frame and pen before the object joins the page. The object is handed over as a raw
// pointer and is not deleted here.
void Shape(CPalPaper& paper, CPalObj* p, const CRect& r, COLORREF c)
{
    p->SetRect(r.left, r.top, r.right, r.bottom);
    p->m_effect.m_logPen.lopnColor = c;
    p->m_effect.m_logPen.lopnWidth = POINT{12, 12};
    paper.AddObject(p, FALSE);
}

struct Editor : benchpage::PageEditor {
    // The inner parentheses make this a comma expression: Folder runs first, before the base class
    // is built, its result is dropped and only the page size is passed on.
    Editor() : PageEditor((Folder(), kPage))
    {
        const std::filesystem::path dir = Folder();
        // Both modules are registered before the picture and the text control are inserted further
        // down.
        for (const char* module : {"/image.so", "/textctl.so"})
            AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE);
        CPalPaper& paper = *doc->m_pCurPaper;

        // A 4000 x 3000 picture of gradients, scaled onto the upper half of the page.
        const std::string pic = (dir / "photo.bmp").string();
        CDib dib;
        dib.InitDibData(24, 4000, 3000, 0);
        for (int y = 0; y < 3000; ++y) {
            BYTE* row = dib.RowBits(y);
            for (int x = 0; x < 4000; ++x) {
                // Blue rises from left to right and green from top to bottom, each reaching 254;
                // the red term adds fine detail, so the picture is not all smooth gradient.
                row[3 * x] = static_cast<BYTE>(x * 255 / 4000);
                row[3 * x + 1] = static_cast<BYTE>(y * 255 / 3000);
                row[3 * x + 2] = static_cast<BYTE>((x ^ y) & 0xFF);
            }
        }
        dib.SaveDibData(pic.c_str());
        view->InsertImageFile(pic.c_str(), FALSE, FALSE, 40, 40, FALSE, FALSE);
        // The picture just inserted is expected at the end of the list; if another kind of object
        // is there, nothing is resized. The frame of 727 x 545 keeps the 4:3 shape.
        if (auto* obj = dynamic_cast<CPalOleObj*>(paper.m_objects.GetTail()))
            obj->SetRect(50, 50, 777, 595);
        view->InsertTextControl(80, 650, 700, 800, FALSE);
        Shape(paper, new CPalRect(60, 850, &paper), CRect(60, 850, 400, 1100), RGB(0, 0, 0));
        Shape(paper, new CPalEllipse(450, 850, &paper), CRect(450, 850, 780, 1100), RGB(200, 30, 30));
        view->m_selection.RemoveAll();
    }
    // Both wrappers fix the same zoom, which the ratio relies on to compare equal amounts of
    // rendering.
    double RenderWhole() { return PageEditor::RenderWhole(kZoom); }
    double Export(const char* name) { return PageEditor::Export(Folder() / name, kZoom); }
};

// The page is built on the first call and shared by the JPEG and PNG runs. The benchmark calls
// this ahead of its loop, so the building is not timed.
Editor& TheEditor()
{
    static Editor editor;
    return editor;
}

// Export and rendering alternate within each iteration, so a slow spell on the machine tends to
// touch both. Only the export is reported as iteration time.
void BM_ExportA4At300Dpi(benchmark::State& state, const char* name)
{
    Editor& e = TheEditor();
    double exported = 0, rendered = 0;
    for (auto _ : state) {
        const double x = e.Export(name);
        const double r = e.RenderWhole();
        exported += x;
        rendered += r;
        state.SetIterationTime(x);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["export_ms"] = benchmark::Counter(1000.0 * exported / n);
    state.counters["render_ms"] = benchmark::Counter(1000.0 * rendered / n);
    state.counters["ratio"] = benchmark::Counter(exported / rendered);
    // Taken after the loop, so it is the size of the file as the last export left it.
    state.counters["bytes"] =
        benchmark::Counter(static_cast<double>(std::filesystem::file_size(Folder() / name)));
}
BENCHMARK_CAPTURE(BM_ExportA4At300Dpi, jpeg, "page.jpg")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ExportA4At300Dpi, png, "page.png")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace exportbench

BENCHMARK_MAIN();
