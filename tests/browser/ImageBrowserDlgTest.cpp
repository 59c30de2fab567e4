// The browser panel on real folders: showing a folder, thumbnails placed by the worker, folder
// changes mid-pass, sorting, and closing the owner while a pass runs.
#include <gtest/gtest.h>

#include <QListView>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "browser/ImageBrowserDlg.h"
#include "platform/shell/ShellExec.h"
#include "platform/window/QtWindow.h"
#include "platform/shell/SysImageList.h"
#include "tests/app/AppTestSupport.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/DisplayRun.h"
#include "tests/common/MessagePump.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace browsertest;

// Encodes one BMP and copies it for the rest, so a folder of 2000 pictures costs one encode. The
// number is padded to four digits, which makes name order equal to index order: n = 30 gives
// p0000.bmp to p0029.bmp. The ASSERT leaves only this helper, so a caller goes on after a failed
// write.
void MakePictures(const std::string& dir, int n, Bgr colour)
{
    ASSERT_TRUE(WriteBmp(dir + "/p0000.bmp", 8, 8, colour));
    char name[32];
    for (int i = 1; i < n; ++i) {
        std::snprintf(name, sizeof name, "/p%04d.bmp", i);
        fs::copy_file(dir + "/p0000.bmp", dir + name);
    }
}

// Fixture with a plain host window and a panel created inside it but not yet shown. A test that
// wants SetFolder to work shows the panel itself. The host is a CWnd and not a dialog, which
// decides what the panel does with Enter.
class ImageBrowserDlgTest : public testing::Test {
protected:
    ImageBrowserDlgTest() : m_app(apptest::MakeInstallation())
    {
        m_app.SetUpWithoutWindows();
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr,
                        nullptr);
        m_panel = new CImageBrowserDlg(&m_host);
        // The cache root is set before the window is created and before a folder is read, so
        // thumbnail records go to a test directory and not to wherever the panel would keep them
        // otherwise.
        m_panel->m_strCacheRoot = (mvtest::MakeTempDir("root") + "/ThumDB").c_str();
        m_panel->Create(&m_host);
    }
    // The window goes first while the panel object is still alive, because destroying the host
    // also destroys the panel's window, and that sends messages to the object. A test may have
    // destroyed the host already; m_hWnd is then null and only the object is left to delete.
    ~ImageBrowserDlgTest() override
    {
        if (m_host.m_hWnd)
            m_host.DestroyWindow();
        delete m_panel;
    }

    // The colour at (x, y) of thumbnail image i.
    COLORREF CellPixel(int i, int x, int y)
    {
        // Draws the image on a 103 x 103 memory bitmap, the size of a thumbnail cell, and reads
        // one pixel back. Position (51, 51) is the middle of the cell, where the picture is. The
        // bitmap is made anew for each call, so nothing of an earlier image shows through.
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap target;
        target.CreateBitmap(103, 103, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&target);
        m_panel->m_imlThumbs.Draw(&dc, i, CPoint(0, 0), ILD_NORMAL);
        const COLORREF c = dc.GetPixel(x, y);
        // The bitmap must be out of the DC before both are destroyed; target is declared after dc
        // and so is deleted first, and GDI does not delete a bitmap that is still selected.
        dc.SelectObject(old);
        return c;
    }
    // A COLORREF keeps red in its low byte, so the channels are put in Bgr order by name before
    // Near compares them.
    bool IsColour(COLORREF c, Bgr want) { return Near(Bgr{GetBValue(c), GetGValue(c), GetRValue(c)}, want); }

    // True once the middle of each listed file's thumbnail has the colour. An empty list also
    // gives true, so a test that depends on the files being there has to check the count
    // separately.
    bool AllCells(Bgr colour)
    {
        for (int i = 0; i < m_panel->m_files.GetCount(); ++i)
            if (!IsColour(CellPixel(i, 51, 51), colour))
                return false;
        return true;
    }

    // Members are destroyed in reverse order, so the application set up by m_app outlives the host
    // window object. m_panel is a plain pointer, deleted in the destructor body before either of
    // them.
    apptest::TestApp m_app;
    CWnd m_host;
    CImageBrowserDlg* m_panel;
};

TEST_F(ImageBrowserDlgTest, AVisiblePanelListsTheFolderAndFillsItsThumbnails)
{
    const std::string dir = mvtest::MakeTempDir("Show");
    MakePictures(dir, 30, kRed);
    // The text file must not be listed: the counts below stay at 30 with 31 files in the folder.
    browsertest::Touch(dir + "/notes.txt");
    ASSERT_TRUE(m_panel->m_hWnd);
    EXPECT_FALSE(m_panel->SetFolder(dir.c_str())) << "a hidden panel shows nothing";
    EXPECT_EQ(m_panel->m_files.GetCount(), 0);

    m_panel->ShowWindow(SW_SHOW);
    // The path is given with a trailing slash and comes back without it from GetFolder.
    ASSERT_TRUE(m_panel->SetFolder((dir + "/").c_str()));
    EXPECT_EQ(m_panel->GetFolder(), CString(dir.c_str()));
    EXPECT_EQ(m_panel->m_files.GetCount(), 30);
    EXPECT_EQ(m_panel->m_listThumb.GetItemCount(), 30);
    EXPECT_EQ(m_panel->m_listReport.GetItemCount(), 30);
    // The image list has one image for each file as soon as SetFolder returns, before any message
    // is pumped. The pictures themselves arrive later from the worker, hence the wait that
    // follows.
    EXPECT_EQ(m_panel->m_imlThumbs.GetImageCount(), 30);
    ASSERT_TRUE(mvtest::PumpUntil([&] { return AllCells(kRed); }));
    // The frame stays around the picture: its corner is the list's colour.
    EXPECT_EQ(CellPixel(0, 0, 0), RGB(252, 254, 241));
    EXPECT_EQ(m_panel->m_listReport.GetItemText(0, 0), "p0000.bmp");
    // The size column in bytes: 54 bytes of BMP headers plus 8 rows of 8 pixels at 3 bytes, 54 +
    // 192 = 246. A row of 24 bytes is a multiple of 4 and needs no padding.
    EXPECT_EQ(m_panel->m_listReport.GetItemText(0, 1), "246");

    // The root keeps its name.
    ASSERT_TRUE(m_panel->SetFolder("/"));
    // Dropping the trailing slash, as was done for the folder above, would leave an empty name
    // here.
    EXPECT_EQ(m_panel->GetFolder(), "/");
}

