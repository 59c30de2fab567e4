// Printing to a printer of the system: a print server of the test's own (cupsd with its own
// configuration folder and socket) with queues whose device is a file, so the PDF a job becomes
// can be read back. The page prints through the whole road (print dialog, the printer's context,
// the job) and lands where an export of the same page puts it; the printer's sheet, printable
// part, resolution and copies reach the job; a cancelled job leaves the queue; a queue that
// refuses jobs brings the print-failed message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QPushButton>
#include <QSizeF>
#include <QRadioButton>
#include <QTimer>
#include <QTransform>

#include <cups/cups.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "document/PalOleObj.h"
#include "platform/print/Print.h"
#include "platform/window/ProgressDlg.h"
#include "tests/common/DemoScreenshot.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"
#include "tests/textctl/TextState.h"
#include "tests/view/ViewTestSupport.h"
#include "dialogs/PaperSetupDlg.h"
#include "dibcore/Dib.h"
#include "document/PalItem.h"
#include "imagectl/ImageCommands.h"
#include "tests/app/RequestLog.h"
#include "textctl/TextCommands.h"

namespace cupsprinttest {

namespace fs = std::filesystem;

constexpr const char* kQueue = "mvtest-main";
constexpr const char* kOtherQueue = "mvtest-other";
constexpr const char* kLetterQueue = "mvtest-letter"; // its own paper is Letter
constexpr const char* kFineQueue = "mvtest-fine";     // prints at 600 dots per inch
constexpr int kDpi = 300;
constexpr int kWaitSeconds = 60;
constexpr int kDotTolerance = 4;
constexpr float kPageUnitsPerInch = 100.0f;
constexpr float kScreenDpi = 96.0f;

// A PDF printer's description with asymmetric unprintable edges (points: left 18, bottom 36,
// right 24, top 12 on A4), paper of the user's own size, two resolutions and copies made by the
// filters.
const char* const kPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "MVTEST.PPD"
*Manufacturer: "Test"
*Product: "(Test PDF)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsManualCopies: True
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 pdftopdf"
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion Letter/US Letter: "<</PageSize[612 792]>>setpagedevice"
*CloseUI: *PageRegion
*VariablePaperSize: True
*MaxMediaWidth: "842"
*MaxMediaHeight: "1191"
*HWMargins: 18 36 24 12
*CustomPageSize True: "pop pop pop <</PageSize[5 -2 roll]/ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 36 842
*ParamCustomPageSize Height: 2 points 36 1191
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 3
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 571 830"
*ImageableArea Letter/US Letter: "18 36 588 780"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/US Letter: "612 792"
*OpenUI *Resolution/Resolution: PickOne
*OrderDependency: 20 AnySetup *Resolution
*DefaultResolution: 300dpi
*Resolution 150dpi/150 DPI: "<</HWResolution[150 150]>>setpagedevice"
*Resolution 300dpi/300 DPI: "<</HWResolution[300 300]>>setpagedevice"
*CloseUI: *Resolution
)ppd";

std::string Shell(const std::string& command, int* status = nullptr)
{
    return mvtest::CommandOutput(command + " 2>&1", status);
}

// The print server: started once for the suite, ended with it.
class PrintServer {
public:
    bool Start()
    {
        m_dir = "/tmp/mvcups-" + std::to_string(::getpid());
        fs::remove_all(m_dir);
        for (const char* sub : {"root", "spool", "cache", "state", "log", "out"})
            fs::create_directories(m_dir + "/" + sub);
        // The queue's device writes as the server's user.
        fs::permissions(m_dir + "/out", fs::perms::all);
        m_socket = m_dir + "/cups.sock";
        const bool root = ::geteuid() == 0;
        mvtest::WriteFile(m_dir + "/root/cupsd.conf", "Listen " + m_socket +
                                                          "\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
                                                          "LogLevel info\nPrintcap " +
                                                          m_dir + "/printcap\n<Location />\n  Order allow,deny\n"
                                                                  "  Allow all\n</Location>\n");
        mvtest::WriteFile(m_dir + "/root/cups-files.conf",
                          "ServerRoot " + m_dir + "/root\nRequestRoot " + m_dir + "/spool\nCacheDir " + m_dir +
                              "/cache\nStateDir " + m_dir + "/state\nTempDir " + m_dir + "/spool\nErrorLog " + m_dir +
                              "/log/error_log\nAccessLog " + m_dir + "/log/access_log\nPageLog " + m_dir +
                              "/log/page_log\nFileDevice Yes\n" +
                              (root ? "User lp\nGroup lp\nSystemGroup root\n" : ""));
        mvtest::WriteFile(m_dir + "/test.ppd", kPpd);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::execlp("cupsd", "cupsd", "-f", "-c", (m_dir + "/root/cupsd.conf").c_str(), "-s",
                     (m_dir + "/root/cups-files.conf").c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        mvtest::PollUntil(
            [&] {
                if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid)
                    m_pid = 0;
                return m_pid == 0 || fs::exists(m_socket);
            },
            std::chrono::seconds(kWaitSeconds), std::chrono::milliseconds(50));
        if (m_pid == 0 || !fs::exists(m_socket))
            return false;
        // The program and the tools reach this server alone.
        ::setenv("CUPS_SERVER", m_socket.c_str(), 1);
        cupsSetServer(m_socket.c_str());
        return AddQueue(kOtherQueue) && AddQueue(kQueue) && Admin(std::string("-d ") + kQueue);
    }
    void Stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
        ::unsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }
    std::string Output(const char* queue) const { return m_dir + "/out/" + queue + ".pdf"; }
    std::string Log() const { return mvtest::ReadFile(m_dir + "/log/error_log"); }
    bool Admin(const std::string& args)
    {
        int status = 0;
        const std::string out = Shell("lpadmin " + args, &status);
        if (status != 0)
            ADD_FAILURE() << "lpadmin " << args << ": " << out;
        return status == 0;
    }
    const std::string& Dir() const { return m_dir; }
    // A queue of the same printer whose own paper is Letter.
    bool AddLetterQueue(const char* queue)
    {
        std::string ppd = kPpd;
        for (const char* key : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"}) {
            const std::string from = std::string("*Default") + key + ": A4";
            ppd.replace(ppd.find(from), from.size(), std::string("*Default") + key + ": Letter");
        }
        mvtest::WriteFile(m_dir + "/letter.ppd", ppd);
        return AddQueue(queue, "letter.ppd");
    }

    // A queue of the same printer that prints at 600 dots per inch.
    bool AddFineQueue(const char* queue)
    {
        std::string ppd = kPpd;
        const std::string from = "*DefaultResolution: 300dpi";
        ppd.replace(ppd.find(from), from.size(), "*DefaultResolution: 600dpi");
        const std::string close = "*CloseUI: *Resolution";
        ppd.insert(ppd.find(close),
                   "*Resolution 600dpi/600 DPI: \"<</HWResolution[600 600]>>setpagedevice\"\n");
        mvtest::WriteFile(m_dir + "/fine.ppd", ppd);
        return AddQueue(queue, "fine.ppd");
    }

    // Another queue of the same printer, or one taken away.
    bool AddPlainQueue(const char* queue) { return AddQueue(queue); }
    bool RemoveQueue(const char* queue) { return Admin(std::string("-x ") + queue); }

