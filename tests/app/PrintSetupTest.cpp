// Print Setup: the setup dialog starts from the application's printer on the paper the next print
// uses (the page's, as Page Setup shows it); the printer chosen there is kept, and another paper
// is not kept but said so.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/app/RequestLog.h"
#include "view/PalView.h"

namespace printsetuptest {

using apptest::RequestLog;

// The application's device mode as it stands.
DEVMODE AppDevMode()
{
    // Without printer defaults the result is an all-zero DEVMODE. Otherwise the block is copied
    // while locked, giving a snapshot that a later setup cannot change; the before and after
    // comparisons depend on that.
    PRINTDLG pd{};
    DEVMODE dm{};
    if (!MvAppGetPrinterDeviceDefaults(&pd))
        return dm;
    std::memcpy(&dm, GlobalLock(pd.hDevMode), sizeof dm);
    GlobalUnlock(pd.hDevMode);
    return dm;
}

CString AppDeviceName()
{
    // A print dialog that is never shown gets the application's handles just to decode the device
    // name from them. Without printer defaults the name is empty, which the first test rejects
    // before comparing.
    PRINTDLG pd{};
    if (!MvAppGetPrinterDeviceDefaults(&pd))
        return {};
    CPrintDialog dlg(TRUE);
    dlg.m_pd.hDevMode = pd.hDevMode;
    dlg.m_pd.hDevNames = pd.hDevNames;
    return dlg.GetDeviceName();
}

// Runs a whole application, since Print Setup is reached by a command sent to its main window. The
// printer selection is reset before the application object is made and again after it is gone, so
// one test's choice does not reach the next.
class PrintSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::ClearProfile();
        MvAppSelectPrinter(nullptr, nullptr, TRUE); // each test starts from the default printer
        m_app = std::make_unique<apptest::TestApp>(apptest::MakeInstallation());
        ASSERT_TRUE(m_app->InitInstance());
    }
    void TearDown() override
    {
        m_app.reset();
        MvAppSelectPrinter(nullptr, nullptr, TRUE);
    }
    // SendMessage returns after the command is handled, so the log is complete when this returns.
    void RunSetup() { m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0); }
    std::unique_ptr<apptest::TestApp> m_app;
};

