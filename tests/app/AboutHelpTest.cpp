// The about box with its links, and Help Topics, run as the user runs them: through the main
// window's commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <string>
#include <functional>

#include <sys/stat.h>

#include "app/AboutDlg.h"
#include "view/PalView.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/RequestLog.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestSupport.h"

namespace abouttest {

using apptest::RequestLog;

// Runs a script inside the modal loop of the dialog a command opens, then closes it.
class ScriptedApp : public apptest::TestApp {
public:
    static constexpr UINT kRunScript = WM_APP + 0x3A1;
    using apptest::TestApp::TestApp;

    void RunCommandWithScript(UINT nID, std::function<void(CDialog&)> script)
    {
        m_script = std::move(script);
        m_bScriptRan = false;
        m_pMainWnd->PostMessage(kRunScript, 0, 0);
        m_pMainWnd->SendMessage(WM_COMMAND, nID, 0);
    }
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message != kRunScript)
            return apptest::TestApp::PreTranslateMessage(pMsg);
        if (auto* dlg = dynamic_cast<CDialog*>(CWnd::GetActiveWindow())) {
            m_bScriptRan = true;
            m_script(*dlg);
            dlg->EndDialog(IDOK);
        }
        return TRUE;
    }
    bool m_bScriptRan = false;

private:
    std::function<void(CDialog&)> m_script;
};

// An installation whose bin/ also holds the staged help file.
std::string InstallationWithHelp()
{
    const std::string install = apptest::MakeInstallation();
    std::filesystem::create_directory_symlink(std::string(MIROVEL_STAGE_BIN) + "/vantrel.chm",
                                              install + "/bin/vantrel.chm");
    return install;
}

// How much of a link's face is in the normal (blue) and in the hover (red) colour.
struct Ink {
    int blue = 0;
    int red = 0;
};
Ink InkOf(CWnd& link)
{
    link.Invalidate();
    link.UpdateWindow();
    CClientDC dc(&link);
    CRect rc;
    link.GetClientRect(&rc);
    Ink ink;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x) {
            const COLORREF c = dc.GetPixel(x, y);
            ink.blue += GetBValue(c) > 160 && GetRValue(c) < 100 && GetGValue(c) < 100;
            ink.red += GetRValue(c) > 160 && GetBValue(c) < 100 && GetGValue(c) < 100;
        }
    return ink;
}

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override { apptest::ClearProfile(); }
};

TEST_F(AboutBox, OpensFromItsTemplateWithTheThreeLinks)
{
    ScriptedApp app(apptest::MakeInstallation());
    ASSERT_TRUE(app.InitInstance());
    CString mail1, mail2;
    mail1.LoadString(CAboutDlg::IDS_MAIL_ADDRESS1);
    mail2.LoadString(CAboutDlg::IDS_MAIL_ADDRESS2);
    ASSERT_FALSE(mail1.IsEmpty());
    ASSERT_FALSE(mail2.IsEmpty());

    app.RunCommandWithScript(ID_APP_ABOUT, [&](CDialog& d) {
        auto* about = dynamic_cast<CAboutDlg*>(&d);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->m_nIDTemplate, CAboutDlg::IDD);
        struct Expected {
            CLinkButton* link;
            int id;
            CString text;
            CString target;
        };
        const Expected links[] = {
            {&about->m_linkMail1, CAboutDlg::IDC_MAIL_LINK1, mail1, "mailto:" + mail1 + "?subject="},
            {&about->m_linkMail2, CAboutDlg::IDC_MAIL_LINK2, mail2, "mailto:" + mail2 + "?subject="},
            {&about->m_linkWeb, CAboutDlg::IDC_WEB_LINK, CAboutDlg::kWebHost,
             CString("http://") + CAboutDlg::kWebHost},
        };
        for (const Expected& e : links) {
            // Each member is the template's owner-drawn control, drawn in the normal colour.
            EXPECT_EQ(e.link->m_hWnd, about->GetDlgItem(e.id)->GetSafeHwnd()) << e.id;
            EXPECT_EQ(e.link->GetButtonStyle() & BS_TYPEMASK, BS_OWNERDRAW) << e.id;
            EXPECT_EQ(e.link->m_strText, e.text);
            EXPECT_EQ(e.link->m_strTarget, e.target);
            EXPECT_TRUE(e.link->m_bShellLink);
            const Ink ink = InkOf(*e.link);
            EXPECT_GT(ink.blue, 0) << e.id;
            EXPECT_EQ(ink.red, 0) << e.id;
        }
        // Under a display (MIROVEL_TEST_DISPLAY) a look at what the user sees, web link hovered.
        if (const char* shot = std::getenv("MIROVEL_ABOUT_SCREENSHOT")) {
            about->m_linkWeb.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
            for (int i = 0; i < 5; ++i) {
                MSG msg;
                while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
                    ::DispatchMessage(&msg);
                ::Sleep(100);
            }
            EXPECT_EQ(std::system((std::string("import -window root ") + shot).c_str()), 0);
        }
    });
    EXPECT_TRUE(app.m_bScriptRan);
}

