// The control's temporary files: where a name is made and when there is no room, the space an
// operation needs, the clean-up list and what a killed process leaves for the next one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "imagectl/ImageApp.h"
#include "imagectl/ImageCtrl.h"
#include "imagectl/ImageDoc.h"
#include "platform/Afx.h"
#include "platform/base/Folders.h"
#include "platform/base/Profile.h"
#include "tests/common/TestSupport.h"
#include "tests/imagectl/ImageTestSupport.h"

extern char** environ;

namespace imagetemp {

namespace fs = std::filesystem;
constexpr ULONGLONG kMiB = 1024 * 1024;

int Count()
{
    return static_cast<int>(CProfile(ImageProfilePath()).GetInt("TMP FILE", "TMPFILE COUNT", 0));
}

class TempFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_free = CImageCtrl::s_freeSpace;
        m_same = CImageCtrl::s_sameFileSystem;
        m_ctl = new CImageCtrl;
        m_dir = mvtest::MakeTempDir("temp");
    }
    void TearDown() override
    {
        CImageCtrl::s_freeSpace = m_free;
        CImageCtrl::s_sameFileSystem = m_same;
        m_ctl->Release();
    }
    CImageCtrl* m_ctl = nullptr;
    std::string m_dir;
    std::function<ULONGLONG(const CString&)> m_free;
    std::function<bool(const CString&, const CString&)> m_same;
};

