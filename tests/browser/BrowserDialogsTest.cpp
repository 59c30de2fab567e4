// The browser's file dialogs driven as a user does: typed fields, spins, ticks and choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "browser/FileInfoDlg.h"
#include "browser/ImageFormatDlg.h"
#include "browser/ImageSizeDlg.h"
#include "browser/RenameDlg.h"
#include "tests/app/AppTestSupport.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/RefusedOk.h"
#include "tests/common/TestSupport.h"

namespace {

// Creates the browser's dialogs without showing a modal loop, changes their controls as typing and
// clicking would, and compares the control texts and members that result; the last test instead
// runs dialogs modally under an owner. The fixture's modal hook answers message boxes with IDOK
// and counts them, so a refused value neither blocks the run nor passes unseen. Text reads a
// control back, and Spin imitates a spin button's notification.
class BrowserDialogsTest : public testing::Test {
protected:
    BrowserDialogsTest() : m_app(apptest::MakeInstallation())
    {
        m_app.SetUpWithoutWindows();
        MvSetModalHook([this](MvModalQuestion& q) {
            if (q.kind == MV_MODAL_MESSAGEBOX)
                ++m_refusals;
            // Only message boxes are answered here; other questions are handed back with
            // MV_MODAL_ASK_USER.
            return q.kind == MV_MODAL_MESSAGEBOX ? IDOK : MV_MODAL_ASK_USER;
        });
    }
    // The hook captured this, so it must be removed before the fixture's members go.
    ~BrowserDialogsTest() override { MvSetModalHook(nullptr); }

    static CString Text(CDialog& dlg, int id)
    {
        CString s;
        dlg.GetDlgItemText(id, s);
        return s;
    }
    // Sends the notification straight to the dialog, so the spin control itself does not move. A
    // positive delta lowers the field and a negative one raises it, as the rename test shows.
    static void Spin(CDialog& dlg, int id, int delta)
    {
        NMUPDOWN nm{};
        nm.hdr.hwndFrom = dlg.GetDlgItem(id)->m_hWnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(id);
        nm.hdr.code = UDN_DELTAPOS;
        nm.iDelta = delta;
        dlg.SendMessage(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&nm));
    }

    apptest::TestApp m_app;
    // Message boxes answered so far; a test sets it to 0 before the step it wants to measure.
    int m_refusals = 0;
};

TEST_F(BrowserDialogsTest, RenamePreviewsFollowTheFields)
{
    // The prefix is the file name without its trailing digits, or "aaa" when nothing else is left.
    // Ten names from 0 get two digits though the last number is 9, and ten from 95 end at 104, so
    // the first is padded to x095.
    struct Case {
        const char* firstPath;
        int count, start;
        const char* prefix;
        int digits;
        const char* first;
        const char* last;
    } cases[] = {
        {"/p/holiday012.jpg", 5, 0, "holiday", 1, "holiday0", "holiday4"},
        {"/p/123.jpg", 10, 0, "aaa", 2, "aaa00", "aaa09"},
        {"/p/x.jpg", 10, 95, "x", 3, "x095", "x104"},
    };
    for (const Case& c : cases) {
        // The members are set before Create, which works out the prefix, the digit count and both
        // previews from them.
        CRenameDlg dlg;
        dlg.m_nCount = c.count;
        dlg.m_nStart = c.start;
        dlg.m_strFirstPath = c.firstPath;
        ASSERT_TRUE(dlg.Create(CRenameDlg::IDD, nullptr));
        EXPECT_EQ(dlg.m_strPrefix, c.prefix) << c.firstPath;
        EXPECT_EQ(dlg.m_nDigits, c.digits) << c.firstPath;
        EXPECT_EQ(Text(dlg, CRenameDlg::IDC_FIRST), c.first) << c.firstPath;
        EXPECT_EQ(Text(dlg, CRenameDlg::IDC_LAST), c.last) << c.firstPath;
        dlg.DestroyWindow();
    }

    CRenameDlg dlg;
    dlg.m_nCount = 3;
    dlg.m_strFirstPath = "/p/img7.png";
    ASSERT_TRUE(dlg.Create(CRenameDlg::IDD, nullptr));
    dlg.SetDlgItemText(CRenameDlg::IDC_PREFIX, "trip");
    EXPECT_EQ(Text(dlg, CRenameDlg::IDC_FIRST), "trip0");
    dlg.SetDlgItemText(CRenameDlg::IDC_START, "8");
    // Three names from 8 are 8, 9 and 10.
    EXPECT_EQ(Text(dlg, CRenameDlg::IDC_LAST), "trip10");
    // The start spin stops at 0; the digit spin stays within the least count and 9.
    Spin(dlg, CRenameDlg::IDC_START_SPIN, 20);
    // 8 less 20 would be -12, so the value is held at 0.
    EXPECT_EQ(dlg.m_nStart, 0);
    EXPECT_EQ(Text(dlg, CRenameDlg::IDC_START), "0");
    Spin(dlg, CRenameDlg::IDC_DIGITS_SPIN, -20);
    EXPECT_EQ(dlg.m_nDigits, 9);
    Spin(dlg, CRenameDlg::IDC_DIGITS_SPIN, 20);
    // With the start back at 0, three names end at 2 and one digit is enough.
    EXPECT_EQ(dlg.m_nDigits, 1);
    EXPECT_EQ(Text(dlg, CRenameDlg::IDC_FIRST), "trip0");
    // A start out of range is refused and the last good one comes back.
    dlg.SetDlgItemText(CRenameDlg::IDC_START, "5");
    m_refusals = 0;
    dlg.SetDlgItemText(CRenameDlg::IDC_START, "20000000");
    // At least one message is required; the exact number does not matter here.
    EXPECT_GE(m_refusals, 1);
    EXPECT_EQ(dlg.m_nStart, 5);
    EXPECT_EQ(Text(dlg, CRenameDlg::IDC_START), "5");
    // A digit count of 0 typed by hand gives names without numbers.
    dlg.SetDlgItemText(CRenameDlg::IDC_DIGITS, "0");
    EXPECT_EQ(Text(dlg, CRenameDlg::IDC_FIRST), "trip");
    dlg.DestroyWindow();
}

