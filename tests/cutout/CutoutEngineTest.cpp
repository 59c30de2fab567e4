/*
 * Checks the cut-out engine from its public calls, on small generated pictures and on a few
 * photos. Helpers paint a 24-bit picture and turn a yes/no function into a marker. The tests then
 * pass a copy of the picture to Cutout with a foreground and a background marker. A successful cut
 * is expected to replace that copy by an 8-bit mask, 0 for foreground and 255 for background,
 * while a refused one leaves it alone. The engine's label map, marks, means and centres are then
 * compared with values worked out here. Since the copy is overwritten, every further cut needs a
 * fresh one.
 */
#include <gtest/gtest.h>

#include "cutout/CutoutEngine.h"
#include "cutout/CutoutError.h"
#include "cutout/EdgeWeights.h"
#include "cutout/FlowGraph.h"
#include "cutout/KmData.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace enginetest {

// Channels are int rather than bytes so that a colour function can add shading and noise freely;
// MakePicture clamps the sums to 0..255.
struct Rgb {
    int r, g, b;
};

// Calls colour exactly once per pixel, row by row and left to right. Colour functions that draw
// from a random generator depend on that order: visiting the pixels differently would give another
// picture for the same seed.
std::unique_ptr<CDib> MakePicture(int w, int h, const std::function<Rgb(int, int)>& colour)
{
    auto dib = std::make_unique<CDib>();
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_TRUE(dib->InitDibData(24, w, h, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            // Rows are GetLineBytes() apart, which can be more than 3 * w because of padding, and
            // a pixel is stored blue, green, red.
            BYTE* p = dib->m_pBits + static_cast<size_t>(y) * dib->GetLineBytes() + 3 * x;
            p[0] = static_cast<BYTE>(std::clamp(c.b, 0, 255));
            p[1] = static_cast<BYTE>(std::clamp(c.g, 0, 255));
            p[2] = static_cast<BYTE>(std::clamp(c.r, 0, 255));
        }
    return dib;
}

std::unique_ptr<CDib> Copy(const CDib& src)
{
    auto dib = std::make_unique<CDib>();
    EXPECT_TRUE(dib->InitDibData(src.GetBitCount(), src.GetImgWidth(), src.GetImgHeight(), 0));
    // Same depth and size give both pictures the same row length, so one block copy takes the
    // pixels with their padding. Only pixel bytes are copied; the header is the one InitDibData
    // sets up.
    std::memcpy(dib->m_pBits, src.m_pBits, static_cast<size_t>(src.GetLineBytes()) * src.GetImgHeight());
    return dib;
}

std::unique_ptr<CDibRegion> MakeMarker(int w, int h, const std::function<bool(int, int)>& stroke)
{
    auto r = std::make_unique<CDibRegion>();
    EXPECT_TRUE(r->InitRegion(w, h, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (stroke(x, y))
                r->SetSelected(x, y, true);
    return r;
}

// Takes one byte per pixel, so it makes sense only on a mask, after Cutout has succeeded. On a
// 24-bit copy it would pick out single colour bytes.
BYTE MaskAt(const CDib& mask, int x, int y)
{
    return mask.m_pBits[static_cast<size_t>(y) * mask.GetLineBytes() + x];
}

// A textured ellipse on a differently textured, shaded background.
struct Scene {
    // Big enough that the one- or two-pixel uncertainty of region borders along the outline stays small.
    int w = 480, h = 360;
    // The true outline that the result is scored against: centre (240, 180), half-axes 150 and
    // 110, so the subject spans x 90..390 and y 70..290 and stays well clear of the picture's
    // edge.
    bool Subject(int x, int y) const
    {
        const double dx = (x - 240) / 150.0, dy = (y - 180) / 110.0;
        return dx * dx + dy * dy <= 1.0;
    }
    // The same seed gives the same picture within one standard library. uniform_int_distribution
    // is not fixed by the standard, so another library may draw other noise; checks on this scene
    // should therefore use thresholds, not exact pixels.
    std::unique_ptr<CDib> Picture(unsigned seed) const
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> noise(-12, 12);
        return MakePicture(w, h, [&](int x, int y) {
            const int n = noise(rng);
            if (Subject(x, y)) {
                // The stripe adds at most 18 either way and the noise at most 12, so red stays
                // within 170..230 and never reaches the clamp, which would flatten the texture.
                const int stripe = static_cast<int>(18 * std::sin(x * 0.7 + y * 0.3));
                return Rgb{200 + stripe + n, 90 + stripe / 2 + n, 40 + n};
            }
            const int checker = ((x / 6 + y / 6) % 2) ? 14 : -14;
            return Rgb{40 + x / 8 + n, 130 + checker + y / 6 + n, 180 + checker + n};
        });
    }
};

} // namespace enginetest

TEST(CutoutEngine, TwoShortStrokesFindATexturedSubject)
{
    const enginetest::Scene scene;
    for (unsigned seed : {1u, 2u}) {
        auto picture = scene.Picture(seed);
        CCutoutEngine engine;
        // Presegmenting first lets the region count be checked before any stroke is involved. The
        // later Cutout gets a copy of the same size and works on these regions.
        engine.Presegment(picture.get());
        EXPECT_GT(engine.GetRegionCount(), 10);
        auto fore = enginetest::MakeMarker(
            scene.w, scene.h, [](int x, int y) { return y >= 179 && y <= 181 && x >= 200 && x <= 280; });
        auto back = enginetest::MakeMarker(
            scene.w, scene.h, [](int x, int y) { return x >= 20 && x <= 22 && y >= 100 && y <= 260; });
        auto copy = enginetest::Copy(*picture);
        ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));
        ASSERT_EQ(copy->GetBitCount(), 8);
        ASSERT_EQ(copy->GetImgWidth(), scene.w);
        ASSERT_EQ(copy->GetImgHeight(), scene.h);
        int both = 0, either = 0;
        for (int y = 0; y < scene.h; ++y)
            for (int x = 0; x < scene.w; ++x) {
                const BYTE m = enginetest::MaskAt(*copy, x, y);
                ASSERT_TRUE(m == 0 || m == 255);
                // Mask value 0 is the foreground, so got means the engine gave this pixel to the
                // subject.
                const bool got = m == 0, truth = scene.Subject(x, y);
                both += got && truth;
                either += got || truth;
            }
        // Intersection over union, which punishes missed and surplus pixels alike. The ellipse
        // covers about 51,800 pixels and its outline is about 820 long, so an error one pixel wide
        // all round costs roughly 1.6% and still passes, while one twice as wide does not.
        EXPECT_GE(static_cast<double>(both) / either, 0.97) << "seed " << seed;
    }
}