private:
    bool AddQueue(const char* queue, const char* ppd = "test.ppd")
    {
        return Admin(std::string("-p ") + queue + " -E -v file://" + Output(queue) + " -P " + m_dir + "/" + ppd);
    }

    std::string m_dir;
    std::string m_socket;
    pid_t m_pid = 0;
};

PrintServer& Server()
{
    static PrintServer server;
    return server;
}

// The jobs a queue holds (not completed ones) as the print system lists them.
std::string Jobs(const char* which = "not-completed", const char* queue = kQueue)
{
    return Shell(std::string("lpstat -W ") + which + " -o " + queue);
}

// A progress window that cancels as soon as it shows, noting first what the queue held.
std::string g_jobsWhileBanding;
class CCancelAtOnce : public CProgressDlg {
protected:
    BOOL OnInitDialog() override
    {
        const BOOL r = CProgressDlg::OnInitDialog();
        g_jobsWhileBanding = Jobs();
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(IDC_CANCEL_BUTTON)->m_hWnd));
        return r;
    }
};

// The bounds of the pixels near each of a few colours, in one pass over the picture.
std::vector<QRect> Bounds(const QImage& png, const std::vector<QColor>& colours, int tolerance = 40)
{
    std::vector<QRect> found(colours.size());
    std::vector<int> minX(colours.size(), INT_MAX), minY(colours.size(), INT_MAX), maxX(colours.size(), -1),
        maxY(colours.size(), -1);
    for (int y = 0; y < png.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(png.constScanLine(y));
        for (int x = 0; x < png.width(); ++x) {
            if (line[x] == 0xFFFFFFFFu)
                continue;
            for (size_t i = 0; i < colours.size(); ++i)
                if (std::abs(qRed(line[x]) - colours[i].red()) <= tolerance &&
                    std::abs(qGreen(line[x]) - colours[i].green()) <= tolerance &&
                    std::abs(qBlue(line[x]) - colours[i].blue()) <= tolerance) {
                    minX[i] = std::min(minX[i], x);
                    minY[i] = std::min(minY[i], y);
                    maxX[i] = std::max(maxX[i], x);
                    maxY[i] = std::max(maxY[i], y);
                }
        }
    }
    for (size_t i = 0; i < colours.size(); ++i)
        if (maxX[i] >= 0)
            found[i] = QRect(QPoint(minX[i], minY[i]), QPoint(maxX[i], maxY[i]));
    return found;
}

class CupsPrint : public viewtest::ViewFixture {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(mvtest::ToolOnPath("cupsd")) << "scripts/install-deps installs cups";
        ASSERT_TRUE(Server().Start()) << Server().Log();
        // Printer contexts as the program's print paths install them before their first one.
        MvInstallPrinterContexts();
    }
    static void TearDownTestSuite()
    {
        Server().Stop();
        // Later prints start from the defaults of a machine without this server.
        MvAppSelectPrinter(nullptr, nullptr, TRUE);
    }
    void SetUp() override
    {
        ViewFixture::SetUp();
        // Each test is a run of its own: it starts on the default printer.
        MvAppSelectPrinter(nullptr, nullptr, TRUE);
        HostControlsAt100(800, 600);
        fs::remove(Server().Output(kQueue));
        Shell(std::string("cancel -a -x ") + kQueue);
        Server().Admin(std::string("-p ") + kQueue + " -E");
        CPageType& page = Doc().m_pageType;
        page.m_bShowPaper = TRUE;
        page.m_bShowPaperFrame = FALSE;
        page.m_nPaperContent = 0;
        page.m_crPaper = RGB(255, 255, 255);
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        CPalView::s_pfnNewPrintProgress = nullptr;
        ViewFixture::TearDown();
    }
    void UsePaper(short type, short orientation, int width, int height)
    {
        CPageType& page = Doc().m_pageType;
        page.m_nPaperType = type;
        page.m_nOrientation = orientation;
        page.m_nPaperWidth = width;
        page.m_nPaperHeight = height;
    }
    // Answers the print dialog with the queue and OK, message boxes with OK, keeping what was asked.
    void Answer(const char* device = kQueue)
    {
        m_asked.clear();
        m_printers.clear();
        MvSetModalHook([this, device](MvModalQuestion& q) {
            if (MvPrintDialogQuestion* p = MvAsPrintDialog(q)) {
                m_asked.push_back("print");
                m_printers = p->printers;
                p->deviceName = device;
                return IDOK;
            }
            m_asked.push_back(std::string("box: ") + q.text.GetString());
            return IDOK;
        });
    }
    // Waits until the queue has written its file and holds no job.
    bool WaitForOutput(const char* queue = kQueue)
    {
        return mvtest::PollUntil(
            [&] {
                return fs::exists(Server().Output(queue)) && fs::file_size(Server().Output(queue)) > 0 &&
                       Jobs("not-completed", queue).empty();
            },
            std::chrono::seconds(kWaitSeconds));
    }
    QImage Render(const std::string& pdf, const std::string& name, int dpi = kDpi)
    {
        const std::string base = Server().Dir() + "/" + name;
        Shell("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf + "' '" + base + "'");
        if (const char* keep = std::getenv("MIROVEL_KEEP_PRINT_PNG"))
            fs::copy_file(base + ".png", std::string(keep) + "/" + name + ".png", fs::copy_options::overwrite_existing);
        return QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_RGB32);
    }
    // A text object of a few words in 24-point letters.
    CPalOleObj* AddText(const CRect& rect)
    {
        CPalOleObj* pObj = AddHosted(rect, CPalObj::kKindText, textctl::kTextProgID);
        IPersistStorage* ps = nullptr;
        EXPECT_EQ(S_OK, pObj->GetItem()->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
        IStorage* stg = texttest::StorageWith(
            texttest::StateWriter::Record({texttest::TextRunRecord{"Printed words", 0, 240, 0}}, {0}).bytes);
        EXPECT_EQ(S_OK, ps->Load(stg));
        stg->Release();
        ps->Release();
        return pObj;
    }
    // A red rectangle, a blue square, a green picture and a text.
    void LayOutShapesPictureAndText()
    {
        CPalObj* pRed = AddRect(60, 80, 300, 260);
        pRed->m_effect.m_nFlags |= CEffect::kFlagFill;
        pRed->m_effect.m_nFillType = CEffect::kFillColour;
        pRed->m_effect.m_crFill = RGB(230, 20, 20);
        pRed->m_effect.m_logPen.lopnColor = RGB(230, 20, 20);
        CPalObj* pBlue = AddRect(420, 500, 640, 720);
        pBlue->m_effect.m_nFlags |= CEffect::kFlagFill;
        pBlue->m_effect.m_nFillType = CEffect::kFillColour;
        pBlue->m_effect.m_crFill = RGB(20, 40, 220);
        pBlue->m_effect.m_logPen.lopnColor = RGB(20, 40, 220);
        AddPicture(CRect(100, 600, 300, 750), 40, 30, 96);
        AddText(CRect(350, 150, 750, 260));
    }

    std::vector<std::string> m_asked;
    std::vector<CString> m_printers;
};

