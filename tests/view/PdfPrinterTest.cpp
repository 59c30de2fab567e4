// The layer's PDF printer through the device context a program prints with: the pages it writes
// (rendered back by pdftoppm and probed), its paper and orientation from the application's
// printer, and what an aborted or impossible document leaves (nothing, an earlier file whole).
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/Afx.h"
#include "platform/print/PrintDlg.h"
#include "tests/view/ViewTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Prints through a device context to a PDF on disk, then checks that file with outside tools. The
// fixture gives each test an empty folder and an A4 portrait printer. A test creates its context,
// which takes paper and orientation from the application's printer, so those must be set first.
// PrintOnePage then runs the document from StartDoc to EndDoc or AbortDoc. Render turns the result
// into an image whose pixels are probed, and folder counts show that no stray file remains.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The colour of a rendered pixel, near enough: the page picture is stored compressed.
bool Near(QRgb pixel, QColor expected)
{
    const QColor c(pixel);
    // Each channel may differ by 8 at most: against pure red, (247, 8, 0) passes and (246, 0, 0)
    // does not.
    return std::abs(c.red() - expected.red()) <= 8 && std::abs(c.green() - expected.green()) <= 8 &&
           std::abs(c.blue() - expected.blue()) <= 8;
}

std::string RunTool(const std::string& command)
{
    std::string out;
    // If the command cannot be started the result is an empty string, so the caller's own check on
    // the text or the image fails.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        // The buffer has no terminating zero, so the count read sets how much is appended; a count
        // of 0 ends the loop at end of output.
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

class PdfPrinter : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = ::testing::TempDir() + "pdfprinter-" + std::to_string(::getpid());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        CPrintDialog defaults(FALSE);
        ASSERT_TRUE(defaults.GetDefaults());
        ASSERT_EQ(defaults.GetDeviceName(), "PDF File");
        // Set for every test, so the A5 landscape of one test cannot carry over to the next in the
        // same process.
        SetAppPaper(DMPAPER_A4, DMORIENT_PORTRAIT);
    }
    void TearDown() override
    {
        fs::remove_all(m_dir);
        ViewFixture::TearDown();
    }
    // Changes the application's own device mode in place through its global handle, so a context
    // created afterwards with no device mode of its own picks it up.
    void SetAppPaper(short paper, short orientation)
    {
        PRINTDLG pd{};
        ASSERT_TRUE(MvAppGetPrinterDeviceDefaults(&pd));
        auto* dm = static_cast<DEVMODE*>(GlobalLock(pd.hDevMode));
        dm->dmPaperSize = paper;
        dm->dmOrientation = orientation;
        GlobalUnlock(pd.hDevMode);
    }
    // One page: white with a red block in the middle third.
    int PrintOnePage(CDC& dc, const std::string& path, bool abort = false)
    {
        DOCINFO info{int(sizeof(DOCINFO)), "test", path.c_str(), nullptr, 0};
        // A refused document returns before any page is started, so there is nothing to end or
        // abort.
        if (dc.StartDoc(&info) <= 0)
            return SP_ERROR;
        EXPECT_GT(dc.StartPage(), 0);
        const int w = dc.GetDeviceCaps(HORZRES), h = dc.GetDeviceCaps(VERTRES);
        // Integer thirds in device pixels: on 2480 x 3508 the block starts at (826, 1169) and is
        // 826 x 1169 in size.
        dc.FillSolidRect(w / 3, h / 3, w / 3, h / 3, RGB(255, 0, 0));
        EXPECT_GT(dc.EndPage(), 0);
        return abort ? dc.AbortDoc() : dc.EndDoc();
    }
    QImage Render(const std::string& pdf)
    {
        const std::string base = m_dir + "/render";
        // With -singlefile the tool adds no page number, so the picture is exactly base.png; 30
        // dpi is a tenth of the printer's 300.
        RunTool("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + base + "' 2>&1");
        return QImage(QString::fromStdString(base + ".png"));
    }
    std::string m_dir;
};

