// The browser panel's drag and drop: files a file manager drops are moved in, or copied with Ctrl;
// the panel's selected files dragged out to another window, moved away when that window moves them;
// the panel refuses its own drag; a panel of a picture dialog neither drags nor takes drops.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QList>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/ImageBrowserDlg.h"
#include "platform/ole/DragDrop.h"
#include "platform/shell/FileOp.h"
#include "platform/window/QtWindow.h"
#include "tests/app/AppTestSupport.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/TestSupport.h"

namespace browserdragdrop {

namespace fs = std::filesystem;
using browsertest::kRed;
using browsertest::WriteBmp;

// Drives the panel's drag and drop in both directions with real files in temporary folders.
// Incoming drops are Qt drag events sent to the panel's client widget. Outgoing drags follow a
// script set just before they start, and end on the panel itself or on a second window whose
// target moves the files away. The checks look at the folders and at the panel's own file list,
// which must agree afterwards. The fixture owns the host window and the panels made by MakePanel.
class PanelDrop : public testing::Test {
protected:
    // The application is set up before the host window, which the panels need as their parent.
    // Message boxes get their default answer, so a question during a file operation cannot stall
    // the test.
    PanelDrop() : m_app(apptest::MakeInstallation())
    {
        m_app.SetUpWithoutWindows();
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                        nullptr, nullptr);
        MvSetModalHook([](MvModalQuestion& q) {
            return q.kind == MV_MODAL_MESSAGEBOX ? MvDefaultMessageBoxAnswer(q.type) : MV_MODAL_ASK_USER;
        });
    }
    ~PanelDrop() override
    {
        // The windows go first, the panels as children of the host, and then the panel objects,
        // which the fixture allocated and must delete itself.
        MvSetModalHook(nullptr);
        if (m_host.m_hWnd)
            m_host.DestroyWindow();
        for (CImageBrowserDlg* p : m_panels)
            delete p;
    }
    // Without a slot the panel browses files; a slot from 0 up is given an owner before Create.
    // The checks in here are EXPECT ones because ASSERT cannot be used in a function that returns
    // a value.
    CImageBrowserDlg* MakePanel(const std::string& dir, int slot = -1)
    {
        auto* panel = new CImageBrowserDlg(&m_host);
        m_panels.push_back(panel);
        if (slot >= 0)
            panel->m_pOwners[slot] = &m_owner;
        // A cache folder of its own keeps thumbnails of one panel from reaching another.
        panel->m_strCacheRoot = (mvtest::MakeTempDir("root") + "/ThumDB").c_str();
        EXPECT_TRUE(panel->Create(&m_host));
        // The drop point 20, 20 and the point 100, 100 used below must lie inside the panel.
        panel->MoveWindow(0, 0, 600, 440);
        panel->ShowWindow(SW_SHOW);
        EXPECT_TRUE(panel->SetFolder(dir.c_str()));
        return panel;
    }
    // Files a file manager drags over the panel and drops, with Ctrl held or not.
    static Qt::DropAction DropFrom(CImageBrowserDlg* panel, const std::vector<std::string>& paths, bool ctrl)
    {
        QMimeData md;
        QList<QUrl> urls;
        for (const std::string& p : paths)
            urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
        md.setUrls(urls);
        QWidget* w = MvWindowClientWidget(panel->m_hWnd);
        // A panel without a widget reads as a refused drop.
        if (!w)
            return Qt::IgnoreAction;
        // Both actions are offered, so the choice between them is left to the panel and the Ctrl
        // key.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        // The events go out in the order a real drag has: enter, move, drop. They and the data
        // live on the stack, which is enough because sendEvent returns only after handling them.
        QDragEnterEvent enter(QPoint(20, 20), offered, &md, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(w, &enter);
        QDragMoveEvent move(QPoint(20, 20), offered, &md, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(w, &move);
        QDropEvent drop(QPointF(20, 20), offered, &md, Qt::NoButton, mods);
        QCoreApplication::sendEvent(w, &drop);
        // The drop action counts only if the event was accepted; otherwise it may just be the
        // proposed one.
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    apptest::TestApp m_app;
    CWnd m_host;
    CBrowserOwner m_owner;
    std::vector<CImageBrowserDlg*> m_panels;
};

TEST_F(PanelDrop, FilesDroppedAreMovedInOrCopiedWithCtrl)
{
    const std::string from = mvtest::MakeTempDir("from"), dir = mvtest::MakeTempDir("into");
    ASSERT_TRUE(WriteBmp(from + "/a.bmp", 4, 4, kRed));
    ASSERT_TRUE(WriteBmp(from + "/b.bmp", 4, 4, kRed));
    // This name is already taken in the target folder, which provokes the collision below.
    ASSERT_TRUE(WriteBmp(dir + "/b.bmp", 6, 6, kRed));
    CImageBrowserDlg* panel = MakePanel(dir);
    EXPECT_EQ(Qt::CopyAction, DropFrom(panel, {from + "/a.bmp"}, true));
    EXPECT_TRUE(fs::exists(from + "/a.bmp"));
    EXPECT_TRUE(fs::exists(dir + "/a.bmp"));
    // Without Ctrl a move; a name taken there gets the collision name.
    EXPECT_EQ(Qt::MoveAction, DropFrom(panel, {from + "/b.bmp"}, false));
    EXPECT_FALSE(fs::exists(from + "/b.bmp"));
    EXPECT_TRUE(fs::exists(dir + "/b (2).bmp"));
    // These are a.bmp, b.bmp and b (2).bmp, listed without an explicit refresh by the test.
    EXPECT_EQ(3, panel->m_files.GetCount());
}

TEST_F(PanelDrop, APanelOfAPictureDialogTakesNoDropsAndDoesNotDrag)
{
    const std::string from = mvtest::MakeTempDir("from"), dir = mvtest::MakeTempDir("frames");
    ASSERT_TRUE(WriteBmp(from + "/a.bmp", 4, 4, kRed));
    CImageBrowserDlg* panel = MakePanel(dir, slotFrame);
    EXPECT_EQ(Qt::IgnoreAction, DropFrom(panel, {from + "/a.bmp"}, false));
    EXPECT_FALSE(fs::exists(dir + "/a.bmp"));
    EXPECT_FALSE(panel->BrowsesFiles());
    // This panel has an owner as well and still browses files, so it is the slot that decides, not
    // the owner.
    EXPECT_TRUE(MakePanel(dir, slotPicker)->BrowsesFiles());
}

// Another folder window that moves what is dropped on it.
class MovingTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_MOVE; }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_MOVE; }
    // Takes the dropped paths from the CF_HDROP data and renames each file into m_folder under its
    // own name. A rename does not copy, so both folders must be on one file system.
    BOOL OnDrop(CWnd*, COleDataObject* pData, DROPEFFECT, CPoint) override
    {
        HGLOBAL h = pData->GetGlobalData(CF_HDROP);
        if (!h)
            return FALSE;
        // The index 0xFFFFFFFF asks for the number of files instead of a path.
        const UINT n = DragQueryFile(reinterpret_cast<HDROP>(h), 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char path[1024] = {};
            DragQueryFile(reinterpret_cast<HDROP>(h), i, path, sizeof path);
            const fs::path p(path);
            fs::rename(p, fs::path(m_folder) / p.filename());
        }
        // Releases the drop data, so it comes after the last path is read.
        DragFinish(reinterpret_cast<HDROP>(h));
        return TRUE;
    }
    // The destination, which a test may change between two drags.
    std::string m_folder;
};