TEST_F(CupsPrint, TheDialogListsTheSystemsPrintersDefaultFirstAndThePdfPrinter)
{
    Answer();
    AddRect(100, 100, 200, 200);
    View().DoFilePrint();
    ASSERT_TRUE(WaitForOutput()) << Server().Log();
    EXPECT_EQ(std::vector<std::string>{"print"}, m_asked);
    ASSERT_EQ(3u, m_printers.size());
    EXPECT_STREQ(kQueue, m_printers[0]);
    EXPECT_STREQ(kOtherQueue, m_printers[1]);
    EXPECT_STREQ("PDF File", m_printers[2]);
    EXPECT_EQ(CString(kQueue), MvListPrinters().front());
}

TEST_F(CupsPrint, TheContextHasThePrintersSheetPrintablePartAndResolution)
{
    struct Case {
        short paper, orientation, quality;
        int dpi, sheetW, sheetH, left, top, right, bottom; // points at the sheet's edges, as oriented
    };
    const Case cases[] = {
        {DMPAPER_A4, DMORIENT_PORTRAIT, DMRES_HIGH, 300, 595, 842, 18, 12, 24, 36},
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 150, 150, 612, 792, 18, 12, 24, 36},
        {DMPAPER_A4, DMORIENT_LANDSCAPE, DMRES_HIGH, 300, 842, 595, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.paper) + "/" + std::to_string(c.orientation));
        DEVMODE dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_PRINTQUALITY;
        dm.dmPaperSize = c.paper;
        dm.dmOrientation = c.orientation;
        dm.dmPrintQuality = c.quality;
        dm.dmCopies = 1;
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("printer", kQueue, nullptr, &dm));
        EXPECT_TRUE(dc.m_bPrinting);
        const auto dots = [&](int points) { return points * c.dpi / 72; };
        EXPECT_EQ(c.dpi, dc.GetDeviceCaps(LOGPIXELSX));
        EXPECT_NEAR(dots(c.sheetW), dc.GetDeviceCaps(PHYSICALWIDTH), 1);
        EXPECT_NEAR(dots(c.sheetH), dc.GetDeviceCaps(PHYSICALHEIGHT), 1);
        const int offX = dc.GetDeviceCaps(PHYSICALOFFSETX), offY = dc.GetDeviceCaps(PHYSICALOFFSETY);
        const int right = dc.GetDeviceCaps(PHYSICALWIDTH) - dc.GetDeviceCaps(HORZRES) - offX;
        const int bottom = dc.GetDeviceCaps(PHYSICALHEIGHT) - dc.GetDeviceCaps(VERTRES) - offY;
        if (c.left >= 0) {
            EXPECT_NEAR(dots(c.left), offX, 1);
            EXPECT_NEAR(dots(c.top), offY, 1);
            EXPECT_NEAR(dots(c.right), right, 1);
            EXPECT_NEAR(dots(c.bottom), bottom, 1);
            // The page settings' unprintable margins come from this printer (page units: 1/100 inch).
            const CRect m = Doc().m_pageType.GetPrintableArea(&dc);
            EXPECT_NEAR(c.left * 100 / 72, m.left, 1);
            EXPECT_NEAR(c.top * 100 / 72, m.top, 1);
            EXPECT_NEAR(c.right * 100 / 72, m.right, 2);
            EXPECT_NEAR(c.bottom * 100 / 72, m.bottom, 2);
        } else {
            // Turned a quarter: the four unprintable edges are those of the upright sheet, moved round.
            std::vector<int> edges{offX, offY, right, bottom};
            std::sort(edges.begin(), edges.end());
            EXPECT_NEAR(dots(12), edges[0], 1);
            EXPECT_NEAR(dots(18), edges[1], 1);
            EXPECT_NEAR(dots(24), edges[2], 1);
            EXPECT_NEAR(dots(36), edges[3], 1);
        }
    }
    // A printer the system does not have gets no context.
    CDC none;
    EXPECT_FALSE(none.CreateDC("printer", "mvtest-missing", nullptr, nullptr));
}