namespace enginetest {

constexpr int kStripe = 8; // stripe width in pixels
constexpr int kRows = 12;
const Rgb kRed{230, 20, 20}, kBlue{20, 20, 230}, kBlue2{20, 90, 200}, kGreen{20, 220, 30},
    kGrey{128, 128, 128}, kYellow{240, 230, 10};

// Vertical stripes of flat colour: one region per stripe.
std::unique_ptr<CDib> Stripes(const std::vector<Rgb>& colours)
{
    // The width is a whole number of stripes, so x / kStripe never runs past the last colour: four
    // colours give 32 columns, and column 31 falls in stripe 3.
    return MakePicture(kStripe * static_cast<int>(colours.size()), kRows,
                       [&](int x, int) { return colours[x / kStripe]; });
}

// Stripes 0, 1, 2, 3 have their centres at columns 4, 12, 20, 28, four pixels from the left border
// of the stripe.
int StripeCentre(int s)
{
    return s * kStripe + kStripe / 2;
}

// A stroke over pixel (x, y).
std::function<bool(int, int)> At(std::vector<std::pair<int, int>> pixels)
{
    return [pixels](int x, int y) {
        return std::find(pixels.begin(), pixels.end(), std::make_pair(x, y)) != pixels.end();
    };
}

// A horizontal stroke through row 6 over the stripes first..last.
std::function<bool(int, int)> Across(int first, int last)
{
    // Captures by value, since the returned function outlives the arguments. The stroke runs from
    // centre to centre: Across(0, 1) covers columns 4..12 and so touches both stripes, while
    // Across(0, 0) is the single pixel (4, 6).
    return [=](int x, int y) { return y == 6 && x >= StripeCentre(first) && x <= StripeCentre(last); };
}

int LabelAt(const CCutoutEngine& engine, int x, int y)
{
    // The label map has one entry per pixel and no row padding, so it is indexed by the map width
    // and not by the picture's line bytes.
    return engine.GetLabelMap()[y * engine.GetMapWidth() + x];
}

// Every pixel of the region under (x, y) has the mask value v.
void ExpectRegion(const CCutoutEngine& engine, const CDib& mask, int x, int y, BYTE v, const char* what)
{
    // The label is taken from the map at run time, so callers name a region by a pixel in it and
    // never depend on how the engine numbers regions.
    const int label = LabelAt(engine, x, y), w = engine.GetMapWidth();
    int pixels = 0;
    for (int yy = 0; yy < engine.GetMapHeight(); ++yy)
        for (int xx = 0; xx < w; ++xx)
            if (engine.GetLabelMap()[yy * w + xx] == label) {
                ++pixels;
                // A failed ASSERT leaves only this helper; the calling test carries on with its
                // next check.
                ASSERT_EQ(MaskAt(mask, xx, yy), v) << what << " at " << xx << "," << yy;
            }
    EXPECT_GT(pixels, 0);
}

} // namespace enginetest

TEST(CutoutEngine, StripesGiveOneRegionEach)
{
    auto picture =
        enginetest::Stripes({enginetest::kRed, enginetest::kBlue, enginetest::kGreen, enginetest::kGrey});
    CCutoutEngine engine;
    engine.Presegment(picture.get());
    ASSERT_EQ(engine.GetRegionCount(), 4);
    std::set<int> labels;
    for (int s = 0; s < 4; ++s)
        labels.insert(enginetest::LabelAt(engine, enginetest::StripeCentre(s), 3));
    EXPECT_EQ(labels.size(), 4u);
    // Neighbouring regions share one edge however long their common border is: the 12 rows between
    // two stripes still give one entry, so four stripes in a row have the three pairs 0-1, 1-2 and
    // 2-3.
    EXPECT_EQ(engine.GetRegionEdges().size(), 3u);
}

TEST(CutoutEngine, StrokesOnOneSideGiveNoMaskAndLeaveTheCopy)
{
    using enginetest::Across;
    const std::function<bool(int, int)> none = [](int, int) { return false; };
    // The counts are the regions expected on each side after the refused cut. A row that leaves
    // out band runs with the engine's default, so the last initializer is 0 only where the border
    // must not supply a background.
    struct Case {
        const char* what;
        std::function<bool(int, int)> fore, back;
        int foreCount, backCount;
        int band = CCutoutEngine::kBorderBand;
    } cases[] = {
        // With the border counted a foreground stroke alone makes a mask.
        {"foreground only, the border left out", Across(0, 1), none, 2, 0, 0},
        {"background only", none, Across(2, 3), 0, 2},
        // The border is the background of every stripe, and nothing is the foreground.
        {"no strokes", none, none, 0, 4},
        // Under both strokes everywhere: the regions go to the foreground, the background stays empty.
        {"both over the same regions, the border left out", Across(1, 2), Across(1, 2), 2, 0, 0},
    };
    auto picture =
        enginetest::Stripes({enginetest::kRed, enginetest::kBlue, enginetest::kGreen, enginetest::kGrey});
    const int w = picture->GetImgWidth();
    for (const Case& c : cases) {
        // A new engine for each case, so that counts and regions left by the case before cannot
        // satisfy the checks.
        CCutoutEngine engine;
        engine.SetBorderBand(c.band);
        auto copy = enginetest::Copy(*picture);
        auto fore = enginetest::MakeMarker(w, enginetest::kRows, c.fore);
        auto back = enginetest::MakeMarker(w, enginetest::kRows, c.back);
        EXPECT_FALSE(engine.Cutout(copy.get(), fore.get(), back.get())) << c.what;
        EXPECT_EQ(copy->GetBitCount(), 24) << c.what;
        // The whole buffer can be compared, padding included, because Copy took the padding over
        // too. A refused cut must not have changed a byte.
        EXPECT_EQ(std::memcmp(copy->m_pBits, picture->m_pBits,
                              static_cast<size_t>(picture->GetLineBytes()) * enginetest::kRows),
                  0)
            << c.what;
        // The counts are checked after a refusal as well: they tell which side was missing, as in
        // 2 and 0 for a foreground stroke without a background.
        EXPECT_EQ(engine.GetForegroundCount(), c.foreCount) << c.what;
        EXPECT_EQ(engine.GetBackgroundCount(), c.backCount) << c.what;
    }
    // Missing markers are strokes on no side.
    CCutoutEngine engine;
    auto copy = enginetest::Copy(*picture);
    EXPECT_FALSE(engine.Cutout(copy.get(), nullptr, nullptr));
    EXPECT_EQ(copy->GetBitCount(), 24);
}

