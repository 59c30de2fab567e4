// Windows: relations, geometry, visibility, destruction, focus, capture, scroll bars and the
// pre-translation chain.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "platform/window/QtWindow.h"
#include "platform/window/WndImpl.h"
#include "tests/window/WindowTestSupport.h"

using wintest::CTestWnd;

namespace {

// Drives the window layer through its CWnd and Win32-style calls and compares the messages, states
// and pixels that result. Windows report in two ways: CNamedWnd appends lines to g_events, and
// CTestWnd passes its messages to an onMessage callback, which counts them or changes what they
// carry. g_events is shared between tests, so a test that reads it clears it first. Input comes as
// direct calls, hand-built messages or toolkit key events, and queued messages are drained before
// their effects are checked.
std::vector<std::string> g_events;

// Records what happens to it under a name.
class CNamedWnd : public CWnd {
public:
    explicit CNamedWnd(std::string name, bool selfDeleting = false)
        : m_name(std::move(name)), m_self(selfDeleting)
    {
    }
    BOOL m_eat = FALSE; // swallow messages in PreTranslateMessage
    BOOL PreTranslateMessage(MSG*) override
    {
        // Noted before the answer is given, so a window that swallows the message still appears in
        // the list.
        g_events.push_back("pre " + m_name);
        return m_eat;
    }

protected:
    // This and the other On... handlers are reached through the message map below, not as virtual
    // functions. The two for destruction pass on to CWnd, so its own handling still takes place.
    void OnDestroy()
    {
        g_events.push_back("destroy " + m_name);
        CWnd::OnDestroy();
    }
    void OnNcDestroy()
    {
        g_events.push_back("ncdestroy " + m_name);
        CWnd::OnNcDestroy();
    }
    void OnSetFocus(CWnd*) { g_events.push_back("setfocus " + m_name); }
    void OnKillFocus(CWnd*) { g_events.push_back("killfocus " + m_name); }
    void OnCaptureChanged(CWnd*) { g_events.push_back("capturechanged " + m_name); }
    // The last event noted for a window. The name is recorded before the deletion because m_name
    // goes with the object, and nothing may touch the object afterwards.
    void PostNcDestroy() override
    {
        g_events.push_back("gone " + m_name);
        if (m_self)
            delete this;
    }
    std::string m_name;
    // To be set just for objects made with new; a window on the stack would be destroyed a second
    // time at the end of its scope.
    bool m_self;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNamedWnd, CWnd)
ON_WM_DESTROY()
ON_WM_NCDESTROY()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

} // namespace

TEST(Windows, ChildrenTheirIdsAndCoordinates)
{
    CTestWnd top;
    ASSERT_TRUE(
        top.CreateEx(0, nullptr, "top", WS_OVERLAPPED | WS_VISIBLE, 30, 40, 300, 200, nullptr, nullptr));
    CWnd child, grandchild;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE | WS_BORDER, CRect(10, 20, 110, 90), &top, 5));
    ASSERT_TRUE(grandchild.Create(nullptr, "gc", WS_VISIBLE, CRect(3, 4, 33, 24), &child, 6));
    EXPECT_EQ(child.GetParent(), &top);
    EXPECT_EQ(grandchild.GetParent(), &child);
    EXPECT_EQ(top.GetDlgItem(5), &child);
    // The grandchild has the id 6, which the deep search on the next line does find.
    EXPECT_EQ(top.GetDlgItem(6), nullptr) << "only direct children";
    EXPECT_EQ(top.GetDescendantWindow(6), &grandchild);
    EXPECT_EQ(grandchild.GetTopLevelParent(), &top);
    EXPECT_TRUE(top.IsChild(&grandchild));
    EXPECT_FALSE(grandchild.IsChild(&top));
    EXPECT_EQ(CWnd::FromHandle(child.m_hWnd), &child);

    // A bordered child's client area is inside its border.
    CRect cr;
    child.GetClientRect(&cr);
    // The child is 100 by 70 and its border takes one pixel on each side, which leaves 98 by 68.
    EXPECT_EQ(cr, CRect(0, 0, 98, 68));
    // The same point through the screen and directly.
    CPoint p(7, 9), q(7, 9);
    // The way through the screen adds the top window's position and takes it off again, so the
    // result must not depend on where that window stands.
    grandchild.ClientToScreen(&p);
    top.ScreenToClient(&p);
    grandchild.MapWindowPoints(&top, &q, 1);
    EXPECT_EQ(p, q);
    // Child position, child border, grandchild position and the point itself add up to (21, 34).
    // Leaving out the border would give (20, 33).
    EXPECT_EQ(q, CPoint(10 + 1 + 3 + 7, 20 + 1 + 4 + 9));
    CRect wr;
    child.GetWindowRect(&wr);
    top.ScreenToClient(&wr);
    // The window rectangle includes the border, so it is the one given at creation, not the
    // smaller client area.
    EXPECT_EQ(wr, CRect(10, 20, 110, 90));
    child.MoveWindow(50, 60, 40, 30);
    child.GetWindowRect(&wr);
    top.ScreenToClient(&wr);
    // MoveWindow takes a width and a height while CRect takes edges: 50 + 40 and 60 + 30 both give
    // 90.
    EXPECT_EQ(wr, CRect(50, 60, 90, 90));

    CString text;
    child.SetWindowText("renamed");
    child.GetWindowText(text);
    EXPECT_EQ(text, CString("renamed"));
    EXPECT_EQ(child.GetWindowTextLength(), 7);
    char small[4];
    // The size counts the closing null, so a buffer of 4 holds three letters, and the return value
    // leaves the null out.
    EXPECT_EQ(child.GetWindowText(small, 4), 3);
    EXPECT_STREQ(small, "ren");
}

