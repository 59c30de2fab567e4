// The outline tools: the splice of a drawn path into an outline, the path's densifying, and both
// tools driven through the control's mouse handlers on a picture shown at its own size.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/OutlineTools.h"
#include "imagectl/UndoRecord.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/FrameSite.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imageoutlinetools {

namespace ic = imagectl;

bool Same(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

// 400 vertices round the square (0, 0)-(100, 100), clockwise from the top-left corner.
std::vector<POINT> Square400()
{
    // Each side adds its starting corner and leaves its end corner to the next side, so no vertex
    // repeats. Index 0 is (0, 0), 100 is (100, 0), 200 is (100, 100), 300 is (0, 100) and the
    // last, 399, is (0, 1). The splice tests below use these indices as literals, so the start
    // corner and the direction must stay as they are.
    std::vector<POINT> v;
    for (int k = 0; k < 100; ++k)
        v.push_back(POINT{k, 0});
    for (int k = 0; k < 100; ++k)
        v.push_back(POINT{100, k});
    for (int k = 0; k < 100; ++k)
        v.push_back(POINT{100 - k, 100});
    for (int k = 0; k < 100; ++k)
        v.push_back(POINT{0, 100 - k});
    return v;
}

// A path through the corners given, densified.
std::vector<POINT> Path(std::vector<POINT> corners)
{
    return COutlineDrawTool::Densify(corners);
}

TEST(OutlineSplice, AShortArcBetweenContactsIsReplacedByTheLinesSection)
{
    std::vector<POINT> poly = Square400();
    // The path has 20 + 50 + 20 unit steps, so 91 points, and 89 of them lie between the two
    // contacts. The contacts are vertices 10 and 60. The 49 vertices between them, 11 to 59, give
    // way to the 89, which leaves 440.
    const std::vector<POINT> path = Path({{10, 0}, {10, -20}, {60, -20}, {60, 0}});
    COutlineDrawTool::Splice(poly, path);
    const std::size_t inner = path.size() - 2;
    ASSERT_EQ(400 - 49 + inner, poly.size());
    EXPECT_TRUE(Same(POINT{10, 0}, poly[10]));
    for (std::size_t i = 0; i < inner; ++i)
        ASSERT_TRUE(Same(path[1 + i], poly[11 + i])) << i;
    EXPECT_TRUE(Same(POINT{60, 0}, poly[11 + inner]));
    // The arc that runs through the outline's wrap-around is untouched, so the list still ends at
    // the old vertex 399.
    EXPECT_TRUE(Same(POINT{0, 1}, poly.back()));
}

TEST(OutlineSplice, ALongArcKeepsTheContactsStretchAndTheReversedSectionLeadsIt)
{
    std::vector<POINT> poly = Square400();
    ASSERT_TRUE(Same(POINT{0, 100}, poly[300]));
    // The contacts are vertices 10 and 300. The 289 vertices between them stay, with both contacts
    // (291 in all), and the 109 on the way through index 0 are dropped.
    const std::vector<POINT> path = Path({{10, 0}, {10, -20}, {-20, -20}, {-20, 100}, {0, 100}});
    COutlineDrawTool::Splice(poly, path);
    const std::size_t inner = path.size() - 2;
    ASSERT_EQ(291 + inner, poly.size());
    // The kept stretch runs from old vertex 10 to old vertex 300, so the new section has to lead
    // from 300 back to 10. The path was drawn from 10 to 300 and therefore goes in backwards. It
    // stands at the front of the list, and the closing edge joins the last vertex (0, 100) to its
    // first point (-1, 100).
    for (std::size_t i = 0; i < inner; ++i)
        ASSERT_TRUE(Same(path[path.size() - 2 - i], poly[i])) << i;
    EXPECT_TRUE(Same(POINT{10, 0}, poly[inner]));
    EXPECT_TRUE(Same(POINT{0, 100}, poly.back()));
}

TEST(OutlineSplice, PathsMeetingTheOutlineOnceOrAtOneVertexStayInBounds)
{
    struct Case {
        const char* what;
        std::vector<POINT> poly;
        std::vector<POINT> path;
        std::size_t size;
    };
    // The first path stays inside the square and never reaches its border; the second touches it
    // at (10, 0) and ends outside. Neither gives two contacts, so the outline keeps its 400
    // vertices. The last case has a single vertex as its outline: the spur's one inner point makes
    // it two.
    const std::vector<Case> cases = {
        {"no contact", Square400(), Path({{20, 20}, {80, 80}}), 400},
        {"one contact", Square400(), Path({{10, 0}, {10, -30}}), 400},
        // The same vertex twice: nothing is removed, the spur is inserted after it.
        {"b1 = b2", Square400(), {{10, 0}, {10, -5}, {10, 0}}, 401},
        {"one vertex", {{5, 5}}, {{5, 5}, {5, 9}, {5, 5}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<POINT> poly = c.poly;
        COutlineDrawTool::Splice(poly, c.path);
        EXPECT_EQ(c.size, poly.size()) << c.what;
        // An equal count alone would not show a vertex that was moved or swapped, so outlines
        // expected to stay as they were are compared point by point with the original.
        if (c.size == c.poly.size())
            for (std::size_t i = 0; i < poly.size(); ++i)
                ASSERT_TRUE(Same(c.poly[i], poly[i])) << c.what;
    }
}

TEST(OutlineSplice, ContactsOnePixelAwayAreFoundByTheSecondPassAndARunningBackPathGoesInReversed)
{
    std::vector<POINT> poly = Square400();
    ASSERT_TRUE(Same(POINT{71, 100}, poly[229]));
    ASSERT_TRUE(Same(POINT{29, 100}, poly[271]));
    // The path's ends lie at y = 101, one row below the bottom side, so no path point coincides
    // with a vertex. The end (70, 101) is matched to its diagonal neighbour (71, 100), vertex 229,
    // and the start (30, 101) to (29, 100), vertex 271. Vertices 230 to 270, 41 of them, are
    // replaced by the path's 57 inner points, which gives 416.
    const std::vector<POINT> path = Path({{30, 101}, {30, 110}, {70, 110}, {70, 101}});
    COutlineDrawTool::Splice(poly, path);
    const std::size_t inner = path.size() - 2;
    ASSERT_EQ(400 - 41 + inner, poly.size());
    EXPECT_TRUE(Same(POINT{71, 100}, poly[229]));
    // The bottom side runs from right to left in the outline while the path was drawn from left to
    // right, hence the reversed order.
    for (std::size_t i = 0; i < inner; ++i)
        ASSERT_TRUE(Same(path[path.size() - 2 - i], poly[230 + i])) << i;
    EXPECT_TRUE(Same(POINT{29, 100}, poly[230 + inner]));
}

TEST(OutlineSplice, DensifyingFillsEveryGapWiderThanAPixel)
{
    const std::vector<POINT> flat = COutlineDrawTool::Densify({{0, 0}, {5, 2}});
    // The longer axis sets the number of steps, here 5, and the other coordinate is a truncated
    // share of its distance: 2 * k / 5 gives 0, 0, 0, 1, 1, 2.
    const std::vector<POINT> flatWant = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}};
    ASSERT_EQ(flatWant.size(), flat.size());
    for (std::size_t i = 0; i < flat.size(); ++i)
        EXPECT_TRUE(Same(flatWant[i], flat[i])) << i;
    // Steep and backwards: the sums truncate towards zero.
    const std::vector<POINT> steep = COutlineDrawTool::Densify({{0, 0}, {-2, -5}});
    // Here y leads with 5 steps and x is -2 * k / 5. The values -0.4 and -0.8 become 0; rounding
    // down would already give -1 at the first step.
    const std::vector<POINT> steepWant = {{0, 0}, {0, -1}, {0, -2}, {-1, -3}, {-1, -4}, {-2, -5}};
    ASSERT_EQ(steepWant.size(), steep.size());
    for (std::size_t i = 0; i < steep.size(); ++i)
        EXPECT_TRUE(Same(steepWant[i], steep[i])) << i;
    EXPECT_TRUE(COutlineDrawTool::Densify({}).empty());
}

// The control sits at the container's origin at the picture's own size, so the mouse points passed
// to its handlers are also picture pixels.
class OutlineTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string dir = mvtest::MakeTempDir("otools");
        const std::string path = dir + "/p.bmp";
        ASSERT_TRUE(imagetest::WriteSolid(path, 160, 100, RGB(90, 120, 150)));
        ASSERT_TRUE(m_top.CreateEx(0, nullptr, "container", WS_OVERLAPPED, 0, 0, 400, 300, nullptr, nullptr));
        m_ctl = new CImageCtrl;
        m_site = std::make_unique<imagetest::FrameSite>(&m_top, CRect(0, 0, 160, 100));
        ASSERT_TRUE(m_ctl->InitImageOcx(path.c_str(), FALSE, FALSE));
        ASSERT_EQ(S_OK, m_site->Activate(m_ctl, true));
        // The thread works on the document's border while the tests replace m_outlines and call
        // the handlers directly, so it is stopped first.
        m_ctl->StopOutlineThread();
        m_doc = m_ctl->m_pDoc;
        auto sel = std::make_unique<CDibRegion>();
        sel->InitRegion(160, 100, 255);
        sel->AddSelect(RECT{20, 20, 60, 60}, RGN_SHAPE_RECT);
        m_doc->SetSelection(sel.get());
    }
    void TearDown() override
    {
        m_ctl->Close(OLECLOSE_NOSAVE);
        m_ctl->SetClientSite(nullptr);
        // The control is given up through Release and not deleted. Its parent window goes last.
        m_ctl->Release();
        m_top.DestroyWindow();
    }
    void Square()
    {
        // Four known vertices take the place of the outline the document holds, so that the tests
        // can name indices: 0 is (20, 20), 1 is (60, 20), 2 is (60, 60), 3 is (20, 60). The
        // selection itself is not changed by this.
        m_doc->m_outlines = {OutlinePolyline{{{20, 20}, {60, 20}, {60, 60}, {20, 60}}, 1}};
    }
    bool Captured() { return ::GetCapture() == m_ctl->m_hWnd; }

    CWnd m_top;
    CImageCtrl* m_ctl = nullptr;
    CImageDoc* m_doc = nullptr;
    std::unique_ptr<imagetest::FrameSite> m_site;
};

