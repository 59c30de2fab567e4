// The toolkit side of windows: the widgets that show a window's backing image, its menu bar and
// scroll bars, and that turn the toolkit's input into queued messages.
#include <QAbstractSlider>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QGuiApplication>
#include <QIcon>
#include <QWheelEvent>
#include <QVariant>
#include <QWidget>

#include <cctype>

#include "platform/base/Folders.h"
#include "platform/gdi/PicturesImpl.h"
#include "platform/gdi/QtSurface.h"
#include "platform/window/CtrlImpl.h"
#include "platform/window/MenuImpl.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

namespace mvwin {

int g_inWidgetEvent = 0;

namespace {

struct EventScope {
    EventScope() { ++g_inWidgetEvent; }
    ~EventScope() { --g_inWidgetEvent; }
};

bool IsEnabledChain(const WndRec& w)
{
    if (w.style & WS_DISABLED)
        return false;
    HWND p = w.parent;
    while (p) {
        auto r = FindWnd(p);
        if (!r)
            break;
        if (r->style & WS_DISABLED)
            return false;
        p = r->parent;
    }
    return true;
}

UINT MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

LPARAM PackPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

} // namespace

int VirtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Help:
        return VK_HELP;
    case Qt::Key_NumLock:
        return VK_NUMLOCK;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Equal:
        return VK_OEM_PLUS;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    case Qt::Key_Menu:
        return VK_APPS;
    default:
        return 0;
    }
}

namespace {

// Keys go to the focus window when it lies in the same top-level window, else to the window itself.
HWND KeyTarget(HWND own)
{
    HWND f = g_focus.load();
    return f && IsWindow(f) ? f : own;
}

void PostKey(HWND own, QKeyEvent* e, bool down);
bool KeyMessage(QKeyEvent* e, bool down, UINT& msg, WPARAM& wParam, LPARAM& lp);

// Tab and Shift+Tab are keys of our windows like any other: a window that moves the focus with
// them (a dialog) does so itself, where the toolkit's own focus chain would skip to one of its
// widgets (the zoom box). True when the event was such a key, posted.
bool TabKeyPosted(const std::weak_ptr<WndRec>& weak, QEvent* e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) ||
        (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    EventScope scope;
    if (auto rec = weak.lock())
        PostKey(rec->hwnd, k, e->type() == QEvent::KeyPress);
    return true;
}

void PostKey(HWND own, QKeyEvent* e, bool down)
{
    UINT msg = 0;
    WPARAM vk = 0;
    LPARAM lp = 0;
    if (KeyMessage(e, down, msg, vk, lp))
        PostInput(KeyTarget(own), msg, vk, lp, QCursor::pos());
}

// The key message of a toolkit key event; false for a key the layer has no virtual key for.
bool KeyMessage(QKeyEvent* e, bool down, UINT& msg, WPARAM& wParam, LPARAM& lp)
{
    int vk = VirtualKeyOf(e->key());
    if (!vk)
        return false;
    // The modifiers as the event saw them, also when they went down in another program; the key
    // state takes them when the message is taken, not now.
    Qt::KeyboardModifiers mods = e->modifiers();
    bool alt = (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier);
    msg = down ? (alt || vk == VK_F1 + 9 ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    std::string text = down ? e->text().toStdString() : std::string();
    // Control characters come from TranslateMessage only for the keys that make them.
    lp = RememberKeyText(text, e->isAutoRepeat(), !down);
    if (alt)
        lp |= static_cast<LPARAM>(1) << 29;
    lp |= KeyModsBits((mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0,
                      (mods & Qt::AltModifier) != 0);
    wParam = static_cast<WPARAM>(vk);
    return true;
}

// Where the last press was on the screen: a double-click's second press must come there.
QPoint g_lastPressAt;

class MvClientWidget : public QWidget {
public:
    MvClientWidget(std::weak_ptr<WndRec> rec, QWidget* parent) : QWidget(parent), m_rec(std::move(rec))
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        auto rec = m_rec.lock();
        if (!rec || rec->seeThrough)
            return;
        QPainter p(this);
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        QRegion area = e->region();
        if (const int n = rec->openInside; n > 0)
            area -= rect().adjusted(n, n, -n, -n);
        // The image may hold the client area at the screen's scale: its pixels go one to one.
        for (const QRect& r : area)
            p.drawImage(QRectF(r), rec->image, QRectF(MvImagePixels(rec->image, r.translated(-rec->imageOrigin))));
        PaintSharpPictures(*rec, p, area);
    }
    void mousePressEvent(QMouseEvent* e) override { Mouse(e, 0); }
    void mouseReleaseEvent(QMouseEvent* e) override { Mouse(e, 1); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Mouse(e, 2); }
    void mouseMoveEvent(QMouseEvent* e) override { Mouse(e, 3); }
    bool event(QEvent* e) override { return TabKeyPosted(m_rec, e) || QWidget::event(e); }
    void wheelEvent(QWheelEvent* e) override
    {
        EventScope scope;
        auto rec = m_rec.lock();
        if (!rec || rec->destroyed || !IsEnabledChain(*rec))
            return;
        QPoint g = e->globalPosition().toPoint();
        int delta = e->angleDelta().y();
        UINT keys = MouseKeyFlags(e->buttons(), e->modifiers());
        // A turn across (a tilted wheel, or Shift+wheel where the toolkit turns it) scrolls across.
        if (!delta && e->angleDelta().x()) {
            delta = e->angleDelta().x();
            keys |= MK_SHIFT;
        }
        if (!delta)
            return;
        // The window under the pointer scrolls, whichever has the focus; one that does not scroll
        // hands the turn to its parent.
        PostInput(rec->hwnd, WM_MOUSEWHEEL,
                  MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<SHORT>(delta))),
                  PackPoint(g.x(), g.y()), g);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        EventScope scope;
        if (auto rec = m_rec.lock())
            PostKey(rec->hwnd, e, true);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        EventScope scope;
        if (auto rec = m_rec.lock())
            PostKey(rec->hwnd, e, false);
    }

private:
    void Mouse(QMouseEvent* e, int kind)
    {
        EventScope scope;
        auto rec = m_rec.lock();
        if (!rec || rec->destroyed)
            return;
        NoteButtons(static_cast<unsigned>(e->buttons()));
        QPoint global = e->globalPosition().toPoint();
        HWND target = rec->hwnd;
        QPoint local = e->position().toPoint();
        if (HWND cap = g_capture.load()) {
            if (auto c = FindWnd(cap); c && c->client) {
                target = cap;
                local = c->client->mapFromGlobal(global);
                rec = c;
            }
        }
        if (!IsEnabledChain(*rec))
            return;
        UINT flags = MouseKeyFlags(e->buttons(), e->modifiers());
        if (kind == 3) {
            if (!g_capture.load())
                UpdateCursorFor(target, HTCLIENT, WM_MOUSEMOVE);
            PostInput(target, WM_MOUSEMOVE, flags, PackPoint(local.x(), local.y()), global);
            return;
        }
        UINT base;
        switch (e->button()) {
        case Qt::LeftButton:
            base = WM_LBUTTONDOWN;
            break;
        case Qt::RightButton:
            base = WM_RBUTTONDOWN;
            break;
        case Qt::MiddleButton:
            base = WM_MBUTTONDOWN;
            break;
        default:
            return;
        }
        // A double-click is a second press where the first one was: presses that came too quickly
        // for their motions to arrive are each a press of their own.
        if (kind == 2 && (global - g_lastPressAt).manhattanLength() >
                             QGuiApplication::styleHints()->mouseDoubleClickDistance())
            kind = 0;
        if (kind != 1)
            g_lastPressAt = global;
        UINT msg = base + (kind == 1 ? 1 : kind == 2 && rec->classDblClks ? 2 : 0);
        if (kind != 1 && !g_capture.load()) {
            // A press asks the window (and its parents) whether it activates.
            HWND top = target;
            for (auto r = FindWnd(top); r && (r->style & WS_CHILD); r = FindWnd(r->parent))
                top = r->parent;
            ::SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                          MAKELPARAM(HTCLIENT, static_cast<WORD>(msg)));
            UpdateCursorFor(target, HTCLIENT, msg);
        }
        PostInput(target, msg, flags, PackPoint(local.x(), local.y()), global);
    }

    std::weak_ptr<WndRec> m_rec;
};

