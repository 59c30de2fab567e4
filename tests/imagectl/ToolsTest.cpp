// The control as a child window fed mouse and key messages: every tool from press to region, the
// client-to-picture mapping, the gesture's undo record, the right button in marker modes, the
// re-sending to the container in a view status, cursors and keys.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dibcore/Dib.h"
#include "dibcore/DibRegion.h"
#include "imagectl/ImageCommands.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "imagectl/SelectTool.h"
#include "imagectl/UndoRecord.h"
#include "platform/Afx.h"
#include "tests/imagectl/ImageTestSupport.h"

namespace imagetools {

namespace ic = imagectl;
using Mask = std::function<bool(int, int)>;

// A window that keeps the mouse messages it is sent.
class Recorder : public CWnd {
public:
    // The point is unpacked when the message arrives, as signed halves of lParam, so positions
    // left of or above the window stay negative.
    struct Seen {
        UINT message;
        WPARAM wParam;
        CPoint point;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The range runs from the move through the left and right button messages. The middle
        // button, the wheel and non-client messages lie outside it and are not kept. What is kept
        // still goes on to CWnd.
        if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK)
            seen.push_back({message, wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))});
        if (transformId != 0 && message == transformId) {
            transformed.push_back(wParam);
            auto* rc = reinterpret_cast<RECT*>(lParam);
            // Host units are tenths of a pixel here.
            rc->left /= 10, rc->top /= 10, rc->right /= 10, rc->bottom /= 10;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Seen> seen;
    std::vector<WPARAM> transformed;
    UINT transformId = 0;
};

// A null region counts as 0, because a document without a selection returns null from
// GetSelection.
int Count(const CDibRegion* r)
{
    if (!r)
        return 0;
    int n = 0;
    for (int y = 0; y < r->m_nHeight; ++y)
        for (int x = 0; x < r->m_nWidth; ++x)
            n += r->IsSelectedAt(x, y) ? 1 : 0;
    return n;
}

// Returns the first pixel, row by row, where the region and the mask disagree, or an empty string
// when they agree over the whole 1000 x 500 picture. A null region is equal to a mask that is
// false everywhere. The text shows up in the failure message, which a plain bool would not give.
std::string Difference(const CDibRegion* r, const Mask& expected)
{
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 1000; ++x) {
            const bool got = r && r->IsSelectedAt(x, y);
            if (got != expected(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       (got ? "selected" : "not selected");
        }
    return "";
}

// A 1000 x 500 picture in a 200 x 100 control at (20, 30) of its parent, which sits at (10, 10)
// of a top-level window: one client pixel is five picture pixels.
class ControlWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(
            m_top.CreateEx(0, nullptr, "top", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr));
        ASSERT_TRUE(
            m_parent.Create(nullptr, "parent", WS_CHILD | WS_VISIBLE, CRect(10, 10, 410, 310), &m_top, 1));
        m_ctl = new CImageCtrl;
        ASSERT_TRUE(
            m_ctl->Create(nullptr, "image", WS_CHILD | WS_VISIBLE, CRect(20, 30, 220, 130), &m_parent, 2));
        // The document and its picture are put in directly, so no file is involved and the picture
        // starts as one flat grey.
        m_ctl->m_pDoc = new CImageDoc(m_ctl);
        m_ctl->m_pDoc->m_pImage = new CDib;
        ASSERT_TRUE(m_ctl->m_pDoc->m_pImage->InitDibData(24, 1000, 500, 0x80));
        m_events = imagetest::CountEvents(m_ctl);
        ASSERT_NE(nullptr, m_events);
        m_ctl->CallMenuCom(ic::CMD_TOOL_RECT, 0, 0, 0);
        // The key hook is static and shared by all controls. Tests replace it, so its first value
        // is kept here and put back in TearDown.
        m_keys = CImageCtrl::s_keyDown;
    }
    void TearDown() override
    {
        CImageCtrl::s_keyDown = m_keys;
        // A test that stops in the middle of a gesture would leave the mouse captured by a window
        // about to be destroyed.
        if (::GetCapture() == m_ctl->m_hWnd)
            ReleaseCapture();
        m_ctl->DestroyWindow();
        m_ctl->Release();
        m_parent.DestroyWindow();
        m_top.DestroyWindow();
    }
    // Positions are client pixels of the control. MAKELPARAM keeps 16 bits of each, so -10 arrives
    // as a negative number when the receiver unpacks signed halves.
    void Send(UINT message, UINT flags, int x, int y)
    {
        m_ctl->SendMessage(message, flags, MAKELPARAM(x, y));
    }
    // Press, a move to the middle, a move to the end and the release, as a real drag would arrive.
    // MK_LBUTTON is left out of the release because the button is already up by then.
    void Drag(int x0, int y0, int x1, int y1, UINT flags = 0)
    {
        Send(WM_LBUTTONDOWN, flags | MK_LBUTTON, x0, y0);
        Send(WM_MOUSEMOVE, flags | MK_LBUTTON, (x0 + x1) / 2, (y0 + y1) / 2);
        Send(WM_MOUSEMOVE, flags | MK_LBUTTON, x1, y1);
        Send(WM_LBUTTONUP, flags, x1, y1);
    }
    CImageDoc* Doc() { return m_ctl->m_pDoc; }
    int Operations() { return m_events->counts[ic::DISPID_Operation]; }

    Recorder m_top;
    Recorder m_parent;
    CImageCtrl* m_ctl = nullptr;
    imagetest::EventCounter* m_events = nullptr;
    std::function<bool(int)> m_keys;
};

