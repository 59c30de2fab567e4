// The list control on toolkit views: a table view for the report, a list view for icons and
// lists, one model; owner data is asked for only when a row is shown.
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QAbstractTableModel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPixmap>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/base/NameBytesImpl.h"
#include "platform/gdi/QtSurface.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/CtrlList.h"
#include "platform/window/ImageListImpl.h"

namespace mvctl {

namespace {

// One row of an ordinary list. texts is indexed by column and may be shorter than the number of
// columns; ListModel::data shows the missing cells as empty.
struct LvItem {
    std::vector<QString> texts;
    int image = -1;
    LPARAM lParam = 0;
};

class ListModel;
QAbstractItemView* CurrentView(struct ListData& d);

// State of one list control, shared by its model, its two views, the delegate and the CListCtrl
// methods. Both the table of lists and the model hold it by shared_ptr. The pointers to the model
// and the views are plain ones, since the stack is their Qt parent and deletes them; a shared_ptr
// back to the model would make a cycle.
struct ListData {
    HWND hwnd = nullptr;
    ListModel* model = nullptr;
    QStackedWidget* stack = nullptr;
    QTreeView* report = nullptr;
    QListView* icons = nullptr;
    // The three column vectors run in parallel: InsertColumn and DeleteColumn change them
    // together, and headerData uses one index for the headings and the images after checking it
    // against columns alone.
    std::vector<QString> columns;
    std::vector<int> columnFormats; // LVCFMT_ alignment of each column
    std::vector<int> columnImages;  // header image of each column, -1 none
    HIMAGELIST header = nullptr;
    std::vector<LvItem> items;
    // Row count of an LVS_OWNERDATA list, set by SetItemCountEx. Such a list takes its rows from
    // the parent and stores nothing in items.
    int ownerCount = 0;
    HIMAGELIST normal = nullptr;
    HIMAGELIST small = nullptr;
    // Row whose label EditLabel has opened for editing, -1 for none. It is cleared before
    // LVN_ENDLABELEDIT goes out, so the handler of a closing editor does not report the same edit
    // twice.
    int editing = -1;
    bool customItems = false; // the parent asked to draw items (CDRF_NOTIFYITEMDRAW) this paint

    // Read from the window style at each call, so a style changed later is followed without any
    // copy to update.
    bool OwnerData() const { return (StyleOf(hwnd) & LVS_OWNERDATA) != 0; }
    int Count() const { return OwnerData() ? ownerCount : static_cast<int>(items.size()); }
    bool IconMode() const { return (StyleOf(hwnd) & LVS_TYPEMASK) == LVS_ICON; }
};

// Guards the table only, not the contents of a ListData.
std::mutex g_listDataMutex;
std::map<HWND, std::shared_ptr<ListData>>& ListTable()
{
    // Allocated once and not deleted, so lookups made while statics are being destroyed at exit
    // still find a live map.
    static auto* t = new std::map<HWND, std::shared_ptr<ListData>>;
    return *t;
}

// Returns an own reference, so a caller can go on using the data after the lock is gone, even if a
// message handler makes ForgetList run meanwhile. Null for a window with no list.
std::shared_ptr<ListData> FindList(HWND h)
{
    std::lock_guard<std::mutex> g(g_listDataMutex);
    auto it = ListTable().find(h);
    return it == ListTable().end() ? nullptr : it->second;
}

// Asks the parent for what an owner-data row shows; text to edit keeps every byte of a name.
void AskDispInfo(ListData& d, int row, int col, UINT mask, QString* text, int* image, bool forEdit = false)
{
    // Zeroed, so a parent that answers without writing any text gives an empty string.
    char buf[520] = {0};
    NMLVDISPINFO info{};
    info.item.mask = mask;
    info.item.iItem = row;
    info.item.iSubItem = col;
    info.item.pszText = buf;
    info.item.cchTextMax = sizeof buf;
    info.item.iImage = -1;
    // The parent may write into buf or point pszText at a string of its own; both are read below.
    // A pointer of its own has to end in a zero, as only buf has a known size.
    NotifyParent(d.hwnd, LVN_GETDISPINFO, &info.hdr);
    // A parent that fills the buffer to the end leaves no ending zero: read only what is ours.
    const char* got = info.item.pszText == buf ? buf : info.item.pszText;
    const qsizetype length = !got         ? 0
                             : got == buf ? static_cast<qsizetype>(strnlen(buf, sizeof buf))
                                          : static_cast<qsizetype>(std::strlen(got));
    // A null pszText leaves the caller's string as it was.
    if (text && got)
        *text = forEdit ? mvnamebytes::EditText(got, length) : QString::fromUtf8(got, length);
    if (image)
        *image = info.item.iImage;
}

// The one model behind both views. Rows added or removed singly must go through Insert and Remove,
// which change the items between Qt's begin and end calls; that is how the views and the shared
// selection keep their row numbers right. Wholesale changes are followed by Reset.
class ListModel : public QAbstractTableModel {
public:
    // The model keeps the list's data alive as long as its views may ask.
    explicit ListModel(std::shared_ptr<ListData> d) : m_keep(std::move(d)), m_d(m_keep.get()) {}
    // Rows have no children, which keeps the tree view flat.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_d->Count(); }
    int columnCount(const QModelIndex& parent) const override
    {
        // At least one column, so that rows exist for icon and list styles where no column was
        // ever inserted.
        return parent.isValid() ? 0 : mv_max(1, static_cast<int>(m_d->columns.size()));
    }
    // Owner-data rows are not cached: a request for text or picture sends LVN_GETDISPINFO to the
    // parent again. Ordinary rows are answered from items.
    QVariant data(const QModelIndex& index, int role) const override
    {
        int row = index.row(), col = index.column();
        if (row < 0 || row >= m_d->Count())
            return {};
        // The two roles differ only for owner data, where the edit role asks for the text in its
        // editable form.
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (m_d->OwnerData()) {
                QString text;
                AskDispInfo(*m_d, row, col, LVIF_TEXT, &text, nullptr, role == Qt::EditRole);
                return text;
            }
            const LvItem& it = m_d->items[static_cast<size_t>(row)];
            return col < static_cast<int>(it.texts.size()) ? it.texts[static_cast<size_t>(col)] : QString();
        }
        // Column 0 gets no alignment from here, so its cells keep the view's default whatever the
        // column's format says.
        if (role == Qt::TextAlignmentRole && col > 0)
            return Alignment(col);
        if (role == Qt::SizeHintRole && m_d->OwnerData()) {
            // Sizes come from the font and the pictures, so that measuring asks the parent nothing.
            HIMAGELIST list = m_d->IconMode() ? m_d->normal : m_d->small;
            QSize icon = list ? mvimg::SizeOf(list) : QSize(0, 0);
            // With a font 16 high the text takes 20. In icon mode 32x32 pictures then give a cell
            // of 64x52; otherwise 16x16 pictures give a height of max(18, 20) = 20 and the width
            // of the report's column.
            int text = QFontMetrics(m_d->stack->font()).height() + 4;
            if (m_d->IconMode())
                return QSize(mv_max(icon.width(), 64), icon.height() + text);
            return QSize(m_d->report->columnWidth(col), mv_max(icon.height() + 2, text));
        }
        if (role == Qt::DecorationRole && col == 0) {
            HIMAGELIST list = m_d->IconMode() ? m_d->normal : m_d->small;
            if (!list)
                return {};
            // Starts at -1, and AskDispInfo also offers -1, so a parent that names no picture asks
            // ImageOf for image -1.
            int image = -1;
            if (m_d->OwnerData())
                AskDispInfo(*m_d, row, 0, LVIF_IMAGE, nullptr, &image);
            else
                image = m_d->items[static_cast<size_t>(row)].image;
            QImage img = mvimg::ImageOf(list, image);
            return img.isNull() ? QVariant() : QVariant(QPixmap::fromImage(img));
        }
        return {};
    }
    // Called by the delegate when an editor commits. The parent is asked through LVN_ENDLABELEDIT
    // and a nonzero answer accepts the text. For owner data the result is false even then: the
    // parent keeps the text and there is nothing to store here.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole)
            return false;
        // The parent's handler may destroy this window; counting as a toolkit event puts the
        // deletion off until the view's own code has returned.
        InEvent scope;
        HWND h = m_d->hwnd;
        int row = index.row();
        QByteArray text = mvnamebytes::EditBytes(value.toString());
        NMLVDISPINFO info{};
        info.item.mask = LVIF_TEXT;
        info.item.iItem = row;
        info.item.pszText = text.data();
        // One more than the size, for the ending zero that QByteArray keeps behind its data.
        info.item.cchTextMax = static_cast<int>(text.size()) + 1;
        m_d->editing = -1;
        bool accept = NotifyParent(h, LVN_ENDLABELEDIT, &info.hdr) != 0;
        // Looked up again, and the row checked again below, because the handler may have destroyed
        // the list or removed rows.
        auto d = FindList(h);
        if (!accept || !d || d->OwnerData() || row >= static_cast<int>(d->items.size()))
            return false;
        auto& texts = d->items[static_cast<size_t>(row)].texts;
        if (texts.empty())
            texts.resize(1);
        // Read from the buffer the parent was given, not from value, so bytes it changed in place
        // are what gets stored.
        texts[0] = QString::fromUtf8(text);
        emit dataChanged(index, index);
        return true;
    }
    // Only column 0 can be edited, and only while the window has LVS_EDITLABELS. Drag is allowed
    // for all items, since the parent decides what a drag does.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        if ((StyleOf(m_d->hwnd) & LVS_EDITLABELS) && index.column() == 0)
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_d->columns.size()))
            return {};
        const auto at = static_cast<size_t>(section);
        if (role == Qt::DisplayRole)
            return m_d->columns[at];
        if (role == Qt::TextAlignmentRole)
            return Alignment(section);
        if (role == Qt::DecorationRole && m_d->header && m_d->columnImages[at] >= 0) {
            QImage img = mvimg::ImageOf(m_d->header, m_d->columnImages[at]);
            return img.isNull() ? QVariant() : QVariant(QPixmap::fromImage(img));
        }
        return {};
    }
    // The column's text alignment from its format.
    QVariant Alignment(int column) const
    {
        // The low two bits of a format hold the alignment; the rest are flags such as
        // LVCFMT_IMAGE. For example 0x0801 & 3 = 1, which is LVCFMT_RIGHT. A column with no format
        // counts as left.
        const int fmt = column < static_cast<int>(m_d->columnFormats.size())
                            ? m_d->columnFormats[static_cast<size_t>(column)] & 3
                            : LVCFMT_LEFT;
        const Qt::Alignment h = fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                                               : Qt::AlignLeft;
        return static_cast<int>(h | Qt::AlignVCenter);
    }
    // For changes too broad for row signals. The callers change the data first and then call this,
    // which makes the views read the counts and texts afresh and drops their selection.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }
    // Repaints rows first to last over all columns. An empty range is ignored: on an empty list
    // SetImageList calls Changed(0, -1), which returns here.
    void Changed(int first, int last)
    {
        if (first > last || first < 0)
            return;
        emit dataChanged(index(first, 0), index(last, columnCount(QModelIndex()) - 1));
    }
    // row must lie in 0..items.size(); InsertItem clamps it before the call.
    void Insert(int row, LvItem item)
    {
        beginInsertRows(QModelIndex(), row, row);
        m_d->items.insert(m_d->items.begin() + row, std::move(item));
        endInsertRows();
    }
    // row must exist; DeleteItem checks it.
    void Remove(int row)
    {
        beginRemoveRows(QModelIndex(), row, row);
        m_d->items.erase(m_d->items.begin() + row);
        endRemoveRows();
    }
    // The column count differs after this call, so a dataChanged signal would not do: the header
    // has to rebuild its sections.
    void Columns()
    {
        beginResetModel();
        endResetModel();
    }

