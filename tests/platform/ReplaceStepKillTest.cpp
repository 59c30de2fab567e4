// The replace step under a killed writer and against a read-only target.
#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/base/ReplaceFile.h"
#include "tests/common/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace replacekilltest {

namespace fs = std::filesystem;

int g_killAt = -1;

void KillAtStep(MvReplaceStep step)
{
    if (static_cast<int>(step) == g_killAt)
        ::kill(::getpid(), SIGKILL);
}

std::vector<std::string> Temporaries(const std::string& dir)
{
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (MvIsReplacementName(e.path().filename().c_str()))
            found.push_back(e.path().string());
    return found;
}

// Makes a file look as if it had been left there two minutes ago.
void Age(const std::string& path)
{
    struct timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= 120;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// A save killed at each of its steps, with unnamed temporary files and on a file system without
// them, leaves the earlier file whole; the next save into the folder leaves no temporary file.
TEST(ReplaceStepKilled, NextSaveLeavesNoTemporaryFile)
{
    const MvReplaceStep steps[] = {mvReplaceOpened, mvReplaceWritten, mvReplaceNamed};
    for (bool named : {false, true})
        for (MvReplaceStep step : steps) {
            const std::string what = std::string(named ? "named" : "unnamed") + " step " + std::to_string(step);
            const std::string dir = mvtest::MakeTempDir("killed");
            const std::string target = dir + "/picture.bmp";
            ASSERT_TRUE(mvtest::WriteFile(target, "earlier"));
            const std::string bytes(1 << 20, 'n');
            const int rc = mvtest::RunInChild([&] {
                MvUseNamedReplacements(named ? TRUE : FALSE);
                g_killAt = static_cast<int>(step);
                MvSetReplaceStepHook(KillAtStep);
                MvWriteFileReplacing(target.c_str(), bytes.data(), bytes.size());
                return 0;
            });
            EXPECT_EQ(rc, -1) << what << ": the writer was not killed";
            EXPECT_EQ(mvtest::ReadFile(target), "earlier") << what;
            // A temporary with a name is left where the writer had named it.
            const std::vector<std::string> left = Temporaries(dir);
            EXPECT_EQ(left.size(), (named || step == mvReplaceNamed) ? 1u : 0u) << what;
            for (const std::string& t : left)
                Age(t);
            ASSERT_TRUE(MvWriteFileReplacing((dir + "/other.bmp").c_str(), "x", 1)) << what;
            EXPECT_TRUE(Temporaries(dir).empty()) << what;
            EXPECT_EQ(mvtest::ReadFile(target), "earlier") << what;
        }
}

// Only temporaries that are old and that no live writer holds are removed, and only names of
// the replace step's pattern.
TEST(ReplaceStepKilled, LiveAndFreshTemporariesAreKept)
{
    const std::string dir = mvtest::MakeTempDir("stale");
    const std::string held = dir + "/.held.bmp.0123456789abcdef~";
    const std::string fresh = dir + "/.fresh.bmp.fedcba9876543210~";
    const std::string stale = dir + "/.stale.bmp.00112233445566ff~";
    const std::string other = dir + "/.other.bmp.0123~";
    for (const std::string& p : {held, fresh, stale, other})
        ASSERT_TRUE(mvtest::WriteFile(p, "t"));
    Age(held);
    Age(stale);
    Age(other);
    const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0); // a writer still at work
    EXPECT_EQ(MvRemoveStaleReplacements(dir.c_str()), 1);
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(other));
    ::close(fd);
    EXPECT_EQ(MvRemoveStaleReplacements(dir.c_str()), 1);
    EXPECT_FALSE(fs::exists(held));
    EXPECT_FALSE(MvIsReplacementName(".x.0123456789ABCDEF~"));
    EXPECT_TRUE(MvIsReplacementName(".x.0123456789abcdef~"));
}

// A read-only file is refused with access denied and left as it was; once the user made it
// writable (the writable-path road clears the attribute) the save goes through.
TEST(ReplaceStepReadOnly, ReadOnlyTargetIsLeftByteIdentical)
{
    const std::string dir = mvtest::MakeTempDir("readonly");
    const std::string target = dir + "/locked.png";
    ASSERT_TRUE(mvtest::WriteFile(target, "kept bytes"));
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    errno = 0;
    EXPECT_FALSE(MvWriteFileReplacing(target.c_str(), "new", 3));
    EXPECT_EQ(errno, EACCES);
    CReplaceFile file;
    CFileException error;
    EXPECT_FALSE(file.OpenReplacement(target.c_str(), &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
    EXPECT_EQ(mvtest::ReadFile(target), "kept bytes");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_TRUE(Temporaries(dir).empty());

    ASSERT_TRUE(SetFileAttributes(target.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(MvWriteFileReplacing(target.c_str(), "new", 3));
    EXPECT_EQ(mvtest::ReadFile(target), "new");
}

} // namespace replacekilltest
