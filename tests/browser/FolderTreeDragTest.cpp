// The folder tree's drags through its messages: a folder dragged onto another folder is moved, or
// copied with Ctrl, and the target selected; Escape, a release outside the tree or over blank space
// below the last folder, and refused targets change nothing; the cursor tells copy from move and refusal; the tree scrolls near its edges;
// files dropped on a folder from elsewhere arrive there with their companions; the browser follows
// the selected folder when it is renamed or files arrive in it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QScrollBar>
#include <QTreeWidget>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/FolderDlg.h"
#include "dibcore/Dib.h"
#include "platform/window/QtWindow.h"
#include "tests/app/AppTestSupport.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/TestSupport.h"

namespace foldertreedrag {

namespace fs = std::filesystem;
using browsertest::Touch;

class TreeDrag : public testing::Test {
protected:
    TreeDrag() : m_app(apptest::MakeInstallation())
    {
        m_app.SetUpWithoutWindows();
        static int made = 0; // the home folder is the run's, shared by every test
        m_root = std::string(std::getenv("HOME")) + "/drag" + std::to_string(++made);
        for (const char* sub : {"/a/sub", "/b", "/c"})
            fs::create_directories(m_root + sub);
        Touch(m_root + "/a/sub/x.jpg");
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 320, 480,
                        nullptr, nullptr);
        m_pane.m_onFolderSelected = [this](const CString& folder) { m_told.emplace_back(folder.GetString()); };
        m_pane.Create(&m_host);
        m_pane.MoveWindow(0, 0, 300, 460);
        m_pane.ShowWindow(SW_SHOW);
        MvSetModalHook([](MvModalQuestion& q) {
            return q.kind == MV_MODAL_MESSAGEBOX ? MvDefaultMessageBoxAnswer(q.type) : MV_MODAL_ASK_USER;
        });
    }
    ~TreeDrag() override
    {
        MvSetModalHook(nullptr);
        m_pane.DestroyWindow();
        m_host.DestroyWindow();
    }
    CFolderTreeCtrl& Tree() { return m_pane.m_tree; }
    HTREEITEM Item(const std::string& path) { return Tree().FindItemByPath(path.c_str(), TRUE); }
    // The middle of an item's label, shown first.
    CPoint At(HTREEITEM item)
    {
        Tree().EnsureVisible(item);
        CRect r(0, 0, 0, 0);
        Tree().GetItemRect(item, &r, TRUE);
        return r.CenterPoint();
    }
    // The tree's drag begun on an item, as the control reports it.
    void BeginDrag(HTREEITEM item)
    {
        NMTREEVIEW nm{};
        nm.hdr.hwndFrom = Tree().m_hWnd;
        nm.hdr.idFrom = CFolderDlg::IDC_FOLDER_TREE;
        nm.hdr.code = TVN_BEGINDRAG;
        nm.itemNew.hItem = item;
        nm.ptDrag = At(item);
        m_pane.SendMessage(WM_NOTIFY, CFolderDlg::IDC_FOLDER_TREE, reinterpret_cast<LPARAM>(&nm));
    }
    void Mouse(UINT message, CPoint pt, UINT keys)
    {
        Tree().SendMessage(message, keys, MAKELPARAM(pt.x, pt.y));
    }
    // The test's folder reached through the home folder's item, with the file system's root
    // collapsed, so that the tree's rows end above its bottom; its item.
    HTREEITEM ShortTree()
    {
        Tree().Expand(Tree().FindItemByPath("/", FALSE), TVE_COLLAPSE);
        const CString home = std::getenv("HOME");
        for (HTREEITEM i = Tree().GetChildItem(Tree().m_hComputer); i; i = Tree().GetNextSiblingItem(i))
            if (Tree().GetItemPath(i, FALSE) == home) {
                Tree().Expand(i, TVE_EXPAND);
                const HTREEITEM root = Tree().FindChildByLabel(i, fs::path(m_root).filename().c_str());
                Tree().Expand(root, TVE_EXPAND);
                return root;
            }
        return nullptr;
    }
    // A point of the tree below its last row, over no item; (-1, -1) when the rows fill the tree.
    CPoint BelowTheLastItem()
    {
        HTREEITEM last = Tree().GetFirstVisibleItem();
        for (HTREEITEM next = last; next; next = Tree().GetNextVisibleItem(next))
            last = next;
        CRect row(0, 0, 0, 0), client;
        Tree().GetClientRect(&client);
        if (!last || !Tree().GetItemRect(last, &row, TRUE))
            return CPoint(-1, -1);
        const CPoint below(row.CenterPoint().x, (row.bottom + client.bottom) / 2);
        return below.y > row.bottom + 2 && client.PtInRect(below) ? below : CPoint(-1, -1);
    }
    HCURSOR Cursor(UINT id) { return LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(id)); }

    apptest::TestApp m_app;
    std::string m_root;
    CWnd m_host;
    CFolderDlg m_pane;
    std::vector<std::string> m_told;
};