TEST_F(BrowserDialogsTest, SizeFieldsAreCoupledByTheSourceProportions)
{
    CImageSizeDlg dlg;
    // The source size fixes the proportion, 4 to 3 here, and the other pair is what the fields
    // start with.
    dlg.m_nSourceWidth = dlg.m_nWidth = 400;
    dlg.m_nSourceHeight = dlg.m_nHeight = 300;
    dlg.SetCaption("Resize picture");
    ASSERT_TRUE(dlg.Create(CImageSizeDlg::IDD, nullptr));
    CString caption;
    dlg.GetWindowText(caption);
    EXPECT_EQ(caption, "Resize picture");
    dlg.SetDlgItemText(CImageSizeDlg::IDC_WIDTH, "200");
    EXPECT_EQ(Text(dlg, CImageSizeDlg::IDC_HEIGHT), "150");
    dlg.SetDlgItemText(CImageSizeDlg::IDC_HEIGHT, "100");
    // 100 * 400 / 300 is 133.3, shown as 133.
    EXPECT_EQ(Text(dlg, CImageSizeDlg::IDC_WIDTH), "133");

    // Without the tick the fields are free; ticking again takes the height from the width.
    dlg.CheckDlgButton(CImageSizeDlg::IDC_KEEP_RATIO, BST_UNCHECKED);
    // CheckDlgButton changes the tick but sends no BN_CLICKED, so the dialog would not learn of it
    // without this message.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CImageSizeDlg::IDC_KEEP_RATIO, BN_CLICKED),
                    reinterpret_cast<LPARAM>(dlg.GetDlgItem(CImageSizeDlg::IDC_KEEP_RATIO)->m_hWnd));
    dlg.SetDlgItemText(CImageSizeDlg::IDC_WIDTH, "50");
    // This also shows that the width of 133 written above did not feed back into the height, which
    // would then be 99.
    EXPECT_EQ(Text(dlg, CImageSizeDlg::IDC_HEIGHT), "100");
    dlg.CheckDlgButton(CImageSizeDlg::IDC_KEEP_RATIO, BST_CHECKED);
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CImageSizeDlg::IDC_KEEP_RATIO, BN_CLICKED),
                    reinterpret_cast<LPARAM>(dlg.GetDlgItem(CImageSizeDlg::IDC_KEEP_RATIO)->m_hWnd));
    // 50 * 300 / 400 is 37.5, and the fraction is dropped.
    EXPECT_EQ(Text(dlg, CImageSizeDlg::IDC_HEIGHT), "37");
    dlg.DestroyWindow();

    // The batch's dialog: 100 x 100 and no coupling even with the tick.
    CImageSizeDlg batch;
    // No source size was given, so there is no proportion to keep.
    ASSERT_TRUE(batch.Create(CImageSizeDlg::IDD, nullptr));
    EXPECT_EQ(Text(batch, CImageSizeDlg::IDC_HEIGHT), "100");
    batch.SetDlgItemText(CImageSizeDlg::IDC_WIDTH, "640");
    EXPECT_EQ(Text(batch, CImageSizeDlg::IDC_HEIGHT), "100");
    batch.DestroyWindow();
}