TEST(CutoutEngine, StrokePixelsKeepTheirSideAndMarkedRegionsTheirs)
{
    using namespace enginetest;
    // 0 red: foreground stroke; 1 blue: background stroke and one pixel under both strokes;
    // 2 red, 3 blue2: unmarked; 4 blue: one foreground pixel only; 5 green: unmarked.
    auto picture = Stripes({kRed, kBlue, kRed, kBlue2, kBlue, kGreen});
    const int w = picture->GetImgWidth();
    // The pixel both is (13, 3), which also lies inside the background block of columns 10..14 and
    // rows 2..9. The pixel lone is (36, 9), the only mark on stripe 4.
    const std::pair<int, int> both{StripeCentre(1) + 1, 3}, lone{StripeCentre(4), 9};
    auto fore = MakeMarker(w, kRows, [&](int x, int y) {
        return Across(0, 0)(x, y) || (x >= 1 && x <= 5 && y == 6) || std::make_pair(x, y) == both ||
               std::make_pair(x, y) == lone;
    });
    auto back = MakeMarker(w, kRows, [&](int x, int y) {
        return (x >= StripeCentre(1) - 2 && x <= StripeCentre(1) + 2 && y >= 2 && y <= 9);
    });
    CCutoutEngine engine;
    auto copy = Copy(*picture);
    ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));
    ASSERT_EQ(copy->GetBitCount(), 8);
    // The mask is an ordinary 8-bit grey picture of the picture's size.
    CDib grey;
    ASSERT_TRUE(grey.InitDibData(8, w, kRows, 0));
    // Compares the header and the 256 colour entries behind it in one go, so the mask must have
    // the same size fields and the same grey table as a freshly made 8-bit picture.
    EXPECT_EQ(std::memcmp(copy->m_pBMI, grey.m_pBMI, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)), 0);
    const auto& marks = engine.GetMarks();
    EXPECT_EQ(marks[LabelAt(engine, StripeCentre(1), 6)], 0); // both strokes, no other background: background
    // A single foreground pixel is enough to put its whole region on the foreground side.
    EXPECT_EQ(marks[LabelAt(engine, StripeCentre(4), 6)], 1);
    // Stroke pixels outrank their region: stripe 1 is background, yet (13, 3) under both strokes
    // comes out as foreground while its neighbour (12, 3) is background. That mixture is why
    // ExpectRegion is not used on stripe 1.
    EXPECT_EQ(MaskAt(*copy, both.first, both.second), 0);
    EXPECT_EQ(MaskAt(*copy, StripeCentre(1), 3), 255);
    ExpectRegion(engine, *copy, StripeCentre(0), 0, 0, "foreground stroke region");
    ExpectRegion(engine, *copy, StripeCentre(4), 0, 0, "region touched only by the foreground stroke");
    ExpectRegion(engine, *copy, StripeCentre(2), 0, 0, "unmarked red");
    ExpectRegion(engine, *copy, StripeCentre(3), 0, 255, "unmarked blue");
}

TEST(CutoutEngine, CentresAreTheRegionMeansUpTo64RegionsAndAt64Beyond)
{
    using namespace enginetest;
    {
        auto picture = Stripes({kRed, kYellow, kGreen, kBlue, kBlue2, kGrey});
        const int w = picture->GetImgWidth();
        // The two strokes together touch all six stripes. The marks read after the cut are
        // therefore the sides the strokes gave; an unmarked region would also carry a side by
        // then, without having contributed a centre.
        auto fore = MakeMarker(w, kRows, Across(0, 2));
        auto back = MakeMarker(w, kRows, Across(3, 5));
        CCutoutEngine engine;
        auto copy = Copy(*picture);
        ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));
        for (int side : {1, 0}) {
            std::vector<std::vector<double>> means, centres;
            for (int i = 0; i < engine.GetRegionCount(); ++i)
                if (engine.GetMarks()[i] == side)
                    means.push_back({engine.GetYMeans()[i], engine.GetUMeans()[i], engine.GetVMeans()[i]});
            const auto& c = side == 1 ? engine.GetForeCenters() : engine.GetBackCenters();
            // Centres lie flat in one vector as y, u, v triples, so six stripes split evenly give
            // nine numbers per side.
            for (size_t j = 0; j + 2 < c.size(); j += 3)
                centres.push_back({c[j], c[j + 1], c[j + 2]});
            // Centres need not come in region order, so both lists are sorted before comparing.
            // The doubles must match exactly: up to 64 regions the means are expected to be taken
            // over as they are, with no averaging.
            std::sort(means.begin(), means.end());
            std::sort(centres.begin(), centres.end());
            EXPECT_EQ(centres, means) << "side " << side;
        }
    }
    {
        // Noise makes many small regions; each half of the picture is stroked all over.
        std::mt19937 rng(4);
        auto picture = MakePicture(96, 96, [&](int x, int y) {
            const int v = static_cast<int>(rng() % 256);
            return y < 48 ? Rgb{v, 40, 40} : Rgb{40, v, 200};
        });
        // Rows 40..55 are left free, so neither stroke touches a region along the colour change at
        // row 48 from the wrong side. Every second column is dense enough to reach more than 64 of
        // the small regions.
        auto fore = MakeMarker(96, 96, [](int x, int y) { return y < 40 && x % 2 == 0; });
        auto back = MakeMarker(96, 96, [](int x, int y) { return y >= 56 && x % 2 == 0; });
        CCutoutEngine engine;
        auto copy = Copy(*picture);
        ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));
        ASSERT_GT(engine.GetForegroundCount(), 64);
        ASSERT_GT(engine.GetBackgroundCount(), 64);
        // 64 centres of three values each make 192 doubles, however many regions the side has.
        EXPECT_EQ(engine.GetForeCenters().size(), 64u * 3);
        EXPECT_EQ(engine.GetBackCenters().size(), 64u * 3);
    }
}

