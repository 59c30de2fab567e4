// Exporting the page to picture files through the view: the save dialog's zoom strip and questions
// answered through the modal hook, the band renderer's BMP against one rendering of the whole, every
// target type read back by an independent reader (the Python imaging library), the alpha of a
// transparent desktop, and a full disk or a missing folder leaving an earlier file as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "dibcore/ImageCodec.h"
#include "document/PalEllipse.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "document/PalRect.h"
#include "imagectl/ImageCommands.h"
#include "platform/window/CommonDlg.h"
#include "platform/shell/Volumes.h"
#include "platform/window/ProgressDlg.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/TestSupport.h"
#include "tests/view/ViewTestSupport.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPenWidth = 40;
using viewtest::ViewFixture;

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// "mode w h" and the RGBA of each point, as the Python imaging library reads the file.
std::string ReadIndependently(const std::string& path, const std::vector<CPoint>& points)
{
    std::string pts;
    for (const CPoint& p : points)
        pts += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "print(im.mode, im.size[0], im.size[1])\nrgba = im.convert('RGBA')\n"
        "for p in sys.argv[2:]:\n    x, y = map(int, p.split(','))\n    print(*rgba.getpixel((x, y)))\" '" +
        path + "'" + pts + " 2>&1";
    return mvtest::CommandOutput(cmd);
}

bool HaveReader()
{
    return access("/usr/bin/python3", X_OK) == 0 && ReadIndependently("/dev/null", {}).find("No module") ==
                                                         std::string::npos;
}

class Export : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        m_dir = mvtest::MakeTempDir("export");
        CPageType& pt = Doc().m_pageType;
        pt.m_nPaperWidth = 850;
        pt.m_nPaperHeight = 1100;
        pt.m_nDesktopWidth = 1250;
        pt.m_nDesktopHeight = 1300;
        pt.m_bShowPaper = TRUE;
        pt.m_bShowPaperFrame = FALSE;
        pt.m_nPaperContent = 0;
        pt.m_crPaper = RGB(255, 255, 255);
        pt.m_nDesktopContent = 0;
        pt.m_crDesktop = RGB(0, 0, 255);
        pt.FreeCache();
    }
    void TearDown() override
    {
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    // A filled rectangle of a colour, not recorded.
    CPalObj* AddFilledRect(const CRect& r, COLORREF colour)
    {
        CPalObj* pObj = AddRect(r.left, r.top, r.right, r.bottom);
        pObj->m_effect.m_nFillType = CEffect::kFillColour;
        pObj->m_effect.m_crFill = colour;
        // Shapes show their outline: a wide pen makes it an area to look at.
        pObj->m_effect.m_bPen = TRUE;
        pObj->m_effect.m_logPen.lopnStyle = PS_SOLID;
        pObj->m_effect.m_logPen.lopnWidth = CPoint(kPenWidth, kPenWidth);
        pObj->m_effect.m_logPen.lopnColor = colour;
        return pObj;
    }
    // A picture file w x h whose left half is opaque red and right half has alpha 128 over red.
    std::string CutOut(int w, int h)
    {
        CDib colour, grey;
        EXPECT_TRUE(colour.InitDibData(24, w, h, 0));
        EXPECT_TRUE(grey.InitDibData(24, w, h, 0));
        for (int y = 0; y < h; ++y) {
            BYTE* c = colour.RowBits(y);
            BYTE* g = grey.RowBits(y);
            for (int x = 0; x < w; ++x) {
                c[3 * x] = 0, c[3 * x + 1] = 0, c[3 * x + 2] = 255;
                const BYTE a = x < w / 2 ? 255 : 128;
                g[3 * x] = g[3 * x + 1] = g[3 * x + 2] = a;
            }
        }
        const std::string c = m_dir + "/colour.bmp", g = m_dir + "/grey.bmp", out = m_dir + "/cutout.png";
        EXPECT_TRUE(colour.SaveDibData(c.c_str()));
        EXPECT_TRUE(grey.SaveDibData(g.c_str()));
        CImageCodec pic(c.c_str(), DIB_TYPE_BMP), alpha(g.c_str(), DIB_TYPE_BMP);
        EXPECT_TRUE(pic.AlphaSet(alpha));
        EXPECT_TRUE(pic.Save(out.c_str(), DIB_TYPE_PNG));
        return out;
    }
    // Answers the save dialog with a path (after the script worked the strip) and message boxes
    // with the answers given, keeping what was asked.
    void Script(std::function<void(MvCommonDialogQuestion&)> strip, const std::string& path,
                std::vector<int> boxAnswers = {})
    {
        m_boxAnswers = std::move(boxAnswers);
        MvSetModalHook([this, strip, path](MvModalQuestion& q) {
            if (MvCommonDialogQuestion* c = MvAsCommonDialog(q)) {
                m_asked.push_back("file");
                m_filterIndex = c->filterIndex;
                m_offered = c->fileName.GetString();
                if (strip)
                    strip(*c);
                q.fileName = path.c_str();
                return IDOK;
            }
            m_asked.push_back(std::string("box: ") + q.text.GetString());
            if (m_boxAnswers.empty())
                return IDOK;
            const int a = m_boxAnswers.front();
            m_boxAnswers.erase(m_boxAnswers.begin());
            return a;
        });
    }
    static CString Field(HWND child, int id)
    {
        CString s;
        CWnd::FromHandle(child)->GetDlgItem(id)->GetWindowText(s);
        return s;
    }
    static void SetZoomField(HWND child, const char* text)
    {
        CWnd::FromHandle(child)->GetDlgItem(CPalView::IDC_EXPORT_ZOOM)->SetWindowText(text);
    }
    std::string Text(UINT id)
    {
        CString s;
        s.LoadString(id);
        return s.GetString();
    }
    // Names in a folder other than the given ones.
    std::vector<std::string> Leftovers(const std::string& dir, const std::vector<std::string>& keep)
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), name) == keep.end())
                out.push_back(name);
        }
        return out;
    }

    std::string m_dir;
    std::vector<std::string> m_asked;
    std::vector<int> m_boxAnswers;
    int m_filterIndex = 0;
    std::string m_offered; // the name the dialog offered
};