TEST_F(OutlineTools, ADraggedVertexReshapesTheSelectionAsOneUndoableStep)
{
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_TOOL_OUTLINE_EDIT0, 0, 0, 0));
    Square();
    // A hover one pixel off on both axes picks vertex 0. Its neighbours wrap round the closed
    // outline, so the one before it is 3.
    m_ctl->OnMouseMove(0, CPoint(19, 19));
    auto* tool = static_cast<COutlineEditTool*>(m_ctl->m_pTool);
    ASSERT_EQ(0, tool->m_nPicked);
    EXPECT_EQ(3, tool->m_nPrevious);
    EXPECT_EQ(1, tool->m_nNext);
    EXPECT_EQ(CPoint(20, 60), tool->m_ptPrevious);
    EXPECT_EQ(CPoint(60, 20), tool->m_ptNext);
    EXPECT_FALSE(m_doc->IsPointInSelection(35, 15));
    m_ctl->OnLButtonDown(MK_LBUTTON, CPoint(19, 19));
    ASSERT_TRUE(Captured());
    m_ctl->OnMouseMove(MK_LBUTTON, CPoint(25, 12));
    // The vertex ends where the button is released, not at the last move. The edge from (30, 10)
    // to (60, 20) passes x = 35 at about y = 11.7, so (35, 15), outside before, is now inside.
    m_ctl->OnLButtonUp(0, CPoint(30, 10));
    EXPECT_FALSE(Captured());
    EXPECT_TRUE(Same(POINT{30, 10}, m_doc->m_outlines[0].points[0]));
    EXPECT_TRUE(m_doc->IsPointInSelection(35, 15));
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    EXPECT_EQ(IMGUNDO_SELECTION, m_ctl->m_undo.back()->m_nKind);
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_FALSE(m_doc->IsPointInSelection(35, 15));
    EXPECT_TRUE(m_doc->IsPointInSelection(30, 30));
}

