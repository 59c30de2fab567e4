// Control bars: toolbar layout and buttons, status panes, docking and floating, the mini frame and the
// desktop outline.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/ControlBar.h"
#include "tests/window/WindowTestSupport.h"

namespace {

// kCmdNoHandler has no entry in the frame's message map. The idle update test needs that to tell a
// button without a handler from kCmdDisabled, which has a command handler but is turned off by its
// update handler.
constexpr UINT kCmdA = 40101;
constexpr UINT kCmdDisabled = 40102;
constexpr UINT kCmdSplit = 40103;
constexpr UINT kCmdWhole = 40104;
constexpr UINT kCmdNoHandler = 40105;
// The bar's window id is also a command: in the docking test, sending it to the frame shows the
// hidden bar again. The extra toolbars of the row index test take kBarId + 1 to kBarId + 3, so
// they do not clash with this one.
constexpr UINT kBarId = 0xE80F; // 59407

// A frame that records the commands, drop-downs and prompts its bars send it.
class CBarFrame : public CFrameWnd {
public:
    std::vector<UINT> commands;
    std::vector<NMTOOLBAR> dropDowns;
    // The wParam is a string id, or 0 when the text itself travels in lParam, as the status bar
    // test sends it.
    std::vector<WPARAM> prompts;
    std::vector<std::pair<UINT_PTR, UINT>> tipQuestions; // id asked about, flags

    // Null means the window could not be made, and SetUp stops on it. A frame that was made is
    // ended through DestroyWindow, as TearDown does, and not with delete.
    static CBarFrame* Make()
    {
        auto* f = new CBarFrame;
        if (!f->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 700, 500))) {
            delete f;
            return nullptr;
        }
        return f;
    }

