// Dialogs from templates with real controls: modal runs, data exchange and validation, control
// notifications, owner drawing, keyboard, child dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "platform/window/CtrlImpl.h"
#include "tests/common/RefusedOk.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace dialogtest {

using namespace mvdlgtest;

// The dialog and control numbers must match the templates in the test resource module. The radio
// group runs from kRound to kFree, that is 1005 to 1007, with 1006 in between.
constexpr UINT kDialogEvery = 500;
constexpr UINT kDialogChild = 501;
constexpr int kAmount = 1002, kSpin = 1003, kSharpen = 1004, kRound = 1005, kFree = 1007, kCombo = 1008,
              kList = 1009, kSlider = 1010, kProgress = 1011, kScroll = 1012, kPaint = 1013, kTabs = 1015,
              kNotes = 1016, kRatio = 1018, kFiles = 1019, kFolders = 1020;

// An owner-drawn button that counts its draws and fills itself with plain red, so that a test can
// tell from any inner pixel whether DrawItem reached the window.
class CPaintButton : public CButton {
public:
    int drawn = 0;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++drawn;
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
    }
};

// The dialog most tests here run. Its members hold the starting values, DoDataExchange moves them
// to and from the controls, the handlers record what was notified, and the script plays the user
// from inside the modal loop. A test sets script and members before DoModal and reads the records
// afterwards.
class CEveryDlg : public CDialog {
public:
    CEveryDlg() : CDialog(kDialogEvery) {}

    // The tests count on these starting values: one spin step makes the amount 6, one slider step
    // makes 31, and shape 1 is the second radio button.
    int m_amount = 5;
    double m_ratio = 0.25;
    CString m_notes = "first line";
    int m_sharpen = BST_CHECKED;
    int m_shape = 1;
    int m_size = 0;
    int m_slider = 30;
    CPaintButton m_paint;
    CSpinButtonCtrl m_spin;
    // (control, code) of WM_COMMAND notifications; scroll and notify messages by control.
    std::vector<std::pair<int, int>> commands;
    std::vector<HWND> scrolls;
    std::vector<int> spinDeltas;
    BOOL refuseSpin = FALSE;
    std::function<void(CEveryDlg&)> script;

    void DoDataExchange(CDataExchange* pDX) override
    {
        // The two controls are bound to their members before values are exchanged. Each range
        // check follows directly on the exchange of its own field, so that a refusal belongs to
        // the control just read.
        DDX_Control(pDX, kPaint, m_paint);
        DDX_Control(pDX, kSpin, m_spin);
        DDX_Text(pDX, kAmount, m_amount);
        DDV_MinMaxInt(pDX, m_amount, 0, 100);
        DDX_Text(pDX, kRatio, m_ratio);
        DDV_MinMaxDouble(pDX, m_ratio, 0.0, 1.0);
        DDX_Text(pDX, kNotes, m_notes);
        DDX_Check(pDX, kSharpen, m_sharpen);
        DDX_Radio(pDX, kRound, m_shape);
        DDX_CBIndex(pDX, kCombo, m_size);
        DDX_Slider(pDX, kSlider, m_slider);
    }

