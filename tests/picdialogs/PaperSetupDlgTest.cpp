// The page setup dialog on its real template: the paper table, orientation, typed sizes and
// margins, and what OK gives back.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/PaperSetupDlg.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;
using PaperDlg = Scripted<CPaperSetupDlg>;

class PaperSetup : public PicDialogFixture {
protected:
    // A dialog given a paper code (and size) with quarter-inch margins.
    int Run(short code, CSize size, const std::function<void(PaperDlg&)>& script, PaperDlg** out = nullptr)
    {
        m_dlg = std::make_unique<PaperDlg>(script);
        m_dlg->m_nGivenCode = code;
        m_dlg->m_sizeGiven = size;
        m_dlg->m_dLeft = m_dlg->m_dTop = m_dlg->m_dRight = m_dlg->m_dBottom = 0.5;
        return static_cast<int>(m_dlg->DoModal());
    }
    std::unique_ptr<PaperDlg> m_dlg;
};

TEST_F(PaperSetup, TheGivenCodeSelectsItsPaper)
{
    struct Case {
        short code;
        int entry;
        short back;
        const char* width;
        const char* height;
    } const cases[] = {
        {7, 6, 7, "7.250", "10.500"},
        {1, 8, 1, "8.500", "11.000"},
        {28, 3, 28, "6.378", "9.016"}, // C5 at its 229 mm
        {999, 0, 9, "8.268", "11.693"},
    };
    for (const Case& c : cases) {
        Run(c.code, CSize(0, 0), [&](PaperDlg& d) {
            EXPECT_EQ(d.m_comboPaper.GetCurSel(), c.entry) << c.code;
            EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_WIDTH), CString(c.width)) << c.code;
            EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_HEIGHT), CString(c.height)) << c.code;
            d.Press(IDOK);
            EXPECT_TRUE(d.Ended());
        });
        EXPECT_EQ(m_dlg->GetPaperCode(), c.back);
        const CSize size = m_dlg->GetPaperSize();
        EXPECT_EQ(size.cx, static_cast<int>(std::atof(c.width) * 1000 + 0.5)) << c.code;
    }
}

TEST_F(PaperSetup, AGivenSizeOpensOnItsCodesPaperOnlyWhenItIsThatPapersSize)
{
    struct Case {
        short code;
        CSize size; // thousandths, as the page gives it (page units x 10)
        int entry, orientation;
        short back;
    } const cases[] = {
        {9, CSize(8260, 11690), 0, 0, 9},                        // A4 to the page unit
        {9, CSize(11690, 8260), 0, 1, 9},                        // A4 lying
        {9, CSize(6400, 4800), CPaperSetupDlg::kCustom, 1, 9}, // the default page is no A4
        {1, CSize(8500, 11000), 8, 0, 1},
        {1, CSize(8600, 11000), CPaperSetupDlg::kCustom, 0, 1},
        {999, CSize(7000, 5000), CPaperSetupDlg::kCustom, 1, 999},
        {301, CSize(7000, 5000), CPaperSetupDlg::kCustom, 1, 301},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.size.cx) + "x" + std::to_string(c.size.cy));
        Run(c.code, c.size, [&](PaperDlg& d) {
            EXPECT_EQ(d.m_comboPaper.GetCurSel(), c.entry);
            EXPECT_EQ(d.m_nOrientation, c.orientation);
            d.Press(IDOK);
            EXPECT_TRUE(d.Ended());
        });
        EXPECT_EQ(m_dlg->GetPaperCode(), c.back);
        // OK at once gives the page its own size and code back, to the page unit.
        const CSize size = m_dlg->GetPaperSize();
        EXPECT_EQ(CSize(size.cx / 10, size.cy / 10), CSize(c.size.cx / 10, c.size.cy / 10));
    }
    // A paper chosen, or a size typed, on the page's own size gives the code of the choice.
    Run(9, CSize(6400, 4800), [&](PaperDlg& d) {
        d.m_comboPaper.SetCurSel(8);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CPaperSetupDlg::IDC_PAPER, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_comboPaper.m_hWnd));
        d.Press(IDOK);
    });
    EXPECT_EQ(m_dlg->GetPaperCode(), 1);
    Run(9, CSize(6400, 4800), [&](PaperDlg& d) {
        d.Type(CPaperSetupDlg::IDC_WIDTH, "7");
        d.Press(IDOK);
    });
    EXPECT_EQ(m_dlg->GetPaperCode(), 301);
    EXPECT_EQ(m_dlg->GetPaperSize(), CSize(7000, 4800));
}

