#include "dialogs/PreviewFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/base/Folders.h"

namespace previewfolders {
namespace {
std::once_flag g_registered;

void RemoveAtExit()
{
    MvRemovePreviewFolders();
}

bool MakeFolder(const CString& path)
{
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
    root.Format("%svantrel-%ld", temp.GetString(), static_cast<long>(::getpid()));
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
