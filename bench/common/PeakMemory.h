// Resident memory of the benchmark's own process, read from /proc: a value of its status, and
// the peak that one step adds, measured after the high-water mark is reset to what is resident.
#pragma once

#include <fstream>
#include <functional>
#include <string>

namespace benchmem {

// A "key: value kB" line of /proc/self/status in KiB, -1 when it is missing.
inline long long StatusKib(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    long long kib = -1;
    while (in >> word)
        if (word == key) {
            in >> kib;
            break;
        }
    return kib;
}

// The peak resident memory in MB that fn adds above what is resident when it starts.
inline double PeakAddedMb(const std::function<void()>& fn)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long long before = StatusKib("VmRSS:");
    fn();
    return (StatusKib("VmHWM:") - before) / 1024.0;
}

} // namespace benchmem
