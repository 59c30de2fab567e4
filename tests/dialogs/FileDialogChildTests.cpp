// The file dialog's child template and hook, on the editor's export strip: initialisation with the
// dialog's structure, the child's own notifications, the end of the dialog's set-up, and a
// confirmation the hook refuses. The modal hook answers the dialog as a user would, with the child
// made all the same; under a virtual display the child sits below the toolkit's file list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Afx.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/ResourceScope.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace filechildtest {

using namespace mvdlgtest;
namespace fs = std::filesystem;

// The editor's export strip, driven by a stand-in for its hook.
constexpr UINT kChildTemplate = 26010;
// Control ids within the child template. The hook reads the zoom from the first and writes the
// computed width and height into the other two.
constexpr int kZoomEdit = 6325, kWidthField = 6253, kHeightField = 6251;
constexpr UINT kZoomOutOfRange = 20113;
// Pairs of description and pattern, closed by a double bar. Filter indexes count from 1 in this
// order, so 1 is jpg, 3 is png and 5 is tga; the tests rely on that order for the extensions they
// expect.
constexpr const char* kFilter = "Jpg Files (*.jpg)|*.jpg|Bmp Files (*.bmp)|*.bmp|Png Files (*.png)|*.png|Pcx "
                                "Files (*.pcx)|*.pcx|Tga Files "
                                "(*.tga)|*.tga||";

// What the hook below saw, and the page it sizes (units of 1/100 inch).
struct Seen {
    // 850 by 1100 stands for a page of 8.5 by 11 inches.
    int width = 850, height = 1100;
    // In percent. FillSize works from this value and not from the edit field, so it has to be set
    // before FillSize is called.
    UINT zoom = 0;
    std::vector<std::string> events;
    LPARAM initParam = 0;
    // The sender of CDN_INITDONE, which must turn out to be the parent of the child dialog.
    HWND frameAtInit = nullptr;
    // A copy of the path, so it can still be checked after the dialog and its notification data
    // are gone.
    CString fileOk;
    // Empty unless a test sets it, so the hook tests it before calling.
    std::function<void(HWND)> onTimer;
};
// Global because the hook is a plain function with no object of its own. SetUp resets it for each
// test; a test that runs several dialogs must reset it between them.
Seen g_seen;

void FillSize(HWND hdlg)
{
    // The divisor 10000 removes two factors of 100, one from the 1/100 inch units and one from the
    // percentage; 96 is the pixels per inch. At zoom 100 the width is 850 * 100 * 96 / 10000 =
    // 816. Multiplying first keeps the precision, and the final division drops the fraction: zoom
    // 5 gives 40.8, shown as 40.
    UINT w = UINT(g_seen.width) * g_seen.zoom * 96 / 10000,
         h = UINT(g_seen.height) * g_seen.zoom * 96 / 10000;
    ::SetDlgItemInt(hdlg, kWidthField, w, FALSE);
    ::SetDlgItemInt(hdlg, kHeightField, h, FALSE);
}

UINT ZoomOf(HWND hdlg)
{
    return ::GetDlgItemInt(hdlg, kZoomEdit, nullptr, FALSE); // 0 when it is not a number
}

