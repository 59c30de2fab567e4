// Control windows: their state table, the widgets inside them, notifications to the parent, and
// statics and owner-drawn controls, which draw into the window's own image.
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QVariant>
#include <QVBoxLayout>

#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

#include "platform/gdi/QtSurface.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/Dialog.h"
#include "platform/window/WinApp.h"
#include "platform/window/WindowDC.h"

namespace mvctl {

namespace {

// Keeps one Ctrl record for each control window, by handle, and joins the window to the toolkit
// widget inside it. Creation runs through MvControlProc at WM_CREATE or MvCreateControl afterwards
// into AttachWidget, then Attach, which builds the widget, and Embed, which places it. From then
// on a control class's DefWindowProc offers its messages to MvControlProc, which handles fonts,
// enabling and focus and passes the rest to the procedure for the control's kind. News goes the
// other way through NotifyCommand and NotifyParent. The mutex here guards the table, not the
// records, which callers hold by shared pointer.
std::mutex g_ctrlMutex;
// The caller must hold g_ctrlMutex. The map is created on first use and never freed, so windows
// that go away during program exit can still look themselves up.
std::map<HWND, std::shared_ptr<Ctrl>>& CtrlTable()
{
    static auto* table = new std::map<HWND, std::shared_ptr<Ctrl>>;
    return *table;
}

struct KindName {
    Kind kind;
    const char* name;
};
// Searched in both directions, by KindOfClass and by ClassOfKind, so a new control kind needs its
// entry here before its class name is recognised.
constexpr KindName kKindNames[] = {
    {Kind::Button, "Button"},
    {Kind::Static, "Static"},
    {Kind::Edit, "Edit"},
    {Kind::ListBox, "ListBox"},
    {Kind::ComboBox, "ComboBox"},
    {Kind::ScrollBar, "ScrollBar"},
    {Kind::Slider, "msctls_trackbar32"},
    {Kind::Spin, "msctls_updown32"},
    {Kind::Progress, "msctls_progress32"},
    {Kind::Tab, "SysTabControl32"},
    {Kind::List, "SysListView32"},
    {Kind::Tree, "SysTreeView32"},
};

// Keeps the layer's focus window in step with the toolkit's focus.
class FocusWatcher : public QObject {
public:
    explicit FocusWatcher(HWND h, QObject* parent) : QObject(parent), m_hwnd(h) {}

protected:
    // Watches the embedded widget and the children it had when embedded. Focus events are noted
    // and passed on; a key is swallowed only if the program's pre-translation handled it.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // When g_focus already names this window there is nothing to report, which keeps a focus
        // change made by the layer itself from being announced twice.
        if (e->type() == QEvent::FocusIn && mvwin::g_focus.load() != m_hwnd && ::IsWindow(m_hwnd)) {
            InEvent scope;
            mvwin::FocusChanged(m_hwnd);
        }
        // Alt with a letter or digit is the dialog's access key before the control may take it as
        // text (an edit would).
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            const int key = k->key();
            // Control is ruled out because AltGr often arrives as Control with Alt, and the
            // character it types belongs to the edit. The toolkit's codes for A to Z and 0 to 9
            // equal the virtual key codes, so key can be passed on as it is.
            if ((k->modifiers() & Qt::AltModifier) && !(k->modifiers() & Qt::ControlModifier) &&
                ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) &&
                dynamic_cast<CDialog*>(CWnd::FromHandle(::GetParent(m_hwnd)))) {
                InEvent scope;
                mvwin::NoteKey(VK_MENU, true);
                // The lParam of a real key message: repeat count 1 in the low word and bit 29 for
                // Alt held down, 0x20000001 together.
                const LPARAM lp = 1 | (static_cast<LPARAM>(1) << 29);
                if (PreTranslate(m_hwnd, WM_SYSKEYDOWN, static_cast<WPARAM>(key), lp))
                    return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    HWND m_hwnd;
};

} // namespace

// Runs the program's pre-translation for a message of the window, as the message loop would.
bool PreTranslate(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = h;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetMessageTime();
    // With an application object its answer is final; the walk up the parents below is for a
    // program without one.
    if (CWinApp* app = AfxGetApp())
        return app->PreTranslateMessage(&msg) != FALSE;
    // Each window from the control upwards may take the message, and the first to do so ends the
    // walk.
    for (HWND w = h; w; w = ::GetParent(w)) {
        CWnd* obj = CWnd::FromHandle(w);
        if (obj && obj->PreTranslateMessage(&msg))
            return true;
        // The first window that is not a child is still asked, but nothing above it. For an edit
        // in a popup dialog that means the edit, then the dialog, and not the dialog's owner.
        if (!(GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

// Keys pressed in a list or tree view (not in its label editor) reach the program's
// pre-translation as key messages of the control first; what it handles the view never sees.
class ViewKeyRouter : public QObject {
public:
    ViewKeyRouter(HWND h, QObject* parent) : QObject(parent), m_hwnd(h) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A label editor is a child widget and not an item view, so its keys pass by here and stay
        // text input.
        if (e->type() != QEvent::KeyPress || !qobject_cast<QAbstractItemView*>(o))
            return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        const int vk = mvwin::VirtualKeyOf(k->key());
        // A key without a virtual key code cannot be put into a message, so the view gets it
        // directly.
        if (!vk)
            return false;
        InEvent scope;
        const Qt::KeyboardModifiers mods = k->modifiers();
        // The modifiers are noted before the message goes out, so that a handler asking for the
        // key state sees those of this very key press.
        mvwin::NoteKey(VK_SHIFT, (mods & Qt::ShiftModifier) != 0);
        mvwin::NoteKey(VK_CONTROL, (mods & Qt::ControlModifier) != 0);
        mvwin::NoteKey(VK_MENU, (mods & Qt::AltModifier) != 0);
        const bool alt = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
        LPARAM lp = 1;
        // Bit 30 says the key was down already, as it is while a held key repeats. A repeated key
        // gives 0x40000001, and with Alt 0x60000001.
        if (k->isAutoRepeat())
            lp |= static_cast<LPARAM>(1) << 30;
        if (alt)
            lp |= static_cast<LPARAM>(1) << 29;
        // VK_F1 + 9 is F10, which the system sends as WM_SYSKEYDOWN even without Alt.
        return PreTranslate(m_hwnd, alt || vk == VK_F1 + 9 ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(vk), lp);
    }

private:
    HWND m_hwnd;
};

// Class names compare without regard to case, as on the system. A null or unknown name gives
// Kind::None, which the callers take to mean an ordinary window.
Kind KindOfClass(const char* className)
{
    if (!className)
        return Kind::None;
    for (auto& k : kKindNames)
        if (strcasecmp(k.name, className) == 0)
            return k.kind;
    return Kind::None;
}

const char* ClassOfKind(Kind kind)
{
    for (auto& k : kKindNames)
        if (k.kind == kind)
            return k.name;
    return "";
}

// Null means the window is not a control. The shared pointer keeps the record valid for the caller
// even if the window is destroyed meanwhile.
std::shared_ptr<Ctrl> Find(HWND h)
{
    std::lock_guard<std::mutex> g(g_ctrlMutex);
    auto it = CtrlTable().find(h);
    return it == CtrlTable().end() ? nullptr : it->second;
}

std::shared_ptr<Ctrl> FindKind(HWND h, Kind kind)
{
    auto c = Find(h);
    return c && c->kind == kind ? c : nullptr;
}

void Forget(HWND h)
{
    // Declared before the lock guard, so it is destroyed after it. If this was the last reference,
    // the record goes away with the mutex free; the mutex is not recursive, so a lookup made
    // during that destruction would otherwise hang.
    std::shared_ptr<Ctrl> keep;
    std::lock_guard<std::mutex> g(g_ctrlMutex);
    auto it = CtrlTable().find(h);
    if (it != CtrlTable().end()) {
        keep = it->second; // released after the lock
        CtrlTable().erase(it);
    }
}

DWORD StyleOf(HWND h)
{
    return static_cast<DWORD>(GetWindowLongPtr(h, GWL_STYLE));
}
UINT IdOf(HWND h)
{
    return static_cast<UINT>(GetWindowLongPtr(h, GWL_ID));
}
HWND ParentOf(HWND h)
{
    return ::GetParent(h);
}

// A null string becomes an empty one. Text is taken as UTF-8 here and turned back into UTF-8 by
// FromQ.
QString ToQ(LPCTSTR s)
{
    return QString::fromUtf8(s ? s : "");
}
CString FromQ(const QString& s)
{
    return CString(s.toUtf8().constData());
}

namespace {
// Widget properties that hold the colours as the program asked for them, apart from the adjusted
// ones in the palette.
constexpr const char* kAskedBase = "mirovelAskedBase";
constexpr const char* kAskedText = "mirovelAskedText";

// Works from the asked colours each time and not from the palette, so repeated calls do not adjust
// a colour that was adjusted before. A widget with neither property is left alone.
void ShowAskedColours(QWidget* w)
{
    const QVariant base = w->property(kAskedBase), text = w->property(kAskedText);
    if (!base.isValid() && !text.isValid())
        return;
    QPalette p = w->palette();
    if (base.isValid())
        p.setColor(QPalette::Base, MvToQColor(MvLegibleBackground(static_cast<COLORREF>(base.toUInt()))));
    // Comes after the base colour, because the text is made legible against the background that p
    // has by now.
    if (text.isValid())
        p.setColor(QPalette::Text, MvToQColor(MvLegibleText(static_cast<COLORREF>(text.toUInt()),
                                                            MvFromQColor(p.color(QPalette::Base)))));
    w->setPalette(p);
}
} // namespace

// Returns the colour asked for last, even when a different shade is on screen, or the palette's
// colour if none was asked for. Passing CLR_NONE reads without changing anything. A role other
// than Text counts as the background.
COLORREF SetAskedColour(QWidget* w, int role, COLORREF cr)
{
    if (!w)
        return CLR_NONE;
    const char* name = role == QPalette::Text ? kAskedText : kAskedBase;
    const QVariant asked = w->property(name);
    const COLORREF old = asked.isValid()
                             ? static_cast<COLORREF>(asked.toUInt())
                             : MvFromQColor(w->palette().color(static_cast<QPalette::ColorRole>(role)));
    if (cr != CLR_NONE) {
        w->setProperty(name, static_cast<uint>(cr));
        ShowAskedColours(w);
    }
    return old;
}

// Works the shown colours out again for the widgets that had colours asked for; ShowAskedColours
// skips the others.
void FollowPaletteColours()
{
    for (QWidget* w : QApplication::allWidgets())
        ShowAskedColours(w);
}

void Embed(Ctrl& c, QWidget* widget)
{
    auto rec = mvwin::FindWnd(c.hwnd);
    if (!rec || !rec->client || !widget)
        return;
    auto* lay = new QVBoxLayout(rec->client);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(widget);
    // Focus given to the client area lands on the widget.
    rec->client->setFocusProxy(widget);
    // A child of the widget, so it goes away with it.
    auto* watcher = new FocusWatcher(c.hwnd, widget);
    widget->installEventFilter(watcher);
    // Inner widgets can take the focus themselves and need the filter too. Those added after this
    // point are not watched.
    for (QWidget* w : widget->findChildren<QWidget*>())
        w->installEventFilter(watcher);
    widget->setFont(FontOf(c.hwnd));
    // The window may have been created disabled, with no WM_ENABLE to say so; later changes come
    // through MvControlProc.
    widget->setEnabled(!(rec->style & WS_DISABLED));
    c.widget = widget;
}

// The control's own font from WM_SETFONT comes first, then the font of the dialog it sits in, then
// the application's.
QFont FontOf(HWND h)
{
    if (auto c = Find(h); c && c->hasFont)
        return c->font;
    QFont f;
    if (DialogFontOf(ParentOf(h), &f))
        return f;
    return QApplication::font();
}

// Packs the control id into the low word and the code into the high word: id 1001 with code 1
// gives 0x000103E9. The id is cut to 16 bits. A control without a parent notifies nobody.
void NotifyCommand(HWND h, UINT code)
{
    HWND parent = ParentOf(h);
    if (!parent)
        return;
    ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IdOf(h)), static_cast<WORD>(code)),
                  reinterpret_cast<LPARAM>(h));
}

// Fills in the header; a caller with a larger structure sets its other fields first. The result is
// the parent's answer, or 0 without a parent.
LRESULT NotifyParent(HWND h, UINT code, NMHDR* nm)
{
    nm->hwndFrom = h;
    nm->idFrom = IdOf(h);
    nm->code = code;
    HWND parent = ParentOf(h);
    if (!parent)
        return 0;
    return ::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(nm->idFrom), reinterpret_cast<LPARAM>(nm));
}

