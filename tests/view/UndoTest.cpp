// Undo records of every kind on the editor's document and view: Undo then Redo gives back each
// state exactly, the list keeps 20 records, dropped and evicted records free what they own, and
// the Undo menu names the step.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "document/PalLine.h"
#include "document/PalRect.h"
#include "document/PalUndo.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ObjectsOf;
using viewtest::ViewFixture;

// A rectangle that counts its deletions.
class CountedRect : public CPalRect {
public:
    // The base constructor is given only the top left corner, so SetRect follows to set the whole
    // box.
    CountedRect(int l, int t, int r, int b, CPalPaper* pPaper, int* pDeleted) : CPalRect(l, t, pPaper), m_pDeleted(pDeleted)
    {
        SetRect(l, t, r, b);
    }
    // Counts through the virtual destructor, so a delete made through a base pointer by the page
    // or by a record is counted too.
    ~CountedRect() override { ++*m_pDeleted; }
    // Not owned. It must outlive the object, which may be deleted only when the page is torn down;
    // the tests therefore point it at the fixture's counter.
    int* m_pDeleted;
};

// A hosted-control object that records what the records ask of it.
class RecordingHost : public CPalRect, public CPalHostedControl {
public:
    explicit RecordingHost(CPalPaper* pPaper) : CPalRect(0, 0, pPaper) { SetRect(0, 0, 100, 100); }
    // Answers from the flag for whichever view asks, so a test can set m_bActive itself to pretend
    // that the control is already open.
    BOOL IsItemInPlaceActive(CPalView*) override { return m_bActive; }
    // Opening also sets the flag, so a record that opens the control and then asks about it gets a
    // consistent answer.
    void DoPrimaryVerb(CPalView*) override
    {
        m_calls.push_back("open");
        m_bActive = TRUE;
    }
    void CloseWithoutSaving() override
    {
        m_calls.push_back("close");
        m_bActive = FALSE;
    }
    // The code becomes part of the entry, so command 27 is logged as "menu 27" and undo can be
    // told from redo.
    void CallMenuCom(int nCode) override { m_calls.push_back("menu " + std::to_string(nCode)); }
    void DropCachedRendering() override { m_calls.push_back("drop"); }
    // Its control's state is its text.
    BOOL SaveState(CPalControlState& state) override
    {
        // Only text and box are saved. Neither this call nor RestoreState is logged in m_calls, so
        // the expected call lists do not mention them.
        state.bytes.assign(m_text.begin(), m_text.end());
        state.rect = m_rect;
        return TRUE;
    }
    BOOL RestoreState(const CPalControlState& state) override
    {
        m_text.assign(state.bytes.begin(), state.bytes.end());
        SetRect(state.rect.left, state.rect.top, state.rect.right, state.rect.bottom);
        return TRUE;
    }
    BOOL m_bActive = FALSE;
    std::string m_text;
    // Calls in the order they came. The tests compare the whole list, so an extra, missing or
    // swapped call fails.
    std::vector<std::string> m_calls;
};

