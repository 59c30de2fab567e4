#include "dialogs/PreviewFolder.h"

#include "app/Aid.h"

void MvRemovePreviewFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return;
    CAid::DeleteFolderFiles(folder);
    RemoveDirectory(folder);
    const int slash = folder.ReverseFind('/');
    // Fails while another preview folder of this editor is still there.
    if (slash > 0)
        RemoveDirectory(folder.Left(slash));
}