// Receives the messages of the child dialog, not those of the file dialog around it. The return
// value matters most for CDN_FILEOK, where nonzero refuses the confirmation and 0 lets the dialog
// close.
UINT_PTR ZoomHook(HWND hdlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_seen.events.push_back("init");
        // With this message a file dialog hook is given the address of the OPENFILENAME structure;
        // the first test compares it with the dialog's own m_ofn.
        g_seen.initParam = lParam;
        g_seen.zoom = 100;
        ::SetDlgItemInt(hdlg, kZoomEdit, 100, FALSE);
        FillSize(hdlg);
        return 1;
    case WM_COMMAND:
        // The control id is in the low word and the notification in the high word. Checking the id
        // also keeps the writes to the width and height fields from leading back into FillSize.
        if (LOWORD(wParam) == kZoomEdit && HIWORD(wParam) == EN_CHANGE) {
            g_seen.zoom = ZoomOf(hdlg);
            FillSize(hdlg);
        }
        return 0;
    case WM_TIMER:
        if (g_seen.onTimer)
            g_seen.onTimer(hdlg);
        return 0;
    case WM_NOTIFY: {
        // The notification header is the first member of OFNOTIFY, so the same pointer gives both
        // the code and the file name.
        auto* n = reinterpret_cast<OFNOTIFY*>(lParam);
        if (n->hdr.code == CDN_INITDONE) {
            g_seen.events.push_back("initdone");
            g_seen.frameAtInit = n->hdr.hwndFrom;
            // The child lies inside the file dialog, so it is the parent that gets centred.
            CWnd::FromHandle(::GetParent(hdlg))->CenterWindow();
        } else if (n->hdr.code == CDN_FILEOK) {
            g_seen.events.push_back("fileok");
            g_seen.fileOk = n->pszFile;
            // Read afresh from the field, so the decision rests on what it holds at the moment of
            // confirmation.
            g_seen.zoom = ZoomOf(hdlg);
            // Both limits are accepted: 10 and 1000 pass, 5 does not. Text that is no number reads
            // as 0 and is refused by the same test.
            if (g_seen.zoom < 10 || g_seen.zoom > 1000) {
                CWnd::FromHandle(hdlg)->GetDlgItem(kZoomEdit)->SetFocus();
                AfxMessageBox(kZoomOutOfRange);
                // Nonzero keeps the dialog open, so the user can correct the zoom and confirm
                // again.
                return 1;
            }
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Call this after constructing the dialog and before DoModal, since it changes the structure the
// dialog is started with. The module must be the one that holds the child template.
void PrepareHooked(CFileDialog& dlg, HINSTANCE module)
{
    // Added to the flags already there, so those passed to the constructor stay in force.
    dlg.m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK;
    dlg.m_ofn.lpTemplateName = MAKEINTRESOURCE(kChildTemplate);
    dlg.m_ofn.hInstance = module;
    dlg.m_ofn.lpfnHook = &ZoomHook;
    // Selects png, although the tests pass jpg as the default extension. An expected .png
    // therefore shows that the chosen type wins over the default.
    dlg.m_ofn.nFilterIndex = 3;
}

// Answers file dialogs with the script and message boxes with OK, keeping both in order.
struct Answers {
    // The installed hook keeps a pointer to this object and a copy of the script. The object must
    // stay where it is until the dialogs it answers have ended.
    explicit Answers(std::function<int(MvCommonDialogQuestion&, int round)> script)
    {
        MvSetModalHook([this, script](MvModalQuestion& q) {
            if (MvCommonDialogQuestion* c = MvAsCommonDialog(q)) {
                asked.push_back("file");
                // The script gets the number before the increment, so the first question is round
                // 0. Message boxes do not advance it.
                return script(*c, rounds++);
            }
            asked.push_back(std::string("box: ") + q.text.GetString());
            boxOwners.push_back(q.owner);
            return IDOK;
        });
    }
    // Removes the hook before the members it writes to are destroyed.
    ~Answers() { MvSetModalHook(nullptr); }
    std::vector<std::string> asked;
    std::vector<HWND> boxOwners;
    int rounds = 0;
};

class FileDialogChildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The child template and the message text come from this module, so no test body runs if
        // it did not load.
        ASSERT_TRUE(m_res.Loaded());
        g_seen = Seen();
        m_dir = mvtest::MakeTempDir("export");
    }
    mvtest::ResourceScope m_res{MIROVEL_STAGE_BIN "/vantrel.dll"};
    std::string m_dir;
};

TEST_F(FileDialogChildTest, TheHookSizesThePictureAsTheZoomChangesAndConfirmsTheChoice)
{
    HWND child = nullptr, frame = nullptr;
    CString w100, h100, w1000, h1000, wText;
    int filterIndex = 0;
    Answers answers([&](MvCommonDialogQuestion& q, int) {
        // Everything about the child is read while the question is open, because its window no
        // longer exists once DoModal returns.
        child = q.childDialog;
        frame = ::GetParent(child);
        filterIndex = q.filterIndex;
        CWnd* c = CWnd::FromHandle(child);
        w100 = Text(c, kWidthField);
        h100 = Text(c, kHeightField);
        // Changing the text makes the edit notify the child, and the hook recomputes the size
        // before the next line reads it. "12x" counts as 0, so the width becomes 0.
        c->GetDlgItem(kZoomEdit)->SetWindowText("12x");
        wText = Text(c, kWidthField);
        c->GetDlgItem(kZoomEdit)->SetWindowText("1000");
        w1000 = Text(c, kWidthField);
        h1000 = Text(c, kHeightField);
        // Given without an extension on purpose: with filter 3 chosen, the path must come back as
        // page.png.
        q.fileName = CString(m_dir.c_str()) + "/page";
        return IDOK;
    });
    CFileDialog dlg(FALSE, "jpg", "untitled", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kFilter);
    PrepareHooked(dlg, AfxGetResourceHandle());
    ASSERT_EQ(dlg.DoModal(), IDOK);

    // The order is part of the check, and a single "fileok" shows the hook was asked to confirm
    // once.
    EXPECT_EQ(g_seen.events, (std::vector<std::string>{"init", "initdone", "fileok"}));
    EXPECT_EQ(g_seen.initParam, reinterpret_cast<LPARAM>(&dlg.m_ofn));
    EXPECT_EQ(g_seen.frameAtInit, frame);
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(::IsWindow(child)) << "the child goes with the dialog";
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(filterIndex, 3);
    EXPECT_STREQ(w100, "816");
    EXPECT_STREQ(h100, "1056");
    EXPECT_STREQ(wText, "0") << "a zoom that is not a number counts as 0";
    EXPECT_STREQ(w1000, "8160");
    EXPECT_STREQ(h1000, "10560");
    EXPECT_EQ(g_seen.zoom, 1000u);
    // The hook is told the path as it will be handed back: the chosen type's extension added.
    EXPECT_EQ(g_seen.fileOk, CString(m_dir.c_str()) + "/page.png");
    EXPECT_EQ(dlg.GetPathName(), CString(m_dir.c_str()) + "/page.png");
    EXPECT_EQ(answers.asked, std::vector<std::string>{"file"});
}

TEST_F(FileDialogChildTest, ARefusedConfirmationKeepsTheDialogOpenUntilTheHookAccepts)
{
    HWND firstChild = nullptr;
    Answers answers([&](MvCommonDialogQuestion& q, int round) {
        // The child of the first round is remembered; a different handle later would mean the
        // dialog had been rebuilt after the refusal.
        if (round == 0)
            firstChild = q.childDialog;
        EXPECT_EQ(q.childDialog, firstChild) << "the same dialog is asked again";
        // The first answer keeps a zoom out of range; the second mends it.
        CWnd::FromHandle(q.childDialog)->GetDlgItem(kZoomEdit)->SetWindowText(round == 0 ? "5" : "250");
        q.fileName = CString(m_dir.c_str()) + "/page.png";
        return IDOK;
    });
    CFileDialog dlg(FALSE, "jpg", "untitled", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kFilter);
    PrepareHooked(dlg, AfxGetResourceHandle());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The refusal puts the hook's own message box between two questions from the file dialog.
    EXPECT_EQ(answers.asked, (std::vector<std::string>{
                                 "file", "box: Please enter a zoom from 10 to 1000 percent.", "file"}));
    // Two confirmations but one initialisation, as the refused dialog carries on and is not
    // started again.
    EXPECT_EQ(g_seen.events, (std::vector<std::string>{"init", "initdone", "fileok", "fileok"}));
    EXPECT_EQ(g_seen.zoom, 250u);
    EXPECT_EQ(dlg.GetPathName(), CString(m_dir.c_str()) + "/page.png");
}

TEST_F(FileDialogChildTest, TheZoomFieldTakesDigitsOnly)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A refused key must leave the selected "100" untouched, while an accepted one replaces it
    // whole. The slash comes directly before 0 in ASCII, so it probes the lower edge of the digit
    // range.
    const Case cases[] = {{"a", "100"}, {"-", "100"}, {"/", "100"}, {"7", "7"}};
    std::vector<CString> shown;
    Answers answers([&](MvCommonDialogQuestion& q, int) {
        auto* zoom = qobject_cast<QLineEdit*>(WidgetOf(CWnd::FromHandle(q.childDialog)->GetDlgItem(kZoomEdit)));
        // Leaves the result list empty, which the size check after DoModal reports as a failure.
        if (!zoom)
            return IDCANCEL;
        for (const Case& c : cases) {
            zoom->setText("100");
            zoom->selectAll();
            // The event carries its character as text, with no key code, so the field has to judge
            // the character itself.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(c.typed));
            QApplication::sendEvent(zoom, &key);
            shown.push_back(Text(CWnd::FromHandle(q.childDialog), kZoomEdit));
        }
        return IDCANCEL;
    });
    CFileDialog dlg(FALSE, "jpg", "untitled", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kFilter);
    PrepareHooked(dlg, AfxGetResourceHandle());
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(shown.size(), std::size(cases)) << "the zoom field is not an edit";
    for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_STREQ(shown[i], cases[i].shown) << cases[i].typed;
}

