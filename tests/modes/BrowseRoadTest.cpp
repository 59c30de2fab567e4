// The browse road of the real editor on a folder of real photographs: the folder chosen in the
// tree lists in the browser pane, the thumbnails are made and kept in the cache, a click previews,
// next, previous and the slide show step round, a double-click puts the photograph on the page and
// the selected one opens for cutting out; the preview goes full screen and back.
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browser/FileItem.h"
#include "document/PalDoc.h"
#include "frame/MainFrm.h"
#include "platform/window/QtWindow.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/MessagePump.h"
#include "tests/modes/ModesTestSupport.h"
#include "view/PalView.h"

namespace browseroadtest {

namespace fs = std::filesystem;
using modestest::RecordingCmdUI;

class BrowseRoad : public modestest::EditorTest {
protected:
    void SetUp() override
    {
        modestest::EditorTest::SetUp();
        m_view = dynamic_cast<CPalView*>(m_frame->GetActiveView());
        ASSERT_NE(nullptr, m_view);
        m_photos = m_dir + "/Trip/photos";
        fs::create_directories(m_photos);
        fs::copy_file(MIROVEL_TEST_DATA "/Garden.jpg", m_photos + "/a-garden.jpg");
        fs::copy_file(MIROVEL_TEST_DATA "/LadyBird.jpg", m_photos + "/b-ladybird.jpg");
        ASSERT_FALSE(modestest::WritePicture(m_photos + "/c-disc.bmp", 120, 80).empty());
        ASSERT_TRUE(mvtest::WriteFile(m_photos + "/notes.txt", "not a picture\n"));
    }
    void Notify(CImageBrowserDlg& panel, UINT code, int item)
    {
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = panel.m_listThumb.m_hWnd;
        nm.hdr.idFrom = CImageBrowserDlg::IDC_THUMB_LIST;
        nm.hdr.code = code;
        nm.iItem = item;
        panel.SendMessage(WM_NOTIFY, CImageBrowserDlg::IDC_THUMB_LIST, reinterpret_cast<LPARAM>(&nm));
    }
    // The name of the picture the preview shows, with its size.
    std::string Previewed()
    {
        CImageWnd& image = m_frame->m_dlgPreviewPane.m_wndViewer.m_wndImage;
        LONG w = 0, h = 0;
        image.GetImageSize(&w, &h);
        return fs::path(image.GetImageFile().GetString()).filename().string() + " " + std::to_string(w) + "x" +
               std::to_string(h);
    }
    // The thumbnail cache: the user's own, never beside the program.
    static std::string CacheRoot() { return std::string(std::getenv("XDG_CACHE_HOME")) + "/mirovel/ThumDB"; }
    // The cache's record of a picture: one regular file of the record's size under the cache root.
    bool Cached(const std::string& name)
    {
        std::error_code ec;
        const fs::path root(CacheRoot());
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->path().filename() == name + "tb" && it->is_regular_file() && it->file_size() == 29016)
                return true;
        return false;
    }
    // Whether thumbnail cell i shows the disc picture's dark middle (the empty frame does not).
    bool ShowsDisc(CImageBrowserDlg& panel, int i)
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap target;
        target.CreateBitmap(103, 103, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&target);
        panel.m_imlThumbs.Draw(&dc, i, CPoint(0, 0), ILD_NORMAL);
        const COLORREF c = dc.GetPixel(51, 51);
        dc.SelectObject(old);
        return std::abs(GetRValue(c) - 160) < 8 && std::abs(GetGValue(c) - 40) < 8 && std::abs(GetBValue(c) - 30) < 8;
    }
    static std::string Text(const CRect& r)
    {
        return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
               ", " + std::to_string(r.bottom) + ")";
    }
    static CRect Shown(CWnd& w)
    {
        CRect r(0, 0, 0, 0);
        if (w.IsWindowVisible())
            w.GetWindowRect(&r);
        return r;
    }
    // Browse mode's panes as the user sees them: the folders, the browser and the preview inside the
    // main window, left to right, the preview taking what the other two leave. The preview pane's
    // rectangle.
    CRect ExpectSideBySide()
    {
        CRect client;
        m_frame->GetClientRect(&client);
        m_frame->ClientToScreen(&client);
        const CRect folders = Shown(m_frame->m_dlgFolderPane), list = Shown(m_frame->m_dlgBrowserBar),
                    preview = Shown(m_frame->m_dlgPreviewPane);
        for (const CRect& r : {folders, list, preview}) {
            EXPECT_FALSE(r.IsRectEmpty());
            EXPECT_EQ(r, r & client) << "a pane reaches out of the window: " << Text(r) << " in " << Text(client);
        }
        EXPECT_LE(folders.right, list.left);
        EXPECT_LE(list.right, preview.left);
        EXPECT_GE(preview.right, client.right - 8);
        return Shown(m_frame->m_wndPreviewPane);
    }
    int ItemCount()
    {
        CPalDoc* doc = m_view->GetDocument();
        int n = 0;
        for (POSITION pos = doc->GetStartPosition(); pos; doc->GetNextItem(pos))
            ++n;
        return n;
    }

    // Folders and browser panes on, browse mode on, the photographs' folder picked in the tree and
    // every thumbnail made and cached; the panel, null (with failures) when the road broke.
    CImageBrowserDlg* BrowseThePhotos()
    {
        m_frame->SendMessage(WM_COMMAND, 10100, 0);
        m_frame->SendMessage(WM_COMMAND, 32961, 0);
        m_frame->SendMessage(WM_COMMAND, 32980, 0);
        EXPECT_TRUE(m_frame->m_bFoldersPane);
        EXPECT_TRUE(m_frame->m_bBrowserPane);
        EXPECT_TRUE(m_frame->m_bBrowseMode);
        CImageBrowserDlg* browser = m_frame->m_dlgBrowserBar.GetBrowser();
        if (!browser)
            return nullptr;
        // The folder picked in the tree lists its three pictures, the text file left out.
        CFolderTreeCtrl& tree = m_frame->m_dlgFolderPane.m_dlgFolder.m_tree;
        EXPECT_TRUE(tree.IsWindowVisible()) << "the folders pane shows its tree";
        EXPECT_NE(nullptr, tree.SelectPath(m_photos.c_str(), TRUE));
        EXPECT_EQ(CString(m_photos.c_str()), tree.GetSelectedPath());
        EXPECT_EQ(CString(m_photos.c_str()), browser->GetFolder());
        if (browser->GetActiveList()->GetItemCount() != 3) {
            ADD_FAILURE() << "the folder's pictures are not listed";
            return nullptr;
        }
        EXPECT_EQ(CString("b-ladybird.jpg"), browser->m_files.GetAt(1)->m_pszName);
        CString shown;
        m_frame->m_dlgBrowserBar.GetDlgItemText(CBrowserBarDlg::IDC_PATH, shown);
        EXPECT_EQ(CString(m_photos.c_str()), shown);
        // The worker makes every thumbnail and keeps each in the cache.
        if (!mvtest::PumpUntil([&] {
                return ShowsDisc(*browser, 2) && Cached("a-garden.jpg") && Cached("b-ladybird.jpg") &&
                       Cached("c-disc.bmp");
            })) {
            ADD_FAILURE() << "the thumbnails were not made";
            return nullptr;
        }
        return browser;
    }

    CPalView* m_view = nullptr;
    std::string m_photos;
};

