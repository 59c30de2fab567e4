// A picture saved over an existing file through a link: the link stays, the file it names gets the
// picture and keeps its permissions.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "dibcore/Dib.h"
#include "tests/common/TestSupport.h"

TEST(SavePicture, ThroughALinkKeepsTheLinkAndThePermissions)
{
    namespace fs = std::filesystem;
    const std::string dir = mvtest::MakeTempDir("savelink");
    const std::string real = dir + "/real.bmp";
    ASSERT_TRUE(mvtest::WriteFile(real, "not yet a picture"));
    ::chmod(real.c_str(), 0604);
    fs::create_symlink(real, dir + "/link.bmp");

    CDib dib;
    ASSERT_TRUE(dib.InitDibData(24, 5, 3, 0x40));
    ASSERT_TRUE(dib.SaveDibData((dir + "/link.bmp").c_str()));

    EXPECT_TRUE(fs::is_symlink(dir + "/link.bmp"));
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    CDib back;
    ASSERT_TRUE(back.InitDibData(real.c_str()));
    EXPECT_EQ(back.GetImgWidth(), 5);
    EXPECT_EQ(back.GetImgHeight(), 3);
}
