// The page: its list, bounds, paper scaling, z-order steps, grouping and the culling of pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "document/PalLine.h"
#include "document/PalRect.h"

namespace papertest {

// The page's objects from the bottom, by name.
std::string Order(CPalPaper& paper)
{
    // Each name is followed by one space except the last, so an empty page gives an empty string
    // and the tables below can compare whole orders as text.
    std::string s;
    // GetNext returns the object at pos and moves pos on, so the loop ends when it has passed the
    // topmost object.
    for (POSITION pos = paper.GetObjects().GetHeadPosition(); pos != nullptr;) {
        CPalObj* p = static_cast<CPalObj*>(paper.GetObjects().GetNext(pos));
        if (!s.empty())
            s += ' ';
        // A group shows as G whatever its name, which lets a table name a group that the page has
        // just created.
        s += p->IsGroup() ? std::string("G") : std::string(p->GetName());
    }
    return s;
}

// A page of named rectangles A1..An from the bottom, with the listed ones selected.
struct Fixture {
    // The document is declared before the view because the view is given its page, and members are
    // destroyed in reverse order.
    doctest::TestDoc doc;
    doctest::TestView view{200, 200};
    std::vector<CPalObj*> objs;

    explicit Fixture(int n, std::initializer_list<int> selected = {})
    {
        view.SetPage(&doc.Paper());
        for (int i = 1; i <= n; ++i) {
            // Object i covers 10i to 10i+40 both ways, so neighbours overlap: A1 is 10..50 and A2
            // is 20..60.
            CPalObj* p = doctest::MakeRect(&doc.Paper(), 10 * i, 10 * i, 10 * i + 40, 10 * i + 40);
            p->SetName(CString("A") + CString(std::to_string(i)));
            // FALSE keeps the set-up out of the undo list, so a test can expect exactly one record
            // after its own step.
            doc.Paper().AddObject(p, FALSE);
            objs.push_back(p);
        }
        // The selected numbers count from 1 like the names, while objs counts from 0. Selecting
        // starts after all objects are on the page.
        for (int i : selected)
            view.SelectPalObj(objs[i - 1], TRUE, FALSE);
    }
};

TEST(PalPaper, InsertAtAppendsOrPlaces)
{
    // The index is the place the new object gets, counted from 0 at the bottom. With three
    // objects, 3 is just past the end; -1 and 9 lie outside the list and append as well, while 2
    // puts N below A3.
    const struct {
        int index;
        const char* want;
    } cases[] = {
        {-1, "A1 A2 A3 N"}, {3, "A1 A2 A3 N"}, {9, "A1 A2 A3 N"}, {0, "N A1 A2 A3"}, {2, "A1 A2 N A3"}};
    for (const auto& c : cases) {
        // A new page for each case keeps one insertion from shifting the indexes of the next.
        Fixture f(3);
        CPalObj* n = doctest::MakeRect(&f.doc.Paper(), 0, 0, 5, 5);
        n->SetName("N");
        f.doc.Paper().InsertAt(c.index, n);
        EXPECT_EQ(Order(f.doc.Paper()), c.want) << "index " << c.index;
    }
    Fixture f(2);
    CPalRect outside;
    // An object that is not on the page gives the number of objects, here 2, and not -1. A caller
    // must compare with the count to tell that it is absent.
    EXPECT_EQ(f.doc.Paper().IndexOf(&outside), 2);
}

TEST(PalPaper, AddWithUndoRecordsTheIndexAndMarksModified)
{
    Fixture f(2);
    CPalObj* n = doctest::MakeRect(&f.doc.Paper(), 0, 0, 5, 5);
    f.doc.Paper().AddObject(n, TRUE);
    ASSERT_EQ(f.doc.UndoCount(), 1);
    EXPECT_EQ(f.doc.UndoAt(0).m_nKind, UNDO_ADD);
    EXPECT_EQ(f.doc.UndoAt(0).m_pObject, n);
    // A1 and A2 hold indexes 0 and 1, so the appended object is recorded at 2.
    EXPECT_EQ(f.doc.UndoAt(0).m_indexes, std::vector<int>{2});
    EXPECT_GT(f.doc.m_nModified, 0);
}

TEST(PalPaper, ListBoundsCountLinesOfNoHeight)
{
    doctest::TestDoc doc;
    CObList list;
    // The rectangle starts non-empty, so the check shows that an empty list clears the result and
    // does not leave the caller's old values.
    CRect r(1, 1, 1, 1);
    doc.Paper().GetListBounds(r, list);
    EXPECT_EQ(r, CRect(0, 0, 0, 0));

    CPalObj* rect = doctest::MakeRect(&doc.Paper(), 100, 100, 200, 200);
    rect->m_effect.m_bPen = FALSE;
    CPalLine* line = new CPalLine(0, 500, &doc.Paper());
    // The line runs level from x 0 to 900, so its rectangle has no height. An MFC rectangle union
    // skips empty rectangles; a plain union would leave only the rectangle's 100..200 and lose the
    // line.
    line->SetRect(0, 500, 900, 500);
    doc.Paper().AddObject(rect, FALSE);
    doc.Paper().AddObject(line, FALSE);
    doc.Paper().GetListBounds(r, doc.Paper().GetObjects());
    // The limits are inequalities because the bounds may reach further out than the bare geometry.
    EXPECT_LE(r.left, 0);
    EXPECT_GE(r.right, 900);
    EXPECT_LE(r.top, 100);
    EXPECT_GE(r.bottom, 500);
}

TEST(PalPaper, ScaleObjectsFollowsThePaper)
{
    doctest::TestDoc doc;
    CPalObj* rect = doctest::MakeRect(&doc.Paper(), 100, 100, 200, 300);
    doc.Paper().AddObject(rect, FALSE);
    CPalLine* line = new CPalLine(300, 400, &doc.Paper());
    line->SetRect(200, 400, 300, 500);
    // Both stored copies of the first point are set, as both must follow the scaling. The point is
    // the corner (300, 400) of the line's rectangle.
    line->m_ptFirst = line->m_ptFirstSaved = CPoint(300, 400); // the first point at the top right
    doc.Paper().AddObject(line, FALSE);

    // The arguments are the new paper size. The expected values follow from a page of 850 by 1100:
    // 1700 / 850 doubles x, and 1100 / 1100 leaves y as it is.
    doc.Paper().ScaleObjects(1700, 1100);
    EXPECT_EQ(rect->m_rect, CRect(100 * 2, 100, 200 * 2, 300));
    EXPECT_EQ(rect->m_rectTrack, rect->m_rect);
    EXPECT_EQ(line->m_rect, CRect(400, 400, 600, 500));
    // The first point moved with its end, so the start decoration stays there.
    EXPECT_EQ(line->m_ptFirst, CPoint(600, 400));
    EXPECT_EQ(line->m_ptFirstSaved, CPoint(600, 400));
}

TEST(PalPaper, ScaleObjectsScalesGroupFramesAndTheirChildren)
{
    doctest::TestDoc doc;
    CPalObj* group = new CPalObj;
    // The test fills the child list itself, before InitGroup sets the frame around it.
    group->m_pChildren = new CObList;
    CPalObj* child = doctest::MakeRect(&doc.Paper(), 100, 100, 200, 300);
    group->m_pChildren->AddTail(child);
    group->InitGroup(100, 100, 300, 300, &doc.Paper());
    // Left is greater than right here, and this reversed order is what marks the mirroring.
    // Normalising the frame would lose it.
    group->SetGroupRect(300, 100, 100, 300); // mirrored left to right
    group->RelayoutChildren();
    doc.Paper().AddObject(group, FALSE);
    doc.Paper().ScaleObjects(1700, 2200);
    // The frame keeps its reversed left and right after scaling, 300 to 600 and 100 to 200,
    // whereas the tracking rectangle below holds the same area in normal order. The child spans 0
    // to 0.5 of the width, so measured leftwards from 600 over 400 pixels it covers 600 down to
    // 400.
    EXPECT_EQ(group->GetGroupRect(), CRect(600, 200, 200, 600));
    EXPECT_EQ(group->m_rectTrack, CRect(200, 200, 600, 600));
    // The child sat at the left half; mirrored, it shows at the right half of the new frame.
    EXPECT_EQ(child->m_rectTrack, CRect(400, 200, 600, 600));
}

TEST(PalPaper, ScaleObjectsKeepsGeometryOfAnEmptyPaper)
{
    doctest::TestDoc doc;
    // A width of 0 would make the horizontal factor a division by zero, 1700 / 0. The objects must
    // then keep their coordinates, even though the height is usable.
    doc.SetPaperSize(CSize(0, 1100));
    CPalObj* rect = doctest::MakeRect(&doc.Paper(), 100, 100, 200, 300);
    doc.Paper().AddObject(rect, FALSE);
    doc.Paper().ScaleObjects(1700, 1100);
    EXPECT_EQ(rect->m_rect, CRect(100, 100, 200, 300));
}

TEST(PalPaper, ZOrderSteps)
{
    using Step = void (CPalPaper::*)(CPalView*, BOOL);
    // Selected objects keep their order among themselves. Forward with A2 and A3 selected matches
    // working from the top: A3 passes A4, then A2 passes A4, giving A1 A4 A2 A3. With A3 and A4
    // selected, A4 is already on top and A3 does not pass a selected neighbour, so nothing moves.
    const struct {
        const char* what;
        Step step;
        std::initializer_list<int> selected;
        const char* want;
    } cases[] = {
        {"to back, 2 and 4", &CPalPaper::SendToBack, {2, 4}, "A2 A4 A1 A3"},
        {"to back, all", &CPalPaper::SendToBack, {1, 2, 3, 4}, "A1 A2 A3 A4"},
        {"to back, bottom two", &CPalPaper::SendToBack, {1, 2}, "A1 A2 A3 A4"},
        {"to front, 1 and 3", &CPalPaper::BringToFront, {1, 3}, "A2 A4 A1 A3"},
        {"to front, all", &CPalPaper::BringToFront, {1, 2, 3, 4}, "A1 A2 A3 A4"},
        {"forward, neighbours selected", &CPalPaper::BringForward, {2, 3}, "A1 A4 A2 A3"},
        {"forward, upper neighbour selected stays", &CPalPaper::BringForward, {3, 4}, "A1 A2 A3 A4"},
        {"forward, one", &CPalPaper::BringForward, {1}, "A2 A1 A3 A4"},
        {"backward, one", &CPalPaper::SendBackward, {3}, "A1 A3 A2 A4"},
        {"backward, bottom stays", &CPalPaper::SendBackward, {1, 3}, "A1 A3 A2 A4"},
    };
    for (const auto& c : cases) {
        Fixture f(4, c.selected);
        (f.doc.Paper().*c.step)(&f.view, TRUE);
        EXPECT_EQ(Order(f.doc.Paper()), c.want) << c.what;
        // One step makes one record however many objects it moves, and also when the order comes
        // out unchanged, as in "to back, all".
        ASSERT_EQ(f.doc.UndoCount(), 1) << c.what;
        EXPECT_EQ(f.doc.UndoObjects(0).size(), c.selected.size()) << c.what;
    }
}

TEST(PalPaper, ZOrderUndoRecordsIndexesBeforeTheStep)
{
    Fixture f(4, {2, 4});
    f.doc.Paper().SendToBack(&f.view, TRUE);
    ASSERT_EQ(f.doc.UndoCount(), 1);
    EXPECT_EQ(f.doc.UndoAt(0).m_nKind, UNDO_TO_BACK);
    // A2 and A4 stood at 1 and 3. After the step they stand at 0 and 1, so a record taken too late
    // would show those values and could not restore the order.
    EXPECT_EQ(f.doc.UndoAt(0).m_indexes, (std::vector<int>{1, 3}));
    // Without undo (undo and redo themselves) nothing is recorded.
    f.doc.Paper().BringToFront(&f.view, FALSE);
    EXPECT_EQ(f.doc.UndoCount(), 1);
}

TEST(PalPaper, GroupTakesThePlaceOfTheTopmostRun)
{
    // The group lands where the topmost selected object was, counted among the objects that stay.
    // With A1 and A3 selected, A2 stays below A3 and A4 above it, so the group comes between them.
    // The children keep their bottom-to-top order.
    const struct {
        std::initializer_list<int> selected;
        const char* want;
        const char* children;
    } cases[] = {
        {{1, 3, 4}, "A2 G", "A1 A3 A4"}, {{2, 3, 4}, "A1 G", "A2 A3 A4"}, {{1, 2}, "G A3 A4", "A1 A2"},
        {{3, 4}, "A1 A2 G", "A3 A4"},    {{1, 3}, "A2 G A4", "A1 A3"},
    };
    for (const auto& c : cases) {
        Fixture f(4, c.selected);
        f.doc.Paper().Group(&f.view);
        EXPECT_EQ(Order(f.doc.Paper()), c.want);
        // Each object before the group takes three characters, two for its name and one for the
        // space. In "A1 A2 G" the G is at 6, and 6 / 3 gives index 2.
        const int gi = static_cast<int>(std::string(c.want).find('G')) / 3;
        CPalObj* g =
            static_cast<CPalObj*>(f.doc.Paper().GetObjects().GetAt(f.doc.Paper().GetObjects().FindIndex(gi)));
        // This must hold before the child list is read, so a failure ends the test here.
        ASSERT_TRUE(g->IsGroup());
        std::string children;
        for (POSITION pos = g->m_pChildren->GetHeadPosition(); pos != nullptr;) {
            if (!children.empty())
                children += ' ';
            children += std::string(static_cast<CPalObj*>(g->m_pChildren->GetNext(pos))->GetName());
        }
        EXPECT_EQ(children, c.children);
        // The group alone is selected, and the record holds the old indexes after the group's new one.
        EXPECT_EQ(f.view.GetSelection().GetCount(), 1);
        EXPECT_EQ(f.view.GetSelection().GetHead(), g);
        ASSERT_EQ(f.doc.UndoCount(), 1);
        EXPECT_EQ(f.doc.UndoAt(0).m_nKind, UNDO_GROUP);
        // The front entry is the group's own index and the rest belong to its members. Selecting
        // A1 and A3 puts 1 in front and makes three entries in all.
        EXPECT_EQ(f.doc.UndoAt(0).m_indexes.front(), gi);
        EXPECT_EQ(f.doc.UndoAt(0).m_indexes.size(), c.selected.size() + 1);
    }
}

TEST(PalPaper, UngroupPutsChildrenWhereTheGroupWas)
{
    Fixture f(6, {4, 5, 6});
    // Group A4..A6 (at the top), then move the group to index 3 by adding nothing: it is at 3 already.
    f.doc.Paper().Group(&f.view);
    // Group leaves the new group as the selection, so its head is the group; Ungroup below works
    // on that same selection.
    CPalObj* g = static_cast<CPalObj*>(f.view.GetSelection().GetHead());
    ASSERT_EQ(f.doc.Paper().IndexOf(g), 3);
    // The rectangle is copied by value while A4 is still inside the group, to compare with what
    // Ungroup writes back.
    const CRect before4 = f.objs[3]->m_rect;
    f.doc.Paper().Ungroup(&f.view);
    EXPECT_EQ(Order(f.doc.Paper()), "A1 A2 A3 A4 A5 A6");
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(f.doc.Paper().IndexOf(f.objs[i]), i);
    // The freed children take over the selection from the group.
    EXPECT_EQ(f.view.GetSelection().GetCount(), 3);
    EXPECT_EQ(f.objs[3]->m_rect, before4); // an unrotated group gives back the same rectangles
    EXPECT_FALSE(f.objs[3]->m_bByCorners);
    ASSERT_EQ(f.doc.UndoCount(), 2);
    EXPECT_EQ(f.doc.UndoAt(1).m_nKind, UNDO_UNGROUP);
    // The first 3 is the place the group had; 3, 4 and 5 are the places of A4, A5 and A6. The
    // lowest child takes the group's index, so 3 appears twice.
    EXPECT_EQ(f.doc.UndoAt(1).m_indexes, (std::vector<int>{3, 3, 4, 5}));
}

TEST(PalPaper, UngroupNeedsExactlyOneSelectedGroup)
{
    // Two plain rectangles are selected, so the call must change neither the order nor the undo
    // list.
    Fixture f(3, {1, 2});
    f.doc.Paper().Ungroup(&f.view);
    EXPECT_EQ(Order(f.doc.Paper()), "A1 A2 A3");
    EXPECT_TRUE(f.doc.UndoCount() == 0);
}

TEST(PalPaper, ObjectAtFindsTheTopmostHit)
{
    Fixture f(0);
    CPalObj* low = doctest::MakeRect(&f.doc.Paper(), 0, 0, 100, 100);
    CPalObj* high = doctest::MakeRect(&f.doc.Paper(), 50, 50, 150, 150);
    // Both get a colour fill, so the points tested lie on a painted interior and not just inside
    // an outline.
    low->m_effect.m_nFillType = high->m_effect.m_nFillType = CEffect::kFillColour;
    f.doc.Paper().AddObject(low, FALSE);
    f.doc.Paper().AddObject(high, FALSE);
    // (60, 60) lies in both rectangles and the upper one wins, while (20, 20) lies in the lower
    // one alone. A miss gives a null pointer.
    EXPECT_EQ(f.doc.Paper().ObjectAt(CPoint(60, 60)), high);
    EXPECT_EQ(f.doc.Paper().ObjectAt(CPoint(20, 20)), low);
    EXPECT_EQ(f.doc.Paper().ObjectAt(CPoint(400, 400)), nullptr);
}

TEST(PalPaper, StackedOpaquePicturesPaintTheUpperOneOnly)
{
    // Both pictures share one rectangle. Skipping the lower one is right when nothing of it can
    // show: a rotated upper picture no longer covers the corners, and a transparent one lets it
    // show through.
    const struct {
        const char* what;
        double upperAngle;
        BOOL upperOpaque;
        int lowerDraws;
    } cases[] = {
        {"identical and opaque", 0.0, TRUE, 0},
        {"upper rotated", 0.3, TRUE, 1},
        {"upper transparent", 0.0, FALSE, 1},
    };
    for (const auto& c : cases) {
        doctest::TestDoc doc;
        doctest::TestView view(300, 300);
        auto* lower = new doctest::StandInPicture(20, 20, 200, 150);
        auto* upper = new doctest::StandInPicture(20, 20, 200, 150, c.upperOpaque);
        upper->SetAngle(c.upperAngle);
        doc.Paper().AddObject(lower, FALSE);
        doc.Paper().AddObject(upper, FALSE);
        // The null stop object lets the whole page paint, and the empty rectangle does not limit
        // the painting here.
        doc.Paper().Draw(&view.Canvas().DC(), &view, nullptr, CRect(0, 0, 0, 0));
        EXPECT_EQ(upper->m_nDraws, 1) << c.what;
        EXPECT_EQ(lower->m_nDraws, c.lowerDraws) << c.what;
    }
}

TEST(PalPaper, PartlyHiddenPictureIsStillPainted)
{
    doctest::TestDoc doc;
    doctest::TestView view(300, 300);
    auto* lower = new doctest::StandInPicture(20, 20, 200, 150);
    // The upper picture starts at x 100, so the strip from 20 to 100 of the lower one stays
    // visible and it must still be drawn.
    auto* upper = new doctest::StandInPicture(100, 20, 280, 150);
    doc.Paper().AddObject(lower, FALSE);
    doc.Paper().AddObject(upper, FALSE);
    doc.Paper().Draw(&view.Canvas().DC(), &view, nullptr, CRect(0, 0, 0, 0));
    EXPECT_EQ(lower->m_nDraws, 1);
    EXPECT_EQ(upper->m_nDraws, 1);
    // A stop object and what lies above it are not painted.
    doc.Paper().Draw(&view.Canvas().DC(), &view, upper, CRect(0, 0, 0, 0));
    // The counters run on over both calls: the lower picture goes from 1 to 2, and the upper one,
    // being the stop object, stays at 1.
    EXPECT_EQ(lower->m_nDraws, 2);
    EXPECT_EQ(upper->m_nDraws, 1);
}

} // namespace papertest