TEST_F(BrowseRoad, AFolderOfPhotographsIsBrowsedPreviewedAndPutOnThePage)
{
    CImageBrowserDlg* browser = BrowseThePhotos();
    ASSERT_NE(nullptr, browser);
    CFolderTreeCtrl& tree = m_frame->m_dlgFolderPane.m_dlgFolder.m_tree;

    // A click previews the clicked photograph; next and previous step round the folder.
    browser->SelectItem(1, TRUE, FALSE);
    Notify(*browser, NM_CLICK, 1);
    const std::string ladybird = "b-ladybird.jpg 2560x1600", disc = "c-disc.bmp 120x80",
                      garden = "a-garden.jpg 2560x1600";
    EXPECT_EQ(ladybird, Previewed());
    EXPECT_EQ(1, browser->GetActiveList()->GetNextItem(-1, LVNI_SELECTED));
    browser->ShowNext();
    EXPECT_EQ(disc, Previewed());
    browser->ShowNext(); // past the last: the first again
    EXPECT_EQ(garden, Previewed());
    EXPECT_EQ(0, browser->GetActiveList()->GetNextItem(-1, LVNI_SELECTED));
    browser->ShowPrevious(); // before the first: the last
    EXPECT_EQ(disc, Previewed());

    // The slide show steps on at every tick, round to the first.
    m_frame->m_dlgPreviewPane.SendMessage(WM_COMMAND, 33181, 0);
    ASSERT_TRUE(m_frame->m_dlgPreviewPane.m_bSlideShow);
    browser->SendMessage(WM_TIMER, CImageBrowserDlg::TIMER_SLIDESHOW, 0);
    EXPECT_EQ(garden, Previewed());
    browser->SendMessage(WM_TIMER, CImageBrowserDlg::TIMER_SLIDESHOW, 0);
    EXPECT_EQ(ladybird, Previewed());
    m_frame->m_dlgPreviewPane.SendMessage(WM_COMMAND, 33181, 0);
    EXPECT_FALSE(m_frame->m_dlgPreviewPane.m_bSlideShow);

    // A double-click puts the photograph on the page, undoably.
    const int before = ItemCount();
    const int undo = m_view->GetDocument()->GetUndoCount();
    Notify(*browser, NM_DBLCLK, 1);
    EXPECT_EQ(before + 1, ItemCount());
    EXPECT_EQ(undo + 1, m_view->GetDocument()->GetUndoCount());

    // The selected photograph opens for cutting out.
    EXPECT_EQ(CString((m_photos + "/b-ladybird.jpg").c_str()), browser->GetSelectedPath());
    ASSERT_TRUE(m_frame->OpenPicture(browser->GetSelectedPath()));
    EXPECT_EQ(0, m_frame->m_nWorkMode);

    // Browsing the folder again takes the thumbnails from the cache: nothing is made anew.
    const fs::path record = [&] {
        std::error_code ec;
        for (auto& e : fs::recursive_directory_iterator(CacheRoot(), ec))
            if (e.path().filename() == "b-ladybird.jpgtb")
                return e.path();
        return fs::path();
    }();
    ASSERT_FALSE(record.empty());
    const auto stamp = fs::last_write_time(record);
    tree.SelectPath((m_dir + "/Trip").c_str(), TRUE);
    EXPECT_EQ(0, browser->GetActiveList()->GetItemCount());
    tree.SelectPath(m_photos.c_str(), TRUE);
    ASSERT_EQ(3, browser->GetActiveList()->GetItemCount());
    EXPECT_FALSE(ShowsDisc(*browser, 2));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return ShowsDisc(*browser, 2); }));
    EXPECT_EQ(stamp, fs::last_write_time(record));
}

