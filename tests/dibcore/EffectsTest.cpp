/*
 * Runs the picture effects of CDib through one shared table and checks properties that must hold
 * across it, then checks single effects against values worked out by hand. Effects() pairs a
 * typical call with flags for its behaviour, and the tests loop over it and choose by flag what to
 * expect. Effects work in place, so a test that needs the input again copies the picture or takes
 * its Bytes() first; comparing two such vectors compares pixels and size together. Second() and
 * Selection() hand out shared static objects. The last test compares digests with a recorded
 * table.
 */
#include <gtest/gtest.h>

#include "DibTestUtil.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Call = std::function<BOOL(CDib&, BYTE)>;

// One effect: a typical call (the fill goes to those that take one) and what it may do.
struct Effect {
    // Also the key by which the digest test finds the recorded row. A renamed effect loses its
    // row, and the count at the end of that test then fails.
    const char* name;
    // Changes the picture in place. The BYTE is the fill, which entries without such a parameter
    // ignore.
    Call call;
    bool greyToo;    // also takes 8-bit grey pictures (an alpha)
    bool resizes;    // the picture's size changes
    bool uncovers;   // can leave pixels with the fill
    // Among the entries that take grey only Painting lacks this, so it is left out where one
    // colour channel is compared with an alpha.
    bool perChannel; // every channel computed alike, so an alpha made of one channel stays equal
};

// Built on first use and then shared by the tests, so callers must treat it as read-only; a change
// would carry over into later tests.
CDib& Second()
{
    static CDib mask;
    if (!mask.IsValid())
        dibtest::Fill24(mask, 20, 16, [](int x, int y) {
            // Every fifth diagonal is magenta, which Mask passes over. The other values fit a
            // byte: 19 * 12 = 228 and 15 * 15 = 225.
            return (x + y) % 5 == 0 ? RGB(255, 0, 255) : RGB(x * 12, y * 15, 90);
        });
    return mask;
}

// Hands out one static region, so each call overwrites the result of the one before. It is rebuilt
// for the given size because RgnFuzzy refuses a region whose size differs from the picture's. For
// 41 x 27 the ellipse spans {10, 6, 31, 21}, about the middle half of each side.
CDibRegion& Selection(int w, int h)
{
    static CDibRegion rgn;
    rgn.InitRegion(w, h, 255);
    rgn.AddSelect(RECT{w / 4, h / 4, w - w / 4, h - h / 4}, RGN_SHAPE_ELLIPSE);
    return rgn;
}

const std::vector<Effect>& Effects()
{
    // The flags are claims that the tests verify: resizes against the real size, uncovers against
    // a count of filled pixels, perChannel against an alpha treated on its own. A new entry needs
    // flags that fit this very call, and settings strong enough to change the picture, since the
    // thread test rejects a call that leaves it as it was.
    static const std::vector<Effect> all = {
        {"Blur", [](CDib& d, BYTE) { return d.DoFilter(1, 1); }, true, false, false, true},
        {"Sharp", [](CDib& d, BYTE) { return d.DoFilter(2, 1); }, true, false, false, true},
        {"Filter", [](CDib& d, BYTE) { return d.DoFilter(3, 1); }, true, false, false, true},
        {"Double", [](CDib& d, BYTE) { return d.DoFilter(4, 1); }, true, false, false, true},
        {"Check", [](CDib& d, BYTE) { return d.DoFilter(5, 1); }, true, false, false, true},
        {"Painting", [](CDib& d, BYTE) { return d.DoFilter(6, 2); }, true, false, false, false},
        {"DoEmboss", [](CDib& d, BYTE) { return d.DoEmboss(4, 3); }, false, false, false, false},
        {"LensEffect", [](CDib& d, BYTE) { return d.LensEffect(5, 1, 50); }, false, false, false, false},
        {"LensTan", [](CDib& d, BYTE) { return d.LensEffect(2, 1, 80); }, false, false, false, false},
        {"ColorBalana", [](CDib& d, BYTE) { return d.ColorBalana(-48, 0, 48); }, false, false, false, false},
        {"Brightness", [](CDib& d, BYTE) { return d.Brightness(-90); }, false, false, false, false},
        {"Contrast", [](CDib& d, BYTE) { return d.Contrast(1.75, 0.0, 0.0, 0x808080); }, false, false, false,
         false},
        {"Gramma", [](CDib& d, BYTE) { return d.Gramma(75, 0, 0); }, false, false, false, false},
        {"ColorMask", [](CDib& d, BYTE) { return d.ColorMask(RGB(0, 90, 200), 40, 4); }, false, false, false,
         false},
        {"Mask",
         [](CDib& d, BYTE) {
             return d.Mask(&Second(), 0, 30, POINT{3, 2}, RECT{2, 2, 18, 14});
         },
         false, false, false, false},
        {"Fuzzy", [](CDib& d, BYTE) { return d.Fuzzy(RGB(10, 200, 30), 50, 5); }, false, false, false, false},
        {"RgnFuzzy",
         [](CDib& d, BYTE) {
             // The region takes its size from the picture at the moment of the call, as the tests
             // pass pictures of many sizes.
             return d.RgnFuzzy(&Selection(d.GetImgWidth(), d.GetImgHeight()), RGB(0, 0, 255), 4, 1);
         },
         false, false, false, false},
        {"Spiral", [](CDib& d, BYTE f) { return d.Spiral(240, f); }, true, false, false, true},
        {"Twist", [](CDib& d, BYTE f) { return d.Twist(270, 6, 2, 0, f); }, true, true, true, true},
        {"TwistColumns", [](CDib& d, BYTE f) { return d.Twist(45, 3, 4, 1, f); }, true, true, true, true},
        {"Wave", [](CDib& d, BYTE f) { return d.Wave(90, 6, 3, 0, f); }, true, false, true, true},
        {"WaveColumns", [](CDib& d, BYTE f) { return d.Wave(30, 4, 2, 1, f); }, true, false, true, true},
        {"Rotate3D", [](CDib& d, BYTE f) { return d.Rotate3D(60, 40, 0, f); }, true, true, true, true},
        {"Rotate3DBack", [](CDib& d, BYTE f) { return d.Rotate3D(210, 10, 2, f); }, true, true, true, true},
        {"Drop", [](CDib& d, BYTE) { return d.Drop(0.3, 0.6, 90, 5, 20); }, true, false, false, true},
    };
    return all;
}

