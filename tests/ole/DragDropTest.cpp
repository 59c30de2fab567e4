// Drag and drop on the toolkit's: a registered target hears the toolkit's drag events as its
// calls with client points and MK_ key states, reads the formats other programs and this one
// send, and answers effects within what the source allows; a drag of a data source asks its drop
// source at every step, and a file written when the source sees the drop is there when the target
// reads it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/ole/DragDrop.h"
#include "platform/shell/FileOp.h"
#include "platform/base/Exceptions.h"
#include "platform/window/MessageBox.h"
#include "platform/window/QtWindow.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestSupport.h"

namespace dragdroptest {

// What a target heard, one line a call.
class RecordingTarget : public COleDropTarget {
public:
    // The answer to an enter is m_answer, like the answer to an over. The data is read here
    // already and again in OnDrop, so m_files and m_text are filled even when the drag later
    // leaves.
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* pData, DWORD keys, CPoint pt) override
    {
        Note("enter", keys, pt);
        Read(pData);
        return m_answer;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD keys, CPoint pt) override
    {
        Note("over", keys, pt);
        return m_answer;
    }
    // The third argument of the note is an effect here, not a key state. m_answer plays no part in
    // a drop; m_take alone decides whether the data counts as taken.
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT effect, CPoint pt) override
    {
        Note("drop", effect, pt);
        Read(pData);
        // Runs after the call is noted and the data read, so a hook that throws still leaves both
        // on record, while no answer is returned.
        if (m_onDrop)
            m_onDrop(pData);
        return m_take;
    }
    void OnDragLeave(CWnd*) override { m_calls.push_back("leave"); }

    // Builds lines such as "over <value> 12,34". The value is the key state for enter and over and
    // the effect for drop, so expected lines must be built with the matching constant.
    void Note(const char* what, DWORD value, CPoint pt)
    {
        m_calls.push_back(std::string(what) + " " + std::to_string(value) + " " + std::to_string(pt.x) + "," +
                          std::to_string(pt.y));
    }
    // The files and the texts the data offers, as the program's code reads them.
    void Read(COleDataObject* pData)
    {
        // Cleared first, so the members describe the latest read only; a format that is not
        // offered leaves its member empty instead of keeping what the enter found.
        m_files.clear();
        m_text.clear();
        if (HGLOBAL h = pData->GetGlobalData(CF_HDROP)) {
            auto drop = reinterpret_cast<HDROP>(h);
            // The index 0xFFFFFFFF asks for the number of files instead of a name.
            const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < n; ++i) {
                // With no buffer the call returns the length without the closing zero, hence the
                // one added: "/tmp/c.bmp" has 10 characters and gets a buffer of 11.
                std::vector<char> buf(DragQueryFile(drop, i, nullptr, 0) + 1);
                DragQueryFile(drop, i, buf.data(), static_cast<UINT>(buf.size()));
                m_files.emplace_back(buf.data());
            }
            // Releases the block behind the handle, which is why this branch has no GlobalFree as
            // the text branch below does.
            DragFinish(drop);
        }
        if (HGLOBAL h = pData->GetGlobalData(CF_TEXT)) {
            // The text is copied up to its closing zero before the block is unlocked and freed;
            // the pointer is not valid after that.
            m_text = static_cast<const char*>(GlobalLock(h));
            GlobalUnlock(h);
            GlobalFree(h);
        }
    }

    // Returned from enter and over. Tests set it before Deliver or Run to play a target that
    // moves, links or refuses.
    DROPEFFECT m_answer = DROPEFFECT_COPY;
    BOOL m_take = TRUE;
    // Called inside OnDrop, while the data object is still valid; tests use it to look at the
    // data, to read a file or to throw.
    std::function<void(COleDataObject*)> m_onDrop;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_files;
    std::string m_text;
};