// Fixture with a view at a fixed zoom and helpers that build records by hand. A hand-made record
// must be filled before it goes to RecordUndo, and from then on the document's list owns it.
class Undo : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        SetClient(640, 480);
        // A fit zoom of 1 differs from the 100 set next, so the view does not count as fitted and
        // keeps its zoom while objects change. The rectangle of -1s stands for the view's own
        // client area.
        View().m_fFitZoom = 1;
        View().SetZoom(100, FALSE, CRect(-1, -1, -1, -1));
    }

    // Everything the steps change, object by object, bottom first; children of groups included.
    std::string State()
    {
        // The text lists objects in page order, so two equal texts mean equal stacking as well as
        // equal geometry and style. The selection is not part of it.
        std::ostringstream out;
        for (CPalObj* p : ObjectsOf(Paper()))
            Describe(out, p, 0);
        return out.str();
    }
    static void Describe(std::ostringstream& out, CPalObj* p, int depth)
    {
        // The object's address is printed too. An undo that put an equal copy on the page instead
        // of the original object would therefore not match.
        out << depth << ':' << p << ' ' << p->m_rect.left << ',' << p->m_rect.top << ',' << p->m_rect.right << ','
            << p->m_rect.bottom << " a" << p->m_dAngle << " f" << p->m_bFlipH << p->m_bFlipV << " c"
            << p->m_effect.m_crFill << '/' << p->m_effect.m_logPen.lopnColor;
        // A group adds its group rectangle and then its children one level deeper: a page-level
        // group prints depth 0, its members 1. It returns early because its line is already ended.
        if (p->IsGroup()) {
            const CRect f = p->GetGroupRect();
            out << " g" << f.left << ',' << f.top << ',' << f.right << ',' << f.bottom << '\n';
            for (POSITION pos = p->m_pChildren->GetHeadPosition(); pos;)
                Describe(out, static_cast<CPalObj*>(p->m_pChildren->GetNext(pos)), depth + 1);
            return;
        }
        out << '\n';
    }
    // The first object is selected without adding, which replaces the old selection, and the rest
    // are added to it. An empty list leaves the selection as it was.
    void SelectOnly(std::initializer_list<CPalObj*> objs)
    {
        bool first = true;
        for (CPalObj* p : objs) {
            View().SelectPalObj(p, first ? FALSE : TRUE, TRUE);
            first = false;
        }
    }
    // Deletions counted by CountedRect; the page deletes its own at tear-down, after the test.
    int m_nDeleted = 0;

    // The rectangle is not put on the page. The caller must hand it to the page or to a record, or
    // nobody deletes it.
    CPalObj* NewRect(int l, int t, int r, int b)
    {
        auto* p = new CPalRect(l, t, &Paper());
        p->SetRect(l, t, r, b);
        return p;
    }
    // The record needs its document before use: its destructor raises a flag there while some
    // kinds free their snapshots.
    CPalUndo* Record(int nKind)
    {
        auto* pUndo = new CPalUndo(nKind);
        pUndo->SetPageOf(&Doc());
        return pUndo;
    }
    // Call this before changing the objects. m_objects refers to the originals, while m_pSnapshots
    // gets copies of how they are now, which is what undo needs to bring back.
    CPalUndo* SnapshotRecord(int nKind, std::initializer_list<CPalObj*> objs)
    {
        CPalUndo* pUndo = Record(nKind);
        for (CPalObj* p : objs)
            pUndo->m_objects.AddTail(p);
        pUndo->m_pSnapshots = Doc().CopyObjects(&pUndo->m_objects);
        return pUndo;
    }
};

// Checks the name each kind gets on construction, and that the resource string behind it exists.
TEST_F(Undo, KindsNameTheirStrings)
{
    // The names are no fixed offset from the kinds: 11 gives 24211 but 16 gives 24217, and 37 and
    // 38 give 24240 and 24239. A new kind needs its own row.
    const std::pair<int, int> names[] = {
        {1, 24201},  {2, 24202},  {3, 24203},  {7, 24207},  {8, 24208},  {9, 24209},  {10, 24210},
        {11, 24211}, {16, 24217}, {17, 24218}, {18, 24219}, {19, 24220}, {21, 24222}, {22, 24223},
        {29, 24230}, {30, 24231}, {31, 24232}, {32, 24233}, {34, 24234}, {37, 24240}, {38, 24239},
    };
    for (auto [kind, name] : names) {
        EXPECT_EQ(CPalUndo(kind).m_nName, name) << kind;
        CString text;
        // LoadString returns the length of the text, so zero, a missing string, fails here.
        EXPECT_TRUE(text.LoadString(static_cast<UINT>(name))) << name;
    }
}