std::shared_ptr<Ctrl> Attach(HWND h, Kind kind)
{
    auto c = std::make_shared<Ctrl>();
    c->hwnd = h;
    c->kind = kind;
    {
        // The lock covers just the insertion. Embed gets to Find through FontOf, which takes the
        // same mutex, so holding it any longer would deadlock. The record is in the table before
        // the widget is built, so lookups by handle already work.
        std::lock_guard<std::mutex> g(g_ctrlMutex);
        CtrlTable()[h] = c;
    }
    auto rec = mvwin::FindWnd(h);
    std::string text = rec ? rec->text : std::string();
    QWidget* w = nullptr;
    switch (kind) {
    case Kind::Button:
        w = MakeButton(*c, text);
        break;
    case Kind::Edit:
        w = MakeEdit(*c, text);
        break;
    case Kind::ListBox:
        w = MakeListBox(*c);
        break;
    case Kind::ComboBox:
        w = MakeComboBox(*c);
        break;
    case Kind::ScrollBar:
    case Kind::Slider:
    case Kind::Spin:
    case Kind::Progress:
        w = MakeRange(*c);
        break;
    case Kind::Tab:
        w = MakeTab(*c);
        break;
    case Kind::List:
        w = MakeList(*c);
        break;
    case Kind::Tree:
        w = MakeTree(*c);
        break;
    // Statics end up here: they have no widget and are drawn by StaticProc.
    default:
        break;
    }
    // An owner-drawn button has no widget either and stays a bare window.
    if (w)
        Embed(*c, w);
    if (w && (kind == Kind::List || kind == Kind::Tree)) {
        // Installed after the focus watcher, and the toolkit runs the latest filter first. A key
        // the program handles here reaches neither the watcher nor the view.
        auto* router = new ViewKeyRouter(h, w);
        w->installEventFilter(router);
        for (QAbstractItemView* view : w->findChildren<QAbstractItemView*>())
            view->installEventFilter(router);
    }
    return c;
}