TEST_F(BrowserDialogsTest, FormatDialogStartsAtJpegAndNamesTheChoice)
{
    CImageFormatDlg dlg;
    EXPECT_EQ(dlg.GetFormatName(), "JPG");
    ASSERT_TRUE(dlg.Create(CImageFormatDlg::IDD, nullptr));
    EXPECT_EQ(dlg.IsDlgButtonChecked(6263), BST_CHECKED);
    dlg.CheckRadioButton(6250, 6266, 6264);
    // The radio button alone does not change the name; UpdateData moves the choice into the member
    // that GetFormatName reads.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.GetFormatName(), "TIFF");
    // WebP and JPEG XL follow, offered as the image library here writes them.
    for (const auto& [index, button, name] : {std::tuple{7, 6267, "WEBP"}, std::tuple{8, 6268, "JXL"}}) {
        // The index is set directly, without touching the buttons, since the name depends on the
        // member alone.
        dlg.m_nFormat = index;
        EXPECT_EQ(dlg.GetFormatName(), name);
        ASSERT_NE(dlg.GetDlgItem(button), nullptr);
        EXPECT_TRUE(dlg.GetDlgItem(button)->IsWindowEnabled()) << name;
    }
    // One past the last format gives an empty name.
    dlg.m_nFormat = 9;
    EXPECT_EQ(dlg.GetFormatName(), "");
    dlg.DestroyWindow();
}

} // namespace

