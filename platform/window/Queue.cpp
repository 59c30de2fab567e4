// Message queues: one per thread, posted messages in order, messages sent between threads, timers
// and WM_PAINT made when nothing else waits.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QPoint>
#include <QTimer>

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/window/Activity.h"
#include "platform/window/Wnd.h"
#include "platform/window/WndImpl.h"

namespace mvwin {

namespace {

// Guards the map of queues only; what is inside a queue is guarded by that queue's own mutex m.
std::mutex g_queuesMutex;
std::map<DWORD, std::shared_ptr<ThreadQueue>>& Queues()
{
    // Never deleted, so a QueueHolder destroyed late in the program's end still finds the map.
    static auto* queues = new std::map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *queues;
}

// Removes the thread's queue when the thread ends; whoever still waits on a message it was sent
// gets 0 rather than waiting forever.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> q;
    ~QueueHolder()
    {
        if (!q)
            return;
        {
            std::lock_guard<std::mutex> g(g_queuesMutex);
            auto it = Queues().find(q->tid);
            // The system may reuse a thread id, so the entry goes only if it still is this very
            // queue.
            if (it != Queues().end() && it->second == q)
                Queues().erase(it);
        }
        // The waiting items are moved out first, so that q->m is not held while each sender's
        // mutex is taken.
        std::deque<std::shared_ptr<SentItem>> pending;
        {
            std::lock_guard<std::mutex> g(q->m);
            pending.swap(q->incoming);
        }
        for (auto& item : pending) {
            std::lock_guard<std::mutex> g(item->sender->m);
            item->done = true;
            item->sender->cv.notify_all();
        }
    }
};
thread_local QueueHolder t_queue;

Clock::time_point g_start = Clock::now();

bool MatchesWindow(HWND msgWnd, HWND filter)
{
    if (!filter)
        return true;
    // The handle -1 asks for messages that belong to no window, while a null handle asks for
    // everything.
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
        return msgWnd == nullptr;
    return msgWnd == filter;
}

bool MatchesRange(UINT message, UINT lo, UINT hi)
{
    // Two zeros mean no range at all; otherwise both ends are included.
    if (lo == 0 && hi == 0)
        return true;
    return message >= lo && message <= hi;
}

std::mutex g_regMutex;
std::unordered_map<std::string, UINT>& Registered()
{
    static auto* names = new std::unordered_map<std::string, UINT>;
    return *names;
}

// Registered names get numbers from this range, which has room for 16384 of them.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;

} // namespace

DWORD NowMs()
{
    // Counted from the program's start and cut to 32 bits, so it wraps to 0 after about 49.7 days;
    // compare two times by their unsigned difference.
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - g_start).count());
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    // A thread's queue is made by the thread itself on first use; t_queue keeps it until the
    // thread ends.
    if (!t_queue.q) {
        auto q = std::make_shared<ThreadQueue>();
        q->tid = GetCurrentThreadId();
        std::lock_guard<std::mutex> g(g_queuesMutex);
        Queues()[q->tid] = q;
        t_queue.q = q;
    }
    return t_queue.q;
}

std::shared_ptr<ThreadQueue> QueueOf(DWORD tid)
{
    // The calling thread gets a queue made if it lacks one. Another thread's is only looked up, so
    // the result is null before that thread first needs its queue and after it has ended.
    if (tid == GetCurrentThreadId())
        return CurrentQueue();
    std::lock_guard<std::mutex> g(g_queuesMutex);
    auto it = Queues().find(tid);
    return it == Queues().end() ? nullptr : it->second;
}

bool IsGuiThread()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

std::atomic<DWORD> g_guiTid{0};

void WakeQueue(ThreadQueue& q)
{
    // The caller must not hold q.m, which is locked again below. The notification reaches a thread
    // waiting on the condition variable; the toolkit's thread sleeps in its event dispatcher
    // instead and needs wakeUp.
    q.cv.notify_all();
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    if (auto* disp = QAbstractEventDispatcher::instance(app->thread()))
        disp->wakeUp();
    // Messages sent to the toolkit's thread also run inside the toolkit's own nested loops
    // (menus, native dialogs), which do not take messages from our queue.
    bool hasSent;
    {
        std::lock_guard<std::mutex> g(q.m);
        hasSent = !q.incoming.empty();
    }
    if (hasSent && q.tid == g_guiTid.load()) {
        // The call runs later, when the queue may be gone, so the lambda keeps the thread id and
        // not a reference to q.
        DWORD tid = q.tid;
        QMetaObject::invokeMethod(
            app,
            [tid] {
                if (tid == GetCurrentThreadId())
                    RunIncomingSent();
            },
            Qt::QueuedConnection);
    }
}

