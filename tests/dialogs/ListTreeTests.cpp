// List and tree controls in the test dialog: owner data asked for shown rows only, trees filled on
// demand, selection and click notifications, image lists.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/gdi/QtSurface.h"
#include "tests/dialogs/DialogTestSupport.h"

namespace listtreetest {

using namespace mvdlgtest;

constexpr UINT kDialogEvery = 500;
// DDX_Control binds the two members by these ids and the message map routes by them, so both must
// match the controls in the dialog template.
constexpr int kList = 1019, kTree = 1020;

// Parent of both controls: it answers their questions and logs their notifications for the tests
// to compare. The script runs inside DoModal, once the controls exist, and has to call EndDialog
// itself, or DoModal does not return.
class CListTreeDlg : public CDialog {
public:
    CListTreeDlg() : CDialog(kDialogEvery) {}
    CListCtrl m_list;
    CTreeCtrl m_tree;
    // A set, so repeated questions for a row count once. Scripts clear it before a step to see
    // just the rows that step asked for.
    std::set<int> askedRows;
    std::vector<std::pair<int, int>> hints;
    std::vector<std::pair<int, UINT>> changes; // item, new state
    std::vector<int> clicks;
    // Logged before the answer is given, so refused expansions appear here too.
    std::vector<CString> expanding;
    std::vector<CString> selected;
    std::vector<CString> dragged;
    std::function<void()> onSelected; // the parent's work on the next change of the selection
    std::function<void(CListTreeDlg&)> script;
    bool fillWholeBuffer = false; // as a copy cut at the buffer's size leaves it: no ending zero

    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, kList, m_list);
        DDX_Control(pDX, kTree, m_tree);
    }
    BOOL OnInitDialog() override
    {
        // Must come first: the base class runs the data exchange that attaches m_list and m_tree,
        // and the calls below need attached controls.
        CDialog::OnInitDialog();
        m_list.InsertColumn(0, "Name", LVCFMT_LEFT, 60);
        m_list.InsertColumn(1, "Size", LVCFMT_RIGHT, 40);
        // Hands over a count and no rows: rows 0 to 999 exist at once, and their texts come from
        // OnGetDispInfo when they are needed.
        m_list.SetItemCountEx(1000);
        for (const char* name : {"Pictures", "Locked"}) {
            TVINSERTSTRUCT ins{};
            ins.hParent = TVI_ROOT;
            ins.hInsertAfter = TVI_LAST;
            ins.item.mask = TVIF_TEXT | TVIF_CHILDREN;
            ins.item.pszText = const_cast<LPTSTR>(name);
            // Claims children although none are inserted. That makes the item expandable, so
            // OnExpanding gets the chance to fill it.
            ins.item.cChildren = 1;
            m_tree.InsertItem(&ins);
        }
        return TRUE;
    }
    // Logs the row whatever parts are asked for, then writes the text into the control's own
    // buffer. Row 7 gives "Row 7" in column 0 and "7 KB" in column 1. In the usual branch snprintf
    // cuts the text to cchTextMax and ends it with a zero; with fillWholeBuffer all cchTextMax
    // characters are 'a'.
    void OnGetDispInfo(NMHDR* nm, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(nm);
        askedRows.insert(info->item.iItem);
        if ((info->item.mask & LVIF_TEXT) && fillWholeBuffer)
            std::memset(info->item.pszText, 'a', static_cast<size_t>(info->item.cchTextMax));
        else if (info->item.mask & LVIF_TEXT)
            std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax),
                          info->item.iSubItem ? "%d KB" : "Row %d", info->item.iItem);
        *result = 0;
    }
    void OnCacheHint(NMHDR* nm, LRESULT*)
    {
        auto* h = reinterpret_cast<NMLVCACHEHINT*>(nm);
        hints.emplace_back(h->iFrom, h->iTo);
    }
    void OnItemChanged(NMHDR* nm, LRESULT*)
    {
        auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
        changes.emplace_back(lv->iItem, lv->uNewState);
    }
    void OnListClick(NMHDR* nm, LRESULT*) { clicks.push_back(reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem); }
    // Fills a node when it is first opened: "Pictures" gets "Pictures 1" to "Pictures 3", and
    // "Pictures 1" in turn gets "Pictures 1 1" and so on, because each child claims children as
    // well. A TRUE result refuses the expansion, and the early return leaves that node empty.
    void OnExpanding(NMHDR* nm, LRESULT* result)
    {
        auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
        CString name = m_tree.GetItemText(tv->itemNew.hItem);
        expanding.push_back(name);
        if (name == "Locked") {
            *result = TRUE; // refused
            return;
        }
        // Collapsing adds nothing, and a node that already has children is left alone; without the
        // second test each reopening would add three more.
        if (tv->action == TVE_EXPAND && !m_tree.GetChildItem(tv->itemNew.hItem))
            for (int i = 1; i <= 3; ++i) {
                TVINSERTSTRUCT ins{};
                ins.hParent = tv->itemNew.hItem;
                ins.hInsertAfter = TVI_LAST;
                ins.item.mask = TVIF_TEXT | TVIF_CHILDREN | TVIF_PARAM;
                CString text;
                text.Format("%s %d", name.GetString(), i);
                // The pointer from GetBuffer is good until ReleaseBuffer, so the buffer is
                // released only after InsertItem has read the text.
                ins.item.pszText = text.GetBuffer(0);
                ins.item.cChildren = 1;
                ins.item.lParam = i;
                m_tree.InsertItem(&ins);
                text.ReleaseBuffer();
            }
        *result = FALSE;
    }
    void OnSelChanged(NMHDR* nm, LRESULT*)
    {
        // Logged before the work runs, so the item that set the work off stays ahead of any
        // selections the work itself causes.
        selected.push_back(m_tree.GetItemText(reinterpret_cast<NMTREEVIEW*>(nm)->itemNew.hItem));
        // Once: the work's own changes of the selection set off nothing more.
        if (auto work = std::move(onSelected)) {
            // A moved-from std::function is left in an unspecified state, so it is emptied by hand
            // before work() can bring control back into this handler.
            onSelected = nullptr;
            work();
        }
    }
    void OnBeginDrag(NMHDR* nm, LRESULT*)
    {
        // Keeps the text, not the handle: the list may have been filled again since the press, and
        // the new item then has another handle but the same name.
        dragged.push_back(m_tree.GetItemText(reinterpret_cast<NMTREEVIEW*>(nm)->itemNew.hItem));
        // The tree's drag follows the pointer with the capture, as the browser's folder tree does.
        m_tree.SetCapture();
    }
    // The modal loop sends this message when it has no input left to handle, so the script works
    // on a running dialog. In MFC a result of 0 tells the loop that no more idle work is wanted.
    LRESULT OnKickIdle(WPARAM, LPARAM)
    {
        mvdlgtest::RunScriptOnce(script, *this);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListTreeDlg, CDialog)
