// The tree control on the toolkit's tree widget; item handles are its items, checked against the
// tree's live items so that a stale handle is refused instead of followed.
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidget>

#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>

#include "platform/base/NameBytesImpl.h"
#include "platform/gdi/QtSurface.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/CtrlList.h"
#include "platform/window/ImageListImpl.h"

namespace mvtreetext {

// Labels are often file names, which are bytes: a byte that is not UTF-8 is kept in the label
// (shown as a placeholder) and given back whole, so a path built from the labels names the file.
inline QString Label(const char* s)
{
    return s ? mvnamebytes::EditText(s, static_cast<qsizetype>(std::strlen(s))) : QString();
}
inline QByteArray Bytes(const QString& label)
{
    return mvnamebytes::EditBytes(label);
}

} // namespace mvtreetext

namespace mvctl {

namespace {

constexpr int kRoleData = Qt::UserRole;
constexpr int kRoleImage = Qt::UserRole + 1;
constexpr int kRoleSelImage = Qt::UserRole + 2;
constexpr int kRoleState = Qt::UserRole + 3; // TVIS_ bits kept by the layer (expanded once, drop, bold)

class TreeWidget;

struct TreeData {
    HWND hwnd = nullptr;
    TreeWidget* tree = nullptr;
    std::set<QTreeWidgetItem*> live;
    HIMAGELIST images = nullptr;
    QTreeWidgetItem* drop = nullptr;
    QTreeWidgetItem* editing = nullptr;
    QString editingText; // the label before editing, put back when the parent refuses the new one
    int quiet = 0;
};

std::mutex g_treeMutex;
std::map<HWND, std::shared_ptr<TreeData>>& TreeTable()
{
    static auto* t = new std::map<HWND, std::shared_ptr<TreeData>>;
    return *t;
}

std::shared_ptr<TreeData> FindTree(HWND h)
{
    std::lock_guard<std::mutex> g(g_treeMutex);
    auto it = TreeTable().find(h);
    return it == TreeTable().end() ? nullptr : it->second;
}

HTREEITEM Handle(QTreeWidgetItem* i)
{
    return reinterpret_cast<HTREEITEM>(i);
}

QTreeWidgetItem* ItemOf(TreeData& d, HTREEITEM h)
{
    auto* i = reinterpret_cast<QTreeWidgetItem*>(h);
    return d.live.count(i) ? i : nullptr;
}

void FillTvItem(TreeData& d, QTreeWidgetItem* i, TVITEM& tv, QByteArray* text)
{
    tv.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_TEXT;
    tv.hItem = Handle(i);
    if (!i)
        return;
    tv.lParam = static_cast<LPARAM>(i->data(0, kRoleData).toULongLong());
    tv.iImage = i->data(0, kRoleImage).toInt();
    tv.iSelectedImage = i->data(0, kRoleSelImage).toInt();
    tv.state = static_cast<UINT>(i->data(0, kRoleState).toUInt()) | (i->isExpanded() ? TVIS_EXPANDED : 0) |
               (i->isSelected() ? TVIS_SELECTED : 0) | (i == d.drop ? TVIS_DROPHILITED : 0);
    if (text) {
        *text = mvtreetext::Bytes(i->text(0));
        tv.pszText = text->data();
        tv.cchTextMax = static_cast<int>(text->size()) + 1;
    }
}

void ForgetItem(TreeData& d, QTreeWidgetItem* i)
{
    d.live.erase(i);
    if (d.drop == i)
        d.drop = nullptr;
    if (d.editing == i)
        d.editing = nullptr;
    for (int k = 0; k < i->childCount(); ++k)
        ForgetItem(d, i->child(k));
}

void UpdateIcon(TreeData& d, QTreeWidgetItem* i)
{
    int image = i->isSelected() ? i->data(0, kRoleSelImage).toInt() : i->data(0, kRoleImage).toInt();
    QImage img = d.images ? mvimg::ImageOf(d.images, image) : QImage();
    i->setIcon(0, img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
}

void UpdateLook(TreeData& d, QTreeWidgetItem* i)
{
    UpdateIcon(d, i);
    QFont f = i->font(0);
    f.setBold((i->data(0, kRoleState).toUInt() & TVIS_BOLD) != 0);
    i->setFont(0, f);
    i->setBackground(0, i == d.drop ? QBrush(MvToQColor(GetSysColor(COLOR_HIGHLIGHT))) : QBrush());
    i->setForeground(0, i == d.drop ? QBrush(MvToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT))) : QBrush());
}

// Expanding asks the parent first (TVN_ITEMEXPANDING), which may fill in the children or refuse.
bool AskExpand(TreeData& d, QTreeWidgetItem* i, UINT action)
{
    NMTREEVIEW nm{};
    nm.action = action;
    FillTvItem(d, i, nm.itemNew, nullptr);
    if (NotifyParent(d.hwnd, TVN_ITEMEXPANDING, &nm.hdr))
        return false;
    return true;
}

// The selection moved from before (gone or not told, when null) to now.
void ToldSelChanged(TreeData& d, QTreeWidgetItem* before, QTreeWidgetItem* now)
{
    InEvent scope;
    NMTREEVIEW nm{};
    nm.action = (QApplication::mouseButtons() != Qt::NoButton) ? TVC_BYMOUSE : TVC_UNKNOWN;
    FillTvItem(d, before && d.live.count(before) ? before : nullptr, nm.itemOld, nullptr);
    FillTvItem(d, now, nm.itemNew, nullptr);
    NotifyParent(d.hwnd, TVN_SELCHANGED, &nm.hdr);
}

void ToldExpanded(TreeData& d, QTreeWidgetItem* i, UINT action)
{
    if (action == TVE_EXPAND)
        i->setData(0, kRoleState, i->data(0, kRoleState).toUInt() | TVIS_EXPANDEDONCE);
    NMTREEVIEW nm{};
    nm.action = action;
    FillTvItem(d, i, nm.itemNew, nullptr);
    NotifyParent(d.hwnd, TVN_ITEMEXPANDED, &nm.hdr);
}

class TreeWidget : public QTreeWidget {
public:
    explicit TreeWidget(HWND h) : m_hwnd(h) {}