protected:
    // The two notifications are answered here and do not reach the base class. Everything else
    // goes on to CFrameWnd, so the frame under test keeps its normal behaviour.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            auto* nm = reinterpret_cast<NMHDR*>(lParam);
            if (nm->code == TTN_NEEDTEXT) {
                auto* ttt = reinterpret_cast<TOOLTIPTEXT*>(lParam);
                // Recorded before the answer is written. For a button idFrom is the command id;
                // with TTF_IDISHWND set in the flags it is a window handle instead.
                tipQuestions.emplace_back(nm->idFrom, ttt->uFlags);
                // The text carries the low 16 bits of the id, so command 40101 gives "tip 40101".
                // The buffer belongs to the notification itself, which is why lpszText can point
                // at it after this function returns.
                std::snprintf(ttt->szText, sizeof ttt->szText, "tip %u",
                              static_cast<unsigned>(nm->idFrom & 0xFFFF));
                ttt->lpszText = ttt->szText;
                return 0;
            }
            if (nm->code == TBN_DROPDOWN) {
                // Stored as a copy, because lParam points at the sender's structure, which need
                // not outlive the notification.
                dropDowns.push_back(*reinterpret_cast<NMTOOLBAR*>(lParam));
                return TBDDRET_DEFAULT;
            }
        }
        // Recording does not consume the message. It still goes on to the base class, which is how
        // the text "Drawing" gets into pane 0 in the status bar test.
        if (message == WM_SETMESSAGESTRING)
            prompts.push_back(wParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    void OnCmdA() { commands.push_back(kCmdA); }
    void OnCmdSplit() { commands.push_back(kCmdSplit); }
    void OnCmdWhole() { commands.push_back(kCmdWhole); }
    void OnCmdDisabled() { commands.push_back(kCmdDisabled); }
    // This is what sets TBBS_DISABLED on button 2 during an idle update. Until such an update
    // runs, the button is as SetButtons left it.
    void OnUpdateDisabled(CCmdUI* ui) { ui->Enable(FALSE); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
ON_COMMAND(kCmdA, &CBarFrame::OnCmdA)
ON_COMMAND(kCmdSplit, &CBarFrame::OnCmdSplit)
ON_COMMAND(kCmdWhole, &CBarFrame::OnCmdWhole)
ON_COMMAND(kCmdDisabled, &CBarFrame::OnCmdDisabled)
ON_UPDATE_COMMAND_UI(kCmdDisabled, &CBarFrame::OnUpdateDisabled)
END_MESSAGE_MAP()

class ControlBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = CBarFrame::Make();
        ASSERT_NE(frame, nullptr);
        // The test owns this object: it is deleted in TearDown, after the frame's window has gone.
        bar = new CToolBar;
        // Later tests depend on these styles: CBRS_TOOLTIPS gives the bar its tip control,
        // CBRS_FLYBY makes hovering send prompts, and CBRS_GRIPPER leaves the strip before the
        // first button by which the bar is dragged.
        ASSERT_TRUE(bar->CreateEx(frame, TBSTYLE_FLAT,
                                  WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                      CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                                  CRect(0, 0, 0, 0), kBarId));
        // The tests address buttons by their position here: 0 is the plain command, 2 the disabled
        // one, 3 the split button, 4 the whole drop-down, 5 the one without a handler, and 1 and 6
        // are separators.
        const UINT ids[] = {kCmdA,     ID_SEPARATOR,  kCmdDisabled, kCmdSplit,
                            kCmdWhole, kCmdNoHandler, ID_SEPARATOR};
        bar->SetButtons(ids, 7);
        // With this style a TBSTYLE_DROPDOWN button has a separate arrow part, so its face and its
        // arrow can be clicked apart.
        bar->SendMessage(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
        bar->SetButtonInfo(3, kCmdSplit, TBSTYLE_DROPDOWN, 2);
        bar->SetButtonInfo(4, kCmdWhole, BTNS_WHOLEDROPDOWN, 3);
        // For a separator the last argument is its width in pixels, not an image index. The tip
        // test lays a combo box with the same id, 2101, over this gap of 87.
        bar->SetButtonInfo(6, 2101, TBBS_SEPARATOR, 87);
        // The title turns up again as the caption of the mini frame when the bar floats.
        bar->SetWindowText("Standard");
    }
    // Google Test runs this even when an assertion in SetUp has failed, so the frame may be null.
    // The window is destroyed first, taking the child bar's window with it, and only then is the
    // bar object deleted.
    void TearDown() override
    {
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        delete bar;
        wintest::DrainMessages();
    }
    // The rectangle is in the bar's client coordinates, the same that mouse messages carry, so its
    // centre can be clicked directly. It is asked for anew at each call, since labels and docking
    // can change the layout.
    CRect Item(int i) const
    {
        CRect r;
        bar->GetItemRect(i, &r);
        return r;
    }
    // Both messages are sent, not posted, so the bar has handled press and release by the time
    // this returns and the results can be checked at once.
    void Click(CWnd* wnd, CPoint pt)
    {
        wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        wnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }

    CBarFrame* frame = nullptr;
    CToolBar* bar = nullptr;
};

TEST_F(ControlBarTest, ButtonsSeparatorsAndDropDownsTakeTheirWidthsInOneRow)
{
    // A split button adds 13 pixels of arrow to the plain 23, giving 36, and a whole drop-down
    // adds 8, giving 31. All seven together make 23 + 8 + 23 + 36 + 31 + 23 + 87 = 231 pixels.
    struct Case {
        int index;
        int width;
    } cases[] = {{0, 23}, {1, 8}, {2, 23}, {3, 23 + 13}, {4, 23 + 8}, {5, 23}, {6, 87}};
    for (const Case& c : cases)
        EXPECT_EQ(Item(c.index).Width(), c.width) << "button " << c.index;
    for (int i = 1; i < 7; ++i) {
        // A rectangle's right edge lies just outside it, so equal values mean that neighbours
        // touch without gap or overlap.
        EXPECT_EQ(Item(i).left, Item(i - 1).right) << "button " << i << " follows the one before";
        EXPECT_EQ(Item(i).top, Item(0).top);
    }
    // The gripper and the bar's margin come before the first button.
    EXPECT_GT(Item(0).left, 8);
    RECT byCommand{};
    // TB_GETRECT looks a button up by command id, where GetItemRect takes an index. An id that no
    // button carries, such as 12345, gives FALSE.
    ASSERT_TRUE(bar->SendMessage(TB_GETRECT, kCmdWhole, reinterpret_cast<LPARAM>(&byCommand)));
    EXPECT_EQ(CRect(byCommand), Item(4));
    EXPECT_FALSE(bar->SendMessage(TB_GETRECT, 12345, reinterpret_cast<LPARAM>(&byCommand)));
}

TEST_F(ControlBarTest, ClicksSendCommandsAndDropDownsToTheOwner)
{
    Click(bar, Item(0).CenterPoint());
    // A split button's face sends its command, its arrow the drop-down; a whole drop-down only that.
    Click(bar, CPoint(Item(3).left + 5, Item(3).CenterPoint().y));
    // Three pixels in from the right edge falls within the 13-pixel arrow part, while the click
    // before it, five pixels in from the left, falls on the 23-pixel face.
    Click(bar, CPoint(Item(3).right - 3, Item(3).CenterPoint().y));
    Click(bar, Item(4).CenterPoint());
    EXPECT_EQ(frame->commands, (std::vector<UINT>{kCmdA, kCmdSplit}));
    ASSERT_EQ(frame->dropDowns.size(), 2u);
    // Here iItem holds the button's command id, not its position in the bar.
    EXPECT_EQ(frame->dropDowns[0].iItem, static_cast<int>(kCmdSplit));
    EXPECT_EQ(frame->dropDowns[1].iItem, static_cast<int>(kCmdWhole));
    EXPECT_EQ(frame->dropDowns[1].hdr.hwndFrom, bar->m_hWnd);
    EXPECT_EQ(frame->dropDowns[1].hdr.idFrom, kBarId);
    EXPECT_EQ(CRect(frame->dropDowns[1].rcButton), Item(4));
    // Releasing away from the pressed button sends nothing.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(Item(0).CenterPoint().x, Item(0).CenterPoint().y));
    // The release lands on another real button, so this also shows that the button under the
    // release does not fire in place of the pressed one.
    bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(Item(2).CenterPoint().x, Item(2).CenterPoint().y));
    EXPECT_EQ(frame->commands.size(), 2u);

    // With another owner the commands go there.
    wintest::CTestWnd other;
    ASSERT_TRUE(other.CreateTop());
    std::vector<UINT> got;
    other.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& handled) {
        if (m == WM_COMMAND) {
            // The low word of WM_COMMAND's wParam is the command id; the high word holds a
            // notification code and would spoil the comparison.
            got.push_back(LOWORD(wp));
            handled = true;
        }
        return LRESULT(0);
    };
    bar->SetOwner(&other);
    Click(bar, Item(0).CenterPoint());
    EXPECT_EQ(got, (std::vector<UINT>{kCmdA}));
    // The count has not moved, so the command went to the new owner instead of the frame, not to
    // both.
    EXPECT_EQ(frame->commands.size(), 2u);
}

