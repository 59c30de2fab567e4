/*
 * Provides events, semaphores, threads and waits through handles, plus atomic operations and lock
 * classes. A handle is the address of a reference-counted object listed in one shared set, and
 * each call looks it up there before using it. One mutex guards the set and the state of these
 * objects; a change that can let a waiter through notifies one shared condition, and each waiter
 * then checks its own object again. Critical sections stand apart and use a mutex of their own.
 * CSingleLock releases what it still holds when it is destroyed.
 */
#include "platform/base/Sync.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <system_error>
#include <unordered_set>

#include "platform/base/Exceptions.h"
#include "platform/base/Thread.h"

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

namespace mvsync {

// Every waitable object changes state under one lock and wakes its waiters through one condition;
// the program has a handful of threads, so this costs nothing and keeps waits simple.
struct Shared {
    std::mutex lock;
    std::condition_variable changed;
    // The objects that exist now; an address not in here is not a valid handle.
    std::unordered_set<struct KernelObject*> live;
};

// Every return of a thread from a wait or a sleep of the layer, spurious ones of the shared
// condition included: what an idle program should not do.
std::atomic<long long> g_wakeUps{0};

// Never destroyed: detached threads may still finish while the process exits.
Shared& S()
{
    static Shared* s = new Shared;
    return *s;
}

// Signalled and Acquire are called with the shared lock held. Checking and taking therefore form
// one step, and two waiters cannot both take a single signal.
struct KernelObject {
    virtual ~KernelObject() = default;
    virtual bool Signalled() const = 0;
    virtual void Acquire() {} // the effect of a successful wait
    int refs = 1;
};

// An automatic event closes again as soon as one wait succeeds; a manual one stays open until
// ResetEvent.
struct EventObject : KernelObject {
    bool manual = false;
    bool state = false;
    bool Signalled() const override { return state; }
    void Acquire() override
    {
        if (!manual)
            state = false;
    }
};

struct SemaphoreObject : KernelObject {
    LONG count = 0;
    LONG maximum = 1;
    bool Signalled() const override { return count > 0; }
    void Acquire() override { --count; }
};

// Once finished is set it stays set, so any number of waits on an ended thread succeed.
struct ThreadObject : KernelObject {
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD suspendCount = 0;
    bool Signalled() const override { return finished; }
};

// Call with the lock held.
KernelObject* Find(HANDLE h)
{
    auto* k = static_cast<KernelObject*>(h);
    // The address is only compared here; it is not dereferenced until it is known to be live.
    return S().live.count(k) ? k : nullptr;
}

// The dynamic_cast also refuses a handle of another kind, so SetEvent on a semaphore returns
// FALSE.
template <typename T> T* FindAs(HANDLE h)
{
    return dynamic_cast<T*>(Find(h));
}

// Takes the lock itself, so it must not be called with the lock held. The object should be filled
// in first.
HANDLE Register(KernelObject* k)
{
    std::lock_guard<std::mutex> hold(S().lock);
    S().live.insert(k);
    return k;
}

// Call with the lock held.
void Release(KernelObject* k)
{
    if (--k->refs == 0) {
        // Leaves the set before the delete, so no lookup can find a freed object.
        S().live.erase(k);
        delete k;
    }
}

std::atomic<DWORD> g_nextThreadId{1};
// 0 means that this thread has no number yet; numbers start at 1.
thread_local DWORD t_threadId = 0;

} // namespace mvsync

// The name and security arguments are ignored: each call makes a separate event, even for the same
// name.
HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCTSTR)
{
    auto* e = new mvsync::EventObject;
    e->manual = manualReset != FALSE;
    e->state = initialState != FALSE;
    return mvsync::Register(e);
}

BOOL SetEvent(HANDLE event)
{
    std::lock_guard<std::mutex> hold(mvsync::S().lock);
    auto* e = mvsync::FindAs<mvsync::EventObject>(event);
    if (!e)
        return FALSE;
    e->state = true;
    // Waiters on all objects share the condition, so notify_one could wake a thread waiting for
    // something else. For an automatic event the first waiter to get the lock takes the signal and
    // the others wait on. Setting an event twice before a wait still lets only one through.
    mvsync::S().changed.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    std::lock_guard<std::mutex> hold(mvsync::S().lock);
    auto* e = mvsync::FindAs<mvsync::EventObject>(event);
    if (!e)
        return FALSE;
    e->state = false;
    return TRUE;
}