    // Scrolls the item into view across as well: the label of a deep item is brought in from the
    // right, its start kept in sight when it is wider than the view.
    void ShowItem(QTreeWidgetItem* i)
    {
        scrollToItem(i);
        header()->resizeSections(QHeaderView::ResizeToContents);
        updateGeometries();
        const QRect r = visualItemRect(i);
        const int right = r.left() + LabelOffset(i) + fontMetrics().horizontalAdvance(i->text(0)) + kLabelPad;
        int shift = right > viewport()->width() ? right - viewport()->width() : 0;
        if (r.left() - shift < 0)
            shift = r.left();
        if (shift)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift);
    }
    // Where the label starts in the item's rectangle: after the icon.
    int LabelOffset(QTreeWidgetItem* i) const { return i->icon(0).isNull() ? 0 : iconSize().width() + 4; }
    static constexpr int kLabelPad = 6;

protected:
    // A press on an item's label takes that item for a drag, as the system's tree does: the drag
    // begins once the pointer has gone far enough with the button held. The view's own detection
    // reads its selection and pressed index at the first move, and loses the item to the work the
    // press sets off in between (the folder browsed, items listed again, input handled inside it),
    // so that the moves select the items under the pointer instead.
    void mousePressEvent(QMouseEvent* e) override
    {
        m_pressed = e->globalPosition().toPoint();
        m_dragItem = nullptr;
        m_dragTold = false;
        QTreeWidgetItem* i = itemAt(e->position().toPoint());
        // On the expand mark the press opens or closes the item only.
        if (e->button() == Qt::LeftButton && i && visualItemRect(i).contains(e->position().toPoint())) {
            m_dragItem = i;
            m_dragLabel = i->text(0);
        }
        // A drag or a selection by the mouse whose release the view never saw (the program held the
        // mouse meanwhile) is over.
        if (state() == DraggingState || state() == DragSelectingState)
            setState(NoState);
        ++m_pressing;
        m_heldMove.reset();
        QTreeWidget::mousePressEvent(e);
        Click(e->button() == Qt::RightButton ? NM_RCLICK : NM_CLICK);
        --m_pressing;
        if (m_pressing == 0 && m_heldMove)
            MoveHeldDuringPress();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QTreeWidget::mouseDoubleClickEvent(e);
        Click(e->button() == Qt::RightButton ? NM_RDBLCLK : NM_DBLCLK);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // A move handled inside the press's own work comes before the press is done with: the last
        // one waits for it. Once the drag began, the moves are the drag's, not a selection's.
        if (m_pressing > 0) {
            m_heldMove = HeldMove{e->globalPosition().toPoint(), e->buttons(), e->modifiers()};
            return;
        }
        if (m_dragTold && (e->buttons() & Qt::LeftButton))
            return;
        if (m_dragItem && (e->buttons() & Qt::LeftButton)) {
            if ((e->globalPosition().toPoint() - m_pressed).manhattanLength() <
                QApplication::startDragDistance())
                return;
            QTreeWidgetItem* item = PressedItem();
            m_dragItem = nullptr;
            setState(NoState);
            if (item && dragEnabled()) {
                BeginDrag(item);
                return;
            }
        }
        // The view arms a drag on the first move after the press and starts it on the next; a busy
        // program may get a quick drag as one move, which then starts it at once when far enough.
        const bool armed = state() == DraggingState;
        QTreeWidget::mouseMoveEvent(e);
        if (!armed && state() == DraggingState)
            QTreeWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        m_dragItem = nullptr;
        m_heldMove.reset();
        QTreeWidget::mouseReleaseEvent(e);
    }
    void startDrag(Qt::DropActions) override
    {
        QTreeWidgetItem* item = m_dragItem ? PressedItem() : currentItem();
        m_dragItem = nullptr;
        if (item)
            BeginDrag(item);
    }
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (trigger == QAbstractItemView::AllEditTriggers || !(editTriggers() & trigger))
            return QTreeWidget::edit(index, trigger, event);
        auto d = FindTree(m_hwnd);
        QTreeWidgetItem* i = itemFromIndex(index);
        if (!d || !i)
            return false;
        InEvent scope;
        NMTVDISPINFO info{};
        QByteArray text;
        FillTvItem(*d, i, info.item, &text);
        if (NotifyParent(m_hwnd, TVN_BEGINLABELEDIT, &info.hdr))
            return false;
        d->editing = i;
        d->editingText = i->text(0);
        return QTreeWidget::edit(index, trigger, event);
    }