TEST_F(TempFiles, ANameIsMadeInThePrivateFolderOnlyWithRoomAndAReserveBesideTheWindowsFolder)
{
    struct Case {
        const char* name;
        bool onWindowsFileSystem;
        ULONGLONG free;
        bool made;
    };
    const Case cases[] = {
        {"Windows file system, 30 MiB free", true, 30 * kMiB, false},
        {"other file system, 10 MiB free", false, 10 * kMiB, true},
        {"Windows file system, 20 MiB free", true, 20 * kMiB, false},
        {"Windows file system, 100 MiB free", true, 100 * kMiB, true},
        {"other file system, 6 MiB free", false, 6 * kMiB, false},
        {"5 GiB counts as 2 GiB", true, 5 * 1024 * kMiB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageCtrl::s_freeSpace = [&](const CString&) { return c.free; };
        CImageCtrl::s_sameFileSystem = [&](const CString&, const CString&) { return c.onWindowsFileSystem; };
        const CString name = m_ctl->MakeTempFileName(6 * kMiB, FALSE, ".bmp");
        EXPECT_EQ(c.made, !name.IsEmpty());
        if (!name.IsEmpty()) {
            EXPECT_EQ(0, name.Find(MvGetTempFolder()));
            EXPECT_NE(-1, name.Find("/~orv"));
            EXPECT_EQ(name.GetLength() - 4, name.Find(".bmp"));
            // Reserved on disk, so no other process can take the same name.
            EXPECT_TRUE(fs::exists(name.GetString()));
            DeleteFile(name);
        }
    }
    CImageCtrl::s_freeSpace = [](const CString&) { return 5 * 1024 * kMiB; };
    EXPECT_EQ(2147483648.0, CImageCtrl::FreeSwapSpace());
}

TEST_F(TempFiles, NamesNeverRepeatWhileTheirFilesExist)
{
    std::srand(7);
    const CString first = m_ctl->MakeTempFileName(0, FALSE, ".bmp");
    std::srand(7); // the same numbers again: the name must still be new
    const CString second = m_ctl->MakeTempFileName(0, FALSE, ".bmp");
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_NE(first, second);
}

TEST_F(TempFiles, TheNeededSpaceIsScaledForLargeFilesAndExactForLargePictures)
{
    // 3000 x 2000 counts as about 1773 x 1182.
    const std::string big = m_dir + "/big.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(big, 3000, 2000, RGB(1, 2, 3)));
    const long long w = 1773, h = 1182, b = 24;
    const long long D = (w * w + h * h) / 2 + w * h;
    EXPECT_EQ(((D + 2 * w * h) * b) / 8 + D / 8, m_ctl->EstimateNeededSpace(big.c_str()));
    fs::remove(big);
    // Nothing to measure: the default; an unreadable header: the largest small answer.
    EXPECT_EQ(0x500000, m_ctl->EstimateNeededSpace(nullptr));
    const std::string junk = m_dir + "/junk.bmp";
    ASSERT_TRUE(mvtest::WriteFile(junk, "BM not really"));
    EXPECT_EQ(0xFFFFFF, m_ctl->EstimateNeededSpace(junk.c_str()));
    // A 24-bit 6000 x 4000 picture: 300,250,000 bytes, not a wrapped-round figure.
    m_ctl->m_pDoc = new CImageDoc(m_ctl);
    m_ctl->m_pDoc->m_pImage = new CDib;
    ASSERT_TRUE(m_ctl->m_pDoc->m_pImage->InitDibData(24, 6000, 4000, 0));
    EXPECT_EQ(300250000, m_ctl->EstimateNeededSpace(nullptr));
    // Bigger than an int can say: the largest int, so the check still refuses. (Only the header
    // is read, so a small picture whose header claims 30000 x 30000 stands in for a huge one.)
    ASSERT_TRUE(m_ctl->m_pDoc->m_pImage->InitDibData(24, 10, 10, 0));
    m_ctl->m_pDoc->m_pImage->m_pBMI->bmiHeader.biWidth = 30000;
    m_ctl->m_pDoc->m_pImage->m_pBMI->bmiHeader.biHeight = 30000;
    EXPECT_EQ(std::numeric_limits<int>::max(), m_ctl->EstimateNeededSpace(nullptr));
    m_ctl->m_pDoc->m_pImage->InitDibData(24, 10, 10, 0);
}

TEST_F(TempFiles, RecordsAreWholeAndTooLongAPathIsRefused)
{
    const std::string a = m_dir + "/a.bmp";
    ASSERT_TRUE(mvtest::WriteFile(a, "a"));
    ASSERT_TRUE(mvtest::WriteFile(a + ".rgn", "companion"));
    m_ctl->RecordTempFile(a.c_str());
    const CString list = m_ctl->m_strCleanupListPath;
    ASSERT_FALSE(list.IsEmpty());
    EXPECT_EQ(260u, fs::file_size(list.GetString()));
    EXPECT_GE(Count(), 1);
    const std::string tooLong = m_dir + "/" + std::string(300, 'x');
    bool refused = false;
    try {
        m_ctl->RecordTempFile(tooLong.c_str());
    } catch (CFileException* e) {
        refused = true;
        e->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(260u, fs::file_size(list.GetString()));
    // While the control lives its list cannot be read by anyone else.
    CFile other;
    EXPECT_FALSE(other.Open(list, CFile::modeRead | CFile::shareDenyWrite));
    // Its destruction deletes what it listed, the companions and the list.
    m_ctl->Release();
    m_ctl = new CImageCtrl;
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(a + ".rgn"));
    EXPECT_FALSE(fs::exists(list.GetString()));
}

TEST_F(TempFiles, AHandedOverFileTooLongForTheListStillLoads)
{
    std::string folder = m_dir;
    while (folder.size() < 300)
        folder += "/" + std::string(60, 'd');
    fs::create_directories(folder);
    const std::string picture = folder + "/handed.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(picture, 8, 8, RGB(1, 2, 3)));
    EXPECT_TRUE(m_ctl->InitImageOcx(picture.c_str(), TRUE, FALSE));
    EXPECT_TRUE(m_ctl->m_strCleanupListPath.IsEmpty() ||
                fs::file_size(m_ctl->m_strCleanupListPath.GetString()) == 0);
    m_ctl->Release();
    m_ctl = new CImageCtrl;
    EXPECT_TRUE(fs::exists(picture)); // never listed, so never deleted
}

TEST_F(TempFiles, ADamagedLeftoverListDeletesOnlyWhatItNamesWhole)
{
    const std::string kept = m_dir + "/kept.bmp";
    const std::string listed = m_dir + "/listed.bmp";
    ASSERT_TRUE(mvtest::WriteFile(kept, "k"));
    ASSERT_TRUE(mvtest::WriteFile(listed, "l"));
    std::string bytes(260, '\0');
    bytes.replace(0, listed.size(), listed);
    std::string unterminated(260, 'k'); // no NUL: it would name a cut path
    unterminated.replace(0, kept.size(), kept);
    bytes += unterminated;
    bytes += kept + std::string(10, '\0'); // a short last record
    const CString list = MvGetWindowsFolder() + "systmp7";
    ASSERT_TRUE(mvtest::WriteFile(list.GetString(), bytes));
    CProfile(ImageProfilePath()).WriteInt("TMP FILE", "TMPFILE COUNT", 7);
    CImageCtrl::DeleteCrashLeftovers();
    EXPECT_FALSE(fs::exists(listed));
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(list.GetString()));
    EXPECT_EQ(0, Count());
}

// ---- a killed process's leftovers, cleaned by the next process ---------------------------------