HANDLE CreateSemaphore(void*, LONG initialCount, LONG maximumCount, LPCTSTR)
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount)
        return nullptr;
    auto* s = new mvsync::SemaphoreObject;
    s->count = initialCount;
    s->maximum = maximumCount;
    return mvsync::Register(s);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount)
{
    std::lock_guard<std::mutex> hold(mvsync::S().lock);
    auto* s = mvsync::FindAs<mvsync::SemaphoreObject>(semaphore);
    // Comparing with the room left avoids overflow in count + releaseCount. With count 2 and
    // maximum 3, releasing 2 fails because 2 > 1, and count stays 2.
    if (!s || releaseCount <= 0 || releaseCount > s->maximum - s->count)
        return FALSE;
    if (previousCount)
        *previousCount = s->count;
    s->count += releaseCount;
    mvsync::S().changed.notify_all();
    return TRUE;
}

BOOL CloseHandle(HANDLE h)
{
    std::lock_guard<std::mutex> hold(mvsync::S().lock);
    mvsync::KernelObject* k = mvsync::Find(h);
    if (!k)
        return FALSE;
    // Drops only the handle's reference; a running thread or a wait in progress holds its own.
    mvsync::Release(k);
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD timeout)
{
    auto& s = mvsync::S();
    std::unique_lock<std::mutex> hold(s.lock);
    mvsync::KernelObject* k = mvsync::Find(h);
    if (!k)
        return WAIT_FAILED;
    ++k->refs; // a CloseHandle during the wait must not free the object under us
    bool ok = k->Signalled();
    // The deadline is fixed once, so wake-ups meant for other objects do not lengthen the wait:
    // with 100 ms and a wake-up after 40, about 60 remain. INFINITE does not use it, and a timeout
    // of 0 skips the loop and only tests.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    while (!ok && timeout != 0) {
        if (timeout == INFINITE)
            s.changed.wait(hold);
        else if (s.changed.wait_until(hold, until) == std::cv_status::timeout)
            timeout = 0; // a last look below
        ++mvsync::g_wakeUps;
        ok = k->Signalled();
    }
    if (ok)
        k->Acquire();
    // This may delete k, so the result is already in ok.
    mvsync::Release(k);
    return ok ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    // Counts a plain yield as well.
    ++mvsync::g_wakeUps;
}

long long MvThreadWakeUps()
{
    return mvsync::g_wakeUps.load();
}

DWORD GetCurrentThreadId()
{
    // Threads from CreateThread already have their number; others, such as the main thread, draw
    // one on their first call.
    if (mvsync::t_threadId == 0)
        mvsync::t_threadId = mvsync::g_nextThreadId++;
    return mvsync::t_threadId;
}