private:
    // Holds the data for the model's lifetime, which may go on after ForgetList has dropped the
    // table's reference. m_d is the same object, unowned.
    std::shared_ptr<ListData> m_keep;
    ListData* m_d;
};

// Items the parent draws itself: it gets a device context on the item's cell, in the control's
// client coordinates, and CDRF_SKIPDEFAULT leaves the toolkit's drawing out.
class CustomDrawDelegate : public QStyledItemDelegate {
public:
    // The view is the delegate's parent, so it deletes the delegate.
    CustomDrawDelegate(HWND h, QAbstractItemView* view) : QStyledItemDelegate(view), m_hwnd(h), m_view(view)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The window is looked up by handle at each paint, as it may have been forgotten while the
        // view still exists.
        auto d = FindList(m_hwnd);
        auto rec = mvwin::FindWnd(m_hwnd);
        // Only column 0 is offered to the parent, and only if its answer at the start of this
        // paint asked for items. Other cells are drawn by the toolkit.
        if (!d || !d->customItems || index.column() != 0 || !rec || !rec->client) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QRect cell = option.rect;
        QPoint inClient = m_view->viewport()->mapTo(rec->client, cell.topLeft());
        // The parent draws into an image just as large as the cell. It is declared before the
        // surface and the device context that point at it, so it is destroyed after them.
        QImage img(cell.size(), QImage::Format_RGB32);
        // Pixels the parent leaves alone show the view's background.
        img.fill(m_view->palette().color(QPalette::Base));
        auto surface = std::make_shared<MvSurface>();
        surface->image = &img;
        // Puts the cell's corner at the image's first pixel: for a cell at client (10, 40) the
        // origin is (-10, -40), so client point (10, 40) lands on pixel (0, 0).
        surface->origin = -inClient;
        surface->hwnd = m_hwnd;
        CDC dc;
        dc.AttachSurface(surface);
        NMLVCUSTOMDRAW cd{};
        cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        cd.nmcd.hdc = dc.GetSafeHdc();
        cd.nmcd.rc = MvFromQRect(QRect(inClient, cell.size()));
        cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(index.row());
        QItemSelectionModel* sel = m_view->selectionModel();
        cd.nmcd.uItemState = (sel->isRowSelected(index.row(), QModelIndex()) ? CDIS_SELECTED : 0) |
                             (sel->currentIndex().row() == index.row() ? CDIS_FOCUS : 0);
        // Owner-data rows have no stored value, so their lItemlParam stays 0.
        if (!d->OwnerData() && index.row() < static_cast<int>(d->items.size()))
            cd.nmcd.lItemlParam = d->items[static_cast<size_t>(index.row())].lParam;
        cd.clrText = CLR_DEFAULT;
        cd.clrTextBk = CLR_DEFAULT;
        LRESULT r;
        {
            InEvent scope;
            r = NotifyParent(m_hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
        }
        // Without CDRF_SKIPDEFAULT the image is thrown away, along with anything the parent drew
        // in it, and the toolkit paints the cell.
        if (r & CDRF_SKIPDEFAULT)
            painter->drawImage(cell.topLeft(), img);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    HWND m_hwnd;
    QAbstractItemView* m_view;
};

// What both views do: report clicks, drags and the rows about to be drawn to the parent.
template <class Base> class ListView : public Base {
public:
    // The single-shot timer holds back a rename for one double-click interval, so that a
    // double-click can still cancel it.
    explicit ListView(HWND h) : m_hwnd(h)
    {
        m_renameLater.setSingleShot(true);
        QObject::connect(&m_renameLater, &QTimer::timeout, this, [this] { RenameClicked(); });
    }

protected:
    // A click selects the clicked item alone (told once the button is up, as the system's lists
    // do); a second click on the one selected item, slower than a double-click, renames it.
    void mousePressEvent(QMouseEvent* e) override
    {
        // Kept for startDrag, which reports this point and not where the pointer has moved to.
        m_pressed = e->position().toPoint();
        // Any new press calls off a rename that is waiting.
        m_renameLater.stop();
        const QModelIndex at = this->indexAt(m_pressed);
        const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        // True also for a first click or another row. With an interval of 400 ms, a second press
        // on the same row after 250 ms is not slow and belongs to a double-click, while one after
        // 600 ms is.
        const bool slow = m_lastClickRow != at.row() || !m_lastClick.isValid() ||
                          m_lastClick.elapsed() >= QApplication::doubleClickInterval();
        // Read before the base class handles the press, which may change the selection. A rename
        // needs the row to have been the only one selected beforehand.
        const std::vector<int> rows = SelectedRows();
        m_pressedRow = at.isValid() ? at.row() : -1;
        m_clickRenames = e->button() == Qt::LeftButton && plain && at.isValid() && slow && rows.size() == 1 &&
                         rows.front() == at.row();
        // Updated only now, because the test for a slow click above compares with the previous
        // press.
        m_lastClickRow = m_pressedRow;
        m_lastClick.start();
        Base::mousePressEvent(e);
        // A right click is reported on the press, after the base class has set the selection; a
        // left click waits for the release.
        if (e->button() == Qt::RightButton)
            Click(e, NM_RCLICK);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        const QModelIndex at = this->indexAt(e->position().toPoint());
        Base::mouseReleaseEvent(e);
        if (e->button() != Qt::LeftButton)
            return;
        const bool plain = !(e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        // A release without Shift or Ctrl on the row that was pressed leaves that row alone
        // selected and current. If the button comes up on another row or beside the items, the
        // selection stays as the base class left it.
        if (plain && at.isValid() && at.row() == m_pressedRow && this->selectionModel()) {
            // Compared first, so a selection that is already right is not set again.
            if (SelectedRows() != std::vector<int>{at.row()})
                this->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            // NoUpdate moves the focus without touching the selection just made.
            if (this->currentIndex().row() != at.row())
                this->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
            // The style is checked here and once more in EditLabel, as it may change while the
            // timer runs.
            if (m_clickRenames && (StyleOf(m_hwnd) & LVS_EDITLABELS))
                m_renameLater.start(QApplication::doubleClickInterval());
        }
        m_clickRenames = false;
        // Sent last, so a parent that reads the selection in its NM_CLICK handler sees the final
        // one.
        Click(e, NM_CLICK);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Both the waiting timer and the flag are cleared: the flag would otherwise let the
        // release that ends the double-click start a rename.
        m_renameLater.stop();
        m_clickRenames = false;
        Base::mouseDoubleClickEvent(e);
        Click(e, e->button() == Qt::RightButton ? NM_RDBLCLK : NM_DBLCLK);
    }
    // As the tree: a drag that arrives as one move far enough starts at once.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // The base class enters DraggingState on one move and tests the distance only on a later
        // one. When this event caused the change it is passed on a second time, so a single long
        // move is enough.
        const bool armed = this->state() == QAbstractItemView::DraggingState;
        Base::mouseMoveEvent(e);
        if (!armed && this->state() == QAbstractItemView::DraggingState)
            Base::mouseMoveEvent(e);
    }
    // Replaces the toolkit's drag altogether: no QDrag is made, the parent is told and runs the
    // drag itself.
    void startDrag(Qt::DropActions) override
    {
        InEvent scope;
        NMLISTVIEW nm{};
        nm.iItem = this->currentIndex().row();
        // The drag point is where the button went down: a dragged picture is held where it was
        // taken, not where the pointer was once it had moved far enough.
        QPoint p = ClientPoint(m_pressed);
        nm.ptAction = POINT{p.x(), p.y()};
        // The button held at this moment tells a right drag from a left one.
        NotifyParent(m_hwnd,
                     (QApplication::mouseButtons() & Qt::RightButton) ? LVN_BEGINRDRAG : LVN_BEGINDRAG,
                     &nm.hdr);
    }
    void paintEvent(QPaintEvent* e) override
    {
        auto d = FindList(m_hwnd);
        if (d) {
            // The parent says at the start of a paint whether it draws the items.
            InEvent scope;
            NMCUSTOMDRAW cd{};
            cd.dwDrawStage = CDDS_PREPAINT;
            QRect all = this->viewport()->rect();
            cd.rc = MvFromQRect(all);
            // Asked at each paint, and read by CustomDrawDelegate for the items drawn by the base
            // class below.
            d->customItems = (NotifyParent(m_hwnd, NM_CUSTOMDRAW, &cd.hdr) & CDRF_NOTIFYITEMDRAW) != 0;
        }
        // Tells an owner-data parent which rows are about to be drawn, so it can fetch them
        // together before the single LVN_GETDISPINFO requests arrive.
        if (d && d->OwnerData() && d->Count() > 0) {
            QModelIndex top = this->indexAt(QPoint(1, 1));
            QModelIndex bottom = this->indexAt(QPoint(1, this->viewport()->height() - 2));
            NMLVCACHEHINT hint{};
            hint.iFrom = top.isValid() ? top.row() : 0;
            // A probe that hits no item falls back to the end of the list: 3 rows in a tall window
            // leave the bottom probe empty, and iTo becomes 2.
            hint.iTo = bottom.isValid() ? bottom.row() : d->Count() - 1;
            NotifyParent(m_hwnd, LVN_ODCACHEHINT, &hint.hdr);
        }
        Base::paintEvent(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        // The base class moves first, so the test below sees the item the key led to.
        Base::keyPressEvent(e);
        // A move onto the item that is current already (Home on the first item after a click
        // beside the items) selects it, as every move does in a file browser.
        static const int moves[] = {Qt::Key_Up,   Qt::Key_Down,   Qt::Key_Left,   Qt::Key_Right,
                                    Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp, Qt::Key_PageDown};
        // Shift and Ctrl moves extend the selection or move the focus alone, so they are left to
        // the base class.
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier) ||
            std::find(std::begin(moves), std::end(moves), e->key()) == std::end(moves))
            return;
        const QModelIndex current = this->currentIndex();
        if (current.isValid() && !this->selectionModel()->isSelected(current))
            this->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

private:
    // Sorted numbers of the selected rows. A selected row has an index for each column, so only
    // column 0 is counted and a row appears once.
    std::vector<int> SelectedRows() const
    {
        std::vector<int> rows;
        if (this->selectionModel())
            for (const QModelIndex& i : this->selectionModel()->selectedIndexes())
                if (i.column() == 0)
                    rows.push_back(i.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The clicked item still the one selected: its name is edited as the list's own command does it.
    void RenameClicked()
    {
        // Checked again because the selection may have changed during the wait. The request goes
        // to the window as LVM_EDITLABEL, so it takes the path through EditLabel, where the parent
        // can refuse.
        const std::vector<int> rows = SelectedRows();
        if (rows.size() == 1 && rows.front() == m_lastClickRow && this->state() == QAbstractItemView::NoState)
            ::SendMessage(m_hwnd, LVM_EDITLABEL, static_cast<WPARAM>(rows.front()), 0);
    }
    // Reports a click with its row, column and client position. A click beside the items has row
    // -1 and column 0.
    void Click(QMouseEvent* e, UINT code)
    {
        InEvent scope;
        QModelIndex idx = this->indexAt(e->position().toPoint());
        NMITEMACTIVATE nm{};
        nm.iItem = idx.isValid() ? idx.row() : -1;
        nm.iSubItem = idx.isValid() ? idx.column() : 0;
        QPoint p = ClientPoint(e->position().toPoint());
        nm.ptAction = POINT{p.x(), p.y()};
        NotifyParent(m_hwnd, code, &nm.hdr);
    }
    // Events carry viewport coordinates, but the parent expects those of the control's client
    // area. The point is returned unchanged if the window is already gone.
    QPoint ClientPoint(QPoint viewportPoint)
    {
        auto rec = mvwin::FindWnd(m_hwnd);
        return rec && rec->client ? this->viewport()->mapTo(rec->client, viewportPoint) : viewportPoint;
    }
    HWND m_hwnd;
    QPoint m_pressed; // in the viewport
    // Row under the last press, -1 beside the items; the release must be on the same row to count
    // as a click on it.
    int m_pressedRow = -1;
    // Row of the latest press, which the next press and RenameClicked compare with.
    int m_lastClickRow = -1;
    QElapsedTimer m_lastClick;
    // Whether the press under way may lead to a rename; settled on the press and used on the
    // release.
    bool m_clickRenames = false;
    QTimer m_renameLater;
};

// The view that is shown under the present style: the tree view for LVS_REPORT, the list view for
// the other three types.
QAbstractItemView* CurrentView(ListData& d)
{
    return (StyleOf(d.hwnd) & LVS_TYPEMASK) == LVS_REPORT ? static_cast<QAbstractItemView*>(d.report)
                                                          : static_cast<QAbstractItemView*>(d.icons);
}

// Shows the view the style asks for (the style may have been changed since). Every call of the
// control comes here, drawing included: a setting is made only when it differs, since the view
// lays its items out again (and repaints) at each of some, even to the same value.
void SyncView(ListData& d)
{
    DWORD style = StyleOf(d.hwnd);
    DWORD type = style & LVS_TYPEMASK;
    if (type == LVS_REPORT) {
        const bool header = !(style & LVS_NOCOLUMNHEADER);
        // isHidden tells whether the header was hidden on purpose; isVisible would also be false
        // while the window around it is not shown yet, and the setting would be made again at each
        // call.
        if (d.report->header()->isHidden() == header)
            d.report->header()->setVisible(header);
        if (d.stack->currentWidget() != d.report)
            d.stack->setCurrentWidget(d.report);
        // The control's focus is the shown view's: keys set there move its items.
        if (d.stack->focusProxy() != d.report)
            d.stack->setFocusProxy(d.report);
    } else {
        const auto viewMode = type == LVS_ICON ? QListView::IconMode : QListView::ListMode;
        // LVS_LIST fills columns from the top down; the icon styles fill rows from the left.
        const auto flow = type == LVS_LIST ? QListView::TopToBottom : QListView::LeftToRight;
        // Comes before the drag, flow and wrapping checks, because a change of view mode can alter
        // those settings and they must be put right afterwards.
        if (d.icons->viewMode() != viewMode)
            d.icons->setViewMode(viewMode);
        // The view mode turns the view's own drags off for items that stay in place; the control's
        // items are dragged out in every mode (drops stay with the window the control is in).
        if (!d.icons->dragEnabled())
            d.icons->setDragEnabled(true);
        if (d.icons->flow() != flow)
            d.icons->setFlow(flow);
        if (!d.icons->isWrapping())
            d.icons->setWrapping(true);
        if (d.icons->resizeMode() != QListView::Adjust)
            d.icons->setResizeMode(QListView::Adjust);
        HIMAGELIST list = type == LVS_ICON ? d.normal : d.small;
        // Without an image list the view still gets a definite icon size, which GetItemRect uses
        // to split icon and label.
        QSize s = list ? mvimg::SizeOf(list) : QSize(16, 16);
        if (d.icons->iconSize() != s)
            d.icons->setIconSize(s);
        if (d.stack->currentWidget() != d.icons)
            d.stack->setCurrentWidget(d.icons);
        if (d.stack->focusProxy() != d.icons)
            d.stack->setFocusProxy(d.icons);
    }
    // The report's icon size, like the settings below, is kept current even while the icon view is
    // shown, so a switch of style finds both views ready.
    QSize small = d.small ? mvimg::SizeOf(d.small) : QSize(16, 16);
    if (d.report->iconSize() != small)
        d.report->setIconSize(small);
    auto mode =
        (style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection;
    if (d.report->selectionMode() != mode)
        d.report->setSelectionMode(mode);
    if (d.icons->selectionMode() != mode)
        d.icons->setSelectionMode(mode);
    // Clicks that rename are the views' own (a slow second click on the one selected item).
    auto triggers = (style & LVS_EDITLABELS) ? QAbstractItemView::EditKeyPressed : QAbstractItemView::NoEditTriggers;
    if (d.report->editTriggers() != triggers)
        d.report->setEditTriggers(triggers);
    if (d.icons->editTriggers() != triggers)
        d.icons->setEditTriggers(triggers);
}

// Turns one change of the shared selection into LVN_ITEMCHANGED messages, one per row. It runs for
// selections made by the program as well as the user's.
void SelectionChanged(HWND h, const QItemSelection& selected, const QItemSelection& deselected)
{
    auto d = FindList(h);
    if (!d)
        return;
    InEvent scope;
    // The rows are gathered before anything is sent, since a handler may change the selection.
    // Moving from row 2 to row 5 sends row 5 as selected and then row 2 as deselected.
    std::vector<std::pair<int, bool>> rows;
    for (const QModelIndex& i : selected.indexes())
        if (i.column() == 0)
            rows.emplace_back(i.row(), true);
    for (const QModelIndex& i : deselected.indexes())
        if (i.column() == 0)
            rows.emplace_back(i.row(), false);
    for (auto& [row, on] : rows) {
        NMLISTVIEW nm{};
        nm.iItem = row;
        nm.uChanged = LVIF_STATE;
        nm.uNewState = on ? LVIS_SELECTED : 0;
        nm.uOldState = on ? 0 : LVIS_SELECTED;
        // The row is checked before each send, because the handler of an earlier message may have
        // deleted items.
        if (!d->OwnerData() && row < static_cast<int>(d->items.size()))
            nm.lParam = d->items[static_cast<size_t>(row)].lParam;
        NotifyParent(h, LVN_ITEMCHANGED, &nm.hdr);
    }
}

// Moves a rectangle from a view's viewport to the control's client area; the two differ, for
// instance, by the height of the report's header.
QRect ToClient(ListData& d, QAbstractItemView* v, const QRect& r)
{
    auto rec = mvwin::FindWnd(d.hwnd);
    if (!rec || !rec->client)
        return r;
    return QRect(v->viewport()->mapTo(rec->client, r.topLeft()), r.size());
}

} // namespace

// Builds the model, both views and the stack that holds them, connects their signals to parent
// notifications and registers the list under its window. The handlers capture only the window
// handle and look the list up when they run.
QWidget* MakeList(Ctrl& c)
{
    HWND h = c.hwnd;
    auto d = std::make_shared<ListData>();
    d->hwnd = h;
    d->stack = new QStackedWidget;
    d->model = new ListModel(d);
    d->model->setParent(d->stack);
    auto* report = new ListView<QTreeView>(h);
    report->setRootIsDecorated(false);
    report->setItemsExpandable(false);
    // Lets the tree view measure one row for all, which matters for owner-data lists with very
    // many rows.
    report->setUniformRowHeights(true);
    report->setAllColumnsShowFocus(true);
    report->setModel(d->model);
    report->header()->setSectionsClickable(true);
    report->header()->setStretchLastSection(false);
    auto* icons = new ListView<QListView>(h);
    icons->setModel(d->model);
    // One selection for both views, so it survives a change of style and selectionChanged needs
    // connecting only once. It must follow both setModel calls, because setModel gives a view a
    // new selection model.
    icons->setSelectionModel(report->selectionModel());
    icons->setMovement(QListView::Static);
    for (QAbstractItemView* v :
         {static_cast<QAbstractItemView*>(report), static_cast<QAbstractItemView*>(icons)}) {
        v->setDragEnabled(true);
        // Items can be dragged out, but the views accept no drops.
        v->setDragDropMode(QAbstractItemView::DragOnly);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setItemDelegate(new CustomDrawDelegate(h, v));
        QObject::connect(v->itemDelegate(), &QAbstractItemDelegate::closeEditor, v,
                         [h](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                             auto d = FindList(h);
                             // Only a cancelled edit is reported here; a committed one goes
                             // through setData, which also resets editing.
                             if (!d || hint != QAbstractItemDelegate::RevertModelCache || d->editing < 0)
                                 return;
                             InEvent scope;
                             // pszText stays null, the Win32 sign that label editing was
                             // cancelled.
                             NMLVDISPINFO info{};
                             info.item.iItem = d->editing;
                             d->editing = -1;
                             NotifyParent(h, LVN_ENDLABELEDIT, &info.hdr);
                         });
    }
    QObject::connect(report->selectionModel(), &QItemSelectionModel::selectionChanged, report,
                     [h](const QItemSelection& s, const QItemSelection& ds) { SelectionChanged(h, s, ds); });
    QObject::connect(report->header(), &QHeaderView::sectionClicked, report, [h](int col) {
        InEvent scope;
        NMLISTVIEW nm{};
        // A header click belongs to no item, so the row is -1 and the column is in iSubItem.
        nm.iItem = -1;
        nm.iSubItem = col;
        NotifyParent(h, LVN_COLUMNCLICK, &nm.hdr);
    });
    d->report = report;
    d->icons = icons;
    d->stack->addWidget(report);
    d->stack->addWidget(icons);
    {
        // From here on FindList knows the window; until then the handlers above find no list and
        // return.
        std::lock_guard<std::mutex> g(g_listDataMutex);
        ListTable()[h] = d;
    }
    SyncView(*d);
    return d->stack;
}

// Drops only the table's reference. The model keeps the data alive until the widgets are deleted,
// and events that still arrive find no list.
void ForgetList(HWND h)
{
    std::lock_guard<std::mutex> g(g_listDataMutex);
    ListTable().erase(h);
}

} // namespace mvctl

// ---- the class -----------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace mvlistc {

// The way into the list for the CListCtrl methods. It brings the views in line with the window
// style first, so a style changed by any route takes effect at the next call. Null if the window
// has no list.
std::shared_ptr<mvctl::ListData> ListOf(HWND h)
{
    auto d = mvctl::FindList(h);
    if (d)
        mvctl::SyncView(*d);
    return d;
}

bool ValidRow(const mvctl::ListData& d, int row)
{
    return row >= 0 && row < d.Count();
}

} // namespace mvlistc

// Maps list messages onto the member functions, so code that sends messages gets the same
// behaviour as code that calls the class. Other messages go to MvControlProc and, if it does not
// take them, to CWnd.
LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETREDRAW:
        // Only switching redraw back on does something here: it asks for a repaint.
        if (auto d = mvlistc::ListOf(m_hWnd); d && wParam)
            d->stack->update();
        return 0;
    case LVM_GETITEMCOUNT:
        return GetItemCount();
    case LVM_GETNEXTITEM:
        // The flags are in the low word of lParam.
        return GetNextItem(static_cast<int>(wParam), static_cast<int>(LOWORD(lParam)));
    case LVM_ENSUREVISIBLE:
        return EnsureVisible(static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case LVM_REDRAWITEMS:
        return RedrawItems(static_cast<int>(wParam), static_cast<int>(lParam));
    case LVM_EDITLABEL:
        EditLabel(static_cast<int>(wParam));
        return 0;
    case LVM_GETITEM:
        return GetItem(reinterpret_cast<LVITEM*>(lParam));
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        return item ? GetItemText(static_cast<int>(wParam), item->iSubItem, item->pszText, item->cchTextMax)
                    : 0;
    }
    case LVM_SETCOLUMN:
        return SetColumn(static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    default:
        break;
    }
    LRESULT r = 0;
    if (MvControlProc(m_hWnd, message, wParam, lParam, &r))
        return r;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "SysListView32", "", dwStyle, 0, rect, pParentWnd, nID);
}

