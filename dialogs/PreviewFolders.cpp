/*
 * Keeps each editor's preview folders in one set, a temporary folder named after the process id.
 * MvPreviewFolder makes the set on demand and registers its removal at exit. An editor that is
 * killed never gets that far, so MvRemoveGoneEditorsPreviewFolders reads the ids back from the
 * folder names and deletes sets whose process no longer exists.
 */
#include "dialogs/PreviewFolders.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "app/Aid.h"
#include "platform/base/Folders.h"

namespace previewfolders {
namespace {
// MvPreviewFolderRoot writes this prefix and SetOwner reads it, so both must keep the same form.
constexpr const char* kSetPrefix = "vantrel-";

std::once_flag g_registered;

// The editor whose set the folder name is, 0 for a name that is no set's.
long SetOwner(const std::string& name)
{
    const std::string prefix(kSetPrefix);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    long pid = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        // Checked before the multiplication, the limit keeps pid within 32 bits. "vantrel-4711"
        // gives 4711, "vantrel-47x" gives 0.
        if (name[i] < '0' || name[i] > '9' || pid > 100000000L)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

// Only a process that is known not to exist is gone; one that cannot be asked still runs.
bool ProcessGone(long pid)
{
    // Signal 0 only asks whether the process exists. An id since reused by another program counts
    // as running, and the set stays.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

void RemoveAtExit()
{
    MvRemovePreviewFolders();
}

bool MakeFolder(const CString& path)
{
    // A folder that is already there counts as made; a plain file of that name does not.
    if (::mkdir(path, 0700) == 0)
        return true;
    struct stat st {};
    return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace
} // namespace previewfolders

CString MvPreviewFolderRoot()
{
    const CString temp = MvGetTempFolder();
    if (temp.IsEmpty())
        return CString();
    CString root;
    root.Format("%s%s%ld", temp.GetString(), previewfolders::kSetPrefix, static_cast<long>(::getpid()));
    return root;
}

CString MvPreviewFolder(LPCTSTR name)
{
    using namespace previewfolders;
    const CString root = MvPreviewFolderRoot();
    if (root.IsEmpty() || !MakeFolder(root))
        return CString();
    std::call_once(g_registered, [] { std::atexit(RemoveAtExit); });
    const CString folder = root + "/" + name;
    return MakeFolder(folder) ? folder : CString();
}

void MvRemovePreviewFolders()
{
    const CString root = MvPreviewFolderRoot();
    if (root.IsEmpty())
        return;
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(root.GetString()), ec);
}

void MvRemovePreviewFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return;
    CAid::DeleteFolderFiles(folder);
    // Works only on an empty folder, so the files have to go first.
    RemoveDirectory(folder);
    const int slash = folder.ReverseFind('/');
    // Fails while another preview folder of this editor is still there.
    if (slash > 0)
        RemoveDirectory(folder.Left(slash));
}

void MvRemoveGoneEditorsPreviewFolders()
{
    namespace fs = std::filesystem;
    const CString temp = MvGetTempFolder();
    if (temp.IsEmpty())
        return;
    std::error_code ec;
    // Collected first, so that nothing is deleted while the directory is still being read.
    std::vector<fs::path> gone;
    for (fs::directory_iterator it(temp.GetString(), ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = previewfolders::SetOwner(it->path().filename().string());
        if (pid > 0 && pid != static_cast<long>(::getpid()) && it->is_directory(ec) && !it->is_symlink(ec) &&
            previewfolders::ProcessGone(pid))
            gone.push_back(it->path());
    }
    for (const fs::path& set : gone)
        fs::remove_all(set, ec);
}
