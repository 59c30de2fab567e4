// The message queue: sending, posting, filters, timers and registered messages.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/window/WindowTestSupport.h"

using wintest::CTestWnd;

namespace {

// These tests drive a thread's message queue with sent, posted and timed messages and check what
// arrives, where and in which order. Most of them put a lambda in a test window's onMessage; it
// sets handled to claim a message, and its return value is what SendMessage gives back. Posted
// messages, timers and sends from other threads move only while the window's thread pumps, so
// those tests pump until a counter or flag shows the work is done. Data that two threads touch at
// once is atomic; the plain variables stay on one thread or are read after a join.
constexpr UINT kAdd = WM_USER + 1;
constexpr UINT kNested = WM_USER + 2;
constexpr UINT kRecord = WM_USER + 3;
constexpr UINT kWhichThread = WM_USER + 4;

} // namespace

TEST(SendMessage, ReturnsTheHandlersResultAndNestsOnOneThread)
{
    CTestWnd w;
    int depth = 0, maxDepth = 0;
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
        if (m == kAdd) {
            handled = true;
            return static_cast<LRESULT>(wp) + lp;
        }
        if (m == kNested) {
            handled = true;
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            // Sends to itself until the count runs out; each level adds one to the inner result.
            LRESULT r = wp == 0 ? 100 : w.SendMessage(kNested, wp - 1, 0) + 1;
            --depth;
            return r;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    EXPECT_EQ(w.SendMessage(kAdd, 40, 2), 42);
    // The count runs 5, 4, 3, 2, 1, 0, which is six nested calls. The innermost returns 100 and
    // the five around it add one each, giving 105.
    EXPECT_EQ(w.SendMessage(kNested, 5, 0), 105);
    EXPECT_EQ(maxDepth, 6);
    EXPECT_EQ(depth, 0);
    w.DestroyWindow();
    // The live handler would have answered 1 + 1 = 2, so 0 shows that it no longer runs once the
    // window is destroyed.
    EXPECT_EQ(::SendMessage(w.m_hWnd, kAdd, 1, 1), 0);
    EXPECT_FALSE(::PostMessage(reinterpret_cast<HWND>(0x12345), kAdd, 0, 0));
}

TEST(SendMessage, FromAWorkerRunsOnTheWindowsThreadAndWaits)
{
    CTestWnd w;
    DWORD uiThread = GetCurrentThreadId();
    std::atomic<DWORD> ranOn{0};
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (m != kWhichThread)
            return 0;
        handled = true;
        ranOn = GetCurrentThreadId();
        return static_cast<LRESULT>(wp) * 2;
    };
    ASSERT_TRUE(w.CreateTop());
    HWND h = w.m_hWnd;
    // Starts at a value the handler cannot produce for 21, so a send that never returned cannot
    // pass for an answer.
    std::atomic<LRESULT> result{-1};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = ::SendMessage(h, kWhichThread, 21, 0);
        done = true;
    });
    // The worker waits until this thread takes messages: once its message is in this thread's
    // queue, it has not come back; and it comes back with the handler's answer.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Polling the status takes nothing out of the queue, so the worker stays blocked in its send.
    // Pumping here would answer it and spoil the check on done below. The deadline keeps the loop
    // from spinning for ever if no message comes.
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) << "the worker's message never arrived";
    EXPECT_FALSE(done.load());
    // Pumping runs the handler on this thread, which releases the worker to store its result and
    // then set done. Joining before this would deadlock, since the worker waits for this thread.
    EXPECT_TRUE(wintest::PumpUntil([&] { return done.load(); }, 60000));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(ranOn.load(), uiThread);
    // Zero is the starting value, so this shows that the handler really stored a thread id.
    EXPECT_NE(ranOn.load(), 0u);
}