TEST(Windows, MenuTextIsCutToTheCallersBuffer)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 100, "&Rotate");
    struct Case {
        int size;
        int copied;
        const char* text;
    };
    // The size includes the closing null, while the count returned does not. A size of 1 has room
    // for the null alone, and 8 is the smallest that takes the seven characters of "&Rotate", its
    // ampersand included.
    const Case cases[] = {{1, 0, ""}, {4, 3, "&Ro"}, {8, 7, "&Rotate"}, {64, 7, "&Rotate"}};
    for (const Case& c : cases) {
        char buf[64];
        // Filled with a letter so that the string comparison fails unless the call writes the
        // closing null itself.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(::GetMenuString(menu.GetSafeHmenu(), 100, buf, c.size, MF_BYCOMMAND), c.copied) << c.size;
        EXPECT_STREQ(buf, c.text) << c.size;
    }
    EXPECT_EQ(::GetMenuString(menu.GetSafeHmenu(), 100, nullptr, 0, MF_BYCOMMAND), 7) << "length asked";
}

TEST(Windows, VisibilityAndEnablingFollowTheParents)
{
    CTestWnd top;
    ASSERT_TRUE(top.CreateTop());
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    EXPECT_TRUE(child.IsWindowVisible());
    top.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible()) << "a child of a hidden window is not visible";
    // Hiding the parent leaves the child's own style bit alone, which is why showing the parent is
    // enough to make the child visible again.
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    top.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
    // EnableWindow returns whether the window was disabled before the call, so the first call
    // gives FALSE and the later one TRUE.
    EXPECT_FALSE(child.EnableWindow(FALSE)) << "was enabled";
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_TRUE(child.EnableWindow(TRUE)) << "was disabled";
}

namespace {

// Asks the toolkit's widgets rather than the window's style, since they decide whether keys and
// clicks arrive. The outer and the client widget must both be enabled; a handle with no record or
// no outer widget counts as taking no input.
bool TakesInput(const CWnd& wnd)
{
    auto rec = mvwin::FindWnd(wnd.m_hWnd);
    return rec && rec->outer && rec->outer->isEnabled() && rec->client->isEnabled();
}

} // namespace

