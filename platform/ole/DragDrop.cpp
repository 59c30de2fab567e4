// Drag and drop on the toolkit's: a registered target is an event filter on its window's client
// widget; a drag runs the toolkit's drag loop, with a filter that sees the input before the loop
// does, so the source is asked before a release becomes a drop and can cancel on its own.
#include "platform/ole/DragDrop.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

#include "platform/base/Exceptions.h"
#include "platform/window/ClipboardImpl.h"
#include "platform/window/ImageListImpl.h"
#include "platform/window/QtWindow.h"
#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace mvdragdrop {

namespace {

DWORD KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    DWORD keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (mods & Qt::ControlModifier)
        keys |= MK_CONTROL;
    if (mods & Qt::AltModifier)
        keys |= MK_ALT;
    return keys;
}

Qt::MouseButtons ButtonsOf(DWORD keys)
{
    Qt::MouseButtons b;
    if (keys & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (keys & MK_RBUTTON)
        b |= Qt::RightButton;
    if (keys & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}

Qt::KeyboardModifiers ModifiersOf(DWORD keys)
{
    Qt::KeyboardModifiers m;
    if (keys & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (keys & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (keys & MK_ALT)
        m |= Qt::AltModifier;
    return m;
}

Qt::DropActions ActionsOf(DROPEFFECT effects)
{
    Qt::DropActions a;
    if (effects & DROPEFFECT_COPY)
        a |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        a |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        a |= Qt::LinkAction;
    return a;
}

Qt::DropAction ActionOf(DROPEFFECT effect)
{
    if (effect & DROPEFFECT_MOVE)
        return Qt::MoveAction;
    if (effect & DROPEFFECT_COPY)
        return Qt::CopyAction;
    if (effect & DROPEFFECT_LINK)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

DROPEFFECT EffectOf(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
    case Qt::TargetMoveAction:
        return DROPEFFECT_MOVE;
    case Qt::LinkAction:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE;
    }
}

DROPEFFECT EffectsOf(Qt::DropActions actions)
{
    DROPEFFECT e = DROPEFFECT_NONE;
    for (Qt::DropAction a : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
        if (actions & a)
            e |= EffectOf(a);
    return e;
}

// An effect the source does not allow turns into the other of copy and move when that one is
// allowed; a link nobody allows is refused.
DROPEFFECT AllowedEffect(DROPEFFECT effect, DROPEFFECT allowed)
{
    effect &= ~DROPEFFECT_SCROLL;
    if (effect & allowed)
        return effect & allowed;
    if (effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE) {
        const DROPEFFECT other = effect == DROPEFFECT_COPY ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        if (allowed & other)
            return other;
        if (allowed & DROPEFFECT_LINK)
            return DROPEFFECT_LINK;
    }
    return DROPEFFECT_NONE;
}

// The steps the next drag of the thread runs instead of the pointer.
std::vector<MvDragStep>& Script()
{
    thread_local std::vector<MvDragStep> steps;
    return steps;
}
thread_local bool t_scripted = false;

} // namespace

// Turns the toolkit's drag events on a window's client widget into the target's calls.
class TargetFilter : public QObject {
public:
    TargetFilter(COleDropTarget* target, HWND hwnd, QObject* parent)
        : QObject(parent), m_target(target), m_hwnd(hwnd)
    {
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            Over(static_cast<QDragMoveEvent*>(e));
            return true;
        case QEvent::DragLeave:
            Leave();
            return true;
        case QEvent::Drop:
            Drop(static_cast<QDropEvent*>(e));
            return true;
        default:
            return false;
        }
    }

private:
    void Over(QDragMoveEvent* e)
    {
        CWnd* pWnd = CWnd::FromHandle(m_hwnd);
        if (!pWnd || !::IsWindow(m_hwnd)) {
            e->ignore();
            return;
        }
        COleDataObject data;
        data.AttachDragData(e->mimeData());
        const DWORD keys = KeyStateOf(e->buttons(), e->modifiers());
        const CPoint pt(e->position().toPoint().x(), e->position().toPoint().y());
        DROPEFFECT effect = Guarded([&] {
            if (!m_inDrag) {
                m_inDrag = true;
                return m_target->OnDragEnter(pWnd, &data, keys, pt);
            }
            const DROPEFFECT scroll = m_target->OnDragScroll(pWnd, keys, pt);
            return scroll != DROPEFFECT_NONE ? scroll : m_target->OnDragOver(pWnd, &data, keys, pt);
        });
        Answer(e, AllowedEffect(effect, EffectsOf(e->possibleActions())));
        // A target that cannot take the drop where the drag comes in is still told of every move
        // over its window (the toolkit sends no moves after a refused entry): a drag that enters a
        // tree over its scroll bar reaches the folders beyond it.
        if (e->type() == QEvent::DragEnter)
            e->accept();
    }

    void Leave()
    {
        if (!m_inDrag)
            return;
        m_inDrag = false;
        if (CWnd* pWnd = CWnd::FromHandle(m_hwnd); pWnd && ::IsWindow(m_hwnd))
            m_target->OnDragLeave(pWnd);
    }

    void Drop(QDropEvent* e)
    {
        CWnd* pWnd = CWnd::FromHandle(m_hwnd);
        const bool entered = std::exchange(m_inDrag, false);
        if (!pWnd || !::IsWindow(m_hwnd) || !entered) {
            e->ignore();
            return;
        }
        COleDataObject data;
        data.AttachDragData(e->mimeData());
        const DWORD keys = KeyStateOf(e->buttons(), e->modifiers());
        const CPoint pt(e->position().toPoint().x(), e->position().toPoint().y());
        const DROPEFFECT effect = Guarded([&] {
            // The effect is the drag-over's with the keys held at the release.
            const DROPEFFECT over =
                AllowedEffect(m_target->OnDragOver(pWnd, &data, keys, pt), EffectsOf(e->possibleActions()));
            if (over == DROPEFFECT_NONE) {
                m_target->OnDragLeave(pWnd);
                return DROPEFFECT_NONE;
            }
            return m_target->OnDrop(pWnd, &data, over, pt) ? over : DROPEFFECT_NONE;
        });
        Answer(e, effect);
        // The drop reached the window through the toolkit's events, not as a message: one wakes the
        // message loop, so that its idle work (command states, the status bar) follows the drop at
        // once, not at the next input.
        ::PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
    }

    // The toolkit's event handling cannot carry an exception: a target's failure (a damaged
    // archive in the data) is reported here and the drag answered with no effect.
    template <typename F> static DROPEFFECT Guarded(F f)
    {
        try {
            return f();
        } catch (CException* ex) {
            ex->ReportError();
            ex->Delete();
            return DROPEFFECT_NONE;
        }
    }

    static void Answer(QDropEvent* e, DROPEFFECT effect)
    {
        e->setDropAction(ActionOf(effect));
        e->setAccepted(effect != DROPEFFECT_NONE);
    }

    COleDropTarget* m_target;
    HWND m_hwnd;
    bool m_inDrag = false;
};

// Watches the input of a toolkit drag ahead of the drag loop and asks the source about it.
class SourceWatch : public QObject {
public:
    explicit SourceWatch(COleDropSource* source) : m_source(source) {}

    bool m_cancelled = false;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Input reaches the toolkit's windows first; the widgets see it after the loop let it by.
        if (!o->isWindowType())
            return false;
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            return Ask(FALSE, KeyStateOf(me->buttons(), me->modifiers()));
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const bool escape = e->type() == QEvent::KeyPress && ke->key() == Qt::Key_Escape;
            return Ask(escape ? TRUE : FALSE, KeyStateOf(QGuiApplication::mouseButtons(), ke->modifiers()));
        }
        default:
            return false;
        }
    }

private:
    bool Ask(BOOL escape, DWORD keys)
    {
        if (m_cancelled)
            return true;
        if (m_source->QueryContinueDrag(escape, keys) != DRAGDROP_S_CANCEL)
            return false;
        m_cancelled = true;
        QDrag::cancel();
        return true;
    }

    COleDropSource* m_source;
};

