// A transparent desktop on paper: the transparency pattern is a screen aid, so the printed sheet
// shows the sheet's white where the page is transparent, and the screen keeps its pattern. The
// file the print dialog names is the file written: no second dialog asks for it. On a virtual X
// display with a window manager the toolkit's dialog opens and the name is typed into it with real
// key presses (xdotool).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <chrono>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/PrintedSheet.h"
#include "platform/print/Print.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace printtransparent {

namespace fs = std::filesystem;

// Pixels of the printed red object.
int RedPixels(const QImage& png)
{
    int red = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            red += QColor(png.pixel(x, y)).red() > 180 && QColor(png.pixel(x, y)).green() < 90;
    return red;
}

// A red frame on the page, wide enough to be seen at a low resolution.
void MakeRedFrame(CPalObj* pRect)
{
    pRect->m_effect.m_bPen = TRUE;
    pRect->m_effect.m_logPen.lopnStyle = PS_SOLID;
    pRect->m_effect.m_logPen.lopnWidth = CPoint(30, 30);
    pRect->m_effect.m_logPen.lopnColor = RGB(220, 30, 30);
}

class PrintTransparent : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        m_dir = mvtest::MakeTempDir("printtransparent");
        CPrintDialog defaults(FALSE);
        ASSERT_TRUE(defaults.GetDefaults());
        ASSERT_EQ(defaults.GetDeviceName(), "PDF File") << "no system printer in this test";
        // The transparency pattern the screen shows comes beside the program.
        fs::create_symlink(std::string(MIROVEL_STAGE_BIN) + "/transparent.bmp",
                           m_install + "/bin/transparent.bmp");
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    std::string m_dir;
};

TEST_F(PrintTransparent, TheSheetIsWhiteWhereThePageIsTransparentAndTheDialogsFileIsWritten)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_nDesktopContent = 3;
    pt.m_bShowPaper = FALSE;
    // Composing: the view shows the sheet that prints.
    ComposeMode();
    MakeRedFrame(AddRect(200, 150, 400, 300));
    // The screen shows the pattern: some pixel of the desktop away from the object is not white.
    Paint();
    bool patternOnScreen = false;
    for (int x = 0; x < 64 && !patternOnScreen; ++x)
        patternOnScreen = Pixel(x + 5, 5) != RGB(255, 255, 255);
    ASSERT_TRUE(patternOnScreen) << "the desktop shows its transparency pattern";

    const std::string pdf = m_dir + "/sheet named in the dialog.pdf";
    std::vector<std::string> asked;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (MvPrintDialogQuestion* p = MvAsPrintDialog(q)) {
            asked.push_back("print");
            // The dialog names the file as the toolkit's dialog does for its PDF output.
            p->flags |= PD_PRINTTOFILE;
            p->outputPath = pdf.c_str();
            return IDOK;
        }
        asked.push_back(std::string("other: ") + q.caption.GetString());
        return IDOK;
    });
    Command(ID_PRINT_SHEET);
    EXPECT_EQ(std::vector<std::string>{"print"}, asked) << "one dialog names the file";
    ASSERT_TRUE(fs::exists(pdf));

    const std::string base = m_dir + "/sheet";
    const QImage png = mvtest::RenderPdfPage(pdf, base, 40);
    if (const char* keep = std::getenv("MIROVEL_KEEP_PRINT_PNG"))
        fs::copy_file(base + ".png", std::string(keep) + "/transparent-sheet.png",
                      fs::copy_options::overwrite_existing);
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(RedPixels(png), 100) << "the object printed";
    EXPECT_EQ(0, mvtest::PatternPixels(png)) << "no pattern on paper";

    // The screen has its pattern back.
    EXPECT_EQ(3, pt.m_nDesktopContent);
    Paint();
    bool patternAgain = false;
    for (int x = 0; x < 64 && !patternAgain; ++x)
        patternAgain = Pixel(x + 5, 5) != RGB(255, 255, 255);
    EXPECT_TRUE(patternAgain);
}