void RunIncomingSent()
{
    // Each item leaves the queue before its window procedure runs, and no lock is held during the
    // call: the procedure may send, post or pump messages, which locks this queue again and can
    // enter this function a second time.
    auto q = CurrentQueue();
    for (;;) {
        std::shared_ptr<SentItem> item;
        {
            std::lock_guard<std::mutex> g(q->m);
            if (q->incoming.empty())
                return;
            item = q->incoming.front();
            q->incoming.pop_front();
            // A counter and not a flag, because handling one sent message can lead to handling
            // another inside it; InSendMessage reads it.
            ++q->handlingSent;
        }
        LRESULT r = CallWndProc(item->hwnd, item->message, item->wParam, item->lParam);
        {
            std::lock_guard<std::mutex> g(q->m);
            --q->handlingSent;
        }
        // The result and the done mark are written under the sender's mutex, the one its wait
        // uses, so a sender that sees done also sees the result.
        std::lock_guard<std::mutex> g(item->sender->m);
        item->result = r;
        item->done = true;
        item->sender->cv.notify_all();
    }
}

namespace {

// Takes the next message that matches, in the order: posted and input, quit, paint, timer.
// Messages sent by other threads run first, without being returned.
bool TakeMessage(ThreadQueue& q, MSG* out, HWND hWnd, UINT lo, UINT hi, bool remove)
{
    GiveBackNewerKeyState();
    RunIncomingSent();
    // A key the user typed goes to the window that has the keys when it is taken, as type-ahead
    // does: a command taken before it may have moved them (a menu's choice queued behind the keys
    // of a busy program).
    HWND focus = g_focus.load();
    // A focus window that is being destroyed or belongs to another thread is ignored, and the key
    // keeps the window it was queued for.
    if (auto rec = focus ? FindWnd(focus) : nullptr; !rec || rec->destroyed || rec->tid != q.tid)
        focus = nullptr;
    {
        std::lock_guard<std::mutex> g(q.m);
        // The oldest match wins, and messages the filter passes over keep their place. Typed keys
        // are given their new window before the filter is tested, so a caller asking for the focus
        // window's messages finds them; the change stays even when the message is not removed.
        for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
            if ((it->lPrivate & kTypedKey) && focus)
                it->hwnd = focus;
            if (MatchesWindow(it->hwnd, hWnd) && MatchesRange(it->message, lo, hi)) {
                *out = *it;
                if (remove) {
                    q.posted.erase(it);
                    NoteTakenKeyMessage(*out);
                }
                // Set on a mere look as well, so GetMessageTime and GetMessagePos answer for the
                // message last seen, removed or not.
                q.last = *out;
                return true;
            }
        }
        // Quit is a flag and not a queued message, so matching posted messages are handed out
        // before it. The window filter does not hold it back, but a message range without WM_QUIT
        // does, and then the flag stays set.
        if (q.quit && MatchesRange(WM_QUIT, lo, hi)) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, NowMs(), PointerNow()};
            if (remove)
                q.quit = false;
            q.last = *out;
            return true;
        }
    }
    if (MatchesRange(WM_PAINT, lo, hi)) {
        // Asked without q.m held; the lock is taken only to store the last message.
        if (HWND p = FindPaintWindow(q.tid, hWnd)) {
            // A paint message stays until the window is validated, so removing it changes nothing.
            *out = MSG{p, WM_PAINT, 0, 0, NowMs(), PointerNow()};
            std::lock_guard<std::mutex> g(q.m);
            q.last = *out;
            return true;
        }
    }
    if (MatchesRange(WM_TIMER, lo, hi)) {
        std::lock_guard<std::mutex> g(q.m);
        auto now = Clock::now();
        // Among several due timers the first in the list is taken, not the one that has waited
        // longest.
        for (auto& t : q.timers) {
            if (t.due <= now && MatchesWindow(t.hwnd, hWnd)) {
                *out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), NowMs(), PointerNow()};
                if (remove) {
                    // Counted from now and not from the missed time, so a busy program gets one
                    // message instead of a burst: a 100 ms timer due at 1000 but taken at 1350 is
                    // next due at 1450.
                    t.due = now + std::chrono::milliseconds(t.elapse);
                    MvCountActivity(MvActivity::timer);
                }
                q.last = *out;
                return true;
            }
        }
    }
    return false;
}