    BOOL OnInitDialog() override
    {
        // The lists and ranges are filled through GetDlgItem before the base call further down,
        // which loads the members into the controls: index 0 needs an item to select, and position
        // 30 needs the slider's range.
        auto* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
        for (const char* s : {"Small", "Medium", "Large"})
            combo->AddString(s);
        auto* list = static_cast<CListBox*>(GetDlgItem(kList));
        for (const char* s : {"Red", "Green", "Blue"})
            list->AddString(s);
        static_cast<CSliderCtrl*>(GetDlgItem(kSlider))->SetRange(0, 100);
        auto* progress = static_cast<CProgressCtrl*>(GetDlgItem(kProgress));
        progress->SetRange(0, 10);
        progress->SetPos(6);
        static_cast<CScrollBar*>(GetDlgItem(kScroll))->SetScrollRange(0, 100);
        auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
        tabs->InsertItem(0, "One");
        tabs->InsertItem(1, "Two");
        auto* files = static_cast<CListCtrl*>(GetDlgItem(kFiles));
        files->InsertColumn(0, "File", LVCFMT_LEFT, 80);
        files->InsertColumn(1, "Size", LVCFMT_LEFT, 50);
        // Sets the number of rows without storing any text; OnFileInfo supplies each text when the
        // list asks for it.
        files->SetItemCountEx(50);
        auto* folders = static_cast<CTreeCtrl*>(GetDlgItem(kFolders));
        HTREEITEM root = folders->InsertItem("Pictures");
        folders->InsertItem("Holidays", root);
        folders->InsertItem("Family", root);
        folders->Expand(root, TVE_EXPAND);
        CDialog::OnInitDialog();
        // m_spin is bound by the data exchange in the base call, so it cannot be used any earlier.
        m_spin.SetRange(0, 100);
        return TRUE;
    }

    // Supplies the text of one list cell on request, within the buffer size the list gives. Row 7
    // reads "photo07.jpg" in the first column and "7 KB" in the second.
    void OnFileInfo(NMHDR* nm, LRESULT*)
    {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(nm);
        if (info->item.mask & LVIF_TEXT)
            std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax),
                          info->item.iSubItem ? "%d KB" : "photo%02d.jpg", info->item.iItem);
    }
    void OnSharpen() { commands.emplace_back(kSharpen, BN_CLICKED); }
    void OnFree() { commands.emplace_back(kFree, BN_CLICKED); }
    void OnSize() { commands.emplace_back(kCombo, CBN_SELCHANGE); }
    void OnAmountChange() { commands.emplace_back(kAmount, EN_CHANGE); }
    // The window that scrolled is recorded, or null when the message names no control.
    void OnHScroll(UINT, UINT, CScrollBar* bar) { scrolls.push_back(bar ? bar->m_hWnd : nullptr); }
    void OnSpin(NMHDR* nm, LRESULT* result)
    {
        // The step is recorded even if it is then refused. A result other than 0 tells the spin
        // not to take it.
        spinDeltas.push_back(reinterpret_cast<NMUPDOWN*>(nm)->iDelta);
        *result = refuseSpin;
    }
    LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        // The script is taken out of the member before it runs, so idle messages that arrive while
        // it runs, or after it, find nothing to start.
        mvdlgtest::RunScriptOnce(script, *this);
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEveryDlg, CDialog)
ON_BN_CLICKED(kSharpen, &CEveryDlg::OnSharpen)
ON_BN_CLICKED(kFree, &CEveryDlg::OnFree)
ON_CBN_SELCHANGE(kCombo, &CEveryDlg::OnSize)
ON_EN_CHANGE(kAmount, &CEveryDlg::OnAmountChange)
ON_WM_HSCROLL()
ON_NOTIFY(UDN_DELTAPOS, kSpin, &CEveryDlg::OnSpin)
ON_NOTIFY(LVN_GETDISPINFO, kFiles, &CEveryDlg::OnFileInfo)
ON_MESSAGE(WM_KICKIDLE, &CEveryDlg::OnKickIdle)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    // Without the resource module there are no templates; a fatal failure here keeps the test body
    // from running.
    void SetUp() override { ASSERT_TRUE(m_res.Loaded()); }
    ResourceModule m_res;
};

