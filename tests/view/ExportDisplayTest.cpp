// The export dialog on a virtual X display as the user sees it: the file list with the zoom strip
// below, the pixel size following the zoom typed in, and the PNG the export then writes (the
// desktop's starting setting, transparent, preselects that type), both kept
// beside the build to be looked at.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "dibcore/DibFile.h"
#include "dibcore/ImageCodec.h"
#include "platform/window/Activity.h"
#include "platform/window/CommonDlg.h"
#include "tests/common/DemoScreenshot.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::ViewFixture;

class ExportOnDisplay : public ViewFixture {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (ExportUnderX starts it)";
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        if (m_pView)
            ViewFixture::TearDown();
    }
};

TEST_F(ExportOnDisplay, TheStripShowsThePixelSizeOfTheZoomTypedIn)
{
    const std::string dir = mvtest::MakeTempDir("exportx");
    CPalObj* pRect = AddRect(100, 100, 500, 400);
    pRect->m_effect.m_logPen.lopnWidth = CPoint(30, 30);
    pRect->m_effect.m_logPen.lopnColor = RGB(20, 60, 200);
    HWND child = nullptr;
    CString width, height;
    QImage shot;
    // The user is asked on screen; the test acts for them once the dialog is shown and painted.
    MvSetModalHook([&](MvModalQuestion& q) {
        MvCommonDialogQuestion* c = MvAsCommonDialog(q);
        if (!c)
            return IDOK;
        child = c->childDialog;
        auto shown = [&] {
            CWnd* pChild = child ? CWnd::FromHandle(child) : nullptr;
            return pChild && pChild->IsWindowVisible() && MvGetWindowPaints(child).atSize &&
                   mvtest::PaintedThrough(pChild->GetParent());
        };
        mvtest::OnceShown(shown, [&] {
            CWnd* pChild = CWnd::FromHandle(child);
            pChild->GetDlgItem(CPalView::IDC_EXPORT_ZOOM)->SetWindowText("250");
            pChild->GetDlgItem(CPalView::IDC_EXPORT_WIDTH)->GetWindowText(width);
            pChild->GetDlgItem(CPalView::IDC_EXPORT_HEIGHT)->GetWindowText(height);
            shot = mvdlgtest::Shown(pChild->GetParent());
            pChild->SendMessage(WM_COMMAND, IDOK);
        });
        return MV_MODAL_ASK_USER;
    });
    CPageType& pt = Doc().m_pageType;
    pt.m_bShowPaper = TRUE;
    pt.m_bShowPaperFrame = FALSE;
    pt.m_nPaperWidth = 850;
    pt.m_nPaperHeight = 1100;
    pt.m_nDesktopWidth = 1100;
    pt.m_nDesktopHeight = 1300;
    pt.m_nPaperContent = 0;
    pt.m_crPaper = RGB(255, 255, 255);
    // The dialog starts where the last export went, never in the folder the program runs in.
    ::SetCurrentDirectory(mvtest::MakeTempDir("working").c_str());
    AfxGetApp()->WriteProfileString("LastPaths", "Export Path", (dir + "/last.png").c_str());
    View().ExportWithDialog(CRect(0, 0, 850, 1100), &View());
    EXPECT_STREQ("2040", width);
    EXPECT_STREQ("2640", height);
    ASSERT_FALSE(shot.isNull());
    std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    shot.save(MIROVEL_BUILD_DIR "/screenshots/view-export-dialog.png");
    const std::string written = dir + "/untitled.png";
    std::string listed;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        listed += e.path().filename().string() + " ";
    ASSERT_TRUE(std::filesystem::exists(written)) << listed;
    CImageCodec png(written.c_str(), DIB_TYPE_PNG);
    ASSERT_TRUE(png.IsValid());
    EXPECT_EQ(2040u, png.GetWidth());
    EXPECT_EQ(2640u, png.GetHeight());
    std::filesystem::copy_file(written, MIROVEL_BUILD_DIR "/screenshots/view-export-page.png",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST(ExportUnderX, TheExportDialogRunsOnADisplay)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("ExportOnDisplay.*", "[  PASSED  ] 1 test."));
}

} // namespace
