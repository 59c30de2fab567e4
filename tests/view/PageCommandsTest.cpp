// The page-settings and picture commands on the real view and dialogs, answered as a user would
// answer them once they are up: desktop size, Show Paper, page setup, desktop and paper
// pictures, the page frame's background, the frame merged into a picture, blend and alpha.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ios>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/BackgroundDlg.h"
#include "dialogs/BlendDlg.h"
#include "dialogs/ColorEffectDlg.h"
#include "dialogs/EffectGalleryDlg.h"
#include "dialogs/FrameDlg.h"
#include "dialogs/ImageEditDlg.h"
#include "dialogs/PageSizeDlg.h"
#include "dialogs/PaperSetupDlg.h"
#include "browser/ImageBrowserDlg.h"
#include "dibcore/Blend.h"
#include "frame/MainFrm.h"
#include "dibcore/Dib.h"
#include "dibcore/DibFile.h"
#include "document/PalItem.h"
#include "document/PalOleObj.h"
#include "platform/print/PrintDlg.h"
#include "platform/window/CommonDlg.h"
#include "dialogs/ShadowDlg.h"
#include "document/PalUndo.h"
#include "imagectl/ImageCommands.h"
#include "textctl/TextCommands.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestSupport.h"
#include "tests/textctl/TextState.h"
#include "tests/view/ViewTestSupport.h"

namespace {

using viewtest::EnableProbe;
using viewtest::Press;
using viewtest::ViewFixture;

// The two test colours lie 255 apart in both red and blue, so even the widest tolerance passed to
// Near, 60, cannot take one for the other.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Text typed into a box that has the focus, then a button pressed.
void Type(CDialog& d, int id, const char* text)
{
    // The focus moves before the text is set, so the edit control's change notification arrives
    // while this box is the focused one, as it would during real typing. No button is pressed in
    // here: callers follow up with Press.
    d.GetDlgItem(id)->SetFocus();
    d.SetDlgItemText(id, text);
}

// Takes y from the top although the rows are stored bottom-up: in a picture 90 rows high, y = 1 is
// stored row 88. The bytes of a pixel lie blue, green, red, hence p[2] first. This holds for 24
// and 32 bits; at 8 bits the three bytes belong to x, x + 1 and x + 2, so an 8-bit grey must be
// read from its row directly. Nothing checks x and y against the picture's size.
COLORREF PixelOf(const CDib& dib, int x, int y)
{
    const int bytes = dib.GetBitCount() / 8;
    const BYTE* p = dib.m_pBits + static_cast<size_t>(dib.GetImgHeight() - 1 - y) * dib.GetLineBytes() +
                    static_cast<size_t>(x) * bytes;
    return RGB(p[2], p[1], p[0]);
}

// Compares each channel by itself, so colours that are 12 off in all three still match. The BYTE
// values are promoted to int before the subtraction, so a negative difference does not wrap.
bool Near(COLORREF a, COLORREF b, int tolerance = 12)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// Each test starts from the same known page: letter-sized paper of 850 x 1100 hundredths of an
// inch on a desktop 200 units larger both ways, without margins and with the paper shown. Message
// boxes and colour choosers are answered by a hook instead of a user; the larger dialogs really
// open and are driven through AnswerDialog.
class PageCommands : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        HostControlsAt100(800, 600);
        m_dir = mvtest::MakeTempDir("pagecmds");
        CPageType& pt = Doc().m_pageType;
        pt.m_nPaperWidth = 850;
        pt.m_nPaperHeight = 1100;
        pt.m_nDesktopWidth = 1050;
        pt.m_nDesktopHeight = 1300;
        pt.m_nMarginLeft = pt.m_nMarginTop = pt.m_nMarginRight = pt.m_nMarginBottom = 0;
        pt.m_bShowPaper = TRUE;
        // Every modal question is answered with OK and its text kept, those of colour dialogs
        // included, so a test that counts messages clears m_messages first. A colour dialog also
        // receives m_colour as it stands at that moment, so a test sets it before sending the
        // command.
        MvSetModalHook([this](MvModalQuestion& q) {
            m_messages.push_back(q.text);
            if (MvCommonDialogQuestion* c = MvAsCommonDialog(q); c && c->kind == MV_MODAL_COLORDIALOG) {
                c->color = m_colour;
                return IDOK;
            }
            return IDOK;
        });
    }
    void TearDown() override
    {
        // The hook holds this fixture's pointer, so it must be gone before the fixture is
        // destroyed. It is removed ahead of the base class's teardown, which therefore runs
        // without it.
        MvSetModalHook(nullptr);
        ViewFixture::TearDown();
    }
    // Writes a one-colour 24-bit picture into the test's folder and returns its path, also when
    // saving failed, which is only reported. Rows are stepped by GetLineBytes and not by w * 3,
    // because DIB rows are padded to a multiple of four bytes: 30 pixels are 90 bytes in a row of
    // 92.
    std::string Picture(const std::string& name, int w, int h, COLORREF colour)
    {
        const std::string path = m_dir + "/" + name;
        CDib dib;
        EXPECT_TRUE(dib.InitDibData(24, w, h, 0));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = dib.m_pBits + static_cast<size_t>(y) * dib.GetLineBytes() + static_cast<size_t>(x) * 3;
                p[0] = GetBValue(colour);
                p[1] = GetGValue(colour);
                p[2] = GetRValue(colour);
            }
        EXPECT_TRUE(dib.SaveDibData(path.c_str()));
        return path;
    }
    // A picture object of w x h pixels of one colour at (x, y), selected alone.
    CPalOleObj* AddPicture(int x, int y, int w, int h, COLORREF colour)
    {
        // The counter gives each picture object a file of its own, so a command that rewrites one
        // object's file cannot change another object on the page.
        const std::string path = Picture("pic" + std::to_string(++m_count) + ".bmp", w, h, colour);
        EXPECT_TRUE(View().InsertImageFile(path.c_str(), FALSE, FALSE, x, y, TRUE, TRUE));
        // Relies on the insertion leaving the new object at the head of the selection. The result
        // is null when the head is an object of another class, which is why callers check it
        // before use.
        return dynamic_cast<CPalOleObj*>(static_cast<CObject*>(View().m_selection.GetHead()));
    }
    // A red frame whose middle is transparent (its alpha companion).
    std::string HollowFrame(const char* name = "merge-frame.bmp")
    {
        return viewtest::WriteHollowFrame(m_dir + "/" + name);
    }
    // Picture > Frame with that frame on the selected picture, OK pressed.
    void MergeFrame(const std::string& frame)
    {
        // AnswerDialog tells whether the dialog came up, not which button closed it: the tests
        // expect true after Cancel as well, and false where the command must stop before its
        // dialog opens.
        EXPECT_TRUE(AnswerDialog<CFrameDlg>(ID_PICTURE_FRAME_MERGE, [&](CFrameDlg& d) {
            d.SetFrameFile(frame.c_str());
            Press(d, IDOK);
        }));
    }
    static std::string ProfilePath()
    {
        // Building a std::string from a null pointer is undefined, hence the test for an unset
        // variable. The path then begins at the root folder, and a test that compares the profile
        // first asserts that it read something.
        const char* home = std::getenv("XDG_CONFIG_HOME");
        return std::string(home ? home : "") + "/KORVEN/Mirovel.conf";
    }
    // Page units are hundredths of an inch, and the conversion changes the size in place. At 96
    // pixels per inch 100 units become 96 pixels. Expected pixel sizes go through here so that
    // they are rounded just as the view rounds them.
    int PixelsOf(int units) // page units at 100 % in pixels
    {
        CSize s(units, 0);
        CPalView::HundredthsToPixels(s);
        return s.cx;
    }

    std::string m_dir;
    // Texts of the modal questions in the order they were asked, filled by the hook from SetUp.
    std::vector<CString> m_messages;
    // The colour that the next colour dialog will return. The default differs from the pure test
    // colours.
    COLORREF m_colour = RGB(10, 20, 30);
    int m_count = 0;
};

TEST_F(PageCommands, TheDesktopSizeTypedInInchesIsTruncatedAndKeepsRoomForThePaper)
{
    CPageType& pt = Doc().m_pageType;
    // Inches times 100, cut and not rounded: 12.345 gives 1234. With the paper shown, each side is
    // at least the paper plus 200 units, 850 + 200 = 1050 and 1100 + 200 = 1300, applied to width
    // and height separately. So 10 inches of height becomes 1300 and 5 inches of width becomes
    // 1050, while the case with the paper hidden keeps its 1000.
    struct Case {
        BOOL bShowPaper;
        const char *width, *height;
        CSize expected;
    } cases[] = {
        {FALSE, "12.345", "10", CSize(1234, 1000)},
        {TRUE, "12.345", "10", CSize(1234, 1300)},
        {TRUE, "5", "20", CSize(1050, 2000)},
    };
    for (const Case& c : cases) {
        pt.m_bShowPaper = c.bShowPaper;
        EXPECT_TRUE(AnswerDialog<CPageSizeDlg>(ID_PAGE_SIZE, [&](CPageSizeDlg& d) {
            Type(d, CPageSizeDlg::IDC_WIDTH_INCHES, c.width);
            Type(d, CPageSizeDlg::IDC_HEIGHT_INCHES, c.height);
            Press(d, IDOK);
        }));
        EXPECT_EQ(CSize(pt.m_nDesktopWidth, pt.m_nDesktopHeight), c.expected) << c.width << " x " << c.height;
        EXPECT_EQ(c.expected.cx, AfxGetApp()->GetProfileInt("Desktop", "TableWidth", -1)) << "written at once";
    }
    // Cancelled: nothing changes.
    EXPECT_TRUE(AnswerDialog<CPageSizeDlg>(ID_PAGE_SIZE, [&](CPageSizeDlg& d) {
        Type(d, CPageSizeDlg::IDC_WIDTH_INCHES, "30");
        Press(d, IDCANCEL);
    }));
    // 1050 is the width left by the last case above; had Cancel been ignored, 30 inches would have
    // made it 3000.
    EXPECT_EQ(1050, pt.m_nDesktopWidth);
}

