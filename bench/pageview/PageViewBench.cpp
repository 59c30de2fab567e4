// The page view's repaint (every scroll, pan or zoom step ends in one): 500 mixed objects (filled
// shapes, arrow lines, groups, rotations) in a 1600 x 1000 client at 25, 100 and 400 percent,
// against the repaint of an empty page in the same run, reported as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/PalDoc.h"
#include "document/PalEllipse.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalLine.h"
#include "document/PalPaper.h"
#include "document/PalRect.h"
#include "view/PalView.h"
#include "imagectl/ImageCommands.h"
#include "textctl/TextCommands.h"
#include "tests/textctl/TextState.h"

namespace pageviewbench {

constexpr int kClientWidth = 1600;
constexpr int kClientHeight = 1000;
constexpr int kObjects = 500;
constexpr int kGroupSize = 3;
// The most the repaints may cost against their references.
constexpr double kMixedTarget = 4.0;
constexpr double kHostedTarget = 5.0;

// The settings of the run stay in a folder of its own.
void Isolate()
{
    static const bool done = [] {
        const auto dir = std::filesystem::temp_directory_path() / "mirovel-bench-pageview";
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return true;
    }();
    (void)done;
}

void Fill(CPalObj* p, int i)
{
    p->m_effect.m_nFlags |= CEffect::kFlagFill;
    p->m_effect.m_nFillType = CEffect::kFillColour;
    p->m_effect.m_crFill = RGB(40 + i * 37 % 200, 60 + i * 53 % 180, 90 + i * 71 % 160);
    p->m_effect.m_logPen.lopnColor = RGB(i * 13 % 256, 0, 0);
    p->m_effect.m_logPen.lopnWidth = POINT{1 + i % 4, 1 + i % 4};
}

// 500 objects over the paper: rectangles and ellipses (some turned), arrow lines and groups.
void Populate(CPalPaper& paper)
{
    const CRect page = paper.m_rectPage;
    int made = 0;
    for (int i = 0; made < kObjects; ++i) {
        const int x = page.left + (i * 97) % (page.Width() - 60);
        const int y = page.top + (i * 61) % (page.Height() - 40);
        switch (i % 5) {
        case 0:
        case 1: {
            CPalObj* p = i % 2 ? static_cast<CPalObj*>(new CPalEllipse(x, y, &paper)) : new CPalRect(x, y, &paper);
            p->SetRect(x, y, x + 30 + i % 40, y + 20 + i % 30);
            Fill(p, i);
            if (i % 3 == 0)
                p->SetAngle(0.1 * (i % 31));
            paper.AddObject(p, FALSE);
            ++made;
            break;
        }
        case 2: {
            auto* line = new CPalLine(x, y, &paper);
            line->SetStartRect(x, y);
            line->m_effect.m_nLineEnd = CPalLine::kEndFilled;
            line->m_effect.m_nLineStart = i % 2 ? CPalLine::kStartOpen : 0;
            line->m_effect.m_logPen.lopnWidth = POINT{1 + i % 6, 1 + i % 6};
            paper.AddObject(line, FALSE);
            ++made;
            break;
        }
        default: {
            // A group of three shapes, turned.
            CObList members;
            for (int k = 0; k < kGroupSize && made < kObjects; ++k, ++made) {
                auto* p = new CPalRect(x + k * 15, y + k * 10, &paper);
                p->SetRect(x + k * 15, y + k * 10, x + k * 15 + 25, y + k * 10 + 18);
                Fill(p, i + k);
                paper.AddObject(p, FALSE);
                p->m_bSelected = TRUE;
            }
            paper.Group(nullptr);
            for (POSITION pos = paper.m_objects.GetHeadPosition(); pos;) {
                auto* p = static_cast<CPalObj*>(paper.m_objects.GetNext(pos));
                p->m_bSelected = FALSE;
                if (p->IsGroup() && p->m_dAngle == 0.0 && i % 2) {
                    p->SetAngle(0.4);
                    p->RelayoutChildren();
                }
            }
            break;
        }
        }
    }
}

struct Editor {
    CWinApp app;
    CPalDoc* doc = nullptr;
    CFrameWnd* frame = nullptr;
    CPalView* view = nullptr;
    CPalPaper empty;

