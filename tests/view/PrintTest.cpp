// Printing from the page view to the layer's PDF printer with every dialog answered by the modal
// hook: the page, the sheet and the selection, rendered back by pdftoppm and probed for paper,
// orientation and the fitted, centred content; and what a cancelled or failed print leaves.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/PalApp.h"
#include "frame/MainFrm.h"
#include "platform/print/Print.h"
#include "platform/print/PrinterPage.h"
#include "platform/window/ProgressDlg.h"
#include "tests/common/PrintedSheet.h"
#include "tests/view/ViewTestSupport.h"
#include "tests/window/WindowTestSupport.h"

namespace printtest {

namespace fs = std::filesystem;

std::string RunPrintTool(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The bounds of the pixels that are not near white.
QRect InkBounds(const QImage& png)
{
    QRect r;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QColor c(png.pixel(x, y));
            if (c.red() < 200 || c.green() < 200 || c.blue() < 200)
                r = r.united(QRect(x, y, 1, 1));
        }
    return r;
}

class Print : public viewtest::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_dir = ::testing::TempDir() + "print-" + std::to_string(::getpid());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        CPageType& page = Doc().m_pageType;
        page.m_nPaperType = DMPAPER_A4;
        page.m_nOrientation = DMORIENT_PORTRAIT;
        page.m_nPaperWidth = 827;
        page.m_nPaperHeight = 1169;
        page.m_bShowPaper = TRUE;
        ComposeMode();
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        fs::remove_all(m_dir);
        ViewFixture::TearDown();
    }
    // Answers the print dialog (OK unless cancelPrintDialog, after choose has made its choices),
    // the save dialog with path and message boxes with OK, keeping what was asked.
    void Answer(const std::string& path, bool cancelPrintDialog = false,
                std::function<void(MvPrintDialogQuestion&)> choose = nullptr)
    {
        m_asked.clear();
        MvSetModalHook([this, path, cancelPrintDialog, choose](MvModalQuestion& q) {
            if (MvPrintDialogQuestion* p = MvAsPrintDialog(q)) {
                m_asked.push_back("print");
                if (choose)
                    choose(*p);
                return cancelPrintDialog ? IDCANCEL : IDOK;
            }
            if (MvAsCommonDialog(q)) {
                m_asked.push_back("file");
                q.fileName = path.c_str();
                return IDOK;
            }
            m_asked.push_back(std::string("box: ") + q.text.GetString());
            return IDOK;
        });
    }
    QImage Render(const std::string& pdf, const std::string& name)
    {
        const std::string base = m_dir + "/" + name;
        RunPrintTool("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + base + "' 2>&1");
        if (const char* keep = std::getenv("MIROVEL_KEEP_PRINT_PNG"))
            fs::copy_file(base + ".png", std::string(keep) + "/" + name + ".png",
                          fs::copy_options::overwrite_existing);
        return QImage(QString::fromStdString(base + ".png"));
    }
    std::string m_dir;
    std::vector<std::string> m_asked;
};

TEST_F(Print, ThePageThePaperAndTheSelectionPrintFittedAndCentred)
{
    // A block in the middle of the paper, a quarter of its width wide.
    AddRect(310, 400, 517, 769);
    const std::string pdf = m_dir + "/page.pdf";

    Answer(pdf);
    View().DoFilePrint();
    EXPECT_EQ((std::vector<std::string>{"print", "file"}), m_asked);
    ASSERT_TRUE(fs::exists(pdf));
    const std::string info = RunPrintTool("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    QImage png = Render(pdf, "page");
    ASSERT_FALSE(png.isNull());
    EXPECT_LT(png.width(), png.height());
    QRect ink = InkBounds(png);
    ASSERT_FALSE(ink.isEmpty());
    // The paper fills the sheet: the block keeps its place and size on it.
    EXPECT_NEAR(ink.center().x(), png.width() / 2, 3);
    EXPECT_NEAR(ink.center().y(), png.height() / 2, 3);
    EXPECT_NEAR(ink.width(), 207.0 / 827 * png.width(), 4);
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));

    // The sheet: the whole drawing area, the paper smaller within it and still centred.
    const std::string sheet = m_dir + "/sheet.pdf";
    Answer(sheet);
    Command(ID_PRINT_SHEET);
    ASSERT_TRUE(fs::exists(sheet));
    png = Render(sheet, "sheet");
    ink = InkBounds(png);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));

    // The selection, wider than high, turns the sheet and fills its width, centred down it.
    for (CPalObj* p : viewtest::ObjectsOf(Paper())) {
        Paper().RemoveObject(p);
        delete p;
    }
    AddRect(100, 100, 500, 200);
    Command(ID_EDIT_SELECT_ALL);
    const std::string sel = m_dir + "/selection.pdf";
    Answer(sel);
    Command(ID_PRINT_SELECTION);
    ASSERT_TRUE(fs::exists(sel));
    png = Render(sel, "selection");
    EXPECT_GT(png.width(), png.height());
    ink = InkBounds(png);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.left(), 3);
    EXPECT_GE(ink.right(), png.width() - 4);
    EXPECT_NEAR(ink.center().y(), png.height() / 2, 3);
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));
}