// Returns the index used. A position past the end is clamped, so 9 with 3 columns inserts at 3; a
// negative one fails. The last argument is not used.
int CListCtrl::InsertColumn(int nCol, LPCTSTR lpszColumnHeading, int nFormat, int nWidth, int)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || nCol < 0)
        return -1;
    int at = mv_min(nCol, static_cast<int>(d->columns.size()));
    d->columns.insert(d->columns.begin() + at, mvctl::ToQ(lpszColumnHeading));
    d->columnFormats.insert(d->columnFormats.begin() + at, nFormat);
    d->columnImages.insert(d->columnImages.begin() + at, -1);
    // Shifts stored texts so they stay under their columns: inserting at 1 turns {a, b} into {a,
    // empty, b}. Rows with no text at or beyond the place need no change.
    for (auto& it : d->items)
        if (static_cast<int>(it.texts.size()) > at)
            it.texts.insert(it.texts.begin() + at, QString());
    // The header must know the new section before its width can be set.
    d->model->Columns();
    if (nWidth >= 0)
        d->report->setColumnWidth(at, nWidth);
    return at;
}

BOOL CListCtrl::DeleteColumn(int nCol)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || nCol < 0 || nCol >= static_cast<int>(d->columns.size()))
        return FALSE;
    d->columns.erase(d->columns.begin() + nCol);
    d->columnFormats.erase(d->columnFormats.begin() + nCol);
    d->columnImages.erase(d->columnImages.begin() + nCol);
    // The mirror of InsertColumn: texts to the right of the deleted column move one place left
    // with their columns.
    for (auto& it : d->items)
        if (static_cast<int>(it.texts.size()) > nCol)
            it.texts.erase(it.texts.begin() + nCol);
    d->model->Columns();
    return TRUE;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || nCol < 0)
        return FALSE;
    d->report->setColumnWidth(nCol, cx);
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    return d ? d->report->columnWidth(nCol) : 0;
}

