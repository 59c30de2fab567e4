// Saving replaces a file through a temporary file: the saved file keeps the permissions of the one
// it replaces, and a link to it stays a link.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/base/FileSystem.h"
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

} // namespace replacetest