TEST_F(PdfPrinter, APageBecomesAPdfAtThreeHundredDpi)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateDC("pdf", "PDF File", nullptr, nullptr));
    EXPECT_TRUE(dc.m_bPrinting);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 300);
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 2480, 2); // 210 mm
    EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), 3508, 2); // 297 mm
    const std::string pdf = m_dir + "/page.pdf";
    ASSERT_GT(PrintOnePage(dc, pdf), 0);
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadAll(pdf).substr(0, 5), "%PDF-");
    const std::string info = RunTool("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Pages:           1"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const QImage png = Render(pdf);
    ASSERT_FALSE(png.isNull());
    // A tenth of the device size: 2480 gives 248, and 3508 gives 350.8, rounded to 351.
    EXPECT_NEAR(png.width(), 248, 1);
    EXPECT_NEAR(png.height(), 351, 1);
    EXPECT_TRUE(Near(png.pixel(png.width() / 2, png.height() / 2), QColor(255, 0, 0)));
    EXPECT_TRUE(Near(png.pixel(5, 5), QColor(255, 255, 255)));
    // Row 87 lies above the block, which starts near row 117, so this catches a block drawn too
    // high or too tall.
    EXPECT_TRUE(Near(png.pixel(png.width() / 2, png.height() / 4), QColor(255, 255, 255)));
    // Nothing else was left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(PdfPrinter, LandscapePaperComesFromTheApplicationsPrinter)
{
    // Must come before CreateDC, which is given no device mode here.
    SetAppPaper(DMPAPER_A5, DMORIENT_LANDSCAPE);
    CDC dc;
    ASSERT_TRUE(dc.CreateDC("pdf", "PDF File", nullptr, nullptr));
    EXPECT_NEAR(dc.GetDeviceCaps(HORZRES), 2480, 2); // 210 mm across
    EXPECT_NEAR(dc.GetDeviceCaps(VERTRES), 1748, 3); // 148 mm down
    const std::string pdf = m_dir + "/wide.pdf";
    ASSERT_GT(PrintOnePage(dc, pdf), 0);
    const QImage png = Render(pdf);
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(png.width(), png.height());
    EXPECT_TRUE(Near(png.pixel(png.width() / 2, png.height() / 2), QColor(255, 0, 0)));
}

TEST_F(PdfPrinter, AnAbortedDocumentLeavesTheEarlierFileWhole)
{
    const std::string pdf = m_dir + "/kept.pdf";
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before printing starts.
        std::ofstream(pdf) << "earlier bytes";
    }
    CDC dc;
    ASSERT_TRUE(dc.CreateDC("pdf", "PDF File", nullptr, nullptr));
    EXPECT_GT(PrintOnePage(dc, pdf, true), 0);
    EXPECT_EQ(ReadAll(pdf), "earlier bytes");
    // The count of one shows that the aborted print left no side file next to kept.pdf.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    // A document without pages writes nothing either.
    DOCINFO info{int(sizeof(DOCINFO)), "empty", pdf.c_str(), nullptr, 0};
    // The same context is used again, so an abort must leave it able to start another document.
    ASSERT_GT(dc.StartDoc(&info), 0);
    EXPECT_EQ(dc.EndDoc(), SP_ERROR);
    EXPECT_EQ(ReadAll(pdf), "earlier bytes");
}

TEST_F(PdfPrinter, AFolderThatCannotHoldTheFileFailsAtStartDoc)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateDC("pdf", "PDF File", nullptr, nullptr));
    // The error comes from StartDoc, since PrintOnePage returns SP_ERROR itself only there; a
    // missing folder is not created.
    EXPECT_EQ(PrintOnePage(dc, m_dir + "/missing/out.pdf"), SP_ERROR);
    EXPECT_FALSE(fs::exists(m_dir + "/missing"));
    DOCINFO noOutput{int(sizeof(DOCINFO)), "none", nullptr, nullptr, 0};
    EXPECT_EQ(dc.StartDoc(&noOutput), SP_ERROR);
    // An unknown printer gets no context.
    CDC other;
    EXPECT_FALSE(other.CreateDC("printer", "No Such Printer", nullptr, nullptr));
}

} // namespace