TEST_F(FileDialogChildTest, CancelOrAMissingFolderEndsWithoutConfirmation)
{
    // A missing folder is told and the dialog stays; cancelled then, nothing was confirmed.
    const std::string missing = m_dir + "/no-such-folder";
    struct Case {
        const char* name;
        std::vector<std::string> answers; // paths under m_dir, then Cancel
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"cancelled", {}, {"file"}},
        {"folder missing",
         {"/no-such-folder/page.jpg"},
         {"file", "box: The folder \"" + missing + "\" does not exist.\nCheck the name and try again.",
          "file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case clears what the one before it recorded.
        g_seen = Seen();
        Answers answers([&](MvCommonDialogQuestion& q, int round) {
            // Once the listed answers are used up the dialog is cancelled. The first case lists
            // none and cancels in round 0; the second gives one path and cancels in round 1.
            if (round >= static_cast<int>(c.answers.size()))
                return IDCANCEL;
            q.fileName = CString((m_dir + c.answers[static_cast<size_t>(round)]).c_str());
            return IDOK;
        });
        CFileDialog dlg(FALSE, "jpg", "untitled", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kFilter);
        PrepareHooked(dlg, AfxGetResourceHandle());
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(answers.asked, c.asked);
        // No "fileok" in either case: the missing folder is reported without the hook being asked
        // to confirm.
        EXPECT_EQ(g_seen.events, (std::vector<std::string>{"init", "initdone"}));
        EXPECT_EQ(dlg.GetPathName(), "untitled");
        EXPECT_FALSE(fs::exists(missing));
    }
}

TEST_F(FileDialogChildTest, AMissingTemplateAsksNothing)
{
    // The script would confirm if it were asked, so a result of IDCANCEL means the dialog never
    // got as far as a question.
    Answers answers([](MvCommonDialogQuestion&, int) { return IDOK; });
    CFileDialog dlg(FALSE, "jpg", "untitled", OFN_PATHMUSTEXIST, kFilter);
    PrepareHooked(dlg, AfxGetResourceHandle());
    dlg.m_ofn.lpTemplateName = MAKEINTRESOURCE(9999);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_TRUE(g_seen.events.empty());
}

TEST_F(FileDialogChildTest, ANameWithoutExtensionTakesThatOfTheChosenType)
{
    struct Case {
        const char* filter;
        int index;
        const char* defExt;
        const char* expected;
    };
    // The chosen type's extension comes first, and the default is used when the type has none to
    // give, as with *.* in the fourth case.
    const Case cases[] = {
        {kFilter, 1, "jpg", "/out.jpg"},
        {kFilter, 3, "jpg", "/out.png"},
        {kFilter, 5, "jpg", "/out.tga"},
        {"Pictures (*.jpg;*.jpeg)|*.jpg;*.jpeg|All Files (*.*)|*.*||", 2, "bmp", "/out.bmp"},
        {kFilter, 3, nullptr, "/out"}, // no default extension: the name stays as typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Answers answers([&](MvCommonDialogQuestion& q, int) {
            q.fileName = CString(m_dir.c_str()) + "/out";
            // Stands for the user picking a type in the dialog. No hook or template is used here,
            // so the extension rule is tested on a plain dialog.
            q.filterIndex = c.index;
            return IDOK;
        });
        CFileDialog dlg(FALSE, c.defExt, "untitled", OFN_PATHMUSTEXIST, c.filter);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetPathName(), CString((m_dir + c.expected).c_str()));
    }
}