// Runs each kind of step on a fresh page and compares the page's text before and after the step
// with what undo and redo leave. Some steps use page commands that record by themselves; the
// others fill a record by hand.
TEST_F(Undo, UndoThenRedoRestoresEachStateExactly)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<CPalObj*>&)> step;
        // Optional preparation, run before the first state is taken, so its changes belong to the
        // state that undo must return to.
        std::function<void(std::vector<CPalObj*>&)> setup = nullptr;
    };
    const Case cases[] = {
        {"add", [&](auto&) { Paper().AddObject(NewRect(500, 50, 560, 90), TRUE); }},
        {"delete at 1 and 3",
         [&](auto& o) {
             // Each index is read after the earlier removals. Counted from the bottom, o[3] was
             // fourth of five but is third of the four left when its index is taken. The indexes
             // therefore fit the page only when the objects go back in reverse order.
             CPalUndo* u = Record(UNDO_DELETE);
             for (CPalObj* p : {o[1], o[3]}) {
                 u->m_indexes.push_back(Paper().IndexOf(p));
                 u->m_objects.AddTail(p);
                 // Taken out of the selection before leaving the page, so that the view keeps no
                 // pointer to an object that only the record holds.
                 View().DeselectPalObj(p, TRUE);
                 Paper().RemoveObject(p);
             }
             Doc().RecordUndo(u);
         }},
        {"move by keys",
         [&](auto& o) {
             SelectOnly({o[0], o[2]});
             // The page command makes its own record, so none is built here.
             Paper().MoveSelectionBy(&View(), 7, -3);
         }},
        {"arrange",
         [&](auto& o) {
             // The snapshot comes first, then the change, then the recording. With the first two
             // swapped, the snapshot would hold the new boxes and undo would change nothing.
             CPalUndo* u = SnapshotRecord(UNDO_ARRANGE, {o[1], o[4]});
             o[1]->SetRect(0, 0, 30, 30);
             o[4]->SetRect(400, 300, 410, 350);
             Doc().RecordUndo(u);
         }},
        {"rotate",
         [&](auto& o) {
             CPalUndo* u = SnapshotRecord(UNDO_ROTATE, {o[2]});
             o[2]->SetAngle(0.75);
             Doc().RecordUndo(u);
         }},
        {"flip",
         [&](auto& o) {
             CPalUndo* u = SnapshotRecord(UNDO_FLIP, {o[0], o[3]});
             // Flags are set directly on two objects, one of them the line, each along a different
             // axis, so a mixed-up axis or object shows in the state.
             o[0]->m_bFlipH = TRUE;
             o[3]->m_bFlipV = TRUE;
             Doc().RecordUndo(u);
         }},
        {"style",
         [&](auto& o) {
             CPalUndo* u = SnapshotRecord(UNDO_STYLE, {o[4]});
             o[4]->m_effect.m_crFill = RGB(1, 2, 3);
             o[4]->m_effect.m_logPen.lopnColor = RGB(9, 8, 7);
             Doc().RecordUndo(u);
         }},
        {"group",
         [&](auto& o) {
             SelectOnly({o[1], o[2], o[4]});
             Paper().Group(&View());
         }},
        {"ungroup of a rotated group", [&](auto&) { Paper().Ungroup(&View()); },
         [&](auto& o) {
             SelectOnly({o[1], o[3]});
             // Group makes a record of its own in this setup. The later ungroup is a second step
             // on top of it, and undoing one step must stop at the rotated group.
             Paper().Group(&View());
             // After grouping, the new group is what is selected, which is how the test gets hold
             // of it.
             CPalObj* g = static_cast<CPalObj*>(View().m_selection.GetHead());
             g->SetAngle(0.5);
             // The angle alone does not place the members, so they are laid out again before the
             // first state is taken.
             g->RelayoutChildren();
         }},
        {"to front", [&](auto& o) { SelectOnly({o[0], o[2]}), Paper().BringToFront(&View(), TRUE); }},
        {"to back", [&](auto& o) { SelectOnly({o[3], o[4]}), Paper().SendToBack(&View(), TRUE); }},
        {"forward", [&](auto& o) { SelectOnly({o[1]}), Paper().BringForward(&View(), TRUE); }},
        {"backward", [&](auto& o) { SelectOnly({o[2], o[4]}), Paper().SendBackward(&View(), TRUE); }},
        {"text to picture",
         [&](auto& o) {
             // This kind uses its lists differently: m_pSnapshots holds the removed objects
             // themselves, not copies, and m_objects holds the picture that replaced them.
             CPalUndo* u = Record(UNDO_TEXT_TO_PICTURE);
             for (CPalObj* p : {o[1], o[3]}) {
                 u->m_indexes.push_back(Paper().IndexOf(p));
                 Paper().RemoveObject(p);
             }
             u->m_pSnapshots = new CObList;
             u->m_pSnapshots->AddTail(o[1]);
             u->m_pSnapshots->AddTail(o[3]);
             CPalObj* picture = NewRect(5, 5, 50, 50);
             Paper().AddObject(picture, FALSE);
             // The picture's index comes last, after those of the two removed objects, so the
             // record has three indexes for two snapshots and one object. It can be read only once
             // the picture is on the page.
             u->m_indexes.push_back(Paper().IndexOf(picture));
             u->m_objects.AddTail(picture);
             Doc().RecordUndo(u);
         }},
    };
    for (const Case& c : cases) {
        // Five objects, one of them a line, and a snapshot of the page.
        Doc().ClearUndo();
        // The order matters: records and selection lists hold plain pointers, so they are emptied
        // before the objects are deleted.
        View().m_selection.RemoveAll();
        View().m_selectionOrder.RemoveAll();
        while (!Paper().m_objects.IsEmpty())
            delete Paper().m_objects.RemoveHead();
        std::vector<CPalObj*> o;
        for (int i = 0; i < 5; ++i) {
            // The fourth object is a line, since lines are copied differently from other shapes in
            // snapshots.
            if (i == 3) {
                auto* line = new CPalLine(100, 300, &Paper());
                line->SetStartRect(100, 300);
                Paper().AddObject(line, FALSE);
                o.push_back(line);
            } else {
                // The boxes step down to the right; for i = 2 the box is 130,90 to 180,150.
                o.push_back(AddRect(60 * i + 10, 40 * i + 10, 60 * i + 60, 40 * i + 70));
            }
        }
        if (c.setup)
            c.setup(o);
        const std::string before = State();
        c.step(o);
        const std::string after = State();
        // A step that changed nothing would pass every comparison below, so it stops the test
        // here.
        ASSERT_NE(before, after) << c.what;
        // The position counts undone steps, so 0 means the newest step is the next one to undo.
        ASSERT_EQ(Doc().m_nUndoPos, 0) << c.what;
        Doc().OnEditUndo();
        EXPECT_EQ(State(), before) << c.what;
        Doc().OnEditRedo();
        EXPECT_EQ(State(), after) << c.what;
        // A second undo shows that redo left the record able to run again, not just once.
        Doc().OnEditUndo();
        EXPECT_EQ(State(), before) << c.what;
        EXPECT_EQ(Doc().m_nUndoPos, 1) << c.what;
    }
}