// The next timer the waiting caller could take (none when its filter leaves timers out).
std::optional<Clock::time_point> NextTimerDue(ThreadQueue& q, HWND hWnd, UINT lo, UINT hi)
{
    // The same filters as in TakeMessage, so that a wait does not end for a timer the caller could
    // not take.
    std::lock_guard<std::mutex> g(q.m);
    std::optional<Clock::time_point> next;
    if (!MatchesRange(WM_TIMER, lo, hi))
        return next;
    for (auto& t : q.timers)
        if (MatchesWindow(t.hwnd, hWnd) && (!next || t.due < *next))
            next = t.due;
    return next;
}

// Blocks until something may have arrived for the calling thread.
void WaitForWork(ThreadQueue& q, HWND hWnd = nullptr, UINT lo = 0, UINT hi = 0)
{
    // Fetched before the lock below, since NextTimerDue takes the same mutex, which must not be
    // locked twice by one thread.
    auto due = NextTimerDue(q, hWnd, lo, hi);
    if (IsGuiThread()) {
        QTimer wake;
        wake.setSingleShot(true);
        if (due) {
            // The cast drops the fraction: with 4.6 ms left it gives 4, and the 1 added below
            // makes the wake-up 5 ms, not earlier than the timer. Below one whole millisecond
            // there is no sleep and the caller simply looks again.
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*due - Clock::now()).count();
            if (ms <= 0)
                return;
            wake.start(static_cast<int>(ms) + 1);
        }
        // The toolkit's thread must wait here, not on the condition variable, or its native events
        // would not be handled. The local timer does nothing but end this wait; with no timer due
        // it is not started.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return;
    }
    std::unique_lock<std::mutex> lk(q.m);
    // Asks whether anything is there, not whether it passes the caller's filter; GetMessage tests
    // that itself on its next round.
    auto ready = [&] { return !q.posted.empty() || !q.incoming.empty() || q.quit; };
    if (due)
        q.cv.wait_until(lk, *due, ready);
    else
        q.cv.wait_for(lk, std::chrono::milliseconds(50), ready); // paint requests do not notify
}

// Lets the toolkit turn its events into our input messages before we look at the queue.
void PumpToolkit()
{
    // Toolkit events are handled on the application's thread alone; for other threads this does
    // nothing.
    if (!IsGuiThread())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Widgets of windows destroyed inside their own event handlers go now; the program never
    // runs the toolkit's own loop, which would otherwise do it.
    if (g_inWidgetEvent == 0)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void MarkQueuedKeysOlder()
{
    // Only messages that carry the kKeyModsPresent bit are marked. The tested range runs from
    // WM_KEYDOWN to WM_SYSKEYUP, so the character messages between them count too.
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    for (MSG& m : q->posted)
        if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP && (m.lParam & kKeyModsPresent))
            m.lParam |= kKeyStateOlder;
}

