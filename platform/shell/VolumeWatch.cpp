#include "platform/shell/VolumeWatch.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/shell/Volumes.h"
#include "platform/window/Messages.h"

namespace mvvolumewatch {

struct Watch {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    std::thread thread;
};

std::mutex g_mutex;
std::map<UINT_PTR, std::unique_ptr<Watch>>& Watches()
{
    static auto* watches = new std::map<UINT_PTR, std::unique_ptr<Watch>>;
    return *watches;
}
UINT_PTR g_nextId = 1;

std::set<std::string> MountPoints()
{
    std::set<std::string> points;
    for (const MvVolume& v : MvListVolumes())
        points.insert(v.mountPoint.GetString());
    return points;
}

void Run(Watch* w, HWND hWnd, UINT intervalMs, std::set<std::string> known)
{
    std::unique_lock<std::mutex> lock(w->m);
    while (!w->cv.wait_for(lock, std::chrono::milliseconds(intervalMs), [w] { return w->stop; })) {
        lock.unlock();
        const std::set<std::string> now = MountPoints();
        bool arrived = false;
        bool removed = false;
        for (const auto& p : now)
            arrived = arrived || !known.count(p);
        for (const auto& p : known)
            removed = removed || !now.count(p);
        known = now;
        if (arrived)
            ::PostMessage(hWnd, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
        if (removed)
            ::PostMessage(hWnd, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
        lock.lock();
    }
}

} // namespace mvvolumewatch

UINT_PTR MvWatchVolumes(HWND hWnd, UINT intervalMs)
{
    using namespace mvvolumewatch;
    if (!hWnd || intervalMs == 0)
        return 0;
    auto watch = std::make_unique<Watch>();
    Watch* w = watch.get();
    std::lock_guard<std::mutex> lock(g_mutex);
    const UINT_PTR id = g_nextId++;
    // The volumes as they are when the watch starts: every later change is told.
    w->thread = std::thread(Run, w, hWnd, intervalMs, MountPoints());
    Watches()[id] = std::move(watch);
    return id;
}

void MvUnwatchVolumes(UINT_PTR id)
{
    using namespace mvvolumewatch;
    std::unique_ptr<Watch> watch;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = Watches().find(id);
        if (it == Watches().end())
            return;
        watch = std::move(it->second);
        Watches().erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(watch->m);
        watch->stop = true;
    }
    watch->cv.notify_all();
    watch->thread.join();
}