// A progress window whose Cancel is pressed as soon as it shows.
class CCancelledProgress : public CProgressDlg {
protected:
    BOOL OnInitDialog() override
    {
        const BOOL r = CProgressDlg::OnInitDialog();
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_CANCEL_BUTTON, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(IDC_CANCEL_BUTTON)->m_hWnd));
        return r;
    }
};

TEST_F(Print, ACancelLeavesNoFileAnEarlierOneWholeAndTheViewAsItWas)
{
    AddRect(100, 100, 500, 200);
    const std::string pdf = m_dir + "/kept.pdf";
    Answer(pdf);
    View().DoFilePrint();
    ASSERT_TRUE(fs::exists(pdf));
    const auto before = fs::file_size(pdf);
    std::string earlier;
    {
        std::ifstream in(pdf, std::ios::binary);
        earlier.assign(std::istreambuf_iterator<char>(in), {});
    }

    SetClient(400, 300);
    Command(ID_ZOOM_FIT);
    const float zoom = View().GetZoom();
    const CPoint scroll = View().GetScrollPosition();
    AddRect(600, 600, 700, 700);
    Command(ID_EDIT_SELECT_ALL);
    CPalView::s_pfnNewPrintProgress = [] { return static_cast<CProgressDlg*>(new CCancelledProgress); };
    Answer(pdf);
    Command(ID_PRINT_SELECTION);
    CPalView::s_pfnNewPrintProgress = nullptr;
    // No message: a cancel is the user's own choice.
    EXPECT_EQ((std::vector<std::string>{"print", "file"}), m_asked);
    EXPECT_EQ(fs::file_size(pdf), before);
    std::ifstream in(pdf, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1) << "no side file";
    EXPECT_EQ(View().GetZoom(), zoom);
    EXPECT_EQ(View().GetScrollPosition(), scroll);
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));
}

TEST_F(Print, ALoneLineOfTheSelectionPrints)
{
    AddRect(100, 300, 600, 300);
    Command(ID_EDIT_SELECT_ALL);
    const std::string pdf = m_dir + "/line.pdf";
    Answer(pdf);
    Command(ID_PRINT_SELECTION);
    EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(Print, ACancelledDialogLeavesNothingToTheNextPrint)
{
    AddRect(100, 100, 500, 200);
    Command(ID_EDIT_SELECT_ALL);
    const std::string pdf = m_dir + "/none.pdf";
    Answer(pdf, true);
    Command(ID_PRINT_SELECTION);
    EXPECT_EQ((std::vector<std::string>{"print"}), m_asked);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));

    // The plain print after it prints the paper, upright as the page settings say.
    Answer(pdf);
    View().DoFilePrint();
    ASSERT_TRUE(fs::exists(pdf));
    const QImage png = Render(pdf, "after-cancel");
    EXPECT_LT(png.width(), png.height());
}

TEST_F(Print, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    AddRect(100, 100, 500, 200);
    const std::string pdf = m_dir + "/missing/folder/out.pdf";
    Answer(pdf);
    View().DoFilePrint();
    ASSERT_EQ(3u, m_asked.size());
    CString failed;
    failed.LoadString(61702);
    EXPECT_EQ(m_asked[2], std::string("box: ") + failed.GetString());
    EXPECT_FALSE(fs::exists(m_dir + "/missing"));
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));
}