// Changes only the fields named in mask.
BOOL CListCtrl::SetColumn(int nCol, const LVCOLUMN* pColumn)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !pColumn || nCol < 0 || nCol >= static_cast<int>(d->columns.size()))
        return FALSE;
    if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText)
        d->columns[static_cast<size_t>(nCol)] = mvctl::ToQ(pColumn->pszText);
    if (pColumn->mask & LVCF_WIDTH)
        d->report->setColumnWidth(nCol, pColumn->cx);
    if (pColumn->mask & LVCF_FMT)
        d->columnFormats[static_cast<size_t>(nCol)] = pColumn->fmt;
    if (pColumn->mask & LVCF_IMAGE)
        d->columnImages[static_cast<size_t>(nCol)] = pColumn->iImage;
    emit d->model->headerDataChanged(Qt::Horizontal, nCol, nCol);
    return TRUE;
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !pColumn || nCol < 0 || nCol >= static_cast<int>(d->columns.size()))
        return FALSE;
    const auto at = static_cast<size_t>(nCol);
    if (pColumn->mask & LVCF_FMT)
        pColumn->fmt = d->columnFormats[at];
    if (pColumn->mask & LVCF_WIDTH)
        pColumn->cx = d->report->columnWidth(nCol);
    if (pColumn->mask & LVCF_IMAGE)
        pColumn->iImage = d->columnImages[at];
    if ((pColumn->mask & LVCF_TEXT) && pColumn->pszText && pColumn->cchTextMax > 0) {
        // The heading, cut to the buffer as the common control does.
        const QByteArray text = d->columns[at].toUtf8();
        // Leaves room for the ending zero. "Filename" has 8 bytes, so a buffer of 5 gets min(8, 4)
        // = 4: "File" and the zero. The count is in UTF-8 bytes, not characters.
        const int n = std::min(static_cast<int>(text.size()), pColumn->cchTextMax - 1);
        std::memcpy(pColumn->pszText, text.constData(), static_cast<size_t>(n));
        pColumn->pszText[n] = '\0';
    }
    return TRUE;
}