namespace papertest {

TEST(PalPaper, RubberBandSurvivesARepaintAndErasesItself)
{
    doctest::TestDoc doc;
    doctest::TestView view(200, 150);
    CPalPaper& paper = doc.Paper();
    // The drag state is set directly, as if a band were being pulled when the repaint arrives.
    paper.m_nDragMode = CPalPaper::kDragRubberBand;
    // The press point is below and to the right of the last point, so the page has to put the
    // corners in order to get the band (20, 10, 120, 90).
    paper.m_ptPress = CPoint(120, 90);
    paper.m_ptLast = CPoint(20, 10);
    const std::vector<COLORREF> blank = view.Canvas().Pixels();
    paper.Draw(&view.Canvas().DC(), &view, nullptr, CRect(0, 0, 0, 0));
    const std::vector<COLORREF> withBand = view.Canvas().Pixels();
    EXPECT_NE(withBand, blank);
    // Drawing the same band a second time restores the pixels. This works only if the rectangle
    // equals the one Draw used; a difference of one pixel would leave traces.
    paper.DrawRubberBand(&view.Canvas().DC(), CRect(20, 10, 120, 90));
    EXPECT_EQ(view.Canvas().Pixels(), blank);
    // Idle, the page draws no band.
    paper.m_nDragMode = CPalPaper::kDragIdle;
    paper.Draw(&view.Canvas().DC(), &view, nullptr, CRect(0, 0, 0, 0));
    EXPECT_EQ(view.Canvas().Pixels(), blank);
}

} // namespace papertest

