#include "platform/window/Activity.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <atomic>

#include "platform/window/WndImpl.h"

namespace mvactivity {
namespace {

std::atomic<long> g_paints{0};
std::atomic<long> g_idlePasses{0};
std::atomic<long> g_timers{0};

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
        return false;
    }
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