TEST_F(ControlWindow, ClientPixelsMapOntoPicturePixelsByMulDiv)
{
    // The far corner of the client area maps to (1000, 500), one past the last pixel, so
    // rectangles made from such points reach the picture's edge.
    POINT p{200, 100};
    m_ctl->ClientToImagePoint(&p);
    EXPECT_EQ(1000, p.x);
    EXPECT_EQ(500, p.y);
    RECT r{1, 2, 3, 4};
    m_ctl->ClientToImageRect(&r);
    EXPECT_EQ(CRect(5, 10, 15, 20), CRect(r));
    m_ctl->ImageToClientRect(&r);
    EXPECT_EQ(CRect(1, 2, 3, 4), CRect(r));
    p = POINT{999, 499};
    m_ctl->ImageToClientPoint(&p);
    EXPECT_EQ(200, p.x); // 199.8 rounds up
    EXPECT_EQ(100, p.y);
    // A client area without width maps to -1.
    m_ctl->MoveWindow(CRect(20, 30, 20, 130), FALSE);
    p = POINT{50, 50};
    m_ctl->ClientToImagePoint(&p);
    // MulDiv answers -1 for a divisor of zero, and the width here is 20 - 20 = 0.
    EXPECT_EQ(-1, p.x);
}

// One gesture and the region it leaves.
struct ToolCase {
    const char* name;
    LONG tool;
    // Added to CMD_COMBINE_NEW to get the command, so the combine commands must follow one another
    // in the order of the COMBINE values.
    LONG combine;
    bool selectAllFirst;
    // Takes the base fixture because Tools is declared only further down. The lambdas cast it to
    // Tools, which holds as long as the cases are run from a Tools test.
    std::function<void(ControlWindow*)> gesture;
    // Stated in picture pixels, while the gestures are in client pixels.
    Mask expected;
};

class Tools : public ControlWindow {
public:
    void Press(UINT message, UINT flags, int x, int y) { Send(message, flags, x, y); }
    void DragFrom(int x0, int y0, int x1, int y1, UINT flags = 0) { Drag(x0, y0, x1, y1, flags); }
};

