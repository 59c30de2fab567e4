// Thumbnail and tree-scan records go through the one replace step: stamped, whole, and nothing left
// behind by a writer killed on the way.
#include <gtest/gtest.h>

#include "browser/ThumbRecord.h"
#include "platform/base/ReplaceFile.h"
#include "tests/common/TestSupport.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace thumbrecordreplacetest {

namespace fs = std::filesystem;

int g_killAt = -1;

void KillAtStep(MvReplaceStep step)
{
    if (static_cast<int>(step) == g_killAt)
        ::kill(::getpid(), SIGKILL);
}

int CountOthers(const std::string& dir, const std::string& keep)
{
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename() != keep)
            ++n;
    return n;
}

TEST(ThumbRecordReplace, KilledWritesLeaveNothingAfterTheNextRecord)
{
    for (MvReplaceStep step : {mvReplaceOpened, mvReplaceWritten, mvReplaceNamed}) {
        const std::string dir = mvtest::MakeTempDir("records");
        const std::string record = dir + "/photo.jpg.tb";
        const std::string bytes(4096, 'r');
        const ThumbStamp stamp{1600000000, 123456789};
        const int rc = mvtest::RunInChild([&] {
            g_killAt = static_cast<int>(step);
            MvSetReplaceStepHook(KillAtStep);
            ThWriteFileByRename(record.c_str(), bytes.data(), bytes.size(), &stamp);
            return 0;
        });
        EXPECT_EQ(rc, -1) << step;
        EXPECT_FALSE(fs::exists(record)) << step;
        // What a killed writer left carries the replace step's pattern; it is made to look old.
        for (const auto& e : fs::directory_iterator(dir)) {
            EXPECT_TRUE(MvIsReplacementName(e.path().filename().c_str())) << e.path();
            struct timespec old[2] = {{1, 0}, {1, 0}};
            ::utimensat(AT_FDCWD, e.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
        }
        ASSERT_TRUE(ThWriteFileByRename(record.c_str(), bytes.data(), bytes.size(), &stamp)) << step;
        EXPECT_EQ(CountOthers(dir, "photo.jpg.tb"), 0) << step;
        EXPECT_EQ(mvtest::ReadFile(record), bytes);
        struct stat st {};
        ASSERT_EQ(::stat(record.c_str(), &st), 0);
        EXPECT_EQ(st.st_mtim.tv_sec, stamp.seconds);
        EXPECT_EQ(st.st_mtim.tv_nsec, stamp.nanoseconds);
    }
}

// A link planted at a record's name is replaced, never written through.
TEST(ThumbRecordReplace, ALinkAtTheRecordsNameIsReplaced)
{
    const std::string dir = mvtest::MakeTempDir("recordlink");
    const std::string victim = dir + "/victim.txt";
    ASSERT_TRUE(mvtest::WriteFile(victim, "mine"));
    const std::string record = dir + "/photo.jpg.tb";
    fs::create_symlink(victim, record);
    ASSERT_TRUE(ThWriteFileByRename(record.c_str(), "rec", 3, nullptr));
    EXPECT_EQ(mvtest::ReadFile(victim), "mine");
    EXPECT_FALSE(fs::is_symlink(record));
    EXPECT_EQ(mvtest::ReadFile(record), "rec");
}

} // namespace thumbrecordreplacetest