TEST_F(ImageBrowserDlgTest, AFolderChangeMidPassShowsOnlyTheNewFolder)
{
    const std::string red = mvtest::MakeTempDir("Red");
    const std::string blue = mvtest::MakeTempDir("Blue");
    // With 400 pictures the red pass still has work left when its first thumbnail shows, so the
    // change to blue falls in the middle of it.
    MakePictures(red, 400, kRed);
    MakePictures(blue, 20, kBlue);
    m_panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_panel->SetFolder(red.c_str()));
    // Seeing cell 0 in red proves that the pass has started and that its results reach the panel;
    // without this wait the change could come before the worker had made anything.
    ASSERT_TRUE(mvtest::PumpUntil([&] { return IsColour(CellPixel(0, 51, 51), kRed); }));
    ASSERT_TRUE(m_panel->SetFolder(blue.c_str()));
    EXPECT_EQ(m_panel->m_imlThumbs.GetImageCount(), 20);
    ASSERT_TRUE(mvtest::PumpUntil([&] { return AllCells(kBlue); }));
    // Whatever the red pass still had made never arrives.
    mvtest::PumpUntil([&] {
        // PM_NOREMOVE only looks, so the condition holds once the pump has dispatched everything.
        // A red result still queued for the old folder would by then have been handled, and would
        // show as a red cell or an extra image in the checks below.
        MSG msg;
        return !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    });
    EXPECT_TRUE(AllCells(kBlue));
    EXPECT_EQ(m_panel->m_imlThumbs.GetImageCount(), 20);
}

TEST_F(ImageBrowserDlgTest, TheItemsScrolledToAreMadeNextAndACommandWaitsForTheStop)
{
    const std::string dir = mvtest::MakeTempDir("Scroll");
    MakePictures(dir, 2000, kRed);
    m_panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_panel->SetFolder(dir.c_str()));
    // The list asks for the items from 1500 on, as it does when scrolled there.
    NMLVCACHEHINT hint{};
    hint.hdr.hwndFrom = m_panel->m_listThumb.m_hWnd;
    hint.hdr.idFrom = CImageBrowserDlg::IDC_THUMB_LIST;
    hint.hdr.code = LVN_ODCACHEHINT;
    hint.iFrom = 1500;
    hint.iTo = 1520;
    // The notification goes straight to the panel, filled in as the list control would send it to
    // its parent, so no real scrolling is needed.
    m_panel->SendMessage(WM_NOTIFY, CImageBrowserDlg::IDC_THUMB_LIST, reinterpret_cast<LPARAM>(&hint));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return IsColour(CellPixel(1510, 51, 51), kRed); }));
    // Slot -1 means that no thumbnail has been made yet. A pass going strictly from 0 upwards
    // would have made item 1000 before item 1510, so this shows that the hint moved the worker
    // ahead.
    EXPECT_EQ(m_panel->m_files.GetAt(1000)->m_nSlot, -1) << "item 1000 waits its turn";

    // A command posted before a folder change runs after the change, not inside its stop.
    m_panel->PostMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SELECT_ALL);
    const std::string other = mvtest::MakeTempDir("Other");
    MakePictures(other, 5, kBlue);
    ASSERT_TRUE(m_panel->SetFolder(other.c_str()));
    EXPECT_EQ(m_panel->m_listThumb.GetSelectedCount(), 0u);
    mvtest::PumpUntil([&] { return m_panel->m_listThumb.GetSelectedCount() == 5; });
    EXPECT_EQ(m_panel->m_listThumb.GetSelectedCount(), 5u);
}

TEST_F(ImageBrowserDlgTest, TheLayersPaneMakesEveryThumbnailAtOnce)
{
    const std::string dir = mvtest::MakeTempDir("Layers");
    MakePictures(dir, 6, kBlue);
    // The panel is still hidden here. SetFolder would refuse, but this call reads the folder and
    // makes the thumbnails all the same.
    m_panel->RebuildFolderNow((dir + "/").c_str());
    EXPECT_EQ(m_panel->GetFolder(), CString(dir.c_str()));
    EXPECT_EQ(m_panel->m_files.GetCount(), 6);
    EXPECT_TRUE(AllCells(kBlue)) << "made on this thread, before the call returns";
    // Made anew each time: a picture changed under the same time shows its new face.
    const auto written = fs::last_write_time(dir + "/p0002.bmp");
    WriteBmp(dir + "/p0002.bmp", 8, 8, kRed);
    // The old modification time is put back, and the new file has the same size, so neither tells
    // the two pictures apart. A thumbnail taken from the record would still be blue; red proves
    // that it was made from the file again.
    fs::last_write_time(dir + "/p0002.bmp", written);
    m_panel->RebuildFolderNow(dir.c_str());
    EXPECT_TRUE(IsColour(CellPixel(2, 51, 51), kRed));
}

TEST_F(ImageBrowserDlgTest, SortCommandsToggleTheSameColumnAndKeepTheDirectionForAnother)
{
    const std::string dir = mvtest::MakeTempDir("Sort");
    // The sizes are chosen so that size order differs from name order: a is 30 bytes, b 10 and c
    // 20. The contents are no real pictures, which does not matter for sorting.
    ASSERT_TRUE(mvtest::WriteFile(dir + "/a.bmp", std::string(30, 'x')));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/b.bmp", std::string(10, 'x')));
    ASSERT_TRUE(mvtest::WriteFile(dir + "/c.bmp", std::string(20, 'x')));
    m_panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_panel->SetFolder(dir.c_str()));
    auto order = [&] {
        std::string s;
        for (int i = 0; i < m_panel->m_files.GetCount(); ++i)
            s += m_panel->m_files.GetAt(i)->m_pszName[0];
        return s;
    };
    EXPECT_EQ(order(), "abc");
    // The panel starts sorted by name, ascending, so the name command hits the current column and
    // turns the direction round.
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SORT_NAME);
    EXPECT_EQ(order(), "cba");
    EXPECT_FALSE(m_panel->m_bAscending);
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SORT_SIZE);
    // Descending by size gives a (30), c (20), b (10). The next command hits the same column again
    // and turns it to b (10), c (20), a (30).
    EXPECT_EQ(order(), "acb") << "another column keeps the descending direction";
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SORT_SIZE);
    EXPECT_EQ(order(), "bca");
    // The details view lists through the report list; thumbnails come back after a re-sort.
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS);
    EXPECT_EQ(m_panel->GetActiveList(), &m_panel->m_listReport);
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_VIEW_THUMBNAILS);
    EXPECT_EQ(m_panel->GetActiveList(), &m_panel->m_listThumb);
    // After the last sort the order is b, c, a, so index 1 is c.bmp. The path proves that the
    // index is taken in the sorted order.
    m_panel->SelectItem(1, TRUE, TRUE);
    EXPECT_EQ(m_panel->GetSelectedPath(), CString((dir + "/c.bmp").c_str()));
}