TEST_F(ControlBarTest, IdleUpdateDisablesButtonsByHandlerAndDisabledButtonsSendNothing)
{
    // The wParam says whether commands without a handler are to be disabled. With TRUE both button
    // 2 and button 5 go off, each for its own reason.
    bar->SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(bar->GetButtonStyle(0) & TBBS_DISABLED);
    EXPECT_TRUE(bar->GetButtonStyle(2) & TBBS_DISABLED) << "its update handler disables it";
    EXPECT_TRUE(bar->GetButtonStyle(5) & TBBS_DISABLED) << "no handler at all";
    Click(bar, Item(2).CenterPoint());
    EXPECT_TRUE(frame->commands.empty());
    // Without the disabling of handlerless commands, only the handler decides.
    bar->SetButtonStyle(5, TBBS_BUTTON);
    bar->SendMessage(WM_IDLEUPDATECMDUI, FALSE, 0);
    EXPECT_FALSE(bar->GetButtonStyle(5) & TBBS_DISABLED);
}

TEST_F(ControlBarTest, AnUncheckedOrLeftButtonLosesTheFrameItWasDrawnWith)
{
    frame->RecalcLayout();
    const CRect r = Item(0);
    // The pixels of the button's frame that differ from the face colour.
    auto framePixels = [&]() {
        // Paints whatever is waiting to be repainted, so that GetPixel reads the current look and
        // not the one before the last change.
        bar->UpdateWindow();
        CClientDC dc(bar);
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        int n = 0;
        // Each column counts at most twice, once on the top edge and once on the bottom. For a
        // 23-pixel button one edge gives 23 at the most, so a count above the width means that
        // both edges are drawn.
        for (int x = r.left; x < r.right; ++x)
            n += (dc.GetPixel(x, r.top) != face) + (dc.GetPixel(x, r.bottom - 1) != face);
        return n;
    };
    // Only this first paint is asked for by the test. After each later change the bar must mark
    // the button for repainting itself; if it did not, the old pixels would stay and the counts
    // would be wrong.
    bar->Invalidate();
    ASSERT_EQ(framePixels(), 0);
    bar->SetButtonStyle(0, TBBS_CHECKBOX | TBBS_CHECKED);
    EXPECT_GT(framePixels(), r.Width());
    bar->SetButtonStyle(0, TBBS_CHECKBOX);
    EXPECT_EQ(framePixels(), 0);
    // Hovering raises it; leaving for another part of the bar flattens it again.
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_GT(framePixels(), r.Width());
    // Item 1 is a separator, so the mouse is still over the bar but over no button.
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(Item(1).CenterPoint().x, Item(1).CenterPoint().y));
    EXPECT_EQ(framePixels(), 0);
}

TEST_F(ControlBarTest, HoverPromptsTheButtonAndLeavingPromptsIdle)
{
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(Item(0).CenterPoint().x, Item(0).CenterPoint().y));
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(Item(1).CenterPoint().x, Item(1).CenterPoint().y));
    // The whole list is compared, so a repeated or missing prompt fails as well as a wrong one.
    EXPECT_EQ(frame->prompts, (std::vector<WPARAM>{kCmdA, AFX_IDS_IDLEMESSAGE}));
}