void TakeQueuedKeyReleases()
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    // The releases are noted in queue order, just as if TakeMessage had handed them out, but no
    // window receives them. Other messages keep their order.
    for (auto it = q->posted.begin(); it != q->posted.end();) {
        if (it->message == WM_KEYUP || it->message == WM_SYSKEYUP) {
            NoteTakenKeyMessage(*it);
            it = q->posted.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace mvwin

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    // With INFINITE the call fails only when the window or its thread's queue is not found, and
    // the result is then 0.
    SendMessageTimeout(hWnd, message, wParam, lParam, INFINITE, &result);
    return static_cast<LRESULT>(result);
}

BOOL SendMessageTimeout(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, UINT timeout,
                        DWORD_PTR* pResult)
{
    // Cleared first, so each way to fail leaves 0 behind.
    if (pResult)
        *pResult = 0;
    auto w = mvwin::FindWnd(hWnd);
    if (!w)
        return FALSE;
    // Within one thread the procedure is called directly, ahead of whatever is posted, and the
    // timeout plays no part.
    if (w->tid == GetCurrentThreadId()) {
        LRESULT r = mvwin::CallWndProc(hWnd, message, wParam, lParam);
        if (pResult)
            *pResult = static_cast<DWORD_PTR>(r);
        return TRUE;
    }
    auto target = mvwin::QueueOf(w->tid);
    if (!target)
        return FALSE;
    // The sender needs a queue of its own, because the answer is signalled through that queue's
    // mutex and condition variable.
    auto self = mvwin::CurrentQueue();
    auto item = std::make_shared<mvwin::SentItem>();
    item->hwnd = hWnd;
    item->message = message;
    item->wParam = wParam;
    item->lParam = lParam;
    item->sender = self;
    {
        std::lock_guard<std::mutex> g(target->m);
        target->incoming.push_back(item);
    }
    mvwin::WakeQueue(*target);
    auto deadline = mvwin::Clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        // Messages sent to us while we wait run now, so two threads sending to each other go on.
        mvwin::RunIncomingSent();
        std::unique_lock<std::mutex> lk(self->m);
        if (item->done)
            break;
        // Wakes for the answer or for a message sent to this thread; in the second case the loop
        // goes round and runs that message before waiting again.
        auto ready = [&] { return item->done || !self->incoming.empty(); };
        if (timeout == INFINITE) {
            self->cv.wait(lk, ready);
        } else if (!self->cv.wait_until(lk, deadline, ready)) {
            // The own lock is let go before the target's is taken; two threads giving up on each
            // other at once could otherwise block each other for good.
            lk.unlock();
            // Too late: withdraw the message if it has not started.
            std::lock_guard<std::mutex> g(target->m);
            auto& in = target->incoming;
            for (auto it = in.begin(); it != in.end(); ++it)
                if (*it == item) {
                    in.erase(it);
                    break;
                }
            // If the receiver has already begun, it carries on and its answer goes unread; the
            // shared item stays alive until both sides have dropped it.
            return FALSE;
        }
        if (item->done)
            break;
    }
    if (pResult)
        *pResult = static_cast<DWORD_PTR>(item->result);
    return TRUE;
}

BOOL InSendMessage()
{
    auto q = mvwin::CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    // Direct calls within one thread do not go through the incoming list, so they do not count
    // here.
    return q->handlingSent > 0;
}

namespace {

BOOL PostToQueue(const std::shared_ptr<mvwin::ThreadQueue>& q, HWND hWnd, UINT message, WPARAM wParam,
                 LPARAM lParam)
{
    if (!q)
        return FALSE;
    const POINT pointer = mvwin::PointerNow();
    {
        std::lock_guard<std::mutex> g(q->m);
        // The time and pointer position are those of posting, not of taking; GetMessageTime and
        // GetMessagePos report them later.
        q->posted.push_back(MSG{hWnd, message, wParam, lParam, mvwin::NowMs(), pointer});
    }
    mvwin::WakeQueue(*q);
    return TRUE;
}

} // namespace

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a window the message goes to the calling thread itself. DispatchMessage drops such
    // messages, so the thread's own loop has to look for them.
    if (!hWnd)
        return PostToQueue(mvwin::CurrentQueue(), nullptr, message, wParam, lParam);
    auto w = mvwin::FindWnd(hWnd);
    if (!w)
        return FALSE;
    if (w->tid == GetCurrentThreadId())
        return PostToQueue(mvwin::CurrentQueue(), hWnd, message, wParam, lParam);
    return PostToQueue(mvwin::QueueOf(w->tid), hWnd, message, wParam, lParam);
}

