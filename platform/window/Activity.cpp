#include "platform/window/Activity.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/window/WndImpl.h"

namespace mvactivity {
namespace {

std::atomic<long> g_paints{0};
std::atomic<long> g_idlePasses{0};
std::atomic<long> g_timers{0};

// The pictures of each top-level widget brought to the screen (user-interface thread writes,
// any thread reads).
std::mutex g_windowPaintsLock;
std::map<const QWidget*, MvWindowPaints> g_windowPaints;

// Sets the counts as a property of the window's X window, when the toolkit runs on X.
void PublishOnX(QWidget* top, const MvWindowPaints& p)
{
    // Only on the X platform itself: the offscreen one may offer the same interface without a server.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QWindow* handle = top->windowHandle();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !handle)
        return;
    static xcb_atom_t atom = [c] {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(kMvPaintsProperty)), kMvPaintsProperty),
            nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }();
    if (atom == static_cast<xcb_atom_t>(XCB_ATOM_NONE))
        return;
    const uint32_t values[3] = {static_cast<uint32_t>(p.count), static_cast<uint32_t>(p.width),
                                static_cast<uint32_t>(p.height)};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(handle->winId()), atom,
                        XCB_ATOM_CARDINAL, 32, 3, values);
    xcb_flush(c);
}

// Sees every event of the toolkit before its receiver: widget paints and widget timers (a view's
// delayed layout, an edit's caret) are the work a sleeping program does not do.
class Counter : public QObject {
public:
    explicit Counter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if ((t == QEvent::Paint || t == QEvent::Timer) && o->isWidgetType())
            MvCountActivity(t == QEvent::Paint ? MvActivity::paint : MvActivity::timer);
        if (t == QEvent::Paint && o->isWidgetType())
            NotePainted(static_cast<QWidget*>(o)->window());
        return false;
    }

private:
    // The toolkit paints a window's widgets and then sends the picture to the screen, both in one
    // turn of its loop: the window is counted in the next turn, once the picture has gone.
    void NotePainted(QWidget* top)
    {
        for (const QPointer<QWidget>& w : m_painted)
            if (w == top)
                return;
        m_painted.emplace_back(top);
        if (m_painted.size() > 1)
            return;
        // An event of its own rather than a queued call: tests that count the calls other threads
        // queue for this thread must not see the counter's.
        QCoreApplication::postEvent(this, new QEvent(CountEventType()));
    }
    bool event(QEvent* e) override
    {
        if (e->type() != CountEventType())
            return QObject::event(e);
        CountPainted();
        return true;
    }
    static QEvent::Type CountEventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    void CountPainted()
    {
        std::vector<QPointer<QWidget>> painted;
        painted.swap(m_painted);
        for (const QPointer<QWidget>& top : painted) {
            if (!top)
                continue;
            MvWindowPaints p;
            {
                std::lock_guard<std::mutex> g(g_windowPaintsLock);
                auto [it, added] = g_windowPaints.try_emplace(top.data());
                if (added)
                    connect(top.data(), &QObject::destroyed, this, [key = top.data()] {
                        std::lock_guard<std::mutex> hold(g_windowPaintsLock);
                        g_windowPaints.erase(key);
                    });
                const qreal scale = top->devicePixelRatioF();
                ++it->second.count;
                it->second.width = static_cast<int>(std::lround(top->width() * scale));
                it->second.height = static_cast<int>(std::lround(top->height() * scale));
                p = it->second;
            }
            PublishOnX(top.data(), p);
        }
    }

    std::vector<QPointer<QWidget>> m_painted;
};

} // namespace

void WatchToolkit()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(new Counter(app));
}

} // namespace mvactivity

MvActivityCounts MvGetActivityCounts()
{
    return MvActivityCounts{mvactivity::g_paints.load(), mvactivity::g_idlePasses.load(),
                            mvactivity::g_timers.load()};
}

MvWindowPaints MvGetWindowPaints(HWND hWnd)
{
    const QWidget* top = nullptr;
    if (auto rec = mvwin::FindWnd(hWnd)) {
        std::lock_guard<std::recursive_mutex> g(rec->lock);
        if (QWidget* w = rec->outer ? rec->outer : rec->client)
            top = w->window();
    }
    if (!top)
        return {};
    std::lock_guard<std::mutex> g(mvactivity::g_windowPaintsLock);
    const auto it = mvactivity::g_windowPaints.find(top);
    if (it == mvactivity::g_windowPaints.end())
        return {};
    MvWindowPaints p = it->second;
    const qreal scale = top->devicePixelRatioF();
    p.atSize = p.width == static_cast<int>(std::lround(top->width() * scale)) &&
               p.height == static_cast<int>(std::lround(top->height() * scale));
    return p;
}

void MvCountActivity(MvActivity what)
{
    switch (what) {
    case MvActivity::paint:
        ++mvactivity::g_paints;
        break;
    case MvActivity::idlePass:
        ++mvactivity::g_idlePasses;
        break;
    case MvActivity::timer:
        ++mvactivity::g_timers;
        break;
    }
}
