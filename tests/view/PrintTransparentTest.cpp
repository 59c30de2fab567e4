// A transparent desktop on paper: the transparency pattern is a screen aid, so the printed sheet
// shows the sheet's white where the page is transparent, and the screen keeps its pattern. The
// file the print dialog names is the file written: no second dialog asks for it.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "platform/print/Print.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace printtransparent {

namespace fs = std::filesystem;

// Neutral grey pixels clearly darker than the sheet: what the transparency pattern's squares
// leave. The red object and its blended edges are never neutral.
int PatternPixels(const QImage& png)
{
    int grey = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QColor c(png.pixel(x, y));
            grey += std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12 && c.red() < 240;
        }
    return grey;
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
        fs::create_symlink(std::string(MIROVEL_STAGE_BIN) + "/transparent.bmp", m_install + "/bin/transparent.bmp");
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
    CPalObj* pRect = AddRect(200, 150, 400, 300);
    pRect->m_effect.m_nFlags |= CEffect::kFlagFill;
    pRect->m_effect.m_nFillType = CEffect::kFillColour;
    pRect->m_effect.m_crFill = RGB(220, 30, 30);
    pRect->m_effect.m_bPen = TRUE;
    pRect->m_effect.m_logPen.lopnStyle = PS_SOLID;
    pRect->m_effect.m_logPen.lopnWidth = CPoint(30, 30);
    pRect->m_effect.m_logPen.lopnColor = RGB(220, 30, 30);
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
    apptest::RunCommand("pdftoppm -r 40 -png -singlefile '" + pdf + "' '" + base + "' 2>&1");
    const QImage png(QString::fromStdString(base + ".png"));
    if (const char* keep = std::getenv("MIROVEL_KEEP_PRINT_PNG"))
        fs::copy_file(base + ".png", std::string(keep) + "/transparent-sheet.png", fs::copy_options::overwrite_existing);
    ASSERT_FALSE(png.isNull());
    int red = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            red += QColor(png.pixel(x, y)).red() > 180 && QColor(png.pixel(x, y)).green() < 90;
    EXPECT_GT(red, 100) << "the object printed";
    EXPECT_EQ(0, PatternPixels(png)) << "no pattern on paper";

    // The screen has its pattern back.
    EXPECT_EQ(3, pt.m_nDesktopContent);
    Paint();
    bool patternAgain = false;
    for (int x = 0; x < 64 && !patternAgain; ++x)
        patternAgain = Pixel(x + 5, 5) != RGB(255, 255, 255);
    EXPECT_TRUE(patternAgain);
}

} // namespace printtransparent