class DropTarget : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "target", WS_OVERLAPPED | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                                   nullptr));
        ASSERT_TRUE(m_target.Register(&m_wnd));
        // Events are sent straight to this widget, so the positions given to Deliver are already
        // client points of the window.
        m_widget = MvWindowClientWidget(m_wnd.m_hWnd);
        ASSERT_NE(nullptr, m_widget);
    }
    void TearDown() override
    {
        // The target is taken off while its window still exists; the window goes after it.
        m_target.Revoke();
        m_wnd.DestroyWindow();
    }
    // The events the toolkit sends a widget as a drag passes: enter, a move, and the drop or a
    // leave; the answer of the last.
    Qt::DropAction Deliver(const QMimeData& md, QPoint at, Qt::DropActions actions, Qt::KeyboardModifiers mods,
                           bool drop = true)
    {
        // sendEvent runs the handlers before it returns, so the recorded calls can be checked
        // right after Deliver, and md only has to live as long as the call.
        QDragEnterEvent enter(at, actions, &md, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(m_widget, &enter);
        QDragMoveEvent move(at, actions, &md, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(m_widget, &move);
        if (!drop) {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(m_widget, &leave);
            // A leave event carries no action, so the result comes from the move. An event keeps
            // an action even when nobody accepted it, so acceptance is tested first.
            return move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        }
        // The drop is sent with no button held, as the button has just been released. That is why
        // the key state of the last calls lacks MK_LBUTTON.
        QDropEvent dropEvent(at, actions, &md, Qt::NoButton, mods);
        QCoreApplication::sendEvent(m_widget, &dropEvent);
        return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
    }

    CWnd m_wnd;
    RecordingTarget m_target;
    QWidget* m_widget = nullptr;
};

TEST_F(DropTarget, FilesFromAnotherProgramArriveAsADroppedFileListWithTheKeysAndClientPoint)
{
    QMimeData md;
    md.setUrls({QUrl::fromLocalFile("/tmp/a b.jpg"), QUrl::fromLocalFile("/tmp/c.bmp"),
                QUrl("https://example.org/x.png")});
    EXPECT_EQ(Qt::CopyAction, Deliver(md, QPoint(12, 34), Qt::CopyAction | Qt::MoveAction,
                                      Qt::ControlModifier | Qt::ShiftModifier));
    const std::vector<std::string> files{"/tmp/a b.jpg", "/tmp/c.bmp"};
    EXPECT_EQ(files, m_target.m_files); // a remote address is no file
    const std::string keys = std::to_string(MK_LBUTTON | MK_SHIFT | MK_CONTROL);
    const std::string dropKeys = std::to_string(MK_SHIFT | MK_CONTROL);
    // Three events make four calls: the drop event first asks OnDragOver once more, with the keys
    // as they are at the release, and only then calls OnDrop with the effect agreed on.
    const std::vector<std::string> calls{"enter " + keys + " 12,34", "over " + keys + " 12,34",
                                         "over " + dropKeys + " 12,34",
                                         "drop " + std::to_string(DROPEFFECT_COPY) + " 12,34"};
    EXPECT_EQ(calls, m_target.m_calls);
}

TEST_F(DropTarget, TextAndTheProgramsFormatsAreOfferedUnderTheirNames)
{
    const CLIPFORMAT rich = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Rich Text Format"));
    const CLIPFORMAT list = static_cast<CLIPFORMAT>(RegisterClipboardFormat("String List"));
    const CLIPFORMAT descriptor = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Object Descriptor"));
    const CLIPFORMAT own = static_cast<CLIPFORMAT>(RegisterClipboardFormat("Mirovel"));
    QMimeData md;
    md.setText("plain words");
    // Rich text travels under its MIME type and must appear under the registered name "Rich Text
    // Format"; the other three formats below keep the same name on both sides.
    md.setData("text/rtf", "{\\rtf1 words}");
    // The literal is split because a hex escape takes in as many hex digits as follow: "\x02ab"
    // would be read as one character. The length 4 is given because the data is binary.
    md.setData("String List", QByteArray("\x01\x02" "ab", 4));
    md.setData("Object Descriptor", QByteArray(52, '\0'));
    md.setData("Mirovel", "own");
    struct Seen {
        BOOL text, rich, list, descriptor, own, files;
    } seen{};
    // Deliver runs this before it returns, so capturing the locals by reference is sound. An
    // ASSERT that fails leaves only the lambda; seen is filled first so that the checks after
    // Deliver still mean something.
    m_target.m_onDrop = [&](COleDataObject* d) {
        seen = {d->IsDataAvailable(CF_TEXT), d->IsDataAvailable(rich), d->IsDataAvailable(list),
                d->IsDataAvailable(descriptor), d->IsDataAvailable(own), d->IsDataAvailable(CF_HDROP)};
        HGLOBAL h = d->GetGlobalData(rich);
        ASSERT_NE(nullptr, h);
        // GlobalSize is used as the text length, so the block must hold exactly the 13 bytes sent,
        // with no closing zero or padding counted in.
        EXPECT_EQ(std::string("{\\rtf1 words}"), std::string(static_cast<const char*>(GlobalLock(h)), GlobalSize(h)));
        GlobalUnlock(h);
        GlobalFree(h);
        // The returned file object belongs to the caller and is deleted below.
        CFile* f = d->GetFileData(list);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(4u, f->GetLength());
        delete f;
    };
    EXPECT_EQ(Qt::CopyAction, Deliver(md, QPoint(1, 2), Qt::CopyAction, Qt::NoModifier));
    EXPECT_TRUE(seen.text && seen.rich && seen.list && seen.descriptor && seen.own);
    EXPECT_FALSE(seen.files);
    EXPECT_EQ("plain words", m_target.m_text);
}

TEST_F(DropTarget, EffectsAreKeptWithinWhatTheSourceAllows)
{
    QMimeData md;
    md.setText("x");
    // The answer is what the target returns from enter and over, allowed is what the source
    // permits, and expected is the action the drop event must end with.
    struct Case {
        DROPEFFECT answer;
        Qt::DropActions allowed;
        Qt::DropAction expected;
    };
    const Case cases[] = {
        {DROPEFFECT_MOVE, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction},
        {DROPEFFECT_MOVE, Qt::CopyAction, Qt::CopyAction},    // a move the source refuses is a copy
        {DROPEFFECT_COPY, Qt::MoveAction, Qt::MoveAction},    // and a copy a move
        {DROPEFFECT_LINK, Qt::CopyAction, Qt::IgnoreAction},  // a link nobody allows is refused
        {DROPEFFECT_NONE, Qt::CopyAction, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the last call looked at below belongs to this case.
        m_target.m_calls.clear();
        m_target.m_answer = c.answer;
        EXPECT_EQ(c.expected, Deliver(md, QPoint(5, 5), c.allowed, Qt::NoModifier)) << c.answer;
        // A refused drop is a leave; the drop itself is not called.
        const bool dropped = !m_target.m_calls.empty() && m_target.m_calls.back().rfind("drop", 0) == 0;
        EXPECT_EQ(c.expected != Qt::IgnoreAction, dropped) << c.answer;
    }
}

TEST_F(DropTarget, ADropTheTargetDoesNotTakeAndAPassingDragAnswerNone)
{
    QMimeData md;
    md.setText("x");
    // m_answer stays at copy, so the drag is accepted and OnDrop is reached; its FALSE alone turns
    // the result into no action.
    m_target.m_take = FALSE;
    EXPECT_EQ(Qt::IgnoreAction, Deliver(md, QPoint(5, 5), Qt::CopyAction, Qt::NoModifier));
    m_target.m_calls.clear();
    Deliver(md, QPoint(7, 8), Qt::CopyAction, Qt::AltModifier, false);
    const std::string keys = std::to_string(MK_LBUTTON | MK_ALT);
    const std::vector<std::string> calls{"enter " + keys + " 7,8", "over " + keys + " 7,8", "leave"};
    EXPECT_EQ(calls, m_target.m_calls);
}

// NoteReport is passed as a plain function pointer and cannot capture anything, so the texts it
// gets are kept in a static list.
std::vector<std::string>& Reported()
{
    static std::vector<std::string> texts;
    return texts;
}
int NoteReport(LPCTSTR text, UINT)
{
    Reported().emplace_back(text);
    return IDOK;
}

TEST_F(DropTarget, AFailureInsideTheDropIsReportedAndTakesNothing)
{
    QMimeData md;
    md.setText("x");
    // The list is static and outlives a single test, so it is emptied before use.
    Reported().clear();
    MvSetErrorReporter(&NoteReport);
    // The exception must be caught before it reaches the toolkit's event dispatch. Deliver then
    // returns normally with no action, and the failure arrives as a text at the reporter.
    m_target.m_onDrop = [](COleDataObject*) { AfxThrowArchiveException(CArchiveException::endOfFile); };
    EXPECT_EQ(Qt::IgnoreAction, Deliver(md, QPoint(5, 5), Qt::CopyAction, Qt::NoModifier));
    // The reporter is set for the whole process; it is put back before the texts are compared. The
    // EXPECT above does not end the test, so this line is reached even when it fails.
    MvSetErrorReporter(nullptr);
    EXPECT_EQ(std::vector<std::string>{"The data ended unexpectedly; it is truncated or damaged."}, Reported());
}

// A drop comes through the toolkit's events, not as a message: the thread's loop is woken all the
// same, so that its idle work (command states, the status bar) follows what the drop changed.
TEST_F(DropTarget, ADropWakesTheMessageLoop)
{
    QMimeData md;
    md.setUrls({QUrl::fromLocalFile("/tmp/a.png")});
    for (const bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "passed over");
        // Removes what creating the window or the previous round left in the queue, so a WM_NULL
        // found below stems from this delivery.
        mvtest::DrainMessages();
        Deliver(md, QPoint(5, 5), Qt::CopyAction, Qt::NoModifier, drop);
        // What is waiting now, handled (a paint stays until it is).
        bool woken = false;
        MSG msg;
        // The loop does not stop at the first WM_NULL but empties the queue, noting on the way
        // whether one was there.
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            woken = woken || msg.message == WM_NULL;
            ::DispatchMessage(&msg);
        }
        EXPECT_EQ(woken, drop);
    }
}