TEST_F(PageCommands, ShowPaperGrowsTheDesktopAroundThePaperAndHidingItKeepsTheSize)
{
    CPageType& pt = Doc().m_pageType;
    // A paper for which the desktop is too small both ways: 640 + 200 = 840 is more than 800, and
    // 480 + 200 = 680 is more than 600. Hiding the paper again does not shrink the desktop back.
    pt.m_nPaperWidth = 640;
    pt.m_nPaperHeight = 480;
    pt.m_nDesktopWidth = 800;
    pt.m_nDesktopHeight = 600;
    pt.m_bShowPaper = FALSE;
    // Cleared first, so that the flag found set below can only come from the command.
    Doc().SetModifiedFlag(FALSE);
    Command(CPalDoc::ID_PAPER_SHOW);
    EXPECT_TRUE(pt.m_bShowPaper);
    EXPECT_EQ(CSize(840, 680), CSize(pt.m_nDesktopWidth, pt.m_nDesktopHeight));
    EXPECT_TRUE(Doc().IsModified());
    Command(CPalDoc::ID_PAPER_SHOW);
    EXPECT_FALSE(pt.m_bShowPaper);
    EXPECT_EQ(CSize(840, 680), CSize(pt.m_nDesktopWidth, pt.m_nDesktopHeight));
}

TEST_F(PageCommands, PageSetupTakesTheMarginsInInchesAndStoresPageUnits)
{
    CPageType& pt = Doc().m_pageType;
    // 50 units must show as 0.5 inch and a typed 0.25 must come back as 25 units. Only the left
    // margin is edited, so the top one also proves that untouched boxes return their old values.
    pt.m_nMarginLeft = pt.m_nMarginTop = pt.m_nMarginRight = pt.m_nMarginBottom = 50;
    double shownLeft = -1;
    EXPECT_TRUE(AnswerDialog<CPaperSetupDlg>(ID_FILE_PAGE_SETUP, [&](CPaperSetupDlg& d) {
        shownLeft = d.m_dLeft;
        Type(d, CPaperSetupDlg::IDC_LEFT, "0.25");
        Press(d, IDOK);
    }));
    EXPECT_DOUBLE_EQ(0.5, shownLeft);
    EXPECT_EQ(25, pt.m_nMarginLeft);
    EXPECT_EQ(50, pt.m_nMarginTop);
    EXPECT_EQ(25, AfxGetApp()->GetProfileInt("Paper", "Paper Margin Left", -1));
}