TEST_F(CupsPrint, ThePagePrintsOnTheQueueWhereTheExportPutsIt)
{
    struct Case {
        const char* name;
        short paper, orientation;
        int width, height;            // page units
        const char* pageSize;         // as pdfinfo names the sheet
    };
    const Case cases[] = {
        {"a4-portrait", DMPAPER_A4, DMORIENT_PORTRAIT, 827, 1169, "595 x 842 pts (A4)"},
        {"letter-landscape", DMPAPER_LETTER, DMORIENT_LANDSCAPE, 1100, 850, "612 x 792 pts (letter)"},
    };
    LayOutShapesPictureAndText();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Server().Output(kQueue));
        UsePaper(c.paper, c.orientation, c.width, c.height);
        Answer();
        View().DoFilePrint();
        EXPECT_EQ(std::vector<std::string>{"print"}, m_asked) << "one dialog, no file asked";
        ASSERT_TRUE(WaitForOutput()) << Server().Log();
        const std::string pdf = Server().Output(kQueue);
        const std::string info = Shell("pdfinfo '" + pdf + "'");
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        EXPECT_NE(info.find("Page rot:        0\n"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Page size:       ") + c.pageSize), std::string::npos) << info;
        const QImage sheet = Render(pdf, std::string("printed-") + c.name);
        ASSERT_FALSE(sheet.isNull());
        // The paper comes out upright; a landscape page lies on it turned a quarter to the left,
        // and is turned back to be compared.
        EXPECT_LT(sheet.width(), sheet.height());
        const QImage printed = c.orientation == DMORIENT_LANDSCAPE ? sheet.transformed(QTransform().rotate(90)) : sheet;

        // The same rectangle exported at the zoom the print used, placed as the print places it.
        PRINTDLG app{};
        ASSERT_TRUE(MvAppGetPrinterDeviceDefaults(&app));
        CDC dc;
        ASSERT_TRUE(MvCreatePrinterDC(app, dc));
        const CRect m = Doc().m_pageType.GetPrintableArea(&dc);
        const CRect rect(m.left, m.top, c.width - m.right, c.height - m.bottom);
        const int W = dc.GetDeviceCaps(HORZRES), H = dc.GetDeviceCaps(VERTRES);
        const float zoom = W / rect.Width() < H / rect.Height() ? 100.0f * W / rect.Width() : 100.0f * H / rect.Height();
        // The print draws the page at that zoom in screen pixels and stretches it onto the
        // printer's dots; the export is made at the printer's own resolution.
        const std::string png = Server().Dir() + "/export-" + c.name + ".png";
        ASSERT_TRUE(View().ExportPageToFile(png.c_str(), zoom * kPageUnitsPerInch / kScreenDpi, rect, nullptr));
        const QImage exported = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(exported.isNull());
        const CPalView::PrintLayout layout = CPalView::LayOutPrint(CSize(exported.width(), exported.height()), W, H);
        const QPoint at(dc.GetDeviceCaps(PHYSICALOFFSETX) + layout.rectDest.left,
                        dc.GetDeviceCaps(PHYSICALOFFSETY) + layout.rectDest.top);
        const std::vector<QColor> colours{QColor(230, 20, 20), QColor(20, 40, 220), QColor(96, 96, 96),
                                          QColor(0, 0, 0)};
        const std::vector<QRect> inExport = Bounds(exported, colours);
        const std::vector<QRect> onSheet = Bounds(printed, colours);
        for (size_t i = 0; i < colours.size(); ++i) {
            SCOPED_TRACE(colours[i].name().toStdString());
            const QRect found = inExport[i];
            const double sx = double(layout.rectDest.Width()) / exported.width();
            const double sy = double(layout.rectDest.Height()) / exported.height();
            const QRect want(at + QPoint(int(found.left() * sx + 0.5), int(found.top() * sy + 0.5)),
                             QSize(int(found.width() * sx + 0.5), int(found.height() * sy + 0.5)));
            const QRect got = onSheet[i];
            ASSERT_FALSE(want.isEmpty());
            SCOPED_TRACE("want " + std::to_string(want.left()) + "," + std::to_string(want.top()) + " " +
                         std::to_string(want.width()) + "x" + std::to_string(want.height()) + " got " +
                         std::to_string(got.left()) + "," + std::to_string(got.top()) + " " +
                         std::to_string(got.width()) + "x" + std::to_string(got.height()));
            EXPECT_NEAR(want.left(), got.left(), kDotTolerance);
            EXPECT_NEAR(want.top(), got.top(), kDotTolerance);
            EXPECT_NEAR(want.right(), got.right(), kDotTolerance);
            EXPECT_NEAR(want.bottom(), got.bottom(), kDotTolerance);
        }
    }
}

// The toolkit's print dialog on a printer whose own paper is Letter, answered on the screen as a
// user would: it opens on the page's paper and orientation (its printer properties show them), and
// that paper reaches the job, whether the properties were looked at (OK or Cancel) or not.
TEST_F(CupsPrint, TheRealDialogGivesALetterPrinterThePagesPaperAndOrientation)
{
    if (!mvtest::OnTestDisplay()) {
        ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "pdfinfo", "pdftoppm"}));
        EXPECT_TRUE(mvtest::PassesUnderDisplay("CupsPrint.TheRealDialogGivesALetterPrinterThePagesPaperAndOrientation",
                                               "[  PASSED  ] 1 test."));
        return;
    }
    ASSERT_TRUE(Server().AddLetterQueue(kLetterQueue));
    ASSERT_TRUE(Server().Admin(std::string("-d ") + kLetterQueue));
    {
        // The printer's own sheet is Letter (8.5 x 11 inches at 300 dots per inch).
        MvInstallPrinterContexts();
        CDC dc;
        ASSERT_TRUE(dc.CreateDC("printer", kLetterQueue, nullptr, nullptr));
        EXPECT_NEAR(2550, dc.GetDeviceCaps(PHYSICALWIDTH), 1);
        EXPECT_NEAR(3300, dc.GetDeviceCaps(PHYSICALHEIGHT), 1);
    }
    CPalObj* pRed = AddRect(100, 100, 700, 300); // wider than high
    pRed->m_effect.m_nFlags |= CEffect::kFlagFill;
    pRed->m_effect.m_nFillType = CEffect::kFillColour;
    pRed->m_effect.m_crFill = RGB(230, 20, 20);
    pRed->m_effect.m_logPen.lopnColor = RGB(230, 20, 20);

    enum class Properties { Unseen, Ok, Cancel };
    struct Case {
        const char* name;
        short orientation;
        int width, height;
        Properties properties;
    };
    const Case cases[] = {
        {"portrait, properties unseen", DMORIENT_PORTRAIT, 826, 1169, Properties::Unseen},
        {"landscape, properties unseen", DMORIENT_LANDSCAPE, 1169, 826, Properties::Unseen},
        {"landscape, properties cancelled", DMORIENT_LANDSCAPE, 1169, 826, Properties::Cancel},
        {"portrait, properties confirmed", DMORIENT_PORTRAIT, 826, 1169, Properties::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Server().Output(kLetterQueue));
        UsePaper(DMPAPER_A4, c.orientation, c.width, c.height);
        QDialog* dialog = nullptr;
        QPageSize shownSize;
        int shownLandscape = -1;
        // The dialog on the screen: its properties looked at as the case says, then Print.
        auto printDialog = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            dialog = modal && modal->inherits("QPrintDialog") && modal->isVisible() ? static_cast<QDialog*>(modal)
                                                                                    : nullptr;
            return dialog != nullptr && mvtest::ToolkitWindowsExposed();
        };
        auto properties = [&]() -> QDialog* {
            for (QDialog* d : dialog->findChildren<QDialog*>())
                if (d->isVisible() && d->findChild<QComboBox*>(QStringLiteral("pageSizeCombo")))
                    return d;
            return nullptr;
        };
        auto press = [](QWidget* owner, QDialogButtonBox::StandardButton which) {
            auto* box = owner->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->button(which), nullptr);
            QTimer::singleShot(0, box->button(which), &QPushButton::click);
        };
        MvSetModalHook([&](MvModalQuestion& q) {
            if (!MvAsPrintDialog(q))
                return IDOK;
            mvtest::OnceShown(printDialog, [&] {
                if (c.properties == Properties::Unseen) {
                    press(dialog, QDialogButtonBox::Ok);
                    return;
                }
                mvtest::OnceShown([&] { return properties() != nullptr && mvtest::ToolkitWindowsExposed(); }, [&] {
                    QDialog* p = properties();
                    shownSize = qvariant_cast<QPageSize>(
                        p->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))->currentData());
                    shownLandscape = p->findChild<QRadioButton*>(QStringLiteral("landscape"))->isChecked();
                    mvtest::OnceShown([&] { return properties() == nullptr; },
                                      [&] { press(dialog, QDialogButtonBox::Ok); });
                    press(p, c.properties == Properties::Ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
                });
                auto* button = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
                ASSERT_NE(button, nullptr);
                QTimer::singleShot(0, button, &QPushButton::click);
            });
            return MV_MODAL_ASK_USER;
        });
        View().DoFilePrint();
        MvSetModalHook(nullptr);
        if (c.properties != Properties::Unseen) {
            EXPECT_EQ(QPageSize::A4, shownSize.id()) << "the properties showed " << shownSize.name().toStdString();
            EXPECT_EQ(c.orientation == DMORIENT_LANDSCAPE ? 1 : 0, shownLandscape);
        }
        ASSERT_TRUE(WaitForOutput(kLetterQueue)) << Server().Log();
        const std::string pdf = Server().Output(kLetterQueue);
        const std::string info = Shell("pdfinfo '" + pdf + "'");
        EXPECT_NE(info.find("Page size:       595 x 842 pts (A4)"), std::string::npos) << info;
        // The sheet comes out upright; a landscape page lies on it turned a quarter.
        const QImage sheet = Render(pdf, std::string("letter-printer-") + std::to_string(&c - cases));
        ASSERT_FALSE(sheet.isNull());
        const QRect red = Bounds(sheet, {QColor(230, 20, 20)})[0];
        ASSERT_FALSE(red.isEmpty());
        if (c.orientation == DMORIENT_LANDSCAPE)
            EXPECT_GT(red.height(), red.width());
        else
            EXPECT_GT(red.width(), red.height());
    }

    // File > Print Setup on that printer opens on the paper the last print gave it, and OK keeps it.
    QPageSize setupShows;
    bool setupShown = false;
    QDialog* setup = nullptr;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (!MvAsPrintDialog(q))
            return IDOK;
        mvtest::OnceShown(
            [&] {
                QWidget* modal = QApplication::activeModalWidget();
                setup = modal && modal->inherits("QPageSetupDialog") && modal->isVisible()
                            ? static_cast<QDialog*>(modal)
                            : nullptr;
                return setup && mvtest::ToolkitWindowsExposed();
            },
            [&] {
                setupShown = true;
                setupShows = qvariant_cast<QPageSize>(
                    setup->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))->currentData());
                auto* box = setup->findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
                ASSERT_NE(box, nullptr);
                QTimer::singleShot(0, box->button(QDialogButtonBox::Ok), &QPushButton::click);
            });
        return MV_MODAL_ASK_USER;
    });
    m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
    MvSetModalHook(nullptr);
    ASSERT_TRUE(setupShown) << "Print Setup showed no dialog";
    EXPECT_EQ(QPageSize::A4, setupShows.id()) << "Print Setup showed " << setupShows.name().toStdString();
    PRINTDLG app{};
    ASSERT_TRUE(MvAppGetPrinterDeviceDefaults(&app));
    const auto* dm = static_cast<const DEVMODE*>(GlobalLock(app.hDevMode));
    EXPECT_EQ(DMPAPER_A4, dm->dmPaperSize);
    GlobalUnlock(app.hDevMode);
    Server().Admin(std::string("-x ") + kLetterQueue);
}