TEST_F(ImageBrowserDlgTest, AResizeKeepsTheItemsInViewOrTheSelectionInView)
{
    const std::string dir = mvtest::MakeTempDir("Resize");
    MakePictures(dir, 80, kRed);
    m_panel->MoveWindow(0, 0, 620, 440);
    m_panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_panel->SetFolder(dir.c_str()));
    for (UINT mode :
         {CImageBrowserDlg::ID_BROWSER_VIEW_THUMBNAILS, CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS}) {
        SCOPED_TRACE(mode);
        m_panel->SendMessage(WM_COMMAND, mode, 0);
        // Fetched after the mode command, because the active list is a different control in each
        // of the two views.
        CListCtrl& list = *m_panel->GetActiveList();
        // An item counts as in view when any part of its icon lies in the client area; a partly
        // scrolled icon is enough, since IntersectRect is false only for an empty overlap.
        auto inView = [&](int i) {
            CRect client, icon, shown;
            list.GetClientRect(&client);
            return list.GetItemRect(i, &icon, LVIR_ICON) && shown.IntersectRect(&icon, &client);
        };
        auto firstInView = [&] {
            for (int i = 0; i < list.GetItemCount(); ++i)
                if (inView(i))
                    return i;
            return -1;
        };
        // Scrolled down by the user, nothing selected: the first item in view stays in view.
        list.EnsureVisible(60, FALSE);
        const int first = firstInView();
        // Above 0 means that the list really scrolled. It also rules out the -1 given when no item
        // is in view, which would make the check after the resize meaningless.
        ASSERT_GT(first, 0);
        m_panel->MoveWindow(0, 0, 600, 300);
        EXPECT_TRUE(inView(first)) << "now first in view: " << firstInView();
        // A selected item is brought back into view.
        m_panel->SelectItem(5, TRUE, FALSE);
        list.EnsureVisible(70, FALSE);
        // Item 5 has to be out of view before the resize; otherwise finding it in view afterwards
        // would prove nothing.
        ASSERT_FALSE(inView(5));
        m_panel->MoveWindow(0, 0, 620, 440);
        EXPECT_TRUE(inView(5));
        // The selection is cleared so that the second view mode also begins with nothing selected,
        // as its first half needs. The resize above has already put the starting size back.
        m_panel->SelectItem(5, FALSE, FALSE);
    }
}

TEST_F(ImageBrowserDlgTest, ClosingTheOwnerMidPassEndsTheWorkerFirst)
{
    const std::string dir = mvtest::MakeTempDir("Close");
    MakePictures(dir, 400, kRed);
    m_panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_panel->SetFolder(dir.c_str()));
    ASSERT_TRUE(mvtest::PumpUntil([&] { return IsColour(CellPixel(0, 51, 51), kRed); }));
    m_host.DestroyWindow(); // the panel goes with its owner; its worker ends first
    EXPECT_FALSE(m_panel->m_hWnd);
    MSG msg;
    // Handles whatever was still queued when the windows went. A late message from the pass has to
    // do no harm here, while the panel object still exists without a window.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

TEST_F(ImageBrowserDlgTest, TheSamplesShowAsThumbnails)
{
    const std::string samples = std::string(MIROVEL_STAGE_BIN) + "/../samples";
    ASSERT_TRUE(fs::is_directory(samples));
    m_host.ShowWindow(SW_SHOW);
    m_panel->MoveWindow(0, 0, 620, 440);
    m_panel->ShowWindow(SW_SHOW);
    ASSERT_TRUE(m_panel->SetFolder(samples.c_str()));
    const int n = m_panel->m_files.GetCount();
    // A lower bound on the files keeps the loop over all cells from passing on an empty folder.
    ASSERT_GE(n, 6);
    // A cell shows a picture once its middle holds more than the frame's few colours.
    auto shows = [&](int i) {
        std::vector<COLORREF> seen;
        for (int y = 30; y < 74; y += 4)
            for (int x = 30; x < 74; x += 4)
                if (std::find(seen.begin(), seen.end(), CellPixel(i, x, y)) == seen.end())
                    seen.push_back(CellPixel(i, x, y));
        return seen.size() > 8;
    };
    ASSERT_TRUE(mvtest::PumpUntil([&] {
        for (int i = 0; i < n; ++i)
            if (!shows(i))
                return false;
        return true;
    }));
    // Under a real display (MIROVEL_TEST_DISPLAY) the screen is kept for a person to look at.
    if (std::getenv("MIROVEL_TEST_DISPLAY") && std::system("command -v xwd >/dev/null 2>&1") == 0) {
        m_host.UpdateWindow();
        // Empties the queue first so that pending paints are done before the screen is captured.
        mvtest::PumpUntil([&] {
            MSG msg;
            return !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
        });
        fs::create_directories(MIROVEL_BUILD_DIR "/screenshots");
        EXPECT_EQ(std::system("xwd -root -silent -out " MIROVEL_BUILD_DIR "/screenshots/browser-samples.xwd"),
                  0);
    }
}

// Records every call the panel makes on its owner.
class RecordingOwner : public CBrowserOwner {
public:
    std::vector<std::string> calls;
    BOOL browseMode = FALSE;
    void Log(const std::string& what, const CString& arg = CString())
    {
        // Only the file name is kept, since the test directory is not known beforehand. An empty
        // path logs the bare call name, so a wrongly empty argument does not match an expected
        // entry with a name.
        calls.push_back(arg.IsEmpty() ? what : what + " " + fs::path(arg.GetString()).filename().string());
    }
    void ApplyVariant(int index) override { Log("ApplyVariant " + std::to_string(index)); }
    void SetFrameFile(const CString& path) override { Log("SetFrameFile", path); }
    void SetMaskFile(const CString& path) override { Log("SetMaskFile", path); }
    void SetPickedPath(const CString& path) override { Log("SetPickedPath", path); }
    void RefreshPreview() override { Log("RefreshPreview"); }
    void SelectPreview(int index) override { Log("SelectPreview " + std::to_string(index)); }
    void ApplySelectionToView() override { Log("ApplySelectionToView"); }
    BOOL HandleShortcutKeys(MSG* msg) override
    {
        Log("HandleShortcutKeys " + std::to_string(msg->wParam));
        // TRUE tells the panel that the key was handled.
        return TRUE;
    }
    void CloseWithOK() override { Log("OK"); }
    BOOL IsBrowseMode() override { return browseMode; }
    void ShowPicture(const CString& path) override { Log("ShowPicture", path); }
    void ClearPicture() override { Log("ClearPicture"); }
    void InsertImageFile(const CString& path) override { Log("InsertImageFile", path); }
};