TEST(CutoutEngine, LabelMapFollowsThePictureSize)
{
    using namespace enginetest;
    auto picture = Stripes({kRed, kBlue, kGreen, kGrey});
    const int w = picture->GetImgWidth();
    CCutoutEngine engine;
    engine.SetBorderBand(0); // the stripes run to the edge: these sides come from the strokes alone
    // A first cut-out without a pre-segmentation segments the copy it is given.
    auto fore = MakeMarker(w, kRows, Across(0, 0));
    auto back = MakeMarker(w, kRows, Across(2, 2));
    auto copy = Copy(*picture);
    ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));
    EXPECT_EQ(engine.GetRegionCount(), 4);
    // Kept as an address: the later check is that the map is still the same buffer, not merely one
    // with equal labels.
    const std::int32_t* first = engine.GetLabelMap();

    // Same size, other content: the old regions stay.
    auto flat = MakePicture(w, kRows, [](int, int) { return kGrey; });
    // Segmenting this flat picture afresh could not give four stripes, so a count of 4 afterwards
    // shows that the earlier regions were kept. Only the size decides; a caller with a new picture
    // of the same size still gets the old regions.
    engine.Presegment(flat.get());
    copy = Copy(*flat);
    ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));
    EXPECT_EQ(engine.GetLabelMap(), first);
    EXPECT_EQ(engine.GetRegionCount(), 4);

    // Turned on its side: the picture is segmented again, and the markers that are now too
    // narrow are read only as far as they reach.
    auto turned = MakePicture(kRows, w, [](int, int y) { return y < 16 ? kRed : kBlue; });
    copy = Copy(*turned);
    auto foreT = MakeMarker(kRows, w, [](int x, int y) { return y == 4; });
    auto backT = MakeMarker(kRows, w, [](int x, int y) { return y == 28; });
    ASSERT_TRUE(engine.Cutout(copy.get(), foreT.get(), backT.get()));
    EXPECT_EQ(engine.GetMapWidth(), kRows);
    EXPECT_EQ(engine.GetMapHeight(), w);
    EXPECT_EQ(engine.GetRegionCount(), 2);
    EXPECT_EQ(MaskAt(*copy, 5, 2), 0);
    EXPECT_EQ(MaskAt(*copy, 5, 30), 255);

    // Markers of the old size: the background stroke lies beyond the turned picture.
    copy = Copy(*turned);
    // The old foreground stroke sits at (4, 6), inside the turned picture, but the background
    // stroke is at column 20 and the picture is now 12 wide. With the border band at 0 nothing
    // supplies a background, so the cut is refused with one foreground region counted.
    EXPECT_FALSE(engine.Cutout(copy.get(), fore.get(), back.get()));
    EXPECT_EQ(engine.GetForegroundCount(), 1);
}

TEST(CutoutEngine, ZeroEdgeScaleAndWeightGiveZeroCapacities)
{
    // The capacity is 100 * exp(-d2 / beta) cut down to an int, so d2 = 5000 ln 2 halves it to 50.
    // A beta of zero or less must give 0 even at distance 0, where the bare formula would divide
    // zero by zero.
    struct EdgeCase {
        double d2, beta;
        int cap;
    } edges[] = {
        {0, 5000, 100}, {5000 * std::log(2.0), 5000, 50}, {1e9, 5000, 0}, {0, 0, 0}, {12, 0, 0}, {0, -3, 0},
    };
    for (const EdgeCase& c : edges)
        EXPECT_EQ(CCutoutEngine::EdgeCapacity(c.d2, c.beta), c.cap) << c.d2 << " / " << c.beta;

    // The capacity is -k * ln(near / (near + other)), cut down to an int: 10 against 30 gives 50.5
    // * 1.386 = 70. At distance 0 the logarithm has no finite value, so 1000 stands in whatever k
    // is. The 1010 row would reach about 53,489, which does not fit 16 bits.
    struct TerminalCase {
        float k;
        double near, other;
        int cap;
    } terminals[] = {
        {50.5f, 10, 30, 70},  // -50.5 ln(1/4)
        {50.5f, 30, 10, 14},  // -50.5 ln(3/4)
        {50.5f, 0, 30, 1000}, // at a centre
        {0.0f, 0, 0, 1000},   // at a centre, weight 0
        {0.0f, 10, 30, 0},
        {1010.0f, 1e-20, 1000, 32767}, // too strong for 16 bits: kept at the largest capacity
        {-5.0f, 10, 30, 0},
    };
    for (const TerminalCase& c : terminals)
        EXPECT_EQ(CCutoutEngine::TerminalCapacity(c.k, c.near, c.other), c.cap) << c.k << " " << c.near;

    using namespace enginetest;
    // With both values 0, an unmarked region at distance 0 from a side joins it; the others have no
    // links at all and end on the background side.
    auto picture = Stripes({kRed, kBlue, kRed, kGreen});
    const int w = picture->GetImgWidth();
    auto fore = MakeMarker(w, kRows, Across(0, 0));
    auto back = MakeMarker(w, kRows, Across(1, 1));
    CCutoutEngine engine;
    engine.SetBorderBand(0); // the stripes run to the edge: these sides come from the strokes alone
    engine.SetEdgeScale(0.0);
    engine.SetDataWeight(0.0f);
    auto copy = Copy(*picture);
    ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));
    ExpectRegion(engine, *copy, StripeCentre(2), 0, 0, "red");
    ExpectRegion(engine, *copy, StripeCentre(3), 0, 255, "green");
}