class MvOuterWidget : public QWidget {
public:
    MvOuterWidget(std::weak_ptr<WndRec> rec, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), m_rec(std::move(rec))
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }
    std::shared_ptr<WndRec> Rec() const { return m_rec.lock(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        auto rec = m_rec.lock();
        if (!rec || rec->seeThrough)
            return;
        QPainter p(this);
        QRegion face(rect());
        if (const int n = rec->openInside; n > 0 && rec->client)
            face -= rec->client->geometry().adjusted(n, n, -n, -n);
        for (const QRect& r : face)
            p.fillRect(r, palette().window());
        int b = BorderOf(*rec);
        if (rec->ncHatched && b > 0) {
            QPainterPath frame;
            frame.setFillRule(Qt::OddEvenFill);
            frame.addRect(rect());
            frame.addRect(rect().adjusted(b, b, -b, -b));
            p.fillPath(frame, QBrush(Qt::black, Qt::BDiagPattern));
            // The eight handles, one border wide, at the corners and the middles of the sides.
            const int W = width(), H = height(), mx = (W - b) / 2, my = (H - b) / 2;
            for (QPoint at : {QPoint(0, 0), QPoint(mx, 0), QPoint(W - b, 0), QPoint(W - b, my),
                              QPoint(W - b, H - b), QPoint(mx, H - b), QPoint(0, H - b), QPoint(0, my)})
                p.fillRect(QRect(at, QSize(b, b)), Qt::black);
        } else if (b == 1) {
            p.setPen(Qt::black);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        } else if (b == 2) {
            p.setPen(palette().dark().color());
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 0, 0, height() - 1);
            p.setPen(palette().light().color());
            p.drawLine(0, height() - 1, width() - 1, height() - 1);
            p.drawLine(width() - 1, 0, width() - 1, height() - 1);
        }
    }
    void resizeEvent(QResizeEvent*) override
    {
        EventScope scope;
        if (auto rec = m_rec.lock(); rec && !rec->destroyed)
            LayoutWindow(*rec);
    }
    void closeEvent(QCloseEvent* e) override
    {
        EventScope scope;
        e->ignore();
        if (auto rec = m_rec.lock(); rec && !rec->destroyed)
            ::SendMessage(rec->hwnd, WM_CLOSE, 0, 0);
    }
    void changeEvent(QEvent* e) override
    {
        EventScope scope;
        QWidget::changeEvent(e);
        auto rec = m_rec.lock();
        if (!rec || rec->destroyed || !isWindow())
            return;
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
            NoteActivated(rec->hwnd);
        } else if (e->type() == QEvent::WindowStateChange) {
            // A window shown and maximised at once, before the window manager has put it on the
            // screen: the manager first reports the state the window was mapped in, and the
            // maximise request is still on its way. Laid out at its normal size now, the window
            // would ask the manager for that size, which undoes the maximise.
            if ((rec->style & WS_MAXIMIZE) && !isMaximized() && !isMinimized() && isVisible() &&
                !testAttribute(Qt::WA_Mapped)) {
                setWindowState(windowState() | Qt::WindowMaximized);
                return;
            }
            rec->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
            if (isMaximized())
                rec->style |= WS_MAXIMIZE;
            if (isMinimized())
                rec->style |= WS_MINIMIZE;
            LayoutWindow(*rec);
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        EventScope scope;
        if (auto rec = m_rec.lock())
            PostKey(rec->hwnd, e, true);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        EventScope scope;
        if (auto rec = m_rec.lock())
            PostKey(rec->hwnd, e, false);
    }
    bool event(QEvent* e) override { return TabKeyPosted(m_rec, e) || QWidget::event(e); }
    void mousePressEvent(QMouseEvent* e) override { NonClient(e, e->type() == QEvent::MouseButtonDblClick); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { NonClient(e, true); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        EventScope scope;
        auto rec = m_rec.lock();
        if (!rec)
            return;
        QPoint g = e->globalPosition().toPoint();
        if (ToCapture(e, e->button() == Qt::LeftButton    ? WM_LBUTTONUP
                         : e->button() == Qt::RightButton ? WM_RBUTTONUP
                                                          : 0))
            return;
        if (e->button() == Qt::LeftButton)
            PostInput(rec->hwnd, WM_NCLBUTTONUP, HitTest(*rec, g), PackPoint(g.x(), g.y()), g);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        EventScope scope;
        auto rec = m_rec.lock();
        if (!rec)
            return;
        QPoint g = e->globalPosition().toPoint();
        if (ToCapture(e, WM_MOUSEMOVE))
            return;
        PostInput(rec->hwnd, WM_NCMOUSEMOVE, HitTest(*rec, g), PackPoint(g.x(), g.y()), g);
    }

private:
    // The window's own answer where a point of its frame lies; a frame is a border at least.
    static WPARAM HitTest(const WndRec& w, QPoint g)
    {
        LRESULT hit = ::SendMessage(w.hwnd, WM_NCHITTEST, 0, PackPoint(g.x(), g.y()));
        return static_cast<WPARAM>(hit == HTCLIENT || hit == HTNOWHERE ? HTBORDER : hit);
    }
    // The toolkit keeps the mouse on the frame pressed: while a window holds the capture, what
    // follows the press is its client input, as it would be anywhere else on the screen.
    static bool ToCapture(QMouseEvent* e, UINT message)
    {
        HWND cap = g_capture.load();
        if (!cap)
            return false;
        auto c = FindWnd(cap);
        if (!c || !c->client)
            return false;
        if (message) {
            QPoint g = e->globalPosition().toPoint();
            QPoint local = c->client->mapFromGlobal(g);
            PostInput(cap, message, MouseKeyFlags(e->buttons(), e->modifiers()),
                      PackPoint(local.x(), local.y()), g);
        }
        return true;
    }

    void NonClient(QMouseEvent* e, bool dbl)
    {
        EventScope scope;
        auto rec = m_rec.lock();
        if (!rec)
            return;
        QPoint g = e->globalPosition().toPoint();
        if (ToCapture(e, e->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
                         : e->button() == Qt::RightButton ? WM_RBUTTONDOWN
                                                          : 0))
            return;
        UINT msg = e->button() == Qt::RightButton ? WM_NCRBUTTONDOWN
                   : dbl                          ? WM_NCLBUTTONDBLCLK
                                                  : WM_NCLBUTTONDOWN;
        PostInput(rec->hwnd, msg, HitTest(*rec, g), PackPoint(g.x(), g.y()), g);
    }

public:
    static int BorderOf(const WndRec& w)
    {
        if (w.ncBorder > 0)
            return w.ncBorder;
        if (w.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))
            return 2;
        if ((w.style & WS_BORDER) && ((w.style & WS_CHILD) || !(w.style & WS_DLGFRAME)))
            return (w.style & WS_CHILD) || (w.style & WS_POPUP) ? 1 : 0;
        return 0;
    }

    std::weak_ptr<WndRec> m_rec;
};