namespace papertest {

// An opaque picture that paints its rectangle in one colour.
class PaintedPicture : public doctest::StandInPicture {
public:
    // With paints set to false the picture still takes part in hiding what lies below, but leaves
    // the pixels under it alone.
    PaintedPicture(int l, int t, int r, int b, COLORREF c, bool paints = true)
        : StandInPicture(l, t, r, b), m_colour(c), m_paints(paints)
    {
    }
    void DrawShape(CDC* pDC, const CRect& rect) override
    {
        StandInPicture::DrawShape(pDC, rect);
        if (m_paints) {
            CBrush brush(m_colour);
            pDC->FillRect(&rect, &brush);
        }
    }
    COLORREF m_colour;
    bool m_paints;
};

TEST(PalPaper, PartlyHiddenPictureIsClippedToItsVisiblePart)
{
    doctest::TestDoc doc;
    doctest::TestView view(300, 200);
    // The upper picture covers the right part of the lower one but paints nothing itself, so
    // what the lower one painted under it shows.
    auto* lower = new PaintedPicture(0, 0, 200, 100, RGB(255, 0, 0));
    auto* upper = new PaintedPicture(100, 0, 300, 100, RGB(0, 0, 255), false);
    doc.Paper().AddObject(lower, FALSE);
    doc.Paper().AddObject(upper, FALSE);
    doc.Paper().Draw(&view.Canvas().DC(), &view, nullptr, CRect(0, 0, 0, 0));
    const std::vector<COLORREF> px = view.Canvas().Pixels();
    // Pixels are stored row by row, and the factor 300 must match the width given to the view.
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y * 300 + x)]; };
    EXPECT_EQ(at(50, 50), RGB(255, 0, 0));      // visible part
    EXPECT_EQ(at(97, 50), RGB(255, 0, 0));      // within the 3-pixel margin
    // The point lies inside both pictures. Red here would mean that the lower one had been painted
    // without its clip.
    EXPECT_EQ(at(150, 50), RGB(255, 255, 255)); // hidden part, not painted
    // The clip is given back: a later drawing reaches everywhere.
    CBrush green(RGB(0, 255, 0));
    // The fill uses the same device context as Draw. A clip left behind would keep (150, 50)
    // white.
    view.Canvas().DC().FillRect(CRect(0, 0, 300, 200), &green);
    EXPECT_EQ(view.Canvas().Pixels()[static_cast<size_t>(50 * 300 + 150)], RGB(0, 255, 0));
}

} // namespace papertest