// Goes through the mouse path instead of hand-made records: one drag of two selected objects must
// give one record, not one per object.
TEST_F(Undo, DragsOfTheSelectToolRecordOneStepEachAndUndoExactly)
{
    CPalObj* a = AddRect(100, 100, 200, 200);
    CPalObj* b = AddRect(300, 100, 400, 180);
    const std::string start = State();
    SelectOnly({a, b});
    // Move both by a drag on a's outline (an unfilled shape is hit near its outline).
    Drag(ToClient(CPoint(100, 150)), ToClient(CPoint(140, 170)));
    EXPECT_EQ(Doc().GetUndoCount(), 1);
    // Record 0 is the newest.
    EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, UNDO_MOVE);
    const std::string moved = State();
    EXPECT_NE(moved, start);
    Doc().OnEditUndo();
    EXPECT_EQ(State(), start);
    Doc().OnEditRedo();
    EXPECT_EQ(State(), moved);
}

// Runs each record kind for hosted controls against the recording host and compares the exact
// calls of undo and of redo.
TEST_F(Undo, HostedControlsAreReachedOnlyThroughTheirCalls)
{
    auto* host = new RecordingHost(&Paper());
    Paper().AddObject(host, FALSE);
    // Runs one record through undo and redo. The log is emptied after ClearUndo, so whatever
    // dropping older records asks of the host is not counted, and "|" parts the undo calls from
    // the redo calls.
    const auto run = [&](int kind) {
        Doc().ClearUndo();
        host->m_calls.clear();
        CPalUndo* u = Record(kind);
        u->m_pObject = host;
        Doc().RecordUndo(u);
        Doc().OnEditUndo();
        host->m_calls.push_back("|");
        Doc().OnEditRedo();
        return host->m_calls;
    };
    using V = std::vector<std::string>;
    // A closed control is opened for the command and closed again after it; command 27 undoes and
    // 28 redoes. Its cached rendering is dropped last, so that the changed picture gets drawn.
    EXPECT_EQ(run(UNDO_IMAGE_OPERATION),
              (V{"open", "menu 27", "close", "drop", "|", "open", "menu 28", "close", "drop"}));
    host->m_bActive = TRUE;
    host->m_calls.clear();
    {
        Doc().ClearUndo();
        CPalUndo* u = Record(UNDO_IMAGE_OPERATION);
        u->m_pObject = host;
        Doc().RecordUndo(u);
        host->m_bActive = TRUE;
        Doc().OnEditUndo();
        EXPECT_EQ(host->m_calls, (V{"menu 27", "drop"})); // an active control stays open
    }
    host->m_bActive = FALSE;
    // These four kinds only open or close, and undo does the opposite of redo. They do so whatever
    // the state is: the redo here leaves the control active, yet the next undo still logs "open".
    EXPECT_EQ(run(UNDO_EDIT_IMAGE), (V{"close", "|", "open"}));
    EXPECT_EQ(run(UNDO_CLOSE_IMAGE), (V{"open", "|", "close"}));
    EXPECT_EQ(run(UNDO_EDIT_TEXT), (V{"close", "|", "open"}));
    EXPECT_EQ(run(UNDO_CLOSE_TEXT), (V{"open", "|", "close"}));
    // The test never selected the host, so it was undo or redo that selected it.
    EXPECT_TRUE(View().IsSelected(host));

    // A dropped undone step clears the control's own redo history.
    Doc().ClearUndo();
    // Emptied before the new record is made, so the final list holds only what dropping that
    // record causes.
    host->m_calls.clear();
    CPalUndo* u = Record(UNDO_IMAGE_OPERATION);
    u->m_pObject = host;
    Doc().RecordUndo(u);
    Doc().m_nUndoPos = 1; // undone
    // Recording a new step drops the undone ones. The position was set by hand above, so no undo
    // ran and the single call comes from the dropping.
    Doc().RecordUndo(Record(UNDO_MOVE));
    EXPECT_EQ(host->m_calls, (V{"menu 35"}));
}