void ScrollAction(const std::weak_ptr<WndRec>& weak, int which, int action)
{
    EventScope scope;
    auto rec = weak.lock();
    if (!rec || rec->destroyed || !rec->bars[which])
        return;
    QScrollBar* bar = rec->bars[which];
    UINT code;
    int pos = rec->si[which].nPos;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        code = SB_LINEDOWN;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        code = SB_LINEUP;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = SB_PAGEDOWN;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = SB_PAGEUP;
        break;
    case QAbstractSlider::SliderToMinimum:
        code = SB_TOP;
        break;
    case QAbstractSlider::SliderToMaximum:
        code = SB_BOTTOM;
        break;
    case QAbstractSlider::SliderMove:
        code = SB_THUMBTRACK;
        pos = bar->sliderPosition();
        rec->si[which].nTrackPos = pos;
        break;
    default:
        return;
    }
    // The window decides where the bar goes: the toolkit's own move is undone first.
    if (code != SB_THUMBTRACK)
        bar->setSliderPosition(rec->si[which].nPos);
    ::SendMessage(rec->hwnd, which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL,
                  MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(pos)), 0);
    if (code != SB_THUMBTRACK && !rec->destroyed)
        ::SendMessage(rec->hwnd, which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    if (!rec->destroyed)
        SyncScrollBar(*rec, which);
}

