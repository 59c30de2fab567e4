// The first start of the editor with a fresh configuration shows where its pictures are: the folder
// tree selects the samples folder; later starts leave the tree as the user left it.
#include <gtest/gtest.h>

#include <filesystem>

#include "browser/FolderDlg.h"
#include "frame/MainFrm.h"
#include "tests/app/AppTestSupport.h"
#include "tests/common/TestSupport.h"

namespace firstruntest {

using apptest::TestApp;

CString SelectedFolder(TestApp& app)
{
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    return frame ? frame->m_dlgFolderPane.m_dlgFolder.m_tree.GetSelectedPath() : CString("(no main window)");
}

// A path as the tree gives it back: without a trailing separator.
CString Folder(const std::string& path)
{
    return CString(std::filesystem::path(path).lexically_normal().string().c_str());
}

TEST(FirstRun, TheFolderTreeSelectsTheSamplesOnlyOnTheFirstStart)
{
    apptest::ClearProfile();
    const std::string install = apptest::MakeInstallation();
    std::filesystem::create_directories(install + "/samples");
    const std::string photos = mvtest::MakeTempDir("photos");
    {
        TestApp app(install);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(app.m_bFirstRun);
        EXPECT_EQ(Folder(install + "/samples"), SelectedFolder(app));
        // The user picks a folder of their own; it is remembered as the last picture folder.
        app.WriteProfileString("LastPaths", "Image Path", photos.c_str());
    }
    {
        TestApp app(install);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_FALSE(app.m_bFirstRun);
        EXPECT_NE(Folder(photos), SelectedFolder(app));
        EXPECT_NE(Folder(install + "/samples"), SelectedFolder(app));
    }
}

TEST(FirstRun, AnInstallationWithoutSamplesStartsWithNothingSelectedThere)
{
    apptest::ClearProfile();
    const std::string install = apptest::MakeInstallation();
    TestApp app(install);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.m_bFirstRun);
    EXPECT_TRUE(SelectedFolder(app).Find("/samples") < 0) << SelectedFolder(app).GetString();
}

TEST(FirstRun, AnInstallationInTheDesktopsLayoutPointsAtTheSamplesUnderShare)
{
    apptest::ClearProfile();
    const std::string prefix = mvtest::MakeTempDir("prefix");
    std::filesystem::create_directories(prefix + "/lib/mirovel");
    std::filesystem::create_directories(prefix + "/share/mirovel/samples");
    std::filesystem::create_symlink(std::string(MIROVEL_STAGE_BIN) + "/vantrel.dll", prefix + "/lib/mirovel/vantrel.dll");
    TestApp app(prefix);
    app.m_strTestExeFolder = (prefix + "/lib/mirovel/").c_str();
    ASSERT_TRUE(app.InitInstance());
    ASSERT_TRUE(app.m_bFirstRun);
    EXPECT_EQ(app.GetProfileString("LastPaths", "Image Path"), CString((prefix + "/share/mirovel/samples").c_str()));
    EXPECT_EQ(Folder(prefix + "/share/mirovel/samples"), SelectedFolder(app));
}

} // namespace firstruntest