TEST_F(ControlBarTest, TipsAskTheOwnerByCommandAndByChildWindowHandle)
{
    ASSERT_NE(bar->GetToolTips(), nullptr);
    CPoint over = Item(0).CenterPoint();
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(over.x, over.y));
    // The text is the frame's own answer to TTN_NEEDTEXT, which shows that the question went to
    // the owner and that its reply reached the tip.
    EXPECT_EQ(bar->GetToolTips()->MvShownText(), CString("tip 40101"));
    ASSERT_EQ(frame->tipQuestions.size(), 1u);
    EXPECT_EQ(frame->tipQuestions[0].first, kCmdA);
    EXPECT_EQ(frame->tipQuestions[0].second & TTF_IDISHWND, 0u);
    // A child laid over the last separator is named by its window handle.
    CComboBox combo;
    CRect gap = Item(6);
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN,
                             CRect(gap.left, gap.top, gap.left + 85, gap.top + 200), bar, 2101));
    // The combo covers 85 of the gap's 87 pixels. The gap's last column is one of the two left
    // bare, so the bar itself can still be under the mouse there.
    CPoint edge(gap.right - 1, gap.CenterPoint().y);
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(edge.x, edge.y));
    ASSERT_EQ(frame->tipQuestions.size(), 2u);
    EXPECT_EQ(frame->tipQuestions[1].first, reinterpret_cast<UINT_PTR>(combo.m_hWnd));
    EXPECT_NE(frame->tipQuestions[1].second & TTF_IDISHWND, 0u);
    // A press takes the tip away.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(over.x, over.y));
    EXPECT_TRUE(bar->GetToolTips()->MvShownText().IsEmpty());
    // Ends the press, so that the button is not left held down when the fixture is torn down.
    bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
}

TEST_F(ControlBarTest, MenuSelectionPromptsTheItemAndClosingPromptsIdle)
{
    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, kCmdA, "A");
    // WM_MENUSELECT carries the item in the low word and the menu flags in the high word. No menu
    // is opened; the messages alone stand for the selection.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(kCmdA, 0), reinterpret_cast<LPARAM>(popup.m_hMenu));
    // With MF_POPUP the low word is the position of a submenu, not a command id, so there is
    // nothing to look up and the prompt is 0.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, MF_POPUP), reinterpret_cast<LPARAM>(popup.m_hMenu));
    // Flags of 0xFFFF together with a null menu handle are how Windows reports that the menu has
    // closed.
    frame->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_EQ(frame->prompts, (std::vector<WPARAM>{kCmdA, 0, AFX_IDS_IDLEMESSAGE}));
}

TEST_F(ControlBarTest, LabelsMakeButtonsTallerAndWideEnoughForTheText)
{
    int before = Item(0).Height();
    // Only button 0 gets a label. Button 2 has none and still has to grow with it, which is what
    // the last check compares.
    bar->SetButtonText(0, "A rather long label");
    EXPECT_GT(Item(0).Height(), before);
    EXPECT_GT(Item(0).Width(), 23);
    EXPECT_EQ(Item(2).Width(), Item(0).Width()) << "all buttons of a labelled bar are as wide";
}

TEST_F(ControlBarTest, StatusBarPanesStretchTheFirstAndHideDisabledText)
{
    CStatusBar status;
    ASSERT_TRUE(status.Create(frame));
    const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
    status.SetIndicators(panes, 3);
    status.SetPaneInfo(1, 17215, SBPS_NORMAL, 40);
    status.SetPaneInfo(2, 17216, SBPS_NORMAL, 60);
    // The panes have no usable rectangles until the layout has given the status bar its place and
    // width in the frame.
    frame->RecalcLayout();
    CRect client, bar0, bar1, bar2;
    status.GetClientRect(&client);
    status.GetItemRect(0, &bar0);
    status.GetItemRect(1, &bar1);
    status.GetItemRect(2, &bar2);
    // The difference is compared, not the widths themselves: whatever both panes add to their set
    // widths cancels out, leaving 40 - 60 = -20.
    EXPECT_EQ(bar1.Width() - bar2.Width(), -20);
    // The 20 pixels allow for borders and gaps between the panes, so the check does not hang on
    // their exact size.
    EXPECT_GT(bar0.Width(), client.Width() - bar1.Width() - bar2.Width() - 20) << "pane 0 takes what is left";
    EXPECT_LT(bar0.right, bar1.left);
    // The bar sits at the bottom of the frame.
    CRect frameClient, barRect;
    frame->GetClientRect(&frameClient);
    status.GetWindowRect(&barRect);
    frame->ScreenToClient(&barRect);
    EXPECT_EQ(barRect.bottom, frameClient.bottom);
    EXPECT_EQ(barRect.Width(), frameClient.Width());

    // Text in an enabled pane shows dark pixels; a disabled pane shows none.
    auto darkPixels = [&](const CRect& r) {
        status.UpdateWindow();
        int n = 0;
        CClientDC dc(&status);
        // Staying two pixels inside the pane keeps its border out of the count, so that only text
        // can add dark pixels.
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x)
                if (GetRValue(dc.GetPixel(x, y)) < 60)
                    ++n;
        return n;
    };
    status.SetPaneText(1, "RRRR");
    status.Invalidate();
    EXPECT_GT(darkPixels(bar1), 5);
    // The style is the only thing changed between the two counts, so the missing pixels are due to
    // it and not to a change of text.
    status.SetPaneStyle(1, SBPS_DISABLED);
    status.Invalidate();
    EXPECT_EQ(darkPixels(bar1), 0);

    // The frame's status line: text given outright.
    frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("Drawing"));
    EXPECT_EQ(status.GetPaneText(0), CString("Drawing"));
}