// Four workers send 50 messages each, so the handler runs 200 times, and with 7 as each answer the
// sum must be 1400. A lost or mixed-up reply would change the total.
TEST(SendMessage, ManyWorkersSendingAtOnceEachGetTheirResult)
{
    CTestWnd w;
    std::atomic<int> handled{0};
    w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& h) -> LRESULT {
        if (m == kAdd) {
            h = true;
            ++handled;
            return 7;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    HWND h = w.m_hWnd;
    std::vector<std::thread> workers;
    std::atomic<int> results{0};
    for (int i = 0; i < 4; ++i)
        workers.emplace_back([&] {
            for (int k = 0; k < 50; ++k)
                results += static_cast<int>(::SendMessage(h, kAdd, 0, 0));
        });
    // The count is complete as soon as the last handler has run, but its worker may not yet have
    // added the answer. That is why results is read only after the joins.
    EXPECT_TRUE(wintest::PumpUntil([&] { return handled.load() == 200; }));
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(results.load(), 200 * 7);
}

TEST(PostMessage, FromAThreadArrivesInOrder)
{
    CTestWnd w;
    // Needs no lock: the handler and the pump's predicate both run on the window's thread, and the
    // poster touches only the window handle.
    std::vector<WPARAM> seen;
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (m == kRecord) {
            handled = true;
            seen.push_back(wp);
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    HWND h = w.m_hWnd;
    constexpr int kCount = 2000;
    std::thread poster([h] {
        for (int i = 0; i < kCount; ++i)
            ::PostMessage(h, kRecord, static_cast<WPARAM>(i), 0);
    });
    EXPECT_TRUE(wintest::PumpUntil([&] { return seen.size() == kCount; }));
    poster.join();
    // Stops the test on a short list before the loop below indexes past its end.
    ASSERT_EQ(seen.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(seen[static_cast<size_t>(i)], static_cast<WPARAM>(i)) << "at " << i;
}

TEST(PostThreadMessage, ReachesAWorkersOwnLoopUntilQuit)
{
    // The id doubles as the ready signal. The two plain variables after it are written by the
    // worker and read here only after the join.
    std::atomic<DWORD> workerId{0};
    std::vector<WPARAM> got;
    int exitCode = -1;
    std::thread worker([&] {
        MSG msg;
        // Must come before the id is published: posting to a thread that has no queue yet fails.
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE); // makes the queue
        workerId = GetCurrentThreadId();
        // GetMessage returns zero when it takes WM_QUIT, and that message carries the exit code in
        // wParam. So the 9 given to PostQuitMessage is read from msg after the loop.
        while (GetMessage(&msg, nullptr, 0, 0)) {
            EXPECT_EQ(msg.hwnd, nullptr);
            got.push_back(msg.wParam);
            if (msg.wParam == 3)
                PostQuitMessage(9);
        }
        exitCode = static_cast<int>(msg.wParam);
    });
    while (!workerId.load())
        std::this_thread::yield();
    for (WPARAM i = 1; i <= 3; ++i)
        EXPECT_TRUE(PostThreadMessage(workerId, kRecord, i, 0));
    worker.join();
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 2, 3}));
    EXPECT_EQ(exitCode, 9);
    EXPECT_FALSE(PostThreadMessage(workerId, kRecord, 0, 0)) << "the queue ends with its thread";
}