TEST_F(AboutBox, HoverTurnsALinkRedUntilAnotherControlTakesTheFocus)
{
    ScriptedApp app(apptest::MakeInstallation());
    ASSERT_TRUE(app.InitInstance());
    app.RunCommandWithScript(ID_APP_ABOUT, [&](CDialog& d) {
        auto& about = dynamic_cast<CAboutDlg&>(d);
        CLinkButton& web = about.m_linkWeb;
        web.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
        EXPECT_TRUE(web.m_bHover);
        EXPECT_EQ(::GetFocus(), web.m_hWnd);
        // The hand comes from the resource module.
        const HCURSOR hand =
            ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(CLinkButton::IDC_LINK_HAND));
        ASSERT_NE(hand, nullptr);
        EXPECT_EQ(::GetCursor(), hand);
        EXPECT_GT(InkOf(web).red, 0);
        EXPECT_EQ(InkOf(web).blue, 0);
        // Leaving the button does not end the hover look ...
        web.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-20), static_cast<WORD>(-20)));
        EXPECT_TRUE(web.m_bHover);
        EXPECT_GT(InkOf(web).red, 0);
        // ... another control taking the focus does.
        about.GetDlgItem(IDOK)->SetFocus();
        EXPECT_FALSE(web.m_bHover);
        EXPECT_GT(InkOf(web).blue, 0);
        EXPECT_EQ(InkOf(web).red, 0);
    });
    EXPECT_TRUE(app.m_bScriptRan);
}

TEST_F(AboutBox, F1OverAControlShowsItsHelpPopup)
{
    const std::string install = InstallationWithHelp();
    ScriptedApp app(install);
    ASSERT_TRUE(app.InitInstance());
    app.RunCommandWithScript(ID_APP_ABOUT, [&](CDialog& d) {
        auto& about = dynamic_cast<CAboutDlg&>(d);
        RequestLog log;
        // F1 with the pointer over the web link asks for that link's pop-up.
        CRect web;
        about.m_linkWeb.GetWindowRect(&web);
        MSG over{about.GetSafeHwnd(), WM_KEYDOWN, VK_F1, 0, 0, web.CenterPoint()};
        EXPECT_TRUE(about.PreTranslateMessage(&over));
        // With the pointer outside, the control with the focus is meant.
        about.m_linkMail1.SetFocus();
        MSG outside{about.GetSafeHwnd(), WM_KEYDOWN, VK_F1, 0, 0, CPoint(-500, -500)};
        EXPECT_TRUE(about.PreTranslateMessage(&outside));
        // Other keys pass on.
        MSG other{about.GetSafeHwnd(), WM_KEYDOWN, VK_F12, 0, 0, web.CenterPoint()};
        EXPECT_FALSE(about.PreTranslateMessage(&other));
        ASSERT_EQ(log.asked.size(), 2u);
        EXPECT_EQ(log.asked[0].kind, MV_MODAL_HELPPOPUP);
        EXPECT_EQ(log.asked[0].type, 0x60000u + CAboutDlg::IDC_WEB_LINK);
        EXPECT_EQ(log.asked[0].text, "Opens the maker's web site in your browser.");
        EXPECT_EQ(log.asked[1].type, 0x60000u + CAboutDlg::IDC_MAIL_LINK1);
        EXPECT_NE(log.asked[1].text, kNoPopupHelp);
    });
    EXPECT_TRUE(app.m_bScriptRan);
}