ON_NOTIFY(LVN_GETDISPINFO, kList, &CListTreeDlg::OnGetDispInfo)
ON_NOTIFY(LVN_ODCACHEHINT, kList, &CListTreeDlg::OnCacheHint)
ON_NOTIFY(LVN_ITEMCHANGED, kList, &CListTreeDlg::OnItemChanged)
ON_NOTIFY(NM_CLICK, kList, &CListTreeDlg::OnListClick)
ON_NOTIFY(TVN_ITEMEXPANDING, kTree, &CListTreeDlg::OnExpanding)
ON_NOTIFY(TVN_SELCHANGED, kTree, &CListTreeDlg::OnSelChanged)
ON_NOTIFY(TVN_BEGINDRAG, kTree, &CListTreeDlg::OnBeginDrag)
ON_MESSAGE(WM_KICKIDLE, &CListTreeDlg::OnKickIdle)
END_MESSAGE_MAP()

QAbstractItemView* ShownView(CWnd* list)
{
    // The list's widget is a stack whose current page is the view in use. The result is null if
    // either cast fails, and it has to be fetched again after a change of view style, since
    // another page is then current.
    auto* stack = qobject_cast<QStackedWidget*>(WidgetOf(list));
    return stack ? qobject_cast<QAbstractItemView*>(stack->currentWidget()) : nullptr;
}