// Returns the list set before. Only the handle is stored here; a null argument removes the header
// pictures.
CImageList* CListCtrl::SetHeaderImageList(CImageList* pImageList)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return nullptr;
    CImageList* old = CImageList::FromHandle(d->header);
    d->header = pImageList ? pImageList->GetSafeHandle() : nullptr;
    // With no columns the range would be 0 to -1, so no signal is sent.
    if (!d->columns.empty())
        emit d->model->headerDataChanged(Qt::Horizontal, 0, static_cast<int>(d->columns.size()) - 1);
    return old;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage)
{
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    // The cast is only to fit the structure; the other overload reads the text and does not write
    // to it.
    item.pszText = const_cast<LPTSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

// Only whole rows of an ordinary list can be inserted: owner-data lists and sub-items give -1.
// Fields not named in mask get an empty text, image -1 and value 0.
int CListCtrl::InsertItem(const LVITEM* pItem)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !pItem || d->OwnerData() || pItem->iSubItem != 0)
        return -1;
    mvctl::LvItem it;
    it.texts.push_back((pItem->mask & LVIF_TEXT) ? mvctl::ToQ(pItem->pszText) : QString());
    it.image = (pItem->mask & LVIF_IMAGE) ? pItem->iImage : -1;
    it.lParam = (pItem->mask & LVIF_PARAM) ? pItem->lParam : 0;
    // With 3 rows, position 100 becomes 3 (append) and -5 becomes 0.
    int row = mv_max(0, mv_min(pItem->iItem, d->Count()));
    d->model->Insert(row, std::move(it));
    // The state lives in the selection model, so it can be set only once the row exists.
    if (pItem->mask & LVIF_STATE)
        SetItemState(row, pItem->state, pItem->stateMask);
    return row;
}

