// The thumbnail worker on real folders: order of making, stops, folder changes and ending.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browser/ThumbWorker.h"
#include "platform/Afx.h"
#include "tests/browser/BrowserFixtures.h"
#include "tests/common/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace browsertest;

// A folder of n pictures of one colour (small unless a side is given), named p0000.bmp ...; the
// first one is written, the others are copies of it.
std::vector<CString> MakeFolder(const std::string& dir, int n, Bgr colour, int side = 8)
{
    std::vector<CString> names;
    char name[32];
    std::snprintf(name, sizeof name, "p%04d.bmp", 0);
    EXPECT_TRUE(browsertest::WriteBmp(dir + "/" + name, side, side, colour));
    for (int i = 0; i < n; ++i) {
        std::snprintf(name, sizeof name, "p%04d.bmp", i);
        if (i > 0)
            fs::copy_file(dir + "/p0000.bmp", dir + "/" + name);
        names.emplace_back(name);
    }
    return names;
}

std::shared_ptr<const CThumbMaker> Maker(const std::string& root)
{
    return std::make_shared<CThumbMaker>(MakeMaker(root));
}

Bgr Centre(const ThumbCell& cell)
{
    return browsertest::PixelAt(cell.rows, cell.width, cell.height, 51, 51);
}

// Takes the worker's cells until the pass ends.
std::vector<CThumbWorker::Placed> TakeAll(CThumbWorker& worker)
{
    EXPECT_TRUE(worker.WaitIdle(INFINITE));
    return worker.TakeCells();
}

// Set by the worker's notify callback as its first cell is queued; the test waits on it.
struct FirstCell {
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    void Notify()
    {
        std::lock_guard<std::mutex> lock(m);
        ready = true;
        cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [this] { return ready; });
    }
};

TEST(ThumbWorker, ItemsScrolledToMidPassAreMadeNext)
{
    const std::string dir = mvtest::MakeTempDir("Many");
    const std::vector<CString> names = MakeFolder(dir, 2000, kRed);
    const std::string root = mvtest::MakeTempDir("root") + "/ThumDB";
    CThumbWorker* self = nullptr;
    std::atomic<int> notified{0};
    // The scroll happens the moment the first cell is finished: deterministic, mid-pass.
    CThumbWorker worker([&] {
        if (notified++ == 0)
            self->SetFirstVisibleItem(1500);
    });
    self = &worker;
    ASSERT_TRUE(worker.Start());
    worker.RequestPass(dir.c_str(), names, Maker(root));
    const std::vector<CThumbWorker::Placed> cells = TakeAll(worker);
    ASSERT_EQ(cells.size(), 2000u);
    std::vector<int> order;
    for (const auto& c : cells)
        order.push_back(c.index);
    EXPECT_EQ(order[0], 0);
    for (int i = 1; i <= 500; ++i)
        ASSERT_EQ(order[i], 1499 + i) << i; // 1500 ... 1999
    for (int i = 501; i < 2000; ++i)
        ASSERT_EQ(order[i], i - 500) << i; // then 1 ... 1499, wrapped
    for (const auto& c : cells)
        ASSERT_TRUE(browsertest::Near(Centre(c.cell), kRed));

    // The next pass over the same folder reads the records; a first visible item past the end
    // starts from item 0.
    worker.SetFirstVisibleItem(5000);
    worker.RequestPass(dir.c_str(), names, Maker(root));
    const auto again = TakeAll(worker);
    ASSERT_EQ(again.size(), 2000u);
    EXPECT_EQ(again.front().index, 0);
    EXPECT_EQ(again.back().index, 1999);
}

TEST(ThumbWorker, AFolderChangeMidPassShowsNoCellOfTheOldFolder)
{
    // Small pictures leave finished cells waiting in the queue; large ones on several decoders
    // leave items in work at the stop.
    struct Case {
        int count;
        int side;
        int decoders; // 0: as many as the panel's
    };
    for (const Case& c : {Case{2000, 8, 0}, Case{60, 600, 4}}) {
        const std::string red = mvtest::MakeTempDir("Red");
        const std::string blue = mvtest::MakeTempDir("Blue");
        const std::vector<CString> redNames = MakeFolder(red, c.count, kRed, c.side);
        const std::vector<CString> blueNames = MakeFolder(blue, 30, kBlue);
        const std::string root = mvtest::MakeTempDir("root") + "/ThumDB";

        FirstCell first;
        CThumbWorker worker([&] { first.Notify(); }, c.decoders);
        ASSERT_TRUE(worker.Start());
        worker.RequestPass(red.c_str(), redNames, Maker(root));
        first.Wait();
        // The stop drops the waiting cells and the items in work, and the pass ends early.
        worker.StopPass();
        EXPECT_FALSE(worker.IsBusy());
        EXPECT_TRUE(worker.TakeCells().empty());
        // The red pass was cut short: most of its records were never made, and none is made
        // once the stop has returned.
        const auto redCache = Maker(root)->GetThumbCacheFolder(red.c_str());
        const auto records = [&] {
            return std::distance(fs::directory_iterator(redCache.GetString()), fs::directory_iterator());
        };
        const auto redRecords = records();
        EXPECT_GE(redRecords, 1);
        EXPECT_LT(redRecords, c.count);
        worker.RequestPass(blue.c_str(), blueNames, Maker(root));
        const auto cells = TakeAll(worker);
        ASSERT_EQ(cells.size(), 30u);
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(cells[i].index, i);
            EXPECT_TRUE(browsertest::Near(Centre(cells[i].cell), kBlue)) << i;
        }
        EXPECT_EQ(records(), redRecords);
    }
}