TEST_F(Export, TheStripShowsThePixelSizeAndABandedBmpMatchesOneRenderingOfTheWhole)
{
    AddFilledRect(CRect(100, 100, 400, 300), RGB(0, 128, 0));
    auto* pEllipse = new CPalEllipse(300, 500, &Paper());
    pEllipse->SetRect(300, 500, 700, 900);
    pEllipse->m_effect.m_nFillType = CEffect::kFillColour;
    pEllipse->m_effect.m_crFill = RGB(200, 0, 0);
    Paper().m_objects.AddTail(pEllipse);
    const std::string path = m_dir + "/page.bmp";
    CString w100, h100, w1000, h1000;
    Script(
        [&](MvCommonDialogQuestion& q) {
            w100 = Field(q.childDialog, CPalView::IDC_EXPORT_WIDTH);
            h100 = Field(q.childDialog, CPalView::IDC_EXPORT_HEIGHT);
            SetZoomField(q.childDialog, "1000");
            w1000 = Field(q.childDialog, CPalView::IDC_EXPORT_WIDTH);
            h1000 = Field(q.childDialog, CPalView::IDC_EXPORT_HEIGHT);
            SetZoomField(q.childDialog, "400");
        },
        path);
    const float zoomBefore = View().m_fZoom;
    const CPoint originBefore = View().m_ptPageOrigin;
    View().SendMessage(WM_COMMAND, ID_EXPORT_PAGE, 0);
    EXPECT_EQ(std::vector<std::string>{"file"}, m_asked);
    EXPECT_EQ(1, m_filterIndex);
    EXPECT_STREQ("816", w100);
    EXPECT_STREQ("1056", h100);
    EXPECT_STREQ("8160", w1000);
    EXPECT_STREQ("10560", h1000);
    EXPECT_EQ(400u, CPalView::GetExportZoom());
    EXPECT_EQ(zoomBefore, View().m_fZoom);
    EXPECT_EQ(originBefore, View().m_ptPageOrigin);

    // 3264 x 4224 pixels are ten bands; the file is the whole page rendered at once.
    CDib file;
    ASSERT_EQ(1, file.InitDibData(path.c_str()));
    ASSERT_EQ(3264, file.GetImgWidth());
    ASSERT_EQ(4224, file.GetImgHeight());
    View().SaveViewGeometry();
    View().m_fZoom = 400.0f;
    View().m_ptPageOrigin = CPoint(0, 0);
    CDib* pWhole = View().RenderPageToDib(CRect(0, 0, 3264, 4224), nullptr);
    View().RestoreViewGeometry();
    ASSERT_NE(pWhole, nullptr);
    int differing = -1;
    for (int y = 0; y < 4224 && differing < 0; ++y)
        if (std::memcmp(file.RowBits(y), pWhole->RowBits(y), 3264 * 3) != 0)
            differing = y;
    delete pWhole;
    EXPECT_EQ(-1, differing) << "storage row " << differing;
    EXPECT_TRUE(Leftovers(m_dir, {"page.bmp"}).empty());
}