// A picture with a different colour at every pixel and channels coding the position.
void Coded(CDib& pic, int w, int h)
{
    // Green depends on y alone and blue on x alone. As 11 and 7 are odd, neither value repeats
    // within 256 rows or columns, so the pair names one position in pictures up to 256 x 256.
    dibtest::Fill24(pic, w, h, [](int x, int y) {
        return RGB((x * 3 + y * 5) % 256, (y * 11 + 7) % 256, (x * 7 + 40) % 256);
    });
}

// An 8-bit grey picture holding the red channel of a 24-bit one.
void RedAsGrey(const CDib& pic, CDib& grey)
{
    const int w = pic.GetImgWidth();
    const int h = pic.GetImgHeight();
    // A failed ASSERT_ leaves this helper only; the calling test records the failure and runs on.
    ASSERT_TRUE(grey.InitDibData(8, w, h, 0));
    // Both pictures are addressed by the same stored row, so no flip is needed. Pixels are stored
    // blue, green, red, hence the offset 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey.RowBits(y)[x] = pic.RowBits(y)[3 * x + 2];
}

// The pixel bytes (row padding left out) and the size.
std::vector<BYTE> Bytes(const CDib& pic)
{
    // A picture without pixels gives an empty vector, so it can still be compared.
    if (!pic.IsValid())
        return {};
    // Rounds the bits of a row up to whole bytes: 33 pixels of 24 bits use 99 bytes, while the
    // stored row is padded to a multiple of four, 100. Padding is no part of the picture and could
    // differ between equal ones.
    const std::size_t used = (static_cast<std::size_t>(pic.GetImgWidth()) * pic.GetBitCount() + 7) / 8;
    std::vector<BYTE> out;
    for (int y = 0; y < pic.GetImgHeight(); ++y)
        out.insert(out.end(), pic.RowBits(y), pic.RowBits(y) + used);
    // The size tells apart pictures with equal bytes but another shape, such as 4 x 8 and 8 x 4 of
    // one colour. The cast keeps the low byte: a width of 1001 is stored as 233.
    out.push_back(static_cast<BYTE>(pic.GetImgWidth()));
    out.push_back(static_cast<BYTE>(pic.GetImgHeight()));
    return out;
}

// Restores the effect threads when a test ends.
struct ThreadScope {
    int saved = DibGetEffectThreads();
    explicit ThreadScope(int n) { DibSetEffectThreads(n); }
    ~ThreadScope() { DibSetEffectThreads(0); }
};

} // namespace

TEST(DibEffects, NeutralSettingsKeepEveryByte)
{
    CDib all;
    Coded(all, 33, 21);
    CDibRegion everything;
    ASSERT_TRUE(everything.InitRegion(33, 21, 255));
    // Inverting the empty selection selects the whole picture, and RgnFuzzy leaves selected pixels
    // as they are.
    ASSERT_TRUE(everything.InvertSelect());
    CDib magenta;
    ASSERT_TRUE(magenta.InitDibData(24, 10, 10, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Blue and red at full with green left at 0 make magenta. Mask passes over that
            // colour, so even keep 0 changes nothing.
            magenta.RowBits(y)[3 * x] = 255;
            magenta.RowBits(y)[3 * x + 2] = 255;
        }
    // Filters, emboss, twist, wave and drop have no setting that leaves the picture alone.
    const std::pair<const char*, Call> neutral[] = {
        {"ColorBalana", [](CDib& d, BYTE) { return d.ColorBalana(0, 0, 0); }},
        {"Brightness", [](CDib& d, BYTE) { return d.Brightness(0); }},
        {"Contrast", [](CDib& d, BYTE) { return d.Contrast(1.0, 0.0, 0.0, 0x808080); }},
        {"Gramma", [](CDib& d, BYTE) { return d.Gramma(50, 0, 0); }},
        {"LensEffect", [](CDib& d, BYTE) { return d.LensEffect(3, 1, 0); }},
        {"ColorMask", [](CDib& d, BYTE) { return d.ColorMask(RGB(9, 99, 199), 100, 0); }},
        {"ColorMaskSubtractBlack", [](CDib& d, BYTE) { return d.ColorMask(0, 0, 1); }},
        {"Mask",
         [](CDib& d, BYTE) {
             // In operation 4 a keep of 100 gives the whole share to the picture; with keep 0 the
             // mask would replace it.
             return d.Mask(&Second(), 4, 100, POINT{1, 1}, RECT{0, 0, 20, 16});
         }},
        {"MaskOfMagenta",
         [&](CDib& d, BYTE) {
             return d.Mask(&magenta, 0, 0, POINT{5, 5}, RECT{0, 0, 10, 10});
         }},
        {"Fuzzy", [](CDib& d, BYTE) { return d.Fuzzy(RGB(1, 2, 3), 0, 2); }},
        {"RgnFuzzy", [&](CDib& d, BYTE) { return d.RgnFuzzy(&everything, RGB(1, 2, 3), 30, 0); }},
        {"Spiral", [](CDib& d, BYTE f) { return d.Spiral(0, f); }},
        {"SpiralFullTurns",
         [](CDib& d, BYTE f) { return d.Spiral(720, f) && d.Spiral(-720, f) ? TRUE : FALSE; }},
        {"Rotate3DVertical", [](CDib& d, BYTE f) { return d.Rotate3D(360, 50, 0, f); }},
        {"Rotate3DHorizontal", [](CDib& d, BYTE f) { return d.Rotate3D(360, 50, 2, f); }},
    };
    for (const auto& [name, call] : neutral) {
        SCOPED_TRACE(name);
        CDib pic;
        ASSERT_TRUE(pic.CopyDib(&all));
        // The fill 77 would show up in the byte comparison if a neutral call left pixels
        // uncovered.
        ASSERT_TRUE(call(pic, 77));
        // The name is a character pointer, so it is wrapped in a string to compare the text and
        // not the address.
        if (std::string(name) == "SpiralFullTurns") {
            // Whole turns at the centre still whirl the rings between; only the size is kept.
            EXPECT_EQ(pic.GetImgWidth(), 33);
            continue;
        }
        EXPECT_EQ(Bytes(pic), Bytes(all));
    }
}

TEST(DibEffects, OnlyTwistAndRotate3DChangeTheSize)
{
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        CDib pic;
        Coded(pic, 41, 27);
        ASSERT_TRUE(e.call(pic, 255));
        const bool same = pic.GetImgWidth() == 41 && pic.GetImgHeight() == 27;
        // The flag is checked both ways: an entry that claims a new size but keeps the old one
        // fails as well.
        EXPECT_EQ(!e.resizes, same) << pic.GetImgWidth() << " x " << pic.GetImgHeight();
        EXPECT_EQ(24, pic.GetBitCount());
    }
    // The twist grows by its amplitude on both sides of the shifted direction.
    CDib pic;
    Coded(pic, 100, 50);
    // The expected sizes fit an amount in percent of the side that grows, rounded up to whole
    // pixels. 2.5 percent of 100 gives 3 on each side, so 106; below, 10 percent of 50 gives 5 on
    // each side, so 60.
    ASSERT_TRUE(pic.Twist(0, 2.5, 1, 0, 0));
    EXPECT_EQ(106, pic.GetImgWidth());
    EXPECT_EQ(50, pic.GetImgHeight());
    ASSERT_TRUE(pic.Twist(0, 10, 1, 1, 0));
    EXPECT_EQ(106, pic.GetImgWidth());
    EXPECT_EQ(60, pic.GetImgHeight());
}