// What is typed in place is no step of its own: undo past the editing of a text gives its text and
// box back as they were before it, redo gives the edit back, whether the editing was closed or not.
TEST_F(Undo, UndoPastATextsEditingGivesTheTextBackAndRedoTheEdit)
{
    auto* host = new RecordingHost(&Paper());
    Paper().AddObject(host, FALSE);
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "editing closed" : "editing still open");
        Doc().ClearUndo();
        host->m_text = "Text";
        host->SetRect(0, 0, 100, 100);
        host->m_bActive = TRUE;
        CPalUndo* edit = Record(UNDO_EDIT_TEXT);
        edit->m_pObject = host;
        // The state is saved before the typing, and it is the only one the test gives the record.
        // The edited text must be taken by the record itself at undo, or redo could not bring it
        // back.
        host->SaveState(edit->m_stateOther);
        Doc().RecordUndo(edit);
        // Typed in place: the text grew and its box with it.
        host->m_text = "Text EDITED";
        host->SetRect(0, 0, 100, 140);
        // A closed editing has a close record on top of the edit record, so undo first reopens the
        // control with the edited text still in place. Both cases then stand at the same point.
        if (closed) {
            host->m_bActive = FALSE;
            CPalUndo* close = Record(UNDO_CLOSE_TEXT);
            close->m_pObject = host;
            Doc().RecordUndo(close);
            Doc().OnEditUndo();
            EXPECT_TRUE(host->m_bActive) << "the editing opens again";
            EXPECT_EQ(host->m_text, "Text EDITED");
        }
        // Undoes the edit record itself: the editing ends and the saved text and box come back.
        Doc().OnEditUndo();
        EXPECT_FALSE(host->m_bActive);
        EXPECT_EQ(host->m_text, "Text");
        EXPECT_EQ(host->m_rect, CRect(0, 0, 100, 100));
        Doc().OnEditRedo();
        EXPECT_TRUE(host->m_bActive);
        EXPECT_EQ(host->m_text, "Text EDITED");
        EXPECT_EQ(host->m_rect, CRect(0, 0, 100, 140));
        // Undone and redone again: the same two states.
        Doc().OnEditUndo();
        EXPECT_EQ(host->m_text, "Text");
        Doc().OnEditRedo();
        EXPECT_EQ(host->m_text, "Text EDITED");
        if (closed) {
            // Only the close step is left to redo. It closes the control and must leave the edited
            // text alone.
            Doc().OnEditRedo();
            EXPECT_FALSE(host->m_bActive);
            EXPECT_EQ(host->m_text, "Text EDITED");
        }
    }
}