TEST_F(PaperSetup, ACustomLandscapeSizeOpensAsCustomInLandscape)
{
    Run(301, CSize(11000, 8500), [&](PaperDlg& d) {
        EXPECT_EQ(d.m_comboPaper.GetCurSel(), CPaperSetupDlg::kCustom);
        EXPECT_EQ(d.m_nOrientation, 1);
        EXPECT_EQ(d.m_sizes[CPaperSetupDlg::kCustom], CSize(8500, 11000));
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_WIDTH), CString("11.000"));
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_HEIGHT), CString("8.500"));
        // Landscape twice stays landscape; portrait exchanges the sides back.
        d.Press(CPaperSetupDlg::IDC_LANDSCAPE);
        d.Press(CPaperSetupDlg::IDC_LANDSCAPE);
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_WIDTH), CString("11.000"));
        d.Press(CPaperSetupDlg::IDC_PORTRAIT);
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_WIDTH), CString("8.500"));
        EXPECT_EQ(d.m_nOrientation, 0);
    });
}

TEST_F(PaperSetup, TheScreenShowFollowsTheScreensProportions)
{
    Run(300, CSize(0, 0), [&](PaperDlg& d) {
        const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
        EXPECT_EQ(d.m_sizes[CPaperSetupDlg::kScreenShow], CSize(8268, static_cast<int>(8268LL * cx / cy)));
    });
}

TEST_F(PaperSetup, TypedSizesMakeThePaperCustomAndReachOk)
{
    Run(1, CSize(0, 0), [&](PaperDlg& d) {
        d.Type(CPaperSetupDlg::IDC_WIDTH, "0.5");
        ASSERT_EQ(d.GetFocus(), d.GetDlgItem(CPaperSetupDlg::IDC_WIDTH));
        EXPECT_EQ(d.m_comboPaper.GetCurSel(), CPaperSetupDlg::kCustom);
        EXPECT_EQ(d.m_sizes[CPaperSetupDlg::kCustom].cx, 1000); // below 1 inch counts as 1
        d.Type(CPaperSetupDlg::IDC_WIDTH, "9.5");
        d.Type(CPaperSetupDlg::IDC_HEIGHT, "12.25");
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_WIDTH), CString("9.5")); // the box keeps the typing
        d.Press(IDOK);
        EXPECT_TRUE(d.Ended());
    });
    EXPECT_EQ(m_dlg->GetPaperSize(), CSize(9500, 12250));
    EXPECT_EQ(m_dlg->GetPaperCode(), 301);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(PaperSetup, ProgrammaticRewritesDoNotMakeThePaperCustom)
{
    Run(9, CSize(0, 0), [&](PaperDlg& d) {
        d.GetDlgItem(CPaperSetupDlg::IDC_PAPER)->SetFocus();
        d.m_comboPaper.SetCurSel(8);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CPaperSetupDlg::IDC_PAPER, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(d.m_comboPaper.m_hWnd));
        EXPECT_EQ(d.m_comboPaper.GetCurSel(), 8);
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_HEIGHT), CString("11.000"));
    });
}

