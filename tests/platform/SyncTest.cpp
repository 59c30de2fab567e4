/*
 * Tests events, semaphores, locks, interlocked operations and thread handles with real threads.
 * Workers report through atomics, and the test either joins them or polls with a generous limit,
 * so a slow machine delays a result rather than changing it. Short time-outs are used where a wait
 * is expected to fail, and a wait of zero asks for the present state. Such a test is not free of
 * effect, as a successful wait uses up an auto-reset signal or one semaphore count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/base/Thread.h"

namespace synctest {

// Waits for cond to hold, up to a minute: a busy machine may keep a thread off the processor a while.
template <typename Fn> bool Eventually(Fn cond)
{
    // 12000 rounds of 5 ms make the minute.
    for (int i = 0; i < 12000 && !cond(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The condition is evaluated once more even after it has held, so it must be repeatable and
    // stay true once met.
    return cond();
}

// Whole milliseconds, rounded down, so the result never overstates the time; the steady clock
// ignores changes to the system time.
long long ElapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

} // namespace synctest

TEST(Sync, AutoResetEventWakesOneWaiterPerSignal)
{
    // The first FALSE selects auto-reset, the second an unsignalled start.
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(ev, INFINITE) == WAIT_OBJECT_0)
                ++woken;
        });
    for (int signals = 1; signals <= 3; ++signals) {
        // The next signal is sent only after this one has been taken. Setting an event that is
        // already signalled adds nothing, so two quick calls could count as one and leave a waiter
        // blocked.
        SetEvent(ev);
        ASSERT_TRUE(synctest::Eventually([&] { return woken >= signals; }));
        EXPECT_EQ(woken, signals) << "one signal woke more than one waiter";
    }
    for (auto& t : waiters)
        t.join();
    // As many signals as waiters and every wait consumed one: a signal that had woken two waiters
    // would have left the last one standing.
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    CloseHandle(ev);
}

TEST(Sync, ManualResetEventReleasesEveryWaiterUntilReset)
{
    // The order is the reverse of CreateEvent: the initial state first, then manual reset.
    CEvent ev(FALSE, TRUE);
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (ev.Lock())
                ++woken;
        });
    // The signal stays set, so a thread that reaches its wait only after this call gets through
    // too.
    ev.SetEvent();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(woken, 3);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0); // still signalled
    ev.ResetEvent();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
}

TEST(Sync, TimeOuts)
{
    HANDLE ev = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);

    // A timed wait lasts at least its time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 60), WAIT_TIMEOUT);
    EXPECT_GE(synctest::ElapsedMs(start), 60);

    // Zero time-outs only test: the loop goes round several times before another thread sets the
    // signal (it waits for those rounds), then sees the signal and takes it once.
    std::atomic<int> spins{0};
    std::thread setter([&] {
        synctest::Eventually([&] { return spins >= 3; });
        SetEvent(ev);
    });
    // Were a zero time-out to block, the setter would give up after its minute and signal anyway,
    // so the test would fail on the count below instead of hanging.
    while (WaitForSingleObject(ev, 0) == WAIT_TIMEOUT)
        ++spins;
    setter.join();
    EXPECT_GE(spins, 3) << "a zero time-out waited for the signal";
    // The wait that ended the loop used up the signal.
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);

    CloseHandle(ev);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_FAILED); // closed
    // A null handle fails at once, even with an endless time-out.
    EXPECT_EQ(WaitForSingleObject(nullptr, INFINITE), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(ev));
}

TEST(Sync, SemaphoreCountsAndRefusesOverRelease)
{
    HANDLE sem = CreateSemaphore(nullptr, 0, 5, nullptr);
    ASSERT_NE(sem, nullptr);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // Refused as a whole: the next release reports a previous count of 0, so nothing was added.
    EXPECT_FALSE(ReleaseSemaphore(sem, 6, &previous));
    EXPECT_TRUE(ReleaseSemaphore(sem, 2, &previous));
    EXPECT_EQ(previous, 0);
    // 2 + 3 reaches the maximum of 5 exactly.
    EXPECT_TRUE(ReleaseSemaphore(sem, 3, &previous));
    EXPECT_EQ(previous, 2);
    EXPECT_FALSE(ReleaseSemaphore(sem, 1, nullptr)); // already at its maximum
    // Exactly five waits succeed, so the refused releases left the count alone.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
    // A starting count above the maximum gives no semaphore.
    EXPECT_EQ(CreateSemaphore(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(sem);

    // A worker started pass by pass, as the thumbnail browser drives it.
    CSemaphore requests(0, 5);
    CEvent idle(TRUE, TRUE);
    std::atomic<bool> quit{false};
    std::atomic<int> passes{0};
    std::thread worker([&] {
        for (;;) {
            requests.Lock();
            if (quit)
                break;
            // Counted before idle is set, so whoever wakes on idle sees the new number.
            ++passes;
            idle.SetEvent();
        }
    });
    for (int i = 1; i <= 3; ++i) {
        // Reset before the request, because a later reset could wipe out the worker's signal, and
        // without one the wait would return on the signal of the pass before.
        idle.ResetEvent();
        requests.Unlock();
        EXPECT_EQ(WaitForSingleObject(idle, 2000), WAIT_OBJECT_0);
        EXPECT_EQ(passes, i);
    }
    // Set before the release: a worker woken first could miss it, count another pass and block
    // again, and the join would never return.
    quit = true;
    requests.Unlock();
    worker.join();
}

TEST(Sync, CriticalSectionExcludesAndIsRecursive)
{
    CCriticalSection cs;
    long counter = 0; // plain: only the lock protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // Taken on construction and released at the end of each round, so the four threads
                // interleave; 4 * 20000 gives the 80000 below.
                CSingleLock lock(&cs, TRUE);
                ++counter;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 80000);

    CSingleLock outer(&cs, TRUE);
    EXPECT_TRUE(outer.IsLocked());
    {
        CSingleLock inner(&cs, TRUE); // the same thread may take it again
        EXPECT_TRUE(inner.IsLocked());
    }
    std::atomic<int> otherGot{-1};
    // This has to be another thread, since the owner would simply get the lock again. It fails
    // after inner has gone, which shows that inner's release gave back only its own level.
    std::thread other([&] { otherGot = cs.Lock(30) ? 1 : 0; });
    other.join();
    EXPECT_EQ(otherGot, 0); // still held by this thread
    outer.Unlock();
    EXPECT_FALSE(outer.IsLocked());
}

TEST(Sync, InterlockedOperations)
{
    // Increment and decrement return the new value; the exchange calls return the old one.
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    // The new value comes before the one compared with, so this reads as: store 1 if v is 7.
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 7), 12); // no match: unchanged
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);
    int a = 0, b = 0;
    void* volatile p = &a;
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
    EXPECT_EQ(p, &b);

    volatile LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                InterlockedIncrement(&shared);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(shared, 40000);
}

namespace synctest {

// The parameter is a number carried in a pointer and is never dereferenced; it becomes the exit
// code.
DWORD ReturnParam(LPVOID p)
{
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(p));
}

// Passed to the thread by address, so it must outlive the thread's last access, the store to ran.
struct Block {
    CEvent go{FALSE, TRUE};
    std::atomic<bool> ran{false};
};

UINT WaitThenRun(LPVOID p)
{
    auto* b = static_cast<Block*>(p);
    b->go.Lock();
    b->ran = true;
    return 42;
}

} // namespace synctest

TEST(Threads, HandlesAreSignalledAtTheEndAndCarryTheExitCode)
{
    DWORD id = 0;
    HANDLE t =
        CreateThread(nullptr, 0, &synctest::ReturnParam, reinterpret_cast<LPVOID>(7), CREATE_SUSPENDED, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    // A thread that is suspended and has not begun to run also counts as active.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT); // held until resumed
    // The result is the suspend count before the call.
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0); // stays signalled
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_FALSE(CloseHandle(t));
}

TEST(Threads, AfxBeginThread)
{
    synctest::Block block;
    // Started suspended so that m_bAutoDelete can be cleared before the thread runs; otherwise the
    // object could be gone before its handle is read.
    CWinThread* th =
        AfxBeginThread(&synctest::WaitThenRun, &block, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(th, nullptr);
    th->m_bAutoDelete = FALSE;
    th->ResumeThread();
    EXPECT_EQ(WaitForSingleObject(th->m_hThread, 30), WAIT_TIMEOUT);
    block.go.SetEvent();
    EXPECT_EQ(WaitForSingleObject(th->m_hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(block.ran);
    DWORD code = 0;
    GetExitCodeThread(th->m_hThread, &code);
    EXPECT_EQ(code, 42u);
    // With auto-delete off, the object belongs to the caller.
    delete th;

    // An auto-deleting thread frees its object itself (ASan reports it otherwise).
    synctest::Block second;
    // Signalled beforehand, so the thread runs straight through. The returned pointer is only
    // compared with null, as its object may already have been deleted.
    second.go.SetEvent();
    ASSERT_NE(AfxBeginThread(&synctest::WaitThenRun, &second), nullptr);
    // Keeps second alive until the thread has made its last access to it.
    EXPECT_TRUE(synctest::Eventually([&] { return second.ran.load(); }));
}