TEST_F(ControlBarTest, DockingFloatingAndDockingBack)
{
    // Enabling docking on the frame makes the dock bars for its sides. It has to come before any
    // DockControlBar, and the bar must allow docking as well.
    frame->EnableDocking(CBRS_ALIGN_ANY);
    for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT, AFX_IDW_DOCKBAR_BOTTOM})
        EXPECT_NE(dynamic_cast<CDockBar*>(frame->GetControlBar(id)), nullptr) << id;
    bar->EnableDocking(CBRS_ALIGN_ANY);
    EXPECT_EQ(bar->GetOwner(), frame);
    frame->DockControlBar(bar);
    auto* top = dynamic_cast<CDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(bar->m_pDockBar, top);
    // Docking makes the side's dock bar the parent of the toolbar's window. Commands follow the
    // owner, not the parent, which is why the two are checked apart.
    EXPECT_EQ(bar->GetParent(), top);
    CRect topRect, barRect;
    top->GetWindowRect(&topRect);
    bar->GetWindowRect(&barRect);
    EXPECT_EQ(topRect.Height(), barRect.Height()) << "the top side is as deep as its bar";

    // On the left it becomes a column.
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
    // The mask leaves out the gripper, tip and other style bits, so only the side is compared.
    EXPECT_EQ(bar->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
    bar->GetWindowRect(&barRect);
    EXPECT_GT(barRect.Height(), barRect.Width());
    top->GetWindowRect(&topRect);
    EXPECT_EQ(topRect.Height(), 0) << "an empty side takes no room";

    // Floating: a mini frame of its own at the point, with the bar's title as caption.
    frame->FloatControlBar(bar, CPoint(300, 280));
    ASSERT_TRUE(bar->IsFloating());
    // A floating bar sits in a dock bar of its own, and that one sits in the mini frame, so the
    // frame is two levels up from the bar.
    CWnd* mini = bar->m_pDockBar->GetParent();
    ASSERT_TRUE(mini && mini->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)));
    CRect miniRect;
    mini->GetWindowRect(&miniRect);
    EXPECT_EQ(miniRect.TopLeft(), CPoint(300, 280));
    CString caption;
    mini->GetWindowText(caption);
    EXPECT_EQ(caption, CString("Standard"));
    EXPECT_TRUE(mini->IsWindowVisible());

    // Hiding the bar hides its frame; its command shows it again.
    frame->ShowControlBar(bar, FALSE, FALSE);
    EXPECT_FALSE(mini->IsWindowVisible());
    // The bar's id sent as a command turns its visibility round. The bar is hidden at this point,
    // so the command shows it.
    frame->SendMessage(WM_COMMAND, kBarId, 0);
    EXPECT_TRUE(mini->IsWindowVisible());
    EXPECT_TRUE(bar->IsVisible());

    // Docking again ends the mini frame.
    HWND miniHwnd = mini->m_hWnd;
    // The handle was taken beforehand because docking ends the mini frame, after which its object
    // must not be used. A plain handle can still be given to IsWindow.
    frame->DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    EXPECT_FALSE(::IsWindow(miniHwnd));
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(bar->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_TOP);
}

