// Effects on a 12-megapixel picture, timed against a plain copy of the same picture in the same
// run and reported as ratios, with the thread count used. With --sheet=photo,out.png it instead
// draws every effect's variants on the photo into one contact sheet.
#include <benchmark/benchmark.h>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/DibRegion.h"
#include "dibcore/FillEffect.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace effectsbench {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

using Effect = std::function<BOOL(CDib&)>;

// A photo-like 12-megapixel picture: gradients with fine detail, made once per run.
const CDib& Picture()
{
    static CDib pic;
    // Validity doubles as the mark that the picture has been made, so later calls return it at
    // once.
    if (!pic.IsValid()) {
        pic.InitDibData(24, kWidth, kHeight, 0);
        const RECT all{0, 0, kWidth, kHeight};
        FillGradientPixels(pic, _FillEffect{RGB(30, 90, 200), RGB(250, 200, 60), 1, 0, 0}, all, all);
        for (int y = 0; y < kHeight; ++y) {
            BYTE* row = pic.RowBits(y);
            // Adds 0 to 22 to every colour byte in a repeating pattern. The sum wraps at 256, so
            // 250 + 10 becomes 4 and bright areas get sharp jumps.
            for (int x = 0; x < kWidth * 3; ++x)
                row[x] = static_cast<BYTE>(row[x] + ((x * 7 + y * 13) % 23));
        }
    }
    return pic;
}

// Half the width and height of the main picture, built on the first call and then reused.
const CDib& SecondPicture()
{
    static CDib pic;
    if (!pic.IsValid()) {
        pic.InitDibData(24, kWidth / 2, kHeight / 2, 0);
        const RECT all{0, 0, kWidth / 2, kHeight / 2};
        FillGradientPixels(pic, _FillEffect{RGB(250, 20, 90), RGB(20, 250, 60), 0, 1, 0}, all, all);
    }
    return pic;
}

// An ellipse in the box from (800, 600) to (3200, 2400). The region has the size of the main
// picture, so its coordinates apply to that picture's pixels directly.
const CDibRegion& Selection()
{
    static CDibRegion rgn;
    if (!rgn.IsValid()) {
        rgn.InitRegion(kWidth, kHeight, 255);
        rgn.AddSelect(RECT{kWidth / 5, kHeight / 5, kWidth * 4 / 5, kHeight * 4 / 5}, RGN_SHAPE_ELLIPSE);
    }
    return rgn;
}

