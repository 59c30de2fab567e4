// The document's selection and markers: tool shapes by kind and mode, the click trace and the
// re-trace, region commands, the outline polylines round trip, and the cut-out run; with the
// library's colour trace and shape sticking underneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <memory>
#include <vector>

#include "cutout/CutoutParamDlg.h"
#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "dibcore/RegionTrace.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"

namespace imageregions {

namespace ic = imagectl;
using Mask = std::function<bool(int, int)>;

// A region of w x h selecting where inside(x, y) holds (picture coordinates).
std::unique_ptr<CDibRegion> MakeRegion(int w, int h, const Mask& inside)
{
    auto r = std::make_unique<CDibRegion>();
    // A failure here is only recorded, because an ASSERT macro needs a function that returns void.
    // The loop below writes each pixel either way, so the result does not depend on how InitRegion
    // filled the region.
    EXPECT_TRUE(r->InitRegion(w, h, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r->SetSelectedAt(x, y, inside(x, y));
    return r;
}

// Walks the region's own width and height and counts each selected pixel once. The pointer is
// dereferenced unchecked, so a caller that may have no selection has to test for null first.
int Count(const CDibRegion* r)
{
    int n = 0;
    for (int y = 0; y < r->m_nHeight; ++y)
        for (int x = 0; x < r->m_nWidth; ++x)
            n += r->IsSelectedAt(x, y) ? 1 : 0;
    return n;
}

// The first pixel where two regions differ, or "" when they agree.
std::string Difference(const CDibRegion* a, const Mask& expected)
{
    // Scans row by row within the size of a and stops at the first mismatch. Tests compare the
    // returned text with "", so a failing test prints the pixel and its state instead of a bare
    // false.
    for (int y = 0; y < a->m_nHeight; ++y)
        for (int x = 0; x < a->m_nWidth; ++x)
            if (a->IsSelectedAt(x, y) != expected(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       (a->IsSelectedAt(x, y) ? "selected" : "not selected");
    return "";
}

// Each test gets a fresh control and document, wired together by hand, with a plain grey 40 x 30
// picture. Most expected counts below follow from that size, for instance 1200 pixels for a full
// selection.
class Regions : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ctl = new CImageCtrl;
        m_doc = new CImageDoc(m_ctl);
        m_ctl->m_pDoc = m_doc;
        Picture(40, 30, [](int, int) { return RGB(200, 200, 200); });
    }
    void TearDown() override
    {
        // The control's pointer is cleared before the document is deleted, so Release cannot reach
        // a document that is already gone. The control itself is given up through Release, not
        // delete.
        m_ctl->m_pDoc = nullptr;
        delete m_doc;
        m_ctl->Release();
    }
    // Replaces only the document's image. Selection, markers and trace base stay as they were,
    // which the retrace test uses to end up with a base of the wrong size. A failed ASSERT leaves
    // this helper but not the calling test.
    void Picture(int w, int h, const std::function<COLORREF(int, int)>& colour)
    {
        delete m_doc->m_pImage;
        m_doc->m_pImage = new CDib;
        ASSERT_TRUE(m_doc->m_pImage->InitDibData(24, w, h, 0));
        for (int y = 0; y < h; ++y) {
            // Tests count y from the top, while the rows are stored bottom-up, so with h = 30
            // picture row 0 goes to RowBits(29). The three bytes of a pixel are in the order blue,
            // green, red.
            BYTE* row = m_doc->m_pImage->RowBits(h - 1 - y);
            for (int x = 0; x < w; ++x) {
                const COLORREF c = colour(x, y);
                row[3 * x] = GetBValue(c);
                row[3 * x + 1] = GetGValue(c);
                row[3 * x + 2] = GetRValue(c);
            }
        }
    }
    void Select(const Mask& inside)
    {
        const CSize s = m_doc->GetImageSize();
        // The region takes the size of the current picture, so Picture has to be called before
        // Select. It is destroyed on return, and the tests therefore rely on SetSelection not
        // holding on to this pointer.
        auto r = MakeRegion(s.cx, s.cy, inside);
        m_doc->SetSelection(r.get());
    }
    CImageCtrl* m_ctl = nullptr;
    CImageDoc* m_doc = nullptr;
};

TEST_F(Regions, ShapesJoinByKindAndModeIntoTheRegionOfTheMode)
{
    // Kind 0 rectangle, 1/2 the inscribed ellipse, 4 a polygon, 7 a region; mode 4 subtracts.
    m_doc->ApplyShape({0, new CRect(2, 3, 12, 8), SHAPE_MODE_ADD});
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(50, Count(m_doc->GetSelection()));
    // The first rectangle covers 10 x 5 = 50 pixels. Taking away its left 5 x 5 leaves columns 7
    // to 11 and rows 3 to 7, and the bounding box names that with exclusive right and bottom
    // edges, 12 and 8.
    m_doc->ApplyShape({0, new CRect(2, 3, 7, 8), SHAPE_MODE_SUBTRACT});
    EXPECT_EQ(25, Count(m_doc->GetSelection()));
    EXPECT_EQ(CRect(7, 3, 12, 8), m_doc->GetSelection()->GetBouder(1));

    m_doc->Deselect();
    m_doc->ApplyShape({2, new CRect(0, 0, 20, 20), SHAPE_MODE_ADD});
    const int ellipse = Count(m_doc->GetSelection());
    EXPECT_GT(ellipse, 280); // about pi * 100
    EXPECT_LT(ellipse, 350);
    // Pixel (0, 0) lies in the bounding rectangle but outside the circle of radius 10, so a shape
    // filled as a plain rectangle would be noticed here.
    EXPECT_FALSE(m_doc->GetSelection()->IsSelectedAt(0, 0));
    EXPECT_TRUE(m_doc->GetSelection()->IsSelectedAt(10, 10));

    m_doc->Deselect();
    // The points live on the stack, unlike the rectangles, which are allocated for the call and
    // not deleted here. A pixel counts when its centre is inside: in row 0 the centre of x = 8 is,
    // while that of x = 9 lies exactly on the slanted side and is left out, giving 9.
    std::vector<POINT> triangle{{0, 0}, {10, 0}, {0, 10}};
    m_doc->ApplyShape({4, &triangle, SHAPE_MODE_ADD});
    EXPECT_EQ(3u, triangle.size());              // the points stay the caller's
    EXPECT_EQ(45, Count(m_doc->GetSelection())); // pixel centres inside: 9 + 8 + ... + 0

    m_doc->Deselect();
    auto column = MakeRegion(40, 30, [](int x, int) { return x == 5; });
    // release() gives up the test's ownership of the region as it is handed over. The column is
    // one pixel wide and as high as the picture, hence 30.
    m_doc->ApplyShape({7, column.release(), SHAPE_MODE_ADD});
    EXPECT_EQ(30, Count(m_doc->GetSelection()));
}

TEST_F(Regions, SubtractingFromNothingMakesAnEmptyRegionAndMarkerModesLeaveTheSelectionAlone)
{
    // A region object and a selection are different things: after this call GetSelection returns a
    // region without pixels, and HasSelection still answers false. Code that needs selected pixels
    // must ask the latter.
    m_doc->ApplyShape({0, new CRect(0, 0, 10, 10), SHAPE_MODE_SUBTRACT});
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(0, Count(m_doc->GetSelection()));
    EXPECT_FALSE(m_doc->HasSelection());

    // The document's region mode decides which region ApplyShape writes to. The 4 x 4 square lands
    // in the foreground marker, and the selection keeps its 0 pixels although the shape is an
    // adding one.
    m_doc->m_nRegionMode = ic::REGION_FOREGROUND;
    m_doc->ApplyShape({0, new CRect(0, 0, 4, 4), SHAPE_MODE_ADD});
    ASSERT_NE(nullptr, m_doc->GetForegroundMarker());
    EXPECT_EQ(16, Count(m_doc->GetForegroundMarker()));
    EXPECT_EQ(0, Count(m_doc->GetSelection()));
    EXPECT_EQ(nullptr, m_doc->GetBackgroundMarker());
    // Read as COLORREF values, with red in the low byte, the outline is red for the foreground
    // marker, green for the background marker and blue for the selection.
    EXPECT_EQ(0x0000FFu, m_doc->GetOutlineColor());
    m_doc->m_nRegionMode = ic::REGION_BACKGROUND;
    EXPECT_EQ(0x00FF00u, m_doc->GetOutlineColor());
    m_doc->m_nRegionMode = ic::REGION_SELECTION;
    EXPECT_EQ(0xFF0000u, m_doc->GetOutlineColor());
}

TEST_F(Regions, ShapesOutsideThePictureWriteNothing)
{
    // A client area of width 0 maps every coordinate to -1.
    m_doc->ApplyShape({0, new CRect(-1, -1, 0, 0), SHAPE_MODE_ADD});
    // The ellipse starts at (40, 30), one step past the last pixel (39, 29), and the polygon below
    // has only negative coordinates. The region is still created, so the check is for zero pixels
    // and not for null.
    m_doc->ApplyShape({2, new CRect(40, 30, 60, 50), SHAPE_MODE_ADD});
    std::vector<POINT> outside{{-20, -20}, {-1, -20}, {-1, -1}, {-20, -1}};
    m_doc->ApplyShape({4, &outside, SHAPE_MODE_ADD});
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(0, Count(m_doc->GetSelection()));
}

TEST_F(Regions, TheClickTraceTakesTheConnectedAreaWithinTheToleranceOrEveryMatchingPixel)
{
    // Two dark squares on light grey; the trace from one square.
    Picture(40, 30, [](int x, int y) {
        // Square a covers 8 x 8 = 64 pixels and square b 10 x 10 = 100. They share a colour but do
        // not touch, so a connected trace from a gives 64 and a trace of every matching pixel 164.
        const bool a = x >= 2 && x < 10 && y >= 2 && y < 10;
        const bool b = x >= 20 && x < 30 && y >= 5 && y < 15;
        return a || b ? RGB(20, 30, 40) : RGB(200, 200, 200);
    });
    // One region serves all the traces, so the counts also show that a trace replaces the earlier
    // content. Added together, the background's 1036 pixels and the 164 before them would give
    // 1200.
    CDibRegion traced;
    ASSERT_EQ(1, m_doc->m_pImage->GetBoudertrace(&traced, POINT{4, 4}, 40, 1));
    EXPECT_EQ(64, Count(&traced));
    ASSERT_EQ(1, m_doc->m_pImage->GetBoudertrace(&traced, POINT{4, 4}, 40, 0));
    EXPECT_EQ(164, Count(&traced));
    // Tolerance 0 still takes the identical pixels, and a point outside is refused.
    ASSERT_EQ(1, m_doc->m_pImage->GetBoudertrace(&traced, POINT{0, 0}, 0, 1));
    EXPECT_EQ(40 * 30 - 164, Count(&traced));
    EXPECT_NE(1, m_doc->m_pImage->GetBoudertrace(&traced, POINT{40, 0}, 40, 1));
    EXPECT_NE(1, m_doc->m_pImage->GetBoudertrace(&traced, POINT{-1, 3}, 40, 1));

    // Shift without a selection: nothing, and no trace base.
    EXPECT_FALSE(m_doc->TraceBoundary(MK_SHIFT, 4, 4, m_ctl, 40, 1));
    EXPECT_EQ(nullptr, m_doc->GetSelection());
    EXPECT_EQ(nullptr, m_doc->m_pTraceBase);
    EXPECT_TRUE(m_doc->TraceBoundary(0, 4, 4, m_ctl, 40, 1));
    EXPECT_EQ(64, Count(m_doc->GetSelection()));
    EXPECT_EQ(nullptr, m_doc->m_pTraceBase);
    // The selection as it was before this trace becomes the trace base: 64 pixels are remembered
    // while the selection grows to 164. The first trace had no selection to remember, so its base
    // stayed null.
    EXPECT_TRUE(m_doc->TraceBoundary(0, 25, 10, m_ctl, 40, 1));
    EXPECT_EQ(164, Count(m_doc->GetSelection()));
    ASSERT_NE(nullptr, m_doc->m_pTraceBase);
    EXPECT_EQ(64, Count(m_doc->m_pTraceBase));
    // Subtract mode of the control takes the traced area away.
    m_ctl->m_nCombineMode = ic::COMBINE_SUBTRACT;
    // No key flags are passed, so the control's combine mode decides: 164 pixels less the 64 of
    // the first square leave 100.
    EXPECT_TRUE(m_doc->TraceBoundary(0, 4, 4, m_ctl, 40, 1));
    EXPECT_EQ(100, Count(m_doc->GetSelection()));
}

TEST_F(Regions, TheRetraceReplacesAddsOrSubtractsByTheRememberedKeys)
{
    Picture(40, 30, [](int x, int y) { return x < 10 && y < 10 ? RGB(0, 0, 0) : RGB(250, 250, 250); });
    Select([](int x, int y) { return x >= 30 && y >= 20; }); // 100 pixels
    // The traced black square has 100 pixels too and does not touch the selected corner. The
    // selection is now 200, while the base holds the 100 pixels from before the trace.
    ASSERT_TRUE(m_doc->TraceBoundary(0, 2, 2, m_ctl, 40, 1));
    ASSERT_NE(nullptr, m_doc->m_pTraceBase);
    struct Case {
        UINT flags;
        int count;
    };
    // Each retrace starts again from the base, not from the last result. No key keeps just the
    // traced square, 100; MK_CONTROL adds it to the base, 200; MK_SHIFT takes it from the base,
    // which stays at 100 as the two do not overlap. Adding to the previous result instead would
    // give 100 in the second case.
    for (const Case& c : {Case{0, 100}, Case{MK_CONTROL, 200}, Case{MK_SHIFT, 100}}) {
        EXPECT_TRUE(m_doc->Retrace(c.flags, 2, 2, m_ctl, 40, 1));
        EXPECT_EQ(c.count, Count(m_doc->GetSelection())) << c.flags;
    }
    // A point the library refuses falls back to the base.
    EXPECT_TRUE(m_doc->Retrace(0, 99, 99, m_ctl, 40, 1));
    EXPECT_EQ(100, Count(m_doc->GetSelection()));
    // The traced square and the base have equal counts, so this pixel, which only the base
    // contains, tells which of the two came back.
    EXPECT_TRUE(m_doc->GetSelection()->IsSelectedAt(35, 25));
    // A base that no longer fits the picture leaves no selection.
    Picture(20, 20, [](int, int) { return RGB(0, 0, 0); });
    // The base is still 40 x 30 while the picture is now 20 x 20. The call reports failure and the
    // selection is gone, so callers have to expect null afterwards.
    EXPECT_FALSE(m_doc->Retrace(0, 2, 2, m_ctl, 40, 1));
    EXPECT_EQ(nullptr, m_doc->GetSelection());
}

TEST_F(Regions, InvertWithoutARegionSelectsAllAndSmoothingRemovesSpecksButKeepsAreas)
{
    m_doc->InvertRegion();
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(40 * 30, Count(m_doc->GetSelection()));
    // The region now exists, so this inversion turns the full selection into an empty region and
    // does not select everything again.
    m_doc->InvertRegion();
    EXPECT_EQ(0, Count(m_doc->GetSelection()));

    auto area = [](int x, int y) { return x >= 5 && x < 30 && y >= 5 && y < 25; };
    Select([&](int x, int y) { return area(x, y) || (x == 35 && y == 2) || (x == 2 && y == 27); });
    m_doc->MorphRegion(ic::CMD_REGION_SMOOTH);
    // Five four-neighbour steps each way: the specks go, the area comes back with cut corners.
    EXPECT_EQ("", Difference(m_doc->GetSelection(), [](int x, int y) {
                  // Five shrinking steps reduce the area to columns 10 to 24 and rows 10 to 19; dx
                  // and dy are the distances from that core. Growing back reaches pixels with dx +
                  // dy of at most 5: (5, 10) has 5 + 0 and returns, while the corner (5, 5) has 5
                  // + 5 and stays cut.
                  const int dx = std::max({0, 10 - x, x - 24}), dy = std::max({0, 10 - y, y - 19});
                  return dx + dy <= 5;
              }));
    Select(area);
    // One shrinking step takes a pixel off each side, 25 x 20 to 23 x 18 = 414. Growing adds two
    // rows of 23 and two columns of 18, 82 pixels, which makes 496, four short of the original
    // 500.
    m_doc->MorphRegion(ic::CMD_REGION_SHRINK);
    EXPECT_EQ(23 * 18, Count(m_doc->GetSelection()));
    m_doc->MorphRegion(ic::CMD_REGION_GROW);
    EXPECT_EQ(25 * 20 - 4, Count(m_doc->GetSelection())); // four-neighbour growth leaves the corners
}

// Selections that must survive BuildOutlines then OutlinesToSelection unchanged.
struct OutlineCase {
    const char* name;
    int w, h;
    Mask inside;
    int outer, holes;
};

TEST_F(Regions, OutlinesRebuildTheSelectionWithOuterFlagsAndHoles)
{
    auto ring = [](int x, int y) {
        const int dx = x - 20, dy = y - 15;
        const int d2 = dx * dx + dy * dy;
        return d2 <= 144 && d2 > 36;
    };
    // The last two numbers are the expected outer outlines and holes. Outlines follow
    // four-neighbour contact, so two pixels that meet only at a corner count as two. In the edge
    // shape the left column and bottom row share a pixel and form one outline, and the short right
    // column is the second.
    const OutlineCase cases[] = {
        {"ring", 40, 30, ring, 1, 1},
        {"two blobs", 40, 30,
         [](int x, int y) {
             return (x > 3 && x < 12 && y > 4 && y < 20) || (x - 30) * (x - 30) + (y - 12) * (y - 12) < 40;
         },
         2, 0},
        {"edge shape", 40, 30, [](int x, int y) { return x == 0 || y == 29 || (x == 39 && y < 10); }, 2, 0},
        {"select all", 40, 30, [](int, int) { return true; }, 1, 0},
        {"corner pixels", 40, 30,
         [](int x, int y) { return (x == 0 && y == 0) || (x == 39 && y == 0) || (x == 39 && y == 29); }, 3,
         0},
        {"diagonal touch", 40, 30, [](int x, int y) { return (x == 5 && y == 5) || (x == 6 && y == 6); }, 2,
         0},
        {"frame with window", 40, 30, [](int x, int y) { return !(x > 0 && x < 39 && y > 0 && y < 29); }, 1,
         1},
        {"right column", 40, 30, [](int x, int) { return x == 39; }, 1, 0},
        {"narrow picture", 3, 5, [](int x, int y) { return x == 2 && y > 0; }, 1, 0},
        {"comb", 40, 30, [](int x, int y) { return y > 20 || (x % 4 == 0 && y > 3); }, 1, 0},
        {"holes in a row", 40, 30,
         [](int x, int y) {
             // The gaps in row 10 are at x = 6, 9, ... 33, ten single pixels with selected
             // neighbours on all sides, so each one is a hole of its own.
             return x > 1 && x < 38 && y > 1 && y < 28 && !(y == 10 && x % 3 == 0 && x > 3 && x < 36);
         },
         1, 10},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture(c.w, c.h, [](int, int) { return RGB(0, 0, 0); });
        Select(c.inside);
        // BuildOutlines reads the selection just set and fills m_outlines, and OutlinesToSelection
        // then rebuilds the selection from those polylines alone. The order matters, since
        // outlines left from the previous case would describe another mask.
        m_doc->BuildOutlines();
        int outer = 0, holes = 0;
        for (const OutlinePolyline& line : m_doc->m_outlines)
            (line.outer ? outer : holes) += 1;
        EXPECT_EQ(c.outer, outer);
        EXPECT_EQ(c.holes, holes);
        // The tests hold the control's region lock around OutlinesToSelection, while they call
        // BuildOutlines without it.
        m_ctl->m_regionLock.Lock();
        m_doc->OutlinesToSelection();
        m_ctl->m_regionLock.Unlock();
        ASSERT_NE(nullptr, m_doc->GetSelection());
        EXPECT_EQ("", Difference(m_doc->GetSelection(), c.inside));
    }
}

// Random unions of rectangles and discs with pieces cut out, islands in holes included: every
// outline found, and the outlines taken together (each one's inside flipping what it covers) give
// back exactly the selection.
TEST_F(Regions, TheOutlinesOfRandomSelectionsDescribeThemExactly)
{
    // The fixed seed and plain remainders give the same shapes on each run and with each standard
    // library, so the round number in a failure message is enough to find the case again.
    std::mt19937 random(20261212);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const int w = 20 + static_cast<int>(random() % 60), h = 10 + static_cast<int>(random() % 40);
        Picture(w, h, [](int, int) { return RGB(0, 0, 0); });
        std::vector<std::vector<bool>> mask(h, std::vector<bool>(w, false));
        const int shapes = 3 + static_cast<int>(random() % 8);
        for (int i = 0; i < shapes; ++i) {
            // The first two shapes always add, so there is something to cut from. Later ones cut
            // about one time in three, and as the last shape over a pixel wins, an adding shape
            // can put an island into an earlier hole.
            const bool add = i < 2 || random() % 3 != 0;
            const int cx = static_cast<int>(random() % w), cy = static_cast<int>(random() % h);
            // Width is at least 20 and height at least 10, so w / 3 and h / 3 are at least 6 and
            // 3. The divisor is never zero and the radii start at 1.
            const int rx = 1 + static_cast<int>(random() % (w / 3)),
                      ry = 1 + static_cast<int>(random() % (h / 3));
            const bool disc = random() % 2 == 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
                    if (disc ? dx * dx + dy * dy <= 1.0 : std::abs(x - cx) <= rx && std::abs(y - cy) <= ry)
                        mask[y][x] = add;
                }
        }
        auto inside = [&](int x, int y) { return bool(mask[y][x]); };
        Select(inside);
        m_doc->BuildOutlines();
        std::vector<std::vector<bool>> flipped(h, std::vector<bool>(w, false));
        for (const OutlinePolyline& line : m_doc->m_outlines) {
            ASSERT_GE(line.points.size(), 4u);
            // Each outline is filled into its own empty region and then flips the pixels it
            // covers. A pixel in an island inside a hole is flipped three times, by the outer
            // outline, the hole and the island, and ends up selected; one in the hole is flipped
            // twice and is not.
            auto one = MakeRegion(w, h, [](int, int) { return false; });
            one->AddSelect(static_cast<int>(line.points.size()), line.points.data());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (one->IsSelectedAt(x, y))
                        flipped[y][x] = !flipped[y][x];
        }
        ASSERT_EQ("", Difference(MakeRegion(w, h, [&](int x, int y) { return bool(flipped[y][x]); }).get(),
                                 inside));
    }
}

// More outlines in a row than the scan has starts for: specks, dotted rows, speckled holes.
TEST_F(Regions, CrowdedRowsStillGiveEveryOutline)
{
    std::mt19937 random(7);
    struct Crowd {
        const char* name;
        int w, h;
        std::function<bool(int, int)> inside;
    };
    // Indexed as noise[y][x], so its 30 rows of 40 must match the picture size given for the noise
    // case. About one pixel in four is set.
    std::vector<std::vector<bool>> noise(30, std::vector<bool>(40));
    for (auto& row : noise)
        for (std::size_t x = 0; x < row.size(); ++x)
            row[x] = random() % 4 == 0;
    const Crowd crowds[] = {
        {"dotted row", 40, 30, [](int x, int y) { return y == 12 && x % 2 == 0; }},
        {"dotted holes", 40, 30,
         [](int x, int y) { return y > 5 && y < 20 && !(y == 12 && x % 2 == 1 && x > 2 && x < 37); }},
        {"checkerboard", 24, 12, [](int x, int y) { return (x + y) % 2 == 0; }},
        {"noise", 40, 30, [&](int x, int y) { return bool(noise[y][x]); }},
        {"dotted row with an island", 40, 30,
         [](int x, int y) {
             // Row 12 crosses three kinds of outline: 15 dots at even x up to 28, a one-pixel
             // frame over columns 32 to 38 with its hole, and a single dot at (35, 12) inside that
             // hole.
             return (y == 12 && x % 2 == 0 && x < 30) ||
                    (y > 8 && y < 16 && x > 31 && x < 39 && !(x > 32 && x < 38 && y > 9 && y < 15)) ||
                    (y == 12 && x == 35);
         }},
    };
    for (const Crowd& c : crowds) {
        SCOPED_TRACE(c.name);
        Picture(c.w, c.h, [](int, int) { return RGB(0, 0, 0); });
        Select(c.inside);
        m_doc->BuildOutlines();
        std::vector<std::vector<bool>> flipped(c.h, std::vector<bool>(c.w, false));
        for (const OutlinePolyline& line : m_doc->m_outlines) {
            auto one = MakeRegion(c.w, c.h, [](int, int) { return false; });
            one->AddSelect(static_cast<int>(line.points.size()), line.points.data());
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    if (one->IsSelectedAt(x, y))
                        flipped[y][x] = !flipped[y][x];
        }
        EXPECT_EQ("",
                  Difference(MakeRegion(c.w, c.h, [&](int x, int y) { return bool(flipped[y][x]); }).get(),
                             c.inside));
    }
    // A dotted row is all outer outlines: adding them back gives the dots.
    Picture(40, 30, [](int, int) { return RGB(0, 0, 0); });
    // With no holes there is nothing to take away, so the 20 separate dots must come back through
    // OutlinesToSelection as well as through the flipping above.
    Select(crowds[0].inside);
    m_doc->BuildOutlines();
    for (const OutlinePolyline& line : m_doc->m_outlines)
        EXPECT_EQ(1, line.outer);
    m_ctl->m_regionLock.Lock();
    m_doc->OutlinesToSelection();
    m_ctl->m_regionLock.Unlock();
    EXPECT_EQ("", Difference(m_doc->GetSelection(), crowds[0].inside));
}

TEST_F(Regions, ATraceStartOnNoUntracedOutlineGivesNoPoints)
{
    Select([](int x, int y) { return x > 5 && x < 15 && y > 5 && y < 15; });
    std::unique_ptr<CDib> pic(m_doc->GetSelection()->Convert2Dib());
    ASSERT_TRUE(pic && pic->ConvertToGray(1));
    // The map has two cells per pixel in each direction, 80 x 60 for the 40 x 30 picture. Its rows
    // take two bits per cell, rounded up to whole 32-bit words: 160 bits make 20 bytes.
    const int W2 = 80, H2 = 60, rowBytes = (2 * W2 + 31) / 32 * 4;
    std::vector<BYTE> map(static_cast<size_t>(rowBytes) * H2, 0);
    ASSERT_EQ(1, ThMakeColorMap(pic->m_pBits, pic->m_pBMI, map.data(), 0, TH_MAP_THRESHOLD, 0));
    std::vector<POINT> points;
    // Not a start cell, not an odd column, out of range.
    EXPECT_EQ(0, ThTraceCycle(33, 0, points, map.data(), W2, H2, rowBytes));
    EXPECT_EQ(0, ThTraceCycle(4, 16, points, map.data(), W2, H2, rowBytes));
    EXPECT_EQ(0, ThTraceCycle(W2 - 1, 16, points, map.data(), W2, H2, rowBytes));
    EXPECT_TRUE(points.empty());
    // The one outline starts in the first row it crosses; tracing it twice gives nothing the second time.
    int traced = 0;
    // Tries the even rows and odd columns in turn on the same map. Tracing leaves its mark in the
    // map, so the outline is counted once although later rows cross it again.
    for (int y = 0; y < H2; y += 2)
        for (int x = 1; x < W2 - 2; x += 2)
            if (ThTraceCycle(x, y, points, map.data(), W2, H2, rowBytes) > 0)
                ++traced;
    EXPECT_EQ(1, traced);
}

TEST_F(Regions, SelectAllOutlinesRebuildAWholePicture)
{
    m_doc->SelectAll();
    m_doc->BuildOutlines();
    ASSERT_EQ(1u, m_doc->m_outlines.size());
    EXPECT_EQ(1, m_doc->m_outlines[0].outer);
    std::vector<POINT> corners = m_doc->m_outlines[0].points;
    // Outline points lie on pixel edges, not on pixel centres, so the far sides are at 40 and 30
    // and not at 39 and 29. No point may lie partway along a side.
    for (const POINT& p : corners) {
        EXPECT_TRUE(p.x == 0 || p.x == 40);
        EXPECT_TRUE(p.y == 0 || p.y == 30);
    }
}

TEST_F(Regions, OutlinesOfThreePointsOrFewerAreSkipped)
{
    m_doc->m_outlines.clear();
    // Filled, this triangle would cover 19 + 18 + ... + 0 = 190 pixels, the whole square below
    // included. The count of 100 therefore shows that only the four-point outline was used.
    m_doc->m_outlines.push_back(OutlinePolyline{{{0, 0}, {20, 0}, {0, 20}}, 1});
    m_doc->m_outlines.push_back(OutlinePolyline{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1});
    m_ctl->m_regionLock.Lock();
    m_doc->OutlinesToSelection();
    m_ctl->m_regionLock.Unlock();
    EXPECT_EQ(100, Count(m_doc->GetSelection()));
}

TEST_F(Regions, TheCutoutNeedsKeepMarksAndAFailedRunKeepsTheSelection)
{
    Select([](int x, int y) { return x < 5 && y < 5; });
    // Remove marks alone cut nothing out.
    m_doc->m_nRegionMode = ic::REGION_BACKGROUND;
    m_doc->ApplyShape({0, new CRect(0, 0, 5, 5), SHAPE_MODE_ADD});
    m_doc->RunCutout();
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(25, Count(m_doc->GetSelection()));
    // An empty Keep marker: the engine makes no mask.
    m_doc->m_nRegionMode = ic::REGION_FOREGROUND;
    // Subtracting from a marker that does not exist yet creates an empty one. RunCutout then finds
    // a foreground marker without a single marked pixel, and the 25 selected pixels must survive
    // that as well.
    m_doc->ApplyShape({0, new CRect(0, 0, 5, 5), SHAPE_MODE_SUBTRACT});
    ASSERT_NE(nullptr, m_doc->GetForegroundMarker());
    m_doc->RunCutout();
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(25, Count(m_doc->GetSelection()));
}

// Keep marks inside a subject clear of the edge cut it out: the picture's border is the background.
TEST_F(Regions, KeepMarksAloneCutOutASubjectClearOfTheEdge)
{
    const auto subject = [](int x, int y) { return x >= 14 && x < 30 && y >= 8 && y < 22; };
    Picture(43, 30, [&](int x, int y) { return subject(x, y) ? RGB(220, 30, 30) : RGB(20, 40, 220); });
    // The cut-out is prepared once the picture is in place and before any marks are drawn. The
    // subject keeps at least 8 pixels of blue on each side, and the keep mark covers just 4 x 4
    // pixels of it.
    ASSERT_TRUE(m_doc->PrepareCutout());
    m_doc->m_nRegionMode = ic::REGION_FOREGROUND;
    m_doc->ApplyShape({0, new CRect(20, 13, 24, 17), SHAPE_MODE_ADD});
    m_doc->m_nRegionMode = ic::REGION_SELECTION;
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_RUN_CUTOUT, 0, 0, 0));
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ("", Difference(m_doc->GetSelection(), subject));
}

