// The insert-picture dialog on its real templates: the image page's folder, thumbnails clicked on
// either page, the tab that decides, and Enter in a page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dialogs/InsertPictureDlg.h"
#include "tests/common/TestSupport.h"
#include "tests/picdialogs/PicDialogFixture.h"

namespace {

using namespace picdlgtest;
using InsertDlg = Scripted<CInsertPictureDlg>;

// Shown by its owner (the dialog itself is not on screen yet while the script runs).
bool Shown(CWnd& page)
{
    return (page.GetStyle() & WS_VISIBLE) != 0;
}

class InsertPicture : public PicDialogFixture {
protected:
    // A click (or double click) on item i of a page's browser, as its list reports it.
    static void ClickItem(CImageBrowserDlg& browser, int i, UINT code = NM_CLICK)
    {
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = browser.m_listThumb.m_hWnd;
        nm.hdr.idFrom = CImageBrowserDlg::IDC_THUMB_LIST;
        nm.hdr.code = code;
        nm.iItem = i;
        browser.SendMessage(WM_NOTIFY, CImageBrowserDlg::IDC_THUMB_LIST, reinterpret_cast<LPARAM>(&nm));
    }
    static void ChooseTab(CInsertPictureDlg& d, int tab)
    {
        d.m_tab.SetCurSel(tab);
        NMHDR nm{d.m_tab.m_hWnd, static_cast<UINT_PTR>(CInsertPictureDlg::IDC_TAB), TCN_SELCHANGE};
        d.SendMessage(WM_NOTIFY, CInsertPictureDlg::IDC_TAB, reinterpret_cast<LPARAM>(&nm));
    }
};

// The remembered "Image Path" is a folder when this dialog wrote it and a picture file when File >
// Open did: the image page opens on the folder either way, and on the user's pictures folder when
// nothing is remembered or the path is gone; it writes back the folder it shows.
TEST_F(InsertPicture, TheImagePageOpensOnTheRememberedFolderOrPicturesFolder)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    const std::string pictures = mvtest::MakeTempDir("mypictures");
    {
        std::ofstream dirs(std::string(config) + "/user-dirs.dirs");
        dirs << "XDG_PICTURES_DIR=\"" << pictures << "\"\n";
    }
    const std::string folder = mvtest::MakeTempDir("pics");
    ASSERT_TRUE(WritePicture(folder + "/opened.bmp", 20, 10, RGB(200, 0, 0)));
    struct Case {
        const char* what;
        const char* remembered; // nullptr: nothing in the profile
        std::string shows;
    } cases[] = {
        {"nothing remembered", nullptr, pictures},
        {"a folder", folder.c_str(), folder},
        {"a picture opened by File > Open", nullptr, folder},
        {"a path that is gone", "/nonexistent/folder/gone.bmp", pictures},
    };
    const std::string opened = folder + "/opened.bmp";
    cases[2].remembered = opened.c_str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AfxGetApp()->WriteProfileString("LastPaths", "Image Path", c.remembered ? c.remembered : "");
        InsertDlg dlg([&](InsertDlg& d) {
            EXPECT_EQ(d.m_pImagePage->GetFolder(), CString(c.shows.c_str()));
            CString shown;
            d.m_pImagePage->GetDlgItemText(CImagePickPage::IDC_FOLDER, shown);
            EXPECT_EQ(shown, CString(c.shows.c_str()));
            EXPECT_EQ(d.m_pImagePage->m_browser.GetFolder(), CString(c.shows.c_str()));
        });
        dlg.DoModal();
        EXPECT_EQ(AfxGetApp()->GetProfileString("LastPaths", "Image Path", ""), CString(c.shows.c_str()));
    }
    // The opened picture's folder lists its pictures.
    AfxGetApp()->WriteProfileString("LastPaths", "Image Path", opened.c_str());
    InsertDlg listed([&](InsertDlg& d) { EXPECT_EQ(d.m_pImagePage->m_browser.m_files.GetCount(), 1); });
    listed.DoModal();
}