TEST_F(PrintSetup, ItOpensOnThePagesPaperAndAnotherPaperChosenIsNotKeptButSaidSo)
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_app->m_pMainWnd);
    auto* pView = pFrame ? dynamic_cast<CPalView*>(pFrame->GetActiveView()) : nullptr;
    ASSERT_NE(pView, nullptr);
    CPageType& page = pView->GetDocument()->m_pageType;
    const CString device = AppDeviceName();
    ASSERT_FALSE(device.IsEmpty());
    CString notKept;
    notKept.LoadString(26397);
    ASSERT_FALSE(notKept.IsEmpty());
    struct Case {
        short pageType, pageOrientation;
        int pageWidth, pageHeight;
        short shown, shownOrientation; // the paper Page Setup shows for the page
        int answer;
        short chosen, chosenOrientation;
        bool told;
    };
    // The default page (code A4, 6.4 x 4.8 inches) is a paper of its own size, lying.
    const Case cases[] = {
        {DMPAPER_A4, DMORIENT_PORTRAIT, 640, 480, DMPAPER_USER, DMORIENT_LANDSCAPE, IDOK, DMPAPER_USER,
         DMORIENT_LANDSCAPE, false},
        {DMPAPER_A4, DMORIENT_PORTRAIT, 640, 480, DMPAPER_USER, DMORIENT_LANDSCAPE, IDOK, DMPAPER_A5,
         DMORIENT_LANDSCAPE, true},
        {DMPAPER_A4, DMORIENT_PORTRAIT, 640, 480, DMPAPER_USER, DMORIENT_LANDSCAPE, IDOK, DMPAPER_A4,
         DMORIENT_PORTRAIT, true},
        {DMPAPER_A4, DMORIENT_PORTRAIT, 827, 1169, DMPAPER_A4, DMORIENT_PORTRAIT, IDOK, DMPAPER_A4,
         DMORIENT_LANDSCAPE, true},
        {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 1100, 850, DMPAPER_LETTER, DMORIENT_LANDSCAPE, IDCANCEL, DMPAPER_A3,
         DMORIENT_PORTRAIT, false},
        {DMPAPER_LETTER, DMORIENT_LANDSCAPE, 1100, 850, DMPAPER_LETTER, DMORIENT_LANDSCAPE, IDOK, DMPAPER_LETTER,
         DMORIENT_LANDSCAPE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pageType) + " page, " + std::to_string(c.chosen) + " chosen");
        page.m_nPaperType = c.pageType;
        page.m_nOrientation = c.pageOrientation;
        page.m_nPaperWidth = c.pageWidth;
        page.m_nPaperHeight = c.pageHeight;
        // Fills the case's choice into the print dialog; any other question, such as the notice
        // about the paper, gets OK. The log keeps the question as it was put, before these writes:
        // in the second case asked[0] still has DMPAPER_USER although A5 was filled in.
        RequestLog log([&](MvModalQuestion& q) {
            MvPrintDialogQuestion* p = MvAsPrintDialog(q);
            if (!p)
                return IDOK;
            p->paperSize = c.chosen;
            p->orientation = c.chosenOrientation;
            return c.answer;
        });
        const DEVMODE before = AppDevMode();
        RunSetup();
        ASSERT_GE(log.asked.size(), 1u);
        // The setup dialog, on the application's printer and the page's paper.
        EXPECT_EQ(log.asked[0].kind, MV_MODAL_PRINTDIALOG);
        EXPECT_TRUE(log.asked[0].print.setupOnly);
        EXPECT_EQ(log.asked[0].print.deviceName, device);
        EXPECT_EQ(log.asked[0].print.paperSize, c.shown);
        EXPECT_EQ(log.asked[0].print.orientation, c.shownOrientation);
        // Stops the test on a wrong count, because the next check reads the second entry.
        ASSERT_EQ(log.asked.size(), c.told ? 2u : 1u);
        if (c.told)
            EXPECT_EQ(log.asked[1].text, notKept);
        // Accepted, what the next print starts from is the page's paper still; cancelled, the
        // printer's settings are as they were.
        const DEVMODE dm = AppDevMode();
        // In the fourth case an A4 portrait page is answered with A4 landscape: the notice appears
        // and the device mode still says portrait.
        if (c.answer == IDOK) {
            EXPECT_EQ(dm.dmPaperSize, c.shown);
            EXPECT_EQ(dm.dmOrientation, c.shownOrientation);
        } else {
            EXPECT_EQ(std::memcmp(&before, &dm, sizeof dm), 0);
        }
        EXPECT_EQ(AppDeviceName(), device);
    }
}

TEST_F(PrintSetup, APrinterTheSystemLacksIsNotTaken)
{
    const CString device = AppDeviceName();
    // Only the printer name is changed, so the paper comes back as offered and no notice follows.
    // The answer is OK, yet the former printer stays.
    RequestLog log([](MvModalQuestion& q) {
        if (MvPrintDialogQuestion* p = MvAsPrintDialog(q))
            p->deviceName = "No Such Printer 9000";
        return IDOK;
    });
    RunSetup();
    ASSERT_EQ(log.asked.size(), 1u);
    EXPECT_EQ(AppDeviceName(), device);
}

