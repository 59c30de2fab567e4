// The view's selection and object commands sent as WM_COMMAND to the real view: what they change,
// the one undo record each leaves (undone and redone), and when their update handlers enable them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/ObjectPropertiesDlg.h"
#include "document/PalLine.h"
#include "document/PalRect.h"
#include "document/PalUndo.h"
#include "platform/window/MessageBox.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ObjectsOf;
using viewtest::ViewFixture;

using viewtest::EnableProbe;

// A picture object whose control records the calls a flip makes.
class RecordingPicture : public CPalRect, public CPalHostedControl {
public:
    // The box is 200 wide and 100 high. The flip test reads the recorded calls and not the
    // geometry, so the size only has to be a real one.
    explicit RecordingPicture(CPalPaper* pPaper) : CPalRect(0, 0, pPaper) { SetRect(100, 100, 300, 200); }
    int GetKind() const override { return kKindImage; }
    // Saying that the control is not active in place goes with the calls the flip test expects:
    // the command opens the control itself and closes it again when done.
    BOOL IsItemInPlaceActive(CPalView*) override { return FALSE; }
    void DoPrimaryVerb(CPalView*) override { m_calls.push_back("open"); }
    void CloseWithoutSaving() override { m_calls.push_back("close"); }
    void CallMenuCom(int nCode) override { m_calls.push_back("menu " + std::to_string(nCode)); }
    void DropCachedRendering() override { m_calls.push_back("drop"); }
    // Saving reports failure, so this picture offers no earlier state to go back to. The flip test
    // expects the undo count to stay as it was.
    BOOL SaveState(CPalControlState&) override { return FALSE; }
    BOOL RestoreState(const CPalControlState&) override { return FALSE; }
    // The calls are kept in the order they arrive, so comparing the whole vector catches a missing
    // call, an extra one and a wrong order.
    std::vector<std::string> m_calls;
};

// For a turned object this differs from m_rect, which holds the box before turning: a square of
// 100 turned by 45 degrees has a bound about 141 wide.
CRect Bound(CPalObj* p)
{
    CRect r;
    p->GetBoundRect(r, TRUE);
    return r;
}

// A test builds boxes with Box, picks them with Select, sends a command, then reads the objects
// and the newest undo record. Undo and Redo call the document directly, so those steps do not
// depend on how the view routes or enables the commands.
class Commands : public ViewFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, since the lines after it use the view. The fixed client size
        // and zoom give the tests that place the mouse the same conversion from paper to client
        // each time.
        ViewFixture::SetUp();
        SetClient(640, 480);
        View().m_fFitZoom = 1;
        View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    }
    void TearDown() override
    {
        // The hooks set by the tests capture their local variables by reference. Clearing the hook
        // before the base tears down keeps a late question from calling into a test that has
        // ended.
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    // Rectangles whose bound rectangle is the given one (their pen adds nothing outside).
    CPalObj* Box(int l, int t, int r, int b)
    {
        CPalObj* p = AddRect(l, t, r, b);
        p->m_effect.m_logPen.lopnWidth = POINT{0, 0};
        return p;
    }
    // Replaces the selection and adds the objects in list order. The order matters: aligning and
    // sizing take the object selected last as their key, so the key goes at the end of the list.
    void Select(std::initializer_list<CPalObj*> objs)
    {
        View().DeselectAllBut(nullptr, TRUE);
        for (CPalObj* p : objs)
            View().SelectPalObj(p, TRUE, TRUE);
    }
    void Undo() { Doc().OnEditUndo(); }
    void Redo() { Doc().OnEditRedo(); }
    // Record 0 is the latest step. With an empty list the result is null, and record 0 is not
    // asked for.
    CPalUndo* Newest() { return Doc().GetUndoCount() ? Doc().GetUndoRecord(0) : nullptr; }
};