// A modal window is made first and its owner disabled afterwards (the file dialog with a child strip
// does so): the owned window and its controls keep taking input, as they do for a dialog made after
// the owner was disabled; one disabled on its own stays so.
TEST(Windows, AWindowOwnedByADisabledWindowKeepsItsOwnState)
{
    CTestWnd owner;
    ASSERT_TRUE(owner.CreateTop());
    CWnd dialog, refused;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 80,
                                owner.m_hWnd, nullptr));
    ASSERT_TRUE(refused.CreateEx(0, nullptr, "refused", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40, owner.m_hWnd,
                                 nullptr));
    CWnd button;
    ASSERT_TRUE(button.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 20, 10), &dialog, 1));
    // Disabled by itself before its owner is, so that enabling the owner again can show whether
    // this state was kept apart.
    refused.EnableWindow(FALSE);
    owner.EnableWindow(FALSE);
    EXPECT_FALSE(TakesInput(owner));
    EXPECT_TRUE(TakesInput(dialog));
    EXPECT_TRUE(TakesInput(button));
    EXPECT_FALSE(TakesInput(refused));
    EXPECT_TRUE(dialog.IsWindowEnabled());
    owner.EnableWindow(TRUE);
    EXPECT_TRUE(TakesInput(owner));
    EXPECT_TRUE(TakesInput(dialog));
    // Enabling the owner must not enable a window that was disabled by a call of its own.
    EXPECT_FALSE(TakesInput(refused));
}

// A plain show (the frame's activation after each opened file) keeps a maximised window maximised;
// a normal show restores it.
TEST(Windows, APlainShowKeepsTheWindowsState)
{
    CTestWnd top;
    ASSERT_TRUE(top.CreateTop(300, 200, WS_OVERLAPPEDWINDOW));
    top.ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_TRUE(top.IsZoomed());
    // Both commands show a window without naming a size state; they differ in whether they
    // activate it.
    for (int cmd : {SW_SHOW, SW_SHOWNA}) {
        top.ShowWindow(cmd);
        EXPECT_TRUE(top.IsZoomed()) << cmd;
        EXPECT_TRUE(top.GetStyle() & WS_MAXIMIZE) << cmd;
    }
    top.ShowWindow(SW_SHOWNORMAL);
    EXPECT_FALSE(top.IsZoomed());
    // Once restored, the window must not be maximised again by a plain show.
    top.ShowWindow(SW_SHOW);
    EXPECT_FALSE(top.IsZoomed());
}

// A window that leaves the screen while it is the active one hands the activation on at once, to
// its owner or else to the window active before it: the keys typed as it closes find a window that
// takes them, before the window manager has moved its focus.
TEST(Windows, TheActiveWindowLeavingHandsTheActivationOn)
{
    CTestWnd main;
    ASSERT_TRUE(main.CreateTop());
    std::vector<WPARAM> activations;
    main.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool&) -> LRESULT {
        // The low word tells how the window is activated or deactivated; the high word is about
        // being minimised and is dropped.
        if (m == WM_ACTIVATE)
            activations.push_back(LOWORD(wp));
        return 0;
    };
    CWnd owned, loose;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "owned", WS_POPUP | WS_CAPTION, 10, 10, 80, 60, main.m_hWnd, nullptr));
    ASSERT_TRUE(loose.CreateEx(0, nullptr, "loose", WS_POPUP | WS_CAPTION, 10, 10, 80, 60, nullptr, nullptr));
    // The owned window must hand over to its owner. The loose one has no owner and must fall back
    // on the window active before it.
    for (CWnd* w : {&owned, &loose}) {
        // Makes main the previously active window in both rounds, so the two rules lead to the
        // same expected window.
        main.SetActiveWindow();
        w->ShowWindow(SW_SHOW);
        ASSERT_EQ(CWnd::GetActiveWindow(), w);
        // Drops the message main got as it lost the activation, which leaves just what the hiding
        // causes.
        activations.clear();
        w->ShowWindow(SW_HIDE);
        EXPECT_EQ(CWnd::GetActiveWindow(), &main) << w->m_hWnd;
        EXPECT_EQ(activations, (std::vector<WPARAM>{WA_ACTIVE})) << w->m_hWnd;
    }
    // Destroyed while active, the same; a window that was not active takes nothing from the active one.
    loose.ShowWindow(SW_SHOW);
    // Shown without being activated, so loose stays the active window and hiding owned again must
    // change nothing.
    owned.ShowWindow(SW_SHOWNA);
    owned.ShowWindow(SW_HIDE);
    EXPECT_EQ(CWnd::GetActiveWindow(), &loose);
    loose.DestroyWindow();
    EXPECT_EQ(CWnd::GetActiveWindow(), &main);
    // An owner that takes no input is passed over.
    owned.ShowWindow(SW_SHOW);
    // Disabled while owned is active, so when owned is hidden its owner is there but cannot take
    // the keys.
    main.EnableWindow(FALSE);
    owned.ShowWindow(SW_HIDE);
    EXPECT_NE(CWnd::GetActiveWindow(), &main);
    main.EnableWindow(TRUE);
}