TEST_F(OutlineTools, NoDragWithoutAFreshPickOrWithTheOtherSubKinds)
{
    Square();
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_TOOL_OUTLINE_EDIT0, 0, 0, 0));
    m_ctl->OnLButtonDown(MK_LBUTTON, CPoint(19, 19)); // before any hover
    EXPECT_FALSE(Captured());
    m_ctl->OnLButtonUp(0, CPoint(19, 19));
    // A pick made stale by a rebuild of the outlines.
    m_ctl->OnMouseMove(0, CPoint(59, 59));
    // The cursor has not moved since the pick, but the rebuild replaced the outlines the pick
    // referred to, so the press must not start a drag.
    m_doc->BuildOutlines();
    m_ctl->OnLButtonDown(MK_LBUTTON, CPoint(59, 59));
    EXPECT_FALSE(Captured());
    m_ctl->OnLButtonUp(0, CPoint(59, 59));
    for (LONG code : {ic::CMD_TOOL_OUTLINE_EDIT1, ic::CMD_TOOL_OUTLINE_EDIT2, ic::CMD_TOOL_OUTLINE_EDIT3}) {
        ASSERT_EQ(1, m_ctl->CallMenuCom(code, 0, 0, 0));
        Square();
        // These sub-kinds still pick vertex 1 on hover; what they lack is the drag on the press.
        m_ctl->OnMouseMove(0, CPoint(61, 21));
        EXPECT_EQ(1, static_cast<COutlineEditTool*>(m_ctl->m_pTool)->m_nPicked) << code;
        m_ctl->OnLButtonDown(MK_LBUTTON, CPoint(61, 21));
        EXPECT_FALSE(Captured()) << code;
        m_ctl->OnLButtonUp(0, CPoint(61, 21));
    }
    EXPECT_TRUE(m_ctl->m_undo.empty());
    EXPECT_EQ(CRect(20, 20, 60, 60), m_doc->GetSelection()->GetBouder(1));
}