BOOL CListCtrl::DeleteItem(int nItem)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || d->OwnerData() || !mvlistc::ValidRow(*d, nItem))
        return FALSE;
    d->model->Remove(nItem);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems()
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return FALSE;
    // Cleared while the rows are still there, so the deselection messages this causes carry valid
    // rows and values. The reset below would drop the selection without telling the parent.
    d->report->selectionModel()->clear();
    d->items.clear();
    d->ownerCount = 0;
    d->model->Reset();
    return TRUE;
}

int CListCtrl::GetItemCount() const
{
    auto d = mvlistc::ListOf(m_hWnd);
    return d ? d->Count() : 0;
}

void CListCtrl::SetItemCount(int nItems)
{
    SetItemCountEx(nItems);
}

BOOL CListCtrl::SetItemCountEx(int iCount, DWORD)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || iCount < 0)
        return FALSE;
    if (!d->OwnerData())
        return TRUE; // only a reservation for an ordinary list
    // As in DeleteAllItems, the selection goes before the count changes, so the parent hears of
    // the deselected rows.
    d->report->selectionModel()->clear();
    d->ownerCount = iCount;
    d->model->Reset();
    return TRUE;
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || d->OwnerData() || !mvlistc::ValidRow(*d, nItem) || nSubItem < 0)
        return FALSE;
    auto& texts = d->items[static_cast<size_t>(nItem)].texts;
    // Grows the row as needed: text for sub-item 3 of a row with one text makes four entries, with
    // 1 and 2 empty.
    if (static_cast<int>(texts.size()) <= nSubItem)
        texts.resize(static_cast<size_t>(nSubItem) + 1);
    texts[static_cast<size_t>(nSubItem)] = mvctl::ToQ(lpszText);
    d->model->Changed(nItem, nItem);
    return TRUE;
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !mvlistc::ValidRow(*d, nItem) || nSubItem < 0)
        return CString();
    // Goes through the model, so owner-data rows ask the parent. A column the model does not have
    // gives an invalid index and thus an empty string.
    return mvctl::FromQ(d->model->data(d->model->index(nItem, nSubItem), Qt::DisplayRole).toString());
}

int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const
{
    if (!lpszText || nLen <= 0)
        return 0;
    CString s = GetItemText(nItem, nSubItem);
    return mvwin::CopyToBuffer(std::string_view(s.GetString(), static_cast<size_t>(s.GetLength())), lpszText,
                               nLen);
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || d->OwnerData() || !mvlistc::ValidRow(*d, nItem))
        return FALSE;
    d->items[static_cast<size_t>(nItem)].lParam = static_cast<LPARAM>(dwData);
    return TRUE;
}

