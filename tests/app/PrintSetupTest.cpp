// Print Setup: the setup dialog starts from the application's printer and its choice, and only
// an accepted one, goes back there.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/app/AppTestSupport.h"
#include "tests/app/RequestLog.h"

namespace printsetuptest {

using apptest::RequestLog;

// The application's device mode as it stands.
DEVMODE AppDevMode()
{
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
    PRINTDLG pd{};
    if (!MvAppGetPrinterDeviceDefaults(&pd))
        return {};
    CPrintDialog dlg(TRUE);
    dlg.m_pd.hDevMode = pd.hDevMode;
    dlg.m_pd.hDevNames = pd.hDevNames;
    return dlg.GetDeviceName();
}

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
    void RunSetup() { m_app->m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP, 0); }
    std::unique_ptr<apptest::TestApp> m_app;
};

TEST_F(PrintSetup, TheChosenPaperAndOrientationBecomeTheApplicationsAndCancelChangesNothing)
{
    const DEVMODE before = AppDevMode();
    const CString device = AppDeviceName();
    ASSERT_FALSE(device.IsEmpty());
    struct Case {
        int answer;
        short paper, width, length; // width and length only for DMPAPER_USER
        short orientation;
        short wantPaper, wantWidth, wantLength; // tenths of a millimetre
    };
    const Case cases[] = {
        {IDOK, DMPAPER_A5, 0, 0, DMORIENT_LANDSCAPE, DMPAPER_A5, 1480, 2100},
        {IDCANCEL, DMPAPER_LETTER, 0, 0, DMORIENT_PORTRAIT, DMPAPER_A5, 1480, 2100},
        {IDOK, DMPAPER_LETTER, 0, 0, DMORIENT_PORTRAIT, DMPAPER_LETTER, 2159, 2794},
        {IDOK, DMPAPER_USER, 1000, 1500, DMORIENT_LANDSCAPE, DMPAPER_USER, 1000, 1500},
        {IDCANCEL, DMPAPER_A3, 0, 0, DMORIENT_PORTRAIT, DMPAPER_USER, 1000, 1500},
    };
    short lastOrientation = before.dmOrientation;
    short lastPaper = before.dmPaperSize;
    for (const Case& c : cases) {
        RequestLog log([&](MvModalQuestion& q) {
            MvPrintDialogQuestion* p = MvAsPrintDialog(q);
            if (!p)
                return IDCANCEL;
            p->paperSize = c.paper;
            p->paperWidth = c.width;
            p->paperLength = c.length;
            p->orientation = c.orientation;
            return c.answer;
        });
        RunSetup();
        ASSERT_EQ(log.asked.size(), 1u);
        // The setup dialog, started from what the application holds now.
        EXPECT_EQ(log.asked[0].kind, MV_MODAL_PRINTDIALOG);
        EXPECT_TRUE(log.asked[0].print.setupOnly);
        EXPECT_EQ(log.asked[0].print.deviceName, device);
        EXPECT_EQ(log.asked[0].print.paperSize, lastPaper);
        EXPECT_EQ(log.asked[0].print.orientation, lastOrientation);

        const DEVMODE dm = AppDevMode();
        const bool accepted = c.answer == IDOK;
        EXPECT_EQ(dm.dmPaperSize, c.wantPaper) << c.paper;
        EXPECT_EQ(dm.dmPaperWidth, c.wantWidth) << c.paper;
        EXPECT_EQ(dm.dmPaperLength, c.wantLength) << c.paper;
        EXPECT_EQ(dm.dmOrientation, accepted ? c.orientation : lastOrientation) << c.paper;
        EXPECT_EQ((dm.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) != 0, c.wantPaper == DMPAPER_USER);
        EXPECT_STREQ(dm.dmDeviceName, device.Left(CCHDEVICENAME - 1).GetString());
        EXPECT_EQ(AppDeviceName(), device);
        lastOrientation = dm.dmOrientation;
        lastPaper = dm.dmPaperSize;
    }
}

TEST_F(PrintSetup, APrinterTheSystemLacksIsNotTaken)
{
    const CString device = AppDeviceName();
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
    EXPECT_EQ(dlg.GetDeviceName(), "");
    RequestLog log;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(log.asked.size(), 1u);
    EXPECT_EQ(log.asked[0].print.deviceName, defaultDevice);
    EXPECT_EQ(dlg.GetDeviceName(), defaultDevice);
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