// Several decoders finish items out of order (large pictures between small ones); the cells still
// come in the order the worker chose, each with its own picture.
TEST(ThumbWorker, CellsOfSeveralDecodersComeInTheOrderAsked)
{
    const std::string dir = mvtest::MakeTempDir("Order");
    constexpr int kItems = 16;
    std::vector<CString> names;
    std::vector<Bgr> colours;
    for (int i = 0; i < kItems; ++i) {
        const Bgr colour{static_cast<uint8_t>(i * 15), static_cast<uint8_t>(255 - i * 15), 100};
        const std::string name = "o" + std::to_string(100 + i) + ".bmp";
        const int side = i % 2 == 0 ? 800 : 8;
        ASSERT_TRUE(browsertest::WriteBmp(dir + "/" + name, side, side, colour));
        names.emplace_back(name.c_str());
        colours.push_back(colour);
    }
    struct Case {
        int decoders;
        int firstVisible;
    };
    for (const Case& c : {Case{4, 0}, Case{3, 7}, Case{1, 7}}) {
        CThumbWorker worker({}, c.decoders);
        ASSERT_TRUE(worker.Start());
        worker.SetFirstVisibleItem(c.firstVisible);
        worker.RequestPass(dir.c_str(), names, Maker(mvtest::MakeTempDir("root") + "/ThumDB"));
        const auto cells = TakeAll(worker);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(kItems)) << c.decoders;
        for (int i = 0; i < kItems; ++i) {
            const int expected = (c.firstVisible + i) % kItems; // from the first in view, wrapping
            ASSERT_EQ(cells[i].index, expected) << c.decoders << " decoders, cell " << i;
            EXPECT_TRUE(browsertest::Near(Centre(cells[i].cell), colours[expected])) << expected;
        }
    }
}

TEST(ThumbWorker, UnreadableAndUnnamedItemsKeepTheirPlaceholders)
{
    const std::string dir = mvtest::MakeTempDir("Mixed");
    std::vector<CString> names = MakeFolder(dir, 4, kRed);
    ASSERT_TRUE(mvtest::WriteFile(dir + "/p0001.bmp", "BM broken"));
    names[2] = "";
    names.push_back("gone.bmp");
    CThumbWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.RequestPass(dir.c_str(), names, Maker(mvtest::MakeTempDir("root") + "/ThumDB"));
    const auto cells = TakeAll(worker);
    std::vector<int> made;
    for (const auto& c : cells)
        made.push_back(c.index);
    EXPECT_EQ(made, (std::vector<int>{0, 3}));
    // An empty folder is a pass with nothing to make.
    worker.RequestPass(dir.c_str(), {}, Maker(mvtest::MakeTempDir("root") + "/ThumDB"));
    EXPECT_TRUE(TakeAll(worker).empty());
}

TEST(ThumbWorker, AStopRunsNoQueuedMessageInsideItsWait)
{
    const std::string dir = mvtest::MakeTempDir("Queue");
    const std::vector<CString> names = MakeFolder(dir, 500, kRed);
    CThumbWorker worker;
    ASSERT_TRUE(worker.Start());
    worker.RequestPass(dir.c_str(), names, Maker(mvtest::MakeTempDir("root") + "/ThumDB"));
    constexpr UINT kCommand = WM_APP + 7;
    ASSERT_TRUE(PostThreadMessage(GetCurrentThreadId(), kCommand, 42, 0));
    worker.StopPass();
    // The command posted before the stop is still waiting, to run after it.
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, kCommand, kCommand, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_FALSE(worker.IsBusy());
}

TEST(ThumbWorker, DestroyingTheOwnerMidPassEndsTheWorkerFirst)
{
    const std::string dir = mvtest::MakeTempDir("Close");
    const std::vector<CString> names = MakeFolder(dir, 1000, kRed);
    struct Owner {
        std::vector<int> seen; // touched by the notify callback: freed memory would show under ASan
        CThumbWorker worker{[this] { seen.push_back(1); }};
    };
    for (int round = 0; round < 3; ++round) {
        auto owner = std::make_unique<Owner>();
        ASSERT_TRUE(owner->worker.Start());
        owner->worker.RequestPass(dir.c_str(), names, Maker(mvtest::MakeTempDir("root") + "/ThumDB"));
        if (round > 0)
            owner->worker.TakeCells();
        owner.reset(); // the worker's destructor ends the thread before the owner's members go
    }
    // A worker that never started ends without waiting.
    CThumbWorker idle;
    idle.StopPass();
    idle.StopWorker();
    EXPECT_FALSE(idle.IsStarted());
}

} // namespace