// A hook that only listens, for a dialog without a template of its own.
std::vector<UINT> g_codes;
// Returns 0 to each message, which for CDN_FILEOK means the confirmation is accepted. It records
// every notification code, so an unexpected extra one would show up in the comparison.
UINT_PTR ListeningHook(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        g_codes.push_back(WM_INITDIALOG);
    if (message == WM_NOTIFY)
        g_codes.push_back(reinterpret_cast<OFNOTIFY*>(lParam)->hdr.code);
    return 0;
}

TEST_F(FileDialogChildTest, AHookWithoutTemplateGetsAnEmptyChild)
{
    // SetUp resets g_seen but not this list.
    g_codes.clear();
    Answers answers([&](MvCommonDialogQuestion& q, int) {
        EXPECT_TRUE(::IsWindow(q.childDialog));
        q.fileName = CString(m_dir.c_str()) + "/a.bmp";
        return IDOK;
    });
    CFileDialog dlg(FALSE, "jpg", "untitled", OFN_PATHMUSTEXIST, kFilter);
    // The hook is enabled without OFN_ENABLETEMPLATE, yet a child window must exist to receive the
    // hook's messages.
    dlg.m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK;
    dlg.m_ofn.lpfnHook = &ListeningHook;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_codes, (std::vector<UINT>{WM_INITDIALOG, CDN_INITDONE, CDN_FILEOK}));
    EXPECT_EQ(dlg.GetPathName(), CString(m_dir.c_str()) + "/a.bmp");
}