TEST_F(Commands, SpacingRepeatsTheFirstGapAndIsUndoneAndRedone)
{
    CPalObj* a = Box(0, 0, 100, 50);
    CPalObj* b = Box(150, 0, 200, 50);
    CPalObj* c = Box(400, 0, 500, 50);
    ASSERT_EQ(Bound(a), CRect(0, 0, 100, 50));
    // The rightmost box is selected first, so a command that spaced the boxes in selection order
    // and not by position would fail here.
    Select({c, a, b});
    Command(ID_SPACE_HORZ);
    // The gap from a to b is 150 - 100 = 50, so c starts at 200 + 50 = 250 and keeps its width of
    // 100.
    EXPECT_EQ(c->m_rect, CRect(250, 0, 350, 50));
    EXPECT_EQ(a->m_rect, CRect(0, 0, 100, 50));
    EXPECT_EQ(b->m_rect, CRect(150, 0, 200, 50));
    ASSERT_NE(Newest(), nullptr);
    EXPECT_EQ(Newest()->m_nKind, UNDO_ARRANGE);
    // Only c moved, yet the record holds the whole selection.
    EXPECT_EQ(Newest()->m_objects.GetCount(), 3);
    EXPECT_TRUE(Doc().IsModified());
    Undo();
    EXPECT_EQ(c->m_rect, CRect(400, 0, 500, 50));
    Redo();
    EXPECT_EQ(c->m_rect, CRect(250, 0, 350, 50));
}

TEST_F(Commands, SpacingATurnedObjectOrALineMovesThemWhole)
{
    CPalObj* a = Box(0, 0, 100, 100);
    CPalObj* b = Box(150, 0, 250, 100);
    CPalObj* turned = Box(600, 0, 700, 100);
    // An eighth of a full turn. The bound then reaches past the box on all sides, so spacing by
    // m_rect would give another place than spacing by the bound.
    turned->SetAngle(PalGeo::kHalfTurn / 4);
    auto* line = new CPalLine(0, 200, &Paper());
    Paper().AddObject(line, FALSE);
    // The first end is put on the top left corner of the rectangle set next, so the end and the
    // rectangle can be checked against one offset.
    line->m_ptFirst = line->m_ptFirstSaved = CPoint(900, 200);
    line->SetRect(900, 200, 1000, 260);
    const CRect turnedBound = Bound(turned);
    const CRect lineRect = line->m_rect;
    const CPoint lineFirst = line->m_ptFirst;
    Select({a, b, turned, line});
    Command(ID_SPACE_HORZ);
    // The turned square keeps its size and angle; its bound follows the second box by the gap.
    EXPECT_EQ(turned->m_rect.Size(), CSize(100, 100));
    EXPECT_DOUBLE_EQ(turned->m_dAngle, PalGeo::kHalfTurn / 4);
    EXPECT_EQ(Bound(turned).Size(), turnedBound.Size());
    // 250 is the right edge of b and 50 the gap from a to b. The tolerance of 1 allows for
    // rounding the turned corners to whole units.
    EXPECT_NEAR(Bound(turned).left, 250 + 50, 1);
    // The line moved with its first point by the same offset.
    const CPoint moved = line->m_rect.TopLeft() - lineRect.TopLeft();
    EXPECT_EQ(line->m_rect.Size(), lineRect.Size());
    EXPECT_EQ(line->m_ptFirst, lineFirst + moved);
    // Without this check a line that never moved would pass the two comparisons above with an
    // offset of zero.
    EXPECT_NE(moved, CPoint(0, 0));
}

TEST_F(Commands, AbuttingOrdersByCentreAndAligningSkipsWhatIsInPlace)
{
    CPalObj* c = Box(250, 0, 350, 50);
    CPalObj* a = Box(50, 100, 150, 150);
    CPalObj* b = Box(180, 200, 220, 250);
    Select({c, a, b});
    Command(ID_ABUT_HORZ);
    // The centres lie at 100, 200 and 300, so a comes first and stays. Then b starts at a's right
    // edge, 150, and ends at 190, where c starts. The vertical places are untouched.
    EXPECT_EQ(a->m_rect, CRect(50, 100, 150, 150));
    EXPECT_EQ(b->m_rect, CRect(150, 200, 190, 250));
    EXPECT_EQ(c->m_rect, CRect(190, 0, 290, 50));

    // Align left to the key (b, selected last): a already has its left edge.
    CPalObj* d = Box(150, 300, 200, 350);
    Select({d, c, b});
    const int before = Doc().GetUndoCount();
    Command(ID_ALIGN_LEFT);
    EXPECT_EQ(Doc().GetUndoCount(), before + 1);
    // One command leaves one record with a snapshot for each of the three selected objects, though
    // only c changes, its left edge going from 190 to 150.
    EXPECT_EQ(Newest()->m_pSnapshots->GetCount(), 3);
    EXPECT_EQ(d->m_rect, CRect(150, 300, 200, 350));
    EXPECT_EQ(c->m_rect, CRect(150, 0, 250, 50));
    Undo();
    EXPECT_EQ(c->m_rect, CRect(190, 0, 290, 50));
}