TEST_F(Regions, TheCutoutMakesTheForegroundTheSelection)
{
    // A width that is no multiple of eight: the mask's last pixels of each row count too.
    Picture(43, 30, [](int x, int) { return x >= 23 ? RGB(220, 30, 30) : RGB(20, 40, 220); });
    ASSERT_TRUE(m_doc->PrepareCutout());
    m_doc->m_nRegionMode = ic::REGION_FOREGROUND;
    m_doc->ApplyShape({0, new CRect(30, 10, 35, 15), SHAPE_MODE_ADD});
    m_doc->m_nRegionMode = ic::REGION_BACKGROUND;
    // The red part reaches the top, right and bottom edges here, so the background gets marks of
    // its own. With a width of 43 = 5 * 8 + 3, columns 40 to 42 are the odd ones at the end of
    // each row, and they belong to the expected selection.
    m_doc->ApplyShape({0, new CRect(5, 10, 10, 15), SHAPE_MODE_ADD});
    m_doc->m_nRegionMode = ic::REGION_SELECTION;
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_RUN_CUTOUT, 0, 0, 0));
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ("", Difference(m_doc->GetSelection(), [](int x, int) { return x >= 23; }));
}

TEST_F(Regions, SelectedImageIsWhiteOutsideTheSelectionAndNothingWithoutOne)
{
    CDib out;
    EXPECT_FALSE(m_doc->GetSelectedImage(&out));
    // The two pixels span columns 3 to 5 and rows 4 to 6, so the result is 3 x 3. Its (1, 1) is
    // picture pixel (4, 5), inside the box but unselected and so white; its (0, 0) is the selected
    // (3, 4) and keeps its grey.
    Select([](int x, int y) { return (x == 3 && y == 4) || (x == 5 && y == 6); });
    ASSERT_TRUE(m_doc->GetSelectedImage(&out));
    EXPECT_EQ(3, out.GetImgWidth());
    EXPECT_EQ(3, out.GetImgHeight());
    EXPECT_EQ(RGB(255, 255, 255), out.GetPointColor(1, 1));
    EXPECT_EQ(RGB(200, 200, 200), out.GetPointColor(0, 0));
}