// Gives the new value, while InterlockedExchangeAdd gives the old one: adding 3 to 5 returns 5 and
// leaves 8.
LONG InterlockedIncrement(volatile LONG* t)
{
    return __atomic_add_fetch(t, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(volatile LONG* t)
{
    return __atomic_sub_fetch(t, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchange(volatile LONG* t, LONG v)
{
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchangeAdd(volatile LONG* t, LONG v)
{
    return __atomic_fetch_add(t, v, __ATOMIC_SEQ_CST);
}

// The exchange took place exactly when the result equals the comparand passed in. With *t at 5,
// comparand 5 and exchange 9, it returns 5 and stores 9; with comparand 4 it returns 5 and stores
// nothing.
LONG InterlockedCompareExchange(volatile LONG* t, LONG exchange, LONG comparand)
{
    __atomic_compare_exchange_n(t, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand; // on failure it now holds the value found
}

void* InterlockedExchangePointer(void* volatile* t, void* v)
{
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}

// ---- threads ------------------------------------------------------------------------------

HANDLE CreateThread(void*, SIZE_T, LPTHREAD_START_ROUTINE fn, LPVOID param, DWORD flags, DWORD* threadId)
{
    if (!fn)
        return nullptr;
    auto* t = new mvsync::ThreadObject;
    // Set before the thread starts, because the thread may finish and release its reference before
    // this function returns.
    t->refs = 2; // the handle and the running thread
    t->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    DWORD id = mvsync::g_nextThreadId++;
    HANDLE h = mvsync::Register(t);
    try {
        // Captures by value, since the detached thread can outlive this call.
        std::thread([t, fn, param, id] {
            mvsync::t_threadId = id;
            auto& s = mvsync::S();
            {
                std::unique_lock<std::mutex> hold(s.lock);
                // A suspended thread does start, but waits here until ResumeThread brings the
                // count to 0, before fn runs.
                s.changed.wait(hold, [t] { return t->suspendCount == 0; });
            }
            // fn runs without the lock, so it can use the functions here. The exit code and
            // finished are then set under one lock, so a waiter that sees the end also sees the
            // code.
            DWORD code = fn(param);
            std::lock_guard<std::mutex> hold(s.lock);
            t->exitCode = code;
            t->finished = true;
            s.changed.notify_all();
            mvsync::Release(t);
        }).detach();
    } catch (const std::system_error&) {
        std::lock_guard<std::mutex> hold(mvsync::S().lock);
        // No thread took its reference, so the count is set to 1 and the Release below frees the
        // object.
        t->refs = 1;
        mvsync::Release(t);
        return nullptr;
    }
    if (threadId)
        *threadId = id;
    return h;
}

// Returns the count before the call: 1 for the call that starts a suspended thread, 0 if it was
// already running, and -1 for a bad handle.
DWORD ResumeThread(HANDLE thread)
{
    std::lock_guard<std::mutex> hold(mvsync::S().lock);
    auto* t = mvsync::FindAs<mvsync::ThreadObject>(thread);
    if (!t)
        return static_cast<DWORD>(-1);
    DWORD previous = t->suspendCount;
    if (t->suspendCount > 0 && --t->suspendCount == 0)
        mvsync::S().changed.notify_all();
    return previous;
}

// Gives STILL_ACTIVE until the thread ends. fn may return that same value, so wait on the handle
// to be sure of the end.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode)
{
    std::lock_guard<std::mutex> hold(mvsync::S().lock);
    auto* t = mvsync::FindAs<mvsync::ThreadObject>(thread);
    if (!t || !exitCode)
        return FALSE;
    *exitCode = t->exitCode;
    return TRUE;
}

// ---- object wrappers ----------------------------------------------------------------------

CSyncObject::~CSyncObject()
{
    if (m_hObject)
        ::CloseHandle(m_hObject);
}

// A failed wait and a timeout both give FALSE.
BOOL CSyncObject::Lock(DWORD timeout)
{
    return ::WaitForSingleObject(m_hObject, timeout) == WAIT_OBJECT_0;
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCTSTR name, void* security)
{
    m_hObject = ::CreateEvent(security, manualReset, initiallyOwn, name);
}

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount, LPCTSTR name, void* security)
{
    m_hObject = ::CreateSemaphore(security, initialCount, maxCount, name);
    // CreateSemaphore returns null for counts out of range, such as an initial count above the
    // maximum; a constructor can report that only by throwing.
    if (!m_hObject)
        AfxThrowNotSupportedException();
}

struct CCriticalSection::Impl {
    // Recursive, so the owning thread may lock again, but it must unlock as many times before
    // another thread gets in.
    std::recursive_timed_mutex mutex;
};

CCriticalSection::CCriticalSection() : m_impl(new Impl) {}
CCriticalSection::~CCriticalSection() = default;

BOOL CCriticalSection::Lock(DWORD timeout)
{
    // INFINITE is a marker and not a length of time, so it takes the untimed path; 0 tries without
    // waiting.
    if (timeout == INFINITE) {
        m_impl->mutex.lock();
        return TRUE;
    }
    return m_impl->mutex.try_lock_for(std::chrono::milliseconds(timeout));
}

BOOL CCriticalSection::Unlock()
{
    m_impl->mutex.unlock();
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock) : m_object(object)
{
    if (initialLock)
        Lock();
}

CSingleLock::~CSingleLock()
{
    if (m_locked)
        Unlock();
}

BOOL CSingleLock::Lock(DWORD timeout)
{
    // A second Lock returns TRUE without locking the object again, so a single Unlock is enough.
    if (!m_object || m_locked)
        return m_locked;
    m_locked = m_object->Lock(timeout);
    return m_locked;
}

BOOL CSingleLock::Unlock()
{
    // m_locked is cleared only if the object's Unlock succeeds. When nothing was held, the call
    // changes nothing and returns TRUE.
    if (m_object && m_locked)
        m_locked = !m_object->Unlock();
    return !m_locked;
}
