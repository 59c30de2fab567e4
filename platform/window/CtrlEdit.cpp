// Edits, list boxes and combo boxes on toolkit widgets.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>

#include <cstring>
#include <string_view>

#include "platform/window/CtrlImpl.h"
#include "platform/window/WinApp.h"

namespace mvctl {

namespace {

// The combo box reports its list opening and closing.
class MvCombo : public QComboBox {
public:
    explicit MvCombo(HWND h) : m_hwnd(h) {}
    void showPopup() override
    {
        {
            // The program hears of the opening first, so entries its handler adds are already
            // there when the list appears. The inner block ends the event scope before the list
            // opens.
            InEvent scope;
            NotifyCommand(m_hwnd, CBN_DROPDOWN);
        }
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        // Closing comes first here, so a handler of CBN_CLOSEUP finds the list already gone.
        QComboBox::hidePopup();
        InEvent scope;
        NotifyCommand(m_hwnd, CBN_CLOSEUP);
    }

private:
    HWND m_hwnd;
};

// The list of a combo box reports a choice to the combo itself first, as its own list control would.
constexpr UINT kComboListId = 1000;
// The same number as LBN_SELCHANGE: the message built from these two looks like the one a list box
// child would send.
constexpr UINT kListSelChange = 1;

// The keys typed into an editable combo's field reach the program's pre-translation as key and
// character messages of the combo before the field sees them; what it handles never reaches the field.
class ComboKeyFilter : public QObject {
public:
    // The parent must be the combo itself: it owns this filter, and eventFilter finds the
    // surrounding window through it.
    ComboKeyFilter(HWND h, QObject* field, QObject* parent) : QObject(parent), m_hwnd(h), m_field(field) {}

protected:
    // Watches two objects, the field and the window around the combo. Returning true consumes the
    // key, and false lets it go on to the object it was meant for.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return QObject::eventFilter(o, e);
        if (o != m_field) {
            // The same key passed on by the field: it was pre-translated already.
            bool seen = e == m_seen;
            // One match uses up the mark, so a later event that happens to get the same address is
            // not mistaken for this one.
            m_seen = nullptr;
            return seen;
        }
        // A new key at the field makes the old mark stale. It is set again at the end, and just
        // for keys the program declined.
        m_seen = nullptr;
        // Keys the combo leaves go on to the window around it, which must not pre-translate them again.
        if (auto* combo = qobject_cast<QWidget*>(parent()); combo && combo->parentWidget() != m_watched) {
            // The combo has moved to another parent since the last key, so the old window must no
            // longer run its keys through this filter.
            if (m_watched)
                m_watched->removeEventFilter(this);
            m_watched = combo->parentWidget();
            if (m_watched)
                m_watched->installEventFilter(this);
        }
        auto* k = static_cast<QKeyEvent*>(e);
        bool down = e->type() == QEvent::KeyPress;
        InEvent scope;
        HWND self = m_hwnd;
        // Builds the usual key flags: repeat count 1 in the low bits, bit 30 for a key that was
        // already down, bit 31 for a release. A held key gives 0x40000001 and a release
        // 0xC0000001.
        LPARAM lp = 1;
        if (k->isAutoRepeat())
            lp |= static_cast<LPARAM>(1) << 30; // the key was down before
        if (!down)
            lp |= static_cast<LPARAM>(3) << 30;
        int vk = mvwin::VirtualKeyOf(k->key());
        // Zero means the toolkit's key has no virtual key here. The typed character serves as a
        // second try, in upper case because letter keys are numbered by their capitals: "a" is
        // looked up as 0x41.
        if (vk == 0 && !k->text().isEmpty() && k->text()[0].unicode() < 0x80)
            vk = mvwin::VirtualKeyOf(QChar(k->text()[0]).toUpper().unicode());
        if (vk && PreTranslate(self, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), lp))
            return true;
        // The character message follows a press that was declined, provided the handlers left the
        // window alive. Ctrl combinations give no character.
        if (down && ::IsWindow(self) && !k->text().isEmpty() && !(k->modifiers() & Qt::ControlModifier)) {
            // Converting to UCS-4 joins a surrogate pair into one code point, so wParam holds the
            // whole character; value(0) gives 0 when there is none.
            char32_t ch = k->text().toUcs4().value(0);
            if (ch && PreTranslate(self, WM_CHAR, static_cast<WPARAM>(ch), lp))
                return true;
        }
        m_seen = e;
        return false;
    }

private:
    HWND m_hwnd;
    QObject* m_field;
    // Becomes null by itself when the window is destroyed, so a dead widget is not asked to remove
    // the filter.
    QPointer<QWidget> m_watched;
    // Address of the last key passed to the field. It is compared but not dereferenced, as the
    // event may be gone by then.
    QEvent* m_seen = nullptr;
};