// Collects the radio buttons of h's group in sibling order, h included if it is one. A group
// starts at a sibling with WS_GROUP and ends before the next. With siblings R1 (WS_GROUP), R2, R3
// and OK (WS_GROUP), R3 gives at = 2 and first = 0, the loop stops at OK, and the result is R1,
// R2, R3.
std::vector<HWND> RadioGroupOf(HWND h)
{
    std::vector<HWND> out;
    HWND parent = ParentOf(h);
    if (!parent)
        return out;
    auto siblings = mvwin::ChildrenOf(parent);
    // The list's size stands for "not found"; in that case the result is empty.
    size_t at = siblings.size();
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i]->hwnd == h)
            at = i;
    if (at == siblings.size())
        return out;
    size_t first = at;
    // Without a WS_GROUP before it, the group begins at the first sibling.
    while (first > 0 && !(siblings[first]->style & WS_GROUP))
        --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        if (i > first && (siblings[i]->style & WS_GROUP))
            break;
        DWORD type = siblings[i]->style & BS_TYPEMASK;
        // The kind has to be checked as well, because the low style bits mean something else in
        // other classes: 4 is BS_RADIOBUTTON for a button but SS_BLACKRECT for a static.
        if (FindKind(siblings[i]->hwnd, Kind::Button) &&
            (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON))
            out.push_back(siblings[i]->hwnd);
    }
    return out;
}