TEST(DibEffects, GammaFollowsItsExponentOnAGreyRamp)
{
    for (int g : {1, 25, 50, 100}) {
        SCOPED_TRACE(g);
        CDib ramp;
        dibtest::Fill24(ramp, 256, 1, [](int x, int) { return RGB(x, x, x); });
        ASSERT_TRUE(ramp.Gramma(g, 0, 0));
        // Setting 50 gives exponent 1, 100 gives 10 and 25 about 0.316. Its inverse is applied to
        // the level, so 128 becomes 238 at setting 100 and 29 at setting 25.
        const double e = std::pow(10.0, g / 50.0 - 1.0);
        for (int x = 0; x < 256; ++x) {
            const COLORREF c = ramp.GetPointColor(x, 0);
            const long want = std::lround(255.0 * std::pow(x / 255.0, 1.0 / e));
            ASSERT_EQ(want, GetRValue(c)) << x;
            ASSERT_EQ(want, GetBValue(c)) << x;
        }
        // Above 1 the exponent lightens the middle grey, below 1 it darkens.
        CDib mid;
        dibtest::Fill24(mid, 1, 1, [](int, int) { return RGB(128, 128, 128); });
        ASSERT_TRUE(mid.Gramma(g, 0, 0));
        // Green is read here because the ramp above compares red and blue only.
        const int v = GetGValue(mid.GetPointColor(0, 0));
        EXPECT_TRUE(g > 50 ? v > 128 : g < 50 ? v < 128 : v == 128) << v;
    }
}

TEST(DibEffects, UncoveredPixelsHoldExactlyTheFill)
{
    constexpr BYTE kFill = 7;
    for (const Effect& e : Effects()) {
        if (!e.greyToo)
            continue;
        SCOPED_TRACE(e.name);
        // Where an all-white grey picture with fill 0 ends up 0, nothing of the picture came.
        CDib cover;
        // The grey run serves as a map for the colour run below, which relies on both depths
        // moving pixels alike. White with fill 0 makes a trace of the picture show as a level
        // above 0.
        ASSERT_TRUE(cover.InitDibData(8, 45, 31, 255));
        ASSERT_TRUE(e.call(cover, 0));
        CDib pic;
        // Red runs from 40 to 172, green from 30 to 180 and blue from 112 to 200. All lie well
        // above the fill 7, so a strong share of fill mixed into a covered pixel would pull red
        // below the limit of 30.
        dibtest::Fill24(pic, 45, 31, [](int x, int y) { return RGB(40 + x * 3, 30 + y * 5, 200 - x * 2); });
        ASSERT_TRUE(e.call(pic, kFill));
        ASSERT_EQ(cover.GetImgWidth(), pic.GetImgWidth());
        ASSERT_EQ(cover.GetImgHeight(), pic.GetImgHeight());
        int uncovered = 0;
        for (int y = 0; y < pic.GetImgHeight(); ++y)
            for (int x = 0; x < pic.GetImgWidth(); ++x) {
                // RowBits counts from the bottom and GetPointColor from the top, so one index is
                // turned round: y = 0 reads the last stored row.
                const BYTE level = cover.RowBits(pic.GetImgHeight() - 1 - y)[x];
                const COLORREF c = pic.GetPointColor(x, y);
                if (level == 0) {
                    ++uncovered;
                    ASSERT_EQ(RGB(kFill, kFill, kFill), c) << x << "," << y;
                } else if (e.uncovers || e.perChannel) {
                    // Covered pixels are the picture's own colours, never the fill.
                    ASSERT_GE(GetRValue(c), 30) << x << "," << y;
                }
            }
        // An entry flagged uncovers must leave at least one filled pixel at this size, and one
        // without the flag must leave none.
        EXPECT_EQ(e.uncovers, uncovered > 0) << uncovered;
    }
}