class PrintDialogOnDisplay : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (PrintDialogUnderX starts it)";
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        ComposeMode();
        fs::create_symlink(std::string(MIROVEL_STAGE_BIN) + "/transparent.bmp",
                           m_install + "/bin/transparent.bmp");
        // A window manager places and focuses the dialog as on a desktop.
        m_wm = ::fork();
        if (m_wm == 0) {
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_TRUE(mvtest::AwaitWindowManager())
            << "no window manager on the display";
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        if (m_wm > 0) {
            ::kill(m_wm, SIGTERM);
            ::waitpid(m_wm, nullptr, 0);
        }
        if (m_pView)
            ViewFixture::TearDown();
    }
    pid_t m_wm = 0;
};

TEST_F(PrintDialogOnDisplay, TheNameTypedInThePrintDialogIsTheFileWrittenAndTransparencyIsWhite)
{
    const std::string dir = mvtest::MakeTempDir("printx");
    const std::string pdf = dir + "/typed name.pdf";
    CPageType& pt = Doc().m_pageType;
    pt.m_nDesktopContent = 3;
    MakeRedFrame(AddRect(200, 150, 400, 300));

    std::vector<std::string> asked;
    bool typed = false;
    QImage shot;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (!MvAsPrintDialog(q)) {
            asked.push_back(std::string("other: ") + q.caption.GetString());
            return IDCANCEL;
        }
        asked.push_back("print");
        // The toolkit's own dialog opens; once it is on the screen with the keyboard, the user
        // types the name into its file field. A dialog that never gets there is closed.
        auto* look = new QTimer;
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        QObject::connect(look, &QTimer::timeout, look, [&, look, bound] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            auto* field = dlg ? dlg->findChild<QLineEdit*>(QStringLiteral("filename")) : nullptr;
            const bool ready = field && dlg->windowHandle() && dlg->windowHandle()->isExposed() && dlg->isActiveWindow();
            if (!ready && std::chrono::steady_clock::now() < bound)
                return;
            look->deleteLater();
            look->stop();
            if (!ready) {
                if (dlg)
                    dlg->reject();
                return;
            }
            field->setFocus();
            field->selectAll();
            shot = dlg->grab().toImage();
            typed = std::system(("xdotool type --delay 5 '" + pdf + "' && xdotool key Return").c_str()) == 0;
        });
        look->start(50);
        return MV_MODAL_ASK_USER;
    });
    Command(ID_PRINT_SHEET);
    EXPECT_TRUE(typed) << "the dialog opened with its file field";
    EXPECT_EQ(std::vector<std::string>{"print"}, asked) << "one dialog names the file";
    fs::create_directories(MIROVEL_BUILD_DIR "/screenshots");
    if (!shot.isNull())
        shot.save(MIROVEL_BUILD_DIR "/screenshots/view-print-dialog.png");
    ASSERT_TRUE(fs::exists(pdf));

    const QImage png = mvtest::RenderPdfPage(pdf, dir + "/sheet", 40);
    ASSERT_FALSE(png.isNull());
    png.save(MIROVEL_BUILD_DIR "/screenshots/view-print-typed-name.png");
    EXPECT_GT(RedPixels(png), 100) << "the object printed";
    EXPECT_EQ(0, mvtest::PatternPixels(png)) << "no transparency pattern on paper";
}

TEST(PrintDialogUnderX, ThePrintDialogRunsOnADisplay)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolOnPath("xvfb-run")) << "scripts/install-deps installs xvfb";
    ASSERT_TRUE(mvtest::ToolOnPath("xdotool"));
    ASSERT_TRUE(mvtest::ToolOnPath("openbox"));
    // No system printer: the dialog offers the PDF file.
    ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    const ::testing::AssertionResult run =
        mvtest::PassesUnderDisplay("PrintDialogOnDisplay.*", "[  PASSED  ] 1 test.");
    ::unsetenv("CUPS_SERVER");
    EXPECT_TRUE(run);
}

} // namespace printtransparent