namespace {

// The window's widget that takes drops at a screen point: the deepest one there that accepts them.
QWidget* DropWidgetAt(POINT pt)
{
    auto rec = mvwin::FindWnd(::WindowFromPoint(pt));
    QWidget* w = rec && !rec->destroyed ? rec->client : nullptr;
    while (w && !w->acceptDrops())
        w = w->parentWidget();
    return w;
}

QPointF LocalPoint(QWidget* w, POINT pt)
{
    return QPointF(w->mapFromGlobal(QPoint(pt.x, pt.y)));
}

void SendLeave(QPointer<QWidget>& w)
{
    if (!w)
        return;
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(w.data(), &leave);
    w = nullptr;
}

DROPEFFECT RunScript(std::vector<MvDragStep> steps, const QMimeData& data, DROPEFFECT allowed,
                     COleDropSource* source)
{
    const Qt::DropActions actions = ActionsOf(allowed);
    QPointer<QWidget> current;
    Qt::DropAction action = Qt::IgnoreAction;
    bool accepted = false;
    for (const MvDragStep& step : steps) {
        const SCODE answer = source->QueryContinueDrag(step.escape, step.keyState);
        const Qt::MouseButtons buttons = ButtonsOf(step.keyState);
        const Qt::KeyboardModifiers mods = ModifiersOf(step.keyState);
        if (answer == DRAGDROP_S_CANCEL)
            break;
        if (answer == DRAGDROP_S_DROP) {
            if (!current || !accepted)
                break;
            QDropEvent drop(LocalPoint(current, step.pt), actions, &data, buttons, mods);
            drop.setDropAction(action);
            QCoreApplication::sendEvent(current.data(), &drop);
            return drop.isAccepted() ? EffectOf(drop.dropAction()) : DROPEFFECT_NONE;
        }
        QWidget* under = DropWidgetAt(step.pt);
        if (under != current) {
            SendLeave(current);
            accepted = false;
            action = Qt::IgnoreAction;
            if (under) {
                current = under;
                QDragEnterEvent enter(LocalPoint(under, step.pt).toPoint(), actions, &data, buttons, mods);
                QCoreApplication::sendEvent(under, &enter);
                accepted = enter.isAccepted();
                action = enter.dropAction();
            }
        }
        if (current) {
            QDragMoveEvent move(LocalPoint(current, step.pt).toPoint(), actions, &data, buttons, mods);
            move.setDropAction(action);
            QCoreApplication::sendEvent(current.data(), &move);
            accepted = move.isAccepted();
            action = move.dropAction();
        }
        source->GiveFeedback(current && accepted ? EffectOf(action) : DROPEFFECT_NONE);
    }
    SendLeave(current);
    return DROPEFFECT_NONE;
}

constexpr int kPumpMs = 10;

DROPEFFECT RunToolkitDrag(std::unique_ptr<QMimeData> data, DROPEFFECT allowed, COleDropSource* source,
                          HWND from)
{
    auto rec = mvwin::FindWnd(from);
    QObject* origin = rec && rec->client ? static_cast<QObject*>(rec->client) : qApp;
    // The drag loop takes the pointer itself; the window's own hold on it would keep the
    // pointer from the targets.
    QPointer<QWidget> grabbing = rec && rec->client && QWidget::mouseGrabber() == rec->client ? rec->client : nullptr;
    if (grabbing)
        grabbing->releaseMouse();
    // The toolkit deletes the drag when it is done with it.
    auto* drag = new QDrag(origin);
    drag->setMimeData(data.release());
    // A drag image begun by the source rides on the toolkit's drag, which moves it with the pointer
    // over every window, the program's or not.
    QImage picture;
    QPoint hotSpot;
    const bool carried = mvimg::TakeDragPixmap(&picture, &hotSpot);
    if (carried) {
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(hotSpot);
    }
    SourceWatch watch(source);
    QObject::connect(drag, &QDrag::actionChanged, &watch,
                     [source](Qt::DropAction a) { source->GiveFeedback(EffectOf(a)); });
    // Installed once the loop runs, so that it comes before the loop's own filter.
    QTimer::singleShot(0, &watch, [&watch] { qApp->installEventFilter(&watch); });
    // The windows' timers and paints go on while the drag runs (a target scrolls by a timer, its
    // highlight is painted); their input is the drag's.
    QTimer pump;
    QObject::connect(&pump, &QTimer::timeout, [] {
        MSG msg;
        for (UINT kind : {WM_TIMER, WM_PAINT})
            while (::PeekMessage(&msg, nullptr, kind, kind, PM_REMOVE))
                ::DispatchMessage(&msg);
    });
    pump.start(kPumpMs);
    const Qt::DropAction done = drag->exec(ActionsOf(allowed), ActionOf(allowed & DROPEFFECT_COPY ? DROPEFFECT_COPY : allowed));
    qApp->removeEventFilter(&watch);
    if (carried)
        mvimg::ReturnDragPixmap();
    if (grabbing && ::GetCapture() == from)
        grabbing->grabMouse();
    return watch.m_cancelled ? DROPEFFECT_NONE : EffectOf(done);
}

} // namespace

} // namespace mvdragdrop