void mvwin::PostInput(HWND h, UINT message, WPARAM wParam, LPARAM lParam, const QPoint& screenPos)
{
    auto q = CurrentQueue();
    {
        std::lock_guard<std::mutex> g(q->m);
        MSG m{h, message, wParam, lParam, NowMs(), {screenPos.x(), screenPos.y()}, 0};
        // Marks the key so that TakeMessage may still send it to whichever window has the focus
        // when it is taken.
        if (message >= WM_KEYFIRST && message <= WM_KEYLAST)
            m.lPrivate |= kTypedKey;
        // A move replaces the previous one only if that is the very last message and for the same
        // window. Move, move, press, move becomes move, press, move, so the position before a
        // press is not lost.
        if (message == WM_MOUSEMOVE && !q->posted.empty() && q->posted.back().message == WM_MOUSEMOVE &&
            q->posted.back().hwnd == h)
            q->posted.back() = m;
        else
            q->posted.push_back(m);
    }
    WakeQueue(*q);
}

void mvwin::TakeQueuedMouseToCapture(HWND hCapture)
{
    auto rec = FindWnd(hCapture);
    if (!rec || !rec->client)
        return;
    // Worked out before the queue is locked; the loop below needs it to turn screen positions into
    // client ones.
    const POINT origin = ClientOriginOnScreen(*rec);
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    for (MSG& m : q->posted) {
        // Stays 0 for a message that is to be left alone. Button presses are not listed below, so
        // they still go to the window they were made for.
        UINT client = 0;
        switch (m.message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            // Client messages already meant for the capturing window are right as they are; frame
            // messages are converted whichever window they name.
            if (m.hwnd != hCapture)
                client = m.message;
            break;
        case WM_NCMOUSEMOVE:
            client = WM_MOUSEMOVE;
            break;
        case WM_NCLBUTTONUP:
            client = WM_LBUTTONUP;
            break;
        default:
            break;
        }
        if (!client || !m.hwnd)
            continue;
        // A frame's message carries a hit-test code: its keys are those held now, less the
        // released button.
        if (m.message == WM_NCMOUSEMOVE || m.message == WM_NCLBUTTONUP)
            m.wParam = KeyFlagsNow() & ~static_cast<WPARAM>(client == WM_LBUTTONUP ? MK_LBUTTON : 0);
        m.hwnd = hCapture;
        m.message = client;
        // Going through SHORT keeps the sign of points left of or above the client area: x 90 with
        // an origin of 100 gives -10, stored as 0xFFF6.
        m.lParam = MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(m.pt.x - origin.x)),
                              static_cast<WORD>(static_cast<SHORT>(m.pt.y - origin.y)));
    }
}

void mvwin::HoldKey(UINT message, WPARAM wParam, LPARAM lParam, const QPoint& screenPos)
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    // Kept apart from the posted messages and without a window, so TakeMessage does not see the
    // key until GiveQueuedKeysTo names one.
    q->held.push_back(MSG{nullptr, message, wParam, lParam, NowMs(), {screenPos.x(), screenPos.y()}, kTypedKey});
}

void mvwin::GiveQueuedKeysTo(HWND hWnd)
{
    auto q = CurrentQueue();
    std::vector<HWND> targets;
    bool gave = false;
    {
        std::lock_guard<std::mutex> g(q->m);
        if (!hWnd) {
            q->held.clear(); // nobody takes keys
            return;
        }
        // Typed before anything the window has queued since: they come first.
        for (auto it = q->held.rbegin(); it != q->held.rend(); ++it) {
            // Walking backwards while pushing to the front keeps the typing order: held A, B
            // before a posted X becomes A, B, X.
            q->posted.push_front(*it);
            q->posted.front().hwnd = hWnd;
        }
        // Noted before the list is emptied, since the wake-up has to wait until the lock is
        // released.
        gave = !q->held.empty();
        q->held.clear();
        for (const MSG& m : q->posted)
            if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST && m.hwnd)
                targets.push_back(m.hwnd);
    }
    if (gave)
        WakeQueue(*q);
    // The handles were copied so that IsWindow is asked without the lock. The queue is then locked
    // again and searched afresh, because positions in it may have changed meanwhile.
    std::vector<HWND> gone;
    for (HWND h : targets)
        if (!IsWindow(h))
            gone.push_back(h);
    if (gone.empty())
        return;
    std::lock_guard<std::mutex> g(q->m);
    // Keys queued for windows that no longer exist pass to hWnd; those for living windows stay
    // where they are.
    for (MSG& m : q->posted)
        if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST &&
            std::find(gone.begin(), gone.end(), m.hwnd) != gone.end())
            m.hwnd = hWnd;
}

