// The layers pane's cost on a 300-object page: a scroll redraw of the page with the pane shown
// (the view refreshes it after every redraw, nothing changed) against the same redraw with the
// pane hidden; and the one refresh after an object moved (its thumbnail made, its file and list
// cell renewed) against one redraw of the page. Each pair runs in the same process; the figures
// are medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "dialogs/LayersDlg.h"
#include "document/PalDoc.h"
#include "document/PalEllipse.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "view/PalView.h"

namespace layersbench {

constexpr int kObjects = 300;
constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 900;

void Isolate()
{
    static const bool done = [] {
        const auto dir = std::filesystem::temp_directory_path() / "mirovel-bench-layers";
        std::filesystem::create_directories(dir / "tmp");
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        // The layers folder goes under TMPDIR: a run may point it elsewhere (a memory file system
        // keeps a busy disk out of the figures).
        if (!std::getenv("TMPDIR"))
            setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }();
    (void)done;
}

// 300 filled rectangles and ellipses over the paper, every fifth turned.
void Populate(CPalPaper& paper)
{
    for (int i = 0; i < kObjects; ++i) {
        const int x = (i * 97) % 780, y = (i * 61) % 1040;
        CPalObj* p = i % 2 ? static_cast<CPalObj*>(new CPalEllipse(x, y, &paper)) : new CPalRect(x, y, &paper);
        p->SetRect(x, y, x + 40 + i % 30, y + 25 + i % 20);
        p->m_effect.m_nFlags |= CEffect::kFlagFill;
        p->m_effect.m_nFillType = CEffect::kFillColour;
        p->m_effect.m_crFill = RGB(40 + i * 37 % 200, 60 + i * 53 % 180, 90 + i * 71 % 160);
        if (i % 5 == 0)
            p->SetAngle(0.3);
        paper.AddObject(p, FALSE);
    }
}

struct Editor {
    CWinApp app;
    HINSTANCE resources = nullptr;
    CPalDoc* doc = nullptr;
    CFrameWnd* frame = nullptr;
    CPalView* view = nullptr;
    CLayersDlg layers;

    Editor()
    {
        resources = LoadLibrary(MIROVEL_STAGE_BIN "/vantrel.dll");
        if (resources)
            AfxSetResourceHandle(resources);
        doc = new CPalDoc;
        doc->m_bAutoDelete = FALSE;
        doc->OnNewDocument();
        CPageType& pt = doc->m_pageType;
        pt.m_bShowPaper = TRUE;
        pt.m_bShowPaperFrame = FALSE;
        pt.m_nPaperContent = 0;
        pt.m_nDesktopContent = 0;
        pt.m_nPaperWidth = 850;
        pt.m_nPaperHeight = 1100;
        pt.m_nDesktopWidth = 1200;
        pt.m_nDesktopHeight = 1400;
        doc->m_pCurPaper->m_rectPage = CRect(0, 0, 850, 1100);
        Populate(*doc->m_pCurPaper);
        frame = new CFrameWnd;
        frame->Create(nullptr, "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                      CRect(0, 0, kClientWidth + 300, kClientHeight + 100));
        app.m_pMainWnd = frame;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = doc;
        view = new CPalView;
        view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kClientWidth, kClientHeight), frame, 1, &ctx);
        frame->SetActiveView(view);
        view->m_fFitZoom = 1;
        view->m_ptZoomCentre = CPoint(425, 550);
        view->SetZoom(100, TRUE, CRect(-1, -1, -1, -1));
        layers.Create(frame);
        layers.MoveWindow(kClientWidth, 0, 250, kClientHeight);
        layers.ShowWindow(SW_SHOW);
        // The first fill of the list: every thumbnail made.
        layers.m_bDirty = TRUE;
        layers.Refresh();
    }
    ~Editor()
    {
        layers.DestroyWindow();
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        doc->DeleteContents();
        delete doc;
        if (resources)
            FreeLibrary(resources);
    }
    template <class F> static double Time(F f)
    {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // One scroll step: the view repaints, then refreshes the pane as it does after each redraw.
    double ScrollRedraw(int step)
    {
        view->ScrollToPosition(CPoint(0, 40 * (step % 8)));
        return Time([&] {
            CClientDC dc(view);
            view->OnPrepareDC(&dc);
            view->OnDraw(&dc);
            layers.Refresh();
        });
    }
};

Editor& TheEditor()
{
    Isolate();
    static Editor editor;
    return editor;
}

// The median of the samples: a shared machine's stalls do not move it.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_ScrollRedrawLayersShownVsHidden(benchmark::State& state)
{
    Editor& e = TheEditor();
    std::vector<double> shown, hidden;
    int step = 0;
    for (auto _ : state) {
        // Alternating which goes first keeps the order out of the comparison.
        const bool shownFirst = step % 4 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool show = (k == 0) == shownFirst;
            e.layers.ShowWindow(show ? SW_SHOW : SW_HIDE);
            (show ? shown : hidden).push_back(e.ScrollRedraw(step++));
        }
        state.SetIterationTime(shown.back());
    }
    e.layers.ShowWindow(SW_SHOW);
    state.counters["shown_ms"] = benchmark::Counter(1000.0 * Median(shown));
    state.counters["hidden_ms"] = benchmark::Counter(1000.0 * Median(hidden));
    state.counters["ratio"] = benchmark::Counter(Median(shown) / Median(hidden));
}
BENCHMARK(BM_ScrollRedrawLayersShownVsHidden)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_RefreshAfterMoveVsPageRedraw(benchmark::State& state)
{
    Editor& e = TheEditor();
    CObList& objects = e.doc->m_pCurPaper->m_objects;
    auto* moved = static_cast<CPalObj*>(objects.GetAt(objects.FindIndex(kObjects / 2)));
    std::vector<double> refresh, redraw;
    int k = 0;
    for (auto _ : state) {
        // The move: the object's geometry changes, which drops its cached layer picture, and the
        // document marks the pane.
        CRect r = moved->m_rect;
        const int dx = (k++ % 2) ? 7 : -7;
        moved->SetRect(r.left + dx, r.top, r.right + dx + (k % 3), r.bottom);
        e.layers.m_bDirty = TRUE;
        const double f = Editor::Time([&] { e.layers.Refresh(); });
        const double d = Editor::Time([&] {
            CClientDC dc(e.view);
            e.view->OnPrepareDC(&dc);
            e.view->OnDraw(&dc);
        });
        refresh.push_back(f);
        redraw.push_back(d);
        state.SetIterationTime(f);
    }
    state.counters["refresh_ms"] = benchmark::Counter(1000.0 * Median(refresh));
    state.counters["redraw_ms"] = benchmark::Counter(1000.0 * Median(redraw));
    state.counters["ratio"] = benchmark::Counter(Median(refresh) / Median(redraw));
}
BENCHMARK(BM_RefreshAfterMoveVsPageRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace layersbench

BENCHMARK_MAIN();