struct COleDropTarget::Impl {
    HWND hwnd = nullptr;
    QPointer<QWidget> widget;
    QPointer<mvdragdrop::TargetFilter> filter;
};

// ---- COleDropSource ------------------------------------------------------------------------------
SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    if (bEscapePressed || (dwKeyState & m_dwButtonCancel))
        return DRAGDROP_S_CANCEL;
    if (!(dwKeyState & m_dwButtonDrop))
        return DRAGDROP_S_DROP;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

BOOL COleDropSource::OnBeginDrag(CWnd*)
{
    return TRUE;
}

// ---- COleDropTarget ------------------------------------------------------------------------------
COleDropTarget::COleDropTarget() : m_p(std::make_unique<Impl>()) {}

COleDropTarget::~COleDropTarget()
{
    // The base's revoke: a derived one is gone by now.
    COleDropTarget::Revoke();
}

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    if (!pWnd || m_p->filter || !mvwin::IsGuiThread())
        return FALSE;
    QWidget* widget = MvWindowClientWidget(pWnd->m_hWnd);
    if (!widget)
        return FALSE;
    m_p->hwnd = pWnd->m_hWnd;
    m_p->widget = widget;
    // A child of the widget, so that it goes with the window.
    m_p->filter = new mvdragdrop::TargetFilter(this, pWnd->m_hWnd, widget);
    widget->installEventFilter(m_p->filter);
    widget->setAcceptDrops(true);
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_p->widget)
        m_p->widget->setAcceptDrops(false);
    delete m_p->filter.data();
    m_p->filter = nullptr;
    m_p->widget = nullptr;
    m_p->hwnd = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