TEST_F(Print, PrintNeedsThePaperShownAndTitlesAreCutAtACharacter)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // 30 ASCII bytes then a two-byte character straddling byte 31.
    for (const Case& k : {Case{"short", "short"}, Case{"abcdefghijklmnopqrstuvwxyz1234é", "abcdefghijklmnopqrstuvwxyz1234"},
                          Case{"abcdefghijklmnopqrstuvwxyz12345678", "abcdefghijklmnopqrstuvwxyz12345"}})
        EXPECT_EQ(CPalView::CutPrintTitle(k.in), CString(k.out)) << k.in;

    struct Probe : CCmdUI {
        int on = -1;
        void Enable(BOOL bOn) override { on = bOn ? 1 : 0; }
    };
    Probe shown, hidden;
    View().OnUpdateFilePrint(&shown);
    EXPECT_EQ(shown.on, 1);
    Doc().m_pageType.m_bShowPaper = FALSE;
    View().OnUpdateFilePrint(&hidden);
    EXPECT_EQ(hidden.on, 0);
}

TEST_F(Print, PrintPreviewIsOfferedExactlyWhenPrintIs)
{
    // As the menu and the toolbar ask it, through the main window's routing.
    CWnd* pFrame = m_app->m_pMainWnd;
    ASSERT_NE(pFrame, nullptr);
    auto offered = [&](UINT nID) {
        viewtest::EnableProbe ui;
        ui.m_nID = nID;
        ui.DoUpdate(pFrame, FALSE);
        return ui.m_nEnabled;
    };
    for (const BOOL shown : {TRUE, FALSE, TRUE}) {
        SCOPED_TRACE(shown ? "paper shown" : "paper hidden");
        Doc().m_pageType.m_bShowPaper = shown;
        EXPECT_EQ(offered(ID_FILE_PRINT), shown ? 1 : 0);
        EXPECT_EQ(offered(ID_FILE_PRINT_PREVIEW), offered(ID_FILE_PRINT));
    }
}

TEST_F(Print, QuickPrintTheSheetAndTheSelectionAreOfferedExactlyWhenTheyCanPrint)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    CPalObj* pObj = AddRect(310, 400, 517, 769);
    auto offered = [&](UINT nID) {
        viewtest::EnableProbe ui;
        ui.m_nID = nID;
        ui.DoUpdate(pFrame, FALSE);
        return ui.m_nEnabled;
    };
    struct Case {
        const char* name;
        int workMode;
        BOOL browse, paper, selected;
        int print, sheet, selection; // Quick Print follows Print
    };
    const Case cases[] = {
        {"at start, no page", -1, FALSE, FALSE, FALSE, 0, 0, 0},
        {"marking, paper shown", 0, FALSE, TRUE, TRUE, 0, 0, 0},
        {"composing, paper hidden", 2, FALSE, FALSE, FALSE, 0, 1, 0},
        {"composing, paper hidden, a selection", 2, FALSE, FALSE, TRUE, 0, 1, 1},
        {"composing, paper shown, a selection", 2, FALSE, TRUE, TRUE, 1, 1, 1},
        {"composing, browsing", 2, TRUE, TRUE, TRUE, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pFrame->m_nWorkMode = c.workMode;
        pFrame->m_bBrowseMode = c.browse;
        Doc().m_pageType.m_bShowPaper = c.paper;
        if (c.selected)
            View().SelectPalObj(pObj, FALSE, FALSE);
        else
            View().DeselectAllBut(nullptr, FALSE);
        EXPECT_EQ(offered(ID_FILE_PRINT), c.print);
        EXPECT_EQ(offered(ID_FILE_PRINT_DIRECT), c.print);
        EXPECT_EQ(offered(ID_PRINT_SHEET), c.sheet);
        EXPECT_EQ(offered(ID_PRINT_SELECTION), c.selection);
    }
    pFrame->m_bBrowseMode = FALSE;

    // A greyed Quick Print prints nothing, asks nothing.
    pFrame->m_nWorkMode = -1;
    Doc().m_pageType.m_bShowPaper = FALSE;
    Answer(m_dir + "/quick.pdf");
    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(m_asked.empty());
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(Print, ARangeWithNoPageOfTheDocumentPrintsNothingAndSaysSo)
{
    AddRect(310, 400, 517, 769);
    const std::string pdf = m_dir + "/range.pdf";
    struct Case {
        WORD from, to;
        bool prints;
    };
    for (const Case& c : {Case{2, 2, false}, Case{3, 7, false}, Case{1, 1, true}, Case{1, 4, true}}) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
        fs::remove(pdf);
        Answer(pdf, false, [&](MvPrintDialogQuestion& p) {
            p.flags |= PD_PAGENUMS;
            p.fromPage = c.from;
            p.toPage = c.to;
        });
        View().DoFilePrint();
        CString none;
        none.LoadString(IDP_PRINT_NO_PAGE_IN_RANGE);
        ASSERT_FALSE(none.IsEmpty());
        if (c.prints) {
            EXPECT_EQ((std::vector<std::string>{"print", "file"}), m_asked);
            EXPECT_TRUE(fs::exists(pdf));
        } else {
            EXPECT_EQ((std::vector<std::string>{"print", std::string("box: ") + none.GetString()}), m_asked);
            EXPECT_FALSE(fs::exists(pdf));
        }
    }
}