private:
    void Click(UINT code)
    {
        InEvent scope;
        NMHDR nm{};
        NotifyParent(m_hwnd, code, &nm);
    }
    // The item pressed, or the one that took its place when the items were listed again: the item
    // of the same label at the point pressed. Null when it went.
    QTreeWidgetItem* PressedItem() const
    {
        auto d = FindTree(m_hwnd);
        if (!d || !m_dragItem)
            return nullptr;
        if (d->live.count(m_dragItem) && m_dragItem->text(0) == m_dragLabel)
            return m_dragItem;
        QTreeWidgetItem* now = itemAt(viewport()->mapFromGlobal(m_pressed));
        return now && now->text(0) == m_dragLabel ? now : nullptr;
    }
    // The pointer moved while the press's work ran (the folder browsed, items listed again): the
    // moves that came then are handled after the press, as they would have been had it been quick,
    // so that a drag made meanwhile begins. Should it begin, the window that took the capture for it
    // is told where the pointer went, as it would have been by the moves after the drag's start.
    void MoveHeldDuringPress()
    {
        const HeldMove held = *m_heldMove;
        m_heldMove.reset();
        const bool dragging = m_dragTold;
        QMouseEvent move(QEvent::MouseMove, viewport()->mapFromGlobal(held.global), held.global, Qt::NoButton,
                         held.buttons, held.modifiers);
        mouseMoveEvent(&move);
        const HWND capture = ::GetCapture();
        auto rec = capture ? mvwin::FindWnd(capture) : nullptr;
        if (dragging || !m_dragTold || !rec || !rec->client)
            return;
        const QPoint local = rec->client->mapFromGlobal(held.global);
        mvwin::PostInput(capture, WM_MOUSEMOVE, mvwin::KeyFlagsNow(),
                         MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(local.x())),
                                    static_cast<WORD>(static_cast<SHORT>(local.y()))),
                         held.global);
    }
    // TVN_BEGINDRAG for the item, once for each press.
    void BeginDrag(QTreeWidgetItem* item)
    {
        auto d = FindTree(m_hwnd);
        if (m_dragTold || !d || (StyleOf(m_hwnd) & TVS_DISABLEDRAGDROP))
            return;
        m_dragTold = true;
        InEvent scope;
        NMTREEVIEW nm{};
        FillTvItem(*d, item, nm.itemNew, nullptr);
        auto rec = mvwin::FindWnd(m_hwnd);
        // Where the button went down, so the dragged folder is held where it was taken.
        QPoint p = rec && rec->client ? rec->client->mapFromGlobal(m_pressed) : QPoint();
        nm.ptDrag = POINT{p.x(), p.y()};
        NotifyParent(m_hwnd,
                     (QApplication::mouseButtons() & Qt::RightButton) ? TVN_BEGINRDRAG : TVN_BEGINDRAG,
                     &nm.hdr);
    }
    HWND m_hwnd;
    QPoint m_pressed; // on the screen
    QTreeWidgetItem* m_dragItem = nullptr; // pressed with the left button, while no drag began
    QString m_dragLabel;
    bool m_dragTold = false;
    int m_pressing = 0;
    struct HeldMove {
        QPoint global;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    std::optional<HeldMove> m_heldMove; // the last move handled while the press's work ran
};

} // namespace

