// Page objects at work: construction, handle drags, hit-testing, groups, and drawing on a
// memory device context through a view that maps page units at 96 pixels per inch.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DocTestSupport.h"
#include "document/PalEllipse.h"
#include "document/PalLine.h"
#include "document/PalRect.h"

namespace objecttest {

constexpr double kPi = 3.14159265358979323846;

TEST(PalObject, ConstructionDefaults)
{
    doctest::TestDoc doc;
    CPalObj plain;
    // An object made without a position still has a 2 by 2 rectangle rather than an empty one. The
    // shapes below get the same size at their start point, so (30, 40) gives (30, 40, 32, 42).
    EXPECT_EQ(plain.m_rect, CRect(0, 0, 2, 2));
    EXPECT_EQ(plain.m_rectTrack, CRect(0, 0, 2, 2));
    EXPECT_TRUE(plain.GetName().IsEmpty());
    EXPECT_EQ(plain.GetLockState(), 0);
    EXPECT_FALSE(plain.IsGroup());
    EXPECT_EQ(plain.GetKind(), CPalObj::kKindPlain);

    const CPalRect rect(30, 40, &doc.Paper());
    const CPalEllipse ellipse(30, 40, &doc.Paper());
    const CPalLine line(30, 40, &doc.Paper());
    // The kinds are pinned as plain numbers, so renumbering the constants shows up here.
    const struct {
        const CPalObj* obj;
        int kind;
        const char* name;
    } cases[] = {{&rect, 3, "Rectangle"}, {&ellipse, 4, "Ellipse"}, {&line, 5, "Line"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.obj->GetKind(), c.kind);
        EXPECT_EQ(c.obj->GetName(), CString(c.name));
        EXPECT_EQ(c.obj->m_rect, CRect(30, 40, 32, 42));
        EXPECT_EQ(c.obj->m_pPaper, &doc.Paper());
    }
    EXPECT_EQ(line.m_ptFirst, CPoint(30, 40));
}

TEST(PalObject, HandleDragThroughTheViewAndCommit)
{
    doctest::TestDoc doc;
    // The page origin sits at pixel (60, 20), which keeps the dragged edge visible: page x -40 is
    // pixel 60 - 38 = 22.
    doctest::TestView view(300, 200, 100, CPoint(60, 20));
    CPalRect rect(0, 0, &doc.Paper());
    rect.SetRect(0, 0, 200, 100);
    // Handle 5 goes from x 200 to -40 with the top-left corner fixed. The factor is -40 / 200 =
    // -0.2, and the tracked rectangle comes out normalised on the other side of the anchor.
    rect.MoveHandleTo(0, -40, 100, 5, &view);
    EXPECT_EQ(rect.m_rectTrack, CRect(-40, 0, 0, 100));
    EXPECT_EQ(rect.m_rect, CRect(0, 0, 200, 100)); // committed only at the release
    // Each step scales the committed rectangle, not the tracked one, so repeating the same pointer
    // position gives the same result instead of applying -0.2 twice.
    rect.MoveHandleTo(0, -40, 100, 5, &view);      // the outline is erased before it is drawn again
    rect.InvalidateChange(&view);
    EXPECT_EQ(rect.m_rect, CRect(-40, 0, 0, 100));
    EXPECT_EQ(rect.m_rectTrack, rect.m_rect);
    EXPECT_GT(doc.m_nModified, 0);
    // Both the committed and the new area wait for a repaint.
    CRect update;
    // The committed place reached pixel 60 + 192 = 252 and the new one starts at 22. Both must be
    // in the update area, or the old picture would stay on the screen.
    ASSERT_TRUE(view->GetUpdateRect(&update));
    EXPECT_LE(update.left, 60 - 40 * 96 / 100);
    EXPECT_GE(update.right, 60 + 200 * 96 / 100);
}

TEST(PalObject, DegenerateObjectKeepsItsGeometryWhenDragged)
{
    doctest::TestDoc doc;
    doctest::TestView view(100, 100);
    CPalRect rect(0, 0, &doc.Paper());
    // A width of zero gives nothing to scale, so the drag is refused and the tracked rectangle
    // keeps its place.
    rect.SetRect(10, 10, 10, 60);
    rect.MoveHandleTo(0, 80, 80, 5, &view);
    EXPECT_EQ(rect.m_rectTrack, CRect(10, 10, 10, 60));
}

TEST(PalObject, RotationByDragSnapsWithShift)
{
    doctest::TestDoc doc;
    CPalRect rect(0, 0, &doc.Paper());
    // The centre is (0, 0), so pointer positions are also offsets from the centre.
    rect.SetRect(-100, -100, 100, 100);
    // From the right of the centre to 8 degrees above it: snaps to 15.
    const int x1 = static_cast<int>(1000 * std::cos(8 * kPi / 180)),
              y1 = -static_cast<int>(1000 * std::sin(8 * kPi / 180));
    // Truncation turns the 8 degrees into the point (990, -139), about 7.99 degrees, still past
    // the 7.5 at which the snap goes up to 15.
    rect.TrackRotate(PalGeo::kShift, 1000, 0, x1, y1, nullptr);
    EXPECT_NEAR(rect.m_dAngle * 180 / kPi, 15.0, 1e-4);
    // A press on the centre gives no direction: the angle stays.
    rect.TrackRotate(0, 0, 0, 10, 10, nullptr);
    EXPECT_NEAR(rect.m_dAngle * 180 / kPi, 15.0, 1e-4);
    // A step turns from the committed angle and wraps below zero.
    rect.RotateBy(-kPi / 2);
    // The 15 degrees came from tracking and were never committed. The step therefore starts from 0
    // and wraps to 270 degrees; from 15 it would have given 285.
    EXPECT_NEAR(rect.m_dAngle, PalGeo::kTurn - kPi / 2, 1e-6);
}

TEST(PalObject, HitTestingRingsAndFills)
{
    doctest::TestDoc doc;
    CPalRect rect(0, 0, &doc.Paper());
    rect.SetRect(0, 0, 200, 100);
    CPalEllipse ellipse(0, 0, &doc.Paper());
    ellipse.SetRect(0, 0, 200, 100);
    // Without a fill, an object is hit only near its outline: 9 units outside still counts, 12
    // doesn't. A fill adds the inside, judged by the real shape: (5, 5) is in the ellipse's
    // rectangle, but 0.95 squared plus 0.9 squared is about 1.71, more than 1, so it is outside
    // the curve.
    const struct {
        const char* what;
        CPalObj* obj;
        int fill;
        int x, y;
        bool hit;
    } cases[] = {
        {"unfilled rectangle, on its edge", &rect, CEffect::kNoFill, 0, 50, true},
        {"unfilled rectangle, 9 outside", &rect, CEffect::kNoFill, -9, 50, true},
        {"unfilled rectangle, 12 outside", &rect, CEffect::kNoFill, -12, 50, false},
        {"unfilled rectangle, middle", &rect, CEffect::kNoFill, 100, 50, false},
        {"filled rectangle, middle", &rect, CEffect::kFillColour, 100, 50, true},
        {"filled ellipse, centre", &ellipse, CEffect::kFillColour, 100, 50, true},
        {"filled ellipse, corner of its rectangle", &ellipse, CEffect::kFillColour, 5, 5, false},
        {"unfilled ellipse, near its curve", &ellipse, CEffect::kNoFill, 100, 3, true},
        {"unfilled ellipse, centre", &ellipse, CEffect::kNoFill, 100, 50, false},
    };
    for (const auto& c : cases) {
        c.obj->m_effect.m_nFillType = c.fill;
        EXPECT_EQ(c.obj->HitTest(c.x, c.y, nullptr, FALSE) != 0, c.hit) << c.what;
    }
}

TEST(PalObject, SelectedHitTestReportsHandles)
{
    doctest::TestDoc doc;
    doctest::TestView view(400, 300);
    CPalRect rect(0, 0, &doc.Paper());
    rect.SetRect(0, 0, 200, 100);
    // For a selected object the result is the handle number, so callers can start a drag with it.
    // 0 means neither a handle nor the object was hit; the middle misses because the rectangle has
    // no fill.
    EXPECT_EQ(rect.HitTest(200, 100, &view, TRUE), 5);
    EXPECT_EQ(rect.HitTest(0, 50, &view, TRUE), 2);
    EXPECT_EQ(rect.HitTest(100, 50, &view, TRUE), 0);
    rect.SetAngle(kPi / 2);
    EXPECT_EQ(rect.GetHandleCursor(1), PalGeo::kCursorSizeNESW);
    EXPECT_EQ(rect.GetHandleCursor(2), PalGeo::kCursorSizeNS);
}

// A group of two rectangles side by side, the right one filled.
struct GroupFixture {
    // Declared before the group so that it is destroyed after it: the objects hold pointers to the
    // document's paper.
    doctest::TestDoc doc;
    CPalObj group;
    // Plain pointers into the group's child list, kept for the checks; the fixture itself does not
    // delete them.
    CPalObj* left;
    CPalObj* right;
    GroupFixture()
    {
        left = doctest::MakeRect(&doc.Paper(), 0, 0, 100, 100);
        right = doctest::MakeRect(&doc.Paper(), 300, 0, 400, 100);
        left->m_effect.m_bPen = right->m_effect.m_bPen = FALSE;
        right->m_effect.m_nFillType = CEffect::kFillColour;
        group.m_pChildren = new CObList;
        group.m_pChildren->AddTail(left);
        group.m_pChildren->AddTail(right);
        // The children must be in the list before this call, which turns their places into
        // fractions of the group's rectangle. The right child, for example, runs from 300 / 400 =
        // 0.75 to 1 across.
        group.InitGroup(0, 0, 400, 100, &doc.Paper());
    }
};

TEST(PalGroup, LayoutPlacesChildrenByCorners)
{
    GroupFixture f;
    // Inside a group a child is placed by four corner points, which can also describe a turned
    // place. Corner 0 is its top left and corner 2 its bottom right before any turn.
    EXPECT_TRUE(f.right->m_bByCorners);
    EXPECT_EQ(f.right->m_ptCorners[0], CPoint(300, 0));
    EXPECT_EQ(f.right->m_ptCorners[2], CPoint(400, 100));
    CRect b;
    f.group.GetBoundRect(b, TRUE);
    // The bounds go 2 units beyond the group's rectangle on each side, even with both pens
    // switched off.
    EXPECT_EQ(b, CRect(-2, -2, 402, 102));
}

TEST(PalGroup, ChildPlacesFollowAMirroredFrame)
{
    // A child at 10%..50% across and 20%..60% down a 100 x 200 group, for each way the frame runs.
    struct Case {
        CRect frame;
        CRect leafFrame; // keeps the frame's direction
        CRect leafRect;  // always normalised
    };
    // A place is the frame's start plus the fraction times its signed extent. In the second case
    // left = 100 + 0.1 * (0 - 100) = 90 and right = 100 - 50 = 50, so the leaf runs backwards like
    // its frame. In the third, top = 200 - 0.2 * 200 = 160.
    const Case cases[] = {
        {CRect(0, 0, 100, 200), CRect(10, 40, 50, 120), CRect(10, 40, 50, 120)},
        {CRect(100, 0, 0, 200), CRect(90, 40, 50, 120), CRect(50, 40, 90, 120)},
        {CRect(0, 200, 100, 0), CRect(10, 160, 50, 80), CRect(10, 80, 50, 160)},
        {CRect(100, 200, 0, 0), CRect(90, 160, 50, 80), CRect(50, 80, 90, 160)},
    };
    CPalObj parent;
    CPalObj child;
    child.m_dRelLeft = 0.1;
    child.m_dRelRight = 0.5;
    child.m_dRelTop = 0.2;
    child.m_dRelBottom = 0.6;
    for (const Case& c : cases) {
        parent.m_rectFrame = c.frame;
        EXPECT_EQ(CPalObj::GetLeafFrame(&child, &parent), c.leafFrame) << c.frame.left << "," << c.frame.top;
        EXPECT_EQ(CPalObj::GetLeafRect(&child, &parent), c.leafRect) << c.frame.left << "," << c.frame.top;
    }
}

TEST(PalGroup, RotatedGroupIsHitUnderTheRotatedChild)
{
    GroupFixture f;
    // A quarter turn counter-clockwise about the centre (200, 50) takes the right child above it.
    f.group.SetAngle(kPi / 2);
    // The corners are read after this call, which works them out again from the group's new angle.
    // Corner (300, 0) is (100, -50) from the centre and turns to (-50, -100), giving (150, -50).
    f.group.RelayoutChildren();
    EXPECT_NEAR(f.right->m_ptCorners[0].x, 150, 1);
    EXPECT_NEAR(f.right->m_ptCorners[0].y, -50, 1);
    // The right child's centre (350, 50) is 150 units right of the group's centre and turns to 150
    // above it, (200, -100). The old place, checked next, must no longer be hit.
    EXPECT_NE(f.group.HitTest(200, -100, nullptr, FALSE), 0);
    EXPECT_EQ(f.group.HitTest(350, 50, nullptr, FALSE), 0);
}

TEST(PalGroup, DragAcrossTheAnchorMirrorsTheFrameForGood)
{
    GroupFixture f;
    doctest::TestView view(600, 300, 100, CPoint(300, 50));
    // Handle 6 (right middle) dragged 200 units left of the left edge.
    f.group.MoveHandleTo(0, -200, 50, 6, &view);
    const CRect frame = f.group.GetGroupRect();
    EXPECT_GT(frame.left, frame.right);
    f.group.DrawOutlineInView(&view); // the tracking layout notices the mirroring
    EXPECT_TRUE(f.group.m_bMirrorH);
    // Commits the drag by hand: the rectangles are normalised while the frame keeps its direction.
    // The relayout then puts the right child's start at 0.75 * -200 = -150, left of the other
    // child's 0.
    f.group.m_rectTrack = f.group.m_rect = PalGeo::Normalised(frame);
    f.group.RelayoutChildren();
    // The right child is now at the left end of the frame.
    EXPECT_LT(f.right->m_ptCorners[0].x, f.left->m_ptCorners[0].x);
    EXPECT_FALSE(f.group.m_bFrameRight);
    // Stored and read back, the frame stays mirrored.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << &f.group;
        // Closing flushes the archive's buffer into the file, which has to happen before the file
        // is rewound and read.
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CPalObj* back = nullptr;
    ar >> back;
    // Loading creates a new object that belongs to the caller, so it is handed to an owner at
    // once.
    std::unique_ptr<CPalObj> owned(back);
    EXPECT_EQ(back->GetGroupRect(), frame);
}

TEST(PalGroup, GroupOfZeroWidthKeepsItsChildren)
{
    doctest::TestDoc doc;
    CPalObj group;
    CPalObj* a = doctest::MakeRect(&doc.Paper(), 50, 0, 50, 40);
    CPalObj* b = doctest::MakeRect(&doc.Paper(), 50, 60, 50, 100);
    group.m_pChildren = new CObList;
    group.m_pChildren->AddTail(a);
    group.m_pChildren->AddTail(b);
    group.InitGroup(50, 0, 50, 100, &doc.Paper());
    for (CPalObj* c : {a, b}) {
        EXPECT_TRUE(std::isfinite(c->m_dRelLeft) && std::isfinite(c->m_dRelRight));
        EXPECT_EQ(c->m_rectTrack.left, 50);
        EXPECT_EQ(c->m_rectTrack.right, 50);
    }
    EXPECT_EQ(b->m_rectTrack.top, 60);
}

TEST(PalGroup, QuarterTurnedChildKeepsExactCorners)
{
    doctest::TestDoc doc;
    CPalObj group;
    CPalObj* child = doctest::MakeRect(&doc.Paper(), 0, 0, 100, 50);
    group.m_pChildren = new CObList;
    group.m_pChildren->AddTail(child);
    group.InitGroup(0, 0, 100, 50, &doc.Paper());
    // Within a degree of a quarter turn the layout uses exact cosine and sine, so the corners of the
    // turned child land on whole units: (0, 0) turned about (50, 25) is (25, 75).
    for (double deg : {90.0, 90.5, 89.5}) {
        // The angle is set outright, so the turns don't add up over the loop. With the true cosine
        // of 89.5 degrees, corner 0 would lie near x 24.56 and not on a whole unit.
        child->SetAngle(deg * kPi / 180);
        group.RelayoutChildren();
        EXPECT_EQ(child->m_ptCorners[0], CPoint(25, 75)) << deg;
        EXPECT_EQ(child->m_ptCorners[2], CPoint(75, -25)) << deg;
    }
}

TEST(EffectOutset, GrowRegionKeepsTheCentreAndSkipsFlatShapes)
{
    CEffect e;
    // The outset is added on both sides: 100 + 2 * 10 = 120 across and 50 + 2 * 5 = 60 down, about
    // the unchanged centre (150, 125). The points are rewritten in place.
    e.m_sizeOutset = CSize(10, 5);
    POINT box[4] = {{100, 100}, {200, 100}, {200, 150}, {100, 150}};
    ASSERT_TRUE(e.GrowRegion(box, 4));
    const RECT b = PalGeo::BoundsOf(box, 4);
    EXPECT_EQ(b.right - b.left, 120);
    EXPECT_EQ(b.bottom - b.top, 60);
    EXPECT_EQ(PalGeo::Centre(b).x, 150);
    EXPECT_EQ(PalGeo::Centre(b).y, 125);
    POINT flat[2] = {{0, 10}, {100, 10}};
    // A shape of no height can't be stretched to a wanted height by any factor, so the call
    // returns false and leaves the points as they were.
    EXPECT_FALSE(e.GrowRegion(flat, 2));
    EXPECT_EQ(flat[0].y, 10);
    EXPECT_EQ(flat[1].x, 100);
}

TEST(EffectOutset, GroupBoundsIncludeEdgesAndShadows)
{
    GroupFixture f;
    f.right->m_effect.m_nFlags = CEffect::kFlagShadow;
    f.right->m_effect.m_sizeOutset = CSize(10, 10);
    // The effect was changed after InitGroup, so the bounds must be worked out from the children
    // as they are now. The right child grows by its outset of 10 and the usual 2, reaching -12,
    // 412 and 112; the left edge stays at -2, as the other child has no shadow.
    f.group.m_bUseBoundCache = FALSE;
    CRect b;
    f.group.GetBoundRect(b, TRUE);
    EXPECT_EQ(b, CRect(-2, -12, 412, 112));
}

// ---- drawing -------------------------------------------------------------------------------------

int CountNonWhite(const std::vector<COLORREF>& px)
{
    int n = 0;
    for (COLORREF c : px)
        n += c != RGB(255, 255, 255);
    return n;
}

TEST(PalDrawing, NewRectangleAndEllipseAreVisible)
{
    for (int kind : {CPalObj::kKindRect, CPalObj::kKindEllipse}) {
        doctest::TestDoc doc;
        doctest::TestView view(200, 150);
        // The cast is needed because the two branches have different pointer types, and the
        // conditional finds no common base by itself.
        std::unique_ptr<CPalObj> obj(kind == CPalObj::kKindRect
                                         ? static_cast<CPalObj*>(new CPalRect(20, 20, &doc.Paper()))
                                         : new CPalEllipse(20, 20, &doc.Paper()));
        obj->SetRect(20, 20, 120, 80);
        obj->Draw(&view.Canvas().DC());
        const std::vector<COLORREF> px = view.Canvas().Pixels();
        EXPECT_GT(CountNonWhite(px), 100) << "kind " << kind;
        // The middle stays unpainted: the shape has no fill.
        EXPECT_EQ(view.Canvas().Pixels()[static_cast<size_t>(48 * 200 + 67)], RGB(255, 255, 255));
    }
    // A switched-off pen draws nothing.
    doctest::TestDoc doc;
    doctest::TestView view(200, 150);
    CPalRect rect(20, 20, &doc.Paper());
    rect.SetRect(20, 20, 120, 80);
    rect.m_effect.m_bPen = FALSE;
    rect.Draw(&view.Canvas().DC());
    EXPECT_EQ(CountNonWhite(view.Canvas().Pixels()), 0);
}

TEST(PalDrawing, DragOutlineDrawnTwiceLeavesThePixels)
{
    doctest::TestDoc doc;
    doctest::TestView view(220, 160, 100, CPoint(10, 10));
    CPalRect rect(20, 20, &doc.Paper());
    rect.SetRect(20, 20, 160, 110);
    // Painting the rectangle first makes the outline cross black pixels as well as white ones, so
    // the restoring is tried on both.
    rect.Draw(&view.Canvas().DC());
    CPalEllipse ellipse(0, 0, &doc.Paper());
    ellipse.SetRect(40, 30, 200, 120);
    ellipse.SetAngle(0.5);
    const std::vector<COLORREF> before = view.Canvas().Pixels();
    for (CPalObj* obj : {static_cast<CPalObj*>(&rect), static_cast<CPalObj*>(&ellipse)}) {
        obj->m_rectTrack.OffsetRect(7, 5);
        obj->DrawOutlineInView(&view);
        // Shows that an outline was drawn at all; otherwise the check after the second call would
        // pass with nothing painted.
        EXPECT_NE(view.Canvas().Pixels(), before) << "kind " << obj->GetKind();
        obj->DrawOutlineInView(&view);
        EXPECT_EQ(view.Canvas().Pixels(), before) << "kind " << obj->GetKind();
    }
}

TEST(PalDrawing, EllipseOutlineIsRebuiltWhenDrawn)
{
    doctest::TestDoc doc;
    doctest::TestView view(260, 160);
    CPalEllipse ellipse;
    ellipse.SetRect(0, 0, 200, 100);
    // SetRect does not compute the outline points; they stay at zero until Draw builds them from
    // the current rectangle and angle.
    EXPECT_EQ(ellipse.m_ptOutline[0].x, 0);
    ellipse.SetAngle(30 * kPi / 180);
    ellipse.Draw(&view.Canvas().DC());
    // Point 0 lies at 30 degrees on the turned ellipse, above and left of the right end.
    EXPECT_EQ(ellipse.m_ptOutline[0].x, 100 + static_cast<int>(100 * std::cos(kPi / 6) + 0.5));
    EXPECT_EQ(ellipse.m_ptOutline[0].y, static_cast<int>(50 - 100 * std::sin(kPi / 6) + 0.5));
}

TEST(PalDrawing, DrawHandlesMarksEachHandle)
{
    doctest::TestDoc doc;
    doctest::TestView view(300, 200, 100, CPoint(20, 20));
    CPalRect rect(0, 0, &doc.Paper());
    rect.SetRect(0, 0, 200, 100);
    rect.DrawHandles(&view.Canvas().DC(), &view);
    // Handle 5 at page (200, 100): pixel (20 + 192, 20 + 96), framed in black, white inside.
    const std::vector<COLORREF> px = view.Canvas().Pixels();
    // Three pixels left of the handle's centre at column 212 is the black frame; the centre itself
    // is white. Handle 1 is checked the same way at 20 - 3 = 17.
    EXPECT_EQ(px[static_cast<size_t>(116 * 300 + 209)], RGB(0, 0, 0));
    EXPECT_EQ(px[static_cast<size_t>(116 * 300 + 212)], RGB(255, 255, 255));
    // Handle 1 at the page origin.
    EXPECT_EQ(px[static_cast<size_t>(20 * 300 + 17)], RGB(0, 0, 0));
}

} // namespace objecttest