void mvwin::NoteToolkitInput(UINT message, const QPoint& screenPos)
{
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    // Nothing is queued here: input the toolkit handled itself still updates the time and position
    // that GetMessageTime and GetMessagePos report.
    q->last = MSG{nullptr, message, 0, 0, NowMs(), {screenPos.x(), screenPos.y()}};
}

void mvwin::PostFront(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto q = CurrentQueue();
    {
        std::lock_guard<std::mutex> g(q->m);
        // Goes before everything already posted and takes over the pointer position of the last
        // message, not the present one.
        q->posted.push_front(MSG{h, message, wParam, lParam, NowMs(), q->last.pt});
    }
    WakeQueue(*q);
}

BOOL PostThreadMessage(DWORD idThread, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Fails for another thread that has no queue yet.
    return PostToQueue(mvwin::QueueOf(idThread), nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    auto q = mvwin::CurrentQueue();
    {
        std::lock_guard<std::mutex> g(q->m);
        // Calling this again before the quit message is taken only replaces the exit code; there
        // is still just one WM_QUIT.
        q->quit = true;
        q->quitCode = exitCode;
    }
    mvwin::WakeQueue(*q);
}

BOOL PeekMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    auto q = mvwin::CurrentQueue();
    // Toolkit events are turned into messages first, or fresh input would be missed by this look,
    // which does not wait.
    mvwin::PumpToolkit();
    MSG m{};
    if (!mvwin::TakeMessage(*q, &m, hWnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0))
        return FALSE;
    if (msg)
        *msg = m;
    return TRUE;
}

BOOL GetMessage(LPMSG msg, HWND hWnd, UINT filterMin, UINT filterMax)
{
    // The answer -1 for an unknown window counts as true in a plain test, so a loop has to check
    // for it separately.
    if (hWnd && hWnd != reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) && !mvwin::FindWnd(hWnd))
        return -1;
    auto q = mvwin::CurrentQueue();
    MSG m{};
    for (;;) {
        // Pumped on every round, because input that ended the wait may still have to become a
        // message.
        mvwin::PumpToolkit();
        if (mvwin::TakeMessage(*q, &m, hWnd, filterMin, filterMax, true))
            break;
        mvwin::WaitForWork(*q, hWnd, filterMin, filterMax);
    }
    if (msg)
        *msg = m;
    return m.message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage()
{
    auto q = mvwin::CurrentQueue();
    MSG m;
    mvwin::PumpToolkit();
    // Looks without removing, so the message is still there for the caller. A return does not
    // promise a message, since the wait can also end for other reasons.
    if (!mvwin::TakeMessage(*q, &m, nullptr, 0, 0, false))
        mvwin::WaitForWork(*q);
    return TRUE;
}

DWORD GetQueueStatus(UINT flags)
{
    auto q = mvwin::CurrentQueue();
    DWORD status = 0;
    {
        std::lock_guard<std::mutex> g(q->m);
        for (auto& m : q->posted) {
            if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST)
                status |= QS_KEY;
            else if (m.message == WM_MOUSEMOVE)
                status |= QS_MOUSEMOVE;
            else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
                status |= QS_MOUSEBUTTON;
            else
                status |= QS_POSTMESSAGE;
        }
        if (q->quit)
            status |= QS_POSTMESSAGE;
        if (!q->incoming.empty())
            status |= QS_SENDMESSAGE;
        // Due timers are reported but not restarted, so TakeMessage still finds them.
        auto now = mvwin::Clock::now();
        for (auto& t : q->timers)
            if (t.due <= now)
                status |= QS_TIMER;
    }
    if (mvwin::FindPaintWindow(q->tid, nullptr))
        status |= QS_PAINT;
    return status & flags;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // Must come before the test for a window: a thread timer has none, and its procedure would
    // otherwise not be called.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, mvwin::NowMs());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    return mvwin::CallWndProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