TEST_F(Commands, QuarterTurnsAndTheDialogAngle)
{
    CPalObj* a = Box(100, 100, 300, 200);
    Select({a});
    // Right is clockwise on the screen: a negative quarter, shown in the dialog as 90.
    Command(ID_OBJECT_ROTATE_RIGHT);
    // A negative quarter is stored as its positive equal, 270 degrees, and not as -90.
    EXPECT_DOUBLE_EQ(a->m_dAngle, 3 * PalGeo::kHalfTurn / 2);
    // The start angle has to follow the angle, so both are compared after the turn.
    EXPECT_DOUBLE_EQ(a->m_dStartAngle, a->m_dAngle);
    EXPECT_EQ(CPalView::DialogDegrees(a->m_dAngle), 90);
    EXPECT_EQ(Newest()->m_nKind, UNDO_ROTATE);
    Undo();
    EXPECT_DOUBLE_EQ(a->m_dAngle, 0.0);
    Redo();
    EXPECT_DOUBLE_EQ(a->m_dAngle, 3 * PalGeo::kHalfTurn / 2);
    // +1 degree turns on clockwise, the way the shown degrees count.
    Command(ID_ROTATE_PLUS_1);
    EXPECT_EQ(CPalView::DialogDegrees(a->m_dAngle), 91);
    // Left is a positive quarter, shown as -90.
    Undo();
    // The first undo takes back the single degree and this one the quarter turn, so the left turn
    // below starts from zero.
    Undo();
    Command(ID_OBJECT_ROTATE_LEFT);
    EXPECT_DOUBLE_EQ(a->m_dAngle, PalGeo::kQuarterTurn);
    EXPECT_EQ(CPalView::DialogDegrees(a->m_dAngle), -90);

    struct Case {
        double radians;
        int degrees;
    };
    // The shown degrees are the stored angle with its sign changed, brought into the range above
    // -180 up to 180. A half turn therefore shows 180 and not -180, and a stored 359 degrees shows
    // 1.
    for (const Case& k : {Case{0.0, 0}, Case{PalGeo::kHalfTurn, -180 + 360}, Case{PalGeo::kQuarterTurn, -90},
                          Case{-PalGeo::kQuarterTurn, 90}, Case{2 * PalGeo::kHalfTurn - PalGeo::kDegree, 1}})
        EXPECT_EQ(CPalView::DialogDegrees(k.radians), k.degrees) << k.radians;
}

TEST_F(Commands, FlipsFollowTheVisibleAxis)
{
    auto* pic = new RecordingPicture(&Paper());
    Paper().AddObject(pic, FALSE);
    // After a quarter turn the picture's own axes are swapped against those of the screen, so the
    // flip asked for on the screen has to reach the control as the flip along its other axis.
    pic->SetAngle(PalGeo::kQuarterTurn);
    Select({pic});
    const int records = Doc().GetUndoCount();
    Command(ID_OBJECT_FLIP_HORZ);
    // The control does the flip itself: it is opened, told the menu code, closed without saving,
    // and then its cached rendering is dropped, which would otherwise still show the old picture.
    EXPECT_EQ(pic->m_calls, (std::vector<std::string>{"open", "menu 12", "close", "drop"}));
    EXPECT_EQ(Doc().GetUndoCount(), records);

    CPalObj* r = Box(400, 100, 500, 200);
    Select({r});
    Command(ID_OBJECT_FLIP_HORZ);
    EXPECT_TRUE(r->m_bFlipH);
    EXPECT_FALSE(r->m_bFlipV);
    EXPECT_EQ(Newest()->m_nKind, UNDO_FLIP);
    // The flag has to be clear again, or the check after the vertical flip below would pass on the
    // old value.
    Undo();
    EXPECT_FALSE(r->m_bFlipH);
    r->SetAngle(PalGeo::kQuarterTurn);
    Command(ID_OBJECT_FLIP_VERT);
    // The rectangle now stands a quarter turned, so a vertical flip on the screen runs along its
    // own horizontal axis and sets m_bFlipH.
    EXPECT_TRUE(r->m_bFlipH);
    EXPECT_FALSE(r->m_bFlipV);
}