TEST(Windows, DestructionOrderAndSelfDeletingObjects)
{
    g_events.clear();
    auto* top = new CNamedWnd("top", true);
    ASSERT_TRUE(top->CreateEx(0, nullptr, "t", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    CNamedWnd child("child");
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), top, 1));
    CNamedWnd owned("owned");
    ASSERT_TRUE(owned.CreateEx(0, nullptr, "o", WS_POPUP, 0, 0, 10, 10, top->m_hWnd, nullptr));
    // Kept aside because the object is deleted inside DestroyWindow and top->m_hWnd may not be
    // read after that.
    HWND h = top->m_hWnd;
    top->DestroyWindow(); // deletes top
    EXPECT_FALSE(IsWindow(h));
    // The two objects on the stack outlive their windows, and their handles must have been
    // cleared.
    EXPECT_EQ(child.m_hWnd, nullptr);
    EXPECT_EQ(owned.m_hWnd, nullptr);
    // An owned window is finished completely before its owner hears of its own destruction. A
    // child goes between the owner's two messages: top is told first, while the child still
    // exists, and gets its last message after the child is gone.
    EXPECT_EQ(g_events, (std::vector<std::string>{"destroy owned", "ncdestroy owned", "gone owned",
                                                  "destroy top", "destroy child", "ncdestroy child",
                                                  "gone child", "ncdestroy top", "gone top"}));
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

TEST(Windows, FocusAndCaptureTellTheWindowsConcerned)
{
    CTestWnd top;
    ASSERT_TRUE(top.CreateTop());
    CNamedWnd a("a"), b("b");
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &top, 1));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_VISIBLE, CRect(20, 0, 30, 10), &top, 2));
    // Cleared once the windows exist, so events from their creation do not count.
    g_events.clear();
    a.SetFocus();
    b.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &b);
    a.SetCapture();
    b.SetCapture();
    EXPECT_EQ(CWnd::GetCapture(), &b);
    ReleaseCapture();
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The window losing the focus is told before the one gaining it. Capture has no message for
    // the gaining side: a hears of it when b takes the capture, and b when it is released.
    EXPECT_EQ(g_events, (std::vector<std::string>{"setfocus a", "killfocus a", "setfocus b",
                                                  "capturechanged a", "capturechanged b"}));
    b.EnableWindow(FALSE);
    EXPECT_EQ(CWnd::GetFocus(), nullptr) << "a disabled window loses the focus";
    // SetFocus returns the window that had the focus before, and there was none since b was
    // disabled.
    EXPECT_EQ(a.SetFocus(), nullptr);
    b.DestroyWindow();
    // By now b no longer had the focus, so its destruction must leave the focus where it is.
    EXPECT_EQ(CWnd::GetFocus(), &a);
    // A child destroyed with the keys gives them to its parent, not to a window beside it.
    a.DestroyWindow();
    EXPECT_EQ(CWnd::GetFocus(), &top);
}