// Adds a shown folder with a.bmp, b.bmp and c.bmp, which have the indexes 0, 1 and 2 in name
// order. The tests put RecordingOwner objects into the panel's slots and must take them out again
// before those objects go out of scope, because the panel holds bare pointers.
class PanelOwnerTest : public ImageBrowserDlgTest {
protected:
    PanelOwnerTest()
    {
        m_dir = mvtest::MakeTempDir("Own");
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
            WriteBmp(m_dir + "/" + name, 4, 4, kRed);
        m_panel->ShowWindow(SW_SHOW);
        m_panel->SetFolder(m_dir.c_str());
    }
    // Sends the panel a notification as if it came from the thumbnail list. An item of -1 stands
    // for a click that hit no item. The selection is not touched, so the caller sets it first
    // where it matters.
    void Notify(UINT code, int item)
    {
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = m_panel->m_listThumb.m_hWnd;
        nm.hdr.idFrom = CImageBrowserDlg::IDC_THUMB_LIST;
        nm.hdr.code = code;
        nm.iItem = item;
        m_panel->SendMessage(WM_NOTIFY, CImageBrowserDlg::IDC_THUMB_LIST, reinterpret_cast<LPARAM>(&nm));
    }
    // A right click in the current list on an item (selected are the items listed), or on empty
    // space (item -1) of a 620 x 440 panel.
    void RightClick(int item, const std::vector<int>& selected)
    {
        // The selection is set by hand because the notification alone does not change it, as a
        // real click in the list would. Each item is either selected or cleared, so nothing is
        // left over from an earlier click.
        CListCtrl& list = *m_panel->GetActiveList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemState(i, std::count(selected.begin(), selected.end(), i) ? LVIS_SELECTED : 0,
                              LVIS_SELECTED);
        CRect r(0, 0, 0, 0);
        if (item >= 0)
            list.GetItemRect(item, &r, LVIR_BOUNDS);
        else
            r = CRect(590, 420, 600, 430);
        NMITEMACTIVATE nm{};
        nm.hdr.hwndFrom = list.m_hWnd;
        nm.hdr.idFrom = static_cast<UINT_PTR>(list.GetDlgCtrlID());
        nm.hdr.code = NM_RCLICK;
        nm.iItem = item;
        // The point is the middle of the item, or (595, 425) for empty space. The latter is inside
        // the list only at the 620 x 440 size, so a test that clicks empty space has to size the
        // panel first.
        nm.ptAction = r.CenterPoint();
        m_panel->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
    }
    // Plays one click or double click with owners in the given slots and returns what they were
    // asked to do. The calls are collected by slot and not by time, so the order is the real one
    // only within a single owner. By default no item is selected.
    std::vector<std::string> Gesture(std::vector<int> slots, UINT code, int item, int selected = -1)
    {
        RecordingOwner owners[kBrowserOwnerSlots];
        for (int& slot : slots)
            m_panel->m_pOwners[slot] = &owners[slot];
        for (int i = 0; i < 3; ++i)
            m_panel->SelectItem(i, i == selected, FALSE);
        // Browse mode is switched on after the selection has been set, so an owner is not yet in
        // browse mode while the selection changes. Setting it on a slot that is not in use has no
        // effect, as the panel does not see that owner.
        owners[slotBrowserPane].browseMode = TRUE;
        Notify(code, item);
        std::vector<std::string> all;
        for (auto& o : owners)
            all.insert(all.end(), o.calls.begin(), o.calls.end());
        // The owners live on this stack frame, so the pointers are cleared before it ends.
        for (auto& slot : m_panel->m_pOwners)
            slot = nullptr;
        return all;
    }
    std::string m_dir;
};

// When several slots are set, just one owner acts: frame wins over blend, and the gallery over the
// browser pane. In each call the slots come first, then the code, the item hit and the item
// selected.
TEST_F(PanelOwnerTest, AClickGoesToTheFirstSlotThatIsSet)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Gesture({slotFrame, slotBlend}, NM_CLICK, 1), V{"SetFrameFile b.bmp"});
    EXPECT_EQ(Gesture({slotBlend}, NM_CLICK, 1), V{"SetMaskFile b.bmp"});
    // The extra parentheses keep the comma inside the braces from splitting the macro argument.
    EXPECT_EQ(Gesture({slotBackground}, NM_CLICK, 2), (V{"SetPickedPath c.bmp", "RefreshPreview"}));
    EXPECT_EQ(Gesture({slotPicker}, NM_CLICK, 0), V{"SetPickedPath a.bmp"});
    // The hit item is 0 and the selected one 2; the answer is 2, so this owner gets the selection
    // and not the item under the mouse.
    EXPECT_EQ(Gesture({slotColorEffect}, NM_CLICK, 0, 2), V{"SelectPreview 2"});
    EXPECT_EQ(Gesture({slotColorEffect}, NM_CLICK, 0), V{}) << "nothing selected";
    // The gallery applies its variant even when the browser pane is in browse mode.
    EXPECT_EQ(Gesture({slotEffectGallery, slotBrowserPane}, NM_CLICK, 2), V{"ApplyVariant 2"});
    EXPECT_EQ(Gesture({slotBrowserPane}, NM_CLICK, 1, 1), V{"ShowPicture b.bmp"});
    EXPECT_EQ(Gesture({slotLayers}, NM_CLICK, -1), V{"ApplySelectionToView"}) << "even with no item hit";
    EXPECT_EQ(Gesture({slotFrame}, NM_CLICK, -1), V{});
}

// The preview shows what the list selects and what is on disk: a right-click that selects one
// picture shows it; a picture gone from disk, or a folder left, is no longer shown.
TEST_F(PanelOwnerTest, ThePreviewFollowsARightClickAFileGoneAndAFolderChange)
{
    using V = std::vector<std::string>;
    RecordingOwner pane;
    pane.browseMode = TRUE;
    m_panel->m_pOwners[slotBrowserPane] = &pane;
    // With nothing shown yet, the first step goes to the first picture.
    m_panel->ShowNext();
    ASSERT_EQ(pane.calls, V{"ShowPicture a.bmp"});
    pane.calls.clear();
    RightClick(1, {1});
    EXPECT_EQ(pane.calls, V{"ShowPicture b.bmp"});
    pane.calls.clear();
    RightClick(2, {1, 2});
    EXPECT_EQ(pane.calls, V{}) << "several selected: the preview stays";

    // Read again with the shown picture still there, the preview stays; once it is gone, it goes.
    pane.calls.clear();
    // Reading the same folder again must not send a second ShowPicture or a ClearPicture while the
    // shown file is still there.
    m_panel->SetFolder(m_dir.c_str());
    EXPECT_EQ(pane.calls, V{});
    m_panel->ShowNext();
    m_panel->ShowNext();
    ASSERT_EQ(pane.calls.back(), "ShowPicture b.bmp");
    fs::remove(m_dir + "/b.bmp"); // by another program
    pane.calls.clear();
    m_panel->SetFolder(m_dir.c_str());
    // The list is compared as a whole, so the panel must not jump to a neighbouring picture in
    // place of the one that is gone.
    EXPECT_EQ(pane.calls, V{"ClearPicture"});

    // Shows a picture again, as there would otherwise be nothing to clear when the folder changes.
    m_panel->ShowNext();
    pane.calls.clear();
    m_panel->SetFolder(mvtest::MakeTempDir("OwnOther").c_str());
    EXPECT_EQ(pane.calls, V{"ClearPicture"});
    m_panel->m_pOwners[slotBrowserPane] = nullptr;
}

