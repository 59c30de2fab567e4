#include "tests/common/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <csignal>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mvtest {

double Oversubscription()
{
    double load = 0;
    std::ifstream in("/proc/loadavg");
    const unsigned cores = std::thread::hardware_concurrency();
    if (!(in >> load) || cores == 0)
        return 1.0;
    return std::max(1.0, load / cores);
}

int StretchedSeconds(int seconds)
{
    return static_cast<int>(seconds * Oversubscription());
}

bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound,
               std::chrono::milliseconds interval)
{
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        const auto waited = std::chrono::steady_clock::now() - start;
        // The load is read only once the plain bound has passed, and again at every look after, so
        // that a load that rose during the wait counts.
        if (waited >= bound && waited >= bound * Oversubscription())
            return false;
        std::this_thread::sleep_for(interval);
    }
    return true;
}

bool SetPermissionOverride(bool on, bool forGood)
{
    // Of this thread alone.
    __user_cap_header_struct head{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &head, data) != 0)
        return false;
    for (const unsigned cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        if (on) {
            data[0].effective |= data[0].permitted & (1u << cap);
        } else {
            data[0].effective &= ~(1u << cap);
            if (forGood)
                data[0].permitted &= ~(1u << cap);
        }
    }
    return ::syscall(SYS_capset, &head, data) == 0;
}

namespace fs = std::filesystem;

std::string g_root;

const std::string& IsolatedRoot() { return g_root; }

std::string MakeTempDir(const std::string& hint)
{
    static std::atomic<int> counter{0};
    const char* tmp = std::getenv("TMPDIR");
    fs::path dir = fs::path(tmp ? tmp : "/tmp") / (hint + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int RunInChild(const std::function<int()>& fn)
{
    // The child is a copy of one thread of a process with many: a lock another thread held at the
    // fork stays taken in it for good. Such a child is ended after two minutes and the run made
    // once more; a child that hangs twice is reported as one that died.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid < 0)
            return -1;
        if (pid == 0)
            ::_exit(fn());
        int status = 0;
        pid_t ended = 0;
        PollUntil([&] { return (ended = ::waitpid(pid, &status, WNOHANG)) != 0; }, std::chrono::minutes(2),
                  std::chrono::milliseconds(5));
        if (ended == 0) {
            std::fprintf(stderr, "RunInChild: the child did not end within two minutes; ended it\n");
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            continue;
        }
        if (ended != pid || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
    return -1;
}

}  // namespace mvtest
