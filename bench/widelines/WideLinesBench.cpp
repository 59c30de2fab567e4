// A saved page of 3,000 lines of the widest pen, with filled arrows at both ends, opened and
// repainted at the fit zoom, against the same page with plain ends in the same run: the ends cost
// with what is on the screen, as the lines' bodies do.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/common/PageEditor.h"
#include "document/PalArchive.h"
#include "document/PalLine.h"

namespace widelinesbench {

constexpr int kLines = 3000;
constexpr double kTarget = 2.0;
const CRect kPage(0, 0, 640, 480);

std::filesystem::path Folder()
{
    return benchpage::Folder("mirovel-bench-widelines");
}

struct Editor : benchpage::PageEditor {
    Editor() : PageEditor((Folder(), kPage)) {}

    // The lines criss-cross the paper in every direction.
    void Populate(bool arrows)
    {
        CPalPaper& paper = *doc->m_pCurPaper;
        for (int i = 0; i < kLines; ++i) {
            const int x = (i * 97) % kPage.Width(), y = (i * 61) % kPage.Height();
            const int x2 = (i * 193 + 211) % kPage.Width(), y2 = (i * 149 + 97) % kPage.Height();
            auto* line = new CPalLine(x, y, &paper);
            line->SetStartRect(x, y);
            line->SetRect(x, y, x2 == x ? x + 1 : x2, y2 == y ? y + 1 : y2);
            line->m_effect.m_logPen.lopnWidth = POINT{PalArchive::kMaxPenWidth, PalArchive::kMaxPenWidth};
            line->m_effect.m_logPen.lopnColor = RGB(i * 13 % 256, i * 7 % 256, 90);
            if (arrows) {
                line->m_effect.m_nLineFlag = 1;
                line->m_effect.m_nLineStart = CPalLine::kStartFilled;
                line->m_effect.m_nLineEnd = CPalLine::kEndFilled;
            }
            paper.AddObject(line, FALSE);
        }
    }
    std::string Save(bool arrows)
    {
        view->StartNewPage();
        Populate(arrows);
        const std::string path = (Folder() / (arrows ? "arrows.orv" : "plain.orv")).string();
        doc->OnSaveDocument(path.c_str());
        return path;
    }
    // Open, fit, and the first paint.
    double OpenAndPaint(const std::string& path)
    {
        const auto start = std::chrono::steady_clock::now();
        doc->OpenPageDocument(path.c_str());
        view->ZoomToFit();
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        view->OnDraw(&dc);
        return benchpage::SecondsSince(start);
    }
    double Repaint()
    {
        const auto start = std::chrono::steady_clock::now();
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        view->OnDraw(&dc);
        return benchpage::SecondsSince(start);
    }
};

void BM_OpenWideArrowLinesAtFit(benchmark::State& state)
{
    Editor e;
    const std::string arrows = e.Save(true), plain = e.Save(false);
    // The first open sets up what every later one uses.
    e.OpenAndPaint(plain);
    double withArrows = 0, without = 0, repaintArrows = 0, repaintPlain = 0;
    for (auto _ : state) {
        const double a = e.OpenAndPaint(arrows);
        const double ra = e.Repaint();
        const double p = e.OpenAndPaint(plain);
        const double rp = e.Repaint();
        withArrows += a;
        without += p;
        repaintArrows += ra;
        repaintPlain += rp;
        state.SetIterationTime(a);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lines"] = benchmark::Counter(kLines);
    state.counters["arrows_ms"] = benchmark::Counter(1000.0 * withArrows / n);
    state.counters["plain_ms"] = benchmark::Counter(1000.0 * without / n);
    state.counters["ratio"] = benchmark::Counter(withArrows / without);
    state.counters["repaint_ratio"] = benchmark::Counter(repaintArrows / repaintPlain);
    state.counters["target"] = benchmark::Counter(kTarget);
}
BENCHMARK(BM_OpenWideArrowLinesAtFit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace widelinesbench

BENCHMARK_MAIN();