TEST_F(PrintSetup, WithoutADisplayNobodyCanChooseAndTheSettingsStay)
{
    // No RequestLog answers for the user here, and the device mode must stay the same byte for
    // byte.
    const DEVMODE before = AppDevMode();
    RunSetup();
    const DEVMODE after = AppDevMode();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(PrintDialogSettings, DeviceNamesPointingOutsideTheirBlockAreNotRead)
{
    // A device-names block whose offsets run past its end: the dialog falls back to the default
    // printer instead of reading beyond the block.
    CPrintDialog defaults(TRUE);
    ASSERT_TRUE(defaults.GetDefaults());
    const CString defaultDevice = defaults.GetDeviceName();
    // DEVNAMES is four 16-bit words, 8 bytes, so 12 bytes are asked for. Offsets 4000 and 60000
    // lie far past them; the driver name at 8 starts inside but has no end there.
    HGLOBAL names = GlobalAlloc(GHND, sizeof(DEVNAMES) + 4);
    auto* dn = static_cast<DEVNAMES*>(GlobalLock(names));
    dn->wDriverOffset = sizeof(DEVNAMES);
    dn->wDeviceOffset = 4000;
    dn->wOutputOffset = 60000;
    char* tail = reinterpret_cast<char*>(dn) + sizeof(DEVNAMES);
    std::memcpy(tail, "abcd", 4); // no terminating zero either
    GlobalUnlock(names);

    CPrintDialog dlg(TRUE);
    dlg.m_pd.hDevMode = defaults.m_pd.hDevMode;
    dlg.m_pd.hDevNames = names;
    // The unreadable name comes out empty before DoModal; the same call afterwards gives the
    // default printer.
    EXPECT_EQ(dlg.GetDeviceName(), "");
    RequestLog log;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(log.asked.size(), 1u);
    EXPECT_EQ(log.asked[0].print.deviceName, defaultDevice);
    EXPECT_EQ(dlg.GetDeviceName(), defaultDevice);
    // The device mode handle came from defaults, so it is freed once, through dlg. The names are
    // also freed through dlg, whose handle DoModal may have exchanged; the names block of defaults
    // was not shared and needs its own call.
    GlobalFree(dlg.m_pd.hDevMode);
    GlobalFree(dlg.m_pd.hDevNames);
    GlobalFree(defaults.m_pd.hDevNames);
}

TEST(PrintDialogSettings, ThePrintDialogReturnsItsRangeAndCopiesOnlyWhenAccepted)
{
    CPrintDialog dlg(FALSE, PD_ALLPAGES);
    dlg.m_pd.nMinPage = 1;
    dlg.m_pd.nMaxPage = 9;
    {
        // Fills in the same range and copies as the accepted answer below, so the return value
        // alone makes the difference. The block ends this log before the next one is set up.
        RequestLog log([](MvModalQuestion& q) {
            MvPrintDialogQuestion* p = MvAsPrintDialog(q);
            p->flags |= PD_PAGENUMS | PD_COLLATE;
            p->fromPage = 2;
            p->toPage = 5;
            p->copies = 3;
            return IDCANCEL;
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        ASSERT_EQ(log.asked.size(), 1u);
        EXPECT_FALSE(log.asked[0].print.setupOnly);
        EXPECT_EQ(log.asked[0].print.maxPage, 9);
        // -1 means no page range is selected: the PD_PAGENUMS set in the cancelled answer did not
        // reach the dialog's flags.
        EXPECT_EQ(dlg.GetFromPage(), -1);
    }
    RequestLog log([](MvModalQuestion& q) {
        MvPrintDialogQuestion* p = MvAsPrintDialog(q);
        p->flags |= PD_PAGENUMS | PD_COLLATE;
        p->fromPage = 2;
        p->toPage = 5;
        p->copies = 3;
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFromPage(), 2);
    EXPECT_EQ(dlg.GetToPage(), 5);
    EXPECT_EQ(dlg.GetCopies(), 3);
    EXPECT_NE(dlg.m_pd.Flags & PD_COLLATE, 0u);
    EXPECT_FALSE(dlg.PrintToFile());
    GlobalFree(dlg.m_pd.hDevMode);
    GlobalFree(dlg.m_pd.hDevNames);
}

} // namespace printsetuptest