void ScrollReleased(const std::weak_ptr<WndRec>& weak, int which)
{
    EventScope scope;
    auto rec = weak.lock();
    if (!rec || rec->destroyed || !rec->bars[which])
        return;
    int pos = rec->bars[which]->sliderPosition();
    UINT msg = which == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    ::SendMessage(rec->hwnd, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos)), 0);
    if (!rec->destroyed)
        ::SendMessage(rec->hwnd, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    if (!rec->destroyed)
        SyncScrollBar(*rec, which);
}

QString MenuText(const std::string& text)
{
    return QString::fromStdString(text);
}

void FillMenu(HWND owner, QMenu* qmenu, HMENU hmenu, int index, bool notify, bool post);

// post: a chosen item posts its command to the owner (menu bars); a tracked popup reads the
// chosen action's command itself.
void AddItems(HWND owner, QWidget* target, HMENU hmenu, bool post = true)
{
    std::vector<MenuItem> items;
    {
        std::lock_guard<std::recursive_mutex> g(g_menuMutex);
        if (auto* m = FindMenu(hmenu))
            items = m->items;
    }
    int index = 0;
    for (auto& it : items) {
        if (it.flags & MF_SEPARATOR) {
            if (auto* qm = qobject_cast<QMenu*>(target))
                qm->addSeparator();
        } else if (it.flags & MF_POPUP) {
            auto* sub = new QMenu(MenuText(it.text), target);
            sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            HMENU hsub = it.sub;
            int subIndex = index;
            FillMenu(owner, sub, hsub, subIndex, false, post);
            QObject::connect(sub, &QMenu::aboutToShow, sub, [owner, sub, hsub, subIndex, post] {
                FillMenu(owner, sub, hsub, subIndex, true, post);
            });
            // A closing menu ends the selection (the owner shows its idle prompt again). The
            // menu ran on the toolkit's own input, which the queue never saw: a message follows,
            // so that idle work runs once the menu is gone, as after a menu loop.
            QObject::connect(sub, &QMenu::aboutToHide, sub, [owner] {
                if (!owner)
                    return;
                ::SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
                ::PostMessage(owner, WM_NULL, 0, 0);
            });
            if (auto* bar = qobject_cast<QMenuBar*>(target))
                bar->addMenu(sub);
            else if (auto* qm = qobject_cast<QMenu*>(target))
                qm->addMenu(sub);
        } else {
            auto* act = new QAction(MenuText(it.text), target);
            act->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
            if (it.flags & MF_CHECKED) {
                act->setCheckable(true);
                act->setChecked(true);
                // One of a set of choices: an exclusive group is drawn with a bullet.
                if (it.flags & MF_RADIOCHECK)
                    (new QActionGroup(act))->addAction(act);
            }
            UINT id = it.id;
            act->setData(QVariant::fromValue(id));
            if (post)
                QObject::connect(act, &QAction::triggered, act, [owner, id] {
                    ::PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
                });
            // The item under the mouse, for the owner's status line.
            QObject::connect(act, &QAction::hovered, act, [owner, id, hmenu] {
                if (owner)
                    ::SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(id), 0),
                                  reinterpret_cast<LPARAM>(hmenu));
            });
            target->addAction(act);
        }
        ++index;
    }
}

// Fills a shown menu from its items; when it opens, the owner first updates the items'
// states (WM_INITMENUPOPUP).
void FillMenu(HWND owner, QMenu* qmenu, HMENU hmenu, int index, bool notify, bool post)
{
    if (notify && owner)
        ::SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hmenu),
                      MAKELPARAM(static_cast<WORD>(index), 0));
    qmenu->clear();
    AddItems(owner, qmenu, hmenu, post);
}

} // namespace