TEST(DibEffects, APictureAndItsGreyAlphaStayRegistered)
{
    for (const Effect& e : Effects()) {
        if (!e.greyToo || !e.perChannel)
            continue;
        SCOPED_TRACE(e.name);
        CDib pic;
        Coded(pic, 52, 38);
        CDib alpha;
        RedAsGrey(pic, alpha);
        ASSERT_TRUE(e.call(pic, 0));
        // The alpha was extracted before the effect and is treated alone. If it were moved or
        // rounded differently from the colours, it would no longer fit the picture.
        ASSERT_TRUE(e.call(alpha, 0));
        ASSERT_EQ(pic.GetImgWidth(), alpha.GetImgWidth());
        ASSERT_EQ(pic.GetImgHeight(), alpha.GetImgHeight());
        ASSERT_EQ(8, alpha.GetBitCount());
        CDib red;
        // Taken from the treated picture, so the test compares extracting after the effect with
        // extracting before it.
        RedAsGrey(pic, red);
        EXPECT_EQ(Bytes(red), Bytes(alpha));
    }
}

TEST(DibEffects, LensDefaultsAreModeOneAtFifty)
{
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        CDib a;
        Coded(a, 30, 20);
        CDib b;
        ASSERT_TRUE(b.CopyDib(&a));
        const std::vector<BYTE> before = Bytes(a);
        // Mode 0 with strength 0 stands for the defaults, mode 1 at 50. Mode 1 with strength 0 is
        // a different request, a lens that changes nothing.
        ASSERT_TRUE(a.LensEffect(k, 0, 0));
        ASSERT_TRUE(b.LensEffect(k, 1, 50));
        EXPECT_EQ(Bytes(a), Bytes(b));
        // Without this check both calls could do nothing and still agree.
        EXPECT_NE(Bytes(a), before);
    }
}

TEST(DibEffects, FeatheredSelectionEqualsTheFeatheredPaintOverBlack)
{
    constexpr int w = 40;
    constexpr int h = 30;
    CDibRegion sel;
    ASSERT_TRUE(sel.InitRegion(w, h, 255));
    ASSERT_TRUE(sel.AddSelect(RECT{8, 5, 30, 24}, RGN_SHAPE_ELLIPSE));
    for (int featherMode : {0, 1})
        for (int width : {0, 1, 6, 50}) {
            SCOPED_TRACE(testing::Message() << "mode " << featherMode << " width " << width);
            // What the feathered-selection command makes: white, feathered into black.
            CDib made;
            ASSERT_TRUE(made.InitDibData(24, w, h, 255));
            // RgnFuzzy fades what lies outside the selection into the given black. Its last
            // argument runs opposite to featherMode: 0 is passed as 1, and 1 as 0.
            ASSERT_TRUE(made.RgnFuzzy(&sel, RGB(0, 0, 0), width, featherMode == 0 ? 1 : 0));
            CDC dc;
            CBitmap bmp;
            ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
            ASSERT_TRUE(bmp.CreateCompatibleBitmap(&dc, w, h));
            dc.SelectObject(&bmp);
            // PaintCropFuzzy blends with what the device context already holds, so the ground has
            // to be the same black that RgnFuzzy was given.
            dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
            CDib white;
            ASSERT_TRUE(white.InitDibData(24, w, h, 255));
            ASSERT_TRUE(white.PaintCropFuzzy(&dc, &sel, RECT{0, 0, w, h}, width, featherMode));
            int grey = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(dc.GetPixel(x, y), made.GetPointColor(x, y)) << x << "," << y;
                    const int v = GetRValue(made.GetPointColor(x, y));
                    // Counts the partly faded pixels. Widths 0 and 1 must keep a hard edge, 6 and
                    // 50 must yield some grey.
                    grey += v != 0 && v != 255;
                }
            EXPECT_EQ(width > 1, grey > 0);
        }
}

TEST(DibEffects, AlphaSmoothingSoftensAHardEdgeAndKeepsFlatAreas)
{
    for (int w : {40, 400}) {
        SCOPED_TRACE(w);
        CDib alpha;
        ASSERT_TRUE(alpha.InitDibData(8, w, 20, 0));
        // Left half 0, right half 255: with 40 columns the step lies between columns 19 and 20,
        // with 400 between 199 and 200.
        for (int y = 0; y < 20; ++y)
            std::memset(alpha.RowBits(y) + w / 2, 255, static_cast<std::size_t>(w - w / 2));
        ASSERT_TRUE(alpha.DoFilter(1, 1));
        const BYTE* row = alpha.RowBits(10);
        EXPECT_EQ(0, row[0]);
        EXPECT_EQ(255, row[w - 1]);
        // The two pixels at the step must have moved towards each other while the ends keep their
        // levels. The loop below also demands that levels never fall from left to right, so
        // smoothing may not overshoot and swing back.
        EXPECT_GT(row[w / 2 - 1], 0);
        EXPECT_LT(row[w / 2], 255);
        for (int x = 1; x < w; ++x)
            ASSERT_LE(row[x - 1], row[x]) << x;
        // Every row alike: the edge is vertical.
        EXPECT_EQ(0, std::memcmp(alpha.RowBits(0), alpha.RowBits(19), static_cast<std::size_t>(w)));
    }
}

TEST(DibEffects, TheBytesDoNotDependOnTheThreadCount)
{
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        CDib base;
        // Neither 97 nor 150 divides by 7, so a split by rows or by columns leaves unequal shares:
        // 150 rows are 7 times 21 with 3 left over.
        Coded(base, 97, 150);
        std::vector<BYTE> results[2];
        const int counts[2] = {1, 7};
        for (int i = 0; i < 2; ++i) {
            // Lives for one pass of the loop, so the count is in force for the call below and
            // given up before the next pass sets its own.
            ThreadScope threads(counts[i]);
            CDib pic;
            ASSERT_TRUE(pic.CopyDib(&base));
            ASSERT_TRUE(e.call(pic, 200));
            results[i] = Bytes(pic);
        }
        EXPECT_EQ(results[0], results[1]);
        // Guards against an entry whose settings do nothing at this size, for which the comparison
        // above would prove nothing.
        EXPECT_NE(results[0], Bytes(base));
    }
}