TEST_F(Commands, SameWidthChangesOnlyOthersAndShrinkGrowStepByOne)
{
    CPalObj* key = Box(0, 0, 100, 50);
    CPalObj* same = Box(0, 100, 100, 150);
    CPalObj* narrow = Box(0, 200, 80, 240);
    Select({narrow, same, key});
    Command(ID_SAME_WIDTH);
    // The key's width of 100 replaces 80. The left edge and the height of 40 stay.
    EXPECT_EQ(narrow->m_rect, CRect(0, 200, 100, 240));
    EXPECT_EQ(same->m_rect, CRect(0, 100, 100, 150));
    Undo();
    EXPECT_EQ(narrow->m_rect, CRect(0, 200, 80, 240));

    Select({key});
    Command(ID_OBJECT_SHRINK);
    Command(ID_OBJECT_SHRINK);
    // Each shrink moves all four edges inward by one unit, so two of them take 0, 0, 100, 50 to 2,
    // 2, 98, 48.
    EXPECT_EQ(key->m_rect, CRect(2, 2, 98, 48));
    EXPECT_EQ(Newest()->m_nKind, UNDO_MOVE);
    Command(ID_OBJECT_GROW);
    EXPECT_EQ(key->m_rect, CRect(1, 1, 99, 49));
    Undo();
    EXPECT_EQ(key->m_rect, CRect(2, 2, 98, 48));
    // Each press left its own record. The grow is already undone, so two more undos, one for each
    // shrink, lead back to the start.
    Undo();
    Undo();
    EXPECT_EQ(key->m_rect, CRect(0, 0, 100, 50));
}

TEST_F(Commands, DeleteIsUndoneToTheSameIndexes)
{
    std::vector<CPalObj*> objs;
    for (int i = 0; i < 5; ++i)
        objs.push_back(Box(i * 60, 0, i * 60 + 50, 50));
    // Two indexes that are not neighbours show whether the order of putting back is right. With
    // three objects left, inserting index 3 before index 1 would give 0, 1, 2, 4, 3.
    Select({objs[1], objs[3]});
    Command(ID_EDIT_CLEAR);
    EXPECT_EQ(ObjectsOf(Paper()), (std::vector<CPalObj*>{objs[0], objs[2], objs[4]}));
    EXPECT_TRUE(View().m_selection.IsEmpty());
    // The selection and its order are held apart, and both must let go of the deleted objects.
    EXPECT_TRUE(View().m_selectionOrder.IsEmpty());
    EXPECT_EQ(Newest()->m_nKind, UNDO_DELETE);
    Undo();
    EXPECT_EQ(ObjectsOf(Paper()), objs);
    EXPECT_EQ(Paper().IndexOf(objs[1]), 1);
    EXPECT_EQ(Paper().IndexOf(objs[3]), 3);
    Redo();
    EXPECT_EQ(ObjectsOf(Paper()), (std::vector<CPalObj*>{objs[0], objs[2], objs[4]}));
}

TEST_F(Commands, SelectAllLeavesLockedObjects)
{
    CPalObj* a = Box(0, 0, 50, 50);
    CPalObj* locked = Box(100, 0, 150, 50);
    CPalObj* c = Box(200, 0, 250, 50);
    locked->SetLockState(1);
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(View().m_selection.GetCount(), 2);
    EXPECT_TRUE(View().IsSelected(a));
    EXPECT_TRUE(View().IsSelected(c));
    EXPECT_FALSE(View().IsSelected(locked));
}

