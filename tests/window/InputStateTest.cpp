// What the queue tells about the input behind the message being handled: where the pointer was
// (GetMessagePos) for every kind of message and for input the toolkit's own widgets take, and the
// key state (GetKeyState) after keys that went to a menu or a message box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/QtWindow.h"
#include "platform/window/WndImpl.h"
#include "tests/common/DisplayRun.h"
#include "tests/window/WindowTestSupport.h"

using wintest::CTestWnd;

namespace inputstatetest {

constexpr UINT kProbe = WM_USER + 40;

CPoint PosOfLastMessage()
{
    const DWORD pos = GetMessagePos();
    return CPoint(static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos)));
}

TEST(MessagePosition, EveryKindOfMessageTellsWhereThePointerWas)
{
    struct Case {
        const char* what;
        UINT message;
        std::function<void(CTestWnd&)> make;
        // A posted message keeps the place of its posting; a timer or a paint message is made
        // when it is taken.
        bool movedAfterwards;
    };
    const std::vector<Case> cases = {
        {"posted", kProbe, [](CTestWnd& w) { w.PostMessage(kProbe, 0, 0); }, true},
        {"timer", WM_TIMER, [](CTestWnd& w) { w.SetTimer(7, 10); }, false},
        {"paint", WM_PAINT, [](CTestWnd& w) { w.Invalidate(); }, false},
    };
    CTestWnd w;
    UINT wanted = 0;
    bool seen = false;
    CPoint at(-1, -1);
    w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m != wanted || seen)
            return 0;
        seen = true;
        at = PosOfLastMessage();
        if (m == WM_TIMER)
            w.KillTimer(7);
        if (m == WM_PAINT)
            w.ValidateRect(nullptr);
        handled = true;
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    wintest::DrainMessages();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++n;
        const CPoint pointer(100 + 31 * n, 50 + 17 * n);
        ASSERT_TRUE(SetCursorPos(pointer.x, pointer.y));
        wanted = c.message;
        seen = false;
        c.make(w);
        if (c.movedAfterwards)
            SetCursorPos(pointer.x + 200, pointer.y + 200);
        ASSERT_TRUE(wintest::PumpUntil([&] { return seen; })) << "the message never came";
        EXPECT_EQ(at, pointer);
    }
}

// Input is the capture's when the queue hands it out, as the system assigns it: a release on a
// window's frame or over another window that came before the capture was taken (a tracking loop
// begun by a press on the frame) is the capture's client release, at its place in the capture's
// client area; a message the program posted itself, and a press, stay where they were sent.
TEST(MouseCapture, MovesAndReleasesQueuedBeforeTheCaptureAreTheCapturesInput)
{
    CTestWnd top, other;
    ASSERT_TRUE(top.CreateTop(300, 200));
    ASSERT_TRUE(other.CreateTop(300, 200));
    other.SetWindowPos(nullptr, 400, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    wintest::DrainMessages();
    CPoint origin(0, 0);
    top.ClientToScreen(&origin);
    struct Seen {
        HWND hwnd;
        UINT message;
        CPoint at;
    };
    std::vector<Seen> seen;
    for (CTestWnd* w : {&top, &other})
        w->onMessage = [&seen, w](UINT m, WPARAM, LPARAM lp, bool&) -> LRESULT {
            if (m == WM_MOUSEMOVE || m == WM_LBUTTONUP || m == WM_LBUTTONDOWN || m == WM_NCLBUTTONUP ||
                m == WM_NCMOUSEMOVE || m == kProbe)
                seen.push_back({w->m_hWnd, m, CPoint(GET_X_LPARAM(lp), GET_Y_LPARAM(lp))});
            return 0;
        };
    const QPoint far(origin.x + 450, origin.y + 30), edge(origin.x - 2, origin.y + 40);
    mvwin::PostInput(top.m_hWnd, WM_NCMOUSEMOVE, HTBORDER, MAKELPARAM(edge.x(), edge.y()), edge);
    mvwin::PostInput(other.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 30), far);
    mvwin::PostInput(other.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(50, 30), far);
    mvwin::PostInput(top.m_hWnd, WM_NCLBUTTONUP, HTBORDER, MAKELPARAM(edge.x(), edge.y()), edge);
    other.PostMessage(kProbe, 0, MAKELPARAM(7, 8));
    top.SetCapture();
    wintest::DrainMessages();
    ReleaseCapture();
    top.onMessage = nullptr;
    other.onMessage = nullptr;
    ASSERT_EQ(seen.size(), 5u);
    const Seen expected[] = {
        {top.m_hWnd, WM_MOUSEMOVE, CPoint(-2, 40)},
        {other.m_hWnd, WM_LBUTTONDOWN, CPoint(50, 30)},
        {top.m_hWnd, WM_MOUSEMOVE, CPoint(450, 30)},
        {top.m_hWnd, WM_LBUTTONUP, CPoint(-2, 40)},
        {other.m_hWnd, kProbe, CPoint(7, 8)},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].hwnd, expected[i].hwnd);
        EXPECT_EQ(seen[i].message, expected[i].message);
        EXPECT_EQ(seen[i].at, expected[i].at);
    }
}