// Runs f once and returns its time. The flag is only ever lowered: f stands left of the &&, so it
// runs even after an earlier failure, and the caller must start with true.
double Seconds(const std::function<bool()>& f, bool& ok)
{
    const auto start = std::chrono::steady_clock::now();
    ok = f() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the effect on a fresh copy against the copy itself; the ratio of the two is the figure.
void Run(benchmark::State& state, const Effect& effect, double target)
{
    DibSetEffectThreads(static_cast<int>(state.range(0)));
    const CDib& base = Picture();
    double copy = 0;
    double work = 0;
    bool ok = true;
    for (auto _ : state) {
        // A new picture for every iteration, so each effect starts from the untouched base and not
        // from the result of the one before.
        CDib pic;
        const double c = Seconds([&] { return pic.CopyDib(&base) != FALSE; }, ok);
        const double e = Seconds([&] { return effect(pic) != FALSE; }, ok);
        copy += c;
        work += e;
        // Only the effect counts as iteration time; the copy shows up in the counters alone.
        state.SetIterationTime(e);
    }
    // After a failure the times mean nothing, so the run is marked as an error and no ratio is
    // reported.
    if (!ok) {
        state.SkipWithError("an effect failed");
        return;
    }
    // Read back instead of repeating the argument, which can be 0.
    state.counters["threads"] = DibGetEffectThreads();
    state.counters["copy_ms"] = 1000.0 * copy / state.iterations();
    state.counters["effect_ms"] = 1000.0 * work / state.iterations();
    // Total over total, so slow iterations weigh more: copies of 10 and 30 ms with effects of 100
    // ms each give 200 / 40 = 5, not the mean of 10 and 3.3.
    state.counters["ratio"] = work / copy;
    // Printed beside the ratio for the reader; nothing here compares the two.
    state.counters["target"] = target;
    DibSetEffectThreads(0);
}

// Targets use the unit of the ratio, multiples of one picture copy. If the copy takes 10 ms, a
// target of 5 stands for 50 ms.
constexpr double kColourTarget = 5;
constexpr double kFilterTarget = 25;
constexpr double kDeformTarget = 40;

// The name becomes the benchmark's name. The effect changes the picture in place and returns FALSE
// on failure, which ends up in the flag kept by Run.
struct Case {
    const char* name;
    Effect effect;
    double target;
};

// Built once and kept for the whole run. A new effect needs only a line here, since main registers
// whatever the list holds.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> all = {
        {"Colour/Contrast", [](CDib& d) { return d.Contrast(1.5, 0, 0, 0x808080); }, kColourTarget},
        {"Colour/Gramma", [](CDib& d) { return d.Gramma(70, 0, 0); }, kColourTarget},
        {"Colour/ColorBalana", [](CDib& d) { return d.ColorBalana(48, -48, 0); }, kColourTarget},
        {"Colour/Brightness", [](CDib& d) { return d.Brightness(60); }, kColourTarget},
        {"Colour/ColorMask", [](CDib& d) { return d.ColorMask(RGB(255, 0, 255), 55, 0); }, kColourTarget},
        {"Tone/LensSepia", [](CDib& d) { return d.LensEffect(5, 1, 50); }, kColourTarget},
        {"Tone/LensWarm", [](CDib& d) { return d.LensEffect(1, 1, 50); }, kColourTarget},
        {"Filter/Blur", [](CDib& d) { return d.DoFilter(1, 1); }, kFilterTarget},
        {"Filter/Sharp", [](CDib& d) { return d.DoFilter(2, 1); }, kFilterTarget},
        {"Filter/Noise", [](CDib& d) { return d.DoFilter(3, 1); }, kFilterTarget},
        {"Filter/Double", [](CDib& d) { return d.DoFilter(4, 1); }, kFilterTarget},
        {"Filter/Check", [](CDib& d) { return d.DoFilter(5, 1); }, kFilterTarget},
        {"Filter/Painting", [](CDib& d) { return d.DoFilter(6, 1); }, kFilterTarget},
        {"Emboss", [](CDib& d) { return d.DoEmboss(1, 3); }, kFilterTarget},
        {"Mask/Picture",
         [](CDib& d) {
             // The rectangle spans the whole second picture, 2000 x 1500, so it has to follow the
             // size set in SecondPicture.
             return d.Mask(&SecondPicture(), 2, 50, POINT{500, 400}, RECT{0, 0, kWidth / 2, kHeight / 2});
         },
         kFilterTarget},
        {"Fuzzy/Heart", [](CDib& d) { return d.Fuzzy(RGB(255, 255, 255), 50, 5); }, kFilterTarget},
        {"Fuzzy/Region", [](CDib& d) { return d.RgnFuzzy(&Selection(), RGB(255, 255, 255), 50, 1); },
         kFilterTarget},
        {"Deform/Spiral", [](CDib& d) { return d.Spiral(240, 255); }, kDeformTarget},
        {"Deform/Twist", [](CDib& d) { return d.Twist(270, 3, 4, 0, 255); }, kDeformTarget},
        {"Deform/Wave", [](CDib& d) { return d.Wave(90, 4, 10, 1, 255); }, kDeformTarget},
        {"Deform/Rotate3D", [](CDib& d) { return d.Rotate3D(60, 10, 0, 255); }, kDeformTarget},
        {"Deform/Drop", [](CDib& d) { return d.Drop(0.5, 0.5, 90, 9, 20); }, kDeformTarget},
    };
    return all;
}