TEST(CutoutEngine, PicturesOfOtherDepthsAreReadAsColour)
{
    using namespace enginetest;
    auto picture = Stripes({kRed, kBlue, kRed, kBlue2});
    const int w = picture->GetImgWidth();
    auto fore = MakeMarker(w, kRows, Across(0, 0));
    auto back = MakeMarker(w, kRows, Across(1, 1));
    // The stripes run to the edge: these sides come from the strokes alone.
    CCutoutEngine reference;
    reference.SetBorderBand(0);
    auto copy = Copy(*picture);
    ASSERT_TRUE(reference.Cutout(copy.get(), fore.get(), back.get()));

    // The same colours in 32 bits give the same mask.
    auto wide = std::make_unique<CDib>();
    ASSERT_TRUE(wide->InitDibData(32, w, kRows, 0));
    // Three of the four bytes are copied per pixel; the fourth keeps the 0 from InitDibData. Both
    // pictures have their own line length, so the offsets are worked out separately.
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(wide->m_pBits + y * wide->GetLineBytes() + 4 * x,
                        picture->m_pBits + y * picture->GetLineBytes() + 3 * x, 3);
    CCutoutEngine engine;
    engine.SetBorderBand(0);
    ASSERT_TRUE(engine.Cutout(wide.get(), fore.get(), back.get()));
    // Cutout has replaced the 32-bit picture by its mask in place, so wide now holds one byte per
    // pixel.
    ASSERT_EQ(wide->GetBitCount(), 8);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(MaskAt(*wide, x, y), MaskAt(*copy, x, y)) << x << "," << y;

    // Grey levels through a colour table.
    auto grey = std::make_unique<CDib>();
    ASSERT_TRUE(grey->InitDibData(8, w, kRows, 0));
    // Stripes alternate 220, 30, 220, 30. The strokes mark stripe 0 as foreground and stripe 1 as
    // background, so the unmarked light stripe 2 should follow the first and the dark stripe 3 the
    // second.
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < w; ++x)
            grey->m_pBits[y * grey->GetLineBytes() + x] = (x / kStripe) % 2 ? 30 : 220;
    CCutoutEngine greyEngine;
    greyEngine.SetBorderBand(0);
    ASSERT_TRUE(greyEngine.Cutout(grey.get(), fore.get(), back.get()));
    EXPECT_EQ(greyEngine.GetRegionCount(), 4);
    ExpectRegion(greyEngine, *grey, StripeCentre(2), 0, 0, "light stripe");
    ExpectRegion(greyEngine, *grey, StripeCentre(3), 0, 255, "dark stripe");

    // Compressed pixels are refused without touching the picture or the engine's state.
    grey->InitDibData(8, w, kRows, 7);
    grey->m_pBMI->bmiHeader.biCompression = BI_RLE8;
    try {
        greyEngine.Cutout(grey.get(), fore.get(), back.get());
        // Reached only if Cutout returns without throwing; without it a missing error would pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const CCutoutError& e) {
        EXPECT_STREQ(e.what(), "CCutoutEngine => unsupported pixel format");
    }
    EXPECT_EQ(grey->m_pBits[0], 7);
    greyEngine.WaitPresegment();

    // A preparation that fails leaves nobody waiting: the next one and the cut-outs go ahead.
    CCutoutEngine fresh;
    // The picture still carries the compressed header, so the preparation fails on its format just
    // as the cut-out did.
    EXPECT_THROW(fresh.Presegment(grey.get()), CCutoutError);
    auto waited = std::async(std::launch::async, [&] { fresh.WaitPresegment(); });
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    // The failed preparation left no regions behind, so the Cutout below has to segment its own
    // copy.
    EXPECT_EQ(fresh.GetRegionCount(), 0);
    copy = Copy(*picture);
    EXPECT_TRUE(fresh.Cutout(copy.get(), fore.get(), back.get()));
    copy = Copy(*picture);
    // This engine refused a picture earlier and must still be usable for one of the same size.
    EXPECT_TRUE(greyEngine.Cutout(copy.get(), fore.get(), back.get()));
}

TEST(CutoutEngine, ConcurrentPreparationsGiveTheSameResult)
{
    const enginetest::Scene scene;
    auto picture = scene.Picture(9);
    auto fore = enginetest::MakeMarker(scene.w, scene.h,
                                       [](int x, int y) { return y == 180 && x >= 200 && x <= 280; });
    auto back = enginetest::MakeMarker(scene.w, scene.h, [](int x, int y) { return x == 20 && y >= 100; });
    // The reference result comes from one engine on one thread, with no preparation: its Cutout
    // segments the copy itself.
    CCutoutEngine alone;
    auto expected = enginetest::Copy(*picture);
    ASSERT_TRUE(alone.Cutout(expected.get(), fore.get(), back.get()));

    CCutoutEngine engine;
    std::vector<std::thread> workers;
    // All three workers read the one shared picture while this thread copies it, so Presegment
    // must not write to its input. Whichever call gets to segment first, the pixels are the same,
    // and so the regions should be too.
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] { engine.Presegment(picture.get()); });
    auto copy = enginetest::Copy(*picture);
    // The result is only stored here and asserted after the joins. A failed ASSERT returns from
    // the test, and destroying a std::thread that has not been joined ends the whole program.
    const bool made = engine.Cutout(copy.get(), fore.get(), back.get());
    for (auto& t : workers)
        t.join();
    ASSERT_TRUE(made);
    EXPECT_EQ(engine.GetRegionCount(), alone.GetRegionCount());
    EXPECT_EQ(std::memcmp(copy->m_pBits, expected->m_pBits,
                          static_cast<size_t>(expected->GetLineBytes()) * scene.h),
              0);
}

namespace enginetest {

// A noisy picture of many small regions with a bright subject on the left half.
std::unique_ptr<CDib> NoisyPicture(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    return MakePicture(w, h, [&](int x, int y) {
        // Uses the raw generator with a remainder and no distribution. The output of mt19937 is
        // fixed by the standard, so a seed gives the same picture everywhere. One draw feeds all
        // three channels, which stay within 0..255 without clamping.
        const int n = static_cast<int>(rng() % 90);
        return x < w / 2 ? Rgb{150 + n, 60 + n / 2, 30} : Rgb{20 + n / 3, 90 + n, 140 + n / 2};
    });
}

} // namespace enginetest