namespace {

TEST_F(BrowserDialogsTest, FileInformationCountsInSixtyFourBits)
{
    const std::string dir = mvtest::MakeTempDir("info");
    // Two sparse files of 3 GiB: 6 GiB in all, past what 32 bits hold.
    std::vector<CString> paths;
    for (const char* n : {"/a.jpg", "/b.jpg"}) {
        const std::string p = dir + n;
        // The comma operator makes the file exist before resize_file extends it. The ull suffix is
        // needed because 3 << 30 does not fit a 32-bit int.
        std::filesystem::resize_file((mvtest::WriteFile(p, "x"), p), 3ull << 30);
        paths.emplace_back(p.c_str());
    }
    // Cut to 32 bits, the sum would read 2,147,483,648.
    EXPECT_EQ(CFileInfoDlg::TotalSizeText(paths), "6,442,450,944 bytes");
    EXPECT_EQ(CFilePropertiesDlg::Thousands(1234567), "1,234,567");
    EXPECT_EQ(CFilePropertiesDlg::Thousands(999), "999");
    EXPECT_EQ(CFilePropertiesDlg::Thousands(0), "0");
}

TEST_F(BrowserDialogsTest, PicturePropertiesFromHeaderAndFile)
{
    const std::string dir = mvtest::MakeTempDir("props");
    ASSERT_TRUE(browsertest::WriteBmp(dir + "/p.bmp", 98, 98, browsertest::kRed));
    CFilePropertiesDlg dlg;
    ASSERT_TRUE(dlg.Fill((dir + "/p.bmp").c_str()));
    EXPECT_EQ(dlg.m_strWidth, "98 pixels");
    EXPECT_EQ(dlg.m_strHeight, "98 pixels");
    EXPECT_EQ(dlg.m_nBitDepth, 24);
    // A row of 98 pixels at 3 bytes is 294 bytes, padded to 296; 98 rows make 29,008 bytes, or 28
    // whole units of 1024.
    EXPECT_EQ(dlg.m_strImageSize, "28 Kbytes"); // 29,008 bytes
    // This is the size on disk, headers included, so it differs from the image size above.
    EXPECT_EQ(dlg.m_strFileSize, CFilePropertiesDlg::Thousands(std::filesystem::file_size(dir + "/p.bmp")) + " bytes");
    EXPECT_EQ(dlg.m_strPath, CString((dir + "/p.bmp").c_str()));
    EXPECT_EQ(dlg.m_strDate.GetLength(), 17) << dlg.m_strDate.GetString(); // "mm/dd/yy hh:mm AM"

    // A small picture shows its bytes.
    ASSERT_TRUE(browsertest::WriteBmp(dir + "/s.bmp", 4, 4, browsertest::kRed));
    ASSERT_TRUE(dlg.Fill((dir + "/s.bmp").c_str()));
    // Four pixels at 3 bytes make 12 bytes, which need no padding, and four rows make 48. The
    // dialog is filled a second time here, so the old values must be replaced.
    EXPECT_EQ(dlg.m_strImageSize, "48 bytes");
    // Only a file that is not there shows nothing.
    CFilePropertiesDlg none;
    EXPECT_FALSE(none.Fill((dir + "/gone.jpg").c_str()));
    EXPECT_FALSE(none.Fill(""));
}

TEST_F(BrowserDialogsTest, ADamagedOrEmptyFileShowsItsNameSizeAndDateWithEmptyPictureFields)
{
    const std::string dir = mvtest::MakeTempDir("props-bad");
    ASSERT_TRUE(mvtest::WriteFile(dir + "/junk.jpg", "junk"));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/empty.png", ""));
    for (const auto& c : {std::pair{"junk.jpg", "4 bytes"}, std::pair{"empty.png", "0 bytes"}}) {
        SCOPED_TRACE(c.first);
        const std::string path = dir + "/" + c.first;
        CFilePropertiesDlg dlg;
        // Fill succeeds as long as the file exists, even when no picture can be read from it.
        ASSERT_TRUE(dlg.Fill(path.c_str()));
        EXPECT_EQ(dlg.m_strPath, CString(path.c_str()));
        EXPECT_EQ(dlg.m_strFileSize, c.second);
        EXPECT_EQ(dlg.m_strDate.GetLength(), 17) << dlg.m_strDate.GetString();
        // The dialog on its template: the file's fields filled, the picture's empty (no zeros).
        ASSERT_TRUE(dlg.Create(CFilePropertiesDlg::IDD, nullptr)) << "the template exists";
        // Writes the members to the controls, which the checks below read.
        dlg.UpdateData(FALSE);
        CString text;
        dlg.GetDlgItemText(26037, text);
        EXPECT_EQ(text, CString(path.c_str()));
        dlg.GetDlgItemText(26035, text);
        EXPECT_EQ(text, c.second);
        // These are the picture's controls; a 0 in one of them would look like a measured value.
        for (const int id : {26032, 26033, 26034, 26310, 26311, 240}) {
            dlg.GetDlgItemText(id, text);
            EXPECT_TRUE(text.IsEmpty()) << id << ": " << text.GetString();
        }
        dlg.DestroyWindow();
    }
}

} // namespace

namespace {

// A value the dialog refuses keeps it up with its message, which belongs to the dialog; the
// owner takes input again once the mended value is taken.
TEST_F(BrowserDialogsTest, ARefusedValueKeepsTheDialogUpAndItsOwnerComesBack)
{
    using Owner = mvtest::RefusalOwner;
    struct Case {
        const char* name;
        // A factory, because the dialog needs the owner at construction and the owner is created
        // after the table.
        std::function<std::unique_ptr<CDialog>(CWnd*)> make;
        int field;
        const char* refused;
        const char* taken;
    };
    const Case cases[] = {
        {"rename: too many digits",
         [](CWnd* owner) {
             auto dlg = std::make_unique<CRenameDlg>(owner);
             dlg->m_nCount = 3;
             dlg->m_strFirstPath = "/pictures/trip1.jpg";
             return std::unique_ptr<CDialog>(std::move(dlg));
         },
         CRenameDlg::IDC_DIGITS, "12", "3"},
        {"picture size: no width", [](CWnd* owner) { return std::unique_ptr<CDialog>(new CImageSizeDlg(owner)); },
         CImageSizeDlg::IDC_WIDTH, "0", "640"},
    };
    // One owner serves both rows, so the first dialog must leave it usable for the second.
    Owner owner;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make(&owner);
        // Run gets two rounds: the refused value with OK, which must leave the dialog up, then the
        // good value with OK, which ends it.
        mvtest::ExpectRefusalKeptTheDialog(
            owner.Run(*dlg, Owner::TypeThenOk({{c.field, c.refused}}), Owner::TypeThenOk({{c.field, c.taken}})));
    }
}

} // namespace