    Editor()
    {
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
        empty.m_pDocument = doc;
        empty.m_rectPage = doc->m_pCurPaper->m_rectPage;
        Populate(*doc->m_pCurPaper);
        frame = new CFrameWnd;
        frame->Create(nullptr, "bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, kClientWidth + 100, kClientHeight + 100));
        app.m_pMainWnd = frame;
        CCreateContext ctx;
        ctx.m_pCurrentDoc = doc;
        view = new CPalView;
        view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, kClientWidth, kClientHeight), frame, 1, &ctx);
        view->m_fFitZoom = 1;
    }
    ~Editor()
    {
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        doc->DeleteContents();
        delete doc;
    }
    void Zoom(float z)
    {
        view->m_ptZoomCentre = CPoint(425, 550);
        view->SetZoom(z, TRUE, CRect(-1, -1, -1, -1));
    }
    double Repaint(CPalPaper* page)
    {
        CPalPaper* kept = doc->m_pCurPaper;
        doc->m_pCurPaper = page;
        CClientDC dc(view);
        view->OnPrepareDC(&dc);
        const auto start = std::chrono::steady_clock::now();
        view->OnDraw(&dc);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        doc->m_pCurPaper = kept;
        return s;
    }
};

Editor& TheEditor()
{
    Isolate();
    static Editor editor;
    // The program's first paint sets up what every later one uses (code, fonts, memory): it is
    // no repaint, so it is made once before any is timed.
    static const bool warm = [] {
        editor.Zoom(100.0f);
        editor.Repaint(editor.doc->m_pCurPaper);
        return true;
    }();
    (void)warm;
    return editor;
}

void BM_RepaintMixedPage(benchmark::State& state)
{
    Editor& e = TheEditor();
    e.Zoom(static_cast<float>(state.range(0)));
    // A zoom that shows or hides the scroll bars resizes the client, and the first paint at a new
    // size takes fresh memory for its off-screen picture: that is the window's cost, not the
    // objects', and is paid before either page is timed.
    e.Repaint(&e.empty);
    double mixed = 0, empty = 0;
    for (auto _ : state) {
        const double m = e.Repaint(e.doc->m_pCurPaper);
        const double r = e.Repaint(&e.empty);
        mixed += m;
        empty += r;
        state.SetIterationTime(m);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["objects"] = benchmark::Counter(static_cast<double>(e.doc->m_pCurPaper->m_objects.GetCount()));
    state.counters["mixed_ms"] = benchmark::Counter(1000.0 * mixed / n);
    state.counters["empty_ms"] = benchmark::Counter(1000.0 * empty / n);
    state.counters["ratio"] = benchmark::Counter(mixed / empty);
    state.counters["target"] = benchmark::Counter(kMixedTarget);
}
BENCHMARK(BM_RepaintMixedPage)->Arg(25)->Arg(100)->Arg(400)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The mixed page repainted with the overlay ruler shown, turned 30 degrees and lengthened, against
// the same repaint without it in the same run.
void BM_RepaintOverlayRuler(benchmark::State& state)
{
    Editor& e = TheEditor();
    e.Zoom(100);
    COverlayRuler& ruler = e.view->m_overlayRuler;
    e.view->m_bShowOverlay = TRUE;
    e.Repaint(e.doc->m_pCurPaper); // lays the ruler out
    const CPoint zone(ruler.m_rcRuler.right - 12, ruler.m_rcRuler.top + 11);
    const CPoint c(ruler.m_ptPivot.x, zone.y);
    const CPoint to = c + CPoint(static_cast<int>(200 * 0.8660254), static_cast<int>(200 * 0.5));
    ruler.OnMouseMove(zone);
    ruler.OnLButtonDown(zone);
    e.Repaint(e.doc->m_pCurPaper); // draws the first outline
    ruler.OnMouseMove(to);
    ruler.OnLButtonUp(to);
    double shown = 0, hidden = 0;
    for (auto _ : state) {
        e.view->m_bShowOverlay = TRUE;
        const double m = e.Repaint(e.doc->m_pCurPaper);
        e.view->m_bShowOverlay = FALSE;
        const double r = e.Repaint(e.doc->m_pCurPaper);
        shown += m;
        hidden += r;
        state.SetIterationTime(m);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["angle_deg"] = benchmark::Counter(ruler.m_dAngle * 180 / COverlayRuler::kPi);
    state.counters["strip_px"] = benchmark::Counter(ruler.m_rcBand.Width());
    state.counters["shown_ms"] = benchmark::Counter(1000.0 * shown / n);
    state.counters["hidden_ms"] = benchmark::Counter(1000.0 * hidden / n);
    state.counters["ratio"] = benchmark::Counter(shown / hidden);
}
BENCHMARK(BM_RepaintOverlayRuler)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// 300 hosted and plain objects in thirds (pictures, texts, rectangles) on a 1920 x 1080 view,
// against 300 rectangles in the same run.
void PopulateHosted(CPalDoc* doc, CPalPaper& hosted, CPalPaper& rects)
{
    const std::string pic = (std::filesystem::temp_directory_path() / "mirovel-bench-hosted.bmp").string();
    CDib dib;
    dib.InitDibData(24, 200, 150, 90);
    dib.SaveDibData(pic.c_str());
    CLSID image = GUID_NULL, text = GUID_NULL;
    CLSIDFromProgID(imagectl::kImageProgID, &image);
    CLSIDFromProgID(textctl::kTextProgID, &text);
    for (int i = 0; i < 300; ++i) {
        const int x = (i * 97) % 780, y = (i * 61) % 1040;
        const CRect r(x, y, x + 70, y + 50);
        auto* plain = new CPalRect(x, y, &rects);
        plain->SetRect(r.left, r.top, r.right, r.bottom);
        Fill(plain, i);
        rects.m_objects.AddTail(plain);
        if (i % 3 == 2) {
            auto* shape = new CPalRect(x, y, &hosted);
            shape->SetRect(r.left, r.top, r.right, r.bottom);
            Fill(shape, i);
            hosted.m_objects.AddTail(shape);
            continue;
        }
        auto* obj = new CPalOleObj(r, &hosted);
        obj->SetKind(i % 3 == 0 ? CPalObj::kKindImage : CPalObj::kKindText);
        auto* item = new CPalItem(doc, obj);
        obj->SetItem(item);
        hosted.m_objects.AddTail(obj);
        if (!item->CreateNewItem(i % 3 == 0 ? image : text))
            continue;
        if (i % 3 == 0) {
            item->InitImageOcx(pic.c_str(), FALSE, FALSE);
            obj->SetRect(r.left, r.top, r.right, r.bottom);
            continue;
        }
        // Two lines of text, the first bold.
        IPersistStorage* ps = nullptr;
        if (FAILED(item->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps))))
            continue;
        if (IStorage* stg = texttest::StorageWith(
                texttest::StateWriter::Record({{"Title\n", 1, 140, RGB(20, 40, 160)}, {"a line of text", 0, 100, 0}},
                                              {0, 0})
                    .bytes)) {
            ps->Load(stg);
            stg->Release();
        }
        ps->Release();
    }
}