// The dialog opens on the paper the page has, so OK at once leaves the page and its objects as they
// were; a paper chosen there scales the objects from the old size to the new one.
TEST_F(PageCommands, PageSetupOpensOnThePagesOwnPaperAndOkAtOnceChangesNothing)
{
    CPageType& pt = Doc().m_pageType;
    // The dialog picks a listed paper only when code and size agree, lying or upright, whatever
    // orientation is stored. A listed paper shows its exact size, a custom one the page's units
    // divided by 100. That is why a width of 826 units reads 8.268 under the A4 code but 8.260
    // under the letter code, where the entry is custom.
    struct Case {
        const char* name;
        short code, orientation;
        int width, height; // page units
        int entry;         // the paper the dialog opens on
        const char* shownWidth;
        const char* shownHeight;
    } const cases[] = {
        {"default page, A4 code", DMPAPER_A4, DMORIENT_PORTRAIT, 640, 480, CPaperSetupDlg::kCustom, "6.400", "4.800"},
        {"A4", DMPAPER_A4, DMORIENT_PORTRAIT, 826, 1169, 0, "8.268", "11.693"},
        {"A4 lying, said upright", DMPAPER_A4, DMORIENT_PORTRAIT, 1169, 826, 0, "11.693", "8.268"},
        {"letter", DMPAPER_LETTER, DMORIENT_PORTRAIT, 850, 1100, 8, "8.500", "11.000"},
        {"letter code on A4", DMPAPER_LETTER, DMORIENT_PORTRAIT, 826, 1169, CPaperSetupDlg::kCustom, "8.260",
         "11.690"},
        {"a code of no paper", 999, DMORIENT_LANDSCAPE, 700, 500, CPaperSetupDlg::kCustom, "7.000", "5.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pt.m_nPaperType = c.code;
        pt.m_nOrientation = c.orientation;
        pt.m_nPaperWidth = c.width;
        pt.m_nPaperHeight = c.height;
        pt.m_nMarginLeft = pt.m_nMarginTop = pt.m_nMarginRight = pt.m_nMarginBottom = 25;
        // Each case adds another rectangle and the earlier ones stay on the page; only the newest
        // is compared, and it must keep its coordinates to the unit.
        CPalObj* pObj = AddRect(100, 50, 300, 200);
        int entry = -1;
        CString shownWidth, shownHeight;
        EXPECT_TRUE(AnswerDialog<CPaperSetupDlg>(ID_FILE_PAGE_SETUP, [&](CPaperSetupDlg& d) {
            entry = d.m_comboPaper.GetCurSel();
            d.GetDlgItemText(CPaperSetupDlg::IDC_WIDTH, shownWidth);
            d.GetDlgItemText(CPaperSetupDlg::IDC_HEIGHT, shownHeight);
            Press(d, IDOK);
        }));
        EXPECT_EQ(c.entry, entry);
        EXPECT_EQ(CString(c.shownWidth), shownWidth);
        EXPECT_EQ(CString(c.shownHeight), shownHeight);
        // The page keeps its whole units: 826 must not be replaced by a value worked out again
        // from the 8.268 shown in the box.
        EXPECT_EQ(CSize(c.width, c.height), CSize(pt.m_nPaperWidth, pt.m_nPaperHeight));
        EXPECT_EQ(CRect(100, 50, 300, 200), pObj->m_rect) << "the object was scaled";
        EXPECT_EQ(c.code, pt.m_nPaperType);
        // Nothing changed in the dialog, so the stored orientation stays as it was.
        EXPECT_EQ(c.orientation, pt.m_nOrientation);
    }

    // Letter chosen on the default page (shown lying, as the page lies): the objects scale from
    // 640 x 480 to 1100 x 850.
    pt.m_nPaperType = DMPAPER_A4;
    pt.m_nOrientation = DMORIENT_PORTRAIT;
    pt.m_nPaperWidth = 640;
    pt.m_nPaperHeight = 480;
    CPalObj* pObj = AddRect(100, 50, 300, 200);
    EXPECT_TRUE(AnswerDialog<CPaperSetupDlg>(ID_FILE_PAGE_SETUP, [&](CPaperSetupDlg& d) {
        d.m_comboPaper.SetCurSel(8);
        // SetCurSel does not notify the parent, so the selection change is sent by hand. Without
        // it the dialog would not learn of the new paper before OK.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CPaperSetupDlg::IDC_PAPER, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_comboPaper.m_hWnd));
        Press(d, IDOK);
    }));
    EXPECT_EQ(CSize(1100, 850), CSize(pt.m_nPaperWidth, pt.m_nPaperHeight));
    EXPECT_EQ(DMPAPER_LETTER, pt.m_nPaperType);
    EXPECT_EQ(DMORIENT_LANDSCAPE, pt.m_nOrientation);
    // Whole-number scaling, multiplied before dividing and cut: left 100 * 1100 / 640 = 171, top
    // 50 * 850 / 480 = 88, right 515, bottom 354. Each edge is scaled by itself, so the width is
    // the difference of two cut values.
    EXPECT_EQ(CRect(100 * 1100 / 640, 50 * 850 / 480, 300 * 1100 / 640, 200 * 850 / 480), pObj->m_rect);
}

TEST_F(PageCommands, DesktopColourAndTransparencySwitchTheMode)
{
    CPageType& pt = Doc().m_pageType;
    Command(ID_BACKGROUND_TRANSPARENT);
    EXPECT_EQ(CPalView::kDesktopTransparent, pt.m_nDesktopContent);
    // Must be set before the command, because the hook hands the colour over while the command
    // runs.
    m_colour = RGB(1, 2, 3);
    Command(ID_BACKGROUND_COLOR);
    EXPECT_EQ(CPalView::kDesktopColour, pt.m_nDesktopContent);
    EXPECT_EQ(RGB(1, 2, 3), pt.m_crDesktop);
}

// The desktop and the paper take a picture through the background dialog; a picture that does not
// load, or a copy that cannot be written, leaves every setting and the profile as they were.
TEST_F(PageCommands, BackgroundPicturesAreCopiedInOneStepOrChangeNothing)
{
    CPageType& pt = Doc().m_pageType;
    // Pointers into the live page settings let one sequence of steps serve both the desktop and
    // the paper. They stay valid because the page belongs to the document for the whole test.
    struct Target {
        UINT nID;
        const char* copyName;
        int* content;
        CString* path;
        int pictureMode;
    } targets[] = {
        {ID_BACKGROUND_PICTURE, "desktopbk.bmp", &pt.m_nDesktopContent, &pt.m_strDesktopImage, 1},
        {CPalDoc::ID_PAPER_PICTURE, "paperbk.bmp", &pt.m_nPaperContent, &pt.m_strPaperImage, 1},
    };
    const std::string good = Picture("good.bmp", 30, 20, kBlue);
    const std::string broken = m_dir + "/broken.jpg";
    ASSERT_TRUE(mvtest::WriteFile(broken, "\xFF\xD8\xFF\xE0 not a picture"));
    for (const Target& t : targets) {
        // The picture is handed over directly in place of a file chooser. CheckRadioButton sets
        // the buttons without a click notification, so the centre button is pressed as well to let
        // the dialog react to it.
        auto choose = [&](const std::string& path) {
            return AnswerDialog<CBackgroundDlg>(t.nID, [&](CBackgroundDlg& d) {
                d.SetPickedPath(path.c_str());
                d.CheckRadioButton(CBackgroundDlg::IDC_TILE, CBackgroundDlg::IDC_FIT, CBackgroundDlg::IDC_CENTRE);
                Press(d, CBackgroundDlg::IDC_CENTRE);
                Press(d, IDOK);
            });
        };
        *t.content = 0;
        // The profile is written once after the mode is reset, so that the file already agrees
        // with the settings in memory. The later byte comparisons then show only what the failed
        // attempts wrote.
        pt.SaveProfile();
        const std::string before = mvtest::ReadFile(ProfilePath());
        ASSERT_FALSE(before.empty());

        // Not a picture: the file error with its path, and nothing changed.
        m_messages.clear();
        ASSERT_TRUE(choose(broken));
        ASSERT_EQ(1u, m_messages.size());
        EXPECT_NE(-1, m_messages[0].Find(broken.c_str()));
        EXPECT_EQ(0, *t.content);
        EXPECT_EQ(before, mvtest::ReadFile(ProfilePath())) << "the profile is byte-identical";

        // The copy's place taken by a folder: the write fails and says so; nothing changed.
        const CString copy = CPalView::TempFilePath(t.copyName);
        // A folder at the target path cannot be opened for writing. This step has to come before
        // the successful copies, because those leave a file under the same name.
        std::filesystem::create_directory(copy.GetString());
        m_messages.clear();
        ASSERT_TRUE(choose(good));
        EXPECT_EQ(1u, m_messages.size());
        EXPECT_EQ(0, *t.content);
        EXPECT_EQ(before, mvtest::ReadFile(ProfilePath()));
        std::filesystem::remove(copy.GetString());

        // A picture: copied, twice over the earlier copy, and in force.
        for (int i = 0; i < 2; ++i) {
            // The second pass meets the file of the first one and a page already in picture mode,
            // so it checks that an existing copy is replaced without any message.
            m_messages.clear();
            ASSERT_TRUE(choose(good));
            EXPECT_TRUE(m_messages.empty());
            EXPECT_EQ(t.pictureMode, *t.content);
            EXPECT_EQ(copy, *t.path);
            CDib copied;
            ASSERT_EQ(1, copied.InitDibData(copy));
            EXPECT_EQ(30, copied.GetImgWidth());
            EXPECT_TRUE(Near(kBlue, PixelOf(copied, 5, 5)));
        }
    }
    // Checked once at the end, since both targets chose the centre button in the same dialog.
    EXPECT_EQ(stretchCentre, pt.m_nDesktopStretch);
    EXPECT_EQ(stretchCentre, pt.m_nPaperStretch);
}

TEST_F(PageCommands, ThePageFramesBackgroundIsThePaperWithinItsMargins)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_nMarginLeft = pt.m_nMarginTop = pt.m_nMarginRight = pt.m_nMarginBottom = 50;
    pt.m_nPaperContent = 0;
    pt.m_crPaper = RGB(255, 255, 255);
    // A blue square whose corner is the background's first pixel.
    CPalOleObj* pSquare = AddPicture(50, 50, PixelsOf(100), PixelsOf(100), kBlue);
    ASSERT_NE(nullptr, pSquare);
    pSquare->SetRect(50, 50, 150, 150);
    View().DeselectAllBut(nullptr, TRUE);
    // Filled in by the dialog callback, because the dialog and its picture exist only while it
    // runs. The initial black matches none of the expected colours, so a callback that never ran
    // fails the checks.
    CSize shown(0, 0);
    COLORREF corner = 0, inside = 0, outside = 0;
    const std::string frame = Picture("frame.bmp", 40, 40, kRed);
    EXPECT_TRUE(AnswerDialog<CFrameDlg>(ID_PAGE_FRAME, [&](CFrameDlg& d) {
        shown = d.m_rectPictureRect.Size();
        // The dialog's picture starts at page point (50, 50), the corner inside the margins, where
        // the blue square of 100 units also starts. Pixel (1, 1) and the point 90 units in are
        // therefore still blue, and the point 150 units in is bare white paper.
        corner = PixelOf(*d.m_pPicture, 1, 1);
        inside = PixelOf(*d.m_pPicture, PixelsOf(90), PixelsOf(90));
        outside = PixelOf(*d.m_pPicture, PixelsOf(150), PixelsOf(150));
        d.SetFrameFile(frame.c_str());
        Press(d, IDOK);
    }));
    // (50, 50) to (750, 1000): the paper's width and height less both margins.
    EXPECT_EQ(CSize(PixelsOf(700), PixelsOf(950)), shown);
    EXPECT_TRUE(Near(kBlue, corner)) << std::hex << corner;
    EXPECT_TRUE(Near(kBlue, inside)) << std::hex << inside;
    EXPECT_TRUE(Near(RGB(255, 255, 255), outside)) << std::hex << outside;
    EXPECT_TRUE(pt.m_bShowPaperFrame);
    EXPECT_FALSE(pt.m_strPaperFrame.IsEmpty());
    EXPECT_TRUE(Doc().IsModified());

    // The toggle turns it off; a cancelled dialog keeps what is there.
    Command(ID_PAGE_FRAME_TOGGLE);
    EXPECT_FALSE(pt.m_bShowPaperFrame);
    // The path survives the toggle, so the frame can be shown again without choosing it anew. The
    // cancelled dialog is opened with the frame off to show that it does not switch it on either.
    const CString kept = pt.m_strPaperFrame;
    EXPECT_TRUE(AnswerDialog<CFrameDlg>(ID_PAGE_FRAME, [&](CFrameDlg& d) { Press(d, IDCANCEL); }));
    EXPECT_EQ(kept, pt.m_strPaperFrame);
    EXPECT_FALSE(pt.m_bShowPaperFrame);
}

TEST_F(PageCommands, AFrameMergedIntoAPictureShowsInItsPixelsAndOneUndoTakesItOff)
{
    CPalOleObj* pObj = AddPicture(100, 100, 120, 90, kBlue);
    ASSERT_NE(nullptr, pObj);
    const std::string frame = HollowFrame();

    const int records = Doc().GetUndoCount();
    EXPECT_TRUE(AnswerDialog<CFrameDlg>(ID_PICTURE_FRAME_MERGE, [&](CFrameDlg& d) {
        // The frame dialog works in the picture's own pixels, 120 x 90, and not in the page units
        // that the object covers.
        EXPECT_EQ(CRect(0, 0, 120, 90), d.m_rectPictureRect);
        d.SetFrameFile(frame.c_str());
        Press(d, IDOK);
    }));
    // The bitmap is asked for again after the merge and again after the undo; a pointer taken
    // earlier is not relied on once the picture has changed.
    CDib* pPicture = pObj->GetItem()->GetDibPointer();
    ASSERT_NE(nullptr, pPicture);
    EXPECT_TRUE(Near(kRed, PixelOf(*pPicture, 1, 1))) << "the frame's edge";
    EXPECT_TRUE(Near(kBlue, PixelOf(*pPicture, 60, 45))) << "the picture through the frame's middle";
    // Exactly one record, so that one undo is enough to bring back the picture as it was before
    // the frame.
    EXPECT_EQ(records + 1, Doc().GetUndoCount());

    Doc().OnEditUndo();
    pPicture = pObj->GetItem()->GetDibPointer();
    ASSERT_NE(nullptr, pPicture);
    EXPECT_TRUE(Near(kBlue, PixelOf(*pPicture, 1, 1)));
}

