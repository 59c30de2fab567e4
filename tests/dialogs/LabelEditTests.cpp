// Label editing in list and tree controls: the parent may refuse to start, keep or refuse the
// new text; a cancelled edit reports no text.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeView>

#include <cstdio>
#include <string>

#include "tests/dialogs/DialogTestSupport.h"

namespace labeledittest {

// The message map picks the handler by these ids, so each control must be created with the
// matching one.
constexpr UINT kListId = 77, kTreeId = 78;

// Plays the parent that decides about label edits. A test sets the two flags before an edit and
// afterwards reads what the control reported.
class CHost : public CWnd {
public:
    // Handed back as the result of the begin notification, where nonzero stops the edit.
    BOOL refuseStart = FALSE;
    // Handed back as the result of the end notification, where nonzero accepts the new text.
    BOOL keep = TRUE;
    std::vector<CString> ended; // "<null>" for a cancelled edit
    std::vector<std::string> names; // what an owner-data list shows
    int begun = 0; // edits asked to start
    // Serves both list and tree, as it needs nothing from the notification itself. Refused starts
    // are counted too.
    void OnBegin(NMHDR*, LRESULT* result)
    {
        ++begun;
        *result = refuseStart;
    }
    void OnDispInfo(NMHDR* nm, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(nm);
        const auto row = static_cast<size_t>(info->item.iItem);
        // Text is written just when it was asked for and the row exists. A negative row becomes a
        // huge number in the conversion to size_t and fails the same test. The copy is cut to the
        // buffer size the control gives.
        if ((info->item.mask & LVIF_TEXT) && row < names.size())
            std::snprintf(info->item.pszText, static_cast<size_t>(info->item.cchTextMax), "%s",
                          names[row].c_str());
        *result = 0;
    }
    void OnListEnd(NMHDR* nm, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMLVDISPINFO*>(nm);
        // A null text is how the control reports a cancelled edit. It is stored as a marker, which
        // keeps it apart from an edit that ended with an empty name.
        ended.push_back(info->item.pszText ? CString(info->item.pszText) : CString("<null>"));
        *result = keep;
    }
    void OnTreeEnd(NMHDR* nm, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMTVDISPINFO*>(nm);
        ended.push_back(info->item.pszText ? CString(info->item.pszText) : CString("<null>"));
        *result = keep;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHost, CWnd)
ON_NOTIFY(LVN_BEGINLABELEDIT, kListId, &CHost::OnBegin)
ON_NOTIFY(LVN_ENDLABELEDIT, kListId, &CHost::OnListEnd)
ON_NOTIFY(LVN_GETDISPINFO, kListId, &CHost::OnDispInfo)
ON_NOTIFY(TVN_BEGINLABELEDIT, kTreeId, &CHost::OnBegin)
ON_NOTIFY(TVN_ENDLABELEDIT, kTreeId, &CHost::OnTreeEnd)
END_MESSAGE_MAP()

// Types into the open editor of the control (after what it holds, with append) and ends with the
// key.
bool TypeAndEnd(CWnd* ctrl, const char* text, Qt::Key key, bool append = false)
{
    // Returns false when no editor is open, which is also how a test finds out that an edit did
    // not start.
    QWidget* w = mvdlgtest::WidgetOf(ctrl);
    // A closed editor may linger until deleted: take the open one.
    QLineEdit* editor = nullptr;
    if (w)
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
    if (!editor)
        return false;
    // Sets the text in one go instead of key by key. With append, the editor's present content
    // stays in front, so a test can see whether it survives the round trip.
    editor->setText((append ? editor->text() : QString()) + QString::fromUtf8(text));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Return ends the edit with the new text, Escape drops it.
    QApplication::sendEvent(editor, &press);
    // Lets pending events run, so the test does not look at the control before the edit has been
    // dealt with.
    QApplication::processEvents();
    return true;
}

class LabelEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  400, 300, nullptr, nullptr));
    }
    // Destroys the window while the host object still exists to receive its last messages.
    void TearDown() override { host.DestroyWindow(); }
    CHost host;
};

