// The sorted string array, the scan's progress window and the folder picker with its status line.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QImage>
#include <QObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <filesystem>
#include <memory>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "browser/DirDialog.h"
#include "browser/ProgressCancelDlg.h"
#include "browser/SortStringArray.h"
#include "platform/window/QtWindow.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"

namespace {

// Loads the strings into a CSortStringArray, sorts the range and copies everything back, including
// the elements outside the range. The default last of -1 stands for the end of the array.
std::vector<std::string> Sorted(std::vector<std::string> in, CSortStringArray::CompareFunc compare,
                                INT_PTR first = 0, INT_PTR last = -1)
{
    CSortStringArray a;
    a.SetCompareFunc(compare);
    for (const auto& s : in)
        a.Add(s.c_str());
    a.Sort(first, last);
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.emplace_back(a[i].GetString());
    return out;
}

// Case counts here, unlike in CompareNoCase. The sign of the result gives the order, and 0 means
// equal.
int CompareExact(const CString& a, const CString& b)
{
    return std::string(a.GetString()).compare(b.GetString());
}

TEST(SortStringArray, SortsAscendingWithTheCompareFunction)
{
    using V = std::vector<std::string>;
    const auto nocase = &CSortStringArray::CompareNoCase;
    // The empty and one-element lists check the bounds, where there is no pair to compare.
    EXPECT_EQ(Sorted({}, nocase), V{});
    EXPECT_EQ(Sorted({"one"}, nocase), V{"one"});
    EXPECT_EQ(Sorted({"b", "a"}, nocase), (V{"a", "b"}));
    EXPECT_EQ(Sorted({"a", "b", "c"}, nocase), (V{"a", "b", "c"}));
    EXPECT_EQ(Sorted({"b", "A", "c"}, nocase), (V{"A", "b", "c"}));
    // Ignoring case, "/x/alpha" is the start of "/x/ALPHA0", so the shorter one comes first. The
    // strings keep their own capitals in the result.
    EXPECT_EQ(Sorted({"/x/Zeta", "/x/alpha", "/x/Beta", "/x/beta2", "/x/ALPHA0"}, nocase),
              (V{"/x/alpha", "/x/ALPHA0", "/x/Beta", "/x/beta2", "/x/Zeta"}));
    // A part of the array only.
    EXPECT_EQ(Sorted({"d", "c", "b", "a"}, &CompareExact, 1, 2), (V{"d", "b", "c", "a"}));
    // A longer list with repeats comes out ordered.
    V many;
    // 7919 leaves 50 when divided by 61, so the values jump about: 0, 50, 39 and so on. All 61
    // values occur, each three or four times in the 200 entries.
    for (int i = 0; i < 200; ++i)
        many.push_back(std::to_string((i * 7919) % 61));
    V expected = many;
    // These are strings, so "10" comes before "2" in both sorts.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(many, &CompareExact), expected);
    // No compare function: nothing moves.
    EXPECT_EQ(Sorted({"b", "a"}, nullptr), (V{"b", "a"}));
}

// The application object is a fixture member, so it is set up before a test body starts and
// outlives the dialogs, which are locals of that body.
class ProgressCancelDlgTest : public testing::Test {
protected:
    ProgressCancelDlgTest() : m_app(apptest::MakeInstallation()) { m_app.SetUpWithoutWindows(); }
    apptest::TestApp m_app;
};

TEST_F(ProgressCancelDlgTest, StepShowsTheTextAndHandlesOnlyTheProgressWindowsMessages)
{
    CProgressCancelDlg dlg;
    ASSERT_TRUE(dlg.m_hWnd);
    ASSERT_TRUE(dlg.m_message.m_hWnd);
    // Step returns whether the scan has been cancelled, so a plain progress text gives false.
    EXPECT_FALSE(dlg.Step("/home/me/Pictures"));
    CString line;
    dlg.m_message.GetWindowText(line);
    EXPECT_EQ(line, "/home/me/Pictures");
    EXPECT_FALSE(dlg.Step(""));
    dlg.m_message.GetWindowText(line);
    EXPECT_EQ(line, "/home/me/Pictures") << "an empty text keeps the line";

    // A message for the rest of the program waits; a click on the cancel button is handled.
    constexpr UINT kOther = WM_APP + 11;
    // This message goes to the thread and not to a window of the dialog, so Step has to leave it
    // in the queue.
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kOther, 5, 0));
    CWnd* cancel = dlg.GetDlgItem(CProgressCancelDlg::IDC_CANCEL_SCAN);
    ASSERT_NE(cancel, nullptr);
    // The click is posted, not sent, so nothing happens until the next Step takes it from the
    // queue.
    cancel->PostMessage(BM_CLICK);
    EXPECT_TRUE(dlg.Step(""));
    EXPECT_TRUE(dlg.Step("later")) << "the flag is never reset";
    MSG msg;
    // Looks only for kOther, and the 5 in wParam shows that the message came through Step
    // unchanged.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, kOther, kOther, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(ProgressCancelDlgTest, TheCancelCommandAndClosingTheWindowBothCancel)
{
    {
        // The inner block destroys this dialog before the next one is made, so the second check
        // starts with a window that nobody has cancelled.
        CProgressCancelDlg dlg;
        dlg.PostMessage(WM_COMMAND, CProgressCancelDlg::IDC_CANCEL_SCAN, 0);
        EXPECT_TRUE(dlg.Step(""));
    }
    CProgressCancelDlg dlg;
    // Closing a dialog reaches it as an IDCANCEL command, which is why the command can be posted
    // in place of a click on the frame.
    dlg.PostMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(dlg.Step(""));
    EXPECT_TRUE(dlg.m_hWnd != nullptr) << "the window stays until its owner ends the scan";
}

