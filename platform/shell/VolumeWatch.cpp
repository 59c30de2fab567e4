#include "platform/shell/VolumeWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/shell/Volumes.h"
#include "platform/window/Messages.h"

namespace mvvolumewatch {

// What the watching thread sleeps on: the table's change and the watch's end.
struct Watch {
    int table = -1; // the kernel's mount table (a change reads as POLLPRI), or an inotify of a test's table
    bool kernelTable = true;
    int stop = -1; // an eventfd, written once to end the watch
    std::thread thread;
    ~Watch()
    {
        for (int fd : {table, stop})
            if (fd >= 0)
                ::close(fd);
    }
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

// Opened before the volumes are first listed, so that no change between the two goes unseen.
bool OpenTable(Watch& w)
{
    const std::string path = MvGetMountTable().GetString();
    w.kernelTable = path.rfind("/proc/", 0) == 0;
    if (w.kernelTable) {
        // The kernel marks the table changed for this open file at every mount and unmount.
        w.table = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        return w.table >= 0;
    }
    // A plain file never reports a change through poll: its folder is watched for the file written.
    w.table = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (w.table < 0)
        return false;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return ::inotify_add_watch(w.table, folder.empty() ? "." : folder.c_str(),
                               IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE) >= 0;
}

void Run(Watch* w, HWND hWnd, std::set<std::string> known)
{
    pollfd fds[2] = {{w->table, static_cast<short>(w->kernelTable ? POLLPRI : POLLIN), 0},
                     {w->stop, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        if (!fds[0].revents)
            continue;
        if (!w->kernelTable) {
            char events[4096];
            while (::read(w->table, events, sizeof events) > 0) {
            }
        }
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
    }
}

} // namespace mvvolumewatch

UINT_PTR MvWatchVolumes(HWND hWnd)
{
    using namespace mvvolumewatch;
    if (!hWnd)
        return 0;
    auto watch = std::make_unique<Watch>();
    watch->stop = ::eventfd(0, EFD_CLOEXEC);
    if (watch->stop < 0 || !OpenTable(*watch))
        return 0;
    Watch* w = watch.get();
    std::lock_guard<std::mutex> lock(g_mutex);
    const UINT_PTR id = g_nextId++;
    // The volumes as they are when the watch starts: every later change is told.
    w->thread = std::thread(Run, w, hWnd, MountPoints());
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
    const uint64_t one = 1;
    while (::write(watch->stop, &one, sizeof one) < 0 && errno == EINTR) {
    }
    watch->thread.join();
}