TEST_F(PanelOwnerTest, ADoubleClickPicksOrInserts)
{
    using V = std::vector<std::string>;
    // With both slots set the background owner alone is called; it gets the path first and the
    // closing afterwards, since closing before the path is set would lose the choice. Unlike a
    // single click, no RefreshPreview is sent.
    EXPECT_EQ(Gesture({slotBackground, slotPicker}, NM_DBLCLK, 1), (V{"SetPickedPath b.bmp", "OK"}));
    EXPECT_EQ(Gesture({slotPicker}, NM_DBLCLK, 0), (V{"SetPickedPath a.bmp", "OK"}));
    EXPECT_EQ(Gesture({slotColorEffect}, NM_DBLCLK, 0, 1), (V{"SelectPreview 1", "OK"}));
    EXPECT_EQ(Gesture({slotBrowserPane}, NM_DBLCLK, 2), V{"InsertImageFile c.bmp"});
    EXPECT_EQ(Gesture({slotEffectGallery, slotFrame}, NM_DBLCLK, 2), V{});
    EXPECT_EQ(Gesture({slotBrowserPane}, NM_DBLCLK, -1), V{});
}

TEST_F(PanelOwnerTest, NextAndPreviousWrapAndTheSlideShowStepsOn)
{
    RecordingOwner pane;
    pane.browseMode = TRUE;
    m_panel->m_pOwners[slotBrowserPane] = &pane;
    m_panel->ShowNext();
    m_panel->ShowNext();
    m_panel->ShowNext();
    m_panel->ShowNext(); // past the last: the first again
    m_panel->ShowPrevious();
    m_panel->ShowPrevious();
    // Writing the index directly logs no call, so the next entry comes from the step back from 0,
    // which must wrap to c.
    m_panel->m_nPreviewIndex = 0;
    m_panel->ShowPrevious(); // before the first: the last
    m_panel->StartSlideShow();
    EXPECT_NE(m_panel->m_nSlideTimer, 0u);
    // The timer message is sent by hand, so the test need not wait for the interval. The last
    // picture was c and the step wraps to a; starting the show itself adds no entry to the list.
    m_panel->SendMessage(WM_TIMER, m_panel->m_nSlideTimer);
    m_panel->StopSlideShow();
    EXPECT_EQ(pane.calls,
              (std::vector<std::string>{"ShowPicture a.bmp", "ShowPicture b.bmp", "ShowPicture c.bmp",
                                        "ShowPicture a.bmp", "ShowPicture c.bmp", "ShowPicture b.bmp",
                                        "ShowPicture c.bmp", "ShowPicture a.bmp"}));
    EXPECT_EQ(m_panel->GetSelectedPath(), CString((m_dir + "/a.bmp").c_str()));
    // Out of browse mode the steps select without showing.
    pane.browseMode = FALSE;
    m_panel->ShowNext();
    EXPECT_EQ(pane.calls.size(), 8u);
    EXPECT_EQ(m_panel->GetSelectedPath(), CString((m_dir + "/b.bmp").c_str()));
    m_panel->m_pOwners[slotBrowserPane] = nullptr;
}

TEST_F(PanelOwnerTest, EditKeysGoToTheLayersPaneOrAreSwallowed)
{
    // Hands the key to PreTranslateMessage as the message loop would before dispatching it. TRUE
    // means that the panel consumed it and the list does not get it.
    auto keyDown = [&](WPARAM key) {
        MSG msg{};
        msg.hwnd = m_panel->m_listThumb.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = key;
        return m_panel->PreTranslateMessage(&msg);
    };
    // A panel in a window that is no dialog has no default button to press: Enter stops here.
    EXPECT_TRUE(keyDown(VK_RETURN));
    RecordingOwner layers;
    m_panel->m_pOwners[slotLayers] = &layers;
    EXPECT_TRUE(keyDown(VK_DELETE));
    EXPECT_EQ(layers.calls, std::vector<std::string>{"HandleShortcutKeys " + std::to_string(VK_DELETE)});
    m_panel->m_pOwners[slotLayers] = nullptr;
    RecordingOwner gallery;
    m_panel->m_pOwners[slotEffectGallery] = &gallery;
    // Delete is consumed without a call to the gallery. The count of 3 further down shows that no
    // picture left the list either.
    EXPECT_TRUE(keyDown(VK_DELETE));
    EXPECT_TRUE(gallery.calls.empty());
    m_panel->m_pOwners[slotEffectGallery] = nullptr;
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SELECT_ALL);
    EXPECT_EQ(m_panel->m_listThumb.GetSelectedCount(), 3u);
}

// Inside a dialog (the effect gallery, the frames ...) Enter goes on to that dialog, which presses
// its default button; the panel does nothing with it itself.
TEST_F(ImageBrowserDlgTest, EnterIsLeftToTheDialogThePanelIsPartOf)
{
    CDialog dialog;
    ASSERT_TRUE(dialog.CreateEx(0, AfxRegisterWndClass(0), "dialog", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr));
    CImageBrowserDlg panel(&dialog);
    panel.m_strCacheRoot = (mvtest::MakeTempDir("dialogroot") + "/ThumDB").c_str();
    ASSERT_TRUE(panel.Create(&dialog));
    // Runs the same key through both panels. The expected value is p == m_panel: consumed in the
    // plain host window, passed on in the dialog.
    for (CImageBrowserDlg* p : {&panel, m_panel}) {
        MSG msg{};
        msg.hwnd = p->m_listThumb.m_hWnd;
        msg.message = WM_KEYDOWN;
        msg.wParam = VK_RETURN;
        EXPECT_EQ(p == m_panel, p->PreTranslateMessage(&msg) != FALSE)
            << (p == m_panel ? "the panel in a plain window" : "the panel in a dialog");
    }
    // The child window goes before the dialog's, and both while their objects still exist.
    panel.DestroyWindow();
    dialog.DestroyWindow();
}