// Rectangles whose corners fall between pixels: each corner rounds on its own, so the size in
// pixels is not the size in units scaled.
TEST_F(Export, TheStripShowsTheSizeOfTheFileAtEveryZoom)
{
    AddFilledRect(CRect(20, 30, 90, 80), RGB(0, 128, 0));
    for (const CRect& rect : {CRect(13, 27, 108, 95), CRect(-7, 3, 181, 139)})
        for (const int zoom : {10, 37, 100, 333, 1000}) {
            SCOPED_TRACE(::testing::Message() << zoom << "% of " << rect.Width() << " x " << rect.Height());
            const std::string path = m_dir + "/sized.bmp";
            CString w, h;
            Script(
                [&](MvCommonDialogQuestion& q) {
                    SetZoomField(q.childDialog, std::to_string(zoom).c_str());
                    w = Field(q.childDialog, CPalView::IDC_EXPORT_WIDTH);
                    h = Field(q.childDialog, CPalView::IDC_EXPORT_HEIGHT);
                },
                path);
            View().ExportWithDialog(rect, &View());
            CDib file;
            ASSERT_EQ(1, file.InitDibData(path.c_str()));
            EXPECT_EQ(std::to_string(file.GetImgWidth()), std::string(w.GetString()));
            EXPECT_EQ(std::to_string(file.GetImgHeight()), std::string(h.GetString()));
            fs::remove(path);
        }
}

TEST_F(Export, ASelectionExportsAtItsCutOutsOwnSizeWhereverItLies)
{
    // 612 pixels are 638 page units: at some places the rounded edges would span 613 rows.
    const std::string picture = CutOut(400, 612);
    ASSERT_TRUE(View().InsertImageFile(picture.c_str(), FALSE, FALSE, 0, 0, TRUE, TRUE));
    ASSERT_EQ(1, View().m_selection.GetCount());
    auto* pObj = static_cast<CPalObj*>(View().m_selection.GetHead());
    const CSize size = pObj->m_rect.Size();
    for (const CPoint at : {CPoint(0, 0), CPoint(13, 13), CPoint(40, 300), CPoint(-200, 451)}) {
        SCOPED_TRACE(::testing::Message() << "at " << at.x << "," << at.y);
        pObj->SetRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
        CRect bounds;
        Paper().GetListBounds(bounds, View().m_selection);
        ASSERT_FALSE(bounds.IsRectEmpty());
        const std::string path = m_dir + "/selection.bmp";
        ASSERT_TRUE(View().ExportPageToFile(path.c_str(), 100.0f, bounds, nullptr));
        CDib file;
        ASSERT_EQ(1, file.InitDibData(path.c_str()));
        EXPECT_EQ(400, file.GetImgWidth());
        EXPECT_EQ(612, file.GetImgHeight());
        EXPECT_EQ(CPalView::ExportPixelRect(bounds, 100.0f).Size(), CSize(400, 612))
            << "the size the dialog shows";
        fs::remove(path);
    }
}

TEST_F(Export, EveryTypeHasTheSizeTheStripShowsReadByAnIndependentReader)
{
    if (!HaveReader())
        GTEST_SKIP() << "needs python3-pil";
    AddFilledRect(CRect(100, 100, 400, 300), RGB(0, 0, 0));
    const std::string picture = CutOut(60, 40);
    ASSERT_TRUE(View().InsertImageFile(picture.c_str(), FALSE, FALSE, 500, 500, TRUE, TRUE));
    ASSERT_TRUE(View().InsertTextControl(100, 700, 500, 800, FALSE));
    View().m_selection.RemoveAll();
    for (const char* ext : {"jpg", "bmp", "png", "pcx", "tga", "webp"}) {
        const std::string path = m_dir + "/page." + ext;
        ASSERT_TRUE(View().ExportPageToFile(path.c_str(), 100.0f, CRect(0, 0, 850, 1100), nullptr)) << ext;
        // The black rectangle's left side at (100, 200) units is (96, 192) pixels; the paper is white.
        const std::string seen = ReadIndependently(path, {{96, 192}, {700, 100}});
        std::istringstream in(seen);
        std::string mode;
        int w = 0, h = 0, r = 0, g = 0, b = 0, a = 0;
        in >> mode >> w >> h;
        EXPECT_EQ(816, w) << ext << ": " << seen;
        EXPECT_EQ(1056, h) << ext;
        in >> r >> g >> b >> a;
        EXPECT_LT(r + g + b, 30) << ext << ": " << seen;
        in >> r >> g >> b >> a;
        EXPECT_GT(r + g + b, 3 * 240) << ext << ": " << seen;
    }
}