QWidget* MakeTree(Ctrl& c)
{
    HWND h = c.hwnd;
    auto d = std::make_shared<TreeData>();
    d->hwnd = h;
    DWORD style = StyleOf(h);
    auto* t = new TreeWidget(h);
    t->setHeaderHidden(true);
    t->setColumnCount(1);
    // Items are never cut short: the column is as wide as they are and the tree scrolls across.
    t->header()->setStretchLastSection(false);
    t->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    QPalette colours = t->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, MvToQColor(GetSysColor(COLOR_HIGHLIGHT)));
        colours.setColor(group, QPalette::HighlightedText, MvToQColor(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    }
    t->setPalette(colours);
    t->setRootIsDecorated((style & TVS_LINESATROOT) != 0 || (style & TVS_HASBUTTONS) != 0);
    t->setEditTriggers((style & TVS_EDITLABELS)
                           ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                           : QAbstractItemView::NoEditTriggers);
    t->setDragEnabled(!(style & TVS_DISABLEDRAGDROP));
    t->setDragDropMode(QAbstractItemView::DragOnly);
    t->setExpandsOnDoubleClick(true);
    d->tree = t;
    QObject::connect(t, &QTreeWidget::itemExpanded, t, [h](QTreeWidgetItem* i) {
        auto d = FindTree(h);
        if (!d || d->quiet)
            return;
        InEvent scope;
        if (!AskExpand(*d, i, TVE_EXPAND)) {
            ++d->quiet;
            i->setExpanded(false);
            --d->quiet;
            return;
        }
        if (d->live.count(i))
            ToldExpanded(*d, i, TVE_EXPAND);
    });
    QObject::connect(t, &QTreeWidget::itemCollapsed, t, [h](QTreeWidgetItem* i) {
        auto d = FindTree(h);
        if (!d || d->quiet)
            return;
        InEvent scope;
        if (!AskExpand(*d, i, TVE_COLLAPSE)) {
            ++d->quiet;
            i->setExpanded(true);
            --d->quiet;
            return;
        }
        if (d->live.count(i))
            ToldExpanded(*d, i, TVE_COLLAPSE);
    });
    QObject::connect(
        t, &QTreeWidget::currentItemChanged, t, [h](QTreeWidgetItem* now, QTreeWidgetItem* before) {
            auto d = FindTree(h);
            if (!d)
                return;
            if (before && d->live.count(before))
                UpdateIcon(*d, before);
            if (now)
                UpdateIcon(*d, now);
            if (!d->quiet)
                ToldSelChanged(*d, before, now);
        });
    QObject::connect(t->itemDelegate(), &QAbstractItemDelegate::closeEditor, t,
                     [h](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                         auto d = FindTree(h);
                         if (!d || !d->editing)
                             return;
                         InEvent scope;
                         QTreeWidgetItem* i = d->editing;
                         d->editing = nullptr;
                         NMTVDISPINFO info{};
                         FillTvItem(*d, i, info.item, nullptr);
                         QByteArray text;
                         auto* line = qobject_cast<QLineEdit*>(editor);
                         if (hint != QAbstractItemDelegate::RevertModelCache && line) {
                             text = mvtreetext::Bytes(line->text());
                             info.item.pszText = text.data();
                         } else {
                             info.item.pszText = nullptr;
                         }
                         // The widget already took the new text: the item shows its old one while
                         // the parent decides (its path is still the old one), and keeps the new one
                         // when the parent returns TRUE.
                         if (info.item.pszText)
                             i->setText(0, d->editingText);
                         bool keep = NotifyParent(h, TVN_ENDLABELEDIT, &info.hdr) != 0;
                         if (d->live.count(i) && keep && info.item.pszText)
                             i->setText(0, mvtreetext::Label(text.constData()));
                     });
    {
        std::lock_guard<std::mutex> g(g_treeMutex);
        TreeTable()[h] = d;
    }
    return t;
}

void ForgetTree(HWND h)
{
    std::lock_guard<std::mutex> g(g_treeMutex);
    TreeTable().erase(h);
}

} // namespace mvctl