TEST_F(PageCommands, AFrameMergedIntoABrowsedFileRewritesItAndAFileThatDoesNotLoadIsTold)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(nullptr, pFrame);
    pFrame->SendMessage(WM_COMMAND, 32961, 0); // the browser pane
    const std::string frame = HollowFrame("browse-frame.bmp");

    // Shows a folder in the browser and selects its only file. It gives false unless the folder
    // lists exactly one item, which is why the broken and the good picture get folders of their
    // own. Selection and current item are both set, and the path is checked so that the command
    // really has a file to work on.
    auto browseTo = [&](const std::string& folder) {
        pFrame->SetBrowserFolder(folder.c_str());
        CImageBrowserDlg* pBrowser = pFrame->m_dlgBrowserBar.GetBrowser();
        EXPECT_NE(nullptr, pBrowser);
        if (!pBrowser || pBrowser->GetActiveList()->GetItemCount() != 1)
            return false;
        pBrowser->SelectItem(0, TRUE, FALSE);
        pBrowser->m_nCurrentItem = 0;
        return !pBrowser->GetSelectedPath().IsEmpty();
    };
    // From here the merge command takes the browser's file instead of an object on the page. The
    // flag is put back at the end of the test.
    pFrame->m_bBrowseMode = TRUE;

    // A file that does not load: the file error naming it, and no dialog.
    const std::string badFolder = m_dir + "/bad";
    std::filesystem::create_directories(badFolder);
    const std::string bad = badFolder + "/broken.bmp";
    ASSERT_TRUE(mvtest::WriteFile(bad, "BM not really a picture"));
    ASSERT_TRUE(browseTo(badFolder));
    m_messages.clear();
    // No dialog may open here. The callback still presses Cancel, so that a dialog opened by
    // mistake would end as a failed check and not wait for a user.
    EXPECT_FALSE(AnswerDialog<CFrameDlg>(ID_PICTURE_FRAME_MERGE, [&](CFrameDlg& d) { Press(d, IDCANCEL); }));
    ASSERT_EQ(1u, m_messages.size());
    EXPECT_NE(-1, m_messages[0].Find(bad.c_str()));
    EXPECT_EQ("BM not really a picture", mvtest::ReadFile(bad));

    // A picture: framed and written back through the hidden picture window.
    const std::string goodFolder = m_dir + "/good";
    std::filesystem::create_directories(goodFolder);
    const std::string good = goodFolder + "/shot.bmp";
    // The picture is first made in the test's main folder and then copied, so the browsed folder
    // holds this one file and nothing else.
    std::filesystem::copy_file(Picture("shot.bmp", 120, 90, kBlue), good);
    ASSERT_TRUE(browseTo(goodFolder));
    m_messages.clear();
    EXPECT_TRUE(AnswerDialog<CFrameDlg>(ID_PICTURE_FRAME_MERGE, [&](CFrameDlg& d) {
        EXPECT_EQ(CRect(0, 0, 120, 90), d.m_rectPictureRect);
        d.SetFrameFile(frame.c_str());
        Press(d, IDOK);
    }));
    EXPECT_TRUE(m_messages.empty());
    // Read back from disk into a fresh bitmap, so the check covers what was written and not a
    // picture still held in memory.
    CDib written;
    ASSERT_EQ(1, written.InitDibData(good.c_str()));
    EXPECT_TRUE(Near(kRed, PixelOf(written, 1, 1)));
    EXPECT_TRUE(Near(kBlue, PixelOf(written, 60, 45)));
    EXPECT_EQ(nullptr, View().GetDlgItem(IDC_MERGE_IMAGE_WND)) << "the hidden window is gone";
    pFrame->m_bBrowseMode = FALSE;
}

TEST_F(PageCommands, TheBlendDialogStartsWithTheMaskInForceAndClearingLeavesThePictureOpaque)
{
    CPalOleObj* pObj = AddPicture(100, 100, 80, 60, kBlue);
    ASSERT_NE(nullptr, pObj);
    CPalItem* pItem = pObj->GetItem();
    // A mask that hides the left half.
    ASSERT_TRUE(viewtest::GiveHalfMask(pObj, 80, 60, 200));

    CString maskFile;
    int opacity = -1;
    CRect placed;
    // The values are copied out while the dialog is alive. The mask file must outlast it, since it
    // is loaded further down, after the dialog was cancelled.
    EXPECT_TRUE(AnswerDialog<CBlendDlg>(ID_PICTURE_BLEND, [&](CBlendDlg& d) {
        maskFile = d.m_strMaskFile;
        opacity = d.m_nOpacity;
        d.GetBlendRect(placed);
        EXPECT_TRUE(d.m_background.IsValid()) << "the page under the object";
        Press(d, IDCANCEL);
    }));
    EXPECT_EQ(200, opacity);
    EXPECT_EQ(CRect(0, 0, 80, 60), placed);
    CDib shown;
    ASSERT_EQ(1, shown.InitDibData(maskFile));
    EXPECT_EQ(CSize(80, 60), CSize(shown.GetImgWidth(), shown.GetImgHeight()));
    // The mask hides the left half, so x = 10 of 80 is black and x = 70 is white. The opacity of
    // 200 is held apart from the mask and does not darken its white part.
    EXPECT_TRUE(Near(RGB(0, 0, 0), PixelOf(shown, 10, 30)));
    EXPECT_TRUE(Near(RGB(255, 255, 255), PixelOf(shown, 70, 30)));

    // Cleared: no mask, full opacity, and the page shows the picture over its whole rectangle.
    Doc().SetModifiedFlag(FALSE);
    Command(ID_PICTURE_ALPHA_CLEAR);
    // The item hands its blend over as a plain number, which here is the address of a CBlend.
    // After clearing there is still a blend, only one that hides nothing.
    const auto* pCleared = reinterpret_cast<const CBlend*>(pItem->GetBlend());
    ASSERT_NE(nullptr, pCleared);
    EXPECT_EQ(255, pCleared->m_nAlpha);
    EXPECT_EQ(CRect(0, 0, 80, 60), pCleared->m_rect);
    // No mask at all and a mask of nothing but 255 both count as opaque. The loop reads one byte
    // per pixel and stays within both the row's bytes and the picture's width, so row padding is
    // not judged.
    if (const CDib* pMask = pCleared->m_pMask)
        for (int y = 0; y < pMask->GetImgHeight(); ++y)
            for (int x = 0; x < pMask->GetLineBytes() && x < pMask->GetImgWidth(); ++x)
                ASSERT_EQ(255, pMask->m_pBits[static_cast<size_t>(y) * pMask->GetLineBytes() + x]) << "opaque";
    EXPECT_TRUE(Doc().IsModified());
    View().DeselectAllBut(nullptr, TRUE);
    Paint();
    CRect r = pObj->m_rectTrack;
    // One point in the half that the mask used to hide and one in the half that always showed.
    // Both lie 8 units inside the edges, away from the border itself.
    const CPoint left = ToClient(CPoint(r.left + 8, r.CenterPoint().y));
    const CPoint right = ToClient(CPoint(r.right - 8, r.CenterPoint().y));
    EXPECT_TRUE(Near(kBlue, Pixel(left.x, left.y)));
    EXPECT_TRUE(Near(kBlue, Pixel(right.x, right.y)));
}

TEST_F(PageCommands, ThePaperColourEffectIsChosenInTheDialogAndCancelKeepsTheOldOne)
{
    CPageType& pt = Doc().m_pageType;
    pt.m_nPaperContent = CPalDoc::kPaperColour;
    // Every value the test expects to change starts different: the paper is in plain colour mode
    // and the orientation is 1, while the chosen pattern must give the effect mode and orientation
    // 0. The two colours must come through unchanged.
    pt.m_paperEffect = _FillEffect{kRed, kBlue, 0, 1, 0};
    CRect given;
    _FillEffect shown{};
    EXPECT_TRUE(AnswerDialog<CColorEffectDlg>(CPalDoc::ID_PAPER_FILL_EFFECT, [&](CColorEffectDlg& d) {
        given = d.m_rectPicture;
        d.GetFillEffect(&shown);
        d.SelectPreview(4); // the radial pattern
        Press(d, IDOK);
    }));
    EXPECT_EQ(CRect(0, 0, PixelsOf(850), PixelsOf(1100)), given) << "the paper at 100 %";
    EXPECT_EQ(kRed, shown.crBegin);
    EXPECT_EQ(1, shown.nFillOrientation);
    EXPECT_EQ(CPalDoc::kPaperEffect, pt.m_nPaperContent);
    EXPECT_EQ(FILL_MODE_RADIAL, pt.m_paperEffect.nFillMode);
    EXPECT_EQ(0, pt.m_paperEffect.nFillOrientation);
    EXPECT_EQ(kRed, pt.m_paperEffect.crBegin);
    EXPECT_EQ(kBlue, pt.m_paperEffect.crEnd);
    EXPECT_EQ(FILL_MODE_RADIAL, AfxGetApp()->GetProfileInt("Paper", "Paper Color Effect Fill Mode", -1))
        << "written at once";
    EXPECT_TRUE(Doc().IsModified());
    // The probe stands in for a menu item: it is routed through the view's update handlers and
    // keeps the check mark they set.
    EnableProbe radio;
    radio.m_nID = CPalDoc::ID_PAPER_FILL_EFFECT;
    radio.DoUpdate(&View(), FALSE);
    EXPECT_EQ(1, radio.m_nCheck);

    // The page shows it: the begin colour in the middle of the paper, the end colour at its corner.
    View().ZoomToFit();
    Paint();
    // Half of 850 x 1100 is the paper's centre. A gradient has already moved a little away from
    // its end colours at the sampled points, hence the wider tolerances of 40 and 60.
    const CPoint middle = ToClient(CPoint(425, 550));
    const CPoint corner = ToClient(CPoint(4, 4));
    EXPECT_TRUE(Near(kRed, Pixel(middle.x, middle.y), 40));
    EXPECT_TRUE(Near(kBlue, Pixel(corner.x, corner.y), 60));

    EXPECT_TRUE(AnswerDialog<CColorEffectDlg>(CPalDoc::ID_PAPER_FILL_EFFECT, [&](CColorEffectDlg& d) {
        d.SelectPreview(0);
        Press(d, IDCANCEL);
    }));
    // Another pattern was picked before Cancel, so the dialog must have worked on a copy of the
    // effect and not on the page's own.
    EXPECT_EQ(FILL_MODE_RADIAL, pt.m_paperEffect.nFillMode);
}