TEST_F(Commands, PropertiesOkIsOneStepAndCancelChangesNothing)
{
    using Dlg = CObjectPropertiesDlg;
    using viewtest::Press;
    CPalObj* a = Box(0, 0, 50, 50);
    Select({a});
    // Building the page may already have set the mark, so it is cleared here and the later checks
    // speak for the dialog alone.
    Doc().SetModifiedFlag(FALSE);
    const int records = Doc().GetUndoCount();
    // Cancel after typing: nothing changes, not even the changed mark.
    EXPECT_TRUE(AnswerDialog<Dlg>(ID_OBJECT_PROPERTIES, [](Dlg& d) {
        // Every field is reached by Alt and its letter; a check box is ticked by it.
        const struct {
            char key;
            int id;
        } keys[] = {{'L', Dlg::IDC_LEFT},       {'T', Dlg::IDC_TOP},   {'W', Dlg::IDC_WIDTH},
                    {'E', Dlg::IDC_HEIGHT},     {'A', Dlg::IDC_ANGLE}, {'I', Dlg::IDC_LINE_WIDTH},
                    {'K', Dlg::IDC_KEEP_ASPECT}, {'F', Dlg::IDC_FILL}};
        for (const auto& k : keys) {
            // Bit 29 of lParam is the one Windows sets while Alt is held. The message goes through
            // PreTranslateMessage because a dialog's keyboard handling sits there, ahead of normal
            // dispatch.
            MSG m{::GetFocus(), WM_SYSKEYDOWN, static_cast<WPARAM>(k.key), 1 << 29, 0, CPoint(0, 0)};
            EXPECT_TRUE(d.PreTranslateMessage(&m)) << k.key;
            EXPECT_EQ(::GetFocus(), d.GetDlgItem(k.id)->GetSafeHwnd()) << "Alt+" << k.key;
        }
        EXPECT_EQ(d.IsDlgButtonChecked(Dlg::IDC_KEEP_ASPECT), BST_CHECKED);
        d.SetDlgItemText(Dlg::IDC_WIDTH, "3");
        Press(d, IDCANCEL);
    }));
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().GetUndoCount(), records);
    EXPECT_EQ(a->m_rect, CRect(0, 0, 50, 50));
    // OK without a change records nothing either.
    EXPECT_TRUE(AnswerDialog<Dlg>(ID_OBJECT_PROPERTIES, [](Dlg& d) { Press(d, IDOK); }));
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().GetUndoCount(), records);
    // The fields show the place in inches; the kept ratio writes the other side.
    EXPECT_TRUE(AnswerDialog<Dlg>(ID_OBJECT_PROPERTIES, [](Dlg& d) {
        CString shown;
        d.GetDlgItemText(Dlg::IDC_WIDTH, shown);
        // 100 page units make an inch, so the box of 50 units shows 0.5.
        EXPECT_EQ(shown, "0.5");
        d.CheckDlgButton(Dlg::IDC_KEEP_ASPECT, BST_CHECKED);
        // CheckDlgButton changes the box without notifying the dialog, so the click is sent by
        // hand to let the dialog start keeping the ratio.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::IDC_KEEP_ASPECT, BN_CLICKED), 0);
        d.SetDlgItemText(Dlg::IDC_WIDTH, "2");
        d.GetDlgItemText(Dlg::IDC_HEIGHT, shown);
        // The box is square, so a width of 2 gives a height of 2. The two decimals show that the
        // dialog wrote the field.
        EXPECT_EQ(shown, "2.00");
        d.SetDlgItemText(Dlg::IDC_LEFT, "1");
        d.SetDlgItemText(Dlg::IDC_TOP, "0.5");
        d.SetDlgItemText(Dlg::IDC_ANGLE, "90");
        d.CheckDlgButton(Dlg::IDC_FILL, BST_CHECKED);
        Press(d, IDOK);
    }));
    // Left 1 and top 0.5 inch become 100 and 50, and the two inches of width and height add 200 to
    // each. The angle of 90 does not show here, because m_rect is the box before turning.
    EXPECT_EQ(a->m_rect, CRect(100, 50, 300, 250));
    EXPECT_EQ(CPalView::DialogDegrees(a->m_dAngle), 90);
    EXPECT_EQ(a->m_effect.m_nFillType, CEffect::kFillColour);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(Doc().GetUndoCount(), records + 1);
    // One undo gives back place, size, angle and fill together; redo repeats them.
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(a->m_rect, CRect(0, 0, 50, 50));
    EXPECT_EQ(CPalView::DialogDegrees(a->m_dAngle), 0);
    EXPECT_EQ(a->m_effect.m_nFillType, CEffect::kNoFill);
    Command(ID_EDIT_REDO);
    EXPECT_EQ(a->m_rect, CRect(100, 50, 300, 250));
    EXPECT_EQ(a->m_effect.m_nFillType, CEffect::kFillColour);
    // A refused value is told, keeps the dialog open and the object as it was.
    int refusals = 0;
    MvSetModalHook([&](MvModalQuestion& q) {
        refusals += q.kind == MV_MODAL_MESSAGEBOX;
        // The message box is answered in code, while the properties dialog is passed on to be
        // really shown, so that the test can type into it.
        return q.kind == MV_MODAL_MESSAGEBOX ? IDOK : MV_MODAL_ASK_USER;
    });
    EXPECT_TRUE(AnswerDialog<Dlg>(ID_OBJECT_PROPERTIES, [](Dlg& d) {
        d.SetDlgItemText(Dlg::IDC_WIDTH, "0");
        Press(d, IDOK);
        EXPECT_TRUE(d.IsWindowVisible()) << "a zero width closed the dialog";
        Press(d, IDCANCEL);
    }));
    MvSetModalHook(nullptr);
    // Exactly one: the cancel that follows must not check the refused width again.
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(a->m_rect, CRect(100, 50, 300, 250));
}