TEST(DirDialog, TheStatusTextIsCutAfter35Characters)
{
    // A text exactly at the limit, which has to stay whole. One more character cuts it to the
    // first 35 plus three dots, so 36 characters turn into 38.
    const std::string a35(35, 'a');
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {a35, a35},
        {a35 + "b", a35 + "..."},
        {a35 + "/longer/still", a35 + "..."},
        // 34 letters and two three-byte characters: the cut falls after the first of them.
        {std::string(34, 'x') + "\xE6\xA1\x8C\xE9\x9D\xA2", std::string(34, 'x') + "\xE6\xA1\x8C..."},
        // 35 characters of three bytes each stay whole.
        {[] {
             // The loop makes 105 bytes but only 35 characters, so a limit counted in bytes would
             // wrongly cut this text.
             std::string s;
             for (int i = 0; i < 35; ++i)
                 s += "\xE6\xA1\x8C";
             return s;
         }(),
         ""},
    };
    // Index 5 is the last case, whose expected text equals its input. A case added before it would
    // shift this index.
    cases[5].out = cases[5].in;
    for (const Case& c : cases)
        EXPECT_EQ(std::string(CDirDialog::ShortenText(c.in.c_str()).GetString()), c.out) << c.in;
}

TEST(DirDialog, ThePickerOpensOnTheInitialFolderAndGivesTheChosenOne)
{
    const std::string initial = mvtest::MakeTempDir("a-rather-long-folder-name-for-status");
    const std::string chosen = mvtest::MakeTempDir("chosen");
    std::vector<MvModalQuestion> asked;
    std::string answer = chosen;
    int button = IDOK;
    // Answers in place of the user. It holds answer and button by reference, so changing either
    // one later changes the reply to the next dialog.
    MvSetModalHook([&](MvModalQuestion& q) {
        // The question is copied before fileName is overwritten, so the copy still holds the
        // folder the picker was to open on.
        asked.push_back(q);
        q.fileName = answer.c_str();
        return button;
    });
    CDirDialog dlg(initial.c_str());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, MV_MODAL_FOLDERDIALOG);
    EXPECT_EQ(asked[0].caption, "Current Selection");
    EXPECT_EQ(asked[0].fileName, CString(initial.c_str()));
    EXPECT_EQ(dlg.GetPath(), CString(chosen.c_str()));
    EXPECT_EQ(dlg.GetStatusText(), CDirDialog::ShortenText(chosen.c_str()));

    button = IDCANCEL;
    CDirDialog cancelled(initial.c_str());
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    // The hook wrote the chosen folder here too, but with IDCANCEL the status text stays at the
    // initial one.
    EXPECT_EQ(cancelled.GetStatusText(), CDirDialog::ShortenText(initial.c_str()));
    // A choice that is no folder gives no path.
    button = IDOK;
    answer = chosen + "/missing";
    // No initial folder is given this time. The hook still answers IDOK, yet DoModal reports a
    // cancel because the folder does not exist.
    CDirDialog missing(nullptr);
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
    // The hook refers to locals of this test, so it has to go before they do.
    MvSetModalHook(nullptr);
}