// A right press on a tree control is the toolkit's own input: its notification tells the press's
// place, whatever message the queue handed out last (a timer's here).
TEST(MessagePosition, AClickOnAControlTellsItsPlaceToTheNotification)
{
    CTestWnd top;
    bool ticked = false;
    std::vector<std::pair<UINT, CPoint>> told;
    top.onMessage = [&](UINT m, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (m == WM_TIMER) {
            ticked = true;
            top.KillTimer(3);
            handled = true;
        } else if (m == WM_NOTIFY) {
            const UINT code = reinterpret_cast<NMHDR*>(lp)->code;
            if (code == NM_RCLICK || code == NM_CLICK)
                told.emplace_back(code, PosOfLastMessage());
        }
        return 0;
    };
    ASSERT_TRUE(top.CreateTop(300, 200));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 180), &top, 55));
    for (const char* label : {"one", "two", "three"})
        tree.InsertItem(label);
    QWidget* client = MvWindowClientWidget(tree.m_hWnd);
    ASSERT_NE(client, nullptr);
    auto* view = client->findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    const struct {
        Qt::MouseButton button;
        UINT code;
        QPoint local;
    } presses[] = {{Qt::RightButton, NM_RCLICK, {30, 8}}, {Qt::LeftButton, NM_CLICK, {40, 30}}};
    for (const auto& p : presses) {
        ticked = false;
        top.SetTimer(3, 10);
        ASSERT_TRUE(wintest::PumpUntil([&] { return ticked; }));
        told.clear();
        const QPoint global = view->viewport()->mapToGlobal(p.local);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p.local), QPointF(global), p.button, p.button,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p.local), QPointF(global), p.button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, p.code);
        EXPECT_EQ(told[0].second, CPoint(global.x(), global.y()));
    }
}

// A busy program gets a quick drag's motions merged: a press and one move well past the drag
// distance begin the drag of a tree or a list at once, with no further move.
TEST(ItemDrag, OneMovePastTheDistanceBeginsTheDrag)
{
    CTestWnd top;
    std::vector<UINT> begun;
    top.onMessage = [&](UINT m, WPARAM, LPARAM lp, bool&) -> LRESULT {
        if (m == WM_NOTIFY) {
            const UINT code = reinterpret_cast<NMHDR*>(lp)->code;
            if (code == TVN_BEGINDRAG || code == LVN_BEGINDRAG)
                begun.push_back(code);
        }
        return 0;
    };
    ASSERT_TRUE(top.CreateTop(520, 220));
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 250, 200), &top, 55));
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(260, 10, 510, 200), &top, 56));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    for (const char* label : {"one", "two", "three"}) {
        tree.InsertItem(label);
        list.InsertItem(list.GetItemCount(), label);
    }
    wintest::DrainMessages();
    const struct {
        const char* what;
        HWND hwnd;
        UINT code;
    } cases[] = {{"tree", tree.m_hWnd, TVN_BEGINDRAG}, {"list", list.m_hWnd, LVN_BEGINDRAG}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* client = MvWindowClientWidget(c.hwnd);
        ASSERT_NE(client, nullptr);
        // The view shown (a list keeps one for each of its styles), not a header.
        QAbstractItemView* view = nullptr;
        for (QAbstractItemView* v : client->findChildren<QAbstractItemView*>())
            if (v->isVisible() && !qobject_cast<QHeaderView*>(v))
                view = v;
        ASSERT_NE(view, nullptr);
        const QModelIndex second = view->model()->index(1, 0);
        ASSERT_FALSE(view->visualRect(second).isEmpty());
        const QPoint at = view->visualRect(second).center(), to = at + QPoint(0, 40);
        auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(local), QPointF(view->viewport()->mapToGlobal(local)), button, held,
                          Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        };
        begun.clear();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        EXPECT_EQ(begun, std::vector<UINT>{c.code});
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // A move within the distance begins nothing.
        begun.clear();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, at + QPoint(0, 1), Qt::NoButton, Qt::LeftButton);
        EXPECT_TRUE(begun.empty());
        send(QEvent::MouseButtonRelease, at + QPoint(0, 1), Qt::LeftButton, Qt::NoButton);
    }
}