TEST(PeekMessage, TakingOnlyPaintLeavesOtherMessagesQueued)
{
    CTestWnd w;
    int paints = 0;
    std::vector<WPARAM> records;
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (m == WM_PAINT) {
            ++paints;
            // Clears the update region. Without it the window would still need painting, WM_PAINT
            // would come up again and again, and the PeekMessage loop below would not end.
            w.ValidateRect(nullptr);
            handled = true;
        } else if (m == kRecord) {
            records.push_back(wp);
            handled = true;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    // Creating the window can leave paint messages behind; they are drained and the counter reset
    // so that only the Invalidate below counts.
    wintest::DrainMessages();
    paints = 0;
    w.PostMessage(kRecord, 1);
    w.Invalidate();
    w.PostMessage(kRecord, 2);
    MSG msg;
    while (PeekMessage(&msg, w.m_hWnd, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(paints, 1);
    EXPECT_TRUE(records.empty());
    // The others are still there, in their order.
    ASSERT_TRUE(PeekMessage(&msg, w.m_hWnd, kRecord, kRecord, PM_NOREMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    wintest::DrainMessages();
    EXPECT_EQ(records, (std::vector<WPARAM>{1, 2}));
    EXPECT_EQ(paints, 1);
}

TEST(PeekMessage, WindowAndRangeFiltersPickMessagesOutOfOrder)
{
    CTestWnd a, b;
    ASSERT_TRUE(a.CreateTop());
    ASSERT_TRUE(b.CreateTop());
    // Clears what creation left in the queue, since the cases with no window filter would pick it
    // up.
    wintest::DrainMessages();
    a.PostMessage(kRecord, 1);
    b.PostMessage(kRecord, 2);
    a.PostMessage(kAdd, 3);
    MSG msg;
    // A null window means no window filter, and a range of 0 to 0 means any message.
    struct Case {
        HWND hwnd;
        UINT lo, hi;
        bool found;
        WPARAM wParam;
    } cases[] = {
        {b.m_hWnd, 0, 0, true, 2},       // only b's message
        {a.m_hWnd, kAdd, kAdd, true, 3}, // a's later message, by range
        {a.m_hWnd, kNested, kNested, false, 0},
        {nullptr, 0, 0, true, 1}, // what is left, in order
        {nullptr, 0, 0, false, 0},
    };
    // The cases depend on their order, because each match is removed. From 1, 2, 3 the first case
    // takes 2, the second takes 3, the third finds nothing, the fourth takes 1 and the last finds
    // the queue empty.
    for (auto& c : cases) {
        BOOL got = PeekMessage(&msg, c.hwnd, c.lo, c.hi, PM_REMOVE);
        EXPECT_EQ(got != FALSE, c.found);
        if (got && c.found) {
            EXPECT_EQ(msg.wParam, c.wParam);
        }
    }
    a.DestroyWindow();
    b.DestroyWindow();
}

TEST(Timers, FireRepeatedlyUntilKilled)
{
    CTestWnd w;
    int ticks = 0;
    UINT_PTR lastId = 0;
    w.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool& handled) -> LRESULT {
        if (m == WM_TIMER) {
            ++ticks;
            lastId = wp;
            handled = true;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    EXPECT_EQ(w.SetTimer(77, 15), 77u);
    EXPECT_TRUE(wintest::PumpUntil([&] { return ticks >= 3; }));
    EXPECT_EQ(lastId, 77u);
    EXPECT_TRUE(w.KillTimer(77));
    EXPECT_FALSE(w.KillTimer(77));
    int after = ticks;
    // The predicate is never true, so the pump runs to its limit of 80, several times the timer's
    // 15 ms interval. A timer that was still alive would raise the count.
    wintest::PumpUntil([] { return false; }, 80);
    EXPECT_EQ(ticks, after);
}

TEST(Timers, SettingARunningTimerAgainTakesTheNewInterval)
{
    CTestWnd w;
    int ticks = 0;
    w.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m == WM_TIMER) {
            ++ticks;
            handled = true;
        }
        return 0;
    };
    ASSERT_TRUE(w.CreateTop());
    EXPECT_EQ(w.SetTimer(78, 60000), 78u);
    EXPECT_EQ(w.SetTimer(78, 15), 78u);
    // At the first interval of 60000 ms no tick could come in time, so two ticks within the limit
    // show that the second call replaced the interval.
    EXPECT_TRUE(wintest::PumpUntil([&] { return ticks >= 2; }, 2000));
    EXPECT_TRUE(w.KillTimer(78));
}

TEST(RegisteredMessages, SameNameSameNumberAndMapsRouteThem)
{
    UINT a = RegisterWindowMessage("MirovelTest.A");
    UINT b = RegisterWindowMessage("MirovelTest.B");
    EXPECT_EQ(RegisterWindowMessage("MirovelTest.A"), a);
    EXPECT_NE(a, b);
    // Registered messages are numbered from 0xC000 up, clear of the WM_USER numbers used above.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

namespace {

// The number is handed out at run time, so this is a variable and not a constant like the others.
// The message map below routes by it.
UINT g_registeredPing = RegisterWindowMessage("MirovelTest.Ping");

// Receives its messages through a message map instead of the onMessage lambda, and counts them for
// the test to check.
class CMapWnd : public CWnd {
public:
    int pings = 0;
    int sizes = 0;
    CSize lastSize;

protected:
    LRESULT OnPing(WPARAM wp, LPARAM)
    {
        ++pings;
        return static_cast<LRESULT>(wp) + 1;
    }
    // The map unpacks WM_SIZE before the call, so the width and height of the client area arrive
    // as separate numbers.
    void OnSize(UINT, int cx, int cy)
    {
        ++sizes;
        lastSize = CSize(cx, cy);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMapWnd, CWnd)
ON_REGISTERED_MESSAGE(g_registeredPing, &CMapWnd::OnPing)
ON_WM_SIZE()
END_MESSAGE_MAP()

} // namespace

TEST(MessageMaps, RegisteredMessagesAndCrackedParameters)
{
    CMapWnd w;
    ASSERT_TRUE(w.CreateEx(0, nullptr, "map", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    EXPECT_EQ(w.SendMessage(g_registeredPing, 41, 0), 42);
    EXPECT_EQ(w.pings, 1);
    EXPECT_GE(w.sizes, 1);
    CRect rc;
    w.GetClientRect(&rc);
    EXPECT_EQ(w.lastSize, rc.Size());
    w.MoveWindow(0, 0, 260, 170);
    w.GetClientRect(&rc);
    // The client area is expected to take the whole size given to MoveWindow, with nothing lost to
    // a border or caption.
    EXPECT_EQ(rc.Size(), CSize(260, 170));
    EXPECT_EQ(w.lastSize, CSize(260, 170));
}