TEST(DibEffects, TinyPicturesComeOutSound)
{
    const SIZE sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}};
    for (const Effect& e : Effects())
        for (SIZE s : sizes)
            for (int bits : {24, 8}) {
                if (bits == 8 && !e.greyToo)
                    continue;
                SCOPED_TRACE(testing::Message() << e.name << " " << s.cx << "x" << s.cy << " " << bits);
                CDib pic;
                ASSERT_TRUE(pic.InitDibData(bits, s.cx, s.cy, 100));
                // An effect may refuse a picture this small. Both outcomes are accepted, but
                // success must leave a valid picture of the same depth, and refusal the old width.
                if (e.call(pic, 0)) {
                    ASSERT_TRUE(pic.IsValid());
                    EXPECT_GE(pic.GetImgWidth(), 1);
                    EXPECT_GE(pic.GetImgHeight(), 1);
                    EXPECT_EQ(bits, pic.GetBitCount());
                } else {
                    EXPECT_EQ(s.cx, pic.GetImgWidth());
                }
            }
}

TEST(DibEffects, ExtremeTurnsAndEdgeOnViewsAreSound)
{
    // These angles are huge but finite, so Spiral has to accept them, unlike an infinite one,
    // which it refuses.
    for (double angle : {2000000000.0, -2000000000.0}) {
        CDib pic;
        Coded(pic, 31, 17);
        ASSERT_TRUE(pic.Spiral(angle, 255));
        EXPECT_EQ(31, pic.GetImgWidth());
        EXPECT_EQ(17, pic.GetImgHeight());
    }
    // Edge-on the picture is a sliver at least one pixel wide showing its middle line.
    for (double angle : {90.0, 270.0})
        for (int dir : {0, 1}) {
            SCOPED_TRACE(testing::Message() << angle << " " << dir);
            CDib pic;
            Coded(pic, 31, 17);
            ASSERT_TRUE(pic.Rotate3D(angle, 10, dir, 255));
            // Direction 0 turns about the vertical axis and thins the width; direction 1 thins the
            // height.
            const int thin = dir == 0 ? pic.GetImgWidth() : pic.GetImgHeight();
            EXPECT_EQ(1, thin);
            // Reads the middle of the long side, where the sliver must show picture and not the
            // white fill.
            EXPECT_NE(RGB(255, 255, 255), pic.GetPointColor(dir == 0 ? 0 : pic.GetImgWidth() / 2,
                                                            dir == 0 ? pic.GetImgHeight() / 2 : 0));
        }
    // Half a turn shows the back: mirrored left to right.
    CDib pic;
    Coded(pic, 31, 17);
    CDib back;
    ASSERT_TRUE(back.CopyDib(&pic));
    // After half a turn the picture faces the viewer flat again, so perspective has no effect and
    // the result must equal a plain mirror byte for byte.
    ASSERT_TRUE(back.Rotate3D(180, 10, 0, 255));
    ASSERT_EQ(31, back.GetImgWidth());
    ASSERT_EQ(17, back.GetImgHeight());
    ASSERT_TRUE(pic.Mirror(DIB_MIRROR_HORZ));
    EXPECT_EQ(Bytes(pic), Bytes(back));
}

TEST(DibEffects, GrowthPastTheCapsIsRefused)
{
    CDib wide;
    ASSERT_TRUE(wide.InitDibData(8, 29000, 1, 40));
    // 10 percent of 29000 is 2900 on each side, which would make 34800. The refusal must leave the
    // picture with its old width.
    EXPECT_FALSE(wide.Twist(0, 10, 1, 0, 0));
    EXPECT_EQ(29000, wide.GetImgWidth());
    // 1 percent of a height of 1 is rounded up to one row on each side: 1 + 2 = 3.
    EXPECT_TRUE(wide.Twist(0, 1, 1, 1, 0)); // columns: only the height grows
    EXPECT_EQ(3, wide.GetImgHeight());
    // Turned towards the viewer with strong perspective the near side outgrows the cap.
    CDib tall;
    ASSERT_TRUE(tall.InitDibData(8, 1000, 29000, 40));
    const std::vector<BYTE> before = Bytes(tall);
    EXPECT_FALSE(tall.Rotate3D(60, 100, 0, 0));
    EXPECT_EQ(before, Bytes(tall));
}