TEST_F(LabelEditTest, ListLabelsAreKeptOnlyWhenTheParentAgrees)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 200), &host, kListId));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    list.InsertItem(0, "first.jpg");
    list.InsertItem(1, "second.jpg");

    // With keep at its initial TRUE, the new text goes into the item.
    list.EditLabel(0);
    ASSERT_TRUE(TypeAndEnd(&list, "renamed.jpg", Qt::Key_Return));
    EXPECT_EQ(list.GetItemText(0, 0), "renamed.jpg");

    // Stays FALSE for the rest of the test. The refused text is still reported to the parent, but
    // the item keeps its old one.
    host.keep = FALSE;
    list.EditLabel(1);
    ASSERT_TRUE(TypeAndEnd(&list, "refused.jpg", Qt::Key_Return));
    EXPECT_EQ(list.GetItemText(1, 0), "second.jpg");

    list.EditLabel(1);
    ASSERT_TRUE(TypeAndEnd(&list, "dropped.jpg", Qt::Key_Escape));
    EXPECT_EQ(list.GetItemText(1, 0), "second.jpg");
    // All three edits were reported in order; the cancelled one came without its typed text.
    EXPECT_EQ(host.ended, (std::vector<CString>{"renamed.jpg", "refused.jpg", "<null>"}));

    // No editor opens now, so there is nothing to type into and the count of ended edits stays at
    // 3.
    host.refuseStart = TRUE;
    list.EditLabel(0);
    EXPECT_FALSE(TypeAndEnd(&list, "never", Qt::Key_Return));
    EXPECT_EQ(host.ended.size(), 3u);
}