TEST_F(OutlineTools, ADrawnLineBetweenTwoCornersReplacesTheEdgeBetweenThem)
{
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_TOOL_OUTLINE_DRAW, 0, 0, 0));
    m_ctl->OnLButtonDown(MK_LBUTTON, CPoint(20, 20));
    for (CPoint p : {CPoint(20, 5), CPoint(60, 5), CPoint(60, 20)})
        m_ctl->OnMouseMove(MK_LBUTTON, p);
    m_ctl->OnLButtonUp(0, CPoint(60, 20));
    // Releasing the button leaves the line open, with the mouse still captured. The double click
    // ends it and applies the splice.
    EXPECT_TRUE(Captured());
    m_ctl->OnLButtonDblClk(0, CPoint(60, 20));
    EXPECT_FALSE(Captured());
    // The line runs up to y = 5 between x = 20 and 60, so (40, 10) is gained, (40, 40) is kept
    // from the old square and (40, 3) stays outside.
    EXPECT_TRUE(m_doc->IsPointInSelection(40, 10));
    EXPECT_TRUE(m_doc->IsPointInSelection(40, 40));
    EXPECT_FALSE(m_doc->IsPointInSelection(40, 3));
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_FALSE(m_doc->IsPointInSelection(40, 10));
}

TEST_F(OutlineTools, ALineThatMeetsNoOutlineLeavesTheSelectionAsItWas)
{
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_TOOL_OUTLINE_DRAW, 0, 0, 0));
    // The line from (80, 70) to (120, 90) lies clear of the square, which ends at 60, so there is
    // no contact to splice at.
    m_ctl->OnLButtonDown(MK_LBUTTON, CPoint(80, 70));
    m_ctl->OnMouseMove(MK_LBUTTON, CPoint(120, 90));
    m_ctl->OnLButtonUp(0, CPoint(120, 90));
    m_ctl->OnLButtonDblClk(0, CPoint(120, 90));
    ASSERT_NE(nullptr, m_doc->GetSelection());
    EXPECT_EQ(CRect(20, 20, 60, 60), m_doc->GetSelection()->GetBouder(1));
}

} // namespace imageoutlinetools