TEST_F(PanelDrop, TheSelectionDraggedOutAndMovedAwayLeavesThePanelAndItsOwnDropIsRefused)
{
    const std::string dir = mvtest::MakeTempDir("source"), away = mvtest::MakeTempDir("away");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(WriteBmp(dir + "/" + name, 4, 4, kRed));
    CImageBrowserDlg* panel = MakePanel(dir);
    ASSERT_EQ(3, panel->m_files.GetCount());
    for (int i = 0; i < 3; ++i)
        panel->SelectItem(i, TRUE, FALSE);

    // Dropped back on itself: refused, nothing moves.
    CPoint inside(100, 100);
    panel->ClientToScreen(&inside);
    // The script holds screen points: first with the left button held, then with it released,
    // which is the drop. It must be set before OnBeginDrag starts the drag.
    MvScriptNextDrag({{inside, MK_LBUTTON, FALSE}, {inside, 0, FALSE}});
    // Starts at 1, so the 0 checked below must come from the handler.
    LRESULT result = 1;
    panel->OnBeginDrag(nullptr, &result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(3, panel->m_files.GetCount());
    // Left disabled, the target would refuse later drops from other windows too.
    EXPECT_TRUE(panel->m_dropTarget.m_bEnabled);

    CWnd other;
    // The window lies right of the host, which is 640 wide, so a point in it cannot hit the panel.
    ASSERT_TRUE(other.CreateEx(0, nullptr, "folder", WS_OVERLAPPED | WS_VISIBLE, 700, 100, 90, 90, nullptr, nullptr));
    MovingTarget target;
    target.m_folder = away;
    ASSERT_TRUE(target.Register(&other));
    CPoint there(40, 40);
    other.ClientToScreen(&there);
    MvScriptNextDrag({{there, MK_LBUTTON, FALSE}, {there, 0, FALSE}});
    panel->OnBeginDrag(nullptr, &result);
    // The target is withdrawn while its window still exists.
    target.Revoke();
    other.DestroyWindow();
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        EXPECT_TRUE(fs::exists(away + "/" + name)) << name;
    // The files were moved by the other window, and the panel has to notice that they are gone.
    EXPECT_EQ(0, panel->m_files.GetCount());
}

// A press on an item of the panel's current list and moves past the drag distance, given to the
// list's view as the pointer gives them.
void PressAndDrag(CImageBrowserDlg& panel, int item)
{
    CListCtrl* list = panel.GetActiveList();
    QWidget* client = MvWindowClientWidget(list->m_hWnd);
    ASSERT_NE(nullptr, client);
    QAbstractItemView* view = nullptr;
    // A header is an item view as well, so it is skipped, and hidden views are passed over because
    // only the visible one shows the current mode.
    for (QAbstractItemView* v : client->findChildren<QAbstractItemView*>())
        if (v->isVisible() && !qobject_cast<QHeaderView*>(v))
            view = v;
    ASSERT_NE(nullptr, view);
    CRect r(0, 0, 0, 0);
    ASSERT_TRUE(list->GetItemRect(item, &r, LVIR_BOUNDS));
    QWidget* port = view->viewport();
    // The item's rectangle is in the list's client coordinates, while the mouse events need those
    // of the viewport.
    const QPoint at = port->mapFrom(client, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    auto send = [port](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), QPointF(port->mapToGlobal(p)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &e);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // A first small step that alone should not count as a drag.
    send(QEvent::MouseMove, at + QPoint(2, 2), Qt::NoButton, Qt::LeftButton);
    // Four times the drag distance, so 40 pixels if that is 10, clearly passes the threshold. The
    // drag runs inside this call.
    send(QEvent::MouseMove, at + QPoint(2, 4 * QApplication::startDragDistance()), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

TEST_F(PanelDrop, APressAndMovesOnASelectedItemDragTheSelectionOutInEveryViewMode)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "folder", WS_OVERLAPPED | WS_VISIBLE, 700, 100, 90, 90, nullptr, nullptr));
    MovingTarget target;
    ASSERT_TRUE(target.Register(&other));
    CPoint there(40, 40);
    other.ClientToScreen(&there);
    const struct {
        const char* what;
        UINT command;
    } modes[] = {
        {"thumbnails", CImageBrowserDlg::ID_BROWSER_VIEW_THUMBNAILS},
        {"small icons", CImageBrowserDlg::ID_BROWSER_VIEW_SMALLICONS},
        {"list", CImageBrowserDlg::ID_BROWSER_VIEW_LIST},
        {"details", CImageBrowserDlg::ID_BROWSER_VIEW_DETAILS},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.what);
        const std::string dir = mvtest::MakeTempDir("source");
        // The same file names return in each mode, so both folders must be new.
        target.m_folder = mvtest::MakeTempDir("away");
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
            ASSERT_TRUE(WriteBmp(dir + "/" + name, 4, 4, kRed));
        CImageBrowserDlg* panel = MakePanel(dir);
        panel->SendMessage(WM_COMMAND, mode.command, 0);
        // The gap at item 2 leaves c.bmp unselected, to show that only the selection travels.
        for (int i : {0, 1, 3})
            panel->SelectItem(i, TRUE, FALSE);
        // A script serves one drag, so it is set again in each pass.
        MvScriptNextDrag({{there, MK_LBUTTON, FALSE}, {there, 0, FALSE}});
        // Item 1 is already selected; pressing it must keep the whole selection rather than reduce
        // it to that item.
        PressAndDrag(*panel, 1);
        // The three selected files went; the panel lists the one left.
        for (const char* name : {"a.bmp", "b.bmp", "d.bmp"})
            EXPECT_TRUE(fs::exists(target.m_folder + "/" + name)) << name;
        EXPECT_TRUE(fs::exists(dir + "/c.bmp"));
        EXPECT_EQ(1, panel->m_files.GetCount());
        // Only the window goes here, so that it does not lie over the next panel; the object stays
        // in m_panels for the fixture to delete.
        panel->DestroyWindow();
    }
    target.Revoke();
    other.DestroyWindow();
}

} // namespace browserdragdrop