TEST_F(Print, ThePreviewHidesTheRulersAndShowsWhatThePrintDrawsWithoutAFile)
{
    AddRect(310, 400, 517, 769);
    View().m_bShowRulers = TRUE;
    auto* pFrame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
    ASSERT_NE(pFrame, nullptr);
    pFrame->ShowRulers(TRUE);
    ASSERT_TRUE(pFrame->m_wndRuler.IsWindowVisible());

    int pages = 0;
    SIZE size{0, 0};
    int left = -1, right = -1;
    COLORREF corner = 0;
    int answer = IDCANCEL;
    m_asked.clear();
    MvSetModalHook([&](MvModalQuestion& q) {
        if (MvPrintPreviewQuestion* p = MvAsPrintPreview(q)) {
            m_asked.push_back("preview");
            pages = p->pages;
            size = p->pageSize;
            // The block's outline across the sheet's middle.
            for (int x = 0; x < size.cx; ++x) {
                const COLORREF c = p->pixel(0, x, size.cy / 2);
                if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 200) {
                    left = left < 0 ? x : left;
                    right = x;
                }
            }
            corner = p->pixel(0, 5, 5);
            return answer;
        }
        if (MvAsPrintDialog(q)) {
            m_asked.push_back("print");
            return IDOK;
        }
        if (MvAsCommonDialog(q)) {
            m_asked.push_back("file");
            q.fileName = (m_dir + "/from-preview.pdf").c_str();
            return IDOK;
        }
        m_asked.push_back(std::string("box: ") + q.text.GetString());
        return IDOK;
    });
    Command(ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ((std::vector<std::string>{"preview"}), m_asked);
    EXPECT_FALSE(View().m_bShowRulers);
    EXPECT_FALSE(pFrame->m_wndRuler.IsWindowVisible());
    EXPECT_FALSE(pFrame->m_wndVertRuler.IsWindowVisible());
    // One A4 sheet at 300 pixels per inch, the block where the paper has it, white around it.
    EXPECT_EQ(pages, 1);
    EXPECT_NEAR(size.cx, 2480, 2);
    EXPECT_NEAR(size.cy, 3508, 2);
    EXPECT_NEAR(left, 310.0 / 827 * size.cx, 8);
    EXPECT_NEAR(right, 517.0 / 827 * size.cx, 8);
    EXPECT_EQ(corner, RGB(255, 255, 255));
    EXPECT_TRUE(fs::is_empty(m_dir));
    EXPECT_EQ(View().m_rectPrint, CRect(-1, -1, -1, -1));

    // Print in the preview runs the print command after it.
    answer = IDOK;
    m_asked.clear();
    Command(ID_FILE_PRINT_PREVIEW);
    ASSERT_TRUE(wintest::PumpUntil([&] { return fs::exists(m_dir + "/from-preview.pdf"); }, 20000));
    EXPECT_EQ((std::vector<std::string>{"preview", "print", "file"}), m_asked);
}