namespace {

// Input of the toolkit's own widgets (controls, menus, the buttons of its dialogs) is handled
// there and never queued: it still moves the key state and counts as the last message taken.
// Our windows' widgets queue their input, which counts when it is taken.
// The system colours and button pictures follow the toolkit's palette: every window paints again.
void RepaintForPalette()
{
    mvpic::Forget();
    mvctl::FollowPaletteColours();
    for (const std::shared_ptr<WndRec>& top : ChildrenOf(nullptr))
        if (CWnd* wnd = CWnd::FromHandle(top->hwnd))
            wnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

class ToolkitInputWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type == QEvent::ApplicationPaletteChange && o == QCoreApplication::instance()) {
            RepaintForPalette();
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::MouseButtonPress &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseMove && type != QEvent::Wheel)
            return false;
        if (!o->isWidgetType())
            return false;
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        if (key && KeyOfWindowGoneTaken(static_cast<QWidget*>(o), static_cast<QKeyEvent*>(e)))
            return true;
        if (dynamic_cast<MvClientWidget*>(o) || dynamic_cast<MvOuterWidget*>(o))
            return false;
        if (key) {
            auto* k = static_cast<QKeyEvent*>(e);
            const bool down = type == QEvent::KeyPress;
            NoteToolkitKey(k->key(), k->modifiers(), down);
            const POINT p = PointerNow();
            NoteToolkitInput(down ? WM_KEYDOWN : WM_KEYUP, QPoint(p.x, p.y));
            return false;
        }
        const QPoint at = type == QEvent::Wheel ? static_cast<QWheelEvent*>(e)->globalPosition().toPoint()
                                                : static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        UINT message = WM_MOUSEMOVE;
        if (type == QEvent::Wheel)
            message = WM_MOUSEWHEEL;
        else if (type != QEvent::MouseMove) {
            const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
            const UINT base = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                                                            : WM_LBUTTONDOWN;
            message = base + (type == QEvent::MouseButtonRelease ? 1 : type == QEvent::MouseButtonDblClick ? 2 : 0);
        }
        NoteToolkitInput(message, at);
        return false;
    }

private:
    // A key the display sent to a window that has left the screen since (typed as a dialog closed,
    // before the focus was back behind it) belongs to the window that gets the keys after it, as
    // it would have a moment later; the toolkit would hand it to a widget nobody sees. While a
    // modal window closes, that window is known only once it has gone: the key waits for it. True
    // when the key was such a key, taken.
    static bool KeyOfWindowGoneTaken(QWidget* w, QKeyEvent* k)
    {
        QWidget* top = w->window();
        // A popup (a menu, a completer's list) that closes passes its keys on itself, to the
        // widget it serves.
        if (!k->spontaneous() || top->isVisible() || top->windowType() == Qt::Popup ||
            top->windowType() == Qt::ToolTip)
            return false;
        const bool down = k->type() == QEvent::KeyPress;
        EventScope scope;
        if (ModalFocus::Any()) {
            UINT msg = 0;
            WPARAM vk = 0;
            LPARAM lp = 0;
            if (KeyMessage(k, down, msg, vk, lp))
                HoldKey(msg, vk, lp, QCursor::pos());
            return true;
        }
        auto* outer = dynamic_cast<MvOuterWidget*>(top);
        const std::shared_ptr<WndRec> rec = outer ? outer->Rec() : nullptr;
        const HWND own = rec && !rec->destroyed ? rec->hwnd : nullptr;
        if (!KeyTarget(own))
            return false;
        PostKey(own, k, down);
        return true;
    }
};

} // namespace

} // namespace mvwin

namespace mvprogramicon {

constexpr const char* kProgramId = "org.mirovel.Mirovel";
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The program's icon at every size found in the hicolor folders of its own installation: the
// staged one keeps them in <install>/icons, an installed one in <prefix>/share/icons.
QIcon ProgramIcon()
{
    QIcon icon;
    const QString install = QString::fromUtf8(MvGetInstallFolder().GetString());
    if (install.isEmpty())
        return icon;
    for (const QString& root : {install + QStringLiteral("icons/hicolor/"), install + QStringLiteral("../icons/hicolor/")}) {
        for (int size : kSizes) {
            const QString file = root + QStringLiteral("%1x%1/apps/").arg(size) + QLatin1String(kProgramId) +
                                 QStringLiteral(".png");
            if (QFile::exists(file))
                icon.addFile(file, QSize(size, size));
        }
        if (!icon.isNull())
            break;
    }
    return icon;
}

} // namespace mvprogramicon

namespace mvwin {

void EnsureToolkit()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "mirovel";
    static char* argv[] = {name, nullptr};
    // The toolkit drops a pointer motion whenever a later one is waiting, even past the presses and
    // releases between them: strokes made quickly would lose their shape and merge. The layer's
    // queue merges only motions that follow one another.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    auto* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    // Every window carries the program's icon, and the desktop ties them to its menu entry.
    QGuiApplication::setDesktopFileName(QLatin1String(mvprogramicon::kProgramId));
    QApplication::setWindowIcon(mvprogramicon::ProgramIcon());
    g_guiTid = GetCurrentThreadId();
    mvactivity::WatchToolkit();
    app->installEventFilter(new ToolkitInputWatcher(app));
}