void OwnerDraw(HWND h, UINT ctlType, UINT state)
{
    CWnd* wnd = CWnd::FromHandle(h);
    if (!wnd)
        return;
    // Lives until the function returns, so the parent's handler and DrawItem both draw through the
    // same paint DC.
    CPaintDC dc(wnd);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ctlType;
    dis.CtlID = IdOf(h);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = state;
    dis.hwndItem = h;
    dis.hDC = dc.GetSafeHdc();
    wnd->GetClientRect(&dis.rcItem);
    HWND parent = ParentOf(h);
    // A nonzero answer means the parent has drawn the control. Otherwise the object's own DrawItem
    // gets the same structure, provided it is a button or a static.
    if (parent && ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis)))
        return;
    if (auto* b = dynamic_cast<CButton*>(wnd))
        b->DrawItem(&dis);
    else if (auto* s = dynamic_cast<CStatic*>(wnd))
        s->DrawItem(&dis);
}

// ---- statics: drawn into the window's image, so that an object that takes the window over and
// paints it itself is not hidden behind a widget.
BOOL StaticProc(Ctrl& c, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    HWND h = c.hwnd;
    DWORD style = StyleOf(h);
    DWORD type = style & SS_TYPEMASK;
    switch (message) {
    case WM_SETTEXT:
        ::DefWindowProc(h, message, wParam, lParam);
        ::InvalidateRect(h, nullptr, TRUE);
        *result = TRUE;
        return TRUE;
    case STM_SETIMAGE:
    case STM_SETICON: {
        // The two messages carry the handle in different places: STM_SETICON in wParam,
        // STM_SETIMAGE in lParam with the image type in wParam. The previous handle is the result,
        // and nothing is deleted.
        bool icon = message == STM_SETICON || wParam == IMAGE_ICON;
        LPARAM handle = message == STM_SETICON ? static_cast<LPARAM>(wParam) : lParam;
        if (icon) {
            *result = reinterpret_cast<LRESULT>(c.icon);
            c.icon = reinterpret_cast<HICON>(handle);
        } else {
            *result = reinterpret_cast<LRESULT>(c.bitmap);
            c.bitmap = reinterpret_cast<HBITMAP>(handle);
        }
        ::InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case STM_GETIMAGE:
        *result =
            wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(c.icon) : reinterpret_cast<LRESULT>(c.bitmap);
        return TRUE;
    case STM_GETICON:
        *result = reinterpret_cast<LRESULT>(c.icon);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // The press counts as handled either way, but the parent hears of it only with SS_NOTIFY.
        if (style & SS_NOTIFY)
            NotifyCommand(h, message == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        *result = 0;
        return TRUE;
    case WM_PAINT: {
        if (type == SS_OWNERDRAW) {
            OwnerDraw(h, ODT_STATIC, IsWindowEnabled(h) ? 0 : ODS_DISABLED);
            *result = 0;
            return TRUE;
        }
        auto rec = mvwin::FindWnd(h);
        if (!rec)
            return FALSE;
        CWnd* wnd = CWnd::FromHandle(h);
        if (!wnd)
            return FALSE;
        {
            // This block ends the painter, the lock and the paint DC before PresentAll puts the
            // image on screen.
            CPaintDC dc(wnd);
            // The window's image is shared state, so it is tested and drawn under the window's own
            // lock.
            std::lock_guard<std::recursive_mutex> g(rec->lock);
            if (rec->image.isNull()) {
                *result = 0; // no client area to draw in
                return TRUE;
            }
            QPainter p(&rec->image);
            // From here on the drawing uses client coordinates, wherever the client area lies
            // within the image.
            p.translate(-rec->imageOrigin);
            const QRect r(QPoint(0, 0), rec->clientSize);
            const QPalette pal = QApplication::palette();
            // A frame's interior is its parent's (see AttachWidget).
            const int n = rec->openInside;
            // Fills the face colour except in the open interior. For a 100 by 50 frame with n = 2
            // that leaves a ring two pixels wide, and the 96 by 46 inside keeps what the parent
            // drew.
            for (const QRect& part : QRegion(r) - (n ? QRegion(r.adjusted(n, n, -n, -n)) : QRegion()))
                p.fillRect(part, MvToQColor(GetSysColor(COLOR_BTNFACE)));
            switch (type) {
            case SS_BLACKRECT:
                p.fillRect(r, Qt::black);
                break;
            case SS_GRAYRECT:
                p.fillRect(r, pal.mid());
                break;
            case SS_WHITERECT:
                p.fillRect(r, Qt::white);
                break;
            case SS_BLACKFRAME:
            case SS_GRAYFRAME:
            case SS_WHITEFRAME:
                p.setPen(type == SS_BLACKFRAME   ? QColor(Qt::black)
                         : type == SS_WHITEFRAME ? QColor(Qt::white)
                                                 : pal.mid().color());
                // A one-pixel outline reaches one pixel past the rectangle's width and height, so
                // without this the right and bottom edges would fall outside.
                p.drawRect(r.adjusted(0, 0, -1, -1));
                break;
            case SS_ETCHEDHORZ:
            case SS_ETCHEDVERT:
            case SS_ETCHEDFRAME:
                p.setPen(pal.dark().color());
                if (type == SS_ETCHEDHORZ)
                    p.drawLine(0, 0, r.width() - 1, 0);
                else if (type == SS_ETCHEDVERT)
                    p.drawLine(0, 0, 0, r.height() - 1);
                else
                    p.drawRect(r.adjusted(0, 0, -2, -2));
                // The light line lies one pixel below or to the right of the dark one, which gives
                // the etched look. For a frame 100 wide, dark covers columns 0 to 98 and light 1
                // to 99, so both fit into the two-pixel edge.
                p.setPen(pal.light().color());
                if (type == SS_ETCHEDHORZ)
                    p.drawLine(0, 1, r.width() - 1, 1);
                else if (type == SS_ETCHEDVERT)
                    p.drawLine(1, 0, 1, r.height() - 1);
                else
                    p.drawRect(r.adjusted(1, 1, -1, -1));
                break;
            case SS_BITMAP:
            case SS_ICON: {
                QImage pic = type == SS_BITMAP ? MvBitmapImage(c.bitmap) : MvIconImage(c.icon);
                if (!pic.isNull()) {
                    // For a 32 by 32 picture in a 100 by 50 static the centre is (49, 24), so it
                    // is drawn at (33, 8). A picture larger than the static gets a negative corner
                    // and is cut off on both sides.
                    QPoint at = (style & SS_CENTERIMAGE)
                                    ? r.center() - QPoint(pic.width() / 2, pic.height() / 2)
                                    : QPoint(0, 0);
                    p.drawImage(at, pic);
                }
                break;
            }
            default: {
                p.setFont(FontOf(h));
                p.setPen(IsWindowEnabled(h) ? pal.windowText().color() : pal.mid().color());
                int align = type == SS_CENTER  ? Qt::AlignHCenter
                            : type == SS_RIGHT ? Qt::AlignRight
                                               : Qt::AlignLeft;
                align |= (style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop;
                // Only these three types wrap at words; other text types stay on one line.
                if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT)
                    align |= Qt::TextWordWrap;
                // The access key mark is not drawn: "&Name" shows as "Name".
                p.drawText(r, align, QString::fromStdString(rec->text).remove(QLatin1Char('&')));
                break;
            }
            }
            // Comes last so that the sunken edge lies over the content.
            if (style & SS_SUNKEN) {
                p.setPen(pal.dark().color());
                p.drawLine(0, 0, r.width() - 1, 0);
                p.drawLine(0, 0, 0, r.height() - 1);
                p.setPen(pal.light().color());
                p.drawLine(0, r.height() - 1, r.width() - 1, r.height() - 1);
                p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);
            }
        }
        mvwin::PresentAll(*rec);
        *result = 0;
        return TRUE;
    }
    case WM_ERASEBKGND:
        *result = 1;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace mvctl

// Prepares the window for its kind before the record and widget exist. Statics get their openings
// for drawing and clicks; other kinds lose the window's scroll bars and get the face colour as
// background.
void mvctl::AttachWidget(HWND h, Kind kind)
{
    if (auto rec = mvwin::FindWnd(h); rec && kind == mvctl::Kind::Static) {
        // As on the system: a frame draws only its edge round what its parent draws inside it, and
        // a static that reports no clicks leaves them to the window beneath.
        const DWORD type = rec->style & SS_TYPEMASK;
        const bool frame =
            type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME || type == SS_ETCHEDFRAME;
        // Two pixels is the width of the etched edge, the widest of these frames; StaticProc
        // leaves everything further in unpainted.
        rec->openInside = frame ? 2 : 0;
        mvwin::LetThrough(*rec, !(rec->style & SS_NOTIFY));
    }
    // A control's scroll bars are its widget's own, not the window's.
    if (auto rec = mvwin::FindWnd(h); rec && kind != mvctl::Kind::Static) {
        rec->barShown[SB_HORZ] = rec->barShown[SB_VERT] = false;
        // Behind the widget's transparent parts: the dialog's face colour.
        rec->background = GetSysColorBrush(COLOR_BTNFACE);
        // Has to follow the change of the bar flags and come before Attach, so the widget goes
        // into a client area without room set aside for bars.
        mvwin::LayoutWindow(*rec);
    }
    mvctl::Attach(h, kind);
}

BOOL MvCreateControl(CWnd* obj, LPCTSTR className, LPCTSTR text, DWORD style, DWORD exStyle, const RECT& rect,
                     CWnd* parent, UINT id)
{
    if (!obj || !parent)
        return FALSE;
    mvctl::Kind kind = mvctl::KindOfClass(className);
    // Created hidden even if WS_VISIBLE was asked for, and shown at the end, so the window does
    // not appear before its widget is in place.
    if (!obj->CreateEx(exStyle, className, text, (style | WS_CHILD) & ~WS_VISIBLE, rect, parent, id))
        return FALSE;
    // Usually the control was attached during WM_CREATE. This catches objects whose default
    // procedure does not go through MvControlProc, and the test with Find prevents a second widget
    // in the same window.
    if (kind != mvctl::Kind::None && !mvctl::Find(obj->m_hWnd))
        mvctl::AttachWidget(obj->m_hWnd, kind);
    if (style & WS_VISIBLE)
        obj->ShowWindow(SW_SHOWNA);
    return TRUE;
}

BOOL MvControlProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The control exists by the end of its default creation, so a class's OnCreate can fill it.
    if (message == WM_CREATE && !mvctl::Find(hWnd)) {
        // Any window whose class name is a known control becomes one here. FALSE lets the default
        // creation carry on.
        if (auto rec = mvwin::FindWnd(hWnd)) {
            mvctl::Kind kind = mvctl::KindOfClass(rec->className.c_str());
            if (kind != mvctl::Kind::None)
                mvctl::AttachWidget(hWnd, kind);
        }
        return FALSE;
    }
    // Holds the record for the whole message, so c stays valid even if a handler destroys the
    // window.
    auto c = mvctl::Find(hWnd);
    if (!c)
        return FALSE;
    switch (message) {
    case WM_NCDESTROY:
        // All state kept for the handle is dropped, so a later window with the same handle does
        // not inherit it. FALSE lets the base class do its own part of the destruction.
        mvctl::ForgetList(hWnd);
        mvctl::ForgetTree(hWnd);
        mvctl::Forget(hWnd);
        return FALSE;
    case WM_SETFONT:
        // The handle is kept for WM_GETFONT and the converted font for drawing. Once hasFont is
        // set, FontOf no longer asks the dialog.
        c->hfont = reinterpret_cast<HFONT>(wParam);
        c->font = MvToQFont(c->hfont);
        c->hasFont = true;
        if (c->widget)
            c->widget->setFont(c->font);
        if (LOWORD(lParam))
            ::InvalidateRect(hWnd, nullptr, TRUE);
        *result = 0;
        return TRUE;
    case WM_GETFONT:
        *result = reinterpret_cast<LRESULT>(c->hfont);
        return TRUE;
    case WM_ENABLE:
        // Passes the state on to the widget. FALSE leaves the message to the default handling as
        // well.
        if (c->widget)
            c->widget->setEnabled(wParam != 0);
        ::InvalidateRect(hWnd, nullptr, TRUE);
        return FALSE;
    case WM_SETFOCUS:
        // The focus moves only if it is not already on the widget or one of its children;
        // otherwise it would be pulled away from an inner editor the user has just clicked.
        if (c->widget && !c->widget->hasFocus() && !c->widget->isAncestorOf(QApplication::focusWidget()))
            c->widget->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    switch (c->kind) {
    case mvctl::Kind::Button:
        return mvctl::ButtonProc(*c, message, wParam, lParam, result);
    case mvctl::Kind::Static:
        return mvctl::StaticProc(*c, message, wParam, lParam, result);
    case mvctl::Kind::Edit:
        return mvctl::EditProc(*c, message, wParam, lParam, result);
    case mvctl::Kind::ComboBox:
        return mvctl::ComboProc(*c, message, wParam, lParam, result);
    case mvctl::Kind::ListBox:
        return mvctl::ListBoxProc(*c, message, wParam, lParam, result);
    case mvctl::Kind::ScrollBar:
    case mvctl::Kind::Slider:
    case mvctl::Kind::Spin:
    case mvctl::Kind::Progress:
        return mvctl::RangeProc(*c, message, wParam, lParam, result);
    // Tabs, lists and trees have no procedure in this switch, so their messages go on to the
    // default handling.
    default:
        return FALSE;
    }
}

// Gives a control class its runtime type information and the DefWindowProc that MV_DECLARE_CONTROL
// declares. The control's procedure is asked first; messages it leaves go to CWnd. Because this is
// the default procedure, a derived class's own handlers come before it.
#define MV_IMPLEMENT_CONTROL(theClass)                                                                       \
    IMPLEMENT_DYNAMIC(theClass, CWnd)                                                                        \
    LRESULT theClass::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)                              \
    {                                                                                                        \
        LRESULT r = 0;                                                                                       \
        if (MvControlProc(m_hWnd, message, wParam, lParam, &r))                                              \
            return r;                                                                                        \
        return CWnd::DefWindowProc(message, wParam, lParam);                                                 \
    }

MV_IMPLEMENT_CONTROL(CButton)
MV_IMPLEMENT_CONTROL(CStatic)
MV_IMPLEMENT_CONTROL(CEdit)
MV_IMPLEMENT_CONTROL(CListBox)
MV_IMPLEMENT_CONTROL(CComboBox)
MV_IMPLEMENT_CONTROL(CScrollBar)
MV_IMPLEMENT_CONTROL(CSliderCtrl)
MV_IMPLEMENT_CONTROL(CSpinButtonCtrl)
MV_IMPLEMENT_CONTROL(CProgressCtrl)
MV_IMPLEMENT_CONTROL(CTabCtrl)
#undef MV_IMPLEMENT_CONTROL

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return MvCreateControl(this, "Static", lpszText, dwStyle, 0, rect, pParentWnd, nID);
}
// Returns the bitmap shown before, or null. The static keeps only the handle, so the caller has to
// keep the bitmap alive as long as it is shown.
HBITMAP CStatic::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(
        SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}
HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
}
HICON CStatic::SetIcon(HICON hIcon)
{
    // The icon travels in wParam, where StaticProc expects it for STM_SETICON.
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0));
}
HICON CStatic::GetIcon() const
{
    return reinterpret_cast<HICON>(::SendMessage(m_hWnd, STM_GETICON, 0, 0));
}
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}