TEST_F(Regions, TheCutoutParametersOpenOnTheEngineValuesSoOkKeepsThem)
{
    CCutoutParamDlg dlg;
    m_ctl->FillCutoutParams(dlg);
    EXPECT_DOUBLE_EQ(50.0, dlg.m_dEdgeSigma);
    EXPECT_FLOAT_EQ(0.5f, dlg.m_fDataWeight);
    // The dialog shows a sigma while the engine stores 2 * sigma * sigma. A sigma of 12.5 gives
    // 312.5, and filling the dialog and applying it again must convert there and back to the same
    // scale.
    m_doc->m_engine.SetEdgeScale(2 * 12.5 * 12.5);
    m_doc->m_engine.SetDataWeight(2.0f);
    m_ctl->FillCutoutParams(dlg);
    dlg.ApplyTo(m_doc->m_engine); // OK with what it shows
    EXPECT_DOUBLE_EQ(312.5, m_doc->m_engine.GetEdgeScale());
    EXPECT_FLOAT_EQ(2.0f, m_doc->m_engine.GetDataWeight());
}

TEST(RegionStick, SticksUnscaledInsideTheClipAndWritesNothingOutside)
{
    auto target = MakeRegion(10, 10, [](int, int) { return false; });
    auto shape = MakeRegion(4, 4, [](int x, int y) { return x == y; });
    // The shape's four diagonal pixels would land on (8, 8) to (11, 11), and only the first two
    // are inside the target. A destination wholly outside, as in the next call, still succeeds and
    // changes nothing.
    ASSERT_TRUE(target->Stick(shape.get(), CRect(0, 0, 10, 10), CRect(8, 8, 12, 12)));
    EXPECT_EQ(2, Count(target.get()));
    EXPECT_TRUE(target->IsSelectedAt(8, 8));
    EXPECT_TRUE(target->IsSelectedAt(9, 9));
    ASSERT_TRUE(target->Stick(shape.get(), CRect(0, 0, 10, 10), CRect(-5, -5, -1, -1)));
    EXPECT_EQ(2, Count(target.get()));
    ASSERT_TRUE(target->Stick(shape.get(), CRect(0, 0, 2, 10), CRect(0, 0, 4, 4)));
    EXPECT_EQ(4, Count(target.get())); // (0, 0) and (1, 1) only
}

} // namespace imageregions