TEST_F(PanelOwnerTest, ThumbnailItemsAreDrawnWithARingInTheirStateColour)
{
    ASSERT_TRUE(mvtest::PumpUntil([&] { return AllCells(kRed); }));
    CListCtrl& list = m_panel->m_listThumb;
    // Sets the three states to compare: selected, focused only, and neither. The mask names both
    // bits, so each call also clears the bit that is not wanted.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(1, LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetItemState(2, 0, LVIS_SELECTED | LVIS_FOCUSED);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap target;
    target.CreateBitmap(800, 600, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&target);
    // Asks the panel to draw into the test's own DC by sending the custom draw notification for
    // one stage, and returns its answer to the list.
    auto draw = [&](DWORD stage, int item) {
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.hdr.hwndFrom = list.m_hWnd;
        cd.nmcd.hdr.idFrom = CImageBrowserDlg::IDC_THUMB_LIST;
        cd.nmcd.hdr.code = NM_CUSTOMDRAW;
        cd.nmcd.dwDrawStage = stage;
        cd.nmcd.hdc = dc.GetSafeHdc();
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
        return m_panel->SendMessage(WM_NOTIFY, CImageBrowserDlg::IDC_THUMB_LIST,
                                    reinterpret_cast<LPARAM>(&cd));
    };
    EXPECT_EQ(draw(CDDS_PREPAINT, 0), CDRF_NOTIFYITEMDRAW);
    // Only the selected item gets the highlight colour. Focus alone gives the same ring as no
    // state at all, in the list's background colour.
    const COLORREF rings[] = {GetSysColor(COLOR_HIGHLIGHT), RGB(252, 254, 241), RGB(252, 254, 241)};
    for (int i = 0; i < 3; ++i) {
        // A marker colour under each item: a pixel that still has it afterwards was not painted.
        dc.FillSolidRect(0, 0, 800, 600, RGB(1, 2, 3));
        EXPECT_EQ(draw(CDDS_ITEMPREPAINT, i), CDRF_SKIPDEFAULT);
        CRect icon;
        list.GetItemRect(i, &icon, LVIR_ICON);
        // The 103 pixel cell is centred in the icon rectangle; a rectangle 113 wide would put it
        // (113 - 103) / 2 = 5 pixels in. The ring lies just outside: 1 and 2 pixels beyond the
        // edge are ring, 3 pixels is already untouched.
        const int left = icon.left + (icon.Width() - 103) / 2;
        const int top = icon.top + (icon.Height() - 103) / 2;
        EXPECT_EQ(dc.GetPixel(left - 1, top + 10), rings[i]) << i;
        EXPECT_EQ(dc.GetPixel(left + 10, top - 2), rings[i]) << i;
        EXPECT_EQ(dc.GetPixel(left - 3, top + 10), RGB(1, 2, 3)) << "outside the ring";
        const COLORREF middle = dc.GetPixel(left + 51, top + 51);
        EXPECT_TRUE(IsColour(middle, kRed)) << i;
    }
    dc.SelectObject(old);
}

TEST_F(PanelOwnerTest, TheContextMenuFitsWhatWasClicked)
{
    // The third entry tells the submenus apart: a separator (0), Rename, File information. The
    // update handlers run before a menu shows: Paste follows the clipboard, a command the panel
    // passes on (the effect gallery) is offered.
    std::vector<UINT> shown, pasteGrayed, galleryGrayed;
    UINT answer = 0;
    // Answers popup menus in place of a user: the hook records what it needs and returns the
    // command chosen, with 0 for none. Other modal questions are left to the normal path.
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind != MV_MODAL_POPUPMENU)
            return MV_MODAL_ASK_USER;
        shown.push_back(GetMenuItemID(q.menu, 2));
        // GetMenuState gives -1 for a command the menu does not hold, so each vector grows only
        // for the menus that offer it.
        for (auto [id, states] : {std::pair{33015u, &pasteGrayed}, std::pair{33022u, &galleryGrayed}})
            if (const UINT state = GetMenuState(q.menu, id, MF_BYCOMMAND); state != static_cast<UINT>(-1))
                states->push_back(state & MF_GRAYED);
        return static_cast<int>(answer);
    });
    // The clipboard is emptied so that Paste starts grayed whatever ran before.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    CListCtrl& list = m_panel->m_listThumb;
    m_panel->MoveWindow(0, 0, 620, 440);
    RightClick(-1, {});
    EXPECT_EQ(m_panel->m_nCurrentItem, -1);
    RightClick(1, {1});
    EXPECT_EQ(m_panel->m_nCurrentItem, 1);
    RightClick(2, {0, 2});
    ASSERT_TRUE(m_panel->CopySelected());
    RecordingOwner picker;
    m_panel->m_pOwners[slotPicker] = &picker;
    RightClick(1, {1});
    m_panel->m_pOwners[slotPicker] = nullptr;
    // Four menus in order: the folder's, one picture's, several pictures', and the one under the
    // picker. Only the last came after CopySelected, so the 0 in the Paste list belongs to it. The
    // gallery command was offered in just one of the four.
    EXPECT_EQ(shown, (std::vector<UINT>{0, 33020, 33021, 0}));
    EXPECT_EQ(pasteGrayed, (std::vector<UINT>{MF_GRAYED, 0}));
    EXPECT_EQ(galleryGrayed, (std::vector<UINT>{0}));
    // Under the picture dialogs there is no menu.
    RecordingOwner frame;
    m_panel->m_pOwners[slotFrame] = &frame;
    RightClick(1, {1});
    m_panel->m_pOwners[slotFrame] = nullptr;
    EXPECT_EQ(shown.size(), 4u);
    // A command chosen reaches the panel.
    answer = CImageBrowserDlg::ID_BROWSER_SELECT_ALL;
    RightClick(-1, {});
    // Lets a command that arrives as a posted message run before the selection is counted.
    mvtest::PumpUntil([&] {
        MSG msg;
        return !PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    });
    EXPECT_EQ(list.GetSelectedCount(), 3u);
    // The hook refers to local variables, so it must be removed before the test returns.
    MvSetModalHook(nullptr);
}

TEST_F(PanelOwnerTest, TheContextMenuMarksTheCurrentViewModeAndSortColumn)
{
    // The marks as the menu shows them (the View and Arrange by submenus), read when it is shown:
    // for each of 33010-33013 and 34000-34003 its state bits.
    std::map<UINT, UINT> states;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind != MV_MODAL_POPUPMENU)
            return MV_MODAL_ASK_USER;
        // An id that the menu lacks would be stored as -1, which has all bits set, and so would
        // fail the mark and gray checks below.
        for (UINT id : {33010u, 33011u, 33012u, 33013u, 34000u, 34001u, 34002u, 34003u})
            states[id] = GetMenuState(q.menu, id, MF_BYCOMMAND);
        return 0;
    });
    m_panel->MoveWindow(0, 0, 620, 440);
    struct Step {
        UINT command; // 0: none, the menu as the panel starts
        UINT view;    // the view item marked after it
        UINT sort;    // the sort item marked after it
    };
    // Each row continues from the state the one before it left. Changing the view keeps the sort
    // mark and changing the sort keeps the view mark: 34002 sent after 33012 leaves 33012 marked.
    const Step steps[] = {
        {0, 33013, 34000},     {33010, 33010, 34000}, {33011, 33011, 34000},
        {33012, 33012, 34000}, {34002, 33012, 34002}, {34001, 33012, 34001},
        {34003, 33012, 34003}, {34003, 33012, 34003}, // the same column again: the other direction, the same
                                                      // column
        {33013, 33013, 34003}, {34000, 33013, 34000},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        if (step.command)
            m_panel->SendMessage(WM_COMMAND, step.command, 0);
        for (int item : {-1, 1}) { // the folder's menu and one picture's
            states.clear();
            RightClick(item, item < 0 ? std::vector<int>{} : std::vector<int>{item});
            // The map was cleared before the click, so eight entries prove that this very click
            // brought up a menu.
            ASSERT_EQ(states.size(), 8u) << item;
            for (auto [id, state] : states) {
                const bool marked = id == step.view || id == step.sort;
                EXPECT_EQ(state & (MF_CHECKED | MF_RADIOCHECK), marked ? MF_CHECKED | MF_RADIOCHECK : 0u)
                    << id << " on item " << item;
                EXPECT_EQ(state & MF_GRAYED, 0u) << id;
            }
        }
    }
    MvSetModalHook(nullptr);
}