// The columns of a window's image holding dark pixels (text), as [first, last]; {-1, -1} when none.
std::pair<int, int> InkColumns(CWnd& wnd)
{
    // Any pending repaint is done first, or the pixels read below could belong to the text before.
    wnd.UpdateWindow();
    CRect r;
    wnd.GetClientRect(&r);
    CClientDC dc(&wnd);
    std::pair<int, int> ink{-1, -1};
    for (int x = 0; x < r.Width(); ++x)
        for (int y = 0; y < r.Height(); ++y) {
            const COLORREF c = dc.GetPixel(x, y);
            // Dark means that the three channels average below 96. Black sums to 0 and counts,
            // while a light grey of 240 sums to 720 and does not.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96) {
                // The first column is set once and the last one moves along, so ink in columns 2,
                // 3 and 7 gives [2, 7]. One dark pixel settles a column, hence the break.
                ink = {ink.first < 0 ? x : ink.first, x};
                break;
            }
        }
    return ink;
}

// How wide a status text is written on the picker's line.
int TextWidth(const CString& text)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The measured width can match the picker's line only while both use this stock font.
    CGdiObject* old = dc.SelectStockObject(DEFAULT_GUI_FONT);
    const int cx = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return cx;
}

TEST(DirDialog, ThePickersStatusLineShowsTheSelectedFolderCut)
{
    const std::string initial = mvtest::MakeTempDir("initial-folder-with-a-long-name");
    const std::string other = mvtest::MakeTempDir("another-folder-with-a-long-name");
    const std::string chosen = mvtest::MakeTempDir("chosen");
    // Without a path over the limit the test would never see a cut text.
    ASSERT_GT(CString(other.c_str()).GetLength(), CDirDialog::kStatusChars);
    struct Seen {
        CString text;
        std::pair<int, int> ink;
    };
    std::vector<Seen> seen;
    bool picker = false;
    MvSetModalHook([&](MvModalQuestion& q) {
        MvCommonDialogQuestion* c = MvAsCommonDialog(q);
        // Each lookup depends on the one before, so a question of another kind falls through to
        // IDCANCEL with picker still false.
        CWnd* wnd = c ? CWnd::FromHandle(c->childDialog) : nullptr;
        CWnd* status = wnd ? wnd->GetDlgItem(IDC_BROWSE_STATUS) : nullptr;
        if (!status)
            return IDCANCEL;
        // Fatal gtest assertions cannot be used in a function that returns a value, so the result
        // is kept here and checked after DoModal.
        picker = true;
        wnd->ShowWindow(SW_SHOW);
        // Takes the text and its ink together, so each entry describes one state of the line.
        auto look = [&] {
            Seen s;
            status->GetWindowText(s.text);
            s.ink = InkColumns(*status);
            seen.push_back(s);
        };
        look();
        // Another folder selected in the picker: the line follows.
        wnd->SendMessage(BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(other.c_str()));
        // The selection was sent, not posted, so it has been handled by now. Its TRUE says that
        // the path is passed as a string.
        look();
        // A text with '&' is shown as it is.
        wnd->SendMessage(BFFM_SETSTATUSTEXT, 0, reinterpret_cast<LPARAM>("Fish & Chips"));
        // An ampersand taken as a shortcut mark would leave the window text unchanged but draw it
        // narrower, so the ink width is what reveals it.
        look();
        // A third folder, different from the one last selected, shows that GetPath follows the
        // answer.
        q.fileName = chosen.c_str();
        return IDOK;
    });
    CDirDialog dlg(initial.c_str());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    MvSetModalHook(nullptr);
    ASSERT_TRUE(picker) << "the picker has no status line";
    EXPECT_EQ(dlg.GetPath(), CString(chosen.c_str()));
    EXPECT_EQ(dlg.GetStatusText(), CDirDialog::ShortenText(chosen.c_str()));
    const CString shown[] = {CDirDialog::ShortenText(initial.c_str()), CDirDialog::ShortenText(other.c_str()),
                             "Fish & Chips"};
    // The loop below uses one index for both lists, so their lengths must agree first. The entries
    // stand in the order of the look calls.
    ASSERT_EQ(seen.size(), std::size(shown));
    for (size_t i = 0; i < seen.size(); ++i) {
        const CString& expected = shown[i];
        EXPECT_EQ(seen[i].text, expected);
        // The line's image shows the text from its left edge, as wide as the text is written.
        EXPECT_GE(seen[i].ink.first, 0) << expected.GetString() << ": nothing drawn";
        EXPECT_LE(seen[i].ink.first, 3) << expected.GetString();
        // A cut text ends in dots, whose spacing after the last one is written but holds no ink.
        const int blankEnd = expected.Right(3) == "..." ? 6 : 3;
        // Both ends of the ink are included, hence the + 1: columns 1 to 40 are 40 wide.
        EXPECT_NEAR(seen[i].ink.second + 1 - seen[i].ink.first, TextWidth(expected), blankEnd)
            << expected.GetString();
    }
}