UINT RegisterWindowMessage(LPCTSTR name)
{
    if (!name || !*name)
        return 0;
    std::lock_guard<std::mutex> g(mvwin::g_regMutex);
    auto& names = mvwin::Registered();
    auto it = names.find(name);
    if (it != names.end())
        return it->second;
    // Names are not removed, so the count gives the next free number: the first name gets 0xC000,
    // the second 0xC001. A known name returned its old number above, and when the range is used up
    // the answer is 0.
    UINT next = mvwin::kFirstRegisteredMessage + static_cast<UINT>(names.size());
    if (next > mvwin::kLastRegisteredMessage)
        return 0;
    names.emplace(name, next);
    return next;
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc)
{
    std::shared_ptr<mvwin::ThreadQueue> q;
    if (hWnd) {
        auto w = mvwin::FindWnd(hWnd);
        if (!w)
            return 0;
        // The timer belongs to the window's thread, whichever thread sets it, and its messages are
        // made there.
        q = mvwin::QueueOf(w->tid);
    } else {
        q = mvwin::CurrentQueue();
    }
    if (!q)
        return 0;
    // The smallest interval is 10 ms, as on the platform the program was written for.
    constexpr UINT kMinElapse = 10;
    elapse = mv_max(elapse, kMinElapse);
    {
        std::lock_guard<std::mutex> g(q->m);
        if (!hWnd) {
            // A thread timer gets a new id unless it replaces one of the thread's own.
            bool found = false;
            for (auto& t : q->timers)
                if (!t.hwnd && t.id == idEvent)
                    found = true;
            if (!found) {
                // One above the highest id among the thread's timers: with 1 and 4 in use, asking
                // for 9 gives 5, while asking for 4 restarts timer 4. The caller must therefore
                // keep the returned id for KillTimer.
                UINT_PTR next = 1;
                for (auto& t : q->timers)
                    if (!t.hwnd && t.id >= next)
                        next = t.id + 1;
                idEvent = next;
            }
        }
        auto due = mvwin::Clock::now() + std::chrono::milliseconds(elapse);
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const mvwin::TimerRec& t) { return t.hwnd == hWnd && t.id == idEvent; });
        // Setting an existing timer again restarts its full interval, so repeated calls keep
        // putting it off.
        if (it != q->timers.end()) {
            it->elapse = elapse;
            it->proc = proc;
            it->due = due;
        } else {
            q->timers.push_back(mvwin::TimerRec{hWnd, idEvent, elapse, proc, due});
        }
    }
    // Woken only after the lock is let go: waking takes the same lock.
    mvwin::WakeQueue(*q);
    return idEvent;
}

BOOL KillTimer(HWND hWnd, UINT_PTR idEvent)
{
    std::shared_ptr<mvwin::ThreadQueue> q;
    if (hWnd) {
        auto w = mvwin::FindWnd(hWnd);
        q = w ? mvwin::QueueOf(w->tid) : nullptr;
    } else {
        q = mvwin::CurrentQueue();
    }
    if (!q)
        return FALSE;
    std::lock_guard<std::mutex> g(q->m);
    for (auto it = q->timers.begin(); it != q->timers.end(); ++it)
        if (it->hwnd == hWnd && it->id == idEvent) {
            // Timer messages are made only when taken, so a killed timer leaves none waiting in
            // the queue.
            q->timers.erase(it);
            return TRUE;
        }
    return FALSE;
}

void mvwin::DropWindowTimers(HWND h)
{
    // Works on the calling thread's queue, so it has to run on the thread that owns the window.
    // Posted messages go too, and none is later dispatched to the dead handle.
    auto q = CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    std::erase_if(q->timers, [h](const TimerRec& t) { return t.hwnd == h; });
    std::erase_if(q->posted, [h](const MSG& m) { return m.hwnd == h; });
}

DWORD GetMessageTime()
{
    auto q = mvwin::CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    return q->last.time;
}

DWORD GetMessagePos()
{
    auto q = mvwin::CurrentQueue();
    std::lock_guard<std::mutex> g(q->m);
    // Each coordinate is cut to 16 bits: -5 becomes 0xFFFB, so the reader must take the halves as
    // signed.
    return MAKELONG(static_cast<WORD>(q->last.pt.x), static_cast<WORD>(q->last.pt.y));
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer)
{
    // The leading :: picks the global function; without it the name would mean this member.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}
