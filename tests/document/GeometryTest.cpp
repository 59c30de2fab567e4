// The arithmetic of page-object geometry: matrices, angles, handles, resizing, outlines, lines.
#include <gtest/gtest.h>

#include <cmath>

#include "document/PalMatrix.h"

namespace geometrytest {

constexpr double kPi = 3.14159265358979323846;
double Deg(double d)
{
    return d * kPi / 180.0;
}

::testing::AssertionResult SameRect(const RECT& got, const RECT& want)
{
    // The qualifier is needed: inside this namespace a bare SameRect would name this helper itself
    // and recurse without end.
    if (PalGeo::SameRect(got, want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom << ") want ("
           << want.left << ", " << want.top << ", " << want.right << ", " << want.bottom << ")";
}

// Rotation takes the cosine and sine, not an angle, then the centre. Passing exact pairs such as
// (0, 1) for a quarter turn and (-1, 0) for a half turn keeps the results on whole units. Page y
// grows downwards, so a counter-clockwise turn makes y smaller.
TEST(PalMatrix, RotationAndMultiplyAgreeWithRotatePoint)
{
    // A quarter turn counter-clockwise on the screen takes (100, 0) up to (0, -100).
    const CPalMatrix r = CPalMatrix::Rotation(0.0, 1.0, 0, 0);
    const POINT p = r.MapPoint(POINT{100, 0});
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -100);
    // The same turn given as an angle. cos(kPi / 2) comes out near 6e-17 rather than zero, and the
    // mapped point must still be whole.
    const POINT q = PalGeo::RotatePoint(POINT{100, 0}, kPi / 2, POINT{0, 0});
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, -100);

    // M after T: rotate first, then translate by (5, 7).
    CPalMatrix t = r;
    // The offsets are the third and sixth arguments. Order matters: rotating first gives (0, -100)
    // and then (5, -93), while translating first would give (105, 7) and then (7, -105).
    t.Multiply(CPalMatrix(1, 0, 5, 0, 1, 7));
    const POINT m = t.MapPoint(POINT{100, 0});
    EXPECT_EQ(m.x, 5);
    EXPECT_EQ(m.y, -93);

    // About a centre: (110, 50) turned a half turn about (100, 50) lands on (90, 50).
    const POINT h = CPalMatrix::Rotation(-1.0, 0.0, 100, 50).MapPoint(POINT{110, 50});
    EXPECT_EQ(h.x, 90);
    EXPECT_EQ(h.y, 50);
}

TEST(PalGeometry, CentreTruncatesHalvesOfTheExtent)
{
    // Not the mean of the edges: (-3 + 0) / 2 would give -1.
    const POINT c = PalGeo::Centre(RECT{-3, -3, 0, 0});
    // The extent is 3, half of it truncates to 1, and -3 + 1 = -2.
    EXPECT_EQ(c.x, -2);
    EXPECT_EQ(c.y, -2);
}

// Angles run counter-clockwise on the screen from the positive x axis and stay within one positive
// turn, so straight down is three quarters of a turn and not minus a quarter. AngleBetween takes
// the start point, the centre and the end point, and returns false when a direction can't be
// formed.
TEST(PalGeometry, VectorAngleAndAngleBetween)
{
    EXPECT_DOUBLE_EQ(PalGeo::VectorAngle(0, 0, 10, 0), 0.0);
    EXPECT_DOUBLE_EQ(PalGeo::VectorAngle(0, 0, 0, -10), PalGeo::kQuarterTurn);
    EXPECT_DOUBLE_EQ(PalGeo::VectorAngle(0, 0, 0, 10), PalGeo::kThreeQuarterTurn);
    EXPECT_NEAR(PalGeo::VectorAngle(0, 0, 10, 10), 7 * kPi / 4, 1e-6); // down-right on the screen

    double a = 0;
    // From right of the centre to above it: a quarter turn counter-clockwise.
    ASSERT_TRUE(PalGeo::AngleBetween(POINT{10, 0}, POINT{0, 0}, POINT{0, -10}, &a));
    EXPECT_NEAR(a, kPi / 2, 1e-9);
    // A point on the centre gives no direction.
    EXPECT_FALSE(PalGeo::AngleBetween(POINT{0, 0}, POINT{0, 0}, POINT{0, -10}, &a));
}

// The input is in radians, but the result is a whole number of degrees: 0, 90, 180 or 270, or -1
// when no right angle is near. Angles outside one turn are brought back first, so -90 gives 270
// and 810 gives 90, and 359.5 gives 0 rather than 360.
TEST(PalGeometry, RightAngleWithinOneDegree)
{
    const struct {
        double deg;
        int want;
    } cases[] = {{0, 0},     {0.5, 0},   {359.5, 0}, {90, 90}, {90.9, 90},    {92, -1},
                 {180, 180}, {270, 270}, {-90, 270}, {30, -1}, {720 + 90, 90}};
    for (const auto& c : cases)
        EXPECT_EQ(PalGeo::GetRightAngle(Deg(c.deg)), c.want) << c.deg << " degrees";
}

TEST(PalGeometry, ShiftRotationSnapsToNearestFifteenDegrees)
{
    // The switch falls halfway between steps: 7 is below 7.5 and drops to 0, 8 rises to 15, and
    // 22.5 parts 15 from 30. The result isn't wrapped, so 353 gives 360 and not 0.
    const struct {
        double deg, want;
    } cases[] = {{7, 0}, {8, 15}, {352, 345}, {353, 360}, {22.4, 15}, {22.6, 30}};
    for (const auto& c : cases)
        EXPECT_NEAR(PalGeo::SnapAngle15(Deg(c.deg)) * 180 / kPi, c.want, 1e-4) << c.deg << " degrees";
}

TEST(PalGeometry, HandlePositionsAndOpposites)
{
    const RECT r{0, 0, 200, 100};
    // Handles are numbered from 1 at the top-left corner, down the left side and on
    // counter-clockwise to 8 at the top middle. Entry 0 is a filler, so the handle number can
    // index the table directly.
    const POINT want[9] = {{0, 0},     {0, 0},    {0, 50},  {0, 100}, {100, 100},
                           {200, 100}, {200, 50}, {200, 0}, {100, 0}};
    for (int h = 1; h <= 8; ++h) {
        const POINT p = PalGeo::HandlePosition(r, h);
        EXPECT_EQ(p.x, want[h].x) << "handle " << h;
        EXPECT_EQ(p.y, want[h].y) << "handle " << h;
    }
    // A number beyond 8 must still give a defined point.
    EXPECT_TRUE(PalGeo::SamePoint(PalGeo::HandlePosition(r, 9), POINT{0, 0}));
    // The opposite handle is four places further round the ring, wrapping after 8: 3 gives 7, and
    // 6 gives 2.
    const int opposite[9] = {0, 5, 6, 7, 8, 1, 2, 3, 4};
    for (int h = 1; h <= 8; ++h)
        EXPECT_EQ(PalGeo::OppositeHandle(h), opposite[h]);
}

TEST(PalGeometry, HandleCursorsTurnWithTheObject)
{
    using namespace PalGeo;
    // Size cursors have two heads, so opposite handles share one and the list repeats after four
    // entries. That is also why a half turn changes nothing, while a quarter turn carries handle 2
    // from the left side to the bottom and gives it the vertical cursor.
    const int upright[9] = {0,
                            kCursorSizeNWSE,
                            kCursorSizeWE,
                            kCursorSizeNESW,
                            kCursorSizeNS,
                            kCursorSizeNWSE,
                            kCursorSizeWE,
                            kCursorSizeNESW,
                            kCursorSizeNS};
    for (int h = 1; h <= 8; ++h)
        EXPECT_EQ(HandleCursor(0.0, h), upright[h]) << "handle " << h;
    // A quarter turn counter-clockwise: the top-left corner now points down-left.
    EXPECT_EQ(HandleCursor(kPi / 2, 1), kCursorSizeNESW);
    EXPECT_EQ(HandleCursor(kPi / 2, 2), kCursorSizeNS);
    // A half turn shows the same cursors as upright.
    EXPECT_EQ(HandleCursor(kPi, 1), kCursorSizeNWSE);
    EXPECT_EQ(HandleCursor(kPi, 2), kCursorSizeWE);
}

TEST(PalGeometry, HandleDragsResizeAboutTheAnchor)
{
    const RECT start{0, 0, 200, 100};
    // Factors are pointer distance over the full extent, measured from the opposite handle. Across
    // the anchor: -40 / 200 = -0.2. With shift, the larger of 1.5 and 1.2 serves both axes. With
    // ctrl, the distance counts from the centre (100, 50): 150 / 200 = 0.75, applied to both
    // sides, makes the width 300. The 4 unit minimum gives 4 / 200 = 0.02 and 4 / 100 = 0.04. A
    // side handle ignores the pointer's other coordinate.
    const struct {
        const char* what;
        UINT flags;
        int handle, x, y;
        double sx, sy;
        RECT want;
    } cases[] = {
        {"across the anchor", 0, 5, -40, 100, -0.2, 1.0, {-40, 0, 0, 100}},
        {"shift keeps proportions", PalGeo::kShift, 5, 300, 120, 1.5, 1.5, {0, 0, 300, 150}},
        {"ctrl grows about the centre", PalGeo::kCtrl, 5, 250, 125, 0.75, 0.75, {-50, -25, 250, 125}},
        {"ctrl shrinks about the centre", PalGeo::kCtrl, 5, 150, 75, 0.25, 0.25, {50, 25, 150, 75}},
        {"side handle keeps the height", 0, 6, 300, 10, 1.5, 1.0, {0, 0, 300, 100}},
        {"shrinks stop at 4 units", 0, 5, 1, 1, 0.02, 0.04, {0, 0, 4, 4}},
        {"shift on a side handle changes one axis", PalGeo::kShift, 4, 500, 150, 1.0, 1.5, {0, 0, 200, 150}},
    };
    for (const auto& c : cases) {
        POINT q{};
        double sx = 0, sy = 0;
        ASSERT_TRUE(PalGeo::ResizeFactors(start, 0.0, c.flags, c.x, c.y, c.handle, &q, &sx, &sy)) << c.what;
        EXPECT_NEAR(sx, c.sx, 1e-12) << c.what;
        EXPECT_NEAR(sy, c.sy, 1e-12) << c.what;
        // ScaleRect needs the point q and the factors that ResizeFactors has just filled in, with
        // the same start rectangle, angle and handle. The two mirroring outputs may be null.
        const RECT n = PalGeo::ScaleRect(start, 0.0, c.handle, q, sx, sy, nullptr, nullptr);
        EXPECT_TRUE(SameRect(n, c.want)) << c.what;
    }
}

TEST(PalGeometry, DragAcrossTheAnchorReportsMirroring)
{
    const RECT start{0, 0, 200, 100};
    POINT q{};
    double sx = 0, sy = 0;
    bool mh = false, mv = false;
    ASSERT_TRUE(PalGeo::ResizeFactors(start, 0.0, 0, -40, -60, 5, &q, &sx, &sy));
    const RECT n = PalGeo::ScaleRect(start, 0.0, 5, q, sx, sy, &mh, &mv);
    EXPECT_TRUE(mh);
    EXPECT_TRUE(mv);
    EXPECT_TRUE(SameRect(n, RECT{-40, -60, 0, 0}));
    // The flags are still true from the first drag. Here the factors are 1.1 and 1.2, so ScaleRect
    // has to write false and not merely set true on a flip.
    ASSERT_TRUE(PalGeo::ResizeFactors(start, 0.0, 0, 220, 120, 5, &q, &sx, &sy));
    PalGeo::ScaleRect(start, 0.0, 5, q, sx, sy, &mh, &mv);
    EXPECT_FALSE(mh);
    EXPECT_FALSE(mv);
}

TEST(PalGeometry, DegenerateStartRectangleIsNotResized)
{
    POINT q{};
    // A start without width or height would mean dividing by zero. Seeding the factors with finite
    // values lets the check below pass whether a refused call leaves them alone or writes finite
    // ones, but not if it writes an infinity or NaN.
    double sx = 7, sy = 7;
    for (const RECT r : {RECT{10, 10, 10, 60}, RECT{10, 10, 60, 10}}) {
        EXPECT_FALSE(PalGeo::ResizeFactors(r, 0.0, 0, 100, 100, 5, &q, &sx, &sy));
        EXPECT_TRUE(std::isfinite(sx) && std::isfinite(sy));
    }
}

TEST(PalGeometry, EllipseOutlinePoints)
{
    // One point for each degree, with point 360 repeating point 0 to close the curve. Point k lies
    // k degrees counter-clockwise from the right end. For k = 45, x = 100 + 70.7 rounds to 171 and
    // y = 50 - 35.4 rounds to 15.
    POINT pts[361];
    PalGeo::BuildEllipseOutline(pts, RECT{0, 0, 200, 100}, 0.0);
    const struct {
        int k;
        POINT want;
    } cases[] = {{0, {200, 50}},   {90, {100, 0}},  {180, {0, 50}}, {270, {100, 100}},
                 {360, {200, 50}}, {45, {171, 15}}, {135, {29, 15}}};
    for (const auto& c : cases) {
        EXPECT_EQ(pts[c.k].x, c.want.x) << "point " << c.k;
        EXPECT_EQ(pts[c.k].y, c.want.y) << "point " << c.k;
    }
    // Every point lies on the ellipse (within the rounding of one unit).
    for (int k = 0; k <= 360; ++k) {
        // Dividing by the half axes turns the curve into a unit circle. Half a unit of rounding on
        // each axis shifts the sum of squares by at most about 0.023, which the 0.03 allows.
        const double x = (pts[k].x - 100) / 100.0, y = (pts[k].y - 50) / 50.0;
        EXPECT_NEAR(x * x + y * y, 1.0, 0.03) << "point " << k;
    }
    // Turned a quarter turn counter-clockwise, point 0 moves to the top (-49.5 truncates to -49).
    PalGeo::BuildEllipseOutline(pts, RECT{0, 0, 200, 100}, kPi / 2);
    EXPECT_EQ(pts[0].x, 100);
    // The exact place is 50 - 100 = -50. Rounding adds a half and truncates towards zero, so
    // negative coordinates come out one higher than expected.
    EXPECT_EQ(pts[0].y, -49);
}

TEST(PalGeometry, PaperScalingMovesCornersAndSurvivesEmptyPaper)
{
    const SIZE oldSize{850, 1100}, newSize{1700, 1100};
    POINT a = PalGeo::ScalePoint(POINT{100, 100}, oldSize, newSize);
    POINT b = PalGeo::ScalePoint(POINT{200, 300}, oldSize, newSize);
    EXPECT_TRUE(PalGeo::SameRect(RECT{a.x, a.y, b.x, b.y}, RECT{200, 100, 400, 300}));
    // Truncating division.
    a = PalGeo::ScalePoint(POINT{7, 7}, SIZE{3, 3}, SIZE{2, 2});
    // 7 * 2 / 3 is 4.67, cut to 4.
    EXPECT_EQ(a.x, 4);
    // A paper of no extent leaves the point where it is.
    a = PalGeo::ScalePoint(POINT{123, 45}, SIZE{0, 1100}, newSize);
    EXPECT_TRUE(PalGeo::SamePoint(a, POINT{123, 45}));
    // Large coordinates do not overflow.
    a = PalGeo::ScalePoint(POINT{2000000, 10}, SIZE{1000, 1000}, SIZE{3000, 1000});
    // The product 2000000 * 3000 is 6 billion, beyond a 32-bit LONG, so it must be formed in a
    // wider type before the division brings it back into range.
    EXPECT_EQ(a.x, 6000000);
}

TEST(PalLineGeometry, ShiftSnapsToThirtyDegrees)
{
    const POINT anchor{0, 0};
    auto angleOf = [&](POINT p) {
        return std::atan2(-(double)(p.y - anchor.y), (double)(p.x - anchor.x)) * 180 / kPi;
    };
    const struct {
        double deg, want;
    } cases[] = {{44, 30}, {46, 60}, {10, 0}, {80, 90}, {-44, -30}, {136, 150}, {-170, 180}};
    for (const auto& c : cases) {
        // At 400 units from the anchor, rounding to whole units turns the direction by only about
        // a tenth of a degree, so 44 and 46 stay on their own sides of the 45 degree midpoint.
        const POINT p{static_cast<LONG>(std::lround(400 * std::cos(Deg(c.deg)))),
                      static_cast<LONG>(std::lround(-400 * std::sin(Deg(c.deg))))};
        const double got = angleOf(PalGeo::SnapLineAngle(anchor, p));
        // Folds the difference into half a turn either way. A line pointing left has a y
        // difference of 0, whose negation is -0.0, so atan2 gives -180; against the wanted 180
        // that is -360, which folds to 0.
        const double diff = std::remainder(got - c.want, 360.0);
        EXPECT_NEAR(diff, 0.0, 0.5) << c.deg << " degrees gave " << got;
    }
    // Within one unit horizontally the line becomes vertical.
    const POINT v = PalGeo::SnapLineAngle(POINT{50, 50}, POINT{51, 200});
    // The vertical line takes its x from the anchor, 50, and keeps the pointer's y, 200.
    EXPECT_TRUE(PalGeo::SamePoint(v, POINT{50, 200}));
}

TEST(PalLineGeometry, StyleIndexes)
{
    // Indexes 0 to 4 choose a pen style at width 1; 6, 7 and 9 choose a solid pen of width 2, 4
    // and 8.
    const struct {
        int index;
        UINT style;
        int width;
    } cases[] = {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {6, 0, 2}, {7, 0, 4}, {9, 0, 8}};
    for (const auto& c : cases) {
        // Start values that no case expects, so an output left unwritten fails.
        UINT style = 99;
        int width = -1;
        PalGeo::LineStyleFromIndex(c.index, &style, &width);
        EXPECT_EQ(style, c.style) << "index " << c.index;
        EXPECT_EQ(width, c.width) << "index " << c.index;
    }
}

TEST(PalLineGeometry, ArrowHeadSizeAndAngle)
{
    double f = 0;
    int len = 0;
    // The first argument decides the angle, 20 degrees for 4 and 45 for 6. The length is nine
    // times the line width in both cases: 18 for width 2 and 9 for width 1.
    PalGeo::ArrowHeadSize(4, 2, &f, &len);
    EXPECT_EQ(len, 18);
    EXPECT_NEAR(f * 180 / kPi, 20.0, 1e-9);
    PalGeo::ArrowHeadSize(6, 1, &f, &len);
    EXPECT_EQ(len, 9);
    EXPECT_NEAR(f * 180 / kPi, 45.0, 1e-9);

    // Wings of a head at (0, 0) on a line running to the right: both behind the tip, one each side.
    POINT w1{}, w2{};
    PalGeo::ArrowWings(POINT{0, 0}, POINT{100, 0}, 4, 2, &w1, &w2);
    // 18 * cos 20 is 16.9 and is truncated to 16, so the expected value uses the same cast.
    EXPECT_EQ(w1.x, static_cast<LONG>(18 * std::cos(Deg(20))));
    EXPECT_EQ(w2.x, w1.x);
    EXPECT_EQ(w1.y, -w2.y);
    // Without this, two wings lying on the line itself would pass the symmetry check, since 0
    // equals -0.
    EXPECT_NE(w1.y, 0);
}

TEST(PalLineGeometry, BandCornersAroundTheSegment)
{
    POINT c[4];
    PalGeo::BandCorners(POINT{0, 0}, POINT{100, 0}, 10, c);
    // The first two corners flank the start of the segment and the last two its end, ordered so
    // that the outline doesn't cross itself. Half the width goes to each side: 5 of 10 here, 4 of
    // 8 below.
    const POINT horizontal[4] = {{0, 5}, {0, -5}, {100, -5}, {100, 5}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(PalGeo::SamePoint(c[i], horizontal[i])) << i << ": " << c[i].x << "," << c[i].y;
    PalGeo::BandCorners(POINT{10, 0}, POINT{10, 50}, 8, c);
    const POINT vertical[4] = {{6, 0}, {14, 0}, {14, 50}, {6, 50}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(PalGeo::SamePoint(c[i], vertical[i])) << i;
    // A diagonal band is as wide as the pen, measured across the segment.
    PalGeo::BandCorners(POINT{0, 0}, POINT{100, 100}, 20, c);
    // Half the width, 10, is about 7.07 along each axis. Corners rounded to 7 are 14 * 1.414 =
    // 19.8 apart, hence the loose tolerance.
    const double across = std::hypot(c[0].x - c[1].x, c[0].y - c[1].y);
    EXPECT_NEAR(across, 20.0, 1.5);
}

TEST(PalLineGeometry, IntersectLines)
{
    POINT p = PalGeo::IntersectLines(POINT{0, 0}, POINT{100, 100}, POINT{0, 100}, POINT{100, 0});
    EXPECT_TRUE(PalGeo::SamePoint(p, POINT{50, 50}));
    // A nearly vertical first line stands at the mean of its x values.
    p = PalGeo::IntersectLines(POINT{10, 0}, POINT{13, 100}, POINT{0, 40}, POINT{100, 40});
    // The mean of 10 and 13 is 11.5, cut to 11; y then comes from the second line.
    EXPECT_EQ(p.x, 11);
    EXPECT_EQ(p.y, 40);
}

} // namespace geometrytest