// Tests the centre of the pixel against the ellipse in the box, whose right and bottom edges are
// exclusive. In a box from 0 to 100, pixel (0, 50) gives 0.99² + 0.01², about 0.98, and is inside;
// pixel (0, 0) gives about 1.96 and is outside. The box must not be empty, since its half sizes
// are divisors.
bool InEllipse(int x, int y, double l, double t, double r, double b)
{
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

TEST_F(Tools, EachToolJoinsItsShapeByTheCombineRule)
{
    // Right and bottom are exclusive, as in a RECT.
    auto rect = [](int l, int t, int r, int b) {
        return [=](int x, int y) { return x >= l && x < r && y >= t && y < b; };
    };
    auto none = [](int, int) { return false; };
    auto drag = [](int x0, int y0, int x1, int y1, UINT flags) {
        return [=](ControlWindow* w) { static_cast<Tools*>(w)->DragFrom(x0, y0, x1, y1, flags); };
    };
    // One client pixel is five picture pixels, so a drag from (10, 10) to (30, 20) expects 50 to
    // 150 by 50 to 100. A drag without width still takes one picture pixel column, 50 to 51,
    // whereas a click without any movement selects nothing.
    const ToolCase cases[] = {
        {"rectangle", ic::CMD_TOOL_RECT, ic::COMBINE_NEW, false, drag(10, 10, 30, 20, 0),
         rect(50, 50, 150, 100)},
        {"rectangle backwards", ic::CMD_TOOL_RECT, ic::COMBINE_NEW, false, drag(30, 20, 10, 10, 0),
         rect(50, 50, 150, 100)},
        {"zero-width drag", ic::CMD_TOOL_RECT, ic::COMBINE_NEW, false, drag(10, 10, 10, 20, 0),
         rect(50, 50, 51, 100)},
        {"click", ic::CMD_TOOL_RECT, ic::COMBINE_NEW, false, drag(10, 10, 10, 10, 0), none},
        {"shift in add mode subtracts", ic::CMD_TOOL_RECT, ic::COMBINE_ADD, true,
         drag(0, 0, 100, 100, MK_SHIFT), [](int x, int) { return x >= 500; }},
        {"ctrl in new mode keeps and adds", ic::CMD_TOOL_RECT, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             // The second drag has Control held and so keeps the first square: x from 0 to 50
             // stays and 100 to 150 joins it.
             static_cast<Tools*>(w)->DragFrom(0, 0, 10, 10);
             static_cast<Tools*>(w)->DragFrom(20, 0, 30, 10, MK_CONTROL);
         },
         [](int x, int y) { return y < 50 && (x < 50 || (x >= 100 && x < 150)); }},
        {"new mode replaces", ic::CMD_TOOL_RECT, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             // The same two drags without Control leave only the second square.
             static_cast<Tools*>(w)->DragFrom(0, 0, 10, 10);
             static_cast<Tools*>(w)->DragFrom(20, 0, 30, 10);
         },
         rect(100, 0, 150, 50)},
        {"ellipse", ic::CMD_TOOL_ELLIPSE, ic::COMBINE_NEW, false, drag(0, 0, 20, 20, 0),
         [](int x, int y) { return x < 100 && y < 100 && InEllipse(x, y, 0, 0, 100, 100); }},
        {"circle", ic::CMD_TOOL_CIRCLE, ic::COMBINE_NEW, false, drag(20, 20, 23, 24, 0),
         [](int x, int y) {
             // The press is the centre and the drag gives the radius: 3 across and 4 down make 5
             // client pixels, 25 picture pixels. Around (100, 100) that is the box from 75 to 125.
             return x >= 75 && x < 125 && y >= 75 && y < 125 && InEllipse(x, y, 75, 75, 125, 125);
         }},
        {"circle click", ic::CMD_TOOL_CIRCLE, ic::COMBINE_NEW, false, drag(20, 20, 20, 20, 0), none},
        {"stroke adds with shift in subtract mode", ic::CMD_TOOL_STROKE, ic::COMBINE_SUBTRACT, true,
         [](ControlWindow* w) {
             // Replaces the full selection made before the gesture by a strip ten rows high, so
             // that an added dot can be seen. Shift turns subtract into add, and the click at (50,
             // 50) leaves the pixel (250, 250) and its four direct neighbours.
             w->m_ctl->m_pDoc->Deselect();
             w->m_ctl->m_pDoc->ApplyShape({0, new CRect(0, 0, 1000, 10), SHAPE_MODE_ADD});
             static_cast<Tools*>(w)->DragFrom(50, 50, 50, 50, MK_SHIFT);
         },
         [](int x, int y) { return y < 10 || ((x - 250) * (x - 250) + (y - 250) * (y - 250) <= 1); }},
        {"square brush 20", ic::CMD_BRUSH_SQUARE_20, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             // The pressed point is the top left corner of the dab, not its centre: (100, 50)
             // becomes (500, 250) and 20 client pixels become 100.
             static_cast<Tools*>(w)->Press(WM_LBUTTONDOWN, MK_LBUTTON, 100, 50);
             static_cast<Tools*>(w)->Press(WM_LBUTTONUP, 0, 100, 50);
         },
         rect(500, 250, 600, 350)},
        {"round brush 20", ic::CMD_BRUSH_ROUND_20, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             static_cast<Tools*>(w)->Press(WM_LBUTTONDOWN, MK_LBUTTON, 100, 50);
             static_cast<Tools*>(w)->Press(WM_LBUTTONUP, 0, 100, 50);
         },
         [](int x, int y) {
             return x >= 500 && x < 600 && y >= 250 && y < 350 && InEllipse(x, y, 500, 250, 600, 350);
         }},
        {"a brush drag paints the whole way between the pointer's places", ic::CMD_BRUSH_SQUARE_5,
         ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             // Only one move is sent, 40 client pixels away. Dabs at the two places alone would
             // leave a gap from 25 to 200; the expected strip has none and ends at (40 + 5) * 5 =
             // 225.
             auto* t = static_cast<Tools*>(w);
             t->Press(WM_LBUTTONDOWN, MK_LBUTTON, 0, 0);
             t->Press(WM_MOUSEMOVE, MK_LBUTTON, 40, 0);
             t->Press(WM_LBUTTONUP, 0, 40, 0);
         },
         rect(0, 0, 225, 25)},
        {"a diagonal brush drag leaves overlapping dabs", ic::CMD_BRUSH_SQUARE_20, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             auto* t = static_cast<Tools*>(w);
             t->Press(WM_LBUTTONDOWN, MK_LBUTTON, 0, 0);
             t->Press(WM_MOUSEMOVE, MK_LBUTTON, 40, 40);
             t->Press(WM_LBUTTONUP, 0, 40, 40);
         },
         // Squares of 20 client pixels every 5 along the diagonal, five picture pixels to one.
         [](int x, int y) {
             // The first square covers 0 to 100 and the last, at k = 40, covers 200 to 300, so the
             // edge of the painted band is stepped.
             for (int k = 0; k <= 40; k += 5)
                 if (x >= k * 5 && x < (k + 20) * 5 && y >= k * 5 && y < (k + 20) * 5)
                     return true;
             return false;
         }},
        {"polygon", ic::CMD_TOOL_POLYGON, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             auto* t = static_cast<Tools*>(w);
             for (POINT p : {POINT{0, 0}, POINT{40, 0}})
                 t->Press(WM_LBUTTONDOWN, MK_LBUTTON, p.x, p.y), t->Press(WM_LBUTTONUP, 0, p.x, p.y);
             // A double click reaches a window as press, release, double click, release. The third
             // corner is therefore sent in full before the message that closes the polygon, and
             // the repeated point adds no area.
             t->Press(WM_LBUTTONDOWN, MK_LBUTTON, 40, 40);
             t->Press(WM_LBUTTONUP, 0, 40, 40);
             t->Press(WM_LBUTTONDBLCLK, MK_LBUTTON, 40, 40);
             t->Press(WM_LBUTTONUP, 0, 40, 40);
         },
         [](int x, int y) { return x < 200 && y < 200 && x >= y; }},
        {"collinear polygon", ic::CMD_TOOL_POLYGON, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             // Three corners on one line enclose nothing, so closing the polygon must leave no
             // selection.
             auto* t = static_cast<Tools*>(w);
             for (int x : {0, 20, 40})
                 t->Press(WM_LBUTTONDOWN, MK_LBUTTON, x, 50), t->Press(WM_LBUTTONUP, 0, x, 50);
             t->Press(WM_LBUTTONDBLCLK, MK_LBUTTON, 40, 50);
             t->Press(WM_LBUTTONUP, 0, 40, 50);
         },
         none},
        {"zero-width client", ic::CMD_TOOL_RECT, ic::COMBINE_NEW, false,
         [](ControlWindow* w) {
             w->m_ctl->MoveWindow(CRect(20, 30, 20, 130), FALSE);
             static_cast<Tools*>(w)->DragFrom(0, 0, 0, 50);
         },
         none},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The zero-width case changes the window, and selection, mode and tool carry over as well.
        // Each case sets them all again so that it does not depend on its place in the table.
        m_ctl->MoveWindow(CRect(20, 30, 220, 130), FALSE);
        Doc()->Deselect();
        m_ctl->CallMenuCom(ic::CMD_COMBINE_NEW + c.combine, 0, 0, 0);
        ASSERT_EQ(1, m_ctl->CallMenuCom(c.tool, 0, 0, 0));
        // Comes after the Deselect above, and before the gesture, which then has something to
        // subtract from.
        if (c.selectAllFirst)
            Doc()->SelectAll();
        c.gesture(this);
        // Each gesture in the table is complete, so none may leave the mouse captured.
        EXPECT_NE(m_ctl->m_hWnd, ::GetCapture());
        EXPECT_EQ("", Difference(Doc()->GetSelection(), c.expected));
    }
}

