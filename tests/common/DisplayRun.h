// Tests that need a real display run this same test program again under a virtual X display
// (xvfb-run), where MIROVEL_TEST_DISPLAY keeps the toolkit off the offscreen platform.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mvtest {

// True inside the run under the virtual display.
inline bool OnTestDisplay()
{
    return std::getenv("MIROVEL_TEST_DISPLAY") && std::getenv("DISPLAY");
}

inline bool ToolOnPath(const char* tool)
{
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Runs the tests the filter names in this program under a virtual display; their output (with
// errors), and the exit status in *status.
inline std::string RunSelfUnderDisplay(const std::string& filter, int* status)
{
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string cmd =
        "env -u QT_QPA_PLATFORM MIROVEL_TEST_DISPLAY=1 xvfb-run -a -s '-screen 0 1024x768x24' '" + self +
        "' --gtest_filter='" + filter + "' 2>&1";
    std::string out;
    *status = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        *status = pclose(p);
    }
    return out;
}

} // namespace mvtest