TEST_F(Commands, PropertiesPlaceALineWithItsFirstEndAndItsColourAndUndoBoth)
{
    using Dlg = CObjectPropertiesDlg;
    using viewtest::Press;
    auto* line = new CPalLine(0, 0, &Paper());
    Paper().AddObject(line, FALSE);
    line->m_ptFirst = line->m_ptFirstSaved = CPoint(100, 200);
    line->SetRect(100, 200, 200, 260);
    Select({line});
    // A line has no fill: its box is disabled, its outline's width and colour are there.
    EXPECT_TRUE(AnswerDialog<Dlg>(ID_OBJECT_PROPERTIES, [](Dlg& d) {
        EXPECT_FALSE(d.GetDlgItem(Dlg::IDC_FILL)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(Dlg::IDC_LINE_WIDTH)->IsWindowEnabled());
        d.SetDlgItemText(Dlg::IDC_LEFT, "3");
        d.SetDlgItemText(Dlg::IDC_TOP, "1");
        d.SetDlgItemText(Dlg::IDC_WIDTH, "2");
        d.SetDlgItemText(Dlg::IDC_LINE_WIDTH, "4");
        Press(d, IDOK);
    }));
    // The ratio is not kept here, so the width becomes 200 while the height stays 60: 300 + 200 =
    // 500 and 100 + 60 = 160.
    EXPECT_EQ(line->m_rect, CRect(300, 100, 500, 160));
    // The first end stays the line's first end: where it was, scaled with the box.
    EXPECT_EQ(line->m_ptFirst, CPoint(300, 100));
    EXPECT_EQ(line->m_effect.m_logPen.lopnWidth.x, 4);
    Command(ID_EDIT_UNDO);
    EXPECT_EQ(line->m_rect, CRect(100, 200, 200, 260));
    EXPECT_EQ(line->m_ptFirst, CPoint(100, 200));
    // One undo brings back the place and the outline width together, although they are different
    // kinds of change.
    EXPECT_EQ(line->m_effect.m_logPen.lopnWidth.x, 1);
}

TEST_F(Commands, StackingRuleAsATable)
{
    EXPECT_EQ(Enabled(ID_OBJECT_BRING_TO_FRONT), 0);
    CPalObj* bottom = Box(0, 0, 50, 50);
    CPalObj* middle = Box(20, 20, 70, 70);
    CPalObj* top = Box(40, 40, 90, 90);
    struct Case {
        std::vector<CPalObj*> sel;
        int front, back, forward, backward;
    };
    // A direction is enabled when at least one selected object can still move that way. With top
    // and bottom both selected, the bottom one can rise and the top one can sink, so all four are
    // on.
    const Case cases[] = {
        {{}, 0, 0, 0, 0},
        {{top}, 0, 1, 0, 1},
        {{bottom}, 1, 0, 1, 0},
        {{middle}, 1, 1, 1, 1},
        {{top, bottom}, 1, 1, 1, 1},
    };
    for (const Case& k : cases) {
        View().DeselectAllBut(nullptr, TRUE);
        for (CPalObj* p : k.sel)
            View().SelectPalObj(p, TRUE, TRUE);
        EXPECT_EQ(Enabled(ID_OBJECT_BRING_TO_FRONT), k.front) << k.sel.size();
        EXPECT_EQ(Enabled(ID_OBJECT_SEND_TO_BACK), k.back) << k.sel.size();
        EXPECT_EQ(Enabled(ID_OBJECT_BRING_FORWARD), k.forward) << k.sel.size();
        EXPECT_EQ(Enabled(ID_OBJECT_SEND_BACKWARD), k.backward) << k.sel.size();
    }
    Select({bottom});
    Command(ID_OBJECT_BRING_TO_FRONT);
    // The list runs from the bottom of the stack to the top, so bringing to the front means moving
    // to its end.
    EXPECT_EQ(ObjectsOf(Paper()), (std::vector<CPalObj*>{middle, top, bottom}));
    Undo();
    EXPECT_EQ(ObjectsOf(Paper()), (std::vector<CPalObj*>{bottom, middle, top}));
}