TEST_F(Tools, ToolCodesMakeTheirToolTypes)
{
    struct Made {
        LONG code;
        int type;
        int sub;
    };
    // The default brush and the round brush of 20 are both expected to give type 11 with sub kind
    // 4.
    for (const Made& m :
         {Made{ic::CMD_TOOL_RECT, 0, 0}, Made{ic::CMD_TOOL_ELLIPSE, 2, 0}, Made{ic::CMD_TOOL_CIRCLE, 1, 0},
          Made{ic::CMD_TOOL_POLYGON, 4, 0}, Made{ic::CMD_TOOL_STROKE, 5, 0}, Made{ic::CMD_TOOL_TRACE, 6, 0},
          Made{ic::CMD_TOOL_SHAPE_8, 7, 0}, Made{ic::CMD_TOOL_SHAPE_32, 10, 0},
          Made{ic::CMD_BRUSH_DEFAULT, 11, 4}, Made{ic::CMD_BRUSH_SQUARE_5, 11, 3},
          Made{ic::CMD_BRUSH_ROUND_20, 11, 4}, Made{ic::CMD_BRUSH_ROUND_5, 11, 7}}) {
        ASSERT_EQ(1, m_ctl->CallMenuCom(m.code, 0, 0, 0));
        EXPECT_EQ(m.type, m_ctl->CallMenuCom(ic::CMD_GET_TOOL_TYPE, 0, 0, 0)) << m.code;
        // Hosts read the tool's number from the same table (brushes are no selection tool).
        EXPECT_EQ(m.type < 11 ? m.type : -1, ic::ToolTypeOf(m.code)) << m.code;
        EXPECT_EQ(m.sub, m_ctl->m_pTool->GetSubKind()) << m.code;
    }
}

TEST_F(Tools, AShapeDraggedPartlyOutsideJoinsOnlyItsVisiblePartWhereItLay)
{
    m_ctl->CallMenuCom(ic::CMD_TOOL_SHAPE_16, 0, 0, 0);
    // The cast is valid because the command just before made a shape tool. The pointer must not be
    // used after another tool command.
    auto* tool = static_cast<CShapeSelectTool*>(m_ctl->m_pTool);
    tool->m_strShapePath = CString(MIROVEL_STAGE_BIN) + "/../shape/16square.bmp";
    CDibRegion shape;
    ASSERT_TRUE(shape.InitRgnData(tool->m_strShapePath));
    // The drag spans 40 client pixels each way, 200 picture pixels, so the expected shape is
    // scaled to that full size although only half of it is visible.
    ASSERT_TRUE(shape.Scale(200, 200));
    // Client (180, 60)..(220, 100) is picture (900, 300)..(1100, 500): the left half shows.
    Drag(180, 60, 220, 100);
    // The shape's own column is x - 900. The visible columns 900 to 999 thus show its columns 0 to
    // 99, which fails if the shape were squeezed into the visible part instead of being cut off.
    EXPECT_EQ("", Difference(Doc()->GetSelection(), [&](int x, int y) {
                  return x >= 900 && y >= 300 && shape.IsSelectedAt(x - 900, y - 300);
              }));
    // An empty shape would also pass the comparison above, so some pixels must really be selected.
    EXPECT_GT(Count(Doc()->GetSelection()), 0);
    // Without its file the shape joins nothing.
    Doc()->Deselect();
    tool->m_strShapePath = "/nonexistent/shape.bmp";
    Drag(10, 10, 30, 30);
    EXPECT_EQ(0, Count(Doc()->GetSelection()));
}