// Browse mode's keys as the message loop hands them on: Right, Space and Page Down show the next
// photograph, Left and Page Up the previous one, and the list keeps the shown one selected.
TEST_F(BrowseRoad, BrowseModeKeysStepThroughThePhotographs)
{
    CImageBrowserDlg* browser = BrowseThePhotos();
    ASSERT_NE(nullptr, browser);
    browser->SelectItem(0, TRUE, FALSE);
    Notify(*browser, NM_CLICK, 0);
    auto press = [&](UINT key) {
        MSG msg{browser->GetActiveList()->m_hWnd, WM_KEYDOWN, key, 1, 0, {0, 0}};
        EXPECT_TRUE(m_app->PreTranslateMessage(&msg)) << key;
        return Previewed().substr(0, Previewed().find(' ')) + "/" +
               std::to_string(browser->GetActiveList()->GetNextItem(-1, LVNI_SELECTED));
    };
    EXPECT_EQ("b-ladybird.jpg/1", press(VK_RIGHT));
    EXPECT_EQ("c-disc.bmp/2", press(VK_SPACE));
    EXPECT_EQ("a-garden.jpg/0", press(VK_NEXT));
    EXPECT_EQ("c-disc.bmp/2", press(VK_LEFT));
    EXPECT_EQ("b-ladybird.jpg/1", press(VK_PRIOR));
    EXPECT_EQ(browser->GetActiveList()->m_hWnd, ::GetFocus());
}