// Runs this program's child test in a role, sharing this process's Windows and temporary folders.
pid_t Spawn(const std::string& role, const std::string& dir)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("MIROVEL_CTL_CHILD=" + role);
    env.push_back("MIROVEL_CTL_DIR=" + dir);
    env.push_back(std::string("MIROVEL_CTL_DATA=") + std::getenv("XDG_DATA_HOME"));
    env.push_back(std::string("MIROVEL_CTL_TMP=") + std::getenv("TMPDIR"));
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TempFilesChild.Run";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = dir + "/" + role + ".log";
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The files a holder listed once it was ready, or an empty list if it ended first.
std::vector<std::string> WaitReady(pid_t pid, const std::string& dir, const std::string& role)
{
    const std::string ready = dir + "/" + role + ".ready";
    for (;;) {
        if (fs::exists(ready)) {
            std::vector<std::string> files;
            std::ifstream in(ready);
            for (std::string line; std::getline(in, line);)
                files.push_back(line);
            return files;
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return {};
        std::this_thread::yield();
    }
}

TEST(TempFilesCrash, TheNextProcessDeletesWhatAKilledOneListedAndLeavesALiveOnesList)
{
    const std::string dir = mvtest::MakeTempDir("crash");
    // Children still waiting when the test stops early go with it.
    std::vector<pid_t> children;
    struct Reaper {
        std::vector<pid_t>& pids;
        ~Reaper()
        {
            for (pid_t pid : pids)
                if (kill(pid, SIGKILL) == 0)
                    waitpid(pid, nullptr, 0);
        }
    } reaper{children};
    const pid_t live = Spawn("live", dir);
    children.push_back(live);
    ASSERT_GT(live, 0);
    const std::vector<std::string> liveFiles = WaitReady(live, dir, "live");
    ASSERT_FALSE(liveFiles.empty()) << mvtest::ReadFile(dir + "/live.log");
    const pid_t killed = Spawn("killed", dir);
    ASSERT_GT(killed, 0);
    children.push_back(killed);
    const std::vector<std::string> killedFiles = WaitReady(killed, dir, "killed");
    ASSERT_FALSE(killedFiles.empty()) << mvtest::ReadFile(dir + "/killed.log");
    for (const std::string& f : killedFiles)
        ASSERT_TRUE(fs::exists(f)) << f;
    ASSERT_EQ(2, Count());
    kill(killed, SIGKILL);
    int status = 0;
    waitpid(killed, &status, 0);
    children.pop_back(); // reaped: its number may belong to another process now

    const pid_t cleaner = Spawn("cleaner", dir);
    ASSERT_GT(cleaner, 0);
    waitpid(cleaner, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mvtest::ReadFile(dir + "/cleaner.log");

    for (const std::string& f : killedFiles)
        EXPECT_FALSE(fs::exists(f)) << f;
    for (const std::string& f : liveFiles)
        EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(1, Count()); // the live list is the first
}

// The child's side: "live" and "killed" hold a control with states, a handed-over file and a
// list, then wait to be killed; "cleaner" only makes its first control.
TEST(TempFilesChild, Run)
{
    const char* role = std::getenv("MIROVEL_CTL_CHILD");
    if (!role)
        GTEST_SKIP() << "runs only as a child of the crash test";
    setenv("XDG_DATA_HOME", std::getenv("MIROVEL_CTL_DATA"), 1);
    setenv("TMPDIR", std::getenv("MIROVEL_CTL_TMP"), 1);
    const std::string dir = std::getenv("MIROVEL_CTL_DIR");
    CImageCtrl* ctl = new CImageCtrl;
    if (std::string(role) == "cleaner") {
        ctl->Release();
        return;
    }
    const std::string handed = dir + "/" + role + "-handed.bmp";
    ASSERT_TRUE(imagetest::WriteSolid(handed, 40, 30, RGB(9, 9, 9)));
    ASSERT_TRUE(imagetest::WriteAlpha(ConRgnFileName(handed.c_str()).GetString(), 40, 30,
                                      [](int, int) { return BYTE(128); }));
    ASSERT_TRUE(ctl->InitImageOcx(handed.c_str(), TRUE, FALSE));
    std::vector<std::string> files{ctl->m_strCleanupListPath.GetString(), handed,
                                   ConRgnFileName(handed.c_str()).GetString()};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ctl->m_pDoc->PushTempState());
        ctl->m_pDoc->SaveState();
        files.push_back(ctl->m_pDoc->m_history.back().GetString());
        files.push_back(ConRgnFileName(ctl->m_pDoc->m_history.back()).GetString());
    }
    const std::string ready = dir + "/" + role + ".ready";
    {
        std::ofstream out(ready + ".tmp");
        for (const std::string& f : files)
            out << f << "\n";
    }
    fs::rename(ready + ".tmp", ready);
    for (;;)
        pause();
}

} // namespace imagetemp