TEST_F(ControlBarTest, ABarDockedAtARowIndexOpensAColumnBetweenTheOthers)
{
    frame->EnableDocking(CBRS_ALIGN_ANY);
    std::vector<std::unique_ptr<CToolBar>> bars;
    for (UINT id : {kBarId + 1, kBarId + 2, kBarId + 3}) {
        auto b = std::make_unique<CToolBar>();
        ASSERT_TRUE(b->CreateEx(frame, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_LEFT, CRect(0, 0, 0, 0), id));
        const UINT ids[] = {kCmdA};
        b->SetButtons(ids, 1);
        b->EnableDocking(CBRS_ALIGN_ANY);
        frame->DockControlBar(b.get(), AFX_IDW_DOCKBAR_LEFT);
        bars.push_back(std::move(b));
    }
    auto* left = dynamic_cast<CDockBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    ASSERT_NE(left, nullptr);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    CRect at;
    // The rectangle is in screen coordinates, which is what DockControlBar takes.
    bars[1]->GetWindowRect(&at);
    // The rectangle lies on the second column; the index puts the bar in a column of its own before it.
    frame->DockControlBar(bar, left, &at, 1);
    std::vector<int> rows;
    std::vector<CRect> rects;
    // The bars are listed in the order expected from left to right, so the rows must come out as
    // 0, 1, 2, 3 and each right edge must meet the next left edge.
    for (CControlBar* b : {static_cast<CControlBar*>(bars[0].get()), static_cast<CControlBar*>(bar),
                           static_cast<CControlBar*>(bars[1].get()), static_cast<CControlBar*>(bars[2].get())}) {
        rows.push_back(left->GetBarRow(b));
        rects.emplace_back();
        b->GetWindowRect(&rects.back());
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3}));
    for (size_t i = 1; i < rects.size(); ++i)
        EXPECT_EQ(rects[i - 1].right, rects[i].left) << i;
    // An index past the last column puts it after all of them.
    frame->DockControlBar(bar, left, nullptr, 9);
    // The bar leaves column 1, which closes up behind it: the last of the others moves from 3 to
    // 2, and the bar lands at 3, not at 9.
    EXPECT_EQ(left->GetBarRow(bar), 3);
    EXPECT_EQ(left->GetBarRow(bars[2].get()), 2);
    // The windows go before the vector frees the bar objects at the end of the test, and that
    // happens before TearDown destroys the frame.
    for (auto& b : bars)
        b->DestroyWindow();
}

TEST_F(ControlBarTest, TheGripperDragsADockedBarOffItsSideAndTheCaptionDragsItBack)
{
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar);
    frame->RecalcLayout();
    // Takes a screen point and turns it into the bar's client coordinates as they are at that
    // moment, so it has to be called anew once the bar has moved. Coordinates may be negative: -5
    // is packed as 0xFFFB and read back as a signed 16-bit value.
    auto postMove = [&](CPoint screen) {
        bar->ScreenToClient(&screen);
        bar->PostMessage(WM_MOUSEMOVE, MK_LBUTTON,
                         MAKELPARAM(static_cast<WORD>(static_cast<short>(screen.x)),
                                    static_cast<WORD>(static_cast<short>(screen.y))));
    };
    // Off the top side into the middle of the frame: it floats where it was dropped.
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    postMove(client.CenterPoint());
    bar->PostMessage(WM_LBUTTONUP, 0, 0);
    // The press starts a drag that takes its moves and the release from the message queue and
    // returns when the drag is over. Both must therefore be posted before it is sent. The point
    // (3, 5) lies on the gripper, left of the first button.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 5));
    ASSERT_TRUE(bar->IsFloating());
    EXPECT_EQ(::GetCapture(), nullptr);
    // Its caption dragged over the top side docks it there again.
    CRect top;
    frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
    postMove(CPoint(top.left + 40, top.top - 1));
    bar->PostMessage(WM_LBUTTONUP, 0, 0);
    CWnd* mini = bar->m_pDockBar->GetParent();
    // The press goes to the mini frame, just below its border and so in the caption, while the
    // move and the release were posted to the bar, which runs the drag.
    mini->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, CMiniFrameWnd::kBorder + 4));
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(bar->m_pDockBar, frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    // A double click on the docked bar floats it where it floated last.
    CPoint last = bar->m_pDockContext->m_ptMRUFloatPos;
    bar->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 5));
    ASSERT_TRUE(bar->IsFloating());
    CRect floating;
    bar->m_pDockBar->GetParent()->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), last);
}

TEST_F(ControlBarTest, TheDockTestTriesTheBarsOrientationFirstAndShiftTheOther)
{
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(bar);
    frame->RecalcLayout();
    CRect top, left;
    frame->GetControlBar(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
    frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT)->GetWindowRect(&left);
    CRect overTop(top.left + 100, top.top + 2, top.left + 300, top.top + 30);
    // Tall and narrow, 30 by 200, reaching 5 pixels beyond the left side's outer edge. It starts
    // 40 pixels below the top side, so it cannot touch that one too.
    CRect overLeft(left.left - 5, top.bottom + 40, left.left + 25, top.bottom + 240);
    CRect nowhere(left.left + 200, top.bottom + 200, left.left + 260, top.bottom + 260);
    // The context is filled in by hand instead of by a real drag, so each case can set the style,
    // the flip and both rectangles freely.
    CDockContext ctx(bar);
    ctx.m_pDockSite = frame;
    ctx.m_dwDockStyle = CBRS_ALIGN_ANY;
    // A bar that starts at the top tries its horizontal rectangle first, and with flip its
    // vertical one: the same two rectangles give top without flip and left with it. With only the
    // vertical one on the left side the answer is 0, but when both lie there it is left.
    struct Case {
        DWORD style; // the bar's alignment at the start
        BOOL flip;
        CRect horz, vert;
        DWORD expected;
    } cases[] = {
        {CBRS_ALIGN_TOP, FALSE, overTop, overLeft, CBRS_ALIGN_TOP},
        {CBRS_ALIGN_TOP, TRUE, overTop, overLeft, CBRS_ALIGN_LEFT},
        {CBRS_ALIGN_LEFT, FALSE, overTop, overLeft, CBRS_ALIGN_LEFT},
        {CBRS_ALIGN_LEFT, TRUE, overTop, overLeft, CBRS_ALIGN_TOP},
        // Without Shift the other orientation counts only when both rectangles agree.
        {CBRS_ALIGN_TOP, FALSE, nowhere, overLeft, 0},
        {CBRS_ALIGN_TOP, FALSE, overLeft, overLeft, CBRS_ALIGN_LEFT},
        {CBRS_ALIGN_TOP, TRUE, nowhere, nowhere, 0},
    };
    for (const Case& c : cases) {
        ctx.m_dwStyle = c.style;
        ctx.m_bFlip = c.flip;
        ctx.m_rectDragHorz = c.horz;
        ctx.m_rectDragVert = c.vert;
        EXPECT_EQ(ctx.CanDock(), c.expected) << c.style << " flip " << c.flip;
    }
}