TEST_F(InsertPicture, TheImagePageShowsTheTabsAndRemembersTheChosenFolder)
{
    InsertDlg first([&](InsertDlg& d) {
        EXPECT_TRUE(Shown(*d.m_pImagePage));
        EXPECT_FALSE(Shown(*d.m_pFramePage));
        CString tab0 = d.m_tab.GetItemText(0), tab1 = d.m_tab.GetItemText(1);
        EXPECT_EQ(tab0, CString("Picture"));
        EXPECT_EQ(tab1, CString("Frame"));
    });
    first.DoModal();

    // The folder picker's choice is shown and remembered for the next time.
    const std::string chosen = mvtest::MakeTempDir("pics");
    Answer([&](MvModalQuestion& q) {
        q.fileName = chosen.c_str();
        return IDOK;
    });
    InsertDlg second([&](InsertDlg& d) {
        d.m_pImagePage->SendMessage(WM_COMMAND, MAKEWPARAM(CPictureLibrary::IDC_BROWSE, BN_CLICKED), 0);
        EXPECT_EQ(d.m_pImagePage->m_browser.GetFolder(), CString(chosen.c_str()));
    });
    second.DoModal();
    InsertDlg third([&](InsertDlg& d) { EXPECT_EQ(d.m_pImagePage->GetFolder(), CString(chosen.c_str())); });
    third.DoModal();
}

// Nothing chosen, nothing to insert: OK is greyed and Enter does not confirm, until a picture is
// clicked.
TEST_F(InsertPicture, OkWaitsForAChosenPicture)
{
    const std::string dir = mvtest::MakeTempDir("pics");
    ASSERT_TRUE(WritePicture(dir + "/a.bmp", 20, 10, RGB(200, 0, 0)));
    AfxGetApp()->WriteProfileString("LastPaths", "Image Path", dir.c_str());
    InsertDlg dlg([&](InsertDlg& d) {
        CWnd* ok = d.GetDlgItem(IDOK);
        ASSERT_NE(ok, nullptr);
        EXPECT_FALSE(ok->IsWindowEnabled());
        d.Press(IDOK);
        EXPECT_FALSE(d.Ended()) << "OK confirmed without a picture";
        d.m_pImagePage->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_FALSE(d.Ended()) << "Enter in the page confirmed without a picture";
        ClickItem(d.m_pImagePage->m_browser, 0);
        EXPECT_TRUE(ok->IsWindowEnabled());
        d.Press(IDOK);
        EXPECT_TRUE(d.Ended());
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPath, CString((dir + "/a.bmp").c_str()));
}

TEST_F(InsertPicture, TheTabAtOkDecidesAndThePathSurvivesTabsAndEnter)
{
    LinkStagedLibrary("frames");
    const std::string dir = mvtest::MakeTempDir("pics");
    ASSERT_TRUE(WritePicture(dir + "/a.bmp", 20, 10, RGB(200, 0, 0)));
    ASSERT_TRUE(WritePicture(dir + "/b.bmp", 20, 10, RGB(0, 200, 0)));
    AfxGetApp()->WriteProfileString("LastPaths", "Image Path", dir.c_str());
    InsertDlg dlg([&](InsertDlg& d) {
        CFramePickPage& frames = *d.m_pFramePage;
        EXPECT_EQ(frames.m_comboCategory.GetCount(), 4); // three categories and the own folder
        EXPECT_EQ(frames.m_library.m_strFolder, CString((m_install + "/frames/Classic").c_str()));

        ClickItem(d.m_pImagePage->m_browser, 1);
        EXPECT_EQ(d.m_strPath, CString((dir + "/b.bmp").c_str()));
        ChooseTab(d, 1);
        EXPECT_EQ(d.m_nTab, 1);
        EXPECT_FALSE(Shown(*d.m_pImagePage));
        EXPECT_TRUE(Shown(frames));
        EXPECT_EQ(d.m_strPath, CString((dir + "/b.bmp").c_str()));
        // Enter in the page confirms the dialog with what was chosen.
        frames.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(d.Ended());
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nTab, 1);
    EXPECT_EQ(dlg.m_strPath, CString((dir + "/b.bmp").c_str()));
}

TEST_F(InsertPicture, ADoubleClickOnAFrameConfirms)
{
    LinkStagedLibrary("frames");
    InsertDlg dlg([&](InsertDlg& d) {
        ChooseTab(d, 1);
        CImageBrowserDlg& browser = d.m_pFramePage->m_browser;
        ASSERT_EQ(browser.m_files.GetCount(), 4);
        ClickItem(browser, 0, NM_DBLCLK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nTab, 1);
    EXPECT_EQ(dlg.m_strPath.Left(static_cast<int>(m_install.size())), CString(m_install.c_str()));
    EXPECT_NE(dlg.m_strPath.Find("/frames/Classic/"), -1);
}

} // namespace
