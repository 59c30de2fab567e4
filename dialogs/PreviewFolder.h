// The generated preview folders of the editor ("Layers" and the like) live in a folder of the running
// editor under the user's private temporary folder: two editors never fill or empty each other's, and
// the program's own folder need not be writable.
#pragma once

#include "dialogs/PreviewFolders.h"
#include "platform/Afx.h"

// Deletes the folder's files and the folder, then the editor's folder when nothing else is left in it.
void MvRemovePreviewFolder(const CString& folder);