// ---- on a display -------------------------------------------------------------------------------
TEST_F(FileDialogChildTest, OnADisplayTheChildSitsBelowTheFileListAndTheHookDecides)
{
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (FileDialogUnderX starts it)";
    // The user is asked on screen; a timer on the child acts for them.
    Answers answers([](MvCommonDialogQuestion& q, int) {
        ::SetTimer(q.childDialog, 1, 50, nullptr);
        // Leaves the dialog to run on screen. The timer has no callback, so its ticks reach the
        // child as WM_TIMER and ZoomHook passes them to onTimer. The message box is still answered
        // by Answers.
        return MV_MODAL_ASK_USER;
    });
    int ticks = 0;
    QImage shot;
    HWND frame = nullptr;
    QString focusName, focusSelected;
    g_seen.onTimer = [&](HWND hdlg) {
        CWnd* c = CWnd::FromHandle(hdlg);
        ++ticks;
        // The first tick confirms with a zoom that is refused, the second with a valid one. That
        // closes the dialog, so no third tick is expected.
        if (ticks == 1) {
            // The dialog starts in its name field with the offered name selected.
            frame = ::GetParent(hdlg);
            auto rec = mvwin::FindWnd(frame);
            if (auto* focus = qobject_cast<QLineEdit*>(rec && rec->outer ? rec->outer->focusWidget() : nullptr)) {
                focusName = focus->text();
                focusSelected = focus->selectedText();
            }
            c->GetDlgItem(kZoomEdit)->SetWindowText("5");
            CRect fr, cr;
            c->GetParent()->GetWindowRect(&fr);
            c->GetWindowRect(&cr);
            c->SendMessage(WM_COMMAND, IDOK); // Enter: confirm, which the hook refuses
        } else if (ticks == 2) {
            shot = Shown(c->GetParent()); // the refused zoom and its size, as the user sees them
            c->GetDlgItem(kZoomEdit)->SetWindowText("400");
            c->SendMessage(WM_COMMAND, IDOK);
        }
    };
    CFileDialog dlg(FALSE, "jpg", "untitled", OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT, kFilter);
    PrepareHooked(dlg, AfxGetResourceHandle());
    // The offered name has no folder, so this decides where the confirmed path lies.
    dlg.m_ofn.lpstrInitialDir = m_dir.c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(g_seen.events, (std::vector<std::string>{"init", "initdone", "fileok", "fileok"}));
    // "file" appears once here, unlike in the scripted refusal: the dialog stays on screen after
    // the message and does not put its question again.
    EXPECT_EQ(answers.asked,
              (std::vector<std::string>{"file", "box: Please enter a zoom from 10 to 1000 percent."}));
    EXPECT_EQ(answers.boxOwners, std::vector<HWND>{frame}) << "the message belongs to the dialog that refused";
    EXPECT_EQ(focusName, "untitled");
    EXPECT_EQ(focusSelected, "untitled");
    EXPECT_EQ(g_seen.zoom, 400u);
    EXPECT_EQ(g_seen.fileOk, CString(m_dir.c_str()) + "/untitled.png");
    EXPECT_EQ(dlg.GetPathName(), CString(m_dir.c_str()) + "/untitled.png");
    // What the user saw: the file list above, the child with its fields below.
    ASSERT_FALSE(shot.isNull());
    std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    shot.save(MIROVEL_BUILD_DIR "/screenshots/export-dialog.png");
    EXPECT_GE(shot.width(), 560);
    EXPECT_GE(shot.height(), 360);
}

TEST(FileDialogUnderX, TheChildDialogRunsOnADisplay)
{
    // Keeps the test from starting a further display from inside the run it launched.
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    // The expected summary line demands one passed test. A run in which the display test was
    // skipped, or the filter matched nothing, would report 0 and fail here.
    EXPECT_TRUE(mvtest::PassesUnderDisplay("FileDialogChildTest.OnADisplay*", "[  PASSED  ] 1 test."));
}

} // namespace filechildtest