// A preview's sheets as pictures, read through the preview's question.
struct PreviewPages {
    std::vector<QImage> sheets;
    int asked = 0;
};
void TakePreview(MvPrintPreviewQuestion& p, PreviewPages& out)
{
    ++out.asked;
    for (int page = 0; page < p.pages; ++page) {
        QImage sheet(p.pageSize.cx, p.pageSize.cy, QImage::Format_RGB32);
        for (int y = 0; y < sheet.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(y));
            for (int x = 0; x < sheet.width(); ++x) {
                const COLORREF c = p.pixel(page, x, y);
                line[x] = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            }
        }
        out.sheets.push_back(std::move(sheet));
    }
}

// The sheets of the view's print preview, closed at once.
PreviewPages PreviewOf(CPalView& view)
{
    PreviewPages preview;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (MvPrintPreviewQuestion* p = MvAsPrintPreview(q))
            TakePreview(*p, preview);
        return IDCANCEL;
    });
    view.DoFilePrint(nullptr, FALSE, TRUE);
    MvSetModalHook(nullptr);
    return preview;
}

// The share of a picture's pixels near a grey level.
double GreyShare(const QImage& png, int grey)
{
    long long near = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QRgb p = png.pixel(x, y);
            near += std::abs(qRed(p) - grey) < 16 && std::abs(qGreen(p) - grey) < 16 &&
                    std::abs(qBlue(p) - grey) < 16;
        }
    return png.isNull() ? 0 : double(near) / (double(png.width()) * png.height());
}