void BM_RepaintHostedPage(benchmark::State& state)
{
    Editor& e = TheEditor();
    static CPalPaper hosted, rects;
    static const bool made = [&] {
        for (const char* module : {"/image.so", "/textctl.so"})
            AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE);
        for (CPalPaper* p : {&hosted, &rects}) {
            p->m_pDocument = e.doc;
            p->m_rectPage = e.doc->m_pCurPaper->m_rectPage;
        }
        PopulateHosted(e.doc, hosted, rects);
        e.view->MoveWindow(0, 0, 1920, 1080);
        // Texts render through the main frame's active view.
        e.frame->SetActiveView(e.view);
        return true;
    }();
    (void)made;
    e.Zoom(100.0f);
    // The page as it is first shown, its texts rendered; the repaints after it are timed.
    const double first = e.Repaint(&hosted);
    e.Repaint(&rects);
    double full = 0, plain = 0;
    for (auto _ : state) {
        const double m = e.Repaint(&hosted);
        const double r = e.Repaint(&rects);
        full += m;
        plain += r;
        state.SetIterationTime(m);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["hosted_ms"] = benchmark::Counter(1000.0 * full / n);
    state.counters["rects_ms"] = benchmark::Counter(1000.0 * plain / n);
    state.counters["ratio"] = benchmark::Counter(full / plain);
    state.counters["target"] = benchmark::Counter(kHostedTarget);
    state.counters["first_ms"] = benchmark::Counter(1000.0 * first);
    int live = 0;
    for (POSITION pos = hosted.m_objects.GetHeadPosition(); pos;)
        if (auto* obj = dynamic_cast<CPalOleObj*>(hosted.m_objects.GetNext(pos)))
            live += obj->GetItem() && obj->GetItem()->m_lpObject ? 1 : 0;
    state.counters["controls"] = benchmark::Counter(live);
    int rendered = 0;
    for (POSITION pos = hosted.m_objects.GetHeadPosition(); pos;)
        if (auto* obj = dynamic_cast<CPalOleObj*>(hosted.m_objects.GetNext(pos)))
            rendered += obj->m_pPicture ? 1 : 0;
    state.counters["texts_rendered"] = benchmark::Counter(rendered);
}
BENCHMARK(BM_RepaintHostedPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A text filling the paper (850 x 1100 units, 40 lines) turned into a picture object, against the
// export of the same page at 100 % to a picture file in the same run. The step is undone between iterations.
void BM_TextToPicture(benchmark::State& state)
{
    Editor& e = TheEditor();
    static CPalPaper page;
    static CPalOleObj* text = nullptr;
    static const bool made = [&] {
        for (const char* module : {"/image.so", "/textctl.so"})
            AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + module).c_str(), TRUE);
        page.m_pDocument = e.doc;
        page.m_rectPage = e.doc->m_pCurPaper->m_rectPage;
        e.frame->SetActiveView(e.view);
        CLSID clsid = GUID_NULL;
        CLSIDFromProgID(textctl::kTextProgID, &clsid);
        text = new CPalOleObj(CRect(0, 0, 850, 1100), &page);
        text->SetKind(CPalObj::kKindText);
        auto* item = new CPalItem(e.doc, text);
        text->SetItem(item);
        page.m_objects.AddTail(text);
        if (!item->CreateNewItem(clsid))
            return false;
        std::string lines;
        for (int i = 0; i < 40; ++i)
            lines += "A line of text on a page-sized text object\n";
        IPersistStorage* ps = nullptr;
        if (FAILED(item->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps))))
            return false;
        if (IStorage* stg = texttest::StorageWith(
                texttest::StateWriter::Record({{lines, 0, 140, RGB(20, 40, 160)}}, std::vector<BYTE>(41, 0)).bytes)) {
            ps->Load(stg);
            stg->Release();
        }
        ps->Release();
        text->m_effect.m_nFlags |= CEffect::kFlagShadow;
        text->m_effect.m_sizeShadow = CSize(5, 5);
        return true;
    }();
    if (!made) {
        state.SkipWithError("no text control");
        return;
    }
    CPalPaper* kept = e.doc->m_pCurPaper;
    e.doc->m_pCurPaper = &page;
    e.Zoom(100.0f);
    const std::string exported = (std::filesystem::temp_directory_path() / "mirovel-bench-page.bmp").string();
    double convert = 0, render = 0;
    int converted = 0;
    for (auto _ : state) {
        // Undo makes the document's own page current again.
        e.doc->m_pCurPaper = &page;
        e.view->DeselectAllBut(nullptr, FALSE);
        e.view->SelectPalObj(text, FALSE, FALSE);
        auto start = std::chrono::steady_clock::now();
        converted += e.view->ConvertTextToPicture(text) ? 1 : 0;
        const double c = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        e.doc->OnEditUndo();
        e.doc->m_pCurPaper = &page;
        start = std::chrono::steady_clock::now();
        e.view->ExportPageToFile(exported.c_str(), 100.0f, page.m_rectPage, nullptr);
        render += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        convert += c;
        state.SetIterationTime(c);
    }
    e.view->DeselectAllBut(nullptr, FALSE);
    // The records hold pictures of this page: they go while it is still the current one.
    e.doc->ClearUndo();
    e.doc->m_pCurPaper = kept;
    // The text's control goes now, while the program it lives in is whole.
    page.m_objects.RemoveAll();
    delete text;
    text = nullptr;
    const double n = static_cast<double>(state.iterations());
    state.counters["convert_ms"] = benchmark::Counter(1000.0 * convert / n);
    state.counters["page_render_ms"] = benchmark::Counter(1000.0 * render / n);
    state.counters["ratio"] = benchmark::Counter(convert / render);
    state.counters["converted"] = benchmark::Counter(converted);
}
BENCHMARK(BM_TextToPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace pageviewbench

BENCHMARK_MAIN();