// ---- the class -----------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A line up or down, a column left or right, as the scroll bars' arrows step.
    if ((message == WM_VSCROLL || message == WM_HSCROLL) &&
        (LOWORD(wParam) == SB_LINEUP || LOWORD(wParam) == SB_LINEDOWN)) {
        if (auto d = mvctl::FindTree(m_hWnd)) {
            QScrollBar* bar = message == WM_VSCROLL ? d->tree->verticalScrollBar() : d->tree->horizontalScrollBar();
            bar->triggerAction(LOWORD(wParam) == SB_LINEUP ? QAbstractSlider::SliderSingleStepSub
                                                           : QAbstractSlider::SliderSingleStepAdd);
        }
        return 0;
    }
    LRESULT r = 0;
    if (MvControlProc(m_hWnd, message, wParam, lParam, &r))
        return r;
    return CWnd::DefWindowProc(message, wParam, lParam);
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "SysTreeView32", "", dwStyle, 0, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* ins)
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d || !ins)
        return nullptr;
    QTreeWidgetItem* parent = nullptr;
    if (ins->hParent && ins->hParent != TVI_ROOT) {
        parent = mvctl::ItemOf(*d, ins->hParent);
        if (!parent)
            return nullptr;
    }
    const TVITEM& tv = ins->item;
    auto* item = new QTreeWidgetItem;
    item->setText(0, (tv.mask & TVIF_TEXT) ? mvtreetext::Label(tv.pszText) : QString());
    if (GetStyle() & TVS_EDITLABELS)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(
        0, Qt::UserRole,
        QVariant::fromValue<qulonglong>((tv.mask & TVIF_PARAM) ? static_cast<qulonglong>(tv.lParam) : 0));
    item->setData(0, Qt::UserRole + 1, (tv.mask & TVIF_IMAGE) ? tv.iImage : 0);
    item->setData(0, Qt::UserRole + 2,
                  (tv.mask & TVIF_SELECTEDIMAGE) ? tv.iSelectedImage
                                                 : ((tv.mask & TVIF_IMAGE) ? tv.iImage : 0));
    item->setData(0, Qt::UserRole + 3, (tv.mask & TVIF_STATE) ? (tv.state & tv.stateMask & TVIS_BOLD) : 0u);
    if ((tv.mask & TVIF_CHILDREN) && tv.cChildren != 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    int count = parent ? parent->childCount() : d->tree->topLevelItemCount();
    auto childAt = [&](int k) { return parent ? parent->child(k) : d->tree->topLevelItem(k); };
    int at = count;
    if (ins->hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (ins->hInsertAfter == TVI_SORT) {
        at = 0;
        while (at < count && childAt(at)->text(0).compare(item->text(0), Qt::CaseInsensitive) <= 0)
            ++at;
    } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
        if (QTreeWidgetItem* after = mvctl::ItemOf(*d, ins->hInsertAfter)) {
            for (int k = 0; k < count; ++k)
                if (childAt(k) == after)
                    at = k + 1;
        }
    }
    ++d->quiet;
    if (parent) {
        parent->insertChild(at, item);
        parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    } else {
        d->tree->insertTopLevelItem(at, item);
    }
    --d->quiet;
    d->live.insert(item);
    mvctl::UpdateLook(*d, item);
    return mvctl::Handle(item);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = hParent;
    ins.hInsertAfter = hInsertAfter;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<LPTSTR>(lpszItem);
    ins.item.iImage = nImage;
    ins.item.iSelectedImage = nSelectedImage;
    return InsertItem(&ins);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = hParent;
    ins.hInsertAfter = hInsertAfter;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<LPTSTR>(lpszItem);
    return InsertItem(&ins);
}

BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return FALSE;
    if (hItem == TVI_ROOT || hItem == nullptr)
        return DeleteAllItems();
    QTreeWidgetItem* i = mvctl::ItemOf(*d, hItem);
    if (!i)
        return FALSE;
    QTreeWidgetItem* const selected = d->tree->currentItem();
    bool selectionGoes = false;
    for (QTreeWidgetItem* up = selected; up && !selectionGoes; up = up->parent())
        selectionGoes = up == i;
    mvctl::ForgetItem(*d, i);
    ++d->quiet;
    QTreeWidgetItem* parent = i->parent();
    delete i;
    if (parent && parent->childCount() == 0)
        parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    --d->quiet;
    // The selected item went with it: the parent hears where the selection went, as after a key,
    // so that what it shows for the selection does not stay on an item that is gone.
    if (selectionGoes && d->tree->currentItem())
        mvctl::ToldSelChanged(*d, nullptr, d->tree->currentItem());
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return FALSE;
    ++d->quiet;
    d->live.clear();
    d->drop = d->editing = nullptr;
    d->tree->clear();
    --d->quiet;
    return TRUE;
}