TEST_F(Export, ATransparentDesktopClearsInPngAndTgaWhileDrawnObjectsAndTheCutOutKeepTheirAlpha)
{
    if (!HaveReader())
        GTEST_SKIP() << "needs python3-pil";
    CPageType& pt = Doc().m_pageType;
    pt.m_nDesktopContent = 3;
    AddFilledRect(CRect(100, 100, 400, 300), RGB(0, 0, 0));
    // On the desktop right of the paper: 100 x 50 pixels at (880, 500) units are 104 x 52 units;
    // alpha 128 on its right half.
    ASSERT_TRUE(View().InsertImageFile(CutOut(100, 50).c_str(), FALSE, FALSE, 870, 490, TRUE, TRUE));
    // The drawing area runs from (-200, -100) units: the export's (0, 0).
    const CRect sheet(-200, -100, 1050, 1200);
    for (const char* ext : {"png", "tga"}) {
        const std::string path = m_dir + "/sheet." + ext;
        ASSERT_TRUE(View().ExportPageToFile(path.c_str(), 100.0f, sheet, nullptr)) << ext;
        // Desktop at (10, 10) px; the black rectangle's side at (100, 200) units; the cut-out's halves.
        const auto px = [](int ux, int uy) { return CPoint((ux + 200) * 96 / 100, (uy + 100) * 96 / 100); };
        const std::string seen = ReadIndependently(path, {{10, 10}, px(100, 200), px(900, 520), px(960, 520)});
        std::istringstream in(seen);
        std::string mode;
        int w = 0, h = 0, r = 0, g = 0, b = 0, a = 0;
        in >> mode >> w >> h;
        EXPECT_EQ(1200, w) << seen;
        EXPECT_EQ(1248, h);
        in >> r >> g >> b >> a;
        EXPECT_EQ(0, a) << ext << " desktop: " << seen;
        in >> r >> g >> b >> a;
        EXPECT_EQ(255, a) << ext << " black rectangle: " << seen;
        EXPECT_LT(r + g + b, 10);
        in >> r >> g >> b >> a;
        EXPECT_EQ(255, a) << ext << " opaque half: " << seen;
        EXPECT_GT(r, 240);
        in >> r >> g >> b >> a;
        EXPECT_NEAR(128, a, 3) << ext << " half-clear half: " << seen;
        EXPECT_GT(r, 240) << "the colour is the picture's own, not darkened";
    }
    EXPECT_EQ(3, pt.m_nDesktopContent);
    EXPECT_EQ(RGB(0, 0, 255), pt.m_crDesktop);
}

TEST_F(Export, TheQuestionsOfTheDialog)
{
    CPageType& pt = Doc().m_pageType;
    // A zoom outside 10..1000 keeps the dialog open with its message.
    {
        int round = 0;
        Script([&](MvCommonDialogQuestion& q) { SetZoomField(q.childDialog, round++ == 0 ? "5" : "50"); },
               m_dir + "/small.jpg");
        View().ExportWithDialog(CRect(0, 0, 850, 1100), &View());
        EXPECT_EQ((std::vector<std::string>{"file", "box: " + Text(IDP_EXPORT_ZOOM_RANGE), "file"}), m_asked);
        CImageCodec small((m_dir + "/small.jpg").c_str(), DIB_TYPE_JPEG);
        ASSERT_TRUE(small.IsValid());
        EXPECT_EQ(408u, small.GetWidth());
    }
    // A large JPEG export offers a BMP: No exports nothing, Yes writes the BMP.
    for (const int answer : {IDNO, IDYES}) {
        m_asked.clear();
        Script([](MvCommonDialogQuestion& q) { SetZoomField(q.childDialog, "300"); }, m_dir + "/big.jpg", {answer});
        View().ExportWithDialog(CRect(0, 0, 2000, 2000), &View());
        EXPECT_EQ((std::vector<std::string>{"file", "box: " + Text(IDP_EXPORT_VERY_LARGE)}), m_asked);
        EXPECT_FALSE(fs::exists(m_dir + "/big.jpg"));
        EXPECT_EQ(answer == IDYES, fs::exists(m_dir + "/big.bmp"));
    }
    // A transparent desktop preselects PNG and offers it for another type; either answer skips
    // the size question.
    for (const int answer : {IDYES, IDNO}) {
        // The view's paint shows a transparent desktop in its colour and keeps that setting.
        pt.m_nDesktopContent = 3;
        m_asked.clear();
        const std::string name = answer == IDYES ? "/clear" : "/kept";
        Script([](MvCommonDialogQuestion& q) { SetZoomField(q.childDialog, "300"); }, m_dir + name + ".jpg",
               {answer});
        View().ExportWithDialog(CRect(0, 0, 2000, 2000), &View());
        EXPECT_EQ(3, m_filterIndex);
        EXPECT_EQ((std::vector<std::string>{"file", "box: " + Text(IDP_EXPORT_ONLY_PNG_CLEAR)}), m_asked);
        EXPECT_EQ(answer == IDYES, fs::exists(m_dir + name + ".png"));
        EXPECT_EQ(answer == IDNO, fs::exists(m_dir + name + ".jpg"));
    }
}

