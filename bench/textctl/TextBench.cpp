// One text object's share of a page paint, as the page asks it of the text control: the content
// height, the text drawn, its mask drawn. Timed against filling the object's rectangle three
// times in the same run, and reported as a ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "platform/Afx.h"
#include "platform/ole/Ole.h"
#include "tests/textctl/TextState.h"
#include "textctl/TextCommands.h"

namespace textbench {

constexpr int kWidth = 420;
constexpr int kHeight = 160;

class Canvas {
public:
    Canvas()
    {
        m_dc.CreateCompatibleDC(nullptr);
        m_bmp.CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        // A new memory context holds only a one-pixel bitmap, so nothing could be drawn at full
        // size before this one is selected.
        m_old = m_dc.SelectObject(&m_bmp);
    }
    // Members are destroyed in reverse order, the bitmap before the context, so the bitmap has to
    // be deselected here first.
    ~Canvas() { m_dc.SelectObject(m_old); }
    CDC& DC() { return m_dc; }

private:
    CDC m_dc;
    CBitmap m_bmp;
    CBitmap* m_old = nullptr;
};

double Seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_TextObjectPaint(benchmark::State& state)
{
    const std::string module = std::string(MIROVEL_STAGE_BIN) + "/textctl.so";
    IUnknown* unk = nullptr;
    // Creation is tried only once the module is registered; either failure ends the benchmark.
    if (FAILED(AfxOleRegisterServerModule(module.c_str(), TRUE)) ||
        FAILED(CoCreateInstance(textctl::CLSID_TextCtrl, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                reinterpret_cast<void**>(&unk)))) {
        state.SkipWithError("cannot create the text control");
        return;
    }
    IDispatch* disp = nullptr;
    IViewObject* view = nullptr;
    unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp));
    unk->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view));
    // The driver takes over the reference in disp and releases it when it is destroyed, so disp
    // has no Release of its own below.
    COleDispatchDriver d(disp);
    // The VTS strings join into one byte per argument, and the literal's closing zero ends the
    // list. The zeros passed below are LONG_PTR because variable arguments are read at pointer
    // width.
    static const BYTE cmd[] = VTS_I4 VTS_PTR VTS_PTR VTS_PTR VTS_PTR;
    const auto command = [&](LONG code) {
        LONG r = 0;
        d.InvokeHelper(textctl::DISPID_TextCommand, DISPATCH_METHOD, VT_I4, &r, cmd, code, LONG_PTR(0),
                       LONG_PTR(0), LONG_PTR(0), LONG_PTR(0));
        return r;
    };
    // Three lines of text, the middle one bold.
    IPersistStorage* ps = nullptr;
    unk->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps));
    IStorage* stg = texttest::StorageWith(texttest::StateWriter::Record(
        {{"A page title\n", 0, 280, RGB(20, 40, 160)}, {"in bold, ", 1, 240, 0}, {"then a longer line that wraps", 2, 200, 0}},
        {1, 0}).bytes);
    // The result is kept while the storage and the interface are released, so both go whether or
    // not the load succeeded.
    const bool loaded = stg && SUCCEEDED(ps->Load(stg));
    if (stg)
        stg->Release();
    ps->Release();
    if (!loaded) {
        state.SkipWithError("cannot load the text");
        return;
    }
    Canvas canvas;
    const RECT bounds{0, 0, kWidth, kHeight};
    double text = 0, rects = 0;
    for (auto _ : state) {
        const double t = Seconds([&] {
            d.SetProperty(textctl::DISPID_TextZoom, VT_R4, 100.0);
            benchmark::DoNotOptimize(command(textctl::TXT_CONTENT_HEIGHT));
            // First pass the text, second the mask, each on fresh white so that the mask is not
            // drawn over the text. These two fills count in the text's time: if a fill took 10 us,
            // the text would start at 20 us against a reference of 30 us.
            for (BOOL mask : {FALSE, TRUE}) {
                // Set on each pass because the control keeps the value: the last iteration left it
                // TRUE.
                d.SetProperty(textctl::DISPID_TextMaskDraw, VT_BOOL, mask);
                canvas.DC().FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
                view->Draw(DVASPECT_CONTENT, canvas.DC().GetSafeHdc(), &bounds);
            }
        });
        const double r = Seconds([&] {
            for (int i = 0; i < 3; ++i)
                canvas.DC().FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255 - i));
        });
        text += t;
        rects += r;
        // Only the text's share is the iteration's time; the fills appear in the counters alone.
        state.SetIterationTime(t);
    }
    // Totals are in seconds: 0.05 s over 200 iterations gives 250 us.
    state.counters["text_us"] = benchmark::Counter(1e6 * text / state.iterations());
    state.counters["rects_us"] = benchmark::Counter(1e6 * rects / state.iterations());
    state.counters["ratio"] = benchmark::Counter(text / rects);
    view->Release();
    unk->Release();
}
BENCHMARK(BM_TextObjectPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace textbench

BENCHMARK_MAIN();