// Tab and Shift+Tab in a window of ours are its keys (a view walks its objects with them, a dialog
// moves its focus): the toolkit does not pass the focus on to a control beside it (a zoom box).
TEST(Windows, TabIsAKeyOfTheWindowWithTheFocus)
{
    CTestWnd top;
    ASSERT_TRUE(top.CreateTop(300, 200));
    // A tab stop beside the page, so that a focus passed on by the toolkit would have somewhere to
    // go.
    CEdit zoomBox;
    ASSERT_TRUE(
        zoomBox.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, CRect(4, 4, 104, 28), &top, 100));
    CTestWnd page;
    std::vector<std::pair<WPARAM, bool>> keys; // key, Shift held
    page.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool&) -> LRESULT {
        // A negative key state means the key is held. Shift is looked up while the message is
        // handled, so it must still be known as held at that moment.
        if (m == WM_KEYDOWN)
            keys.emplace_back(wp, GetKeyState(VK_SHIFT) < 0);
        return 0;
    };
    ASSERT_TRUE(page.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 40, 300, 160, top.m_hWnd, nullptr));
    page.SetFocus();
    QWidget* client = MvWindowClientWidget(page.m_hWnd);
    ASSERT_NE(client, nullptr);
    for (const auto& [key, mods] :
         {std::pair{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Backtab, Qt::ShiftModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        // Sent to the client widget rather than as a window message, so the event passes the place
        // where the toolkit would move the focus.
        QApplication::sendEvent(client, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(client, &release);
    }
    wintest::DrainMessages();
    EXPECT_EQ(keys, (std::vector<std::pair<WPARAM, bool>>{{VK_TAB, false}, {VK_TAB, true}}));
    EXPECT_EQ(::GetFocus(), page.m_hWnd) << "the focus went on to the control";
}

TEST(Windows, ScrollInfoClampsAndBarsTakeClientRoom)
{
    CTestWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "s", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
    CRect before;
    w.GetClientRect(&before);
    // The range 0 to 999 has 1000 steps and a page shows 100 of them, so the last position is 999
    // - 100 + 1 = 900. The 5000 asked for is cut to that.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 5000, 0};
    w.SetScrollInfo(SB_VERT, &si);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 900) << "the last position shows the last page";
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 900);
    EXPECT_TRUE(w.GetStyle() & WS_VSCROLL);
    CRect with;
    w.GetClientRect(&with);
    // A vertical bar takes its room from the width and leaves the height as it was.
    EXPECT_LT(with.Width(), before.Width());
    EXPECT_EQ(with.Height(), before.Height());
    // The return value is the position before the call, 900; the -3 itself is raised to the
    // range's minimum of 0.
    EXPECT_EQ(w.SetScrollPos(SB_VERT, -3), 900);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
    // A range that fits in a page needs no bar.
    SCROLLINFO fits{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 50, 100, 0, 0};
    w.SetScrollInfo(SB_VERT, &fits);
    EXPECT_FALSE(w.GetStyle() & WS_VSCROLL);
    w.GetClientRect(&with);
    EXPECT_EQ(with, before);
    SCROLLINFO got{};
    EXPECT_TRUE(w.GetScrollInfo(SB_VERT, &got, SIF_ALL));
    EXPECT_EQ(got.nMax, 50);
    // The range 0 to 50 has 51 steps, so the page of 100 is stored as 51.
    EXPECT_EQ(got.nPage, 51u) << "a page is never larger than the range";
}