// The editor with the browser pane shown on a folder of photographs, its thumbnails made, sleeps
// while the user does nothing: in two seconds of its own message loop no window paints, no timer
// ticks and no idle pass follows the first one. In each of the panel's views.
TEST_F(BrowseRoad, TheBrowserAtRestDoesNoWork)
{
    m_frame->MoveWindow(0, 0, 1024, 768);
    m_frame->ShowWindow(SW_SHOW);
    CImageBrowserDlg* browser = BrowseThePhotos();
    ASSERT_NE(nullptr, browser);
    for (UINT view : {CImageBrowserDlg::ID_BROWSER_VIEW_THUMBNAILS, CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS}) {
        SCOPED_TRACE(view);
        browser->SendMessage(WM_COMMAND, view, 0);
        browser->SelectItem(1, TRUE, TRUE);
        browser->GetActiveList()->SetFocus();
        ASSERT_TRUE(mvtest::PumpUntil([&] { return !browser->IsMakingThumbnails(); }));
        // What the commands left waiting is done: messages, idle passes and paints.
        for (int round = 0; round < 3; ++round) {
            mvtest::PumpUntil([] {
                MSG msg;
                return !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
            });
            for (LONG n = 0; m_app->OnIdle(n); ++n) {
            }
        }
        // The program's own loop runs from here; another thread looks at the counts once the first
        // idle pass has begun and again two seconds later, then ends the loop.
        const MvActivityCounts start = MvGetActivityCounts();
        MvActivityCounts first, last;
        const DWORD loop = GetCurrentThreadId();
        std::thread watcher([&] {
            mvtest::PollUntil([&] { return MvGetActivityCounts().idlePasses > start.idlePasses; },
                              std::chrono::seconds(120), std::chrono::milliseconds(1));
            first = MvGetActivityCounts();
            std::this_thread::sleep_for(std::chrono::seconds(2));
            last = MvGetActivityCounts();
            PostThreadMessage(loop, WM_QUIT, 0, 0);
        });
        m_app->Run();
        watcher.join();
        EXPECT_EQ(start.idlePasses + 1, first.idlePasses);
        EXPECT_EQ(first.paints, last.paints) << "windows painted while nothing happened";
        EXPECT_EQ(first.timers, last.timers) << "timers ticked while nothing happened";
        EXPECT_EQ(first.idlePasses, last.idlePasses) << "idle passes ran again while nothing happened";
    }
}