// A name the program put in place of the one typed (PNG for a transparent desktop, BMP for a very
// large picture) gets the question the dialog gave the typed name, naming the file.
TEST_F(Export, ANameChangedAfterTheDialogAsksBeforeReplacingItsFile)
{
    CPageType& pt = Doc().m_pageType;
    struct Case {
        const char* name;
        int desktop;     // the desktop's content
        UINT question;   // the question that changes the name
        const char* typed, *chosen;
        int replace;     // the answer to the replace question
    };
    const Case cases[] = {
        {"png kept", 3, IDP_EXPORT_ONLY_PNG_CLEAR, "/clear.jpg", "clear.png", IDNO},
        {"png replaced", 3, IDP_EXPORT_ONLY_PNG_CLEAR, "/clear.jpg", "clear.png", IDYES},
        {"bmp kept", 0, IDP_EXPORT_VERY_LARGE, "/big.jpg", "big.bmp", IDNO},
        {"bmp replaced", 0, IDP_EXPORT_VERY_LARGE, "/big.jpg", "big.bmp", IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pt.m_nDesktopContent = c.desktop;
        const std::string target = m_dir + "/" + c.chosen;
        ASSERT_TRUE(mvtest::WriteFile(target, "earlier"));
        m_asked.clear();
        Script([](MvCommonDialogQuestion& q) { SetZoomField(q.childDialog, "300"); }, m_dir + c.typed,
               {IDYES, c.replace});
        View().ExportWithDialog(CRect(0, 0, 2000, 2000), &View());
        CString replace;
        replace.Format(Text(IDP_EXPORT_REPLACE).c_str(), c.chosen);
        EXPECT_EQ((std::vector<std::string>{"file", "box: " + Text(c.question), std::string("box: ") + replace.GetString()}),
                  m_asked);
        EXPECT_NE(std::string::npos, std::string(replace.GetString()).find(c.chosen)) << "the question names no file";
        EXPECT_EQ(c.replace == IDYES, mvtest::ReadFile(target) != "earlier");
        EXPECT_FALSE(fs::exists(m_dir + c.typed)) << "the typed name was written";
        fs::remove(target);
    }
    pt.m_nDesktopContent = 0;
}

TEST_F(Export, TheDialogOffersTheDocumentsNameAndTheTypeLastChosen)
{
    // A page never saved is "untitled"; a saved one offers its own name.
    Script([](MvCommonDialogQuestion& q) { q.filterIndex = 4; }, m_dir + "/first.pcx");
    View().ExportWithDialog(CRect(0, 0, 850, 1100), &View());
    EXPECT_EQ("untitled", m_offered);
    ASSERT_TRUE(fs::exists(m_dir + "/first.pcx"));
    Doc().SetPathName((m_dir + "/holiday.orv").c_str(), FALSE);
    Script(nullptr, m_dir + "/second.pcx");
    View().ExportWithDialog(CRect(0, 0, 850, 1100), &View());
    EXPECT_EQ("holiday", m_offered);
    EXPECT_EQ(4, m_filterIndex) << "the type chosen last is not offered again";
    Doc().SetPathName("", FALSE);
}

// As Save As does, never in the folder the program was started from.
TEST_F(Export, TheDialogStartsWhereTheLastExportWentElseInThePictures)
{
    const std::string pictures = std::string(MvGetHomeFolder().GetString()) + "/Pictures";
    fs::create_directories(pictures);
    const std::string elsewhere = mvtest::MakeTempDir("elsewhere");
    AfxGetApp()->WriteProfileString("LastPaths", "Export Path", "");
    struct Step {
        const char* name;
        std::string target;
        std::string startsIn;
        bool removeFolderBefore;
    };
    const Step steps[] = {
        {"nothing remembered", m_dir + "/first.png", pictures, false},
        {"after an export", elsewhere + "/second.png", m_dir, false},
        {"the last folder removed", m_dir + "/third.png", pictures, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.removeFolderBefore)
            fs::remove_all(elsewhere);
        CString startsIn;
        Script([&](MvCommonDialogQuestion& q) { startsIn = q.initialDir; }, step.target);
        View().ExportWithDialog(CRect(0, 0, 850, 1100), &View());
        EXPECT_EQ(startsIn, CString(step.startsIn.c_str()));
        EXPECT_TRUE(fs::exists(step.target));
    }
    fs::remove_all(pictures);
}

TEST_F(Export, ATypeTheLibraryOnlyReadsIsRefusedWithItsReason)
{
    AddFilledRect(CRect(100, 100, 400, 300), RGB(0, 0, 0));
    std::vector<std::string> messages;
    MvSetModalHook([&](MvModalQuestion& q) {
        messages.push_back(q.text.GetString());
        return IDOK;
    });
    for (const char* name : {"page.heic", "page.avif"}) {
        SCOPED_TRACE(name);
        messages.clear();
        const std::string path = m_dir + "/" + name;
        EXPECT_FALSE(View().ExportPageToFile(path.c_str(), 100.0f, CRect(0, 0, 850, 1100), nullptr));
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].find(path));
        EXPECT_NE(std::string::npos, messages[0].find("pictures are read but not written by this system"))
            << messages[0];
        EXPECT_FALSE(fs::exists(path));
    }
    MvSetModalHook(nullptr);
}