// Also on the next stroke: after one pixel of the picture changed (the regions stay), and again on
// the same pixels.
TEST(CutoutEngine, RegionMeansAreThoseOfTheirPixels)
{
    using namespace enginetest;
    const int w = 70, h = 50;
    auto picture = NoisyPicture(w, h, 6);
    auto fore = MakeMarker(w, h, [](int x, int y) { return y == 10 && x < 20; });
    auto back = MakeMarker(w, h, [](int x, int y) { return y == 40 && x > 50; });
    CCutoutEngine engine;
    for (const char* pass : {"first", "one pixel changed", "same pixels"}) {
        // Flips one bit in the green byte of pixel (33, 25), once only. The third pass sees the
        // same changed picture again, so means kept from an earlier pass must have been brought up
        // to date and must not be adjusted twice.
        if (std::string(pass) == "one pixel changed")
            picture->m_pBits[static_cast<size_t>(25) * picture->GetLineBytes() + 3 * 33 + 1] ^= 0x40;
        auto copy = Copy(*picture);
        ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get())) << pass;
        const int n = engine.GetRegionCount();
        ASSERT_GT(n, 20);
        std::vector<double> count(n), y(n), u(n), v(n);
        for (int yy = 0; yy < h; ++yy)
            for (int x = 0; x < w; ++x) {
                const BYTE* p = picture->m_pBits + yy * picture->GetLineBytes() + 3 * x;
                const int B = p[0], G = p[1], R = p[2], r = engine.GetLabelMap()[yy * w + x];
                count[r] += 1;
                // The division drops the remainder for each pixel, before summing. For R 230, G
                // 20, B 20 it gives 830 / 10 = 83, with u = -210 and v = 1260. Dividing the sum
                // instead would give slightly different means.
                y[r] += (B + 3 * R + 6 * G) / 10;
                u[r] += 3 * B - R - 2 * G;
                v[r] += 6 * R - 5 * G - B;
            }
        for (int r = 0; r < n; ++r) {
            // Every label below the region count must own a pixel; this also keeps the divisions
            // below from dividing by zero.
            ASSERT_GT(count[r], 0) << r;
            // Exact comparison of doubles is sound here: the sums are whole numbers small enough
            // to be held exactly in any order, so the one division is the only rounding.
            EXPECT_EQ(engine.GetYMeans()[r], y[r] / count[r]) << pass << ' ' << r;
            EXPECT_EQ(engine.GetUMeans()[r], u[r] / count[r]) << pass << ' ' << r;
            EXPECT_EQ(engine.GetVMeans()[r], v[r] / count[r]) << pass << ' ' << r;
        }
    }
}

TEST(CutoutEngine, SidesAreThoseOfTheRegionGraphBuiltPlainly)
{
    using namespace enginetest;
    for (unsigned seed : {1u, 2u, 3u}) {
        const int w = 90, h = 60;
        auto picture = NoisyPicture(w, h, seed);
        auto fore =
            MakeMarker(w, h, [](int x, int y) { return (y == 30 && x > 5 && x < 30) || (x == 10 && y > 5); });
        auto back = MakeMarker(w, h, [](int x, int y) { return y == 20 && x > 60 && x < 85; });
        CCutoutEngine engine;
        engine.Presegment(picture.get());
        auto copy = Copy(*picture);
        ASSERT_TRUE(engine.Cutout(copy.get(), fore.get(), back.get()));

        // Region order, distances by sqrt over every centre, terminal links as the formulas give them.
        const int n = engine.GetRegionCount();
        const auto &Y = engine.GetYMeans(), &U = engine.GetUMeans(), &V = engine.GetVMeans();
        cutout::FlowGraph graph;
        // One node per region in label order, so node i is region i in all the calls below.
        for (int i = 0; i < n; ++i)
            graph.AddNode();
        int strongest = 0;
        for (const auto& [a, b] : engine.GetRegionEdges()) {
            const double d2 =
                (Y[a] - Y[b]) * (Y[a] - Y[b]) + (U[a] - U[b]) * (U[a] - U[b]) + (V[a] - V[b]) * (V[a] - V[b]);
            // At most 100, for two regions of equal mean, so it fits the 16-bit capacities. The
            // same value goes in both directions, because the cost of separating two regions does
            // not depend on which is foreground.
            const int cap = static_cast<int>(100.0 * std::exp(-d2 / 5000.0));
            graph.AddEdge(a, b, static_cast<std::int16_t>(cap), static_cast<std::int16_t>(cap));
            strongest = std::max(strongest, cap);
        }
        // The weight follows the strongest link in the picture: a strongest link of 100 gives
        // 50.5.
        const float k = static_cast<float>((strongest + 1) * 0.5f);
        auto nearest = [](const std::vector<double>& c, double y, double u, double v) {
            // Distances are capped: a centre 1000 or more away counts as 1000, and so does a side
            // without centres.
            double best = 1000.0;
            for (size_t j = 0; j + 2 < c.size(); j += 3) {
                const double d = std::sqrt((y - c[j]) * (y - c[j]) + (u - c[j + 1]) * (u - c[j + 1]) +
                                           (v - c[j + 2]) * (v - c[j + 2]));
                if (d < best)
                    best = d;
            }
            return best;
        };
        // -1 is untouched, 0 background, 1 foreground and 2 touched by both. Once a region is 2 it
        // stays 2, since neither branch below changes that value. A pixel under both strokes
        // counts for the foreground only.
        std::vector<int> marks(n, -1);
        for (int yy = 0; yy < h; ++yy)
            for (int x = 0; x < w; ++x) {
                const int r = engine.GetLabelMap()[yy * w + x];
                const bool f = fore->IsSelected(x, yy), b = !f && back->IsSelected(x, yy);
                if (f)
                    marks[r] = marks[r] == 0 ? 2 : (marks[r] == -1 ? 1 : marks[r]);
                else if (b)
                    marks[r] = marks[r] == 1 ? 2 : (marks[r] == -1 ? 0 : marks[r]);
            }
        for (int i = 0; i < n; ++i) {
            int s = 0, t = 0;
            if (marks[i] == 1) {
                s = 1000;
            } else if (marks[i] == 0) {
                t = 1000;
            } else {
                // The region's mean is cut toward zero before measuring, -12.7 becoming -12, while
                // the centres keep their fractions. Leaving out the trunc shifts the distances and
                // can change a capacity by one or more.
                const double yi = std::trunc(Y[i]), ui = std::trunc(U[i]), vi = std::trunc(V[i]);
                const double df = nearest(engine.GetForeCenters(), yi, ui, vi);
                const double db = nearest(engine.GetBackCenters(), yi, ui, vi);
                // The nearer the foreground, the larger s: with k = 50.5, df = 10 and db = 30 give
                // s = 70 and t = 14. Distance 0 is caught first, as the logarithm would be
                // infinite.
                s = df == 0 ? 1000 : static_cast<int>(-k * std::log(df / (df + db)));
                t = db == 0 ? 1000 : static_cast<int>(-k * std::log(db / (df + db)));
            }
            graph.SetTerminalCaps(i, static_cast<std::int16_t>(s), static_cast<std::int16_t>(t));
        }
        graph.MaxFlow();
        int decided = 0;
        for (int i = 0; i < n; ++i) {
            // Regions with one clear side keep it. Untouched ones and those under both strokes
            // take the side of the cut, the sink side being background; IsSinkSide is meaningful
            // only after MaxFlow has run.
            const int expected = marks[i] == 0 || marks[i] == 1 ? marks[i] : (graph.IsSinkSide(i) ? 0 : 1);
            decided += marks[i] != 0 && marks[i] != 1;
            EXPECT_EQ(engine.GetMarks()[i], expected) << "seed " << seed << " region " << i;
        }
        // Guards the test itself: more than half the regions must have been settled by the flow,
        // or the comparison would mostly repeat what the strokes already said.
        EXPECT_GT(decided, n / 2) << "seed " << seed;
        for (int yy = 0; yy < h; ++yy)
            for (int x = 0; x < w; ++x) {
                // The order of the conditions is the rule: a foreground stroke wins, then a
                // background stroke, and only pixels under neither take the side of their region.
                const BYTE want = fore->IsSelected(x, yy)                                    ? 0
                                  : back->IsSelected(x, yy)                                  ? 255
                                  : engine.GetMarks()[engine.GetLabelMap()[yy * w + x]] == 1 ? 0
                                                                                             : 255;
                ASSERT_EQ(MaskAt(*copy, x, yy), want) << x << "," << yy;
            }
    }
}