namespace objecttest {

// What the drawing system's own ellipse primitive paints over a rectangle in page units.
std::vector<COLORREF> PrimitiveEllipse(const CRect& r)
{
    // The same canvas size as in the test below, since the two pixel lists are compared whole.
    doctest::TestView view(260, 200);
    CDC& dc = view.Canvas().DC();
    // The pen and the empty brush have to match a new ellipse's own look, or the exact comparison
    // would fail on style rather than shape.
    CPen pen(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    CGdiObject* pOldBrush = dc.SelectStockObject(NULL_BRUSH);
    dc.Ellipse(&r);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
    return view.Canvas().Pixels();
}

TEST(PalDrawing, EllipseUsesThePrimitiveWhenUnturned)
{
    const CRect r(40, 40, 240, 140);
    const CRect turned(90, -10, 190, 190); // same centre, extents exchanged
    const CRect circle(40, 40, 140, 140);
    // Angles within a degree of a right angle count as that angle, so 0.5 draws like 0 and 270.4
    // like 270 with the extents exchanged. A circle looks the same at any angle, so 30 degrees
    // still uses the primitive. The wide ellipse at 30 degrees must differ from the unturned one.
    const struct {
        const CRect* shape;
        double deg;
        const CRect* primitive; // null: drawn as a polygon
    } cases[] = {{&r, 0, &r},          {&r, 0.5, &r},          {&r, 180, &r},    {&r, 90, &turned},
                 {&r, 270.4, &turned}, {&circle, 30, &circle}, {&r, 30, nullptr}};
    for (const auto& c : cases) {
        doctest::TestDoc doc;
        doctest::TestView view(260, 200);
        CPalEllipse ellipse(0, 0, &doc.Paper());
        ellipse.SetRect(c.shape->left, c.shape->top, c.shape->right, c.shape->bottom);
        ellipse.SetAngle(c.deg * kPi / 180);
        ellipse.Draw(&view.Canvas().DC());
        const std::vector<COLORREF> got = view.Canvas().Pixels();
        if (c.primitive)
            EXPECT_EQ(got, PrimitiveEllipse(*c.primitive)) << c.deg;
        else
            EXPECT_NE(got, PrimitiveEllipse(r)) << c.deg;
    }
}

} // namespace objecttest

namespace objecttest {

TEST(PalGroup, DissolvedRotatedGroupLeavesChildrenWhereTheyShowed)
{
    GroupFixture f;
    f.group.SetAngle(30 * kPi / 180);
    f.group.RelayoutChildren();
    // The shown corners are copied first, because dissolving ends the placement by corners and the
    // children go back to a rectangle and an angle of their own.
    CPoint shown[2][4];
    for (int i = 0; i < 4; ++i) {
        shown[0][i] = f.left->m_ptCorners[i];
        shown[1][i] = f.right->m_ptCorners[i];
    }
    f.group.BakeGroupIntoChildren();
    int k = 0;
    for (CPalObj* c : {f.left, f.right}) {
        EXPECT_FALSE(c->m_bByCorners);
        EXPECT_NEAR(c->m_dAngle, 30 * kPi / 180, 1e-6);
        POINT corners[4];
        // Works the corners out again from the child's own rectangle and angle. Both the shown
        // corners and the new rectangle are in whole units, so the rounding errors add up, and 2
        // units are allowed.
        CPalObj::GetRotatedCorners(c->m_rect, CPalObj::CentreOf(c->m_rect), c->m_dAngle, corners, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(corners[i].x, shown[k][i].x, 2) << "child " << k << " corner " << i;
            EXPECT_NEAR(corners[i].y, shown[k][i].y, 2) << "child " << k << " corner " << i;
        }
        ++k;
    }
}

TEST(PalGroup, GroupOutlineWithEllipseAndLineErasesItself)
{
    GroupFixture f;
    CPalEllipse* ellipse = new CPalEllipse(0, 0, &f.doc.Paper());
    ellipse->SetRect(120, 10, 260, 90);
    CPalLine* line = new CPalLine(0, 0, &f.doc.Paper());
    line->SetRect(50, 20, 350, 80);
    line->m_rectSeg = line->m_rectSegSaved = line->m_rect;
    // Regroup with the ellipse and the line among the children.
    CPalObj group;
    group.m_pChildren = new CObList;
    group.m_pChildren->AddTail(ellipse);
    group.m_pChildren->AddTail(line);
    group.InitGroup(40, 0, 380, 100, &f.doc.Paper());
    group.SetAngle(0.4);
    group.RelayoutChildren();

    doctest::TestView view(420, 240, 100, CPoint(20, 60));
    const std::vector<COLORREF> before = view.Canvas().Pixels();
    // Shifts the frame by (20, 10) at the same size. Erasing works only if the second pass lays
    // out and draws the turned ellipse and line exactly as the first did.
    group.SetGroupRect(60, 10, 400, 110);
    group.DrawOutlineInView(&view);
    EXPECT_NE(view.Canvas().Pixels(), before);
    group.DrawOutlineInView(&view);
    EXPECT_EQ(view.Canvas().Pixels(), before);
}

} // namespace objecttest

namespace objecttest {

TEST(PalDrawing, RotateLineErasesItselfAndSecondaryHandlesAreGrey)
{
    doctest::TestDoc doc;
    doctest::TestView view(300, 200, 100, CPoint(20, 20));
    CPalRect rect(0, 0, &doc.Paper());
    rect.SetRect(0, 0, 200, 100);
    const std::vector<COLORREF> before = view.Canvas().Pixels();
    rect.DrawRotateLine(&view, 250, 150);
    EXPECT_NE(view.Canvas().Pixels(), before);
    rect.DrawRotateLine(&view, 250, 150);
    EXPECT_EQ(view.Canvas().Pixels(), before);

    // Marks the object as selected but not the main one. The pixel checked below is the handle
    // centre that is white for the main selection.
    rect.SecondarySelectedRef() = TRUE;
    rect.DrawHandles(&view.Canvas().DC(), &view);
    // Inside handle 5's frame the block is grey.
    EXPECT_EQ(view.Canvas().Pixels()[static_cast<size_t>(116 * 300 + 212)], RGB(128, 128, 128));
}

} // namespace objecttest

namespace objecttest {

TEST(PalObject, MoveByTracksFromTheCommittedPlace)
{
    doctest::TestDoc doc;
    doctest::TestView view(300, 200);
    CPalRect rect(0, 0, &doc.Paper());
    rect.SetRect(10, 10, 60, 40);
    const std::vector<COLORREF> blank = view.Canvas().Pixels();
    rect.MoveBy(0, 0, &view);
    EXPECT_EQ(view.Canvas().Pixels(), blank); // no offset, no outline
    rect.MoveBy(30, 5, &view);
    // Measured from the committed (10, 10), this gives (60, 30). Adding it to the previous move
    // would have given (90, 35).
    rect.MoveBy(50, 20, &view); // offsets count from the start, not from the last move
    EXPECT_EQ(rect.m_rectTrack, CRect(60, 30, 110, 60));
    EXPECT_EQ(rect.m_rect, CRect(10, 10, 60, 40));
    // A zero offset erases the last outline and draws no new one, so the canvas ends up blank
    // again.
    rect.MoveBy(0, 0, &view); // back home: the last outline is erased
    EXPECT_EQ(view.Canvas().Pixels(), blank);

    GroupFixture f;
    f.group.MoveBy(25, -5, nullptr);
    EXPECT_EQ(f.group.GetGroupRect(), CRect(25, -5, 425, 95));
    // A group moves its current frame and keeps the saved one, from which the next offset is
    // counted.
    EXPECT_EQ(f.group.GetSavedFrame(), CRect(0, 0, 400, 100));
}

} // namespace objecttest