TEST_F(PaperSetup, MarginsMustLeaveRoomOnThePageAsShown)
{
    const CString noRoom = [] {
        CString s;
        s.LoadString(CPaperSetupDlg::IDS_NO_ROOM);
        return s;
    }();
    // Letter portrait: 4 + 4.5 on 8.5 inches leaves nothing.
    Run(1, CSize(0, 0), [&](PaperDlg& d) {
        d.Type(CPaperSetupDlg::IDC_LEFT, "4");
        EXPECT_DOUBLE_EQ(d.m_dLeft, 4.0);
        d.Type(CPaperSetupDlg::IDC_RIGHT, "4.5");
        EXPECT_DOUBLE_EQ(d.m_dRight, -1.0);
        d.Press(IDOK);
        EXPECT_FALSE(d.Ended());
        // Mending the left one clears the refusal of the right one.
        d.Type(CPaperSetupDlg::IDC_LEFT, "1");
        EXPECT_DOUBLE_EQ(d.m_dRight, 4.5);
    });
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], noRoom);

    // Letter landscape: the page is 8.5 high, so top 5 and bottom 5 do not fit, in the handler
    // and at OK alike; 5 + 5 across the 11-inch width do.
    m_messages.clear();
    Run(1, CSize(0, 0), [&](PaperDlg& d) {
        d.Press(CPaperSetupDlg::IDC_LANDSCAPE);
        d.Type(CPaperSetupDlg::IDC_TOP, "5");
        d.Type(CPaperSetupDlg::IDC_BOTTOM, "5");
        EXPECT_DOUBLE_EQ(d.m_dBottom, -1.0);
        d.Type(CPaperSetupDlg::IDC_LEFT, "5");
        d.Type(CPaperSetupDlg::IDC_RIGHT, "5");
        EXPECT_DOUBLE_EQ(d.m_dRight, 5.0);
        d.Press(IDOK);
        EXPECT_FALSE(d.Ended());
    });
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], noRoom);
}

TEST_F(PaperSetup, SmallMarginsAreRaisedWhenTheUserAgrees)
{
    Answer([](MvModalQuestion&) { return IDYES; });
    Run(9, CSize(0, 0), [&](PaperDlg& d) {
        d.Type(CPaperSetupDlg::IDC_TOP, "0.1");
        d.Type(CPaperSetupDlg::IDC_LEFT, "0.1");
        d.Press(IDOK);
        EXPECT_FALSE(d.Ended()); // Yes shows the new values and stays
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_TOP).Left(4), CString("0.25"));
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_LEFT).Left(4), CString("0.25"));
        EXPECT_EQ(d.Text(CPaperSetupDlg::IDC_RIGHT).Left(3), CString("0.5"));
        d.Press(IDOK);
        EXPECT_TRUE(d.Ended());
    });
    ASSERT_EQ(m_messages.size(), 1u);
    CString ask;
    ask.LoadString(CPaperSetupDlg::IDS_SMALL_MARGINS);
    EXPECT_EQ(m_messages[0], ask);
    RECT m;
    m_dlg->GetMargins(&m);
    EXPECT_EQ(m.left, 250);
    EXPECT_EQ(m.top, 250);
    EXPECT_EQ(m.right, 500);

    // No goes on with the small margins.
    m_messages.clear();
    Answer([](MvModalQuestion&) { return IDNO; });
    Run(9, CSize(0, 0), [&](PaperDlg& d) {
        d.Type(CPaperSetupDlg::IDC_BOTTOM, "0.1");
        d.Press(IDOK);
        EXPECT_TRUE(d.Ended());
    });
    m_dlg->GetMargins(&m);
    EXPECT_EQ(m.bottom, 100);
}

TEST_F(PaperSetup, ThePreviewShowsThePageAndItsShadow)
{
    Run(1, CSize(0, 0), [&](PaperDlg& d) {
        Canvas canvas(120, 160);
        d.DrawPreview(canvas.DC(), CRect(0, 0, 100, 140));
        // Letter is taller than wide: the page spans the height, centred across.
        const double k = 11.0 / 8.5;
        const int half = static_cast<int>(100 / k / 2);
        EXPECT_TRUE(Near(canvas.Pixel(50, 70), RGB(255, 255, 255)));
        EXPECT_TRUE(Near(canvas.Pixel(50 - half - 3, 70), GetSysColor(COLOR_BTNFACE)));
        EXPECT_TRUE(Near(canvas.Pixel(50 + half + 5, 70), GetSysColor(COLOR_BTNSHADOW)));
    });
}

} // namespace