// Objects far larger than any picture the library holds, once drawn at the printer's scale, over
// the whole default paper: the job's sheet and the preview's show them where the paper lies.
TEST_F(CupsPrint, ObjectsBeyondAPicturesSizeAtThePrintersScalePrintAndPreview)
{
    ASSERT_TRUE(Server().AddFineQueue(kFineQueue));
    UsePaper(DMPAPER_A4, DMORIENT_PORTRAIT, 640, 480);
    constexpr int kGrey = 70;
    struct Case {
        const char* name;
        CRect rect; // page units; a picture at full size takes its own extent from its corner
        int w, h;
        bool cutout;
    };
    const Case cases[] = {
        {"cut-out of 3200 x 2100 units", CRect(-1280, -810, 1920, 1290), 320, 210, true},
        {"24 MP picture at full size", CRect(-2800, -1800, -2700, -1700), 6000, 4000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (CPalObj* p : viewtest::ObjectsOf(Paper())) {
            Paper().RemoveObject(p);
            delete p;
        }
        CPalOleObj* pObj = AddPicture(c.rect, c.w, c.h, kGrey, c.cutout);
        if (c.cutout)
            pObj->SetRect(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        CRect placed;
        pObj->GetBoundRect(placed, TRUE);
        ASSERT_TRUE(placed.left <= 0 && placed.top <= 0 && placed.right >= 640 && placed.bottom >= 480)
            << "the object covers the paper";
        ASSERT_GE(placed.Width(), 3200);

        fs::remove(Server().Output(kFineQueue));
        Answer(kFineQueue);
        View().DoFilePrint();
        EXPECT_EQ(std::vector<std::string>{"print"}, m_asked) << "printed without a word";
        ASSERT_TRUE(WaitForOutput(kFineQueue)) << Server().Log();
        const QImage sheet =
            Render(Server().Output(kFineQueue), std::string("large-") + std::to_string(&c - cases), 20);
        ASSERT_FALSE(sheet.isNull());
        // The paper (6.4 x 4.8 inches) fills the printable width of the upright A4 sheet: nearly
        // two fifths of the sheet shows the object.
        EXPECT_GT(GreyShare(sheet, kGrey), 0.3) << "the sheet shows the object";

        PreviewPages preview;
        MvSetModalHook([&](MvModalQuestion& q) {
            if (MvPrintPreviewQuestion* p = MvAsPrintPreview(q)) {
                TakePreview(*p, preview);
                return IDCANCEL;
            }
            m_asked.push_back(std::string("box: ") + q.text.GetString());
            return IDOK;
        });
        m_asked.clear();
        View().DoFilePrint(nullptr, FALSE, TRUE);
        EXPECT_TRUE(m_asked.empty());
        ASSERT_EQ(1, preview.asked);
        ASSERT_EQ(1u, preview.sheets.size());
        EXPECT_GT(GreyShare(preview.sheets[0].scaled(sheet.size()), kGrey), 0.3)
            << "the preview shows the object";
    }
}

// Text at the paper's left edge: the printer cannot print the sheet's first strip, and the
// preview's sheet is the printed one, the same rectangle at the same scale and place.
TEST_F(CupsPrint, ThePreviewsSheetIsThePrintedSheet)
{
    UsePaper(DMPAPER_A4, DMORIENT_PORTRAIT, 827, 1169);
    AddText(CRect(0, 20, 500, 130));
    CPalObj* pRed = AddRect(600, 900, 827, 1169);
    pRed->m_effect.m_nFlags |= CEffect::kFlagFill;
    pRed->m_effect.m_nFillType = CEffect::kFillColour;
    pRed->m_effect.m_crFill = RGB(230, 20, 20);
    pRed->m_effect.m_logPen.lopnColor = RGB(230, 20, 20);
    Answer();
    View().DoFilePrint();
    ASSERT_TRUE(WaitForOutput()) << Server().Log();
    const QImage printed = Render(Server().Output(kQueue), "edge-printed");
    ASSERT_FALSE(printed.isNull());

    const PreviewPages preview = PreviewOf(View());
    ASSERT_EQ(1u, preview.sheets.size());
    const QImage& shown = preview.sheets[0];
    EXPECT_NEAR(printed.width(), shown.width(), 1);
    EXPECT_NEAR(printed.height(), shown.height(), 1);
    // The text's letters and the red block, found alike on both sheets.
    const std::vector<QColor> colours{QColor(0, 0, 0), QColor(230, 20, 20)};
    const std::vector<QRect> onPaper = Bounds(printed, colours, 60);
    const std::vector<QRect> inPreview = Bounds(shown, colours, 60);
    for (size_t i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(colours[i].name().toStdString());
        ASSERT_FALSE(onPaper[i].isEmpty());
        EXPECT_NEAR(onPaper[i].left(), inPreview[i].left(), kDotTolerance);
        EXPECT_NEAR(onPaper[i].top(), inPreview[i].top(), kDotTolerance);
        EXPECT_NEAR(onPaper[i].right(), inPreview[i].right(), kDotTolerance);
        EXPECT_NEAR(onPaper[i].bottom(), inPreview[i].bottom(), kDotTolerance);
    }
    // Nothing lies in the strip the printer cannot print, on either sheet.
    PRINTDLG app{};
    ASSERT_TRUE(MvAppGetPrinterDeviceDefaults(&app));
    CDC dc;
    ASSERT_TRUE(MvCreatePrinterDC(app, dc));
    const int strip = dc.GetDeviceCaps(PHYSICALOFFSETX);
    ASSERT_GT(strip, 0);
    EXPECT_GE(inPreview[0].left(), strip - 1);
    EXPECT_GE(onPaper[0].left(), strip - 1);
}

TEST_F(CupsPrint, CopiesReachTheJob)
{
    AddRect(100, 100, 200, 200);
    UsePaper(DMPAPER_A4, DMORIENT_PORTRAIT, 827, 1169);
    Answer();
    // The dialog's copies go into the printer's device mode and from there to the job.
    MvSetModalHook([this](MvModalQuestion& q) {
        if (MvPrintDialogQuestion* p = MvAsPrintDialog(q)) {
            m_asked.push_back("print");
            p->copies = 2;
            return IDOK;
        }
        m_asked.push_back(std::string("box: ") + q.text.GetString());
        return IDOK;
    });
    View().DoFilePrint();
    EXPECT_EQ(std::vector<std::string>{"print"}, m_asked);
    ASSERT_TRUE(WaitForOutput()) << Server().Log();
    const std::string info = Shell("pdfinfo '" + Server().Output(kQueue) + "'");
    EXPECT_NE(info.find("Pages:           2\n"), std::string::npos) << info;
}

TEST_F(CupsPrint, ACancelledJobLeavesNothingInTheQueue)
{
    AddRect(100, 100, 200, 200);
    g_jobsWhileBanding.clear();
    CPalView::s_pfnNewPrintProgress = [] { return static_cast<CProgressDlg*>(new CCancelAtOnce); };
    Answer();
    View().DoFilePrint();
    // No message: a cancel is the user's own choice.
    EXPECT_EQ(std::vector<std::string>{"print"}, m_asked);
    EXPECT_NE(g_jobsWhileBanding.find(std::string(kQueue) + "-"), std::string::npos)
        << "the job was in the queue while the page was drawn: " << g_jobsWhileBanding;
    EXPECT_EQ("", Jobs());
    EXPECT_EQ("", Jobs("all")) << "removed, not kept as cancelled";
    EXPECT_FALSE(fs::exists(Server().Output(kQueue)));
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));
}

TEST_F(CupsPrint, AQueueThatRefusesJobsBringsThePrintFailedMessage)
{
    AddRect(100, 100, 200, 200);
    ASSERT_EQ(0, std::system((std::string("cupsreject ") + kQueue + " >/dev/null 2>&1").c_str()));
    Answer();
    View().DoFilePrint();
    ::system((std::string("cupsaccept ") + kQueue + " >/dev/null 2>&1").c_str());
    CString failed;
    failed.LoadString(61702);
    ASSERT_FALSE(failed.IsEmpty());
    EXPECT_EQ((std::vector<std::string>{"print", std::string("box: ") + failed.GetString()}), m_asked);
    EXPECT_EQ("", Jobs("all"));
    EXPECT_EQ(1u, viewtest::ObjectsOf(Paper()).size()) << "the page is as it was";
}