// Browse mode as the user sees it: the folders, the browser and the preview side by side inside
// the main window, the selected folder's name in the highlight colours, and the tree's menu in the
// states its update handlers give.
TEST_F(BrowseRoad, BrowseModeShowsItsPanesTheSelectedFolderAndAnUpdatedTreeMenu)
{
    CImageBrowserDlg* browser = BrowseThePhotos();
    ASSERT_NE(nullptr, browser);
    RecordingCmdUI browse(32980);
    browse.DoUpdate(m_frame, FALSE); // the idle pass puts the preview up
    ASSERT_EQ(1, browse.checked);
    const CRect previewPane = ExpectSideBySide();
    // The preview: its toolbar over the viewer.
    CRect bar = Shown(m_frame->m_dlgPreviewPane.m_wndToolBar),
          viewer = Shown(m_frame->m_dlgPreviewPane.m_wndViewer);
    EXPECT_GT(bar.Height(), 10) << "the preview's toolbar is not to be seen";
    EXPECT_GT(viewer.Height(), 10);
    EXPECT_GE(viewer.top, bar.bottom);

    // The selected folder lies deep in the tree: its label is scrolled into view and drawn in the
    // highlight text colour on the highlight.
    CFolderTreeCtrl& tree = m_frame->m_dlgFolderPane.m_dlgFolder.m_tree;
    CRect label, inside;
    ASSERT_TRUE(tree.GetItemRect(tree.GetSelectedItem(), &label, TRUE));
    tree.GetClientRect(&inside);
    EXPECT_EQ(label, label & inside) << "the selected folder's name is out of sight: " << Text(label)
                                     << " in " << Text(inside);
    const QImage drawn = MvWindowClientWidget(tree.m_hWnd)->grab().toImage();
    // Text pixels are those nearer the highlight text colour than the highlight (edges are blended).
    auto distance = [](QRgb a, COLORREF b) {
        return std::abs(qRed(a) - GetRValue(b)) + std::abs(qGreen(a) - GetGValue(b)) +
               std::abs(qBlue(a) - GetBValue(b));
    };
    int text = 0, back = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) {
            const QRgb px = drawn.pixel(x, y);
            const int toText = distance(px, GetSysColor(COLOR_HIGHLIGHTTEXT));
            const int toBack = distance(px, GetSysColor(COLOR_HIGHLIGHT));
            text += toText < toBack;
            back += toBack == 0;
        }
    EXPECT_GT(text, 20) << "no name in the highlight text colour";
    EXPECT_GT(back, label.Width() * label.Height() / 3) << "no highlight under the name";

    // The tree's context menu opens with the states of the item under the pointer: a folder of the
    // user's can be renamed, the computer root cannot; cutting is never offered.
    std::vector<UINT> renameState, cutState;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind != MV_MODAL_POPUPMENU)
            return MV_MODAL_ASK_USER;
        renameState.push_back(GetMenuState(q.menu, CFolderTreeCtrl::ID_TREE_RENAME, MF_BYCOMMAND) &
                              MF_GRAYED);
        cutState.push_back(GetMenuState(q.menu, CFolderTreeCtrl::ID_TREE_CUT, MF_BYCOMMAND) & MF_GRAYED);
        return 0;
    });
    for (HTREEITEM item : {tree.GetSelectedItem(), tree.m_hComputer}) {
        tree.EnsureVisible(item);
        CRect itemLabel;
        ASSERT_TRUE(tree.GetItemRect(item, &itemLabel, TRUE));
        CPoint at = itemLabel.CenterPoint();
        tree.ClientToScreen(&at);
        tree.m_hCurrent = nullptr;
        tree.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(tree.m_hWnd), MAKELPARAM(at.x, at.y));
        EXPECT_EQ(tree.m_hCurrent, item) << "the menu is not for the item under the pointer";
    }
    MvSetModalHook(nullptr);
    EXPECT_EQ(renameState, (std::vector<UINT>{0, MF_GRAYED}));
    EXPECT_EQ(cutState, (std::vector<UINT>{MF_GRAYED, MF_GRAYED}));

    // Out of browse mode the picture pane takes the preview's place again.
    ASSERT_TRUE(m_frame->m_wndPicturePane.IsVisible());
    m_frame->SendMessage(WM_COMMAND, 32980, 0);
    EXPECT_TRUE(Shown(m_frame->m_wndPreviewPane).IsRectEmpty());
    EXPECT_EQ(previewPane.left, Shown(m_frame->m_wndPicturePane).left);
}