TEST(CutoutEngine, PicturesOfOnePixelAcrossAreCutToo)
{
    using namespace enginetest;
    struct Case {
        int w, h;
        bool made;
    } cases[] = {
        {1, 1, false}, // both strokes on the one pixel
        {1, 6, true},  {6, 1, true},
        {2, 2, false}, // the gradient is the same everywhere: one region under both strokes
        {3, 8, true},
    };
    for (const Case& c : cases) {
        // Dark first half, light second half; a stroke on the first and the last pixel.
        const int last = c.w * c.h - 1;
        // Numbers the pixels row by row and paints the first half blue: in 1 x 6 these are pixels
        // 0, 1 and 2, in 3 x 8 the first four rows.
        auto picture = MakePicture(
            c.w, c.h, [&](int x, int y) { return (y * c.w + x) * 2 < c.w * c.h ? kBlue : kYellow; });
        auto fore = MakeMarker(c.w, c.h, [&](int x, int y) { return y * c.w + x == 0; });
        auto back = MakeMarker(c.w, c.h, [&](int x, int y) { return last > 0 && y * c.w + x == last; });
        CCutoutEngine engine;
        auto copy = Copy(*picture);
        EXPECT_EQ(engine.Cutout(copy.get(), fore.get(), back.get()), c.made) << c.w << "x" << c.h;
        // The map takes the picture's size even when the cut is refused.
        EXPECT_EQ(engine.GetMapWidth(), c.w);
        EXPECT_EQ(engine.GetMapHeight(), c.h);
        if (c.made) {
            EXPECT_EQ(MaskAt(*copy, 0, 0), 0);
            // Turns the last index back into a position: for 3 x 8, 23 becomes column 2, row 7.
            EXPECT_EQ(MaskAt(*copy, last % c.w, last / c.w), 255);
        }
    }
}

TEST(CutoutEngine, EdgeWeightsWithoutExponentialsMatchTheFormula)
{
    std::mt19937 rng(8);
    for (double beta : {5000.0, 2.0, 0.02, 20000.0, 1e-300, 1e300}) {
        const cutout::EdgeWeights weights(beta);
        // Spreads over the whole range of results: the weight drops to 0 beyond beta * ln 100,
        // about 4.6 * beta, so 6 * beta covers every step and some of the zeros past them.
        std::uniform_real_distribution<double> spread(0.0, 6.0 * beta);
        for (int i = 0; i < 20000; ++i) {
            const double d2 = spread(rng);
            ASSERT_EQ(weights(d2), cutout::EdgeWeights::Formula(d2, beta)) << beta << " " << d2;
        }
        // Right at the bounds, and a hair either side of them.
        for (int c = 1; c <= 100; ++c) {
            // The weight falls below c where 100 * exp(-d2 / beta) equals c, that is at beta *
            // ln(100 / c); for c = 50 this is 0.693 * beta. Rounding can tip the result either way
            // here, and random distances would hardly ever land on such a spot.
            const double bound = beta * std::log(100.0 / c);
            for (double d2 :
                 {bound, std::nextafter(bound, 0.0), std::nextafter(bound, 1e308), bound * (1 + 1e-12)})
                ASSERT_EQ(weights(d2), cutout::EdgeWeights::Formula(d2, beta)) << beta << " " << d2;
        }
        EXPECT_EQ(weights(0.0), 100);
    }
    for (double beta : {0.0, -1.0}) {
        const cutout::EdgeWeights weights(beta);
        EXPECT_EQ(weights(0.0), 0);
        EXPECT_EQ(weights(5.0), 0);
    }
}