// Runs on textChanged, which the toolkit emits for typing and for text set by the program alike.
// So WM_SETTEXT also leads to EN_CHANGE, and a handler that sets the text of its own field can be
// entered again.
void EditChanged(HWND h)
{
    InEvent scope;
    auto c = Find(h);
    if (!c)
        return;
    NotifyCommand(h, EN_UPDATE);
    NotifyCommand(h, EN_CHANGE);
}

// Gives the text as the program knows it, with CR LF between lines, while the multi-line widget
// keeps single line feeds: "ab" and "cd" on two lines are five characters there and six here.
// Without a widget the text is empty.
QString EditText(Ctrl& c)
{
    if (auto* e = qobject_cast<QLineEdit*>(c.widget.data()))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(c.widget.data()))
        return e->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return {};
}

// Copies in UTF-8, the same encoding in which the length messages count, so "é" takes two bytes in
// both.
LRESULT CopyText(const QString& text, WPARAM max, LPARAM buffer)
{
    QByteArray bytes = text.toUtf8();
    return mvwin::CopyToBuffer(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())),
                               reinterpret_cast<LPTSTR>(buffer), static_cast<int>(max));
}

// Starts behind the given index, wraps round and tries that index last: with 4 entries and after =
// 2 the order is 3, 0, 1, 2. A negative index starts at the top. An empty list skips the loop, so
// the remainder is never taken by zero. The -1 for no match equals LB_ERR and CB_ERR.
template <class W> int FindItem(W* w, int after, LPCTSTR text, bool exact)
{
    int n = w->count();
    QString want = ToQ(text);
    for (int k = 0; k < n; ++k) {
        int i = (after + 1 + k) % n;
        if (after < 0)
            i = k;
        // List and combo widgets give their texts through different calls; the branch is chosen at
        // compile time because neither class has the other's method.
        QString item = [&] {
            if constexpr (std::is_same_v<W, QListWidget>)
                return w->item(i)->text();
            else
                return w->itemText(i);
        }();
        // Case is ignored in both modes; exact just means the whole text instead of its beginning,
        // so "ban" finds "Banana" in the prefix mode alone.
        if (exact ? item.compare(want, Qt::CaseInsensitive) == 0 : item.startsWith(want, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

} // namespace

// The style decides here, once, which widget serves the control; setting ES_MULTILINE later does
// not exchange it. The signal handlers keep the window handle and look the control up again
// instead of holding on to c.
QWidget* MakeEdit(Ctrl& c, const std::string& text)
{
    HWND h = c.hwnd;
    DWORD style = StyleOf(h);
    QWidget* w;
    if (style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(QString::fromStdString(text));
        e->setReadOnly((style & ES_READONLY) != 0);
        // Lines wrap at the widget's edge unless the style asks for sideways scrolling.
        e->setLineWrapMode((style & (WS_HSCROLL | ES_AUTOHSCROLL)) ? QPlainTextEdit::NoWrap
                                                                   : QPlainTextEdit::WidgetWidth);
        e->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Connected after the constructor has set the first text, so creating the control sends no
        // change notification.
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [h] { EditChanged(h); });
        w = e;
    } else {
        auto* e = new QLineEdit(QString::fromStdString(text));
        e->setReadOnly((style & ES_READONLY) != 0);
        e->setFrame(false);
        if (style & ES_PASSWORD)
            e->setEchoMode(QLineEdit::Password);
        // The pattern accepts no digits at all as well, so the user can empty the field. The
        // validator belongs to the widget and goes with it.
        if (style & ES_NUMBER)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->setAlignment((style & ES_RIGHT)    ? Qt::AlignRight
                        : (style & ES_CENTER) ? Qt::AlignHCenter
                                              : Qt::AlignLeft);
        QObject::connect(e, &QLineEdit::textChanged, e, [h] { EditChanged(h); });
        w = e;
    }
    return w;
}

// Answers a message from the widget's state. TRUE means that *result holds the reply; FALSE leaves
// the message to further handling. At most one of line and multi is set, which is why the cases
// test both.
BOOL EditProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    HWND h = c.hwnd;
    auto* line = qobject_cast<QLineEdit*>(c.widget.data());
    auto* multi = qobject_cast<QPlainTextEdit*>(c.widget.data());
    switch (message) {
    case WM_SETTEXT: {
        ::DefWindowProc(h, message, wParam, lParam);
        QString t = ToQ(reinterpret_cast<LPCTSTR>(lParam));
        if (line) {
            // A limit of 0 means none was set. With a limit of 3, "abcde" is stored as "abc".
            line->setText(c.limit ? t.left(static_cast<int>(c.limit)) : t);
        } else if (multi) {
            // The reverse of EditText: "a\r\nb" goes in with one line feed and reads back as it
            // came.
            multi->setPlainText(t.replace(QLatin1String("\r\n"), QLatin1String("\n")));
        }
        *result = TRUE;
        return TRUE;
    }
    case WM_GETTEXT:
        *result = CopyText(EditText(c), wParam, lParam);
        return TRUE;
    case WM_GETTEXTLENGTH:
        *result = static_cast<LRESULT>(EditText(c).toUtf8().size());
        return TRUE;
    case EM_LIMITTEXT:
        // Kept in the record so that EM_GETLIMITTEXT can answer from it. Zero restores the
        // default, reported as 32767.
        c.limit = static_cast<UINT>(wParam);
        if (line)
            line->setMaxLength(c.limit ? static_cast<int>(c.limit) : 32767);
        *result = 0;
        return TRUE;
    case EM_GETLIMITTEXT:
        *result = c.limit ? c.limit : 32767;
        return TRUE;
    case EM_SETREADONLY:
        if (line)
            line->setReadOnly(wParam != 0);
        if (multi)
            multi->setReadOnly(wParam != 0);
        // Keeps the style bit in step with the widget, so code that reads the window style sees
        // the current state.
        SetWindowLongPtr(
            h, GWL_STYLE,
            static_cast<LONG_PTR>(wParam ? (StyleOf(h) | ES_READONLY) : (StyleOf(h) & ~ES_READONLY)));
        *result = TRUE;
        return TRUE;
    case EM_SETSEL: {
        QString t = EditText(c);
        int a = static_cast<int>(wParam), b = static_cast<int>(lParam);
        // A negative start drops the selection and puts the caret at the end. A negative end means
        // up to the end: in a single-line "hello", (0, -1) selects everything, (1, 3) selects "el"
        // and (3, 99) selects "lo".
        if (a < 0) {
            a = b = t.size();
        } else {
            if (b < 0)
                b = t.size();
            a = mv_min(a, static_cast<int>(t.size()));
            b = mv_min(b, static_cast<int>(t.size()));
        }
        if (line)
            line->setSelection(a, b - a);
        if (multi) {
            QTextCursor cur = multi->textCursor();
            // The first call sets the anchor and the second moves the caret away from it. In the
            // other order the caret would end up at the start of the selection.
            cur.setPosition(a);
            cur.setPosition(b, QTextCursor::KeepAnchor);
            multi->setTextCursor(cur);
        }
        *result = 0;
        return TRUE;
    }
    case EM_GETSEL: {
        int a = 0, b = 0;
        if (line) {
            // Without a selection selectionStart gives -1, so the caret position serves as both
            // ends.
            if (line->hasSelectedText()) {
                a = line->selectionStart();
                b = a + static_cast<int>(line->selectedText().size());
            } else {
                a = b = line->cursorPosition();
            }
        } else if (multi) {
            QTextCursor cur = multi->textCursor();
            a = cur.selectionStart();
            b = cur.selectionEnd();
        }
        // Both pointers are optional; a caller that passes zeros reads the packed result instead.
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(a);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(b);
        *result = MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
        return TRUE;
    }
    // Both widgets replace the selection, or insert at the caret when nothing is selected. In a
    // single-line field the validator and the maximum length still apply.
    case EM_REPLACESEL:
        if (line)
            line->insert(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        if (multi)
            multi->insertPlainText(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        *result = 0;
        return TRUE;
    // Counts paragraphs, so a long line wrapped on the screen is one, and an empty text also has
    // one.
    case EM_GETLINECOUNT:
        *result = multi ? multi->document()->blockCount() : 1;
        return TRUE;
    // The parent is told, but FALSE lets the normal focus handling go on; the loss of focus works
    // the same way.
    case WM_SETFOCUS:
        NotifyCommand(h, EN_SETFOCUS);
        return FALSE;
    case WM_KILLFOCUS:
        NotifyCommand(h, EN_KILLFOCUS);
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- list boxes ------------------------------------------------------------------------------
QWidget* MakeListBox(Ctrl& c)
{
    HWND h = c.hwnd;
    auto* w = new QListWidget;
    w->setSortingEnabled((StyleOf(h) & LBS_SORT) != 0);
    w->setSelectionMode((StyleOf(h) & LBS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                       : QAbstractItemView::SingleSelection);
    // Stays silent while c->quiet is set, so a selection made by a message is not reported back to
    // the program as a choice of the user. Styles are read at the time of the event.
    QObject::connect(w, &QListWidget::currentRowChanged, w, [h](int) {
        auto c = Find(h);
        if (!c || c->quiet || !(StyleOf(h) & LBS_NOTIFY))
            return;
        InEvent scope;
        NotifyCommand(h, LBN_SELCHANGE);
    });
    QObject::connect(w, &QListWidget::itemDoubleClicked, w, [h](QListWidgetItem*) {
        if (!(StyleOf(h) & LBS_NOTIFY))
            return;
        InEvent scope;
        NotifyCommand(h, LBN_DBLCLK);
    });
    return w;
}

// Index arguments are checked against the count taken at the start, and a bad one is answered with
// LB_ERR or, for an insertion, by appending.
BOOL ListBoxProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* w = qobject_cast<QListWidget*>(c.widget.data());
    if (!w)
        return FALSE;
    // Lasts until the message is done; the handler connected in MakeListBox tests c->quiet before
    // it reports a selection.
    Quiet q(c);
    int n = w->count();
    int i = static_cast<int>(wParam);
    switch (message) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING: {
        auto* item = new QListWidgetItem(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(0));
        // With 3 entries, index 3 still counts as a position, while -1 or 4 goes to addItem. In a
        // sorted list the widget chooses the row itself, so the reply is read from the item after
        // it went in.
        if (message == LB_INSERTSTRING && i >= 0 && i <= n) {
            w->insertItem(i, item);
        } else {
            w->addItem(item);
        }
        *result = w->row(item);
        return TRUE;
    }
    case LB_DELETESTRING:
        if (i < 0 || i >= n) {
            *result = LB_ERR;
            return TRUE;
        }
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete w->takeItem(i);
        *result = w->count();
        return TRUE;
    case LB_RESETCONTENT:
        w->clear();
        *result = 0;
        return TRUE;
    case LB_GETCOUNT:
        *result = n;
        return TRUE;
    // The toolkit keeps a current row apart from the selection; a row that is current but not
    // selected counts as no choice. The row is tested first because there may be no current item.
    case LB_GETCURSEL:
        *result = w->currentRow() >= 0 && w->currentItem()->isSelected() ? w->currentRow() : LB_ERR;
        return TRUE;
    case LB_SETCURSEL:
        // Both kinds of bad index clear the choice but answer differently: with 3 entries, -1
        // gives 0 and 3 gives LB_ERR.
        if (i < 0 || i >= n) {
            w->setCurrentRow(-1);
            w->clearSelection();
            *result = i < 0 ? 0 : LB_ERR;
        } else {
            w->setCurrentRow(i);
            *result = i;
        }
        return TRUE;
    case LB_GETTEXT:
        if (i < 0 || i >= n) {
            *result = LB_ERR;
            return TRUE;
        } else {
            QByteArray b = w->item(i)->text().toUtf8();
            // The extra byte is the terminator that QByteArray keeps behind its data. The message
            // carries no buffer size, so the caller must have room for the LB_GETTEXTLEN reply
            // plus one.
            std::memcpy(reinterpret_cast<char*>(lParam), b.constData(), static_cast<size_t>(b.size()) + 1);
            *result = b.size();
        }
        return TRUE;
    case LB_GETTEXTLEN:
        *result = (i < 0 || i >= n) ? LB_ERR : static_cast<LRESULT>(w->item(i)->text().toUtf8().size());
        return TRUE;
    case LB_GETITEMDATA:
        *result =
            (i < 0 || i >= n) ? LB_ERR : static_cast<LRESULT>(w->item(i)->data(Qt::UserRole).toULongLong());
        return TRUE;
    case LB_SETITEMDATA:
        if (i < 0 || i >= n) {
            *result = LB_ERR;
            return TRUE;
        }
        w->item(i)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        *result = 0;
        return TRUE;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        *result = FindItem(w, i, reinterpret_cast<LPCTSTR>(lParam), message == LB_FINDSTRINGEXACT);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---- combo boxes -----------------------------------------------------------------------------
QWidget* MakeComboBox(Ctrl& c)
{
    HWND h = c.hwnd;
    DWORD style = StyleOf(h);
    auto* w = new MvCombo(h);
    // CBS_SIMPLE and CBS_DROPDOWN have a field to type in. The mask leaves other styles out: 0x103
    // gives 3, a plain list.
    bool editable = (style & 0x3) != CBS_DROPDOWNLIST;
    w->setEditable(editable);
    // Otherwise the toolkit would add typed text to the list when Enter is pressed.
    w->setInsertPolicy(QComboBox::NoInsert);
    // The field shows what was typed, never a list entry completed from it, and Enter or leaving the
    // field chooses no entry: only the list makes a choice.
    if (editable) {
        w->setCompleter(nullptr);
        // These are the toolkit's own connections from the field to the combo. They exist once
        // setEditable has made the field, and the program's connections further down are not
        // touched.
        QObject::disconnect(w->lineEdit(), &QLineEdit::returnPressed, w, nullptr);
        QObject::disconnect(w->lineEdit(), &QLineEdit::editingFinished, w, nullptr);
    }
    w->setMaxVisibleItems(12);
    // The template's height is that of the open list; the closed box keeps its own height.
    w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This signal comes from a choice by the user, also when the same entry is chosen again, and
    // not from setCurrentIndex.
    QObject::connect(w, QOverload<int>::of(&QComboBox::activated), w, [h](int) {
        auto c = Find(h);
        if (!c || c->quiet)
            return;
        InEvent scope;
        // The combo's own handling of its list's choice may take it; else the parent hears of it.
        if (::SendMessage(h, WM_COMMAND, MAKEWPARAM(kComboListId, kListSelChange), 0) || !::IsWindow(h))
            return;
        // The new index is already set, so a handler that asks for CB_GETCURSEL gets the entry
        // just chosen.
        NotifyCommand(h, CBN_SELCHANGE);
        NotifyCommand(h, CBN_SELENDOK);
    });
    if (editable) {
        auto* filter = new ComboKeyFilter(h, w->lineEdit(), w);
        w->lineEdit()->installEventFilter(filter);
        // textEdited reports typing and leaves out text set by code, so unlike the edit control, a
        // combo sends no change notification for WM_SETTEXT.
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, w, [h](const QString&) {
            InEvent scope;
            NotifyCommand(h, CBN_EDITUPDATE);
            NotifyCommand(h, CBN_EDITCHANGE);
        });
    }
    return w;
}

BOOL ComboProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* w = qobject_cast<QComboBox*>(c.widget.data());
    if (!w)
        return FALSE;
    Quiet q(c);
    int n = w->count();
    int i = static_cast<int>(wParam);
    bool sorted = (StyleOf(c.hwnd) & CBS_SORT) != 0;
    switch (message) {
    case WM_SETTEXT:
        ::DefWindowProc(c.hwnd, message, wParam, lParam);
        if (w->isEditable())
            w->setEditText(ToQ(reinterpret_cast<LPCTSTR>(lParam)));
        *result = TRUE;
        return TRUE;
    case WM_GETTEXT:
        *result = CopyText(w->currentText(), wParam, lParam);
        return TRUE;
    case WM_GETTEXTLENGTH:
        *result = static_cast<LRESULT>(w->currentText().toUtf8().size());
        return TRUE;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        QString text = ToQ(reinterpret_cast<LPCTSTR>(lParam));
        int at = n;
        if (message == CB_INSERTSTRING && i >= 0 && i <= n)
            at = i;
        else if (message == CB_ADDSTRING && sorted) {
            // Sorting is done here by finding the place, as the widget does not sort. Equal texts
            // stay in order of arrival: "banana" added to "apple", "Banana", "cherry" goes to
            // index 2. CB_INSERTSTRING ignores the order.
            at = 0;
            while (at < n && w->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        // An insertion into an empty combo can make the toolkit select the new entry and overwrite
        // the field. Index and typed text are noted before and restored after, when nothing was
        // chosen.
        int cur = w->currentIndex();
        QString edit = w->isEditable() ? w->currentText() : QString();
        w->insertItem(at, text, QVariant::fromValue<qulonglong>(0));
        // A closed list shows no selection until one is set.
        if (cur < 0)
            w->setCurrentIndex(-1);
        if (w->isEditable() && cur < 0)
            w->setEditText(edit);
        *result = at;
        return TRUE;
    }
    case CB_DELETESTRING:
        if (i < 0 || i >= n) {
            *result = CB_ERR;
            return TRUE;
        }
        w->removeItem(i);
        *result = w->count();
        return TRUE;
    case CB_RESETCONTENT:
        w->clear();
        *result = 0;
        return TRUE;
    case CB_GETCOUNT:
        *result = n;
        return TRUE;
    case CB_GETCURSEL:
        *result = w->currentIndex();
        return TRUE;
    case CB_SETCURSEL:
        // Unlike the list box, -1 answers CB_ERR too, although clearing the choice worked.
        if (i < 0 || i >= n) {
            w->setCurrentIndex(-1);
            // If nothing was chosen before, setting -1 changes nothing and would leave typed text
            // standing, so the field is emptied separately.
            if (w->isEditable())
                w->setEditText(QString());
            *result = CB_ERR;
        } else {
            w->setCurrentIndex(i);
            *result = i;
        }
        return TRUE;
    case CB_GETLBTEXT:
        if (i < 0 || i >= n) {
            *result = CB_ERR;
        } else {
            QByteArray b = w->itemText(i).toUtf8();
            // Copies the terminator as well; the caller's buffer needs the CB_GETLBTEXTLEN reply
            // plus one byte.
            std::memcpy(reinterpret_cast<char*>(lParam), b.constData(), static_cast<size_t>(b.size()) + 1);
            *result = b.size();
        }
        return TRUE;
    case CB_GETLBTEXTLEN:
        *result = (i < 0 || i >= n) ? CB_ERR : static_cast<LRESULT>(w->itemText(i).toUtf8().size());
        return TRUE;
    case CB_GETITEMDATA:
        *result = (i < 0 || i >= n) ? CB_ERR : static_cast<LRESULT>(w->itemData(i).toULongLong());
        return TRUE;
    case CB_SETITEMDATA:
        if (i < 0 || i >= n) {
            *result = CB_ERR;
            return TRUE;
        }
        w->setItemData(i, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
        *result = 0;
        return TRUE;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        *result = FindItem(w, i, reinterpret_cast<LPCTSTR>(lParam), message == CB_FINDSTRINGEXACT);
        return TRUE;
    case CB_SELECTSTRING: {
        // Matches the beginning of an entry. When nothing fits, the present choice stays and the
        // reply is -1, the value of CB_ERR.
        int at = FindItem(w, i, reinterpret_cast<LPCTSTR>(lParam), false);
        if (at >= 0)
            w->setCurrentIndex(at);
        *result = at;
        return TRUE;
    }
    case CB_SHOWDROPDOWN:
        // Goes through the overrides of MvCombo, so opening or closing the list by message runs
        // the same notifications as a click.
        if (wParam)
            w->showPopup();
        else
            w->hidePopup();
        *result = TRUE;
        return TRUE;
    case CB_GETDROPPEDSTATE:
        *result = w->view() && w->view()->isVisible();
        return TRUE;
    case CB_LIMITTEXT:
        if (w->lineEdit())
            w->lineEdit()->setMaxLength(wParam ? static_cast<int>(wParam) : 32767);
        *result = TRUE;
        return TRUE;
    case CB_SETEDITSEL:
        if (!w->lineEdit()) {
            *result = CB_ERR;
            return TRUE;
        }
        {
            // Both ends share lParam as 16-bit halves. The signed cast turns 0xFFFF back into -1:
            // a start of -1 drops the selection, an end of -1 means the end of the text. With 5
            // characters, (2, 9) selects 2 to 5.
            int a = static_cast<SHORT>(LOWORD(lParam)), b = static_cast<SHORT>(HIWORD(lParam));
            int len = static_cast<int>(w->lineEdit()->text().size());
            if (a < 0) {
                w->lineEdit()->deselect();
            } else {
                if (b < 0 || b > len)
                    b = len;
                w->lineEdit()->setSelection(mv_min(a, len), b - mv_min(a, len));
            }
        }
        *result = TRUE;
        return TRUE;
    case CB_GETEDITSEL: {
        int a = 0, b = 0;
        if (auto* e = w->lineEdit()) {
            // Without a selection the selected text has length 0, so both ends fall on the caret.
            a = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            b = a + static_cast<int>(e->selectedText().size());
        }
        *result = MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

} // namespace mvctl

// ---- the classes -------------------------------------------------------------------------------
BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "Edit", "", dwStyle, 0, rect, pParentWnd, nID);
}
// The last argument is not used. SetSel(0, -1) selects the whole of a single-line text, as the -1
// survives the casts on its way to EditProc.
void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    ::SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}
void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // Preset so that the caller gets 0 and 0 if no window answers the message.
    DWORD a = 0, b = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    nStartChar = static_cast<int>(a);
    nEndChar = static_cast<int>(b);
}
DWORD CEdit::GetSel() const
{
    // Start in the low word, end in the high word, 16 bits each: position 70000 would read as
    // 4464, so long texts need the other overload.
    return static_cast<DWORD>(::SendMessage(m_hWnd, EM_GETSEL, 0, 0));
}
void CEdit::ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo)
{
    ::SendMessage(m_hWnd, EM_REPLACESEL, static_cast<WPARAM>(bCanUndo),
                  reinterpret_cast<LPARAM>(lpszNewText));
}
void CEdit::SetLimitText(UINT nMax)
{
    ::SendMessage(m_hWnd, EM_LIMITTEXT, nMax, 0);
}
UINT CEdit::GetLimitText() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}
BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, EM_SETREADONLY, static_cast<WPARAM>(bReadOnly), 0));
}
int CEdit::GetLineCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0));
}
void CEdit::Clear()
{
    ReplaceSel("");
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "ListBox", "", dwStyle, 0, rect, pParentWnd, nID);
}
// Returns the row where the text landed. In a sorted list that need not be the last one, so use
// this value for SetItemData.
int CListBox::AddString(LPCTSTR s)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
int CListBox::InsertString(int i, LPCTSTR s)
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
}
// Returns the number of entries left, or LB_ERR for a bad index.
int CListBox::DeleteString(UINT i)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_DELETESTRING, i, 0));
}
void CListBox::ResetContent()
{
    ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0);
}
int CListBox::GetCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0));
}
int CListBox::GetCurSel() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0));
}
int CListBox::SetCurSel(int i)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(i), 0));
}
int CListBox::GetText(int i, LPTSTR buf) const
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf)));
}
void CListBox::GetText(int i, CString& s) const
{
    int len = GetTextLen(i);
    // A bad index leaves s empty instead of keeping its old content; an empty entry has length 0
    // and goes through the copy below.
    if (len < 0) {
        s.Empty();
        return;
    }
    // One more than the length, for the terminator that LB_GETTEXT writes too. ReleaseBuffer then
    // sets the final length without it.
    GetText(i, s.GetBuffer(len + 1));
    s.ReleaseBuffer(len);
}
int CListBox::GetTextLen(int i) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
}
DWORD_PTR CListBox::GetItemData(int i) const
{
    return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}