TEST_F(AboutBox, ClicksOpenTheTargetThroughTheShellOrTheHelpAndAnEmptyTargetNothing)
{
    const std::string install = InstallationWithHelp();
    ScriptedApp app(install);
    ASSERT_TRUE(app.InitInstance());
    const CString helpFile = (install + "/bin/vantrel.chm").c_str();
    app.RunCommandWithScript(ID_APP_ABOUT, [&](CDialog& d) {
        auto& about = dynamic_cast<CAboutDlg&>(d);
        RequestLog log;
        about.m_linkWeb.SendMessage(BM_CLICK);
        about.m_linkMail1.SendMessage(BM_CLICK);
        ASSERT_EQ(log.asked.size(), 2u);
        EXPECT_EQ(log.asked[0].kind, MV_MODAL_SHELLOPEN);
        EXPECT_EQ(log.asked[0].fileName, CString("http://") + CAboutDlg::kWebHost);
        EXPECT_EQ(log.asked[1].kind, MV_MODAL_SHELLOPEN);
        EXPECT_EQ(log.asked[1].fileName, about.m_linkMail1.m_strTarget);

        // An empty target is ignored by either kind of link (a help link would show the contents).
        about.m_linkMail2.SetLink("nobody", "");
        about.m_linkMail2.SendMessage(BM_CLICK);
        about.m_linkMail2.m_bShellLink = FALSE;
        about.m_linkMail2.SendMessage(BM_CLICK);
        EXPECT_EQ(log.asked.size(), 2u);

        about.m_linkMail2.SetLink("Printing", "index.html#print");
        about.m_linkMail2.SendMessage(BM_CLICK);
        ASSERT_EQ(log.asked.size(), 3u);
        EXPECT_EQ(log.asked[2].kind, MV_MODAL_HELPDISPLAY);
        EXPECT_EQ(log.asked[2].fileName, helpFile);
        EXPECT_EQ(log.asked[2].type, HH_DISPLAY_TOPIC);
        EXPECT_EQ(log.asked[2].text, "index.html#print");
        EXPECT_EQ(log.asked[2].caption, helpFile + "/index.html#print");
    });
    EXPECT_TRUE(app.m_bScriptRan);
}

TEST_F(AboutBox, HelpTopicsShowsTheHelpFilesDefaultTopic)
{
    {
        const std::string install = InstallationWithHelp();
        ScriptedApp app(install);
        ASSERT_TRUE(app.InitInstance());
        const CString helpFile = (install + "/bin/vantrel.chm").c_str();
        EXPECT_EQ(CString(app.m_pszHelpFilePath), helpFile);
        RequestLog log;
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_HELP_FINDER, 0);
        ASSERT_EQ(log.asked.size(), 1u);
        EXPECT_EQ(log.asked[0].kind, MV_MODAL_HELPDISPLAY);
        EXPECT_EQ(log.asked[0].fileName, helpFile);
        EXPECT_EQ(log.asked[0].type, HH_DISPLAY_TOPIC);
        EXPECT_EQ(log.asked[0].text, "");
        EXPECT_EQ(log.asked[0].caption, helpFile + "/index.html");
    }
    // Where nothing can show the pages (no program takes them, or they are missing) a message
    // names their folder.
    {
        const std::string install = InstallationWithHelp();
        ScriptedApp app(install);
        ASSERT_TRUE(app.InitInstance());
        RequestLog refused([](MvModalQuestion& q) { return q.kind == MV_MODAL_HELPDISPLAY ? IDCANCEL : IDOK; });
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_HELP_FINDER, 0);
        ASSERT_EQ(refused.asked.size(), 2u);
        EXPECT_EQ(refused.asked[1].kind, MV_MODAL_MESSAGEBOX);
        EXPECT_NE(std::string(refused.asked[1].text.GetString()).find(install + "/bin/vantrel.chm"),
                  std::string::npos)
            << refused.asked[1].text.GetString();
    }
    ScriptedApp bare(apptest::MakeInstallation());
    ASSERT_TRUE(bare.InitInstance());
    RequestLog log;
    bare.m_pMainWnd->SendMessage(WM_COMMAND, ID_HELP_FINDER, 0);
    ASSERT_EQ(log.asked.size(), 1u);
    EXPECT_EQ(log.asked[0].kind, MV_MODAL_MESSAGEBOX);
    EXPECT_NE(std::string(log.asked[0].text.GetString()).find("vantrel.chm"), std::string::npos);
}