UINT CTreeCtrl::GetCount() const
{
    auto d = mvctl::FindTree(m_hWnd);
    return d ? static_cast<UINT>(d->live.size()) : 0;
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    return i ? CString(mvtreetext::Bytes(i->text(0)).constData()) : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return FALSE;
    i->setText(0, mvtreetext::Label(lpszItem));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    return i ? static_cast<DWORD_PTR>(i->data(0, Qt::UserRole).toULongLong()) : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return FALSE;
    i->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(dwData));
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return FALSE;
    nImage = i->data(0, Qt::UserRole + 1).toInt();
    nSelectedImage = i->data(0, Qt::UserRole + 2).toInt();
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return FALSE;
    i->setData(0, Qt::UserRole + 1, nImage);
    i->setData(0, Qt::UserRole + 2, nSelectedImage);
    mvctl::UpdateIcon(*d, i);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return 0;
    TVITEM tv{};
    mvctl::FillTvItem(*d, i, tv, nullptr);
    return tv.state & nStateMask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return FALSE;
    UINT kept = i->data(0, Qt::UserRole + 3).toUInt();
    kept = (kept & ~(nStateMask & (TVIS_BOLD | TVIS_EXPANDEDONCE))) |
           (nState & nStateMask & (TVIS_BOLD | TVIS_EXPANDEDONCE));
    i->setData(0, Qt::UserRole + 3, kept);
    if (nStateMask & TVIS_SELECTED)
        Select((nState & TVIS_SELECTED) ? hItem : nullptr, TVGN_CARET);
    if (nStateMask & TVIS_DROPHILITED)
        Select((nState & TVIS_DROPHILITED) ? hItem : nullptr, TVGN_DROPHILITE);
    if (nStateMask & TVIS_EXPANDED) {
        ++d->quiet;
        i->setExpanded((nState & TVIS_EXPANDED) != 0);
        --d->quiet;
    }
    mvctl::UpdateLook(*d, i);
    return TRUE;
}

BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d && pItem ? mvctl::ItemOf(*d, pItem->hItem) : nullptr;
    if (!i)
        return FALSE;
    LPTSTR buf = pItem->pszText;
    int max = pItem->cchTextMax;
    UINT mask = pItem->mask;
    UINT stateMask = pItem->stateMask;
    mvctl::FillTvItem(*d, i, *pItem, nullptr);
    pItem->mask = mask;
    pItem->state &= stateMask ? stateMask : ~0u;
    pItem->pszText = buf;
    pItem->cchTextMax = max;
    pItem->cChildren =
        i->childCount() > 0 || i->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator ? 1 : 0;
    if (mask & TVIF_TEXT) {
        QByteArray t = mvtreetext::Bytes(i->text(0));
        mvwin::CopyToBuffer(std::string_view(t.constData(), static_cast<size_t>(t.size())), buf, max);
    }
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d && pItem ? mvctl::ItemOf(*d, pItem->hItem) : nullptr;
    if (!i)
        return FALSE;
    if (pItem->mask & TVIF_TEXT)
        i->setText(0, mvtreetext::Label(pItem->pszText));
    if (pItem->mask & TVIF_PARAM)
        i->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(pItem->lParam)));
    if (pItem->mask & TVIF_IMAGE)
        i->setData(0, Qt::UserRole + 1, pItem->iImage);
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        i->setData(0, Qt::UserRole + 2, pItem->iSelectedImage);
    if (pItem->mask & TVIF_CHILDREN)
        i->setChildIndicatorPolicy(pItem->cChildren ? QTreeWidgetItem::ShowIndicator
                                                    : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (pItem->mask & TVIF_STATE)
        SetItemState(pItem->hItem, pItem->state, pItem->stateMask);
    mvctl::UpdateLook(*d, i);
    return TRUE;
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    return i && (i->childCount() > 0 || i->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator);
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return nullptr;
    QTreeWidget* t = d->tree;
    switch (nCode) {
    case TVGN_ROOT:
        return mvctl::Handle(t->topLevelItem(0));
    case TVGN_CARET:
        return mvctl::Handle(d->live.count(t->currentItem()) ? t->currentItem() : nullptr);
    case TVGN_DROPHILITE:
        return mvctl::Handle(d->drop);
    case TVGN_FIRSTVISIBLE:
        return mvctl::Handle(t->itemAt(QPoint(1, 1)));
    default:
        break;
    }
    QTreeWidgetItem* i = mvctl::ItemOf(*d, hItem);
    if (!i && nCode == TVGN_CHILD && (hItem == TVI_ROOT || !hItem))
        return mvctl::Handle(t->topLevelItem(0));
    if (!i)
        return nullptr;
    QTreeWidgetItem* parent = i->parent();
    int index = parent ? parent->indexOfChild(i) : t->indexOfTopLevelItem(i);
    auto sibling = [&](int k) -> QTreeWidgetItem* {
        if (k < 0)
            return nullptr;
        return parent ? (k < parent->childCount() ? parent->child(k) : nullptr) : t->topLevelItem(k);
    };
    switch (nCode) {
    case TVGN_NEXT:
        return mvctl::Handle(sibling(index + 1));
    case TVGN_PREVIOUS:
        return mvctl::Handle(sibling(index - 1));
    case TVGN_PARENT:
        return mvctl::Handle(parent);
    case TVGN_CHILD:
        return mvctl::Handle(i->childCount() ? i->child(0) : nullptr);
    case TVGN_NEXTVISIBLE:
        return mvctl::Handle(t->itemBelow(i));
    default:
        return nullptr;
    }
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return FALSE;
    QTreeWidgetItem* i = hItem ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (hItem && !i)
        return FALSE;
    if (nCode == TVGN_DROPHILITE) {
        QTreeWidgetItem* old = d->drop;
        d->drop = i;
        if (old && d->live.count(old))
            mvctl::UpdateLook(*d, old);
        if (i)
            mvctl::UpdateLook(*d, i);
        return TRUE;
    }
    if (nCode == TVGN_FIRSTVISIBLE) {
        if (i)
            d->tree->scrollToItem(i, QAbstractItemView::PositionAtTop);
        return i != nullptr;
    }
    // The caret: TVN_SELCHANGED comes from the widget's change of current item.
    if (i) {
        d->tree->setCurrentItem(i);
        d->tree->ShowItem(i);
    } else {
        d->tree->setCurrentItem(nullptr);
    }
    return TRUE;
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return FALSE;
    bool expand = nCode == TVE_TOGGLE ? !i->isExpanded() : (nCode & TVE_EXPAND) != 0;
    UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    // The first expansion asks the parent, so that children made on demand appear.
    bool ask = expand && !(i->data(0, Qt::UserRole + 3).toUInt() & TVIS_EXPANDEDONCE);
    if (ask && !mvctl::AskExpand(*d, i, action))
        return FALSE;
    if (!d->live.count(i))
        return FALSE;
    ++d->quiet;
    i->setExpanded(expand);
    --d->quiet;
    if (ask)
        mvctl::ToldExpanded(*d, i, action);
    return TRUE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i)
        return FALSE;
    for (QTreeWidgetItem* p = i->parent(); p; p = p->parent())
        if (!p->isExpanded())
            Expand(mvctl::Handle(p), TVE_EXPAND);
    d->tree->ShowItem(i);
    return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return FALSE;
    QTreeWidgetItem* i = mvctl::ItemOf(*d, hItem);
    if (!i && hItem && hItem != TVI_ROOT)
        return FALSE;
    if (i)
        i->sortChildren(0, Qt::AscendingOrder);
    else
        d->tree->sortItems(0, Qt::AscendingOrder);
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    auto d = mvctl::FindTree(m_hWnd);
    auto rec = mvwin::FindWnd(m_hWnd);
    if (!d || !rec || !rec->client) {
        if (pFlags)
            *pFlags = TVHT_NOWHERE;
        return nullptr;
    }
    QPoint p = d->tree->viewport()->mapFrom(rec->client, QPoint(pt.x, pt.y));
    QTreeWidgetItem* i = d->tree->viewport()->rect().contains(p) ? d->tree->itemAt(p) : nullptr;
    if (pFlags) {
        *pFlags = TVHT_NOWHERE;
        if (i) {
            QRect r = d->tree->visualItemRect(i);
            *pFlags = p.x() < r.left()                             ? TVHT_ONITEMBUTTON
                      : p.x() < r.left() + d->tree->LabelOffset(i) ? TVHT_ONITEMICON
                                                                   : TVHT_ONITEMLABEL;
        }
    }
    return mvctl::Handle(i);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    auto d = mvctl::FindTree(m_hWnd);
    auto rec = mvwin::FindWnd(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i || !lpRect || !rec || !rec->client)
        return FALSE;
    QRect r = d->tree->visualItemRect(i);
    if (r.isEmpty())
        return FALSE;
    if (bTextOnly) {
        r.setLeft(r.left() + d->tree->LabelOffset(i));
        r.setWidth(mv_min(r.width(), d->tree->fontMetrics().horizontalAdvance(i->text(0)) +
                                         mvctl::TreeWidget::kLabelPad));
    } else {
        r.setLeft(0);
        r.setRight(d->tree->viewport()->width() - 1);
    }
    *lpRect = MvFromQRect(QRect(d->tree->viewport()->mapTo(rec->client, r.topLeft()), r.size()));
    return TRUE;
}

