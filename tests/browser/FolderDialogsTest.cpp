// The sorted string array and the scan's progress window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/DirDialog.h"
#include "browser/ProgressCancelDlg.h"
#include "browser/SortStringArray.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/TestSupport.h"

namespace {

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

int CompareExact(const CString& a, const CString& b)
{
    return std::string(a.GetString()).compare(b.GetString());
}

TEST(SortStringArray, SortsAscendingWithTheCompareFunction)
{
    using V = std::vector<std::string>;
    const auto nocase = &CSortStringArray::CompareNoCase;
    EXPECT_EQ(Sorted({}, nocase), V{});
    EXPECT_EQ(Sorted({"one"}, nocase), V{"one"});
    EXPECT_EQ(Sorted({"b", "a"}, nocase), (V{"a", "b"}));
    EXPECT_EQ(Sorted({"a", "b", "c"}, nocase), (V{"a", "b", "c"}));
    EXPECT_EQ(Sorted({"b", "A", "c"}, nocase), (V{"A", "b", "c"}));
    EXPECT_EQ(Sorted({"/x/Zeta", "/x/alpha", "/x/Beta", "/x/beta2", "/x/ALPHA0"}, nocase),
              (V{"/x/alpha", "/x/ALPHA0", "/x/Beta", "/x/beta2", "/x/Zeta"}));
    // A part of the array only.
    EXPECT_EQ(Sorted({"d", "c", "b", "a"}, &CompareExact, 1, 2), (V{"d", "b", "c", "a"}));
    // A longer list with repeats comes out ordered.
    V many;
    for (int i = 0; i < 200; ++i)
        many.push_back(std::to_string((i * 7919) % 61));
    V expected = many;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Sorted(many, &CompareExact), expected);
    // No compare function: nothing moves.
    EXPECT_EQ(Sorted({"b", "a"}, nullptr), (V{"b", "a"}));
}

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
    EXPECT_FALSE(dlg.Step("/home/me/Pictures"));
    CString line;
    dlg.m_message.GetWindowText(line);
    EXPECT_EQ(line, "/home/me/Pictures");
    EXPECT_FALSE(dlg.Step(""));
    dlg.m_message.GetWindowText(line);
    EXPECT_EQ(line, "/home/me/Pictures") << "an empty text keeps the line";

    // A message for the rest of the program waits; a click on the cancel button is handled.
    constexpr UINT kOther = WM_APP + 11;
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kOther, 5, 0));
    CWnd* cancel = dlg.GetDlgItem(CProgressCancelDlg::IDC_CANCEL_SCAN);
    ASSERT_NE(cancel, nullptr);
    cancel->PostMessage(BM_CLICK);
    EXPECT_TRUE(dlg.Step(""));
    EXPECT_TRUE(dlg.Step("later")) << "the flag is never reset";
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, kOther, kOther, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(ProgressCancelDlgTest, TheCancelCommandAndClosingTheWindowBothCancel)
{
    {
        CProgressCancelDlg dlg;
        dlg.PostMessage(WM_COMMAND, CProgressCancelDlg::IDC_CANCEL_SCAN, 0);
        EXPECT_TRUE(dlg.Step(""));
    }
    CProgressCancelDlg dlg;
    dlg.PostMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(dlg.Step(""));
    EXPECT_TRUE(dlg.m_hWnd != nullptr) << "the window stays until its owner ends the scan";
}

TEST(DirDialog, TheStatusTextIsCutAfter35Characters)
{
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
        {[] { std::string s; for (int i = 0; i < 35; ++i) s += "\xE6\xA1\x8C"; return s; }(), ""},
    };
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
    MvSetModalHook([&](MvModalQuestion& q) {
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
    EXPECT_EQ(cancelled.GetStatusText(), CDirDialog::ShortenText(initial.c_str()));
    // A choice that is no folder gives no path.
    button = IDOK;
    answer = chosen + "/missing";
    CDirDialog missing(nullptr);
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
    MvSetModalHook(nullptr);
}

} // namespace