// Returns 0 for owner-data lists and invalid rows, which cannot be told from a stored 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || d->OwnerData() || !mvlistc::ValidRow(*d, nItem))
        return 0;
    return static_cast<DWORD_PTR>(d->items[static_cast<size_t>(nItem)].lParam);
}

// Fills only what mask asks for. For owner data the text and state are given, while iImage and
// lParam stay as the caller left them.
BOOL CListCtrl::GetItem(LVITEM* pItem) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !pItem || !mvlistc::ValidRow(*d, pItem->iItem))
        return FALSE;
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText)
        GetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText, pItem->cchTextMax);
    if (pItem->mask & LVIF_STATE)
        pItem->state = GetItemState(pItem->iItem, pItem->stateMask);
    if (!d->OwnerData()) {
        const auto& it = d->items[static_cast<size_t>(pItem->iItem)];
        if (pItem->mask & LVIF_IMAGE)
            pItem->iImage = it.image;
        if (pItem->mask & LVIF_PARAM)
            pItem->lParam = it.lParam;
    }
    return TRUE;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !pItem || !mvlistc::ValidRow(*d, pItem->iItem))
        return FALSE;
    if (!d->OwnerData()) {
        // The reference holds across SetItemText, which changes the row's texts but not the items
        // vector.
        auto& it = d->items[static_cast<size_t>(pItem->iItem)];
        if (pItem->mask & LVIF_TEXT)
            SetItemText(pItem->iItem, pItem->iSubItem, pItem->pszText);
        if (pItem->mask & LVIF_IMAGE)
            it.image = pItem->iImage;
        if (pItem->mask & LVIF_PARAM)
            it.lParam = pItem->lParam;
    }
    // Done after the stored fields because it may notify the parent, whose handler could change
    // the list; the reference into items is no longer used by then.
    if (pItem->mask & LVIF_STATE)
        SetItemState(pItem->iItem, pItem->state, pItem->stateMask);
    d->model->Changed(pItem->iItem, pItem->iItem);
    return TRUE;
}

// Row -1 means all rows, for the selection only; focus needs a real row. Changes reach the parent
// through selectionChanged, as a user's click does.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || (nItem != -1 && !mvlistc::ValidRow(*d, nItem)))
        return FALSE;
    QItemSelectionModel* sel = d->report->selectionModel();
    int first = nItem == -1 ? 0 : nItem, last = nItem == -1 ? d->Count() - 1 : nItem;
    // Row -1 on an empty list gives 0 to -1: nothing to change, which counts as success.
    if (last < first)
        return TRUE;
    // Spans all columns, since isRowSelected and selectedRows count a row only when all its cells
    // are selected. With 3 columns, row 4 becomes (4, 0) to (4, 2).
    QItemSelection range(d->model->index(first, 0),
                         d->model->index(last, d->model->columnCount(QModelIndex()) - 1));
    // Select adds to what is selected already; other rows are not cleared.
    if (nMask & LVIS_SELECTED)
        sel->select(range,
                    (nState & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    if ((nMask & LVIS_FOCUSED) && nItem >= 0) {
        if (nState & LVIS_FOCUSED)
            sel->setCurrentIndex(d->model->index(nItem, 0), QItemSelectionModel::NoUpdate);
        else if (sel->currentIndex().row() == nItem)
            sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !mvlistc::ValidRow(*d, nItem))
        return 0;
    QItemSelectionModel* sel = d->report->selectionModel();
    UINT st = 0;
    if (sel->isRowSelected(nItem, QModelIndex()))
        st |= LVIS_SELECTED;
    if (sel->currentIndex().isValid() && sel->currentIndex().row() == nItem)
        st |= LVIS_FOCUSED;
    return st & nMask;
}

// Searches downwards from the row after nItem, so -1 starts at row 0. With both flags set a row
// must be selected and focused; with neither, the next row is returned. Returns -1 at the end.
int CListCtrl::GetNextItem(int nItem, int nFlags) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return -1;
    int n = d->Count();
    for (int i = mv_max(0, nItem + 1); i < n; ++i) {
        if ((nFlags & LVNI_SELECTED) && !(GetItemState(i, LVIS_SELECTED)))
            continue;
        if ((nFlags & LVNI_FOCUSED) && !(GetItemState(i, LVIS_FOCUSED)))
            continue;
        return i;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const
{
    auto d = mvlistc::ListOf(m_hWnd);
    return d ? static_cast<UINT>(d->report->selectionModel()->selectedRows().size()) : 0;
}

// A position is the row plus one, so that row 0 is not mistaken for null, the end.
POSITION CListCtrl::GetFirstSelectedItemPosition() const
{
    int i = GetNextItem(-1, LVNI_SELECTED);
    return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(i + 1));
}

// Returns the row in pos and moves pos to the next selected one. With rows 0 and 4 selected, pos
// starts at 1; the first call returns 0 and sets pos to 5, the second returns 4 and sets it to
// null.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const
{
    int i = static_cast<int>(reinterpret_cast<UINT_PTR>(pos)) - 1;
    int next = GetNextItem(i, LVNI_SELECTED);
    pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<UINT_PTR>(next + 1));
    return i;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return nullptr;
    // Any type other than LVSIL_NORMAL is taken as the small list.
    HIMAGELIST& slot = nImageListType == LVSIL_NORMAL ? d->normal : d->small;
    CImageList* old = CImageList::FromHandle(slot);
    slot = pImageList ? pImageList->GetSafeHandle() : nullptr;
    // ListOf has synced already, but with the old list; the icon size depends on the new one.
    mvctl::SyncView(*d);
    d->model->Changed(0, d->Count() - 1);
    return old;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    return d ? CImageList::FromHandle(nImageListType == LVSIL_NORMAL ? d->normal : d->small) : nullptr;
}

namespace mvlistc {
// Colours both views, so a change of style keeps them.
void SetViewColour(mvctl::ListData& d, QPalette::ColorRole role, COLORREF cr)
{
    for (QWidget* v : {static_cast<QWidget*>(d.report), static_cast<QWidget*>(d.icons)})
        mvctl::SetAskedColour(v, role, cr);
}
} // namespace mvlistc

BOOL CListCtrl::SetBkColor(COLORREF cr)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return FALSE;
    mvlistc::SetViewColour(*d, QPalette::Base, cr);
    return TRUE;
}

// There is no separate background behind the text, so this sets that of the whole view.
BOOL CListCtrl::SetTextBkColor(COLORREF cr)
{
    return SetBkColor(cr);
}

BOOL CListCtrl::SetTextColor(COLORREF cr)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return FALSE;
    mvlistc::SetViewColour(*d, QPalette::Text, cr);
    return TRUE;
}

// Sets the cell size of the icon view and returns the one before; the report is not affected.
CSize CListCtrl::SetIconSpacing(int cx, int cy)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return CSize(0, 0);
    QSize old = d->icons->gridSize();
    d->icons->setGridSize(QSize(cx, cy));
    return CSize(old.width(), old.height());
}

// info starts zeroed, so pFlags gets 0 when the other overload fails before testing the point.
int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    int i = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return i;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!d || !info || !rec || !rec->client)
        return -1;
    QAbstractItemView* v = mvctl::CurrentView(*d);
    QPoint p = v->viewport()->mapFrom(rec->client, QPoint(info->pt.x, info->pt.y));
    // A point outside the viewport, such as one on the report's header, counts as no item and is
    // not passed to indexAt.
    QModelIndex idx = v->viewport()->rect().contains(p) ? v->indexAt(p) : QModelIndex();
    info->iItem = idx.isValid() ? idx.row() : -1;
    info->iSubItem = idx.isValid() ? idx.column() : 0;
    info->flags = idx.isValid() ? LVHT_ONITEM : LVHT_NOWHERE;
    return info->iItem;
}