TEST_F(Tools, CollinearPolygonClicksWipeTheFeedback)
{
    m_ctl->CallMenuCom(ic::CMD_TOOL_POLYGON, 0, 0, 0);
    // Paints the control first, so that the pixel read next is the picture's colour.
    m_ctl->UpdateWindow();
    CClientDC dc(m_ctl);
    // (30, 50) lies on the line through the three clicks, where the polygon's edges are drawn.
    const COLORREF picture = dc.GetPixel(30, 50);
    for (int x : {10, 30, 50}) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON, x, 50);
        Send(WM_LBUTTONUP, 0, x, 50);
    }
    EXPECT_NE(picture, dc.GetPixel(30, 50)); // the edges are drawn
    // Closes the polygon without area. No region is joined, so the drawn edges have to be wiped
    // for their own sake and not as part of showing a new selection.
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, 50, 50);
    m_ctl->UpdateWindow();
    EXPECT_EQ(picture, dc.GetPixel(30, 50));
    EXPECT_FALSE(Doc()->HasSelection());
}

TEST_F(Tools, AGestureRecordsTheOldSelectionOnceAndRemovesItBeforeTheTool)
{
    Doc()->ApplyShape({0, new CRect(0, 0, 100, 100), SHAPE_MODE_ADD});
    ASSERT_TRUE(Doc()->HasSelection());
    // This is picture point (500, 250), well off the old selection, so the press goes to the tool
    // and does not drag the selection out. The event and the removal both happen at the press.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 50);
    EXPECT_EQ(1, Operations());
    EXPECT_FALSE(Doc()->HasSelection());
    Send(WM_MOUSEMOVE, MK_LBUTTON, 120, 60);
    Send(WM_LBUTTONUP, 0, 120, 60);
    // The release adds no second event: one gesture, one Operation.
    EXPECT_EQ(1, Operations());
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    const RegionPair* pair = m_ctl->m_undo.back()->GetRegions();
    ASSERT_NE(nullptr, pair);
    EXPECT_EQ(10000, Count(pair->GetBefore()));
    // The drag of 20 x 10 client pixels covers 100 x 50 picture pixels. The record holds both
    // sides, the removed square and this new rectangle.
    EXPECT_EQ(100 * 50, Count(pair->GetAfter()));
    // Undo and redo put the two sides back.
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(10000, Count(Doc()->GetSelection()));
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_REDO, 0, 0, 0));
    EXPECT_EQ(5000, Count(Doc()->GetSelection()));
}

TEST_F(Tools, APressThatWouldSubtractFromNothingIsIgnoredAndOneOnTheSelectionDragsItOut)
{
    m_ctl->CallMenuCom(ic::CMD_COMBINE_SUBTRACT, 0, 0, 0);
    // With no selection and subtract mode the whole gesture is dropped, so neither a region nor an
    // event appears.
    Drag(10, 10, 30, 30);
    EXPECT_EQ(nullptr, Doc()->GetSelection());
    EXPECT_EQ(0, Operations());
    m_ctl->CallMenuCom(ic::CMD_COMBINE_NEW, 0, 0, 0);
    Doc()->ApplyShape({0, new CRect(0, 0, 100, 100), SHAPE_MODE_ADD});
    // Picture point (50, 50) is inside the selected square. A move with no button down sets the
    // flag that the cursor goes by.
    Send(WM_MOUSEMOVE, 0, 10, 10);
    EXPECT_TRUE(m_ctl->m_bOverSelection);
    EXPECT_EQ(11009u, m_ctl->CursorId());
    // The drag-out takes the press: nothing recorded, the selection stays.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10);
    Send(WM_LBUTTONUP, 0, 10, 10);
    EXPECT_EQ(0, Operations());
    EXPECT_EQ(10000, Count(Doc()->GetSelection()));
    // With Shift the press goes to the tool.
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 10, 10);
    Send(WM_LBUTTONUP, MK_SHIFT, 30, 30);
    EXPECT_EQ(1, Operations());
    // A move with the button down leaves the pointer flag alone.
    Send(WM_MOUSEMOVE, MK_LBUTTON, 150, 80);
    // (150, 80) is picture point (750, 400), off the selection, so a flag that followed this move
    // would now be FALSE.
    EXPECT_TRUE(m_ctl->m_bOverSelection);
}

TEST_F(Tools, ARightDragInForegroundModePaintsTheBackgroundAndReturnsToForeground)
{
    m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_BRUSH_SQUARE_10, 0, 0, 0);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 50, 50);
    // The right press switches the region mode for the length of the gesture, and the release
    // switches it back. Both ends are checked because a mode left behind would send the next left
    // stroke to the wrong marker.
    EXPECT_EQ(ic::REGION_BACKGROUND, Doc()->m_nRegionMode);
    Send(WM_MOUSEMOVE, MK_RBUTTON, 52, 50);
    Send(WM_RBUTTONUP, 0, 52, 50);
    EXPECT_EQ(ic::REGION_FOREGROUND, Doc()->m_nRegionMode);
    EXPECT_EQ(nullptr, Doc()->GetForegroundMarker());
    // One dab of 10 client pixels is 50 x 50 = 2500 picture pixels, so more than that shows that
    // the move painted too.
    EXPECT_GT(Count(Doc()->GetBackgroundMarker()), 2500);
    // Marker strokes go to the marker list without an event.
    EXPECT_EQ(0, Operations());
    // The stroke is kept in a list apart from m_undo, which holds the selection's records.
    EXPECT_EQ(1u, m_ctl->m_markerUndo.size());
    // In selection mode the right button paints nothing.
    m_ctl->CallMenuCom(ic::CMD_EDIT_SELECTION, 0, 0, 0);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 10, 10);
    Send(WM_RBUTTONUP, 0, 10, 10);
    EXPECT_EQ(nullptr, Doc()->GetSelection());
}