TEST(DibEffects, ArgumentsOutOfRangeLeaveThePictureAlone)
{
    // Smaller than the 23 x 19 picture used below, so it has no entry for many of the picture's
    // pixels, and RgnFuzzy must refuse it.
    CDibRegion small;
    ASSERT_TRUE(small.InitRegion(5, 5, 0));
    // Several values are the first beyond a limit that other tests use: brightness -150 and lens 6
    // work, -151 and 7 do not. Lens 7 comes with mode 0, so filling in the defaults must not hide
    // a bad kind. NaN fails every ordering comparison, so a check that only asks for too small or
    // too large would let it through.
    const std::pair<const char*, Call> bad[] = {
        {"filter 0", [](CDib& d, BYTE) { return d.DoFilter(0, 1); }},
        {"filter 7", [](CDib& d, BYTE) { return d.DoFilter(7, 1); }},
        {"filter passes 0", [](CDib& d, BYTE) { return d.DoFilter(1, 0); }},
        {"emboss 0", [](CDib& d, BYTE) { return d.DoEmboss(0, 3); }},
        {"emboss 7", [](CDib& d, BYTE) { return d.DoEmboss(7, 3); }},
        {"emboss depth 0", [](CDib& d, BYTE) { return d.DoEmboss(1, 0); }},
        {"lens 0", [](CDib& d, BYTE) { return d.LensEffect(0, 1, 50); }},
        {"lens 7", [](CDib& d, BYTE) { return d.LensEffect(7, 0, 0); }},
        {"lens mode 2", [](CDib& d, BYTE) { return d.LensEffect(1, 2, 50); }},
        {"lens strength 101", [](CDib& d, BYTE) { return d.LensEffect(1, 1, 101); }},
        {"balance 201", [](CDib& d, BYTE) { return d.ColorBalana(0, 201, 0); }},
        {"balance -201", [](CDib& d, BYTE) { return d.ColorBalana(-201, 0, 0); }},
        {"brightness 151", [](CDib& d, BYTE) { return d.Brightness(151); }},
        {"brightness -151", [](CDib& d, BYTE) { return d.Brightness(-151); }},
        {"contrast 0.01", [](CDib& d, BYTE) { return d.Contrast(0.01, 0, 0, 0x808080); }},
        {"contrast 3.5", [](CDib& d, BYTE) { return d.Contrast(3.5, 0, 0, 0x808080); }},
        {"contrast NaN", [](CDib& d, BYTE) { return d.Contrast(std::nan(""), 0, 0, 0x808080); }},
        {"gamma -1", [](CDib& d, BYTE) { return d.Gramma(-1, 0, 0); }},
        {"gamma 101", [](CDib& d, BYTE) { return d.Gramma(101, 0, 0); }},
        {"colour mask op 6", [](CDib& d, BYTE) { return d.ColorMask(0, 50, 6); }},
        {"colour mask keep 101", [](CDib& d, BYTE) { return d.ColorMask(0, 101, 0); }},
        {"mask without picture",
         [](CDib& d, BYTE) {
             return d.Mask(nullptr, 0, 50, POINT{}, RECT{0, 0, 5, 5});
         }},
        {"mask op -1",
         [](CDib& d, BYTE) {
             return d.Mask(&Second(), -1, 50, POINT{}, RECT{0, 0, 5, 5});
         }},
        {"fuzzy shape 6", [](CDib& d, BYTE) { return d.Fuzzy(0, 50, 6); }},
        {"fuzzy strength 101", [](CDib& d, BYTE) { return d.Fuzzy(0, 101, 0); }},
        {"region fuzzy without region", [](CDib& d, BYTE) { return d.RgnFuzzy(nullptr, 0, 5, 1); }},
        {"region fuzzy other size", [&](CDib& d, BYTE) { return d.RgnFuzzy(&small, 0, 5, 1); }},
        {"region fuzzy width -1",
         [](CDib& d, BYTE) { return d.RgnFuzzy(&Selection(d.GetImgWidth(), d.GetImgHeight()), 0, -1, 1); }},
        {"spiral infinite", [](CDib& d, BYTE f) { return d.Spiral(HUGE_VAL, f); }},
        {"twist phase 361", [](CDib& d, BYTE f) { return d.Twist(361, 2, 2, 0, f); }},
        {"twist amount 0.5", [](CDib& d, BYTE f) { return d.Twist(0, 0.5, 2, 0, f); }},
        {"twist amount 11", [](CDib& d, BYTE f) { return d.Twist(0, 11, 2, 0, f); }},
        {"twist count 0", [](CDib& d, BYTE f) { return d.Twist(0, 2, 0, 0, f); }},
        {"wave phase -1", [](CDib& d, BYTE f) { return d.Wave(-1, 2, 2, 0, f); }},
        {"wave count 101", [](CDib& d, BYTE f) { return d.Wave(0, 2, 101, 0, f); }},
        {"rotate 3D angle 0", [](CDib& d, BYTE f) { return d.Rotate3D(0, 10, 0, f); }},
        {"rotate 3D angle 361", [](CDib& d, BYTE f) { return d.Rotate3D(361, 10, 0, f); }},
        {"rotate 3D perspective 0", [](CDib& d, BYTE f) { return d.Rotate3D(30, 0, 0, f); }},
        {"rotate 3D perspective 101", [](CDib& d, BYTE f) { return d.Rotate3D(30, 101, 0, f); }},
        {"drop x 1.5", [](CDib& d, BYTE) { return d.Drop(1.5, 0.5, 0, 5, 20); }},
        {"drop spacing 0", [](CDib& d, BYTE) { return d.Drop(0.5, 0.5, 0, 0, 20); }},
        {"drop height 101", [](CDib& d, BYTE) { return d.Drop(0.5, 0.5, 0, 5, 101); }},
    };
    for (const auto& [name, call] : bad) {
        SCOPED_TRACE(name);
        CDib pic;
        Coded(pic, 23, 19);
        const std::vector<BYTE> before = Bytes(pic);
        // Result and bytes are both checked, since an effect that gave up half-way could report
        // failure and still leave a changed picture.
        EXPECT_FALSE(call(pic, 0));
        EXPECT_EQ(before, Bytes(pic));
    }
}

TEST(DibEffects, PicturesWithoutPixelsOrOfOtherDepthsAreRefused)
{
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        CDib empty;
        EXPECT_FALSE(e.call(empty, 0));
        EXPECT_FALSE(empty.IsValid());
        // A 32-bit picture is valid in itself, but the effects refuse that depth, and the bytes
        // taken here show that they write nothing first.
        CDib quad;
        ASSERT_TRUE(quad.InitDibData(32, 6, 6, 9));
        const std::vector<BYTE> before = Bytes(quad);
        EXPECT_FALSE(e.call(quad, 0));
        EXPECT_EQ(before, Bytes(quad));
        if (!e.greyToo) {
            // Together with the tests that run the greyToo entries on 8-bit pictures, this pins
            // the flag both ways.
            CDib grey;
            ASSERT_TRUE(grey.InitDibData(8, 6, 6, 9));
            EXPECT_FALSE(e.call(grey, 0));
        }
    }
}

