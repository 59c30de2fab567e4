// Opening addresses and files through the desktop, and the help display of a help folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/RequestLog.h"
#include "tests/common/TestSupport.h"

namespace shellhelptest {

using apptest::RequestLog;

// Runs ShellExecute and HtmlHelp over tables of requests and checks both the returned value and
// the question that reached the modal hook. A RequestLog in the innermost scope installs the hook,
// records what is asked and answers IDOK unless given another function; its destructor removes the
// hook, so a call made after that scope runs with none. The help tests share a temporary folder
// that plays the help file, with a page just outside it to test the boundary. Code makes the
// HINSTANCE of ShellExecute comparable as a number.
INT_PTR Code(HINSTANCE h)
{
    return reinterpret_cast<INT_PTR>(h);
}

TEST(ShellOpen, AddressesAndFilesReachTheDesktopAndBadRequestsFailWithoutAsking)
{
    const std::string dir = mvtest::MakeTempDir("shell");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/photo.jpg", "x"));
    struct Case {
        const char* verb;
        CString file;
        const char* directory;
        INT_PTR result; // SE_ERR_… or 0 for success
        CString asked;  // what the desktop is asked to open; empty: nothing asked
    };
    const Case cases[] = {
        {"open", "http://www.korven.example", nullptr, 0, "http://www.korven.example"},
        {"open", "mailto:help@korven.example?subject=", nullptr, 0, "mailto:help@korven.example?subject="},
        {nullptr, (dir + "/photo.jpg").c_str(), nullptr, 0, (dir + "/photo.jpg").c_str()},
        {"open", "photo.jpg", dir.c_str(), 0, (dir + "/photo.jpg").c_str()},
        {"open", ("file://" + dir + "/photo.jpg").c_str(), nullptr, 0, (dir + "/photo.jpg").c_str()},
        {"open", (dir + "/missing.jpg").c_str(), nullptr, SE_ERR_FNF, ""},
        {"open", ("file://" + dir + "/missing.jpg").c_str(), nullptr, SE_ERR_FNF, ""},
        {"open", "", nullptr, SE_ERR_FNF, ""},
        {"print", (dir + "/photo.jpg").c_str(), nullptr, SE_ERR_NOASSOC, ""},
    };
    for (const Case& c : cases) {
        // A new log for each row keeps asked down to this row's questions, also when continue ends
        // the pass early.
        RequestLog log;
        const INT_PTR r = Code(ShellExecute(nullptr, c.verb, c.file, nullptr, c.directory, SW_SHOWNORMAL));
        // Success has no fixed value, only one above 32, so the 0 in the table is a mark and is
        // not compared.
        if (c.result == 0)
            EXPECT_GT(r, 32) << c.file.GetString();
        else
            EXPECT_EQ(r, c.result) << c.file.GetString();
        if (c.asked.IsEmpty()) {
            EXPECT_TRUE(log.asked.empty()) << c.file.GetString();
            continue;
        }
        // This must stop the test on failure, because the next lines index asked[0].
        ASSERT_EQ(log.asked.size(), 1u) << c.file.GetString();
        EXPECT_EQ(log.asked[0].kind, MV_MODAL_SHELLOPEN);
        // The row with a null verb also expects "open" here, so null means the default verb.
        EXPECT_EQ(log.asked[0].caption, "open");
        EXPECT_EQ(log.asked[0].fileName, c.asked);
    }
}

TEST(ShellOpen, NoHandlerAndNoDisplayAreFailuresNotSuccesses)
{
    {
        // The inner scope matters: the log must be gone before the second call, which is to run
        // with no hook at all.
        RequestLog refuse([](MvModalQuestion&) { return IDCANCEL; });
        EXPECT_EQ(
            Code(ShellExecute(nullptr, "open", "http://www.korven.example", nullptr, nullptr, SW_SHOWNORMAL)),
            SE_ERR_NOASSOC);
    }
    // The tests run without a display: nothing may be launched, and the caller hears so.
    EXPECT_EQ(
        Code(ShellExecute(nullptr, "open", "http://www.korven.example", nullptr, nullptr, SW_SHOWNORMAL)),
        SE_ERR_NOASSOC);
}

class HelpDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = mvtest::MakeTempDir("help");
        m_help = m_root + "/vantrel.chm";
        // The help file is a folder whose name ends in .chm; creating its tools subfolder creates
        // it too, so this comes before the pages are written.
        std::filesystem::create_directories(m_help + "/tools");
        ASSERT_TRUE(mvtest::WriteFile(m_help + "/index.html", "<p>contents</p>"));
        ASSERT_TRUE(mvtest::WriteFile(m_help + "/tools/brush.html", "<p>brush</p>"));
        ASSERT_TRUE(mvtest::WriteFile(m_root + "/secret.html", "<p>not help</p>"));
    }
    std::string m_root, m_help;
};