// Runs keep stroke, background stroke, undo and delete in turn, and after each looks at the
// selection the cut-out left. The order matters, as each step starts from the marks of the one
// before.
TEST_F(Tools, AMarkerStrokeWithKeepMarksThereEndsInTheCutout)
{
    // Red left half, blue right half.
    CDib* image = Doc()->m_pImage;
    for (int y = 0; y < 500; ++y) {
        // The bytes of a pixel are blue, green, red. All rows are alike, so it makes no difference
        // from which end RowBits counts.
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < 1000; ++x) {
            row[3 * x] = x < 500 ? 30 : 220;
            row[3 * x + 1] = 40;
            row[3 * x + 2] = x < 500 ? 220 : 30;
        }
    }
    ASSERT_EQ(1, m_ctl->CallMenuCom(ic::CMD_PREPARE_CUTOUT, 0, 0, 0));
    m_ctl->CallMenuCom(ic::CMD_BRUSH_SQUARE_10, 0, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0);
    // With a brush of 10 the stroke covers client x 20 to 70, picture x 100 to 350, and stays
    // inside the red half.
    Drag(20, 20, 60, 80);
    // Keep marks alone cut out: the picture's border is the background.
    ASSERT_NE(nullptr, Doc()->GetSelection());
    // Kept to compare with the selection after the undo below, which should have the same bounds.
    const CRect keepAlone = Doc()->GetSelection()->GetBouder(1);
    // The right button paints the background; its release runs the cut-out.
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 150, 20);
    Send(WM_MOUSEMOVE, MK_RBUTTON, 160, 60);
    Send(WM_RBUTTONUP, 0, 160, 60);
    EXPECT_FALSE(Doc()->m_cutoutCopy.valid());
    // The background stroke lies between picture x 750 and 850. Neither stroke touches the colour
    // edge, so a selection that ends exactly at 500 comes from the cut-out and not from the marks.
    EXPECT_EQ("", Difference(Doc()->GetSelection(), [](int x, int) { return x < 500; }));
    EXPECT_EQ(0, Operations());
    // Undoing the stroke leaves the Keep marks and their cut-out.
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_UNDO, 0, 0, 0));
    EXPECT_EQ(nullptr, Doc()->GetBackgroundMarker());
    ASSERT_NE(nullptr, Doc()->GetSelection());
    EXPECT_EQ(keepAlone, Doc()->GetSelection()->GetBouder(1));
    // Without Keep marks nothing is cut out.
    m_ctl->CallMenuCom(ic::CMD_EDIT_FOREGROUND, 0, 0, 0);
    // In foreground mode the delete command takes away the Keep marks, and the selection made from
    // them goes with them.
    EXPECT_EQ(1, m_ctl->CallMenuCom(ic::CMD_DELETE, 0, 0, 0));
    EXPECT_EQ(nullptr, Doc()->GetSelection());
}

TEST_F(Tools, InAViewStatusTheMouseGoesToTheContainer)
{
    m_ctl->SetViewStatus(1);
    // Without a transform id: the parent, in its client coordinates.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 5, 6);
    // The counts in this test add up over its steps, so each later check also fails if a message
    // was sent twice or to the wrong window.
    ASSERT_EQ(1u, m_parent.seen.size());
    EXPECT_EQ(UINT(WM_LBUTTONDOWN), m_parent.seen[0].message);
    EXPECT_EQ(WPARAM(MK_LBUTTON), m_parent.seen[0].wParam);
    // (5, 6) plus the control's place (20, 30) in the parent.
    EXPECT_EQ(CPoint(25, 36), m_parent.seen[0].point);
    EXPECT_TRUE(m_top.seen.empty());
    // With one: the grandparent, offset by the control's place in its container.
    m_ctl->SetTransformID(WM_APP + 0x46);
    Send(WM_MOUSEMOVE, 0, 7, 8);
    ASSERT_EQ(1u, m_top.seen.size());
    EXPECT_EQ(UINT(WM_MOUSEMOVE), m_top.seen[0].message);
    // (7, 8) plus (20, 30). The parent's own offset of (10, 10) is not added although the message
    // goes to the grandparent, so the point remains in the container's coordinates.
    EXPECT_EQ(CPoint(27, 38), m_top.seen[0].point);
    // A right press always goes to the grandparent; nothing is edited.
    m_ctl->SetTransformID(-1);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, 1, 2);
    ASSERT_EQ(2u, m_top.seen.size());
    EXPECT_EQ(CPoint(21, 32), m_top.seen[1].point);
    EXPECT_EQ(nullptr, Doc()->GetSelection());
    // Non-client presses and moves: screen points, to the grandparent, wParam 1 (0 for a move).
    CPoint origin(0, 0);
    // Non-client messages carry screen points, so the test builds them from the control's origin
    // on the screen.
    m_ctl->ClientToScreen(&origin);
    // HTCAPTION is the hit code that such a message has in wParam. It must not be passed on, since
    // the receiver of a client message reads key flags there.
    m_ctl->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(origin.x + 3, origin.y + 4));
    m_ctl->SendMessage(WM_NCMOUSEMOVE, HTCAPTION, MAKELPARAM(origin.x + 5, origin.y + 6));
    ASSERT_EQ(4u, m_top.seen.size());
    EXPECT_EQ(UINT(WM_LBUTTONDOWN), m_top.seen[2].message);
    EXPECT_EQ(WPARAM(1), m_top.seen[2].wParam);
    // Back from the screen (3, 4) in the control, plus (20, 30).
    EXPECT_EQ(CPoint(23, 34), m_top.seen[2].point);
    EXPECT_EQ(UINT(WM_MOUSEMOVE), m_top.seen[3].message);
    EXPECT_EQ(WPARAM(0), m_top.seen[3].wParam);
    EXPECT_EQ(CPoint(25, 36), m_top.seen[3].point);
    EXPECT_NE(m_ctl->m_hWnd, ::GetCapture());
}