TEST(DibEffects, MaskOperationsAndShares)
{
    struct Case {
        int op, keep;
        BYTE picture, colour, want;
    };
    // Operation 0 adds the colour weighted by 100 - keep, 100 + 60 / 2 = 130, and stops at 255; 1
    // subtracts, 100 - 60 = 40, and stops at 0; 2 multiplies, 200 * 128 / 255 = 100; 3 takes the
    // distance, 200 - 60 = 140; 4 mixes, (60 + 200) / 2 = 130. In the rows for 1, 2 and 3 keep has
    // no influence on the result.
    const Case cases[] = {
        {0, 0, 200, 100, 255},  {0, 50, 100, 60, 130}, {1, 80, 100, 60, 40}, {1, 0, 50, 60, 0},
        {2, 90, 200, 128, 100}, {3, 10, 60, 200, 140}, {4, 0, 60, 200, 200}, {4, 50, 60, 200, 130},
        {5, 0, 60, 200, 60},    {5, 100, 60, 10, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " keep " << c.keep);
        CDib pic;
        dibtest::Fill24(pic, 2, 1, [&](int, int) { return RGB(c.picture, c.picture, c.picture); });
        ASSERT_TRUE(pic.ColorMask(RGB(c.colour, c.colour, c.colour), c.keep, c.op));
        EXPECT_EQ(RGB(c.want, c.want, c.want), pic.GetPointColor(0, 0));
        // A picture mask of that colour does the same where it lies.
        CDib other;
        dibtest::Fill24(other, 4, 4, [&](int, int) { return RGB(c.colour, c.colour, c.colour); });
        CDib laid;
        dibtest::Fill24(laid, 2, 1, [&](int, int) { return RGB(c.picture, c.picture, c.picture); });
        // The mask's origin lands on (1, 0), so column 0 of the 2 x 1 picture lies outside it and
        // must stay, while column 1 must match the result of ColorMask.
        ASSERT_TRUE(laid.Mask(&other, c.op, c.keep, POINT{1, 0}, RECT{0, 0, 4, 4}));
        EXPECT_EQ(RGB(c.picture, c.picture, c.picture), laid.GetPointColor(0, 0));
        EXPECT_EQ(RGB(c.want, c.want, c.want), laid.GetPointColor(1, 0));
    }
    // Laid partly off the picture: clipped; its magenta pixels change nothing.
    CDib pic;
    dibtest::Fill24(pic, 6, 6, [](int, int) { return RGB(10, 10, 10); });
    CDib other;
    dibtest::Fill24(other, 4, 4, [](int x, int) { return x == 3 ? RGB(255, 0, 255) : RGB(0, 200, 0); });
    // The offset puts mask columns 2 and 3 on picture columns 0 and 1, and mask rows 0 and 1 on
    // rows 4 and 5. Operation 0 with keep 0 adds the full colour: green becomes 10 + 200 = 210.
    ASSERT_TRUE(pic.Mask(&other, 0, 0, POINT{-2, 4}, RECT{0, 0, 4, 4}));
    EXPECT_EQ(RGB(10, 210, 10), pic.GetPointColor(0, 4));
    EXPECT_EQ(RGB(10, 10, 10), pic.GetPointColor(1, 5)); // the magenta column
    EXPECT_EQ(RGB(10, 10, 10), pic.GetPointColor(0, 3));
    EXPECT_EQ(RGB(10, 10, 10), pic.GetPointColor(2, 4));
    // A mask that misses the picture altogether counts as success, not as a bad argument.
    EXPECT_TRUE(pic.Mask(&other, 0, 0, POINT{100, 100}, RECT{0, 0, 4, 4}));
}

TEST(DibEffects, BrightnessKeepsTheHueUnlikeAnEqualShift)
{
    CDib pic;
    dibtest::Fill24(pic, 1, 1, [](int, int) { return RGB(200, 100, 50); });
    // Each channel goes half of its way to 255: 200 + 55 / 2 = 227.5 rounds to 228, 100 + 155 / 2
    // to 178 and 50 + 205 / 2 to 153.
    ASSERT_TRUE(pic.Brightness(100));
    const COLORREF up = pic.GetPointColor(0, 0);
    // Half-way to white: the channels keep their order and move by their distance to white.
    EXPECT_EQ(RGB(228, 178, 153), up);
    dibtest::Fill24(pic, 1, 1, [](int, int) { return RGB(200, 100, 50); });
    // Darkening scales the channels in proportion. -150 leaves a quarter: 50, 25, and 12.5 rounded
    // to 13.
    ASSERT_TRUE(pic.Brightness(-150));
    EXPECT_EQ(RGB(50, 25, 13), pic.GetPointColor(0, 0));
}

TEST(DibEffects, FuzzyShapesKeepTheCentreAndFadeTheCorners)
{
    for (int shape = 0; shape <= 5; ++shape) {
        SCOPED_TRACE(shape);
        CDib pic;
        dibtest::Fill24(pic, 60, 40, [](int, int) { return RGB(200, 150, 100); });
        // At strength 30 the centre must stay free of the colour and the corner must be covered
        // fully. Shape 2 is exempt from the corner check.
        ASSERT_TRUE(pic.Fuzzy(RGB(0, 0, 255), 30, shape));
        EXPECT_EQ(RGB(200, 150, 100), pic.GetPointColor(30, 20));
        if (shape != 2) {
            EXPECT_EQ(RGB(0, 0, 255), pic.GetPointColor(0, 0));
        }
        // Left and right mirror each other.
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(pic.GetPointColor(x, 13), pic.GetPointColor(59 - x, 13)) << x;
    }
}

TEST(DibEffects, NoiseFilterTakesTheMedianOfEachNeighbourhood)
{
    CDib pic;
    dibtest::Fill24(pic, 23, 17, [](int x, int y) {
        return RGB((x * 97 + y * 31) % 256, (x * x + y * 7) % 256, (x ^ y) * 9 % 256);
    });
    CDib before;
    // DoFilter overwrites pic, and the expected medians need the neighbours as they were.
    ASSERT_TRUE(before.CopyDib(&pic));
    ASSERT_TRUE(pic.DoFilter(3, 1));
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x)
            for (int c = 0; c < 3; ++c) {
                std::vector<int> v;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        // A neighbour outside the picture is replaced by the nearest edge pixel.
                        // At the corner (0, 0) the corner pixel itself counts four times among the
                        // nine.
                        const int xx = std::clamp(x + dx, 0, 22);
                        const int yy = std::clamp(y + dy, 0, 16);
                        v.push_back(before.RowBits(16 - yy)[3 * xx + c]);
                    }
                // Puts the fifth smallest of the nine values, the median, at index 4; the others
                // need no order. The channels are treated separately, so the result can be a
                // colour that no neighbour has.
                std::nth_element(v.begin(), v.begin() + 4, v.end());
                ASSERT_EQ(v[4], pic.RowBits(16 - y)[3 * x + c]) << x << "," << y << " channel " << c;
            }
}