// ---- contact sheet ---------------------------------------------------------------------------

constexpr SIZE kCell{250, 170};
// Ten less than the cell each way, which leaves a margin of 5 pixels around a full-size thumbnail.
constexpr SIZE kThumb{240, 160};
// Variants in a row, without the unchanged picture in front; the sheet is therefore 13 cells wide.
// No row may hold more than this.
constexpr int kColumns = 12;

// The flag marks effects that may change the picture's size; DrawSheet scales their results back
// to a thumbnail so that they fit a cell.
struct Variant {
    Effect effect;
    bool resizes;
};

// Every variant the gallery and the pages show, one row per family.
std::vector<std::vector<Variant>> SheetRows(const CDib& second)
{
    std::vector<std::vector<Variant>> rows;
    // Adding a row can move the earlier ones in memory, so a reference from this function holds
    // only until the next call. Each row is filled completely before the next is begun.
    auto row = [&rows]() -> std::vector<Variant>& { return rows.emplace_back(); };
    auto& contrast = row();
    // Factors run from 0.25 to 2 in steps of 0.25, with 1 at p = 3.
    for (int p = 0; p < 8; ++p)
        contrast.push_back({[p](CDib& d) { return d.Contrast((p + 1) / 4.0, 0, 0, 0x808080); }, false});
    auto& gamma = row();
    for (int p = 0; p < 9; ++p)
        gamma.push_back({[p](CDib& d) { return d.Gramma(10 * p + 15, 0, 0); }, false});
    const int levels[3] = {-48, 0, 48};
    // A pointer and not a reference, because it has to move on to a second row halfway through.
    std::vector<Variant>* balance = &row();
    for (int r : levels)
        for (int g : levels)
            for (int b : levels) {
                // Equal shifts of all three channels are left out here; the row after this covers
                // them. That leaves 27 - 3 = 24 variants.
                if (r == g && g == b)
                    continue;
                // The 24 variants fill exactly two rows: the thirteenth finds the first row full
                // and opens the next.
                if (balance->size() == kColumns)
                    balance = &row();
                balance->push_back({[r, g, b](CDib& d) { return d.ColorBalana(r, g, b); }, false});
            }
    auto& shift = row();
    for (int v : {-60, -50, -40, -30, -20, -10, 10, 20, 30, 40, 50, 60})
        shift.push_back({[v](CDib& d) { return d.ColorBalana(v, v, v); }, false});
    auto& bright = row();
    for (int v : {-150, -100, -50, 50, 100, 150})
        bright.push_back({[v](CDib& d) { return d.Brightness(v); }, false});
    auto& lens = row();
    for (int k = 1; k <= 6; ++k)
        lens.push_back({[k](CDib& d) { return d.LensEffect(k, 1, 50); }, false});
    for (int k = 1; k <= 6; ++k)
        lens.push_back({[k](CDib& d) { return d.LensEffect(k, 1, 100); }, false});
    auto& emboss = row();
    for (int p = 0; p < 6; ++p)
        emboss.push_back({[p](CDib& d) { return d.DoEmboss(p + 1, 3); }, false});
    for (int p = 0; p < 6; ++p)
        emboss.push_back({[p](CDib& d) { return d.DoFilter(p + 1, 1); }, false});
    auto& fuzzy = row();
    for (int p = 0; p < 6; ++p)
        fuzzy.push_back({[p](CDib& d) { return d.Fuzzy(RGB(255, 255, 255), 50, p); }, false});
    for (int p = 0; p < 6; ++p)
        fuzzy.push_back({[p](CDib& d) { return d.Fuzzy(RGB(20, 40, 120), p * 20, 0); }, false});
    auto& masks = row();
    // Gives 85, 70, 55, 40, 25 and 10 for the second argument.
    for (int q = 0; q < 6; ++q)
        masks.push_back({[q](CDib& d) { return d.ColorMask(RGB(255, 0, 255), 85 - 15 * q, 0); }, false});
    for (int op = 0; op < 6; ++op)
        masks.push_back({[op](CDib& d) { return d.ColorMask(RGB(40, 160, 255), 50, op); }, false});
    auto& laid = row();
    // These effects refer to the second picture and run after this function has returned, so the
    // caller must keep it alive as long as the rows.
    for (int op = 0; op < 6; ++op)
        laid.push_back({[op, &second](CDib& d) {
                            CDib m;
                            m.CopyDib(&second);
                            // Scaling works on a private copy, which leaves the shared second
                            // picture at full size for the next variant. For a 240 x 160 picture
                            // the mask becomes 120 x 80 and the point below is (60, 40).
                            m.Scale(d.GetImgWidth() / 2, d.GetImgHeight() / 2, 0);
                            return d.Mask(&m, op, 40, POINT{d.GetImgWidth() / 4, d.GetImgHeight() / 4},
                                          RECT{0, 0, m.GetImgWidth(), m.GetImgHeight()});
                        },
                        false});
    for (int width : {0, 8, 30})
        for (int mode : {1, 0})
            laid.push_back({[width, mode](CDib& d) {
                                CDibRegion sel;
                                // The region is made inside the effect since it must match the
                                // picture it is given. At 240 x 160 the ellipse's box runs from
                                // (60, 26) to (180, 133).
                                sel.InitRegion(d.GetImgWidth(), d.GetImgHeight(), 255);
                                sel.AddSelect(RECT{d.GetImgWidth() / 4, d.GetImgHeight() / 6,
                                                   d.GetImgWidth() * 3 / 4, d.GetImgHeight() * 5 / 6},
                                              RGN_SHAPE_ELLIPSE);
                                return d.RgnFuzzy(&sel, RGB(0, 0, 0), width, mode);
                            },
                            false});
    auto& spiral = row();
    for (int a : {-120, -240, -360, 120, 240, 360})
        spiral.push_back({[a](CDib& d) { return d.Spiral(a, 255); }, false});
    // One index drives two arguments: p % 3 + 1 runs through 1, 2, 3 while p / 3 is 0 for the
    // first three and 1 for the rest, so p = 4 gives 2 and 1.
    for (int p = 0; p < 6; ++p)
        spiral.push_back({[p](CDib& d) { return d.Twist(270, p % 3 + 1, 4, p / 3, 255); }, true});
    auto& wave = row();
    // The second argument takes 2, 4 and 6, first with p / 3 at 0 and then at 1.
    for (int p = 0; p < 6; ++p)
        wave.push_back({[p](CDib& d) { return d.Wave(90, (p % 3) * 2 + 2, 10, p / 3, 255); }, false});
    for (int p = 0; p < 6; ++p)
        wave.push_back({[p](CDib& d) { return d.Drop(0.5, 0.5, 90, 4 * p + 1, 20); }, false});
    auto& turn = row();
    // The effects capture this array by value, because they run after the function has ended. Its
    // entries go in pairs, each pair sharing one value of p / 2.
    const int R[6] = {60, 300, 300, 60, 120, 240};
    for (int p = 0; p < 6; ++p)
        turn.push_back({[p, R](CDib& d) { return d.Rotate3D(R[p], 10, p / 2, 255); }, true});
    for (int a : {30, 89, 90, 150, 180, 270})
        turn.push_back({[a](CDib& d) { return d.Rotate3D(a, 60, 0, 255); }, true});
    return rows;
}