// Just the number is stored: deleting the entry or resetting the list does not free an object
// whose address was put here.
int CListBox::SetItemData(int i, DWORD_PTR d)
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d)));
}
// The search wraps, so a loop that collects matches has to stop once the returned index is not
// greater than the previous one.
int CListBox::FindString(int after, LPCTSTR s) const
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
int CListBox::FindStringExact(int after, LPCTSTR s) const
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The height given is that of the open list; the closed box keeps its own.
    RECT r = rect;
    // CBS_SIMPLE shows its list all the time and needs the full height. The others shrink to one
    // line: with a font height of 16, a height of 200 becomes 26, while 20 stays 20.
    if ((dwStyle & 0x3) != CBS_SIMPLE)
        r.bottom = r.top + mv_min<int>(r.bottom - r.top, QFontMetrics(QApplication::font()).height() + 10);
    return MvCreateControl(this, "ComboBox", "", dwStyle, 0, r, pParentWnd, nID);
}
int CComboBox::AddString(LPCTSTR s)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s)));
}
// Puts the text at i even in a sorted combo; -1 appends it.
int CComboBox::InsertString(int i, LPCTSTR s)
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::DeleteString(UINT i)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_DELETESTRING, i, 0));
}
void CComboBox::ResetContent()
{
    ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0);
}
int CComboBox::GetCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0));
}
int CComboBox::GetCurSel() const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
}
int CComboBox::SetCurSel(int i)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0));
}
int CComboBox::GetLBText(int i, LPTSTR buf) const
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf)));
}
void CComboBox::GetLBText(int i, CString& s) const
{
    // Works like CListBox::GetText: the length first, then a buffer with room for the terminator.
    int len = GetLBTextLen(i);
    if (len < 0) {
        s.Empty();
        return;
    }
    GetLBText(i, s.GetBuffer(len + 1));
    s.ReleaseBuffer(len);
}
int CComboBox::GetLBTextLen(int i) const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
}
DWORD_PTR CComboBox::GetItemData(int i) const
{
    return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}
int CComboBox::SetItemData(int i, DWORD_PTR d)
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(i), static_cast<LPARAM>(d)));
}
int CComboBox::FindString(int after, LPCTSTR s) const
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::FindStringExact(int after, LPCTSTR s) const
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
// Changes the choice without a CBN_SELCHANGE, so the caller has to do itself whatever its handler
// would do.
int CComboBox::SelectString(int after, LPCTSTR s)
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_SELECTSTRING, static_cast<WPARAM>(after), reinterpret_cast<LPARAM>(s)));
}
void CComboBox::ShowDropDown(BOOL bShowIt)
{
    ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt), 0);
}
BOOL CComboBox::GetDroppedState() const
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0));
}
BOOL CComboBox::LimitText(int n)
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(n), 0));
}
BOOL CComboBox::SetEditSel(int a, int b)
{
    // The casts turn -1 into 0xFFFF, which ComboProc reads as -1 again. Since the halves are
    // signed there, 32767 is the highest position that gets through.
    return static_cast<BOOL>(
        ::SendMessage(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(a), static_cast<WORD>(b))));
}
DWORD CComboBox::GetEditSel() const
{
    return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL, 0, 0));
}
// Draws nothing; an owner-drawn combo needs a class with its own version.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