// A click selects the clicked item alone, also out of several; only a second click on the one
// selected item, slower than a double-click, starts its rename; a double-click starts none.
TEST_F(LabelEditTest, AClickSelectsOneItemAndOnlyASlowSecondClickRenamesIt)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS, CRect(0, 0, 300, 200), &host, kListId));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        list.InsertItem(list.GetItemCount(), name);
    QTreeView* view = nullptr;
    // The control's widget may hold more than one tree view; the visible one is the one a user
    // could click.
    for (QTreeView* v : mvdlgtest::WidgetOf(&list)->findChildren<QTreeView*>())
        if (v->isVisible())
            view = v;
    ASSERT_NE(view, nullptr);
    // Any two clicks count as slow: a rename, when one starts, starts at once.
    const int interval = QApplication::doubleClickInterval();
    // Applies to the whole application, so the old value is kept and put back at the end.
    QApplication::setDoubleClickInterval(0);
    auto send = [&](QEvent::Type type, int row) {
        // visualRect gives viewport coordinates, which is why the events are sent to the viewport
        // and not to the view. The last but one argument of the event lists the buttons still
        // held, so it is empty for a release.
        const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
        QMouseEvent e(type, QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    auto click = [&](int row) {
        send(QEvent::MouseButtonPress, row);
        send(QEvent::MouseButtonRelease, row);
    };
    auto editing = [&] {
        // A rename that was queued by the click gets its chance to open before the editor is
        // looked for.
        QApplication::processEvents();
        for (QLineEdit* e : view->findChildren<QLineEdit*>())
            if (e->isVisible())
                return true;
        return false;
    };

    // Starts with all three selected, so the click has to narrow the selection and not merely set
    // it.
    for (int i = 0; i < 3; ++i)
        list.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(list.GetSelectedCount(), 3u);
    click(1);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_FALSE(editing()) << "a click narrowing the selection renamed";
    // Counts requests to the parent, so it also catches an edit that was started and closed again
    // at once.
    EXPECT_EQ(host.begun, 0);

    // A double-click on it: no rename.
    send(QEvent::MouseButtonPress, 1);
    send(QEvent::MouseButtonRelease, 1);
    // In a double-click Qt delivers this event in place of the second press, so the sequence is
    // press, release, double-click, release.
    send(QEvent::MouseButtonDblClick, 1);
    send(QEvent::MouseButtonRelease, 1);
    EXPECT_FALSE(editing()) << "a double-click renamed";

    // A click on another item moves the selection there, without a rename.
    click(2);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_FALSE(editing());
    EXPECT_EQ(host.begun, 0);
    // Clicked again, the one selected item: its name is edited, as the list's own command does it.
    click(2);
    EXPECT_TRUE(editing());
    EXPECT_EQ(host.begun, 1);
    ASSERT_TRUE(TypeAndEnd(&list, "renamed.jpg", Qt::Key_Return));
    EXPECT_EQ(list.GetItemText(2, 0), "renamed.jpg");
    QApplication::setDoubleClickInterval(interval);
}

// Names are bytes: an edit of a name that is not UTF-8 gives back the bytes it did not touch.
TEST_F(LabelEditTest, AnEditKeepsTheBytesOfTheNameItLeftAlone)
{
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | LVS_EDITLABELS | LVS_OWNERDATA, CRect(0, 0, 300, 200),
                            &host, kListId));
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 200);
    // The percent sign in one name shows as well that a name is handled as text and not as a
    // format.
    host.names = {"bad\xff\xfeutf.jpg", "\xe6\x97\xa5\xe6\x9c\xac 100%.jpg", "cut\xe6\x97.jpg",
                  "\xc0\xafover.jpg", "\xed\xb2\x80half.jpg"};
    // Sets just the number of rows. An owner-data list stores no text and asks the host for it
    // through OnDispInfo.
    list.SetItemCountEx(static_cast<int>(host.names.size()));
    for (size_t i = 0; i < host.names.size(); ++i) {
        SCOPED_TRACE(host.names[i]);
        // The empty addition confirms a name without changing it, the second appends one
        // character. Both must bring back the original bytes in front.
        for (const char* added : {"", "2"}) {
            // Leaves one entry per edit, so index 0 below is the edit just made.
            host.ended.clear();
            list.EditLabel(static_cast<int>(i));
            ASSERT_TRUE(TypeAndEnd(&list, added, Qt::Key_Return, true));
            ASSERT_EQ(host.ended.size(), 1u);
            // The host never writes the new text into names, so the second edit of a row starts
            // from the same name as the first.
            EXPECT_EQ(std::string(host.ended[0].GetString()), host.names[i] + added);
        }
    }
}

TEST_F(LabelEditTest, TreeLabelsAreKeptOnlyWhenTheParentAgrees)
{
    CTreeCtrl tree;
    ASSERT_TRUE(
        tree.Create(WS_VISIBLE | TVS_EDITLABELS | TVS_HASBUTTONS, CRect(0, 0, 300, 200), &host, kTreeId));
    HTREEITEM a = tree.InsertItem("Holidays");
    HTREEITEM b = tree.InsertItem("Family");

    tree.EditLabel(a);
    ASSERT_TRUE(TypeAndEnd(&tree, "Summer", Qt::Key_Return));
    EXPECT_EQ(tree.GetItemText(a), "Summer");

    // From here on the parent refuses, so "Family" must survive both the refused and the cancelled
    // edit.
    host.keep = FALSE;
    tree.EditLabel(b);
    ASSERT_TRUE(TypeAndEnd(&tree, "Refused", Qt::Key_Return));
    EXPECT_EQ(tree.GetItemText(b), "Family");

    tree.EditLabel(b);
    ASSERT_TRUE(TypeAndEnd(&tree, "Dropped", Qt::Key_Escape));
    EXPECT_EQ(tree.GetItemText(b), "Family");
    EXPECT_EQ(host.ended, (std::vector<CString>{"Summer", "Refused", "<null>"}));
}