TEST_F(DialogTest, EveryControlRunsModallyWithDataExchangeAndNotifications)
{
    HookScope hook([](MvModalQuestion&) { return IDOK; });
    CEveryDlg dlg;
    // Shows afterwards that the script ran at all; without it the checks inside could be skipped
    // unnoticed.
    bool checked = false;
    HWND slider = nullptr;
    dlg.script = [&](CEveryDlg& d) {
        checked = true;
        // The handle is kept for the comparison after the run, when the control itself no longer
        // exists.
        slider = d.GetDlgItem(kSlider)->m_hWnd;
        // The members reached the controls.
        EXPECT_EQ(Text(&d, kAmount), "5");
        EXPECT_EQ(Text(&d, kNotes), "first line");
        EXPECT_EQ(d.IsDlgButtonChecked(kSharpen), BST_CHECKED);
        // m_shape is 1, counted from the first button of the group, so the second one must be
        // marked.
        EXPECT_EQ(d.IsDlgButtonChecked(kRound + 1), BST_CHECKED);
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(kCombo))->GetCurSel(), 0);
        EXPECT_EQ(static_cast<CSliderCtrl*>(d.GetDlgItem(kSlider))->GetPos(), 30);
        EXPECT_EQ(static_cast<CProgressCtrl*>(d.GetDlgItem(kProgress))->GetPos(), 6);

        // Every control is a visible window laid out from the template, inside the dialog.
        CRect client;
        d.GetClientRect(&client);
        for (int id : {1001,   kAmount, kSpin,   kSharpen,  1014,    kRound,  1006,  kFree,
                       kCombo, kList,   kSlider, kProgress, kScroll, kPaint,  kTabs, kNotes,
                       kRatio, 1017,    kFiles,  kFolders,  IDOK,    IDCANCEL}) {
            CWnd* w = d.GetDlgItem(id);
            ASSERT_NE(w, nullptr) << id;
            EXPECT_TRUE(w->IsWindowVisible()) << id;
            CRect r;
            w->GetWindowRect(&r);
            d.ScreenToClient(&r);
            EXPECT_FALSE(r.IsRectEmpty()) << id;
            // PtInRect leaves out the right and bottom edges. It therefore suits the top left
            // corner, while the other two sides are compared with <=, so that a control may end
            // exactly on the client edge.
            EXPECT_TRUE(client.PtInRect(r.TopLeft()) && r.right <= client.right && r.bottom <= client.bottom)
                << id;
        }
        // The spin took its buddy's right edge.
        CRect spin, amount;
        d.GetDlgItem(kSpin)->GetWindowRect(&spin);
        d.GetDlgItem(kAmount)->GetWindowRect(&amount);
        EXPECT_EQ(spin.left, amount.right);

        // The owner-drawn button drew through DrawItem into its window, and that is what shows.
        EXPECT_GT(d.m_paint.drawn, 0);
        {
            // The block releases the device context before the dialog is grabbed below.
            CClientDC dc(&d.m_paint);
            EXPECT_EQ(dc.GetPixel(4, 4), RGB(255, 0, 0));
        }
        QImage shown = Shown(&d);
        CRect paint;
        d.m_paint.GetWindowRect(&paint);
        d.ScreenToClient(&paint);
        auto rec = mvwin::FindWnd(d.m_hWnd);
        // The centre of the button is known in client coordinates, but the picture covers the
        // outer widget, so the point is mapped from one to the other.
        QPoint inShown = rec->client->mapTo(rec->outer, QPoint(paint.CenterPoint().x, paint.CenterPoint().y));
        // A grab from the screen also includes the window frame. With a border of 4 and a title of
        // 30 pixels, for example, the point moves by (4, 30).
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            inShown += rec->outer->geometry().topLeft() - rec->outer->frameGeometry().topLeft();
        EXPECT_EQ(shown.pixelColor(inShown), QColor(255, 0, 0));
        if (const char* path = std::getenv("MIROVEL_DIALOG_SCREENSHOT"))
            shown.save(QString::fromUtf8(path));

        // Clicks and selections through the controls reach the dialog.
        Click(&d, kSharpen);
        Click(&d, kFree);
        // Sent straight to the combo box, the key moves its selection from "Small" to "Medium",
        // index 1, as a user would; setting the index by code would not prove the notification.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(WidgetOf(d.GetDlgItem(kCombo)), &down);
        // One single step takes the slider from 30 to 31 and makes it report a scroll.
        qobject_cast<QSlider*>(WidgetOf(d.GetDlgItem(kSlider)))
            ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // The spin's widget keeps its up button as a property, which gives the test something to
        // click.
        auto* up =
            qobject_cast<QToolButton*>(WidgetOf(d.GetDlgItem(kSpin))->property("mvSpinUp").value<QObject*>());
        up->click();
        // The step goes through to the edit next to the spin: 5 becomes 6.
        EXPECT_EQ(Text(&d, kAmount), "6");

        // A value out of range keeps the dialog open, tells the user, and puts the focus there.
        d.SetDlgItemText(kAmount, "500");
        Click(&d, IDOK);
        EXPECT_TRUE(::IsWindow(d.m_hWnd) && d.IsWindowVisible());
        EXPECT_EQ(::GetFocus(), d.GetDlgItem(kAmount)->m_hWnd);
        d.SetDlgItemText(kAmount, "42");
        d.SetDlgItemText(kNotes, "two\r\nlines");
        // With 42 in range this OK passes the exchange and ends the modal loop, whereas the one
        // before it left the dialog open.
        Click(&d, IDOK);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(checked);
    EXPECT_EQ(dlg.m_hWnd, nullptr);

    // One box for the 500 and none for the 42.
    ASSERT_EQ(hook.asked.size(), 1u);
    EXPECT_NE(hook.asked[0].Find("between 0 and 100"), -1) << hook.asked[0].GetString();
    // From here on the members must hold what the controls showed at the second OK: the check box
    // was toggled off, the third radio button was clicked, and the list and slider each moved by
    // one.
    EXPECT_EQ(dlg.m_amount, 42);
    EXPECT_EQ(dlg.m_notes, "two\r\nlines");
    EXPECT_EQ(dlg.m_sharpen, BST_UNCHECKED);
    EXPECT_EQ(dlg.m_shape, 2);
    EXPECT_EQ(dlg.m_size, 1);
    EXPECT_EQ(dlg.m_slider, 31);
    // Looks for a notification anywhere in the record. How often and in what order they came is
    // left open, since setting a text can also report a change.
    auto has = [&](int id, int code) {
        for (auto& c : dlg.commands)
            if (c.first == id && c.second == code)
                return true;
        return false;
    };
    EXPECT_TRUE(has(kSharpen, BN_CLICKED));
    EXPECT_TRUE(has(kFree, BN_CLICKED));
    EXPECT_TRUE(has(kCombo, CBN_SELCHANGE));
    EXPECT_TRUE(has(kAmount, EN_CHANGE));
    ASSERT_FALSE(dlg.scrolls.empty());
    EXPECT_EQ(dlg.scrolls[0], slider); // a slider reports with its own window
    EXPECT_EQ(dlg.spinDeltas, std::vector<int>{1});
}