TEST_F(TreeDrag, AFolderDroppedOnAnotherMovesOrCopiesAndTheTargetIsSelected)
{
    struct Case {
        const char* what;
        UINT keys;       // held at the release
        bool outside;    // released outside the tree
        bool escape;     // Escape pressed before the release
        bool moved, copied;
    };
    const Case cases[] = {
        {"a plain drop moves", MK_LBUTTON, false, false, true, false},
        {"Ctrl copies", MK_LBUTTON | MK_CONTROL, false, false, false, true},
        {"Shift moves without undo", MK_LBUTTON | MK_SHIFT, false, false, true, false},
        {"Escape cancels", MK_LBUTTON, false, true, false, false},
        {"a release outside the tree cancels", MK_LBUTTON, true, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = m_root + "/src" + std::to_string(++n), to = m_root + "/dst" + std::to_string(n);
        fs::create_directories(from + "/inner");
        fs::create_directories(to);
        Touch(from + "/inner/p.jpg");
        Tree().RefillItem(Item(m_root), TRUE);
        const HTREEITEM source = Item(from), target = Item(to);
        ASSERT_TRUE(source && target);
        BeginDrag(source);
        ASSERT_TRUE(Tree().IsDragging());
        EXPECT_EQ(GetCapture(), Tree().m_hWnd);
        POINT image{};
        BOOL shown = FALSE;
        EXPECT_TRUE(CImageList::MvDragState(&image, &shown));
        EXPECT_TRUE(shown) << "the folder's picture follows the pointer";
        const CPoint over = At(target);
        Mouse(WM_MOUSEMOVE, over, c.keys);
        EXPECT_EQ(Tree().GetDropHilightItem(), target);
        if (c.escape) {
            MSG msg{};
            msg.hwnd = Tree().m_hWnd;
            msg.message = WM_KEYDOWN;
            msg.wParam = VK_ESCAPE;
            EXPECT_TRUE(Tree().PreTranslateMessage(&msg));
        }
        CRect client;
        Tree().GetClientRect(&client);
        Mouse(WM_LBUTTONUP, c.outside ? CPoint(client.right + 40, over.y) : over, c.keys & ~MK_LBUTTON);
        EXPECT_FALSE(Tree().IsDragging());
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
        EXPECT_FALSE(CImageList::MvDragState(nullptr, nullptr)) << "the drag image ended";
        const bool there = fs::exists(to + "/src" + std::to_string(n) + "/inner/p.jpg");
        const bool left = fs::exists(from + "/inner/p.jpg");
        EXPECT_EQ(there, c.moved || c.copied);
        EXPECT_EQ(left, !c.moved);
        if (c.moved || c.copied) {
            // The target selected, listing what arrived; the browser told.
            EXPECT_EQ(Tree().GetSelectedPath(), CString(to.c_str()));
            const HTREEITEM selected = Tree().GetSelectedItem();
            EXPECT_NE(Tree().FindChildByLabel(selected, ("src" + std::to_string(n)).c_str()), nullptr);
            ASSERT_FALSE(m_told.empty());
            EXPECT_EQ(m_told.back(), to);
        } else {
            EXPECT_EQ(Tree().FindChildByLabel(Item(to), ("src" + std::to_string(n)).c_str()), nullptr)
                << "the target lists nothing new";
        }
        EXPECT_EQ(Item(from) != nullptr, !c.moved) << "a moved folder's item goes with it";
    }
}

TEST_F(TreeDrag, RefusedTargetsShowTheRefusingCursorsAndTakeNothing)
{
    const HTREEITEM a = Item(m_root + "/a"), sub = Item(m_root + "/a/sub"), b = Item(m_root + "/b");
    ASSERT_TRUE(a && sub && b);
    const HCURSOR copy = Cursor(CFolderTreeCtrl::IDC_DRAG_COPY);
    const HCURSOR copyNone = Cursor(CFolderTreeCtrl::IDC_DRAG_COPY_NONE);
    const HCURSOR none = Cursor(CFolderTreeCtrl::IDC_DRAG_NONE);
    ASSERT_TRUE(copy && copyNone && none) << "the drag cursors are in the resource library";
    BeginDrag(a);
    ASSERT_TRUE(Tree().IsDragging());
    struct Over {
        HTREEITEM item;
        UINT keys;
        HCURSOR cursor;
    };
    const Over overs[] = {
        {b, MK_LBUTTON | MK_CONTROL, copy},
        {b, MK_LBUTTON, LoadCursor(nullptr, IDC_ARROW)},
        {sub, MK_LBUTTON | MK_CONTROL, copyNone},
        {sub, MK_LBUTTON, none},
        {a, MK_LBUTTON, none},
        {Item(m_root), MK_LBUTTON, none},
    };
    for (const Over& o : overs) {
        Mouse(WM_MOUSEMOVE, At(o.item), o.keys);
        EXPECT_EQ(GetCursor(), o.cursor) << Tree().GetItemText(o.item).GetString();
    }
    // Released on its own subfolder: nothing moves.
    Mouse(WM_LBUTTONUP, At(sub), 0);
    EXPECT_FALSE(Tree().IsDragging());
    EXPECT_TRUE(fs::is_directory(m_root + "/a/sub"));
    // The roots are not dragged at all.
    BeginDrag(Tree().m_hComputer);
    EXPECT_FALSE(Tree().IsDragging());
    BeginDrag(Tree().GetChildItem(Tree().m_hComputer));
    EXPECT_FALSE(Tree().IsDragging());
}

TEST_F(TreeDrag, NearTheBottomRowTheTreeScrollsAndTheEdgeRowTakesTheHighlight)
{
    for (int i = 0; i < 60; ++i)
        fs::create_directories(m_root + "/c/f" + std::to_string(100 + i));
    Tree().RefillItem(Item(m_root), TRUE);
    const HTREEITEM c = Item(m_root + "/c");
    Tree().Expand(c, TVE_EXPAND);
    Tree().SelectItem(c);
    const HTREEITEM firstBefore = Tree().GetFirstVisibleItem();
    ASSERT_NE(firstBefore, nullptr);
    CRect client;
    Tree().GetClientRect(&client);
    Tree().ClientToScreen(&client);
    CRect row;
    Tree().GetItemRect(firstBefore, &row, FALSE);
    // A step at the bottom row: one line down, the last whole row highlighted.
    Tree().AutoScrollStep(CPoint(client.CenterPoint().x, client.bottom - row.Height() / 2));
    const HTREEITEM firstAfter = Tree().GetFirstVisibleItem();
    EXPECT_EQ(firstAfter, Tree().GetNextVisibleItem(firstBefore)) << "one line down";
    HTREEITEM last = firstAfter;
    for (UINT k = 1; k < Tree().GetVisibleCount(); ++k)
        last = Tree().GetNextVisibleItem(last);
    EXPECT_EQ(Tree().GetDropHilightItem(), last);
    // At the top row: a line back up, the top row highlighted.
    Tree().AutoScrollStep(CPoint(client.CenterPoint().x, client.top + row.Height() / 2));
    EXPECT_EQ(Tree().GetFirstVisibleItem(), firstBefore);
    EXPECT_EQ(Tree().GetDropHilightItem(), firstBefore);
    // In the middle nothing scrolls.
    Tree().AutoScrollStep(client.CenterPoint());
    EXPECT_EQ(Tree().GetFirstVisibleItem(), firstBefore);
    Tree().StopAutoScroll();
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
}

TEST_F(TreeDrag, TheTreeScrollsOnlyUpAndDownWhileDraggingAndKeepsItsHorizontalPosition)
{
    // Names far wider than the pane give the tree a horizontal range.
    const std::string wide(120, 'w');
    for (int i = 0; i < 40; ++i)
        fs::create_directories(m_root + "/c/" + wide + std::to_string(100 + i));
    Tree().RefillItem(Item(m_root), TRUE);
    const HTREEITEM c = Item(m_root + "/c");
    Tree().Expand(c, TVE_EXPAND);
    const HTREEITEM source = Item(m_root + "/b");
    ASSERT_NE(source, nullptr);
    // The view's own horizontal scroll bar, as the user sees it.
    QWidget* widget = MvWindowClientWidget(Tree().m_hWnd);
    ASSERT_NE(widget, nullptr);
    auto* view = qobject_cast<QTreeWidget*>(widget);
    if (!view)
        view = widget->findChild<QTreeWidget*>();
    ASSERT_NE(view, nullptr);
    // Shown once, a wide item sizes the column to its label.
    Tree().EnsureVisible(Tree().FindChildByLabel(c, (wide + "100").c_str()));
    QCoreApplication::processEvents();
    QScrollBar* across = view->horizontalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the names are wider than the tree";
    across->setValue(0);
    BeginDrag(source);
    const HTREEITEM held = Tree().GetNextVisibleItem(Tree().GetFirstVisibleItem());
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(Tree().IsDragging());
    CRect client;
    Tree().GetClientRect(&client);
    CRect row;
    Tree().GetItemRect(held, &row, FALSE);
    // Held on one row near the right side, then near the left, with the timer's steps between:
    // the view never moves across.
    for (const int x : {client.right - 4, client.right - 6, client.left + 4, client.left + 6}) {
        const CPoint at(x, row.CenterPoint().y);
        Mouse(WM_MOUSEMOVE, at, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, at, MK_LBUTTON);
        CPoint screen = at;
        Tree().ClientToScreen(&screen);
        for (int step = 0; step < 5; ++step)
            Tree().AutoScrollStep(screen);
        EXPECT_EQ(across->value(), 0) << "at x " << x;
    }
    // Near the bottom it still scrolls down, and only down.
    const HTREEITEM first = Tree().GetFirstVisibleItem();
    CPoint bottom(client.right - 4, client.bottom - row.Height() / 2);
    Tree().ClientToScreen(&bottom);
    Tree().AutoScrollStep(bottom);
    EXPECT_EQ(Tree().GetFirstVisibleItem(), Tree().GetNextVisibleItem(first));
    EXPECT_EQ(across->value(), 0);
    Mouse(WM_LBUTTONUP, CPoint(client.right + 40, row.CenterPoint().y), 0); // released outside: nothing moves
    EXPECT_FALSE(Tree().IsDragging());
    EXPECT_EQ(across->value(), 0) << "after the drag too";
    EXPECT_TRUE(fs::is_directory(m_root + "/b"));
}

// Files a file manager (or the browser panel) drags over the folders pane, along points of the
// tree, and drops at the last one, with Ctrl held or not; the effect the pane answered, and in *lit
// the item highlighted before the drop.
Qt::DropAction DropOnPane(CFolderDlg& pane, const std::vector<std::string>& paths, std::vector<CPoint> along,
                          bool ctrl, HTREEITEM* lit = nullptr)
{
    QMimeData md;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(p)));
    md.setUrls(urls);
    QWidget* w = MvWindowClientWidget(pane.m_hWnd);
    if (!w || along.empty())
        return Qt::IgnoreAction;
    for (CPoint& at : along)
        pane.m_tree.MapWindowPoints(&pane, &at, 1);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    QDragEnterEvent enter(QPoint(along[0].x, along[0].y), offered, &md, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w, &enter);
    for (const CPoint& at : along) {
        QDragMoveEvent move(QPoint(at.x, at.y), offered, &md, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(w, &move);
    }
    if (lit)
        *lit = pane.m_tree.GetDropHilightItem();
    QDropEvent drop(QPointF(along.back().x, along.back().y), offered, &md, Qt::NoButton, mods);
    QCoreApplication::sendEvent(w, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

TEST_F(TreeDrag, ADropOverBlankSpaceBelowTheLastFolderTakesNothing)
{
    const HTREEITEM root = ShortTree();
    ASSERT_NE(root, nullptr);
    const HTREEITEM a = Tree().FindChildByLabel(root, "a"), b = Tree().FindChildByLabel(root, "b");
    ASSERT_TRUE(a && b);
    const CPoint blank = BelowTheLastItem();
    ASSERT_NE(blank, CPoint(-1, -1)) << "no blank space below the tree's rows";
    // A folder dragged over another and on below the last row, released there, with Ctrl or not:
    // the highlight goes, the cursor refuses, nothing moves on disk or in the tree.
    for (const UINT keys : {0u, static_cast<UINT>(MK_CONTROL)}) {
        SCOPED_TRACE(keys ? "with Ctrl" : "without Ctrl");
        BeginDrag(a);
        ASSERT_TRUE(Tree().IsDragging());
        Mouse(WM_MOUSEMOVE, At(b), MK_LBUTTON | keys);
        ASSERT_EQ(Tree().GetDropHilightItem(), b);
        Mouse(WM_MOUSEMOVE, blank, MK_LBUTTON | keys);
        EXPECT_EQ(Tree().GetDropHilightItem(), nullptr);
        EXPECT_EQ(GetCursor(), Cursor(keys ? CFolderTreeCtrl::IDC_DRAG_COPY_NONE : CFolderTreeCtrl::IDC_DRAG_NONE));
        Mouse(WM_LBUTTONUP, blank, keys);
        EXPECT_FALSE(Tree().IsDragging());
        EXPECT_TRUE(fs::exists(m_root + "/a/sub/x.jpg"));
        EXPECT_FALSE(fs::exists(m_root + "/b/a"));
        EXPECT_EQ(Tree().FindChildByLabel(root, "a"), a);
        EXPECT_EQ(Tree().FindChildByLabel(b, "a"), nullptr);
    }
    // Files dragged in from elsewhere, likewise.
    const std::string from = mvtest::MakeTempDir("blankdrop");
    ASSERT_TRUE(browsertest::WriteBmp(from + "/p.bmp", 4, 4, browsertest::kRed));
    HTREEITEM lit = b;
    EXPECT_EQ(DropOnPane(m_pane, {from + "/p.bmp"}, {At(b), blank}, false, &lit), Qt::IgnoreAction);
    EXPECT_EQ(lit, nullptr) << "a folder stayed highlighted over blank space";
    EXPECT_TRUE(fs::exists(from + "/p.bmp"));
    EXPECT_FALSE(fs::exists(m_root + "/b/p.bmp"));
}

TEST_F(TreeDrag, PicturesDroppedOnAFolderArriveWithTheirCompanionsAndTheBrowserFollows)
{
    const std::string from = mvtest::MakeTempDir("treedrop");
    for (const char* name : {"p1.bmp", "p2.bmp", "p3.bmp"}) {
        ASSERT_TRUE(browsertest::WriteBmp(from + "/" + name, 4, 4, browsertest::kRed));
        Touch(from + "/" + name + ".rgn");
    }
    const HTREEITEM b = Item(m_root + "/b");
    ASSERT_NE(b, nullptr);
    // Moved without Ctrl, with their companions.
    EXPECT_EQ(DropOnPane(m_pane, {from + "/p1.bmp", from + "/p2.bmp"}, {At(b)}, false), Qt::MoveAction);
    for (const char* name : {"p1.bmp", "p1.bmp.rgn", "p2.bmp", "p2.bmp.rgn"}) {
        EXPECT_TRUE(fs::exists(m_root + "/b/" + name)) << name;
        EXPECT_FALSE(fs::exists(from + "/" + name)) << name;
    }
    EXPECT_EQ(Tree().GetDropHilightItem(), nullptr) << "the highlight goes with the drop";
    // Copied with Ctrl into the selected folder: the browser lists it anew.
    const HTREEITEM c = Item(m_root + "/c");
    Tree().SelectItem(c);
    m_told.clear();
    EXPECT_EQ(DropOnPane(m_pane, {from + "/p3.bmp"}, {At(c)}, true), Qt::CopyAction);
    EXPECT_TRUE(fs::exists(m_root + "/c/p3.bmp"));
    EXPECT_TRUE(fs::exists(m_root + "/c/p3.bmp.rgn"));
    EXPECT_TRUE(fs::exists(from + "/p3.bmp"));
    EXPECT_EQ(m_told, (std::vector<std::string>{m_root + "/c"}));
    // Nothing is taken on the computer root.
    EXPECT_EQ(DropOnPane(m_pane, {from + "/p3.bmp"}, {At(Tree().m_hComputer)}, false), Qt::IgnoreAction);
    EXPECT_TRUE(fs::exists(from + "/p3.bmp"));
}

TEST_F(TreeDrag, PicturesDroppedOnAFolderRemovedWhileListedAreRefusedAndItLeavesTheTree)
{
    const std::string from = mvtest::MakeTempDir("treedropgone");
    ASSERT_TRUE(browsertest::WriteBmp(from + "/p.bmp", 4, 4, browsertest::kRed));
    const HTREEITEM c = Item(m_root + "/c");
    ASSERT_NE(c, nullptr);
    const CPoint at = At(c);
    fs::remove(m_root + "/c"); // removed from the shell while the tree lists it
    std::vector<std::string> said;
    MvSetModalHook([&](MvModalQuestion& q) {
        if (q.kind == MV_MODAL_MESSAGEBOX)
            said.emplace_back(q.text.GetString());
        return q.kind == MV_MODAL_MESSAGEBOX ? MvDefaultMessageBoxAnswer(q.type) : MV_MODAL_ASK_USER;
    });
    DropOnPane(m_pane, {from + "/p.bmp"}, {at}, false);
    EXPECT_FALSE(fs::exists(m_root + "/c")) << "no file in the folder's place";
    EXPECT_TRUE(fs::exists(from + "/p.bmp"));
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find(m_root + "/c"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("is gone"), std::string::npos) << said[0];
    EXPECT_EQ(Tree().FindChildByLabel(Tree().GetParentItem(Item(m_root + "/b")), "c"), nullptr);
}

TEST_F(TreeDrag, TheSelectedFolderRenamedInPlaceIsShownUnderItsNewPath)
{
    const HTREEITEM a = Item(m_root + "/a");
    Tree().SelectItem(a);
    m_told.clear();
    ASSERT_TRUE(Tree().RenameItem(a, "renamed"));
    EXPECT_TRUE(fs::is_directory(m_root + "/renamed/sub"));
    EXPECT_EQ(m_told, (std::vector<std::string>{m_root + "/renamed"}));
    EXPECT_EQ(Tree().GetSelectedPath(), CString((m_root + "/renamed").c_str()));
    // Another folder renamed: the browser keeps what it shows.
    m_told.clear();
    ASSERT_TRUE(Tree().RenameItem(Item(m_root + "/b"), "b2 "));
    EXPECT_TRUE(fs::is_directory(m_root + "/b2")) << "a space typed at the end is kept";
    EXPECT_TRUE(m_told.empty());
}

// Records what an update handler decides.
class CheckCmdUI : public CCmdUI {
public:
    explicit CheckCmdUI(UINT id) { m_nID = id; }
    void Enable(BOOL bOn) override { enabled = bOn ? 1 : 0; }
    void SetCheck(int nCheck) override { checked = nCheck; }
    int enabled = -1, checked = -1;
};

TEST_F(TreeDrag, HideFolderShowsTheProfilesCheckMark)
{
    for (int value : {0, 1}) {
        AfxGetApp()->WriteProfileInt("Desktop", "Hide Folder", value);
        CheckCmdUI ui(CFolderTreeCtrl::ID_TREE_HIDE_FOLDER);
        ui.DoUpdate(&Tree(), FALSE);
        EXPECT_EQ(ui.enabled, 1);
        EXPECT_EQ(ui.checked, value);
    }
}

} // namespace foldertreedrag