// A tree's labels are folder names: they keep their bytes as items, and through an edit.
TEST_F(LabelEditTest, ATreeLabelKeepsTheBytesOfItsName)
{
    CTreeCtrl tree;
    ASSERT_TRUE(
        tree.Create(WS_VISIBLE | TVS_EDITLABELS | TVS_HASBUTTONS, CRect(0, 0, 300, 200), &host, kTreeId));
    for (const std::string name : {"bad\xff\xfeutf", "\xe6\x97\xa5\xe6\x9c\xac 100%", "cut\xe6\x97"}) {
        SCOPED_TRACE(name);
        HTREEITEM item = tree.InsertItem(name.c_str());
        // Checked before the edit, so bytes lost on insertion are not mistaken for bytes lost in
        // the editor.
        EXPECT_EQ(std::string(tree.GetItemText(item).GetString()), name);
        host.ended.clear();
        tree.EditLabel(item);
        ASSERT_TRUE(TypeAndEnd(&tree, "2", Qt::Key_Return, true));
        ASSERT_EQ(host.ended.size(), 1u);
        EXPECT_EQ(std::string(host.ended[0].GetString()), name + "2");
        // The parent agrees here, so the item itself must now hold the text that was reported.
        EXPECT_EQ(std::string(tree.GetItemText(item).GetString()), name + "2");
    }
}

// Takes over the drawing of list items, giving each a flat colour that the test can find again in
// the picture.
class CDrawingHost : public CWnd {
public:
    int items = 0;
    void OnCustomDraw(NMHDR* nm, LRESULT* result)
    {
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nm);
        // The stage before the whole list is painted. Without this answer the control would send
        // no notifications for the single items.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) {
            *result = CDRF_NOTIFYITEMDRAW;
            return;
        }
        ++items;
        CRect r(cd->nmcd.rc);
        // For a list, dwItemSpec is the item's index: item 1 is painted red, the others blue. The
        // fill uses the rectangle as received, so a wrong origin would put the colour in the wrong
        // place. Skipping the default drawing keeps the control from painting over it.
        CDC::FromHandle(cd->nmcd.hdc)
            ->FillSolidRect(&r, cd->nmcd.dwItemSpec == 1 ? RGB(255, 0, 0) : RGB(0, 0, 255));
        *result = CDRF_SKIPDEFAULT;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawingHost, CWnd)
ON_NOTIFY(NM_CUSTOMDRAW, kListId, &CDrawingHost::OnCustomDraw)
END_MESSAGE_MAP()

TEST(CustomDrawTest, TheParentDrawsItemsInClientCoordinates)
{
    CDrawingHost host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                              300, nullptr, nullptr));
    CListCtrl list;
    // Placed 10 pixels in from the host's corner, so coordinates relative to the host would not
    // agree with those relative to the list.
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_ICON, CRect(10, 10, 310, 210), &host, kListId));
    list.SetIconSpacing(80, 60);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        list.InsertItem(list.GetItemCount(), name);
    QImage shown = mvdlgtest::Shown(&host);
    // At least one notification for each of the three items; repeated painting may add more.
    EXPECT_GE(host.items, 3);
    CRect r;
    ASSERT_TRUE(list.GetItemRect(1, &r, LVIR_BOUNDS));
    auto lrec = mvwin::FindWnd(list.m_hWnd);
    auto hrec = mvwin::FindWnd(host.m_hWnd);
    // The item's rectangle is relative to the list's client area, while the picture shows the
    // whole host, so the centre is mapped from one to the other before the pixel is read.
    QPoint at = lrec->client->mapTo(hrec->outer, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_EQ(shown.pixelColor(at), QColor(255, 0, 0));
    // A second item in the other colour rules out that one fill covered the whole list.
    ASSERT_TRUE(list.GetItemRect(0, &r, LVIR_BOUNDS));
    at = lrec->client->mapTo(hrec->outer, QPoint(r.CenterPoint().x, r.CenterPoint().y));
    EXPECT_EQ(shown.pixelColor(at), QColor(0, 0, 255));
    host.DestroyWindow();
}

} // namespace labeledittest