void CreateWidgets(const std::shared_ptr<WndRec>& w, WndRec* parent, int x, int y, int cx, int cy)
{
    bool child = (w->style & WS_CHILD) != 0;
    QWidget* qparent = nullptr;
    Qt::WindowFlags flags = Qt::Widget;
    if (child) {
        qparent = parent ? parent->client : nullptr;
    } else {
        qparent = parent ? parent->outer : nullptr;
        flags = (w->exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
        // An owned window with a caption stays above its owner, as on the system the layer stands
        // in for: as a plain window the window manager lets the owner cover it, and a modal one
        // is lost behind the owner it has disabled.
        if (flags == Qt::Window && qparent && (w->style & WS_CAPTION) == WS_CAPTION)
            flags = Qt::Dialog;
        // A dialog with a maximise box is one the window manager may maximise.
        if (flags == Qt::Dialog && (w->style & WS_MAXIMIZEBOX))
            flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                     Qt::WindowMaximizeButtonHint;
        if ((w->style & WS_POPUP) && (w->style & WS_CAPTION) != WS_CAPTION)
            flags |= Qt::FramelessWindowHint;
        if (w->exStyle & WS_EX_TOPMOST)
            flags |= Qt::WindowStaysOnTopHint;
        if (x == CW_USEDEFAULT) {
            x = 40;
            y = 40;
        }
        if (cx == CW_USEDEFAULT) {
            cx = 800;
            cy = 600;
        }
    }
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (cx == CW_USEDEFAULT)
        cx = cy = 0;
    auto* outer = new MvOuterWidget(w, qparent, flags);
    auto* client = new MvClientWidget(w, outer);
    w->outer = outer;
    w->client = client;
    QVariant tag = QVariant::fromValue<qulonglong>(reinterpret_cast<quintptr>(w->hwnd));
    outer->setProperty("mvHwnd", tag);
    client->setProperty("mvHwnd", tag);
    if (!child && !w->text.empty())
        outer->setWindowTitle(QString::fromStdString(w->text));
    std::weak_ptr<WndRec> weak = w;
    for (int which : {SB_HORZ, SB_VERT}) {
        auto* bar = new QScrollBar(which == SB_HORZ ? Qt::Horizontal : Qt::Vertical, outer);
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar,
                         [weak, which](int action) { ScrollAction(weak, which, action); });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                         [weak, which] { ScrollReleased(weak, which); });
        w->bars[which] = bar;
        w->si[which] = SCROLLINFO{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
        w->barShown[which] = (w->style & (which == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
    }
    outer->setGeometry(x, y, mv_max(0, cx), mv_max(0, cy));
    // Hidden until shown: a child made inside a hidden parent stays hidden when the parent shows.
    if (qparent)
        outer->hide();
    outer->setEnabled(!(w->style & WS_DISABLED));
    SyncScrollBar(*w, SB_HORZ);
    SyncScrollBar(*w, SB_VERT);
}

void DestroyWidgets(WndRec& w)
{
    QWidget* outer;
    {
        std::lock_guard<std::recursive_mutex> g(w.lock);
        outer = w.outer;
        w.outer = nullptr;
        w.client = nullptr;
        w.bars[0] = w.bars[1] = nullptr;
        w.menuBar = nullptr;
    }
    if (!outer)
        return;
    outer->hide();
    if (g_inWidgetEvent > 0)
        outer->deleteLater();
    else
        delete outer;
}

// The part of the client area inside every ancestor's client area: a child larger than its parent
// (a zoomed picture) keeps no image of what cannot be seen.
static QRect VisibleClientPart(WndRec& w)
{
    QRect vis(QPoint(0, 0), w.clientSize);
    WndRec* cur = &w;
    while (!vis.isEmpty() && (cur->style & WS_CHILD) && cur->parent) {
        auto p = FindWnd(cur->parent);
        if (!p || !p->client || !w.client || !p->client->isAncestorOf(w.client))
            break;
        vis &= QRect(w.client->mapFrom(p->client, QPoint(0, 0)), p->clientSize);
        cur = p.get();
    }
    return vis;
}

// Reallocates the image when the visible part moved or changed size; the pixels both images
// hold are kept, the rest is to be painted. resized: the client area itself changed.
static void FitBackingImage(WndRec& w, bool resized)
{
    QRect vis = VisibleClientPart(w);
    // An unseen window keeps a pixel, so that drawing always has an image to go to.
    if (vis.isEmpty() && !w.clientSize.isEmpty())
        vis = QRect(0, 0, 1, 1);
    std::lock_guard<std::recursive_mutex> g(w.lock);
    const QRect old(w.imageOrigin, MvImagePoints(w.image));
    // The image holds the client area at the scale of the screen it is shown on.
    const qreal scale = w.client ? w.client->devicePixelRatioF() : 1.0;
    const bool rescaled = !w.image.isNull() && scale != w.image.devicePixelRatio();
    if (old == vis && !resized && !rescaled)
        return;
    if (old != vis || rescaled) {
        QImage img = MvScaledImage(vis.size(), scale);
        img.fill(Qt::white);
        // A window with no client area has no image to keep the old pixels in.
        if (!w.image.isNull() && !img.isNull()) {
            QPainter p(&img);
            p.drawImage(old.topLeft() - vis.topLeft(), w.image);
        }
        w.image = std::move(img);
        w.imageOrigin = vis.topLeft();
    }
    // A new scale: everything is drawn again at it.
    if (rescaled)
        resized = true;
    if (resized)
        w.sharp.clear();
    if (resized) {
        w.invalid = QRegion(vis);
        w.eraseNeeded = true;
    } else {
        // What comes into view is painted; what left it is no longer kept.
        const QRegion exposed = QRegion(vis).subtracted(QRegion(old));
        w.invalid = (w.invalid & QRegion(vis)) + exposed;
        if (!exposed.isEmpty())
            w.eraseNeeded = true;
    }
}

QRect ImageRect(WndRec& w)
{
    std::lock_guard<std::recursive_mutex> g(w.lock);
    return QRect(w.imageOrigin, MvImagePoints(w.image));
}

void FitBackingImages(WndRec& w)
{
    if (w.destroyed || !w.client)
        return;
    FitBackingImage(w, false);
    for (auto& c : ChildrenOf(w.hwnd))
        FitBackingImages(*c);
    if (!w.invalid.isEmpty())
        if (auto q = QueueOf(w.tid))
            WakeQueue(*q);
}

void LayoutWindow(WndRec& w)
{
    if (!w.outer || !w.client)
        return;
    QWidget* o = w.outer;
    int W = o->width(), H = o->height();
    int b = MvOuterWidget::BorderOf(w);
    int top = b;
    if (w.menuBar) {
        int mh = w.menuBar->sizeHint().height();
        w.menuBar->setGeometry(b, b, mv_max(0, W - 2 * b), mh);
        top += mh;
    }
    int sw = o->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bool hv = w.barShown[SB_HORZ], vv = w.barShown[SB_VERT];
    int cw = mv_max(0, W - 2 * b - (vv ? sw : 0));
    int ch = mv_max(0, H - top - b - (hv ? sw : 0));
    w.client->setGeometry(b, top, cw, ch);
    if (w.bars[SB_VERT]) {
        w.bars[SB_VERT]->setGeometry(b + cw, top, sw, ch);
        w.bars[SB_VERT]->setVisible(vv);
    }
    if (w.bars[SB_HORZ]) {
        w.bars[SB_HORZ]->setGeometry(b, top + ch, cw, sw);
        w.bars[SB_HORZ]->setVisible(hv);
    }
    QSize size(cw, ch);
    const bool resized = w.clientSize != size;
    {
        std::lock_guard<std::recursive_mutex> g(w.lock);
        w.clientSize = size;
    }
    FitBackingImage(w, resized);
    for (auto& c : ChildrenOf(w.hwnd))
        FitBackingImages(*c);
    if (w.created && size != w.lastClientSize) {
        w.lastClientSize = size;
        UINT type = (w.style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                    : (w.style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                              : SIZE_RESTORED;
        ::SendMessage(w.hwnd, WM_SIZE, type, MAKELPARAM(static_cast<WORD>(cw), static_cast<WORD>(ch)));
    }
}

SIZE ClientSizeWithoutBars(WndRec& w, SIZE* barExtent)
{
    if (!w.outer)
        return SIZE{0, 0};
    int sw = w.outer->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (barExtent)
        *barExtent = SIZE{sw, sw};
    int b = MvOuterWidget::BorderOf(w);
    int top = b + (w.menuBar ? w.menuBar->sizeHint().height() : 0);
    return SIZE{mv_max(0, w.outer->width() - 2 * b), mv_max(0, w.outer->height() - top - b)};
}

void SyncScrollBar(WndRec& w, int which)
{
    QScrollBar* bar = w.bars[which];
    if (!bar)
        return;
    const SCROLLINFO& si = w.si[which];
    int maxPos = si.nMax - mv_max(static_cast<int>(si.nPage) - 1, 0);
    QSignalBlocker block(bar);
    bar->setRange(si.nMin, mv_max(si.nMin, maxPos));
    bar->setPageStep(mv_max(1, static_cast<int>(si.nPage)));
    bar->setSingleStep(1);
    bar->setValue(si.nPos);
    bar->setSliderPosition(si.nPos);
    bar->setEnabled(maxPos > si.nMin);
}

void RebuildMenuBar(WndRec& w)
{
    if (!w.outer)
        return;
    if (!w.menu) {
        if (w.menuBar) {
            w.menuBar->hide();
            w.menuBar->deleteLater();
            w.menuBar = nullptr;
            LayoutWindow(w);
        }
        return;
    }
    bool fresh = !w.menuBar;
    if (fresh) {
        w.menuBar = new QMenuBar(w.outer);
        w.menuBar->setNativeMenuBar(false);
    }
    w.menuBar->clear();
    AddItems(w.hwnd, w.menuBar, w.menu);
    w.menuBar->show();
    LayoutWindow(w);
}

void SetOuterEnabled(WndRec& w, bool enabled)
{
    if (!w.outer)
        return;
    w.outer->setEnabled(enabled);
    // The toolkit carries a disabled state down to the windows a window owns; here, as on the
    // system the layer stands in for, a window owned by a disabled one keeps its own state (a
    // modal dialog made before its owner is disabled must still take input).
    if (!enabled)
        for (QWidget* c : w.outer->findChildren<QWidget*>())
            if (c->isWindow() && !c->testAttribute(Qt::WA_ForceDisabled))
                c->setEnabled(true);
}

void LetThrough(WndRec& w, bool mouse)
{
    for (QWidget* widget : {w.outer, w.client}) {
        if (!widget)
            continue;
        if (w.openInside > 0) {
            widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
            widget->setAutoFillBackground(false);
        }
        if (mouse)
            widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ApplyVisibility(WndRec& w, bool visible)
{
    if (!w.outer)
        return;
    if (!visible) {
        w.outer->hide();
        return;
    }
    if (w.outer->isWindow()) {
        if (w.style & WS_MAXIMIZE)
            w.outer->showMaximized();
        else if (w.style & WS_MINIMIZE)
            w.outer->showMinimized();
        else if (w.outer->isMaximized() || w.outer->isMinimized())
            w.outer->showNormal();
        else
            w.outer->show();
    } else {
        w.outer->show();
    }
}

RECT WindowRectOf(WndRec& w)
{
    if (!w.outer)
        return RECT{0, 0, 0, 0};
    QRect r = w.outer->geometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

POINT ClientOriginOnScreen(WndRec& w)
{
    if (!w.client)
        return POINT{0, 0};
    QPoint p = w.client->mapToGlobal(QPoint(0, 0));
    return POINT{p.x(), p.y()};
}

bool PressToolkitWidget(WndRec& w, UINT message, LPARAM lParam)
{
    if (!w.outer || !IsGuiThread())
        return false;
    const bool nonClient = message == WM_NCLBUTTONDOWN || message == WM_NCRBUTTONDOWN;
    const QPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const QPoint global = nonClient ? at : w.client ? w.client->mapToGlobal(at) : w.outer->mapToGlobal(at);
    QWidget* target = QApplication::widgetAt(global);
    // Our own windows' widgets take their input as messages, and so do the toolkit's widgets that
    // pass presses on to them: only a menu bar and a combo box (or its edit) inside this window are
    // pressed here. Real presses on those never come as messages.
    if (!target || (target != w.outer && !w.outer->isAncestorOf(target)) || !target->isEnabled())
        return false;
    bool takesPress = qobject_cast<QMenuBar*>(target) != nullptr;
    for (QWidget* p = target; p && p != w.outer && !takesPress; p = p->parentWidget())
        takesPress = qobject_cast<QComboBox*>(p) != nullptr;
    if (!takesPress)
        return false;
    const Qt::MouseButton button =
        message == WM_RBUTTONDOWN || message == WM_NCRBUTTONDOWN ? Qt::RightButton : Qt::LeftButton;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(target->mapFromGlobal(global)), QPointF(global), button,
                      button, QGuiApplication::keyboardModifiers());
    QCoreApplication::sendEvent(target, &press);
    return true;
}

bool OpenMenuOfLetter(HWND h, char letter)
{
    if (!IsGuiThread() || !std::isalnum(static_cast<unsigned char>(letter)))
        return false;
    CWnd* wnd = CWnd::FromHandle(h);
    CWnd* top = wnd ? wnd->GetTopLevelParent() : nullptr;
    auto rec = top ? FindWnd(top->GetSafeHwnd()) : nullptr;
    if (!rec || !rec->menuBar || !rec->menuBar->isVisible() || !rec->menuBar->isEnabled() ||
        !top->IsWindowEnabled())
        return false;
    const QKeySequence wanted(
        QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(QChar::fromLatin1(letter).toUpper().unicode())));
    for (QAction* action : rec->menuBar->actions()) {
        if (!action->isVisible() || !action->isEnabled() || !action->menu() ||
            QKeySequence::mnemonic(action->text()) != wanted)
            continue;
        top->SetActiveWindow();
        rec->menuBar->setActiveAction(action);
        return true;
    }
    return false;
}

void SetWindowGeometry(WndRec& w, int x, int y, int cx, int cy)
{
    if (!w.outer)
        return;
    const QSize before = w.outer->size();
    w.outer->setGeometry(x, y, cx, cy);
    // A resize lays the window out (and fits the images); a move alone changes what is visible.
    if (w.outer->size() == before && (w.style & WS_CHILD))
        FitBackingImages(w);
}

} // namespace mvwin

BOOL SetMenu(HWND hWnd, HMENU hMenu)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec || (rec->style & WS_CHILD))
        return FALSE;
    rec->menu = hMenu;
    mvwin::RebuildMenuBar(*rec);
    return TRUE;
}

HMENU GetMenu(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    return rec ? rec->menu : nullptr;
}

BOOL DrawMenuBar(HWND hWnd)
{
    auto rec = mvwin::FindWnd(hWnd);
    if (!rec || !rec->menu)
        return FALSE;
    mvwin::RebuildMenuBar(*rec);
    return TRUE;
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}
BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}
void CWnd::DrawMenuBar()
{
    ::DrawMenuBar(m_hWnd);
}

BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, LPCRECT)
{
    if (!IsMenu(hMenu))
        return FALSE;
    mvwin::InitPopupMenus(hWnd, hMenu, 0);
    // The menu's loop takes the key releases already queued, as the system's does: Shift let go
    // right after Shift+F10 counts as let go for the command the menu gives (Delete with Shift
    // held deletes for good).
    mvwin::TakeQueuedKeyReleases();
    UINT chosen = 0;
    MvModalQuestion q;
    q.kind = MV_MODAL_POPUPMENU;
    q.menu = hMenu;
    q.pt = POINT{x, y};
    if (MvAskModalHook(q, reinterpret_cast<int*>(&chosen))) {
        // answered without showing the menu
    } else if (QGuiApplication::platformName() != "offscreen") {
        QMenu menu;
        // Submenus tell the owner as they open; the chosen item, in a submenu too, reports
        // through the return value here, not by posting.
        mvwin::AddItems(hWnd, &menu, hMenu, false);
        if (QAction* picked = menu.exec(QPoint(x, y)))
            chosen = picked->data().toUInt();
    }
    if (uFlags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen && hWnd)
        ::PostMessage(hWnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen != 0;
}