TEST_F(ControlBarTest, CanDockAnswersTheSideARectangleTouches)
{
    // Only two sides are opened, so the top and bottom stay out of the answers even where
    // CBRS_ALIGN_ANY is passed.
    frame->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    frame->RecalcLayout();
    CRect left, right;
    frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT)->GetWindowRect(&left);
    frame->GetControlBar(AFX_IDW_DOCKBAR_RIGHT)->GetWindowRect(&right);
    CDockBar* found = nullptr;
    // The rectangle lies across the side's outer edge, ten pixels to either hand. The last
    // argument receives the dock bar that was hit and can be left out, as in the next call.
    EXPECT_EQ(frame->CanDock(CRect(left.left - 10, left.top + 20, left.left + 10, left.top + 80),
                             CBRS_ALIGN_ANY, &found),
              CBRS_ALIGN_LEFT);
    EXPECT_EQ(found, frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(
        frame->CanDock(CRect(right.left - 5, right.top + 20, right.left + 5, right.top + 80), CBRS_ALIGN_ANY),
        CBRS_ALIGN_RIGHT);
    // Not a side it may use, and the middle of the frame.
    EXPECT_EQ(
        frame->CanDock(CRect(left.left - 10, left.top + 20, left.left + 10, left.top + 80), CBRS_ALIGN_RIGHT),
        0u);
    CRect client;
    frame->GetClientRect(&client);
    frame->ClientToScreen(&client);
    EXPECT_EQ(frame->CanDock(CRect(client.CenterPoint(), CSize(20, 20)), CBRS_ALIGN_ANY), 0u);
}