TEST_F(Print, PrintToMakesThePrinterTheCommandLineNames)
{
    AddRect(310, 400, 517, 769);
    auto* pApp = dynamic_cast<CPalApp*>(m_app.get());
    ASSERT_NE(pApp, nullptr);
    CCommandLineInfo cmd;
    const char* args[] = {"pt", "/some/picture.orv", "PDF File", "pdf", "FILE:"};
    cmd.ParseParam(args[0], TRUE, FALSE);
    for (int i = 1; i < 5; ++i)
        cmd.ParseParam(args[i], FALSE, i == 4);
    ASSERT_EQ(cmd.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    pApp->m_pCmdInfo = &cmd;

    // No print dialog: the named printer asks only for its file.
    const std::string pdf = m_dir + "/printto.pdf";
    Answer(pdf);
    Command(ID_FILE_PRINT_DIRECT);
    EXPECT_EQ((std::vector<std::string>{"file"}), m_asked);
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(Render(pdf, "printto").isNull());

    // A printer that does not exist: the print cannot start, nothing is asked or written.
    cmd.m_strPrinterName = "No Such Printer";
    cmd.m_strDriverName = "printer";
    Answer(m_dir + "/never.pdf");
    Command(ID_FILE_PRINT_DIRECT);
    CString failed;
    failed.LoadString(61702);
    EXPECT_EQ((std::vector<std::string>{std::string("box: ") + failed.GetString()}), m_asked);
    EXPECT_FALSE(fs::exists(m_dir + "/never.pdf"));
    pApp->m_pCmdInfo = nullptr;
}

// Print Selection of an object sticking out of the desktop: beyond the desktop the sheet is the
// paper's white, never the screen's grey, and the object is cut at the desktop's edge.
TEST_F(Print, ASelectionReachingPastTheDesktopPrintsNothingBeyondIt)
{
    const CRect desk = Doc().GetDesktopRect();
    CPalObj* pRed = AddRect(desk.right - 300, 200, desk.right + 300, 500);
    // A wide red outline, solid at the rendering's small scale.
    pRed->m_effect.m_bPen = TRUE;
    pRed->m_effect.m_logPen.lopnStyle = PS_SOLID;
    pRed->m_effect.m_logPen.lopnWidth = CPoint(40, 40);
    pRed->m_effect.m_logPen.lopnColor = RGB(230, 20, 20);
    View().m_selection.AddTail(pRed);
    const std::string pdf = m_dir + "/beyond.pdf";
    Answer(pdf);
    Command(ID_PRINT_SELECTION);
    ASSERT_TRUE(fs::exists(pdf));
    const QImage png = Render(pdf, "beyond").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(0, mvtest::PatternPixels(png)) << "no grey beyond the desktop";
    // The selection (twice as wide as high) fills the sheet's long side; the red of its outline
    // stops at the desktop's edge, half way along.
    QRect red;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const QColor c(png.pixel(x, y));
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80)
                red = red.united(QRect(x, y, 1, 1));
        }
    ASSERT_FALSE(red.isEmpty());
    const bool wide = png.width() > png.height();
    const double share = wide ? double(red.width()) / png.width() : double(red.height()) / png.height();
    EXPECT_NEAR(0.5, share, 0.05);
}

// The sheet's picture cannot be had (memory refused): a print sends nothing, a preview shows
// nothing, and each says so.
TEST_F(Print, ASheetWhosePictureCannotBeMadeSendsNothingAndSaysSo)
{
    AddRect(100, 100, 300, 300);
    struct Refusal {
        Refusal() { MvRefusePagePictures(true); }
        ~Refusal() { MvRefusePagePictures(false); }
    };
    CString printText, previewText;
    printText.LoadString(IDP_PRINT_NO_MEMORY);
    previewText.LoadString(IDP_PREVIEW_NO_MEMORY);
    ASSERT_FALSE(printText.IsEmpty());
    ASSERT_FALSE(previewText.IsEmpty());
    const std::string pdf = m_dir + "/refused.pdf";
    {
        const Refusal refused;
        Answer(pdf);
        View().DoFilePrint();
        EXPECT_EQ((std::vector<std::string>{"print", "file", std::string("box: ") + printText.GetString()}), m_asked);
        EXPECT_FALSE(fs::exists(pdf));

        Answer(pdf);
        View().DoFilePrint(nullptr, FALSE, TRUE);
        EXPECT_EQ((std::vector<std::string>{std::string("box: ") + previewText.GetString()}), m_asked)
            << "no preview shown";
    }
    // With memory again the same print is written.
    Answer(pdf);
    View().DoFilePrint();
    EXPECT_EQ((std::vector<std::string>{"print", "file"}), m_asked);
    EXPECT_TRUE(fs::exists(pdf));
}

} // namespace printtest
