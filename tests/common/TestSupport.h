// Shared helpers for the test programs.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace mvtest {

// How many times over the machine's processors are asked for now (the load average over a minute
// against their count); 1 on a machine with room to spare.
double Oversubscription();

// A bound of that many seconds for a wait outside PollUntil (a shell script's), stretched as
// PollUntil stretches its own.
int StretchedSeconds(int seconds);

// Looks at done() every interval until it holds; false once the bound has passed without it. The
// bound is for a machine with room to spare: on one asked for more than its processors give, what
// the test waits for gets a share of one, so the bound stretches with the load.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound,
               std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// A fresh, empty folder of the test process (under its private TMPDIR); removed at exit.
std::string MakeTempDir(const std::string& hint = "t");

// Writes bytes to a file, returns false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Runs fn in a child process (where limits and identities may change freely) and returns its
// result, or -1 when the child died of a signal or hung; 0-255.
int RunInChild(const std::function<int()>& fn);

// Sets whether the calling thread passes over files' permissions as the superuser does; without
// that, a folder without write permission keeps its entries, as it does for any user. Off for good
// also takes it from what the thread may take up again, which the system's access checks of a
// superuser look at (access(2) then answers as for any user too). False when the thread's
// capabilities cannot be set.
bool SetPermissionOverride(bool on, bool forGood = false);

// The process's isolated folders, set up by the shared main before any test runs.
const std::string& IsolatedRoot();

}  // namespace mvtest