TEST_F(Undo, TheTwentyFirstStepEvictsTheOldestAndADeleteFreesItsObjects)
{
    int& deleted = m_nDeleted;
    // Never put on the page: only the delete record holds it, so a count of one can come only from
    // that record being freed.
    auto* gone = new CountedRect(0, 0, 10, 10, &Paper(), &deleted);
    CPalUndo* del = Record(UNDO_DELETE);
    del->m_objects.AddTail(gone);
    del->m_indexes.push_back(0);
    Doc().RecordUndo(del);
    // With the delete record this makes 1 + 19 = 20, exactly the limit, so nothing is evicted yet.
    for (int i = 0; i < 19; ++i)
        Doc().RecordUndo(Record(UNDO_MOVE));
    EXPECT_EQ(Doc().GetUndoCount(), 20);
    EXPECT_EQ(deleted, 0);
    Doc().RecordUndo(Record(UNDO_MOVE));
    EXPECT_EQ(Doc().GetUndoCount(), 20);
    EXPECT_EQ(deleted, 1);
    // Index 19 is the oldest place. The delete record stood there before the 21st step; now a move
    // does, and an index past the end gives null.
    EXPECT_EQ(Doc().GetUndoRecord(19)->m_nKind, UNDO_MOVE);
    EXPECT_EQ(Doc().GetUndoRecord(20), nullptr);
}

// An undone add leaves its object with the record alone, so dropping the record must delete the
// object as well.
TEST_F(Undo, ANewStepDropsTheUndoneAddsAndTheirObjects)
{
    int& deleted = m_nDeleted;
    for (int i = 0; i < 3; ++i)
        Paper().AddObject(new CountedRect(i * 50, 0, i * 50 + 40, 40, &Paper(), &deleted), TRUE);
    Doc().OnEditUndo();
    Doc().OnEditUndo();
    EXPECT_EQ(Paper().m_objects.GetCount(), 1);
    EXPECT_EQ(Doc().m_nUndoPos, 2);
    Paper().AddObject(new CountedRect(300, 0, 340, 40, &Paper(), &deleted), TRUE);
    // The two undone adds go with their objects. The list then holds 3 - 2 + 1 = 2 records, and
    // the position is back at 0.
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(Doc().GetUndoCount(), 2);
    EXPECT_EQ(Doc().m_nUndoPos, 0);
    CCmdUI redo;
    // The handler also sets the document's own label, which is what is checked here.
    Doc().OnUpdateEditRedo(&redo);
    EXPECT_EQ(Doc().m_strRedoLabel, "Nothing to redo");
}

// Records whether the update handler enabled the command.
class RecordingCmdUI : public CCmdUI {
public:
    // Keeps the last value given, so one object can serve several handler calls in turn.
    void Enable(BOOL bOn) override { m_bEnabled = bOn; }
    BOOL m_bEnabled = -1;
};