// Handles the thread's messages until the desktop opener's end reaches the window; what it said
// (TRUE shown, FALSE not), or -1 when it never came.
int PumpUntilHelpShown(HWND main)
{
    int shown = -1;
    mvtest::PumpUntil([&] { return shown != -1; }, std::chrono::seconds(120), [&](const MSG& msg) {
        if (msg.message == WM_MV_HELPSHOWN && msg.hwnd == main)
            shown = static_cast<int>(msg.wParam);
    });
    return shown;
}

// Help Topics through the desktop's own opener, a script on PATH standing in for xdg-open: the
// editor goes on at once, and once the opener has ended a failure (3: no browser found, 4: it
// failed, or killed) brings the message naming the help folder, and success nothing.
TEST(HelpOpenerOnDisplay, AnOpenerThatEndsInFailureBringsTheMessageNamingTheHelpFolder)
{
    if (!mvtest::OnTestDisplay())
        GTEST_SKIP() << "runs under a display (HelpOpenerUnderX)";
    apptest::ClearProfile();
    const std::string install = InstallationWithHelp();
    ScriptedApp app(install);
    ASSERT_TRUE(app.InitInstance());
    const std::string help = install + "/bin/vantrel.chm";
    const std::string bin = mvtest::MakeTempDir("opener"), asked = bin + "/asked";
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ASSERT_EQ(setenv("PATH", (bin + ":" + path).c_str(), 1), 0);
    struct Case {
        const char* ending; // how the opener ends
        bool shown;
    };
    const Case cases[] = {{"exit 3", false}, {"exit 4", false}, {"kill -9 $$", false}, {"exit 0", true}};
    for (const Case& c : cases) {
        ASSERT_TRUE(mvtest::WriteFile(bin + "/xdg-open", "#!/bin/sh\necho \"$1\" >>'" + asked + "'\n" + c.ending + "\n"));
        ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
        std::filesystem::remove(asked);
        // The help display goes on to the opener; message boxes are answered and recorded.
        RequestLog log([](MvModalQuestion& q) { return q.kind == MV_MODAL_HELPDISPLAY ? MV_MODAL_ASK_USER : IDOK; });
        app.m_pMainWnd->SendMessage(WM_COMMAND, ID_HELP_FINDER, 0);
        ASSERT_EQ(log.asked.size(), 1u) << c.ending << ": the editor waited for the opener or told something at once";
        EXPECT_EQ(PumpUntilHelpShown(app.m_pMainWnd->GetSafeHwnd()), c.shown ? TRUE : FALSE) << c.ending;
        EXPECT_EQ(mvtest::ReadFile(asked), "file://" + help + "/index.html\n") << c.ending;
        if (c.shown) {
            EXPECT_EQ(log.asked.size(), 1u) << "a message though the page was shown";
            continue;
        }
        ASSERT_EQ(log.asked.size(), 2u) << c.ending << ": no message";
        EXPECT_EQ(log.asked[1].kind, MV_MODAL_MESSAGEBOX);
        EXPECT_NE(std::string(log.asked[1].text.GetString()).find(help), std::string::npos)
            << log.asked[1].text.GetString();
    }
    setenv("PATH", path.c_str(), 1);
}

TEST_F(AboutBox, F1InADialogOpensItsPageOfTheHelp)
{
    ScriptedApp app(InstallationWithHelp());
    ASSERT_TRUE(app.InitInstance());
    std::vector<RequestLog::Request> asked;
    // Page > Page Size... opens the desktop size dialog, described on the page of the page.
    app.RunCommandWithScript(ID_PAGE_SIZE, [&](CDialog& d) {
        RequestLog log;
        EXPECT_EQ(d.m_nIDTemplate, 26596u);
        MSG f1{d.GetSafeHwnd(), WM_KEYDOWN, VK_F1, 0, 0, CPoint(0, 0)};
        EXPECT_TRUE(d.PreTranslateMessage(&f1));
        asked = log.asked;
    });
    ASSERT_TRUE(app.m_bScriptRan);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, MV_MODAL_HELPDISPLAY);
    const std::string shown = asked[0].caption.GetString();
    EXPECT_EQ(shown.substr(shown.rfind('/') + 1), "page.html") << shown;
}

TEST(HelpOpenerUnderX, TheOpenerRunsOnADisplay)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("HelpOpenerOnDisplay.*", "[  PASSED  ] 1 test."));
}

} // namespace abouttest