TEST_F(DialogTest, KeyboardEnterPressesTheDefaultButtonAndEscapeCancels)
{
    HookScope hook([](MvModalQuestion&) { return IDOK; });
    CEveryDlg dlg;
    dlg.script = [](CEveryDlg& d) {
        // Enter in an edit presses OK, which refuses a bad ratio; Escape then cancels.
        d.SetDlgItemText(kRatio, "1.5");
        // The messages are handed to PreTranslateMessage as the modal loop would do it; TRUE means
        // that the dialog used the key and it must not be dispatched further.
        MSG enter{d.GetDlgItem(kRatio)->m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        EXPECT_TRUE(d.PreTranslateMessage(&enter));
        EXPECT_TRUE(::IsWindow(d.m_hWnd));
        MSG esc{d.GetDlgItem(kRatio)->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
        EXPECT_TRUE(d.PreTranslateMessage(&esc));
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The ratio of 1.5 caused the one box. Escape leaves without an exchange, so the bad value
    // still in the edit is not complained about again.
    ASSERT_EQ(hook.asked.size(), 1u);
    EXPECT_NE(hook.asked[0].Find("between 0 and 1"), -1) << hook.asked[0].GetString();
}

TEST_F(DialogTest, RefusedSpinStepKeepsThePosition)
{
    CEveryDlg dlg;
    dlg.refuseSpin = TRUE;
    dlg.script = [](CEveryDlg& d) {
        auto* up =
            qobject_cast<QToolButton*>(WidgetOf(d.GetDlgItem(kSpin))->property("mvSpinUp").value<QObject*>());
        up->click();
        // Both the text and the spin's own position must stay at 5; if one moved alone, the next
        // step would start from a wrong value.
        EXPECT_EQ(Text(&d, kAmount), "5");
        EXPECT_EQ(d.m_spin.GetPos(), 5);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The handler was asked once, with a step of 1, so the refusal came from its answer and not
    // from a click that got lost.
    EXPECT_EQ(dlg.spinDeltas, std::vector<int>{1});
}

TEST_F(DialogTest, EndDialogInsideOnInitDialogEndsWithoutWaiting)
{
    struct CQuickDlg : CDialog {
        CQuickDlg() : CDialog(kDialogEvery) {}
        BOOL OnInitDialog() override
        {
            // The dialog ends before its loop has begun to wait. DoModal must notice this and
            // return the 7; otherwise the test would hang, since no script closes the dialog.
            EndDialog(7);
            return TRUE;
        }
    } dlg;
    EXPECT_EQ(dlg.DoModal(), 7);
}

TEST_F(DialogTest, MissingTemplateFailsWithoutAWindow)
{
    // A number that the test resources do not have: DoModal reports -1, and no window handle is
    // left behind.
    CDialog dlg(4242);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A child dialog inside a window: numbers typed in its edit, read through data exchange.
class CChildDlg : public CDialog {
public:
    int m_int = 0;
    UINT m_uint = 0;
    double m_double = 0;
    int mode = 0; // which member the edit is exchanged with
    void DoDataExchange(CDataExchange* pDX) override
    {
        // All three branches use the same edit, so one dialog can check how the same field is read
        // as an int, an unsigned int or a double.
        if (mode == 0)
            DDX_Text(pDX, 1102, m_int);
        else if (mode == 1)
            DDX_Text(pDX, 1102, m_uint);
        else
            DDX_Text(pDX, 1102, m_double);
    }
};

TEST_F(DialogTest, TextExchangeReadsWholeNumbersOnly)
{
    HookScope hook([](MvModalQuestion&) { return IDOK; });
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                              nullptr));
    CChildDlg child;
    ASSERT_TRUE(child.Create(kDialogChild, &host));
    EXPECT_EQ(child.GetParent(), &host);
    // The parent is passed to Create, while the child style comes with the dialog itself; the
    // modeless test below expects the opposite for the other template.
    EXPECT_TRUE(child.GetStyle() & WS_CHILD);

    struct Case {
        int mode;
        const char* text;
        bool ok;
        double value;
    };
    // The edges of the types: 2147483647 is the largest int, 4000000000 fits an unsigned int but
    // not an int, and 1e999 is beyond a double. Blanks around a number are accepted; an empty text
    // or trailing letters are not.
    const Case cases[] = {
        {0, "12", true, 12},          {0, "  -7 ", true, -7},
        {0, "12a", false, 0},         {0, "", false, 0},
        {0, "99999999999", false, 0}, {0, "2147483647", true, 2147483647},
        {1, "-1", false, 0},          {1, "4000000000", true, 4000000000.0},
        {2, "1e3", true, 1000},       {2, "0.5", true, 0.5},
        {2, "abc", false, 0},         {2, "1e999", false, 0},
    };
    for (const Case& c : cases) {
        child.mode = c.mode;
        // Marker values that occur in no case, so a refused text that still wrote to the member
        // would show.
        child.m_int = -99;
        child.m_uint = 99;
        child.m_double = -99;
        child.SetDlgItemText(1102, c.text);
        // The boxes of earlier cases stay in the list, so the growth is compared: one more for a
        // refused text, none for an accepted one.
        size_t before = hook.asked.size();
        EXPECT_EQ(child.UpdateData(TRUE), c.ok) << c.text;
        EXPECT_EQ(hook.asked.size(), before + (c.ok ? 0 : 1)) << c.text;
        // A double holds each 32-bit integer exactly, so one comparison serves the three member
        // types.
        double got = c.mode == 0 ? child.m_int : c.mode == 1 ? child.m_uint : child.m_double;
        double untouched = c.mode == 0 ? -99 : c.mode == 1 ? 99 : -99;
        EXPECT_DOUBLE_EQ(got, c.ok ? c.value : untouched) << c.text;
    }
    // Loading writes the member's text back.
    child.mode = 2;
    child.m_double = 0.1;
    EXPECT_TRUE(child.UpdateData(FALSE));
    CString s;
    child.GetDlgItemText(1102, s);
    // The shortest text is expected, not the long row of digits that the nearest double to 0.1
    // would give.
    EXPECT_EQ(s, "0.1");
    child.DestroyWindow();
    host.DestroyWindow();
}

TEST_F(DialogTest, RadioGroupsAndDialogItems)
{
    CEveryDlg dlg;
    dlg.script = [](CEveryDlg& d) {
        d.CheckRadioButton(kRound, kFree, kFree);
        EXPECT_EQ(d.GetCheckedRadioButton(kRound, kFree), kFree);
        // A click moves the mark within the group only.
        Click(&d, kRound);
        EXPECT_EQ(d.GetCheckedRadioButton(kRound, kFree), kRound);
        EXPECT_EQ(d.IsDlgButtonChecked(kSharpen), BST_CHECKED);
        // 0 is not in the group, so this takes the mark off all its buttons.
        d.CheckRadioButton(kRound, kFree, 0);
        // A save exchange built by hand, to read one radio group without running the whole
        // DoDataExchange. With nothing marked it gives -1; the 5 beforehand shows that the value
        // was really written.
        CDataExchange dx(&d, TRUE);
        int shape = 5;
        DDX_Radio(&dx, kRound, shape);
        EXPECT_EQ(shape, -1);

        BOOL ok = TRUE;
        // The sign flag decides how the value is written and read. The field shows -12, which
        // reads back as signed, while the unsigned read below fails and reports it through ok.
        d.SetDlgItemInt(kAmount, static_cast<UINT>(-12), TRUE);
        EXPECT_EQ(static_cast<int>(d.GetDlgItemInt(kAmount, &ok, TRUE)), -12);
        EXPECT_TRUE(ok);
        d.GetDlgItemInt(kAmount, &ok, FALSE);
        EXPECT_FALSE(ok);

        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(kCombo));
        combo->SetItemData(2, 77);
        EXPECT_EQ(combo->GetItemData(2), 77u);
        // The search starts at the top with -1 and ignores case, so "medium" finds "Medium" at
        // index 1.
        EXPECT_EQ(combo->FindStringExact(-1, "medium"), 1);
        // The combo box has three items. An index beyond them is an error and also clears the
        // selection, as the next check shows.
        EXPECT_EQ(combo->SetCurSel(5), CB_ERR);
        EXPECT_EQ(combo->GetCurSel(), -1);
        CString t;
        combo->GetLBText(2, t);
        EXPECT_EQ(t, "Large");
        auto* list = static_cast<CListBox*>(d.GetDlgItem(kList));
        EXPECT_EQ(list->GetCount(), 3);
        EXPECT_EQ(list->DeleteString(7), LB_ERR);
        // Matches the start of an item: "Gr" finds "Green" at index 1. The failed delete above
        // must have left the list as it was.
        EXPECT_EQ(list->FindString(-1, "Gr"), 1);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// Records when the amount field loses the focus, and does no data exchange, so its OK has nothing
// to refuse.
class CModeless : public CDialog {
public:
    std::vector<int> lost;
    void OnAmountLost() { lost.push_back(kAmount); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModeless, CDialog)
ON_EN_KILLFOCUS(kAmount, &CModeless::OnAmountLost)
END_MESSAGE_MAP()

TEST_F(DialogTest, ModelessDialogMovesTheFocusByTabOrder)
{
    CModeless dlg;
    ASSERT_TRUE(dlg.Create(kDialogEvery));
    EXPECT_FALSE(dlg.GetStyle() & WS_CHILD);
    dlg.ShowWindow(SW_SHOW);
    dlg.GotoDlgCtrl(dlg.GetDlgItem(kAmount));
    EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kAmount)->m_hWnd);
    // The spin takes no tab stop: the next stop is the check box.
    dlg.NextDlgCtrl();
    EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kSharpen)->m_hWnd);
    // Moving on must have told the dialog once that the edit lost the focus; this is checked
    // before the way back moves the focus again.
    EXPECT_EQ(dlg.lost, std::vector<int>{kAmount});
    dlg.PrevDlgCtrl();
    EXPECT_EQ(::GetFocus(), dlg.GetDlgItem(kAmount)->m_hWnd);
    // A modeless dialog's OK hides it; it stays until destroyed.
    Click(&dlg, IDOK);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_FALSE(dlg.IsWindowVisible());
    // OK has merely hidden the window, so the test has to destroy it itself.
    EXPECT_TRUE(dlg.DestroyWindow());
}

TEST_F(DialogTest, ModalDialogOverAWindowDisablesOnlyItsOwner)
{
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               400, 300, nullptr, nullptr));
    CEveryDlg dlg;
    // The owner must be set before DoModal, which disables it for the length of the run.
    dlg.m_pParentWnd = &owner;
    bool ran = false;
    dlg.script = [&](CEveryDlg& d) {
        ran = true;
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(kSharpen)->IsWindowEnabled());
        // The dialog's controls still work while their owner is disabled.
        Click(&d, kSharpen);
        EXPECT_EQ(d.IsDlgButtonChecked(kSharpen), BST_UNCHECKED);
        Click(&d, IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(ran);
    // The owner takes input again once DoModal has returned, even though the dialog was cancelled.
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

} // namespace dialogtest

