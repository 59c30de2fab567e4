// Saving replaces a file through a temporary file: the saved file keeps the permissions of the one
// it replaces, and a link to it stays a link.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>

#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"
#include "tests/common/TestSupport.h"

namespace replacetest {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Saves `bytes` at `path` the way the program's writers do.
bool Save(const std::string& path, const std::string& bytes)
{
    const CString target = MvReplacementTarget(path.c_str());
    const std::string temp = std::string(target.GetString()) + ".tmp~";
    return mvtest::WriteFile(temp, bytes) && MvReplaceFile(temp.c_str(), target) != FALSE;
}

TEST(ReplaceFile, KeepsPermissionsAndLinks)
{
    const std::string dir = mvtest::MakeTempDir("replace");
    const std::string other = mvtest::MakeTempDir("replace-target");

    // An existing file keeps its mode.
    const std::string plain = dir + "/plain.orv";
    ASSERT_TRUE(mvtest::WriteFile(plain, "old"));
    ::chmod(plain.c_str(), 0640);
    ASSERT_TRUE(Save(plain, "new"));
    EXPECT_EQ(mvtest::ReadFile(plain), "new");
    EXPECT_EQ(ModeOf(plain), 0640u);

    // A link (also a link to a link, relative) stays; its final target gets the bytes.
    const std::string real = other + "/real.orv";
    ASSERT_TRUE(mvtest::WriteFile(real, "old"));
    ::chmod(real.c_str(), 0600);
    fs::create_symlink(real, dir + "/first.orv");
    fs::create_symlink("first.orv", dir + "/second.orv");
    ASSERT_TRUE(Save(dir + "/second.orv", "through links"));
    EXPECT_TRUE(fs::is_symlink(dir + "/second.orv"));
    EXPECT_TRUE(fs::is_symlink(dir + "/first.orv"));
    EXPECT_EQ(mvtest::ReadFile(real), "through links");
    EXPECT_EQ(ModeOf(real), 0600u);

    // A new file gets the usual mode; no temporary file is left anywhere.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(Save(dir + "/new.orv", "fresh"));
    ::umask(mask);
    EXPECT_EQ(ModeOf(dir + "/new.orv"), 0644u);
    for (const auto& d : {dir, other})
        for (const auto& e : fs::directory_iterator(d))
            EXPECT_EQ(e.path().string().find("~"), std::string::npos) << e.path();
}

TEST(ReplaceFile, AFailedRenameRemovesTheTemporaryFileAndKeepsTheTarget)
{
    const std::string dir = mvtest::MakeTempDir("replace-fail");
    // The target is a folder: a file cannot be renamed over it.
    fs::create_directories(dir + "/taken/inside");
    const std::string temp = dir + "/t.tmp~";
    ASSERT_TRUE(mvtest::WriteFile(temp, "bytes"));
    EXPECT_FALSE(MvReplaceFile(temp.c_str(), (dir + "/taken").c_str()));
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::is_directory(dir + "/taken/inside"));
}

TEST(ReplaceFile, ALoopOfLinksEndsWhereItStands)
{
    const std::string dir = mvtest::MakeTempDir("replace-loop");
    fs::create_symlink("b", dir + "/a");
    fs::create_symlink("a", dir + "/b");
    const CString target = MvReplacementTarget((dir + "/a").c_str());
    EXPECT_FALSE(target.IsEmpty());
}

// The names in a folder: a failed or killed write must leave none of its own.
std::set<std::string> Names(const std::string& dir)
{
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.insert(e.path().filename().string());
    return out;
}

constexpr int kChildOk = 0;
constexpr int kChildWrong = 3;

TEST(DurableReplace, AKilledSaveLeavesTheEarlierFileAndNoTemporaryFile)
{
    const std::string dir = mvtest::MakeTempDir("replace-kill");
    const std::string target = dir + "/picture.orv";
    const std::string earlier(5000, 'e');
    ASSERT_TRUE(mvtest::WriteFile(target, earlier));
    // The save is killed after every byte was written and synced, before the rename.
    const int rc = mvtest::RunInChild([&] {
        CReplaceFile file;
        if (!file.OpenReplacement(target.c_str()))
            return kChildWrong;
        const std::string later(70000, 'n');
        file.Write(later.data(), static_cast<UINT>(later.size()));
        file.Flush();
        ::raise(SIGKILL);
        return kChildOk;
    });
    EXPECT_EQ(rc, -1); // died of the signal
    EXPECT_EQ(mvtest::ReadFile(target), earlier);
    EXPECT_EQ(Names(dir), std::set<std::string>{"picture.orv"});
}