// ---- on a display ------------------------------------------------------------------------------
TEST(DirDialogOnDisplay, TheStatusLineFollowsTheFolderPickedInTheList)
{
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (DirDialogUnderX starts it)";
    // The picker opens on the root and the user picks a folder there: short paths, whose status
    // texts differ wherever the test's own folders lie.
    const std::string initial = "/", sub = "/tmp";
    // Acts for the user once the picker shows: the folder made current in the list as a click
    // does, then OK; the picker closed when it does not follow in time.
    std::vector<CString> lines;
    QImage shot;
    bool late = false;
    // The time starts before the picker opens, so a picker that never becomes usable also runs out
    // of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    HWND pickerWnd = nullptr;
    std::unique_ptr<QTimer> timer;
    auto act = [&] {
        // Everything is looked up again on each tick, because the window and its parts may not
        // exist yet on the first ones.
        QWidget* client = pickerWnd ? MvWindowClientWidget(pickerWnd) : nullptr;
        auto* list = client ? client->findChild<QFileDialog*>() : nullptr;
        CWnd* status = pickerWnd ? CWnd::FromHandle(pickerWnd)->GetDlgItem(IDC_BROWSE_STATUS) : nullptr;
        // Tested before the checks for missing parts, which return early and would otherwise keep
        // the wait going for ever. Posting WM_CLOSE lets DoModal return.
        if (std::chrono::steady_clock::now() > deadline) {
            late = true;
            timer->stop();
            if (pickerWnd)
                ::PostMessage(pickerWnd, WM_CLOSE, 0, 0);
            return;
        }
        if (!list || !status || !list->isVisible())
            return;
        CString text;
        status->GetWindowText(text);
        // The first usable tick only records the opening text. Later ticks select the folder until
        // the line shows it, and the one after that finishes.
        if (lines.empty()) {
            lines.push_back(text);
        } else if (text != CDirDialog::ShortenText(sub.c_str())) {
            // Again until the list has read the folder.
            auto* model = list->findChild<QFileSystemModel*>();
            // The file dialog has several views, so only a visible one that shows the file system
            // model is given the new index.
            for (QAbstractItemView* view : list->findChildren<QAbstractItemView*>())
                if (model && view->isVisible() && view->model() == model)
                    view->setCurrentIndex(model->index(QString::fromStdString(sub)));
        } else {
            lines.push_back(text);
            // The line is repainted and waiting events are handled, so that the screenshot shows
            // the new text.
            status->UpdateWindow();
            QApplication::processEvents();
            const QRect g = list->window()->frameGeometry();
            // Window 0 means the whole screen, cut to the frame's rectangle, so the picture
            // includes the title bar.
            shot = QGuiApplication::primaryScreen()
                       ->grabWindow(0, g.x(), g.y(), g.width(), g.height())
                       .toImage();
            // Stopped before accepting, so that no further tick can add a third entry to lines.
            timer->stop();
            // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(list)->accept(); // OK
        }
    };
    MvSetModalHook([&](MvModalQuestion& q) {
        if (MvCommonDialogQuestion* c = MvAsCommonDialog(q)) {
            pickerWnd = c->childDialog;
            timer = std::make_unique<QTimer>();
            QObject::connect(timer.get(), &QTimer::timeout, act);
            // The timer fires inside the picker's own event loop, which is how act gets to run
            // while DoModal is waiting.
            timer->start(20);
        }
        // Lets the real picker open instead of answering for it.
        return MV_MODAL_ASK_USER;
    });
    CDirDialog dlg(initial.c_str());
    const INT_PTR answer = dlg.DoModal();
    MvSetModalHook(nullptr);
    // Checked first, since after a timeout the answer, path and lines say nothing useful.
    ASSERT_FALSE(late) << "the status line did not follow the list";
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(dlg.GetPath(), CString(sub.c_str()));
    EXPECT_EQ(lines, (std::vector<CString>{CDirDialog::ShortenText(initial.c_str()),
                                           CDirDialog::ShortenText(sub.c_str())}));
    ASSERT_FALSE(shot.isNull());
    std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    EXPECT_TRUE(shot.save(MIROVEL_BUILD_DIR "/screenshots/folder-picker.png"));
}

TEST(DirDialogUnderX, ThePickerRunsOnADisplay)
{
    // Skipping here keeps a run under the display from starting another one.
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    // The second text is the line gtest prints for a passed test. A skipped test is marked
    // differently, so this line does not appear for it.
    EXPECT_TRUE(mvtest::PassesUnderDisplay(
        "DirDialogOnDisplay.*",
        "[       OK ] DirDialogOnDisplay.TheStatusLineFollowsTheFolderPickedInTheList"));
}

} // namespace