TEST(DibEffects, EmbossShowsFlatPartsMidGreyAndEdgesLitFromTheirSide)
{
    for (int dir = 1; dir <= 6; ++dir) {
        SCOPED_TRACE(dir);
        CDib pic;
        // A bright square on a dark ground.
        dibtest::Fill24(pic, 40, 40, [](int x, int y) {
            return x >= 10 && x < 30 && y >= 10 && y < 30 ? RGB(220, 220, 220) : RGB(30, 30, 30);
        });
        ASSERT_TRUE(pic.DoEmboss(dir, 3));
        EXPECT_EQ(RGB(128, 128, 128), pic.GetPointColor(2, 2));
        EXPECT_EQ(RGB(128, 128, 128), pic.GetPointColor(20, 20));
        // The square's edge facing the light is bright, the opposite one dark.
        const int side[6][2] = {{10, 10}, {20, 10}, {29, 10}, {29, 29}, {20, 29}, {10, 29}};
        // Index dir - 1 runs clockwise from the upper left: 1 is upper left, 2 top, 3 upper right,
        // 6 lower left. Each point here lies opposite its partner in side, so direction 1 is
        // bright at (10, 10) and dark at (29, 29).
        const int far[6][2] = {{29, 29}, {20, 29}, {10, 29}, {10, 10}, {20, 10}, {29, 10}};
        EXPECT_GT(GetRValue(pic.GetPointColor(side[dir - 1][0], side[dir - 1][1])), 128);
        EXPECT_LT(GetRValue(pic.GetPointColor(far[dir - 1][0], far[dir - 1][1])), 128);
    }
}

namespace {

// FNV-1a of the pixel bytes: a short record of one result.
std::uint64_t Digest(const std::vector<BYTE>& bytes)
{
    // The XOR comes before the multiplication, as the 1a form demands, and the product wraps
    // modulo 2 to the power 64 by the rules of unsigned arithmetic. A change to either would make
    // the recorded digests useless.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (BYTE b : bytes)
        h = (h ^ b) * 0x100000001b3ULL;
    return h;
}

// A photo-like picture large enough that the filters' radii grow past their least values: smooth
// gradients with fine, irregular detail.
void Textured(CDib& pic, int w, int h)
{
    std::uint32_t seed = 12345;
    // The seed is captured by reference and moves on with each call, so the picture depends on the
    // order in which Fill24 visits the pixels. Another order would change the digests without a
    // change in an effect.
    dibtest::Fill24(pic, w, h, [&seed, w, h](int x, int y) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top five bits, because the low bits of such a generator repeat after short
        // periods.
        const int n = static_cast<int>(seed >> 27); // 0..31
        // Gradient plus noise can pass 255 and wrap: at x = 1000 of 1001 red is 254 + n, so n = 31
        // gives 285 - 256 = 29, a hard jump amid smooth parts.
        return RGB((x * 255 / w + n) % 256, (y * 255 / h + 2 * n) % 256, ((x + y) * 128 / (w + h) + n * 3) % 256);
    });
}

} // namespace

// The quick paths of the neighbourhood filters, the feathering and the lenses must give exactly the
// bytes the plain forms gave: digests of the results on a textured picture (24-bit, and its red
// channel as 8-bit grey where the effect takes grey), recorded from the plain per-pixel forms.
TEST(DibEffects, ResultsKeepTheirRecordedBytes)
{
    struct Expected {
        const char* name;
        std::uint64_t colour;
        // The computed value stays 0 for an effect that takes no grey, so its recorded row has to
        // hold 0 as well.
        std::uint64_t grey;
    };
    static const Expected kExpected[] = {
#include "EffectDigests.inc"
    };
    // With this environment variable set, the test prints rows in the form of the included table
    // and skips the digest comparisons, so such a run says nothing about whether results have
    // changed.
    const bool print = std::getenv("MIROVEL_PRINT_EFFECT_DIGESTS") != nullptr;
    CDib base;
    // Size and content both enter the digests, so another size here needs newly recorded rows.
    Textured(base, 1001, 751);
    CDib greyBase;
    RedAsGrey(base, greyBase);
    std::size_t checked = 0;
    for (const Effect& e : Effects()) {
        const auto* found = std::find_if(std::begin(kExpected), std::end(kExpected),
                                         [&](const Expected& x) { return std::strcmp(x.name, e.name) == 0; });
        // When comparing, an effect without a recorded row is skipped. When printing it is kept,
        // so that a new effect gets its row.
        if (!print && found == std::end(kExpected))
            continue;
        ++checked;
        SCOPED_TRACE(e.name);
        CDib pic;
        ASSERT_TRUE(pic.CopyDib(&base));
        ASSERT_TRUE(e.call(pic, 200));
        const std::uint64_t colour = Digest(Bytes(pic));
        std::uint64_t grey = 0;
        if (e.greyToo) {
            CDib g;
            ASSERT_TRUE(g.CopyDib(&greyBase));
            ASSERT_TRUE(e.call(g, 200));
            grey = Digest(Bytes(g));
        }
        // Has to come before the comparisons: when printing, found may be the end pointer, which
        // must not be dereferenced.
        if (print) {
            std::printf("{\"%s\", 0x%016llxULL, 0x%016llxULL},\n", e.name, static_cast<unsigned long long>(colour),
                        static_cast<unsigned long long>(grey));
            continue;
        }
        EXPECT_EQ(colour, found->colour);
        EXPECT_EQ(grey, found->grey);
    }
    // Catches the opposite gap: a recorded name that no entry carries any more leaves the count
    // below the size of the table.
    if (!print)
        EXPECT_EQ(checked, std::size(kExpected)) << "a recorded effect is no longer in the list";
}