namespace enginetest {

// A stroke as the brush leaves it: a band of the given half-width along a straight line.
std::unique_ptr<CDibRegion> Band(int w, int h, int x0, int y0, int x1, int y1, int half)
{
    // Projects the pixel onto the line and clamps the position to the segment, which rounds the
    // ends. For the line (1760, 790) to (1840, 790) with half 40, pixel (1880, 790) has t = 1.5,
    // clamped to 1, and lies exactly 40 away, so it is still in. The two ends must differ, as len2
    // is a divisor.
    return MakeMarker(w, h, [=](int x, int y) {
        const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        const double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0, 1.0);
        const double ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
        return ex * ex + ey * ey <= half * half;
    });
}

// FNV-1a over the mask's pixels, row by row without the padding.
std::uint64_t MaskDigest(const CDib& mask)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < mask.GetImgHeight(); ++y) {
        const BYTE* row = mask.RowBits(y);
        // The product wraps modulo 2^64, which unsigned arithmetic defines. Each step depends on
        // the ones before, so the digest changes with where the foreground lies and not just with
        // how much there is.
        for (int x = 0; x < mask.GetImgWidth(); ++x)
            h = (h ^ row[x]) * 0x100000001b3ull;
    }
    return h;
}

} // namespace enginetest

// The masks that strokes on real photographs give, recorded once: the cut-out's speed may change,
// its result may not. The strokes on one photo run on one engine, one after the other, as a user's
// strokes follow each other; another photo gets an engine of its own.
TEST(CutoutEngine, StrokesOnRealPhotosGiveTheRecordedMasks)
{
    using namespace enginetest;
    // Each stroke is given as x0, y0, x1, y1 for Band. Rows with the same photo must stay next to
    // each other, because the engine is replaced whenever the name changes.
    const struct {
        const char* photo;
        int fore[4];
        int back[4];
        std::uint64_t digest;
        int foreground; // pixels of the mask's foreground
    } cases[] = {
        {"Garden.jpg", {1400, 840, 2240, 1000}, {240, 200, 240, 1400}, 0x02638dee6ca995cfull, 1010318},
        {"Garden.jpg", {1400, 840, 2240, 1000}, {100, 1500, 2500, 1550}, 0xb0e11db78459c937ull, 1421010},
        {"LadyBird.jpg", {1760, 790, 1840, 790}, {300, 300, 300, 1300}, 0xfee221dfa111e351ull, 319166},
    };
    std::unique_ptr<CCutoutEngine> engine;
    std::string last;
    for (const auto& c : cases) {
        // Compares the text of the names, since last is a std::string. It starts out empty, so the
        // first row creates the engine.
        if (c.photo != last)
            engine = std::make_unique<CCutoutEngine>();
        last = c.photo;
        CDib photo;
        // The digests hold only for exactly the pixels decoded here, so a JPEG decoder that rounds
        // differently changes them without any change in the engine.
        ASSERT_EQ(photo.InitDibData((std::string(MIROVEL_TEST_DATA) + "/" + c.photo).c_str()), 1) << c.photo;
        const int w = photo.GetImgWidth(), h = photo.GetImgHeight();
        engine->Presegment(&photo);
        auto fore = Band(w, h, c.fore[0], c.fore[1], c.fore[2], c.fore[3], 40);
        auto back = Band(w, h, c.back[0], c.back[1], c.back[2], c.back[3], 40);
        auto copy = Copy(photo);
        ASSERT_TRUE(engine->Cutout(copy.get(), fore.get(), back.get())) << c.photo;
        int foreground = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                foreground += MaskAt(*copy, x, y) == 0;
        // Prints the new digest in hex on a mismatch, in the form used by the table.
        EXPECT_EQ(MaskDigest(*copy), c.digest) << c.photo << " " << std::hex << MaskDigest(*copy);
        // The digest only tells that the mask differs; this count shows by how much the foreground
        // grew or shrank.
        EXPECT_EQ(foreground, c.foreground) << c.photo;
    }
}

// The same picture and strokes give the same outline on a fresh engine and on one that has cut out
// other strokes before: nothing drawn at random carries over from one cut-out to the next.
TEST(CutoutEngine, TheSameStrokesGiveTheSameOutlineEveryTime)
{
    using namespace enginetest;
    CDib photo;
    ASSERT_EQ(photo.InitDibData((std::string(MIROVEL_TEST_DATA) + "/LadyBird.jpg").c_str()), 1);
    const int w = photo.GetImgWidth(), h = photo.GetImgHeight();
    auto fore = Band(w, h, 1760, 790, 1840, 790, 40);
    auto back = Band(w, h, 300, 300, 300, 1300, 40);
    auto other = Band(w, h, 900, 200, 2200, 300, 40);
    // There is no Presegment here: the first cut on an engine segments its copy, and later cuts of
    // the same size reuse those regions. Each call makes its own copy, as Cutout overwrites it.
    const auto cut = [&](CCutoutEngine& engine, CDibRegion* f, CDibRegion* b) {
        auto copy = Copy(photo);
        EXPECT_TRUE(engine.Cutout(copy.get(), f, b));
        return MaskDigest(*copy);
    };
    // Holds plain pointers that own nothing; the markers belong to the unique_ptrs above, which
    // outlive the loop. A null back means no background stroke, and the cut must still succeed
    // with the default border band.
    struct Marks {
        const char* what;
        CDibRegion* fore;
        CDibRegion* back;
    };
    for (const Marks m : {Marks{"Keep alone", fore.get(), nullptr}, Marks{"Keep and Remove", fore.get(), back.get()}}) {
        SCOPED_TRACE(m.what);
        CCutoutEngine fresh, used;
        const std::uint64_t first = cut(fresh, m.fore, m.back);
        // Two unrelated cuts first, with the extra stroke once as foreground and once as
        // background, so that both sides have held other regions before the strokes under test are
        // run.
        cut(used, other.get(), back.get());
        cut(used, fore.get(), other.get());
        EXPECT_EQ(first, cut(used, m.fore, m.back)) << "another outline after other cut-outs";
        EXPECT_EQ(first, cut(fresh, m.fore, m.back)) << "another outline the second time";
    }
}