TEST_F(Export, AFullDiskOrAMissingFolderLeaveTheEarlierFileAsItWas)
{
    AddFilledRect(CRect(100, 100, 400, 300), RGB(0, 0, 0));
    std::vector<std::string> messages;
    MvSetModalHook([&](MvModalQuestion& q) {
        messages.push_back(q.text.GetString());
        return IDOK;
    });
    const std::string bmp = m_dir + "/page.bmp", png = m_dir + "/page.png";
    std::ofstream(bmp, std::ios::binary) << "the user's earlier file";
    std::ofstream(png, std::ios::binary) << "another earlier file";
    const std::vector<std::string> keep = {"page.bmp", "page.png"};

    // A full disk: writes beyond 64 KiB fail.
    {
        signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 65536;
        ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
        const BOOL bmpResult = View().ExportPageToFile(bmp.c_str(), 100.0f, CRect(0, 0, 850, 1100), nullptr);
        const BOOL pngResult = View().ExportPageToFile(png.c_str(), 100.0f, CRect(0, 0, 850, 1100), nullptr);
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_FALSE(bmpResult);
        EXPECT_FALSE(pngResult);
        ASSERT_EQ(2u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].find(bmp));
        EXPECT_NE(std::string::npos, messages[1].find(png));
    }
    // A folder that is not there gets the file error before anything is rendered.
    messages.clear();
    EXPECT_FALSE(View().ExportPageToFile((m_dir + "/gone/page.png").c_str(), 100.0f, CRect(0, 0, 850, 1100), nullptr));
    ASSERT_EQ(1u, messages.size());
    EXPECT_NE(std::string::npos, messages[0].find(m_dir + "/gone/page.png")) << messages[0];
    EXPECT_EQ("the user's earlier file", ReadBytes(bmp));
    EXPECT_EQ("another earlier file", ReadBytes(png));
    EXPECT_TRUE(Leftovers(m_dir, keep).empty());
    char tmp[4096];
    ::GetTempPath(sizeof tmp, tmp);
    EXPECT_FALSE(fs::exists(std::string(tmp) + "/saveasbmp.bmp"));
    EXPECT_FALSE(fs::exists(std::string(tmp) + "/saveasalpha.bmp"));
}

} // namespace

namespace {

TEST_F(Export, SizesBeyondWhatAPictureHoldsOrUnderOnePixelAreRefusedBeforeAnyFile)
{
    std::vector<std::string> messages;
    MvSetModalHook([&](MvModalQuestion& q) {
        messages.push_back(q.text.GetString());
        return IDOK;
    });
    struct Case {
        const char* what;
        CRect rect;
        float zoom;
    };
    const Case cases[] = {
        {"wider than 30000 pixels", CRect(0, 0, 4000, 100), 1000.0f},
        {"over 400 megapixels", CRect(0, 0, 2500, 2500), 1000.0f},
        {"a line: no height", CRect(0, 50, 850, 50), 100.0f},
        {"under one pixel wide", CRect(0, 0, 1, 500), 10.0f},
    };
    const std::string path = m_dir + "/page.bmp";
    std::ofstream(path, std::ios::binary) << "kept";
    for (const Case& c : cases) {
        messages.clear();
        EXPECT_FALSE(View().ExportPageToFile(path.c_str(), c.zoom, c.rect, nullptr)) << c.what;
        ASSERT_EQ(1u, messages.size()) << c.what;
        EXPECT_NE(std::string::npos, messages[0].find(Text(IDP_EXPORT_SIZE))) << c.what;
    }
    EXPECT_EQ("kept", ReadBytes(path));
    EXPECT_TRUE(Leftovers(m_dir, {"page.bmp"}).empty());
}

} // namespace

namespace {

// A rectangle that, drawn while the progress window is up, presses its Cancel button.
class CancellingRect : public CPalRect {
public:
    using CPalRect::CPalRect;
    void DrawShape(CDC* pDC, const CRect& rect) override
    {
        if (!m_bPressed)
            if (auto* pProgress = dynamic_cast<CProgressDlg*>(CWnd::GetActiveWindow())) {
                pProgress->PostMessage(WM_COMMAND, MAKEWPARAM(CProgressDlg::IDC_CANCEL_BUTTON, BN_CLICKED), 0);
                m_bPressed = TRUE;
            }
        CPalRect::DrawShape(pDC, rect);
    }
    BOOL m_bPressed = FALSE;
};

TEST_F(Export, ACancelInTheProgressWindowLeavesTheEarlierFileAsItWas)
{
    auto* pRect = new CancellingRect(100, 100, &Paper());
    pRect->SetRect(100, 100, 400, 300);
    Paper().AddObject(pRect, FALSE);
    std::vector<std::string> messages;
    MvSetModalHook([&](MvModalQuestion& q) {
        messages.push_back(q.text.GetString());
        return IDOK;
    });
    const std::string bmp = m_dir + "/page.bmp", png = m_dir + "/page.png";
    for (const std::string& path : {bmp, png}) {
        std::ofstream(path, std::ios::binary) << "the user's earlier file";
        pRect->m_bPressed = FALSE;
        messages.clear();
        // Zoom 400: ten bands, with the progress window.
        EXPECT_FALSE(View().ExportPageToFile(path.c_str(), 400.0f, CRect(0, 0, 850, 1100), nullptr)) << path;
        EXPECT_TRUE(pRect->m_bPressed) << "the progress window was up while the page was drawn";
        EXPECT_EQ("the user's earlier file", ReadBytes(path));
        ASSERT_EQ(1u, messages.size());
        EXPECT_NE(std::string::npos, messages[0].find(path));
    }
    EXPECT_TRUE(Leftovers(m_dir, {"page.bmp", "page.png"}).empty());
    EXPECT_FALSE(fs::exists(CPalView::TempFilePath("saveasbmp.bmp").GetString()));
    EXPECT_FALSE(fs::exists(CPalView::TempFilePath("saveasalpha.bmp").GetString()));
}

} // namespace