TEST_F(DropTarget, ARevokedWindowTakesNoDrops)
{
    m_target.Revoke();
    EXPECT_FALSE(m_widget->acceptDrops());
    QMimeData md;
    md.setText("x");
    Deliver(md, QPoint(5, 5), Qt::CopyAction, Qt::NoModifier);
    EXPECT_TRUE(m_target.m_calls.empty());
    // Revoke leaves the target fit for a new registration, while a second Register without a
    // Revoke in between is refused.
    EXPECT_TRUE(m_target.Register(&m_wnd));
    EXPECT_FALSE(m_target.Register(&m_wnd)); // once is enough
}

// ---- the drag -----------------------------------------------------------------------------------
// A source that writes its file when it sees the drop, as a delayed rendering does, and counts
// what it was told.
class WritingSource : public COleDropSource {
public:
    explicit WritingSource(std::string path) : m_path(std::move(path)) {}
    // Leaves the decision to the base class unless a cancel is scripted. The file is written
    // before DRAGDROP_S_DROP is returned, because the target's OnDrop follows that answer and
    // reads the file.
    SCODE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        ++m_asked;
        // Questions are counted from 1, so m_cancelAt = 0 means no scripted cancel, and 3 cancels
        // at the third question without asking the base class.
        if (m_cancelAt && m_asked == m_cancelAt)
            return DRAGDROP_S_CANCEL;
        const SCODE r = COleDropSource::QueryContinueDrag(escape, keys);
        // A release is answered with DRAGDROP_S_DROP even where nothing accepts the data; the last
        // feedback tells the two cases apart, so no file is left behind for a refused drop.
        if (r == DRAGDROP_S_DROP && m_lastFeedback != DROPEFFECT_NONE)
            mvtest::WriteFile(m_path, "dropped bytes");
        return r;
    }
    SCODE GiveFeedback(DROPEFFECT effect) override
    {
        m_lastFeedback = effect;
        return COleDropSource::GiveFeedback(effect);
    }
    std::string m_path;
    int m_asked = 0;
    int m_cancelAt = 0;
    // Starts as none, so a release before any feedback writes nothing.
    DROPEFFECT m_lastFeedback = DROPEFFECT_NONE;
};