// The same road on a virtual display: the main window in browse mode over the photographs, the
// preview in full screen and docked back are kept as screenshots for a person to look at.
class BrowseRoadOnDisplay : public BrowseRoad {
protected:
    void SetUp() override
    {
        if (!mvtest::OnTestDisplay())
            GTEST_SKIP() << "runs under a display (BrowseRoadUnderX starts it)";
        BrowseRoad::SetUp();
    }
    // The whole screen once everything waiting is drawn, kept under the name.
    void Screenshot(const std::string& name)
    {
        m_frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        mvtest::PumpUntil([] {
            MSG msg;
            return !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        });
        std::filesystem::create_directories(MIROVEL_BUILD_DIR "/screenshots");
        const std::string cmd = "xwd -root -silent -out " MIROVEL_BUILD_DIR "/screenshots/" + name + ".xwd";
        EXPECT_EQ(0, std::system(cmd.c_str()));
    }
};

TEST_F(BrowseRoadOnDisplay, TheBrowsedPhotographsOnScreen)
{
    m_frame->MoveWindow(0, 0, 1024, 768);
    m_frame->ShowWindow(SW_SHOW);
    CImageBrowserDlg* browser = BrowseThePhotos();
    ASSERT_NE(nullptr, browser);
    browser->SelectItem(1, TRUE, TRUE);
    browser->ShowSelected();
    // The idle pass puts the preview up; the folder tree shows with its pane.
    m_frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    RecordingCmdUI browse(32980);
    browse.DoUpdate(m_frame, FALSE);
    EXPECT_EQ(1, browse.checked);
    EXPECT_TRUE(m_frame->m_dlgFolderPane.m_dlgFolder.m_tree.IsWindowVisible());
    EXPECT_TRUE(m_frame->m_dlgPreviewPane.m_wndViewer.IsWindowVisible());
    Screenshot("browse-road");

    // The preview's full-screen button floats it over the whole main window and, pressed again,
    // docks it back where it was.
    const CRect docked = ExpectSideBySide();
    CPreviewPane& preview = m_frame->m_dlgPreviewPane;
    constexpr UINT kFullScreen = 33184;
    RecordingCmdUI full(kFullScreen);
    preview.SendMessage(WM_COMMAND, kFullScreen, 0);
    ASSERT_TRUE(m_frame->m_wndPreviewPane.IsFloating());
    full.DoUpdate(&preview, FALSE);
    EXPECT_EQ(1, full.checked);
    CRect window, floating;
    m_frame->GetWindowRect(&window);
    m_frame->m_wndPreviewPane.GetParentFrame()->GetWindowRect(&floating);
    EXPECT_EQ(window, window & floating) << "the full-screen preview " << Text(floating) << " leaves part of "
                                         << Text(window) << " uncovered";
    Screenshot("browse-fullscreen");
    preview.SendMessage(WM_COMMAND, kFullScreen, 0);
    ASSERT_FALSE(m_frame->m_wndPreviewPane.IsFloating());
    full.DoUpdate(&preview, FALSE);
    EXPECT_EQ(0, full.checked);
    EXPECT_EQ(Text(docked), Text(ExpectSideBySide()));
    Screenshot("browse-back");
}

TEST(BrowseRoadUnderX, TheBrowsedPhotographsOnScreen)
{
    if (mvtest::OnTestDisplay())
        GTEST_SKIP() << "already under a display";
    ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xwd"}));
    EXPECT_TRUE(mvtest::PassesUnderDisplay("BrowseRoadOnDisplay.*", "[  PASSED  ] 1 test."));
    for (const char* shot : {"browse-road", "browse-fullscreen", "browse-back"})
        EXPECT_TRUE(std::filesystem::exists(std::string(MIROVEL_BUILD_DIR "/screenshots/") + shot + ".xwd"));
}

} // namespace browseroadtest