TEST(Windows, PreTranslationGoesFromTheTargetUpThroughItsParents)
{
    CWinApp app("PreTest");
    CNamedWnd top("top"), child("child"), leaf("leaf");
    ASSERT_TRUE(top.CreateEx(0, nullptr, "t", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
    ASSERT_TRUE(leaf.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 10, 10), &child, 2));
    // Built by hand and given straight to the application, so no queue and no other message takes
    // part.
    MSG msg{leaf.m_hWnd, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    g_events.clear();
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
    EXPECT_EQ(g_events, (std::vector<std::string>{"pre leaf", "pre child", "pre top"}));
    child.m_eat = TRUE;
    g_events.clear();
    // The leaf is asked first and declines, the child swallows the message, and top is no longer
    // asked.
    EXPECT_TRUE(app.PreTranslateMessage(&msg));
    EXPECT_EQ(g_events, (std::vector<std::string>{"pre leaf", "pre child"}));
}

TEST(Windows, UnpaintedAreasAreErasedToTheBackground)
{
    CTestWnd w;
    ASSERT_TRUE(w.CreateTop(80, 60));
    // Paints left over from showing the window are done with first; a later one could wipe the
    // colour filled in below.
    wintest::DrainMessages();
    {
        CClientDC dc(&w);
        dc.FillSolidRect(0, 0, 80, 60, RGB(1, 2, 3));
    }
    CRect part(10, 10, 20, 20);
    // The rectangle covers the pixels 10 to 19 both ways: (15, 15) lies inside and is erased, (25,
    // 25) lies outside and keeps the filled colour.
    w.InvalidateRect(&part, TRUE);
    w.UpdateWindow(); // nothing handles WM_PAINT: the default erases and validates
    EXPECT_EQ(wintest::PixelOf(&w, 15, 15), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(wintest::PixelOf(&w, 25, 25), RGB(1, 2, 3));
    MSG msg;
    // The area was validated by the default handling, so no paint message may still be waiting.
    // PM_NOREMOVE just looks.
    EXPECT_FALSE(PeekMessage(&msg, w.m_hWnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST(Windows, SetWindowPosObeysItsFlagsAndTheChangingHandler)
{
    CTestWnd w;
    int changed = 0;
    w.onMessage = [&](UINT m, WPARAM, LPARAM lp, bool& h) -> LRESULT {
        if (m == WM_WINDOWPOSCHANGING) {
            // Never narrower than 50.
            auto* wp = reinterpret_cast<WINDOWPOS*>(lp);
            // The handler changes the structure in place, before the new position is applied. With
            // SWP_NOSIZE the width means nothing, as in the cases below that pass 0, so it is left
            // alone.
            if (!(wp->flags & SWP_NOSIZE) && wp->cx < 50)
                wp->cx = 50;
        } else if (m == WM_WINDOWPOSCHANGED) {
            ++changed;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateEx(0, nullptr, "pos", WS_OVERLAPPED, 10, 20, 100, 80, nullptr, nullptr));
    CRect r;
    // The cases build on one another and must stay in this order. The first makes the window 120
    // by 90 where it stands and the second moves it to (5, 6). The third asks for 20 by 30 and
    // gets 50 by 30 from the handler, so its right edge is 5 + 50 = 55.
    struct Case {
        int x, y, cx, cy;
        UINT flags;
        CRect expected;
        bool visible;
    } cases[] = {
        {0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER, CRect(10, 20, 130, 110), false},
        {5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW, CRect(5, 6, 125, 96), true},
        {5, 6, 20, 30, SWP_NOZORDER, CRect(5, 6, 55, 36), true},
        {0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW, CRect(5, 6, 55, 36), false},
    };
    for (auto& c : cases) {
        w.SetWindowPos(nullptr, c.x, c.y, c.cx, c.cy, c.flags);
        w.GetWindowRect(&r);
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(w.IsWindowVisible() != FALSE, c.visible);
    }
    // One message for each of the four calls; creating the window must not have added another.
    EXPECT_EQ(changed, 4);
    // SWP_NOZORDER is left out here, as it would make the call ignore the topmost request.
    w.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(w.GetExStyle() & WS_EX_TOPMOST);
    w.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(w.GetExStyle() & WS_EX_TOPMOST);
}

TEST(Windows, RedrawWindowReachesChildrenWhenAsked)
{
    CTestWnd top, child;
    int topPaints = 0, childPaints = 0;
    // Makes a handler that counts paints for one window. It keeps references to the window and the
    // counter, so both must outlive its use.
    auto counter = [](CTestWnd& w, int& n) {
        return [&w, &n](UINT m, WPARAM, LPARAM, bool& h) -> LRESULT {
            if (m == WM_PAINT) {
                ++n;
                // Without this the area would stay invalid and the paint message would come again.
                w.ValidateRect(nullptr);
                h = true;
            }
            return 0;
        };
    };
    top.onMessage = counter(top, topPaints);
    child.onMessage = counter(child, childPaints);
    ASSERT_TRUE(top.CreateTop());
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 40, 40), &top, 1));
    wintest::DrainMessages();
    // Showing the windows has already painted them, so the counts start afresh.
    topPaints = childPaints = 0;
    top.RedrawWindow();
    // Checked without running the message loop, so the paint has to take place inside the call.
    EXPECT_EQ(topPaints, 1);
    EXPECT_EQ(childPaints, 0);
    CRect upd;
    // The child has not just gone unpainted: nothing of it may be waiting for a later paint
    // either.
    EXPECT_FALSE(child.GetUpdateRect(&upd));
    top.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(topPaints, 2);
    EXPECT_EQ(childPaints, 1);
    CRect part(1, 2, 3, 4);
    child.InvalidateRect(&part, FALSE);
    EXPECT_TRUE(child.GetUpdateRect(&upd));
    // The child was painted just before, so nothing older is joined to this rectangle.
    EXPECT_EQ(upd, part);
}

TEST(Menus, PopupMenusAskTheOwnerAndReportTheChoice)
{
    CTestWnd owner;
    int inits = 0;
    std::vector<UINT> commands;
    owner.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& h) -> LRESULT {
        if (m == WM_INITMENUPOPUP)
            ++inits;
        else if (m == WM_COMMAND)
            commands.push_back(LOWORD(wp));
        else
            return 0;
        // Marks the two counted messages as handled; others have returned above and take their
        // default course.
        h = true;
        return 0;
    };
    ASSERT_TRUE(owner.CreateTop());
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 501, "One");
    menu.AppendMenu(MF_STRING, 502, "Two");
    HMENU shown = nullptr;
    // Answers in place of a person at the menu, always with the second item, and notes which menu
    // was asked about.
    MvSetModalHook([&](MvModalQuestion& q) {
        EXPECT_EQ(q.kind, MV_MODAL_POPUPMENU);
        EXPECT_EQ(q.pt.x, 30);
        shown = q.menu;
        return 502;
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 30, 40, &owner), 502);
    EXPECT_TRUE(commands.empty()) << "the choice is returned, not sent";
    // Without TPM_RETURNCMD the result just tells success, and the choice reaches the owner as a
    // command.
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 30, 40, &owner));
    wintest::DrainMessages();
    // The hook refers to locals of this test, so it must not stay set after the test has ended.
    MvSetModalHook(nullptr);
    EXPECT_EQ(shown, menu.m_hMenu);
    // The owner is asked to prepare the menu in both calls, but just the second one sends a
    // command.
    EXPECT_EQ(inits, 2);
    EXPECT_EQ(commands, (std::vector<UINT>{502}));
}