TEST(DurableReplace, ALinkPlantedAtTheTemporaryNameIsNotFollowed)
{
    const std::string dir = mvtest::MakeTempDir("replace-plant");
    const std::string victim = mvtest::MakeTempDir("replace-victim") + "/precious";
    ASSERT_TRUE(mvtest::WriteFile(victim, "keep me"));
    const std::string target = dir + "/settings.conf";
    ASSERT_TRUE(mvtest::WriteFile(target, "old"));
    // Someone guessed the next temporary name and put a link there.
    MvSeedReplacementNames(77);
    const std::string planted = MvNextReplacementName(target.c_str()).GetString();
    MvSeedReplacementNames(77);
    ASSERT_EQ(planted.rfind(dir + "/.", 0), 0u) << planted; // hidden, beside the target
    fs::create_symlink(victim, planted);

    ASSERT_TRUE(MvWriteFileReplacing(target.c_str(), "new", 3));
    EXPECT_EQ(mvtest::ReadFile(target), "new");
    EXPECT_EQ(mvtest::ReadFile(victim), "keep me");
    EXPECT_TRUE(fs::is_symlink(planted));
    EXPECT_EQ(Names(dir), (std::set<std::string>{"settings.conf", fs::path(planted).filename().string()}));
}

TEST(DurableReplace, AFullDiskKeepsTheEarlierFileByteForByte)
{
    const std::string dir = mvtest::MakeTempDir("replace-full");
    const std::string target = dir + "/classes.conf";
    const std::string earlier = "[CLSID]\nkept=1\n";
    ASSERT_TRUE(mvtest::WriteFile(target, earlier));
    // The file-size limit binds root as well: the write stops with EFBIG.
    const int rc = mvtest::RunInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return kChildWrong;
        const std::string big(100000, 'x');
        if (MvWriteFileReplacing(target.c_str(), big.data(), big.size()))
            return kChildWrong;
        return errno == EFBIG ? kChildOk : kChildWrong + 1;
    });
    EXPECT_EQ(rc, kChildOk);
    EXPECT_EQ(mvtest::ReadFile(target), earlier);
    EXPECT_EQ(Names(dir), std::set<std::string>{"classes.conf"});
}

TEST(DurableReplace, ReplacementKeepsModeThroughLinksAndNewNamesRefuseTakenOnes)
{
    const std::string dir = mvtest::MakeTempDir("replace-step");
    const std::string target = dir + "/a.jpg";
    ASSERT_TRUE(mvtest::WriteFile(target, "old"));
    ::chmod(target.c_str(), 0604);
    const std::string link = dir + "/link.jpg";
    fs::create_symlink("a.jpg", link);
    ASSERT_TRUE(MvWriteFileReplacing(link.c_str(), "through", 7));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(mvtest::ReadFile(target), "through");
    EXPECT_EQ(ModeOf(target), 0604u);

    // A new name only: an existing file keeps its bytes, and nothing is left over.
    CReplaceFile file;
    ASSERT_TRUE(file.OpenReplacement(target.c_str()));
    file.Write("other", 5);
    EXPECT_FALSE(file.Commit(CReplaceFile::newNameOnly));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(mvtest::ReadFile(target), "through");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"a.jpg", "link.jpg"}));

    // A name as long as the file system allows is replaced too.
    const std::string longName = dir + "/" + std::string(250, 'n') + ".jpg";
    ASSERT_TRUE(mvtest::WriteFile(longName, "old"));
    ASSERT_TRUE(MvWriteFileReplacing(longName.c_str(), "long", 4));
    EXPECT_EQ(mvtest::ReadFile(longName), "long");
    fs::remove(longName);

    // A folder cannot be replaced by a file.
    fs::create_directory(dir + "/folder");
    EXPECT_FALSE(MvWriteFileReplacing((dir + "/folder").c_str(), "x", 1));
    EXPECT_TRUE(fs::is_directory(dir + "/folder"));
}

TEST(DurableReplace, ReadOnlyFilesAreNotWritableEvenForTheSuperuser)
{
    const std::string dir = mvtest::MakeTempDir("replace-access");
    const std::string file = dir + "/locked.bmp";
    ASSERT_TRUE(mvtest::WriteFile(file, "x"));
    EXPECT_EQ(_access(file.c_str(), 2), 0);
    ::chmod(file.c_str(), 0444);
    EXPECT_EQ(_access(file.c_str(), 0), 0);
    EXPECT_EQ(_access(file.c_str(), 4), 0);
    EXPECT_EQ(_access(file.c_str(), 2), -1);
    EXPECT_EQ(_access((dir + "/missing").c_str(), 0), -1);
}

} // namespace replacetest
