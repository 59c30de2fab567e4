// The removal of one generated preview folder of the running editor; the folders themselves come
// from dialogs/PreviewFolders.h.
#pragma once

#include "dialogs/PreviewFolders.h"
#include "platform/Afx.h"

// Deletes the folder's files and the folder, then the editor's folder when nothing else is left in it.
void MvRemovePreviewFolder(const CString& folder);