namespace dialogtest {

// Whatever the data exchange refuses keeps the dialog up with its message, which belongs to the
// dialog; the owner takes input again once the mended value is taken.
TEST_F(DialogTest, ARefusedValueKeepsTheDialogUpAndItsOwnerComesBack)
{
    using Owner = mvtest::RefusalOwner;
    struct Case {
        const char* name;
        int field;
        const char* refused;
        const char* taken;
    };
    const Case cases[] = {
        {"integer out of range", kAmount, "500", "50"},
        {"not a number", kAmount, "five", "5"},
        {"real out of range", kRatio, "2", "0.5"},
    };
    // One owner serves all the cases, so an owner left disabled by one case would carry over into
    // the next.
    Owner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each case starts from valid values, so the one field typed into is
        // the sole reason for a refusal.
        CEveryDlg dlg;
        dlg.m_pParentWnd = &owner;
        // The first script types the bad value and presses OK; the second types the mended one and
        // presses OK again. For the ratio that is 2, which is above 1, and then 0.5.
        const mvtest::RefusedOkRun run =
            owner.Run(dlg, Owner::TypeThenOk({{c.field, c.refused}}), Owner::TypeThenOk({{c.field, c.taken}}));
        mvtest::ExpectRefusalKeptTheDialog(run);
        // One message for the refused value, and none for the value that was then taken.
        EXPECT_EQ(run.boxes.size(), 1u);
    }
}

} // namespace dialogtest