BOOL CListCtrl::GetItemRect(int nItem, LPRECT lpRect, UINT nCode) const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !lpRect || !mvlistc::ValidRow(*d, nItem))
        return FALSE;
    QAbstractItemView* v = mvctl::CurrentView(*d);
    QRect r = v->visualRect(d->model->index(nItem, 0));
    if (v == d->report) {
        int cols = d->model->columnCount(QModelIndex());
        // In the report an item is its whole row, so the first and last cells are joined.
        r = r.united(v->visualRect(d->model->index(nItem, cols - 1)));
    }
    QSize icon = v->iconSize();
    // Splits the item at the icon size plus 4: beside the icon in the report, below it in the
    // other view. For a report row from x 0 to 199 with icons 16 wide, the icon part is 0 to 19
    // and the label starts at 20. Other codes return the whole item.
    if (nCode == LVIR_ICON) {
        if (v == d->report)
            r = QRect(r.left(), r.top(), mv_min(icon.width() + 4, r.width()), r.height());
        else
            r = QRect(r.left(), r.top(), r.width(), mv_min(icon.height() + 4, r.height()));
    } else if (nCode == LVIR_LABEL) {
        // The limits keep the label rectangle from turning inside out when the item is smaller
        // than its icon.
        if (v == d->report)
            r.setLeft(mv_min(r.right(), r.left() + icon.width() + 4));
        else
            r.setTop(mv_min(r.bottom(), r.top() + icon.height() + 4));
    }
    *lpRect = MvFromQRect(mvctl::ToClient(*d, v, r));
    return TRUE;
}

CImageList* CListCtrl::CreateDragImage(int nItem, LPPOINT lpPoint)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !mvlistc::ValidRow(*d, nItem))
        return nullptr;
    QAbstractItemView* v = mvctl::CurrentView(*d);
    // Only the part in sight can be grabbed; an item scrolled out of view leaves an empty
    // rectangle and gives no image. In the report this is the first column's cell, not the row.
    const QRect r = v->visualRect(d->model->index(nItem, 0)) & v->viewport()->rect();
    if (r.isEmpty())
        return nullptr;
    CImageList* list = mvimg::NewListOf(v->viewport()->grab(r).toImage());
    if (list && lpPoint) {
        // The client position of the grabbed part, from which the caller can work out where the
        // pointer holds the picture.
        const QRect client = mvctl::ToClient(*d, v, r);
        *lpPoint = POINT{client.left(), client.top()};
    }
    return list;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !mvlistc::ValidRow(*d, nItem))
        return FALSE;
    mvctl::CurrentView(*d)->scrollTo(d->model->index(nItem, 0), QAbstractItemView::EnsureVisible);
    return TRUE;
}

int CListCtrl::GetTopIndex() const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || d->Count() == 0)
        return 0;
    QModelIndex idx = mvctl::CurrentView(*d)->indexAt(QPoint(1, 1));
    // The item at the view's top left corner; 0 if that point is between items.
    return idx.isValid() ? idx.row() : 0;
}

int CListCtrl::GetCountPerPage() const
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return 0;
    QAbstractItemView* v = mvctl::CurrentView(*d);
    int rowHeight = v->sizeHintForRow(0);
    // An empty list has no row to measure, so the height is estimated from the font.
    if (rowHeight <= 0)
        rowHeight = QFontMetrics(v->font()).height() + 2;
    // A report 300 high with rows of 20 gives 15. The result is at least 1, even in a window lower
    // than one row.
    if (v == d->report)
        return mv_max(1, v->viewport()->height() / rowHeight);
    // The grid set by SetIconSpacing decides if there is one, else the first item's size. A
    // 400x300 view with 100x80 cells gives 4 across times 3 down, 12.
    QSize cell =
        d->icons->gridSize().isValid() ? d->icons->gridSize() : QSize(v->sizeHintForColumn(0), rowHeight);
    int across = mv_max(1, v->viewport()->width() / mv_max(1, cell.width()));
    int down = mv_max(1, v->viewport()->height() / mv_max(1, cell.height()));
    return across * down;
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d)
        return FALSE;
    // The range is cut to the rows that exist; if nothing is left Changed ignores it, and the
    // shown view is repainted all the same.
    d->model->Changed(mv_max(0, nFirst), mv_min(nLast, d->Count() - 1));
    mvctl::CurrentView(*d)->viewport()->update();
    return TRUE;
}

// Sorts copies of the items by the program's comparison of their lParam values, then writes them
// back. Owner-data lists are refused, since their order is the parent's.
BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !pfnCompare || d->OwnerData())
        return FALSE;
    // Selection and focus go with their items.
    int n = d->Count();
    std::vector<std::pair<mvctl::LvItem, UINT>> rows;
    for (int i = 0; i < n; ++i)
        rows.emplace_back(d->items[static_cast<size_t>(i)], GetItemState(i, LVIS_SELECTED | LVIS_FOCUSED));
    // Stable, so items that compare equal keep their order.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        return pfnCompare(a.first.lParam, b.first.lParam, static_cast<LPARAM>(dwData)) < 0;
    });
    {
        // The items only change places, so the parent must not get LVN_ITEMCHANGED for the
        // selection being cleared and set again. The views do not hear of it either, which is why
        // the viewport is updated afterwards.
        QSignalBlocker block(d->report->selectionModel());
        d->report->selectionModel()->clear();
        for (int i = 0; i < n; ++i)
            d->items[static_cast<size_t>(i)] = rows[static_cast<size_t>(i)].first;
        d->model->Reset();
        // Comes after the reset, which would drop the selection again. An item selected at row 0
        // that sorts to row 3 has its state set on row 3.
        for (int i = 0; i < n; ++i)
            if (UINT st = rows[static_cast<size_t>(i)].second)
                SetItemState(i, st, LVIS_SELECTED | LVIS_FOCUSED);
    }
    mvctl::CurrentView(*d)->viewport()->update();
    return TRUE;
}

// Opens the editor on a row if the style allows it and the parent does not object. The edit ends
// in setData when committed, or in the closeEditor handler when cancelled.
void CListCtrl::EditLabel(int nItem)
{
    auto d = mvlistc::ListOf(m_hWnd);
    if (!d || !mvlistc::ValidRow(*d, nItem) || !(GetStyle() & LVS_EDITLABELS))
        return;
    // A copy of its own, so the parent gets a writable buffer that lives through the call.
    QByteArray text = GetItemText(nItem, 0).GetString();
    NMLVDISPINFO info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = nItem;
    info.item.pszText = text.data();
    // A nonzero answer to LVN_BEGINLABELEDIT means the parent refuses the edit.
    if (mvctl::NotifyParent(m_hWnd, LVN_BEGINLABELEDIT, &info.hdr))
        return;
    // Set before the editor opens, because the closeEditor handler reports a cancelled edit only
    // when this row is known.
    d->editing = nItem;
    mvctl::CurrentView(*d)->edit(d->model->index(nItem, 0));
}