// Returns 0 only when the sheet was saved and every variant worked, otherwise 1. The effects run
// on the thumbnail and not on the full photo.
int DrawSheet(const std::string& photo, const std::string& out)
{
    CDib base;
    // The steps depend on each other and stop at the first failure: load, bring to 24 bits, then
    // shrink. The loader must return exactly 1; other values count as failure.
    if (base.InitDibData(photo.c_str()) != 1 || !base.ConvertTo24Bit() || !base.CreateThumbail(kThumb)) {
        std::fprintf(stderr, "cannot read %s\n", photo.c_str());
        return 1;
    }
    // Made from the same photo but mirrored and toned, so it can be told apart where it is laid
    // over it. The effects in the rows refer to it, so it must outlive them.
    CDib second;
    second.CopyDib(&base);
    second.Mirror(DIB_MIRROR_HORZ);
    second.LensEffect(6, 1, 100);
    const auto rows = SheetRows(second);
    CDib sheet;
    if (!sheet.InitDibData(24, kCell.cx * (kColumns + 1), kCell.cy * static_cast<int>(rows.size()), 96))
        return 1;
    // Centres a picture in its cell: 240 in a cell 250 wide starts 5 pixels in. Nothing is
    // clipped, so the picture must not be larger than the cell.
    auto put = [&sheet](const CDib& pic, int col, int row) {
        const int ox = col * kCell.cx + (kCell.cx - pic.GetImgWidth()) / 2;
        const int oy = row * kCell.cy + (kCell.cy - pic.GetImgHeight()) / 2;
        for (int y = 0; y < pic.GetImgHeight(); ++y)
            for (int x = 0; x < pic.GetImgWidth(); ++x) {
                const COLORREF c = pic.GetPointColor(x, y);
                // The row number is turned round because y counts from the top here while the
                // sheet's rows are addressed from the bottom. Bytes go in as blue, green, red.
                BYTE* p = sheet.RowBits(sheet.GetImgHeight() - 1 - (oy + y)) + 3 * (ox + x);
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
    };
    int failures = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Column 0 shows the unchanged thumbnail, so every row can be compared with it directly.
        put(base, 0, static_cast<int>(r));
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            CDib v;
            v.CopyDib(&base);
            // A failed variant leaves its cell empty and is counted; the rest of the sheet is
            // still drawn.
            if (!rows[r][c].effect(v)) {
                ++failures;
                continue;
            }
            if (rows[r][c].resizes)
                v.CreateThumbail(kThumb);
            put(v, static_cast<int>(c) + 1, static_cast<int>(r));
        }
    }
    // The sheet is first written as a BMP beside the target, so out.png passes through
    // out.png.bmp, and is then converted. The conversion is tried only if the BMP was saved.
    const std::string bmp = out + ".bmp";
    const bool saved =
        sheet.SaveDibData(bmp.c_str()) && ThConvertFileToFile(bmp.c_str(), out.c_str(), 90) != 0;
    // Removed whether or not the conversion worked.
    std::filesystem::remove(bmp);
    std::printf("%s: %zu rows, %d failed variants\n", saved ? out.c_str() : "not saved", rows.size(),
                failures);
    return saved && failures == 0 ? 0 : 1;
}

} // namespace effectsbench

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--sheet=", 8) == 0) {
            // Skips the 8 characters of "--sheet=". The split is at the first comma, so the
            // photo's path can't contain one, while the output path can.
            const std::string arg = argv[i] + 8;
            const std::size_t comma = arg.find(',');
            // Exit code 2 means a malformed argument, as distinct from 1 for a sheet that failed.
            if (comma == std::string::npos)
                return 2;
            return effectsbench::DrawSheet(arg.substr(0, comma), arg.substr(comma + 1));
        }
    for (const effectsbench::Case& c : effectsbench::Cases()) {
        const effectsbench::Effect effect = c.effect;
        const double target = c.target;
        // Registration only stores the function, which runs later, so effect and target are
        // captured by value. Each effect is run twice, with thread settings 1 and 0, and must be
        // registered before the run below starts.
        benchmark::RegisterBenchmark(
            c.name, [effect, target](benchmark::State& s) { effectsbench::Run(s, effect, target); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5)
            ->Arg(1)
            ->Arg(0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