// Follows a single move through undo and checks, at each stage, the enabled state and the text
// that the update handlers write.
TEST_F(Undo, TheMenuNamesTheStepToUndoAndToRedo)
{
    CPalObj* a = AddRect(10, 10, 50, 50);
    View().SelectPalObj(a, FALSE, TRUE);
    Paper().MoveSelectionBy(&View(), 1, 0);
    RecordingCmdUI ui;
    Doc().OnUpdateEditUndo(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    CString text;
    // The text is read back from the main window's menu, because the handler writes it there. In
    // the menu a tab parts the shortcut; the label puts it in brackets instead.
    m_app->m_pMainWnd->GetMenu()->GetMenuString(ID_EDIT_UNDO, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Undo Move\tCtrl+Z");
    EXPECT_EQ(Doc().m_strUndoLabel, "Undo Move(Ctrl+Z)");
    Doc().OnUpdateEditRedo(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
    m_app->m_pMainWnd->GetMenu()->GetMenuString(ID_EDIT_REDO, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Nothing to redo");

    Doc().OnEditUndo();
    Doc().OnUpdateEditRedo(&ui);
    EXPECT_TRUE(ui.m_bEnabled);
    m_app->m_pMainWnd->GetMenu()->GetMenuString(ID_EDIT_REDO, text, MF_BYCOMMAND);
    EXPECT_EQ(text, "Redo Move\tCtrl+Y");
    // The move was the only record, since AddRect makes none, so nothing is left to undo.
    Doc().OnUpdateEditUndo(&ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

// Builds a group inside a group and looks into the snapshot that the outer grouping made.
TEST_F(Undo, AGroupSnapshotCarriesGeometryOnlyAtEveryDepth)
{
    CPalObj* a = AddRect(10, 10, 50, 50);
    CPalObj* b = AddRect(60, 10, 90, 50);
    auto* line = new CPalLine(10, 80, &Paper());
    line->SetStartRect(10, 80);
    Paper().AddObject(line, FALSE);
    SelectOnly({a, b, line});
    Paper().Group(&View());
    CPalObj* inner = static_cast<CPalObj*>(View().m_selection.GetHead());
    // Added after the inner group and so above it, which makes the inner group the first child of
    // the outer one.
    CPalObj* c = AddRect(200, 10, 260, 50);
    SelectOnly({inner, c});
    Paper().Group(&View());
    CPalUndo* pUndo = Doc().GetUndoRecord(0);
    ASSERT_EQ(pUndo->m_nKind, UNDO_GROUP);
    // One snapshot for the whole outer group, with its members inside it, not one for each
    // selected object.
    ASSERT_EQ(pUndo->m_pSnapshots->GetCount(), 1);
    auto* snap = static_cast<CPalObj*>(pUndo->m_pSnapshots->GetHead());
    ASSERT_TRUE(snap->IsGroup());
    auto* snapInner = static_cast<CPalObj*>(snap->m_pChildren->GetHead());
    ASSERT_TRUE(snapInner->IsGroup());
    // Plain base objects for shapes at every depth, lines whole.
    EXPECT_EQ(snapInner->GetRuntimeClass(), RUNTIME_CLASS(CPalObj));
    EXPECT_EQ(static_cast<CPalObj*>(snapInner->m_pChildren->GetHead())->GetRuntimeClass(), RUNTIME_CLASS(CPalObj));
    EXPECT_EQ(static_cast<CPalObj*>(snapInner->m_pChildren->GetTail())->GetRuntimeClass(), RUNTIME_CLASS(CPalLine));
    // Compared with the original object, which still exists inside the real group.
    EXPECT_EQ(static_cast<CPalObj*>(snapInner->m_pChildren->GetHead())->m_rect, a->m_rect);
}

// A page object of a given kind, as the hosted objects report themselves.
class KindObject : public CPalRect {
public:
    KindObject(int kind, CPalPaper* pPaper) : CPalRect(0, 0, pPaper), m_nKind(kind) { SetRect(0, 0, 100, 100); }
    // Overrides the kind alone, so the view takes this plain rectangle for an image or a text.
    int GetKind() const override { return m_nKind; }
    int m_nKind;
};

// An item in place in the view that names its page object.
class LinkedItem : public COleClientItem, public CPalItemLink {
public:
    // Sets the item's state and view directly, so that it looks active in place although no server
    // was ever started.
    LinkedItem(COleDocument* pDoc, CPalObj* pObj, CView* pView) : COleClientItem(pDoc), m_pObj(pObj)
    {
        m_nItemState = activeUIState;
        m_pView = pView;
    }
    CPalObj* GetPalObj() const override { return m_pObj; }
    // The item is not deleted by the test, so it has to leave the active state or the view could
    // still find it in the next case.
    void Leave() { m_nItemState = loadedState; }
    void Enter() { m_nItemState = activeUIState; }
    CPalObj* m_pObj;
};

TEST_F(Undo, ClosingAnInPlacePictureOrTextRecordsItsKindAndNothingElseDoes)
{
    // With no item in place there is nothing to close, and the call says so.
    EXPECT_FALSE(View().DeactivateInPlaceItem(TRUE));
    struct Case {
        int kind;
        int record; // 0: none
    } cases[] = {{CPalObj::kKindImage, UNDO_CLOSE_IMAGE}, {CPalObj::kKindText, UNDO_CLOSE_TEXT}, {CPalObj::kKindRect, 0}};
    for (const Case& c : cases) {
        Doc().ClearUndo();
        auto* obj = new KindObject(c.kind, &Paper());
        Paper().AddObject(obj, FALSE);
        auto* item = new LinkedItem(&Doc(), obj, &View());
        EXPECT_EQ(View().IsTextControlActive(), c.kind == CPalObj::kKindText);
        // The call succeeds for the rectangle too; only the record depends on the kind.
        EXPECT_TRUE(View().DeactivateInPlaceItem(TRUE)) << c.kind;
        if (c.record) {
            ASSERT_EQ(Doc().GetUndoCount(), 1) << c.kind;
            EXPECT_EQ(Doc().GetUndoRecord(0)->m_nKind, c.record);
            EXPECT_EQ(Doc().GetUndoRecord(0)->m_pObject, obj);
        } else {
            EXPECT_EQ(Doc().GetUndoCount(), 0) << c.kind;
        }
        item->Leave();
        // A record is made only when asked for.
        item->Enter();
        // Emptied first, so that the count of 0 speaks for this call alone.
        Doc().ClearUndo();
        View().DeactivateInPlaceItem(FALSE);
        EXPECT_EQ(Doc().GetUndoCount(), 0);
        item->Leave();
    }
}

// Deletes records directly and checks whether the document's release flag was up while their
// snapshots were destroyed.
TEST_F(Undo, GeometricRecordsReleaseTheirSnapshotsUnderTheReleaseFlag)
{
    // An object that notes the flag when it is destroyed.
    struct Noting : CPalObj {
        Noting(CPalDoc* pDoc, int* pSeen) : m_pDoc(pDoc), m_pSeen(pSeen) {}
        // Writes 1 or 0, so a remaining -1 means that the snapshot was never destroyed.
        ~Noting() override { *m_pSeen = m_pDoc->m_bGeometricRelease ? 1 : 0; }
        CPalDoc* m_pDoc;
        int* m_pSeen;
    };
    // Paste is the counterexample: its snapshots are freed as well, but with the flag down.
    for (int kind : {UNDO_MOVE, UNDO_ROTATE, UNDO_RESIZE, UNDO_STYLE, UNDO_ARRANGE, UNDO_FLIP, UNDO_PASTE}) {
        int seen = -1;
        CPalUndo* u = Record(kind);
        u->m_pSnapshots = new CObList;
        u->m_pSnapshots->AddTail(new Noting(&Doc(), &seen));
        delete u;
        EXPECT_EQ(seen, kind == UNDO_PASTE ? 0 : 1) << kind;
        // The flag must be down again after each record, or later deletions would be taken for
        // part of a release.
        EXPECT_FALSE(Doc().m_bGeometricRelease);
    }
}

} // namespace