class Drag : public DropTarget {
protected:
    void SetUp() override
    {
        DropTarget::SetUp();
        // This window starts at x = 500 while the target ends at 40 + 300 = 340, so the two do not
        // overlap and a drag has to cross from one to the other.
        ASSERT_TRUE(m_from.CreateEx(0, nullptr, "source", WS_OVERLAPPED | WS_VISIBLE, 500, 40, 200, 200, nullptr,
                                    nullptr));
        // Only the path is made here, not the file; its existence later shows that the source
        // wrote it. The blank checks that such names survive the file list.
        m_path = mvtest::MakeTempDir("drag") + "/part drag.bmp";
        m_target.m_onDrop = [this](COleDataObject*) { m_seenAtDrop = mvtest::ReadFile(m_path); };
    }
    void TearDown() override
    {
        m_from.DestroyWindow();
        DropTarget::TearDown();
    }
    // Steps from the source's window to a screen point, then a release or Escape there.
    DROPEFFECT Run(WritingSource& source, POINT end, bool escape)
    {
        COleDataSource data;
        // The list names the file before it exists, as in a delayed rendering.
        data.CacheGlobalData(CF_HDROP, MvMakeDropFiles({CString(m_path.c_str())}));
        // start is a client point of the source window and is converted below; end is already a
        // screen point. For OnTarget(60, 70) the middle step falls on client point 55,65 of the
        // target.
        CPoint start(20, 20), mid(end.x - 5, end.y - 5);
        m_from.ClientToScreen(&start);
        std::vector<MvDragStep> steps{{start, MK_LBUTTON, FALSE}, {mid, MK_LBUTTON, FALSE}, {end, MK_LBUTTON, FALSE}};
        // Escape is a step with the button still down and the flag set; a release is a step with
        // no keys. Both happen at the end point.
        steps.push_back(escape ? MvDragStep{end, MK_LBUTTON, TRUE} : MvDragStep{end, 0, FALSE});
        // The script has to be in place before DoDragDrop, which takes its steps from it.
        MvScriptNextDrag(steps);
        return data.DoDragDrop(DROPEFFECT_COPY, nullptr, &source);
    }
    CPoint OnTarget(int x, int y)
    {
        CPoint p(x, y);
        m_wnd.ClientToScreen(&p);
        return p;
    }