namespace {

// Export Selection of an object sticking out of the desktop: the part beyond it is no part of the
// page: clear in the types that keep alpha, white in the others, never the screen's grey.
TEST_F(Export, ASelectionReachingPastTheDesktopHasNothingOpaqueBeyondIt)
{
    if (!HaveReader())
        GTEST_SKIP() << "needs python3-pil";
    CPageType& pt = Doc().m_pageType;
    const CRect desk = Doc().GetDesktopRect();
    // Red, half on the desktop and half right of it.
    CPalObj* pObj = AddFilledRect(CRect(desk.right - 200, 300, desk.right + 200, 500), RGB(230, 20, 20));
    View().m_selection.AddTail(pObj);
    struct Case {
        const char* ext;
        int desktopContent;
        bool alpha; // the type keeps transparency
    };
    const Case cases[] = {{"png", 0, true}, {"tga", 0, true}, {"jpg", 0, false}, {"png", 3, true}, {"bmp", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " on desktop content " + std::to_string(c.desktopContent));
        pt.m_nDesktopContent = c.desktopContent;
        const std::string path = m_dir + "/selection-" + std::to_string(c.desktopContent) + "." + c.ext;
        m_asked.clear();
        Script(nullptr, path, {IDNO});
        Command(ID_EXPORT_SELECTION);
        ASSERT_TRUE(fs::exists(path)) << "asked: " << (m_asked.empty() ? "" : m_asked.back());
        // Along the shape's wide top stroke: a quarter in from each end of its 400 units (the pen
        // reaches a little further), on the desktop and beyond it.
        const std::string seen = ReadIndependently(path, {{96, 10}, {288, 10}});
        std::istringstream in(seen);
        std::string mode;
        int w = 0, h = 0, r = 0, g = 0, b = 0, a = 0;
        in >> mode >> w >> h;
        ASSERT_GT(w, 380) << seen;
        in >> r >> g >> b >> a;
        EXPECT_EQ(255, a) << "on the desktop: " << seen;
        EXPECT_GT(r, 200) << seen;
        EXPECT_LT(g, 60) << seen;
        in >> r >> g >> b >> a;
        if (c.alpha) {
            EXPECT_EQ(0, a) << "beyond the desktop: " << seen;
        } else {
            EXPECT_EQ(255, a);
            EXPECT_EQ(765, r + g + b) << "beyond the desktop, white: " << seen;
        }
    }
}

// At a zoom no picture can be written at, the size is told when OK is pressed and the dialog
// stays; no question offers a type first. A TGA keeps a transparent desktop without a question.
TEST_F(Export, SizeLimitsComeBeforeAnyQuestionAndQuestionsOfferOnlyWhatCanBeWritten)
{
    CPageType& pt = Doc().m_pageType;
    CString sizeText;
    sizeText.LoadString(IDP_EXPORT_SIZE);
    struct Case {
        const char* name;
        int desktopContent;
        const char* file;
    };
    const Case cases[] = {{"jpg, plain desktop", 0, "/large.jpg"}, {"jpg, transparent desktop", 3, "/clear.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pt.m_nDesktopContent = c.desktopContent;
        m_asked.clear();
        int round = 0;
        // 900 % and then 1000 % are refused (over 30000 pixels wide); 100 % is written.
        Script(
            [&](MvCommonDialogQuestion& q) {
                const char* zooms[] = {"900", "1000", "100"};
                SetZoomField(q.childDialog, zooms[std::min(round++, 2)]);
            },
            m_dir + c.file, {IDNO});
        View().ExportWithDialog(CRect(0, 0, 4000, 3000), &View());
        // The transparency question comes only once a size that can be written was chosen.
        const bool transparent = c.desktopContent == 3;
        ASSERT_EQ(transparent ? 6u : 5u, m_asked.size());
        EXPECT_EQ("file", m_asked[0]);
        EXPECT_EQ(0u, m_asked[1].find("box: " + std::string(sizeText.GetString()))) << m_asked[1];
        EXPECT_EQ("file", m_asked[2]);
        EXPECT_EQ(0u, m_asked[3].find("box: " + std::string(sizeText.GetString()))) << m_asked[3];
        EXPECT_EQ("file", m_asked[4]);
        if (transparent)
            EXPECT_EQ("box: " + Text(IDP_EXPORT_ONLY_PNG_CLEAR), m_asked[5]);
        EXPECT_TRUE(fs::exists(m_dir + c.file)) << "written at 100 % as chosen";
    }
    // A TGA on a transparent desktop is written as chosen, its transparency kept.
    pt.m_nDesktopContent = 3;
    m_asked.clear();
    Script(nullptr, m_dir + "/clear.tga");
    View().ExportWithDialog(CRect(0, 0, 850, 1100), &View());
    EXPECT_EQ(std::vector<std::string>{"file"}, m_asked);
    EXPECT_TRUE(fs::exists(m_dir + "/clear.tga"));
    EXPECT_FALSE(fs::exists(m_dir + "/clear.png"));
    // The transparency question says what the export does, and that TGA keeps transparency too.
    CString question;
    question.LoadString(IDP_EXPORT_ONLY_PNG_CLEAR);
    EXPECT_NE(-1, question.Find("TGA"));
    EXPECT_EQ(-1, question.Find("page"));
}

} // namespace

namespace {

// The renderer draws a rectangle band by band exactly as it draws it whole, at the scales of the
// screen, of prints at 300 and 600 dots per inch and of the largest export: the bands join without
// a seam, whatever their height.
TEST_F(Export, BandsJoinWithoutASeamAtEveryScale)
{
    // A picture whose every row and column differ, and a shape across its edge.
    const std::string path = m_dir + "/rows.bmp";
    {
        CDib dib;
        ASSERT_TRUE(dib.InitDibData(24, 300, 200, 0));
        for (int y = 0; y < 200; ++y) {
            BYTE* row = dib.RowBits(y);
            for (int x = 0; x < 300; ++x) {
                row[3 * x] = static_cast<BYTE>(x * 255 / 299);
                row[3 * x + 1] = static_cast<BYTE>(y * 255 / 199);
                row[3 * x + 2] = static_cast<BYTE>((x * 7 + y * 13) % 256);
            }
        }
        ASSERT_TRUE(dib.SaveDibData(path.c_str()));
    }
    CPalOleObj* pPicture = AddHosted(CRect(100, 100, 413, 308), CPalObj::kKindImage, imagectl::kImageProgID);
    ASSERT_TRUE(pPicture->GetItem()->InitImageOcx(path.c_str(), FALSE, FALSE));
    AddFilledRect(CRect(380, 150, 480, 200), RGB(0, 128, 0));
    const CRect region(95, 97, 471, 311);
    View().SaveViewGeometry();
    for (const float zoom : {100.0f, 312.5f, 781.25f, 1000.0f}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom));
        View().m_fZoom = zoom;
        View().m_ptPageOrigin = CPoint(0, 0);
        const CRect px = CPalView::ExportPixelRect(region, zoom);
        const int w = px.Width(), h = px.Height();
        View().m_ptPageOrigin = CPoint(-px.left, -px.top);
        std::unique_ptr<CDib> whole(View().RenderPageToDib(CRect(0, 0, w, h), nullptr));
        ASSERT_TRUE(whole);
        const int stride = 3 * w; // the pixels of a row, without its padding
        for (const int bandHeight : {5, 64, h / 3 + 1}) {
            int seams = 0, firstSeam = -1;
            std::string where;
            for (int top = 0; top < h; top += bandHeight) {
                const int bh = std::min(bandHeight, h - top);
                View().m_ptPageOrigin = CPoint(-px.left, -(px.top + top));
                std::unique_ptr<CDib> band(View().RenderPageToDib(CRect(0, 0, w, bh), nullptr));
                ASSERT_TRUE(band);
                // Storage rows run bottom-up in both pictures.
                for (int k = 0; k < bh; ++k) {
                    const BYTE* got = band->RowBits(bh - 1 - k);
                    const BYTE* want = whole->RowBits(h - 1 - (top + k));
                    if (std::memcmp(got, want, static_cast<size_t>(stride)) == 0)
                        continue;
                    seams += 1;
                    if (firstSeam >= 0)
                        continue;
                    firstSeam = top + k;
                    int x = 0;
                    while (x < w && std::memcmp(got + 3 * x, want + 3 * x, 3) == 0)
                        ++x;
                    where = " (band row " + std::to_string(k) + ", column " + std::to_string(x) + ": " +
                            std::to_string(got[3 * x + 2]) + "," + std::to_string(got[3 * x + 1]) + "," +
                            std::to_string(got[3 * x]) + " for " + std::to_string(want[3 * x + 2]) + "," +
                            std::to_string(want[3 * x + 1]) + "," + std::to_string(want[3 * x]) + ")";
                }
            }
            EXPECT_EQ(0, seams) << "bands of " << bandHeight << " rows; first differing row " << firstSeam << " of "
                                << h << where;
        }
    }
    View().RestoreViewGeometry();
}

} // namespace