TEST_F(Tools, CursorsFollowToolCombineModeAndBrush)
{
    // Stands in for the real keyboard, so a modifier held while the tests run cannot change the
    // cursor.
    CImageCtrl::s_keyDown = [](int) { return false; };
    struct Expect {
        LONG tool;
        LONG combine;
        UINT cursor;
    };
    // The rectangle and stroke cursors change with the combine mode, while the trace keeps its own
    // even in add mode. The brushes bring their own cursors, here all in new mode.
    for (const Expect& e : {Expect{ic::CMD_TOOL_RECT, ic::CMD_COMBINE_NEW, 10004},
                            Expect{ic::CMD_TOOL_RECT, ic::CMD_COMBINE_ADD, 20312},
                            Expect{ic::CMD_TOOL_STROKE, ic::CMD_COMBINE_SUBTRACT, 20313},
                            Expect{ic::CMD_TOOL_TRACE, ic::CMD_COMBINE_ADD, 10005},
                            Expect{ic::CMD_BRUSH_SQUARE_20, ic::CMD_COMBINE_NEW, 273},
                            Expect{ic::CMD_BRUSH_ROUND_5, ic::CMD_COMBINE_NEW, 20311}}) {
        m_ctl->CallMenuCom(e.tool, 0, 0, 0);
        m_ctl->CallMenuCom(e.combine, 0, 0, 0);
        EXPECT_EQ(e.cursor, m_ctl->CursorId()) << e.tool << " " << e.combine;
    }
    // Over the selection in new mode: the drag cursor, unless a modifier is held.
    m_ctl->CallMenuCom(ic::CMD_TOOL_RECT, 0, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_COMBINE_NEW, 0, 0, 0);
    // Set directly, which spares a selection and a mouse move; CursorId goes by the flag.
    m_ctl->m_bOverSelection = TRUE;
    EXPECT_EQ(11009u, m_ctl->CursorId());
    CImageCtrl::s_keyDown = [](int vk) { return vk == VK_SHIFT; };
    EXPECT_EQ(10004u, m_ctl->CursorId());
    // The resource library has every one of them.
    HINSTANCE res = LoadLibrary(imagetest::StagedResources().c_str());
    ASSERT_NE(nullptr, res);
    // Besides the cursors met above, this checks ids from 20305 to 20310, which no case in the
    // table reaches.
    for (UINT id : {10004u, 10005u, 11009u, 20312u, 20313u, 273u, 20305u, 20306u, 20307u, 20308u, 20309u,
                    20310u, 20311u})
        EXPECT_NE(nullptr, LoadCursor(res, MAKEINTRESOURCE(id))) << id;
    FreeLibrary(res);
}

TEST_F(Tools, CtrlXLeavesNoTracePointAndTheTraceRemembersItsClick)
{
    m_ctl->CallMenuCom(ic::CMD_TOOL_TRACE, 0, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_COMBINE_ADD, 0, 0, 0);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 10, 20);
    Send(WM_LBUTTONUP, 0, 10, 20);
    // Client (10, 20) times five.
    EXPECT_EQ(CPoint(50, 100), m_ctl->m_ptTrace);
    // The press carried no Control key. Add mode is remembered as if Control had been held, so the
    // flags alone tell how the click was combined.
    EXPECT_EQ(UINT(MK_LBUTTON | MK_CONTROL), m_ctl->m_nTraceKeyFlags);
    EXPECT_EQ(1000 * 500, Count(Doc()->GetSelection())); // one flat colour
    EXPECT_EQ(1u, m_ctl->m_undo.size());
    // Ctrl alone and X alone do nothing; Ctrl+X forgets the point.
    CImageCtrl::s_keyDown = [](int) { return false; };
    m_ctl->SendMessage(WM_KEYDOWN, 'X', 0);
    EXPECT_EQ(CPoint(50, 100), m_ctl->m_ptTrace);
    // Only the hook says that Control is down; the key message itself carries just the X.
    CImageCtrl::s_keyDown = [](int vk) { return vk == VK_CONTROL; };
    m_ctl->SendMessage(WM_KEYDOWN, 'X', 0);
    EXPECT_EQ(CPoint(-1, -1), m_ctl->m_ptTrace);
}

TEST_F(Tools, AToolCommandMidGestureReleasesTheCaptureAndKeepsTheRegion)
{
    Doc()->ApplyShape({0, new CRect(0, 0, 100, 100), SHAPE_MODE_ADD});
    m_ctl->CallMenuCom(ic::CMD_COMBINE_ADD, 0, 0, 0);
    m_ctl->CallMenuCom(ic::CMD_BRUSH_SQUARE_20, 0, 0, 0);
    // Paints one dab of 100 x 100 picture pixels at (500, 250), apart from the square already
    // selected.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, 100, 50);
    ASSERT_EQ(m_ctl->m_hWnd, ::GetCapture());
    m_ctl->CallMenuCom(ic::CMD_TOOL_ELLIPSE, 0, 0, 0);
    EXPECT_NE(m_ctl->m_hWnd, ::GetCapture());
    // Two separate areas of 10000 pixels. The dab painted so far is kept although the button was
    // not released.
    EXPECT_EQ(20000, Count(Doc()->GetSelection()));
    ASSERT_EQ(1u, m_ctl->m_undo.size());
    // The tool command closes the open gesture's record, so its later side already holds both
    // areas.
    EXPECT_EQ(20000, Count(m_ctl->m_undo.back()->GetRegions()->GetAfter()));
    // The release that follows finds no gesture.
    Send(WM_LBUTTONUP, 0, 100, 50);
    // A release that still found the old gesture would add a second record here.
    EXPECT_EQ(1u, m_ctl->m_undo.size());
}