TEST_F(Commands, CountAndLockRulesAsATable)
{
    CPalObj* a = Box(0, 0, 50, 50);
    CPalObj* b = Box(100, 0, 150, 50);
    CPalObj* c = Box(200, 0, 250, 50);
    struct Case {
        std::vector<CPalObj*> sel;
        int align, space, rotate, group, ungroup, clear;
    };
    // Aligning, abutting and grouping need two objects, spacing needs three, clearing needs one.
    // Rotating and nudging need exactly one, so they go off again at two. Plain boxes never enable
    // ungrouping.
    const Case cases[] = {
        {{}, 0, 0, 0, 0, 0, 0},
        {{a}, 0, 0, 1, 0, 0, 1},
        {{a, b}, 1, 0, 0, 1, 0, 1},
        {{a, b, c}, 1, 1, 0, 1, 0, 1},
    };
    for (const Case& k : cases) {
        View().DeselectAllBut(nullptr, TRUE);
        for (CPalObj* p : k.sel)
            View().SelectPalObj(p, TRUE, TRUE);
        EXPECT_EQ(Enabled(ID_ALIGN_LEFT), k.align) << k.sel.size();
        EXPECT_EQ(Enabled(ID_ABUT_VERT), k.align) << k.sel.size();
        EXPECT_EQ(Enabled(ID_SPACE_VERT), k.space) << k.sel.size();
        EXPECT_EQ(Enabled(ID_OBJECT_ROTATE_LEFT), k.rotate) << k.sel.size();
        EXPECT_EQ(Enabled(ID_NUDGE_DOWN), k.rotate) << k.sel.size();
        EXPECT_EQ(Enabled(ID_OBJECT_GROUP), k.group) << k.sel.size();
        EXPECT_EQ(Enabled(ID_OBJECT_UNGROUP), k.ungroup) << k.sel.size();
        EXPECT_EQ(Enabled(ID_EDIT_CLEAR), k.clear) << k.sel.size();
    }
    // A locked object disables the shared rule and clears free rotation.
    Select({a});
    Command(ID_TOOL_FREE_ROTATE);
    EXPECT_TRUE(View().m_bFreeRotate);
    EnableProbe ui;
    ui.m_nID = ID_TOOL_FREE_ROTATE;
    ui.DoUpdate(&View(), FALSE);
    EXPECT_EQ(ui.m_nCheck, 1);
    a->SetLockState(1);
    // The enabled state has to be asked before the flag is read, since free rotation is cleared
    // while the update handler runs.
    EXPECT_EQ(Enabled(ID_TOOL_FREE_ROTATE), 0);
    EXPECT_FALSE(View().m_bFreeRotate);
    // The hand tool clears it without disabling.
    a->SetLockState(0);
    // The locked case left free rotation off, so the command is sent again to switch it on.
    Command(ID_TOOL_FREE_ROTATE);
    View().m_nTool = TOOL_HAND;
    // The tool was only assigned, so it is this update, made for another command than free
    // rotation, that clears the flag.
    EXPECT_EQ(Enabled(ID_OBJECT_ROTATE_RIGHT), 1);
    EXPECT_FALSE(View().m_bFreeRotate);
}

TEST_F(Commands, GroupUngroupAndNudgeRecordTheirSteps)
{
    CPalObj* a = Box(0, 0, 50, 50);
    CPalObj* b = Box(100, 0, 150, 50);
    Select({a, b});
    Command(ID_OBJECT_GROUP);
    ASSERT_EQ(Paper().m_objects.GetCount(), 1);
    EXPECT_EQ(Newest()->m_nKind, UNDO_GROUP);
    // Nothing is selected by hand after grouping, so this also shows that the new group is left as
    // the selection.
    EXPECT_EQ(Enabled(ID_OBJECT_UNGROUP), 1);
    EXPECT_EQ(Enabled(ID_OBJECT_PROPERTIES), 0);
    Command(ID_OBJECT_UNGROUP);
    EXPECT_EQ(Paper().m_objects.GetCount(), 2);
    Select({a});
    Command(ID_NUDGE_RIGHT);
    Command(ID_NUDGE_DOWN);
    EXPECT_EQ(a->m_rect, CRect(1, 1, 51, 51));
    Undo();
    // Each nudge moves by one unit and has its own record, so one undo takes back the step down
    // and keeps the step to the right.
    EXPECT_EQ(a->m_rect, CRect(1, 0, 51, 50));
}