void COleDropTarget::OnDragLeave(CWnd*) {}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

// ---- the drag --------------------------------------------------------------------------------------
void MvScriptNextDrag(std::vector<MvDragStep> steps)
{
    mvdragdrop::Script() = std::move(steps);
    mvdragdrop::t_scripted = true;
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT dwEffects, LPCRECT, COleDropSource* pDropSource)
{
    COleDropSource fallback;
    COleDropSource* source = pDropSource ? pDropSource : &fallback;
    const bool scripted = std::exchange(mvdragdrop::t_scripted, false);
    std::vector<MvDragStep> steps = std::move(mvdragdrop::Script());
    mvdragdrop::Script().clear();
    mvwin::EnsureToolkit();
    if (!mvwin::IsGuiThread())
        return DROPEFFECT_NONE;
    HWND from = ::GetCapture();
    if (!from)
        from = ::GetFocus();
    // The button held now drags; the other one cancels.
    const DWORD held = scripted && !steps.empty() ? steps.front().keyState : mvwin::KeyFlagsNow();
    const bool right = (held & MK_RBUTTON) && !(held & MK_LBUTTON);
    source->m_dwButtonDrop = right ? MK_RBUTTON : MK_LBUTTON;
    source->m_dwButtonCancel = right ? MK_LBUTTON : MK_RBUTTON;
    if (!source->OnBeginDrag(CWnd::FromHandle(from)))
        return DROPEFFECT_NONE;

    auto data = std::make_unique<QMimeData>();
    ForEachEntry([&data](CLIPFORMAT format, HGLOBAL block) { mvclip::PutBlock(*data, format, block); });
    if (scripted)
        return mvdragdrop::RunScript(std::move(steps), *data, dwEffects, source);
    return mvdragdrop::RunToolkitDrag(std::move(data), dwEffects, source, from);
}