TEST_F(PanelOwnerTest, AChoiceInASubmenuOfTheShownContextMenuReachesThePanel)
{
    // On a screen, with a user's keys: right click, View (v), Details (d).
    if (!mvtest::OnTestDisplay()) {
        // Without a test display the test starts itself again under one and judges that run by its
        // output; the steps below are then done in the other process.
        ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool"}));
        EXPECT_TRUE(mvtest::PassesUnderDisplay(
            "PanelOwnerTest.AChoiceInASubmenuOfTheShownContextMenuReachesThePanel", "[  PASSED  ] 1 test."));
        return;
    }
    m_host.ShowWindow(SW_SHOW);
    m_panel->MoveWindow(0, 0, 620, 440);
    // The panel starts in mode 3; the choice made with the keys must bring it to 2.
    ASSERT_EQ(m_panel->m_nViewMode, 3);
    // The menu runs on this thread until it closes, so the keys come from beside it, each as what
    // it opens shows (the program's windows counted past those shown now): v while only the menu
    // shows, d once the View submenu does (a key pressed before a menu takes the keyboard is lost,
    // and is pressed again), until both have closed.
    const std::string count = "xdotool search --onlyvisible --class mirovel 2>/dev/null | wc -l";
    int before = -1;
    if (FILE* p = popen(count.c_str(), "r")) {
        // If the count cannot be read, before stays -1 and the ASSERT below stops the test, since
        // the key script depends on the number.
        if (std::fscanf(p, "%d", &before) != 1)
            before = -1;
        pclose(p);
    }
    ASSERT_GE(before, 1) << "the host window shows";
    // With before = 1, two windows mean that only the menu shows and v is pressed, three or more
    // mean that the submenu is open and d is pressed. Back at one, the loop ends, but only after a
    // menu has been seen, or it would stop before the menu opens. 150 rounds of 0.2 s bound the
    // wait to a little over 30 s. The final & lets system return at once.
    const std::string keys = "(seen=0; for i in $(seq 150); do n=$(" + count + "); if [ $n -ge " +
                             std::to_string(before + 2) + " ]; then xdotool key d; elif [ $n -eq " +
                             std::to_string(before + 1) +
                             " ]; then seen=1; xdotool key v; elif [ $seen = 1 ]; " +
                             "then break; fi; sleep 0.2; done) >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(keys.c_str()), 0);
    // Does not return until the menu has closed, which is why the script had to be running
    // already.
    RightClick(-1, {});
    EXPECT_TRUE(mvtest::PumpUntil([&] { return m_panel->m_nViewMode == 2; }));
    EXPECT_EQ(m_panel->GetActiveList(), &m_panel->m_listReport);
}

TEST_F(PanelOwnerTest, AnAddedFileGetsItsThumbnailAndDeletedRecordsAreMadeAgain)
{
    ASSERT_TRUE(mvtest::PumpUntil([&] { return AllCells(kRed); }));
    WriteBmp(m_dir + "/d.bmp", 4, 4, kBlue);
    m_panel->AddFile((m_dir + "/d.bmp").c_str());
    EXPECT_EQ(m_panel->m_files.GetCount(), 4);
    EXPECT_EQ(m_panel->m_listThumb.GetItemCount(), 4);
    EXPECT_EQ(m_panel->m_imlThumbs.GetImageCount(), 4);
    // No messages are pumped between AddFile and this check, so the thumbnail of an added file
    // must be ready when the call returns.
    EXPECT_TRUE(IsColour(CellPixel(3, 51, 51), kBlue));
    EXPECT_TRUE(IsColour(CellPixel(2, 51, 51), kRed));
    // A file that is no picture keeps the placeholder.
    mvtest::WriteFile(m_dir + "/e.bmp", "broken");
    m_panel->AddFile((m_dir + "/e.bmp").c_str());
    EXPECT_EQ(m_panel->m_imlThumbs.GetImageCount(), 5);
    // The image list grew to 5, so the broken file has its image, but slot -1 records that no
    // thumbnail was made for it.
    EXPECT_EQ(m_panel->m_files.GetAt(4)->m_nSlot, -1);

    // A second maker with the panel's cache root gives the folder where the panel keeps its
    // records for this directory.
    const CString cache = CThumbMaker(CSize(103, 103), CSize(98, 98), {}, m_panel->m_strCacheRoot)
                              .GetThumbCacheFolder(m_dir.c_str());
    // Items 0 and 3 are a.bmp and d.bmp. Leaving b.bmp unselected shows that the other records
    // stay.
    m_panel->SelectItem(0, TRUE, FALSE);
    m_panel->SelectItem(3, TRUE, FALSE);
    m_panel->DeleteSelectedCache();
    EXPECT_FALSE(fs::exists(CThumbMaker::GetRecordPath(cache, "a.bmp").GetString()));
    EXPECT_FALSE(fs::exists(CThumbMaker::GetRecordPath(cache, "d.bmp").GetString()));
    EXPECT_TRUE(fs::exists(CThumbMaker::GetRecordPath(cache, "b.bmp").GetString()));
    EXPECT_EQ(m_panel->m_nCurrentItem, 3);
}

TEST_F(PanelOwnerTest, ArrowKeysReleasedInTheListMoveTheLayersSelection)
{
    RecordingOwner layers;
    m_panel->m_pOwners[slotLayers] = &layers;
    m_panel->m_listThumb.SendMessage(WM_KEYUP, VK_DOWN, 1);
    // Letter keys must not move the selection, and neither must an arrow released once the slot is
    // empty. Of the three keys only the first one is logged.
    m_panel->m_listThumb.SendMessage(WM_KEYUP, 'Q', 1);
    m_panel->m_pOwners[slotLayers] = nullptr;
    m_panel->m_listThumb.SendMessage(WM_KEYUP, VK_UP, 1);
    EXPECT_EQ(layers.calls, std::vector<std::string>{"ApplySelectionToView"});
}