// A right-button drag that moved the selection asks; each answer ends the drag its way.
TEST_F(Commands, RightDragMenuMovesCopiesOrCancels)
{
    struct Case {
        int answer;
        INT_PTR objects;
        CPoint topLeft;
    };
    for (const Case& k : {Case{ID_DRAG_MOVE_HERE, 1, CPoint(160, 140)}, Case{ID_DRAG_COPY_HERE, 2, CPoint(160, 140)},
                          Case{0, 1, CPoint(100, 100)}}) {
        SCOPED_TRACE(k.answer);
        // The selection is emptied before the objects go, so that it holds no pointer to a deleted
        // one. RemoveObject only takes an object off the paper, and deleting it is left to the
        // caller.
        View().DeselectAllBut(nullptr, TRUE);
        for (CPalObj* p : ObjectsOf(Paper())) {
            Paper().RemoveObject(p);
            delete p;
        }
        // AddRect is used and not Box, so the rectangle keeps its pen and the press at 100, 150
        // lands on its left outline.
        CPalObj* a = AddRect(100, 100, 200, 200);
        int asked = 0;
        MvSetModalHook([&](MvModalQuestion& q) {
            if (q.kind != MV_MODAL_POPUPMENU)
                return MV_MODAL_ASK_USER;
            ++asked;
            EXPECT_EQ(::GetMenuItemID(q.menu, 0), ID_DRAG_MOVE_HERE);
            return k.answer;
        });
        // Pressed on the outline; the first move anchors the drag.
        Mouse(WM_RBUTTONDOWN, MK_RBUTTON, ToClient(CPoint(100, 150)));
        Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(CPoint(100, 150)));
        // The drag covers 60 across and 40 down, which puts the top left corner at 160, 140 when
        // it is moved or copied.
        Mouse(WM_MOUSEMOVE, MK_RBUTTON, ToClient(CPoint(160, 190)));
        Mouse(WM_RBUTTONUP, 0, ToClient(CPoint(160, 190)));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Paper().m_objects.GetCount(), k.objects);
        // A copy is added at the end of the list, so the tail is the copy in that case and the
        // only object in the other two.
        CPalObj* moved = static_cast<CPalObj*>(Paper().m_objects.GetTail());
        EXPECT_EQ(moved->m_rect.TopLeft(), k.topLeft);
        if (k.answer == 0) {
            // A cancelled drag must bring the tracking rectangle back to the object as well, not
            // just leave m_rect alone.
            EXPECT_EQ(a->m_rectTrack, a->m_rect);
        }
    }
    // A right click that moved nothing asks nothing.
    int asked = 0;
    // Any kind of question counts here. The last case was cancelled, so its rectangle still lies
    // at 100, 100 and the press below hits its outline again.
    MvSetModalHook([&](MvModalQuestion&) { return ++asked, 0; });
    Mouse(WM_RBUTTONDOWN, MK_RBUTTON, ToClient(CPoint(100, 150)));
    Mouse(WM_RBUTTONUP, 0, ToClient(CPoint(100, 150)));
    EXPECT_EQ(asked, 0);
}

} // namespace

namespace {

// Deleting the object under the pointer changes the cursor at once, without a move.
TEST_F(Commands, DeletingTheObjectUnderThePointerResetsTheCursor)
{
    CPalObj* a = Box(100, 100, 300, 300);
    // Box leaves a pen of zero width, so it is set to 1 again. The pointer is placed on the left
    // edge, at 100, 200.
    a->m_effect.m_logPen.lopnWidth = POINT{1, 1};
    CPoint screen = ToClient(CPoint(100, 200));
    View().ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    CPoint back;
    ::GetCursorPos(&back);
    // The test needs the real pointer position. Where the system does not let it be set, the test
    // is skipped and not failed.
    if (back != screen)
        GTEST_SKIP() << "the pointer cannot be placed here";
    Select({a});
    // The hover state is set by hand in place of a mouse move, and the wanted cursor is noted
    // before the delete so that there is something to compare with.
    View().m_bOverObject = TRUE;
    View().m_lpszHoverCursor = MAKEINTRESOURCE(IDC_PAL_MOVE);
    const UINT overObject = View().GetWantedCursor();
    Command(ID_EDIT_CLEAR);
    EXPECT_FALSE(View().m_bOverObject);
    EXPECT_NE(View().GetWantedCursor(), overObject);
    Undo();
    EXPECT_EQ(Paper().m_objects.GetCount(), 1);
}

} // namespace