// The sheet size pdfinfo gives a PDF's first page, in points; empty when it names none.
QSizeF PdfSheet(const std::string& pdf)
{
    const std::string info = Shell("pdfinfo '" + pdf + "'");
    const size_t at = info.find("Page size:");
    double w = 0, h = 0;
    if (at == std::string::npos || std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h) != 2)
        return QSizeF();
    return QSizeF(w, h);
}

// The default page (its paper code A4, its size 6.4 x 4.8 inches), new or with its settings read
// back as a reopened document reads them: Page Setup, Print Setup, the job and the preview have
// one paper and one orientation, the one Page Setup shows.
TEST_F(CupsPrint, OnTheDefaultPageSetupPrintSetupJobAndPreviewShowOnePaper)
{
    CPalObj* pRed = AddRect(100, 100, 540, 260); // wider than high, as the page is
    pRed->m_effect.m_nFlags |= CEffect::kFlagFill;
    pRed->m_effect.m_nFillType = CEffect::kFillColour;
    pRed->m_effect.m_crFill = RGB(230, 20, 20);
    pRed->m_effect.m_logPen.lopnColor = RGB(230, 20, 20);
    for (const bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "settings read back" : "new page");
        UsePaper(DMPAPER_A4, DMORIENT_PORTRAIT, 640, 480);
        if (reopened) {
            Doc().m_pageType.SaveProfile();
            UsePaper(DMPAPER_LETTER, DMORIENT_PORTRAIT, 850, 1100);
            Doc().m_pageType.LoadProfile();
            ASSERT_EQ(640, Doc().m_pageType.m_nPaperWidth);
        }
        // Page Setup shows the page's own size, lying as the page lies.
        int entry = -1, landscape = -1;
        double shownW = 0, shownH = 0;
        ASSERT_TRUE(AnswerDialog<CPaperSetupDlg>(ID_FILE_PAGE_SETUP, [&](CPaperSetupDlg& d) {
            entry = d.m_comboPaper.GetCurSel();
            landscape = d.m_nOrientation;
            shownW = d.m_dWidth;
            shownH = d.m_dHeight;
            viewtest::Press(d, IDCANCEL);
        }));
        EXPECT_EQ(CPaperSetupDlg::kCustom, entry);
        EXPECT_EQ(1, landscape);
        EXPECT_DOUBLE_EQ(6.4, shownW);
        EXPECT_DOUBLE_EQ(4.8, shownH);

        // Print Setup opens on it.
        {
            apptest::RequestLog log([](MvModalQuestion&) { return IDCANCEL; });
            m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
            ASSERT_EQ(1u, log.asked.size());
            const MvPrintDialogQuestion& q = log.asked[0].print;
            EXPECT_TRUE(q.setupOnly);
            EXPECT_EQ(DMORIENT_LANDSCAPE, q.orientation);
            EXPECT_EQ(DMPAPER_USER, q.paperSize);
            // 4.8 and 6.4 inches in tenths of a millimetre.
            EXPECT_EQ(1219, std::min(q.paperWidth, q.paperLength));
            EXPECT_EQ(1625, std::max(q.paperWidth, q.paperLength));
        }

        // The job: a sheet of 4.8 x 6.4 inches, the page along its long side.
        fs::remove(Server().Output(kQueue));
        Answer();
        View().DoFilePrint();
        EXPECT_EQ(std::vector<std::string>{"print"}, m_asked);
        ASSERT_TRUE(WaitForOutput()) << Server().Log();
        const QSizeF sheet = PdfSheet(Server().Output(kQueue));
        EXPECT_NEAR(345.6, std::min(sheet.width(), sheet.height()), 1.0);
        EXPECT_NEAR(460.8, std::max(sheet.width(), sheet.height()), 1.0);
        const QImage printed = Render(Server().Output(kQueue), std::string("default-page-") + (reopened ? "1" : "0"), 150);
        ASSERT_FALSE(printed.isNull());
        const QRect red = Bounds(printed, {QColor(230, 20, 20)}, 60)[0];
        ASSERT_FALSE(red.isEmpty());
        EXPECT_EQ(printed.width() > printed.height(), red.width() > red.height()) << "the page lies along the sheet";

        // The preview: the same sheet, shown as the page lies on it, the page along its long side.
        const PreviewPages preview = PreviewOf(View());
        ASSERT_EQ(1u, preview.sheets.size());
        const QImage& shown = preview.sheets[0];
        EXPECT_NEAR(double(std::min(shown.width(), shown.height())) / std::max(shown.width(), shown.height()),
                    std::min(sheet.width(), sheet.height()) / std::max(sheet.width(), sheet.height()), 0.01);
        const QRect shownRed = Bounds(shown, {QColor(230, 20, 20)}, 60)[0];
        ASSERT_FALSE(shownRed.isEmpty());
        EXPECT_EQ(shown.width() > shown.height(), shownRed.width() > shownRed.height());
    }
}

// A printer taken away while the Print dialog is open, or while its page is drawn: nothing is
// printed anywhere (never on the default printer) and the message names the printer.
std::function<void()> g_whileBanding;
class CActWhileBanding : public CProgressDlg {
protected:
    BOOL OnInitDialog() override
    {
        const BOOL r = CProgressDlg::OnInitDialog();
        if (g_whileBanding)
            g_whileBanding();
        return r;
    }
};

TEST_F(CupsPrint, APrinterTakenAwayBeforeTheJobPrintsNowhereAndIsNamed)
{
    constexpr const char* kGone = "mvtest-gone";
    AddRect(100, 100, 200, 200);
    UsePaper(DMPAPER_A4, DMORIENT_PORTRAIT, 827, 1169);
    CString text;
    AfxFormatString1(text, MV_IDP_PRINTER_GONE, kGone);
    ASSERT_NE(-1, text.Find(kGone));
    enum class When { DialogOpen, PageDrawn };
    for (const When when : {When::DialogOpen, When::PageDrawn}) {
        SCOPED_TRACE(when == When::DialogOpen ? "while the dialog is open" : "while the page is drawn");
        ASSERT_TRUE(Server().AddPlainQueue(kGone));
        fs::remove(Server().Output(kQueue));
        fs::remove(Server().Output(kOtherQueue));
        m_asked.clear();
        MvSetModalHook([&](MvModalQuestion& q) {
            if (MvPrintDialogQuestion* p = MvAsPrintDialog(q)) {
                m_asked.push_back("print");
                p->deviceName = kGone;
                if (when == When::DialogOpen)
                    Server().RemoveQueue(kGone);
                return IDOK;
            }
            m_asked.push_back(std::string("box: ") + q.text.GetString());
            return IDOK;
        });
        g_whileBanding = [&] {
            if (when == When::PageDrawn)
                Server().RemoveQueue(kGone);
        };
        CPalView::s_pfnNewPrintProgress = [] { return static_cast<CProgressDlg*>(new CActWhileBanding); };
        const std::string jobsBefore = Shell("lpstat -W all -o");
        View().DoFilePrint();
        g_whileBanding = nullptr;
        CPalView::s_pfnNewPrintProgress = nullptr;
        EXPECT_EQ((std::vector<std::string>{"print", std::string("box: ") + text.GetString()}), m_asked);
        EXPECT_EQ(jobsBefore, Shell("lpstat -W all -o")) << "no job anywhere";
        EXPECT_FALSE(fs::exists(Server().Output(kQueue))) << "nothing on the default printer";
        EXPECT_FALSE(fs::exists(Server().Output(kOtherQueue)));
        EXPECT_FALSE(fs::exists(Server().Output(kGone)));
    }
}