// Alt and a letter reaching a window as a message (the toolkit's menu bar let it pass, its window
// not yet active in its eyes as a dialog closed) opens the menu whose title has that letter; a
// letter no title has opens nothing.
TEST(Menus, AltAndATitlesLetterAsAMessageOpensThatMenu)
{
    CTestWnd top;
    int inits = 0;
    top.onMessage = [&](UINT m, WPARAM, LPARAM, bool&) -> LRESULT {
        inits += m == WM_INITMENUPOPUP;
        return 0;
    };
    ASSERT_TRUE(top.CreateTop(300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    CMenu bar, file, edit;
    ASSERT_TRUE(bar.CreateMenu() && file.CreatePopupMenu() && edit.CreatePopupMenu());
    file.AppendMenu(MF_STRING, 601, "&New");
    edit.AppendMenu(MF_STRING, 602, "&Undo");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.GetSafeHmenu()), "&File");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit.GetSafeHmenu()), "&Edit");
    ASSERT_TRUE(::SetMenu(top.m_hWnd, bar.GetSafeHmenu()));
    CWnd view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_VISIBLE, CRect(0, 0, 100, 80), &top, 1));
    // The key goes to a child with no menu of its own, so the bar has to be found on its top-level
    // window.
    view.SetFocus();
    auto rec = mvwin::FindWnd(top.m_hWnd);
    ASSERT_TRUE(rec && rec->menuBar);
    const auto altKey = [&](char letter) {
        // Bit 29 of the parameter says that Alt was held. The typed letter is remembered in lower
        // case, while the key code is the capital.
        const LPARAM lp = mvwin::RememberKeyText(std::string(1, letter), false, false) | (LPARAM(1) << 29);
        view.PostMessage(WM_SYSKEYDOWN, static_cast<WPARAM>(std::toupper(letter)), lp);
    };
    // Tried before any menu is open, so an active title could come from this key alone.
    altKey('x');
    wintest::DrainMessages();
    EXPECT_EQ(rec->menuBar->activeAction(), nullptr) << "no title has X";
    altKey('e');
    const auto opened = [&] {
        QAction* a = rec->menuBar->activeAction();
        return a && a->text() == "&Edit" && a->menu() && a->menu()->isVisible();
    };
    // Waits for the menu to be really visible, since an active title alone does not mean that its
    // popup has opened.
    EXPECT_TRUE(wintest::PumpUntil(opened)) << "Alt+E as a message opened no Edit menu";
    // One request to prepare a menu in all, so the letter without a title caused none.
    EXPECT_EQ(inits, 1);
    // The popup is closed before the bar is taken off the window and the menus go out of scope.
    if (QAction* a = rec->menuBar->activeAction(); a && a->menu())
        a->menu()->hide();
    ::SetMenu(top.m_hWnd, nullptr);
}