TEST(PlacementTest, AMinimisedWindowRemembersToComeBackMaximised)
{
    wintest::CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    WINDOWPLACEMENT wp{};
    // Windows checks this size before it reads the structure, so it has to be set before the call.
    wp.length = sizeof wp;
    wp.flags = WPF_RESTORETOMAXIMIZED;
    wp.showCmd = SW_SHOWMINIMIZED;
    wp.rcNormalPosition = RECT{20, 30, 420, 330};
    ASSERT_TRUE(wnd.SetWindowPlacement(&wp));
    if (!wnd.IsIconic())
        GTEST_SKIP() << "this display does not minimise windows";
    WINDOWPLACEMENT now{};
    ASSERT_TRUE(wnd.GetWindowPlacement(&now));
    EXPECT_EQ(now.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_EQ(now.flags & WPF_RESTORETOMAXIMIZED, WPF_RESTORETOMAXIMIZED);
    // The normal rectangle must survive being minimised: 420 - 20 = 400 wide and 330 - 30 = 300
    // high.
    EXPECT_EQ(CRect(now.rcNormalPosition).Size(), CSize(400, 300));
    // Without the flag it comes back to its normal rectangle.
    wp.flags = 0;
    // Brings the window back first, so that the second placement minimises it afresh with the flag
    // cleared and nothing else in the structure changed.
    wnd.ShowWindow(SW_SHOWNORMAL);
    ASSERT_TRUE(wnd.SetWindowPlacement(&wp));
    ASSERT_TRUE(wnd.GetWindowPlacement(&now));
    EXPECT_EQ(now.flags & WPF_RESTORETOMAXIMIZED, 0u);
}

TEST(MiniFrameTest, HitCodesAndTheCloseBoxFollowTheSystemMenuStyle)
{
    CMiniFrameWnd* mini = new CMiniFrameWnd;
    ASSERT_TRUE(mini->Create(nullptr, "Pane", WS_POPUP | WS_SYSMENU | WS_VISIBLE, CRect(50, 50, 250, 200)));
    // The points are relative to the window, which is 200 by 150. So x = 198 and y = 148 lie two
    // pixels inside the right and bottom edges.
    struct Case {
        CPoint pt;
        int code;
    } cases[] = {{{1, 60}, HTLEFT},      {{198, 60}, HTRIGHT},  {{100, 1}, HTTOP},
                 {{100, 148}, HTBOTTOM}, {{60, 10}, HTCAPTION}, {{100, 80}, HTCLIENT}};
    for (const Case& c : cases)
        EXPECT_EQ(mini->HitTestFrame(c.pt), c.code) << c.pt.x << "," << c.pt.y;
    CRect box = mini->CloseBoxRect();
    // An empty box would make the next check test an arbitrary point, so the test stops here
    // instead.
    ASSERT_FALSE(box.IsRectEmpty());
    EXPECT_EQ(mini->HitTestFrame(box.CenterPoint()), HTCLOSE);
    mini->ModifyStyle(WS_SYSMENU, 0, 0);
    EXPECT_TRUE(mini->CloseBoxRect().IsRectEmpty());
    // The box was saved while it still existed. The same point now counts as plain caption,
    // because the close box depends on WS_SYSMENU.
    EXPECT_EQ(mini->HitTestFrame(box.CenterPoint()), HTCAPTION);
    // The caption is drawn into the window itself.
    mini->Invalidate();
    mini->UpdateWindow();
    EXPECT_EQ(wintest::PixelOf(mini, 60, 10), GetSysColor(COLOR_ACTIVECAPTION));
    mini->DestroyWindow();
    wintest::DrainMessages();
}

TEST(DesktopDcTest, AnOutlineInvertsTheWindowsUnderItAndDrawingItAgainRestoresThem)
{
    wintest::CTestWnd wnd;
    ASSERT_TRUE(wnd.CreateTop(200, 120, WS_POPUP | WS_VISIBLE));
    // A popup without a border is placed at a known spot, so the outline can be worked out from
    // the window's client origin.
    wnd.SetWindowPos(nullptr, 40, 30, 200, 120, SWP_NOZORDER);
    {
        CClientDC dc(&wnd);
        dc.FillSolidRect(0, 0, 200, 120, RGB(255, 255, 255));
    }
    CPoint origin(0, 0);
    wnd.ClientToScreen(&origin);
    // The outline is 80 by 60 in screen coordinates, while PixelOf reads relative to the window.
    // Its left edge is therefore at x = 20 there.
    CRect outline(origin.x + 20, origin.y + 20, origin.x + 100, origin.y + 80);
    CBrush white;
    white.CreateSolidBrush(RGB(255, 255, 255));
    ASSERT_TRUE(MvLockDesktopUpdate(TRUE));
    EXPECT_FALSE(MvLockDesktopUpdate(TRUE)) << "one lock at a time";
    {
        CMvDesktopDC desk;
        // With no earlier outline passed there is nothing to erase. Drawing combines the white
        // brush with the screen by exclusive or: white over white turns black, and a second pass
        // turns it white again.
        desk.DrawDragRect(&outline, CSize(2, 2), nullptr, CSize(0, 0), &white, &white);
        EXPECT_EQ(wintest::PixelOf(&wnd, 20, 50), RGB(0, 0, 0)) << "the left edge is inverted";
        EXPECT_EQ(wintest::PixelOf(&wnd, 21, 50), RGB(0, 0, 0));
        EXPECT_EQ(wintest::PixelOf(&wnd, 22, 50), RGB(255, 255, 255)) << "inside the 2-px border";
        EXPECT_EQ(wintest::PixelOf(&wnd, 10, 10), RGB(255, 255, 255));
        // Moving the outline erases the old one and draws the new one.
        CRect moved = outline;
        moved.OffsetRect(10, 0);
        desk.DrawDragRect(&moved, CSize(2, 2), &outline, CSize(2, 2), &white, &white);
        // The old left edge at 20 is white again and the new one at 20 + 10 = 30 is black, so one
        // call has done both halves of the move.
        EXPECT_EQ(wintest::PixelOf(&wnd, 20, 50), RGB(255, 255, 255));
        EXPECT_EQ(wintest::PixelOf(&wnd, 30, 50), RGB(0, 0, 0));
        // A new size of zero draws nothing, so this call only erases the last outline. Without it
        // the black edges would stay on the window.
        desk.DrawDragRect(&moved, CSize(0, 0), &moved, CSize(2, 2), &white, &white);
    }
    MvLockDesktopUpdate(FALSE);
    // Every third pixel is enough to meet each two-pixel edge of both outlines: columns 21 and 99
    // of the first, 30 and 108 of the moved one, and rows 21 and 78 of both.
    for (int x = 0; x < 200; x += 3)
        for (int y = 0; y < 120; y += 3)
            ASSERT_EQ(wintest::PixelOf(&wnd, x, y), RGB(255, 255, 255)) << x << "," << y;
}

} // namespace