// The printer chosen in Print is the one the next Print and Print Setup offer, in this run and in
// the next one while the system has it; once it is gone the default printer is offered again.
TEST_F(CupsPrint, ThePrinterChosenInPrintIsOfferedNextInThisRunAndTheNext)
{
    constexpr const char* kKept = "mvtest-kept";
    ASSERT_TRUE(Server().AddPlainQueue(kKept));
    AddRect(100, 100, 200, 200);
    UsePaper(DMPAPER_A4, DMORIENT_PORTRAIT, 827, 1169);
    CString offered;
    auto print = [&](const char* choose) {
        offered.Empty();
        MvSetModalHook([&, choose](MvModalQuestion& q) {
            if (MvPrintDialogQuestion* p = MvAsPrintDialog(q)) {
                offered = p->deviceName;
                if (choose)
                    p->deviceName = choose;
                return IDOK;
            }
            ADD_FAILURE() << "asked: " << q.text.GetString();
            return IDOK;
        });
        View().DoFilePrint();
        MvSetModalHook(nullptr);
    };
    auto setupOffers = [&] {
        apptest::RequestLog log([](MvModalQuestion&) { return IDCANCEL; });
        m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0);
        return log.asked.empty() ? CString() : log.asked[0].print.deviceName;
    };
    print(kKept);
    EXPECT_EQ(CString(kQueue), offered) << "the default printer at first";
    ASSERT_TRUE(WaitForOutput(kKept)) << Server().Log();

    fs::remove(Server().Output(kKept));
    print(nullptr);
    EXPECT_EQ(CString(kKept), offered) << "the next print in the run";
    ASSERT_TRUE(WaitForOutput(kKept)) << Server().Log();
    EXPECT_EQ(CString(kKept), setupOffers());

    // The next run: the run's printer is forgotten, the settings are kept.
    MvAppSelectPrinter(nullptr, nullptr, TRUE);
    fs::remove(Server().Output(kKept));
    print(nullptr);
    EXPECT_EQ(CString(kKept), offered) << "the next run";
    ASSERT_TRUE(WaitForOutput(kKept)) << Server().Log();

    // Gone from the system: the next run offers the default printer.
    ASSERT_TRUE(Server().RemoveQueue(kKept));
    MvAppSelectPrinter(nullptr, nullptr, TRUE);
    EXPECT_EQ(CString(kQueue), setupOffers());
    fs::remove(Server().Output(kQueue));
    print(nullptr);
    EXPECT_EQ(CString(kQueue), offered);
    ASSERT_TRUE(WaitForOutput()) << Server().Log();
}

// A photograph-sized picture (6000 x 4000 pixels) at full size over the whole A4 paper, printed at
// 600 dots per inch: every row of the picture's area on the sheet has the picture's values, none
// lighter where two bands meet.
TEST_F(CupsPrint, ALargePictureAt600DpiHasEveryRowOfItsArea)
{
    ASSERT_TRUE(Server().AddFineQueue(kFineQueue));
    UsePaper(DMPAPER_A4, DMORIENT_PORTRAIT, 827, 1169);
    constexpr int kW = 6000, kH = 4000, kLow = 60, kHigh = 140;
    // Darker to the right, the same down every column: a seam is a row unlike the others.
    const std::string path = Server().Dir() + "/large.bmp";
    {
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(24, kW, kH, 0));
        std::vector<BYTE> row(static_cast<size_t>(dib.GetLineBytes()));
        for (int x = 0; x < kW; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<BYTE>(kHigh - (kHigh - kLow) * x / kW);
        for (int y = 0; y < kH; ++y)
            std::memcpy(dib.RowBits(y), row.data(), row.size());
        ASSERT_TRUE(dib.SaveDibData(path.c_str()));
    }
    CPalOleObj* pObj = AddHosted(CRect(-2800, -1800, -2700, -1700), CPalObj::kKindImage, imagectl::kImageProgID);
    ASSERT_TRUE(pObj->GetItem()->InitImageOcx(path.c_str(), FALSE, FALSE));
    fs::remove(path);
    CRect placed;
    pObj->GetBoundRect(placed, TRUE);
    ASSERT_TRUE(placed.left <= 0 && placed.top <= 0 && placed.right >= 827 && placed.bottom >= 1169)
        << "the picture covers the paper";

    fs::remove(Server().Output(kFineQueue));
    Answer(kFineQueue);
    View().DoFilePrint();
    EXPECT_EQ(std::vector<std::string>{"print"}, m_asked);
    ASSERT_TRUE(WaitForOutput(kFineQueue)) << Server().Log();
    // In grey: the sheet at 600 dots per inch is 35 megapixels, more than the toolkit reads by default.
    QImageReader::setAllocationLimit(512);
    const std::string base = Server().Dir() + "/large-600";
    Shell("pdftoppm -gray -r 600 -png -singlefile '" + Server().Output(kFineQueue) + "' '" + base + "'");
    const QImage sheet = QImage(QString::fromStdString(base + ".png")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(sheet.isNull());
    // The picture's area: what is not the sheet's white.
    QRect area;
    for (int y = 0; y < sheet.height(); ++y) {
        const uchar* line = sheet.constScanLine(y);
        for (int x = 0; x < sheet.width(); ++x)
            if (line[x] < 200) {
                area = area.united(QRect(x, y, 1, 1));
                x = std::max(x, area.right());
            }
    }
    ASSERT_GT(area.height(), 5600) << "the printable part of A4 at 600 dots per inch";
    int badRows = 0, firstBad = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* line = sheet.constScanLine(y);
        bool bad = false;
        for (int x = area.left(); x <= area.right() && !bad; ++x)
            bad = line[x] < kLow - 12 || line[x] > kHigh + 12;
        if (bad && firstBad < 0)
            firstBad = y;
        badRows += bad;
    }
    EXPECT_EQ(0, badRows) << "first at row " << firstBad << " of " << sheet.height();
}

} // namespace cupsprinttest