TEST_F(PageCommands, TheMaskDrawnInTheMaskEditorBecomesThePicturesAlpha)
{
    CPalOleObj* pObj = AddPicture(100, 100, 200, 160, kBlue);
    ASSERT_NE(nullptr, pObj);
    CPalItem* pItem = pObj->GetItem();
    const CString file = pItem->GetImageFile();
    // Drags a rectangle over the middle half of the picture, from 25 % to 75 % of each side: (50,
    // 40) to (150, 120) in a picture of 200 x 160. The mouse positions are picture pixels times
    // the viewer's zoom, so at 50 % the press lands at (25, 20). An unscaled position would mark
    // another area whenever the zoom is not 100 %.
    auto selectMiddle = [](CImageEditDlg& d) {
        d.DoCommand(32930); // the rectangle tool
        CImageWnd& ctl = d.m_wndViewer.m_wndImage;
        LONG w = 0, h = 0;
        ctl.GetImageSize(&w, &h);
        const float z = d.m_wndViewer.m_fZoom / 100.0f;
        auto at = [z](double x, double y) { return MAKELPARAM(static_cast<int>(x * z), static_cast<int>(y * z)); };
        ctl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at(w * 0.25, h * 0.25));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.5, h * 0.5));
        ctl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, at(w * 0.75, h * 0.75));
        ctl.SendMessage(WM_LBUTTONUP, 0, at(w * 0.75, h * 0.75));
    };

    // Cancelled: the picture keeps no blend.
    const LONG_PTR before = pItem->GetBlend();
    EXPECT_TRUE(AnswerDialog<CImageEditDlg>(ID_PICTURE_ALPHA_EDIT, [&](CImageEditDlg& d) {
        EXPECT_EQ(file, d.m_strPicture);
        EXPECT_FALSE(d.m_bFrame);
        selectMiddle(d);
        Press(d, IDCANCEL);
    }));
    EXPECT_EQ(before, pItem->GetBlend());

    Doc().SetModifiedFlag(FALSE);
    EXPECT_TRUE(AnswerDialog<CImageEditDlg>(ID_PICTURE_ALPHA_EDIT, [&](CImageEditDlg& d) {
        selectMiddle(d);
        Press(d, IDOK);
    }));
    const auto* pBlend = reinterpret_cast<const CBlend*>(pItem->GetBlend());
    ASSERT_NE(nullptr, pBlend);
    EXPECT_EQ(255, pBlend->m_nAlpha);
    EXPECT_EQ(CRect(0, 0, 200, 160), pBlend->m_rect);
    const CDib* pMask = pBlend->m_pMask;
    ASSERT_NE(nullptr, pMask);
    // The mask has the size of the whole picture and not of the marked rectangle, so its
    // coordinates are the picture's own.
    ASSERT_EQ(CSize(200, 160), CSize(pMask->GetImgWidth(), pMask->GetImgHeight()));
    auto grey = [&](int x, int y) { return GetGValue(PixelOf(*pMask, x, y)); };
    EXPECT_EQ(255, grey(100, 80)) << "inside the rectangle";
    EXPECT_EQ(0, grey(3, 3)) << "outside it";
    EXPECT_TRUE(Doc().IsModified());

    // On the page the picture shows inside the rectangle only.
    View().DeselectAllBut(nullptr, TRUE);
    Paint();
    // The rectangle begins a quarter of the way in, about 50 units from the left, so a point 6
    // units from the corner lies well outside it and must show the page.
    const CRect r = pObj->m_rect;
    const CPoint inside = ToClient(r.CenterPoint());
    const CPoint outside = ToClient(CPoint(r.left + 6, r.top + 6));
    EXPECT_TRUE(Near(kBlue, Pixel(inside.x, inside.y)));
    EXPECT_FALSE(Near(kBlue, Pixel(outside.x, outside.y), 60));
}

TEST_F(PageCommands, TheEffectGalleryOpensOnTheSelectedPictureOrTheBrowsedFile)
{
    auto* pFrame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    ASSERT_NE(nullptr, pFrame);
    CPalOleObj* pObj = AddPicture(100, 100, 80, 60, kBlue);
    ASSERT_NE(nullptr, pObj);
    const CString file = pObj->GetItem()->GetImageFile();
    CString picture;
    int mode = -1;
    // Starts at the wrong value, as mode does with -1, so a callback that never ran cannot pass
    // for a correct dialog.
    BOOL frame = TRUE;
    // The frame is named as the target, because this command is sent to it and not to the view as
    // in the other tests. Mode 0 goes with the selected object here, mode 1 with the browsed file
    // below.
    EXPECT_TRUE(AnswerDialog<CEffectGalleryDlg>(32963, [&](CEffectGalleryDlg& d) {
        picture = d.m_strPicture;
        mode = d.m_nResultMode;
        frame = d.m_bFrame;
        Press(d, IDCANCEL);
    }, pFrame));
    EXPECT_EQ(file, picture);
    EXPECT_EQ(0, mode);
    EXPECT_FALSE(frame);

    // In browse mode: the browser's selected file, written back there.
    pFrame->SendMessage(WM_COMMAND, 32961, 0); // the browser pane
    const std::string folder = m_dir + "/browsed";
    std::filesystem::create_directories(folder);
    const std::string shot = folder + "/shot.bmp";
    std::filesystem::copy_file(Picture("gallery-shot.bmp", 120, 90, kRed), shot);
    pFrame->SetBrowserFolder(folder.c_str());
    CImageBrowserDlg* pBrowser = pFrame->m_dlgBrowserBar.GetBrowser();
    ASSERT_NE(nullptr, pBrowser);
    ASSERT_EQ(1, pBrowser->GetActiveList()->GetItemCount());
    pBrowser->SelectItem(0, TRUE, FALSE);
    pBrowser->m_nCurrentItem = 0;
    pFrame->m_bBrowseMode = TRUE;
    CViewerPane& viewer = pFrame->m_dlgPreviewPane.m_wndViewer;
    // Remembered before the dialog opens, because the comparison afterwards must hold whichever
    // way the setting stood.
    const BOOL overview = viewer.m_bShowOverview;
    EXPECT_TRUE(AnswerDialog<CEffectGalleryDlg>(32963, [&](CEffectGalleryDlg& d) {
        picture = d.m_strPicture;
        mode = d.m_nResultMode;
        Press(d, IDCANCEL);
    }, pFrame));
    EXPECT_EQ(CString(shot.c_str()), picture);
    EXPECT_EQ(1, mode);
    EXPECT_EQ(overview, viewer.m_bShowOverview) << "the viewer's own setting again";
    pFrame->m_bBrowseMode = FALSE;
}

// ---- text effects and text to picture ----------------------------------------------------------------

class TextCommands : public PageCommands {
protected:
    // A text object with one line of large letters, selected alone.
    static constexpr size_t kLines = 20;
    // Looks the pointer up in the paper's list without reading the object, so it can also be asked
    // about an object that a command has taken off the page.
    static bool OnPage(CPalPaper& paper, CPalObj* p) { return paper.m_objects.Find(p) != nullptr; }
    // Twenty lines: the text fills the heights used here, so its rectangle is not cut.
    CPalOleObj* AddText(const CRect& rect, const char* text = "MWMWMW\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM",
                        COLORREF colour = 0, int sizeTenths = 480)
    {
        EXPECT_TRUE(View().InsertTextControl(rect.left, rect.top, rect.right, rect.bottom, FALSE));
        auto* pObj = dynamic_cast<CPalOleObj*>(static_cast<CObject*>(View().m_selection.GetHead()));
        if (!pObj)
            return nullptr;
        // QueryInterface adds a reference to the control, and the storage made below comes with
        // one of its own. Both are released once the state is loaded.
        IPersistStorage* ps = nullptr;
        EXPECT_EQ(S_OK, pObj->GetItem()->m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps)));
        // The text is loaded as a stored state instead of being typed, which fixes its letter size
        // and colour. The record always carries kLines bytes beside the text, so a text passed in
        // by a caller must have twenty lines as well.
        IStorage* stg = texttest::StorageWith(
            texttest::StateWriter::Record({texttest::TextRunRecord{text, 0, sizeTenths, colour}}, std::vector<BYTE>(kLines, 0)).bytes);
        EXPECT_EQ(S_OK, ps->Load(stg));
        stg->Release();
        ps->Release();
        return pObj;
    }
    // The inked width and height of a text at 100 %, pixels.
    CSize InkAt100(CPalOleObj* pObj)
    {
        // The preview hands over two new bitmaps that belong to the caller, hence the unique
        // pointers. The picture is 20 pixels larger than the ink in each direction, which is taken
        // off here. Without a picture the result is (0, 0).
        CDib* pPic = nullptr;
        CDib* pMask = nullptr;
        EXPECT_TRUE(View().RenderTextPreview(pObj, pPic, pMask));
        std::unique_ptr<CDib> pic(pPic), mask(pMask);
        return pic ? CSize(pic->GetImgWidth() - 20, pic->GetImgHeight() - 20) : CSize(0, 0);
    }
    // The one selected object, or null when none, several, or an object of another class is
    // selected. Tests use it after a command that should leave just its result selected.
    CPalOleObj* Selected()
    {
        return View().m_selection.GetCount() == 1
                   ? dynamic_cast<CPalOleObj*>(static_cast<CObject*>(View().m_selection.GetHead()))
                   : nullptr;
    }
    // Allows 6 % of the expected ratio, so 3.76 to 4.24 pass for 4, since letters do not grow
    // exactly with the zoom. The first check prevents a division by zero, but it leaves only this
    // helper and not the test that called it.
    static void ExpectRatio(double expected, int big, int small, const char* what)
    {
        ASSERT_GT(small, 0) << what;
        EXPECT_NEAR(expected, double(big) / small, expected * 0.06) << what << ": " << big << " / " << small;
    }
};