// Rows asked for lie on the page shown (a partly shown row at either edge counts).
void ExpectOnlyShownRows(CListTreeDlg& d)
{
    int top = d.m_list.GetTopIndex();
    int page = d.m_list.GetCountPerPage();
    // A failed ASSERT leaves only this function; the calling script carries on and still ends its
    // dialog. Without this check an empty set would pass the loop below.
    ASSERT_FALSE(d.askedRows.empty());
    // With top 600 and a page of 10, rows 599 to 611 are accepted.
    for (int row : d.askedRows)
        EXPECT_TRUE(row >= top - 1 && row <= top + page + 1)
            << "row " << row << " top " << top << " page " << page;
}

// Holds the resource module for the length of each test, as the dialog template comes from it. If
// loading fails in SetUp, gtest skips the test body.
class ListTreeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_res.Loaded()); }
    ResourceModule m_res;
};

TEST_F(ListTreeTest, OwnerDataReportAsksOnlyForShownRows)
{
    CListTreeDlg dlg;
    dlg.script = [](CListTreeDlg& d) {
        EXPECT_EQ(d.m_list.GetItemCount(), 1000);
        Shown(&d);
        ExpectOnlyShownRows(d);
        // A bound that does not depend on GetCountPerPage: had that returned 1000, the range check
        // above would accept every row.
        EXPECT_LT(d.askedRows.size(), 40u);
        EXPECT_EQ(d.m_list.GetItemText(7, 1), "7 KB");

        // The first page's rows and row 7, just read, would fail the range check once the list has
        // scrolled to 600.
        d.askedRows.clear();
        d.hints.clear();
        EXPECT_TRUE(d.m_list.EnsureVisible(600, FALSE));
        Shown(&d);
        EXPECT_TRUE(d.askedRows.count(600));
        ExpectOnlyShownRows(d);
        // The last hint is the one compared, since earlier ones may cover other ranges. Both of
        // its ends count as inside.
        ASSERT_FALSE(d.hints.empty());
        EXPECT_LE(d.hints.back().first, 600);
        EXPECT_GE(d.hints.back().second, 600);

        // Redrawing a range asks for it again.
        d.askedRows.clear();
        d.m_list.RedrawItems(600, 600);
        Shown(&d);
        EXPECT_TRUE(d.askedRows.count(600));
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ListTreeTest, OwnerDataTextThatFillsTheWholeBufferIsReadOnlyWithinIt)
{
    CListTreeDlg dlg;
    dlg.script = [](CListTreeDlg& d) {
        d.fillWholeBuffer = true;
        CString text = d.m_list.GetItemText(7, 0);
        // Needed for the next check to mean anything: an empty text would equal a CString of zero
        // characters.
        EXPECT_GT(text.GetLength(), 0);
        // Any character read from beyond the buffer would show up as something other than 'a'.
        EXPECT_EQ(text, CString('a', text.GetLength()));
        d.fillWholeBuffer = false;
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ListTreeTest, SelectionClicksAndHitTests)
{
    CListTreeDlg dlg;
    dlg.script = [](CListTreeDlg& d) {
        Shown(&d);
        d.m_list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        EXPECT_EQ(d.m_list.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
        // Searching from -1 starts before the first row, so row 0 is looked at too.
        EXPECT_EQ(d.m_list.GetNextItem(-1, LVNI_SELECTED), 2);
        EXPECT_EQ(d.m_list.GetSelectedCount(), 1u);
        ASSERT_FALSE(d.changes.empty());
        // Selected and focused were set in one call, yet the last change reported carries the
        // selected bit alone.
        EXPECT_EQ(d.changes.back(), (std::pair<int, UINT>(2, LVIS_SELECTED)));

        // The item's rectangle and a hit test agree; a click there selects it and is reported.
        CRect r;
        ASSERT_TRUE(d.m_list.GetItemRect(1, &r, LVIR_BOUNDS));
        UINT flags = 0;
        EXPECT_EQ(d.m_list.HitTest(r.CenterPoint(), &flags), 1);
        EXPECT_EQ(flags, LVHT_ONITEM);
        EXPECT_EQ(d.m_list.HitTest(CPoint(-5, -5), &flags), -1);
        EXPECT_EQ(flags, LVHT_NOWHERE);
        QAbstractItemView* view = ShownView(&d.m_list);
        ASSERT_NE(view, nullptr);
        auto rec = mvwin::FindWnd(d.m_list.m_hWnd);
        // The rectangle is in the control's client coordinates, while mouse events need those of
        // the viewport, which may lie lower or further in.
        QPoint at = view->viewport()->mapFrom(rec->client, QPoint(r.CenterPoint().x, r.CenterPoint().y));
        // Sent straight to the viewport, so no real pointer is involved. The held buttons include
        // the left one during the press and are empty at the release.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at),
                            view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
        // Exactly one entry: selecting row 2 by program was not reported as a click.
        EXPECT_EQ(d.clicks, std::vector<int>{1});
        EXPECT_EQ(d.m_list.GetNextItem(-1, LVNI_SELECTED), 1);
        // The click replaced the selection instead of adding to it.
        EXPECT_EQ(d.m_list.GetItemState(2, LVIS_SELECTED), 0u);

        // Switching the view keeps the selection.
        d.m_list.ModifyStyle(LVS_TYPEMASK, LVS_SMALLICON);
        // The view type is a field of values, not separate bits, so the call above clears
        // LVS_TYPEMASK before it sets the new one. LVS_REPORT (1) with LVS_SMALLICON (2) merely
        // added would read as LVS_LIST (3).
        d.m_list.SetRedraw(TRUE);
        EXPECT_NE(ShownView(&d.m_list), view);
        EXPECT_EQ(d.m_list.GetNextItem(-1, LVNI_SELECTED), 1);
        // An item scrolled out of sight is not hit where it was.
        d.m_list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
        d.m_list.SetRedraw(TRUE);
        d.m_list.EnsureVisible(900, FALSE);
        // The point still comes from row 1's old rectangle. After the scroll to row 900 another
        // row, or none, may lie there.
        EXPECT_NE(d.m_list.HitTest(r.CenterPoint(), &flags), 1);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ListTreeTest, TreeExpandsOnDemand)
{
    CListTreeDlg dlg;
    dlg.script = [](CListTreeDlg& d) {
        HTREEITEM root = d.m_tree.GetRootItem();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(d.m_tree.GetItemText(root), "Pictures");
        EXPECT_TRUE(d.m_tree.ItemHasChildren(root));
        EXPECT_EQ(d.m_tree.GetChildItem(root), nullptr);

        // The program expands: the parent fills the children in.
        EXPECT_TRUE(d.m_tree.Expand(root, TVE_EXPAND));
        HTREEITEM first = d.m_tree.GetChildItem(root);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(d.m_tree.GetItemText(first), "Pictures 1");
        // The lParam that OnExpanding stored, which is the child's number.
        EXPECT_EQ(d.m_tree.GetItemData(first), 1u);
        EXPECT_EQ(d.m_tree.GetItemText(d.m_tree.GetNextSiblingItem(first)), "Pictures 2");
        EXPECT_EQ(d.m_tree.GetParentItem(first), root);
        EXPECT_TRUE(d.m_tree.GetItemState(root, TVIS_EXPANDED));

        // The user expands through the widget: the same question, the same filling.
        auto* tree = qobject_cast<QTreeWidget*>(WidgetOf(&d.m_tree));
        ASSERT_NE(tree, nullptr);
        // The tree handle is the address of the widget's own item, which this cast relies on. The
        // call goes past CTreeCtrl, so the question to the parent must come from the widget.
        tree->expandItem(reinterpret_cast<QTreeWidgetItem*>(first));
        EXPECT_EQ(d.m_tree.GetItemText(d.m_tree.GetChildItem(first)), "Pictures 1 1");

        // A refused expansion stays closed and gets no children.
        HTREEITEM locked = d.m_tree.GetNextSiblingItem(root);
        EXPECT_FALSE(d.m_tree.Expand(locked, TVE_EXPAND));
        tree->expandItem(reinterpret_cast<QTreeWidgetItem*>(locked));
        EXPECT_FALSE(d.m_tree.GetItemState(locked, TVIS_EXPANDED));
        EXPECT_EQ(d.m_tree.GetChildItem(locked), nullptr);
        // One entry for each attempt, in order: "Locked" stands twice because both the program and
        // the widget tried to open it.
        EXPECT_EQ(d.expanding, (std::vector<CString>{"Pictures", "Pictures 1", "Locked", "Locked"}));

        // Selection is reported; a deleted item's handle is refused afterwards.
        EXPECT_TRUE(d.m_tree.SelectItem(first));
        EXPECT_EQ(d.m_tree.GetSelectedItem(), first);
        ASSERT_FALSE(d.selected.empty());
        EXPECT_EQ(d.selected.back(), "Pictures 1");
        EXPECT_TRUE(d.m_tree.SelectDropTarget(locked));
        EXPECT_EQ(d.m_tree.GetDropHilightItem(), locked);
        EXPECT_TRUE(d.m_tree.DeleteItem(first));
        EXPECT_EQ(d.m_tree.GetItemText(first), "");
        EXPECT_FALSE(d.m_tree.SetItemText(first, "gone"));
        EXPECT_EQ(d.m_tree.GetItemText(d.m_tree.GetChildItem(root)), "Pictures 2");

        CRect r;
        HTREEITEM second = d.m_tree.GetChildItem(root);
        // TRUE asks for the rectangle of the label alone, so its centre is certain to lie on the
        // text that the hit test must report.
        ASSERT_TRUE(d.m_tree.GetItemRect(second, &r, TRUE));
        UINT flags = 0;
        EXPECT_EQ(d.m_tree.HitTest(r.CenterPoint(), &flags), second);
        EXPECT_TRUE(flags & TVHT_ONITEMLABEL);
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A press on an item and moves with the button held drag that item, whatever the parent does when
// the press selects it: nothing, list the items again, or handle input that was waiting meanwhile,
// a move or the whole drag (a busy program); the drag then learns where the pointer went.
TEST_F(ListTreeTest, APressedItemIsDraggedWhateverItsSelectionSetsOff)
{
    enum Work { kNothing, kListedAgain, kMoveHandledInside, kAllMovesHandledInside };
    for (const Work work : {kNothing, kListedAgain, kMoveHandledInside, kAllMovesHandledInside}) {
        SCOPED_TRACE(work);
        // A new dialog for each kind of work, so the logs start empty and the tree is unfilled.
        CListTreeDlg dlg;
        dlg.script = [work](CListTreeDlg& d) {
            Shown(&d);
            const HTREEITEM root = d.m_tree.GetRootItem();
            ASSERT_TRUE(d.m_tree.Expand(root, TVE_EXPAND));
            auto* view = qobject_cast<QTreeWidget*>(WidgetOf(&d.m_tree));
            ASSERT_NE(view, nullptr);
            auto rec = mvwin::FindWnd(d.m_tree.m_hWnd);
            // Centre of an item's label in viewport coordinates. It uses EXPECT because ASSERT
            // returns without a value and so cannot stand in a lambda that returns one.
            auto label = [&](HTREEITEM item) {
                CRect r;
                EXPECT_TRUE(d.m_tree.GetItemRect(item, &r, TRUE));
                return view->viewport()->mapFrom(rec->client, QPoint(r.CenterPoint().x, r.CenterPoint().y));
            };
            const HTREEITEM second = d.m_tree.GetNextSiblingItem(d.m_tree.GetChildItem(root));
            // Both points are taken before the press, because the work may delete the item behind
            // second. The drag leads down to "Locked", past the third child.
            const QPoint from = label(second), to = label(d.m_tree.GetNextSiblingItem(root));
            auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
                QMouseEvent e(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              held, Qt::NoModifier);
                QApplication::sendEvent(view->viewport(), &e);
            };
            // Captures the script's locals by reference, which holds because the press below is
            // sent from the same script and the work runs before that call returns. Root stays
            // valid throughout, as only its children are deleted.
            d.onSelected = [&, work] {
                if (work == kListedAgain) {
                    // The same items, new ones.
                    while (const HTREEITEM child = d.m_tree.GetChildItem(root))
                        d.m_tree.DeleteItem(child);
                    for (const char* text : {"Pictures 1", "Pictures 2", "Pictures 3"})
                        d.m_tree.InsertItem(text, root);
                } else if (work != kNothing) {
                    // Each step goes a quarter of the way: with the target 40 pixels below, the
                    // moves land 10, 20, 30 and 40 pixels down. These are delivered while the
                    // press is still being handled.
                    for (int step = 1; step <= (work == kMoveHandledInside ? 1 : 4); ++step)
                        send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
                }
            };
            send(QEvent::MouseButtonPress, from, Qt::LeftButton);
            ASSERT_FALSE(d.selected.empty());
            // The front entry, since listing the items again may add further selections behind it.
            EXPECT_EQ(d.selected.front(), "Pictures 2");
            // Read after the press: if the items were listed again, second no longer names a
            // living item.
            const HTREEITEM pressed = d.m_tree.GetSelectedItem();
            if (work == kAllMovesHandledInside) {
                // Not an assertion: the dialog must still be ended below.
                MSG waiting{};
                // PM_NOREMOVE leaves the message in the queue, so looking does not alter what the
                // tree receives later.
                const bool told = ::PeekMessage(&waiting, d.m_tree.m_hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE);
                EXPECT_TRUE(told) << "the drag was not told where the pointer went";
                // The message carries client coordinates of the tree, so the viewport point is
                // converted before the two are compared.
                const QPoint at = view->viewport()->mapTo(rec->client, to);
                if (told)
                    EXPECT_EQ(CPoint(GET_X_LPARAM(waiting.lParam), GET_Y_LPARAM(waiting.lParam)),
                              CPoint(at.x(), at.y()));
            }
            // When all moves were handled inside the press, none follow here, and the drag has to
            // come from those alone.
            for (int step = 1; step <= 4 && work != kAllMovesHandledInside; ++step)
                send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
            // One entry only: however many moves arrive, and wherever they were handled, the drag
            // begins once.
            EXPECT_EQ(d.dragged, std::vector<CString>{"Pictures 2"});
            EXPECT_EQ(d.m_tree.GetSelectedItem(), pressed)
                << "the moves selected the items under the pointer";
            // The release, together with giving up the capture that OnBeginDrag took, finishes the
            // drag before the dialog closes.
            send(QEvent::MouseButtonRelease, to, Qt::NoButton);
            ::ReleaseCapture();
            d.EndDialog(IDCANCEL);
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(ListTreeTest, ImageListsCutBitmapsWithTheMaskColour)
{
    // Two 4x4 pictures side by side: the first red with a magenta corner, the second blue.
    QImage strip(8, 4, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 0));
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            strip.setPixelColor(x, y, QColor(0, 0, 255));
    strip.setPixelColor(0, 0, QColor(255, 0, 255));
    CBitmap bmp;
    ASSERT_TRUE(bmp.Attach(MvCreateBitmap(strip)));
    CImageList list;
    ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24 | ILC_MASK, 0, 1));
    // Add returns the index of the first new picture. The strip is 8 pixels wide and the pictures
    // 4, so one call adds two.
    EXPECT_EQ(list.Add(&bmp, RGB(255, 0, 255)), 0);
    EXPECT_EQ(list.GetImageCount(), 2);

    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap target;
    ASSERT_TRUE(target.CreateBitmap(8, 8, 1, 32, nullptr));
    // The previous bitmap is kept so that it can be selected back before target is destroyed; GDI
    // does not delete a bitmap that is still selected into a device context.
    CBitmap* old = dc.SelectObject(&target);
    // Green occurs in neither picture and is not the mask colour, so a green pixel later means
    // that nothing was painted there.
    dc.FillSolidRect(0, 0, 8, 8, RGB(0, 255, 0));
    ASSERT_TRUE(list.Draw(&dc, 0, CPoint(2, 2), ILD_NORMAL));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 255, 0)); // the mask colour lets the background through
    // Drawn at (2, 2), so this is the picture's pixel (1, 1), next to the masked corner.
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(255, 0, 0));
    // A part of a picture: from (1, 1), 2 x 2 pixels.
    ASSERT_TRUE(list.DrawIndirect(&dc, 0, CPoint(0, 0), CSize(2, 2), CPoint(1, 1)));
    // Target (1, 1) receives the picture's pixel (2, 2). The part covers (0, 0) to (1, 1), so the
    // masked pixel at (2, 2) stays green.
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(2, 2), RGB(0, 255, 0));
    // Swaps the two pictures, so index 0 is now the blue one, as the draw below shows.
    EXPECT_TRUE(list.Copy(0, 1, ILCF_SWAP));
    ASSERT_TRUE(list.Draw(&dc, 0, CPoint(2, 2), ILD_NORMAL));
    EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 255));
    dc.SelectObject(old);
    // With two pictures the valid indexes are 0 and 1; one out of range is refused, here and in
    // Remove below.
    EXPECT_FALSE(list.Draw(&dc, 5, CPoint(0, 0), ILD_NORMAL));
    EXPECT_TRUE(list.Remove(0));
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_FALSE(list.Remove(3));

    // The drag image follows the points it is given, in screen coordinates of the locked window.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                              nullptr, nullptr));
    EXPECT_FALSE(CImageList::DragMove(CPoint(1, 1))); // no drag yet
    // The drag state is shared by the whole class: the calls that follow are static and work on
    // the picture given here, until EndDrag.
    ASSERT_TRUE(list.BeginDrag(0, CPoint(2, 2)));
    ASSERT_TRUE(CImageList::DragEnter(&host, CPoint(30, 40)));
    ASSERT_TRUE(CImageList::DragMove(CPoint(50, 60)));
    POINT at{};
    BOOL shown = FALSE;
    EXPECT_TRUE(CImageList::MvDragState(&at, &shown));
    POINT expect{50, 60};
    // The points given to DragMove count from the host's client area. The reported position is the
    // point itself, not shifted by the (2, 2) hot spot.
    host.ClientToScreen(&expect);
    EXPECT_EQ(at.x, expect.x);
    EXPECT_EQ(at.y, expect.y);
    EXPECT_TRUE(shown);
    CImageList::DragLeave(&host);
    // Leaving hides the image without ending the drag. After EndDrag the return value itself turns
    // FALSE, so it tells whether a drag is under way, apart from whether the image shows.
    CImageList::MvDragState(nullptr, &shown);
    EXPECT_FALSE(shown);
    CImageList::EndDrag();
    EXPECT_FALSE(CImageList::MvDragState(nullptr, nullptr));
    host.DestroyWindow();
}

} // namespace listtreetest