// The polygon keeps the mouse between its clicks: a click beside the picture in its container still
// adds a corner, one on a window beyond the container ends the polygon unjoined and reaches that window.
TEST_F(Tools, APressBeyondTheContainerEndsAPolygonAndReachesTheWindowThere)
{
    // Two clicks are tried with the capture held, one still within the container and one beyond
    // it, and only the second may end the polygon.
    m_ctl->CallMenuCom(ic::CMD_TOOL_POLYGON, 0, 0, 0);
    Drag(20, 20, 120, 60);
    ASSERT_EQ(m_ctl->m_hWnd, ::GetCapture()) << "the polygon let the mouse go after a drag";
    // The control starts at x = 20 in its container, so -10 is container x = 10, still inside.
    Send(WM_LBUTTONDOWN, MK_LBUTTON, -10, 70); // beside the picture, in its container
    Send(WM_LBUTTONUP, 0, -10, 70);
    EXPECT_EQ(m_ctl->m_hWnd, ::GetCapture());
    // Forgets earlier messages, so that the count below covers this one press.
    m_top.seen.clear();
    // In the container this is x = 440, past its width of 400. On the top-level window it is x =
    // 450 of 500.
    CPoint beyond(420, 10); // right of the container, on the top-level window
    Send(WM_LBUTTONDOWN, MK_LBUTTON, beyond.x, beyond.y);
    EXPECT_NE(m_ctl->m_hWnd, ::GetCapture());
    EXPECT_EQ(nullptr, Doc()->GetSelection()) << "the unfinished polygon was joined";
    // Turns the point into the top-level window's coordinates: (420 + 20 + 10, 10 + 30 + 10) =
    // (450, 50).
    m_ctl->MapWindowPoints(&m_top, &beyond, 1);
    ASSERT_EQ(1u, m_top.seen.size()) << "the press did not reach the window under it";
    EXPECT_EQ(static_cast<UINT>(WM_LBUTTONDOWN), m_top.seen[0].message);
    EXPECT_EQ(beyond, m_top.seen[0].point);
}

TEST_F(Tools, DeselectRecordsTheSelectionAndTheCommandsAreEnabledOnlyWithOne)
{
    Doc()->ApplyShape({0, new CRect(0, 0, 100, 100), SHAPE_MODE_ADD});
    m_ctl->CallMenuCom(ic::CMD_COMBINE_SUBTRACT, 0, 0, 0);
    m_ctl->SendMessage(WM_COMMAND, CImageCtrl::ID_CTRL_DESELECT, 0);
    EXPECT_EQ(nullptr, Doc()->GetSelection());
    // The command also leaves subtract mode, in which the next press would be ignored for want of
    // a selection.
    EXPECT_EQ(ic::COMBINE_NEW, m_ctl->GetCombineMode());
    EXPECT_EQ(1, m_events->counts[ic::DISPID_ResetViewStatus]);
    EXPECT_EQ(1, Operations());
    // Select All sent by this message must not select anything either: the first probe below
    // expects its command to be disabled.
    EXPECT_EQ(0, m_ctl->SendMessage(CImageCtrl::WM_TOOLBAR_COMMAND, ic::CMD_SELECT_ALL, 0));
    // The four container commands are enabled only while a selection exists.
    struct Probe : CCmdUI {
        // Records the answer instead of changing a menu or button, so DoUpdate can run without
        // one.
        void Enable(BOOL on) override
        {
            enabled = on;
            // Tells DoUpdate that a handler has decided. Otherwise, with TRUE as its second
            // argument, it would call Enable again with its own choice.
            m_bEnableChanged = TRUE;
        }
        // Starts as neither TRUE nor FALSE, so the first check fails if Enable is never called.
        BOOL enabled = -1;
    };
    for (UINT id : {CImageCtrl::ID_CTRL_DESELECT, CImageCtrl::ID_CTRL_COPY, CImageCtrl::ID_CTRL_CROP,
                    CImageCtrl::ID_CTRL_CLEAR}) {
        Probe probe;
        probe.m_nID = id;
        probe.DoUpdate(m_ctl, TRUE);
        EXPECT_FALSE(probe.enabled) << id;
        Doc()->ApplyShape({0, new CRect(0, 0, 10, 10), SHAPE_MODE_ADD});
        probe.DoUpdate(m_ctl, TRUE);
        EXPECT_TRUE(probe.enabled) << id;
        // The next command must again begin without a selection.
        Doc()->Deselect();
    }
    // TRUE says that the control has set the cursor itself and that the default handling should
    // stop.
    EXPECT_EQ(TRUE, m_ctl->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(m_ctl->m_hWnd), 0));
}

} // namespace imagetools