TEST_F(HelpDisplay, TopicsInsideTheHelpFileAreShownAndOthersRefused)
{
    struct Case {
        const char* topic; // null: the default topic
        CString page;      // the page shown; empty: refused without asking
    };
    // From tools, one ".." leads back to the help folder and two lead to m_root, where secret.html
    // does exist, so its refusal is not just a missing file. The part after # stays in the page
    // shown although it is no part of the file name. A folder such as tools is not a page.
    const Case cases[] = {
        {nullptr, (m_help + "/index.html").c_str()},
        {"", (m_help + "/index.html").c_str()},
        {"tools/brush.html", (m_help + "/tools/brush.html").c_str()},
        {"/tools/brush.html#size", (m_help + "/tools/brush.html#size").c_str()},
        {"tools/../index.html", (m_help + "/index.html").c_str()},
        {"../secret.html", ""},
        {"tools/../../secret.html", ""},
        {"missing.html", ""},
        {"tools", ""},
    };
    for (const Case& c : cases) {
        RequestLog log;
        HWND shown =
            HtmlHelp(nullptr, m_help.c_str(), HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(c.topic));
        const char* name = c.topic ? c.topic : "(null)";
        if (c.page.IsEmpty()) {
            EXPECT_EQ(shown, nullptr) << name;
            EXPECT_TRUE(log.asked.empty()) << name;
            continue;
        }
        EXPECT_NE(shown, nullptr) << name;
        ASSERT_EQ(log.asked.size(), 1u) << name;
        EXPECT_EQ(log.asked[0].kind, MV_MODAL_HELPDISPLAY);
        EXPECT_EQ(log.asked[0].fileName, m_help.c_str());
        EXPECT_EQ(log.asked[0].type, HH_DISPLAY_TOPIC);
        // The text keeps the topic as the caller gave it, with null as empty, while the caption
        // below holds the resolved page.
        EXPECT_EQ(log.asked[0].text, c.topic ? c.topic : "");
        EXPECT_EQ(log.asked[0].caption, c.page) << name;
    }
}

TEST_F(HelpDisplay, AMissingHelpFileAnUnknownCommandOrNoDisplayShowNothing)
{
    {
        RequestLog log;
        EXPECT_EQ(HtmlHelp(nullptr, (m_root + "/none.chm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
        // An existing page is no help folder, so it fails like a missing one.
        EXPECT_EQ(HtmlHelp(nullptr, (m_help + "/index.html").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
        EXPECT_EQ(HtmlHelp(nullptr, nullptr, HH_DISPLAY_TOPIC, 0), nullptr);
        constexpr UINT kOtherCommand = 0x0010;
        // The help folder is good here, so the command alone causes the failure.
        EXPECT_EQ(HtmlHelp(nullptr, m_help.c_str(), kOtherCommand, 0), nullptr);
        EXPECT_TRUE(log.asked.empty());
    }
    {
        RequestLog refuse([](MvModalQuestion&) { return IDCANCEL; });
        EXPECT_EQ(HtmlHelp(nullptr, m_help.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    }
    // The log of the block above is destroyed by now, so this call meets no hook and there is no
    // display either.
    EXPECT_EQ(HtmlHelp(nullptr, m_help.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
}

TEST_F(HelpDisplay, AContextNumberShowsItsListedPageAndAnUnlistedOneTheDefault)
{
    // The line ends, the gaps and the trailing blanks differ on purpose: the page must come out
    // the same whichever way a line is written.
    ASSERT_TRUE(mvtest::WriteFile(m_help + "/topics.txt",
                                  "0x26806 tools/brush.html#size\r\n0x20067   tools/brush.html  \n0x20068 ../secret.html\n"));
    struct Case {
        DWORD_PTR topic;
        CString page; // empty: refused without asking
    };
    // 0x20069 is not in the list and falls back to index.html. 0x20068 is listed but leads out of
    // the folder, and is refused instead of falling back.
    const Case cases[] = {
        {0x26806, (m_help + "/tools/brush.html#size").c_str()},
        {0x20067, (m_help + "/tools/brush.html").c_str()},
        {0x20069, (m_help + "/index.html").c_str()},
        {0x20068, ""},
    };
    for (const Case& c : cases) {
        RequestLog log;
        const HWND shown = HtmlHelp(nullptr, m_help.c_str(), HH_HELP_CONTEXT, c.topic);
        if (c.page.IsEmpty()) {
            EXPECT_EQ(shown, nullptr) << c.topic;
            EXPECT_TRUE(log.asked.empty()) << c.topic;
            continue;
        }
        EXPECT_NE(shown, nullptr) << c.topic;
        ASSERT_EQ(log.asked.size(), 1u) << c.topic;
        EXPECT_EQ(log.asked[0].caption, c.page) << c.topic;
    }
}

TEST(HelpDisplayStaged, TheBuildStagesTheProgramsHelpFileBesideIt)
{
    RequestLog log;
    const std::string help = std::string(MIROVEL_STAGE_BIN) + "/vantrel.chm";
    EXPECT_NE(HtmlHelp(nullptr, help.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    ASSERT_EQ(log.asked.size(), 1u);
    EXPECT_EQ(log.asked[0].caption, (help + "/index.html").c_str());
    // The text proves that the staged page is the program's own, not merely that some index.html
    // is there.
    EXPECT_NE(mvtest::ReadFile(help + "/index.html").find("Mirovel Help"), std::string::npos);
}

} // namespace shellhelptest