    CWnd m_from;
    std::string m_path;
    std::string m_seenAtDrop;
};

TEST_F(Drag, TheFileIsWrittenAtTheDropBeforeTheTargetReadsIt)
{
    WritingSource source(m_path);
    EXPECT_EQ(DROPEFFECT_COPY, Run(source, OnTarget(60, 70), false));
    EXPECT_EQ("dropped bytes", m_seenAtDrop);
    ASSERT_EQ(1u, m_target.m_files.size());
    EXPECT_EQ(m_path, m_target.m_files[0]);
    // Run was given a screen point; the target must get it back as the client point 60,70.
    EXPECT_EQ("drop " + std::to_string(DROPEFFECT_COPY) + " 60,70", m_target.m_calls.back());
}

TEST_F(Drag, EscapeAReleaseOverNothingAndTheSourcesOwnCancelWriteNothing)
{
    {
        WritingSource source(m_path);
        EXPECT_EQ(DROPEFFECT_NONE, Run(source, OnTarget(60, 70), true));
        EXPECT_EQ("leave", m_target.m_calls.back());
    }
    {
        WritingSource source(m_path);
        // The target's window ends at 340,240 and the source's at 700,240, so this point lies
        // outside both.
        EXPECT_EQ(DROPEFFECT_NONE, Run(source, CPoint(900, 700), false)); // no window there
    }
    {
        // Drops the "leave" recorded by the Escape run, which could otherwise satisfy the check
        // below.
        m_target.m_calls.clear();
        WritingSource source(m_path);
        source.m_cancelAt = 3;
        EXPECT_EQ(DROPEFFECT_NONE, Run(source, OnTarget(60, 70), false));
        EXPECT_EQ("leave", m_target.m_calls.back());
        EXPECT_EQ(3, source.m_asked); // no question after the cancel
    }
    {
        WritingSource source(m_path);
        // The release still asks the source, but its last feedback was none, so it writes nothing.
        m_target.m_answer = DROPEFFECT_NONE; // a target that refuses
        EXPECT_EQ(DROPEFFECT_NONE, Run(source, OnTarget(60, 70), false));
    }
    // All four runs share this path, so one check at the end covers them.
    EXPECT_FALSE(std::filesystem::exists(m_path));
    EXPECT_TRUE(m_seenAtDrop.empty());
}

TEST(DropSource, TheButtonThatDragsDropsAndTheOtherCancels)
{
    COleDropSource s;
    // A modifier key does not matter: the drag goes on while the left button is held, and the next
    // line drops once it is up, Control still down.
    EXPECT_EQ(S_OK, s.QueryContinueDrag(FALSE, MK_LBUTTON | MK_CONTROL));
    EXPECT_EQ(DRAGDROP_S_DROP, s.QueryContinueDrag(FALSE, MK_CONTROL));
    EXPECT_EQ(DRAGDROP_S_CANCEL, s.QueryContinueDrag(TRUE, MK_LBUTTON));
    // A second button cancels although the dragging button is still held.
    EXPECT_EQ(DRAGDROP_S_CANCEL, s.QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON));
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, s.GiveFeedback(DROPEFFECT_COPY));
}

} // namespace dragdroptest
