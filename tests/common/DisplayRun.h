// Tests that need a real display run this same test program again, or a script, under a virtual X
// display of their own (scripts/with-display), where MIROVEL_TEST_DISPLAY keeps the toolkit off
// the offscreen platform.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/common/TestSupport.h"

extern char** environ;

namespace mvtest {

// A shell function for scripts run under the display: "drawn PID" holds once every window of the
// process on the screen has been drawn at its size, as the layer marks it on each window
// (_MIROVEL_PAINTS: count, width, height). A window mapped but not yet drawn shows what lay beneath.
constexpr const char* kDrawnShell = R"sh(drawn() { n=0; for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
  set -- $(xprop -id $w _MIROVEL_PAINTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ,)
  [ $# -eq 3 ] && [ "$1" -gt 0 ] || return 1
  [ "$(xwininfo -id $w 2>/dev/null | sed -n 's/^ *Width: //p;s/^ *Height: //p' | tr '\n' ' ')" = "$2 $3 " ] || return 1
  n=$((n+1)); done; [ $n -gt 0 ]; }
)sh";

// What the shell command writes, and its exit status in *status (-1 when it could not run).
inline std::string CommandOutput(const std::string& cmd, int* status = nullptr)
{
    std::string out;
    int rc = -1;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        rc = pclose(p);
    }
    if (status)
        *status = rc;
    return out;
}

// Whether a window manager answers for the display's root window (that of env, "DISPLAY=:5 ", or
// this process's). It frames, places and activates a window only once it does: a window shown before
// that is framed and moved later, under the pointer of a test that already took its points. The
// root names a window of the manager's that names itself; a manager that ended leaves the root's
// name behind, since the display does not reset between its clients.
inline bool WindowManagerReady(const std::string& env = {})
{
    const std::string mark = "window id # ";
    const std::string root = CommandOutput(env + "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
    const size_t at = root.find(mark);
    if (at == std::string::npos)
        return false;
    const std::string id = root.substr(at + mark.size(), root.find_first_of(" \n", at + mark.size()) - at - mark.size());
    return CommandOutput(env + "xprop -id " + id + " _NET_SUPPORTING_WM_CHECK 2>/dev/null").find(mark + id) !=
           std::string::npos;
}

// Waits (a generous bound, stretched on a busy machine) until a window manager answers on the
// display; see WindowManagerReady.
inline bool AwaitWindowManager(const std::string& env = {})
{
    return PollUntil([&] { return WindowManagerReady(env); }, std::chrono::minutes(2));
}

// The start of a shell command bounded to the seconds given, more on a busy machine as every
// wait of the tests is: "timeout 120 ".
inline std::string Timeout(int seconds)
{
    return "timeout " + std::to_string(StretchedSeconds(seconds)) + " ";
}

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

// The set-up installs every tool a display test uses, so a missing one is a failure:
// ASSERT_TRUE(mvtest::ToolsPresent({"Xvfb", "xdotool"})).
inline ::testing::AssertionResult ToolsPresent(std::initializer_list<const char*> tools)
{
    std::string missing;
    for (const char* tool : tools)
        if (!ToolOnPath(tool))
            missing += std::string(missing.empty() ? "" : ", ") + tool;
    if (missing.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing " << missing << " (scripts/install-deps installs them)";
}

// The start of a shell command that runs what follows on a virtual display of its own
// (screen "WxHxD"), off the offscreen platform and without the test runner's selection,
// sharding and output variables, which belong to this run and not to the child's.
inline std::string ChildEnvironment()
{
    std::string cmd = "env -u QT_QPA_PLATFORM";
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "GTEST_", 6) == 0)
            cmd += " -u " + std::string(*e, std::strcspn(*e, "="));
    return cmd;
}

inline std::string DisplayCommand(const char* screen = "1024x768x24")
{
    return ChildEnvironment() + " '" MIROVEL_WITH_DISPLAY "' -s '-screen 0 " + screen + "' ";
}

// Runs the tests the filter names in this program under a virtual display of their own, or on the
// one display names ("DISPLAY=:5 ", a desk with a window manager); their output (with errors), and
// the exit status in *status.
inline std::string RunSelfUnderDisplay(const std::string& filter, int* status, const std::string& display = {})
{
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string run = display.empty() ? DisplayCommand() : ChildEnvironment() + " " + display;
    std::string cmd = "MIROVEL_TEST_DISPLAY=1 " + run + "'" + self + "' --gtest_filter='" + filter + "' 2>&1";
    return CommandOutput(cmd, status);
}

// Runs the tests the filter names under a virtual display (that of display when given) and holds
// their run: a clean exit, the closing line expected (say "[  PASSED  ] 1 test."), and nothing
// skipped there, since a test that skipped on its display showed nothing.
inline ::testing::AssertionResult PassesUnderDisplay(const std::string& filter, const std::string& expected,
                                                     const std::string& display = {})
{
    int status = -1;
    const std::string out = RunSelfUnderDisplay(filter, &status, display);
    if (status != 0)
        return ::testing::AssertionFailure() << "exit status " << status << "\n" << out;
    if (out.find(expected) == std::string::npos)
        return ::testing::AssertionFailure() << "no \"" << expected << "\"\n" << out;
    if (out.find("[  SKIPPED ]") != std::string::npos)
        return ::testing::AssertionFailure() << "a test skipped on the display\n" << out;
    return ::testing::AssertionSuccess();
}

} // namespace mvtest