UINT CTreeCtrl::GetVisibleCount() const
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return 0;
    QTreeWidgetItem* first = d->tree->itemAt(QPoint(1, 1));
    const int row = first ? d->tree->visualItemRect(first).height() : d->tree->fontMetrics().height();
    return row > 0 ? static_cast<UINT>(d->tree->viewport()->height() / row) : 0;
}

CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem, LPPOINT lpPoint)
{
    auto d = mvctl::FindTree(m_hWnd);
    auto rec = mvwin::FindWnd(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i || !rec || !rec->client)
        return nullptr;
    // From the icon to the end of the label, without the row's selection band beyond it.
    QRect r = d->tree->visualItemRect(i);
    r.setWidth(mv_min(r.width(), d->tree->LabelOffset(i) + d->tree->fontMetrics().horizontalAdvance(i->text(0)) +
                                     mvctl::TreeWidget::kLabelPad));
    if (r.isEmpty())
        return nullptr;
    // The label as the view shows it; one the view has just laid out beyond its edge (scrolled
    // back after the items were listed again, before it was painted there) is drawn on its own,
    // so that the drag it was pressed for still has its picture.
    const QRect shown = r & d->tree->viewport()->rect();
    QImage picture;
    if (shown == r) {
        picture = d->tree->viewport()->grab(r).toImage();
    } else {
        picture = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(d->tree->palette().color(QPalette::Base));
        QPainter p(&picture);
        const int offset = d->tree->LabelOffset(i);
        if (offset)
            i->icon(0).paint(&p, QRect(QPoint(0, (r.height() - d->tree->iconSize().height()) / 2), d->tree->iconSize()));
        p.setFont(d->tree->font());
        p.setPen(d->tree->palette().color(QPalette::Text));
        p.drawText(QRect(offset, 0, r.width() - offset, r.height()), Qt::AlignLeft | Qt::AlignVCenter, i->text(0));
    }
    CImageList* list = mvimg::NewListOf(picture);
    if (list && lpPoint) {
        const QPoint corner = d->tree->viewport()->mapTo(rec->client, r.topLeft());
        *lpPoint = POINT{corner.x(), corner.y()};
    }
    return list;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int)
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return nullptr;
    CImageList* old = CImageList::FromHandle(d->images);
    d->images = pImageList ? pImageList->GetSafeHandle() : nullptr;
    if (d->images)
        d->tree->setIconSize(mvimg::SizeOf(d->images));
    for (QTreeWidgetItem* i : d->live)
        mvctl::UpdateIcon(*d, i);
    return old;
}

CImageList* CTreeCtrl::GetImageList(int) const
{
    auto d = mvctl::FindTree(m_hWnd);
    return d ? CImageList::FromHandle(d->images) : nullptr;
}

COLORREF CTreeCtrl::SetBkColor(COLORREF clr)
{
    auto d = mvctl::FindTree(m_hWnd);
    if (!d)
        return CLR_NONE;
    return mvctl::SetAskedColour(d->tree, QPalette::Base, clr);
}

void CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    auto d = mvctl::FindTree(m_hWnd);
    QTreeWidgetItem* i = d ? mvctl::ItemOf(*d, hItem) : nullptr;
    if (!i || !(GetStyle() & TVS_EDITLABELS))
        return;
    NMTVDISPINFO info{};
    QByteArray text;
    mvctl::FillTvItem(*d, i, info.item, &text);
    if (mvctl::NotifyParent(m_hWnd, TVN_BEGINLABELEDIT, &info.hdr))
        return;
    d->editing = i;
    d->editingText = i->text(0);
    i->setFlags(i->flags() | Qt::ItemIsEditable);
    d->tree->editItem(i, 0);
}