// On a busy machine the release of Shift after Shift+F10 is queued before the menu comes up. The
// menu's loop takes it, as the system's does: the command the menu gives reads Shift as let go.
TEST(KeyState, AShiftReleaseQueuedBeforeAMenuCountsForItsCommand)
{
    CTestWnd w;
    ASSERT_TRUE(w.CreateTop());
    wintest::DrainMessages();
    w.PostMessage(WM_KEYDOWN, VK_SHIFT, mvwin::KeyModsBits(true, false, false));
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, w.m_hWnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    ASSERT_TRUE(GetKeyState(VK_SHIFT) < 0);
    w.PostMessage(WM_KEYUP, VK_SHIFT, mvwin::KeyModsBits(false, false, false));
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, "&Delete");
    bool shiftAtTheMenu = true;
    MvSetModalHook([&](MvModalQuestion& q) {
        shiftAtTheMenu = GetKeyState(VK_SHIFT) < 0;
        return q.kind == MV_MODAL_POPUPMENU ? 100 : IDCANCEL;
    });
    const UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &w);
    MvSetModalHook(nullptr);
    EXPECT_EQ(chosen, 100u);
    EXPECT_FALSE(shiftAtTheMenu) << "Shift read as held by the command the menu gave";
    EXPECT_FALSE(PeekMessage(&m, w.m_hWnd, WM_KEYUP, WM_KEYUP, PM_NOREMOVE)) << "the releases stayed queued";
}

// ---- a real menu and message box need a display ----

class KeyStateOnDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (KeyStateUnderX starts it)";
    }
};

// Shift went down with F10 in a window of ours (a queued key), then a menu or a message box opened
// and took the keys that followed. What the key state reads once it has closed. On a busy editor
// Shift+F10 may still be queued when the menu opens (the toolkit's tree opened it): taken after the
// menu, those older keys do not turn the state back to Shift held.
TEST_F(KeyStateOnDisplay, ShiftFollowsTheKeysAMenuOrAMessageBoxTook)
{
    CTestWnd w;
    ASSERT_TRUE(w.CreateTop());
    QWidget* client = MvWindowClientWidget(w.m_hWnd);
    ASSERT_NE(client, nullptr);
    struct Key {
        QEvent::Type type;
        int key;
        Qt::KeyboardModifiers mods;
    };
    const Key f10Up{QEvent::KeyRelease, Qt::Key_F10, Qt::ShiftModifier};
    const Key shiftUp{QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier};
    const Key shiftDown{QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier};
    struct Case {
        const char* what;
        bool box; // a message box, else a menu
        std::vector<Key> keys;
        bool held;
        bool takenAfter = false; // Shift+F10 still queued while the menu or box is up
    };
    const std::vector<Case> cases = {
        {"menu, Shift let go", false, {f10Up, shiftUp}, false},
        {"menu, Shift let go and pressed again", false, {f10Up, shiftUp, shiftDown}, true},
        {"message box, Shift let go", true, {f10Up, shiftUp}, false},
        {"menu, Shift let go, Shift+F10 taken after it", false, {f10Up, shiftUp}, false, true},
        {"menu, Shift let go and pressed again, Shift+F10 taken after it",
         false,
         {f10Up, shiftUp, shiftDown},
         true,
         true},
        {"message box, Shift let go, Shift+F10 taken after it", true, {f10Up, shiftUp}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shift+F10 pressed in our window: queued, and held once taken.
        for (const Key& k : {Key{QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier},
                             Key{QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier}}) {
            QKeyEvent e(k.type, k.key, k.mods);
            QApplication::sendEvent(client, &e);
        }
        if (!c.takenAfter) {
            wintest::DrainMessages();
            ASSERT_LT(GetKeyState(VK_SHIFT), 0) << "Shift from the queue does not read as held";
        }

        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* up = c.box ? QApplication::activeModalWidget() : QApplication::activePopupWidget();
            if (!up || !up->isVisible() || opened)
                return;
            opened = true;
            for (const Key& k : c.keys) {
                QKeyEvent e(k.type, k.key, k.mods);
                QApplication::sendEvent(up, &e);
            }
            up->close();
        });
        poll.start(20);
        if (c.box) {
            ::MessageBox(w.m_hWnd, "Go on?", "question", MB_YESNO);
        } else {
            CMenu menu;
            ASSERT_TRUE(menu.CreatePopupMenu());
            menu.AppendMenu(MF_STRING, 601, "Delete");
            menu.TrackPopupMenu(TPM_RETURNCMD, 40, 40, &w);
        }
        poll.stop();
        ASSERT_TRUE(opened) << "the " << (c.box ? "message box" : "menu") << " never opened";
        wintest::DrainMessages(); // what stayed queued, taken as the loop goes on to the command
        EXPECT_EQ(GetKeyState(VK_SHIFT) < 0, c.held);
        // Let go for the next case, as a queued key.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(client, &release);
        wintest::DrainMessages();
    }
}

TEST(KeyStateUnderX, ShiftAfterAMenuOrAMessageBoxOnARealDisplay)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("KeyStateOnDisplay.*", "[  PASSED  ] 1 test."));
}

} // namespace inputstatetest