// A frame merged into a picture and undone; then a change that records no undo step of its own
// (Page Size on a document as opened, the desktop, the paper, a text effect) ends the redo list,
// so that Ctrl+Z and Ctrl+Y twice never bring the old frame back onto the changed page. With no
// change in between the frame comes back.
TEST_F(TextCommands, AChangeWithoutAnUndoStepEndsTheRedoList)
{
    const std::string frame = HollowFrame();
    const std::string desktop = Picture("desk.bmp", 30, 20, kBlue);
    struct Case {
        // The first case has no change function and is the counter-check: it proves that the keys
        // do bring the frame back when nothing ended the redo list. Without it the other cases
        // could pass for the wrong reason.
        const char* name;
        std::function<void(CPalOleObj* pText)> change;
    } const cases[] = {
        {"nothing", nullptr},
        {"Page Size",
         [&](CPalOleObj*) {
             EXPECT_TRUE(AnswerDialog<CPageSizeDlg>(ID_PAGE_SIZE, [&](CPageSizeDlg& d) {
                 Type(d, CPageSizeDlg::IDC_WIDTH_INCHES, "14");
                 Press(d, IDOK);
             }));
         }},
        {"desktop colour", [&](CPalOleObj*) { Command(ID_BACKGROUND_COLOR); }},
        {"desktop picture",
         [&](CPalOleObj*) {
             EXPECT_TRUE(AnswerDialog<CBackgroundDlg>(ID_BACKGROUND_PICTURE, [&](CBackgroundDlg& d) {
                 d.SetPickedPath(desktop.c_str());
                 Press(d, IDOK);
             }));
         }},
        {"Show Paper", [&](CPalOleObj*) { Command(CPalDoc::ID_PAPER_SHOW); }},
        {"page frame shown", [&](CPalOleObj*) { Command(ID_PAGE_FRAME_TOGGLE); }},
        {"text filled",
         [&](CPalOleObj* pText) {
             // The picture was inserted last and is the selected object, so the text has to be
             // selected before the fill command can reach it.
             View().SelectPalObj(pText, FALSE, TRUE);
             Command(ID_TEXT_COLOR_FILL);
             EXPECT_EQ(CEffect::kFillColour, pText->m_effect.m_nFillType);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPalOleObj* pText = AddText(CRect(100, 600, 700, 800));
        CPalOleObj* pObj = AddPicture(100, 100, 120, 90, kBlue);
        ASSERT_TRUE(pText && pObj);
        MergeFrame(frame);
        CtrlKey('Z');
        CDib* pPicture = pObj->GetItem()->GetDibPointer();
        ASSERT_NE(nullptr, pPicture);
        ASSERT_TRUE(Near(kBlue, PixelOf(*pPicture, 1, 1))) << "the frame undone";
        Doc().SetModifiedFlag(FALSE); // as just opened
        if (c.change)
            c.change(pText);
        // The document was marked unmodified just above, so this confirms that the change really
        // took place and that the case without a change left the document alone.
        EXPECT_EQ(c.change != nullptr, Doc().IsModified() != FALSE);
        EnableProbe redo;
        Doc().OnUpdateEditRedo(&redo);
        EXPECT_EQ(c.change ? 0 : 1, redo.m_nEnabled);
        CtrlKey('Z');
        // The undo before this takes back one more step, so the first redo only returns that one,
        // and it is the second that would reach the frame if its step were still listed.
        CtrlKey('Y');
        CtrlKey('Y');
        pPicture = pObj->GetItem()->GetDibPointer();
        ASSERT_NE(nullptr, pPicture);
        EXPECT_TRUE(Near(c.change ? kBlue : kRed, PixelOf(*pPicture, 1, 1)));
    }
}

TEST_F(TextCommands, TextBecomesAPictureAtTheZoomItsSizeAllowsAndUndoBringsItBack)
{
    // The zoom in percent is 300,000,000 divided by the text's area in page units, but at most
    // 400. The small rectangle would allow 750 and is held at 400, the large one comes to exactly
    // 150.
    struct Case {
        CRect rect;
        double zoom;
    } cases[] = {
        {CRect(100, 100, 1100, 500), 4.0},   // 300,000,000 / 400,000 = 750: zoom 400 stays
        {CRect(100, 100, 2100, 1100), 1.5},  // 300,000,000 / 2,000,000 = 150
    };
    for (const Case& c : cases) {
        CPalOleObj* pText = AddText(c.rect);
        ASSERT_NE(nullptr, pText);
        const CSize ink = InkAt100(pText);
        // The place in the drawing order, noted so that undo can be shown to put the text back at
        // the same depth and not on top.
        const int index = Paper().IndexOf(pText);
        const int records = Doc().GetUndoCount();
        Command(ID_TEXT_TO_PICTURE);
        CPalOleObj* pPicture = Selected();
        ASSERT_NE(nullptr, pPicture);
        ASSERT_EQ(CPalObj::kKindImage, pPicture->GetKind());
        EXPECT_EQ(CString("text"), pPicture->GetName());
        EXPECT_FALSE(OnPage(Paper(), pText)) << "the text is off the page";
        LONG w = 0, h = 0;
        pPicture->GetItem()->GetImageSize(&w, &h);
        ExpectRatio(c.zoom, w, ink.cx, "width");
        ExpectRatio(c.zoom, h, ink.cy, "height");
        // The object covers the inked part at its page size.
        EXPECT_NEAR(ink.cx, CRect(pPicture->m_rectTrack).Width() * 96 / 100, ink.cx * 0.06 + 2);
        ASSERT_EQ(records + 1, Doc().GetUndoCount());
        // Record 0 is the newest one. Removing the text and adding the picture share this single
        // record, so one undo reverses both.
        EXPECT_EQ(UNDO_TEXT_TO_PICTURE, Doc().GetUndoRecord(0)->m_nKind);

        Doc().OnEditUndo();
        EXPECT_EQ(index, Paper().IndexOf(pText)) << "the text is back at its place";
        EXPECT_FALSE(OnPage(Paper(), pPicture));
        Doc().OnEditRedo();
        EXPECT_FALSE(OnPage(Paper(), pText));
        EXPECT_TRUE(OnPage(Paper(), pPicture));
        View().DeselectAllBut(nullptr, TRUE);
    }
}

// The text drawn once into a screen bitmap of its whole size, as the control draws it: the
// picture (or, with bMask, the grey mask) that a text's rendering must give.
std::unique_ptr<CDib> WholeDrawing(CPalView& view, CPalOleObj* pObj, float zoom, BOOL bMask)
{
    // Zoom and scroll position are changed on the real view, so they are saved here and restored
    // before returning. Otherwise the next drawing would start from this zoom.
    view.SaveViewGeometry();
    view.SetZoomValue(zoom);
    // The object's size in page units, turned into pixels at the zoom just set: 1000 x 400 units
    // at 400 % and 96 pixels per inch are 3840 x 1536 pixels.
    CSize px = CRect(pObj->m_rect).Size();
    view.PageToClient(px);
    CDC mem;
    CBitmap bitmap;
    auto dib = std::make_unique<CDib>();
    EXPECT_TRUE(mem.CreateCompatibleDC(nullptr) && bitmap.CreateCompatibleBitmap(&mem, px.cx, px.cy) &&
                dib->InitDibData(24, px.cx, px.cy, 255));
    CBitmap* pOld = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, px.cx, px.cy, RGB(255, 255, 255));
    CPalItem* pItem = pObj->GetItem();
    pItem->SetTextMaskDraw(bMask);
    CRect layout(0, 0, px.cx, px.cy), shown = layout;
    // The layout rectangle and the part to show are the same here, the whole surface. A drawing in
    // bands shows one part after the other of the same layout, and this one pass is what the bands
    // must add up to.
    pItem->TextCommand(textctl::TXT_LAYOUT_RECT, reinterpret_cast<LONG_PTR>(&layout));
    pItem->TextCommand(textctl::TXT_LAYOUT_PART, reinterpret_cast<LONG_PTR>(&shown));
    EXPECT_TRUE(pItem->DrawItem(&mem, &layout, static_cast<DVASPECT>(-1)));
    // GDI requires a bitmap to be out of any device context while GetDIBits reads it. The call
    // returns the number of rows copied, which must be all of them.
    mem.SelectObject(pOld);
    EXPECT_EQ(px.cy, ::GetDIBits(mem.GetSafeHdc(), bitmap, 0, static_cast<UINT>(px.cy), dib->m_pBits,
                                 dib->m_pBMI, DIB_RGB_COLORS));
    if (bMask)
        EXPECT_TRUE(dib->ConvertToGray(1));
    view.RestoreViewGeometry();
    return dib;
}

// Size and depth are compared first, because memcmp reads the same number of bytes from both. It
// covers whole rows with their padding, so the unused bytes at the row ends must agree too.
bool SamePixels(const CDib& a, const CDib& b)
{
    return a.GetImgWidth() == b.GetImgWidth() && a.GetImgHeight() == b.GetImgHeight() &&
           a.GetBitCount() == b.GetBitCount() &&
           std::memcmp(a.m_pBits, b.m_pBits, static_cast<size_t>(a.GetLineBytes()) * a.GetImgHeight()) == 0;
}

TEST_F(TextCommands, ARenderedTextIsExactlyWhatOneDrawingOfItsWholeSizeGives)
{
    // 1000 x 400 units at zoom 400: rows for many bands. Large letters, and small ones whose left
    // column is narrow enough that how far down its surface a letter is drawn matters.
    const struct {
        // Each text has twenty lines, as AddText needs.
        const char* text;
        int sizeTenths;
    } cases[] = {
        {"MWMWMW\nagy\nM\nW\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM", 480},
        {"A line of text\nlittle\nof a page\nis here\nA line of text\nlittle\nof a page\nis here\nA line of text\nlittle\nof a page\nis here\nA line of text\nlittle\nof a page\nis here\nA line of text\nlittle\nof a page\nis here", 140},
        {"o\nc\ne\ns\no\nc\ne\ns\no\nc\ne\ns\no\nc\ne\ns\no\nc\ne\ns", 200},
    };
    for (const auto& c : cases) {
        CPalOleObj* pText = AddText(CRect(100, 100, 1100, 500), c.text, RGB(20, 40, 160), c.sizeTenths);
        ASSERT_NE(nullptr, pText);
        CDib* pPic = nullptr;
        CDib* pMask = nullptr;
        // The rectangle is relative to the object, so (0, 0, 1000, 400) is the whole text placed
        // at (100, 100). Both bitmaps belong to the caller.
        ASSERT_TRUE(pText->RenderText(&View(), 400.0f, CRect(0, 0, 1000, 400), pPic, pMask));
        std::unique_ptr<CDib> pic(pPic), mask(pMask);
        std::unique_ptr<CDib> wantPic = WholeDrawing(View(), pText, 400.0f, FALSE);
        std::unique_ptr<CDib> wantMask = WholeDrawing(View(), pText, 400.0f, TRUE);
        // Guards the test itself: 400 units at this zoom are 1536 rows, and a much smaller picture
        // might be drawn in one go and prove nothing about joined bands.
        ASSERT_GT(wantPic->GetImgHeight(), 1500);
        // The drawn mask has dark letters on white, whereas an alpha mask is opaque, that is
        // bright, where the letters are.
        wantMask->NegateAlpha();
        EXPECT_TRUE(SamePixels(*wantPic, *pic)) << "the picture, " << c.sizeTenths;
        EXPECT_TRUE(SamePixels(*wantMask, *mask)) << "the mask, " << c.sizeTenths;
        View().DeselectAllBut(nullptr, TRUE);
    }
}

TEST_F(TextCommands, TheConvertedPicturesAlphaIsTheShapeOfItsText)
{
    for (const int turns : {0, 1}) {
        CPalOleObj* pText = AddText(CRect(300, 300, 1100, 500));
        ASSERT_NE(nullptr, pText);
        View().SelectPalObj(pText, FALSE, TRUE);
        for (int i = 0; i < turns; ++i)
            Command(ID_OBJECT_ROTATE_RIGHT);
        View().DeselectAllBut(nullptr, TRUE);
        View().SelectPalObj(pText, FALSE, TRUE);
        Command(ID_TEXT_TO_PICTURE);
        ASSERT_NE(nullptr, Selected());
        // Each conversion writes its picture under this same name, so both files are read before
        // the next turn of the loop replaces them. The alpha's file name is derived from the
        // picture's.
        const CString file = CPalView::TempFilePath("~TempPic.bmp");
        CDib picture, alpha;
        ASSERT_EQ(1, picture.InitDibData(file));
        ASSERT_NE(0, alpha.InitRgnDib(ConAphpaFileName(file)));
        ASSERT_EQ(picture.GetImgWidth(), alpha.GetImgWidth());
        ASSERT_EQ(picture.GetImgHeight(), alpha.GetImgHeight());
        EXPECT_EQ(turns == 1, picture.GetImgHeight() > picture.GetImgWidth());
        // Black letters on white: opaque where the picture is dark, clear where it is white.
        int ink = 0, clear = 0, wrong = 0;
        for (int y = 0; y < picture.GetImgHeight(); ++y)
            for (int x = 0; x < picture.GetImgWidth(); ++x) {
                // The alpha may come with 8 bits, and PixelOf would then take its green from the
                // neighbouring pixel. So the grey is read from its row, again counted from the
                // bottom.
                const int level = alpha.GetBitCount() == 8 ? alpha.RowBits(alpha.GetImgHeight() - 1 - y)[x]
                                                           : GetGValue(PixelOf(alpha, x, y));
                const int grey = GetGValue(PixelOf(picture, x, y));
                // Levels from 33 to 191 belong to softened letter edges and count as neither ink
                // nor clear. A pixel is wrong only when a clearly opaque one is light or a clearly
                // transparent one is dark.
                ink += level >= 192 ? 1 : 0;
                clear += level <= 32 ? 1 : 0;
                wrong += (level >= 192 && grey >= 128) || (level <= 32 && grey <= 128) ? 1 : 0;
            }
        // Enough pixels of both kinds must exist, or a blank picture would pass the check for
        // wrong ones.
        EXPECT_GT(ink, 1000) << turns;
        EXPECT_GT(clear, 1000) << turns;
        EXPECT_EQ(0, wrong) << turns;
        View().DeselectAllBut(nullptr, TRUE);
    }
}

TEST_F(TextCommands, ATurnedTextBecomesAnUprightPictureOfItsTurnedOutline)
{
    CPalOleObj* pText = AddText(CRect(300, 300, 1100, 500));
    ASSERT_NE(nullptr, pText);
    const CSize ink = InkAt100(pText);
    // The text has to be wider than high before the turn, or a picture higher than wide would say
    // nothing afterwards.
    ASSERT_GT(ink.cx, ink.cy);
    const CPoint centre = CPalObj::CentreOf(pText->m_rectTrack);
    View().SelectPalObj(pText, FALSE, TRUE);
    Command(ID_OBJECT_ROTATE_RIGHT);
    ASSERT_NE(0.0, pText->m_dAngle);
    View().DeselectAllBut(nullptr, TRUE);
    View().SelectPalObj(pText, FALSE, TRUE);
    Command(ID_TEXT_TO_PICTURE);
    CPalOleObj* pPicture = Selected();
    ASSERT_NE(nullptr, pPicture);
    // The turn has gone into the pixels, so the object itself must stand straight. An angle kept
    // as well would turn the text twice.
    EXPECT_EQ(0.0, pPicture->m_dAngle);
    LONG w = 0, h = 0;
    pPicture->GetItem()->GetImageSize(&w, &h);
    EXPECT_GT(h, w) << "the picture stands upright as the text lay";
    const CRect r = pPicture->m_rectTrack;
    EXPECT_GT(r.Height(), r.Width());
    // Inside the turned outline, less its transparent margins.
    EXPECT_LE(r.Height(), 800);
    EXPECT_LE(r.Width(), 200);
    // After the quarter turn the text's width runs along the picture's height. The factor 96 / 100
    // converts page units to pixels, and the 8 % plus 2 allow for rounding and letter shapes.
    EXPECT_NEAR(ink.cx, r.Height() * 96 / 100, ink.cx * 0.08 + 2);
    // The picture covers only the ink, which need not lie in the middle of the text's rectangle,
    // so its centre may be up to 120 units away.
    EXPECT_LE(std::abs(CPalObj::CentreOf(r).x - centre.x), 120);
}

TEST_F(TextCommands, TheShadowIsBurntIntoThePictureBesideTheText)
{
    CPalOleObj* pText = AddText(CRect(100, 100, 500, 300), "MW\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM\nM");
    ASSERT_NE(nullptr, pText);
    // The shadow is set on the object directly, because only the conversion is tested here and not
    // the dialog.
    pText->m_effect.m_nFlags |= CEffect::kFlagShadow;
    pText->m_effect.m_crShadow = kRed;
    pText->m_effect.m_sizeShadow = CSize(4, 4);
    Command(ID_TEXT_TO_PICTURE);
    CPalOleObj* pPicture = Selected();
    ASSERT_NE(nullptr, pPicture);
    const CDib* pDib = pPicture->GetItem()->GetDibPointer();
    ASSERT_NE(nullptr, pDib);
    int red = 0, dark = 0;
    // Every second pixel both ways is enough for counting. Nothing is counted twice: shadow red
    // needs a red value of at least 215, the text one below 60.
    for (int y = 0; y < pDib->GetImgHeight(); y += 2)
        for (int x = 0; x < pDib->GetImgWidth(); x += 2) {
            const COLORREF c = PixelOf(*pDib, x, y);
            red += Near(c, kRed, 40) ? 1 : 0;
            dark += GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60 ? 1 : 0;
        }
    EXPECT_GT(red, 50) << "the shadow";
    EXPECT_GT(dark, 50) << "the text over it";
}

TEST_F(TextCommands, ATextWithoutExtentConvertsToNothing)
{
    CPalOleObj* pText = AddText(CRect(100, 100, 600, 300));
    ASSERT_NE(nullptr, pText);
    // No width, but still a height: the conversion must refuse this before it takes the text off
    // the page or records an undo step.
    pText->SetRect(100, 100, 100, 300);
    const int records = Doc().GetUndoCount();
    const INT_PTR objects = Paper().m_objects.GetCount();
    Command(ID_TEXT_TO_PICTURE);
    EXPECT_EQ(records, Doc().GetUndoCount());
    EXPECT_EQ(objects, Paper().m_objects.GetCount());
    EXPECT_NE(-1, Paper().IndexOf(pText));
}

TEST_F(TextCommands, APictureObjectThatCannotBeMadePutsTheTextBackAndRecordsNothing)
{
    // An object below the text gives the text an index above 0, so a text put back at the bottom
    // of the page would be noticed.
    AddRect(10, 10, 50, 50);
    CPalOleObj* pText = AddText(CRect(100, 100, 600, 300));
    ASSERT_NE(nullptr, pText);
    const int index = Paper().IndexOf(pText);
    const int records = Doc().GetUndoCount();
    // Without the picture control no picture object can be made.
    ASSERT_EQ(S_OK, AfxOleRegisterServerModule((std::string(MIROVEL_STAGE_BIN) + "/image.so").c_str(), FALSE));
    m_messages.clear();
    Command(ID_TEXT_TO_PICTURE);
    // The control is registered again before the checks, so that whatever they find, objects made
    // later can use it.
    RegisterPageControls();
    EXPECT_FALSE(m_messages.empty());
    EXPECT_EQ(index, Paper().IndexOf(pText));
    EXPECT_EQ(records, Doc().GetUndoCount());
    EXPECT_EQ(pText, Selected());
}

TEST_F(TextCommands, TheShadowDialogOpensAtFiveFiveAndOnlyOkSetsTheShadow)
{
    CPalOleObj* pText = AddText(CRect(100, 100, 900, 400));
    ASSERT_NE(nullptr, pText);
    CEffect& e = pText->m_effect;
    // A text that has no shadow offset yet; the dialog must then propose (5, 5) on its own, and
    // Cancel must not store that proposal.
    e.m_sizeShadow = CSize(0, 0);
    CSize shown(-1, -1);
    bool preview = false;
    EXPECT_TRUE(AnswerDialog<CShadowDlg>(ID_TEXT_SHADOW, [&](CShadowDlg& d) {
        shown = CSize(d.m_nOffsetX, d.m_nOffsetY);
        preview = d.m_pPicture && d.m_pAlpha;
        Press(d, IDCANCEL);
    }));
    EXPECT_EQ(CSize(5, 5), shown);
    EXPECT_TRUE(preview);
    EXPECT_FALSE(e.m_nFlags & CEffect::kFlagShadow);

    EXPECT_TRUE(AnswerDialog<CShadowDlg>(ID_TEXT_SHADOW, [&](CShadowDlg& d) {
        Type(d, CShadowDlg::IDC_EDIT_X, "7");
        Type(d, CShadowDlg::IDC_EDIT_Y, "9");
        Press(d, IDOK);
    }));
    EXPECT_TRUE(e.m_nFlags & CEffect::kFlagShadow);
    EXPECT_EQ(CSize(7, 9), e.m_sizeShadow);

    // Fills: a colour, then none.
    m_colour = RGB(200, 0, 0);
    // Fill type and fill flag have to change together, so both are checked after the colour and
    // again after the fill is removed.
    Command(ID_TEXT_COLOR_FILL);
    EXPECT_EQ(CEffect::kFillColour, e.m_nFillType);
    EXPECT_EQ(RGB(200, 0, 0), e.m_crFill);
    EXPECT_TRUE(e.m_nFlags & CEffect::kFlagFill);
    Command(ID_TEXT_NO_FILL);
    EXPECT_EQ(CEffect::kNoFill, e.m_nFillType);
    EXPECT_FALSE(e.m_nFlags & CEffect::kFlagFill);
}

TEST_F(TextCommands, TheGradientFillIsChosenOverTheTextWithoutItsOldFillAndUnchangedSwitchesItOff)
{
    CPalOleObj* pText = AddText(CRect(100, 100, 900, 400));
    ASSERT_NE(nullptr, pText);
    CEffect& e = pText->m_effect;
    // A red fill in force, and a shadow.
    e.m_nFlags |= CEffect::kFlagFill | CEffect::kFlagShadow;
    // A fill already in force, in a colour that would stand out in the dialog's picture. The
    // shadow colour and offset are unusual values as well, so that they can be recognised when the
    // dialog shows them as its background and offset.
    e.m_nFillType = CEffect::kFillColour;
    e.m_crFill = kRed;
    e.m_crShadow = RGB(0, 200, 0);
    e.m_sizeShadow = CSize(3, 4);
    e.m_fillGradient = _FillEffect{kBlue, kRed, 0, 0, 0};
    CString title;
    // Begins at -1 and is set to 0 only inside the callback, so a dialog that never opened cannot
    // satisfy the check for no red pixels.
    int red = -1;
    COLORREF background = 0;
    CPoint offset;
    EXPECT_TRUE(AnswerDialog<CColorEffectDlg>(ID_TEXT_GRADIENT_FILL, [&](CColorEffectDlg& d) {
        d.GetWindowText(title);
        background = d.m_crBackground;
        offset = d.m_ptOffset;
        red = 0;
        if (const CDib* p = d.m_pPicture)
            for (int y = 0; y < p->GetImgHeight(); y += 2)
                for (int x = 0; x < p->GetImgWidth(); x += 2)
                    red += Near(PixelOf(*p, x, y), kRed, 40) ? 1 : 0;
        EXPECT_NE(nullptr, d.m_pMask);
        d.SelectPreview(2);
        Press(d, IDOK);
    }));
    CString expected;
    expected.LoadString(CColorEffectDlg::IDS_TITLE);
    EXPECT_EQ(expected, title);
    EXPECT_EQ(0, red) << "the text as it is, without the fill it had";
    EXPECT_EQ(RGB(0, 200, 0), background);
    EXPECT_EQ(CPoint(3, 4), offset);
    EXPECT_EQ(CEffect::kFillGradient, e.m_nFillType);
    EXPECT_TRUE(e.m_nFlags & CEffect::kFlagFill);
    EXPECT_EQ(FILL_MODE_DIAGONAL, e.m_fillGradient.nFillMode);
    EXPECT_EQ(0, e.m_fillGradient.nFillOrientation);
    EXPECT_EQ(kBlue, e.m_fillGradient.crBegin);

    // Cancelled: nothing changes.
    EXPECT_TRUE(AnswerDialog<CColorEffectDlg>(ID_TEXT_GRADIENT_FILL, [&](CColorEffectDlg& d) {
        d.SelectPreview(5);
        Press(d, IDCANCEL);
    }));
    EXPECT_EQ(FILL_MODE_DIAGONAL, e.m_fillGradient.nFillMode);
    EXPECT_EQ(CEffect::kFillGradient, e.m_nFillType);

    // Unchanged: the fill is switched off.
    EXPECT_TRUE(AnswerDialog<CColorEffectDlg>(ID_TEXT_GRADIENT_FILL, [&](CColorEffectDlg& d) {
        // Setting the box does not send the click that a user's press would, so it is pressed as
        // well for the dialog to act on it before OK.
        d.CheckDlgButton(CColorEffectDlg::IDC_UNCHANGED, BST_CHECKED);
        Press(d, CColorEffectDlg::IDC_UNCHANGED);
        Press(d, IDOK);
    }));
    EXPECT_EQ(CEffect::kNoFill, e.m_nFillType);
    EXPECT_FALSE(e.m_nFlags & CEffect::kFlagFill);
}

TEST_F(TextCommands, ForwardedCodesReachTheControlInPlaceAndTheOtherKindRefusesThemHarmlessly)
{
    // Nothing in place: nothing happens.
    Command(ID_IMAGE_GRAY);
    Command(ID_TEXT_CODE_2);

    CPalOleObj* pPicture = AddPicture(100, 100, 40, 30, kRed);
    ASSERT_NE(nullptr, pPicture);
    // Verb 0 is OLE's primary verb; here it activates the control in place, which the forwarded
    // commands need to find a target.
    ASSERT_TRUE(pPicture->GetItem()->DoVerb(0, &View()));
    ASSERT_EQ(pPicture->GetItem(), View().GetInPlaceItem());
    Command(ID_TEXT_CODE_2); // a text code to a picture control
    Command(ID_TEXT_CHOICE_2);
    Command(ID_IMAGE_GRAY);
    const CDib* pDib = pPicture->GetItem()->GetDibPointer();
    ASSERT_NE(nullptr, pDib);
    const COLORREF c = PixelOf(*pDib, 5, 5);
    // Pure red turned to grey has three equal channels. It also shows that the two text codes sent
    // before did not stop the picture control from taking its own.
    EXPECT_EQ(GetRValue(c), GetGValue(c));
    EXPECT_EQ(GetGValue(c), GetBValue(c));
    View().DeactivateInPlaceItem(FALSE);

    CPalOleObj* pText = AddText(CRect(300, 300, 900, 500));
    ASSERT_NE(nullptr, pText);
    ASSERT_TRUE(pText->GetItem()->DoVerb(0, &View()));
    ASSERT_EQ(pText->GetItem(), View().GetInPlaceItem());
    // The code switches bold over, so the state before is noted and only on or off is compared,
    // not the exact number that the control returns.
    const LONG before = pText->GetItem()->TextCommand(textctl::TXT_IS_BOLD);
    Command(ID_TEXT_CODE_2);
    EXPECT_NE(before != 0, pText->GetItem()->TextCommand(textctl::TXT_IS_BOLD) != 0);
    Command(ID_TEXT_CHOICE_2);
    EXPECT_EQ(2, pText->GetItem()->TextCommand(textctl::TXT_GET_ALIGN));
    // There is no value to compare afterwards: the check is that the text control refuses the code
    // and can still be deactivated normally.
    Command(ID_IMAGE_GRAY); // a picture code to a text control
    View().DeactivateInPlaceItem(FALSE);
}

} // namespace