TEST_F(PanelOwnerTest, RebuildingRemakesEveryRecordAndARefreshMakesOneAgain)
{
    // The pass has to finish first; the record checked below exists only after the thumbnail has
    // been made.
    ASSERT_TRUE(mvtest::PumpUntil([&] { return AllCells(kRed); }));
    const CString cache = CThumbMaker(CSize(103, 103), CSize(98, 98), {}, m_panel->m_strCacheRoot)
                              .GetThumbCacheFolder(m_dir.c_str());
    const std::string record = CThumbMaker::GetRecordPath(cache, "b.bmp").GetString();
    ASSERT_TRUE(fs::exists(record));
    // A picture replaced outside the program under the same time keeps its old thumbnail until
    // it is refreshed or rebuilt.
    const auto written = fs::last_write_time(m_dir + "/b.bmp");
    WriteBmp(m_dir + "/b.bmp", 4, 4, kBlue);
    fs::last_write_time(m_dir + "/b.bmp", written);
    m_panel->RefreshThumbnail(1);
    EXPECT_TRUE(IsColour(CellPixel(1, 51, 51), kBlue));
    WriteBmp(m_dir + "/c.bmp", 4, 4, kBlue);
    fs::last_write_time(m_dir + "/c.bmp", written);
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_REBUILD_THUMBNAILS);
    // A refresh was checked without pumping, but a rebuild runs through the worker, so its result
    // has to be waited for.
    ASSERT_TRUE(mvtest::PumpUntil([&] { return IsColour(CellPixel(2, 51, 51), kBlue); }));
    EXPECT_TRUE(IsColour(CellPixel(0, 51, 51), kRed));
}

TEST_F(PanelOwnerTest, TheFileListShowsTypeIconsAndKeysTypedInTheListReachThePanel)
{
    // The report list shows the shared file icons, each file its type's.
    ASSERT_NE(CSysImageList::GetList(), nullptr);
    EXPECT_EQ(m_panel->m_listReport.GetImageList(LVSIL_SMALL), CSysImageList::GetList());
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = m_panel->m_listReport.m_hWnd;
    info.hdr.idFrom = CImageBrowserDlg::IDC_REPORT_LIST;
    info.hdr.code = LVN_GETDISPINFO;
    info.item.mask = LVIF_IMAGE;
    info.item.iItem = 1;
    // The panel is asked for the icon through the display notification, as the list does when it
    // draws a row; the index comes back in the same structure.
    m_panel->SendMessage(WM_NOTIFY, CImageBrowserDlg::IDC_REPORT_LIST, reinterpret_cast<LPARAM>(&info));
    EXPECT_GE(info.item.iImage, 0);
    EXPECT_EQ(info.item.iImage, CSysImageList::GetIconIndex((m_dir + "/b.bmp").c_str()));

    std::vector<std::string> properties;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind == MV_MODAL_SHELLOPEN && q.caption == "properties") {
            properties.push_back(q.fileName.GetString());
            return IDOK;
        }
        // Message boxes are answered with Yes, so a question before deleting does not stop the
        // test.
        return q.kind == MV_MODAL_MESSAGEBOX ? IDYES : MV_MODAL_ASK_USER;
    });
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_FOLDER_PROPERTIES, 0);
    EXPECT_EQ(properties, std::vector<std::string>{m_dir});

    // Keys pressed in the thumbnail list, as the user types them.
    QWidget* client = MvWindowClientWidget(m_panel->m_listThumb.m_hWnd);
    ASSERT_NE(client, nullptr);
    QListView* view = client->findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    auto press = [&](int key, int mods = Qt::NoModifier) { PressKey(view, key, mods); };
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m_panel->m_listThumb.GetSelectedCount(), 3u);
    // Ctrl+A selected all three; taking away 0 and 2 leaves b.bmp as the one file that Delete may
    // remove.
    m_panel->SelectItem(0, FALSE, FALSE);
    m_panel->SelectItem(2, FALSE, FALSE);
    press(Qt::Key_Delete);
    EXPECT_FALSE(fs::exists(m_dir + "/b.bmp"));
    EXPECT_TRUE(fs::exists(m_dir + "/a.bmp"));
    EXPECT_EQ(m_panel->m_files.GetCount(), 2);
    // Under the frame dialog Delete is swallowed.
    RecordingOwner frame;
    m_panel->m_pOwners[slotFrame] = &frame;
    // A file is selected on purpose, so that Delete would have something to remove if it were not
    // swallowed.
    m_panel->SelectItem(0, TRUE, FALSE);
    press(Qt::Key_Delete);
    m_panel->m_pOwners[slotFrame] = nullptr;
    EXPECT_TRUE(fs::exists(m_dir + "/a.bmp"));
    MvSetModalHook(nullptr);
}

TEST_F(PanelOwnerTest, TheDetailsHeadersShowTheSortArrowAndSizesAreRightAligned)
{
    CListCtrl& list = m_panel->m_listReport;
    // The mask names the two fields wanted, as GetColumn fills in only those. Image -1 means that
    // the header shows no arrow.
    auto column = [&](int i) {
        LVCOLUMN c{};
        c.mask = LVCF_IMAGE | LVCF_FMT;
        EXPECT_TRUE(list.GetColumn(i, &c));
        return std::pair{c.iImage, c.fmt};
    };
    EXPECT_EQ(column(1).second, LVCFMT_RIGHT);
    EXPECT_EQ(column(0).second, LVCFMT_LEFT);
    // No arrow before the first sort in the details view.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(column(i).first, -1) << i;
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS, 0);
    EXPECT_EQ(column(0).first, 0);
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SORT_NAME,
                         0); // the same column: descending
    EXPECT_EQ(column(0).first, 1);
    m_panel->SendMessage(WM_COMMAND, CImageBrowserDlg::ID_BROWSER_SORT_DATE, 0);
    EXPECT_EQ(column(0).first, -1);
    // Arrow 0 stands for ascending and 1 for descending. The date column takes over the descending
    // direction from the name column, which loses its arrow.
    EXPECT_EQ(column(3).first, 1);
    // Both arrows are pictures of their own.
    CImageList& arrows = m_panel->m_imlHeader;
    ASSERT_EQ(arrows.GetImageCount(), 2);
    EXPECT_TRUE(HasPicture(arrows, 0));
    // Both arrows are drawn on the same white background, so a difference in the pixels comes from
    // the arrows themselves.
    EXPECT_NE(IconPixels(arrows, 0, RGB(255, 255, 255)), IconPixels(arrows, 1, RGB(255, 255, 255)));
}

} // namespace
